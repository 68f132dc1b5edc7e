#include "transcriber/model_file_import.h"

#include "base/on_worker.h"
#include "base/state_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <ggml.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include <unistd.h>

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

// Reads whole little-endian 32-bit numbers from a model file, remembering a short read.
class ModelReader {
public:
  explicit ModelReader(QIODevice& file) : _file(file) {}

  qint32 number() {
    std::array<char, 4> bytes{};
    if (_file.read(bytes.data(), 4) != 4) _short = true;
    return qFromLittleEndian<qint32>(bytes.data());
  }
  // Steps over bytes that are not needed, without reading them.
  void skip(qint64 bytes) {
    if (bytes < 0 || bytes > _file.size() - _file.pos() || !_file.seek(_file.pos() + bytes)) _short = true;
  }
  bool ok() const { return !_short; }
  bool atEnd() const { return _file.pos() == _file.size(); }

private:
  QIODevice& _file;
  bool _short = false;
};

// One tensor's header and data; false when the file ends inside it or it makes no sense.
bool skipTensor(ModelReader& reader) {
  const qint32 dimensions = reader.number();
  const qint32 nameLength = reader.number();
  const qint32 type = reader.number();
  if (!reader.ok() || dimensions < 1 || dimensions > 4 || nameLength < 1 || nameLength > 1024 || type < 0 ||
      type >= GGML_TYPE_COUNT || ggml_blck_size(ggml_type(type)) < 1 || ggml_type_size(ggml_type(type)) == 0)
    return false;
  std::array<qint64, 4> sizes{1, 1, 1, 1};
  for (int i = 0; i < dimensions; ++i) {
    sizes[size_t(i)] = reader.number();
    if (sizes[size_t(i)] < 1) return false;
  }
  if (sizes[0] % ggml_blck_size(ggml_type(type)) != 0) return false;
  reader.skip(nameLength);
  qint64 bytes = qint64(ggml_row_size(ggml_type(type), sizes[0]));
  for (int i = 1; i < 4; ++i) {
    if (bytes > (qint64(1) << 40) / sizes[size_t(i)]) return false;
    bytes *= sizes[size_t(i)];
  }
  reader.skip(bytes);
  return reader.ok();
}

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

bool ModelFileImport::isWhole(QIODevice& file) {
  if (!file.seek(0)) return false;
  ModelReader reader(file);
  reader.skip(kHeaderBytes);
  // The mel filters: their count and size, then as many 32-bit floats.
  const qint64 mels = reader.number();
  const qint64 fft = reader.number();
  if (!reader.ok() || mels < 1 || fft < 1 || mels > 1024 || fft > 65536) return false;
  reader.skip(mels * fft * 4);
  // The vocabulary: its count, then each token's length and bytes.
  const qint32 tokens = reader.number();
  if (!reader.ok() || tokens < 1) return false;
  for (qint32 i = 0; i < tokens && reader.ok(); ++i) reader.skip(quint32(reader.number()));
  if (!reader.ok()) return false;
  // The tensors, one after another up to the very end.
  int tensors = 0;
  while (!reader.atEnd()) {
    if (!skipTensor(reader)) return false;
    ++tensors;
  }
  return tensors > 0;
}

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
