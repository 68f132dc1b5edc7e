/*
 * Wraps the text to the widget's width and keeps at most the allowed number of lines, the last one
 * elided. linesAt caches the lines for one width. setText, setMaxLines and a font change clear
 * that cache through forgetLines. Line height and alignment only change spacing and painting, so
 * they leave the cache alone. heightForWidth, sizeHint, isCut and paintEvent all read through the
 * cache.
 */
#include "ui/kit/kelvo_clamped_text.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

KelvoClampedText::KelvoClampedText(int maxLines, QWidget* parent) : QWidget(parent), _maxLines(maxLines) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KelvoClampedText::setText(const QString& text) {
  if (text == _text) return;
  _text = text;
  forgetLines();
  setAccessibleName(text);
  updateGeometry();
  update();
}

void KelvoClampedText::setMaxLines(int maxLines) {
  if (maxLines == _maxLines) return;
  _maxLines = maxLines;
  forgetLines();
  updateGeometry();
  update();
}

void KelvoClampedText::setLineHeight(double factor) {
  if (factor == _lineHeight) return;
  _lineHeight = factor;
  updateGeometry();
  update();
}

void KelvoClampedText::setAlignment(Qt::Alignment horizontal) {
  horizontal &= Qt::AlignHorizontal_Mask;
  if (horizontal == _alignment) return;
  _alignment = horizontal;
  update();
}

// With a factor set, the advance is the pixel size times the factor, rounded up, and never less
// than the font's height: a 14-pixel font at 1.5 gives 21. A font sized in points has a pixelSize
// of -1, so its size is taken from QFontInfo instead.
int KelvoClampedText::lineAdvance() const {
  const int spacing = fontMetrics().lineSpacing();
  if (_lineHeight <= 0) return spacing;
  const double size = font().pixelSize() > 0 ? font().pixelSize() : QFontInfo(font()).pixelSize();
  return std::max(fontMetrics().height(), static_cast<int>(std::ceil(size * _lineHeight)));
}

bool KelvoClampedText::isCut() const {
  bool cut = false;
  linesAt(width(), &cut);
  return cut;
}

// No widget has a width of -1, so the next linesAt call lays the text out again.
void KelvoClampedText::forgetLines() { _laidOutWidth = -1; }

const QStringList& KelvoClampedText::linesAt(int width, bool* cut) const {
  if (width != _laidOutWidth) {
    _lines = layOut(width, &_cut);
    _laidOutWidth = width;
  }
  if (cut) *cut = _cut;
  return _lines;
}

// Newlines become line separators so that QTextLayout breaks there. Lines wrap at word boundaries,
// or anywhere when a word is wider than the line. Empty text or a zero width gives no lines and no
// cut.
QStringList KelvoClampedText::layOut(int width, bool* cut) const {
  QStringList lines;
  if (cut) *cut = false;
  if (_text.isEmpty() || width <= 0) return lines;
  const QFontMetrics metrics = fontMetrics();
  QString laidOut = _text;
  laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(laidOut, font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    // With maxLines 3, this branch runs once two lines are kept, so the third line gathers the
    // rest.
    if (_maxLines > 0 && lines.size() == _maxLines - 1) {
      // The last allowed line takes all that is left and is cut at the width.
      const QString rest = _text.mid(line.textStart()).simplified();
      const QString shown = metrics.elidedText(rest, Qt::ElideRight, width);
      // A newline in the rest also counts as a cut: simplified() turns it into a space, so the
      // shown line hides it.
      if (cut) *cut = shown != rest || _text.mid(line.textStart()).contains(QLatin1Char('\n'));
      lines.append(shown);
      break;
    }
    // Trimmed so the spaces where the line broke are not drawn.
    lines.append(_text.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  return lines;
}

int KelvoClampedText::heightForWidth(int width) const {
  // Empty text still takes one line of height.
  const int count = std::max<qsizetype>(1, linesAt(width).size());
  return count * lineAdvance();
}

QSize KelvoClampedText::sizeHint() const {
  // Measures at the present width, or at 200 when the widget is narrower.
  const int width = std::max(this->width(), 200);
  return {width, heightForWidth(width)};
}

QSize KelvoClampedText::minimumSizeHint() const { return {0, lineAdvance()}; }

void KelvoClampedText::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    forgetLines();
    updateGeometry();
  }
}

void KelvoClampedText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  const int spacing = lineAdvance();
  int top = 0;
  for (const QString& line : linesAt(width())) {
    painter.drawText(QRect(0, top, width(), spacing), _alignment | Qt::AlignVCenter | Qt::TextSingleLine, line);
    top += spacing;
  }
}
