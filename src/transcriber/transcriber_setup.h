#pragma once

#include "base/change_notifier.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class TranscriptionSettings;
class WhisperTranscriber;
struct InstallProgress;

// What the transcriber's Settings card shows and does, without a widget: which model is
// chosen and whether it is in place, getting it ready (copied from the program's assets,
// downloaded, or taken from a file the user chose) with progress and Cancel, the other models
// on the computer and their removal, and the language. Listeners hear every change.
class TranscriberSetup : public ChangeNotifier {
  Q_OBJECT
public:
  enum class Work { none, copying, downloading, importing };

  // One entry of the model choice.
  struct Choice {
    QString name;
    QString label;
    bool enabled = true;  // English-only models wait for English or "let the transcriber tell"
  };

  static inline const QString kInstallFailed = QStringLiteral("Could not download it: ");
  static inline const QString kRemoveFailed = QStringLiteral("Could not remove it: ");
  static inline const QString kCopyingAsset = QStringLiteral("Copying the model that came with the app…");

  TranscriberSetup(WhisperTranscriber& whisper, TranscriptionSettings& settings, QObject* parent = nullptr);

  // Waits for the settings, looks at the model, and joins an install of it already running.
  QCoro::Task<> start();
  // Puts the chosen model in place: from the program's assets when they carry it, else
  // downloaded. A failure shows as error().
  QCoro::Task<> getReady();
  // Stops the download in flight; nothing of it stays and no error shows.
  void cancel();
  // Puts a model file the user chose in place as the chosen model.
  QCoro::Task<> importFile(QString source);
  void choose(const QString& name);
  void setLanguage(const QString& code);
  // Removes a model that is on the computer but not chosen.
  QCoro::Task<> remove(QString name);

  bool loaded() const { return _loaded; }
  bool installed() const { return _installed; }
  Work work() const { return _work; }
  bool busy() const { return _work != Work::none; }
  bool canCancel() const { return _work == Work::downloading; }
  qint64 received() const { return _received; }
  qint64 total() const { return _total; }
  const std::optional<QString>& error() const { return _error; }
  // Why transcription cannot run, when the model is in place (no ffmpeg, say).
  const std::optional<QString>& problem() const { return _problem; }
  QString chosen() const;
  QString language() const;
  QList<Choice> choices() const;
  // Models on the computer other than the chosen one.
  const QStringList& removable() const { return _removable; }

  // "Downloading… 12 of 147 MB" and the like, while work runs.
  QString progressText() const;
  // The card's subtitle: "base model, ready".
  QString summary() const;
  // What the card says about where the model comes from.
  QString explanation() const;
  // "Base (147 MB, the default)", "Tiny, English only (77 MB, fastest)".
  static QString labelOf(const QString& name, qint64 bytes);
  static QString progressText(qint64 received, qint64 total, bool copying = false);

private:
  QCoro::Task<> refresh();
  void showProgress(const InstallProgress& progress);
  qint64 sizeOf(const QString& name) const;

  WhisperTranscriber& _whisper;
  TranscriptionSettings& _settings;
  bool _loaded = false;
  bool _installed = false;
  Work _work = Work::none;
  qint64 _received = 0;
  qint64 _total = 0;
  std::optional<QString> _error;
  std::optional<QString> _problem;
  QStringList _removable;
};
