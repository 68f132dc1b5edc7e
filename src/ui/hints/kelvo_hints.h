#pragma once

#include "ui/hints/hints_layout.h"

#include <QList>

#include <qcoro/qcorotask.h>

class QWidget;

// Lays the tooltips of every visible control of a screen over it at once. Nothing has to be
// registered: a hint is the tooltip a control already has.
class KelvoHints {
public:
  // Opens the hints overlay over the screen that holds context and completes when it closes.
  // A screen without hints gets "No hints on this screen." instead.
  static QCoro::Task<> show(QWidget* context);
  // The hints of the screen that holds context, in its window's coordinates, without
  // duplicates and in reading order.
  static QList<Hint> find(const QWidget* context);
  // Makes the app bar's "Show hints" open the overlay.
  static void install();

  static inline const QString kNoHintsText = QStringLiteral("No hints on this screen.");
};
