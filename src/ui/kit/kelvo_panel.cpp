/*
 * Builds a foldable card inside a bevel: a tappable header row of badge, title with summary, and
 * arrow, above a FoldBody. setOpen moves the arrow's turn, the header's expanded state and the
 * fold's animated height together. The summary line shows only while the panel is closed and the
 * summary is not empty. A tap only calls the onToggle it was given; the state changes only through
 * setOpen.
 */
#include "ui/kit/kelvo_panel.h"

#include "ui/kit/kelvo_badge.h"
#include "ui/kit/kelvo_bevel.h"
#include "ui/kit/kelvo_elided_label.h"
#include "ui/kit/kelvo_fold_arrow.h"
#include "ui/kit/motion.h"
#include "ui/kit/tap_target.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_size.h"
#include "ui/theme/themed.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr double kRadius = 16;
constexpr double kBadgeSize = 38;
constexpr double kArrowSize = 34;
constexpr double kTitleLetterSpacing = 0.2;
}  // namespace

// Holds the body at its full height and shows only the top part of it, so the fold's height
// can move while the body's own layout stays still.
class FoldBody : public QWidget {
public:
  // The pad has no layout holding it, so placePad sets its geometry by hand. It keeps the body's
  // full height even when the FoldBody is shorter, and the FoldBody clips it.
  FoldBody(QWidget* body, bool open) : _pad(new QWidget(this)), _reveal(new MotionValue(open ? 1 : 0, this)) {
    auto* layout = new QVBoxLayout(_pad);
    layout->setContentsMargins(12, 0, 12, 16);
    layout->setSpacing(0);
    if (body) layout->addWidget(body);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A closed fold starts hidden, so it takes no space in the column.
    setVisible(open);
    connect(_reveal, &MotionValue::valueChanged, this, [this](double) { revealChanged(); });
    // finished also runs revealChanged, so the fold hides once a closing animation ends.
    connect(_reveal, &MotionValue::finished, this, [this] { revealChanged(); });
  }

  void setOpen(bool open) {
    // Shown before animating up from zero, since a hidden widget gets no room in the layout.
    if (open) setVisible(true);
    _reveal->animateTo(open ? 1 : 0);
  }

  QSize sizeHint() const override {
    return {_pad->sizeHint().width(), heightForWidth(width() > 0 ? width() : _pad->sizeHint().width())};
  }
  // A minimum height of 0 lets a closing fold shrink to nothing.
  QSize minimumSizeHint() const override { return {_pad->minimumSizeHint().width(), 0}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    // The visible height is the full height times the reveal: a 200-high body half revealed gives
    // 100.
    return static_cast<int>(std::lround(fullHeight(width) * _reveal->value()));
  }

protected:
  void resizeEvent(QResizeEvent*) override {
    placePad();
    // A new width wraps the body's text anew: the height we were given may be one measured
    // at another width, which would cut off the body's last lines.
    if (height() != heightForWidth(width())) updateGeometry();
  }

  bool event(QEvent* event) override {
    // The body's layout changed (text size, new content): our height follows it.
    if (event->type() == QEvent::LayoutRequest) {
      updateGeometry();
      placePad();
    }
    return QWidget::event(event);
  }

private:
  int fullHeight(int width) const {
    // A body without height-for-width uses its hint's height at any width.
    return _pad->hasHeightForWidth() ? _pad->heightForWidth(width) : _pad->sizeHint().height();
  }

  void placePad() { _pad->setGeometry(0, 0, width(), fullHeight(width())); }

  void revealChanged() {
    updateGeometry();
    // Hidden only when both the value and the target are 0, so a reopen started during a close
    // keeps the fold visible.
    if (_reveal->value() <= 0 && _reveal->target() <= 0) setVisible(false);
  }

  QWidget* _pad;
  MotionValue* _reveal;
};

KelvoPanel::KelvoPanel(QString icon, QString title, QString summary, QWidget* body, bool open,
                       std::function<void()> onToggle, QWidget* parent)
    : QWidget(parent),
      _open(open),
      _titleText(std::move(title)),
      _summaryText(std::move(summary)),
      _body(body),
      _header(new KelvoTapTarget()),
      _badge(new KelvoBadge(std::move(icon), kBadgeSize)),
      _title(new QLabel(_titleText)),
      _summary(new KelvoElidedLabel(_summaryText)),
      _arrow(new KelvoFoldArrow(open, kArrowSize)),
      _fold(new FoldBody(body, open)) {
  // The header's ripple uses the card's corner radius.
  _header->setInkRadius(kRadius);
  _header->setAccessibleName(_titleText);
  _header->setExpandedState(open);
  // onToggle is moved into the lambda and may be empty.
  connect(_header, &KelvoTapTarget::tapped, this, [onToggle = std::move(onToggle)] {
    if (onToggle) onToggle();
  });

  _title->setWordWrap(true);
  // Runs again on each theme change, so the title follows both the scheme and the text size scale.
  Themed::follow(_title, [label = _title] {
    QFont font = Typography::font(TextRole::titleMedium, 700);
    // The spacing grows with the text scale: 0.2 pixels at a scale of 1.
    font.setLetterSpacing(QFont::AbsoluteSpacing, kTitleLetterSpacing * TextSize::scale());
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppTheme::instance().scheme().onSurface);
    label->setPalette(palette);
  });
  Themed::text(_summary, TextRole::bodySmall, &ColorScheme::onSurfaceVariant);

  auto* words = new QVBoxLayout();
  words->setContentsMargins(0, 0, 0, 0);
  words->setSpacing(2);
  words->addWidget(_title);
  words->addWidget(_summary);

  auto* row = new QHBoxLayout(_header);
  row->setContentsMargins(16, 12, 12, 12);
  row->setSpacing(0);
  row->addWidget(_badge, 0, Qt::AlignVCenter);
  row->addSpacing(12);
  row->addLayout(words, 1);
  row->addSpacing(8);
  row->addWidget(_arrow, 0, Qt::AlignVCenter);

  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(_header);
  column->addWidget(_fold);

  _bevel = new KelvoBevel(content, kRadius);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(_bevel);

  // Sets the summary's first visibility from the initial open state.
  showSummaryIfClosed();
}

void KelvoPanel::setOpen(bool open) {
  if (open == _open) return;
  _open = open;
  _arrow->setOpen(open);
  _header->setExpandedState(open);
  _fold->setOpen(open);
  // The summary changes at once while the fold is still animating.
  showSummaryIfClosed();
}

void KelvoPanel::setTitle(const QString& title) {
  _titleText = title;
  _title->setText(title);
  _header->setAccessibleName(title);
}

void KelvoPanel::setSummary(const QString& summary) {
  _summaryText = summary;
  _summary->setText(summary);
  showSummaryIfClosed();
}

void KelvoPanel::showSummaryIfClosed() { _summary->setVisible(!_open && !_summaryText.isEmpty()); }
