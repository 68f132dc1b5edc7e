/*
 * Lays out and paints a short text so that each digit takes the widest digit's advance and the run
 * sits against the right edge. tabularBoxes does the geometry from an advance function. The widget
 * supplies its font's metrics, measures a width by laying out against a zero-width box, and paints
 * each character centred in its own box.
 */
#include "ui/notification/tabular_figures.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Scans '0' to '9' and keeps the largest advance; if every digit advances 7 but '0' advances 8,
// the cell is 8.
double digitCell(const std::function<double(QChar)>& advance) {
  double widest = 0;
  for (char digit = '0'; digit <= '9'; ++digit) widest = std::max(widest, advance(QLatin1Char(digit)));
  return widest;
}

double advanceIn(QChar c, double cell, const std::function<double(QChar)>& advance) {
  return c.isDigit() ? cell : advance(c);
}
}  // namespace

QList<QRectF> tabularBoxes(const QString& text, const std::function<double(QChar)>& advance, double width,
                           double height) {
  const double cell = digitCell(advance);
  double total = 0;
  for (QChar c : text) total += advanceIn(c, cell, advance);
  QList<QRectF> boxes;
  // Starting at width minus the total right-aligns the run; with width 0 the first box starts at
  // minus the total, which widthOf reads back.
  double x = width - total;
  for (QChar c : text) {
    const double w = advanceIn(c, cell, advance);
    boxes.append(QRectF(x, 0, w, height));
    x += w;
  }
  return boxes;
}

TabularFigures::TabularFigures(QString reserve, QWidget* parent) : QWidget(parent), _reserve(std::move(reserve)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void TabularFigures::setText(const QString& text) {
  if (text == _text) return;
  // Only a change in laid-out width needs new geometry; '5' replaced by '4' keeps the width,
  // because digits share one cell, so only a repaint follows.
  const bool resized = widthOf(text) != widthOf(_text);
  _text = text;
  if (resized) updateGeometry();
  update();
}

std::function<double(QChar)> TabularFigures::advance() const {
  return [metrics = QFontMetricsF(font())](QChar c) { return metrics.horizontalAdvance(c); };
}

double TabularFigures::widthOf(const QString& text) const {
  const QList<QRectF> boxes = tabularBoxes(text, advance(), 0, 0);
  // Empty text yields no boxes and a width of 0.
  return boxes.isEmpty() ? 0 : -boxes.first().left();
}

QList<QRectF> TabularFigures::characterBoxes() const { return tabularBoxes(_text, advance(), width(), height()); }

QSize TabularFigures::sizeHint() const {
  // Counting the reserve keeps the widget from shrinking as a shorter text replaces a longer one.
  const double widest = std::max(widthOf(_reserve), widthOf(_text));
  return {static_cast<int>(std::ceil(widest)), QFontMetrics(font()).height()};
}

void TabularFigures::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A new font changes every advance, so the layout has to ask for a fresh size hint.
  if (event->type() == QEvent::FontChange) updateGeometry();
}

void TabularFigures::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  const QList<QRectF> boxes = characterBoxes();
  for (qsizetype i = 0; i < boxes.size(); ++i) {
    // Box i belongs to _text.at(i), because tabularBoxes appends exactly one box per QChar, in
    // order.
    painter.drawText(boxes.at(i), Qt::AlignCenter | Qt::TextSingleLine, QString(_text.at(i)));
  }
}
