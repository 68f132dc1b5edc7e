#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// An effect tool whose filter never changes.
struct FixedEffect {
  QString name;  // the tool's label
  QString filter;
};

// Builders of the filter texts that effect steps run. Numbers are written with a point and
// exactly the decimals each filter asks for, whatever the user's locale.
namespace SoundEffects {

// Bass and treble shelves; both 0 give the empty text (no filter).
QString equalizer(double bassDb, double trebleDb);
QString gain(double db);
// Fades over `ms` from the stretch's start, which the graph re-times to 0.
QString fadeIn(qint64 ms);
QString fadeOut(qint64 ms);
// Seconds with exactly three decimals ("1.500"), the time form of every graph text.
QString seconds(qint64 ms);

// The effect tools with fixed filters, in the order the editor offers them.
const QList<FixedEffect>& fixedEffects();
// The filter of the fixed effect with that name; empty when there is none.
QString fixedFilter(const QString& name);

}  // namespace SoundEffects
