/*
 * Runs a one-finger hold loupe over a wrapped child. An event filter on the window turns touch
 * points into _down, _move and _up. A single-shot timer starts when the finger goes down, and when
 * it fires _holdReached shows the lenses. _lens and _hint are shared with LoupeLayer, which
 * repaints whenever either changes. _stop resets every part of the hold, and lifting the finger
 * may then open the focused field's context menu.
 */
#include "ui/loupe/kelvo_hold_loupe.h"

#include "base/detached.h"
#include "platform/clipboard.h"
#include "ui/loupe/loupe_geometry.h"
#include "ui/theme/kelvo_tokens.h"
#include "ui/theme/style/kelvo_shadow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QLineF>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

using namespace loupe_geometry;

namespace {
// Alpha of the black wash over each lens picture, which slightly darkens the magnified view.
constexpr double kTint = 0.069;
constexpr double kRimWidth = 2;
constexpr double kPillRadius = 16;
constexpr QMarginsF kPillPadding{14, 6, 14, 6};
constexpr int kPillFontPixels = 15;

QColor withAlpha(QColor colour, double alpha) {
  colour.setAlphaF(alpha);
  return colour;
}

struct FocusedField {
  QWidget* widget = nullptr;
  FieldState state;
};

// The text field that has the keyboard focus, with its selection; none for other widgets.
std::optional<FocusedField> focusedField() {
  QWidget* focus = QApplication::focusWidget();
  if (auto* line = qobject_cast<QLineEdit*>(focus)) {
    // Without a selection, start and end are both the cursor, so hintFor sees no selection but a
    // valid position.
    const int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    const int end = line->hasSelectedText() ? line->selectionEnd() : line->cursorPosition();
    return FocusedField{line, {start, end, line->isReadOnly()}};
  }
  if (auto* edit = qobject_cast<QTextEdit*>(focus)) {
    const QTextCursor cursor = edit->textCursor();
    return FocusedField{edit, {cursor.selectionStart(), cursor.selectionEnd(), edit->isReadOnly()}};
  }
  if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
    const QTextCursor cursor = plain->textCursor();
    return FocusedField{plain, {cursor.selectionStart(), cursor.selectionEnd(), plain->isReadOnly()}};
  }
  return std::nullopt;
}
}  // namespace

KelvoHoldLoupe::KelvoHoldLoupe(QWidget* child, std::chrono::milliseconds hold, QWidget* parent)
    : QWidget(parent), _child(child), _layer(new LoupeLayer(_lens, _hint, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
  _layer->raise();
  _timer.setSingleShot(true);
  _timer.setInterval(hold);
  connect(&_timer, &QTimer::timeout, this, &KelvoHoldLoupe::_holdReached);
  // Any change to the lens position or the hint repaints the layer.
  connect(&_lens, &ChangeNotifier::changed, _layer, qOverload<>(&QWidget::update));
  connect(&_hint, &ChangeNotifier::changed, _layer, qOverload<>(&QWidget::update));
}

KelvoHoldLoupe::~KelvoHoldLoupe() {
  _timer.stop();
  // The window outlives this widget, so the filter is removed to stop it calling back into a
  // destroyed object.
  if (_window) _window->removeEventFilter(this);
}

void KelvoHoldLoupe::resizeEvent(QResizeEvent*) {
  _layer->setGeometry(rect());
  // Raised again on each resize so the layer stays above the child.
  _layer->raise();
}

// Checked on every show, since the window handle can change when the widget moves to another
// window.
void KelvoHoldLoupe::showEvent(QShowEvent*) { watchWindow(); }

// Touches are watched where they enter the window, before any control takes them.
void KelvoHoldLoupe::watchWindow() {
  QWindow* window = this->window()->windowHandle();
  if (window == _window) return;
  if (_window) _window->removeEventFilter(this);
  _window = window;
  if (_window) _window->installEventFilter(this);
}

bool KelvoHoldLoupe::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _window) return false;
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: break;
    // The filter always returns false, so touches reach the program unchanged.
    default: return false;
  }
  auto* touch = static_cast<QTouchEvent*>(event);
  if (!touch->device() || touch->device()->type() != QInputDevice::DeviceType::TouchScreen) return false;
  if (event->type() == QEvent::TouchCancel) {
    // A cancel ends the hold as not lifted, so no menu opens.
    if (_pointer) _up(false);
    return false;
  }
  for (const QEventPoint& point : touch->points()) {
    const QPointF at = mapFrom(window(), point.position());
    switch (point.state()) {
      // _down ignores further fingers while one is tracked.
      case QEventPoint::Pressed: _down(point.id(), at); break;
      case QEventPoint::Updated:
        if (point.id() == _pointer) _move(at);
        break;
      case QEventPoint::Released:
        if (point.id() == _pointer) _up(true);
        break;
      default: break;
    }
  }
  return false;
}

void KelvoHoldLoupe::_down(int pointer, QPointF at) {
  if (_pointer) return;
  _pointer = pointer;
  _last = at;
  _timer.start();
}

void KelvoHoldLoupe::_move(QPointF at) {
  if (!_lens.value()) {
    // Before the lenses show, a jump of more than kJumpDistance ends the hold. For example, a 20
    // px move during the hold stops the timer and no lens appears.
    if (_last && QLineF(*_last, at).length() > kJumpDistance) {
      _stop();
      return;
    }
    _last = at;
    return;
  }
  _last = at;
  _showAt(at);
  _sayHint();
}

void KelvoHoldLoupe::_up(bool lifted) {
  // Read before _stop, because _stop clears the hint.
  const bool offered = _hint.value().has_value() && lifted;
  _stop();
  if (offered) QTimer::singleShot(kMenuDelay, this, &KelvoHoldLoupe::_openFieldMenu);
}

void KelvoHoldLoupe::_stop() {
  _timer.stop();
  _pointer.reset();
  _last.reset();
  for (const auto& connection : _scrollWatch) disconnect(connection);
  _scrollWatch.clear();
  _scrollValues.clear();
  _lens.set(std::nullopt);
  _hint.set(std::nullopt);
}

void KelvoHoldLoupe::_holdReached() {
  // Does nothing if the hold ended before the timer fired.
  if (!_pointer || !_last) return;
  _scrolled = 0;
  _showAt(*_last);
  _watchScrolling();
  // Paste is not offered until the asynchronous clipboard read answers.
  _clipboardHasText = false;
  _sayHint();
  startDetached(_readClipboard(), QStringLiteral("loupe clipboard"));
  // The long press may change the field's selection just after the hold time.
  QTimer::singleShot(kHintRecheck, this, &KelvoHoldLoupe::_sayHint);
}

QCoro::Task<> KelvoHoldLoupe::_readClipboard() {
  QPointer<KelvoHoldLoupe> self(this);
  bool hasText = false;
  try {
    hasText = co_await Clipboard::hasText();
  } catch (const std::exception&) {
    hasText = false;
  }
  // The wrapper may have been destroyed during the await.
  if (!self) co_return;
  _clipboardHasText = hasText;
  _sayHint();
}

void KelvoHoldLoupe::_sayHint() {
  const std::optional<QPointF> at = _lens.value();
  const std::optional<FocusedField> field = at ? focusedField() : std::nullopt;
  if (!field || !field->widget->isVisible()) {
    _hint.set(std::nullopt);
    return;
  }
  const QRectF bounds(field->widget->mapTo(this, QPoint(0, 0)), field->widget->size());
  // A hint shows only while the lens point lies inside the field's rectangle, mapped into this
  // widget.
  _hint.set(bounds.contains(*at) ? hintFor(field->state, _clipboardHasText) : std::nullopt);
}

void KelvoHoldLoupe::_showAt(QPointF at) {
  // For example, 230 / 1.5 ≈ 153 px is grabbed around the finger and drawn into a 230 px lens,
  // which magnifies it 1.5 times.
  const double side = kDiameter / kMagnification;
  const QRect source = QRectF(at.x() - side / 2, at.y() - side / 2, side, side).toAlignedRect();
  // grab takes the child's own coordinates, so the square is shifted by the child's position.
  _layer->setPicture(_child->grab(source.translated(-_child->pos())));
  _lens.set(at);
  _layer->update();
}

void KelvoHoldLoupe::_watchScrolling() {
  for (QScrollBar* bar : _child->findChildren<QScrollBar*>()) {
    _scrollValues.insert(bar, bar->value());
    // The connections are kept so _stop can disconnect them.
    _scrollWatch << connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { _onScroll(bar, value); });
  }
}

void KelvoHoldLoupe::_onScroll(QScrollBar* bar, int value) {
  // A scroll bar with no stored value counts as a zero delta.
  const int delta = std::abs(value - _scrollValues.value(bar, value));
  _scrollValues.insert(bar, value);
  if (delta == 0 || !_lens.value()) return;
  _scrolled += delta;
  const double screen = height() > 0 ? height() : bar->parentWidget()->height();
  // Scrolling summed over all bars that exceeds a sixth of the height ends the hold. For example,
  // at height 600 that is more than 100 px.
  if (_scrolled > screen / 6) _stop();
}

void KelvoHoldLoupe::_openFieldMenu() {
  const std::optional<FocusedField> field = focusedField();
  if (!field || !field->widget->isVisible()) return;
  const QPoint centre = field->widget->rect().center();
  // Asks the field for its context menu as if the menu had been requested at its centre.
  QContextMenuEvent menu(QContextMenuEvent::Other, centre, field->widget->mapToGlobal(centre));
  QCoreApplication::sendEvent(field->widget, &menu);
}

LoupeLayer::LoupeLayer(const ValueHolder<std::optional<QPointF>>& lens,
                       const ValueHolder<std::optional<QString>>& hint, QWidget* parent)
    : QWidget(parent), _lens(lens), _hint(hint) {
  // The layer never takes mouse input, so clicks reach the program below.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
}

QRectF LoupeLayer::pillRect() const {
  // Returns an empty rectangle when no lens or no hint is showing.
  if (!_lens.value() || !_hint.value()) return {};
  QFont font = this->font();
  // Uses the same font that paintEvent draws the pill with, so the measured size fits the drawn
  // text.
  font.setPixelSize(kPillFontPixels);
  font.setBold(true);
  const QSizeF text = QFontMetricsF(font).size(Qt::TextSingleLine, *_hint.value());
  const double w = text.width() + kPillPadding.left() + kPillPadding.right();
  const double h = text.height() + kPillPadding.top() + kPillPadding.bottom();
  return QRectF((width() - w) / 2, pillTop(*_lens.value(), width()), w, h);
}

void LoupeLayer::paintEvent(QPaintEvent*) {
  const std::optional<QPointF> at = _lens.value();
  if (!at) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  paintLens(painter, upperLens(*at, width()));
  paintLens(painter, lowerLens(*at, width()));
  if (const std::optional<QString> hint = _hint.value()) {
    const QRectF pill = pillRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(QColor(QRgb(kelvo_tokens::kLoupePillRgb)), kelvo_tokens::kLoupePillOpacity));
    painter.drawRoundedRect(pill, kPillRadius, kPillRadius);
    QFont font = this->font();
    font.setPixelSize(kPillFontPixels);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, *hint);
  }
}

void LoupeLayer::paintLens(QPainter& painter, const QRectF& lens) const {
  const double radius = kDiameter / 2;
  // The shadow is painted before clipping, so it falls outside the circle.
  KelvoShadow::paint(painter, lens, radius, {withAlpha(Qt::black, 0.4), 8, QPointF(0, 3), 0});
  painter.save();
  QPainterPath circle;
  circle.addEllipse(lens);
  painter.setClipPath(circle);
  // Fills with the window colour first, so transparent parts of the grab do not show the program
  // through the lens.
  painter.fillRect(lens, palette().window());
  // The source rectangle is in device-independent size, so a high-DPI grab maps whole onto the
  // lens.
  painter.drawPixmap(lens, _picture, QRectF(QPointF(0, 0), QSizeF(_picture.deviceIndependentSize())));
  painter.fillRect(lens, withAlpha(Qt::black, kTint));
  painter.restore();
  painter.setPen(QPen(QColor(QRgb(kelvo_tokens::kLoupeRimRgb)), kRimWidth));
  painter.setBrush(Qt::NoBrush);
  // The rim is inset by half its pen width, so the stroke stays inside the lens rectangle.
  painter.drawEllipse(lens.adjusted(kRimWidth / 2, kRimWidth / 2, -kRimWidth / 2, -kRimWidth / 2));
}
