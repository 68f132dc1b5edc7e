#include "ui/kit/text_size_card.h"

#include "ui/kit/kelvo_folds.h"
#include "ui/kit/kelvo_panel.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/themed.h"

#include <QButtonGroup>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr auto kIcon = "format_size";
constexpr TextRole kChoiceRole = TextRole::bodyLarge;

// One size: the radio with its label, and the description under the label. A press anywhere
// on the row chooses it, as on the radio itself.
class ChoiceRow : public QWidget {
public:
  ChoiceRow(TextSize::Value value, QRadioButton* radio) : _radio(radio) {
    auto* description = new QLabel(TextSize::description(value));
    description->setWordWrap(true);
    Themed::text(description, TextRole::bodyMedium, &ColorScheme::onSurfaceVariant);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    column->addWidget(radio);
    auto* indented = new QHBoxLayout();
    // Under the label, not under the indicator.
    const int indent = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                       style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    indented->setContentsMargins(indent, 0, 0, 0);
    indented->addWidget(description);
    column->addLayout(indented);
  }

protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      _radio->click();
    }
  }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }

private:
  QRadioButton* _radio;
};

// The example's box: surface-container-highest with corners of radius 12.
class ExampleBox : public QWidget {
public:
  ExampleBox() {
    auto* caption = new QLabel(TextSizeCard::kExampleCaption);
    Themed::text(caption, TextRole::labelSmall, &ColorScheme::onSurfaceVariant);
    auto* example = new QLabel(TextSizeCard::kExample);
    example->setWordWrap(true);
    Themed::text(example, TextRole::bodyLarge);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    column->addWidget(caption);
    column->addWidget(example);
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
  connect(&TextSize::current(), &ChangeNotifier::changed, this, [this] {
    const TextSize::Value current = TextSize::current().value();
    setSummary(TextSize::label(current));
    if (QAbstractButton* chosen = _choices->button(current)) chosen->setChecked(true);
  });
  connect(_choices, &QButtonGroup::idClicked, this,
          [](int id) { TextSize::set(static_cast<TextSize::Value>(id)); });
}

QRadioButton* TextSizeCard::choice(TextSize::Value value) const {
  return static_cast<QRadioButton*>(_choices->button(value));
}

void TextSizeCard::buildBody() {
  auto* column = new QVBoxLayout(panel()->body());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  for (const TextSize::Value value : TextSize::kAll) {
    auto* radio = new QRadioButton(TextSize::label(value));
    _choices->addButton(radio, value);
    radio->setChecked(value == TextSize::current().value());
    // The label shows what this size would do: the system's scale times its factor, whatever
    // size is chosen now.
    Themed::follow(radio, [radio, value] {
      radio->setFont(Typography::font(kChoiceRole, TextSize::systemScale().value() * TextSize::factor(value)));
      const ColorScheme& scheme = AppTheme::instance().scheme();
      QPalette palette = radio->palette();
      palette.setColor(QPalette::WindowText, scheme.onSurface);
      palette.setColor(QPalette::ButtonText, scheme.onSurface);
      palette.setColor(QPalette::Highlight, scheme.primary);
      radio->setPalette(palette);
    });
    column->addWidget(new ChoiceRow(value, radio));
  }

  column->addSpacing(12);
  column->addWidget(new ExampleBox());
  column->addSpacing(12);
  auto* note = new QLabel(kNote);
  note->setWordWrap(true);
  Themed::text(note, TextRole::bodySmall, &ColorScheme::onSurfaceVariant);
  column->addWidget(note);
}
