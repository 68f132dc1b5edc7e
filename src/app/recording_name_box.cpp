/*
 * Draws a recording name as a padded, outlined tap target sized to the name, eliding it with "…"
 * when the box is narrower.
 */
#include "app/recording_name_box.h"

#include "ui/kit/shortcut_tip.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/themed.h"

#include <QPainter>

namespace {
constexpr int kPadH = 8;
constexpr int kPadV = 4;
constexpr double kRadius = 8;
}  // namespace

RecordingNameBox::RecordingNameBox(QWidget* parent) : KelvoTapTarget(parent) {
  setInkRadius(kRadius);
  setHoverHighlight(true);
  setCursor(Qt::PointingHandCursor);
  setToolTip(withShortcut(QStringLiteral("Rename"), QKeySequence(Qt::Key_F2)));
  setAccessibleName(QStringLiteral("Rename"));
  // A Maximum horizontal policy lets the box shrink below its hint but never grow past the width
  // of the name.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  Themed::text(this, TextRole::titleSmall, &ColorScheme::onSurface, 700);
}

void RecordingNameBox::setText(const QString& text) {
  if (text == _text) return;
  _text = text;
  setAccessibleDescription(text);
  updateGeometry();
  update();
}

// True when the full name is wider than the padded text area, the same width paintEvent elides to.
bool RecordingNameBox::isElided() const { return fontMetrics().horizontalAdvance(_text) > textRect().width(); }

QSize RecordingNameBox::sizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  // A 100 px name gives a width of 100 + 16 + 1 = 117.
  return {metrics.horizontalAdvance(_text) + 2 * kPadH + 1, metrics.height() + 2 * kPadV};
}

// The minimum width is the padding plus one line height, enough for a short elided name.
QSize RecordingNameBox::minimumSizeHint() const { return {2 * kPadH + fontMetrics().height(), sizeHint().height()}; }

QRect RecordingNameBox::textRect() const { return rect().adjusted(kPadH, kPadV, -kPadH, -kPadV); }

void RecordingNameBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(AppTheme::instance().scheme().outline, 1));
  painter.setBrush(Qt::NoBrush);
  // The half-pixel inset puts the 1 px outline on whole pixels, so it is not blurred.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
  // Ink is painted over the outline and under the text, so the name stays readable during a tap.
  paintInk(painter);
  painter.setPen(palette().color(QPalette::WindowText));
  const QRect area = textRect();
  painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(_text, Qt::ElideRight, area.width()));
}
