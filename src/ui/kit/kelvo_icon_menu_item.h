#pragma once

#include "ui/kit/tap_target.h"

#include <QColor>
#include <QString>
#include <QVariant>

class KelvoIconCircle;
class QLabel;

struct KelvoMenuItemOptions {
  bool destructive = false;
  bool enabled = true;
};

// One row of a popup menu: an icon circle and a label; choosing it emits chosen(value).
// A destructive row is drawn in the error colour; a row that is not enabled cannot be chosen
// and is drawn faded.
class KelvoIconMenuItem : public KelvoTapTarget {
  Q_OBJECT
public:
  static constexpr int kHeight = 56;

  KelvoIconMenuItem(QString icon, QColor colour, QString label, QVariant value, KelvoMenuItemOptions options = {},
                    QWidget* parent = nullptr);

  QVariant value() const { return _value; }
  QString label() const { return _labelText; }
  bool isDestructive() const { return _destructive; }

  KelvoIconCircle* iconCircle() const { return _circle; }
  QLabel* labelView() const { return _label; }

signals:
  void chosen(const QVariant& value);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString _labelText;
  QVariant _value;
  bool _destructive;
  QColor _colour;
  KelvoIconCircle* _circle;
  QLabel* _label;
};

// A menu row that selects value: 56 high, an icon circle of 40 in colour (the error colour
// when destructive) 16 from the label.
KelvoIconMenuItem* kelvoIconMenuItem(const QString& icon, const QColor& colour, const QString& label,
                                     const QVariant& value, KelvoMenuItemOptions options = {},
                                     QWidget* parent = nullptr);

template <typename T>
KelvoIconMenuItem* kelvoIconMenuItem(const QString& icon, const QColor& colour, const QString& label, const T& value,
                                     KelvoMenuItemOptions options = {}, QWidget* parent = nullptr) {
  return kelvoIconMenuItem(icon, colour, label, QVariant::fromValue(value), options, parent);
}
