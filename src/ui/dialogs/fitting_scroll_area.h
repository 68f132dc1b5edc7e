#pragma once

#include <QScrollArea>

// A frameless, see-through scroll view that wants its content's whole height at its width and
// scrolls when its owner gives it less. Dialogs and sheets keep their long content in one, so
// that what stands around it stays in view.
class FittingScrollArea : public QScrollArea {
  Q_OBJECT
public:
  explicit FittingScrollArea(QWidget* content, QWidget* parent = nullptr);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  int barSpace() const;
};
