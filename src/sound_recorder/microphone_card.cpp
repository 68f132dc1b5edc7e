/*
 * Shows the microphone choice as a folding Settings card with one tappable row per entry of
 * MicrophoneChoice. Each change of the choice rebuilds every row and sets the card's summary to
 * the chosen row's label. Tapping a row hands its id and bare name back to the choice, whose
 * change then redraws the card. Each row shows its label, an optional second line and a ChoiceMark
 * that paints a filled check or an empty circle.
 */
#include "sound_recorder/microphone_card.h"

#include "ui/kit/kelvo_folds.h"
#include "ui/kit/kelvo_panel.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/theme/themed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kMarkSize = 24;
constexpr QMargins kRowPadding{8, 8, 8, 8};

// The check in a circle, or the empty circle.
class ChoiceMark : public QWidget {
public:
  explicit ChoiceMark(bool chosen) : _chosen(chosen) {
    setFixedSize(kMarkSize, kMarkSize);
    // Clicks pass through the mark to the row beneath, so tapping the mark chooses the row.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const ColorScheme& scheme = AppTheme::instance().scheme();
    Icons::paint(painter, QRectF(rect()),
                 _chosen ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                 _chosen ? scheme.primary : scheme.onSurfaceVariant, kMarkSize);
  }

private:
  bool _chosen;
};
}  // namespace

MicrophoneChoiceRow::MicrophoneChoiceRow(const MicrophoneRow& row, QWidget* parent)
    : KelvoTapTarget(parent), _row(row) {
  setInkRadius(12);
  setAccessibleName(row.label);
  setAccessibleDescription(row.line);
  auto* label = new QLabel(row.label);
  label->setWordWrap(true);
  Themed::text(label, TextRole::bodyLarge);
  auto* words = new QVBoxLayout();
  words->setContentsMargins(0, 0, 0, 0);
  words->setSpacing(0);
  words->addWidget(label);
  // A row with an empty line shows only its label.
  if (!row.line.isEmpty()) {
    auto* line = new QLabel(row.line);
    line->setWordWrap(true);
    Themed::text(line, TextRole::bodySmall, &ColorScheme::onSurfaceVariant);
    words->addWidget(line);
  }
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(kRowPadding);
  layout->setSpacing(12);
  layout->addLayout(words, 1);
  layout->addWidget(new ChoiceMark(row.chosen), 0, Qt::AlignVCenter);
}

void MicrophoneChoiceRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Only the tap ink is painted here; the labels and the mark paint themselves.
  paintInk(painter);
}

MicrophoneCard::MicrophoneCard(QWidget* parent)
    : MicrophoneCard(MicrophoneChoice::instance(), KelvoFolds::instance(), parent) {}

MicrophoneCard::MicrophoneCard(MicrophoneChoice& choice, KelvoFolds& folds, QWidget* parent)
    : KelvoFoldCard(folds, kFoldKey, QStringLiteral("mic"), kTitle, new QWidget(), QString(), parent),
      _choice(choice), _list(new QVBoxLayout()) {
  auto* column = new QVBoxLayout(panel()->body());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* about = new QLabel(QStringLiteral("Where new recordings and the transcriber's test take their sound from."));
  about->setWordWrap(true);
  Themed::text(about, TextRole::bodySmall, &ColorScheme::onSurfaceVariant);
  column->addWidget(about);
  column->addSpacing(8);
  _list->setContentsMargins(0, 0, 0, 0);
  _list->setSpacing(0);
  column->addLayout(_list);
  connect(&_choice, &ChangeNotifier::changed, this, &MicrophoneCard::_redraw);
  _redraw();
}

void MicrophoneCard::_redraw() {
  const QList<MicrophoneRow> rows = _choice.rows();
  for (const MicrophoneRow& row : rows) {
    // With no row chosen the summary keeps its old text; with several, the last one wins.
    if (row.chosen) setSummary(row.label);
  }
  // Rows are made anew: devices come and go, and the list is short.
  const bool hadFocus = std::any_of(_rows.cbegin(), _rows.cend(), [](QWidget* row) { return row->hasFocus(); });
  // Later: a tapped row may be the one asking.
  for (MicrophoneChoiceRow* old : std::as_const(_rows)) {
    _list->removeWidget(old);
    // Hiding at once takes the old row off the screen before its deferred deletion.
    old->hide();
    old->deleteLater();
  }
  _rows.clear();
  for (const MicrophoneRow& row : rows) {
    auto* made = new MicrophoneChoiceRow(row);
    _list->addWidget(made);
    _rows.append(made);
    // The row is captured by value, so the handler keeps its own copy after the list is rebuilt.
    connect(made, &KelvoTapTarget::tapped, this, [this, row] {
      // A label that ends in kNotConnected loses that suffix, so the choice is stored under the
      // device's bare name.
      const QString name = row.label.endsWith(MicrophoneChoice::kNotConnected)
                               ? row.label.chopped(MicrophoneChoice::kNotConnected.size())
                               : row.label;
      _choice.choose({row.id, name});
    });
    // Focus goes only to the chosen row, and only if one of the old rows had it.
    if (hadFocus && row.chosen) made->setFocus(Qt::OtherFocusReason);
  }
}
