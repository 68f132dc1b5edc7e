/*
 * Builds the text size settings card: a fold card whose summary is the current size's label, and
 * whose body holds one radio row per TextSize value, an example box and a note. The radios sit in
 * a button group whose ids are the TextSize values. followStoredChoice uses that group to keep the
 * summary and the checked radio in step with the stored size, and to store the user's clicks. Each
 * radio's font previews its own size, whatever size is chosen now.
 */
#include "ui/kit/text_size_card.h"

#include "ui/kit/kelvo_choice_row.h"
#include "ui/kit/kelvo_folds.h"
#include "ui/kit/kelvo_panel.h"
#include "ui/kit/stored_choice_card.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/themed.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr auto kIcon = "format_size";
constexpr TextRole kChoiceRole = TextRole::bodyLarge;

// The example's box: surface-container-highest with corners of radius 12.
class ExampleBox : public QWidget {
public:
  ExampleBox() {
    auto* caption = new QLabel(TextSizeCard::kExampleCaption);
    Themed::text(caption, TextRole::labelSmall, &ColorScheme::onSurfaceVariant);
    auto* example = new QLabel(TextSizeCard::kExample);
    // Wrapping lets a long example grow the box downward instead of widening it.
    example->setWordWrap(true);
    Themed::text(example, TextRole::bodyLarge);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    column->addWidget(caption);
    column->addWidget(example);
    // Repaints through the follow hook, so paintEvent picks up the current scheme's fill.
    Themed::follow(this, [this] { update(); });
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::instance().scheme().surfaceContainerHighest);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
  }
};
}  // namespace

TextSizeCard::TextSizeCard(QString foldKey, QWidget* parent)
    : TextSizeCard(KelvoFolds::instance(), std::move(foldKey), parent) {}

TextSizeCard::TextSizeCard(KelvoFolds& folds, QString foldKey, QWidget* parent)
    : KelvoFoldCard(folds, std::move(foldKey), QString::fromLatin1(kIcon), kTitle, new QWidget(),
                    TextSize::label(TextSize::current().value()), parent),
      _choices(new QButtonGroup(this)) {
  buildBody();
  // The radios exist before followStoredChoice connects, so each later change finds its radio by
  // id.
  followStoredChoice<TextSize>(this, _choices);
}

QRadioButton* TextSizeCard::choice(TextSize::Value value) const {
  // The cast holds because buildBody adds only QRadioButtons; a value with no radio gives nullptr.
  return static_cast<QRadioButton*>(_choices->button(value));
}

void TextSizeCard::buildBody() {
  auto* column = new QVBoxLayout(panel()->body());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  for (const TextSize::Value value : TextSize::kAll) {
    auto* radio = new QRadioButton(TextSize::label(value));
    // The value itself is the id, which followStoredChoice casts back to TextSize::Value when a
    // radio is clicked.
    _choices->addButton(radio, value);
    radio->setChecked(value == TextSize::current().value());
    // The label shows what this size would do: the system's scale times its factor, whatever
    // size is chosen now.
    Themed::follow(radio, [radio, value] {
      // The scale passed is the product: with a system scale of 1.0 and a factor of 1.25, this
      // radio's label gets a scale of 1.25.
      radio->setFont(Typography::font(kChoiceRole, TextSize::systemScale().value() * TextSize::factor(value)));
      KelvoChoiceRow::colour(radio);
    });
    column->addWidget(new KelvoChoiceRow(radio, TextSize::description(value)));
  }

  // 12 px of space above and below the example box.
  column->addSpacing(12);
  column->addWidget(new ExampleBox());
  column->addSpacing(12);
  auto* note = new QLabel(kNote);
  note->setWordWrap(true);
  Themed::text(note, TextRole::bodySmall, &ColorScheme::onSurfaceVariant);
  column->addWidget(note);
}
