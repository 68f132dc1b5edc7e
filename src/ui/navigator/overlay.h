#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class Overlay;

// One layer of an overlay: a widget and the rule that places it in the overlay's area.
// Once removed, an entry deletes itself and its widget.
class OverlayEntry : public QObject {
  Q_OBJECT
public:
  using Placement = std::function<QRect(const QRect& area, QWidget* widget)>;

  // Takes the widget; without a placement it fills the overlay.
  explicit OverlayEntry(QWidget* widget, Placement placement = {});
  ~OverlayEntry() override;

  QWidget* widget() const { return _widget; }
  Overlay* overlay() const { return _overlay; }
  bool isMounted() const { return _overlay != nullptr; }

  // Takes the entry out of its overlay at once; does nothing when it is in none.
  void remove();

private:
  friend class Overlay;
  QRect placeIn(const QRect& area) const;
  bool eventFilter(QObject* watched, QEvent* event) override;

  QPointer<QWidget> _widget;
  Placement _placement;
  Overlay* _overlay = nullptr;
};

// A stack of entries over one area. Entries are drawn in order, the last on top; a new
// entry goes above everything the overlay holds at that moment.
class Overlay : public QWidget {
  Q_OBJECT
public:
  explicit Overlay(QWidget* parent = nullptr);
  ~Overlay() override;

  // Takes the entry and puts it on top of everything the overlay holds now.
  void insert(OverlayEntry* entry);
  QList<OverlayEntry*> entries() const { return _entries; }

  // The nearest overlay that encloses the widget, or none.
  static Overlay* of(const QWidget* widget);

  void relayout();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  friend class OverlayEntry;
  void take(OverlayEntry* entry);
  void restack();

  QList<OverlayEntry*> _entries;
};
