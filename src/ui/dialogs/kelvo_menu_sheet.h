#pragma once

#include "ui/dialogs/kelvo_dialog.h"
#include "ui/kit/tap_target.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

class FittingScrollArea;
class KelvoClampedText;
class KelvoElidedLabel;
class KelvoIconCircle;

// One choice of a menu sheet.
template <typename T>
struct KelvoMenuItem {
  QString icon;
  QColor colour;  // the accent of its icon circle
  QString title;
  QString subtitle;
  T value;
};

// A menu sheet's tile: a rounded, faintly filled surface with the item's icon circle, title
// and subtitle. Tapping it (or Enter, or Space) closes the sheet with the item's value.
class KelvoMenuSheetTile : public KelvoTapTarget {
  Q_OBJECT
public:
  KelvoMenuSheetTile(QString icon, QColor colour, QString title, QString subtitle, QVariant value,
                     QWidget* parent = nullptr);

  const QVariant& value() const { return _value; }
  KelvoIconCircle* iconCircle() const { return _circle; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QVariant _value;
  KelvoIconCircle* _circle;
};

// The content of a menu sheet, scrolling: the title on one line, the subtitle, then one tile
// per choice, 4 apart. Up and Down move between the tiles.
class KelvoMenuSheet : public QWidget {
  Q_OBJECT
public:
  struct Entry {
    QString icon;
    QColor colour;
    QString title;
    QString subtitle;
    QVariant value;
  };

  KelvoMenuSheet(QString title, QString subtitle, QList<Entry> entries, QWidget* parent = nullptr);

  const QList<KelvoMenuSheetTile*>& tiles() const { return _tiles; }
  FittingScrollArea* scrollArea() const { return _scroll; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  QList<KelvoMenuSheetTile*> _tiles;
  FittingScrollArea* _scroll;
};

// A bottom sheet that lists items; completes with the chosen item's value, or nothing.
template <typename T>
QCoro::Task<std::optional<T>> showKelvoMenuSheet(QWidget* context, QString title, QString subtitle,
                                                 QList<KelvoMenuItem<T>> items) {
  QList<KelvoMenuSheet::Entry> entries;
  for (const KelvoMenuItem<T>& item : items) {
    entries.append({item.icon, item.colour, item.title, item.subtitle, QVariant::fromValue(item.value)});
  }
  auto build = [title, subtitle, entries]() -> QWidget* { return new KelvoMenuSheet(title, subtitle, entries); };
  co_return co_await kelvoSheet<T>(context, std::move(build));
}
