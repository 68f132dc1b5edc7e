#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// The Material 3 switch: a pill track with a round thumb that slides to the right when on,
// where it grows and shows a check mark. Checkable; any text is drawn at its left.
class KelvoSwitch : public QAbstractButton {
  Q_OBJECT
public:
  explicit KelvoSwitch(QWidget* parent = nullptr);
  explicit KelvoSwitch(const QString& text, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // Where the track lies inside the widget.
  QRectF trackRect() const;
  // 0 at the off end, 1 at the on end; follows the check state with a short slide.
  double thumbProgress() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
  void checkStateSet() override;
  void nextCheckState() override;
  bool event(QEvent* event) override;

private:
  void slideTo(bool on);

  QVariantAnimation* _slide;
};
