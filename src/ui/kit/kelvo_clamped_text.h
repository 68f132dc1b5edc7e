#pragma once

#include <QWidget>

// Wrapped text that shows at most a number of lines, the last one cut with an ellipsis
// when there is more; 0 lines means no limit. Font and colour (WindowText) come from the
// widget's font and palette.
class KelvoClampedText : public QWidget {
  Q_OBJECT
public:
  explicit KelvoClampedText(int maxLines, QWidget* parent = nullptr);

  QString text() const { return _text; }
  void setText(const QString& text);
  int maxLines() const { return _maxLines; }
  void setMaxLines(int maxLines);
  // Whether the text at the current width needs more lines than it is allowed.
  bool isCut() const;
  // Each line's height as a multiple of the font size; 0 keeps the font's own line spacing.
  void setLineHeight(double factor);
  // Left (the default), centred or right, for every line.
  void setAlignment(Qt::Alignment horizontal);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  // The lines as shown at a width: each line's text, the last one already cut. Laid out
  // once per width, text, limit and font: a long transcript opened in full is asked for at
  // every paint and every measure of the list.
  const QStringList& linesAt(int width, bool* cut = nullptr) const;
  QStringList layOut(int width, bool* cut) const;
  void forgetLines();
  int lineAdvance() const;

  QString _text;
  int _maxLines;
  double _lineHeight = 0;
  Qt::Alignment _alignment = Qt::AlignLeft;
  mutable int _laidOutWidth = -1;
  mutable QStringList _lines;
  mutable bool _cut = false;
};
