#pragma once

#include <QString>
#include <QWidget>

// One line of text that ends in an ellipsis when it does not fit, instead of widening its
// parent. Font and colour (WindowText) come from the widget's font and palette.
class KelvoElidedLabel : public QWidget {
  Q_OBJECT
public:
  explicit KelvoElidedLabel(QString text = {}, QWidget* parent = nullptr);

  QString text() const { return _text; }
  void setText(const QString& text);
  // Whether the text is cut at the present width.
  bool isElided() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString _text;
};
