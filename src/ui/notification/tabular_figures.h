#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

// Where each character of a text goes when every digit takes the widest digit's room, as
// tabular figures do: a number that counts down keeps its place whatever the font's own
// digits are like. Right-aligned in a box of the given width; other characters take their own
// advance. advance(c) is the font's advance of one character.
QList<QRectF> tabularBoxes(const QString& text, const std::function<double(QChar)>& advance, double width,
                           double height);

// A short text drawn in tabular figures, right-aligned, as wide as `reserve` (at least) would
// be. Font and colour (WindowText) come from the widget.
class TabularFigures : public QWidget {
  Q_OBJECT
public:
  explicit TabularFigures(QString reserve, QWidget* parent = nullptr);

  QString text() const { return _text; }
  void setText(const QString& text);
  // Where each character is drawn now.
  QList<QRectF> characterBoxes() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  double widthOf(const QString& text) const;
  std::function<double(QChar)> advance() const;

  QString _reserve;
  QString _text;
};
