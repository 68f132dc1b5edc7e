#pragma once

// COM for the main thread as a single-threaded apartment, for as long as the object lives. The
// program makes one first thing in main, before the toolkit or any window exists, so every
// COM user after it (dialogs, the shell, audio devices) finds the apartment already set.
class ComApartment {
public:
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  // False when COM refused, e.g. because the thread already joined another apartment kind.
  bool joined() const { return _joined; }

private:
  bool _joined = false;
};
