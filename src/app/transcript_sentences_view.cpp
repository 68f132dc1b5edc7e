/*
 * Shows an open transcript as one row per sentence in a vertical layout. setSentences rebuilds
 * every row from scratch: a SentenceTarget for a timed sentence, whose tap emits playFromRequested
 * with its start, or plain padded text for an untimed one. markHeard moves the mark between
 * targets by index, which relies on _rows and _sentences matching index for index.
 */
#include "app/transcript_sentences_view.h"

#include "ui/kit/keep_in_view.h"
#include "ui/kit/kelvo_clamped_text.h"
#include "ui/kit/tap_target.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/themed.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr double kSentenceRadius = 6;
constexpr int kSentencePadding = 4;

// A timed sentence: a target that paints the mark behind its words while it is heard.
class SentenceTarget : public KelvoTapTarget {
public:
  // The padding matches the untimed rows, so the words of both kinds line up.
  explicit SentenceTarget(const QString& text) {
    setHoverHighlight(true);
    setInkRadius(kSentenceRadius);
    setAccessibleName(text);
    setToolTip(QStringLiteral("Play from here"));
    auto* words = new KelvoClampedText(0);
    words->setText(text);
    Themed::text(words, TextRole::bodyMedium, &ColorScheme::onSurface);
    auto* row = new QVBoxLayout(this);
    row->setContentsMargins(kSentencePadding, 1, kSentencePadding, 1);
    row->addWidget(words);
  }

  void setMarked(bool marked) {
    if (marked == _marked) return;
    _marked = marked;
    // The "heard" property follows _marked; update repaints the background.
    setProperty("heard", marked);
    update();
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    // The mark is painted before the base paint, so the hover ink and the words lie on top of it.
    if (_marked) {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(AppTheme::instance().scheme().primaryContainer);
      painter.drawRoundedRect(QRectF(rect()), kSentenceRadius, kSentenceRadius);
    }
    KelvoTapTarget::paintEvent(event);
  }

private:
  bool _marked = false;
};
}  // namespace

TranscriptSentencesView::TranscriptSentencesView(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
}

void TranscriptSentencesView::setSentences(const QList<TranscriptSentence>& sentences) {
  // An equal list keeps both the rows and the mark.
  if (sentences == _sentences) return;
  _sentences = sentences;
  // The old index would point at a row that is about to be deleted.
  _heard.reset();
  // Deleting the widgets also takes them out of the layout.
  qDeleteAll(_rows);
  _rows.clear();
  for (const TranscriptSentence& sentence : _sentences) {
    QWidget* row = nullptr;
    if (sentence.timed()) {
      auto* target = new SentenceTarget(sentence.text);
      connect(target, &KelvoTapTarget::tapped, this,
              [this, start = sentence.start] { emit playFromRequested(start); });
      row = target;
    } else {
      // Untimed words line up with the targets' words, in a quieter colour.
      auto* words = new KelvoClampedText(0);
      words->setText(sentence.text);
      Themed::text(words, TextRole::bodyMedium, &ColorScheme::onSurfaceVariant);
      row = new QWidget;
      auto* inside = new QVBoxLayout(row);
      inside->setContentsMargins(kSentencePadding, 1, kSentencePadding, 1);
      inside->addWidget(words);
    }
    layout()->addWidget(row);
    _rows.append(row);
  }
}

void TranscriptSentencesView::markHeard(std::optional<qsizetype> index) {
  if (index == _heard) return;
  if (_heard) {
    // value() gives nullptr past the end, and the cast gives nullptr for an untimed row, so such
    // an index marks nothing; _heard still stores it.
    if (auto* was = dynamic_cast<SentenceTarget*>(_rows.value(*_heard))) was->setMarked(false);
  }
  _heard = index;
  if (!index) return;
  if (auto* now = dynamic_cast<SentenceTarget*>(_rows.value(*index))) {
    now->setMarked(true);
    keepInView(now);
  }
}
