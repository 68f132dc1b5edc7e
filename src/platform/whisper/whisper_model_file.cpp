#include "platform/whisper/whisper_model_file.h"

#include "platform/media_module.h"
#include "platform/whisper/speech_recogniser.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <array>
#include <map>
#include <mutex>
#include <optional>

namespace {
constexpr quint32 kGgmlMagic = 0x67676d6c;  // "ggml", stored little-endian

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

// One tensor's header and data: how many values it holds, or 0 when the file ends inside it
// or it makes no sense. ggml, in the media layer, knows how its types are stored.
qint64 skipTensor(ModelReader& reader, MediaLayer& ggml) {
  const qint32 dimensions = reader.number();
  const qint32 nameLength = reader.number();
  const qint32 type = reader.number();
  if (!reader.ok() || dimensions < 1 || dimensions > 4 || nameLength < 1 || nameLength > 1024) return 0;
  const std::optional<TensorType> stored = ggml.tensorType(type);
  if (!stored || stored->blockValues < 1 || stored->blockBytes == 0) return 0;
  std::array<qint64, 4> sizes{1, 1, 1, 1};
  for (int i = 0; i < dimensions; ++i) {
    sizes[size_t(i)] = reader.number();
    if (sizes[size_t(i)] < 1) return 0;
  }
  if (sizes[0] % stored->blockValues != 0) return 0;
  reader.skip(nameLength);
  qint64 bytes = stored->blockBytes * (sizes[0] / stored->blockValues);
  qint64 values = sizes[0];
  for (int i = 1; i < 4; ++i) {
    if (bytes > (qint64(1) << 40) / sizes[size_t(i)]) return 0;
    bytes *= sizes[size_t(i)];
    values *= sizes[size_t(i)];
  }
  reader.skip(bytes);
  return reader.ok() ? values : 0;
}

// n_vocab, n_audio_ctx, n_audio_state, n_audio_head, n_audio_layer, n_text_ctx,
// n_text_state, n_text_head, n_text_layer, n_mels, ftype
using Hyperparameters = std::array<qint64, 11>;

Hyperparameters hyperparametersOf(const QByteArray& header) {
  const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
  Hyperparameters hp{};
  for (int i = 0; i < 11; ++i) hp[size_t(i)] = qFromLittleEndian<qint32>(bytes + 4 + 4 * i);
  return hp;
}

// About how many weights the header announces: each audio layer's attention and
// feed-forward (12 × state²), each text layer's with its cross-attention (16 × state²), and
// the token embedding. whisper.cpp sets aside room for them before it reads one tensor, so a
// header that announces far more than the file holds would have it take gigabytes.
qint64 announcedWeights(const Hyperparameters& hp) {
  const qint64 audio = hp[4] * 12 * hp[2] * hp[2];
  const qint64 text = hp[8] * 16 * hp[6] * hp[6];
  return audio + text + hp[0] * hp[6];
}

// What a file was, and whether it was whole then.
struct Checked {
  qint64 size = -1;
  QDateTime modified;
  bool whole = false;
};
}  // namespace

namespace WhisperModelFile {

bool looksLikeModel(const QByteArray& header) {
  if (header.size() < kHeaderBytes) return false;
  if (qFromLittleEndian<quint32>(header.constData()) != kGgmlMagic) return false;
  const Hyperparameters hp = hyperparametersOf(header);
  for (int i = 0; i < 9; ++i) {
    if (hp[size_t(i)] <= 0) return false;
  }
  const bool mels = hp[9] == 80 || hp[9] == 128;
  return mels && hp[10] >= 0 && hp[3] > 0 && hp[2] % hp[3] == 0;
}

bool isWhole(QIODevice& file) {
  MediaLayer& ggml = MediaModule::instance().waitOnWorker();
  if (!file.seek(0)) return false;
  const QByteArray header = file.read(kHeaderBytes);
  if (!looksLikeModel(header)) return false;
  ModelReader reader(file);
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
  // The tensors, one after another up to the very end, holding what the header announces.
  qint64 weights = 0;
  while (!reader.atEnd()) {
    const qint64 values = skipTensor(reader, ggml);
    if (values == 0) return false;
    weights += values;
  }
  return weights > 0 && weights >= announcedWeights(hyperparametersOf(header)) / 2;
}

bool isWholeFile(const QString& path) {
  static std::mutex mutex;
  static std::map<QString, Checked> checked;
  const QFileInfo info(path);
  if (!info.isFile()) return false;
  const qint64 size = info.size();
  const QDateTime modified = info.lastModified();
  {
    const std::lock_guard<std::mutex> lock(mutex);
    const auto known = checked.find(path);
    if (known != checked.end() && known->second.size == size && known->second.modified == modified)
      return known->second.whole;
  }
  QFile file(path);
  const bool whole = file.open(QIODevice::ReadOnly) && isWhole(file);
  const std::lock_guard<std::mutex> lock(mutex);
  checked[path] = Checked{size, modified, whole};
  return whole;
}

}  // namespace WhisperModelFile
