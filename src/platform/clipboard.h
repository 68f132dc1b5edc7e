#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// The system clipboard, for text.
class Clipboard {
public:
  // Puts the text on the clipboard. Throws StateError when there is no clipboard or it did
  // not take the text.
  static QCoro::Task<void> putText(QString text);
  // Whether the clipboard holds text; no clipboard counts as no.
  static QCoro::Task<bool> hasText();
};
