#pragma once

#include "media/save_to_device.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class ActiveRecording;
class AudioSaveQuality;
class AudioShrink;
class SavedRecordings;
class ShareSheet;

// The recordings page's side of "Save a copy…", its smaller copy and "Share": it copies a
// recording (or a smaller copy of it) to a place the user picks, remembers what was saved, and
// hands recordings and words to the share sheet. It says outcomes over the page it serves.
class RecordingSaving : public QObject {
  Q_OBJECT
 public:
  // Each part may be left out for the program's own.
  struct Parts {
    AskWhereToSave askWhere;               // the platform's file-save dialog
    ShareSheet* shareSheet = nullptr;      // the platform's share sheet
    SavedRecordings* saved = nullptr;      // saved_to_phone.txt
    AudioSaveQuality* quality = nullptr;   // the setting
    AudioShrink* shrink = nullptr;         // saving's own ffmpeg runs
    ActiveRecording* recording = nullptr;  // where the saving strip shows
  };

  explicit RecordingSaving(QWidget* page);
  RecordingSaving(QWidget* page, Parts parts);

  // The flows as the card starts them: nobody waits, failures go to the debug log.
  void save(const QString& file);
  void saveSmaller(const QString& file);
  void share(const QString& file);
  // shareOutside while the page is there; nothing once it has gone.
  static QCoro::Task<void> shareOutsideOn(QPointer<RecordingSaving> saving, QByteArray bytes, QString mimeType,
                                          QString fileName);

  // Saves the recording at `rate`, or at the setting's rate when none; true when saved.
  QCoro::Task<bool> runSave(QString file, std::optional<int> rate = std::nullopt);
  // Asks for a smaller quality and saves at it.
  QCoro::Task<void> runSaveSmaller(QString file);
  // Shares the recording, offering to save it first when it was never saved.
  QCoro::Task<void> runShare(QString file);
  // Saves bytes as a file where the user picks, saying where it went or why it could not.
  QCoro::Task<void> saveBytes(QByteArray bytes, QString fileName);
  static QCoro::Task<void> saveBytesOn(QPointer<RecordingSaving> saving, QByteArray bytes, QString fileName);
  // Offers bytes as a file to the share sheet.
  QCoro::Task<void> shareOutside(QByteArray bytes, QString mimeType, QString fileName);

 private:
  void _say(const QString& text) const;
  // "Saved to <folder>", with "Show in folder".
  void _saySaved(const QString& savedPath) const;
  static QCoro::Task<void> _showSaved(QPointer<QWidget> page, ShareSheet* sheet, QString path);
  static QCoro::Task<void> _removeQuietly(QStringList files);

  QPointer<QWidget> _page;
  Parts _parts;
};
