#pragma once

#include <QKeySequence>
#include <QLineEdit>

class QAction;

// The home screen's search field, in its bar. Escape clears it; Escape on an empty field,
// Down and Return hand the keyboard to the list (leaveRequested).
class RecordingSearchField : public QLineEdit {
  Q_OBJECT
public:
  static inline const QString kLabel = QStringLiteral("Search recordings");
  static inline const QString kClear = QStringLiteral("Clear the search");
  // Focuses the field from anywhere in the window.
  static inline const QKeySequence kKeys = QKeySequence(Qt::CTRL | Qt::Key_F);

  explicit RecordingSearchField(QWidget* parent = nullptr);

  QAction* clearAction() const { return _clear; }
  // As wide as the bar's room allows up to its own width, which shows the whole placeholder.
  QSize sizeHint() const override;

signals:
  void leaveRequested();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  QAction* _search;
  QAction* _clear;
};
