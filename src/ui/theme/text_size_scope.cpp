#include "ui/theme/text_size_scope.h"

#include "ui/theme/text_size.h"
#include "ui/theme/themed.h"
#include "ui/theme/typography.h"

#include <QVBoxLayout>

TextSizeScope::TextSizeScope(QWidget* child, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
  // "The size your device sets" is the desktop's own text size.
  TextSize::followSystem();
  Themed::follow(this, [this] { apply(); });
}

void TextSizeScope::apply() { setFont(Typography::font(TextRole::bodyMedium)); }
