#include "platform/whisper/whisper_recogniser.h"

#include "platform/whisper/whisper_model_file.h"

#include <QFile>
#include <QFileInfo>

#include <ggml-backend.h>
#include <whisper.h>

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace {

// whisper and ggml write their chatter to stderr; only errors are kept, per thread, to
// explain a failed run.
thread_local std::string whisperErrors;

void keepErrors(ggml_log_level level, const char* text, void*) {
  if (level != GGML_LOG_LEVEL_ERROR || !text || whisperErrors.size() > 2000) return;
  whisperErrors += text;
}

void silenceWhisperLog() {
  static std::once_flag once;
  std::call_once(once, [] { whisper_log_set(keepErrors, nullptr); });
}

// whisper's last errors since the start of this step, on one line.
QString takeErrors() {
  QString errors = QString::fromUtf8(whisperErrors).simplified();
  whisperErrors.clear();
  return errors.isEmpty() ? QString() : QStringLiteral(" (") + errors + QLatin1Char(')');
}

[[noreturn]] void fail(const QString& why) { throw WhisperRecognitionError((why + takeErrors()).toStdString()); }

// The folder of the ggml library the program runs with.
QString ggmlFolder() {
  Dl_info library{};
  if (!dladdr(reinterpret_cast<void*>(&ggml_backend_load_all_from_path), &library) || !library.dli_fname) return {};
  return QFileInfo(QFile::decodeName(library.dli_fname)).absolutePath();
}

// ggml's CPU code comes as modules beside its library, one per instruction-set level; ggml
// loads the best one this processor runs. Only that folder is searched, never the working
// directory. True when a CPU backend is there.
bool loadCpuBackend() {
  static std::once_flag once;
  std::call_once(once, [] {
    // A ggml built with its CPU code inside has it already.
    if (ggml_backend_dev_by_type(GGML_BACKEND_DEVICE_TYPE_CPU)) return;
    const QString folder = ggmlFolder();
    if (!folder.isEmpty()) ggml_backend_load_all_from_path(QFile::encodeName(folder).constData());
  });
  return ggml_backend_dev_by_type(GGML_BACKEND_DEVICE_TYPE_CPU) != nullptr;
}

}  // namespace

void WhisperRecogniser::ContextDeleter::operator()(whisper_context* context) const { whisper_free(context); }

WhisperRecogniser::WhisperRecogniser(WhisperDecoding decoding) : _decoding(decoding) {}

WhisperRecogniser::~WhisperRecogniser() = default;

whisper_context* WhisperRecogniser::contextFor(const QString& modelPath) {
  const QFileInfo info(modelPath);
  if (!info.isFile()) fail(QStringLiteral("there is no model file at ") + modelPath);
  const ModelFile file{modelPath, info.size(), info.lastModified()};
  if (_context && file == _loaded) return _context.get();
  _context.reset();
  // whisper.cpp believes what a model file says of itself: a damaged one aborts the program or
  // has it take gigabytes.
  if (!WhisperModelFile::isWholeFile(modelPath)) {
    fail(QStringLiteral("the model ") + modelPath + QStringLiteral(" is damaged or incomplete"));
  }
  silenceWhisperLog();
  whisperErrors.clear();
  if (!loadCpuBackend()) fail(QStringLiteral("ggml found no CPU backend for this processor in ") + ggmlFolder());
  whisper_context_params params = whisper_context_default_params();
  params.use_gpu = false;
  _context.reset(whisper_init_from_file_with_params(QFile::encodeName(modelPath).constData(), params));
  if (!_context) fail(QStringLiteral("the model ") + modelPath + QStringLiteral(" could not be loaded"));
  _loaded = file;
  return _context.get();
}

WhisperAnswer WhisperRecogniser::recognise(const std::vector<float>& samples, const QString& language,
                                           const QString& modelPath, bool withSegments,
                                           const std::function<void(int)>& onProgress) {
  if (_stopping) fail(QStringLiteral("the engine was stopped"));
  whisper_context* context = contextFor(modelPath);
  // Without samples whisper would recognise the previous run's spectrogram again.
  if (samples.empty()) return {};

  whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
  params.n_threads = _decoding.threads;
  params.temperature_inc = _decoding.temperatureIncrement;
  params.print_progress = false;
  params.print_realtime = false;
  params.print_timestamps = false;
  // Times per token, so that callers can cut long segments where a sentence ends.
  params.token_timestamps = withSegments;
  const QByteArray languageCode = language.isEmpty() ? QByteArrayLiteral("auto") : language.toUtf8();
  // whisper takes an unknown code for a language token it does not have and goes on.
  if (languageCode != "auto" && whisper_lang_id(languageCode.constData()) < 0) {
    whisperErrors.clear();
    fail(QStringLiteral("whisper knows no language \"") + language + QLatin1Char('"'));
  }
  params.language = languageCode.constData();
  params.progress_callback = [](whisper_context*, whisper_state*, int percent, void* listener) {
    const auto& report = *static_cast<const std::function<void(int)>*>(listener);
    if (report) report(percent);
  };
  params.progress_callback_user_data = const_cast<std::function<void(int)>*>(&onProgress);
  params.abort_callback = [](void* stopping) { return static_cast<std::atomic<bool>*>(stopping)->load(); };
  params.abort_callback_user_data = &_stopping;

  whisperErrors.clear();
  const int result = whisper_full(context, params, samples.data(), static_cast<int>(samples.size()));
  if (_stopping) fail(QStringLiteral("the engine was stopped"));
  if (result != 0) fail(QStringLiteral("whisper_full failed with %1").arg(result));
  return answerOf(context, withSegments);
}

WhisperAnswer WhisperRecogniser::answerOf(whisper_context* context, bool withSegments) const {
  WhisperAnswer answer;
  const int count = whisper_full_n_segments(context);
  for (int i = 0; i < count; ++i) {
    // A segment can end inside a character that the next one finishes: decode leniently.
    const QString text = QString::fromUtf8(whisper_full_get_segment_text(context, i));
    answer.text += text;
    if (withSegments) {
      answer.segments.append({whisper_full_get_segment_t0(context, i), whisper_full_get_segment_t1(context, i), text,
                              tokensOf(context, i)});
    }
  }
  return answer;
}

QList<WhisperToken> WhisperRecogniser::tokensOf(whisper_context* context, int segment) {
  QList<WhisperToken> tokens;
  // Special tokens (start, end, language, timestamps) come after the text tokens' ids.
  const whisper_token lastText = whisper_token_eot(context);
  const int count = whisper_full_n_tokens(context, segment);
  for (int j = 0; j < count; ++j) {
    const whisper_token_data data = whisper_full_get_token_data(context, segment, j);
    if (data.id >= lastText) continue;
    tokens.append({data.t0, data.t1, QByteArray(whisper_full_get_token_text(context, segment, j))});
  }
  return tokens;
}
