/*
 * Draws framed text fields and works out the rects and sizes that keep their text inside
 * FieldTheme's padding. fieldState gathers enabled, focus and error state, and FieldTheme turns
 * that into a border, which drawField strokes over the rounded fill. Line edits and text areas
 * subtract differently, because each widget adds an inner margin of its own that would otherwise
 * be counted twice.
 */
#include "ui/theme/style/kelvo_style.h"
#include "ui/theme/style/style_parts.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextEdit>

namespace style_parts {
namespace {
// QLineEdit and the text documents add a small margin of their own inside the contents rect.
constexpr int kLineEditOwnMargin = 2;

// Returns null for any widget that is neither editor class, null included, so callers fall back to
// no document margin.
const QTextDocument* documentOf(const QWidget* widget) {
  if (const auto* edit = qobject_cast<const QTextEdit*>(widget)) return edit->document();
  if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) return edit->document();
  return nullptr;
}
}  // namespace

bool isTextArea(const QWidget* widget) {
  // Only editors that keep a frame count as text areas; an editor set to NoFrame falls under
  // isFramelessScrollArea instead.
  const auto* frame = qobject_cast<const QFrame*>(widget);
  return frame && frame->frameShape() != QFrame::NoFrame &&
         (qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget));
}

bool isFramelessScrollArea(const QWidget* widget) {
  return qobject_cast<const QAbstractScrollArea*>(widget) && !isTextArea(widget);
}

FieldState fieldState(const QStyleOption* option, const QWidget* widget) {
  FieldState state;
  state.enabled = option->state & QStyle::State_Enabled;
  state.focused = option->state & QStyle::State_HasFocus;
  state.error = KelvoStyle::fieldError(widget);
  return state;
}

void drawField(const QStyleOption* option, QPainter* painter, const QWidget* widget) {
  const FieldTheme theme = FieldTheme::of(scheme());
  const FieldBorder border = theme.border(fieldState(option, widget));
  const QRectF shape = QRectF(option->rect);
  // The fill goes down before the border so the stroke lies on top; the border is inset by half
  // its width so it stays within the rect.
  fillRounded(painter, shape, FieldTheme::kRadius, theme.fill);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(border.colour, border.width));
  painter->setBrush(Qt::NoBrush);
  const double half = border.width / 2;
  painter->drawRoundedRect(shape.adjusted(half, half, -half, -half), FieldTheme::kRadius - half, FieldTheme::kRadius - half);
  painter->restore();
}

QRect lineEditContents(const QStyleOption* option, const QWidget* widget) {
  const QMargins pad = FieldTheme::kPadding;
  const int height = option->rect.height();
  // The widget's own font wins over the option's when a widget is given.
  const int textHeight = widget ? widget->fontMetrics().height() : option->fontMetrics.height();
  // A field squeezed below its size hint gives up vertical padding before it clips text.
  const int vertical = std::clamp((height - textHeight) / 2, 0, pad.top());
  // A 40-pixel field with 20-pixel text gets 10 pixels above and below, capped at the top padding;
  // a field shorter than its text gets none. Each horizontal side gives back the 2 pixels
  // QLineEdit adds itself.
  const QRect inner = option->rect.adjusted(pad.left() - kLineEditOwnMargin, vertical, -(pad.right() - kLineEditOwnMargin),
                                            -vertical);
  // Mirrored for right-to-left text, since the left and right padding may differ.
  return QStyle::visualRect(option->direction, option->rect, inner);
}

QSize lineEditSize(const QSize& contents) {
  // QLineEdit's contents already hold 2 pixels of its own margin on every side.
  const QMargins pad = FieldTheme::kPadding;
  // The width gains both horizontal paddings, less the two 2-pixel margins already inside the
  // contents.
  return contents + QSize(pad.left() + pad.right() - 2 * kLineEditOwnMargin, pad.top() + pad.bottom() - 2);
}

QRect textAreaContents(const QStyleOption* option, const QWidget* widget) {
  const QTextDocument* document = documentOf(widget);
  const int own = document ? int(document->documentMargin()) : 0;
  const QMargins pad = FieldTheme::kPadding;
  // Each padding side loses the document's margin but never goes below zero: a side of 16 with a
  // margin of 4 insets 12, and with a margin of 20 it insets 0.
  auto less = [own](int side) { return std::max(0, side - own); };
  return option->rect.adjusted(less(pad.left()), less(pad.top()), -less(pad.right()), -less(pad.bottom()));
}

}  // namespace style_parts
