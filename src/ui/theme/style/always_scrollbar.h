#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <QScrollBar>

// An always-visible scroll bar for one scroll view.
//
// It restyles the view's own QScrollBars instead of laying new bars over the view: it marks
// them so that KelvoStyle draws them wide (a vertical bar takes 10 pixels across and is drawn
// 8 thick with radius 4 at its outer edge; a horizontal bar takes 6 and is drawn 4 thick with
// radius 2 along the bottom), and forces Qt::ScrollBarAlwaysOn in the directions it serves.
// QAbstractScrollArea lays its bars out beside the viewport, so the bar's width is exactly the
// space the content keeps free and the bar never covers it; track and thumb are always shown
// and the thumb drags like any QScrollBar's.
//
// Because the bars belong to the view, each shows that view's own position, even when other
// views scroll in step with it through shared signals or models. It lives as a child of the
// view it serves; handing it another view first gives the previous one back its own policies,
// and so does deleting it.
class AlwaysScrollbar : public QObject {
  Q_OBJECT
public:
  // The dynamic property that marks a QScrollBar as one of these bars.
  static inline const char* const kBarProperty = "kelvoAlwaysScrollbar";

  explicit AlwaysScrollbar(QAbstractScrollArea* area, Qt::Orientations directions = Qt::Vertical);
  ~AlwaysScrollbar() override;

  void setScrollArea(QAbstractScrollArea* area, Qt::Orientations directions = Qt::Vertical);
  QAbstractScrollArea* scrollArea() const { return qobject_cast<QAbstractScrollArea*>(_area.data()); }
  Qt::Orientations directions() const { return _directions; }

  // The one attached to area, if any.
  static AlwaysScrollbar* of(const QAbstractScrollArea* area);
  static bool isAlwaysBar(const QWidget* bar);

private:
  void attach();
  void detach();

  // Held as a QWidget: while the view is being destroyed only that part of it is left.
  QPointer<QWidget> _area;
  Qt::Orientations _directions;
  int _previousVertical = 0;
  int _previousHorizontal = 0;
  QPointer<QScrollBar> _vertical;
  QPointer<QScrollBar> _horizontal;
};
