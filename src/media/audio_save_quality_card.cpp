/*
 * Builds the Settings card for the save quality: an "As recorded" row for rate 0, then one row per
 * step, each with a check mark painted from the row's chosen flag. A tap sets the shared
 * AudioSaveQuality; the card listens for its change and redraws, updating the summary and marking
 * each row whose rate equals the current one. The stored value is read the first time the card is
 * shown.
 */
#include "media/audio_save_quality_card.h"

#include "media/audio_save_quality.h"
#include "ui/kit/kelvo_folds.h"
#include "ui/kit/kelvo_panel.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/theme/themed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kMarkSize = 24;
constexpr QMargins kRowPadding{8, 8, 8, 8};

// The check in a circle, or the empty circle.
class ChoiceMark : public QWidget {
 public:
  // The mark asks its row for the chosen state on each paint and lets the mouse through, so taps
  // on it reach the row.
  explicit ChoiceMark(const SaveQualityRow* row) : _row(row) {
    setFixedSize(kMarkSize, kMarkSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const ColorScheme& scheme = AppTheme::instance().scheme();
    const bool chosen = _row->isChosen();
    Icons::paint(painter, QRectF(rect()),
                 chosen ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                 chosen ? scheme.primary : scheme.onSurfaceVariant, kMarkSize);
  }

 private:
  const SaveQualityRow* _row;
};

// Integer division drops the remainder: 92000 gives "92 kb/s", 12500 would give "12 kb/s".
QString kbPerSecond(int bitsPerSecond) { return QString::number(bitsPerSecond / 1000) + QStringLiteral(" kb/s"); }
}  // namespace

SaveQualityRow::SaveQualityRow(int bitsPerSecond, const QString& label, const QString& line, QWidget* parent)
    : KelvoTapTarget(parent), _bitsPerSecond(bitsPerSecond), _label(new QLabel(label)), _line(new QLabel(line)) {
  setInkRadius(12);
  setAccessibleName(label);
  setAccessibleDescription(line);
  Themed::text(_label, TextRole::bodyLarge);
  _line->setWordWrap(true);
  Themed::text(_line, TextRole::bodySmall, &ColorScheme::onSurfaceVariant);
  _mark = new ChoiceMark(this);
  auto* words = new QVBoxLayout();
  words->setContentsMargins(0, 0, 0, 0);
  words->setSpacing(0);
  words->addWidget(_label);
  words->addWidget(_line);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kRowPadding);
  row->setSpacing(12);
  row->addLayout(words, 1);
  row->addWidget(_mark, 0, Qt::AlignVCenter);
}

void SaveQualityRow::setChosen(bool chosen) {
  // Only a real change repaints, and only the mark; the row's own paint draws just the tap ink.
  if (chosen == _chosen) return;
  _chosen = chosen;
  _mark->update();
}

QString SaveQualityRow::label() const { return _label->text(); }
QString SaveQualityRow::line() const { return _line->text(); }

// Labels and the mark paint themselves as child widgets; the row adds only its ink.
void SaveQualityRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintInk(painter);
}

AudioSaveQualityCard::AudioSaveQualityCard(QWidget* parent)
    : AudioSaveQualityCard(AudioSaveQuality::instance(), KelvoFolds::instance(), parent) {}

// The summary passed here comes from the value held at construction; _redraw at the end sets it
// again.
AudioSaveQualityCard::AudioSaveQualityCard(AudioSaveQuality& quality, KelvoFolds& folds, QWidget* parent)
    : KelvoFoldCard(folds, kFoldKey, QStringLiteral("save"), kTitle, new QWidget(), summaryFor(quality.bitsPerSecond()),
                    parent),
      _quality(quality) {
  auto* column = new QVBoxLayout(panel()->body());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* about = new QLabel(DesktopWords::kSaveQualityAbout);
  about->setWordWrap(true);
  Themed::text(about, TextRole::bodySmall, &ColorScheme::onSurfaceVariant);
  column->addWidget(about);
  column->addSpacing(8);

  // Rate 0 is the quality's starting value, so before the stored value is read this row is the
  // chosen one.
  _rows.append(new SaveQualityRow(0, kAsRecorded, QStringLiteral("The full quality, the biggest file")));
  for (const AudioSaveStep& step : AudioSaveStep::all()) {
    _rows.append(new SaveQualityRow(step.bitsPerSecond, step.label,
                                    step.description + QStringLiteral(", ") + kbPerSecond(step.bitsPerSecond)));
  }
  for (SaveQualityRow* row : _rows) {
    column->addWidget(row);
    // Each row's rate is captured when connecting, so a tap sets that row's rate; set ignores a
    // tap on the rate already held.
    connect(row, &KelvoTapTarget::tapped, this, [this, rate = row->bitsPerSecond()] { _quality.set(rate); });
  }
  connect(&_quality, &ChangeNotifier::changed, this, &AudioSaveQualityCard::_redraw);
  _redraw();
}

QString AudioSaveQualityCard::summaryFor(int bitsPerSecond) {
  const std::optional<AudioSaveStep> step = AudioSaveStep::at(bitsPerSecond);
  // A rate that matches no step, such as 0 or a hand-edited 20000, is summarised as "As recorded".
  return step ? step->label : kAsRecorded;
}

void AudioSaveQualityCard::showEvent(QShowEvent* event) {
  KelvoFoldCard::showEvent(event);
  _quality.load();  // once per run; the card redraws when it has been read
}

void AudioSaveQualityCard::_redraw() {
  const int current = _quality.bitsPerSecond();
  setSummary(summaryFor(current));
  // A rate matching no row leaves every row unchosen.
  for (SaveQualityRow* row : _rows) row->setChosen(row->bitsPerSecond() == current);
}
