/*
 * Turns navigator events into open and close notices for the active recording. A push opens, a pop
 * or a removal closes, and a replace closes the old route before opening the new one.
 */
#include "app/record_screen_observer.h"

#include "sound_recorder/active_recording.h"
#include "sound_recorder/background_record_page.h"
#include "ui/navigator/route.h"

RecordScreenObserver::RecordScreenObserver(ActiveRecording* recording) : _recording(recording) {}

void RecordScreenObserver::didPush(Route* route, Route*) { seen(route, true); }
void RecordScreenObserver::didPop(Route* route, Route*) { seen(route, false); }
void RecordScreenObserver::didRemove(Route* route, Route*) { seen(route, false); }

void RecordScreenObserver::didReplace(Route* newRoute, Route* oldRoute) {
  seen(oldRoute, false);
  seen(newRoute, true);
}

void RecordScreenObserver::seen(Route* route, bool opened) {
  // Null routes and routes not named kRecordRouteName are ignored.
  if (!route || route->settings().name != kRecordRouteName) return;
  // Without a recording given, the program-wide instance is looked up on each event.
  ActiveRecording& recording = _recording ? *_recording : ActiveRecording::instance();
  if (opened) {
    recording.pageOpened();
  } else {
    recording.pageClosed();
  }
}
