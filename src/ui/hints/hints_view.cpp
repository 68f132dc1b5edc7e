/*
 * Draws the hints overlay and handles its input. HintsRoute opens it as a popup route whose area
 * is the whole of the area it is given. HintsView keeps the hints, asks hints_layout for their
 * placement on every resize or theme change, and paints that placement in one pass under a shared
 * opacity. The opacity fades in when the view is shown and out when it closes. A press on a
 * callout selects it and brings it to the top; any other press, or Escape, closes the overlay.
 */
#include "ui/hints/hints_view.h"

#include "ui/kit/motion.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/theme/style/callout_look.h"
#include "ui/theme/style/kelvo_shadow.h"
#include "ui/theme/typography.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {
// Strength of the black wash over the screen; 255 × 0.35 = 89.25 rounds to an alpha of 89.
constexpr double kDim = 0.35;
constexpr double kOutlineGap = 2;
constexpr double kOutlineRadius = 8;
constexpr double kOutlineWidth = 1.5;
constexpr double kCalloutRadius = 12;
constexpr QMarginsF kCalloutPadding{12, 6, 12, 6};
constexpr int kCalloutLines = 3;
// Longest the pointer triangle grows; a longer gap is bridged by a line from its tip.
constexpr double kPointerMax = 7;
constexpr double kBadgeSize = 20;
constexpr double kPillIcon = 18;

// Shadow shared by the callouts and the legend so both float the same way.
ShadowSpec calloutShadow() {
  QColor shadow(Qt::black);
  shadow.setAlphaF(0.25);
  return {shadow, 6, {}, 0};
}

QColor whiteAt(double opacity) {
  QColor white(Qt::white);
  white.setAlphaF(opacity);
  return white;
}

struct Wrapped {
  QStringList lines;
  double width = 0;  // of the widest line
};

// The text's lines wrapped into width, at most maxLines, the last cut with "…" when more follow.
Wrapped wrappedLines(const QString& text, const QFont& font, double width, int maxLines) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  Wrapped wrapped;
  const QFontMetricsF metrics(font);
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    // Only on the last allowed line, and only when this line stops short of the text's end. With
    // maxLines 3 this is the third line created; the rest of the text from its start goes on one
    // line, whitespace collapsed, and is elided.
    if (wrapped.lines.size() == maxLines - 1 && line.textStart() + line.textLength() < text.size()) {
      const QString rest = metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
      wrapped.lines.append(rest);
      // The elided line's own advance, because the QTextLine's width no longer describes what is
      // shown.
      wrapped.width = std::max(wrapped.width, metrics.horizontalAdvance(rest));
      break;
    }
    wrapped.lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    wrapped.width = std::max(wrapped.width, line.naturalTextWidth());
  }
  layout.endLayout();
  return wrapped;
}
}  // namespace

// The route builds its view lazily from a copy of the hints; the area callback hands back the
// offered area unchanged, so the view covers all of it.
HintsRoute::HintsRoute(QList<Hint> hints, bool reduceMotion)
    : PopupRoute([hints = std::move(hints), reduceMotion] { return new HintsView(hints, reduceMotion); },
                 Options{Kind::hints, Barrier::clear, true, [](const QRect& area, QWidget*) { return area; }}),
      _reduceMotion(reduceMotion) {}

HintsView::HintsView(QList<Hint> hints, bool reduceMotion, QWidget* parent)
    : QWidget(parent), _hints(std::move(hints)), _reduceMotion(reduceMotion), _opacity(new MotionValue(0, this)) {
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QStringLiteral("Close hints"));
  // Not opaque: the dimmed wash is translucent, so what lies beneath must show through.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  // Every step of the fade repaints, because paintEvent reads the opacity afresh.
  connect(_opacity, &MotionValue::valueChanged, this, qOverload<>(&QWidget::update));
  // A theme change can change the fonts and so the callout sizes, so the whole layout is redone.
  connect(&AppTheme::instance(), &ChangeNotifier::changed, this, &HintsView::relayout);
  // With reduced motion the view starts fully visible and showEvent animates with zero duration.
  if (_reduceMotion) _opacity->jumpTo(1);
}

double HintsView::opacity() const { return _opacity->value(); }

// Gives the layout measuring functions that are independent of the view, so it can try font sizes
// without painting. Each function rebuilds the font at the size it is asked for, clamped to at
// least 1 px.
HintTextMetrics HintsView::fontMetrics(const QFont& calloutFont, const QFont& legendFont) {
  HintTextMetrics metrics;
  metrics.callout = [calloutFont](const QString& text, double size, double maxWidth) {
    QFont font(calloutFont);
    font.setPixelSize(std::max(1, int(std::lround(size))));
    const Wrapped wrapped = wrappedLines(text, font, maxWidth, kCalloutLines);
    // Width is capped at maxWidth; height is one line spacing per wrapped line, so three lines at
    // a 20 px spacing give 60.
    return QSizeF(std::min(wrapped.width, maxWidth), QFontMetricsF(font).lineSpacing() * wrapped.lines.size());
  };
  metrics.legendLine = [legendFont](double size) {
    QFont font(legendFont);
    font.setPixelSize(std::max(1, int(std::lround(size))));
    // "Hg" covers both ascender and descender, giving a full line's ink height; paintLegend uses
    // the same measure plus 12.
    return QFontMetricsF(font).boundingRect(QStringLiteral("Hg")).height();
  };
  return metrics;
}

// A size of 0 or less leaves the theme font untouched, which relayout uses to read the base size.
QFont HintsView::calloutFont(double size) const {
  QFont font = CalloutLook::current().font;
  if (size > 0) font.setPixelSize(std::max(1, int(std::lround(size))));
  return font;
}

QFont HintsView::legendFont(double size) const {
  QFont font = Typography::font(TextRole::bodyMedium, 600);
  if (size > 0) font.setPixelSize(std::max(1, int(std::lround(size))));
  return font;
}

void HintsView::relayout() {
  const QFont callout = calloutFont(0);
  const QFont legend = legendFont(0);
  // A font set in points reports a pixel size of -1, so the layout's default base sizes stand in.
  const double calloutBase = callout.pixelSize() > 0 ? callout.pixelSize() : hints_layout::kDefaultCalloutSize;
  const double legendBase = legend.pixelSize() > 0 ? legend.pixelSize() : hints_layout::kDefaultLegendSize;
  QMargins insets;
  // Without a navigator the insets stay zero, and callouts may use the full height.
  if (Navigator* navigator = Navigator::rootOf(this)) insets = navigator->safeArea();
  const HintsArea area{QSizeF(size()), double(insets.top()), double(insets.bottom()), pillSize()};
  // The layout picks the font sizes it can fit; paintCallout and paintLegend read them back from
  // _layout.
  _layout = hints_layout::layoutAll(_hints, area, calloutBase, legendBase, fontMetrics(callout, legend));
  update();
}

void HintsView::resizeEvent(QResizeEvent*) { relayout(); }

void HintsView::showEvent(QShowEvent*) {
  setFocus(Qt::PopupFocusReason);
  // A close that has already begun must not be undone by a late show.
  if (!_closing) _opacity->animateTo(1, _reduceMotion ? 0 : kFadeMs);
}

void HintsView::closeHints() {
  // Repeated presses or Escape during the fade-out would otherwise start the fade again.
  if (_closing) return;
  _closing = true;
  auto finish = [this] {
    if (Route* route = Route::of(this)) route->close();
  };
  // With no animation the route closes at once, and no finished signal is awaited.
  if (_reduceMotion || !Motion::enabled()) {
    finish();
    return;
  }
  // The route closes only when the fade to 0 has ended.
  connect(_opacity, &MotionValue::finished, this, finish);
  _opacity->animateTo(0, kFadeMs);
}

void HintsView::mousePressEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  // The selected callout lies on top, so it is hit first.
  QList<int> order;
  // The hit order mirrors the paint order: the selected callout first, then from the last painted
  // down to the first.
  if (_selected) order.append(*_selected);
  for (int i = int(_layout.placed.size()) - 1; i >= 0; --i) {
    if (i != _selected) order.append(i);
  }
  for (int i : order) {
    const auto& callout = _layout.placed.at(i).callout;
    if (callout && callout->contains(at)) {
      _selected = i;
      update();
      return;
    }
  }
  // A press anywhere else, including on the pill, closes the overlay.
  closeHints();
}

void HintsView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    closeHints();
    return;
  }
  QWidget::keyPressEvent(event);
}

QRectF HintsView::pillRect() const { return _layout.pill; }

QSizeF HintsView::pillSize() {
  const QFontMetricsF fm(Typography::font(TextRole::bodyMedium, 600));
  // 16 px padding, the 18 px icon, an 8 px gap, the words, 16 px padding; height is the taller of
  // icon and text plus 16. Text 80 px wide with a 20 px height gives 138 × 36. paintPill uses the
  // same offsets.
  return QSizeF(16 + kPillIcon + 8 + fm.horizontalAdvance(kCloseText) + 16, std::max(kPillIcon, fm.height()) + 16);
}

void HintsView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // One opacity for the whole painter, so the wash, outlines and callouts fade together.
  painter.setOpacity(_opacity->value());
  const CalloutLook look = CalloutLook::current();

  painter.fillRect(rect(), QColor(0, 0, 0, int(std::lround(255 * kDim))));
  painter.setPen(QPen(whiteAt(0.9), kOutlineWidth));
  painter.setBrush(Qt::NoBrush);
  for (const PlacedHint& placed : _layout.placed) {
    // The outline stands 2 px clear of the control's rectangle.
    const QRectF outline = placed.control.adjusted(-kOutlineGap, -kOutlineGap, kOutlineGap, kOutlineGap);
    painter.drawRoundedRect(outline, kOutlineRadius, kOutlineRadius);
  }
  // Pointers go under every callout, so their bases, which sit inside a callout's edge, are
  // covered cleanly.
  for (const PlacedHint& placed : _layout.placed) paintPointer(painter, placed, look.background);
  for (int i = 0; i < _layout.placed.size(); ++i) {
    if (i != _selected) paintCallout(painter, _layout.placed.at(i), _hints.at(i).text, false);
  }
  // The selected callout is painted last so it sits above any it overlaps.
  if (_selected) paintCallout(painter, _layout.placed.at(*_selected), _hints.at(*_selected).text, true);
  // Badges, legend and pill come after the callouts, so none of them is hidden.
  paintBadges(painter);
  paintLegend(painter);
  paintPill(painter);
}

void HintsView::paintPointer(QPainter& painter, const PlacedHint& placed, const QColor& colour) const {
  if (!placed.callout) return;
  const QRectF c = *placed.callout;
  const QRectF outline = placed.control.adjusted(-kOutlineGap, -kOutlineGap, kOutlineGap, kOutlineGap);
  QPointF base;   // the middle of the pointer's base, 1 inside the callout's facing edge
  QPointF along;  // unit vector along the base
  QPointF toward; // unit vector toward the control
  double gap = 0;
  switch (placed.side) {
    case HintSide::above:
    case HintSide::below: {
      const bool above = placed.side == HintSide::above;
      // The base moves 1 px into the callout: up for a callout above the control, down for one
      // below, so no seam shows between the triangle and the box.
      base = hints_layout::pointerBase(c, placed.control, placed.side) + QPointF(0, above ? -1 : 1);
      along = QPointF(1, 0);
      toward = QPointF(0, above ? 1 : -1);
      // Distance from the shifted base to the outline. A callout bottom at 100 and an outline top
      // at 110 give 11; the triangle stops at 7, and because 11 > 8 a line runs on to 11. An
      // overlap clamps to 0 and the triangle collapses.
      gap = 1 + (above ? outline.top() - c.bottom() : c.top() - outline.bottom());
      break;
    }
    case HintSide::left:
    case HintSide::right: {
      const bool left = placed.side == HintSide::left;
      base = hints_layout::pointerBase(c, placed.control, placed.side) + QPointF(left ? -1 : 1, 0);
      along = QPointF(0, 1);
      toward = QPointF(left ? 1 : -1, 0);
      gap = 1 + (left ? outline.left() - c.right() : c.left() - outline.right());
      break;
    }
  }
  // gap runs from the base to the control's outline.
  const double length = std::clamp(gap, 0.0, kPointerMax);
  const QPointF tip = base + toward * length;
  QPainterPath triangle;
  triangle.moveTo(base - along * (hints_layout::kPointerBase / 2));
  triangle.lineTo(base + along * (hints_layout::kPointerBase / 2));
  triangle.lineTo(tip);
  triangle.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawPath(triangle);
  if (gap > 8) {
    painter.setPen(QPen(colour, 2));
    painter.drawLine(tip, base + toward * gap);
  }
}

void HintsView::paintCallout(QPainter& painter, const PlacedHint& placed, const QString& text, bool selected) const {
  if (!placed.callout) return;
  const CalloutLook look = CalloutLook::current();
  const QRectF box = *placed.callout;
  KelvoShadow::paint(painter, box, kCalloutRadius, calloutShadow());
  // Only the selected callout gets a white 1.5 px border.
  painter.setPen(selected ? QPen(Qt::white, 1.5) : QPen(Qt::NoPen));
  painter.setBrush(look.background);
  painter.drawRoundedRect(box, kCalloutRadius, kCalloutRadius);
  // The size the layout settled on, so the wrapping matches what was measured.
  const QFont font = calloutFont(_layout.calloutFontSize);
  const QRectF inner = box.marginsRemoved(kCalloutPadding);
  // A pixel of slack: the width was measured and rounded up, and must wrap the same way again.
  const Wrapped wrapped = wrappedLines(text, font, inner.width() + 1, kCalloutLines);
  painter.setFont(font);
  painter.setPen(look.text);
  // The text rectangle widens by a pixel on each side, so lines that used the measuring slack
  // still fit, centred.
  painter.drawText(inner.adjusted(-1, 0, 1, 0), Qt::AlignCenter, wrapped.lines.join(QLatin1Char('\n')));
}

void HintsView::paintBadges(QPainter& painter) const {
  const CalloutLook look = CalloutLook::current();
  QFont font = Typography::font(TextRole::labelSmall, 1.0, 700);
  font.setPixelSize(11);  // a number of the badge's own size, whatever the text size
  painter.setFont(font);
  // Badges are numbered in the order of the leftovers list; paintLegend walks the same list, so
  // badge n matches legend row n.
  const QList<int> leftovers = _layout.leftovers();
  for (int n = 0; n < leftovers.size(); ++n) {
    const QRectF r = _layout.placed.at(leftovers.at(n)).control;
    // The 20 px badge sits on the control's top-right corner, 14 px in from its right edge and 6
    // px above its top. It is clamped to stay inside the view: a control ending at x 800 in an 800
    // px view puts it at 780, not 786.
    const double left = std::clamp(r.right() - 14, 0.0, std::max(0.0, width() - kBadgeSize));
    const double top = std::clamp(r.top() - 6, 0.0, std::max(0.0, height() - kBadgeSize));
    const QRectF badge(left, top, kBadgeSize, kBadgeSize);
    painter.setPen(QPen(whiteAt(0.9), 1));
    painter.setBrush(look.background);
    painter.drawEllipse(badge);
    painter.setPen(look.text);
    painter.drawText(badge, Qt::AlignCenter, QString::number(n + 1));
  }
}

void HintsView::paintLegend(QPainter& painter) const {
  if (!_layout.legend) return;
  const CalloutLook look = CalloutLook::current();
  const QRectF box = *_layout.legend;
  KelvoShadow::paint(painter, box, kCalloutRadius, calloutShadow());
  painter.setPen(Qt::NoPen);
  painter.setBrush(look.background);
  painter.drawRoundedRect(box, kCalloutRadius, kCalloutRadius);
  const QFont font = legendFont(_layout.legendFontSize);
  const QFontMetricsF fm(font);
  // Row height is the ink height of "Hg" plus 12, the same measure the layout was given plus
  // spacing.
  const double lineHeight = fm.boundingRect(QStringLiteral("Hg")).height() + 12;
  const QRectF inner = box.marginsRemoved(QMarginsF(12, 8, 12, 8));
  painter.setFont(font);
  painter.setPen(look.text);
  const QList<int> leftovers = _layout.leftovers();
  // The legend lists at most kLegendLines hints. With 7 leftovers and a cap of 5, rows 0 to 4 show
  // hints 1 to 5 and row 5 reads "and 2 more".
  const qsizetype listed = std::min<qsizetype>(leftovers.size(), hints_layout::kLegendLines);
  auto drawLine = [&](int row, const QString& text) {
    const QRectF line(inner.left(), inner.top() + row * lineHeight, inner.width(), lineHeight);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(text, Qt::ElideRight, inner.width()));
  };
  for (int n = 0; n < listed; ++n) {
    drawLine(n, QString::number(n + 1) + QStringLiteral(" · ") + _hints.at(leftovers.at(n)).text);
  }
  if (leftovers.size() > listed) {
    drawLine(int(listed), QStringLiteral("and %1 more").arg(leftovers.size() - listed));
  }
}

void HintsView::paintPill(QPainter& painter) const {
  const CalloutLook look = CalloutLook::current();
  const QRectF pill = pillRect();
  painter.setPen(Qt::NoPen);
  painter.setBrush(look.background);
  // A corner radius of half the height gives round ends.
  painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
  const QRectF icon(pill.left() + 16, pill.center().y() - kPillIcon / 2, kPillIcon, kPillIcon);
  Icons::paint(painter, icon, QStringLiteral("mouse"), look.text, kPillIcon);
  painter.setFont(Typography::font(TextRole::bodyMedium, 600));
  painter.setPen(look.text);
  // The text starts 8 px after the icon and stops 16 px before the pill's right end, matching
  // pillSize.
  const QRectF text(icon.right() + 8, pill.top(), pill.right() - 16 - icon.right() - 8, pill.height());
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, kCloseText);
}
