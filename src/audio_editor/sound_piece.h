#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <variant>

// A stretch of the current sound (input 0), optionally run through its own filter chain.
struct PartOf {
  qint64 fromMs = 0;
  std::optional<qint64> toMs;     // absent: to the end of the sound
  std::optional<QString> filter;  // filters joined by ","; absent or empty: none

  bool operator==(const PartOf&) const = default;
};

// A stretch of silence.
struct Silence {
  qint64 ms = 0;

  bool operator==(const Silence&) const = default;
};

// The whole of the second input (input 1): a copied clip or a picked sound file.
struct OtherSound {
  bool operator==(const OtherSound&) const = default;
};

inline constexpr OtherSound kOtherSound{};

// One piece of an edit step. A step is the list of pieces whose concatenation is the new
// sound; soundGraph turns it into one FFmpeg filter graph.
using SoundPiece = std::variant<PartOf, Silence, OtherSound>;
using SoundStep = QList<SoundPiece>;
