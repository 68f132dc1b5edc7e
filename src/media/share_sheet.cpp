#include "media/share_sheet.h"

#include "media/desktop_share_sheet.h"
#include "media/share_folder.h"

#include <QPointer>
#include <QWidget>

ShareSheet& ShareSheet::platform() {
  static auto* sheet = new DesktopShareSheet();
  return *sheet;
}

namespace {
// Offers a file already in the share folder, unless the screen that asked has gone meanwhile.
QCoro::Task<void> offer(QPointer<QWidget> screen, ShareSheet& sheet, QString path, QString mimeType) {
  if (!screen) co_return;
  const QList<SharedFile> files{SharedFile{std::move(path), std::move(mimeType)}};
  co_await sheet.share(screen, files);
}
}  // namespace

QCoro::Task<void> shareOutside(QWidget* context, ShareSheet& sheet, QByteArray bytes, QString mimeType,
                               QString fileName) {
  QPointer<QWidget> screen(context);
  QString path = co_await ShareFolder::instance().put(std::move(bytes), std::move(fileName));
  // Named: g++ 12 may destroy a temporary argument made within co_await twice.
  QCoro::Task<void> offering = offer(screen, sheet, std::move(path), std::move(mimeType));
  co_await std::move(offering);
}

QCoro::Task<void> shareFileOutside(QWidget* context, ShareSheet& sheet, QString path, QString mimeType,
                                   QString fileName) {
  QPointer<QWidget> screen(context);
  QString copy = co_await ShareFolder::instance().putCopy(std::move(path), std::move(fileName));
  QCoro::Task<void> offering = offer(screen, sheet, std::move(copy), std::move(mimeType));
  co_await std::move(offering);
}
