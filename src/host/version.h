// Include guards, not #pragma once: the Windows resource compiler reads this file too.
#ifndef KELVO_VERSION_H
#define KELVO_VERSION_H

// The program's version, read by the C++ code, the Windows resource compiler and CMake (which
// takes it for the packages). The fourth number is the build number.
#define KELVO_VERSION_NUMBERS 1, 0, 0, 15
#define KELVO_VERSION_TEXT "1.0.0+15"

#endif
