/*
 * Builds a menu row as a tap target that holds a 40 icon circle and a label, and emits chosen with
 * the stored value on a tap. The circle is given no action, so it is not tappable itself.
 * Destructive rows use the error colour for the label and the circle, applied again on theme
 * changes. A row that is not enabled is faded by an opacity effect.
 */
#include "ui/kit/kelvo_icon_menu_item.h"

#include "ui/kit/kelvo_icon_circle.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/themed.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
constexpr double kCircle = 40;
constexpr int kGap = 16;
constexpr int kSideInset = 12;
constexpr int kLabelWeight = 600;
constexpr double kDisabledOpacity = 0.45;
}  // namespace

KelvoIconMenuItem::KelvoIconMenuItem(QString icon, QColor colour, QString label, QVariant value,
                                     KelvoMenuItemOptions options, QWidget* parent)
    : KelvoTapTarget(parent),
      _labelText(std::move(label)),
      _value(std::move(value)),
      _destructive(options.destructive),
      _colour(colour),
      _circle(new KelvoIconCircle(std::move(icon), colour, kCircle)),
      _label(new QLabel(_labelText)) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setHoverHighlight(true);
  setAccessibleName(_labelText);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kSideInset, 0, kSideInset, 0);
  row->setSpacing(kGap);
  row->addWidget(_circle, 0, Qt::AlignVCenter);
  row->addWidget(_label, 1, Qt::AlignVCenter);

  if (_destructive) {
    Themed::text(_label, TextRole::titleMedium, &ColorScheme::error, kLabelWeight);
    // Runs on each theme change, so the circle takes the current error colour in place of the
    // colour passed in.
    Themed::follow(_circle, [circle = _circle] { circle->setColour(AppTheme::instance().scheme().error); });
  } else {
    Themed::text(_label, TextRole::titleMedium, &ColorScheme::onSurface, kLabelWeight);
  }

  if (!options.enabled) {
    // A disabled widget gets no mouse input, so the row cannot be tapped; the fade only shows
    // that.
    setEnabled(false);
    auto* fade = new QGraphicsOpacityEffect(this);
    fade->setOpacity(kDisabledOpacity);
    setGraphicsEffect(fade);
  }
  // The value is captured by the member, so every tap emits the same value.
  connect(this, &KelvoTapTarget::tapped, this, [this] { emit chosen(_value); });
}

void KelvoIconMenuItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Only the ink is painted here; the circle and the label paint themselves as children.
  paintInk(painter);
}

KelvoIconMenuItem* kelvoIconMenuItem(const QString& icon, const QColor& colour, const QString& label,
                                     const QVariant& value, KelvoMenuItemOptions options, QWidget* parent) {
  return new KelvoIconMenuItem(icon, colour, label, value, options, parent);
}
