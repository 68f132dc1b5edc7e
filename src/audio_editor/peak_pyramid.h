#pragma once

#include <QList>

#include <memory>
#include <vector>

// A peak envelope with the loudest value of every aligned run of 2, 4, 8, … peaks beside it,
// so that the loudest peak of any stretch is found in a few steps, however long the stretch.
// A waveform column of a ten-hour sound seen whole covers some 1,900 peaks; this keeps its
// cost that of a column of a one-minute sound. Made once per working file; it holds about
// twice the envelope.
class PeakPyramid {
 public:
  explicit PeakPyramid(QList<float> peaks);

  const QList<float>& peaks() const { return _peaks; }
  qsizetype size() const { return _peaks.size(); }
  // The loudest peak with an index in [first, last); 0 when there is none.
  float loudest(qsizetype first, qsizetype last) const;

 private:
  QList<float> _peaks;
  std::vector<std::vector<float>> _levels;  // level k + 1: the loudest of each aligned run of 2^(k+1)
};
