/*
 * Holds the process-wide colour scheme and switches between the light and dark schemes built from
 * one seed. followSystem installs an application event filter and listens to ThemeChoice only
 * once. After that, a palette change, a theme change or a new choice re-derives the brightness and
 * calls setBrightness, which emits aboutToChange before replacing the scheme and notifying
 * listeners.
 */
#include "ui/theme/app_theme.h"

#include "ui/theme/theme_choice.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

AppTheme::AppTheme() : _scheme(light()) {}

AppTheme& AppTheme::instance() {
  // Allocated on first call and never deleted here, so the object outlives static destruction.
  static auto* theme = new AppTheme();
  return *theme;
}

ColorScheme AppTheme::light() { return ColorScheme::fromSeed(kSeed, Brightness::light); }
ColorScheme AppTheme::dark() { return ColorScheme::fromSeed(kSeed, Brightness::dark); }

void AppTheme::setBrightness(Brightness brightness) {
  // Returning early keeps aboutToChange and the listeners silent when the brightness does not
  // change.
  if (brightness == _scheme.brightness) return;
  emit aboutToChange();
  _scheme = brightness == Brightness::dark ? dark() : light();
  notifyListeners();
}

// The application palette is never set by the program, so it stays the platform's own and
// its window colour tells whether the desktop is dark.
Brightness AppTheme::systemBrightness() {
  const QColor window = QGuiApplication::palette().color(QPalette::Window);
  return window.lightnessF() < 0.5 ? Brightness::dark : Brightness::light;
}

void AppTheme::followSystem() {
  // _following stops the filter and the connection from being added twice; without qApp neither is
  // set up, but the current choice is still applied.
  if (!_following && qApp) {
    _following = true;
    qApp->installEventFilter(this);
    connect(&ThemeChoice::current(), &ChangeNotifier::changed, this, &AppTheme::_showChosen);
  }
  _showChosen();
}

void AppTheme::_showChosen() {
  setBrightness(ThemeChoice::brightnessFor(ThemeChoice::current().value(), systemBrightness()));
}

bool AppTheme::eventFilter(QObject* watched, QEvent* event) {
  if (watched == qApp && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange)) {
    _showChosen();
  }
  return false;
}
