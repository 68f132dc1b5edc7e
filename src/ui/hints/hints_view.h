#pragma once

#include "base/desktop_words.h"
#include "ui/hints/hints_layout.h"
#include "ui/navigator/route.h"
#include "ui/theme/kelvo_tokens.h"

#include <QFont>
#include <QWidget>

#include <optional>

class MotionValue;

// The hints overlay's popup route: fades in and out over 150 ms, or comes and goes at once
// when motion is reduced.
class HintsRoute : public PopupRoute {
  Q_OBJECT
public:
  HintsRoute(QList<Hint> hints, bool reduceMotion);
  bool reduceMotion() const { return _reduceMotion; }

private:
  bool _reduceMotion;
};

// Everything the overlay shows, painted in one widget: the dimmed screen with the controls
// outlined, a callout with a pointer beside each control that has room, numbered badges and
// the legend for those that have none, and the closing pill.
class HintsView : public QWidget {
  Q_OBJECT
public:
  static constexpr int kFadeMs = kelvo_tokens::kHintsFadeMs;
  static inline const QString kCloseText = DesktopWords::kCloseHints;

  HintsView(QList<Hint> hints, bool reduceMotion, QWidget* parent = nullptr);

  const HintsLayout& layout() const { return _layout; }
  std::optional<int> selected() const { return _selected; }
  const QString& hintText(int index) const { return _hints.at(index).text; }
  double opacity() const;
  // Fades out (unless motion is reduced) and closes the route.
  void closeHints();
  // The closing pill's rectangle.
  QRectF pillRect() const;
  // Its size, with its icon and words.
  static QSizeF pillSize();

  // The metrics of the overlay's fonts, for the layout.
  static HintTextMetrics fontMetrics(const QFont& calloutFont, const QFont& legendFont);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void relayout();
  void paintPointer(QPainter& painter, const PlacedHint& placed, const QColor& colour) const;
  void paintCallout(QPainter& painter, const PlacedHint& placed, const QString& text, bool selected) const;
  void paintBadges(QPainter& painter) const;
  void paintLegend(QPainter& painter) const;
  void paintPill(QPainter& painter) const;
  QFont calloutFont(double size) const;
  QFont legendFont(double size) const;

  QList<Hint> _hints;
  bool _reduceMotion;
  HintsLayout _layout;
  std::optional<int> _selected;
  MotionValue* _opacity;
  bool _closing = false;
};
