#pragma once

#include "ui/kit/tap_target.h"

#include <QPointer>

#include <functional>

class KelvoShadowCaster;

// A pill-shaped surface: a raised primary-to-tertiary gradient while it has a tap action, a
// flat faint on-surface fill (and disabled) while it has none.
class PopSurface : public KelvoTapTarget {
  Q_OBJECT
public:
  PopSurface(QWidget* child, std::function<void()> action, QWidget* parent = nullptr);

  bool hasAction() const { return static_cast<bool>(_action); }
  virtual void setAction(std::function<void()> action);
  QWidget* child() const { return _child; }

protected:
  // For subclasses that build their child after the surface.
  explicit PopSurface(QWidget* parent);
  void setChild(QWidget* child);
  // Called whenever the action comes or goes, before repainting.
  virtual void actionChanged() {}

  void paintEvent(QPaintEvent* event) override;

private:
  void applyAction(std::function<void()> action);
  void updateShadow();

  QWidget* _child = nullptr;
  std::function<void()> _action;
  QPointer<KelvoShadowCaster> _shadow;  // lives beside the surface, in its parent
};
