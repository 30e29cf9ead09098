#ifndef KNNFIT_KNNDISTANCE_H
#define KNNFIT_KNNDISTANCE_H

#include "statbase/core/AkStatus.h"

namespace KNN_800 {

/// True exactly when the guarded product AkPower::Multiply(d, d) would overflow; below that d * d
/// is the square.
bool KNNSquareOverflows(double d);

/// KNNSquareOverflows is false for every |d| up to this bound (a test callers can make inline).
constexpr double kKNNSquareCheckFrom = 9.0e153;

/// The metric of the neighbour search: the weighted term of one feature's difference, the
/// reported distance of a sum of terms, and the scaled coordinate difference the k-d tree cuts
/// and boxes with. A categorical difference arrives as 0 (same category) or 2.0 (mismatch).
class KNNDistance {
public:
    /// The term of a difference d under weight w; the Euclidean metric answers 200064, with the
    /// term w, when d squared is not representable.
    virtual AkCommon_820::AkStatus CompPow(double difference, double weight, bool continuous, double& term) const = 0;
    /// The reported distance of a sum of terms, times the factor.
    virtual double CompRoot(double sum, double factor) const = 0;
    /// (a - b) scaled so that the metric's unit-weight term of it is the weighted term of a - b.
    virtual double CompPandBoxDiff(double a, double b, double weight) const = 0;
    virtual ~KNNDistance() = default;

    /// A new Euclidean distance when the flag is true, else a new city-block distance; owned by
    /// the caller.
    static KNNDistance* CreateDistance(bool euclidean);
};

/// The square root of the sum of w d^2 over continuous features plus 2w per categorical mismatch.
class KNNEuclideanDis : public KNNDistance {
public:
    AkCommon_820::AkStatus CompPow(double difference, double weight, bool continuous, double& term) const override;
    double CompRoot(double sum, double factor) const override;
    double CompPandBoxDiff(double a, double b, double weight) const override;
};

/// The sum of w |d| over continuous features plus 2w per categorical mismatch.
class KNNCityblockDis : public KNNDistance {
public:
    AkCommon_820::AkStatus CompPow(double difference, double weight, bool continuous, double& term) const override;
    double CompRoot(double sum, double factor) const override;
    double CompPandBoxDiff(double a, double b, double weight) const override;
};

} // namespace KNN_800

#endif
