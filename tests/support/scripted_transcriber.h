#pragma once

#include "base/one_shot.h"
#include "base/state_error.h"
#include "chunked_transcriber/recording_transcripts.h"

#include <QList>
#include <QString>

#include <qcoro/qcorofuture.h>

#include <memory>
#include <optional>

// Stands in for the chunked transcriber behind the transcription queue: every call waits
// until the test answers it with words (a text, or a text with its timed words), or with none
// for a failure, so a test decides when and how each recording's turn ends.
class ScriptedTranscriber {
public:
  struct Call {
    QString path;
    bool fresh = false;
    PercentCallback progress;
    OneShot<std::optional<Transcript>> answer;
  };

  RecordingTranscripts::Transcribe function() {
    return [calls = _calls](QString path, bool fresh, PercentCallback progress) -> QCoro::Task<Transcript> {
      Call call{path, fresh, std::move(progress), {}};
      calls->append(call);
      const std::optional<Transcript> answer = co_await call.answer.future();
      if (!answer) throw StateError(QStringLiteral("The transcriber could not read the recording."));
      co_return *answer;
    };
  }

  const QList<Call>& calls() const { return *_calls; }
  Call& last() { return _calls->last(); }

private:
  std::shared_ptr<QList<Call>> _calls = std::make_shared<QList<Call>>();
};
