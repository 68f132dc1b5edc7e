/*
 * Asks the user how small a copy to make and answers with a bit rate. ask measures the file and
 * hands the bytes and seconds to askFor. askFor offers a menu with a "Choose the size" item
 * followed by the steps that save enough. That item leads to _chooseSize, which shows a
 * ShrinkSizeChooser in a confirm dialog and turns the size chosen back into a rate. After each
 * await a QPointer to the context is checked, because the screen may close while a measurement or
 * question is pending.
 */
#include "audio_editor/audio_shrink_ask.h"

#include "audio_editor/file_size.h"
#include "base/desktop_words.h"
#include "ui/dialogs/kelvo_confirm.h"
#include "ui/dialogs/kelvo_menu_sheet.h"
#include "ui/notification/notification_bar.h"
#include "ui/theme/kelvo_tint.h"
#include "ui/theme/themed.h"

#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {
// Marks the "Choose the size" item among menu values that are otherwise bit rates.
constexpr int kChooseSize = -1;
// The slider's positions; fine enough that no step of it skips a size worth telling apart.
constexpr int kSliderSteps = 10000;
}  // namespace

QCoro::Task<std::optional<int>> AudioShrinkAsk::ask(QWidget* context, QString path, AudioShrink& shrink) {
  // The QPointer turns null if the widget is destroyed during the awaits below.
  QPointer<QWidget> screen(context);
  const std::optional<ShrinkMeasure> measure = co_await shrink.measure(std::move(path));
  // When the screen is gone, the function gives up without showing a notification.
  if (!screen) co_return std::nullopt;
  if (!measure) {
    NotificationBar::show(screen, kUnreadable);
    co_return std::nullopt;
  }
  co_return co_await askFor(screen, measure->bytes, measure->seconds);
}

QCoro::Task<std::optional<int>> AudioShrinkAsk::askFor(QWidget* context, qint64 bytes, double seconds) {
  QPointer<QWidget> screen(context);
  // askFor can be called with bare values, so it checks them itself; this also guards rateOf
  // against dividing by zero.
  if (bytes <= 0 || seconds <= 0) {
    NotificationBar::show(screen, kUnreadable);
    co_return std::nullopt;
  }
  const int rate = AudioShrink::rateOf(double(bytes), seconds);
  const QList<AudioSaveStep> offered = AudioShrink::offeredSteps(rate);
  // The list is empty when no step saves a tenth, for example for a file already near the smallest
  // step's rate.
  if (offered.isEmpty()) {
    NotificationBar::show(screen, kSmallEnough);
    co_return std::nullopt;
  }
  QList<KelvoMenuItem<int>> items{
      {QStringLiteral("straighten"), KelvoColors::kDeepBlue, QStringLiteral("Choose the size"),
       QStringLiteral("From ") + fileSize(bytes) + QStringLiteral(" down to the size you want"), kChooseSize}};
  for (const AudioSaveStep& step : offered) {
    items.append({QStringLiteral("equalizer"), KelvoColors::kDeepTeal, step.label,
                  AudioShrink::stepSubtitle(step, seconds), step.bitsPerSecond});
  }
  const QString subtitle = DesktopWords::smallerCopyNote(fileSize(bytes));
  const std::optional<int> chosen =
      co_await showKelvoMenuSheet<int>(screen, QStringLiteral("Save a smaller copy"), subtitle, items);
  // Either the screen closed or the sheet was dismissed.
  if (!screen || !chosen) co_return std::nullopt;
  if (*chosen != kChooseSize) co_return chosen;
  // Reached only for the kChooseSize item; any step's rate was returned just above.
  co_return co_await _chooseSize(screen, bytes, seconds, rate);
}

QCoro::Task<std::optional<int>> AudioShrinkAsk::_chooseSize(QWidget* context, qint64 bytes, double seconds,
                                                            int fileRate) {
  const ShrinkSizeRange range = AudioShrink::sizeRange(fileRate, seconds);
  // When the range collapses there is nothing to slide over, so the first step's rate is returned
  // without asking.
  if (range.largest <= range.smallest) co_return AudioSaveStep::all().first().bitsPerSecond;
  // The chooser goes with the dialog; its last size stays here.
  auto chosenSize = std::make_shared<double>(0);
  auto* chooser = new ShrinkSizeChooser(bytes, seconds, range);
  *chosenSize = chooser->size();
  // Tied to the chooser, so the connection ends when the dialog destroys it.
  QObject::connect(chooser, &ShrinkSizeChooser::sizeChanged, chooser,
                   [chosenSize](double size) { *chosenSize = size; });
  KelvoConfirmOptions options;
  options.content = chooser;
  options.icon = QStringLiteral("straighten");
  const bool save = co_await kelvoConfirm(context, QStringLiteral("Save"), QStringLiteral("Choose the size"), options);
  if (!save) co_return std::nullopt;
  // Example: 360,000 bytes over 60 s gives 48,000 b/s.
  co_return AudioShrink::rateOf(*chosenSize, seconds);
}

// Starts at the middle of the range, which matches the slider set at kSliderSteps / 2.
ShrinkSizeChooser::ShrinkSizeChooser(qint64 bytes, double seconds, ShrinkSizeRange range, QWidget* parent)
    : QWidget(parent),
      _bytes(bytes),
      _seconds(seconds),
      _range(range),
      _size((range.smallest + range.largest) / 2.0),
      _sizes(new QLabel),
      _slider(new QSlider(Qt::Horizontal)),
      _rate(new QLabel) {
  _sizes->setAlignment(Qt::AlignCenter);
  Themed::text(_sizes, TextRole::titleLarge, &ColorScheme::onSurface, 700);
  _rate->setAlignment(Qt::AlignCenter);
  _rate->setWordWrap(true);
  Themed::text(_rate, TextRole::bodySmall, &ColorScheme::onSurfaceVariant);
  _slider->setRange(0, kSliderSteps);
  // Set before the connection is made, so no signal fires and _size keeps its midpoint.
  _slider->setValue(kSliderSteps / 2);
  _slider->setAccessibleName(QStringLiteral("Size"));
  connect(_slider, &QSlider::valueChanged, this, [this](int position) {
    // Example: for a range of 90,000 to 648,000 at position 2,500, the size is 90,000 + 558,000 ×
    // 0.25 = 229,500 bytes.
    _size = _range.smallest + double(_range.largest - _range.smallest) * position / kSliderSteps;
    _redraw();
    emit sizeChanged(_size);
  });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(_sizes);
  column->addWidget(_slider);
  column->addWidget(_rate);
  // Fills the labels before the slider ever moves.
  _redraw();
}

int ShrinkSizeChooser::bitsPerSecond() const { return AudioShrink::rateOf(_size, _seconds); }

QString ShrinkSizeChooser::sizesLine() const {
  return fileSize(_bytes) + QStringLiteral("  →  ") + fileSize(std::llround(_size));
}

QString ShrinkSizeChooser::rateLine() const {
  const int rate = bitsPerSecond();
  // Example: 48,000 b/s shows as "48 kb/s · " followed by the description from soundsLike.
  return QString::number(std::lround(rate / 1000.0)) + QStringLiteral(" kb/s · ") + AudioShrink::soundsLike(rate);
}

void ShrinkSizeChooser::_redraw() {
  _sizes->setText(sizesLine());
  _rate->setText(rateLine());
}
