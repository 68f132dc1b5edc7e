/*
 * Shows the recordings library as a lazily built list of cards, filtered by the search field, with
 * a spinner or a centred message in its place while the library loads, has failed, is empty or
 * nothing matches. The constructor wires the library's listChanged, rowChanged and renamed signals
 * to _redraw, _redrawRow and _renamed, which keep _shownFiles in step with the list. LazyColumn
 * reads _shownFiles by index: _buildRow makes a card for a path, and _bindRow fills it with name,
 * details, words, search excerpt and a bundle of actions. Most action callbacks hold a QPointer to
 * the page or to its RecordingSaving and do nothing once that object is gone. Reading, refreshing,
 * adding files, recording and editing run as detached coroutines.
 */
#include "app/recordings_page.h"

#include "app/page_deleting.h"
#include "app/page_editing.h"
#include "app/import_strip.h"
#include "app/page_recording.h"
#include "app/recording_card.h"
#include "app/recording_import.h"
#include "app/recording_search.h"
#include "app/recording_search_field.h"
#include "app/search_words.h"
#include "app/recordings_library.h"
#include "app/settings_screen.h"
#include "base/debug_log.h"
#include "base/desktop_words.h"
#include "base/detached.h"
#include "base/file_error.h"
#include "transcriber/transcriber_banner.h"
#include "transcriber/transcription_settings.h"
#include "ui/app_bar/icon_button.h"
#include "ui/app_bar/kelvo_app_bar.h"
#include "ui/dialogs/chosen_file.h"
#include "ui/kit/kelvo_busy_dot.h"
#include "ui/kit/kelvo_fab.h"
#include "ui/kit/lazy_column.h"
#include "ui/kit/pull_to_refresh.h"
#include "ui/kit/readable_width.h"
#include "ui/kit/refresh_glue.h"
#include "ui/kit/shortcut_tip.h"
#include "ui/navigator/navigator.h"
#include "ui/notification/notification_bar.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/kelvo_tokens.h"
#include "ui/theme/themed.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

namespace {
// A message that keeps to one line while the room allows, and wraps only beyond it.
class MessageLabel : public QLabel {
public:
  // The width is the text's advance on one line, plus the margin on both sides and one pixel,
  // capped at the maximum width. The height then comes from heightForWidth at that width, so a
  // short message stays on one line and a long one wraps at the readable width.
  QSize sizeHint() const override {
    const int width = std::min(fontMetrics().horizontalAdvance(text()) + 2 * margin() + 1, maximumWidth());
    return QSize(width, heightForWidth(width));
  }
};

// The holder, not the child, goes into the stack, which is why message() and _redraw compare the
// current page with _message->parentWidget().
QWidget* centred(QWidget* child, int margin) {
  auto* holder = new QWidget;
  auto* grid = new QGridLayout(holder);
  grid->setContentsMargins(margin, margin, margin, margin);
  grid->addWidget(child, 0, 0, Qt::AlignCenter);
  return holder;
}
}  // namespace

RecordingsPage::RecordingsPage(RecordingsLibrary* library, QWidget* parent)
    : QWidget(parent), _library(library ? *library : RecordingsLibrary::instance()) {
  QToolButton* add = IconButton::make(QStringLiteral("library_add"), kAddRecordings);
  connect(add, &QToolButton::clicked, this, [this] { startDetached(_addRecordings(), QStringLiteral("add recordings")); });
  QToolButton* settings = IconButton::make(QStringLiteral("settings"), QStringLiteral("Settings"));
  connect(settings, &QToolButton::clicked, this, &RecordingsPage::_settings);
  _searchField = new RecordingSearchField;
  _search = new RecordingSearch(_library, this);
  _bar = new KelvoAppBar(QStringLiteral("Sound Recorder"), {_searchField, add, settings}, false, this);

  // The dot is made with an empty colour, and Themed::follow then sets it to the theme's primary
  // colour.
  auto* dot = new KelvoBusyDot(40, QColor());
  Themed::follow(dot, [dot] { dot->setColour(AppTheme::instance().scheme().primary); });
  _spinner = centred(dot, 0);
  _message = new MessageLabel;
  _message->setWordWrap(true);
  _message->setAlignment(Qt::AlignCenter);
  _message->setMaximumWidth(kelvo_tokens::kReadableWidth);
  Themed::text(_message, TextRole::bodyLarge, &ColorScheme::onSurfaceVariant);
  // The three callbacks give LazyColumn each row's key (its path), build a row and bind a row to
  // an index. All three index _shownFiles, so every change to that list must reach the column
  // through setCount, rekey or refresh.
  _column = new LazyColumn([this](int i) { return _shownFiles.at(i); }, [this](int i) { return _buildRow(i); },
                           [this](QWidget* row, int i) { _bindRow(row, i); });
  // The large bottom padding leaves room below the last card, where the record button floats over
  // the list.
  _column->setPadding(QMargins(8, 8, 8, 120));
  _column->setMaxRowWidth(kelvo_tokens::kReadableWidth);
  // Whenever the set of built cards changes, the library learns which paths currently have cards.
  connect(_column, &LazyColumn::builtRowsChanged, this, &RecordingsPage::_tellShowing);
  _pull = new PullToRefresh(this);
  new RefreshGlue(_column, _pull);
  connect(_pull, &PullToRefresh::refreshRequested, this, [this] { startDetached(_refresh(), QStringLiteral("refresh")); });

  // The stack holds the spinner, the message holder and the list. _redraw picks among them by
  // widget, not by index.
  _body = new QStackedWidget;
  _body->addWidget(_spinner);
  _body->addWidget(centred(_message, 32));
  _body->addWidget(_column);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(_bar);
  column->addWidget(new KelvoReadableColumn(new TranscriberBanner));
  column->addWidget(new KelvoReadableColumn(new ImportStrip(RecordingImport::instance())));
  column->addWidget(_body, 1);

  const QKeySequence recordKeys(Qt::CTRL | Qt::Key_R);
  // The record button sits outside the layout and is placed by hand in resizeEvent.
  _recordButton = new KelvoFab(QStringLiteral("mic"), QStringLiteral("Record"), &ColorScheme::error,
                               &ColorScheme::onError, 48, this);
  _recordButton->setToolTip(withShortcut(QStringLiteral("Record"), recordKeys));
  // A click emits recordRequested, and that signal runs _record, so a click and an outside emitter
  // both start recording. Ctrl+R calls _record directly without emitting the signal.
  connect(_recordButton, &KelvoFab::clicked, this, &RecordingsPage::recordRequested);
  connect(this, &RecordingsPage::recordRequested, this, &RecordingsPage::_record);
  auto* recordKey = new QShortcut(recordKeys, this);
  recordKey->setContext(Qt::WindowShortcut);
  connect(recordKey, &QShortcut::activated, this, &RecordingsPage::_record);

  auto* refreshKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
  // Anywhere in the window while the list is the screen shown; a hidden page takes no keys.
  refreshKey->setContext(Qt::WindowShortcut);
  connect(refreshKey, &QShortcut::activated, _pull, &PullToRefresh::start);
  auto* saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
  saveKey->setContext(Qt::WindowShortcut);
  // Ctrl+S and Ctrl+Shift+S act on the card that holds the focus, or contains the focused widget,
  // and do nothing otherwise.
  connect(saveKey, &QShortcut::activated, this, [this] { _saveFocused(false); });
  auto* saveSmallerKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this);
  saveSmallerKey->setContext(Qt::WindowShortcut);
  connect(saveSmallerKey, &QShortcut::activated, this, [this] { _saveFocused(true); });

  // Each change to the search text re-filters the list through _redraw.
  connect(_searchField, &QLineEdit::textChanged, this, &RecordingsPage::_redraw);
  connect(_searchField, &RecordingSearchField::leaveRequested, this, [this] {
    // This scrolls to the first row and builds it if needed. When the list has no rows, showRow
    // gives null and the focus stays in the field.
    if (QWidget* first = _column->showRow(0)) first->setFocus(Qt::TabFocusReason);
  });
  auto* searchKey = new QShortcut(RecordingSearchField::kKeys, this);
  searchKey->setContext(Qt::WindowShortcut);
  connect(searchKey, &QShortcut::activated, this, [this] {
    _searchField->setFocus(Qt::ShortcutFocusReason);
    _searchField->selectAll();
  });
  connect(_search, &RecordingSearch::changed, this, [this] {
    // A change in the search's data matters only while the last filter had words; with none, the
    // shown list does not depend on it.
    if (!_typed.isEmpty()) _redraw();
  });
  connect(&_library, &RecordingsLibrary::listChanged, this, &RecordingsPage::_redraw);
  connect(&_library, &RecordingsLibrary::rowChanged, this, &RecordingsPage::_redrawRow);
  connect(&_library, &RecordingsLibrary::renamed, this, &RecordingsPage::_renamed);
  connect(&RecordingImport::instance(), &RecordingImport::added, this, &RecordingsPage::showRecording);
  // The current state is drawn at once, and reading then starts. The listChanged connection above
  // redraws the page when the list changes.
  _redraw();
  startDetached(_read(), QStringLiteral("recordings"));
}

QString RecordingsPage::message() const {
  // This is an empty string unless the message holder is the page that is shown.
  return _body->currentWidget() == _message->parentWidget() ? _message->text() : QString();
}

bool RecordingsPage::showsSpinner() const { return _body->currentWidget() == _spinner; }

void RecordingsPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QSize size = _recordButton->sizeHint();
  // The button is centred horizontally, 8 pixels above the bottom edge. Raising it keeps it over
  // the stacked body, which the layout places after it.
  _recordButton->setGeometry((width() - size.width()) / 2, height() - size.height() - 8, size.width(), size.height());
  _recordButton->raise();
}

QCoro::Task<void> RecordingsPage::_read() {
  // The library is read first, then the transcription settings, one after the other.
  co_await _library.read();
  co_await TranscriptionSettings::instance().load();
}

QCoro::Task<void> RecordingsPage::_refresh() {
  // The page may be deleted while the read is awaited, and _pull with it, so finished() is called
  // only if the page still exists.
  QPointer<RecordingsPage> self(this);
  co_await _read();
  if (self) _pull->finished();
}

// The spinner stands while the library is loading. Otherwise the rows are updated first, and only
// then is one of the message, the no-match text or the list chosen.
void RecordingsPage::_redraw() {
  if (_library.loading()) {
    _body->setCurrentWidget(_spinner);
    return;
  }
  // The list always holds what the library holds, as far as the search lets it through, also
  // while a message stands in its place, so that nothing it lays out can point past the end.
  const QStringList& files = _library.files();
  const QStringList typed = SearchWords::split(_searchField->text());
  const QStringList shown = _search->filter(files, _searchField->text());
  // If the typed words change but the matching files stay the same, for example from "bir" to
  // "bird" when both match the same recordings, the rows are only re-bound so their excerpts
  // follow the new words. A different list resets the row count instead. In both cases _typed is
  // updated, so _bindRow uses the current words.
  if (_shownFiles != shown) {
    _typed = typed;
    _shownFiles = shown;
    _column->setCount(int(_shownFiles.size()));
  } else if (_typed != typed) {
    _typed = typed;
    _column->refresh();  // the same rows, with what the new words find in them
  }
  // A library error takes priority over an empty library; an empty library shows the
  // nothing-recorded text.
  if (_library.error() || files.isEmpty()) {
    _message->setText(_library.error().value_or(DesktopWords::kNothingRecorded));
    _body->setCurrentWidget(_message->parentWidget());
    return;
  }
  if (shown.isEmpty()) {
    _message->setText(kNoMatch);
    _body->setCurrentWidget(_message->parentWidget());
    return;
  }
  _body->setCurrentWidget(_column);
}

void RecordingsPage::_redrawRow(const QString& path) { _column->refreshRow(path); }

void RecordingsPage::_renamed(const QString& from, const QString& to) {
  const qsizetype row = _shownFiles.indexOf(from);
  // Renames of paths that are not shown are ignored, and so are renames onto a path that is
  // already a row, which would give two rows one key.
  if (row < 0 || _shownFiles.contains(to)) return;
  _shownFiles[row] = to;
  // The row keeps its place and its built widget under the new key, so the focus stays on it. The
  // card gets the new path, and the refresh then re-binds its name and details.
  _column->rekey(from, to);
  if (auto* card = static_cast<RecordingCard*>(_column->builtRows().value(to))) {
    card->setPath(to, [to] { return _playableFile(to); });
  }
  _column->refreshRow(to);
}

// The file that is played is the recording's path itself, returned as a finished task.
QCoro::Task<std::optional<QString>> RecordingsPage::_playableFile(QString path) { co_return path; }

QWidget* RecordingsPage::_buildRow(int index) {
  const QString path = _shownFiles.at(index);
  // The card plays the recording's own file.
  auto audioPath = [path] { return _playableFile(path); };
  auto* card = new RecordingCard(path, RecordingsLibrary::nameOf(path), audioPath, _library.nowPlaying());
  // The card is captured and its path is read when a step is taken, so stepping still works after
  // a rename.
  connect(card, &RecordingCard::stepRequested, this, [this, card](int step) { _focusNext(card, step); });
  return card;
}

void RecordingsPage::_bindRow(QWidget* row, int index) {
  const QString path = _shownFiles.at(index);
  // The cast relies on every row having been made by _buildRow. Each bind also hands out a fresh
  // set of actions, so a re-bind picks up a new RecordingSaving.
  auto* card = static_cast<RecordingCard*>(row);
  card->setContent(RecordingsLibrary::nameOf(path), _library.detailsOf(path));
  const RecordingWords words = _library.wordsFor(path);
  card->setWords(words);
  // With no transcript text, or no typed words, the excerpt is empty.
  card->setFound(words.text ? SearchExcerpt::of(*words.text, _typed) : SearchExcerpt());
  card->setActions(_actionsFor(path));
}

namespace {
// This gives the timedWords action an empty result to return once the page is gone, so that action
// always has a task to hand back.
QCoro::Task<std::optional<QList<TimedWords>>> noTimedWords() { co_return std::nullopt; }
}  // namespace

RecordingCardActions RecordingsPage::_actionsFor(const QString& path) {
  // The card may go while an action runs (a rename re-reads the list), and the actions with
  // it: each coroutine below owns copies of what it needs instead of a lambda's captures.
  QPointer<RecordingsPage> self(this);
  RecordingCardActions actions;
  actions.say = [self](const QString& text) {
    if (self) self->_say(text);
  };
  actions.onRename = [self, path](QString newName) { return _renameRecording(self, path, std::move(newName)); };
  actions.onDelete = [self, path] { return _deleteRecording(self, path); };
  actions.onTranscribe = [self, path] {
    if (self) self->_library.transcribe(path);
  };
  actions.onSaveWords = [self, path](QString text) { return _saveRecordingWords(self, path, std::move(text)); };
  // Saving and sharing.
  QPointer<RecordingSaving> saving(&this->saving());
  actions.onSave = [saving, path] {
    if (saving) saving->save(path);
  };
  actions.onSaveSmaller = [saving, path] {
    if (saving) saving->saveSmaller(path);
  };
  actions.onShare = [saving, path] {
    if (saving) saving->share(path);
  };
  actions.shareOutside = [saving](QByteArray bytes, QString mimeType, QString fileName) {
    return RecordingSaving::shareOutsideOn(saving, std::move(bytes), std::move(mimeType), std::move(fileName));
  };
  actions.saveFile = [saving](QByteArray bytes, QString fileName) {
    return RecordingSaving::saveBytesOn(saving, std::move(bytes), std::move(fileName));
  };
  actions.timedWords = [self, path] {
    return self ? self->_library.timedWordsOf(path) : noTimedWords();
  };
  actions.onEdit = [self, path] {
    if (self) startDetached(editRecordingInLibrary(self, self->_library, path), QStringLiteral("sound edit"));
  };
  return actions;
}

QCoro::Task<void> RecordingsPage::_renameRecording(QPointer<RecordingsPage> self, QString path, QString newName) {
  // These static coroutines hold the page only through the QPointer and check it again after each
  // await, because a rename re-reads the list and the page may go meanwhile. A refusal from the
  // library is told as a notification, and an exception is logged and told.
  if (!self) co_return;
  try {
    const RenameOutcome outcome = co_await self->_library.renameFile(path, std::move(newName));
    if (self && !outcome.refusal.isEmpty()) self->_say(outcome.refusal);
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("recording rename"), error);
    if (self) self->_say(QStringLiteral("Could not rename it: ") + reasonOf(error));
  }
}

QCoro::Task<void> RecordingsPage::_deleteRecording(QPointer<RecordingsPage> self, QString path) {
  // As with rename, a failure is logged and, if the page still exists, told to the user.
  if (!self) co_return;
  try {
    co_await deleteFromLibrary(self, self->_library, std::move(path));
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("recording delete"), error);
    if (self) self->_say(QStringLiteral("Could not delete it: ") + reasonOf(error));
  }
}

QCoro::Task<void> RecordingsPage::_saveRecordingWords(QPointer<RecordingsPage> self, QString path, QString text) {
  if (self) co_await self->_library.saveWords(std::move(path), std::move(text));
}

void RecordingsPage::_say(const QString& text) { NotificationBar::show(this, text); }

void RecordingsPage::_focusNext(RecordingCard* from, int step) {
  // The index comes from the card's current path plus the step: a card at index 3 with step -1
  // moves the focus to row 2. A target outside the list does nothing.
  const int index = int(_shownFiles.indexOf(from->path())) + step;
  if (index < 0 || index >= _shownFiles.size()) return;
  if (QWidget* next = _column->showRow(index)) next->setFocus(Qt::TabFocusReason);
}

RecordingSaving& RecordingsPage::saving() {
  // The object is parented to the page and made from the parts set at that moment.
  if (!_saving) _saving = new RecordingSaving(this, _savingParts);
  return *_saving;
}

void RecordingsPage::setSavingParts(RecordingSaving::Parts parts) {
  _savingParts = std::move(parts);
  // Deleting the old object nulls the QPointers that existing actions hold. Refreshing every shown
  // row re-binds them with actions that reach the new one, which saving() makes on its next use.
  delete _saving;
  _saving = nullptr;
  for (int index = 0; index < _shownFiles.size(); ++index) _column->refreshRow(_shownFiles.at(index));
}

void RecordingsPage::_saveFocused(bool smaller) {
  // The search walks up from the focused widget. The first RecordingCard inside this list wins,
  // and if the focus is not in a card, nothing is saved.
  for (QWidget* inside = QApplication::focusWidget(); inside; inside = inside->parentWidget()) {
    auto* card = qobject_cast<RecordingCard*>(inside);
    if (!card || !_column->isAncestorOf(card)) continue;
    if (smaller) {
      saving().saveSmaller(card->path());
    } else {
      saving().save(card->path());
    }
    return;
  }
}

void RecordingsPage::_tellShowing() {
  // The keys of the built rows are their paths.
  const QList<QString> keys = _column->builtRows().keys();
  _library.showing(QStringList(keys.begin(), keys.end()));
}

void RecordingsPage::_record() { startDetached(recordIntoLibrary(this, _library), QStringLiteral("record")); }

void RecordingsPage::showRecording(const QString& path) {
  const qsizetype index = _shownFiles.indexOf(path);
  // A path that is not in the shown list, because it is filtered out or not yet listed, is
  // ignored.
  if (index < 0) return;
  if (QWidget* card = _column->showRow(int(index))) card->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<void> RecordingsPage::_addRecordings() {
  QPointer<RecordingsPage> self(this);
  // The dialog opens in the home folder with the sound and video filter and allows several
  // existing files. An empty choice, as on cancel, adds nothing, and nothing is added if the page
  // went while the dialog was open.
  auto* dialog = new QFileDialog(window(), QStringLiteral("Add recordings"), QDir::homePath(), kSoundsAndVideos);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  const QStringList chosen = co_await chosenFiles(dialog);
  if (self && !chosen.isEmpty()) RecordingImport::instance().add(chosen);
}

void RecordingsPage::_settings() {
  // Settings opens only when the page sits under a Navigator.
  if (Navigator* navigator = Navigator::of(this)) {
    navigator->push(new PageRoute([] { return new SettingsScreen(); }, {QStringLiteral("settings"), {}}));
  }
}
