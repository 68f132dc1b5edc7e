/*
 * Keeps a registry of live ScratchFile objects, so removeAll can delete every listed file at once
 * while each object still removes its own file in its destructor.
 */
#include "base/scratch_file.h"

#include "base/remove_quietly.h"

#include <QSet>

#include <atomic>

namespace {
// Every ScratchFile alive; they are made and dropped on the UI thread.
QSet<const ScratchFile*>& alive() {
  static QSet<const ScratchFile*> files;
  return files;
}
}  // namespace

ScratchFile::ScratchFile(QString path, QString context) : _path(std::move(path)), _context(std::move(context)) {
  alive().insert(this);
}

ScratchFile::~ScratchFile() {
  alive().remove(this);
  // After removeAll the file may already be gone; removeQuietly acts only when the file exists.
  _remove();
}

namespace {
std::atomic<int> clearingCount{0};
}

void ScratchFile::removeAll() {
  ++clearingCount;
  for (const ScratchFile* file : alive()) file->_remove();
}

int ScratchFile::clearings() { return clearingCount.load(); }

void ScratchFile::_remove() const { removeQuietly(_path, _context); }
