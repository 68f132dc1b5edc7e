#pragma once

#include "ui/theme/color_scheme.h"

#include <QString>

class QToolButton;
class QWidget;

// The round icon buttons of bars and cards: a symbol by name, a tooltip, 48 square.
class IconButton {
public:
  static void setUp(QToolButton* button, const QString& icon, const QString& tooltip,
                    ColorRole colour = &ColorScheme::onSurfaceVariant, int size = 48);
  static QToolButton* make(const QString& icon, const QString& tooltip, QWidget* parent = nullptr,
                           ColorRole colour = &ColorScheme::onSurfaceVariant);
};
