#include "transcriber/transcriber_card.h"

#include "base/detached.h"
#include "transcriber/model_file_import.h"
#include "transcriber/transcription_settings.h"
#include "transcriber/whisper_test_dialog.h"
#include "transcriber/whisper_transcriber.h"
#include "ui/dialogs/chosen_file.h"
#include "ui/dialogs/kelvo_dialog.h"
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
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

namespace {
constexpr qint64 kExpectedModelBytes = 60'000'000;
constexpr qint64 kMegabyte = 1'000'000;
constexpr double kReadyIconSize = 20;

const QString kFfmpegNote = QStringLiteral(
    "On this computer the recordings are turned into WAV by an ffmpeg on PATH (https://ffmpeg.org); the phone "
    "builds bring their own.");

QLabel* text(TextRole role, ColorRole colour = &ColorScheme::onSurfaceVariant, const QString& words = {}) {
  auto* label = new QLabel(words);
  label->setWordWrap(true);
  Themed::text(label, role, colour);
  return label;
}

// The open dialog for a model file, made by the platform's file dialog.
QCoro::Task<std::optional<QString>> chooseWithFileDialog(QWidget* context) {
  auto* dialog = new QFileDialog(context->window(), TranscriberCard::kChooseModel, QDir::homePath(),
                                 QStringLiteral("whisper.cpp models (*.bin);;All files (*)"));
  dialog->setFileMode(QFileDialog::ExistingFile);
  co_return co_await chosenFile(dialog);
}

TranscriberCard::Parts withDefaults(TranscriberCard::Parts parts) {
  if (!parts.whisper) parts.whisper = &WhisperTranscriber::instance();
  if (!parts.settings) parts.settings = &TranscriptionSettings::instance();
  if (!parts.folds) parts.folds = &KelvoFolds::instance();
  if (!parts.chooseModel) parts.chooseModel = &chooseWithFileDialog;
  if (!parts.makeMic) parts.makeMic = &platformMicRecorder;
  return parts;
}

QWidget* namedBody() {
  auto* body = new QWidget();
  body->setObjectName(QStringLiteral("transcriberBody"));
  return body;
}

QString summaryOf(bool installed) {
  return installed ? QStringLiteral("base model, ready") : QStringLiteral("base model, getting ready");
}
}  // namespace

TranscriberCard::TranscriberCard(QWidget* parent) : TranscriberCard(Parts{}, parent) {}

TranscriberCard::TranscriberCard(Parts parts, QWidget* parent)
    : KelvoFoldCard(*withDefaults(parts).folds, kFoldKey, QStringLiteral("transcribe"), QStringLiteral("Transcriber"),
                    namedBody(), summaryOf(false), parent),
      _parts(withDefaults(std::move(parts))) {
  buildBody(findChild<QWidget*>(QStringLiteral("transcriberBody")));
  redraw();
  startDetached(start(), QStringLiteral("transcriber card"));
}

QString TranscriberCard::progressText(qint64 received, qint64 total, bool copying) {
  const QString doing = copying ? QStringLiteral("Copying…") : QStringLiteral("Downloading…");
  if (total < 1) return doing + QStringLiteral(" %1 MB").arg(received / kMegabyte);
  return doing + QStringLiteral(" %1 of %2 MB").arg(received / kMegabyte).arg(total / kMegabyte);
}

QString TranscriberCard::whereText(const QString& modelPath) {
  return QStringLiteral("No speech model is in place. The transcriber reads it from %1. If you have a whisper.cpp "
                        "model file (ggml-base.bin), choose it to put it there.")
      .arg(QDir::toNativeSeparators(modelPath));
}

void TranscriberCard::buildBody(QWidget* body) {
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  _explanation = text(TextRole::bodySmall, &ColorScheme::onSurfaceVariant, kExplanation);
  _progress = new KelvoProgressBar();
  _progressText = text(TextRole::labelSmall);

  _readyRow = new QWidget();
  auto* readyLine = new QHBoxLayout(_readyRow);
  readyLine->setContentsMargins(0, 0, 0, 0);
  readyLine->addWidget(new KelvoSymbol(QStringLiteral("check_circle"), kReadyIconSize, KelvoColors::kGreen));
  readyLine->addWidget(text(TextRole::bodyLarge, &ColorScheme::onSurface, kReady), 1);

  _readyButton = new PopButton(kGetReady, nullptr, QStringLiteral("check"));
  _readyButton->setToolTip(QStringLiteral("Puts the speech model in place so recordings can be written down"));
  _where = text(TextRole::bodySmall);
  _where->setTextInteractionFlags(Qt::TextSelectableByMouse);
  _chooseButton = new QPushButton(kChooseModel);
  KelvoStyle::setButtonKind(_chooseButton, ButtonKind::outlined);
  _chooseButton->setToolTip(QStringLiteral("Copies a whisper.cpp model file from this computer into place"));
  connect(_chooseButton, &QPushButton::clicked, this,
          [this] { startDetached(chooseModelFile(), QStringLiteral("transcriber model file")); });

  _testButton = new QPushButton(kTest);
  KelvoStyle::setButtonKind(_testButton, ButtonKind::outlined);
  _testButton->setIcon(QIcon());
  _testButton->setToolTip(QStringLiteral("Records five seconds of your voice and writes them down"));
  connect(_testButton, &QPushButton::clicked, this, [this] {
    startDetached(openWhisperTest(this, *_parts.whisper, _parts.makeMic), QStringLiteral("transcriber test"));
  });
  _readyFirst = text(TextRole::bodySmall, &ColorScheme::onSurfaceVariant, kReadyFirst);
  _errorText = text(TextRole::bodyMedium, &ColorScheme::error);
  _problemText = text(TextRole::bodyMedium, &ColorScheme::error);

  _languages = new QComboBox();
  _languages->setToolTip(QStringLiteral("The language your recordings are in"));
  for (const auto& language : TranscriptionSettings::languages()) _languages->addItem(language.label, language.code);
  connect(_languages, &QComboBox::activated, this,
          [this](int index) { _parts.settings->setLanguage(_languages->itemData(index).toString()); });
  _ffmpegNote = text(TextRole::labelSmall, &ColorScheme::onSurfaceVariant, kFfmpegNote);

  const QList<QWidget*> parts{_explanation, _progress,  _progressText, _readyRow,   _readyButton,
                              _where,       _chooseButton, _testButton,  _readyFirst, _errorText,
                              _problemText, _languages,   _ffmpegNote};
  for (QWidget* part : parts) column->addWidget(part);
  Themed::follow(_testButton, [this] {
    _testButton->setIcon(Icons::icon(QStringLiteral("mic"), AppTheme::instance().scheme().primary));
  });
  connect(_parts.settings, &ChangeNotifier::changed, this, &TranscriberCard::redraw);
}

QCoro::Task<> TranscriberCard::start() {
  QPointer<TranscriberCard> self(this);
  co_await _parts.settings->load();
  if (!self) co_return;
  co_await refresh();
  if (!self) co_return;
  _loaded = true;
  redraw();
  if (_parts.whisper->isInstalling(TranscriptionModel::base)) co_await install();
}

QCoro::Task<> TranscriberCard::refresh() {
  QPointer<TranscriberCard> self(this);
  const bool installed = _parts.whisper->isInstalled(TranscriptionModel::base);
  const std::optional<QString> problem = co_await _parts.whisper->problem();
  if (!self) co_return;
  _installed = installed;
  _problem = problem;
  redraw();
}

QCoro::Task<> TranscriberCard::install() {
  QPointer<TranscriberCard> self(this);
  _parts.settings->setAutoDownload();
  _installing = true;
  _received = 0;
  _total = kExpectedModelBytes;
  _error.reset();
  redraw();
  // A named callback, not a temporary in the co_await: GCC 12 destroys such temporaries twice,
  // which drops the card's guard count once too often and damages the heap when the card goes.
  std::function<void(qint64, qint64)> onProgress = [self](qint64 received, qint64 total) {
    if (self) self->showProgress(received, total > 0 ? total : self->_total);
  };
  try {
    co_await _parts.whisper->installModel(TranscriptionModel::base, std::move(onProgress));
  } catch (const std::exception& error) {
    if (self) _error = kInstallFailed + QString::fromUtf8(error.what());
  }
  if (!self) co_return;
  _installing = false;
  _copyingChosen = false;
  co_await refresh();
}

QCoro::Task<> TranscriberCard::chooseModelFile() {
  QPointer<TranscriberCard> self(this);
  const std::optional<QString> chosen = co_await _parts.chooseModel(this);
  if (!self || !chosen) co_return;
  _installing = true;
  _copyingChosen = true;
  _received = 0;
  _total = 0;  // the copy's first report gives it, read on the worker rather than here
  _error.reset();
  redraw();
  try {
    const QString target = _parts.whisper->engine().modelPath(modelName(TranscriptionModel::base));
    // Named for the same reason as in install().
    std::function<void(qint64, qint64)> onProgress = [self](qint64 received, qint64 total) {
      if (self) self->showProgress(received, total);
    };
    co_await ModelFileImport::import(*chosen, target, std::move(onProgress));
    if (self) _parts.settings->setAutoDownload();
  } catch (const std::exception& error) {
    if (self) _error = QString::fromUtf8(error.what());
  }
  if (!self) co_return;
  _installing = false;
  _copyingChosen = false;
  co_await refresh();
}

void TranscriberCard::showProgress(qint64 received, qint64 total) {
  _received = received;
  if (total > 0) _total = total;
  redraw();
}

void TranscriberCard::redraw() {
  const bool ready = _loaded && _installed;
  _progress->setVisible(_installing);
  _progress->setValue(_total < 1 ? std::nullopt
                                 : std::optional<double>(std::clamp(double(_received) / _total, 0.0, 1.0)));
  _progressText->setVisible(_installing);
  _progressText->setText(progressText(_received, _total, _copyingChosen));
  _readyRow->setVisible(ready);
  _readyButton->setVisible(!ready);
  _readyButton->setLabel(_installing ? kGettingReady : kGetReady);
  _readyButton->setBusy(_installing);
  _readyButton->setAction(_loaded && !_installing ? std::function<void()>([this] {
    startDetached(install(), QStringLiteral("transcriber install"));
  })
                                                  : std::function<void()>());
  const bool missing = _loaded && !_installed && !_installing;
  _where->setVisible(missing);
  if (missing) _where->setText(whereText(_parts.whisper->engine().modelPath(modelName(TranscriptionModel::base))));
  _chooseButton->setVisible(missing);
  _testButton->setEnabled(ready && !_problem && !_installing);
  _readyFirst->setVisible(_loaded && !_installed);
  _errorText->setVisible(_error.has_value());
  _errorText->setText(_error.value_or(QString()));
  _problemText->setVisible(ready && _problem.has_value());
  _problemText->setText(_problem.value_or(QString()));
  _languages->setEnabled(_loaded);
  const int current = _languages->findData(_parts.settings->language());
  if (current >= 0 && current != _languages->currentIndex()) _languages->setCurrentIndex(current);
  setSummary(summaryOf(_installed));
}

QStringList TranscriberCard::shownTexts() const {
  QStringList texts;
  for (QLabel* label : findChildren<QLabel*>()) {
    if (label->isVisibleTo(this) && !label->text().isEmpty()) texts << label->text();
  }
  return texts;
}
