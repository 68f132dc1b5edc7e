/*
 * Builds the transcript part of a card as one column. The constructor creates every piece once:
 * status line, failure line, progress bar, Transcribe and Copy buttons, the text row, and the Edit
 * and Share row. Each setter stores its value and calls redraw, which works out each piece's
 * visibility and text from _words.shows(), _open, _canShare and the sentences. Button presses only
 * leave as signals.
 */
#include "app/transcript_section.h"

#include "app/transcript_sentences_view.h"

#include "ui/kit/kelvo_clamped_text.h"
#include "ui/kit/kelvo_progress_bar.h"
#include "ui/kit/kelvo_symbol.h"
#include "ui/kit/tap_target.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/theme/style/kelvo_style.h"
#include "ui/theme/themed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Lines the text shows while closed; redraw sets 0 when open.
constexpr int kShortLines = 4;
constexpr double kSymbolSize = 18;

// A flat text button whose icon is built through Themed::follow, coloured by the ColorScheme
// member that colour points at (primary by default).
QPushButton* textButton(const QString& icon, const QString& label, ColorRole colour = &ColorScheme::primary) {
  auto* button = new QPushButton(label);
  KelvoStyle::setButtonKind(button, ButtonKind::text);
  button->setIconSize(QSize(kSymbolSize, kSymbolSize));
  button->setAccessibleName(label);
  button->setCursor(Qt::PointingHandCursor);
  Themed::follow(button,
                 [button, icon, colour] { button->setIcon(Icons::icon(icon, AppTheme::instance().scheme().*colour)); });
  return button;
}
}  // namespace

TranscriptSection::TranscriptSection(QWidget* parent) : QWidget(parent) {
  _status = new QLabel;
  _status->setWordWrap(true);
  Themed::text(_status, TextRole::bodySmall, &ColorScheme::onSurfaceVariant);
  _failure = new QLabel(QStringLiteral("The transcriber could not write this one down."));
  _failure->setWordWrap(true);
  Themed::text(_failure, TextRole::bodySmall, &ColorScheme::error);
  _bar = new KelvoProgressBar;
  _transcribe = textButton(QStringLiteral("transcribe"), QStringLiteral("Transcribe"));
  // The section opens before the signal goes out, so listeners already find it open.
  connect(_transcribe, &QPushButton::clicked, this, [this] {
    // Open, so that the words show in full once they are written.
    setOpen(true);
    emit transcribeRequested();
  });

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(_status);
  column->addWidget(_failure);
  column->addWidget(_bar);
  column->addWidget(_transcribe, 0, Qt::AlignLeft);
  _copy = textButton(QStringLiteral("copy_all"), QStringLiteral("Copy all the text"));
  connect(_copy, &QPushButton::clicked, this, &TranscriptSection::copyRequested);
  column->addWidget(_copy, 0, Qt::AlignLeft);
  // makeTextRow and makeWordActions set the member pointers that redraw reads, so they must run
  // before the first redraw.
  column->addWidget(makeTextRow());
  column->addWidget(makeWordActions());
  // Gives the starting state from the default _words.
  redraw();
}

QWidget* TranscriptSection::makeWordActions() {
  _wordActions = new QWidget;
  _edit = textButton(QStringLiteral("edit"), QStringLiteral("Edit"));
  connect(_edit, &QPushButton::clicked, this, &TranscriptSection::editRequested);
  _share = textButton(QStringLiteral("share"), QStringLiteral("Share"));
  connect(_share, &QPushButton::clicked, this, &TranscriptSection::shareRequested);
  auto* row = new QHBoxLayout(_wordActions);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  // The stretch pushes Edit and Share to the right edge.
  row->addStretch(1);
  row->addWidget(_edit);
  row->addWidget(_share);
  return _wordActions;
}

QWidget* TranscriptSection::makeTextRow() {
  _textRow = new KelvoTapTarget;
  _textRow->setAccessibleName(QStringLiteral("Transcript"));
  _textRow->setHoverHighlight(true);
  _textRow->setInkRadius(8);
  auto* symbol = new KelvoSymbol(QStringLiteral("transcribe"), kSymbolSize, QColor());
  Themed::follow(symbol, [symbol] { symbol->setColour(AppTheme::instance().scheme().primary); });
  _text = new KelvoClampedText(kShortLines);
  Themed::text(_text, TextRole::bodyMedium, &ColorScheme::onSurface);
  _expand = new KelvoSymbol(QStringLiteral("expand_more"), kSymbolSize + 6, QColor());
  // The lambda reads _expand through this when it runs.
  Themed::follow(_expand, [this] { _expand->setColour(AppTheme::instance().scheme().onSurfaceVariant); });
  auto* row = new QHBoxLayout(_textRow);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(4);
  row->addWidget(symbol, 0, Qt::AlignTop);
  row->addWidget(_text, 1);
  // The sentences view and the plain text share the row; redraw keeps exactly one of them visible.
  _sentences = new TranscriptSentencesView;
  connect(_sentences, &TranscriptSentencesView::playFromRequested, this, &TranscriptSection::playFromRequested);
  row->addWidget(_sentences, 1);
  row->addWidget(_expand, 0, Qt::AlignBottom);
  // A tap anywhere on the row toggles between four lines and all of them.
  connect(_textRow, &KelvoTapTarget::tapped, this, [this] { setOpen(!_open); });
  return _textRow;
}

void TranscriptSection::setWords(const RecordingWords& words) {
  // Unchanged values skip the redraw, here and in the next two setters.
  if (words == _words) return;
  _words = words;
  redraw();
}

void TranscriptSection::setOpen(bool open) {
  if (open == _open) return;
  _open = open;
  redraw();
}

void TranscriptSection::setCanShare(bool canShare) {
  if (canShare == _canShare) return;
  _canShare = canShare;
  redraw();
}

void TranscriptSection::setSentences(const QList<TranscriptSentence>& sentences) {
  // Always redraws: whether any sentence is timed decides between sentences and plain text.
  _sentences->setSentences(sentences);
  redraw();
}

void TranscriptSection::redraw() {
  const RecordingWords::Shows shows = _words.shows();
  // The status text is set only in the writing and waiting states, so a hidden label may keep an
  // old line.
  _status->setVisible(shows == RecordingWords::Shows::writing || shows == RecordingWords::Shows::waiting);
  if (shows == RecordingWords::Shows::writing) _status->setText(_words.writingLine());
  if (shows == RecordingWords::Shows::waiting) _status->setText(QStringLiteral("Waiting to be transcribed…"));
  _failure->setVisible(shows == RecordingWords::Shows::missing && _words.failed);
  _failure->setText(_words.failureLine());

  _bar->setVisible(shows == RecordingWords::Shows::writing);
  _bar->setValue(_words.barValue());
  _transcribe->setVisible(shows == RecordingWords::Shows::missing);

  const bool hasText = shows == RecordingWords::Shows::text;
  // _words.text is read only when hasText holds, because the || stops first.
  const bool blank = !hasText || _words.text->trimmed().isEmpty();
  _textRow->setVisible(hasText);
  _copy->setVisible(hasText && !blank);
  _wordActions->setVisible(hasText && _open);
  // Share lies inside _wordActions, so it also needs that row shown, which requires text and an
  // open section.
  _share->setVisible(!blank && _canShare);
  // Sentences replace the text only when open, not blank, and at least one sentence has times; a
  // list of untimed sentences shows as plain text.
  const bool asSentences = hasText && !blank && _open &&
                           std::any_of(_sentences->sentences().cbegin(), _sentences->sentences().cend(),
                                       [](const TranscriptSentence& sentence) { return sentence.timed(); });
  _sentences->setVisible(asSentences);
  _text->setVisible(!asSentences);
  if (hasText) {
    // A blank transcript still shows a row, with this placeholder.
    _text->setText(blank ? QStringLiteral("(nothing it could make out)") : *_words.text);
    _text->setMaxLines(_open ? 0 : kShortLines);
    _expand->setIcon(_open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
    _textRow->setExpandedState(_open);
  }
}
