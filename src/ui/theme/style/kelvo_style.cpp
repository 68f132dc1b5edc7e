/*
 * Implements the app's Qt style as a proxy over Fusion. It draws buttons, fields, check and radio
 * indicators, menus, sliders, scroll bars and tooltips through the style_parts helpers and hands
 * everything else to Fusion. It keeps per-widget state in dynamic properties: button kind, tone
 * and place, field error, whether it set a window's palette, and a push button's size policy from
 * before stretching. install() makes it the application style and applies fonts and the theme
 * palette. Afterwards, theme and text-size notifications reapply them only while it is still the
 * application style.
 */
#include "ui/theme/style/kelvo_style.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/text_size.h"
#include "ui/theme/style/callout_look.h"
#include "ui/theme/style/kelvo_palette.h"
#include "ui/theme/style/style_parts.h"
#include "ui/theme/typography.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolTip>

using namespace style_parts;

namespace {
const char* const kButtonKindProperty = "kelvoButtonKind";
const char* const kButtonToneProperty = "kelvoButtonTone";
const char* const kButtonPlaceProperty = "kelvoButtonPlace";
const char* const kFieldErrorProperty = "kelvoFieldError";
// Windows whose palette the style set, so that it can follow theme changes and be taken back.
const char* const kStyledPaletteProperty = "_kelvoStyledPalette";
// The size policy a push button had before it was stretched to take the width offered.
const char* const kOwnSizePolicyProperty = "_kelvoOwnSizePolicy";

// Only frame options with a positive line width count, so frameless line edits fall through to
// Fusion.
bool hasFrame(const QStyleOption* option) {
  const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
  return frame && frame->lineWidth > 0;
}

// The first time a button must expand, its own policy is saved, and it is put back once expanding
// stops. The saved property marks that the style made the change, so repeated calls never save the
// stretched policy over the original.
void applyButtonWidth(QPushButton* button) {
  const bool expand = ButtonLook::expands(KelvoStyle::buttonKind(button), KelvoStyle::buttonPlace(button));
  const QVariant own = button->property(kOwnSizePolicyProperty);
  if (expand && !own.isValid()) {
    button->setProperty(kOwnSizePolicyProperty, QVariant::fromValue(button->sizePolicy()));
    QSizePolicy policy = button->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    button->setSizePolicy(policy);
  } else if (!expand && own.isValid()) {
    button->setSizePolicy(own.value<QSizePolicy>());
    button->setProperty(kOwnSizePolicyProperty, QVariant());
  }
}

// A window's palette is ours to set unless its owner chose one.
bool takesStylePalette(const QWidget* widget) {
  // The style's own setPalette also raises WA_SetPalette, so the marker property is what lets it
  // replace its palette on a theme change.
  return !widget->testAttribute(Qt::WA_SetPalette) || widget->property(kStyledPaletteProperty).toBool();
}

void setStylePalette(QWidget* window, const QPalette& palette) {
  window->setPalette(palette);
  window->setProperty(kStyledPaletteProperty, true);
}

void clearStylePalette(QWidget* widget) {
  widget->setProperty(kStyledPaletteProperty, QVariant());
  // An empty palette lets the widget inherit again.
  widget->setPalette(QPalette());
}
}  // namespace

KelvoStyle::KelvoStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
  // Wraps a slot to run only while this object is the application style. A replaced style that
  // still exists stays connected but does nothing.
  auto whenInstalled = [this](auto apply) {
    return [this, apply] {
      if (QApplication::style() == this) apply();
    };
  };
  connect(&AppTheme::instance(), &ChangeNotifier::changed, this, whenInstalled([this] { applyTheme(); }));
  connect(&TextSize::current(), &ChangeNotifier::changed, this, whenInstalled([] { applyFonts(); }));
  connect(&TextSize::systemScale(), &ChangeNotifier::changed, this, whenInstalled([] { applyFonts(); }));
}

KelvoStyle* KelvoStyle::install(QApplication& app) {
  auto* style = new KelvoStyle();
  // QApplication takes ownership of the style and polishes existing widgets; fonts and palette are
  // applied after that.
  app.setStyle(style);
  applyFonts();
  style->applyTheme();
  return style;
}

namespace {
void setButtonProperty(QAbstractButton* button, const char* name, int value) {
  if (!button) return;
  button->setProperty(name, value);
  // A new kind or place can start or stop a push button's stretching.
  if (auto* push = qobject_cast<QPushButton*>(button)) applyButtonWidth(push);
  // A style change makes the button forget its cached size hint.
  QEvent change(QEvent::StyleChange);
  // Sent at once, so the next layout pass asks for the new size hint.
  QCoreApplication::sendEvent(button, &change);
  button->update();
}
}  // namespace

void KelvoStyle::setButtonKind(QAbstractButton* button, ButtonKind kind) {
  setButtonProperty(button, kButtonKindProperty, int(kind));
}

void KelvoStyle::setButtonTone(QAbstractButton* button, ButtonTone tone) {
  setButtonProperty(button, kButtonToneProperty, int(tone));
}

ButtonTone KelvoStyle::buttonTone(const QAbstractButton* button) {
  const QVariant tone = button ? button->property(kButtonToneProperty) : QVariant();
  // A button without a tone is accent.
  return tone.isValid() ? ButtonTone(tone.toInt()) : ButtonTone::accent;
}

void KelvoStyle::setButtonPlace(QAbstractButton* button, ButtonPlace place) {
  setButtonProperty(button, kButtonPlaceProperty, int(place));
}

ButtonPlace KelvoStyle::buttonPlace(const QAbstractButton* button) {
  const QVariant place = button ? button->property(kButtonPlaceProperty) : QVariant();
  // A button without a place counts as anywhere.
  return place.isValid() ? ButtonPlace(place.toInt()) : ButtonPlace::anywhere;
}

ButtonKind KelvoStyle::buttonKind(const QAbstractButton* button) {
  if (!button) return ButtonKind::filled;
  const QVariant kind = button->property(kButtonKindProperty);
  if (kind.isValid()) return ButtonKind(kind.toInt());
  const auto* push = qobject_cast<const QPushButton*>(button);
  // Without a set kind, a flat push button is a text button and any other button is filled.
  return push && push->isFlat() ? ButtonKind::text : ButtonKind::filled;
}

void KelvoStyle::setFieldError(QWidget* field, bool error) {
  if (!field) return;
  // Clearing removes the property rather than storing false; fieldError reads both as no error.
  field->setProperty(kFieldErrorProperty, error ? QVariant(true) : QVariant());
  field->update();
}

bool KelvoStyle::fieldError(const QWidget* field) { return field && field->property(kFieldErrorProperty).toBool(); }

void KelvoStyle::applyTheme() {
  // Built once and set on every window that takes the style's palette.
  const QPalette palette = kelvoPalette(AppTheme::instance().scheme());
  for (QWidget* widget : QApplication::allWidgets()) {
    if (widget->isWindow() && takesStylePalette(widget)) {
      setStylePalette(widget, palette);
    } else if (!widget->isWindow() && widget->property(kStyledPaletteProperty).toBool()) {
      clearStylePalette(widget);  // was a window once, now inherits from its parent
    }
  }
  // QToolTip holds a palette of its own apart from the windows'.
  QToolTip::setPalette(palette);
  // Much is drawn straight from the scheme, not the palette: repaint all of it.
  for (QWidget* window : QApplication::topLevelWidgets()) window->update();
}

void KelvoStyle::applyFonts() {
  // The application font first, then per-class fonts, which override it for widgets of the named
  // classes.
  QApplication::setFont(Typography::font(TextRole::bodyMedium));
  const QFont body = Typography::font(TextRole::bodyLarge);
  for (const char* name : {"QLineEdit", "QTextEdit", "QPlainTextEdit", "QCheckBox", "QRadioButton", "KelvoSwitch"})
    QApplication::setFont(body, name);
  const QFont label = Typography::font(TextRole::labelLarge);
  for (const char* name : {"QMenu", "QPushButton", "QToolButton"}) QApplication::setFont(label, name);
  // Native tooltips share the callout's font.
  QToolTip::setFont(CalloutLook::current().font);
  // Widgets that exist already keep the font they resolved when polished; have those without
  // a font of their own resolve it again. An empty font leaves them without one.
  for (QWidget* widget : QApplication::allWidgets())
    if (!widget->testAttribute(Qt::WA_SetFont)) widget->setFont(QFont());
}

void KelvoStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  // A window gets the palette when first polished, not only on theme changes.
  if (widget->isWindow() && takesStylePalette(widget))
    setStylePalette(widget, kelvoPalette(AppTheme::instance().scheme()));
  if (auto* button = qobject_cast<QPushButton*>(widget)) applyButtonWidth(button);
  // WA_Hover gives buttons and sliders hover events, so their hover state repaints.
  if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QAbstractSlider*>(widget))
    widget->setAttribute(Qt::WA_Hover);
  if (auto* menu = qobject_cast<QMenu*>(widget)) {
    // The panel is drawn rounded with its own shadow inside a transparent popup.
    menu->setAttribute(Qt::WA_TranslucentBackground);
    // Only while hidden, because changing a visible window's flags hides it.
    if (!menu->isVisible()) menu->setWindowFlag(Qt::NoDropShadowWindowHint);
  }
  if (isTextArea(widget)) {
    // The frame paints the field's fill behind the text.
    static_cast<QAbstractScrollArea*>(widget)->viewport()->setAutoFillBackground(false);
  }
}

void KelvoStyle::unpolish(QWidget* widget) {
  // Undoes polish: the palette, the saved size policy, the menu translucency and the viewport
  // fill, before Fusion's own unpolish.
  if (widget->property(kStyledPaletteProperty).toBool()) clearStylePalette(widget);
  if (auto* button = qobject_cast<QPushButton*>(widget); button && button->property(kOwnSizePolicyProperty).isValid()) {
    button->setSizePolicy(button->property(kOwnSizePolicyProperty).value<QSizePolicy>());
    button->setProperty(kOwnSizePolicyProperty, QVariant());
  }
  if (auto* menu = qobject_cast<QMenu*>(widget)) menu->setAttribute(Qt::WA_TranslucentBackground, false);
  if (isTextArea(widget)) static_cast<QAbstractScrollArea*>(widget)->viewport()->setAutoFillBackground(true);
  QProxyStyle::unpolish(widget);
}

int KelvoStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  switch (metric) {
    case PM_ScrollBarExtent: {
      Qt::Orientation orientation = Qt::Vertical;
      // The orientation comes from a slider option, else from a scroll-bar widget, else defaults
      // to vertical.
      if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) orientation = slider->orientation;
      else if (const auto* bar = qobject_cast<const QScrollBar*>(widget)) orientation = bar->orientation();
      return scrollbarMetrics(widget, orientation).extent;
    }
    case PM_ScrollBarSliderMin:
      return ScrollbarMetrics{}.minThumb;
    case PM_ScrollView_ScrollBarSpacing:
    case PM_ScrollView_ScrollBarOverlap:
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
    case PM_MenuHMargin:
      // No spacing between a scroll view and its bars, and buttons don't shift when pressed.
      return 0;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
      return 18;
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
      return 20;
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
      return kIndicatorSpacing;
    case PM_SliderThickness:
      return kSliderHalo;
    case PM_SliderLength:
    case PM_SliderControlThickness:
      return kSliderHandle;
    case PM_MenuPanelWidth:
      // The menu panel's frame width is the room kept for its shadow, and it is zero when the menu
      // has no shadow.
      return hasMenuShadow(widget) ? kMenuShadowMargin : 0;
    case PM_MenuVMargin:
      return kMenuVerticalPadding;
    case PM_ToolTipLabelFrameWidth:
      return 8;
    default:
      return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

int KelvoStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const {
  switch (hint) {
    case SH_ToolTip_WakeUpDelay:
      // The callout's default wait, 300 ms.
      return CalloutLook{}.waitMs;
    // Scroll bars are always laid out, not overlaid; frames wrap the whole scroll view; button
    // boxes show no icons.
    case SH_ScrollBar_Transient:
    case SH_ScrollView_FrameOnlyAroundContents:
    case SH_DialogButtonBox_ButtonsHaveIcons:
      return 0;
    case SH_Slider_AbsoluteSetButtons:
      // A left click on a slider's track jumps straight to that value.
      return Qt::LeftButton;
    default:
      return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
}

QSize KelvoStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const {
  switch (type) {
    case CT_PushButton:
      return pushButtonSize(option, widget);
    case CT_ToolButton:
      return toolButtonSize(option, size);
    case CT_LineEdit:
      // Only framed line edits get the field size; others take Fusion's.
      if (hasFrame(option)) return lineEditSize(size);
      break;
    case CT_MenuItem:
      return menuItemSize(option, size, widget);
    default:
      break;
  }
  return QProxyStyle::sizeFromContents(type, option, size, widget);
}

QRect KelvoStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const {
  switch (element) {
    case SE_LineEditContents:
      if (hasFrame(option)) return lineEditContents(option, widget);
      break;
    case SE_ShapedFrameContents:
      if (isTextArea(widget)) return textAreaContents(option, widget);
      // A frameless scroll area's contents fill its whole rectangle.
      if (isFramelessScrollArea(widget)) return option->rect;
      break;
    default:
      break;
  }
  return QProxyStyle::subElementRect(element, option, widget);
}

QRect KelvoStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                 const QWidget* widget) const {
  if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
    if (control == CC_ScrollBar) return scrollBarRect(slider, sub, widget);
    // Only the slider's groove and handle are placed here; its other subcontrols come from Fusion.
    if (control == CC_Slider && (sub == SC_SliderGroove || sub == SC_SliderHandle)) return sliderRect(slider, sub, this);
  }
  return QProxyStyle::subControlRect(control, option, sub, widget);
}

void KelvoStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
  switch (element) {
    case PE_PanelLineEdit:
      if (hasFrame(option)) drawField(option, painter, widget);
      // Returns either way, so a frameless line edit paints no panel at all.
      return;
    case PE_IndicatorCheckBox:
    case PE_IndicatorItemViewItemCheck:
      // Check marks in item views look like checkbox indicators.
      drawCheckBox(option, painter);
      return;
    case PE_IndicatorRadioButton:
      drawRadioButton(option, painter);
      return;
    case PE_PanelMenu:
      drawMenuPanel(option, painter, widget);
      return;
    case PE_FrameMenu:
    case PE_FrameDefaultButton:
      // Menus and default buttons get no extra frame.
      return;
    case PE_FrameFocusRect:
      // Buttons show focus with their state layer.
      if (qobject_cast<const QAbstractButton*>(widget)) return;
      break;
    case PE_PanelTipLabel:
      // A square fill of the tooltip's background colour.
      painter->fillRect(option->rect, scheme().inverseSurface);
      return;
    default:
      break;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void KelvoStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
  switch (element) {
    case CE_PushButton:
      drawPushButton(option, painter, widget);
      return;
    case CE_ShapedFrame:
      if (isTextArea(widget)) {
        drawField(option, painter, widget);
        return;
      }
      // A frameless scroll area draws no frame.
      if (isFramelessScrollArea(widget)) return;
      break;
    case CE_MenuItem:
      drawMenuItem(option, painter, widget);
      return;
    case CE_MenuEmptyArea:
    case CE_MenuVMargin:
    case CE_MenuHMargin:
      return;  // the panel already covers them
    default:
      break;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void KelvoStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const {
  switch (control) {
    case CC_ToolButton:
      // Tool buttons are drawn wholly by the style_parts helper.
      drawToolButton(option, painter, widget, this);
      return;
    case CC_Slider:
      if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
        drawSlider(slider, painter, this);
        return;
      }
      break;
    case CC_ScrollBar:
      // Options that aren't slider options fall through to Fusion.
      if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
        drawScrollBar(bar, painter, widget);
        return;
      }
      break;
    default:
      break;
  }
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}
