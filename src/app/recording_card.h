#pragma once

#include "app/recording_words.h"
#include "app/search_excerpt.h"
#include "media/timed_words.h"
#include "media/inline_player.h"
#include "ui/kit/kelvo_card.h"

#include <QPoint>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class InlineAudio;
class KelvoIconCircle;
class NowPlaying;
class QLabel;
class RecordingNameBox;
class TranscriptSection;

// What a card does, handed to it by the page. A flow that is not given shows no button and
// no menu row.
struct RecordingCardActions {
  std::function<void(const QString& text)> say;
  std::function<QCoro::Task<void>(QString newName)> onRename;
  std::function<QCoro::Task<void>()> onDelete;
  std::function<void()> onTranscribe;
  std::function<QCoro::Task<void>(QString text)> onSaveWords;
  QString deleteWarning = QStringLiteral("It goes to the trash.");
  // Flows of their own, each optional.
  std::function<void()> onEdit;
  std::function<void()> onSave;
  std::function<void()> onSaveSmaller;
  std::function<void()> onShare;
  // Offers bytes as a file of the type and name to the system's sharing.
  std::function<QCoro::Task<void>(QByteArray bytes, QString mimeType, QString fileName)> shareOutside;
  // The stored transcript's timed words; none when it has none that fit its text.
  std::function<QCoro::Task<std::optional<QList<TimedWords>>>()> timedWords;
  // Asks where to save bytes under a suggested file name and saves them there.
  std::function<QCoro::Task<void>(QByteArray bytes, QString fileName)> saveFile;
};

// One recording in the home list: its name (click to rename), its details, the edit and
// "More" buttons, its own player and its transcript. It keeps only whether the transcript is
// open; everything else comes from the page. Keys while it has the focus: Space plays or
// pauses, F2 renames, Delete asks to delete, Up and Down ask for the card above or below,
// Shift+F10 and the Menu key open the "More" menu; a right-click opens it at the pointer.
class RecordingCard : public KelvoCard {
  Q_OBJECT
public:
  RecordingCard(QString path, QString name, InlinePlayer::AudioPath audioPath, NowPlaying& nowPlaying,
                QWidget* parent = nullptr);

  void setContent(const QString& name, const QString& details);
  // The recording was renamed: the card is its card still, with a fresh player for the file.
  void setPath(QString path, InlinePlayer::AudioPath audioPath);
  void setWords(const RecordingWords& words);
  // What a search found in the transcript, shown under the details; nothing hides the line.
  void setFound(const SearchExcerpt& found);
  void setActions(RecordingCardActions actions);

  const QString& path() const { return _path; }
  const QString& name() const { return _name; }
  QString details() const;
  QLabel* foundLine() const { return _found; }
  const RecordingWords& words() const;
  TranscriptSection* transcript() const { return _transcript; }
  InlineAudio* audio() const { return _audio; }
  RecordingNameBox* nameBox() const { return _nameBox; }
  KelvoIconCircle* editButton() const { return _editButton; }
  KelvoIconCircle* moreButton() const { return _moreButton; }

signals:
  // Up (-1) or Down (+1) was pressed on the card: the neighbour should take the focus.
  void stepRequested(int step);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  RecordingCard(QString path, QString name, InlinePlayer::AudioPath audioPath, NowPlaying& nowPlaying, QWidget* body,
                QWidget* parent);
  // The card's actions, as its controls start them.
  QCoro::Task<void> _rename();
  QCoro::Task<void> _delete();
  void _transcribe();
  QCoro::Task<void> _copyAll(QString text);
  QCoro::Task<void> _editWords(QString text);
  QCoro::Task<void> _shareWords(QString text);
  // "text", "srt" or "vtt": the transcript as a file of that kind where the user picks.
  QCoro::Task<void> _exportWords(QString kind);
  // Reads the transcript's times again for the words shown now.
  QCoro::Task<void> _loadTimes();
  void _followPlayer();
  // The "More" menu at a point of the card, or under its button.
  QCoro::Task<void> _more(std::optional<QPoint> at = std::nullopt);
  void _say(const QString& text) const;
  void _showFlows();
  void _run(QCoro::Task<void> task);

  QString _path;
  QString _name;
  NowPlaying& _nowPlaying;
  RecordingCardActions _actions;
  RecordingNameBox* _nameBox;
  QLabel* _details;
  QLabel* _found;
  SearchExcerpt _foundExcerpt;
  KelvoIconCircle* _editButton;
  KelvoIconCircle* _moreButton;
  InlineAudio* _audio;
  TranscriptSection* _transcript;
  QWidget* _focusRing;
  std::optional<QList<TimedWords>> _times;  // of the words shown now, once read
  QMetaObject::Connection _playerChanges;
  bool _menuOpen = false;  // the keyboard's and the system's ways to open it may both arrive
};
