#pragma once

#include "ui/kit/readable_width.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QMargins>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>

// A scrolling column of row widgets that builds only the rows in and near the visible part,
// as a virtual list does, so that its cost does not grow with rows nobody can see. Rows are
// known by key: a row that stays across a change of the rows keeps its widget. The row that
// holds the keyboard focus is kept built wherever it goes; when it leaves the rows, the
// row that took its place takes the focus.
class LazyColumn : public QAbstractScrollArea {
  Q_OBJECT
public:
  using KeyOf = std::function<QString(int index)>;
  using Build = std::function<QWidget*(int index)>;            // makes the widget of a row
  using Bind = std::function<void(QWidget* row, int index)>;  // fills it with the row's data

  LazyColumn(KeyOf keyOf, Build build, Bind bind, QWidget* parent = nullptr);

  // The rows changed: there are now `count`, with keys from keyOf.
  void setCount(int count);
  int count() const { return _count; }
  // The data behind the rows changed: the built rows are filled again.
  void refresh();
  // The data behind one row changed: that row alone is filled again, if it is built, and the
  // rows move only when its height changed.
  void refreshRow(const QString& key);
  // A row is known by a new key from now on (a renamed recording): it keeps its widget, its
  // height, its place and the keyboard focus. Nothing happens when `to` is a key already.
  void rekey(const QString& from, const QString& to);

  // Scrolls the least that brings the row into view, and returns its widget (none for an
  // index outside the rows).
  QWidget* showRow(int index);

  void setPadding(const QMargins& padding);
  void setSpacing(int spacing);
  // Rows are at most this wide, centred (0: as wide as the view inside the padding).
  void setMaxRowWidth(int width);

  // The widgets built now, by key.
  const QHash<QString, QWidget*>& builtRows() const { return _built; }

signals:
  // Rows were built or dropped: what is on screen (or about to be) changed.
  void builtRowsChanged();

protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;

private:
  int _rowHeight(int index) const;
  void _remember(int index, int height);
  // Where the rows lie across the view.
  ReadableSpan _rowSpan() const;
  int _measure(QWidget* row) const;
  void _layout();
  bool _placeRows(const std::vector<int>& tops, int first, int last, int width);
  bool _dropRowsExcept(const QSet<QString>& wanted);
  // The key of the built row that holds the focus, or none.
  QString _focusedKey() const;

  KeyOf _keyOf;
  Build _build;
  Bind _bind;
  int _count = 0;
  QMargins _padding;
  int _spacing = 0;
  int _maxRowWidth = 0;
  std::vector<QString> _keys;  // by index, taken once per setCount
  QHash<QString, int> _indexOf;
  QHash<QString, QWidget*> _built;
  QHash<QString, int> _heights;  // measured heights by key; they survive a change of rows
  std::vector<int> _rowHeights;  // the same by index, -1 for rows never built
  qint64 _measuredSum = 0;
  bool _laying = false;
};
