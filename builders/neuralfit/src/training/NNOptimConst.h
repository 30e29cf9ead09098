#ifndef NEURALFIT_SRC_NNOPTIMCONST_H
#define NEURALFIT_SRC_NNOPTIMCONST_H

// The numbers the weight optimizers share.

namespace AkNeural_820 {
namespace NNOptimConst {

// clock() ticks per second of processor time, as the elapsed times are measured.
constexpr double kClockTicksPerSecond = 1e6;
// Keeps the error ratios and relative changes finite when the reference error is 0.
constexpr double kTiny = 1e-10;
// The accuracy stopping value is a percentage.
constexpr double kPercentToFraction = 0.01;
// A mini-batch update steps only on a buffer at least this share full.
constexpr double kMinFillShare = 0.25;

} // namespace NNOptimConst
} // namespace AkNeural_820

#endif
