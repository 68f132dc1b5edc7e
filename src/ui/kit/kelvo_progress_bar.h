#pragma once

#include "ui/theme/color_scheme.h"

#include <QWidget>

#include <optional>

class QVariantAnimation;

// A thin linear progress bar: a track filled to a fraction, or, without a value, a
// stretch that sweeps along the track while shown and motion is on.
class KelvoProgressBar : public QWidget {
  Q_OBJECT
public:
  explicit KelvoProgressBar(QWidget* parent = nullptr);

  std::optional<double> value() const { return _value; }
  // A fraction from 0 to 1 (clamped), or none for the moving bar.
  void setValue(std::optional<double> value);

  // The scheme's role the filled part is drawn in; primary unless told.
  void setFillRole(ColorRole role);

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void followSweep();

  std::optional<double> _value;
  ColorRole _fillRole = &ColorScheme::primary;
  QVariantAnimation* _sweep;
};
