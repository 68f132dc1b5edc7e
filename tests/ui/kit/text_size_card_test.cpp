/*
 * Tests TextSizeCard, a foldable settings card whose radio choices each preview, in their own
 * font, the size that choice would give. The description, example, caption and note are drawn at
 * the scale in use, which is the system scale times the factor of the current size. The summary
 * and the checked radio follow TextSize::current(), including changes made after the card was
 * built. Choosing a size stores it through the program-wide Preferences. init builds new
 * Preferences and KelvoFolds in a temporary folder and resets the global system scale and current
 * size, which cleanup resets again.
 */
#include "platform/preferences.h"
#include "support/await_task.h"
#include "ui/kit/kelvo_elided_label.h"
#include "ui/kit/kelvo_folds.h"
#include "ui/kit/kelvo_panel.h"
#include "ui/kit/tap_target.h"
#include "ui/kit/text_size_card.h"
#include "ui/theme/typography.h"

#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

// Lets TextSize::Value be a QTest data column.
Q_DECLARE_METATYPE(TextSize::Value)

namespace {
int pixelsAt(TextRole role, double scale) {
  // std::lround rounds halves away from zero, as the widget sizes are expected to.
  return static_cast<int>(std::lround(Typography::style(role).size * scale));
}

// Searches every descendant QLabel for exact text and returns null when none matches.
QLabel* labelWithText(QWidget* root, const QString& text) {
  for (QLabel* label : root->findChildren<QLabel*>()) {
    if (label->text() == text) return label;
  }
  return nullptr;
}
}  // namespace

class TextSizeCardTest : public QObject {
  Q_OBJECT
private slots:
  void init() {
    QVERIFY(_folder.isValid());
    _preferences = std::make_unique<Preferences>(_folder.filePath("preferences.json"));
    _folds = std::make_unique<KelvoFolds>(*_preferences);
    TextSize::systemScale().set(1.0);
    TextSize::current().set(TextSize::standard);
  }
  void cleanup() {
    TextSize::systemScale().set(1.0);
    TextSize::current().set(TextSize::standard);
    // KelvoFolds was built from *_preferences, so it goes first.
    _folds.reset();
    _preferences.reset();
  }

  // expectedScale is the system scale times the factor of the choice, whatever the current size
  // is: system 1.25 with Largest gives 2.125, and with Standard gives 1.25.
  void eachLabelShowsTheSizeItWouldGive_data() {
    QTest::addColumn<double>("systemScale");
    QTest::addColumn<TextSize::Value>("current");
    QTest::addColumn<bool>("setBeforeBuilding");
    QTest::addColumn<TextSize::Value>("choice");
    QTest::addColumn<double>("expectedScale");
    QTest::addRow("system 1.25, larger chosen: Largest") << 1.25 << TextSize::larger << true << TextSize::largest << 2.125;
    QTest::addRow("system 1.25, larger chosen: Standard") << 1.25 << TextSize::larger << true << TextSize::standard << 1.25;
    QTest::addRow("system 1.25, larger chosen later: Largest")
        << 1.25 << TextSize::larger << false << TextSize::largest << 2.125;
    QTest::addRow("system 1.25, larger chosen later: Standard")
        << 1.25 << TextSize::larger << false << TextSize::standard << 1.25;
    QTest::addRow("system 1.0, largest chosen: Large") << 1.0 << TextSize::largest << true << TextSize::large << 1.2;
    QTest::addRow("system 2.0, standard: Larger") << 2.0 << TextSize::standard << true << TextSize::larger << 2.9;
  }
  void eachLabelShowsTheSizeItWouldGive() {
    QFETCH(double, systemScale);
    QFETCH(TextSize::Value, current);
    QFETCH(bool, setBeforeBuilding);
    QFETCH(TextSize::Value, choice);
    QFETCH(double, expectedScale);
    if (setBeforeBuilding) {
      TextSize::systemScale().set(systemScale);
      TextSize::current().set(current);
    }
    TextSizeCard card(*_folds, "soundrecorder.settings.text_size");
    // The card must also pick up a scale and size that change after it is built.
    if (!setBeforeBuilding) {
      TextSize::systemScale().set(systemScale);
      TextSize::current().set(current);
    }
    QCOMPARE(card.choice(choice)->font().pixelSize(), pixelsAt(TextRole::bodyLarge, expectedScale));
    // Everything else is drawn at the scale in use.
    const double scale = systemScale * TextSize::factor(current);
    QCOMPARE(labelWithText(&card, TextSize::description(choice))->font().pixelSize(),
             pixelsAt(TextRole::bodyMedium, scale));
    QCOMPARE(labelWithText(&card, TextSizeCard::kExample)->font().pixelSize(), pixelsAt(TextRole::bodyLarge, scale));
    QCOMPARE(labelWithText(&card, TextSizeCard::kExampleCaption)->font().pixelSize(),
             pixelsAt(TextRole::labelSmall, scale));
    QCOMPARE(labelWithText(&card, TextSizeCard::kNote)->font().pixelSize(), pixelsAt(TextRole::bodySmall, scale));
    QCOMPARE(card.summary(), TextSize::label(current));
    QVERIFY(card.choice(current)->isChecked());
  }

  void theChoicesComeInOrderAboveTheExampleAndTheNote() {
    TextSizeCard card(*_folds, "soundrecorder.settings.text_size");
    card.resize(420, 900);
    card.show();
    // Folds start closed with new preferences, so a click on the header opens the card.
    QTest::mouseClick(card.panel()->header(), Qt::LeftButton);
    QVERIFY(card.isOpen());
    QVERIFY(card.panel()->body()->isVisibleTo(&card));
    auto top = [&](QWidget* widget) { return widget->mapTo(&card, QPoint(0, 0)).y(); };
    int previous = -1;
    // The kAll order must match the order on screen: each radio lies below the previous
    // description and above its own description.
    for (const TextSize::Value value : TextSize::kAll) {
      QRadioButton* radio = card.choice(value);
      QCOMPARE(radio->text(), TextSize::label(value));
      QLabel* description = labelWithText(&card, TextSize::description(value));
      QVERIFY(description);
      QVERIFY(top(radio) > previous);
      QVERIFY(top(description) > top(radio));
      previous = top(description);
    }
    QLabel* caption = labelWithText(&card, TextSizeCard::kExampleCaption);
    QLabel* example = labelWithText(&card, TextSizeCard::kExample);
    QLabel* note = labelWithText(&card, TextSizeCard::kNote);
    QVERIFY(caption && example && note);
    QVERIFY(top(caption) > previous);
    QVERIFY(top(example) > top(caption));
    QVERIFY(top(note) > top(example));
    QCOMPARE(card.panel()->title(), "Text size");
  }

  void choosingASizeSetsItAndTheSummaryFollows_data() {
    QTest::addColumn<TextSize::Value>("choice");
    QTest::addRow("large") << TextSize::large;
    QTest::addRow("larger") << TextSize::larger;
    QTest::addRow("largest") << TextSize::largest;
  }
  void choosingASizeSetsItAndTheSummaryFollows() {
    QFETCH(TextSize::Value, choice);
    TextSizeCard card(*_folds, "soundrecorder.settings.text_size");
    card.show();
    // init set Standard, so the summary starts there.
    QCOMPARE(card.summary(), "Standard");
    card.choice(choice)->click();
    QCOMPARE(TextSize::current().value(), choice);
    QCOMPARE(card.summary(), TextSize::label(choice));
    QCOMPARE(card.panel()->summaryLabel()->text(), TextSize::label(choice));
    QVERIFY(!card.choice(TextSize::standard)->isChecked());
    QVERIFY(card.choice(choice)->isChecked());
    // Stored, through the program's own preferences.
    QCOMPARE(Preferences::instance().stringValue(TextSize::kPreferenceKey), std::optional(TextSize::name(choice)));
  }

  void theOpenBodyStaysWholeWhenTheWidthChanges_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<TextSize::Value>("size");
    QTest::addRow("300 wide") << 300 << TextSize::standard;
    QTest::addRow("360 wide, Largest") << 360 << TextSize::largest;
  }
  void theOpenBodyStaysWholeWhenTheWidthChanges() {
    QFETCH(int, width);
    QFETCH(TextSize::Value, size);
    TextSize::current().set(size);
    // As the settings screen holds its cards.
    QScrollArea screen;
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    // Owned by content, which the scroll area owns.
    auto* card = new TextSizeCard(*_folds, "soundrecorder.settings.text_size");
    column->addWidget(card);
    column->addStretch(1);
    screen.setWidget(content);
    screen.setWidgetResizable(true);
    screen.resize(800, 600);
    screen.show();
    QTest::mouseClick(card->panel()->header(), Qt::LeftButton);
    QVERIFY(card->isOpen());
    // Lets the opening and its layout settle at width 800 before the width changes.
    QCoreApplication::processEvents();

    screen.resize(width, 600);
    QLabel* note = labelWithText(card, TextSizeCard::kNote);
    // The note is laid out whole at the new width, and the card is tall enough to show it.
    QTRY_COMPARE_WITH_TIMEOUT(note->height(), note->heightForWidth(note->width()), 10000);
    // The bottom of the note must stay at least 16 inside the card.
    QTRY_VERIFY_WITH_TIMEOUT(note->mapTo(card, QPoint(0, note->height())).y() <= card->height() - 16, 10000);
  }

  void aSizeSetElsewhereIsShown() {
    TextSizeCard card(*_folds, "soundrecorder.settings.text_size");
    // Set after the card is built, elsewhere than the card itself.
    TextSize::current().set(TextSize::largest);
    QVERIFY(card.choice(TextSize::largest)->isChecked());
    QCOMPARE(card.summary(), "Largest");
  }

private:
  QTemporaryDir _folder;
  std::unique_ptr<Preferences> _preferences;
  std::unique_ptr<KelvoFolds> _folds;
};

int runTextSizeCardTest(int argc, char** argv) {
  TextSizeCardTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "text_size_card_test.moc"
