#pragma once

#include "base/value_holder.h"

#include <QWidget>

#include <optional>
#include <utility>

// What a web-based transcriber would report. Nothing in this program sets these; they are
// kept for the builds that have one, and only the banner listens.
class WebTranscriber {
public:
  static ValueHolder<std::optional<bool>>& installed();
  // Received and total bytes, or none.
  static ValueHolder<std::optional<std::pair<qint64, qint64>>>& download();
};

// Stands above the list of recordings. With nothing set in WebTranscriber (always, on this
// platform) it is empty and takes no room.
class TranscriberBanner : public QWidget {
  Q_OBJECT
public:
  explicit TranscriberBanner(QWidget* parent = nullptr);

  QSize sizeHint() const override;

private:
  void redraw();
};
