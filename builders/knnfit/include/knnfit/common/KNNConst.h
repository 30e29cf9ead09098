#ifndef KNNFIT_KNNCONST_H
#define KNNFIT_KNNCONST_H

// The option enumerations of the nearest neighbour builder, with the words the settings
// document and the diagnostic dumps use for them.

namespace KNNConst_800 {

/// Whether continuous features are rescaled onto [-1, 1] before distances are taken.
enum RescaleMethod : int { Normalized = 0, NotNormalized = 1 };
/// The distance between cases.
enum DistMetric : int { Euclidean = 0, CityBlock = 1 };
/// How the neighbours' values of a continuous target give its prediction.
enum ComputePredValFunc : int { Mean = 0, Median = 1 };

} // namespace KNNConst_800

#endif
