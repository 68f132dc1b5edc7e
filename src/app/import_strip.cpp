/*
 * Keeps a strip in step with a RecordingImport. The constructor builds a label above a progress
 * bar, subscribes to the import's changed signal and redraws once straight away, so the strip is
 * right before the first change arrives.
 */
#include "app/import_strip.h"

#include "app/recording_import.h"
#include "ui/kit/kelvo_progress_bar.h"
#include "ui/theme/themed.h"

#include <QLabel>
#include <QVBoxLayout>

ImportStrip::ImportStrip(RecordingImport& import, QWidget* parent)
    : QWidget(parent), _import(import), _label(new QLabel), _bar(new KelvoProgressBar) {
  _label->setWordWrap(true);
  Themed::text(_label, TextRole::bodySmall, &ColorScheme::onSurfaceVariant);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 8);
  column->setSpacing(4);
  column->addWidget(_label);
  column->addWidget(_bar);
  connect(&_import, &ChangeNotifier::changed, this, &ImportStrip::_redraw);
  _redraw();
}

// Empty while the strip is hidden, so callers never read label text left over from an earlier
// import.
QString ImportStrip::text() const { return isHidden() ? QString() : _label->text(); }

void ImportStrip::_redraw() {
  const std::optional<QString>& current = _import.current();
  setVisible(current.has_value());
  if (!current) return;
  _label->setText(RecordingImportRules::progressText(*current, _import.fraction(), _import.waiting()));
  _bar->setValue(_import.fraction());
}
