#include "treemeta/EncodingSets.h"

#include <typeinfo>

#include "treemeta/TreeMetaStatus.h"

namespace mdt_800 {

// ---- EncodingSets -------------------------------------------------------------------------------

EncodingSets::EncodingSets(const EncodingSets& other) {
    fvSets.reserve(other.fvSets.size());
    for (const EncodingSet* set : other.fvSets) fvSets.push_back(set->Clone());
}

EncodingSets& EncodingSets::operator=(const EncodingSets& other) {
    if (this != &other) {
        EncodingSets copy(other);
        fvSets.swap(copy.fvSets);
    }
    return *this;
}

EncodingSets::EncodingSets(EncodingSets&& other) noexcept { fvSets.swap(other.fvSets); }

EncodingSets& EncodingSets::operator=(EncodingSets&& other) noexcept {
    if (this != &other) {
        Clear();
        fvSets.swap(other.fvSets);
    }
    return *this;
}

EncodingSets::~EncodingSets() { Clear(); }

void EncodingSets::Clear() {
    for (const EncodingSet* set : fvSets) delptr(set);
    fvSets.clear();
}

void EncodingSets::AddEncodingSet(const EncodingSet& set) {
    fvSets.reserve(fvSets.size() + 1);  // no leak of the clone if growing throws
    fvSets.push_back(set.Clone());
}

bool EncodingSets::operator==(const EncodingSets& other) const {
    if (fvSets.size() != other.fvSets.size()) return false;
    for (std::size_t i = 0; i < fvSets.size(); ++i) {
        if (!fvSets[i]->EqualsTo(*other.fvSets[i])) return false;
    }
    return true;
}

Interval* EncodingSets::GetFirstInterval() const {
    for (const EncodingSet* set : fvSets) {
        if (const Interval* interval = dynamic_cast<const Interval*>(set)) return new Interval(*interval);
    }
    return nullptr;
}

Variant* EncodingSets::GetFirstValue() const {
    for (const EncodingSet* set : fvSets) {
        if (dynamic_cast<const DiscreteValues*>(set) == nullptr) continue;
        const std::vector<EncodingItem> items = set->GetEncodingItems();
        if (!items.empty()) return new Variant(items.front().GetValue());
    }
    return nullptr;
}

std::vector<Interval> EncodingSets::GetAllIntervals() const {
    std::vector<Interval> intervals;
    for (const EncodingSet* set : fvSets) {
        if (const Interval* interval = dynamic_cast<const Interval*>(set)) intervals.push_back(*interval);
    }
    return intervals;
}

std::vector<Variant> EncodingSets::GetAllValues() const {
    std::vector<Variant> values;
    for (const EncodingSet* set : fvSets) {
        if (dynamic_cast<const DiscreteValues*>(set) == nullptr) continue;
        for (const EncodingItem& item : set->GetEncodingItems()) values.push_back(item.GetValue());
    }
    return values;
}

// ---- MissingValues ------------------------------------------------------------------------------

AkTree_800::AkStatus MissingValues::AddEncodingSet(const EncodingSet& set) {
    const std::type_info& kind = typeid(set);
    if (kind != typeid(DiscreteValues) && kind != typeid(Interval)) {
        return TreeMetaStatus::Error(TreeMetaStatus::kMissingSetWrongKind);
    }
    if (set.Contains(Variant())) return TreeMetaStatus::Error(TreeMetaStatus::kMissingSetHoldsNone);
    fSets.AddEncodingSet(set);
    return AkTree_800::AkStatus();
}

bool MissingValues::IsMissing(const Variant& value) const {
    for (const EncodingSet* set : fSets.GetEncodingSetList()) {
        if (set->Contains(value)) return true;
    }
    return false;
}

} // namespace mdt_800
