#include "app/background_work.h"

#include "base/scratch_file.h"
#include "platform/child_process.h"

void closeBackgroundWork(WhisperTranscriber& whisper) {
  // Children first: a converting ffmpeg would otherwise write its file again after it is gone.
  ChildProcess::killAll();
  whisper.closeEngine();
  ScratchFile::removeAll();
}
