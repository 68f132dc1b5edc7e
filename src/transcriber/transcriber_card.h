#pragma once

#include "transcriber/whisper_test_run.h"
#include "ui/kit/kelvo_fold_card.h"

#include <QPointer>

#include <functional>
#include <optional>

class KelvoFolds;
class KelvoProgressBar;
class PopButton;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
class TranscriptionSettings;
class WhisperTranscriber;

// The Settings card of the built-in transcriber: gets it ready (from the program's assets, or
// from a model file the user chooses), tests it on five seconds of the user's voice, and sets
// the language. Nothing is downloaded.
class TranscriberCard : public KelvoFoldCard {
  Q_OBJECT
public:
  // Asks the user for a model file; none when they chose nothing.
  using ModelChooser = std::function<QCoro::Task<std::optional<QString>>(QWidget* context)>;

  // What the card works with; the defaults are the program's own.
  struct Parts {
    WhisperTranscriber* whisper = nullptr;
    TranscriptionSettings* settings = nullptr;
    KelvoFolds* folds = nullptr;
    ModelChooser chooseModel;
    WhisperTestRun::MicFactory makeMic;
  };

  static inline const QString kFoldKey = QStringLiteral("soundrecorder.settings.transcriber");
  static inline const QString kExplanation = QStringLiteral(
      "While you record, your phone's own speech recogniser writes it down, and its words are kept when you stop. "
      "For a recording without words, tap Transcribe on it: the transcriber built into the app writes it down, "
      "which takes longer. Nothing is downloaded, and nothing about your recordings leaves the device.");
  static inline const QString kReady = QStringLiteral("Built into the app, ready");
  static inline const QString kGetReady = QStringLiteral("Get the transcriber ready");
  static inline const QString kGettingReady = QStringLiteral("Getting the transcriber ready…");
  static inline const QString kTest = QStringLiteral("Test the transcriber");
  static inline const QString kReadyFirst = QStringLiteral("Get it ready first to test it.");
  static inline const QString kChooseModel = QStringLiteral("Choose a model file…");
  static inline const QString kInstallFailed = QStringLiteral("Could not download it: ");

  // Over the program's own transcriber, settings and folds.
  explicit TranscriberCard(QWidget* parent = nullptr);
  explicit TranscriberCard(Parts parts, QWidget* parent = nullptr);

  // "Downloading… 12 of 60 MB", or "Downloading… 12 MB" while the total is unknown; a model
  // file the user chose is "Copying…" (nothing is downloaded then).
  static QString progressText(qint64 received, qint64 total, bool copying = false);
  // Where the program looks for the model, for a card that found none.
  static QString whereText(const QString& modelPath);

  PopButton* readyButton() const { return _readyButton; }
  QPushButton* testButton() const { return _testButton; }
  QPushButton* chooseButton() const { return _chooseButton; }
  QComboBox* languages() const { return _languages; }
  // The texts the card shows now, top to bottom.
  QStringList shownTexts() const;

private:
  void buildBody(QWidget* body);
  QCoro::Task<> start();
  QCoro::Task<> refresh();
  QCoro::Task<> install();
  QCoro::Task<> chooseModelFile();
  void showProgress(qint64 received, qint64 total);
  void redraw();

  Parts _parts;
  bool _loaded = false;
  bool _installed = false;
  std::optional<QString> _problem;
  bool _installing = false;
  bool _copyingChosen = false;
  qint64 _received = 0;
  qint64 _total = 0;
  std::optional<QString> _error;

  QLabel* _explanation = nullptr;
  KelvoProgressBar* _progress = nullptr;
  QLabel* _progressText = nullptr;
  QWidget* _readyRow = nullptr;
  PopButton* _readyButton = nullptr;
  QLabel* _where = nullptr;
  QPushButton* _chooseButton = nullptr;
  QPushButton* _testButton = nullptr;
  QLabel* _readyFirst = nullptr;
  QLabel* _errorText = nullptr;
  QLabel* _problemText = nullptr;
  QComboBox* _languages = nullptr;
  QLabel* _ffmpegNote = nullptr;
};
