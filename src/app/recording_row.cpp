/*
 * Builds a recording card whose body holds the name label, a word-wrapped details label and a
 * transcript section, stacked in one column. The transcript's request to transcribe is forwarded
 * to whatever callback setOnTranscribe() last set.
 */
#include "app/recording_row.h"

#include "app/transcript_section.h"
#include "ui/kit/kelvo_elided_label.h"
#include "ui/kit/tap_target.h"
#include "ui/theme/themed.h"

#include <QLabel>
#include <QVBoxLayout>

RecordingRow::RecordingRow(QWidget* parent) : RecordingRow(new QWidget, parent) {}

RecordingRow::RecordingRow(QWidget* body, QWidget* parent) : KelvoCard(body, parent) {
  // The card itself does not take taps; interaction goes to the transcript section.
  surface()->setTappable(false);
  _name = new KelvoElidedLabel(QString(), body);
  _details = new QLabel(body);
  _details->setWordWrap(true);
  Themed::text(_name, TextRole::titleSmall, &ColorScheme::onSurface, 700);
  Themed::text(_details, TextRole::bodySmall, &ColorScheme::onSurfaceVariant);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(4);
  column->addWidget(_name);
  column->addWidget(_details);
  _transcript = new TranscriptSection(body);
  column->addSpacing(4);
  column->addWidget(_transcript);
  // Does nothing while no callback is set.
  connect(_transcript, &TranscriptSection::transcribeRequested, this, [this] {
    if (_onTranscribe) _onTranscribe();
  });
}

void RecordingRow::setContent(const QString& name, const QString& details) {
  _name->setText(name);
  // The full name goes in the tooltip, because the label may cut it short.
  _name->setToolTip(name);
  _details->setText(details);
}

QString RecordingRow::name() const { return _name->text(); }

QString RecordingRow::details() const { return _details->text(); }

void RecordingRow::setWords(const RecordingWords& words) { _transcript->setWords(words); }
