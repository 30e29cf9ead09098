#ifndef TREEINPUT_SORTEDMAPENCODER_H
#define TREEINPUT_SORTEDMAPENCODER_H

#include <vector>

#include "treemeta/MapEncoder.h"

namespace tia {

// The final encoder of an ordinal column whose map grew in order of first appearance: the
// categories get codes 0, 1, ... in ascending value order, and a table turns each code of the
// growing map (the intermediate code the cache holds) into its final code.
class SortedMapEncoder : public mdt_800::MapEncoder {
public:
    explicit SortedMapEncoder(const mdt_800::MapEncoder& source);
    ~SortedMapEncoder() override = default;
    mdt_800::Encoder* Clone() const override { return new SortedMapEncoder(*this); }

    // -1 stays -1; another code answers its final code (-1 for a code the table does not know).
    double EncodeIntermediate(double code) const;

private:
    std::vector<int> fvFinalCodes;
};

} // namespace tia

#endif
