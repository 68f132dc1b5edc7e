#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// One soft shadow of a rounded shape, after Material's box shadows: the shape moved by
// offset, grown by spread and blurred with a Gaussian of sigma = blur · 0.577 + 0.5.
struct ShadowSpec {
  QColor colour;
  double blur = 0;
  QPointF offset;
  double spread = 0;
};

class KelvoShadow {
public:
  // Paints shadows behind a rounded rectangle. Blurred masks are cached by size.
  static void paint(QPainter& painter, const QRectF& shape, double radius, const ShadowSpec& shadow);
  // How far a shadow reaches beyond its shape, so callers can leave room for it.
  static int reach(const ShadowSpec& shadow);
  // The three shadows of Material's elevation 6 (menus), in the given shadow colour.
  static QList<ShadowSpec> elevation6(const QColor& shadowColour);
};
