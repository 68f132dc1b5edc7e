#include "app/recordings_page.h"

#include "app/recording_details.h"
#include "app/recording_row.h"
#include "app/settings_screen.h"
#include "base/detached.h"
#include "chunked_transcriber/recording_transcripts.h"
#include "transcriber/transcription_settings.h"
#include "platform/standard_folders.h"
#include "sound_recorder/recording_place.h"
#include "ui/app_bar/icon_button.h"
#include "ui/app_bar/kelvo_app_bar.h"
#include "ui/kit/kelvo_busy_dot.h"
#include "ui/kit/kelvo_fab.h"
#include "ui/kit/lazy_column.h"
#include "ui/kit/pull_to_refresh.h"
#include "ui/kit/refresh_glue.h"
#include "ui/navigator/navigator.h"
#include "ui/notification/notification_bar.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/themed.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

namespace {
QString folderOrDefault(QString folder) {
  return folder.isEmpty() ? RecordingPlace::recordingsFolder(StandardFolders::instance()) : folder;
}

QWidget* centred(QWidget* child, int margin) {
  auto* holder = new QWidget;
  auto* grid = new QGridLayout(holder);
  grid->setContentsMargins(margin, margin, margin, margin);
  grid->addWidget(child, 0, 0, Qt::AlignCenter);
  return holder;
}
}  // namespace

RecordingsPage::RecordingsPage(QString folder, RecordingList::Measure measure, RecordingTranscripts* transcripts,
                               QWidget* parent)
    : QWidget(parent), _transcripts(transcripts ? *transcripts : RecordingTranscripts::instance()),
      _storage(folderOrDefault(std::move(folder))),
      _list(new RecordingList(_storage.folderPath(), std::move(measure), this)) {
  // A deleted recording leaves the queue at once, and its transcript goes with it.
  _storage.setForgetTranscript([this](QString path) { return _transcripts.deleted(std::move(path)); });
  QToolButton* settings = IconButton::make(QStringLiteral("settings"), QStringLiteral("Settings"));
  connect(settings, &QToolButton::clicked, this, &RecordingsPage::_settings);
  _bar = new KelvoAppBar(QStringLiteral("Sound Recorder"), {settings}, false, this);

  auto* dot = new KelvoBusyDot(40, QColor());
  Themed::follow(dot, [dot] { dot->setColour(AppTheme::instance().scheme().primary); });
  _spinner = centred(dot, 0);
  _message = new QLabel;
  _message->setWordWrap(true);
  _message->setAlignment(Qt::AlignCenter);
  Themed::text(_message, TextRole::bodyLarge, &ColorScheme::onSurfaceVariant);
  _column = new LazyColumn([this](int i) { return _list->files().at(i); },
                           [](int) { return new RecordingRow; },
                           [this](QWidget* row, int i) { _bindRow(row, i); });
  _column->setPadding(QMargins(8, 8, 8, 120));
  _pull = new PullToRefresh(this);
  new RefreshGlue(_column, _pull);
  connect(_pull, &PullToRefresh::refreshRequested, this, [this] { startDetached(_refresh(), QStringLiteral("refresh")); });

  _body = new QStackedWidget;
  _body->addWidget(_spinner);
  _body->addWidget(centred(_message, 32));
  _body->addWidget(_column);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(_bar);
  column->addWidget(_body, 1);

  _recordButton = new KelvoFab(QStringLiteral("mic"), QStringLiteral("Record"), &ColorScheme::error,
                               &ColorScheme::onError, 48, this);
  connect(_recordButton, &KelvoFab::clicked, this, &RecordingsPage::recordRequested);

  auto* refreshKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
  // Anywhere in the window while the list is the screen shown; a hidden page takes no keys.
  refreshKey->setContext(Qt::WindowShortcut);
  connect(refreshKey, &QShortcut::activated, _pull, &PullToRefresh::start);

  connect(_list, &RecordingList::changed, this, &RecordingsPage::_redraw);
  for (ChangeNotifier* source : std::initializer_list<ChangeNotifier*>{
           &_transcripts.current(), &_transcripts.progress(), &_transcripts.changes()}) {
    connect(source, &ChangeNotifier::changed, this, &RecordingsPage::_redraw);
  }
  _redraw();
  startDetached(_read(), QStringLiteral("recordings"));
}

QString RecordingsPage::message() const {
  return _body->currentWidget() == _message->parentWidget() ? _message->text() : QString();
}

bool RecordingsPage::showsSpinner() const { return _body->currentWidget() == _spinner; }

void RecordingsPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QSize size = _recordButton->sizeHint();
  _recordButton->setGeometry((width() - size.width()) / 2, height() - size.height() - 8, size.width(), size.height());
  _recordButton->raise();
}

QCoro::Task<QString> RecordingsPage::_folder() { return _storage.folder(); }

QCoro::Task<QString> RecordingsPage::_keep(QString source, QString name) {
  QPointer<RecordingsPage> self(this);
  const QString kept = co_await _storage.keep(std::move(source), std::move(name));
  if (self) co_await _read();
  co_return kept;
}

QCoro::Task<std::optional<QString>> RecordingsPage::_renameFile(QString file, QString newName) {
  QPointer<RecordingsPage> self(this);
  const RenameOutcome outcome = co_await _storage.renameFile(std::move(file), std::move(newName));
  if (!self) co_return outcome.renamedTo;
  if (!outcome.refusal.isEmpty()) _say(outcome.refusal);
  if (outcome.renamedTo) co_await _read();
  co_return outcome.renamedTo;
}

QCoro::Task<void> RecordingsPage::_delete(QString file) {
  QPointer<RecordingsPage> self(this);
  co_await _storage.remove(std::move(file));
  if (self) co_await _read();
}

QString RecordingsPage::_nameOf(const QString& file) { return RecordingPlace::displayNameOf(file); }

QCoro::Task<void> RecordingsPage::_read() {
  co_await _list->read();
  co_await TranscriptionSettings::instance().load();
}

QCoro::Task<void> RecordingsPage::_refresh() {
  QPointer<RecordingsPage> self(this);
  co_await _read();
  if (self) _pull->finished();
}

void RecordingsPage::_redraw() {
  if (_list->loading()) {
    _body->setCurrentWidget(_spinner);
    return;
  }
  if (_list->error() || _list->files().isEmpty()) {
    _message->setText(_list->error().value_or(QStringLiteral("Nothing recorded yet. Tap the microphone to record.")));
    _body->setCurrentWidget(_message->parentWidget());
    return;
  }
  _body->setCurrentWidget(_column);
  if (_shownFiles != _list->files()) {
    _shownFiles = _list->files();
    _column->setCount(int(_shownFiles.size()));
  } else {
    _column->refresh();
  }
}

void RecordingsPage::_bindRow(QWidget* row, int index) {
  const QString path = _list->files().at(index);
  const std::optional<RecordingList::Length> length = _list->lengthOf(path);
  auto* card = static_cast<RecordingRow*>(row);
  card->setContent(_nameOf(path),
                   RecordingDetails::detailsOf(QFileInfo(path), length ? *length : RecordingList::Length()));
  card->setWords(_wordsFor(path));
  card->setOnTranscribe([this, path] { _transcribe(path); });
}

RecordingWords RecordingsPage::_wordsFor(const QString& path) const { return RecordingWords::of(path, _transcripts); }

void RecordingsPage::_transcribe(const QString& path) {
  _transcripts.queue({path});
  _redraw();
}

void RecordingsPage::_say(const QString& text) { NotificationBar::show(this, text); }

void RecordingsPage::_settings() {
  if (Navigator* navigator = Navigator::of(this)) {
    navigator->push(new PageRoute([] { return new SettingsScreen(); }, {QStringLiteral("settings"), {}}));
  }
}
