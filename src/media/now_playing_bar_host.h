#pragma once

#include <QMargins>
#include <QWidget>

class NowPlaying;
class NowPlayingBar;
class Overlay;

// Puts the now-playing bar above the screens: a column whose top part holds the
// bar while something is loaded (taking no room otherwise), and whose rest
// holds the child. When the bar comes or goes, the child's lists scroll by its
// height, so what they show stays where it was on the screen.
class NowPlayingBarHost : public QWidget {
  Q_OBJECT
public:
  explicit NowPlayingBarHost(QWidget* child, NowPlaying* nowPlaying = nullptr, QWidget* parent = nullptr);

  // The parts of the window that system bars cover. The bar keeps clear of the
  // top, left and right ones; while it shows, the child is told there is
  // nothing to keep clear of at the top.
  void setSafeArea(const QMargins& safeArea);

  bool barShown() const;
  // The bar while it shows, else none.
  NowPlayingBar* bar() const;
  QWidget* child() const { return _child; }

private:
  void _follow();
  void _applySafeArea();

  NowPlaying& _nowPlaying;
  QWidget* _child;
  QWidget* _area;
  Overlay* _layer;
  QMargins _safeArea;
  bool _shown = false;
};
