#pragma once

#include <QString>
#include <QStringList>

// The program's own folder for scratch files (pieces cut for the recogniser, converted
// copies, conversion outputs), inside the temporary folder. The temporary folder is shared
// with every user of the computer, where a predictable name can already be taken by a link
// to someone else's file; this folder is made anew under a name nobody can guess, is open
// to this user alone, and is removed with everything in it when the program exits. It holds
// a lock file for as long as the program lives, so that a folder left by a program that was
// killed is told from one in use and removed at the next start (removeLeftBehind).
class ScratchFolder {
public:
  // The folder, made at the first call. Throws FileError when it cannot be made.
  static QString path();
  // Removes the folder and what it holds; a later path() makes a new one. Runs by itself at
  // exit.
  static void remove();

  // Removes the scratch folders in `parent` (the temporary folder when empty) that programs
  // killed before their exit left there: only folders of this user's with the scratch name
  // pattern, whose lock nobody holds (or that have no lock and were last changed over a
  // minute ago, before locks existed or in the moment of a kill between making one and its
  // lock). Never this program's own, never through a link. Blocking; failures are logged.
  // Returns the folders removed.
  static QStringList removeLeftBehind(const QString& parent = {});

  // A new folder inside `parent` that only this user may enter (mode 0700): never one that
  // was there before, and checked to be a real folder of this user's once made. Throws
  // FileError.
  static QString makePrivate(const QString& parent);
};
