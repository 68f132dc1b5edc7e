#pragma once

#include <QWidget>

// The raised, rounded card a dialog lies on, holding the dialog's content. As tall as its
// content wants at its width.
class KelvoDialogSurface : public QWidget {
  Q_OBJECT
public:
  explicit KelvoDialogSurface(QWidget* content, QWidget* parent = nullptr);

  QWidget* content() const { return _content; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

private:
  QWidget* _content;
};

// The surface of a bottom sheet: square at the bottom, rounded at the top, holding the
// sheet's content. As tall as its content wants at its width.
class KelvoSheetSurface : public QWidget {
  Q_OBJECT
public:
  explicit KelvoSheetSurface(QWidget* content, QWidget* parent = nullptr);

  QWidget* content() const { return _content; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

private:
  QWidget* _content;
};
