#include "media/share_sheet.h"

#include "media/desktop_share_sheet.h"
#include "media/share_folder.h"

#include <QPointer>
#include <QWidget>

ShareSheet& ShareSheet::platform() {
  static auto* sheet = new DesktopShareSheet();
  return *sheet;
}

QCoro::Task<void> shareOutside(QWidget* context, ShareSheet& sheet, QByteArray bytes, QString mimeType,
                               QString fileName) {
  QPointer<QWidget> screen(context);
  const QString path = co_await ShareFolder::instance().put(std::move(bytes), std::move(fileName));
  if (!screen) co_return;
  const QList<SharedFile> files{SharedFile{path, std::move(mimeType)}};
  co_await sheet.share(screen, files);
}

QCoro::Task<void> shareFileOutside(QWidget* context, ShareSheet& sheet, QString path, QString mimeType,
                                   QString fileName) {
  QPointer<QWidget> screen(context);
  const QString copy = co_await ShareFolder::instance().putCopy(std::move(path), std::move(fileName));
  if (!screen) co_return;
  const QList<SharedFile> files{SharedFile{copy, std::move(mimeType)}};
  co_await sheet.share(screen, files);
}
