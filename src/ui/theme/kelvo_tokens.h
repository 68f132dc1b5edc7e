#pragma once

// The kit's shape, elevation and timing values, in one place so that the pieces agree.
// Logical pixels unless said otherwise.
namespace kelvo_tokens {

// Corner radii.
inline constexpr double kDialogRadius = 24;  // dialogs, and the top corners of bottom sheets
inline constexpr double kSheetRadius = 24;
inline constexpr double kCardRadius = 16;   // bevels, fold cards, menu-sheet tiles, menus
inline constexpr double kTileRadius = 16;
inline constexpr double kBoxRadius = 12;    // boxes inside a card (the text-size example)
inline constexpr double kWaveRadius = 8;    // the editor's waveform and overview strip

// The widest a column of content gets on a wide window (the home list, Settings, the
// recording screen); wider windows centre it, as lines longer than this are hard to read and
// controls this far apart are hard to connect. The editor alone uses the whole width.
inline constexpr int kReadableWidth = 840;
// The home screen's search field: this wide where the bar has room, never narrower than the
// minimum.
inline constexpr int kSearchFieldWidth = 320;
inline constexpr int kSearchFieldMinWidth = 140;

// Space a dialog keeps from the window's edges, and its widest size.
inline constexpr int kDialogEdgeGap = 24;
inline constexpr int kDialogMaxWidth = 460;
// Bottom sheets stop growing wider than this, centred on wider windows.
inline constexpr int kSheetMaxWidth = 640;
// A sheet leaves at least this much of the screen above it in view.
inline constexpr int kSheetTopGap = 56;

// Elevation shadows. A bevel's shadow: 4 down, blur 10, black at 12 % (50 % on dark).
inline constexpr double kBevelShadowOffset = 4;
inline constexpr double kBevelShadowBlur = 10;
inline constexpr double kBevelShadowOpacityLight = 0.12;
inline constexpr double kBevelShadowOpacityDark = 0.5;
// A badge's glow round its rim: no offset, blur 10, orchid at 22 %.
inline constexpr double kBadgeGlowBlur = 10;
inline constexpr double kBadgeGlowOpacity = 0.22;
// The dimmed barrier behind dialogs and sheets: black at 54 %.
inline constexpr double kBarrierOpacity = 0.54;

// The recording red: the recording screen's symbol, clock, dot and level bar, and the strip
// above every screen while a recording runs elsewhere. The same in light and dark, as a
// recording light is.
inline constexpr unsigned kRecordingRedRgb = 0xD50000;
// Symbols and words on the recording red.
inline constexpr unsigned kOnRecordingRedRgb = 0xFFFFFF;
// The level bar of the recording screen.
inline constexpr int kLevelBarWidth = 220;
inline constexpr int kLevelBarHeight = 8;
inline constexpr double kLevelBarRadius = 8;

// The hold loupe: the lenses' rim, and the pill that says what lifting the finger offers.
inline constexpr unsigned kLoupeRimRgb = 0xF2EAF2;
inline constexpr unsigned kLoupePillRgb = 0x202020;
inline constexpr double kLoupePillOpacity = 0.9;

// The sound editor: the large waveform's least height (it grows with the window), the
// overview's and the time ruler's heights; the selection's fill is the primary colour at this
// opacity.
inline constexpr int kWaveformHeight = 160;
inline constexpr int kOverviewHeight = 40;
inline constexpr int kRulerHeight = 24;
// The ruler's labels stand at least this far apart; its small ticks at least this far.
inline constexpr int kRulerLabelGap = 96;
inline constexpr int kRulerTickGap = 8;
inline constexpr double kSelectionFillOpacity = 0.22;

// Durations, in milliseconds.
inline constexpr int kShortMotionMs = 200;  // folds, arrows, ripples, the theme's cross-fade
inline constexpr int kHintsFadeMs = 150;    // the hints overlay coming and going
// A banner with a button ("Undo") stays at least this long: time to read it and to reach it.
inline constexpr int kActionBannerMs = 8000;

// The sound editor's tool buttons: outlined, with a symbol of this size, wrapped in rows with
// this gap both ways.
inline constexpr int kToolIconSize = 18;
inline constexpr int kToolGap = 8;

}  // namespace kelvo_tokens
