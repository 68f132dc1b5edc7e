#include "ui/kit/kelvo_card.h"

#include "ui/kit/kelvo_bevel.h"
#include "ui/kit/tap_target.h"

#include <QVBoxLayout>

namespace {
constexpr double kRadius = 16;
}  // namespace

KelvoCard::KelvoCard(QWidget* child, QWidget* parent)
    : QWidget(parent), _child(child), _surface(new KelvoTapTarget()) {
  // The ink stays inside the bevel's inner box, whose corners are one pixel tighter.
  _surface->setInkRadius(kRadius - 1);
  auto* inner = new QVBoxLayout(_surface);
  inner->setContentsMargins(12, 4, 12, 4);
  inner->setSpacing(0);
  if (child) inner->addWidget(child);

  _bevel = new KelvoBevel(_surface, kRadius);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 4, 0, 4);
  outer->setSpacing(0);
  outer->addWidget(_bevel);

  connect(_surface, &KelvoTapTarget::tapped, this, &KelvoCard::clicked);
}
