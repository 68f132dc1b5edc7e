#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// Where a program that was killed may have left work behind.
struct LeftBehindPlaces {
  QString temporary;   // holds the scratch folders; empty: the temporary folder
  QString support;     // the program's support folder
  QString recordings;  // the recordings folder
};

// Removes what a killed program left behind: its scratch folders (with the conversions,
// pieces and renders in them), and the half-written files of the program's own naming in the
// folders the program owns: fresh ".part" names anywhere in the support and recordings
// folders, journals' ".json.part" and drafts' ".json.tmp". Only files written before this
// program started are taken. A model file being fetched keeps its ".part", and nothing in a
// folder the user chose is touched here. Blocking; failures are logged. Returns how many
// files and folders went.
int removeLeftBehind(const LeftBehindPlaces& places);

// The same for the program's own places, on a worker; started at start-up without waiting.
QCoro::Task<> removeLeftBehindAtStart();
