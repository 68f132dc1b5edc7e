/*
 * Builds one recording's card from a name box, a details line, a search-excerpt line, edit and
 * More buttons, an inline player and a transcript section, and hands its actions to the callbacks
 * in RecordingCardActions. Asynchronous actions run as detached coroutines through _run, and those
 * that touch the card after a wait check a QPointer first, so a card destroyed meanwhile does
 * nothing more. The transcript's timed words are read again whenever its text changes or a
 * timedWords callback first arrives, and the player's position then marks the sentence being
 * heard. Keys, the context menu and the More button all lead into the one menu coroutine, guarded
 * so that only one menu is open at a time.
 */
#include "app/recording_card.h"

#include "app/recording_card_rules.h"
#include "app/recording_name_box.h"
#include "app/transcript_section.h"
#include "app/transcript_sentences_view.h"
#include "base/detached.h"
#include "base/recording_names.h"
#include "base/on_worker.h"
#include "media/inline_audio.h"
#include "media/subtitles.h"
#include "media/transcript_sentences.h"
#include "platform/clipboard.h"
#include "ui/dialogs/kelvo_confirm.h"
#include "ui/dialogs/kelvo_text_dialog.h"
#include "ui/kit/kelvo_bevel.h"
#include "ui/kit/file_drag.h"
#include "ui/kit/kelvo_icon_circle.h"
#include "ui/kit/shortcut_tip.h"
#include "ui/menu/kelvo_menu.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/kelvo_tint.h"
#include "ui/theme/kelvo_tokens.h"
#include "ui/theme/themed.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

namespace {
// Size handed to both icon circles.
constexpr double kButton = 40;
constexpr int kGap = 4;
constexpr double kFocusRingWidth = 2;
// Opens the "More" menu from the keyboard, as the Menu key does.
const QKeySequence kMenuKeys(Qt::SHIFT | Qt::Key_F10);

// The outline that shows which card the keyboard is on. It lies over the card and lets
// every press through.
class FocusRing : public QWidget {
public:
  explicit FocusRing(QWidget* parent) : QWidget(parent) {
    // Presses pass through to the card beneath, so the overlay never swallows clicks or drags; it
    // stays hidden until focusInEvent shows it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppTheme::instance().scheme().primary, kFocusRingWidth));
    // Inset by half the pen width, 1 for a width of 2, so the whole stroke falls inside the widget
    // instead of being clipped at its edges.
    const double inset = kFocusRingWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kelvo_tokens::kCardRadius,
                            kelvo_tokens::kCardRadius);
  }
};

// Mouse focus and window activation leave the ring hidden. OtherFocusReason counts as keyboard
// focus, and setPath restores focus with it, so the ring shows after a player swap that took focus
// away.
bool byKeyboard(Qt::FocusReason reason) {
  return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason ||
         reason == Qt::OtherFocusReason;
}
}  // namespace

// Creates a fresh body widget and delegates, so that the private constructor lays out into the
// body that KelvoCard was given.
RecordingCard::RecordingCard(QString path, QString name, InlinePlayer::AudioPath audioPath, NowPlaying& nowPlaying,
                             QWidget* parent)
    : RecordingCard(std::move(path), std::move(name), std::move(audioPath), nowPlaying, new QWidget, parent) {}

RecordingCard::RecordingCard(QString path, QString name, InlinePlayer::AudioPath audioPath, NowPlaying& nowPlaying,
                             QWidget* body, QWidget* parent)
    : KelvoCard(body, parent), _path(std::move(path)), _name(std::move(name)), _nowPlaying(nowPlaying) {
  surface()->setTappable(false);
  // StrongFocus lets both Tab and a click give the card the focus, which keyPressEvent needs for
  // its shortcuts.
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(_name);

  _nameBox = new RecordingNameBox;
  _nameBox->setText(_name);
  // Clicking the name starts a rename.
  connect(_nameBox, &KelvoTapTarget::tapped, this, [this] { _run(_rename()); });
  _details = new QLabel;
  _details->setWordWrap(true);
  Themed::text(_details, TextRole::bodySmall, &ColorScheme::onSurfaceVariant);
  _found = new QLabel;
  _found->setWordWrap(true);
  _found->setTextFormat(Qt::RichText);
  _found->hide();
  Themed::text(_found, TextRole::bodyMedium, &ColorScheme::onSurfaceVariant);
  // On a theme change the excerpt is rebuilt, because setFound bakes the current scheme's colours
  // into its HTML.
  Themed::follow(_found, [this] { setFound(_foundExcerpt); });
  _editButton = new KelvoIconCircle(QStringLiteral("edit"), KelvoColors::kBlue, kButton, [this] {
    if (_actions.onEdit) _actions.onEdit();
  });
  _editButton->setToolTip(QStringLiteral("Edit"));
  _editButton->setAccessibleName(QStringLiteral("Edit"));
  _moreButton =
      new KelvoIconCircle(QStringLiteral("more_vert"), KelvoColors::kGrey, kButton, [this] { _run(_more()); });
  _moreButton->setToolTip(withShortcut(QStringLiteral("More"), kMenuKeys));
  _moreButton->setAccessibleName(QStringLiteral("More"));

  auto* heading = new QVBoxLayout;
  heading->setSpacing(kGap);
  heading->addWidget(_nameBox, 0, Qt::AlignLeft);
  heading->addWidget(_details);
  heading->addWidget(_found);
  auto* top = new QHBoxLayout;
  top->setSpacing(0);
  top->addLayout(heading, 1);
  top->addWidget(_editButton, 0, Qt::AlignTop);
  top->addSpacing(kGap);
  top->addWidget(_moreButton, 0, Qt::AlignTop);

  _audio = new InlineAudio(_path, _name, std::move(audioPath), nowPlaying);
  _transcript = new TranscriptSection;
  connect(_transcript, &TranscriptSection::transcribeRequested, this, &RecordingCard::_transcribe);
  // Each transcript request reads the text at the moment it fires; a transcript with no text
  // passes an empty string.
  connect(_transcript, &TranscriptSection::copyRequested, this,
          [this] { _run(_copyAll(_transcript->words().text.value_or(QString()))); });
  connect(_transcript, &TranscriptSection::editRequested, this,
          [this] { _run(_editWords(_transcript->words().text.value_or(QString()))); });
  connect(_transcript, &TranscriptSection::shareRequested, this,
          [this] { _run(_shareWords(_transcript->words().text.value_or(QString()))); });
  // Sentence starts arrive in microseconds and are truncated to milliseconds for the player, so
  // 1,234,567 µs becomes 1,234 ms.
  connect(_transcript, &TranscriptSection::playFromRequested, this, [this](std::chrono::microseconds start) {
    startDetached(_audio->player().playFrom(std::chrono::duration_cast<std::chrono::milliseconds>(start)),
                  QStringLiteral("play from a sentence"));
  });

  // The layout is installed on body, the widget KelvoCard received in the initialiser list.
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(0);
  column->addLayout(top);
  column->addSpacing(kGap);
  column->addWidget(_audio);
  column->addSpacing(kGap);
  column->addWidget(_transcript);

  _followPlayer();
  // focusInEvent raises the ring each time, so it stays above children added later.
  _focusRing = new FocusRing(this);
  // Dragged onto a folder, a mail or a chat, the card is its recording's file.
  new FileDragSource(this, [this] { return _path; });
  // At construction every action is empty, so the edit button and transcript sharing stay hidden
  // until setActions supplies callbacks.
  _showFlows();
}

// The stored _name also feeds later rename, delete, share and export prompts; the player keeps the
// name it was built with until setPath makes a new one.
void RecordingCard::setContent(const QString& name, const QString& details) {
  _name = name;
  _nameBox->setText(name);
  setAccessibleName(name);
  _details->setText(details);
}

// The excerpt is kept so the theme hook can redraw it. An empty excerpt hides the line and leaves
// its old text in the label.
void RecordingCard::setFound(const SearchExcerpt& found) {
  _foundExcerpt = found;
  _found->setVisible(!found.isEmpty());
  if (found.isEmpty()) return;
  const ColorScheme& scheme = AppTheme::instance().scheme();
  // Found words are wrapped in a bold span coloured with the scheme's primary-container pair.
  const QString open = QStringLiteral("<span style=\"font-weight:700; color:%1; background-color:%2\">")
                           .arg(scheme.onPrimaryContainer.name(), scheme.primaryContainer.name());
  _found->setText(found.html(open, QStringLiteral("</span>")));
}

// The same path changes nothing, so the player and its playback survive. Otherwise a fresh
// InlineAudio takes the old one's slot in the layout, the player connection is remade, and the
// focus returns to the card if it was inside the old player.
void RecordingCard::setPath(QString path, InlinePlayer::AudioPath audioPath) {
  if (path == _path) return;
  _path = std::move(path);
  auto* audio = new InlineAudio(_path, _name, std::move(audioPath), _nowPlaying);
  // Checked before deletion, because once _audio is gone the focus widget can no longer be traced
  // to it.
  const bool hadFocus = _audio->isAncestorOf(QApplication::focusWidget());
  // replaceWidget returns the layout item that held the old widget; that item is deleted here and
  // the widget itself on the next line.
  delete _audio->parentWidget()->layout()->replaceWidget(_audio, audio);
  delete _audio;
  _audio = audio;
  _followPlayer();
  if (hadFocus) setFocus(Qt::OtherFocusReason);
}

// Only one connection lives at a time: the old player's is dropped before the new one is made.
// Each change marks the sentence at the player's position, or clears the mark when player.mine()
// is false.
void RecordingCard::_followPlayer() {
  disconnect(_playerChanges);
  _playerChanges = connect(&_audio->player(), &ChangeNotifier::changed, this, [this] {
    const InlinePlayer& player = _audio->player();
    const QList<TranscriptSentence>& sentences = _transcript->sentencesView()->sentences();
    _transcript->sentencesView()->markHeard(
        player.mine() ? TranscriptSentences::heardAt(sentences, player.position()) : std::nullopt);
  });
}

QString RecordingCard::details() const { return _details->text(); }

const RecordingWords& RecordingCard::words() const { return _transcript->words(); }

void RecordingCard::setWords(const RecordingWords& words) {
  // Compared before the transcript takes the new words, since afterwards both sides would match.
  // Times are read again only when the text itself changed, not for changes in other fields.
  const bool newText = words.text != _transcript->words().text;
  _transcript->setWords(words);
  if (newText) _run(_loadTimes());
}

void RecordingCard::setActions(RecordingCardActions actions) {
  // Times load here only when timedWords first becomes available; later calls keep the times
  // already read.
  const bool firstTimes = !_actions.timedWords && actions.timedWords;
  _actions = std::move(actions);
  _showFlows();
  if (firstTimes) _run(_loadTimes());
}

// Clears the old times and sentences first, so stale timings never mark the new text. The text is
// captured before the wait. If the card is gone or the words changed meanwhile, the result is
// dropped, because the newer setWords has started its own read.
QCoro::Task<void> RecordingCard::_loadTimes() {
  QPointer<RecordingCard> self(this);
  const std::optional<QString> text = words().text;
  _times.reset();
  _transcript->setSentences({});
  // With no text or no timedWords callback the card stays without times, so the menu offers no
  // subtitles.
  if (!text || !_actions.timedWords) co_return;
  std::optional<QList<TimedWords>> times = co_await _actions.timedWords();
  // Words that changed meanwhile wait for their own read.
  if (!self || words().text != text) co_return;
  _times = std::move(times);
  // A nullopt result, meaning times that don't fit the text, leaves the sentence view empty.
  if (_times) _transcript->setSentences(TranscriptSentences::of(*_times));
}

void RecordingCard::_showFlows() {
  _editButton->setVisible(static_cast<bool>(_actions.onEdit));
  _transcript->setCanShare(static_cast<bool>(_actions.shareOutside));
}

void RecordingCard::_run(QCoro::Task<void> task) { startDetached(std::move(task), QStringLiteral("recording card")); }

void RecordingCard::_say(const QString& text) const {
  if (_actions.say) _actions.say(text);
}

QCoro::Task<void> RecordingCard::_more(std::optional<QPoint> at) {
  // A second request while the menu is up is ignored, such as Shift+F10 followed by a context-menu
  // event for the same key.
  if (_menuOpen) co_return;
  QPointer<RecordingCard> self(this);
  // Fields follow RecordingCardFlows in order. shareWords follows shareOutside, exportWords
  // follows saveFile, and timed holds only once times are read and Subtitles::hasTimes accepts
  // them.
  const RecordingCardFlows flows{static_cast<bool>(_actions.onEdit),
                                 static_cast<bool>(_actions.onSave),
                                 static_cast<bool>(_actions.onSaveSmaller),
                                 static_cast<bool>(_actions.onShare),
                                 static_cast<bool>(_actions.shareOutside),
                                 static_cast<bool>(_actions.saveFile),
                                 _times && Subtitles::hasTimes(*_times)};
  QList<KelvoMenuEntry> entries;
  for (const RecordingMenuRow& row : RecordingCardRules::menuRows(words(), flows)) {
    // An invalid accent falls back to the scheme's primary colour.
    const QColor accent = row.accent.isValid() ? row.accent : AppTheme::instance().scheme().primary;
    entries.append({row.icon, accent, row.label, row.value, row.destructive, row.enabled});
  }
  _menuOpen = true;
  // Awaited as a named future: g++ 12 loses a conditional expression's result across the wait.
  const QFuture<QVariant> menu =
      at ? showKelvoMenuAt(this, *at, std::move(entries)) : showKelvoMenu(_moreButton, std::move(entries));
  const QVariant chosen = co_await menu;
  // If the card was destroyed while the menu was open, nothing more is touched.
  if (!self) co_return;
  // Cleared before acting on the choice, so the menu can open again while a dialog chosen from it
  // is still awaited.
  _menuOpen = false;
  // An invalid QVariant means the menu was dismissed without a choice.
  if (!chosen.isValid()) co_return;
  const QString value = chosen.toString();
  // Read after the menu closes, so a copy includes words that arrived while it was open.
  const QString text = words().text.value_or(QString());
  if (value == QLatin1String("transcribe")) _transcribe();
  if (value == QLatin1String("copy")) co_await _copyAll(text);
  // Named: g++ 12 destroys a temporary built inside co_await twice.
  const QString exportKind = value.mid(7);
  if (value.startsWith(QLatin1String("export-"))) co_await _exportWords(exportKind);
  if (value == QLatin1String("edit") && _actions.onEdit) _actions.onEdit();
  if (value == QLatin1String("rename")) co_await _rename();
  if (value == QLatin1String("save") && _actions.onSave) _actions.onSave();
  if (value == QLatin1String("smaller") && _actions.onSaveSmaller) _actions.onSaveSmaller();
  if (value == QLatin1String("share") && _actions.onShare) _actions.onShare();
  if (value == QLatin1String("delete")) co_await _delete();
}

// The current name is captured before the dialog. RecordingNames::renameTo decides from the typed
// text and that name whether there is a new name at all; when there is none, onRename is not
// called.
QCoro::Task<void> RecordingCard::_rename() {
  QPointer<RecordingCard> self(this);
  const QString current = _name;
  const std::optional<QString> typed =
      co_await askText(this, current, KelvoTextKind::plain, QStringLiteral("Rename"), QStringLiteral("Rename"));
  if (!self || !typed) co_return;
  const std::optional<QString> name = RecordingNames::renameTo(*typed, current);
  if (!name || !_actions.onRename) co_return;
  co_await _actions.onRename(*name);
}

// Confirms with the page's deleteWarning and a danger-toned button labelled against "Keep". Only a
// confirmed dialog on a card that still exists reaches onDelete.
QCoro::Task<void> RecordingCard::_delete() {
  QPointer<RecordingCard> self(this);
  KelvoConfirmOptions options;
  options.words = _actions.deleteWarning;
  options.cancelLabel = QStringLiteral("Keep");
  options.tone = ButtonTone::danger;
  const bool confirmed = co_await kelvoConfirm(this, QStringLiteral("Delete"),
                                               QStringLiteral("Delete ") + _name + QLatin1Char('?'), options);
  if (!self || !confirmed || !_actions.onDelete) co_return;
  co_await _actions.onDelete();
}

void RecordingCard::_transcribe() {
  // Open, so that the words show in full once they are written.
  _transcript->setOpen(true);
  if (_actions.onTranscribe) _actions.onTranscribe();
}

// A clipboard failure arrives as an exception and is said with its message. Success says the word
// count, for example "Copied the whole transcription: 1,234 words".
QCoro::Task<void> RecordingCard::_copyAll(QString text) {
  QPointer<RecordingCard> self(this);
  std::optional<QString> failure;
  try {
    co_await Clipboard::putText(text);
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  // Nothing is said when the card disappeared during the copy.
  if (!self) co_return;
  _say(failure ? QStringLiteral("Could not copy it: ") + *failure : RecordingCardRules::copiedMessage(text));
}

// A multiline editor that accepts an empty answer, so a transcript can be cleared entirely.
QCoro::Task<void> RecordingCard::_editWords(QString text) {
  QPointer<RecordingCard> self(this);
  AskTextOptions options;
  options.allowEmpty = true;
  options.icon = QStringLiteral("edit");
  options.multiline = true;
  options.selectTo = 0;
  const std::optional<QString> answer = co_await askText(this, text, KelvoTextKind::message, QStringLiteral("Save"),
                                                         QStringLiteral("Edit transcript"), options);
  // The answer comes trimmed: words that differ only in spaces at their ends are the same.
  if (!self || !answer || answer->trimmed() == text.trimmed() || !_actions.onSaveWords) co_return;
  co_await _actions.onSaveWords(answer->trimmed());
  // The confirmation is said only if the card survived the save.
  if (self) _say(QStringLiteral("Transcript saved."));
}

// Sent as UTF-8 plain text named after the recording, so "Interview" becomes "Interview.txt".
QCoro::Task<void> RecordingCard::_shareWords(QString text) {
  if (!_actions.shareOutside) co_return;
  co_await _actions.shareOutside(text.toUtf8(), QStringLiteral("text/plain"), _name + QStringLiteral(".txt"));
}

QCoro::Task<void> RecordingCard::_exportWords(QString kind) {
  if (!_actions.saveFile) co_return;
  QPointer<RecordingCard> self(this);
  const QString text = words().text.value_or(QString());
  // Copies are captured by the worker lambda so that no member of the card is read off the
  // window's thread.
  const QList<TimedWords> times = _times.value_or(QList<TimedWords>());
  // A long transcript's subtitles take a moment: made away from the window's thread.
  const auto make = [kind, text, times] {
    // "srt" and "vtt" are built from the timed words, which form an empty list when none were
    // read; any other kind, "text" included, yields the plain text as UTF-8.
    if (kind == QLatin1String("srt")) return Subtitles::srt(times);
    if (kind == QLatin1String("vtt")) return Subtitles::webVtt(times);
    return text.toUtf8();
  };
  QByteArray bytes = co_await onWorker(make);
  if (!self) co_return;
  // A "text" export is named .txt and the others take their kind as the extension, so "Interview"
  // becomes "Interview.srt".
  QString fileName = _name + QLatin1Char('.') + (kind == QLatin1String("text") ? QStringLiteral("txt") : kind);
  co_await _actions.saveFile(std::move(bytes), std::move(fileName));
}

void RecordingCard::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
      _audio->toggle();
      return;
    case Qt::Key_F2:
      _run(_rename());
      return;
    case Qt::Key_Delete:
      _run(_delete());
      return;
    case Qt::Key_Up:
      // The card does not move the focus itself; whoever listens to stepRequested picks the
      // neighbour.
      emit stepRequested(-1);
      return;
    case Qt::Key_Down:
      emit stepRequested(1);
      return;
    case Qt::Key_Menu:
      _run(_more());
      return;
    case Qt::Key_F10:
      // Only Shift alone opens the menu: Ctrl+Shift+F10 falls through to KelvoCard.
      if (event->modifiers() == Qt::ShiftModifier) {
        _run(_more());
        return;
      }
      KelvoCard::keyPressEvent(event);
      return;
    default:
      KelvoCard::keyPressEvent(event);
  }
}

void RecordingCard::contextMenuEvent(QContextMenuEvent* event) {
  // Accepted so that no parent handles the same event. Keyboard-raised menus open under the More
  // button, mouse ones at the click point mapped into the card.
  event->accept();
  if (event->reason() != QContextMenuEvent::Mouse) {
    _run(_more());
    return;
  }
  // As in desktop lists, the item clicked becomes the one the keyboard is on.
  setFocus(Qt::MouseFocusReason);
  _run(_more(mapFromGlobal(event->globalPos())));
}

void RecordingCard::focusInEvent(QFocusEvent* event) {
  KelvoCard::focusInEvent(event);
  // Shown only for keyboard focus, and raised so it draws over every child, including a player
  // rebuilt by setPath.
  _focusRing->setVisible(byKeyboard(event->reason()));
  _focusRing->raise();
}

void RecordingCard::focusOutEvent(QFocusEvent* event) {
  KelvoCard::focusOutEvent(event);
  _focusRing->hide();
}

void RecordingCard::resizeEvent(QResizeEvent* event) {
  KelvoCard::resizeEvent(event);
  // The ring takes the bevel's rectangle on every resize, so it traces the visible card rather
  // than its full widget.
  _focusRing->setGeometry(bevel()->geometry());
}
