#pragma once

#include "media/share_sheet.h"

#include <QString>

#include <functional>

class QMimeData;

// Sharing on a Linux desktop, which has no share sheet of its own: a menu sheet offering what
// desktop users do to pass a file along: show it in its folder in the file manager, copy it to
// the clipboard so that it pastes into a folder, a mail or a chat, and open it with another
// program (the desktop portal's chooser where there is one, else the default program).
class DesktopShareSheet : public ShareSheet {
 public:
  enum Choice { showInFolder, copy, openWith };

  // What the desktop does with a file. Each answers whether it worked.
  struct Desktop {
    std::function<QCoro::Task<bool>(QString path)> showInFolder;
    // Whether the desktop offers a chooser of programs; without one, openWith opens the file
    // in the default program.
    std::function<bool()> hasChooser;
    std::function<QCoro::Task<bool>(QString path)> openWith;
  };

  // The real desktop: D-Bus's file manager and portal where they answer, else Qt's URL opener.
  DesktopShareSheet();
  explicit DesktopShareSheet(Desktop desktop);

  QCoro::Task<void> share(QWidget* context, QList<SharedFile> files) override;
  QCoro::Task<bool> showInFileManager(QString path) override;

  // The files as file managers, mail programs, chats and browsers paste them.
  static QMimeData* clipboardData(const QList<SharedFile>& files);

  static inline const QString kCopied = QStringLiteral("Copied. Paste it into a folder, a mail or a chat.");

 private:
  Desktop _desktop;
};
