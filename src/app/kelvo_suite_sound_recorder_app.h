#pragma once

#include <QWidget>

// The root: the text size around everything, then the navigator with the home screen.
class KelvoSuiteSoundRecorderApp : public QWidget {
  Q_OBJECT
public:
  explicit KelvoSuiteSoundRecorderApp(QWidget* parent = nullptr);
};
