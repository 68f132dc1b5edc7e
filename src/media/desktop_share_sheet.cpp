/*
 * Offers a share menu for recorded files: show the first file in the file manager, copy all of
 * them to the clipboard, or open the first one in another program. The desktop actions come as a
 * bundle of callables; realDesktop fills it with D-Bus portal and file manager calls when D-Bus is
 * built in and with QDesktopServices otherwise, and the second constructor takes any bundle. Each
 * action is a coroutine resolving to whether it worked, and share reports failures on the calling
 * widget while it still exists.
 */
#include "media/desktop_share_sheet.h"

#include "ui/dialogs/kelvo_menu_sheet.h"
#include "ui/notification/notification_bar.h"
#include "ui/theme/kelvo_tint.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#ifdef KELVO_HAS_DBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>

#include <qcoro/qcorosignal.h>

#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
// Relative paths are made absolute first, since a file URL needs a full path.
QUrl urlOf(const QString& path) { return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()); }

#ifdef KELVO_HAS_DBUS
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");

// A service counts if it runs now or the bus can start it on demand; without a session bus nothing
// answers.
bool serviceAnswers(const QString& name) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return false;
  return bus.interface()->isServiceRegistered(name).value() ||
         bus.interface()->activatableServiceNames().value().contains(name);
}

// Sends a call and waits for its answer without holding the window.
QCoro::Task<bool> called(QDBusMessage message) {
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message));
  QPointer<QDBusPendingCallWatcher> watching(watcher);
  // When the reply has already arrived, finished will not come again, so the wait is skipped; a
  // watcher gone after the wait counts as no answer.
  if (!watcher->isFinished()) co_await qCoro(watcher, &QDBusPendingCallWatcher::finished);
  const bool answered = watching && !watching->isError();
  if (watching) watching->deleteLater();
  co_return answered;
}

QCoro::Task<bool> showItemsInFileManager(QString path) {
  QDBusMessage message = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // ShowItems takes a list of file URLs and a startup id, left empty here.
  message << QStringList{urlOf(path).toString()} << QString();
  if (serviceAnswers(message.service())) {
    const bool shown = co_await called(message);
    if (shown) co_return true;
  }
  // A file manager without the interface still opens the folder.
  co_return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

// The portal takes the open file itself, so a sandboxed chooser reaches it too.
QCoro::Task<bool> openWithPortal(QString path) {
  // O_CLOEXEC keeps the descriptor out of programs this process starts.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) co_return false;
  // The descriptor object keeps its own duplicate, so this one is closed at once and the duplicate
  // travels with the message.
  const QDBusUnixFileDescriptor descriptor(fd);
  ::close(fd);
  QDBusMessage message =
      QDBusMessage::createMethodCall(kPortal, QStringLiteral("/org/freedesktop/portal/desktop"),
                                     QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenFile"));
  // The arguments are the parent window (none), the file and the options; "ask" asks the portal to
  // let the user choose the program.
  message << QString() << QVariant::fromValue(descriptor) << QVariantMap{{QStringLiteral("ask"), true}};
  co_return co_await called(message);
}
#endif

QCoro::Task<bool> openInDefaultProgram(QString path) { co_return QDesktopServices::openUrl(urlOf(path)); }

DesktopShareSheet::Desktop realDesktop() {
  DesktopShareSheet::Desktop desktop;
#ifdef KELVO_HAS_DBUS
  desktop.showInFolder = showItemsInFileManager;
  desktop.hasChooser = [] { return serviceAnswers(kPortal); };
  // The portal is tried first; when it is absent or fails, the file opens in its default program
  // instead.
  desktop.openWith = [](QString path) -> QCoro::Task<bool> {
    if (serviceAnswers(kPortal)) {
      const bool opened = co_await openWithPortal(path);
      if (opened) co_return true;
    }
    co_return co_await openInDefaultProgram(path);
  };
#else
  // Without D-Bus only the containing folder opens; the file is not picked out in it.
  desktop.showInFolder = [](QString path) -> QCoro::Task<bool> {
    co_return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
  };
  desktop.hasChooser = [] { return false; };
  desktop.openWith = openInDefaultProgram;
#endif
  return desktop;
}
}  // namespace

DesktopShareSheet::DesktopShareSheet() : DesktopShareSheet(realDesktop()) {}

DesktopShareSheet::DesktopShareSheet(Desktop desktop) : _desktop(std::move(desktop)) {}

QMimeData* DesktopShareSheet::clipboardData(const QList<SharedFile>& files) {
  auto* data = new QMimeData();
  QList<QUrl> urls;
  // GNOME's format is the word copy, then one file URL per line, in the same order as the URL
  // list.
  QByteArray gnome("copy");
  for (const SharedFile& file : files) {
    urls.append(urlOf(file.path));
    gnome += '\n' + urlOf(file.path).toEncoded();
  }
  data->setUrls(urls);  // text/uri-list: KDE, browsers, mail and chat programs
  data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);  // GNOME's file managers
  return data;
}

QCoro::Task<bool> DesktopShareSheet::showInFileManager(QString path) { co_return co_await _desktop.showInFolder(path); }

QCoro::Task<void> DesktopShareSheet::share(QWidget* context, QList<SharedFile> files) {
  if (files.isEmpty()) co_return;
  // The widget may close while the menu or an action is awaited; this pointer turns null then and
  // later notices are skipped.
  QPointer<QWidget> screen(context);
  const QString name = QFileInfo(files.first().path).fileName();
  // Asked once before the menu, so the third item's wording matches whether a chooser will appear.
  const bool chooser = _desktop.hasChooser();
  const QList<KelvoMenuItem<int>> items{
      {QStringLiteral("folder_open"), KelvoColors::kBlue, QStringLiteral("Show in folder"),
       QStringLiteral("Opens the file manager where the file is"), Choice::showInFolder},
      {QStringLiteral("content_copy"), KelvoColors::kTeal, QStringLiteral("Copy the file"),
       QStringLiteral("Then paste it into a folder, a mail or a chat"), Choice::copy},
      chooser ? KelvoMenuItem<int>{QStringLiteral("open_in_new"), KelvoColors::kGreen, QStringLiteral("Open with…"),
                                   QStringLiteral("Choose a program to open it"), Choice::openWith}
              : KelvoMenuItem<int>{QStringLiteral("open_in_new"), KelvoColors::kGreen, QStringLiteral("Open"),
                                   QStringLiteral("In the program that opens files like it"), Choice::openWith},
  };
  const std::optional<int> choice = co_await showKelvoMenuSheet<int>(context, QStringLiteral("Share"), name, items);
  // A dismissed menu or a vanished widget ends the share without a notice.
  if (!screen || !choice) co_return;
  // Only the first file is shown or opened; copying takes every file.
  const QString path = files.first().path;
  switch (*choice) {
    case Choice::copy:
      // The clipboard takes ownership of the new mime data.
      QGuiApplication::clipboard()->setMimeData(clipboardData(files));
      NotificationBar::show(screen, kCopied);
      co_return;
    case Choice::showInFolder: {
      const bool shown = co_await _desktop.showInFolder(path);
      if (!shown && screen) NotificationBar::show(screen, QStringLiteral("Could not open the file manager."));
      co_return;
    }
    case Choice::openWith: {
      const bool opened = co_await _desktop.openWith(path);
      if (!opened && screen) NotificationBar::show(screen, QStringLiteral("Could not open it with another program."));
      co_return;
    }
  }
}
