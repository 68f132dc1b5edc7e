#pragma once

#include <QString>
#include <QWidget>

class QRadioButton;

// One choice of a settings card: its radio with the label, and a description under the label
// (none when empty). A press anywhere on the row chooses it, as on the radio itself.
class KelvoChoiceRow : public QWidget {
  Q_OBJECT
public:
  KelvoChoiceRow(QRadioButton* radio, const QString& description, QWidget* parent = nullptr);

  QRadioButton* radio() const { return _radio; }
  // A choice's radio in the scheme's colours: its label on the surface, its dot in primary.
  static void colour(QRadioButton* radio);

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  QRadioButton* _radio;
};
