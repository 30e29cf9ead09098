#ifndef NEURALFIT_PREPARESAMPLES_H
#define NEURALFIT_PREPARESAMPLES_H

#include "statbase/core/RecordIterator.h"

namespace AkNeuralMath_820 {
class AkRandom;
}

namespace AkNeural_820 {

class RecordBufferIter;

/// Selection sampling of the first n records of the source into first (its capacity as quota)
/// and, when given, a disjoint sample into second. One draw per record seen: record r of the
/// remaining R goes to first when u <= a / R (a the first's remaining quota), else to second
/// when u <= (a + b) / R. Sets the counts taken; answers the source's NewPass.
int PrepareSamples(AkNeuralMath_820::AkRandom& random, AkCommon_820::MultiPassRecordIter& source, int n,
                   RecordBufferIter& first, RecordBufferIter* second, int& firstTaken, int& secondTaken);

/// The same with one buffer.
int PrepareSamples1(AkNeuralMath_820::AkRandom& random, AkCommon_820::MultiPassRecordIter& source, int n,
                    RecordBufferIter& buffer, int& taken);

} // namespace AkNeural_820

#endif
