/*
 * A PopSurface that shows a centred row of a busy dot or an icon, then a wrapped label. refresh
 * decides whether a tap does anything: the action reaches the surface only while there is one and
 * the button is not busy. The same test picks the ink in paintContent, which runs again on each
 * theme change through Themed::follow. setBusy and setAction both pass through refresh; setLabel
 * changes only the text and the accessible name.
 */
#include "ui/kit/pop_button.h"

#include "ui/kit/kelvo_busy_dot.h"
#include "ui/kit/kelvo_symbol.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/kelvo_tint.h"
#include "ui/theme/themed.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
constexpr double kDotSize = 22;
constexpr double kIconSize = 24;
constexpr double kDisabledOpacity = 0.38;
}  // namespace

PopButton::PopButton(QString label, std::function<void()> action, QString icon, bool busy, QWidget* parent)
    : PopSurface(parent),
      _labelText(std::move(label)),
      _buttonAction(std::move(action)),
      _busy(busy),
      _dot(new KelvoBusyDot(kDotSize, QColor())),
      _icon(new KelvoSymbol(std::move(icon), kIconSize, QColor())),
      _label(new QLabel(_labelText)) {
  _label->setAlignment(Qt::AlignCenter);
  _label->setWordWrap(true);

  auto* content = new QWidget();
  // Clicks pass through the content to the PopSurface, which handles the tap.
  content->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(16, 16, 24, 16);
  row->setSpacing(0);
  // Equal stretches on both sides keep the group centred however wide the button is.
  row->addStretch(1);
  row->addWidget(_dot, 0, Qt::AlignVCenter);
  row->addWidget(_icon, 0, Qt::AlignVCenter);
  row->addSpacing(10);
  row->addWidget(_label, 0, Qt::AlignVCenter);
  row->addStretch(1);
  setChild(content);

  setAccessibleName(_labelText);
  Themed::follow(this, [this] { paintContent(); });
  refresh();
}

void PopButton::setLabel(const QString& label) {
  _labelText = label;
  _label->setText(label);
  setAccessibleName(label);
}

void PopButton::setBusy(bool busy) {
  if (busy == _busy) return;
  _busy = busy;
  refresh();
}

void PopButton::setAction(std::function<void()> action) {
  _buttonAction = std::move(action);
  refresh();
}

bool PopButton::isActive() const { return _buttonAction && !_busy; }

void PopButton::refresh() {
  _dot->setVisible(_busy);
  _icon->setVisible(!_busy);
  // An empty function makes the surface ignore taps, while _buttonAction is kept, so clearing busy
  // brings the action back.
  PopSurface::setAction(isActive() ? _buttonAction : std::function<void()>());
  paintContent();
}

void PopButton::paintContent() {
  const ColorScheme& scheme = AppTheme::instance().scheme();
  // An inactive button draws everything in onSurface at 38% opacity instead of onPrimary.
  const QColor ink = isActive() ? scheme.onPrimary : withOpacity(scheme.onSurface, kDisabledOpacity);
  _dot->setColour(ink);
  _icon->setColour(ink);
  // The font is set here, not once, so the theme callback sets it again on each theme change.
  _label->setFont(Typography::font(TextRole::titleMedium, 700));
  QPalette palette = _label->palette();
  // Every colour group alike: a disabled button still shows its own ink, not the style's grey.
  palette.setColor(QPalette::WindowText, ink);
  _label->setPalette(palette);
}
