/*
 * Decides which child a record goes to, by category codes (NSplitRule) or by a cut or intervals
 * (OSplitRule). Route reads the rule's predictor from the record, RouteOne separates missing from
 * present values and turns answers outside the child range into -1, and the subclasses supply the
 * mapping. A result of -1 means that the rule cannot place the record. A rule built child by child
 * needs its values appended in child order, with a separate missing child added last.
 */
#include "treesettings/SplitRuleImp.h"

#include <cmath>
#include <limits>
#include <typeinfo>

#include "treecommon/SystemMissing.h"

namespace tree_800 {

bool SplitRuleImp::GetStatistic(StatisticFlag flag, double* value) const {
    auto it = fStatistics.find(flag);
    if (it == fStatistics.end()) return false;
    if (value != nullptr) *value = it->second;
    return true;
}

int SplitRuleImp::Route(const double* values) const { return RouteOne(values[fPredictor]); }

int SplitRuleImp::RouteOne(double v) const {
    int child;
    if (v == systemMissingValue()) {
        // An explicit missing mapping wins over the rule's own answer.
        child = fMissingMapping >= 0 ? fMissingMapping : RouteMissing();
    } else {
        child = RouteValue(v);
    }
    return child >= 0 && child < fNumChildren ? child : -1;
}

// 0 means the same routing, 1 a different rule on the same predictor, 2 another predictor.
// Statistics, properties and the default child play no part.
int SplitRuleImp::Compare(const SplitRuleImp& other) const {
    if (fPredictor != other.fPredictor) return 2;
    // The type test has to come before SameMapping, which casts other to its own class without a
    // check.
    if (typeid(*this) != typeid(other) || fNumChildren != other.fNumChildren ||
        fMissingMapping != other.fMissingMapping || !SameMapping(other)) {
        return 1;
    }
    return 0;
}

bool OValueSet::Contains(double x) const {
    if (std::isnan(x)) return false;
    if (fBoundedLeft && (fOpenLeft ? !(x > fLower) : !(x >= fLower))) return false;
    if (fBoundedRight && (fOpenRight ? !(x < fUpper) : !(x <= fUpper))) return false;
    return true;
}

void SplitRuleImp::AddMissingValueMapping(bool ownChild) {
    if (ownChild) {
        // The new child takes the next free position, 2 in a two-way rule. Appending to an ordered
        // rule afterwards would set the count back to the number of intervals.
        fMissingMapping = fNumChildren;
        ++fNumChildren;
    } else {
        // Missing values join the child appended last, so this call belongs right after that
        // child's append.
        fMissingMapping = fAppendedChildren - 1;
    }
}

bool NSplitRule::AppendChildValues(const ValueSet& values) {
    const auto* set = dynamic_cast<const NValueSet*>(&values);
    if (set == nullptr) return false;
    for (int code : set->GetCodes()) fMap[code] = fAppendedChildren;
    ++fAppendedChildren;
    // The count only grows here: a rule created with 2 children still has 2 after its first
    // append.
    if (GetNumChildren() < fAppendedChildren) SetNumChildren(fAppendedChildren);
    return true;
}

OSplitRule::OSplitRule(const VariableSettings&, int predictor)
    : SplitRuleImp(predictor, 2), fCut(systemMissingValue()) {}

bool OSplitRule::AppendChildValues(const ValueSet& values) {
    const auto* set = dynamic_cast<const OValueSet*>(&values);
    if (set == nullptr) return false;
    fIntervals.push_back(*set);
    fAppendedChildren = static_cast<int>(fIntervals.size());
    SetNumChildren(fAppendedChildren);
    return true;
}

int NSplitRule::GetCatMapping(int category) const {
    auto it = fMap.find(category);
    return it == fMap.end() ? -1 : it->second;
}

int NSplitRule::RouteValue(double value) const {
    // The range is tested before the cast, since converting a double that does not fit an int is
    // undefined; NaN fails the test too. A value such as 3.5 is no category and is not cut down to
    // 3.
    if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) ||
        value != std::floor(value)) {
        return -1;
    }
    return GetCatMapping(static_cast<int>(value));
}

bool NSplitRule::SameMapping(const SplitRuleImp& other) const {
    return fMap == static_cast<const NSplitRule&>(other).fMap;
}

ValueSet* NSplitRule::GetMappedValues(int child) const {
    if (child < 0 || child >= GetNumChildren()) return nullptr;
    std::vector<int> codes;
    for (const auto& entry : fMap) {
        if (entry.second == child) codes.push_back(entry.first);
    }
    return new NValueSet(std::move(codes));
}

int OSplitRule::RouteValue(double value) const {
    if (std::isnan(value)) return -1;
    if (!fIntervals.empty()) {
        for (size_t k = 0; k < fIntervals.size(); ++k)
            if (fIntervals[k].Contains(value)) return static_cast<int>(k);
        return -1;
    }
    const int low = fReverse ? 1 : 0;
    return value <= fCut ? low : 1 - low;
}

int OSplitRule::RouteMissing() const {
    if (!fIntervals.empty()) return -1;
    // A cut equal to the missing value makes this a split of missing against present, with missing
    // on the low side.
    if (fCut != systemMissingValue()) return -1;
    return fReverse ? 1 : 0;
}

bool OSplitRule::SameMapping(const SplitRuleImp& other) const {
    const OSplitRule& o = static_cast<const OSplitRule&>(other);
    if (fIntervals.size() != o.fIntervals.size()) return false;
    for (size_t k = 0; k < fIntervals.size(); ++k) {
        const OValueSet &a = fIntervals[k], &b = o.fIntervals[k];
        if (a.GetLower() != b.GetLower() || a.GetUpper() != b.GetUpper() || a.IsBoundedLeft() != b.IsBoundedLeft() ||
            a.IsBoundedRight() != b.IsBoundedRight() || a.IsOpenLeft() != b.IsOpenLeft() ||
            a.IsOpenRight() != b.IsOpenRight())
            return false;
    }
    return fCut == o.fCut && fReverse == o.fReverse;
}

ValueSet* OSplitRule::GetMappedValues(int child) const {
    if (!fIntervals.empty())
        return child >= 0 && child < static_cast<int>(fIntervals.size()) ? new OValueSet(fIntervals[child]) : nullptr;
    if (child < 0 || child > 1) return nullptr;
    const double inf = std::numeric_limits<double>::infinity();
    // Reversal swaps the sides as in RouteValue: child 1 of a reversed cut at 3 is (-inf, 3].
    const bool low = (child == 0) != fReverse;
    if (low) return new OValueSet(-inf, fCut, false, true, true, false);
    return new OValueSet(fCut, inf, true, false, true, true);
}

} // namespace tree_800
