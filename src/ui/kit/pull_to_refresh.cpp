/*
 * Keeps the pull distance clamped to 0..120 px (1.5 × kTrigger) and a refreshing flag, emitting
 * changed only on a real change; releasing at 80 px or more starts a refresh.
 */
#include "ui/kit/pull_to_refresh.h"

#include <algorithm>

void PullToRefresh::pull(double pixels) {
  if (_refreshing) return;
  const double next = std::clamp(_distance + pixels, 0.0, kTrigger * 1.5);
  if (next == _distance) return;
  _distance = next;
  emit changed();
}

void PullToRefresh::release() {
  if (_distance == 0) return;
  const bool far = _distance >= kTrigger;
  // Zeroed before start, so the indicator shows the refreshing position and not the pull.
  _distance = 0;
  if (far) {
    start();
  } else {
    emit changed();
  }
}

void PullToRefresh::start() {
  if (_refreshing) return;
  _refreshing = true;
  emit changed();
  emit refreshRequested();
}

void PullToRefresh::finished() {
  if (!_refreshing) return;
  _refreshing = false;
  emit changed();
}
