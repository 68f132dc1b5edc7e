#pragma once

#include <QFuture>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class KelvoFolds;
class KelvoPanel;

// A foldable card whose open state is remembered across runs under its fold key. It shows
// the state KelvoFolds knows at once and takes the stored one when the first load finishes;
// a header tap flips it and stores the new state.
class KelvoFoldCard : public QWidget {
  Q_OBJECT
public:
  // Over KelvoFolds::instance().
  KelvoFoldCard(QString foldKey, QString icon, QString title, QWidget* body, QString summary = {},
                QWidget* parent = nullptr);
  KelvoFoldCard(KelvoFolds& folds, QString foldKey, QString icon, QString title, QWidget* body,
                QString summary = {}, QWidget* parent = nullptr);

  QString foldKey() const { return _foldKey; }
  bool isOpen() const;
  QString summary() const;
  void setSummary(const QString& summary);
  KelvoPanel* panel() const { return _panel; }

signals:
  void openChanged(bool open);

private:
  void toggle();
  void applyState(bool open);
  static QCoro::Task<> takeLoadedState(QPointer<KelvoFoldCard> card, QPointer<KelvoFolds> folds,
                                       QFuture<void> loading);

  QPointer<KelvoFolds> _folds;
  QString _foldKey;
  KelvoPanel* _panel;
};
