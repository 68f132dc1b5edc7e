#pragma once

#include "platform/whisper/whisper_model_file.h"

#include <QByteArray>
#include <QString>

class QIODevice;

#include <qcoro/qcorotask.h>

#include <functional>

// Puts a whisper.cpp model the user chose in the place the transcriber reads it from.
class ModelFileImport {
public:
  // Bytes of the header that tell a whisper.cpp ggml model: the magic and its hyperparameters.
  static constexpr int kHeaderBytes = WhisperModelFile::kHeaderBytes;
  static inline const QString kNotAModel = QStringLiteral(
      "That file is not a whisper.cpp speech model. Choose a ggml model file such as ggml-base.bin.");
  static inline const QString kDamaged = QStringLiteral(
      "That model file is damaged or incomplete. Choose a whole copy of it.");

  // Whether header (the file's first bytes) starts like a whisper.cpp ggml model.
  static bool looksLikeModel(const QByteArray& header);

  // Whether file holds everything its layout announces, to its last byte: the mel filters, the
  // vocabulary and each tensor's header and data. A file cut short or padded is not whole.
  static bool isWhole(QIODevice& file);

  // Checks that source is a whole whisper.cpp model, copies it to target + ".part" and renames
  // that to target.
  // Any model already at target stays as it was until the rename, and untouched on failure.
  // Progress tells copied and total bytes on the caller's thread. Throws StateError with a
  // sentence for the user.
  static QCoro::Task<> import(QString source, QString target, std::function<void(qint64, qint64)> onProgress = {});
};
