#include "transcriber/model_file_import.h"

#include "base/on_worker.h"
#include "base/state_error.h"
#include "platform/whisper/whisper_model_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include <unistd.h>

namespace {
constexpr qint64 kChunk = 4 * 1024 * 1024;

// The copy as it goes, shared with the worker that does each piece.
struct Copy {
  QFile in;
  QFile out;
  qint64 total = 0;
  qint64 done = 0;
};

[[noreturn]] void fail(const QString& reason) {
  throw StateError(QStringLiteral("Could not put the model in place: ") + reason);
}
}  // namespace

bool ModelFileImport::looksLikeModel(const QByteArray& header) { return WhisperModelFile::looksLikeModel(header); }

bool ModelFileImport::isWhole(QIODevice& file) { return WhisperModelFile::isWhole(file); }

QCoro::Task<> ModelFileImport::import(QString source, QString target, std::function<void(qint64, qint64)> onProgress) {
  auto copy = std::make_shared<Copy>();
  const QString part = target + QStringLiteral(".part");
  const auto open = [copy, source, target, part] {
    copy->in.setFileName(source);
    if (!copy->in.open(QIODevice::ReadOnly)) fail(copy->in.errorString());
    if (!looksLikeModel(copy->in.read(kHeaderBytes))) throw StateError(kNotAModel);
    // The header says what the file claims to be; its whole layout shows that all of it is there.
    if (!isWhole(copy->in)) throw StateError(kDamaged);
    copy->total = copy->in.size();
    copy->in.seek(0);
    QDir().mkpath(QFileInfo(target).path());
    // Made anew, never opened where it stood: a link planted at the name is not written through.
    QFile::remove(part);
    copy->out.setFileName(part);
    if (!copy->out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) fail(copy->out.errorString());
  };
  const auto piece = [copy] {
    const QByteArray bytes = copy->in.read(kChunk);
    if (bytes.isEmpty()) fail(copy->in.atEnd() ? QStringLiteral("the file changed while it was copied.") : copy->in.errorString());
    if (copy->out.write(bytes) != bytes.size()) fail(copy->out.errorString());
    copy->done += bytes.size();
  };
  const auto finish = [copy, part, target] {
    copy->in.close();
    if (!copy->out.flush()) fail(copy->out.errorString());
    // On the disk before it takes the model's name: a power cut must not leave an empty model
    // where a good one stood.
    if (::fsync(copy->out.handle()) != 0) fail(QString::fromLocal8Bit(std::strerror(errno)));
    copy->out.close();
    if (copy->done != copy->total) fail(QStringLiteral("the file changed while it was copied."));
    std::error_code error;
    // Replaces a model that is there in one step, so a reader sees the old file or the new one.
    std::filesystem::rename(std::filesystem::path(part.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error) fail(QString::fromStdString(error.message()));
  };
  try {
    co_await onWorker(open);
    while (copy->done < copy->total) {
      co_await onWorker(piece);
      if (onProgress) onProgress(copy->done, copy->total);
    }
    co_await onWorker(finish);
  } catch (...) {
    copy->out.close();
    QFile::remove(part);
    throw;
  }
}
