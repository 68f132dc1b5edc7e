#pragma once

#include <QString>

// A file that lives only while one step of work runs: a piece cut for the recogniser, a
// converted copy. The step's ScratchFile removes it when the step ends, however it ends.
// A step cut short by the program closing never ends; removeAll() then removes the files
// of every step still running.
class ScratchFile {
public:
  // Lists `path`; failures to remove it later are logged under `context`.
  ScratchFile(QString path, QString context);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const QString& path() const { return _path; }

  // Removes the file of every ScratchFile alive now.
  static void removeAll();
  // How many times removeAll() has run: a step that sees it change knows it was cut short.
  static int clearings();

private:
  void _remove() const;

  QString _path;
  QString _context;
};
