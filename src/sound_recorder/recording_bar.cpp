/*
 * Draws the red area above the screens while a recording runs away from its page. RecordingBarHost
 * stacks that area over a child widget. Whenever the recording, its open page or its saving flag
 * changes, the host asks RecordLooks::barAreaOf whether to show the saving strip, the bar or
 * nothing. RecordingBar shows the recording's symbol and its state-and-clock text, redrawn on
 * every change of the recording or its elapsed time. Its Stop starts the stop without waiting for
 * it, and a left click elsewhere runs onReturn.
 */
#include "sound_recorder/recording_bar.h"

#include "base/desktop_words.h"
#include "base/detached.h"
#include "sound_recorder/active_recording.h"
#include "ui/kit/kelvo_busy_dot.h"
#include "ui/kit/kelvo_symbol.h"
#include "ui/kit/readable_width.h"
#include "ui/navigator/navigator.h"
#include "ui/notification/tabular_figures.h"
#include "ui/theme/kelvo_tokens.h"
#include "ui/theme/themed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
QColor red() { return QColor(QRgb(kelvo_tokens::kRecordingRedRgb)); }
QColor white(double opacity = 1.0) {
  QColor colour(QRgb(kelvo_tokens::kOnRecordingRedRgb));
  colour.setAlphaF(opacity);
  return colour;
}

// The font and colour are reapplied on every theme change; a positive size overrides the role's
// pixel size, as for the 12-pixel hint.
void paintWhite(QWidget* widget, TextRole role, int weight, double opacity = 1.0, double size = 0) {
  Themed::follow(widget, [widget, role, weight, opacity, size] {
    QFont font = Typography::font(role, weight);
    if (size > 0) font.setPixelSize(int(size));
    widget->setFont(font);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, white(opacity));
    widget->setPalette(palette);
  });
}

// A white text button on the red bar.
class BarTextButton : public QAbstractButton {
public:
  explicit BarTextButton(const QString& label) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    paintWhite(this, TextRole::labelLarge, 700);
  }
  // 24 pixels of padding around the text, and always 40 tall.
  QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 24, 40}; }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A translucent white pill shows hover, focus or press, stronger while pressed; WA_Hover makes
    // entering and leaving repaint it.
    if (underMouse() || isDown() || hasFocus()) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(white(isDown() ? 0.18 : 0.10));
      painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
    painter.setPen(white());
    painter.drawText(rect(), Qt::AlignCenter, text());
  }
};

// Paints the recording red behind the bar area.
class RedArea : public QWidget {
protected:
  // A plain QWidget paints no background of its own, so the red is filled here.
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), red()); }
};
}  // namespace

RecordingBar::RecordingBar(std::function<void()> onReturn, ActiveRecording& recording, QWidget* parent)
    : QWidget(parent),
      _onReturn(std::move(onReturn)),
      _recording(recording),
      _symbol(new KelvoSymbol(QStringLiteral("fiber_manual_record"), 18, white())),
      _text(new TabularFigures(QString())),
      _stop(new BarTextButton(QStringLiteral("Stop"))) {
  paintWhite(_text, TextRole::titleSmall, 700);
  auto* hint = new QLabel(DesktopWords::kReturnToRecording);
  paintWhite(hint, TextRole::bodySmall, 0, 0.7, 12);

  // On a wide window the bar's words and Stop keep to the readable column.
  auto* content = new QWidget;
  (new ReadableWidthLayout(this))->addWidget(content);
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(16, 8, 8, 8);
  row->setSpacing(12);
  row->addWidget(_symbol, 0, Qt::AlignVCenter);
  row->addWidget(_text, 0, Qt::AlignVCenter);
  row->addStretch(1);
  row->addWidget(hint, 0, Qt::AlignVCenter);
  row->addWidget(_stop, 0, Qt::AlignVCenter);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(QStringLiteral("Return to the recording"));

  connect(_stop, &QAbstractButton::clicked, this,
          [this] { startDetached(_recording.stop(), QStringLiteral("recording stop")); });
  connect(&_recording, &ChangeNotifier::changed, this, &RecordingBar::_redraw);
  // The clock ticks through elapsed, which has its own change signal besides the recording's.
  connect(&_recording.elapsed(), &ChangeNotifier::changed, this, &RecordingBar::_redraw);
  _redraw();
}

QString RecordingBar::text() const { return _text->text(); }

void RecordingBar::_redraw() {
  _symbol->setIcon(_recording.paused() ? QStringLiteral("pause") : QStringLiteral("fiber_manual_record"));
  _text->setText(RecordLooks::barText(_recording.started(), _recording.paused(), _recording.elapsed().value()));
}

void RecordingBar::mouseReleaseEvent(QMouseEvent* event) {
  // Only a left-button release inside the bar returns; a press on Stop is taken by the button and
  // never reaches here.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onReturn) _onReturn();
}

RecordingBarHost::RecordingBarHost(QWidget* child, std::function<void()> onReturn, ActiveRecording* recording,
                                   QWidget* parent)
    : QWidget(parent),
      _recording(recording ? *recording : ActiveRecording::instance()),
      _area(new RedArea),
      _pages(new QStackedWidget),
      _strip(new QWidget),
      _bar(new RecordingBar(std::move(onReturn), _recording)) {
  auto* busy = new KelvoBusyDot(18, white());
  auto* saving = new QLabel(QStringLiteral("Saving your recording… A long one takes a moment."));
  saving->setWordWrap(true);
  paintWhite(saving, TextRole::bodyMedium, 700);
  auto* stripRow = new QHBoxLayout(_strip);
  stripRow->setContentsMargins(16, 12, 16, 12);
  stripRow->setSpacing(12);
  stripRow->addWidget(busy, 0, Qt::AlignVCenter);
  stripRow->addWidget(saving, 1, Qt::AlignVCenter);

  _pages->addWidget(_strip);
  _pages->addWidget(_bar);
  auto* areaColumn = new QVBoxLayout(_area);
  areaColumn->setSpacing(0);
  areaColumn->addWidget(_pages);
  // Clear of a system bar over the top of the screen, where a host draws under one.
  const int inset = qobject_cast<Navigator*>(child) ? static_cast<Navigator*>(child)->safeArea().top() : 0;
  areaColumn->setContentsMargins(0, inset, 0, 0);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(_area);
  column->addWidget(child, 1);

  connect(&_recording, &ChangeNotifier::changed, this, &RecordingBarHost::_redraw);
  connect(&_recording.pageOpen(), &ChangeNotifier::changed, this, &RecordingBarHost::_redraw);
  connect(&_recording.saving(), &ChangeNotifier::changed, this, &RecordingBarHost::_redraw);
  _redraw();
}

void RecordingBarHost::_redraw() {
  // Nothing hides the whole area and leaves the stack on its last page; the other two choices show
  // the strip or the bar.
  _shows = RecordLooks::barAreaOf(_recording);
  _area->setVisible(_shows != RecordLooks::BarArea::nothing);
  if (_shows == RecordLooks::BarArea::savingStrip) _pages->setCurrentWidget(_strip);
  if (_shows == RecordLooks::BarArea::bar) _pages->setCurrentWidget(_bar);
}
