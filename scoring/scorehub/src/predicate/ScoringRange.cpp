/*
 * Holds an interval between two owned values, each end open or closed, and tests whether a value
 * lies in it. Null bounds become infinities in the constructors and are ignored by the setters;
 * IsInRange and Display rely on this when they dereference both bounds unchecked. A missing lower
 * bound is turned into minus infinity on every way in, while upper bounds are stored as given.
 */
#include "scorehub/predicate/ScoringRange.h"

#include <utility>

namespace AkScoring_820 {

using AkCommon_820::Value;

namespace {

// A real system-missing value stands for "no lower bound".
void MissingToMinusInfinity(Value* value) {
    // Changes the value in place, so a caller's object that is handed over is altered too. Values
    // of other types pass unchanged.
    if (value != nullptr && value->GetType() == Value::REAL_TYPE && value->IsMissing()) {
        value->SetValue(-Value::GetInfinity());
    }
}

Value* CopyOf(const Value* value) { return value != nullptr ? value->Clone() : nullptr; }

} // namespace

// Takes ownership of both pointers; a null one leaves that side unbounded.
ScoringRange::ScoringRange(Value* min, Value* max, bool lowIncluded, bool highIncluded)
    : fHighIncluded(highIncluded), fLowIncluded(lowIncluded) {
    fpMin = min != nullptr ? min : new Value(-Value::GetInfinity());
    MissingToMinusInfinity(fpMin);
    // If one object serves as both bounds, the upper one becomes a clone; otherwise the destructor
    // would delete the same object twice.
    if (max != nullptr && max == min) {
        fpMax = fpMin->Clone();
    } else {
        fpMax = max != nullptr ? max : new Value(Value::GetInfinity());
    }
}

ScoringRange::ScoringRange(double min, double max, bool lowIncluded, bool highIncluded)
    : fpMin(new Value(min == Value::GetSysmisValue() ? -Value::GetInfinity() : min)),
      fpMax(new Value(max)),
      fHighIncluded(highIncluded),
      fLowIncluded(lowIncluded) {}

// Makes the closed interval [p, p], which holds just p; with either end open it would hold
// nothing. A null point gives the whole line instead.
ScoringRange::ScoringRange(Value* point) : fHighIncluded(true), fLowIncluded(true) {
    if (point == nullptr) {
        fpMin = new Value(-Value::GetInfinity());
        fpMax = new Value(Value::GetInfinity());
        return;
    }
    MissingToMinusInfinity(point);
    fpMin = point;
    fpMax = point->Clone();
}

ScoringRange::ScoringRange(const ScoringRange& other)
    : ScoringValueRange(other),
      fpMin(CopyOf(other.fpMin)),
      fpMax(CopyOf(other.fpMax)),
      fHighIncluded(other.fHighIncluded),
      fLowIncluded(other.fLowIncluded) {}

ScoringRange& ScoringRange::operator=(const ScoringRange& other) {
    if (this == &other) return *this;
    // The bounds are cloned before this object changes, so an exception while copying leaves it
    // intact. After the swap the temporary holds the old bounds and deletes them.
    ScoringRange copy(other);
    std::swap(fpMin, copy.fpMin);
    std::swap(fpMax, copy.fpMax);
    fHighIncluded = other.fHighIncluded;
    fLowIncluded = other.fLowIncluded;
    return *this;
}

ScoringRange::~ScoringRange() {
    delete fpMin;
    delete fpMax;
}

bool ScoringRange::operator==(const ScoringValueRange& other) const {
    const Value* otherMin = other.GetMin();
    const Value* otherMax = other.GetMax();
    // Two null bounds are equal and one null bound differs from a value; only two real objects are
    // compared by content.
    const bool minEqual = fpMin == nullptr || otherMin == nullptr ? fpMin == otherMin : *fpMin == *otherMin;
    const bool maxEqual = fpMax == nullptr || otherMax == nullptr ? fpMax == otherMax : *fpMax == *otherMax;
    return minEqual && maxEqual && fHighIncluded == other.GetHighEnd() && fLowIncluded == other.GetLowEnd();
}

ScoringValueRange* ScoringRange::Clone() const { return new ScoringRange(*this); }

// Takes ownership of the value; null keeps the present bound.
void ScoringRange::SetMin(Value* value) {
    if (value == nullptr) return;
    MissingToMinusInfinity(value);
    // Setting the bound to the object it already holds must not delete it, since the pointer is
    // stored again below.
    if (value != fpMin) delete fpMin;
    fpMin = value;
}

void ScoringRange::SetMax(Value* value) {
    if (value == nullptr) return;
    if (value != fpMax) delete fpMax;
    fpMax = value;
}

bool ScoringRange::IsInRange(const Value* value) const {
    if (value == nullptr) return false;
    // Values of different kinds order by their texts: an integer (a host's integer field) is
    // compared by its real form with real bounds, so that 10 lies above 5.
    const bool realBounds = fpMin->GetType() == Value::REAL_TYPE && fpMax->GetType() == Value::REAL_TYPE;
    const Value real = realBounds && value->GetType() == Value::INTEGER_TYPE ? Value(value->GetReal()) : Value();
    const Value& v = real.IsNull() ? *value : real;
    // With bounds 5 and 10, the low end open and the high end closed, 5 fails here, while 10
    // passes here and below.
    const bool aboveLow = fLowIncluded ? v >= *fpMin : v > *fpMin;
    if (!aboveLow) return false;
    return fHighIncluded ? v <= *fpMax : v < *fpMax;
}

std::ostream& ScoringRange::Display(std::ostream& out) const {
    out << "  Start Range Display   \n"
        << "MinValue: ";
    fpMin->Display(out);
    out << ";  MaxValue: ";
    fpMax->Display(out);
    out << (fHighIncluded ? "; High End included" : "; High End not included")
        << (fLowIncluded ? "; lower End included" : "; lower End not included") << "\n End of Range Display\n\n";
    return out;
}

} // namespace AkScoring_820
