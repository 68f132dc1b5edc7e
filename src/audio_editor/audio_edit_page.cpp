/*
 * Shows the sound editor as a navigator page: an app bar with Rename, Undo, Redo and Done above a
 * stacked body that holds a loading view and the editor view. The page keeps no editing state of
 * its own. Widgets, buttons and keys call into AudioEditModel or EditorTools, and each `changed`
 * signal from the model runs `_redraw`, which sets every widget from the model again. Asynchronous
 * operations run detached. editAudioRecording pushes the page and awaits the route's closing,
 * which the model's `finished` signal triggers through `_closeWith`.
 */
#include "audio_editor/audio_edit_page.h"

#include "audio_editor/edit_page_words.h"
#include "audio_editor/editor_tool_cards.h"
#include "audio_editor/editor_tools.h"
#include "audio_editor/output_settings_card.h"
#include "audio_editor/sound_waveform.h"
#include "audio_editor/time_ruler.h"
#include "base/detached.h"
#include "base/recording_names.h"
#include "ui/app_bar/icon_button.h"
#include "ui/app_bar/kelvo_app_bar.h"
#include "ui/dialogs/fitting_scroll_area.h"
#include "ui/dialogs/kelvo_bar_confirm.h"
#include "ui/dialogs/kelvo_text_dialog.h"
#include "ui/kit/kelvo_busy_dot.h"
#include "ui/kit/kelvo_progress_bar.h"
#include "ui/kit/shortcut_tip.h"
#include "ui/navigator/navigator.h"
#include "ui/notification/notification_bar.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/theme/style/kelvo_style.h"
#include "ui/theme/themed.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

namespace {
// Space round the editor's content, and between its rows.
constexpr int kPageMargin = 16;
constexpr int kRowGap = 8;
// Padding around the loading view's message and spinner.
constexpr int kMessageMargin = 24;
// A short window still shows this much of the tools; they scroll.
constexpr int kToolsLeastHeight = 120;
// The play button: a filled circle with a 32-pixel symbol.
constexpr int kPlayButtonSize = 56;
constexpr int kPlayIconSize = 32;
// Left and Right move the play line by this much.
constexpr qint64 kStepMs = 1000;

// The editor gives its result to whoever opened it: Forward never builds it again.
class AudioEditRoute : public PageRoute {
 public:
  using PageRoute::PageRoute;
  bool isStandardPage() const override { return false; }
};

// The tool cards below the waveform: as tall as they are while there is room (a card that
// opens takes it from the waveform), scrolling when the window is short. Not height-for-width,
// so that the column gives them their wish as a wish, not as a floor.
class ToolsArea : public FittingScrollArea {
 public:
  using FittingScrollArea::FittingScrollArea;
  bool hasHeightForWidth() const override { return false; }
  // Width 0 keeps the scroll area from forcing any width; only the height has a floor.
  QSize minimumSizeHint() const override { return {0, kToolsLeastHeight}; }
};

// The label has no parent when it is made; the layout it is added to gives it one.
QLabel* themedLabel(TextRole role, ColorRole colour = &ColorScheme::onSurface) {
  auto* label = new QLabel;
  Themed::text(label, role, colour);
  return label;
}
}  // namespace

// The model is parented to the page, so it lives exactly as long as the page. `_editorTools` must
// exist before `_buildShown` runs, because EditorToolCards takes it by reference.
AudioEditPage::AudioEditPage(Inputs inputs, AudioEditModel::Parts parts, QWidget* parent)
    : QWidget(parent),
      _model(new AudioEditModel(inputs.path, inputs.name, parts, this)),
      _onNewSound(std::move(inputs.onNewSound)),
      _onRename(std::move(inputs.onRename)) {
  // Tool messages show in a notification bar on this page; `_onNewSound` goes to the tools as it
  // came.
  _editorTools = new EditorTools(
      *_model, [this](const QString& text) { NotificationBar::show(this, text); }, _onNewSound, this);
  _rename = IconButton::make(QStringLiteral("drive_file_rename_outline"), QStringLiteral("Rename"));
  _undo = IconButton::make(QStringLiteral("undo"), QStringLiteral("Undo"));
  _redo = IconButton::make(QStringLiteral("redo"), QStringLiteral("Redo"));
  // Done starts with no action; `_redraw` gives it one only while `canDone()` holds.
  _done = new KelvoBarConfirm(QStringLiteral("Done"), QStringLiteral("check"), {});
  _done->button()->setToolTip(QStringLiteral("Keep the edit as a new recording"));
  // The rename dialog and its follow-up run detached under the same tag as every other operation
  // on this page.
  connect(_rename, &QToolButton::clicked, this,
          [this] { startDetached(renameRecording(), QStringLiteral("sound edit")); });
  connect(_undo, &QToolButton::clicked, this, [this] { _start(_model->undo()); });
  connect(_redo, &QToolButton::clicked, this, [this] { _start(_model->redo()); });
  // The title comes from the inputs only at first; `_redraw` sets it from the model, so it follows
  // renames.
  _bar = new KelvoAppBar(inputs.name, {_rename, _undo, _redo, _done}, true);

  // Index 0 is the loading view and index 1 is the editor; `_redraw` chooses between them by
  // whether a sound is loaded.
  _body = new QStackedWidget;
  auto* loading = new QWidget;
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->setContentsMargins(kMessageMargin, kMessageMargin, kMessageMargin, kMessageMargin);
  _loadingMessage = themedLabel(TextRole::bodyLarge);
  _loadingMessage->setAlignment(Qt::AlignCenter);
  _loadingMessage->setWordWrap(true);
  _spinner = new KelvoBusyDot(32);
  loadingColumn->addStretch();
  loadingColumn->addWidget(_loadingMessage);
  loadingColumn->addWidget(_spinner, 0, Qt::AlignCenter);
  loadingColumn->addStretch();
  _body->addWidget(loading);
  _body->addWidget(_buildShown());

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(_bar);
  column->addWidget(_body, 1);

  // Strong focus lets the page take the keys that keyPressEvent handles.
  setFocusPolicy(Qt::StrongFocus);
  connect(_model, &ChangeNotifier::changed, this, &AudioEditPage::_redraw);
  connect(_model, &AudioEditModel::finished, this, &AudioEditPage::_closeWith);
  // After the buttons' own following, so the icons that change with the state win.
  Themed::follow(this, [this] { _redraw(); });
  // Opening starts last, after the `changed` connection, so its progress and any failure message
  // reach `_redraw`.
  _start(_model->open());
}

QWidget* AudioEditPage::_buildShown() {
  auto* shown = new QWidget;
  auto* column = new QVBoxLayout(shown);
  column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, 0);
  column->setSpacing(kRowGap);

  // The waveform reports window, selection and play-line moves to the model; what it draws comes
  // back through `_redraw`, never from its own state.
  _waveform = new SoundWaveform({[this](SoundRange window) { _model->setWindow(window); },
                                 [this](std::optional<SoundRange> selection) { _model->setSelection(selection); },
                                 [this](qint64 ms) { _model->preview().moveTo(ms); }});
  _overview = new SoundOverview([this](SoundRange window) { _model->setWindow(window); });
  _ruler = new TimeRuler([this](qint64 ms) { _model->preview().moveTo(ms); });
  // The ruler sits on the waveform, so its ticks meet the sound they name; the waveform takes
  // the height the rows below leave over.
  auto* wave = new QVBoxLayout;
  wave->setSpacing(0);
  wave->addWidget(_ruler);
  wave->addWidget(_waveform, 1);
  column->addLayout(wave, 1);
  column->addWidget(_overview);
  column->addWidget(_buildTransport());
  column->addWidget(_buildBusyRow());
  _message = themedLabel(TextRole::bodyMedium, &ColorScheme::error);
  _message->setWordWrap(true);
  column->addWidget(_message);

  auto* tools = new QWidget;
  _tools = new QVBoxLayout(tools);
  _tools->setContentsMargins(0, 0, 0, kPageMargin);
  _tools->setSpacing(kRowGap);
  _toolCards = new EditorToolCards(*_editorTools);
  _output = new OutputSettingsCard(*_model);
  _tools->addWidget(_toolCards);
  _tools->addWidget(_output);
  _tools->addStretch();
  // The tool cards and output settings scroll together inside one ToolsArea.
  column->addWidget(new ToolsArea(tools));
  return shown;
}

QWidget* AudioEditPage::_buildTransport() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kRowGap);

  _play = new QPushButton;
  KelvoStyle::setButtonKind(_play, ButtonKind::filled);
  _play->setFixedSize(kPlayButtonSize, kPlayButtonSize);
  _play->setIconSize(QSize(kPlayIconSize, kPlayIconSize));
  connect(_play, &QPushButton::clicked, this, [this] { _model->preview().playPause(); });
  layout->addWidget(_play);

  auto* times = new QVBoxLayout;
  times->setSpacing(0);
  _position = themedLabel(TextRole::titleMedium);
  _selectionWords = themedLabel(TextRole::bodySmall, &ColorScheme::onSurfaceVariant);
  // A narrow window has it on two lines rather than cut.
  _selectionWords->setWordWrap(true);
  times->addWidget(_position);
  times->addWidget(_selectionWords);
  layout->addLayout(times, 1);

  _zoomOut = IconButton::make(QStringLiteral("zoom_out"), QStringLiteral("Zoom out"));
  _zoomOut->setToolTip(withShortcut(QStringLiteral("Zoom out"), QKeySequence(Qt::Key_Minus)));
  _zoomIn = IconButton::make(QStringLiteral("zoom_in"), QStringLiteral("Zoom in"));
  _zoomIn->setToolTip(withShortcut(QStringLiteral("Zoom in"), QKeySequence(Qt::Key_Plus)));
  _select = new QToolButton;
  IconButton::setUp(_select, QStringLiteral("select_all"), QStringLiteral("Select all"));
  connect(_zoomOut, &QToolButton::clicked, this, [this] { _model->zoom(2); });
  connect(_zoomIn, &QToolButton::clicked, this, [this] { _model->zoom(0.5); });
  // Toggles the selection. With a selection it clears it; without one it selects the whole sound.
  // For a 90,000 ms sound that gives {0, 90000}.
  connect(_select, &QToolButton::clicked, this, [this] {
    _model->setSelection(_model->selection() ? std::nullopt : std::optional(SoundRange{0, _model->lengthMs()}));
  });
  layout->addWidget(_zoomOut);
  layout->addWidget(_zoomIn);
  layout->addWidget(_select);
  return row;
}

QWidget* AudioEditPage::_buildBusyRow() {
  _busyRow = new QWidget;
  auto* layout = new QHBoxLayout(_busyRow);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kRowGap);
  _progress = new KelvoProgressBar;
  _progress->setValue(std::nullopt);
  _busyText = themedLabel(TextRole::bodyMedium);
  _cancel = new QPushButton(QStringLiteral("Cancel"));
  KelvoStyle::setButtonKind(_cancel, ButtonKind::text);
  // Cancel only asks the model; the busy text changes to "Cancelling…" on the next redraw.
  connect(_cancel, &QPushButton::clicked, this, [this] { _model->cancel(); });
  auto* words = new QVBoxLayout;
  words->addWidget(_progress);
  words->addWidget(_busyText);
  layout->addLayout(words, 1);
  layout->addWidget(_cancel);
  return _busyRow;
}

// Sets every widget from the model alone, so calling it again at any time is harmless. It runs on
// each model change and on each theme change.
void AudioEditPage::_redraw() {
  const AudioEditModel& model = *_model;
  const bool idle = !model.busy();
  const bool shown = bool(model.sound());
  _bar->setTitle(model.name());
  _rename->setEnabled(idle);
  _undo->setEnabled(model.canUndo());
  _redo->setEnabled(model.canRedo());
  // They say what they take back or bring back: "Undo Cut".
  const EditHistory& history = model.history();
  _undo->setToolTip(withShortcut(EditPageWords::stepAction(QStringLiteral("Undo"), history.undoLabel()),
                                 QKeySequence(Qt::CTRL | Qt::Key_Z)));
  _redo->setToolTip(withShortcut(EditPageWords::stepAction(QStringLiteral("Redo"), history.redoLabel()),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
  // While busy, or before a sound is loaded, Done has no action.
  _done->setAction(model.canDone() ? std::function<void()>([this] { _start(_model->done()); }) : nullptr);

  // With no sound, a message means opening failed. The message then replaces the spinner, and the
  // rest of the redraw is skipped.
  _body->setCurrentIndex(shown ? 1 : 0);
  if (!shown) {
    _loadingMessage->setText(model.message().value_or(QString()));
    _loadingMessage->setVisible(model.message().has_value());
    _spinner->setVisible(!model.message());
    return;
  }
  // The first time a sound shows, the waveform takes focus so the clipboard keys, which need that
  // focus, work at once.
  if (!_hadSound) {
    _hadSound = true;
    _waveform->setFocus(Qt::OtherFocusReason);
  }

  const EditPreview& preview = model.preview();
  // The waveform and the overview draw from the same inputs, so their windows and play lines
  // agree.
  const WaveformInputs inputs{model.peaks(), model.lengthMs(), model.window(), preview.playMs(), model.selection()};
  _waveform->setInputs(inputs);
  _overview->setInputs(inputs);
  _ruler->setView(model.window(), model.lengthMs(), preview.playMs());

  const ColorScheme& scheme = AppTheme::instance().scheme();
  // While playing, the tip says Pause whatever is selected; otherwise it names whether the
  // selection or the whole sound will play.
  const QString playTip = preview.playing()   ? QStringLiteral("Pause")
                          : model.selection() ? QStringLiteral("Play the selection")
                                              : QStringLiteral("Play");
  _play->setIcon(
      Icons::icon(preview.playing() ? QStringLiteral("pause") : QStringLiteral("play_arrow"), scheme.onPrimary));
  _play->setToolTip(withShortcut(playTip, QKeySequence(Qt::Key_Space)));
  _play->setAccessibleName(playTip);
  _play->setEnabled(idle);
  _position->setText(EditPageWords::position(preview.playMs(), model.lengthMs()));
  _selectionWords->setText(EditPageWords::selectionLine(model.selection()));
  const QString selectTip = model.selection() ? QStringLiteral("Select none") : QStringLiteral("Select all");
  _select->setToolTip(withShortcut(selectTip, model.selection() ? QKeySequence(Qt::Key_Escape)
                                                                : QKeySequence(Qt::CTRL | Qt::Key_A)));
  _select->setAccessibleName(selectTip);
  _select->setIcon(Icons::icon(model.selection() ? QStringLiteral("deselect") : QStringLiteral("select_all"),
                               scheme.onSurfaceVariant));

  // The busy row shows only during an operation. After Cancel its text turns to "Cancelling…" and
  // the button is disabled, so cancelling cannot be asked twice.
  _busyRow->setVisible(!idle);
  _busyText->setText(model.cancelRequested() ? QStringLiteral("Cancelling…") : model.busy().value_or(QString()));
  _cancel->setEnabled(!model.cancelRequested());
  _message->setVisible(model.message().has_value());
  _message->setText(model.message().value_or(QString()));
}

// Every operation the page starts goes through here under one tag.
void AudioEditPage::_start(QCoro::Task<> task) { startDetached(std::move(task), QStringLiteral("sound edit")); }

// A result equal to the recording's own path means nothing was rendered, so no time map goes with
// it. Without a route nothing is closed.
void AudioEditPage::_closeWith(const QString& result) {
  const EditedSound edited{result, result == _model->path() ? std::nullopt : _model->doneTimes()};
  if (Route* route = Route::of(this)) route->close(QVariant::fromValue(edited));
}

// `self` guards against the page being deleted while the dialog or the rename callback is awaited.
// A dismissed dialog, or a name that `renameTo` turns into none, changes nothing. The model takes
// the new name only after `_onRename` has finished, and only if the page and the model are still
// open.
QCoro::Task<> AudioEditPage::renameRecording() {
  QPointer<AudioEditPage> self(this);
  const std::optional<QString> answer =
      co_await askText(this, _model->name(), KelvoTextKind::plain, QStringLiteral("Rename"), QStringLiteral("Rename"));
  if (!self || !answer) co_return;
  const std::optional<QString> name = RecordingNames::renameTo(*answer, _model->name());
  if (!name) co_return;
  if (_onRename) co_await _onRename(*name);
  if (self && _model->isOpen()) _model->setName(*name);
}

// Clipboard keys act only while the waveform has focus, a sound is shown and nothing runs. Returns
// true when the key started an operation.
bool AudioEditPage::_clipboardKey(QKeyEvent* event) {
  if (!_waveform->hasFocus() || !_model->sound() || _model->busy()) return false;
  EditorTools& tools = *_editorTools;
  // Delete counts only with no modifier except the keypad's, so the keypad Delete also removes.
  if (event->matches(QKeySequence::Cut))
    _start(tools.cut());
  else if (event->matches(QKeySequence::Copy))
    _start(tools.copy());
  else if (event->matches(QKeySequence::Paste))
    _start(tools.paste());
  else if (event->key() == Qt::Key_Delete && !(event->modifiers() & ~Qt::KeypadModifier))
    _start(tools.remove());
  else
    return false;
  return true;
}

// Clipboard keys are tried first, so Ctrl+X, Ctrl+C and Ctrl+V never reach the Ctrl handling
// below.
void AudioEditPage::keyPressEvent(QKeyEvent* event) {
  if (_clipboardKey(event)) {
    event->accept();
    return;
  }
  AudioEditModel& model = *_model;
  // Only Ctrl and Shift are kept, so Alt or Meta held with a key does not stop it matching.
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
  const int key = event->key();
  const bool ctrl = mods & Qt::ControlModifier;
  const bool shown = bool(model.sound());
  // Moves are clamped to the sound. With the play line at 400 ms, Left asks for -600 ms and lands
  // on 0.
  const auto moveBy = [&](qint64 ms) { model.preview().moveTo(std::clamp<qint64>(ms, 0, model.lengthMs())); };
  // Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y both redo.
  if (ctrl && key == Qt::Key_Z && !(mods & Qt::ShiftModifier)) {
    _start(model.undo());
  } else if (ctrl && (key == Qt::Key_Y || key == Qt::Key_Z)) {
    _start(model.redo());
  } else if (ctrl && key == Qt::Key_A && shown) {
    model.setSelection(SoundRange{0, model.lengthMs()});
  } else if (key == Qt::Key_Escape) {
    if (model.busy())
      model.cancel();
    else
      model.setSelection(std::nullopt);
  } else if (ctrl) {
    // Any other Ctrl combination goes to the base class before the plain keys are checked, so
    // Ctrl+Left, for example, does not move the play line.
    QWidget::keyPressEvent(event);
    return;
  } else if (key == Qt::Key_Space && shown && !model.busy()) {
    model.preview().playPause();
  } else if (key == Qt::Key_Home && shown) {
    moveBy(0);
  } else if (key == Qt::Key_End && shown) {
    moveBy(model.lengthMs());
  } else if (key == Qt::Key_Left && shown) {
    moveBy(model.preview().playMs() - kStepMs);
  } else if (key == Qt::Key_Right && shown) {
    moveBy(model.preview().playMs() + kStepMs);
  } else if ((key == Qt::Key_Plus || key == Qt::Key_Equal) && shown) {
    model.zoom(0.5);
  } else if ((key == Qt::Key_Minus || key == Qt::Key_Underscore) && shown) {
    model.zoom(2);
  } else {
    // Unhandled keys are passed on unaccepted, so parent widgets can still use them.
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
}

// Returns none when no navigator can be found, or when the page is left without Done.
QCoro::Task<std::optional<EditedSound>> editAudioRecording(QWidget* context, QString path,
                                                           AudioEditPage::OnNewSound onNewSound, QString name,
                                                           AudioEditPage::OnRename onRename,
                                                           AudioEditModel::Parts parts) {
  auto* navigator = qobject_cast<Navigator*>(context);
  if (!navigator) navigator = Navigator::rootOf(context);
  if (!navigator) co_return std::nullopt;
  // The route builds the page itself, so the page is reached through a shared QPointer that
  // becomes null once the page is deleted. The builder keeps its own copies of the inputs and
  // parts because it runs after this call has moved on.
  auto page = std::make_shared<QPointer<AudioEditPage>>();
  AudioEditPage::Inputs inputs{path, name, std::move(onNewSound), std::move(onRename)};
  auto* route = new AudioEditRoute(
      [page, inputs, parts]() -> QWidget* {
        *page = new AudioEditPage(inputs, parts);
        return *page;
      },
      {kAudioEditRouteName, {}});
  // The future resolves when the route closes, with the value handed to `close` or with an empty
  // value.
  const QFuture<QVariant> closed = navigator->push(route);
  const QVariant result = co_await closed;
  // Left without Done: the preview stops at once rather than when the page is deleted.
  if (*page) (*page)->model().close();
  // Only a Done passes an EditedSound; leaving the page any other way yields none.
  if (!result.canConvert<EditedSound>()) co_return std::nullopt;
  co_return result.value<EditedSound>();
}
