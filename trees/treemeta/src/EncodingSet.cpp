#include "treemeta/EncodingSet.h"

#include <algorithm>

namespace mdt_800 {

// ---- DiscreteValues ---------------------------------------------------------------------------

bool DiscreteValues::Contains(const Variant& value) const {
    for (const EncodingItem& item : fvItems) {
        if (item.GetValue() == value) return true;
    }
    return false;
}

bool DiscreteValues::EqualsTo(const EncodingSet& other) const {
    const DiscreteValues* o = dynamic_cast<const DiscreteValues*>(&other);
    return o != nullptr && o->fvItems == fvItems;
}

// ---- Interval -----------------------------------------------------------------------------------

bool Interval::IsGreaterOrEqualThanLeft(const Variant& value) const {
    if (fLeft.IsInfinity()) return true;
    if (fLeft.IsInclusive() && fLeft.GetValue() == value) return true;
    return fLeft.GetValue() < value;
}

bool Interval::IsLessOrEqualThanRight(const Variant& value) const {
    if (fRight.IsInfinity()) return true;
    if (fRight.IsInclusive() && fRight.GetValue() == value) return true;
    return fRight.GetValue() > value;
}

bool Interval::EqualsTo(const EncodingSet& other) const {
    const Interval* o = dynamic_cast<const Interval*>(&other);
    return o != nullptr && o->fLeft == fLeft && o->fRight == fRight;
}

// ---- CutPoints ----------------------------------------------------------------------------------

CutPoints::CutPoints() {
    fItems.insert(EncodingItem(EncodingItem::MinusInfinity(), false));
    fItems.insert(EncodingItem(EncodingItem::PlusInfinity(), false));
}

CutPoints::CutPoints(const std::vector<double>& cuts) : CutPoints() {
    for (double cut : cuts) AddCutPoint(EncodingItem(Variant(cut), false));
}

CutPoints::CutPoints(const EncodingItem& item) : CutPoints() { AddCutPoint(item); }

void CutPoints::AddCutPoint(const EncodingItem& item) {
    if (item.GetValue().GetType() != Variant::kNone) fItems.insert(item);
}

std::vector<Variant> CutPoints::GetCutPoints() const {
    std::vector<Variant> values;
    std::for_each(fItems.begin(), fItems.end(), push_back_variant(values));
    return values;
}

std::vector<EncodingItem> CutPoints::GetEncodingItems() const {
    return std::vector<EncodingItem>(fItems.begin(), fItems.end());
}

bool CutPoints::EqualsTo(const EncodingSet& other) const {
    const CutPoints* o = dynamic_cast<const CutPoints*>(&other);
    if (o == nullptr || o->fItems.size() != fItems.size()) return false;
    for (const EncodingItem& item : fItems) {
        if (o->fItems.find(item) == o->fItems.end()) return false;
    }
    return true;
}

} // namespace mdt_800
