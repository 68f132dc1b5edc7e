// Stands in for the whisper.cpp engine until that engine lands: it knows where the models
// live but cannot recognise anything, so every read fails as an engine failure does. Remove
// this file (and its line in CMakeLists.txt) when the real createEngine() joins the build.

#include "base/state_error.h"
#include "platform/standard_folders.h"
#include "transcriber/transcription_engine.h"

namespace {
class PlaceholderEngine final : public TranscriptionEngine {
public:
  QString modelPath(const QString& modelName) const override {
    return StandardFolders::instance().support() + QStringLiteral("/ggml-") + modelName + QStringLiteral(".bin");
  }
  QCoro::Task<QString> transcribe(QString, QString, QString, PercentCallback) override {
    throw StateError(QStringLiteral("The transcriber could not read the recording."));
    co_return QString();
  }
  QCoro::Task<QList<TimedWords>> transcribeTimed(QString, QString, QString, PercentCallback) override {
    throw StateError(QStringLiteral("The transcriber could not read the recording."));
    co_return QList<TimedWords>();
  }
};
}  // namespace

std::unique_ptr<TranscriptionEngine> createEngine() { return std::make_unique<PlaceholderEngine>(); }
