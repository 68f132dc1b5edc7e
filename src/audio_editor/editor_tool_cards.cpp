/*
 * Builds the editor's two tool cards from lists of Tool entries. Each entry becomes an outlined
 * button, kept in _buttons under its label, and a click starts the entry's coroutine detached.
 * Tools that need a number, a file or gains first run a member coroutine that asks through a
 * dialog. That coroutine stops if the widget went away or nothing came back, and the other tools
 * call EditorTools directly. _redraw runs on every model change: it enables the buttons only while
 * a sound is loaded and nothing runs, and shows the mono, split and new-sound buttons only where
 * they apply.
 */
#include "audio_editor/editor_tool_cards.h"

#include "audio_editor/audio_edit_model.h"
#include "audio_editor/editor_tool_dialogs.h"
#include "audio_editor/editor_tools.h"
#include "base/detached.h"
#include "ui/kit/kelvo_fold_card.h"
#include "ui/kit/kelvo_wrap_layout.h"
#include "ui/kit/shortcut_tip.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/theme/kelvo_tokens.h"
#include "ui/theme/style/kelvo_style.h"
#include "ui/theme/themed.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

using namespace EditorToolRules;

namespace {
// What the hints overlay and the tooltips say about each fixed effect.
const QHash<QString, QString>& fixedEffectTips() {
  // Keyed by the exact labels handed to fixed() below: a label missing here gets an empty tip, and
  // one missing from fixedEffectIcons gets an empty icon name, since QHash::value then returns a
  // default string.
  static const QHash<QString, QString> tips{
      {QStringLiteral("Normalize"), QStringLiteral("Bring it to an even, standard loudness")},
      {QStringLiteral("Even out loudness"), QStringLiteral("Make loud parts quieter and quiet parts louder")},
      {QStringLiteral("Reduce noise"), QStringLiteral("Take out steady background noise")},
      {QStringLiteral("Reduce noise (strong)"), QStringLiteral("Take out more noise, at some cost to the voice")},
      {QStringLiteral("Remove rumble"), QStringLiteral("Take out low rumble, such as wind or traffic")},
      {QStringLiteral("Remove hiss"), QStringLiteral("Take out high hiss")},
      {QStringLiteral("Clearer voice"), QStringLiteral("Make speech stand out")},
      {QStringLiteral("Echo"), QStringLiteral("Add an echo")},
      {QStringLiteral("Room"), QStringLiteral("Make it sound as if it were in a room")},
      {QStringLiteral("Reverse"), QStringLiteral("Play it backwards")},
      {QStringLiteral("Remove pauses"), QStringLiteral("Take out silent pauses longer than half a second")},
  };
  return tips;
}

const QHash<QString, QString>& fixedEffectIcons() {
  static const QHash<QString, QString> icons{
      {QStringLiteral("Normalize"), QStringLiteral("graphic_eq")},
      {QStringLiteral("Even out loudness"), QStringLiteral("compress")},
      {QStringLiteral("Reduce noise"), QStringLiteral("blur_linear")},
      {QStringLiteral("Reduce noise (strong)"), QStringLiteral("blur_on")},
      {QStringLiteral("Remove rumble"), QStringLiteral("waves")},
      {QStringLiteral("Remove hiss"), QStringLiteral("hearing")},
      {QStringLiteral("Clearer voice"), QStringLiteral("record_voice_over")},
      {QStringLiteral("Echo"), QStringLiteral("surround_sound")},
      {QStringLiteral("Room"), QStringLiteral("spatial_audio")},
      {QStringLiteral("Reverse"), QStringLiteral("swap_horiz")},
      {QStringLiteral("Remove pauses"), QStringLiteral("fast_forward")},
  };
  return icons;
}

// A card's content: the buttons wrap in rows.
QWidget* buttonRows(KelvoWrapLayout*& rows) {
  // The layout is made on area, which owns it; rows hands it back so the caller can add buttons to
  // it while returning area as the card's content.
  auto* area = new QWidget;
  rows = new KelvoWrapLayout(area, kelvo_tokens::kToolGap);
  return area;
}
}  // namespace

EditorToolCards::EditorToolCards(EditorTools& tools, QWidget* parent)
    : QWidget(parent), _tools(tools), _askForSound(&askForSoundFile) {
  // Each card's content is built while the card is made, so _add has filled _buttons before
  // _redraw runs at the end of this constructor.
  _editCard =
      new KelvoFoldCard(QStringLiteral("audio_edit.tools.edit"), QStringLiteral("content_cut"), QStringLiteral("Edit"),
                        _buildEdit(), QStringLiteral("Cut, copy, paste, delete, trim, silence, split"));
  _effectsCard = new KelvoFoldCard(QStringLiteral("audio_edit.tools.effects"), QStringLiteral("auto_fix_high"),
                                   QStringLiteral("Effects"), _buildEffects(),
                                   QStringLiteral("Fades, loudness, noise, bass and treble, echo and more"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kelvo_tokens::kToolGap);
  column->addWidget(_editCard);
  column->addWidget(_effectsCard);
  // Any change to the model redraws the buttons; the call after it sets their state before the
  // first change comes.
  connect(&_tools.model(), &ChangeNotifier::changed, this, &EditorToolCards::_redraw);
  _redraw();
}

QWidget* EditorToolCards::_buildEdit() {
  KelvoWrapLayout* rows = nullptr;
  QWidget* area = buttonRows(rows);
  // The lambdas below capture this reference by reference, which reaches the EditorTools object
  // itself rather than this function's local.
  EditorTools& tools = _tools;
  // Entries with a key sequence show it in their tooltip; the others leave keys empty. "Put in
  // silence" and "Add a sound" go through member coroutines, because they ask the user first.
  const QList<Tool> edit{
      {"Cut", "content_cut", "Take the selection out and keep it to paste", [&tools] { return tools.cut(); },
       QKeySequence::Cut},
      {"Copy", "content_copy", "Keep the selection to paste", [&tools] { return tools.copy(); }, QKeySequence::Copy},
      {"Paste", "content_paste", "Put what you copied at the play line, or over the selection",
       [&tools] { return tools.paste(); }, QKeySequence::Paste},
      {"Delete", "delete", "Take the selection out", [&tools] { return tools.remove(); }, QKeySequence(Qt::Key_Delete)},
      {"Keep only the selection", "crop", "Take out everything but the selection",
       [&tools] { return tools.keepSelection(); }},
      {"Silence", "volume_off", "Make the selection silent", [&tools] { return tools.silence(); }},
      {"Put in silence", "space_bar", "Put a pause in at the play line", [this] { return _putInSilence(); }},
      {"Add a sound", "library_add", "Put another sound file in at the play line, or over the selection",
       [this] { return _addSound(); }},
      {"Split at the play line", "call_split", "Make the part after the play line a recording of its own",
       [&tools] { return tools.split(); }},
      {"Selection as a new sound", "save_as", "Keep the selection as a new recording",
       [&tools] { return tools.selectionAsNew(); }},
  };
  for (const Tool& tool : edit) _add(rows, tool);
  return area;
}

QWidget* EditorToolCards::_buildEffects() {
  KelvoWrapLayout* rows = nullptr;
  QWidget* buttons = buttonRows(rows);
  EditorTools& tools = _tools;
  // Builds a fixed effect's entry from its label alone: the icon and tip are looked up by it, and
  // the label is copied into the lambda to name the effect to EditorTools::fixedEffect.
  const auto fixed = [&tools](const QString& label) -> Tool {
    return {label, fixedEffectIcons().value(label), fixedEffectTips().value(label),
            [&tools, label] { return tools.fixedEffect(label); }};
  };
  const QList<Tool> effects{
      {"Fade in", "trending_up", "Let the start rise from silence", [&tools] { return tools.fade(Fade::in); }},
      {"Fade out", "trending_down", "Let the end sink into silence", [&tools] { return tools.fade(Fade::out); }},
      fixed("Normalize"),
      {"Louder or quieter", "volume_up", "Change the loudness by a number of decibels",
       [this] { return _louderOrQuieter(); }},
      fixed("Even out loudness"),
      fixed("Reduce noise"),
      fixed("Reduce noise (strong)"),
      fixed("Remove rumble"),
      fixed("Remove hiss"),
      fixed("Clearer voice"),
      {"Bass and treble", "equalizer", "Turn the low and the high sounds up or down",
       [this] { return _bassAndTreble(); }},
      {"Speed", "speed", "Play faster or slower, the pitch kept", [this] { return _speed(); }},
      fixed("Echo"),
      fixed("Room"),
      fixed("Reverse"),
      fixed("Remove pauses"),
      {"Make mono", "call_merge", "Mix the channels into one", [&tools] { return tools.makeMono(); }},
  };
  for (const Tool& tool : effects) _add(rows, tool);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  // The explaining note sits above the buttons in the card's column.
  auto* note = new QLabel(kEffectsNote);
  note->setWordWrap(true);
  Themed::text(note, TextRole::bodyMedium, &ColorScheme::onSurfaceVariant);
  column->addWidget(note);
  column->addWidget(buttons);
  return content;
}

void EditorToolCards::_add(QLayout* row, Tool tool) {
  auto* button = new QPushButton(tool.label);
  KelvoStyle::setButtonKind(button, ButtonKind::outlined);
  button->setIconSize(QSize(kelvo_tokens::kToolIconSize, kelvo_tokens::kToolIconSize));
  button->setAccessibleName(tool.label);
  button->setToolTip(withShortcut(tool.tip, tool.keys));
  // The icon is drawn in the theme's primary colour, from inside Themed::follow.
  Themed::follow(button, [button, icon = tool.icon] {
    button->setIcon(Icons::icon(icon, AppTheme::instance().scheme().primary));
  });
  // The run function is moved into the click handler, and each click starts its own detached task,
  // so the handler returns at once.
  connect(button, &QPushButton::clicked, this,
          [run = std::move(tool.run)] { startDetached(run(), QStringLiteral("sound edit")); });
  row->addWidget(button);
  // Labels are the keys of _buttons, so _redraw and button() find a button only by the exact text
  // of its entry.
  _buttons.insert(tool.label, button);
}

void EditorToolCards::_redraw() {
  const AudioEditModel& model = _tools.model();
  // Buttons work only with a sound loaded and no operation running.
  const bool idle = !model.busy() && model.sound();
  for (QPushButton* button : std::as_const(_buttons)) button->setEnabled(idle);
  // "Make mono" is shown only when a sound is loaded and offersMono accepts its channel count; it
  // is looked up by label, so this text and the entry's label must stay the same.
  _buttons.value("Make mono")->setVisible(model.sound() && offersMono(model.sound()->channels()));
  // These two are shown only when EditorTools makesNewSounds; as above, they are found by their
  // exact labels.
  for (const char* label : {"Split at the play line", "Selection as a new sound"})
    _buttons.value(label)->setVisible(_tools.makesNewSounds());
}

QCoro::Task<> EditorToolCards::_putInSilence() {
  // The dialog may still be up when the widget is destroyed; the QPointer is then null, and the
  // step is dropped, as it is when no number comes back.
  QPointer<EditorToolCards> self(this);
  const std::optional<double> seconds = co_await askNumber(this, silenceQuestion());
  if (!self || !seconds) co_return;
  co_await _tools.insertSilence(*seconds);
}

QCoro::Task<> EditorToolCards::_addSound() {
  QPointer<EditorToolCards> self(this);
  // A copy of the asker is awaited, so a later setAskForSound, or the widget's destruction, does
  // not remove the function object while its dialog is up.
  const AskForSound ask = _askForSound;
  const std::optional<QString> file = co_await ask(this);
  if (!self || !file) co_return;
  co_await _tools.addSound(*file);
}

QCoro::Task<> EditorToolCards::_louderOrQuieter() {
  QPointer<EditorToolCards> self(this);
  // The question is told whether there is a selection, so it can be put differently for a
  // selection than for the whole sound.
  const std::optional<double> db = co_await askNumber(this, gainQuestion(bool(_tools.model().selection())));
  if (!self || !db) co_return;
  co_await _tools.gain(*db);
}

QCoro::Task<> EditorToolCards::_speed() {
  QPointer<EditorToolCards> self(this);
  const std::optional<double> factor = co_await askNumber(this, speedQuestion(bool(_tools.model().selection())));
  if (!self || !factor) co_return;
  co_await _tools.speed(*factor);
}

QCoro::Task<> EditorToolCards::_bassAndTreble() {
  QPointer<EditorToolCards> self(this);
  // Both gains come back together; when nothing comes back, the sound is left as it is.
  const std::optional<ShelfGains> gains = co_await askBassAndTreble(this);
  if (!self || !gains) co_return;
  co_await _tools.equalizer(gains->bassDb, gains->trebleDb);
}
