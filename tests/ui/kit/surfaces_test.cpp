/*
 * Tests the visual kit surfaces: icon circles, cards, the fold arrow, neon icons, badges, clamped
 * text, progress bars, bevels and the shadow casters that bevels get. Most checks render a widget
 * alone onto a transparent image and compare sampled pixels with the theme scheme or with
 * KelvoColors, within a per-channel tolerance. Other checks follow taps, layout offsets, repaint
 * counts and the parent and geometry of the shadow. cleanup restores light brightness and motion
 * off, matching the global setting in the kit main.
 */
#include "ui/kit/kelvo_badge.h"
#include "ui/kit/kelvo_bevel.h"
#include "ui/kit/kelvo_card.h"
#include "ui/kit/kelvo_clamped_text.h"
#include "ui/kit/kelvo_fold_arrow.h"
#include "ui/kit/kelvo_icon_circle.h"
#include "ui/kit/motion.h"
#include "ui/kit/kelvo_progress_bar.h"
#include "ui/kit/neon_icon.h"
#include "ui/kit/tap_target.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/kelvo_tint.h"
#include "ui/theme/style/kelvo_shadow_caster.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QtTest>

#include <cstdlib>

// Lets Brightness be a QTest data column.
Q_DECLARE_METATYPE(Brightness)

namespace {
const QColor kAccent(0x1E, 0x88, 0xE5);

// Compares red, green and blue only, ignoring alpha; with the default 6, (30,136,229) is near
// (33,130,229).
bool near(QColor actual, QColor expected, int tolerance = 6) {
  return std::abs(actual.red() - expected.red()) <= tolerance &&
         std::abs(actual.green() - expected.green()) <= tolerance &&
         std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// Reorders the arguments to read from, to, amount; blendOver takes the top colour, its weight,
// then the base, as in the bevel test.
QColor mix(QColor from, QColor to, double t) { return blendOver(to, t, from); }

// ARGB hex, so failure messages show alpha as well.
QString describe(QColor colour) { return colour.name(QColor::HexArgb); }

// Counts the paints of one widget.
class PaintCounter : public QObject {
public:
  int paints = 0;
  // Returning false lets the paint go on; the filter only counts.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The widget's own painting on a transparent image, without a window background.
QImage paintAlone(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // DrawChildren without DrawWindowBackground, so unpainted pixels keep alpha 0 and the "nothing
  // painted" checks work.
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}
}  // namespace

class SurfacesTest : public QObject {
  Q_OBJECT
private slots:
  void cleanup() {
    AppTheme::instance().setBrightness(Brightness::light);
    Motion::setEnabled(false);
  }

  void anIconCircleRunsItsActionOrPassesTheTapOn_data() {
    QTest::addColumn<bool>("withAction");
    QTest::addRow("with an action") << true;
    QTest::addRow("without an action") << false;
  }
  // With an action, the circle takes the tap itself; without one, the tap reaches the row's tapped
  // signal. The accessible role follows the same split.
  void anIconCircleRunsItsActionOrPassesTheTapOn() {
    QFETCH(bool, withAction);
    KelvoTapTarget row;
    int runs = 0;
    std::function<void()> action;
    if (withAction) action = [&runs] { ++runs; };
    // Owned by the row through its layout and deleted with it.
    auto* circle = new KelvoIconCircle("mic", kAccent, 40, action);
    auto* layout = new QHBoxLayout(&row);
    layout->addWidget(circle);
    row.show();
    QSignalSpy rowTaps(&row, &KelvoTapTarget::tapped);
    QTest::mouseClick(circle, Qt::LeftButton);
    QCOMPARE(runs, withAction ? 1 : 0);
    QCOMPARE(rowTaps.size(), withAction ? 0 : 1);
    QCOMPARE(circle->size(), QSize(40, 40));
    QCOMPARE(QAccessible::queryAccessibleInterface(circle)->role(),
             withAction ? QAccessible::Button : QAccessible::Graphic);
  }

  void anIconCircleIsTintedWithItsColour_data() {
    QTest::addColumn<Brightness>("brightness");
    QTest::addRow("light") << Brightness::light;
    QTest::addRow("dark") << Brightness::dark;
  }
  void anIconCircleIsTintedWithItsColour() {
    QFETCH(Brightness, brightness);
    AppTheme::instance().setBrightness(brightness);
    KelvoIconCircle circle("mic", kAccent, 56);
    const QImage image = paintAlone(circle);
    // Inside the border, away from the centred icon.
    QVERIFY2(near(image.pixelColor(8, 28), KelvoTint::fillOn(kAccent)), qPrintable(describe(image.pixelColor(8, 28))));
    // Outside the circle nothing is painted.
    QCOMPARE(image.pixelColor(1, 1).alpha(), 0);
  }

  void aCardReportsTapsOnItselfAndOnItsText() {
    auto* text = new QLabel("Recording 1");
    KelvoCard card(text);
    card.resize(300, card.sizeHint().height());
    card.show();
    QSignalSpy clicks(&card, &KelvoCard::clicked);
    // A tap on the child label and a tap on the surface each emit clicked once.
    QTest::mouseClick(text, Qt::LeftButton);
    QTest::mouseClick(card.surface(), Qt::LeftButton);
    QCOMPARE(clicks.size(), 2);
    // 4 above the bevel, 1 of rim, 4 above the child.
    QCOMPARE(text->mapTo(&card, QPoint(0, 0)), QPoint(1 + 12, 4 + 1 + 4));
  }

  void theFoldArrowTurnsHalfAWay() {
    // Starts closed, 34 square.
    KelvoFoldArrow arrow(false, 34);
    QCOMPARE(arrow.size(), QSize(34, 34));
    QCOMPARE(arrow.turn(), 0.0);
    Motion::setEnabled(true);
    arrow.setOpen(true);
    QVERIFY(arrow.isOpen());
    // With motion on it is still on its way; switching motion off lands it.
    QVERIFY(arrow.turn() < 0.5);
    Motion::setEnabled(false);
    // A turn of 0.5 is the open position; closing with motion off returns it at once to 0.
    QCOMPARE(arrow.turn(), 0.5);
    arrow.setOpen(false);
    QCOMPARE(arrow.turn(), 0.0);
  }

  void aNeonIconIsFilledWithThePastelGradient() {
    constexpr int kSide = 96;
    // A filled square from a quarter to three quarters of the box.
    NeonIcon icon("stop", kSide);
    const QImage image = paintAlone(icon);
    struct Sample {
      double at;
      QColor expected;
    };
    // Along the diagonal the gradient runs lilac (0), orchid (0.55), apricot (1).
    const Sample samples[] = {
        {0.32, mix(KelvoColors::kLilac, KelvoColors::kOrchid, 0.32 / 0.55)},
        {0.50, mix(KelvoColors::kLilac, KelvoColors::kOrchid, 0.50 / 0.55)},
        {0.68, mix(KelvoColors::kOrchid, KelvoColors::kApricot, (0.68 - 0.55) / 0.45)},
    };
    for (const Sample& sample : samples) {
      // Truncates: 0.32 × 96 = 30.72 gives pixel 30, and 0.68 × 96 = 65.28 gives 65.
      const int p = static_cast<int>(sample.at * kSide);
      const QColor actual = image.pixelColor(p, p);
      QVERIFY2(near(actual, sample.expected, 10),
               qPrintable(QString("%1: %2, expected %3").arg(sample.at).arg(describe(actual), describe(sample.expected))));
      QCOMPARE(actual.alpha(), 255);
    }
    // (4, 4) lies outside the filled square.
    QCOMPARE(image.pixelColor(4, 4).alpha(), 0);
  }

  void aBadgeHoldsANeonIconInItsCentre() {
    KelvoBadge badge("format_size", 38);
    QCOMPARE(badge.size(), QSize(38, 38));
    NeonIcon* icon = badge.neonIcon();
    // The icon is half the badge: 38 gives 19.
    QCOMPARE(icon->size(), QSize(19, 19));
    QCOMPARE(icon->icon(), "format_size");
    badge.show();
    // Checked after show, so that the layout has placed the icon.
    QCOMPARE(icon->geometry().center(), badge.rect().center());
  }

  void clampedTextStopsAtItsLinesWithAnEllipsis() {
    KelvoClampedText text(4);
    text.setText(QStringLiteral("word ").repeated(200).trimmed());
    // The width matches the heightForWidth calls; the height is deliberately far below four lines.
    text.resize(300, 10);
    const int line = text.fontMetrics().lineSpacing();
    QCOMPARE(text.heightForWidth(300), 4 * line);
    QVERIFY(text.isCut());
    // 0 lifts the limit: 200 words at width 300 wrap to more than 10 lines.
    text.setMaxLines(0);
    QVERIFY(text.heightForWidth(300) > 10 * line);
    QVERIFY(!text.isCut());
    text.setMaxLines(4);
    text.setText(QStringLiteral("short"));
    QCOMPARE(text.heightForWidth(300), line);
    QVERIFY(!text.isCut());
    // Five short lines separated by newlines are still clamped to four.
    text.setText(QStringLiteral("one\ntwo\nthree\nfour\nfive"));  // lines the user broke count too
    QCOMPARE(text.heightForWidth(300), 4 * line);
    QVERIFY(text.isCut());
  }

  void theProgressBarFillsItsShareOfTheTrack() {
    KelvoProgressBar bar;
    bar.resize(200, 4);
    // Values above 1 are clamped to 1.0, as the optional from value() shows.
    bar.setValue(1.7);
    QCOMPARE(bar.value(), std::optional<double>(1.0));
    bar.setValue(0.25);
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    bar.render(&image);
    const QColor primary = AppTheme::instance().scheme().primary;
    // 0.25 of 200 is 50 filled pixels, so x = 25 is in the fill and x = 150 is in the empty track.
    QCOMPARE(image.pixelColor(25, 2).rgb(), primary.rgb());
    QVERIFY(image.pixelColor(150, 2).rgb() != primary.rgb());
  }

  void aChangeInsideACardRepaintsOnlyItself() {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* body = new QWidget();
    auto* lines = new QVBoxLayout(body);
    auto* title = new QLabel("Recording 1");
    auto* progress = new KelvoProgressBar();
    lines->addWidget(title);
    lines->addWidget(progress);
    column->addWidget(new KelvoCard(body));
    window.resize(300, 150);
    window.show();
    // Filters are installed only after exposure, so the first paints are not counted.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PaintCounter titlePaints;
    PaintCounter progressPaints;
    title->installEventFilter(&titlePaints);
    progress->installEventFilter(&progressPaints);
    for (int step = 1; step <= 5; ++step) {
      progress->setValue(step / 10.0);
      // Flushes the window's pending update at each step, so that five changes cannot merge into
      // one paint.
      QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
    }
    QCOMPARE(progressPaints.paints, 5);
    // The title, although in the same card, is never repainted.
    QCOMPARE(titlePaints.paints, 0);
  }

  void aShadowLiesUnderItsSurfaceAndFollowsIt() {
    QWidget parent;
    parent.resize(200, 200);
    // With a parent, the bevel's shadow caster is placed as its sibling under that parent.
    auto* bevel = new KelvoBevel(nullptr, 16, &parent);
    bevel->setGeometry(40, 40, 100, 60);
    parent.show();
    KelvoShadowCaster* shadow = KelvoShadowCaster::of(bevel);
    QVERIFY(shadow);
    QCOMPARE(shadow->parentWidget(), &parent);
    QVERIFY(shadow->isVisible());
    QVERIFY(shadow->geometry().contains(bevel->geometry()));
    // Earlier in the child list means painted first, so the shadow lies under the bevel.
    QVERIFY(parent.children().indexOf(shadow) < parent.children().indexOf(bevel));
    // 4 down: it reaches further below the surface than above it.
    QVERIFY(shadow->geometry().bottom() - bevel->geometry().bottom() >
            bevel->geometry().top() - shadow->geometry().top());
    const QImage picture = paintAlone(parent);
    // The bevel covers rows 40 to 99, so row 103 is 4 below its bottom edge.
    QVERIFY(picture.pixelColor(90, 103).alpha() > 0);  // just under the surface
    QCOMPARE(picture.pixelColor(2, 2).alpha(), 0);      // far from it

    const QPoint offset = shadow->pos() - bevel->pos();
    bevel->move(10, 90);
    // Moving the bevel carries the shadow by the same offset.
    QCOMPARE(shadow->pos() - bevel->pos(), offset);
    bevel->hide();
    QVERIFY(!shadow->isVisible());
    delete bevel;
    // QTRY spins the event loop until the caster is gone, since it may be deleted later than the
    // bevel.
    QTRY_COMPARE(parent.findChildren<KelvoShadowCaster*>().size(), 0);
  }

  void aCardsShadowFallsPastItsOwnMargins_data() {
    QTest::addColumn<bool>("scrolling");
    QTest::addRow("in a list") << false;
    QTest::addRow("in a scrolling list") << true;
  }
  void aCardsShadowFallsPastItsOwnMargins() {
    QFETCH(bool, scrolling);
    QWidget window;
    auto* list = new QWidget();
    auto* column = new QVBoxLayout(list);
    // The 40 at the bottom leaves room in the list for the shadow below the card.
    column->setContentsMargins(12, 12, 12, 40);
    auto* card = new KelvoCard(new QLabel("Recording 1"));
    column->addWidget(card);
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea* scroll = nullptr;
    if (scrolling) {
      scroll = new QScrollArea();
      scroll->setWidget(list);
      scroll->setWidgetResizable(true);
      outer->addWidget(scroll);
    } else {
      outer->addWidget(list);
    }
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    KelvoShadowCaster* shadow = KelvoShadowCaster::of(card->bevel());
    // Not in the card, whose 4 of margin would cut it off; in the list, never its viewport.
    QTRY_COMPARE(shadow->parentWidget(), list);
    // Reaching more than 4 below the card means the shadow passes the card's own margin.
    QVERIFY(shadow->geometry().bottom() > card->geometry().bottom() + 4);
    const QImage picture = paintAlone(*list);
    const int x = card->geometry().center().x();
    const int below = card->geometry().bottom() + 3;  // past the card's own margin
    const QColor under = picture.pixelColor(x, below);
    const QColor far = picture.pixelColor(x, card->geometry().bottom() + 36);
    // The pixel just below the card must be more opaque or darker than the one 36 below it.
    QVERIFY2(under.alpha() > far.alpha() || under.lightness() < far.lightness(), qPrintable(describe(under)));
  }

  void theBevelIsLitFromTheTop_data() {
    QTest::addColumn<Brightness>("brightness");
    QTest::addColumn<double>("topWhite");
    QTest::addColumn<double>("bottomBlack");
    // The expected white overlay at the top and black at the bottom differ by brightness.
    QTest::addRow("light") << Brightness::light << 0.75 << 0.03;
    QTest::addRow("dark") << Brightness::dark << 0.06 << 0.12;
  }
  void theBevelIsLitFromTheTop() {
    QFETCH(Brightness, brightness);
    QFETCH(double, topWhite);
    QFETCH(double, bottomBlack);
    AppTheme::instance().setBrightness(brightness);
    // Height 201 puts the rim on row 0 and the sampled interior on rows 1 to 199.
    KelvoBevel bevel(nullptr, 16);  // alone, so its shadow has nowhere to fall
    bevel.resize(200, 201);
    const QImage image = paintAlone(bevel);
    const QColor base = AppTheme::instance().scheme().surfaceContainerLow;
    const int x = 100;
    const QColor top = image.pixelColor(x, 1);
    // 0.35 × 199 = 69.65, truncated to 69, so the middle sample is row 70.
    const QColor middle = image.pixelColor(x, 1 + static_cast<int>(0.35 * 199));
    const QColor bottom = image.pixelColor(x, 199);
    QVERIFY2(near(top, blendOver(Qt::white, topWhite, base)), qPrintable(describe(top)));
    QVERIFY2(near(middle, base, 3), qPrintable(describe(middle)));
    QVERIFY2(near(bottom, blendOver(Qt::black, bottomBlack, base)), qPrintable(describe(bottom)));
    // The rim: the pastel gradient at 24 % on nothing.
    const QColor rim = image.pixelColor(x, 0);
    // 0.24 × 255 = 61.2, rounded to 61, within 3.
    QVERIFY2(std::abs(rim.alpha() - qRound(0.24 * 255)) <= 3, qPrintable(describe(rim)));
  }
};

// Called from the kit test main, which adds the returned failure count.
int runSurfacesTest(int argc, char** argv) {
  SurfacesTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "surfaces_test.moc"
