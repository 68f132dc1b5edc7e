#pragma once

#include "ui/kit/tap_target.h"

#include <QString>

// A recording's name in a dense outlined box as wide as the name (cut with an ellipsis when
// the card is narrower); tapping it asks for a new name.
class RecordingNameBox : public KelvoTapTarget {
  Q_OBJECT
public:
  explicit RecordingNameBox(QWidget* parent = nullptr);

  QString text() const { return _text; }
  void setText(const QString& text);
  bool isElided() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QRect textRect() const;

  QString _text;
};
