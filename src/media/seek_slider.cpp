/*
 * A QSlider drawn by hand as a track, its played part and a round thumb in a theme colour, its
 * value a position in milliseconds. showPosition sets range, value and steps with _updating
 * raised, so the valueChanged this causes does not come back as a seek; only changes made while it
 * is down, by a drag or keys, emit seekRequested. Every theme change repaints it.
 */
#include "media/seek_slider.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/kelvo_tint.h"

#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>
#include <limits>

SeekSlider::SeekSlider(SeekBarStyle look, QWidget* parent) : QSlider(Qt::Horizontal, parent), _look(look) {
  setAccessibleName(QStringLiteral("Position"));
  setFocusPolicy(Qt::StrongFocus);
  // Starts at 0 of 1 and disabled, as for an unknown length.
  setRange(0, 1);
  setEnabled(false);
  connect(this, &QSlider::valueChanged, this, [this](int value) {
    if (!_updating) emit seekRequested(Ms(value));
  });
  connect(&AppTheme::instance(), &ChangeNotifier::changed, this, qOverload<>(&QWidget::update));
}

void SeekSlider::showPosition(Ms position, Ms length, bool canSeek) {
  const bool known = length > Ms(0);
  // The hand holding the thumb wins over the player's ticks.
  if (isSliderDown() && known) return;
  _updating = true;
  if (known) {
    // QSlider counts in int, so lengths past about 24.8 days of milliseconds are capped there.
    const int end = int(std::min<qint64>(length.count(), std::numeric_limits<int>::max()));
    setRange(0, end);
    setValue(int(std::clamp<qint64>(position.count(), 0, end)));
    // Steps scale with the length: 60 000 ms gives arrow steps of 3000 and page steps of 12 000;
    // 600 000 ms is held at 5000 and 30 000.
    setSingleStep(std::max(1, std::min(5000, end / 20)));
    setPageStep(std::max(1, std::min(30000, end / 5)));
  } else {
    setRange(0, 1);
    setValue(0);
  }
  _updating = false;
  // Enabled only after the values are set, so a disabled slider still shows the latest position.
  setEnabled(known && canSeek);
}

void SeekSlider::paintEvent(QPaintEvent*) {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRectF handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  const QRectF groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
  const QColor ink = AppTheme::instance().scheme().*(_look.colour);
  const double half = handle.width() / 2;
  const double y = rect().center().y() + 0.5;
  const QRectF track(groove.left() + half, y - _look.track / 2, std::max(0.0, groove.width() - 2 * half), _look.track);
  const double x = handle.center().x();

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const double opacity = isEnabled() ? 1.0 : 0.5;
  painter.setBrush(withOpacity(ink, _look.inactiveOpacity * opacity));
  // The part from the thumb to the end, faded; the next brush draws the played part from the
  // track's start to the thumb's centre.
  painter.drawRoundedRect(track.adjusted(x - track.left(), 0, 0, 0), _look.track / 2, _look.track / 2);
  painter.setBrush(withOpacity(ink, opacity));
  painter.drawRoundedRect(QRectF(track.left(), track.top(), x - track.left(), track.height()), _look.track / 2,
                          _look.track / 2);
  painter.drawEllipse(QPointF(x, y), _look.thumb / 2, _look.thumb / 2);
  // The ring is drawn only when focus came from the keyboard, not from a click.
  if (hasFocus() && (option.state & QStyle::State_KeyboardFocusChange)) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(ink, 0.6), 1.5));
    painter.drawEllipse(QPointF(x, y), _look.thumb / 2 + 3, _look.thumb / 2 + 3);
  }
}
