/*
 * Loads the bundled icon font and builds a table from symbol names to characters out of the
 * bundled style sheet, each once on first use. glyph, font and paint read these, and icon paints
 * the symbol into pixmaps of six sizes.
 */
#include "ui/theme/icons.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>

namespace {
QString family() {
  static const QString name = [] {
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/kelvo/icons/MaterialIcons-Regular.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    // A font that fails to load leaves an empty family name, and that name is kept for the rest of
    // the run; nothing retries.
    return families.isEmpty() ? QString() : families.first();
  }();
  return name;
}

// The font package's style sheet names every symbol: .material-icons.mic:before { content: "\e029"; }
const QHash<QString, QString>& glyphs() {
  static const QHash<QString, QString> table = [] {
    QHash<QString, QString> result;
    QFile css(QStringLiteral(":/kelvo/icons/material-icons.css"));
    // An unreadable sheet leaves the table empty, so every name then gives empty text.
    if (!css.open(QIODevice::ReadOnly)) return result;
    const QString text = QString::fromUtf8(css.readAll());
    static const QRegularExpression rule(
        QStringLiteral(R"re(\.material-icons\.([a-z0-9_]+):before\s*\{\s*content:\s*"\\([0-9a-fA-F]+)")re"));
    for (auto match = rule.globalMatch(text); match.hasNext();) {
      const auto m = match.next();
      // The captured hex digits become the code point, e.g. e029 gives U+E029.
      const char32_t code = m.captured(2).toUInt(nullptr, 16);
      // A name listed twice keeps the later character, since insert replaces.
      result.insert(m.captured(1), QString::fromUcs4(&code, 1));
    }
    return result;
  }();
  return table;
}
}  // namespace

QString Icons::glyph(const QString& name) { return glyphs().value(name); }

QFont Icons::font(double pixelSize) {
  QFont font(family());
  // Rounded to whole pixels and kept at least 1, so sizes below 0.5 still give a usable font.
  font.setPixelSize(std::max(1, qRound(pixelSize)));
  // Without merging, a character the icon font lacks is not drawn from some other font.
  font.setStyleStrategy(QFont::NoFontMerging);
  return font;
}

void Icons::paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& colour, double size) {
  // Saving and restoring leaves the caller's font and pen as they were.
  painter.save();
  painter.setFont(font(size));
  painter.setPen(colour);
  painter.drawText(rect, Qt::AlignCenter, glyph(name));
  painter.restore();
}

QIcon Icons::icon(const QString& name, const QColor& colour) {
  QIcon icon;
  for (int side : {16, 20, 24, 32, 48, 64}) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The symbol's pixel size equals the side, so it fills each pixmap; QIcon then picks the
    // nearest size when drawn.
    paint(painter, QRectF(0, 0, side, side), name, colour, side);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}
