/*
 * A line edit for searching, with a leading search icon and a trailing clear button shown only
 * while there is text. Both icons are recoloured whenever the theme changes. Escape empties the
 * field, or on an empty field emits leaveRequested, as Down, Return and Enter do; other keys edit
 * as usual.
 */
#include "app/recording_search_field.h"

#include "ui/kit/shortcut_tip.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/theme/kelvo_tokens.h"
#include "ui/theme/themed.h"

#include <QAction>
#include <QKeyEvent>

RecordingSearchField::RecordingSearchField(QWidget* parent)
    : QLineEdit(parent), _search(new QAction(this)), _clear(new QAction(this)) {
  setPlaceholderText(kLabel);
  setToolTip(withShortcut(kLabel, kKeys));
  setAccessibleName(kLabel);
  setMinimumWidth(kelvo_tokens::kSearchFieldMinWidth);
  setMaximumWidth(kelvo_tokens::kSearchFieldWidth);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  addAction(_search, QLineEdit::LeadingPosition);
  _clear->setToolTip(withShortcut(kClear, QKeySequence(Qt::Key_Escape)));
  _clear->setText(kClear);
  _clear->setVisible(false);
  addAction(_clear, QLineEdit::TrailingPosition);
  // Clearing from the button puts focus back in the field, so typing can go on at once.
  connect(_clear, &QAction::triggered, this, [this] {
    clear();
    setFocus(Qt::OtherFocusReason);
  });
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { _clear->setVisible(!text.isEmpty()); });
  Themed::text(this, TextRole::bodyLarge);
  Themed::follow(this, [this] {
    const QColor colour = AppTheme::instance().scheme().onSurfaceVariant;
    _search->setIcon(Icons::icon(QStringLiteral("search"), colour));
    _clear->setIcon(Icons::icon(QStringLiteral("close"), colour));
  });
}

QSize RecordingSearchField::sizeHint() const {
  // The width is always the token's full width; only the height comes from QLineEdit.
  return QSize(kelvo_tokens::kSearchFieldWidth, QLineEdit::sizeHint().height());
}

void RecordingSearchField::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      if (text().isEmpty()) {
        emit leaveRequested();
      } else {
        clear();
      }
      return;
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      emit leaveRequested();
      return;
    default:
      QLineEdit::keyPressEvent(event);
  }
}
