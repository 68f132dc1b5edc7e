#pragma once

#include "media/timed_words.h"

#include <QList>
#include <QString>

// The timed words of a transcript after the user changed its text by hand: every stretch whose
// words are all still there, in a row and unchanged, keeps its times; the words around them
// (changed, added, or from stretches that lost a word) become untimed stretches, one for each
// run between kept ones. The result always agrees with the edited text.
namespace EditedWords {
QList<TimedWords> keepTimes(const QList<TimedWords>& before, const QString& edited);
}
