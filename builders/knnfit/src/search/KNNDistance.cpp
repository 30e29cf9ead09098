#include "knnfit/search/KNNDistance.h"

#include "knnfit/common/KNNStatus.h"

#include "statbase/core/AkPower.h"

#include <cmath>

namespace KNN_800 {

using AkCommon_820::AkStatus;

// Below kKNNSquareCheckFrom d * d is far from overflowing; above it the square is taken only
// while ln|d| + ln|d| stays within the largest exponent the guarded product allows, so the
// overflow is reported exactly where AkPower::Multiply reports it (|d| > e^354.5, about
// 9.07e153), without its logarithms and exponential for every term.
bool KNNSquareOverflows(double d) {
    const double magnitude = std::fabs(d);
    return magnitude > kKNNSquareCheckFrom &&
           std::log(magnitude) + std::log(magnitude) > ReVero_820::AkPower::gMachineMaxExp;
}

KNNDistance* KNNDistance::CreateDistance(bool euclidean) {
    if (euclidean) return new KNNEuclideanDis();
    return new KNNCityblockDis();
}

AkStatus KNNEuclideanDis::CompPow(double difference, double weight, bool continuous, double& term) const {
    if (!continuous) {
        term = weight * difference;
        return AkStatus();
    }
    if (KNNSquareOverflows(difference)) {
        term = weight;
        return KNNStatus::Error(KNNStatus::kNoNeighbour);
    }
    term = weight * (difference * difference);
    return AkStatus();
}

double KNNEuclideanDis::CompRoot(double sum, double factor) const { return std::sqrt(sum) * factor; }

double KNNEuclideanDis::CompPandBoxDiff(double a, double b, double weight) const { return (a - b) * std::sqrt(weight); }

AkStatus KNNCityblockDis::CompPow(double difference, double weight, bool, double& term) const {
    term = weight * std::fabs(difference);
    return AkStatus();
}

double KNNCityblockDis::CompRoot(double sum, double factor) const { return sum * factor; }

double KNNCityblockDis::CompPandBoxDiff(double a, double b, double weight) const { return (a - b) * weight; }

} // namespace KNN_800
