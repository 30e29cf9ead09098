#ifndef TREEMETA_ENCODINGSET_H
#define TREEMETA_ENCODINGSET_H

#include <set>
#include <vector>

#include "treemeta/EncodingItem.h"
#include "treemeta/Variant.h"

namespace mdt_800 {

// A set of values: a list (DiscreteValues), a range (Interval) or the cut points of a binning
// (CutPoints), told apart by run-time type.
class EncodingSet {
public:
    virtual ~EncodingSet() = default;
    /// True when the value belongs to the set.
    virtual bool Contains(const Variant& value) const = 0;
    /// A copy of the same kind (caller owns).
    virtual EncodingSet* Clone() const = 0;
    /// Copies of the items, in the set's order.
    virtual std::vector<EncodingItem> GetEncodingItems() const = 0;
    virtual void AddItem(const EncodingItem& item) = 0;
    /// True for a set of the same kind with the same items (values and flags).
    virtual bool EqualsTo(const EncodingSet& other) const = 0;
};

// Values in the order they were added; duplicates are kept.
class DiscreteValues : public EncodingSet {
public:
    DiscreteValues() = default;
    bool Contains(const Variant& value) const override;
    EncodingSet* Clone() const override { return new DiscreteValues(*this); }
    std::vector<EncodingItem> GetEncodingItems() const override { return fvItems; }
    void AddItem(const EncodingItem& item) override { fvItems.push_back(item); }
    /// A DiscreteValues of as many items, equal position by position.
    bool EqualsTo(const EncodingSet& other) const override;

private:
    std::vector<EncodingItem> fvItems;
};

// A range between two items; an infinite end is always satisfied.
class Interval : public EncodingSet {
public:
    Interval(const EncodingItem& left, const EncodingItem& right) : fLeft(left), fRight(right) {}
    const EncodingItem& GetLeftEnd() const { return fLeft; }
    const EncodingItem& GetRightEnd() const { return fRight; }

    /// True when the left end is infinite, or inclusive and equal to the value, or below it.
    bool IsGreaterOrEqualThanLeft(const Variant& value) const;
    /// True when the right end is infinite, or inclusive and equal to the value, or above it.
    bool IsLessOrEqualThanRight(const Variant& value) const;

    bool Contains(const Variant& value) const override {
        return IsGreaterOrEqualThanLeft(value) && IsLessOrEqualThanRight(value);
    }
    EncodingSet* Clone() const override { return new Interval(*this); }
    /// [left, right]
    std::vector<EncodingItem> GetEncodingItems() const override { return {fLeft, fRight}; }
    /// An interval has its two ends only: nothing is added.
    void AddItem(const EncodingItem&) override {}
    bool EqualsTo(const EncodingSet& other) const override;

private:
    EncodingItem fLeft;
    EncodingItem fRight;
};

// The ordered cut points of a binning: equal items once, always with the non-inclusive -inf and
// +inf items; items whose value is "none" are dropped.
class CutPoints : public EncodingSet {
public:
    /// The two infinite items only.
    CutPoints();
    /// Each number as a non-inclusive item.
    explicit CutPoints(const std::vector<double>& cuts);
    explicit CutPoints(const EncodingItem& item);

    void AddCutPoint(const EncodingItem& item);
    /// The finite values in ascending order.
    std::vector<Variant> GetCutPoints() const;

    /// Cut points cover every value.
    bool Contains(const Variant&) const override { return true; }
    EncodingSet* Clone() const override { return new CutPoints(*this); }
    /// Every item in ascending order, the infinite ones included.
    std::vector<EncodingItem> GetEncodingItems() const override;
    void AddItem(const EncodingItem& item) override { AddCutPoint(item); }
    /// CutPoints of as many items, each item of this one found in the other.
    bool EqualsTo(const EncodingSet& other) const override;

private:
    std::set<EncodingItem> fItems;
};

/// Deletes a set (null allowed).
inline void delptr(const EncodingSet* set) { delete set; }

// Appends the value of every finite item to a list.
struct push_back_variant {
    explicit push_back_variant(std::vector<Variant>& out) : fOut(out) {}
    void operator()(const EncodingItem& item) const {
        if (!item.IsInfinity()) fOut.push_back(item.GetValue());
    }
    std::vector<Variant>& fOut;
};

} // namespace mdt_800

#endif
