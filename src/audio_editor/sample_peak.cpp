/*
 * Finds the largest absolute value among 16-bit samples in up to three ways: a plain loop, SSE2
 * over eight lanes and AVX2 over sixteen. The vector versions keep running maxima and minima in
 * lanes, fold them to one value and hand the leftover tail to the same scalar loop, so every path
 * ends in finish. samplePeakFunctions lists what the processor runs, and samplePeakFunction keeps
 * the first of that list from its first call.
 */
#include "audio_editor/sample_peak.h"

#include <algorithm>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KELVO_X86_PEAKS 1
#include <immintrin.h>
#endif

namespace {

// Both bounds are kept rather than absolute values: |-32768| does not fit in 16 bits.
int finish(const qint16* samples, qint64 from, qint64 count, qint16 high, qint16 low) {
  // Starting from high and low of 0, an empty input gives 0; samples {-32768, 100} give 32,768,
  // which fits in the int result.
  for (qint64 i = from; i < count; ++i) {
    high = std::max(high, samples[i]);
    low = std::min(low, samples[i]);
  }
  return std::max(int(high), -int(low));
}

int samplePeakPlain(const qint16* samples, qint64 count) { return finish(samples, 0, count, 0, 0); }

#if KELVO_X86_PEAKS
// Folds eight 16-bit lanes into one with `pick` (a max or a min).
template <typename Pick>
qint16 foldLanes(__m128i lanes, Pick pick) {
  // The 64-bit halves swap, then the 32-bit words within each half, then the low 16-bit pairs, so
  // after three steps lane 0 has met all eight lanes.
  lanes = pick(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(1, 0, 3, 2)));
  lanes = pick(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(2, 3, 0, 1)));
  lanes = pick(lanes, _mm_shufflelo_epi16(lanes, _MM_SHUFFLE(2, 3, 0, 1)));
  // The low 16 bits of the first 32-bit word are lane 0.
  return qint16(_mm_cvtsi128_si32(lanes));
}

// Takes the remaining whole blocks of eight into the lanes, folds them and finishes the
// last few samples one by one.
int foldAndFinish(const qint16* samples, qint64 from, qint64 count, __m128i highs, __m128i lows) {
  // Blocks of eight are loaded unaligned; fewer than eight left go to finish.
  for (; from + 8 <= count; from += 8) {
    const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + from));
    highs = _mm_max_epi16(highs, eight);
    lows = _mm_min_epi16(lows, eight);
  }
  const qint16 high = foldLanes(highs, [](__m128i a, __m128i b) { return _mm_max_epi16(a, b); });
  const qint16 low = foldLanes(lows, [](__m128i a, __m128i b) { return _mm_min_epi16(a, b); });
  return finish(samples, from, count, high, low);
}

int samplePeakSse2(const qint16* samples, qint64 count) {
  // Zero lanes match finish's starting bounds, so all versions agree.
  return foldAndFinish(samples, 0, count, _mm_setzero_si128(), _mm_setzero_si128());
}

// The target attribute compiles this one function for AVX2; it is listed only when the processor
// reports AVX2 at run time.
__attribute__((target("avx2"))) int samplePeakAvx2(const qint16* samples, qint64 count) {
  __m256i highs = _mm256_setzero_si256();
  __m256i lows = _mm256_setzero_si256();
  qint64 i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m256i sixteen = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + i));
    highs = _mm256_max_epi16(highs, sixteen);
    lows = _mm256_min_epi16(lows, sixteen);
  }
  // The two 128-bit halves are combined so the SSE2 fold can take over; up to fifteen samples
  // remain, so one more block of eight may still go through the lanes.
  const __m128i halfHighs = _mm_max_epi16(_mm256_castsi256_si128(highs), _mm256_extracti128_si256(highs, 1));
  const __m128i halfLows = _mm_min_epi16(_mm256_castsi256_si128(lows), _mm256_extracti128_si256(lows, 1));
  return foldAndFinish(samples, i, count, halfHighs, halfLows);
}
#endif

}  // namespace

QList<SamplePeakFunction> samplePeakFunctions() {
  QList<SamplePeakFunction> functions;
#if KELVO_X86_PEAKS
  if (__builtin_cpu_supports("avx2")) functions << samplePeakAvx2;
  functions << samplePeakSse2;  // every x86-64 has SSE2
#endif
  functions << samplePeakPlain;
  return functions;
}

SamplePeakFunction samplePeakFunction() {
  // A function-local static is set once, on the first call.
  static const SamplePeakFunction fastest = samplePeakFunctions().first();
  return fastest;
}
