/*
 * Holds everything the transcriber card shows, with no widget, and changes it. It does this by
 * calling WhisperTranscriber and TranscriptionSettings, then telling its listeners. start() waits
 * for the settings, checks the chosen model, and only then marks itself loaded. getReady() and
 * importFile() set the current work and feed install or copy reports into showProgress(). Each
 * ends by clearing the work and calling refresh(), so installed(), problem() and removable() match
 * the disk again. Every coroutine keeps a QPointer to itself and stops after any await that finds
 * it gone, so members are never touched after destruction.
 */
#include "transcriber/transcriber_setup.h"

#include "base/detached.h"
#include "transcriber/model_file_import.h"
#include "transcriber/speech_models.h"
#include "transcriber/transcription_settings.h"
#include "transcriber/whisper_transcriber.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace {
// Decimal megabytes with integer division: 487,600,000 bytes shows as 487 MB.
constexpr qint64 kMegabyte = 1'000'000;

// What each size of model is good for.
QString noteOf(const QString& name) {
  // Tested in order, so a name matching none of these gets no note, and labelOf then adds only the
  // size.
  if (name.startsWith(QStringLiteral("tiny"))) return QStringLiteral("fastest");
  if (name == SpeechModels::kDefault) return QStringLiteral("the default");
  if (name.startsWith(QStringLiteral("small"))) return QStringLiteral("more accurate");
  return {};
}
}  // namespace

TranscriberSetup::TranscriberSetup(WhisperTranscriber& whisper, TranscriptionSettings& settings, QObject* parent)
    : ChangeNotifier(parent), _whisper(whisper), _settings(settings) {
  // Settings changes, such as the settings finishing their load or the language changing, reach
  // this object's listeners too, so the card redraws on them.
  connect(&_settings, &ChangeNotifier::changed, this, &ChangeNotifier::notifyListeners);
}

QString TranscriberSetup::chosen() const { return _settings.model(); }
QString TranscriberSetup::language() const { return _settings.language(); }

QCoro::Task<> TranscriberSetup::start() {
  QPointer<TranscriberSetup> self(this);
  co_await _settings.load();
  if (!self) co_return;
  co_await refresh();
  if (!self) co_return;
  // Set only after the first refresh, so summary() never calls a model ready before it has been
  // checked.
  _loaded = true;
  notifyListeners();
  // The copy start-up began, or another card's download: show it here too.
  if (_whisper.isInstalling(chosen())) co_await getReady();
}

QCoro::Task<> TranscriberSetup::refresh() {
  QPointer<TranscriberSetup> self(this);
  const bool installed = _whisper.isInstalled(chosen());
  const std::optional<QString> problem = co_await _whisper.problem();
  if (!self) co_return;
  const QStringList onDisk = co_await _whisper.installedModels();
  if (!self) co_return;
  // The three results are assigned together after both awaits, so listeners see one consistent
  // update; the chosen model is then taken out of the removable list.
  _installed = installed;
  _problem = problem;
  _removable = onDisk;
  _removable.removeAll(chosen());
  notifyListeners();
}

QCoro::Task<> TranscriberSetup::getReady() {
  QPointer<TranscriberSetup> self(this);
  const QString name = chosen();
  // Records that the built-in transcriber is wanted; the settings do not notify for this.
  _settings.setAutoDownload();
  _work = Work::downloading;
  _received = 0;
  // Starts from the table's size, so the text reads "0 of 147 MB" before any report; an unlisted
  // name gives 0, which reads "Downloading… 0 MB".
  _total = sizeOf(name);
  _error.reset();
  // When an install of this model is already running, its progress so far shows at once instead of
  // starting from zero.
  if (const std::optional<InstallProgress> sofar = _whisper.installProgress(name)) showProgress(*sofar);
  notifyListeners();
  // A named callback, not a temporary in the co_await: GCC 12 destroys such temporaries twice.
  InstallListener onProgress = [self](const InstallProgress& progress) {
    // Reports can arrive after the setup is gone, so each one is dropped then.
    if (self) self->showProgress(progress);
  };
  // A cancel leaves no error, and any other failure keeps its message after kInstallFailed. Either
  // way the code goes on to clear the work and refresh, so installed() reflects the disk.
  try {
    co_await _whisper.installModel(name, std::move(onProgress));
  } catch (const DownloadCancelled&) {
    // The user's own doing: nothing to report.
  } catch (const std::exception& error) {
    if (self) _error = kInstallFailed + QString::fromUtf8(error.what());
  }
  if (!self) co_return;
  // Cleared before refresh so busy() is false by the time refresh notifies.
  _work = Work::none;
  co_await refresh();
}

// Only forwards the request; the running getReady() catches DownloadCancelled and clears the work
// itself.
void TranscriberSetup::cancel() { _whisper.cancelInstall(chosen()); }

QCoro::Task<> TranscriberSetup::importFile(QString source) {
  QPointer<TranscriberSetup> self(this);
  // Stays importing through every report, because showProgress() keeps it, so the text shows
  // "Copying…" with counts rather than the asset text.
  _work = Work::importing;
  _received = 0;
  _total = 0;  // the copy's first report gives it, read on the worker rather than here
  _error.reset();
  notifyListeners();
  try {
    // The file goes where the chosen model is looked for, so the chosen model is the one it
    // replaces.
    const QString target = _whisper.modelPath(chosen());
    std::function<void(qint64, qint64)> onProgress = [self](qint64 received, qint64 total) {
      if (self) self->showProgress(InstallProgress{InstallStep::copying, received, total});
    };
    co_await ModelFileImport::import(source, target, std::move(onProgress));
    // Marked as wanted only when the import succeeded.
    if (self) _settings.setAutoDownload();
  } catch (const std::exception& error) {
    // Unlike download failures, import errors show the message with no prefix.
    if (self) _error = QString::fromUtf8(error.what());
  }
  if (!self) co_return;
  _work = Work::none;
  co_await refresh();
}

void TranscriberSetup::choose(const QString& name) {
  // Ignored while any work runs, because cancel() and the running work both read chosen() and must
  // keep meaning the same model.
  if (busy() || name == chosen()) return;
  _error.reset();
  _settings.setModel(name);
  // Set at once so the card redraws with the new model's state; problem and removable models
  // follow when the detached refresh finishes.
  _installed = _whisper.isInstalled(name);
  notifyListeners();
  startDetached(refresh(), QStringLiteral("transcriber setup"));
}

void TranscriberSetup::setLanguage(const QString& code) {
  // A language change can change the model: "small.en" with "fr" becomes "small". So the model is
  // compared before and after, and refresh runs only when it changed.
  const QString before = chosen();
  _settings.setLanguage(code);
  if (chosen() != before) startDetached(refresh(), QStringLiteral("transcriber setup"));
}

QCoro::Task<> TranscriberSetup::remove(QString name) {
  QPointer<TranscriberSetup> self(this);
  // The chosen model and a model being installed are never removed; the call just returns.
  if (name == chosen() || _whisper.isInstalling(name)) co_return;
  _error.reset();
  try {
    co_await _whisper.removeModel(name);
  } catch (const std::exception& error) {
    if (self) _error = kRemoveFailed + QString::fromUtf8(error.what());
  }
  if (!self) co_return;
  co_await refresh();
}

void TranscriberSetup::showProgress(const InstallProgress& progress) {
  // Outside an import, the reported step decides between an asset copy and a download, and only a
  // download can be cancelled.
  if (_work != Work::importing) {
    _work = progress.step == InstallStep::copying ? Work::copying : Work::downloading;
  }
  _received = progress.received;
  // A report with no total keeps the total known before.
  if (progress.total > 0) _total = progress.total;
  notifyListeners();
}

qint64 TranscriberSetup::sizeOf(const QString& name) const {
  const std::optional<SpeechModel> model = _whisper.speechModels().find(name);
  return model ? model->bytes : 0;
}

QList<TranscriberSetup::Choice> TranscriberSetup::choices() const {
  // English-only models are enabled only for English or for "auto".
  const bool englishAllowed = language() == QStringLiteral("en") || language() == QStringLiteral("auto");
  QList<Choice> offered;
  for (const SpeechModel& model : _whisper.speechModels().models()) {
    offered.append(Choice{model.name, labelOf(model.name, model.bytes), !model.englishOnly() || englishAllowed});
  }
  // A model put in place by hand under a name the table does not list is still the choice.
  const bool listed = std::any_of(offered.begin(), offered.end(), [this](const Choice& c) { return c.name == chosen(); });
  // Added last, always enabled and with no size, so the combo box can still show the chosen model.
  if (!listed) offered.append(Choice{chosen(), labelOf(chosen(), 0), true});
  return offered;
}

// For "tiny.en" and 77,000,000 bytes: chopped(3) leaves "tiny", which becomes "Tiny, English
// only". The details "77 MB" and "fastest" then give "Tiny, English only (77 MB, fastest)". A name
// that chops to nothing keeps the whole name.
QString TranscriberSetup::labelOf(const QString& name, qint64 bytes) {
  const bool english = SpeechModel::isEnglishOnly(name);
  const QString family = english ? name.chopped(3) : name;
  QString label = family.isEmpty() ? name : family.left(1).toUpper() + family.mid(1);
  if (english) label += QStringLiteral(", English only");
  QStringList details;
  if (bytes > 0) details << QStringLiteral("%1 MB").arg(bytes / kMegabyte);
  if (!noteOf(name).isEmpty()) details << noteOf(name);
  if (!details.isEmpty()) label += QStringLiteral(" (") + details.join(QStringLiteral(", ")) + QLatin1Char(')');
  return label;
}

QString TranscriberSetup::progressText() const {
  // An asset copy shows a fixed text without counts.
  if (_work == Work::copying) return kCopyingAsset;
  return progressText(_received, _total, _work == Work::importing);
}

QString TranscriberSetup::progressText(qint64 received, qint64 total, bool copying) {
  const QString doing = copying ? QStringLiteral("Copying…") : QStringLiteral("Downloading…");
  // A total below 1 means the size is unknown: "Downloading… 12 MB". Otherwise 12,500,000 of
  // 147,000,000 bytes gives "Downloading… 12 of 147 MB".
  if (total < 1) return doing + QStringLiteral(" %1 MB").arg(received / kMegabyte);
  return doing + QStringLiteral(" %1 of %2 MB").arg(received / kMegabyte).arg(total / kMegabyte);
}

QString TranscriberSetup::summary() const {
  // Ready needs both loaded and installed; before the load finishes, and without work, the summary
  // says "not on this computer yet".
  if (_loaded && _installed) return QStringLiteral("%1 model, ready").arg(chosen());
  if (busy()) return QStringLiteral("%1 model, getting ready").arg(chosen());
  return QStringLiteral("%1 model, not on this computer yet").arg(chosen());
}

QString TranscriberSetup::explanation() const {
  // Only the host of the model address is named, not the full address.
  return QStringLiteral(
             "Click Transcribe on a recording and the transcriber built into the app writes it down on this "
             "computer. It needs a speech model, which the app downloads once from %1, and only when you click the "
             "button below. Nothing about your recordings leaves the computer.")
      .arg(_whisper.speechModels().address().host());
}
