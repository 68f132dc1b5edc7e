/*
 * Builds the transcriber's settings card: a fold card whose body lets the user choose, fetch,
 * import, test and remove speech models and pick a language. A TranscriberSetup does the work, and
 * its changed signal calls redraw. redraw reads the setup's state and sets the visibility, text
 * and enabled state of each widget from it. The card gets its dependencies through Parts;
 * withDefaults fills any left empty with the program-wide instances and real dialogs. Long actions
 * run as detached coroutines that check, through a QPointer, that the card still exists after each
 * wait.
 */
#include "transcriber/transcriber_card.h"

#include "base/detached.h"
#include "transcriber/transcriber_setup.h"
#include "transcriber/transcription_settings.h"
#include "transcriber/whisper_test_dialog.h"
#include "transcriber/whisper_transcriber.h"
#include "ui/dialogs/chosen_file.h"
#include "ui/dialogs/kelvo_confirm.h"
#include "ui/kit/kelvo_folds.h"
#include "ui/kit/kelvo_progress_bar.h"
#include "ui/kit/kelvo_symbol.h"
#include "ui/kit/pop_button.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/theme/kelvo_tint.h"
#include "ui/theme/style/kelvo_style.h"
#include "ui/theme/themed.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr double kReadyIconSize = 20;

const QString kFfmpegNote = QStringLiteral(
    "The recordings are turned into the WAV the transcriber reads by an ffmpeg on PATH (https://ffmpeg.org).");

// Each label wraps its words and follows the theme's type and colour for its role.
QLabel* text(TextRole role, ColorRole colour = &ColorScheme::onSurfaceVariant, const QString& words = {}) {
  auto* label = new QLabel(words);
  label->setWordWrap(true);
  Themed::text(label, role, colour);
  return label;
}

QPushButton* outlined(const QString& label, const QString& tip) {
  auto* button = new QPushButton(label);
  KelvoStyle::setButtonKind(button, ButtonKind::outlined);
  button->setToolTip(tip);
  return button;
}

// The open dialog for a model file, made by the platform's file dialog.
QCoro::Task<std::optional<QString>> chooseWithFileDialog(QWidget* context) {
  // The dialog's parent is the card's window, not the card.
  auto* dialog = new QFileDialog(context->window(), TranscriberCard::kChooseModel, QDir::homePath(),
                                 QStringLiteral("whisper.cpp models (*.bin);;All files (*)"));
  dialog->setFileMode(QFileDialog::ExistingFile);
  co_return co_await chosenFile(dialog);
}

QCoro::Task<bool> confirmRemoval(QWidget* context, QString label) {
  KelvoConfirmOptions options;
  options.words = QStringLiteral("%1 goes from this computer. You can download it again later.").arg(label);
  options.icon = QStringLiteral("delete");
  options.tone = ButtonTone::danger;
  co_return co_await kelvoConfirm(context, TranscriberCard::kRemove, QStringLiteral("Remove this speech model?"),
                                  std::move(options));
}

// Only parts that are still empty are replaced, so parts supplied by the caller win.
TranscriberCard::Parts withDefaults(TranscriberCard::Parts parts) {
  if (!parts.whisper) parts.whisper = &WhisperTranscriber::instance();
  if (!parts.settings) parts.settings = &TranscriptionSettings::instance();
  if (!parts.folds) parts.folds = &KelvoFolds::instance();
  if (!parts.chooseModel) parts.chooseModel = &chooseWithFileDialog;
  if (!parts.askRemove) parts.askRemove = &confirmRemoval;
  if (!parts.makeMic) parts.makeMic = &platformMicRecorder;
  return parts;
}

// The name lets the constructor find this body again once the base class has taken it.
QWidget* namedBody() {
  auto* body = new QWidget();
  body->setObjectName(QStringLiteral("transcriberBody"));
  return body;
}
}  // namespace

TranscriberCard::TranscriberCard(QWidget* parent) : TranscriberCard(Parts{}, parent) {}

// withDefaults runs twice: the base class needs the folds before _parts exists, and _parts needs a
// full copy of its own.
TranscriberCard::TranscriberCard(Parts parts, QWidget* parent)
    : KelvoFoldCard(*withDefaults(parts).folds, kFoldKey, QStringLiteral("transcribe"), QStringLiteral("Transcriber"),
                    namedBody(), QString(), parent),
      _parts(withDefaults(std::move(parts))),
      _setup(new TranscriberSetup(*_parts.whisper, *_parts.settings, this)) {
  // The body is found by the name namedBody gave it.
  buildBody(findChild<QWidget*>(QStringLiteral("transcriberBody")));
  connect(_setup, &ChangeNotifier::changed, this, &TranscriberCard::redraw);
  redraw();
  // redraw has already shown the loading state; start then fills the setup in the background.
  startDetached(_setup->start(), QStringLiteral("transcriber card"));
}

TranscriberCard::~TranscriberCard() = default;

QString TranscriberCard::whereText(const QString& modelPath) {
  return QStringLiteral("The transcriber reads this model from %1. If you have it as a whisper.cpp model file (%2), "
                        "choose it to put it there instead of downloading it.")
      .arg(QDir::toNativeSeparators(modelPath), QFileInfo(modelPath).fileName());
}

QString TranscriberCard::alsoHereText(const QString& label) {
  return QStringLiteral("%1 is on this computer too.").arg(label);
}

void TranscriberCard::buildBody(QWidget* body) {
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  _explanation = text(TextRole::bodySmall);
  _models = new QComboBox();
  _models->setToolTip(QStringLiteral("The speech model that writes your recordings down: a larger one is slower and "
                                     "more accurate"));
  // activated fires only on the user's choice, so the index changes made in redraw do not call
  // choose.
  connect(_models, &QComboBox::activated, this,
          [this](int index) { _setup->choose(_models->itemData(index).toString()); });
  _progress = new KelvoProgressBar();
  _progressText = text(TextRole::labelSmall);

  _readyRow = new QWidget();
  auto* readyLine = new QHBoxLayout(_readyRow);
  readyLine->setContentsMargins(0, 0, 0, 0);
  readyLine->addWidget(new KelvoSymbol(QStringLiteral("check_circle"), kReadyIconSize, KelvoColors::kGreen));
  readyLine->addWidget(text(TextRole::bodyLarge, &ColorScheme::onSurface, kReady), 1);

  _readyButton = new PopButton(kGetReady, nullptr, QStringLiteral("check"));
  _readyButton->setToolTip(QStringLiteral("Puts the chosen speech model in place so recordings can be written down"));
  _cancelButton = outlined(kCancel, QStringLiteral("Stops the download"));
  connect(_cancelButton, &QPushButton::clicked, this, [this] { _setup->cancel(); });
  _where = text(TextRole::bodySmall);
  _where->setTextInteractionFlags(Qt::TextSelectableByMouse);
  _chooseButton = outlined(kChooseModel, QStringLiteral("Copies a whisper.cpp model file from this computer into place"));
  connect(_chooseButton, &QPushButton::clicked, this,
          [this] { startDetached(chooseModelFile(), QStringLiteral("transcriber model file")); });

  _testButton = outlined(kTest, QStringLiteral("Records five seconds of your voice and writes them down"));
  connect(_testButton, &QPushButton::clicked, this, [this] {
    startDetached(openWhisperTest(this, *_parts.whisper, _parts.makeMic), QStringLiteral("transcriber test"));
  });
  _readyFirst = text(TextRole::bodySmall, &ColorScheme::onSurfaceVariant, kReadyFirst);
  _errorText = text(TextRole::bodyMedium, &ColorScheme::error);
  _problemText = text(TextRole::bodyMedium, &ColorScheme::error);
  _removable = new QWidget();
  _removableRows = new QVBoxLayout(_removable);
  _removableRows->setContentsMargins(0, 0, 0, 0);

  _languages = new QComboBox();
  _languages->setToolTip(QStringLiteral("The language your recordings are in"));
  for (const auto& language : TranscriptionSettings::languages()) _languages->addItem(language.label, language.code);
  connect(_languages, &QComboBox::activated, this,
          [this](int index) { _setup->setLanguage(_languages->itemData(index).toString()); });
  _ffmpegNote = text(TextRole::labelSmall, &ColorScheme::onSurfaceVariant, kFfmpegNote);

  // The order of this list is the order of the widgets from top to bottom in the column.
  const QList<QWidget*> parts{_explanation, _models,      _progress,     _progressText, _readyRow,
                              _readyButton, _cancelButton, _where,       _chooseButton, _testButton,
                              _readyFirst,  _errorText,    _problemText, _removable,    _languages,
                              _ffmpegNote};
  for (QWidget* part : parts) column->addWidget(part);
  // The test icon is tinted again whenever the theme changes.
  Themed::follow(_testButton, [this] {
    _testButton->setIcon(Icons::icon(QStringLiteral("mic"), AppTheme::instance().scheme().primary));
  });
}

QCoro::Task<> TranscriberCard::chooseModelFile() {
  // The card may be deleted while the dialog is open; the QPointer turns null in that case, and
  // the method stops.
  QPointer<TranscriberCard> self(this);
  const std::optional<QString> chosen = co_await _parts.chooseModel(this);
  if (!self || !chosen) co_return;
  co_await _setup->importFile(*chosen);
}

QCoro::Task<> TranscriberCard::removeModel(QString name) {
  QPointer<TranscriberCard> self(this);
  // A name missing from the table is labelled with a size of 0.
  const std::optional<SpeechModel> model = _parts.whisper->speechModels().find(name);
  const bool yes = co_await _parts.askRemove(this, TranscriberSetup::labelOf(name, model ? model->bytes : 0));
  if (!self || !yes) co_return;
  co_await _setup->remove(name);
}

void TranscriberCard::redraw() {
  const TranscriberSetup& setup = *_setup;
  const bool loaded = setup.loaded();
  const bool ready = loaded && setup.installed();
  const bool busy = setup.busy();
  _explanation->setText(setup.explanation());
  redrawChoices();
  _models->setEnabled(loaded && !busy);
  _progress->setVisible(busy);
  // While copying, or with no known total, the bar shows no fraction; 50 of 200 bytes shows 0.25.
  const bool measured = setup.total() >= 1 && setup.work() != TranscriberSetup::Work::copying;
  _progress->setValue(measured ? std::optional<double>(std::clamp(double(setup.received()) / setup.total(), 0.0, 1.0))
                               : std::nullopt);
  _progressText->setVisible(busy);
  _progressText->setText(setup.progressText());
  _readyRow->setVisible(ready);
  _readyButton->setVisible(!ready);
  _readyButton->setLabel(busy ? kGettingReady : kGetReady);
  _readyButton->setBusy(busy);
  // When the setup is loading or busy, the button gets an empty action, so clicking it does
  // nothing.
  _readyButton->setAction(loaded && !busy ? std::function<void()>([this] {
    startDetached(_setup->getReady(), QStringLiteral("transcriber install"));
  })
                                          : std::function<void()>());
  _cancelButton->setVisible(setup.canCancel());
  // "Missing" means the setup has loaded, the chosen model is not installed and nothing is
  // running; only then are the path and the import button shown.
  const bool missing = loaded && !setup.installed() && !busy;
  _where->setVisible(missing);
  if (missing) _where->setText(whereText(_parts.whisper->modelPath(setup.chosen())));
  _chooseButton->setVisible(missing);
  // Testing needs an installed model, no problem and no work under way.
  _testButton->setEnabled(ready && !setup.problem() && !busy);
  _readyFirst->setVisible(loaded && !setup.installed());
  _errorText->setVisible(setup.error().has_value());
  _errorText->setText(setup.error().value_or(QString()));
  _problemText->setVisible(ready && setup.problem().has_value());
  _problemText->setText(setup.problem().value_or(QString()));
  redrawRemovable();
  _languages->setEnabled(loaded);
  const int current = _languages->findData(setup.language());
  // The index changes only when it differs, and a language not in the list leaves it as it was.
  if (current >= 0 && current != _languages->currentIndex()) _languages->setCurrentIndex(current);
  setSummary(setup.summary());
}

void TranscriberCard::redrawChoices() {
  // Each choice is reduced to "name|label|enabled", so an unchanged list skips rebuilding the
  // combo box.
  const QList<TranscriberSetup::Choice> choices = _setup->choices();
  QStringList shown;
  for (const TranscriberSetup::Choice& choice : choices) {
    shown << choice.name + QLatin1Char('|') + choice.label + QLatin1Char('|') + QString::number(choice.enabled);
  }
  // Signals stay quiet while the items are cleared, added and selected.
  QSignalBlocker quiet(_models);
  if (shown == _shownChoices) {
    _models->setCurrentIndex(_models->findData(_setup->chosen()));
    return;
  }
  _shownChoices = shown;
  _models->clear();
  // If the combo box's model is not a QStandardItemModel, the cast gives null and every item stays
  // enabled.
  auto* items = qobject_cast<QStandardItemModel*>(_models->model());
  for (const TranscriberSetup::Choice& choice : choices) {
    _models->addItem(choice.label, choice.name);
    if (items) items->item(_models->count() - 1)->setEnabled(choice.enabled);
  }
  // If the chosen name is not in the list, findData gives -1 and nothing is selected.
  _models->setCurrentIndex(_models->findData(_setup->chosen()));
}

void TranscriberCard::redrawRemovable() {
  // While loading or busy the list is empty, which hides the whole section.
  const QStringList names = _setup->loaded() && !_setup->busy() ? _setup->removable() : QStringList();
  _removable->setVisible(!names.isEmpty());
  // Rows are rebuilt only when the list of names has changed.
  if (names == _shownRemovable) return;
  _shownRemovable = names;
  // takeAt(0) returns null once the layout is empty; each row's widget and its layout item are
  // deleted.
  while (QLayoutItem* row = _removableRows->takeAt(0)) {
    delete row->widget();
    delete row;
  }
  for (const QString& name : names) {
    const std::optional<SpeechModel> model = _parts.whisper->speechModels().find(name);
    auto* row = new QWidget();
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(text(TextRole::bodySmall, &ColorScheme::onSurfaceVariant,
                         alsoHereText(TranscriberSetup::labelOf(name, model ? model->bytes : 0))),
                    1);
    QPushButton* remove = outlined(kRemove, QStringLiteral("Removes this model's file from the computer"));
    // The object name lets removeButton find this button by the model's name.
    remove->setObjectName(QStringLiteral("remove-") + name);
    connect(remove, &QPushButton::clicked, this,
            [this, name] { startDetached(removeModel(name), QStringLiteral("transcriber model removal")); });
    line->addWidget(remove);
    _removableRows->addWidget(row);
  }
}

QPushButton* TranscriberCard::removeButton(const QString& name) const {
  auto* button = _removable->findChild<QPushButton*>(QStringLiteral("remove-") + name);
  // A button that exists but is hidden inside the card counts as absent.
  return button && button->isVisibleTo(this) ? button : nullptr;
}

// Collects the text of each label that is visible within the card and not empty, in the order
// findChildren returns them.
QStringList TranscriberCard::shownTexts() const {
  QStringList texts;
  for (QLabel* label : findChildren<QLabel*>()) {
    if (label->isVisibleTo(this) && !label->text().isEmpty()) texts << label->text();
  }
  return texts;
}
