#pragma once

#include "sound_recorder/active_recording.h"

#include <QFuture>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class KelvoAppBar;
class LiveRecordingTranscript;
class RecordView;

// The name of the recording screen's route; the navigation observer counts routes of it.
inline const QString kRecordRouteName = QStringLiteral("sound-record");

// Begins a recording and opens the recording screen; returns the recording's pending result:
// the finished file's path, or none when it was cancelled or failed.
QFuture<ActiveRecording::Result> recordAudio(QWidget* context, std::shared_ptr<LiveRecordingTranscript> transcript);
// Opens the recording screen on the root navigator of context (or on context itself when it
// is a navigator), unless one is open already.
void openRecordView(QWidget* context);

// The recording screen: the app bar and a view of the active recording. Leaving it stops the
// recording unless the user chose to keep recording while away.
class BackgroundRecordPage : public QWidget {
  Q_OBJECT
public:
  explicit BackgroundRecordPage(QWidget* parent = nullptr);

  KelvoAppBar* appBar() const { return _bar; }
  RecordView* view() const { return _view; }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void _redraw();
  void _showNotices();
  void _pauseOrResume();
  QCoro::Task<> _stop();
  QCoro::Task<> _cancel();
  void _close();

  ActiveRecording& _recording;
  KelvoAppBar* _bar;
  RecordView* _view;
};
