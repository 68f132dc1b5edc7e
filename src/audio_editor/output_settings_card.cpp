/*
 * Builds the output-settings card: explaining text, volume, speed and pitch sliders with their
 * value labels, a keep-pitch switch and a saved-length line, all folded inside a KelvoFoldCard.
 * Slider moves go straight to the model's preview while they happen. Letting go of a slider, or a
 * key press or groove click, tells the preview the setting was released. The model's changed
 * signal drives _redraw, which sets the controls back from the preview with their signals blocked,
 * rewrites the labels, tooltips and summary, and disables the controls while the model is busy.
 */
#include "audio_editor/output_settings_card.h"

#include "audio_editor/audio_edit_model.h"
#include "audio_editor/edit_page_words.h"
#include "base/desktop_words.h"
#include "ui/kit/kelvo_fold_card.h"
#include "ui/theme/style/kelvo_switch.h"
#include "ui/theme/themed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {
// The sliders move in whole steps: a step is a tenth of the volume (0.1 … 3.0 in 29 steps)
// and a twentieth of the speed (0.5 … 2.0 in 30 steps). Dividing keeps 1 exactly 1.
constexpr double kVolumeSteps = 10;
constexpr double kSpeedSteps = 20;

// Wrapped, themed text in the surface-variant colour, with no parent until a layout takes it.
QLabel* words(const QString& text, TextRole role = TextRole::bodyMedium) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  Themed::text(label, role, &ColorScheme::onSurfaceVariant);
  return label;
}

// A heading with its value at the end of the row.
QWidget* headingRow(const QString& heading, QLabel* value) {
  // The heading gets stretch factor 1, which pushes the value to the right edge of the row.
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* title = new QLabel(heading);
  Themed::text(title, TextRole::titleSmall);
  Themed::text(value, TextRole::labelLarge, &ColorScheme::primary);
  layout->addWidget(title, 1);
  layout->addWidget(value);
  return row;
}

QSlider* slider(int from, int to, const QString& name) {
  auto* made = new QSlider(Qt::Horizontal);
  made->setRange(from, to);
  // Page step 1, so a click on the groove moves one step instead of Qt's default page of ten.
  made->setPageStep(1);
  made->setAccessibleName(name);
  return made;
}
}  // namespace

OutputSettingsCard::OutputSettingsCard(AudioEditModel& model, QWidget* parent)
    : QWidget(parent), _model(model), _preview(model.preview()) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(words(DesktopWords::kOutputWhilePlaying));

  _volumeValue = new QLabel;
  // Steps 1 … 30 are volume 0.1 … 3.0 (step / 10), so 100% is step 10.
  _volume = slider(1, 30, QStringLiteral("Volume"));
  column->addWidget(headingRow(QStringLiteral("Volume"), _volumeValue));
  column->addWidget(_volume);
  column->addWidget(words(QStringLiteral("Above 100% makes it louder than it was recorded."), TextRole::bodySmall));

  _speedValue = new QLabel;
  // Steps 10 … 40 are speed 0.5 … 2.0 (step / 20).
  _speed = slider(10, 40, QStringLiteral("Speed Adjustment"));
  column->addWidget(headingRow(QStringLiteral("Speed Adjustment"), _speedValue));
  column->addWidget(_speed);

  _keepPitch = new KelvoSwitch(QStringLiteral("Keep Original Pitch"));
  _keepPitchWords = words(QString(), TextRole::bodySmall);
  column->addWidget(_keepPitch);
  column->addWidget(_keepPitchWords);
  _savedLength = words(QString());
  column->addWidget(_savedLength);

  _pitchValue = new QLabel;
  // Whole semitones, −12 … 12, passed on unchanged.
  _pitch = slider(-12, 12, QStringLiteral("Pitch"));
  column->addWidget(headingRow(QStringLiteral("Pitch"), _pitchValue));
  column->addWidget(_pitch);

  _card = new KelvoFoldCard(QStringLiteral("audio_edit.tools.output"), QStringLiteral("equalizer"),
                            QStringLiteral("Volume, speed and pitch"), body);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(_card);

  // Each move reaches the preview at once, during a drag too.
  connect(_volume, &QSlider::valueChanged, this, [this](int step) { _preview.setVolume(step / kVolumeSteps); });
  connect(_speed, &QSlider::valueChanged, this, [this](int step) { _preview.setSpeed(step / kSpeedSteps); });
  connect(_pitch, &QSlider::valueChanged, this, [this](int step) { _preview.setSemitones(step); });
  for (QSlider* each : {_volume, _speed, _pitch}) {
    connect(each, &QSlider::sliderReleased, this, [this] { _preview.settingReleased(); });
    // Keys and clicks on the groove move it without a press and release: keep those at once.
    connect(each, &QSlider::actionTriggered, this, [this, each](int) {
      if (!each->isSliderDown())
        QMetaObject::invokeMethod(
            this, [this] { _preview.settingReleased(); }, Qt::QueuedConnection);
    });
  }
  connect(_keepPitch, &QAbstractButton::toggled, this, [this](bool on) {
    // Only a real change reaches the preview.
    if (on != _preview.keepPitch()) _preview.setKeepPitch(on);
  });
  // Every model change redraws; the direct call fills the card once at the start.
  connect(&_model, &ChangeNotifier::changed, this, &OutputSettingsCard::_redraw);
  _redraw();
}

void OutputSettingsCard::_redraw() {
  const double volume = _preview.volume(), speed = _preview.speed(), semitones = _preview.semitones();
  {
    // Signals are blocked while the controls are set from the preview, so putting them back is not
    // sent to the preview as new moves.
    const QSignalBlocker a(_volume), b(_speed), c(_pitch), d(_keepPitch);
    // Rounds to the nearest step: volume 1.0 is step 10 and speed 1.25 is step 25.
    _volume->setValue(int(std::lround(volume * kVolumeSteps)));
    _speed->setValue(int(std::lround(speed * kSpeedSteps)));
    _pitch->setValue(int(std::lround(semitones)));
    _keepPitch->setChecked(_preview.keepPitch());
  }
  _volumeValue->setText(EditPageWords::volumeLabel(volume));
  _speedValue->setText(EditPageWords::speedLabel(speed));
  _pitchValue->setText(EditPageWords::pitchLabel(semitones));
  _volume->setToolTip(_volumeValue->text());
  _speed->setToolTip(_speedValue->text());
  _pitch->setToolTip(_pitchValue->text());
  _keepPitchWords->setText(EditPageWords::keepPitchSubtitle(_preview.keepPitch()));
  _savedLength->setText(EditPageWords::savedLength(_model.lengthMs(), speed));
  _card->setSummary(EditPageWords::outputSummary(volume, speed, semitones));
  // The four controls are disabled while the model is busy.
  const bool idle = !_model.busy();
  for (QWidget* control : std::initializer_list<QWidget*>{_volume, _speed, _pitch, _keepPitch})
    control->setEnabled(idle);
}
