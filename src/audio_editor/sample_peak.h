#pragma once

#include <QList>
#include <QtGlobal>

// The largest absolute value among `count` 16-bit samples, as a whole number 0 … 32,768.
using SamplePeakFunction = int (*)(const qint16* samples, qint64 count);

// The fastest version this processor runs (AVX2, SSE2 or plain C++). The envelope of an
// hour of sound passes 160 million samples through it, so it decides whether the envelope
// keeps up with reading the file.
SamplePeakFunction samplePeakFunction();

// Every version this processor runs, fastest first; the last is plain C++. All give the same
// answers.
QList<SamplePeakFunction> samplePeakFunctions();
