#pragma once

#include "base/change_notifier.h"
#include "ui/theme/color_scheme.h"

// The program's two colour schemes and the one in use: the one the user chose in Settings
// (ThemeChoice), or, by default, the system's light or dark setting, followed while the
// program runs. Everything that paints reads scheme() and repaints on changed().
class AppTheme : public ChangeNotifier {
  Q_OBJECT
public:
  static inline const QColor kSeed = QColor(0x3D, 0x5A, 0xFE);

  static AppTheme& instance();

  static ColorScheme light();
  static ColorScheme dark();

  const ColorScheme& scheme() const { return _scheme; }
  Brightness brightness() const { return _scheme.brightness; }
  void setBrightness(Brightness brightness);

  // Shows what ThemeChoice says from now on: watches it and the platform's appearance, and
  // switches the scheme when either changes.
  void followSystem();
  static Brightness systemBrightness();

signals:
  // The scheme is about to switch: the last moment to take a picture of the old look.
  void aboutToChange();

private:
  AppTheme();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void _showChosen();

  ColorScheme _scheme;
  bool _following = false;
};
