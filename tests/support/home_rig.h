#pragma once

#include "app/recording_card.h"
#include "app/recordings_library.h"
#include "app/recordings_page.h"
#include "chunked_transcriber/recording_transcripts.h"
#include "media/now_playing.h"
#include "media/one_playing.h"
#include "platform/audio/audio_engine.h"
#include "support/scripted_transcriber.h"
#include "support/shown_buttons.h"
#include "ui/dialogs/kelvo_dialog_frame.h"
#include "ui/kit/lazy_column.h"
#include "ui/navigator/navigator.h"

#include <QTest>

#include <functional>
#include <memory>
#include <optional>

// The home list's parts over a folder of the test's: the real player playing against the
// engine's clock (nothing is heard), a transcription queue whose transcriber is a script, and
// lengths that are never measured. `open` shows the list in a window of its own.
struct HomeRig {
  static QCoro::Task<std::optional<double>> noLength(QString) { co_return std::nullopt; }

  explicit HomeRig(const QString& folder, RecordingTrash trash = {})
      : library(std::make_unique<RecordingsLibrary>(
            RecordingsLibrary::Parts{folder, noLength, &transcripts, &playing, nullptr, std::move(trash)})) {}
  virtual ~HomeRig() { close(); }

  // `prepare` hands the page what else it needs before it is shown.
  void open(std::function<void(RecordingsPage*)> prepare = {}) {
    navigator = std::make_unique<Navigator>();
    navigator->resize(900, 900);
    navigator->push(new PageRoute(
        [this, prepare] {
          page = new RecordingsPage(library.get());
          if (prepare) prepare(page);
          return page;
        },
        {"/", {}}));
    navigator->show();
    navigator->activateWindow();  // the keys and the focus are the active window's
    QTest::qWaitForWindowActive(navigator.get());
  }
  // Before whatever the page was handed goes.
  void close() {
    navigator.reset();
    page = nullptr;
  }

  RecordingCard* card(const QString& path) const {
    return page ? static_cast<RecordingCard*>(page->column()->builtRows().value(path)) : nullptr;
  }
  KelvoDialogFrame* dialog() const { return navigator ? navigator->findChild<KelvoDialogFrame*>() : nullptr; }
  QPushButton* dialogButton(const QString& text) const { return ::dialogButton(navigator.get(), text); }

  AudioEngine engine{AudioEngine::Output::clockOnly};
  OnePlaying registry;
  NowPlaying playing{&engine, &registry};
  ScriptedTranscriber scripted;
  RecordingTranscripts transcripts{scripted.function()};
  std::unique_ptr<RecordingsLibrary> library;
  std::unique_ptr<Navigator> navigator;
  RecordingsPage* page = nullptr;
};
