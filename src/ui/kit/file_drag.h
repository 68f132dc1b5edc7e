#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QMimeData;
class QWidget;

// Files leave the program and come into it by drag and drop as `text/uri-list`.
namespace FileDrag {

// What a file dragged out of the program carries: its address as a local file.
QMimeData* dataFor(const QString& path);
// The local files among what is dropped, in order; addresses of other kinds are left out.
QStringList localFiles(const QMimeData* data);

}  // namespace FileDrag

// Lets a file be dragged out of a widget: a press with the left button that moves further
// than the desktop's drag distance starts a drag of the file, as a copy (the file stays
// where it is). Presses that a child takes for itself (buttons, sliders) never start one.
class FileDragSource : public QObject {
  Q_OBJECT
public:
  using FileOf = std::function<QString()>;
  // Hands the data to the desktop's drag and drop; tests put a recorder in its place.
  using StartDrag = std::function<void(QWidget* source, QMimeData* data)>;

  // Watches `widget` and lives as long as it does.
  FileDragSource(QWidget* widget, FileOf file, StartDrag start = &startDesktopDrag);

  static void startDesktopDrag(QWidget* source, QMimeData* data);
  void setStart(StartDrag start) { _start = std::move(start); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* _widget;
  FileOf _file;
  StartDrag _start;
  std::optional<QPoint> _pressedAt;
};
