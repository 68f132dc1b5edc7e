/*
 * Draws one line of text elided on the right to the widget's width. Its preferred width is the
 * full text's advance, but it may shrink to zero, and its height is fixed at one line of the font.
 */
#include "ui/kit/kelvo_elided_label.h"

#include <QFontMetrics>
#include <QPainter>

KelvoElidedLabel::KelvoElidedLabel(QString text, QWidget* parent) : QWidget(parent), _text(std::move(text)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Mouse events pass through to whatever lies under the label.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleName(_text);
}

void KelvoElidedLabel::setText(const QString& text) {
  if (text == _text) return;
  _text = text;
  setAccessibleName(text);
  updateGeometry();
  update();
}

bool KelvoElidedLabel::isElided() const { return fontMetrics().horizontalAdvance(_text) > width(); }

QSize KelvoElidedLabel::sizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  return {metrics.horizontalAdvance(_text), metrics.height()};
}

QSize KelvoElidedLabel::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void KelvoElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  const QString shown = fontMetrics().elidedText(_text, Qt::ElideRight, width());
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
