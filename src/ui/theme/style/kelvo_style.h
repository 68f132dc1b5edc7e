#pragma once

#include "ui/theme/style/button_look.h"

#include <QPointer>
#include <QProxyStyle>

class QAbstractButton;
class QApplication;

// The program's look for Qt's standard widgets, drawn over Fusion with colours from the
// current scheme and fonts from the type scale. Every window gets the scheme's palette and is
// repainted when the theme or the text size changes. The application palette itself is never
// set: it stays the platform's and tells whether the desktop is light or dark.
//
// Push buttons are filled unless given another kind (flat ones default to text buttons);
// tool buttons are round icon buttons. Text fields show an error border once marked with
// setFieldError. Scroll bars of AlwaysScrollbar are wider than the plain ones.
class KelvoStyle : public QProxyStyle {
  Q_OBJECT
public:
  KelvoStyle();

  // Makes a new KelvoStyle the application's style (the application owns it).
  static KelvoStyle* install(QApplication& app);

  static void setButtonKind(QAbstractButton* button, ButtonKind kind);
  static ButtonKind buttonKind(const QAbstractButton* button);
  static void setButtonTone(QAbstractButton* button, ButtonTone tone);
  static ButtonTone buttonTone(const QAbstractButton* button);
  static void setButtonPlace(QAbstractButton* button, ButtonPlace place);
  static ButtonPlace buttonPlace(const QAbstractButton* button);

  static void setFieldError(QWidget* field, bool error);
  static bool fieldError(const QWidget* field);

  // Sets the scheme's palette on every window and repaints it; runs on every theme change.
  void applyTheme();
  // Sets the type scale's fonts as the application's defaults; runs on every text-size change.
  static void applyFonts();

  void polish(QWidget* widget) override;
  void unpolish(QWidget* widget) override;
  using QProxyStyle::polish;
  using QProxyStyle::unpolish;

  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;
  QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
};
