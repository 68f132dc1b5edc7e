/*
 * Holds two process-wide value holders that a web transcriber would fill, and a banner that
 * redraws whenever either one changes. Each redraw hides the banner, so it takes no room.
 */
#include "transcriber/transcriber_banner.h"

ValueHolder<std::optional<bool>>& WebTranscriber::installed() {
  // Created with new and never deleted, so the holder is never destroyed while a banner is still
  // connected to it.
  static auto* holder = new ValueHolder<std::optional<bool>>();
  return *holder;
}

ValueHolder<std::optional<std::pair<qint64, qint64>>>& WebTranscriber::download() {
  static auto* holder = new ValueHolder<std::optional<std::pair<qint64, qint64>>>();
  return *holder;
}

TranscriberBanner::TranscriberBanner(QWidget* parent) : QWidget(parent) {
  connect(&WebTranscriber::installed(), &ChangeNotifier::changed, this, &TranscriberBanner::redraw);
  connect(&WebTranscriber::download(), &ChangeNotifier::changed, this, &TranscriberBanner::redraw);
  redraw();
}

// A zero hint keeps the hidden banner from asking its layout for room.
QSize TranscriberBanner::sizeHint() const { return QSize(0, 0); }

void TranscriberBanner::redraw() {
  // Nothing to show for any value this platform can have: no room taken.
  setVisible(false);
  updateGeometry();
}
