#pragma once

#include <QWidget>

class AudioEditModel;
class EditPreview;
class KelvoFoldCard;
class KelvoSwitch;
class QLabel;
class QSlider;

// "Volume, speed and pitch": the editor's output settings, heard at once while the preview
// plays and put on the whole sound by "Done". A slider's draft is saved when it is let go.
class OutputSettingsCard : public QWidget {
  Q_OBJECT
 public:
  explicit OutputSettingsCard(AudioEditModel& model, QWidget* parent = nullptr);

  QSlider* volumeSlider() const { return _volume; }
  QSlider* speedSlider() const { return _speed; }
  QSlider* pitchSlider() const { return _pitch; }
  KelvoSwitch* keepPitchSwitch() const { return _keepPitch; }
  KelvoFoldCard* card() const { return _card; }

 private:
  void _redraw();

  AudioEditModel& _model;
  EditPreview& _preview;
  KelvoFoldCard* _card;
  QSlider* _volume;
  QSlider* _speed;
  QSlider* _pitch;
  KelvoSwitch* _keepPitch;
  QLabel* _volumeValue;
  QLabel* _speedValue;
  QLabel* _pitchValue;
  QLabel* _keepPitchWords;
  QLabel* _savedLength;
};
