#pragma once

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

class MediaDrafts;

// What the editor keeps about a recording outside the recordings folder: its draft and its
// work folder, both named after the recording's path. They follow their recording: a rename
// moves them, a delete removes them, and those of recordings that are gone are removed at
// start. While an editor has a recording open its files stay where they are; a rename made
// meanwhile moves them when the editor lets go. Changes run one at a time, in order.
class EditorFiles : public QObject {
  Q_OBJECT
 public:
  // Work folders under `supportFolder`/audio_edit; empty: the program's support folder.
  explicit EditorFiles(MediaDrafts& drafts, QString supportFolder = {}, QObject* parent = nullptr);
  static EditorFiles& instance();

  // "<support>/audio_edit/<fingerprint of the path>".
  QString workFolderOf(const QString& recording) const;

  // An editor opens the recording: its files stay put until letGo.
  void hold(const QString& recording);
  // The editor closed. Its files follow a rename made while it was open; `keep` false (no
  // edit was left unfinished) removes them.
  void letGo(const QString& recording, bool keep);
  // Ends when every change asked for before has been made.
  QCoro::Task<> settled();

  // The recording now lives at `to`: its draft (with the working files it names) and its work
  // folder move along, replacing any left there by a recording that is gone.
  QCoro::Task<> moved(QString from, QString to);
  // The recording is gone for good.
  QCoro::Task<> removed(QString recording);
  // Removes the drafts and work folders of every recording but these (and those open).
  QCoro::Task<> removeOrphans(QStringList recordings);

 private:
  using Change = std::function<QCoro::Task<>()>;
  // Runs the change after the ones asked for before it; a failure is logged.
  QCoro::Task<> _inTurn(Change change);
  QCoro::Task<> _move(QString from, QString to);
  QCoro::Task<> _remove(QString recording);
  QString _workRoot() const;

  MediaDrafts& _drafts;
  QString _support;
  // Recordings open in an editor, by the path they were opened under, with the path they have
  // now (empty once deleted).
  QHash<QString, QString> _held;
  QFuture<void> _last;
};
