#include "tiny_whisper_model.h"

#include <QByteArray>
#include <QSaveFile>
#include <QtEndian>
#include <qfloat16.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// whisper.cpp's file layout: magic, hyperparameters, mel filterbank, vocabulary, then the
// tensors, each with its name, type and shape. All numbers little-endian.
constexpr std::uint32_t kMagic = 0x67676d6c;  // "ggml"
constexpr int kVocab = 51865;                 // the multilingual size: the loader adds the special tokens
constexpr int kAudioContext = 1500;           // 30 s of mel frames after the stride-2 convolution
constexpr int kTextContext = 448;
constexpr int kState = 64;
constexpr int kHeads = 2;
constexpr int kLayers = 1;  // two decoder layers would pass for a distilled model, which gets no timestamps
constexpr int kMels = 80;
constexpr int kFtypeF16 = 1;  // big matrices in f16; the loader picks each tensor's type from this
constexpr int kWordsInFile = 50257;
constexpr int kSampleRate = 16000;
constexpr int kFft = 400;
constexpr int kFftBins = kFft / 2 + 1;

enum class TensorType : std::int32_t { F32 = 0, F16 = 1 };

// A normal distribution spelled out (Box-Muller over mt19937, whose sequence the standard
// fixes), so every standard library writes the same file.
class Gaussian {
public:
  explicit Gaussian(std::uint32_t seed) : _engine(seed) {}

  double next() {
    if (_spare) {
      const double value = *_spare;
      _spare.reset();
      return value;
    }
    const double u1 = (static_cast<double>(_engine()) + 1.0) / 4294967296.0;
    const double u2 = static_cast<double>(_engine()) / 4294967296.0;
    const double radius = std::sqrt(-2.0 * std::log(u1));
    _spare = radius * std::sin(2.0 * M_PI * u2);
    return radius * std::cos(2.0 * M_PI * u2);
  }

private:
  std::mt19937 _engine;
  std::optional<double> _spare;
};

class ModelBytes {
public:
  void int32(std::int32_t value) { raw(qToLittleEndian(value)); }
  void uint32(std::uint32_t value) { raw(qToLittleEndian(value)); }
  void float32(float value) { raw(qToLittleEndian(value)); }
  void float16(float value) { raw(qToLittleEndian(qfloat16(value))); }
  void bytes(const std::string& text) { _data.append(text.data(), static_cast<qsizetype>(text.size())); }
  const QByteArray& data() const { return _data; }

private:
  template <typename T>
  void raw(T value) {
    _data.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  QByteArray _data;
};

// Slaney's mel scale: linear below 1 kHz, logarithmic above.
double hertzToMel(double hertz) {
  constexpr double linearStep = 200.0 / 3.0;
  constexpr double logStart = 1000.0 / linearStep;
  const double logStep = std::log(6.4) / 27.0;
  if (hertz < 1000.0) return hertz / linearStep;
  return logStart + std::log(hertz / 1000.0) / logStep;
}

double melToHertz(double mel) {
  constexpr double linearStep = 200.0 / 3.0;
  constexpr double logStart = 1000.0 / linearStep;
  const double logStep = std::log(6.4) / 27.0;
  if (mel < logStart) return mel * linearStep;
  return 1000.0 * std::exp(logStep * (mel - logStart));
}

// Triangular filters evenly spaced in mel from 0 to 8 kHz, each scaled to unit area
// (Slaney normalisation), one row of FFT bins per mel band.
std::vector<float> melFilterbank() {
  std::vector<double> edges(kMels + 2);
  const double top = hertzToMel(kSampleRate / 2.0);
  for (int i = 0; i < kMels + 2; ++i) edges[i] = melToHertz(top * i / (kMels + 1));
  std::vector<float> filters(kMels * kFftBins, 0.0f);
  for (int band = 0; band < kMels; ++band) {
    const double lower = edges[band], centre = edges[band + 1], upper = edges[band + 2];
    const double area = 2.0 / (upper - lower);
    for (int bin = 0; bin < kFftBins; ++bin) {
      const double hertz = bin * static_cast<double>(kSampleRate) / kFft;
      const double rising = (hertz - lower) / (centre - lower);
      const double falling = (upper - hertz) / (upper - centre);
      filters[band * kFftBins + bin] = static_cast<float>(std::max(0.0, std::min(rising, falling)) * area);
    }
  }
  return filters;
}

// The 256 single bytes, then distinct made-up words of letters, each with a leading
// space as whisper's word tokens have.
std::vector<std::string> vocabulary() {
  static const char* const syllables[] = {"ka", "lo", "mi", "nu", "pe", "ra", "si", "to", "vu", "ze",
                                          "ba", "de", "fi", "go", "hu", "ja", "ke", "li", "mo", "ny"};
  constexpr int syllableCount = sizeof syllables / sizeof *syllables;
  std::vector<std::string> words;
  words.reserve(kWordsInFile);
  for (int byte = 0; byte < 256; ++byte) words.emplace_back(1, static_cast<char>(byte));
  for (int number = 0; static_cast<int>(words.size()) < kWordsInFile; ++number) {
    std::string word = " ";
    int rest = number;
    do {
      word += syllables[rest % syllableCount];
      rest /= syllableCount;
    } while (rest > 0);
    words.push_back(word);
  }
  return words;
}

enum class Fill { Zeros, Ones, Random };

struct Tensor {
  std::string name;
  TensorType type;
  std::vector<int> shape;  // ggml order: the first dimension varies fastest
  Fill fill;
  double spread = 0.0;  // standard deviation of random values
};

// Random matrices scaled by their fan-in keep activations near unit size through the
// layers; normalisation gains start at one and biases at zero, as in a fresh network.
Tensor matrix(std::string name, int inputs, int outputs, double boost = 1.0) {
  return {std::move(name), TensorType::F16, {inputs, outputs}, Fill::Random, boost / std::sqrt(inputs)};
}

// The decoder's output shares the token embedding, so a residual stream made mostly of the
// last token's embedding scores that token highest and the model repeats one word forever.
// Layers that write five times louder than the embedding make it move on, place timestamps
// and end its windows.
constexpr double kLayerOutputBoost = 5.0;
constexpr double kTokenSpread = 0.3;
constexpr double kTextPositionSpread = 1.0;
constexpr double kAudioPositionSpread = 0.1;
Tensor bias(std::string name, int size) { return {std::move(name), TensorType::F32, {size}, Fill::Zeros}; }
Tensor gain(std::string name, int size) { return {std::move(name), TensorType::F32, {size}, Fill::Ones}; }

void addAttention(std::vector<Tensor>& tensors, const std::string& prefix, const std::string& attention,
                  const std::string& norm) {
  tensors.push_back(gain(prefix + norm + ".weight", kState));
  tensors.push_back(bias(prefix + norm + ".bias", kState));
  tensors.push_back(matrix(prefix + attention + ".query.weight", kState, kState));
  tensors.push_back(bias(prefix + attention + ".query.bias", kState));
  tensors.push_back(matrix(prefix + attention + ".key.weight", kState, kState));
  tensors.push_back(matrix(prefix + attention + ".value.weight", kState, kState));
  tensors.push_back(bias(prefix + attention + ".value.bias", kState));
  tensors.push_back(matrix(prefix + attention + ".out.weight", kState, kState, kLayerOutputBoost));
  tensors.push_back(bias(prefix + attention + ".out.bias", kState));
}

void addMlp(std::vector<Tensor>& tensors, const std::string& prefix) {
  tensors.push_back(gain(prefix + "mlp_ln.weight", kState));
  tensors.push_back(bias(prefix + "mlp_ln.bias", kState));
  tensors.push_back(matrix(prefix + "mlp.0.weight", kState, 4 * kState));
  tensors.push_back(bias(prefix + "mlp.0.bias", 4 * kState));
  tensors.push_back(matrix(prefix + "mlp.2.weight", 4 * kState, kState, kLayerOutputBoost));
  tensors.push_back(bias(prefix + "mlp.2.bias", kState));
}

// Every tensor whisper.cpp's loader asks for, with its name, type and shape.
std::vector<Tensor> tensors() {
  std::vector<Tensor> all;
  all.push_back(
      {"encoder.positional_embedding", TensorType::F32, {kState, kAudioContext}, Fill::Random, kAudioPositionSpread});
  all.push_back(
      {"encoder.conv1.weight", TensorType::F16, {3, kMels, kState}, Fill::Random, 1.0 / std::sqrt(3.0 * kMels)});
  all.push_back({"encoder.conv1.bias", TensorType::F32, {1, kState}, Fill::Zeros});
  all.push_back(
      {"encoder.conv2.weight", TensorType::F16, {3, kState, kState}, Fill::Random, 1.0 / std::sqrt(3.0 * kState)});
  all.push_back({"encoder.conv2.bias", TensorType::F32, {1, kState}, Fill::Zeros});
  all.push_back(gain("encoder.ln_post.weight", kState));
  all.push_back(bias("encoder.ln_post.bias", kState));
  for (int layer = 0; layer < kLayers; ++layer) {
    const std::string prefix = "encoder.blocks." + std::to_string(layer) + ".";
    addAttention(all, prefix, "attn", "attn_ln");
    addMlp(all, prefix);
  }
  all.push_back(
      {"decoder.positional_embedding", TensorType::F32, {kState, kTextContext}, Fill::Random, kTextPositionSpread});
  all.push_back({"decoder.token_embedding.weight", TensorType::F16, {kState, kVocab}, Fill::Random, kTokenSpread});
  all.push_back(gain("decoder.ln.weight", kState));
  all.push_back(bias("decoder.ln.bias", kState));
  for (int layer = 0; layer < kLayers; ++layer) {
    const std::string prefix = "decoder.blocks." + std::to_string(layer) + ".";
    addAttention(all, prefix, "attn", "attn_ln");
    addAttention(all, prefix, "cross_attn", "cross_attn_ln");
    addMlp(all, prefix);
  }
  return all;
}

void writeHeader(ModelBytes& out) {
  out.uint32(kMagic);
  for (int value :
       {kVocab, kAudioContext, kState, kHeads, kLayers, kTextContext, kState, kHeads, kLayers, kMels, kFtypeF16}) {
    out.int32(value);
  }
  out.int32(kMels);
  out.int32(kFftBins);
  for (float weight : melFilterbank()) out.float32(weight);
  const std::vector<std::string> words = vocabulary();
  out.int32(static_cast<std::int32_t>(words.size()));
  for (const std::string& word : words) {
    out.uint32(static_cast<std::uint32_t>(word.size()));
    out.bytes(word);
  }
}

void writeTensor(ModelBytes& out, const Tensor& tensor, Gaussian& random) {
  out.int32(static_cast<std::int32_t>(tensor.shape.size()));
  out.int32(static_cast<std::int32_t>(tensor.name.size()));
  out.int32(static_cast<std::int32_t>(tensor.type));
  std::int64_t count = 1;
  for (int size : tensor.shape) {
    out.int32(size);
    count *= size;
  }
  out.bytes(tensor.name);
  for (std::int64_t i = 0; i < count; ++i) {
    float value = 0.0f;
    if (tensor.fill == Fill::Ones) value = 1.0f;
    if (tensor.fill == Fill::Random) value = static_cast<float>(random.next() * tensor.spread);
    if (tensor.type == TensorType::F16) {
      out.float16(value);
    } else {
      out.float32(value);
    }
  }
}

}  // namespace

bool writeTinyWhisperModel(const QString& path) {
  ModelBytes out;
  writeHeader(out);
  Gaussian random(20240229);
  for (const Tensor& tensor : tensors()) writeTensor(out, tensor, random);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(out.data()) != out.data().size()) return false;
  return file.commit();
}
