/*
 * Builds a settings choice row: the radio on top and, when a description is given, a wrapped label
 * below it, indented to line up with the radio's text. A left-button release inside the row clicks
 * the radio, so the whole row acts as the radio. The press is accepted so that this widget, not
 * its parent, receives the release. colour() sets a radio's palette from the current scheme.
 */
#include "ui/kit/kelvo_choice_row.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/themed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

KelvoChoiceRow::KelvoChoiceRow(QRadioButton* radio, const QString& description, QWidget* parent)
    : QWidget(parent), _radio(radio) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(0);
  column->addWidget(radio);
  if (description.isEmpty()) return;
  auto* words = new QLabel(description);
  words->setWordWrap(true);
  Themed::text(words, TextRole::bodyMedium, &ColorScheme::onSurfaceVariant);
  auto* indented = new QHBoxLayout();
  // Under the label, not under the indicator.
  const int indent =
      style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) + style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
  indented->setContentsMargins(indent, 0, 0, 0);
  indented->addWidget(words);
  column->addLayout(indented);
}

void KelvoChoiceRow::colour(QRadioButton* radio) {
  const ColorScheme& scheme = AppTheme::instance().scheme();
  QPalette palette = radio->palette();
  palette.setColor(QPalette::WindowText, scheme.onSurface);
  palette.setColor(QPalette::ButtonText, scheme.onSurface);
  palette.setColor(QPalette::Highlight, scheme.primary);
  radio->setPalette(palette);
}

void KelvoChoiceRow::mouseReleaseEvent(QMouseEvent* event) {
  // The point must still be inside the row, so dragging off before letting go chooses nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _radio->click();
}

void KelvoChoiceRow::mousePressEvent(QMouseEvent* event) { event->accept(); }
