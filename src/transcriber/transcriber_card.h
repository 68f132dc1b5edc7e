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
class QVBoxLayout;
class QWidget;
class TranscriberSetup;
class TranscriptionSettings;
class WhisperTranscriber;

// The Settings card of the built-in transcriber: the choice of speech model, getting it ready
// (from the program's assets, downloaded with progress and Cancel, or from a model file the
// user chooses), removing models not chosen, a test on five seconds of the user's voice, and
// the language. It shows and drives a TranscriberSetup, where its state lives.
class TranscriberCard : public KelvoFoldCard {
  Q_OBJECT
public:
  // Asks the user for a model file; none when they chose nothing.
  using ModelChooser = std::function<QCoro::Task<std::optional<QString>>(QWidget* context)>;
  // Asks whether to remove a model; the default is a confirmation dialog.
  using RemoveQuestion = std::function<QCoro::Task<bool>(QWidget* context, QString label)>;

  // What the card works with; the defaults are the program's own.
  struct Parts {
    WhisperTranscriber* whisper = nullptr;
    TranscriptionSettings* settings = nullptr;
    KelvoFolds* folds = nullptr;
    ModelChooser chooseModel;
    RemoveQuestion askRemove;
    WhisperTestRun::MicFactory makeMic;
  };

  static inline const QString kFoldKey = QStringLiteral("soundrecorder.settings.transcriber");
  static inline const QString kReady = QStringLiteral("Built into the app, ready");
  static inline const QString kGetReady = QStringLiteral("Get the transcriber ready");
  static inline const QString kGettingReady = QStringLiteral("Getting the transcriber ready…");
  static inline const QString kCancel = QStringLiteral("Cancel");
  static inline const QString kTest = QStringLiteral("Test the transcriber");
  static inline const QString kReadyFirst = QStringLiteral("Get it ready first to test it.");
  static inline const QString kChooseModel = QStringLiteral("Choose a model file…");
  static inline const QString kRemove = QStringLiteral("Remove");

  // Over the program's own transcriber, settings and folds.
  explicit TranscriberCard(QWidget* parent = nullptr);
  explicit TranscriberCard(Parts parts, QWidget* parent = nullptr);
  ~TranscriberCard() override;

  // Where the program looks for the model, for a card that found none.
  static QString whereText(const QString& modelPath);
  // "Small (487 MB) is on this computer too.", beside its Remove button.
  static QString alsoHereText(const QString& label);

  TranscriberSetup& setup() const { return *_setup; }
  PopButton* readyButton() const { return _readyButton; }
  QPushButton* cancelButton() const { return _cancelButton; }
  QPushButton* testButton() const { return _testButton; }
  QPushButton* chooseButton() const { return _chooseButton; }
  QComboBox* models() const { return _models; }
  QComboBox* languages() const { return _languages; }
  // The Remove button of a model on the computer that is not chosen, when shown.
  QPushButton* removeButton(const QString& name) const;
  // The texts the card shows now, top to bottom.
  QStringList shownTexts() const;

private:
  void buildBody(QWidget* body);
  QCoro::Task<> chooseModelFile();
  QCoro::Task<> removeModel(QString name);
  void redraw();
  void redrawChoices();
  void redrawRemovable();

  Parts _parts;
  TranscriberSetup* _setup = nullptr;
  QStringList _shownRemovable;
  QStringList _shownChoices;

  QLabel* _explanation = nullptr;
  QComboBox* _models = nullptr;
  KelvoProgressBar* _progress = nullptr;
  QLabel* _progressText = nullptr;
  QWidget* _readyRow = nullptr;
  PopButton* _readyButton = nullptr;
  QPushButton* _cancelButton = nullptr;
  QLabel* _where = nullptr;
  QPushButton* _chooseButton = nullptr;
  QPushButton* _testButton = nullptr;
  QLabel* _readyFirst = nullptr;
  QLabel* _errorText = nullptr;
  QLabel* _problemText = nullptr;
  QWidget* _removable = nullptr;
  QVBoxLayout* _removableRows = nullptr;
  QComboBox* _languages = nullptr;
  QLabel* _ffmpegNote = nullptr;
};
