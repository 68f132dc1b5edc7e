/*
 * Checks the colour schemes built from a seed by ColorScheme::fromSeed and SchemeTonalSpot.
 * Data-driven rows name a role as text; roleNamed turns that name into a pointer to the
 * ColorScheme member through kRoles, and the row compares the role with a reference colour. Other
 * tests check the app's own seed for structure: the tone order of surfaces and containers, accent
 * hue and chroma, and roles that mirror each other between light and dark. Further tests check the
 * minimum contrast of each foreground on its background for several seeds, and that the seed's
 * alpha changes nothing. Tones and contrast are always measured on the 8-bit colours a scheme
 * holds.
 */
#include "ui/theme/color_scheme.h"
#include "ui/theme/hct/hct.h"
#include "ui/theme/hct/scheme_tonal_spot.h"
#include "ui/theme/hct/srgb.h"

#include <QtTest>

#include <cmath>

using namespace hct;

namespace {

// Pairs a role's text name with its member pointer; the name is what data rows and failure
// messages show.
struct NamedRole {
  const char* name;
  ColorRole role;
};

// Lists every role the tests reach by name. seedTransparencyIsIgnored walks this whole table, so a
// role left out here goes unchecked there, and a name a row uses but this table lacks stops the
// run.
const NamedRole kRoles[] = {
    {"primary", &ColorScheme::primary},
    {"onPrimary", &ColorScheme::onPrimary},
    {"primaryContainer", &ColorScheme::primaryContainer},
    {"onPrimaryContainer", &ColorScheme::onPrimaryContainer},
    {"secondary", &ColorScheme::secondary},
    {"onSecondary", &ColorScheme::onSecondary},
    {"secondaryContainer", &ColorScheme::secondaryContainer},
    {"onSecondaryContainer", &ColorScheme::onSecondaryContainer},
    {"tertiary", &ColorScheme::tertiary},
    {"onTertiary", &ColorScheme::onTertiary},
    {"tertiaryContainer", &ColorScheme::tertiaryContainer},
    {"onTertiaryContainer", &ColorScheme::onTertiaryContainer},
    {"error", &ColorScheme::error},
    {"onError", &ColorScheme::onError},
    {"errorContainer", &ColorScheme::errorContainer},
    {"onErrorContainer", &ColorScheme::onErrorContainer},
    {"surface", &ColorScheme::surface},
    {"onSurface", &ColorScheme::onSurface},
    {"onSurfaceVariant", &ColorScheme::onSurfaceVariant},
    {"surfaceDim", &ColorScheme::surfaceDim},
    {"surfaceBright", &ColorScheme::surfaceBright},
    {"surfaceContainerLowest", &ColorScheme::surfaceContainerLowest},
    {"surfaceContainerLow", &ColorScheme::surfaceContainerLow},
    {"surfaceContainer", &ColorScheme::surfaceContainer},
    {"surfaceContainerHigh", &ColorScheme::surfaceContainerHigh},
    {"surfaceContainerHighest", &ColorScheme::surfaceContainerHighest},
    {"outline", &ColorScheme::outline},
    {"outlineVariant", &ColorScheme::outlineVariant},
    {"shadow", &ColorScheme::shadow},
    {"scrim", &ColorScheme::scrim},
    {"inverseSurface", &ColorScheme::inverseSurface},
    {"onInverseSurface", &ColorScheme::onInverseSurface},
    {"inversePrimary", &ColorScheme::inversePrimary},
    {"surfaceTint", &ColorScheme::surfaceTint},
};

ColorRole roleNamed(const QString& name) {
  for (const NamedRole& entry : kRoles)
    if (name == QLatin1String(entry.name)) return entry.role;
  // An unknown name is an error in the test data, so qFatal aborts the run with that name instead
  // of returning a null member pointer.
  qFatal("no role named %s", qPrintable(name));
}

// Masks off alpha and prints six lowercase hex digits, so 0xFF3D5AFE becomes #3d5afe and colours
// that differ only in alpha compare equal.
QString hex(QRgb argb) { return QStringLiteral("#%1").arg(argb & 0xFFFFFF, 6, 16, QLatin1Char('0')); }

// WCAG contrast ratio, from the 8-bit colours as they will be drawn.
double contrast(const QColor& a, const QColor& b) {
  const double ya = yFromLstar(lstarFromArgb(a.rgb()));
  const double yb = yFromLstar(lstarFromArgb(b.rgb()));
  // Each colour goes through L* to a luminance on a 0 to 100 scale, so the usual +0.05 offset
  // becomes +5. White on black gives 105 / 5 = 21, and the order of the arguments makes no
  // difference.
  return (std::max(ya, yb) + 5.0) / (std::min(ya, yb) + 5.0);
}

// Measures the L* of the 8-bit colour, the same scale as HCT tone.
double tone(const QColor& colour) { return lstarFromArgb(colour.rgb()); }

constexpr QRgb kAppSeed = 0xFF3D5AFE;

}  // namespace

// Registers Brightness with Qt's metatype system so it can serve as a test data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(Brightness)

class SchemeTonalSpotTest : public QObject {
  Q_OBJECT

  static void addScheme(const char* source, QRgb seed, Brightness brightness,
                        std::initializer_list<std::pair<const char*, QRgb>> roles) {
    // Each role gets its own row, named for example "#2196F3 light primary", so a failure names
    // the seed, the mode and the role.
    const char* mode = brightness == Brightness::dark ? "dark" : "light";
    for (const auto& [role, expected] : roles)
      QTest::addRow("%s %s %s", source, mode, role) << seed << brightness << QString::fromLatin1(role) << expected;
  }

private slots:
  // Published tonal-spot schemes at standard contrast.
  //  - Seed #2196F3 (Flutter's Colors.blue): Flutter's own ColorScheme.fromSeed test, every role.
  //    That test predates the change of the on-container roles on light schemes from tone 10 to
  //    tone 30; tone 30 of each palette is published there too (onPrimaryFixedVariant and its
  //    kin, and the dark error container), so those rows use it.
  //  - Seed #0000FF: material-color-utilities' scheme_tonal_spot_test.
  void publishedSchemes_data() {
    QTest::addColumn<QRgb>("seed");
    QTest::addColumn<Brightness>("brightness");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QRgb>("expected");
    // Each of the two full #2196F3 schemes lists all 34 roles in kRoles; the #0000FF schemes list
    // only a subset.
    addScheme("#2196F3", 0xFF2196F3, Brightness::light,
              {{"primary", 0xff36618e},
               {"onPrimary", 0xffffffff},
               {"primaryContainer", 0xffd1e4ff},
               {"onPrimaryContainer", 0xff194975},
               {"secondary", 0xff535f70},
               {"onSecondary", 0xffffffff},
               {"secondaryContainer", 0xffd7e3f7},
               {"onSecondaryContainer", 0xff3b4858},
               {"tertiary", 0xff6b5778},
               {"onTertiary", 0xffffffff},
               {"tertiaryContainer", 0xfff2daff},
               {"onTertiaryContainer", 0xff523f5f},
               {"error", 0xffba1a1a},
               {"onError", 0xffffffff},
               {"errorContainer", 0xffffdad6},
               {"onErrorContainer", 0xff93000a},
               {"outline", 0xff73777f},
               {"outlineVariant", 0xffc3c7cf},
               {"surface", 0xfff8f9ff},
               {"surfaceBright", 0xfff8f9ff},
               {"surfaceDim", 0xffd8dae0},
               {"surfaceContainerLowest", 0xffffffff},
               {"surfaceContainerLow", 0xfff2f3fa},
               {"surfaceContainer", 0xffeceef4},
               {"surfaceContainerHigh", 0xffe6e8ee},
               {"surfaceContainerHighest", 0xffe1e2e8},
               {"onSurface", 0xff191c20},
               {"onSurfaceVariant", 0xff43474e},
               {"inverseSurface", 0xff2e3135},
               {"onInverseSurface", 0xffeff0f7},
               {"inversePrimary", 0xffa0cafd},
               {"shadow", 0xff000000},
               {"scrim", 0xff000000},
               {"surfaceTint", 0xff36618e}});
    addScheme("#2196F3", 0xFF2196F3, Brightness::dark,
              {{"primary", 0xffa0cafd},
               {"onPrimary", 0xff003258},
               {"primaryContainer", 0xff194975},
               {"onPrimaryContainer", 0xffd1e4ff},
               {"secondary", 0xffbbc7db},
               {"onSecondary", 0xff253140},
               {"secondaryContainer", 0xff3b4858},
               {"onSecondaryContainer", 0xffd7e3f7},
               {"tertiary", 0xffd6bee4},
               {"onTertiary", 0xff3b2948},
               {"tertiaryContainer", 0xff523f5f},
               {"onTertiaryContainer", 0xfff2daff},
               {"error", 0xffffb4ab},
               {"onError", 0xff690005},
               {"errorContainer", 0xff93000a},
               {"onErrorContainer", 0xffffdad6},
               {"outline", 0xff8d9199},
               {"outlineVariant", 0xff43474e},
               {"surface", 0xff111418},
               {"surfaceDim", 0xff111418},
               {"surfaceBright", 0xff36393e},
               {"surfaceContainerLowest", 0xff0b0e13},
               {"surfaceContainerLow", 0xff191c20},
               {"surfaceContainer", 0xff1d2024},
               {"surfaceContainerHigh", 0xff272a2f},
               {"surfaceContainerHighest", 0xff32353a},
               {"onSurface", 0xffe1e2e8},
               {"onSurfaceVariant", 0xffc3c7cf},
               {"inverseSurface", 0xffe1e2e8},
               {"onInverseSurface", 0xff2e3135},
               {"inversePrimary", 0xff36618e},
               {"shadow", 0xff000000},
               {"scrim", 0xff000000},
               {"surfaceTint", 0xffa0cafd}});
    addScheme("#0000FF", 0xFF0000FF, Brightness::light,
              {{"primary", 0xff555992},
               {"primaryContainer", 0xffe0e0ff},
               {"onSecondary", 0xffffffff},
               {"onTertiary", 0xffffffff},
               {"onError", 0xffffffff},
               {"surface", 0xfffbf8ff},
               {"onSurface", 0xff1b1b21}});
    addScheme("#0000FF", 0xFF0000FF, Brightness::dark,
              {{"primary", 0xffbec2ff},
               {"primaryContainer", 0xff3e4278},
               {"onPrimaryContainer", 0xffe0e0ff},
               {"onSecondary", 0xff2e2f42},
               {"onTertiary", 0xff46263b},
               {"onTertiaryContainer", 0xffffd8ee},
               {"onError", 0xff690005},
               {"surface", 0xff131318},
               {"onSurface", 0xffe4e1e9}});
  }

  void publishedSchemes() {
    QFETCH(QRgb, seed);
    QFETCH(Brightness, brightness);
    QFETCH(QString, role);
    QFETCH(QRgb, expected);
    const ColorScheme scheme = ColorScheme::fromSeed(QColor::fromRgb(seed), brightness);
    // Dereferences the member pointer for the named role on the built scheme; the comparison
    // ignores alpha because hex drops it.
    QCOMPARE(hex((scheme.*roleNamed(role)).rgb()), hex(expected));
    // The scheme also records the brightness it was built for.
    QCOMPARE(scheme.brightness, brightness);
  }

  // Tone 10 of the accent palettes: the light on-container colour of the earlier definitions,
  // still a published palette colour (Flutter's onPrimaryFixed and kin, the library's
  // onPrimaryContainer for #0000FF before the change).
  void publishedDarkestAccentTones_data() {
    QTest::addColumn<QRgb>("seed");
    QTest::addColumn<QString>("palette");
    QTest::addColumn<QRgb>("expected");
    QTest::addRow("#2196F3 primary") << QRgb(0xFF2196F3) << "primary" << QRgb(0xff001d36);
    QTest::addRow("#2196F3 secondary") << QRgb(0xFF2196F3) << "secondary" << QRgb(0xff101c2b);
    QTest::addRow("#2196F3 tertiary") << QRgb(0xFF2196F3) << "tertiary" << QRgb(0xff251431);
    QTest::addRow("#2196F3 error") << QRgb(0xFF2196F3) << "error" << QRgb(0xff410002);
    QTest::addRow("#0000FF primary") << QRgb(0xFF0000FF) << "primary" << QRgb(0xff11144b);
  }

  void publishedDarkestAccentTones() {
    QFETCH(QRgb, seed);
    QFETCH(QString, palette);
    QFETCH(QRgb, expected);
    const SchemeTonalSpot scheme(seed, Brightness::light);
    // Any palette name other than primary, secondary or tertiary falls through to the error
    // palette.
    const TonalPalette& chosen = palette == "primary"     ? scheme.primaryPalette()
                                 : palette == "secondary" ? scheme.secondaryPalette()
                                 : palette == "tertiary"  ? scheme.tertiaryPalette()
                                                          : scheme.errorPalette();
    // Reads tone 10 straight from the palette, not through a scheme role.
    QCOMPARE(hex(chosen.tone(10)), hex(expected));
  }

  void brightnesses_data() {
    QTest::addColumn<Brightness>("brightness");
    QTest::addRow("light") << Brightness::light;
    QTest::addRow("dark") << Brightness::dark;
  }

  // The app's own seed: the shape every screen relies on.
  void appSeedStructure_data() { brightnesses_data(); }

  void appSeedStructure() {
    QFETCH(Brightness, brightness);
    const ColorScheme s = ColorScheme::fromSeed(QColor::fromRgb(kAppSeed), brightness);
    const bool dark = brightness == Brightness::dark;
    // isDark must agree with the brightness that was asked for.
    QCOMPARE(s.isDark(), dark);

    // Accents stand out from their containers in the direction of the background's opposite.
    const ColorRole accents[][2] = {{&ColorScheme::primary, &ColorScheme::primaryContainer},
                                    {&ColorScheme::secondary, &ColorScheme::secondaryContainer},
                                    {&ColorScheme::tertiary, &ColorScheme::tertiaryContainer},
                                    {&ColorScheme::error, &ColorScheme::errorContainer}};
    for (const auto& pair : accents) {
      const double accent = tone(s.*pair[0]);
      const double container = tone(s.*pair[1]);
      // Each accent must sit more than 40 tones from its container, darker in a light scheme and
      // lighter in a dark one. For example, an accent at tone 40 over a container at tone 90
      // passes, while one at tone 55 does not.
      QVERIFY2(dark ? accent > container + 40 : accent < container - 40,
               qPrintable(QStringLiteral("accent %1, container %2").arg(accent).arg(container)));
    }

    // Containers step away from the lowest (the most like the page behind) to the highest.
    const ColorRole containers[] = {&ColorScheme::surfaceContainerLowest, &ColorScheme::surfaceContainerLow,
                                    &ColorScheme::surfaceContainer, &ColorScheme::surfaceContainerHigh,
                                    &ColorScheme::surfaceContainerHighest};
    // Compares each container with the one before it: in a light scheme each step must be strictly
    // darker, in a dark scheme strictly lighter.
    for (int i = 1; i < 5; ++i) {
      const double previous = tone(s.*containers[i - 1]);
      const double current = tone(s.*containers[i]);
      QVERIFY2(dark ? current > previous : current < previous,
               qPrintable(QStringLiteral("container %1: %2 after %3").arg(i).arg(current).arg(previous)));
    }
    // Surface must lie between dim and bright, inclusive, and sit near the end of the tone range
    // for its mode: above 95 when light, below 10 when dark.
    QVERIFY(tone(s.surfaceDim) < tone(s.surfaceBright));
    QVERIFY(tone(s.surfaceDim) <= tone(s.surface) && tone(s.surface) <= tone(s.surfaceBright));
    QVERIFY(dark ? tone(s.surface) < 10 : tone(s.surface) > 95);

    // The accents carry the source colour's hue; surfaces only a tint of it.
    const double seedHue = Hct::fromArgb(kAppSeed).hue();
    const Hct primary = Hct::fromArgb(s.primary.rgb());
    // The primary role must keep the seed's hue to within 3 degrees and have a chroma within 2 of
    // 36.
    QVERIFY2(std::abs(primary.hue() - seedHue) < 3.0, qPrintable(QString::number(primary.hue())));
    QVERIFY2(std::abs(primary.chroma() - 36.0) < 2.0, qPrintable(QString::number(primary.chroma())));
    for (ColorRole neutral : {&ColorScheme::surface, &ColorScheme::onSurface, &ColorScheme::surfaceContainer,
                              &ColorScheme::onSurfaceVariant, &ColorScheme::outline}) {
      // Neutral roles may carry some chroma, but it must stay under 10.
      const double chroma = Hct::fromArgb((s.*neutral).rgb()).chroma();
      QVERIFY2(chroma < 10.0, qPrintable(QString::number(chroma)));
    }
    const Hct tertiary = Hct::fromArgb(s.tertiary.rgb());
    // Tertiary's hue must lie about 60 degrees past the seed's; the difference goes through
    // sanitizeDegrees before it is compared with 60.
    QVERIFY2(std::abs(sanitizeDegrees(tertiary.hue() - seedHue) - 60.0) < 3.0, qPrintable(QString::number(tertiary.hue())));

    QCOMPARE(s.shadow, QColor(Qt::black));
    QCOMPARE(s.scrim, QColor(Qt::black));
    QCOMPARE(s.surfaceTint, s.primary);
  }

  // Roles that mirror each other between the light and the dark scheme.
  void lightAndDarkMirror() {
    const QColor seed = QColor::fromRgb(kAppSeed);
    const ColorScheme light = ColorScheme::fromSeed(seed, Brightness::light);
    const ColorScheme dark = ColorScheme::fromSeed(seed, Brightness::dark);
    // Both schemes come from one seed, so these exact equalities tie roles in one mode to roles in
    // the other; for instance, each mode's inversePrimary is the other mode's primary.
    QCOMPARE(light.inversePrimary, dark.primary);
    QCOMPARE(dark.inversePrimary, light.primary);
    QCOMPARE(light.inverseSurface, dark.onInverseSurface);  // neutral tone 20
    QCOMPARE(dark.inverseSurface, dark.onSurface);          // neutral tone 90
    // Text on light containers is the dark scheme's container colour (tone 30).
    QCOMPARE(light.onPrimaryContainer, dark.primaryContainer);
    QCOMPARE(light.onSecondaryContainer, dark.secondaryContainer);
    QCOMPARE(light.onTertiaryContainer, dark.tertiaryContainer);
    QCOMPARE(light.onErrorContainer, dark.errorContainer);
    // In the dark-to-light direction, only the primary container is checked.
    QCOMPARE(dark.onPrimaryContainer, light.primaryContainer);
  }

  void contrastOfPairs_data() {
    QTest::addColumn<QRgb>("seed");
    QTest::addColumn<Brightness>("brightness");
    // Seven seeds, each in both modes, make 14 rows.
    const QRgb seeds[] = {kAppSeed, 0xFF6750A4, 0xFF0000FF, 0xFFFF0000, 0xFF00FF00, 0xFFFFEB3B, 0xFF808080};
    for (QRgb seed : seeds) {
      QTest::addRow("%s light", qPrintable(hex(seed))) << seed << Brightness::light;
      QTest::addRow("%s dark", qPrintable(hex(seed))) << seed << Brightness::dark;
    }
  }

  // Text and icons stay readable on what they are drawn on, for any seed.
  void contrastOfPairs() {
    QFETCH(QRgb, seed);
    QFETCH(Brightness, brightness);
    const ColorScheme s = ColorScheme::fromSeed(QColor::fromRgb(seed), brightness);
    // Each pair names a foreground role, the background it is drawn on, and the lowest contrast
    // ratio it must reach. The minimum is 7 for onSurface on surfaces and for onInverseSurface, 3
    // for outlines, and 4.5 for the rest.
    const struct {
      const char* name;
      ColorRole foreground;
      ColorRole background;
      double minimum;
    } pairs[] = {
        {"onPrimary on primary", &ColorScheme::onPrimary, &ColorScheme::primary, 4.5},
        {"onSecondary on secondary", &ColorScheme::onSecondary, &ColorScheme::secondary, 4.5},
        {"onTertiary on tertiary", &ColorScheme::onTertiary, &ColorScheme::tertiary, 4.5},
        {"onError on error", &ColorScheme::onError, &ColorScheme::error, 4.5},
        {"onPrimaryContainer", &ColorScheme::onPrimaryContainer, &ColorScheme::primaryContainer, 4.5},
        {"onSecondaryContainer", &ColorScheme::onSecondaryContainer, &ColorScheme::secondaryContainer, 4.5},
        {"onTertiaryContainer", &ColorScheme::onTertiaryContainer, &ColorScheme::tertiaryContainer, 4.5},
        {"onErrorContainer", &ColorScheme::onErrorContainer, &ColorScheme::errorContainer, 4.5},
        {"onSurface on surface", &ColorScheme::onSurface, &ColorScheme::surface, 7.0},
        {"onSurface on dim", &ColorScheme::onSurface, &ColorScheme::surfaceDim, 7.0},
        {"onSurface on bright", &ColorScheme::onSurface, &ColorScheme::surfaceBright, 7.0},
        {"onSurface on highest", &ColorScheme::onSurface, &ColorScheme::surfaceContainerHighest, 7.0},
        {"onSurfaceVariant on dim", &ColorScheme::onSurfaceVariant, &ColorScheme::surfaceDim, 4.5},
        {"onSurfaceVariant on bright", &ColorScheme::onSurfaceVariant, &ColorScheme::surfaceBright, 4.5},
        {"primary on dim", &ColorScheme::primary, &ColorScheme::surfaceDim, 4.5},
        {"primary on bright", &ColorScheme::primary, &ColorScheme::surfaceBright, 4.5},
        {"error on surface", &ColorScheme::error, &ColorScheme::surface, 4.5},
        {"outline on dim", &ColorScheme::outline, &ColorScheme::surfaceDim, 3.0},
        {"outline on bright", &ColorScheme::outline, &ColorScheme::surfaceBright, 3.0},
        {"onInverseSurface", &ColorScheme::onInverseSurface, &ColorScheme::inverseSurface, 7.0},
        {"inversePrimary", &ColorScheme::inversePrimary, &ColorScheme::inverseSurface, 4.5},
    };
    QStringList failing;
    for (const auto& pair : pairs) {
      const double ratio = contrast(s.*pair.foreground, s.*pair.background);
      // Every failing pair is collected with its ratio to two decimals, so one run reports them
      // all, in the form "outline on dim: 2.87".
      if (ratio < pair.minimum) failing << QStringLiteral("%1: %2").arg(QLatin1String(pair.name)).arg(ratio, 0, 'f', 2);
    }
    QVERIFY2(failing.isEmpty(), qPrintable(failing.join(QStringLiteral(", "))));
  }

  void seedTransparencyIsIgnored() {
    QColor translucent = QColor::fromRgb(kAppSeed);
    translucent.setAlpha(40);
    // An alpha of 40 on the seed must change nothing: each role must match the one built from the
    // opaque seed and must itself be fully opaque.
    const ColorScheme fromTranslucent = ColorScheme::fromSeed(translucent, Brightness::light);
    const ColorScheme fromOpaque = ColorScheme::fromSeed(QColor::fromRgb(kAppSeed), Brightness::light);
    for (const NamedRole& entry : kRoles) {
      QCOMPARE(hex((fromTranslucent.*entry.role).rgba()), hex((fromOpaque.*entry.role).rgba()));
      // Alpha is checked separately because hex drops it, so the comparison above covers only red,
      // green and blue.
      QCOMPARE((fromTranslucent.*entry.role).alpha(), 255);
    }
  }
};

QTEST_GUILESS_MAIN(SchemeTonalSpotTest)
#include "scheme_tonal_spot_test.moc"
