#ifndef TESTSUPPORT_COMPARISONCOUNTINGVALUE_H
#define TESTSUPPORT_COMPARISONCOUNTINGVALUE_H

// A category value of the scoring core that counts the comparisons made through it, for tests
// that show a result is filled without a search per category: the count grows with the number
// of categories, not with its square.

#include "pmmlcore/ScoreValue.h"
#include "pmmlcore/StringValue.h"

#include <string>

namespace aktest {

class ComparisonCountingValue : public AkVelmoraScore_820::StringValue {
public:
    ComparisonCountingValue(const std::string& text, long& comparisons)
        : StringValue(text), fComparisons(comparisons) {}
    bool operator==(const AkVelmoraScore_820::ScoreValue& other) const override {
        ++fComparisons;
        return StringValue::operator==(other);
    }

private:
    long& fComparisons;
};

}  // namespace aktest

#endif
