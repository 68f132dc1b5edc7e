#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

// Puts a whisper.cpp model the user chose in the place the transcriber reads it from.
class ModelFileImport {
public:
  // Bytes of the header that tell a whisper.cpp ggml model: the magic and its hyperparameters.
  static constexpr int kHeaderBytes = 48;
  static inline const QString kNotAModel = QStringLiteral(
      "That file is not a whisper.cpp speech model. Choose a ggml model file such as ggml-base.bin.");
  static inline const QString kDamaged = QStringLiteral(
      "That model file is damaged or incomplete: the transcriber could not load it. Choose a whole copy of it.");

  // Whether header (the file's first bytes) starts like a whisper.cpp ggml model.
  static bool looksLikeModel(const QByteArray& header);

  // Checks source's header, copies it to target + ".part", checks that whisper.cpp loads the
  // copy, and renames it to target.
  // Any model already at target stays as it was until the rename, and untouched on failure.
  // Progress tells copied and total bytes on the caller's thread. Throws StateError with a
  // sentence for the user.
  static QCoro::Task<> import(QString source, QString target, std::function<void(qint64, qint64)> onProgress = {});
};
