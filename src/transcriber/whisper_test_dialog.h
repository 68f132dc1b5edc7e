#pragma once

#include "transcriber/whisper_test_run.h"
#include "ui/theme/color_scheme.h"
#include "ui/theme/typography.h"

#include <QPointer>

#include <QWidget>

#include <qcoro/qcorotask.h>

class KelvoProgressBar;
class QLabel;
class QVBoxLayout;

// The test dialog's content: a dialog frame redrawn for each step of its WhisperTestRun,
// which it owns, so closing the dialog ends the recording and removes its file.
class WhisperTestView : public QWidget {
  Q_OBJECT
public:
  static inline const QString kTitle = QStringLiteral("Test the transcriber");
  static inline const QString kNothingHeard = QStringLiteral("(nothing it could make out)");

  WhisperTestView(WhisperTranscriber& whisper, WhisperTestRun::MicFactory makeMic, QWidget* parent = nullptr);

  WhisperTestRun* run() const { return _run; }
  // The main line of the current step, as shown.
  QString statusText() const;

  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

private:
  void redraw();
  QWidget* progressContent(TextRole role, ColorRole fill);
  void showProgress();
  QWidget* doneContent();
  QWidget* failedContent();

  WhisperTestRun* _run;
  QVBoxLayout* _column;
  QWidget* _frame = nullptr;
  QPointer<QLabel> _statusLabel;
  QPointer<KelvoProgressBar> _bar;
  std::optional<WhisperTestRun::Step> _drawn;
  QString _status;
};

// Opens the test dialog over context's screen; completes when it closes.
QCoro::Task<> openWhisperTest(QWidget* context, WhisperTranscriber& whisper, WhisperTestRun::MicFactory makeMic);
