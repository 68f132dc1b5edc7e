#pragma once

#include "ui/navigator/navigator_observer.h"

class ActiveRecording;

// Tells the active recording whether its screen is open, by counting the navigator's routes
// named "sound-record" as they come and go.
class RecordScreenObserver : public NavigatorObserver {
public:
  // recording none: the program's active recording.
  explicit RecordScreenObserver(ActiveRecording* recording = nullptr);

  void didPush(Route* route, Route* previous) override;
  void didPop(Route* route, Route* previous) override;
  void didRemove(Route* route, Route* previous) override;
  void didReplace(Route* newRoute, Route* oldRoute) override;

private:
  void seen(Route* route, bool opened);

  ActiveRecording* _recording;
};
