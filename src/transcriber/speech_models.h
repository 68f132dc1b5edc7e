#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// One speech model that can be downloaded: its name ("base.en"), its size in bytes and the
// SHA-1 published for its file.
struct SpeechModel {
  QString name;
  qint64 bytes = 0;
  QByteArray sha1;  // 40 lower-case hex digits

  // "ggml-base.en.bin", both where it is fetched from and where it is kept.
  QString fileName() const { return QStringLiteral("ggml-") + name + QStringLiteral(".bin"); }
  // English-only models (".en") read nothing else.
  bool englishOnly() const { return isEnglishOnly(name); }
  static bool isEnglishOnly(const QString& name) { return name.endsWith(QStringLiteral(".en")); }
};

// Where models come from: the address of the folder that holds their files, and the files it
// offers, each pinned with its size and checksum. The two travel together: a mirror or a test
// replaces both at once.
class SpeechModels {
public:
  // The model used until the user chooses another.
  static inline const QString kDefault = QStringLiteral("base");
  // Names a table file that replaces the built-in one whole.
  static inline const char* const kVariable = "KELVO_SPEECH_MODELS";

  // Reads a table ("address <url>", "model <name> <bytes> <sha1>", "#" comments). Throws
  // StateError naming the first line that is wrong.
  static SpeechModels parse(const QString& text);
  // The table pinned in the program.
  static const SpeechModels& builtIn();
  // The table KELVO_SPEECH_MODELS names, else the built-in one. A table that cannot be read
  // offers the built-in names but no download: problem() says why.
  static SpeechModels fromEnvironment();

  const QUrl& address() const { return _address; }
  const QList<SpeechModel>& models() const { return _models; }
  std::optional<SpeechModel> find(const QString& name) const;
  // The address of the model's file.
  QUrl urlOf(const SpeechModel& model) const;
  // Why nothing can be downloaded from this table, when something is wrong with it.
  const std::optional<QString>& problem() const { return _problem; }

private:
  QUrl _address;
  QList<SpeechModel> _models;
  std::optional<QString> _problem;
};
