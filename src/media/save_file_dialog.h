#pragma once

#include "media/save_to_device.h"

class QWidget;

// The platform's file-save dialog (the desktop's own where it offers one), over the window
// of `context`, starting in the folder last chosen in this run (the Documents folder at
// first). A file of the chosen name is only replaced after the dialog asked.
AskWhereToSave saveFileDialog(QWidget* context);
