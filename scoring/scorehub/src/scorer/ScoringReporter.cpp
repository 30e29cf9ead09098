/*
 * Gives fixed answers whatever name is asked for: 1 for a discrete measure, the missing value for
 * a scale one.
 */
#include "scorehub/scorer/ScoringReporter.h"

#include "statbase/core/AkMV.h"

namespace AkScoring_820 {

namespace {

constexpr int kDiscreteAnswer = 1;

} // namespace

int ScoringReporter::DiscreteMeasure(const std::string&) { return kDiscreteAnswer; }

double ScoringReporter::ScaleMeasure(const std::string&) { return AkCommon_820::AkMV::Missing(); }

} // namespace AkScoring_820
