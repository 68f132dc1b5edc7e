/*
 * Carries files across drag and drop as local-file URLs. dataFor packs one path and localFiles
 * unpacks a drop. FileDragSource filters its widget's mouse events: a left press records where it
 * began, and a move past the desktop drag distance with the left button still down asks FileOf for
 * the path and hands fresh mime data to the StartDrag function. A release, or the start of a drag,
 * clears the recorded press, so one press starts at most one drag.
 */
#include "ui/kit/file_drag.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

namespace {
// The picture that follows the pointer: the widget, no wider than this.
constexpr int kDragPictureWidth = 320;
}  // namespace

namespace FileDrag {

QMimeData* dataFor(const QString& path) {
  auto* data = new QMimeData;
  // The caller owns the new data until it is handed to a QDrag.
  data->setUrls({QUrl::fromLocalFile(path)});
  return data;
}

QStringList localFiles(const QMimeData* data) {
  QStringList files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    // Non-file URLs and URLs with an empty local path are dropped.
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) files << url.toLocalFile();
  }
  return files;
}

}  // namespace FileDrag

FileDragSource::FileDragSource(QWidget* widget, FileOf file, StartDrag start)
    : QObject(widget), _widget(widget), _file(std::move(file)), _start(std::move(start)) {
  // The filter is parented to the widget, so it is deleted with it.
  widget->installEventFilter(this);
}

void FileDragSource::startDesktopDrag(QWidget* source, QMimeData* data) {
  auto* drag = new QDrag(source);
  drag->setMimeData(data);
  QPixmap picture = source->grab();
  // Wide widgets shrink to 320 px wide, keeping their aspect; narrower ones keep their size.
  if (picture.width() > kDragPictureWidth) {
    picture = picture.scaledToWidth(kDragPictureWidth, Qt::SmoothTransformation);
  }
  drag->setPixmap(picture);
  // The picture is held by its centre, under the pointer.
  drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
  // Only a copy is offered, so the source file is never moved; exec runs until the drop ends.
  drag->exec(Qt::CopyAction, Qt::CopyAction);
}

bool FileDragSource::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _widget) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const auto* press = static_cast<QMouseEvent*>(event);
      if (press->button() == Qt::LeftButton) _pressedAt = press->position().toPoint();
      break;
    }
    case QEvent::MouseMove: {
      const auto* move = static_cast<QMouseEvent*>(event);
      if (!_pressedAt || !(move->buttons() & Qt::LeftButton)) break;
      // Manhattan distance from the press, compared with the platform's drag threshold.
      if ((move->position().toPoint() - *_pressedAt).manhattanLength() < QApplication::startDragDistance()) break;
      // Cleared before the drag, so further moves during or after it start no second drag.
      _pressedAt.reset();
      const QString file = _file();
      if (!file.isEmpty()) _start(_widget, FileDrag::dataFor(file));
      // The move that starts a drag is consumed, even when FileOf gives an empty path.
      return true;
    }
    case QEvent::MouseButtonRelease:
      _pressedAt.reset();
      break;
    default:
      break;
  }
  return false;
}
