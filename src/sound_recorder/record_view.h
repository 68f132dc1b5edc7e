#pragma once

#include "base/value_holder.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class KelvoSymbol;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class TabularFigures;

// The level bar: 220 by 8, rounded, red, filled to the level's fraction.
class RecordLevelBar : public QWidget {
  Q_OBJECT
public:
  explicit RecordLevelBar(QWidget* parent = nullptr);
  double fraction() const { return _fraction; }
  void setFraction(double fraction);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  double _fraction = 0;
};

// What the recording screen shows of the active recording: its failure alone, or the symbol,
// the clock, the state, the level, Pause/Resume, Stop, Cancel and the keep-recording box.
// It only shows; the screen gives it the recording's state and its actions.
class RecordView : public QWidget {
  Q_OBJECT
public:
  struct State {
    std::optional<QString> error;
    bool started = false;
    bool paused = false;
  };
  struct Actions {
    std::function<void()> pauseOrResume;
    std::function<void()> stop;
    std::function<void()> cancel;
  };

  explicit RecordView(Actions actions, QWidget* parent = nullptr);

  void setState(const State& state);
  // The microphone the take records from, under the state; empty shows nothing.
  void setDevice(const QString& name);
  // Sentences about the take that need the user's eye (a microphone that hears nothing, a
  // chosen microphone that is not there), under the level bar; none shows nothing.
  void setNotices(const QStringList& notices);
  // The clock follows elapsed, the level bar follows level.
  void follow(ValueHolder<std::chrono::milliseconds>* elapsed, ValueHolder<double>* level);

  // 01:05; 1:02:05 from an hour on.
  static QString clockOf(std::chrono::milliseconds elapsed);

  // What is on show, for whoever needs to look.
  QString errorText() const;
  QString timeText() const;
  QString stateText() const;
  QString deviceText() const;
  QString noticeText() const;
  RecordLevelBar* levelBar() const { return _level; }
  QPushButton* pauseButton() const { return _pause; }
  QPushButton* stopButton() const { return _stop; }
  QPushButton* cancelButton() const { return _cancel; }
  QCheckBox* keepBox() const { return _keep; }
  KelvoSymbol* micSymbol() const { return _mic; }
  KelvoSymbol* dot() const { return _dot; }

private:
  QWidget* _buildRecording();
  QWidget* _buildKeepRow();
  void _restyle();
  void _showTime();
  void _showLevel();

  State _state;
  QStackedWidget* _pages;
  QLabel* _error;
  KelvoSymbol* _mic;
  KelvoSymbol* _dot;
  TabularFigures* _clock;
  QLabel* _stateLabel;
  QLabel* _device;
  QLabel* _notices;
  RecordLevelBar* _level;
  QPushButton* _pause;
  QPushButton* _stop;
  QPushButton* _cancel;
  QCheckBox* _keep;
  QPointer<ValueHolder<std::chrono::milliseconds>> _elapsedHolder;
  QPointer<ValueHolder<double>> _levelHolder;  // the microphone's goes with it
  QMetaObject::Connection _elapsedLink;
  QMetaObject::Connection _levelLink;
};
