#pragma once

#include "sound_recorder/record_looks.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class ActiveRecording;
class KelvoSymbol;
class QLabel;
class QStackedWidget;
class TabularFigures;

// The red bar that stands above every screen while a recording runs with its screen closed:
// its state and clock, "Click to return", and Stop. A click anywhere but on Stop runs onReturn.
class RecordingBar : public QWidget {
  Q_OBJECT
public:
  RecordingBar(std::function<void()> onReturn, ActiveRecording& recording, QWidget* parent = nullptr);

  QString text() const;
  QAbstractButton* stopButton() const { return _stop; }
  KelvoSymbol* symbol() const { return _symbol; }

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void _redraw();

  std::function<void()> _onReturn;
  ActiveRecording& _recording;
  KelvoSymbol* _symbol;
  TabularFigures* _text;
  QAbstractButton* _stop;
};

// A column: the recording bar area on top (the saving strip, the bar, or nothing) and child
// filling the rest. It sits outside the navigator, so it stays while screens change below.
class RecordingBarHost : public QWidget {
  Q_OBJECT
public:
  // recording none: the program's active recording.
  RecordingBarHost(QWidget* child, std::function<void()> onReturn, ActiveRecording* recording = nullptr,
                   QWidget* parent = nullptr);

  RecordLooks::BarArea shows() const { return _shows; }
  RecordingBar* bar() const { return _bar; }
  QWidget* area() const { return _area; }

private:
  void _redraw();

  ActiveRecording& _recording;
  QWidget* _area;
  QStackedWidget* _pages;
  QWidget* _strip;
  RecordingBar* _bar;
  RecordLooks::BarArea _shows = RecordLooks::BarArea::nothing;
};
