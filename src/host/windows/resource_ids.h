// Include guards, not #pragma once: the Windows resource compiler reads this file too.
#ifndef KELVO_WINDOWS_RESOURCE_IDS_H
#define KELVO_WINDOWS_RESOURCE_IDS_H

// Resource numbers shared by the resource script and the code that loads them.
#define KELVO_ICON_RESOURCE 101

#endif
