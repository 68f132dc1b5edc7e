/*
 * Runs a widget's update function now and again on each change of the theme, the chosen text size
 * or the system scale. The widget is the context of each connection, so updates stop when it is
 * destroyed. text() builds such a function for a type-scale role and a scheme colour.
 */
#include "ui/theme/themed.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/text_size.h"

#include <QPalette>
#include <QWidget>

void Themed::follow(QWidget* widget, std::function<void()> update) {
  update();
  QObject::connect(&AppTheme::instance(), &ChangeNotifier::changed, widget, update);
  QObject::connect(&TextSize::current(), &ChangeNotifier::changed, widget, update);
  QObject::connect(&TextSize::systemScale(), &ChangeNotifier::changed, widget, update);
}

void Themed::text(QWidget* widget, TextRole role, ColorRole colour, int weight, double opacity) {
  follow(widget, [widget, role, colour, weight, opacity] {
    widget->setFont(Typography::font(role, weight));
    QPalette palette = widget->palette();
    QColor ink = AppTheme::instance().scheme().*colour;
    // The scheme colour's own alpha is scaled, so alpha 0.8 at opacity 0.5 gives 0.4.
    ink.setAlphaF(static_cast<float>(ink.alphaF() * opacity));
    palette.setColor(QPalette::WindowText, ink);
    palette.setColor(QPalette::Text, ink);
    palette.setColor(QPalette::ButtonText, ink);
    widget->setPalette(palette);
  });
}
