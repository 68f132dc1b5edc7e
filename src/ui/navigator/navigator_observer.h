#pragma once

class Route;

// Told of every change to a navigator's routes, after it happened.
class NavigatorObserver {
public:
  virtual ~NavigatorObserver() = default;
  virtual void didPush(Route* route, Route* previous) { (void)route, (void)previous; }
  virtual void didPop(Route* route, Route* previous) { (void)route, (void)previous; }
  virtual void didRemove(Route* route, Route* previous) { (void)route, (void)previous; }
  virtual void didReplace(Route* newRoute, Route* oldRoute) { (void)newRoute, (void)oldRoute; }
};
