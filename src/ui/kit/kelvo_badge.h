#pragma once

#include <QString>
#include <QWidget>

class NeonIcon;

// A circular icon badge: a pastel rim with a soft orchid glow round a light disc holding a
// gradient-coloured icon of size 19.
class KelvoBadge : public QWidget {
  Q_OBJECT
public:
  KelvoBadge(QString icon, double size, QWidget* parent = nullptr);

  void setIcon(const QString& icon);
  NeonIcon* neonIcon() const { return _icon; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  NeonIcon* _icon;
};
