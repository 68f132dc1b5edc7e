#pragma once

// A second start is the foreground process the user just launched; only it may let the copy
// already running bring its window to the front. Call before handing over.
void allowForegroundHandOver();
