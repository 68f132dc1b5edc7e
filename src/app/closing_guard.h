#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class ActiveRecording;
class Navigator;

// Stands between the program and its end while a take runs or is being kept. Closing the main
// window (its close button, Ctrl+Q, a logout's close request) asks "Stop and keep the
// recording?" first. An end nobody can answer for (SIGTERM, SIGINT, the session's end, any
// other request to quit) asks nothing and keeps the take as Stop does. Either way the program
// ends only once the take is finished and in the library, so nothing of it is lost and no lock
// is left behind.
class ClosingGuard : public QObject {
  Q_OBJECT
public:
  static inline const QString kQuestion = QStringLiteral("Stop and keep the recording?");
  static inline const QString kKeep = QStringLiteral("Stop and keep");
  static inline const QString kDiscard = QStringLiteral("Discard");
  static inline const QString kKeepRecording = QStringLiteral("Keep recording");

  // Guards the window `root` is shown in and asks on the root navigator.
  ClosingGuard(QWidget* root, Navigator* navigator, ActiveRecording& recording);

  // Keeps a take under way as Stop does, then ends the program. Asks nothing.
  void endWithoutAsking();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Whether the program may end now; when not, what must come first has begun.
  bool _mayEnd(bool ask);
  QCoro::Task<> _ask();
  QCoro::Task<> _finishThenEnd(bool keep);
  void _end();

  QPointer<QWidget> _root;
  QPointer<Navigator> _navigator;
  ActiveRecording& _recording;
  bool _asking = false;
  bool _finishing = false;
  bool _ended = false;  // the take is settled: the end goes through
};
