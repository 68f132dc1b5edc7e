#include "transcriber/model_file_import.h"

#include "base/on_worker.h"
#include "base/state_error.h"
#include "platform/whisper/whisper_recogniser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <array>
#include <filesystem>
#include <memory>

namespace {
constexpr quint32 kGgmlMagic = 0x67676d6c;  // "ggml", stored little-endian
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

bool ModelFileImport::looksLikeModel(const QByteArray& header) {
  if (header.size() < kHeaderBytes) return false;
  const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
  if (qFromLittleEndian<quint32>(bytes) != kGgmlMagic) return false;
  // n_vocab, n_audio_ctx, n_audio_state, n_audio_head, n_audio_layer, n_text_ctx,
  // n_text_state, n_text_head, n_text_layer, n_mels, ftype
  std::array<qint32, 11> hp{};
  for (int i = 0; i < 11; ++i) hp[i] = qFromLittleEndian<qint32>(bytes + 4 + 4 * i);
  for (int i = 0; i < 9; ++i) {
    if (hp[i] <= 0) return false;
  }
  const bool mels = hp[9] == 80 || hp[9] == 128;
  return mels && hp[10] >= 0 && hp[3] > 0 && hp[2] % hp[3] == 0;
}

QCoro::Task<> ModelFileImport::import(QString source, QString target, std::function<void(qint64, qint64)> onProgress) {
  auto copy = std::make_shared<Copy>();
  const QString part = target + QStringLiteral(".part");
  const auto open = [copy, source, target, part] {
    copy->in.setFileName(source);
    if (!copy->in.open(QIODevice::ReadOnly)) fail(copy->in.errorString());
    if (!looksLikeModel(copy->in.read(kHeaderBytes))) throw StateError(kNotAModel);
    copy->total = copy->in.size();
    copy->in.seek(0);
    QDir().mkpath(QFileInfo(target).path());
    copy->out.setFileName(part);
    if (!copy->out.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail(copy->out.errorString());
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
    copy->out.close();
    if (copy->done != copy->total) fail(QStringLiteral("the file changed while it was copied."));
    // The header says what the file claims to be; only a load shows that all of it is there.
    try {
      WhisperRecogniser::checkModel(part);
    } catch (const WhisperRecognitionError&) {
      throw StateError(kDamaged);
    }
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
