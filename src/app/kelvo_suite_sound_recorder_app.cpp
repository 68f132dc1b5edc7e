#include "app/kelvo_suite_sound_recorder_app.h"

KelvoSuiteSoundRecorderApp::KelvoSuiteSoundRecorderApp(QWidget* parent) : QWidget(parent) {}
