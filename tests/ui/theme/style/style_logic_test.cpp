/*
 * Table-driven QtTest checks of the pure style logic that turns a ColorScheme and a widget state
 * into concrete looks: field borders, button colours and sizes, scrollbar metrics and thumb spans,
 * scroll rules, callout placement and look, the palette and the selection controls. Most tests
 * pair a _data slot that adds named rows with a test slot that QFETCHes them. Many rows name a
 * scheme role as a string, which the test maps back to a colour before comparing. The light and
 * dark schemes are built once and shared by every test through schemeOf, and no test changes them.
 */
#include "ui/theme/app_theme.h"
#include "ui/theme/kelvo_tint.h"
#include "ui/theme/style/button_look.h"
#include "ui/theme/style/callout_look.h"
#include "ui/theme/style/field_theme.h"
#include "ui/theme/style/kelvo_palette.h"
#include "ui/theme/style/scroll_rules.h"
#include "ui/theme/style/scrollbar_metrics.h"
#include "ui/theme/style/selection_look.h"

#include <QtTest>

// QtTest columns and QFETCH only carry types known to the meta-type system, so each enum used as a
// column type is declared here.
Q_DECLARE_METATYPE(ButtonKind)
Q_DECLARE_METATYPE(ButtonTone)
Q_DECLARE_METATYPE(ButtonPlace)
Q_DECLARE_METATYPE(Brightness)

namespace {
// Short alias for withOpacity, so that each expectation below reads as a role at a given opacity.
QColor faded(QColor colour, double opacity) { return withOpacity(colour, opacity); }

// Function-local statics build each scheme once, on first use, and return a reference that stays
// valid for the rest of the run; any value other than dark yields the light scheme.
const ColorScheme& schemeOf(Brightness brightness) {
  static const ColorScheme light = AppTheme::light();
  static const ColorScheme dark = AppTheme::dark();
  return brightness == Brightness::dark ? dark : light;
}
}  // namespace

class StyleLogicTest : public QObject {
  Q_OBJECT
private slots:
  // Rows follow the precedence disabled, then error, then focus. Disabled is outlineVariant at
  // half opacity and width 1.0 even with error and focus set. Focus widens the border to 1.6 with
  // or without error, while error alone keeps width 1.0.
  void fieldBorderFollowsStateInOrder_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QString>("colour");  // which scheme colour
    QTest::addColumn<double>("opacity");
    QTest::addColumn<double>("width");
    QTest::addRow("disabled") << false << false << false << "outlineVariant" << 0.5 << 1.0;
    QTest::addRow("disabled wins over error and focus") << false << true << true << "outlineVariant" << 0.5 << 1.0;
    QTest::addRow("error, focused") << true << true << true << "error" << 1.0 << 1.6;
    QTest::addRow("error, unfocused") << true << true << false << "error" << 1.0 << 1.0;
    QTest::addRow("focused") << true << false << true << "primary" << 1.0 << 1.6;
    QTest::addRow("plain") << true << false << false << "outlineVariant" << 1.0 << 1.0;
  }
  void fieldBorderFollowsStateInOrder() {
    QFETCH(bool, enabled);
    QFETCH(bool, error);
    QFETCH(bool, focused);
    QFETCH(QString, colour);
    QFETCH(double, opacity);
    QFETCH(double, width);
    // Each row is checked against both schemes, so the border rules must pick scheme roles rather
    // than fixed colours.
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
      const ColorScheme& s = schemeOf(brightness);
      // Any name other than error or primary falls back to outlineVariant, which the disabled and
      // plain rows rely on.
      const QColor base = colour == "error" ? s.error : colour == "primary" ? s.primary : s.outlineVariant;
      // The braced state is passed positionally in the same order as the enabled, error and
      // focused columns.
      const FieldBorder border = FieldTheme::of(s).border({enabled, error, focused});
      QCOMPARE(border.colour, faded(base, opacity));
      QCOMPARE(border.width, width);
    }
  }

  // Field colours come from scheme roles, while padding and radius are fixed constants, so they
  // are the same in either scheme.
  void fieldThemeFillsAndPads() {
    const ColorScheme& s = schemeOf(Brightness::dark);
    const FieldTheme theme = FieldTheme::of(s);
    QCOMPARE(theme.fill, s.surfaceContainerLow);
    QCOMPARE(theme.hint, faded(s.onSurfaceVariant, 0.7));
    QCOMPARE(theme.label, s.primary);
    QCOMPARE(FieldTheme::kPadding, QMargins(16, 12, 16, 12));
    QCOMPARE(FieldTheme::kRadius, 16.0);
  }

  // The string none has no role, so it maps to transparent through the lambda's fallback. filled
  // and outlined are the 52 px kinds that expand; text and elevated stay at 40 px and do not.
  void buttonKindsLookTheirPart_data() {
    QTest::addColumn<ButtonKind>("kind");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("bordered");
    QTest::addColumn<int>("minHeight");
    QTest::addColumn<bool>("expands");
    QTest::addRow("filled") << ButtonKind::filled << "primary" << "onPrimary" << false << 52 << true;
    QTest::addRow("outlined") << ButtonKind::outlined << "none" << "primary" << true << 52 << true;
    QTest::addRow("text") << ButtonKind::text << "none" << "primary" << false << 40 << false;
    QTest::addRow("elevated") << ButtonKind::elevated << "surfaceContainerLow" << "primary" << false << 40 << false;
  }
  void buttonKindsLookTheirPart() {
    QFETCH(ButtonKind, kind);
    QFETCH(QString, container);
    QFETCH(QString, content);
    QFETCH(bool, bordered);
    QFETCH(int, minHeight);
    QFETCH(bool, expands);
    const ColorScheme& s = schemeOf(Brightness::light);
    auto role = [&](const QString& name) -> QColor {
      if (name == "primary") return s.primary;
      if (name == "onPrimary") return s.onPrimary;
      if (name == "surfaceContainerLow") return s.surfaceContainerLow;
      // Every unlisted name, none included, lands here.
      return QColor(Qt::transparent);
    };
    // A value-initialised state with no hover or press, so the state layer is expected to have
    // zero alpha.
    const ButtonLook look = ButtonLook::of(s, kind, {});
    // Two zero-alpha colours with different RGB compare unequal, so any fully transparent
    // container is normalised to Qt::transparent before comparing.
    QCOMPARE(look.container.alpha() == 0 ? QColor(Qt::transparent) : look.container, role(container));
    QCOMPARE(look.content, role(content));
    QCOMPARE(look.borderWidth > 0, bordered);
    if (bordered) QCOMPARE(look.border, s.outlineVariant);
    QCOMPARE(look.minHeight, minHeight);
    QCOMPARE(ButtonLook::expands(kind), expands);
    QCOMPARE(look.stateLayer.alpha(), 0);
    // The corner radius is half the given height: 52 gives 26, a fully rounded end.
    QCOMPARE(ButtonLook::cornerRadius(52), 26.0);
  }

  // Outside dialog actions a filled button keeps weight 600; the place-and-tone rows expect 700
  // for filled buttons among a dialog's actions.
  void filledButtonTextIsMediumTitleAt600() {
    const ButtonLook look = ButtonLook::of(schemeOf(Brightness::light), ButtonKind::filled, {});
    QCOMPARE(look.textRole, TextRole::titleMedium);
    QCOMPARE(look.textWeight, 600);
  }

  // Pressed wins over hovered: the filled row with both set expects the 0.10 press opacity, not
  // the 0.08 hover one. The expected layer is the button's own content colour faded, so it follows
  // whatever content colour the kind picks.
  void buttonStatesLayerTheContent_data() {
    QTest::addColumn<ButtonKind>("kind");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<double>("opacity");
    QTest::addRow("filled, hovered") << ButtonKind::filled << true << false << 0.08;
    QTest::addRow("filled, pressed") << ButtonKind::filled << true << true << 0.10;
    QTest::addRow("text, hovered") << ButtonKind::text << true << false << 0.08;
    QTest::addRow("outlined, pressed") << ButtonKind::outlined << false << true << 0.10;
  }
  void buttonStatesLayerTheContent() {
    QFETCH(ButtonKind, kind);
    QFETCH(bool, hovered);
    QFETCH(bool, pressed);
    QFETCH(double, opacity);
    const ColorScheme& s = schemeOf(Brightness::dark);
    ButtonState state;
    state.hovered = hovered;
    state.pressed = pressed;
    const ButtonLook look = ButtonLook::of(s, kind, state);
    QCOMPARE(look.stateLayer, faded(look.content, opacity));
  }

  // Hover is set on purpose: a disabled button must ignore it and keep a zero-alpha state layer.
  // Disabled filled buttons use onSurface at 12% for the container and 38% for content, and a
  // checked icon button fades the same way instead of showing primary.
  void disabledButtonsFadeToOnSurface() {
    const ColorScheme& s = schemeOf(Brightness::light);
    ButtonState state;
    state.enabled = false;
    state.hovered = true;
    const ButtonLook filled = ButtonLook::of(s, ButtonKind::filled, state);
    QCOMPARE(filled.container, faded(s.onSurface, 0.12));
    QCOMPARE(filled.content, faded(s.onSurface, 0.38));
    QCOMPARE(filled.stateLayer.alpha(), 0);
    const ButtonLook icon = ButtonLook::iconButton(s, state, true);
    QCOMPARE(icon.content, faded(s.onSurface, 0.38));
  }

  // Place and tone override the kind. Among a dialog's actions a text button becomes a
  // surfaceContainerHighest fill, and every button there gets 48 px height and 16 px padding, with
  // weight 700 for filled ones. Elsewhere, text buttons stay transparent at 40 px with 12 px
  // padding and weight 0. In an app bar a filled button is 40 px, and the danger tone swaps
  // primary for the error roles until the button is disabled.
  void buttonsTakeTheLookOfTheirPlaceAndTone_data() {
    QTest::addColumn<ButtonKind>("kind");
    QTest::addColumn<ButtonTone>("tone");
    QTest::addColumn<ButtonPlace>("place");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("minHeight");
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("expands");
    QTest::addRow("a text button among a dialog's actions is filled")
        << ButtonKind::text << ButtonTone::accent << ButtonPlace::dialogActions << true << "surfaceContainerHighest"
        << "onSurface" << 48 << 16 << 600 << false;
    QTest::addRow("a filled button among a dialog's actions")
        << ButtonKind::filled << ButtonTone::accent << ButtonPlace::dialogActions << true << "primary" << "onPrimary"
        << 48 << 16 << 700 << false;
    QTest::addRow("a dangerous filled button among a dialog's actions")
        << ButtonKind::filled << ButtonTone::danger << ButtonPlace::dialogActions << true << "error" << "onError" << 48
        << 16 << 700 << false;
    QTest::addRow("a dangerous filled button, disabled, fades like any other")
        << ButtonKind::filled << ButtonTone::danger << ButtonPlace::dialogActions << false << "disabled"
        << "disabledContent" << 48 << 16 << 700 << false;
    QTest::addRow("a dangerous text button anywhere") << ButtonKind::text << ButtonTone::danger << ButtonPlace::anywhere
                                                      << true << "transparent" << "error" << 40 << 12 << 0 << false;
    QTest::addRow("a text button on the banner's inverse surface")
        << ButtonKind::text << ButtonTone::inverse << ButtonPlace::anywhere << true << "transparent"
        << "onInverseSurface" << 40 << 12 << 0 << false;
    QTest::addRow("the confirming button of an app bar is compact")
        << ButtonKind::filled << ButtonTone::accent << ButtonPlace::appBar << true << "primary" << "onPrimary" << 40
        << 16 << 600 << false;
  }
  void buttonsTakeTheLookOfTheirPlaceAndTone() {
    QFETCH(ButtonKind, kind);
    QFETCH(ButtonTone, tone);
    QFETCH(ButtonPlace, place);
    QFETCH(bool, enabled);
    QFETCH(QString, container);
    QFETCH(QString, content);
    QFETCH(int, minHeight);
    QFETCH(int, padding);
    QFETCH(int, weight);
    QFETCH(bool, expands);
    const ColorScheme& s = schemeOf(Brightness::light);
    // The two disabled entries are the same onSurface fades that disabledButtonsFadeToOnSurface
    // expects. An unknown name returns a default-constructed QColor from value(), so a mistyped
    // row fails instead of passing.
    const QMap<QString, QColor> roles{{"surfaceContainerHighest", s.surfaceContainerHighest},
                                      {"onSurface", s.onSurface},
                                      {"primary", s.primary},
                                      {"onPrimary", s.onPrimary},
                                      {"error", s.error},
                                      {"onError", s.onError},
                                      {"onInverseSurface", s.onInverseSurface},
                                      {"disabled", faded(s.onSurface, 0.12)},
                                      {"disabledContent", faded(s.onSurface, 0.38)},
                                      {"transparent", QColor(Qt::transparent)}};
    ButtonState state;
    state.enabled = enabled;
    const ButtonLook look = ButtonLook::of(s, kind, state, tone, place);
    QCOMPARE(look.container.alpha() == 0 ? QColor(Qt::transparent) : look.container, roles.value(container));
    QCOMPARE(look.content, roles.value(content));
    QCOMPARE(look.minHeight, minHeight);
    QCOMPARE(look.horizontalPadding, padding);
    QCOMPARE(look.textWeight, weight);
    // With no place given a filled button expands, but every row here, the app bar and
    // dialog-actions filled buttons included, expects no expansion.
    QCOMPARE(ButtonLook::expands(kind, place), expands);
  }

  // Unchecked icon buttons draw onSurfaceVariant and checked ones primary; hover lays the content
  // colour at the same 0.08 opacity as other buttons.
  void iconButtonsAreRoundAndTintWhenChecked() {
    const ColorScheme& s = schemeOf(Brightness::light);
    QCOMPARE(ButtonLook::iconButton(s, {}, false).content, s.onSurfaceVariant);
    QCOMPARE(ButtonLook::iconButton(s, {}, true).content, s.primary);
    ButtonState hovered;
    hovered.hovered = true;
    QCOMPARE(ButtonLook::iconButton(s, hovered, false).stateLayer, faded(s.onSurfaceVariant, 0.08));
  }

  // Plain bars are a 4 px strip in either orientation. The always-visible vertical bar grows to a
  // 10 px extent and 8 px thickness, while the always-visible horizontal one only grows its extent
  // to 6. In each row the radius is half the thickness, so 8 gives 4.0.
  void scrollbarSizes_data() {
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<bool>("always");
    QTest::addColumn<int>("extent");
    QTest::addColumn<int>("thickness");
    QTest::addColumn<double>("radius");
    QTest::addRow("plain vertical") << Qt::Vertical << false << 4 << 4 << 2.0;
    QTest::addRow("plain horizontal") << Qt::Horizontal << false << 4 << 4 << 2.0;
    QTest::addRow("always, vertical") << Qt::Vertical << true << 10 << 8 << 4.0;
    QTest::addRow("always, horizontal") << Qt::Horizontal << true << 6 << 4 << 2.0;
  }
  void scrollbarSizes() {
    QFETCH(Qt::Orientation, orientation);
    QFETCH(bool, always);
    QFETCH(int, extent);
    QFETCH(int, thickness);
    QFETCH(double, radius);
    // marginAlong and the two opacities are expected to be the same for every orientation and
    // visibility.
    const ScrollbarMetrics m = ScrollbarMetrics::of(orientation, always);
    QCOMPARE(m.extent, extent);
    QCOMPARE(m.thickness, thickness);
    QCOMPARE(m.radius, radius);
    QCOMPARE(m.marginAlong, 2);
    QCOMPARE(ScrollbarMetrics::kThumbOpacity, 0.45);
    QCOMPARE(ScrollbarMetrics::kTrackOpacity, 0.06);
  }

  // The rows fit length = track × page / (maximum − minimum + page) and offset = (track − length)
  // × (position − minimum) / (maximum − minimum). For example, track 200, range 0..100 and page
  // 100 give a length of 100, and position 25 gives offset 25. An empty range fills the track, and
  // upside-down mirrors the offset. Positions past the end are clamped. A tiny page is held at 18
  // px, giving offset 200 − 18 = 182, and a track shorter than that gives a thumb as long as the
  // track.
  void thumbFollowsPosition_data() {
    QTest::addColumn<int>("track");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("upsideDown");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("length");
    QTest::addRow("nothing to scroll fills the track") << 200 << 0 << 0 << 10 << 0 << false << 0 << 200;
    QTest::addRow("at the start") << 200 << 0 << 100 << 100 << 0 << false << 0 << 100;
    QTest::addRow("at the end") << 200 << 0 << 100 << 100 << 100 << false << 100 << 100;
    QTest::addRow("a quarter in") << 200 << 0 << 100 << 100 << 25 << false << 25 << 100;
    QTest::addRow("range not starting at zero") << 200 << 50 << 150 << 100 << 100 << false << 50 << 100;
    QTest::addRow("upside down starts at the far end") << 200 << 0 << 100 << 100 << 0 << true << 100 << 100;
    QTest::addRow("tiny page keeps the minimum thumb") << 200 << 0 << 100000 << 1 << 100000 << false << 182 << 18;
    QTest::addRow("position past the end is clamped") << 200 << 0 << 100 << 100 << 500 << false << 100 << 100;
    QTest::addRow("track shorter than the minimum thumb") << 10 << 0 << 100 << 1 << 50 << false << 0 << 10;
  }
  void thumbFollowsPosition() {
    QFETCH(int, track);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, page);
    QFETCH(int, position);
    QFETCH(bool, upsideDown);
    QFETCH(int, offset);
    QFETCH(int, length);
    // Every row is computed with the always-visible vertical metrics.
    const ThumbSpan thumb = ScrollbarMetrics::of(Qt::Vertical, true).thumb(track, minimum, maximum, page, position, upsideDown);
    QCOMPARE(thumb.offset, offset);
    QCOMPARE(thumb.length, length);
  }

  // Only no popup, a dialog or a sheet show the scrollbar; menus, drop-downs, hints and any
  // unrecognised kind hide it. A null QString stands for no popup.
  void popupKindsDecideTheBar_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("shows");
    QTest::addRow("no popup") << QString() << true;
    QTest::addRow("dialog") << "dialog" << true;
    QTest::addRow("bottom sheet") << "sheet" << true;
    QTest::addRow("popup menu") << "menu" << false;
    QTest::addRow("drop-down list") << "dropdown" << false;
    QTest::addRow("hints overlay") << "hints" << false;
    QTest::addRow("any other popup") << "banner" << false;
  }
  void popupKindsDecideTheBar() {
    QFETCH(QString, kind);
    QFETCH(bool, shows);
    QCOMPARE(ScrollRules::showsScrollbar(kind), shows);
  }

  // Vertical scrolling is on unless its policy is AlwaysOff. Horizontal scrolling needs AlwaysOn,
  // or AsNeeded while vertical is off. Both off gives the empty set, 0.
  void scrollDirectionsFollowPolicies_data() {
    QTest::addColumn<Qt::ScrollBarPolicy>("vertical");
    QTest::addColumn<Qt::ScrollBarPolicy>("horizontal");
    QTest::addColumn<int>("directions");
    QTest::addRow("defaults scroll vertically") << Qt::ScrollBarAsNeeded << Qt::ScrollBarAsNeeded << int(Qt::Vertical);
    QTest::addRow("vertical always on") << Qt::ScrollBarAlwaysOn << Qt::ScrollBarAsNeeded << int(Qt::Vertical);
    QTest::addRow("horizontal only") << Qt::ScrollBarAlwaysOff << Qt::ScrollBarAsNeeded << int(Qt::Horizontal);
    QTest::addRow("horizontal asked for too") << Qt::ScrollBarAsNeeded << Qt::ScrollBarAlwaysOn
                                              << int(Qt::Vertical | Qt::Horizontal);
    QTest::addRow("no scrolling") << Qt::ScrollBarAlwaysOff << Qt::ScrollBarAlwaysOff << 0;
  }
  void scrollDirectionsFollowPolicies() {
    QFETCH(Qt::ScrollBarPolicy, vertical);
    QFETCH(Qt::ScrollBarPolicy, horizontal);
    QFETCH(int, directions);
    // The flags result is cast to int so it compares with the plain int column.
    QCOMPARE(int(ScrollRules::directions(vertical, horizontal)), directions);
  }

  // The bubble is centred on the control with its bottom 56 px above the control's top: control
  // (300,300,100,40) gives x = 350 − 100 = 250 and y = 300 − 56 − 40 = 204. When that leaves the
  // bounds it goes 56 px below instead (bottom 60 gives y 116). Horizontally it stays 16 px inside
  // the bounds, which gives x 16 on the left and 800 − 16 − 200 = 584 on the right. When the
  // bounds cannot hold both margins it is centred, so a width of 220 gives x 10.
  void calloutPlacement_data() {
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QRect>("control");
    QTest::addColumn<QRect>("expected");
    const QRect window(0, 0, 800, 600);
    const QSize bubble(200, 40);
    QTest::addRow("centred above") << window << QRect(300, 300, 100, 40) << QRect(QPoint(250, 204), bubble);
    QTest::addRow("near the left edge") << window << QRect(0, 300, 40, 40) << QRect(QPoint(16, 204), bubble);
    QTest::addRow("near the right edge") << window << QRect(780, 300, 20, 40) << QRect(QPoint(584, 204), bubble);
    QTest::addRow("near the top goes below") << window << QRect(300, 20, 100, 40) << QRect(QPoint(250, 116), bubble);
    QTest::addRow("top-left corner") << window << QRect(0, 0, 48, 48) << QRect(QPoint(16, 104), bubble);
    // Above would start at y −46 and below would end at 186, past the height of 150, so it stays
    // above and is clamped to the top edge.
    QTest::addRow("no room either way stays above, pinned to the top")
        << QRect(0, 0, 800, 150) << QRect(300, 50, 100, 40) << QRect(QPoint(250, 0), bubble);
    QTest::addRow("window barely wider than the bubble centres it")
        << QRect(0, 0, 220, 600) << QRect(0, 300, 40, 40) << QRect(QPoint(10, 204), bubble);
    // Side margins count from the bounds' own left edge: 100 + 16 = 116.
    QTest::addRow("bounds not at the origin")
        << QRect(100, 50, 400, 400) << QRect(110, 300, 20, 20) << QRect(QPoint(116, 204), bubble);
  }
  void calloutPlacement() {
    QFETCH(QRect, bounds);
    QFETCH(QRect, control);
    QFETCH(QRect, expected);
    // The gap of 56 and side margin of 16 match the gap and sideMargin that CalloutLook is
    // expected to carry.
    QCOMPARE(placeCallout(control, expected.size(), bounds, 56, 16), expected);
  }

  void calloutLookIsInverseSurface_data() {
    QTest::addColumn<Brightness>("brightness");
    QTest::addRow("light") << Brightness::light;
    QTest::addRow("dark") << Brightness::dark;
  }
  void calloutLookIsInverseSurface() {
    QFETCH(Brightness, brightness);
    const ColorScheme& s = schemeOf(brightness);
    const CalloutLook look = CalloutLook::of(s);
    QCOMPARE(look.background, s.inverseSurface);
    QCOMPARE(look.text, s.onInverseSurface);
    // The callout keeps the titleMedium pixel size but is always bold.
    QCOMPARE(look.font.weight(), QFont::Bold);
    QCOMPARE(look.font.pixelSize(), Typography::font(TextRole::titleMedium).pixelSize());
    QCOMPARE(look.shadow, faded(s.shadow, 0.25));
    QCOMPARE(look.shadowBlur, 8.0);
    QCOMPARE(look.radius, 16.0);
    QCOMPARE(look.padding, QMargins(16, 8, 16, 8));
    QCOMPARE(look.gap, 56);
    QCOMPARE(look.sideMargin, 16);
    QCOMPARE(look.waitMs, 300);
  }

  // Reuses the light and dark rows of the callout test.
  void paletteComesFromTheScheme_data() { calloutLookIsInverseSurface_data(); }
  void paletteComesFromTheScheme() {
    QFETCH(Brightness, brightness);
    const ColorScheme& s = schemeOf(brightness);
    const QPalette p = kelvoPalette(s);
    // Active and Inactive must agree, so an unfocused window keeps the same colours.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      QCOMPARE(p.color(group, QPalette::Window), s.surface);
      QCOMPARE(p.color(group, QPalette::WindowText), s.onSurface);
      QCOMPARE(p.color(group, QPalette::Text), s.onSurface);
      QCOMPARE(p.color(group, QPalette::PlaceholderText), faded(s.onSurfaceVariant, 0.7));
      QCOMPARE(p.color(group, QPalette::ToolTipBase), s.inverseSurface);
      QCOMPARE(p.color(group, QPalette::Highlight), s.primary);
    }
    // In the Disabled group text fades to onSurface at 38%, while the window stays the plain
    // surface.
    QCOMPARE(p.color(QPalette::Disabled, QPalette::Text), faded(s.onSurface, 0.38));
    QCOMPARE(p.color(QPalette::Disabled, QPalette::Window), s.surface);
  }

  // The thumb is 16 when off and 24 when on, and 28 whenever pressed, checked or not; disabling
  // changes neither size. The check icon shows exactly when the switch is on, even when disabled.
  void switchShowsCheckOnlyWhenOn_data() {
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<bool>("mark");
    QTest::addColumn<double>("thumb");
    QTest::addRow("on") << true << true << false << true << 24.0;
    QTest::addRow("off") << false << true << false << false << 16.0;
    QTest::addRow("on, pressed") << true << true << true << true << 28.0;
    QTest::addRow("off, pressed") << false << true << true << false << 28.0;
    QTest::addRow("on, disabled") << true << false << false << true << 24.0;
    QTest::addRow("off, disabled") << false << false << false << false << 16.0;
  }
  void switchShowsCheckOnlyWhenOn() {
    QFETCH(bool, checked);
    QFETCH(bool, enabled);
    QFETCH(bool, pressed);
    QFETCH(bool, mark);
    QFETCH(double, thumb);
    const ColorScheme& s = schemeOf(Brightness::light);
    SelectionState state;
    state.checked = checked;
    state.enabled = enabled;
    state.pressed = pressed;
    const SwitchLook look = SwitchLook::of(s, state);
    QCOMPARE(look.icon.alpha() > 0, mark);
    QCOMPARE(look.thumbDiameter, thumb);
    // Track colours are only asserted for enabled switches; the disabled rows leave them
    // unchecked.
    if (checked && enabled) QCOMPARE(look.track, s.primary);
    if (!checked && enabled) QCOMPARE(look.trackBorder, s.outline);
    QCOMPARE(SwitchLook::kIconSize, 16.0);
  }

  // Checked boxes and radios fill with primary and draw the mark in onPrimary; unchecked ones have
  // a zero-alpha fill, and an unchecked box keeps an onSurfaceVariant border.
  void checkBoxFillsWithPrimaryWhenChecked() {
    const ColorScheme& s = schemeOf(Brightness::dark);
    SelectionState on;
    on.checked = true;
    const CheckLook checked = CheckLook::checkBox(s, on);
    QCOMPARE(checked.fill, s.primary);
    QCOMPARE(checked.mark, s.onPrimary);
    const CheckLook empty = CheckLook::checkBox(s, {});
    QCOMPARE(empty.fill.alpha(), 0);
    QCOMPARE(empty.border, s.onSurfaceVariant);
    QCOMPARE(CheckLook::kBoxRadius, 6.0);
    QCOMPARE(CheckLook::radio(s, on).fill, s.primary);
    QCOMPARE(CheckLook::radio(s, {}).fill.alpha(), 0);
  }
};

// Runs each private slot as a test function, feeding it the rows of its _data namesake.
QTEST_MAIN(StyleLogicTest)
#include "style_logic_test.moc"
