/*
 * Draws a random sample without replacement from a record source and splits it between one or two
 * buffers. Each record read goes to one buffer at most, and the source is then sent into a new
 * pass, whose result is returned.
 */
#include "neuralfit/records/PrepareSamples.h"

#include "neuralfit/common/AkRandom.h"
#include "neuralfit/records/RecordBufferIter.h"

namespace AkNeural_820 {

int PrepareSamples(AkNeuralMath_820::AkRandom& random, AkCommon_820::MultiPassRecordIter& source, int n,
                   RecordBufferIter& first, RecordBufferIter* second, int& firstTaken, int& secondTaken) {
    // Places are counted from the capacity, not from the free room, so the buffers must come in
    // empty.
    int a = first.GetCapacity();
    int b = second != nullptr ? second->GetCapacity() : 0;
    int r = n;
    while (r > 0 && source.HasMore()) {
        const AkCommon_820::Record* record = source.Next();
        // A source that answers no record although it said it had one has failed: what was
        // taken so far is the sample.
        if (record == nullptr) break;
        // Open places over records still expected: with 2 and 1 places open and r = 4, u up to 0.5
        // picks first and u up to 0.75 picks second.
        const double p = static_cast<double>(a) / r;
        const double u = random.GetRandom();
        if (u <= p && a > 0) {
            first.AddRecord(record);
            --a;
        } else if (u <= p + static_cast<double>(b) / r && b > 0) {
            second->AddRecord(record);
            --b;
        }
        --r;
    }
    firstTaken = first.GetCapacity() - a;
    secondTaken = second != nullptr ? second->GetCapacity() - b : 0;
    return source.NewPass();
}

int PrepareSamples1(AkNeuralMath_820::AkRandom& random, AkCommon_820::MultiPassRecordIter& source, int n,
                    RecordBufferIter& buffer, int& taken) {
    int unused = 0;
    return PrepareSamples(random, source, n, buffer, nullptr, taken, unused);
}

} // namespace AkNeural_820
