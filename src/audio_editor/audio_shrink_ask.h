#pragma once

#include "audio_editor/audio_shrink.h"

#include <QWidget>

#include <optional>

class QLabel;
class QSlider;

// The questions of a smaller copy: which quality, among the steps that really save space, with
// what each copy would weigh, or an exact size on a slider.
class AudioShrinkAsk {
 public:
  static inline const QString kUnreadable = QStringLiteral("Could not read the recording.");
  static inline const QString kSmallEnough = QStringLiteral("It is already as small as it can usefully be.");

  // Measures the file and asks; the chosen bit rate, or none when the user cancels, the file
  // cannot be measured or the screen of `context` is gone.
  static QCoro::Task<std::optional<int>> ask(QWidget* context, QString path,
                                             AudioShrink& shrink = AudioShrink::instance());
  static QCoro::Task<std::optional<int>> askFor(QWidget* context, qint64 bytes, double seconds);

 private:
  static QCoro::Task<std::optional<int>> _chooseSize(QWidget* context, qint64 bytes, double seconds, int fileRate);
};

// "Choose the size": the sizes now and after, a slider between the smallest and the largest
// copy worth making, and the rate and sound of the size chosen.
class ShrinkSizeChooser : public QWidget {
  Q_OBJECT
 public:
  ShrinkSizeChooser(qint64 bytes, double seconds, ShrinkSizeRange range, QWidget* parent = nullptr);

  double size() const { return _size; }
  int bitsPerSecond() const;
  QSlider* slider() const { return _slider; }
  QString sizesLine() const;
  QString rateLine() const;

 signals:
  void sizeChanged(double size);

 private:
  void _redraw();

  qint64 _bytes;
  double _seconds;
  ShrinkSizeRange _range;
  double _size;
  QLabel* _sizes;
  QSlider* _slider;
  QLabel* _rate;
};
