/*
 * Checks the widget style against the theme: the style is installed on the application once, then
 * each test builds a Qt widget, polishes, measures or grabs it, and compares sizes, pixel colours,
 * palettes and fonts with the scheme and typography the theme gives. cleanup puts brightness back
 * to light after every test, so each one starts from the light scheme. The helpers fill slider
 * style options by hand, so the style's sub-control geometry can be queried directly. sendMouse
 * delivers synthetic mouse events straight to a widget.
 */
#include "ui/theme/app_theme.h"
#include "ui/theme/text_size.h"
#include "ui/theme/style/field_theme.h"
#include "ui/theme/style/kelvo_palette.h"
#include "ui/theme/style/kelvo_shadow.h"
#include "ui/theme/style/kelvo_style.h"
#include "ui/theme/style/kelvo_switch.h"
#include "ui/theme/style/selection_look.h"
#include "ui/theme/typography.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOption>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

// Registers ButtonKind as a metatype, so it can be a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(ButtonKind)

namespace {
// Asks the slider's own style where its handle sits, filling the option from the widget's state.
// Vertical sliders are marked upsideDown so their value grows upward.
QRect sliderHandle(const QSlider& slider) {
  QStyleOptionSlider option;
  option.initFrom(&slider);
  option.orientation = slider.orientation();
  option.minimum = slider.minimum();
  option.maximum = slider.maximum();
  option.sliderPosition = slider.sliderPosition();
  option.sliderValue = slider.value();
  option.upsideDown = slider.orientation() == Qt::Vertical;
  return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
}

// pageStep is filled in because the thumb's length depends on it. initFrom does not add the
// horizontal state flag, so it is set here by hand.
QStyleOptionSlider scrollBarOption(const QScrollBar& bar) {
  QStyleOptionSlider option;
  option.initFrom(&bar);
  option.orientation = bar.orientation();
  option.minimum = bar.minimum();
  option.maximum = bar.maximum();
  option.sliderPosition = bar.sliderPosition();
  option.sliderValue = bar.value();
  option.pageStep = bar.pageStep();
  option.singleStep = bar.singleStep();
  if (bar.orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
  return option;
}

// The event's button is always the left one, while buttons is the set still held, so a release
// passes Qt::NoButton. sendEvent delivers the event synchronously, so the widget has handled it by
// the time this returns.
void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}
}  // namespace

class KelvoStyleTest : public QObject {
  Q_OBJECT
private slots:
  // Installed once for the whole application, before any test widget exists.
  void initTestCase() { KelvoStyle::install(*qApp); }
  // A test that switches to dark would otherwise leave the next test on the dark scheme.
  void cleanup() { AppTheme::instance().setBrightness(Brightness::light); }

  // The wide kinds (filled, outlined) reach 52 high and expand across. Text and elevated buttons
  // are 40 high and keep their own width.
  void buttonKindsSetTheirSize_data() {
    QTest::addColumn<ButtonKind>("kind");
    QTest::addColumn<int>("minHeight");
    QTest::addColumn<bool>("expands");
    QTest::addRow("filled") << ButtonKind::filled << 52 << true;
    QTest::addRow("outlined") << ButtonKind::outlined << 52 << true;
    QTest::addRow("text") << ButtonKind::text << 40 << false;
    QTest::addRow("elevated") << ButtonKind::elevated << 40 << false;
  }
  // The width check shows that the hint adds padding around the label rather than fitting it
  // exactly.
  void buttonKindsSetTheirSize() {
    QFETCH(ButtonKind, kind);
    QFETCH(int, minHeight);
    QFETCH(bool, expands);
    QPushButton button(QStringLiteral("Save"));
    // Start from another kind, so the cached size hint has to follow the change.
    KelvoStyle::setButtonKind(&button, kind == ButtonKind::text ? ButtonKind::filled : ButtonKind::text);
    (void)button.sizeHint();
    KelvoStyle::setButtonKind(&button, kind);
    QCOMPARE(KelvoStyle::buttonKind(&button), kind);
    QVERIFY2(button.sizeHint().height() >= minHeight, qPrintable(QString::number(button.sizeHint().height())));
    QVERIFY(button.sizeHint().width() > button.fontMetrics().horizontalAdvance(QStringLiteral("Save")));
    QCOMPARE(button.sizePolicy().horizontalPolicy() == QSizePolicy::Expanding, expands);
  }

  // A button that was never given a kind reports filled and gets filled's size and policy once
  // polished. A flat button reads as text.
  void plainButtonsDefaultToFilled() {
    QPushButton plain(QStringLiteral("Go"));
    QCOMPARE(KelvoStyle::buttonKind(&plain), ButtonKind::filled);
    // The kind's size and policy are checked only after the style has polished the button.
    plain.ensurePolished();
    QVERIFY(plain.sizeHint().height() >= 52);
    QCOMPARE(plain.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QPushButton flat(QStringLiteral("Go"));
    flat.setFlat(true);
    QCOMPARE(KelvoStyle::buttonKind(&flat), ButtonKind::text);
    // Leaving the wide kinds gives the button back the width policy it had.
    KelvoStyle::setButtonKind(&plain, ButtonKind::elevated);
    QCOMPARE(plain.sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
  }

  void filledButtonFillsWithPrimaryRoundEnds() {
    QPushButton button(QStringLiteral("Record"));
    // Sized to its hint so the grab shows the pill at its own size: the middle row at x=8 is
    // inside the round end, while (1,1) lies outside the curve.
    button.resize(button.sizeHint());
    const QImage image = button.grab().toImage();
    const ColorScheme& s = AppTheme::instance().scheme();
    // Inside the pill, near its middle left, the container shows; the very corner stays clear.
    QCOMPARE(image.pixel(8, image.height() / 2), s.primary.rgba());
    QVERIFY(image.pixel(1, 1) != s.primary.rgba());
  }

  // Even with a 24-pixel icon, the hint reaches 40 in both directions.
  void toolButtonsAreAtLeastIconButtonSize() {
    QToolButton tool;
    tool.setIconSize(QSize(24, 24));
    QVERIFY(tool.sizeHint().width() >= 40);
    QVERIFY(tool.sizeHint().height() >= 40);
  }

  // Shown windows take the scheme's surface as their Window colour, and their children take
  // onSurface as text. A brightness change updates windows that already exist.
  void windowsFollowTheTheme() {
    // Captured before anything changes, so the last check can show the application palette was
    // never replaced.
    const QPalette applicationPalette = QGuiApplication::palette();
    QWidget window;
    auto* child = new QWidget(&window);
    window.show();
    QCOMPARE(window.palette().color(QPalette::Window), AppTheme::light().surface);

    AppTheme::instance().setBrightness(Brightness::dark);
    QCOMPARE(window.palette().color(QPalette::Window), AppTheme::dark().surface);
    QCOMPARE(child->palette().color(QPalette::WindowText), AppTheme::dark().onSurface);

    AppTheme::instance().setBrightness(Brightness::light);
    QCOMPARE(window.palette().color(QPalette::Window), AppTheme::light().surface);
    // The application palette stays the platform's, so the system's setting can be read from it.
    QCOMPARE(QGuiApplication::palette(), applicationPalette);
  }

  // A window with its own Window colour keeps it across a brightness change instead of taking the
  // surface colour.
  void windowsWithTheirOwnPaletteKeepIt() {
    QWidget window;
    QPalette own;
    own.setColor(QPalette::Window, Qt::darkGreen);
    window.setPalette(own);
    window.show();
    AppTheme::instance().setBrightness(Brightness::dark);
    QCOMPARE(window.palette().color(QPalette::Window), QColor(Qt::darkGreen));
  }

  // A widget first shown as a window gets the surface colour. After it is reparented, the next
  // brightness change makes it inherit its parent's yellow instead.
  void aFormerWindowInheritsAfterTheNextChange() {
    QWidget parent;
    QWidget* once = new QWidget();
    once->show();  // polished as a window
    QCOMPARE(once->palette().color(QPalette::Window), AppTheme::light().surface);
    once->setParent(&parent);
    QPalette mine = parent.palette();
    mine.setColor(QPalette::Window, Qt::yellow);
    parent.setPalette(mine);
    AppTheme::instance().setBrightness(Brightness::dark);
    QCOMPARE(once->palette().color(QPalette::Window), QColor(Qt::yellow));
  }

  // The largest text size scales pixel sizes by 1.7. The field goes from 16 to qRound(27.2)=27,
  // and the menu and application from 14 to qRound(23.8)=24. Going back to standard restores 16
  // and the button's original width.
  void fontsFollowTheTextSize() {
    QLineEdit field;
    QMenu menu;
    QPushButton button(QStringLiteral("Save"));
    for (QWidget* widget : std::initializer_list<QWidget*>{&field, &menu, &button}) widget->ensurePolished();
    // Taken at the standard size, so growth and the exact return can both be checked.
    const int standardWidth = button.sizeHint().width();
    TextSize::current().set(TextSize::largest);
    QCOMPARE(field.font().pixelSize(), qRound(16 * 1.7));
    QCOMPARE(menu.font().pixelSize(), qRound(14 * 1.7));
    QCOMPARE(QApplication::font().pixelSize(), qRound(14 * 1.7));
    QVERIFY(button.sizeHint().width() > standardWidth);
    TextSize::current().set(TextSize::standard);
    QCOMPARE(field.font().pixelSize(), 16);
    QCOMPARE(button.sizeHint().width(), standardWidth);
  }

  // A field starts with no error, and the flag reads back exactly what was last set.
  void fieldErrorRoundTrips() {
    QLineEdit field;
    QVERIFY(!KelvoStyle::fieldError(&field));
    KelvoStyle::setFieldError(&field, true);
    QVERIFY(KelvoStyle::fieldError(&field));
    KelvoStyle::setFieldError(&field, false);
    QVERIFY(!KelvoStyle::fieldError(&field));
  }

  // The height hint is at least one line of text plus 24 pixels, and the field uses the bodyLarge
  // size.
  void lineEditKeepsItsInnerSpace() {
    QLineEdit field;
    field.resize(field.sizeHint());
    QVERIFY(field.sizeHint().height() >= field.fontMetrics().height() + 24);
    QCOMPARE(field.font().pixelSize(), Typography::font(TextRole::bodyLarge).pixelSize());
    // The text cursor starts 16 from the left edge.
    // The text starts 16 from the left edge (a glyph's own bearing may add a pixel or two).
    field.setText(QStringLiteral("H"));
    const QImage image = field.grab().toImage();
    const QRgb fill = FieldTheme::current().fill.rgba();
    // Stays -1 if no ink is found in the left half, and that fails the range check below.
    int firstInk = -1;
    // Walks the middle row from x=2, past the field's outermost pixels, to the first pixel that is
    // not the fill colour.
    for (int x = 2; x < image.width() / 2 && firstInk < 0; ++x)
      if (image.pixel(x, image.height() / 2) != fill) firstInk = x;
    QVERIFY2(firstInk >= 16 && firstInk <= 18, qPrintable(QString::number(firstInk)));
  }

  // With the error flag set, the top edge in the middle is drawn in the scheme's error colour,
  // while the inside keeps the normal field fill.
  void lineEditBorderShowsTheError() {
    QLineEdit field;
    field.resize(200, field.sizeHint().height());
    KelvoStyle::setFieldError(&field, true);
    const QImage image = field.grab().toImage();
    const ColorScheme& s = AppTheme::instance().scheme();
    QCOMPARE(image.pixel(image.width() / 2, 0), s.error.rgba());
    QCOMPARE(image.pixel(image.width() / 2, image.height() / 2), FieldTheme::of(s).fill.rgba());
  }

  // The viewport offset plus the document margin gives the text inset: 16 on the left, and 12 at
  // the top and bottom. The bottom gap is height-1-viewport.bottom(), because QRect::bottom is
  // inclusive.
  void textAreaKeepsItsInnerSpace() {
    QTextEdit area;
    area.resize(300, 200);
    area.show();
    const int margin = int(area.document()->documentMargin());
    const QRect viewport = area.viewport()->geometry();
    QCOMPARE(viewport.left() + margin, 16);
    QCOMPARE(viewport.top() + margin, 12);
    QCOMPARE(area.height() - 1 - viewport.bottom() + margin, 12);
    // The viewport paints no background of its own.
    QVERIFY(!area.viewport()->autoFillBackground());
  }

  // A panel width of 12 keeps room for the shadow inside the translucent menu. So the height is at
  // least one 48 item + 2×8 + 2×12 = 88. The pixel at y=16 (12 of margin plus 4) is already the
  // container colour, while the corner is fully transparent.
  void menusAreTranslucentWithTheirShadowInside() {
    QMenu menu;
    menu.addAction(QStringLiteral("Rename"));
    menu.ensurePolished();
    QVERIFY(menu.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(menu.style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, &menu), 12);
    QCOMPARE(menu.font().pixelSize(), Typography::font(TextRole::labelLarge).pixelSize());
    QVERIFY(menu.sizeHint().height() >= 48 + 2 * 8 + 2 * 12);
    const QImage image = menu.grab().toImage();
    QCOMPARE(image.pixel(image.width() / 2, 12 + 4), AppTheme::instance().scheme().surfaceContainerLow.rgba());
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
  }

  // A drop-down's list draws its rows as menu items: one row each, at a menu item's height,
  // whatever size the list's view offers the row.
  void dropDownRowsAreMenuItemHigh() {
    QComboBox box;
    box.addItems({QStringLiteral("Tiny"), QStringLiteral("Base"), QStringLiteral("Small")});
    box.resize(400, 40);
    box.show();
    // Waits until the box is really on screen before opening its popup.
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.showPopup();
    QAbstractItemView* list = box.view();
    // Polled, so a popup that only appears after the event loop turns still passes.
    QTRY_VERIFY(list->isVisible());
    for (int row = 0; row < box.count(); ++row) {
      const QRect rect = list->visualRect(box.model()->index(row, 0));
      QVERIFY2(rect.height() >= 40 && rect.height() <= 64, qPrintable(QString::number(rect.height())));
    }
    // Three rows of at most 64, plus 48 more, bound the popup: 3×64+48 = 240.
    QVERIFY(list->window()->height() <= 3 * 64 + 48);
    box.hidePopup();
  }

  // A plain bar's hint is 4 wide and has no arrow buttons. The groove is inset 2 at each end, so
  // 200−4 = 196. With range 0..100 and page 100, the thumb covers page/(range+page) = 100/200 of
  // the groove, which is 98.
  void plainScrollBarsAreThinWithoutArrows() {
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 100);
    bar.setPageStep(100);
    bar.resize(bar.sizeHint().width(), 200);
    QCOMPARE(bar.sizeHint().width(), 4);
    const QStyleOptionSlider option = scrollBarOption(bar);
    QStyle* style = bar.style();
    QVERIFY(style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, &bar).isEmpty());
    QVERIFY(style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, &bar).isEmpty());
    const QRect groove = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, &bar);
    QCOMPARE(groove, QRect(0, 2, 4, 196));
    const QRect thumb = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
    QCOMPARE(thumb, QRect(0, 2, 4, 98));
  }

  // With the same geometry as above, the thumb is 98 long in a 196 groove, leaving 98 pixels of
  // travel for 100 values. Dragging 49 pixels down therefore lands on 50.
  void scrollBarThumbDrags() {
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 100);
    bar.setPageStep(100);
    bar.resize(4, 200);
    bar.show();
    const QStyleOptionSlider option = scrollBarOption(bar);
    const QRect thumb = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
    const QPoint grab = thumb.center();
    sendMouse(&bar, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    sendMouse(&bar, QEvent::MouseMove, grab + QPoint(0, 49), Qt::LeftButton);
    sendMouse(&bar, QEvent::MouseButtonRelease, grab + QPoint(0, 49), Qt::NoButton);
    QCOMPARE(bar.value(), 50);
  }

  // On a 300-wide slider, the handle's centre travels from 20 to 280, keeping 20 clear at each end
  // for its halo. Halfway gives 20 + 260×0.5 = 150.
  void sliderHandleTravelsBetweenItsHalos_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("centre");
    QTest::addRow("minimum") << 0 << 20;
    QTest::addRow("middle") << 50 << 150;
    QTest::addRow("maximum") << 100 << 280;
  }
  void sliderHandleTravelsBetweenItsHalos() {
    QFETCH(int, value);
    QFETCH(int, centre);
    QSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setValue(value);
    slider.resize(300, slider.sizeHint().height());
    const QRect handle = sliderHandle(slider);
    QCOMPARE(handle.size(), QSize(20, 20));
    // One pixel of tolerance allows for rounding of the handle's position.
    QVERIFY(qAbs(QRectF(handle).center().x() - centre) <= 1);
    QVERIFY(slider.sizeHint().height() >= 40);
  }

  // A click on the track checks the switch. thumbProgress then animates to 1, which is why the
  // checks poll. A checked thumb shows a mark in a colour different from its own, and an unchecked
  // thumb at rest shows none.
  void switchTogglesAndDrawsItsMark() {
    KelvoSwitch toggle;
    toggle.resize(toggle.sizeHint());
    QVERIFY(toggle.isCheckable());
    QVERIFY(toggle.sizeHint().width() >= 52 && toggle.sizeHint().height() >= 32);
    toggle.show();
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.trackRect().center().toPoint());
    QVERIFY(toggle.isChecked());
    QTRY_COMPARE(toggle.thumbProgress(), 1.0);

    // Pixels near the thumb's centre that differ from the thumb's own colour: the check mark.
    auto markPixels = [&] {
      // Mirrors the switch's checked and hover state, so the look gives the thumb colour that was
      // actually painted.
      SelectionState state;
      state.checked = toggle.isChecked();
      state.hovered = toggle.underMouse();
      const QColor thumb = SwitchLook::of(AppTheme::instance().scheme(), state).thumb;
      const QImage image = toggle.grab().toImage();
      const QRectF track = toggle.trackRect();
      // The thumb's centre moves from height/2 to width−height/2, a distance of width−height. For
      // example, a 52×32 track would give 20.
      const double travel = track.width() - track.height();
      const QPointF centre(track.left() + track.height() / 2 + travel * toggle.thumbProgress(), track.center().y());
      int count = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          // Only pixels within 7 of the thumb's centre are counted, measured from each pixel's
          // centre.
          if (QLineF(centre, QPointF(x + 0.5, y + 0.5)).length() > 7) continue;
          const QColor pixel(image.pixel(x, y));
          // A pixel counts as mark when the summed per-channel difference from the thumb colour
          // exceeds 60.
          if (qAbs(pixel.red() - thumb.red()) + qAbs(pixel.green() - thumb.green()) + qAbs(pixel.blue() - thumb.blue()) > 60)
            ++count;
        }
      return count;
    };
    QVERIFY(markPixels() > 0);
    toggle.setChecked(false);
    QTRY_COMPARE(toggle.thumbProgress(), 0.0);
    QCOMPARE(markPixels(), 0);
  }

  // Paints a black shadow around a 60×40 shape and walks its alpha along row 50, through the
  // shape's vertical middle. reach is where the shadow ends, and it must lie between 8 and 30.
  void shadowFadesOutFromItsShape() {
    QImage image(120, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF shape(30, 30, 60, 40);
    const ShadowSpec shadow{QColor(0, 0, 0), 8, {}, 0};
    {
      QPainter painter(&image);
      KelvoShadow::paint(painter, shape, 0, shadow);
    }
    const int reach = KelvoShadow::reach(shadow);
    QVERIFY(reach > 8 && reach < 30);
    auto alphaAt = [&](int x) { return qAlpha(image.pixel(x, 50)); };
    QVERIFY(alphaAt(60) >= 250);                   // deep inside
    QVERIFY(qAbs(alphaAt(30) - 128) <= 24);        // half at the edge
    QVERIFY(alphaAt(30 - reach - 1) <= 2);         // nothing past its reach
    // Moving outward from the centre, past the edge and up to the reach, alpha never rises.
    for (int x = 60; x > 30 - reach; --x) QVERIFY(alphaAt(x - 1) <= alphaAt(x));
    // Offsets move it.
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      KelvoShadow::paint(painter, shape, 0, {QColor(0, 0, 0), 8, {10, 0}, 0});
    }
    // A 10-pixel horizontal offset moves the half-alpha edge from x=30 to x=40.
    QVERIFY(qAbs(alphaAt(40) - 128) <= 24);
  }

  // The installed style sets the tooltip wake-up delay to 300 ms.
  void toolTipsWaitThreeHundredMilliseconds() {
    QCOMPARE(qApp->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 300);
  }
};

// QTEST_MAIN creates a full QApplication, which the widgets need.
QTEST_MAIN(KelvoStyleTest)
#include "kelvo_style_test.moc"
