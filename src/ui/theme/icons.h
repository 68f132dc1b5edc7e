#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QPainter;

// Symbols of the Material Icons font, by their names ("mic", "settings", "arrow_back").
class Icons {
public:
  static QFont font(double pixelSize);
  // Paints the symbol centred in rect at the given size.
  static void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& colour,
                    double size);
  // A ready icon for buttons; drawn at several resolutions.
  static QIcon icon(const QString& name, const QColor& colour);
  // The symbol's character, or an empty text for an unknown name.
  static QString glyph(const QString& name);
};
