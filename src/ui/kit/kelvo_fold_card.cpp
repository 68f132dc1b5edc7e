/*
 * Wraps a KelvoPanel whose open state is kept in a KelvoFolds store. The panel starts from
 * whatever the store holds now. If the store has not loaded yet, the card starts the load, and a
 * detached coroutine applies the stored state when it finishes. A header tap runs toggle, which
 * changes the panel and writes the new state back.
 */
#include "ui/kit/kelvo_fold_card.h"

#include "base/debug_log.h"
#include "ui/kit/kelvo_folds.h"
#include "ui/kit/kelvo_panel.h"

#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

KelvoFoldCard::KelvoFoldCard(QString foldKey, QString icon, QString title, QWidget* body, QString summary,
                             QWidget* parent)
    : KelvoFoldCard(KelvoFolds::instance(), std::move(foldKey), std::move(icon), std::move(title), body,
                    std::move(summary), parent) {}

KelvoFoldCard::KelvoFoldCard(KelvoFolds& folds, QString foldKey, QString icon, QString title, QWidget* body,
                             QString summary, QWidget* parent)
    : QWidget(parent), _folds(&folds), _foldKey(std::move(foldKey)) {
  _panel = new KelvoPanel(std::move(icon), std::move(title), std::move(summary), body, folds.isOpen(_foldKey),
                          [this] { toggle(); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_panel);
  // Cards made after loading skip the coroutine. load() itself reads the store once, however many
  // cards ask.
  if (!folds.isLoaded()) takeLoadedState(this, &folds, folds.load());
}

// Started without waiting: it logs its own failures.
QCoro::Task<> KelvoFoldCard::takeLoadedState(QPointer<KelvoFoldCard> card, QPointer<KelvoFolds> folds,
                                             QFuture<void> loading) {
  try {
    co_await loading;
    // Either object may be destroyed during the wait. The QPointers then read null and nothing is
    // touched.
    if (!card || !folds) co_return;
    card->applyState(folds->isOpen(card->_foldKey));
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("fold card"), error);
  }
}

bool KelvoFoldCard::isOpen() const { return _panel->isOpen(); }

QString KelvoFoldCard::summary() const { return _panel->summary(); }

void KelvoFoldCard::setSummary(const QString& summary) { _panel->setSummary(summary); }

void KelvoFoldCard::applyState(bool open) {
  // An equal state neither animates nor emits, so a loaded state that matches the shown one
  // changes nothing.
  if (open == _panel->isOpen()) return;
  _panel->setOpen(open);
  emit openChanged(open);
}

void KelvoFoldCard::toggle() {
  const bool open = !_panel->isOpen();
  applyState(open);
  // The store may already be gone; the panel still flips.
  if (_folds) _folds->set(_foldKey, open);
}
