#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class FoldBody;
class KelvoBadge;
class KelvoBevel;
class KelvoElidedLabel;
class KelvoFoldArrow;
class KelvoTapTarget;
class QLabel;

// The drawing of a fold card inside a bevel: a header (badge, title, one-line summary while
// closed, arrow) that is one tap target, and the body under it while open. The panel does not
// decide when to fold: a header tap runs onToggle, and the owner calls setOpen().
class KelvoPanel : public QWidget {
  Q_OBJECT
public:
  KelvoPanel(QString icon, QString title, QString summary, QWidget* body, bool open,
             std::function<void()> onToggle, QWidget* parent = nullptr);

  bool isOpen() const { return _open; }
  // Opens or closes, the height moving over 200 ms with the top edge held still.
  void setOpen(bool open);

  QString title() const { return _titleText; }
  void setTitle(const QString& title);
  QString summary() const { return _summaryText; }
  // Shown only while closed and not empty.
  void setSummary(const QString& summary);

  QWidget* body() const { return _body; }
  KelvoTapTarget* header() const { return _header; }
  KelvoElidedLabel* summaryLabel() const { return _summary; }
  KelvoFoldArrow* arrow() const { return _arrow; }
  KelvoBadge* badge() const { return _badge; }

private:
  void showSummaryIfClosed();

  bool _open;
  QString _titleText;
  QString _summaryText;
  QWidget* _body;
  KelvoTapTarget* _header;
  KelvoBadge* _badge;
  QLabel* _title;
  KelvoElidedLabel* _summary;
  KelvoFoldArrow* _arrow;
  FoldBody* _fold;
  KelvoBevel* _bevel;
};
