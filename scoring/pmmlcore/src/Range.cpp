/*
 * Tests values against an interval that is kept in two forms: plain double limits for the quick
 * test, and bound objects for comparison and display. A bound that is no more than its limit lives
 * in fLower or fUpper; another one is owned by the fpApart block. Constructors and setters
 * therefore have to bring the limit, the held bound and fSingleValue into step, because IsInRange
 * chooses its test for a value by that flag.
 */
#include "pmmlcore/Range.h"

#include "pmmlcore/NumericValue.h"

#include <cstring>
#include <typeinfo>

namespace AkVelmoraScore_820 {

namespace {

bool IsNumeric(const ScoreValue* value) { return value != nullptr && value->GetType() == ScoreValue::NUMERIC; }

void WriteBound(std::ostream& out, const ScoreValue* bound) {
    if (bound == nullptr) {
        out << "NULL";
    } else if (bound->GetType() == ScoreValue::NUMERIC || bound->GetType() == ScoreValue::DATE_TIME) {
        out << bound->GetDouble();
    } else {
        out << bound->GetString();
    }
}

} // namespace

// Changes the object passed in, not a copy, so a bound already held apart changes with it.
void Range::MissingToMinusInfinity(ScoreValue* value) {
    if (!IsNumeric(value) || !value->IsSystemMissingValue()) return;
    if (auto* number = dynamic_cast<NumericValue*>(value)) number->SetDoubleValue(-NumericValue::GetInfinity());
}

// Compares the bounds and not the limits: two text bounds leave the limits at minus and plus
// infinity, yet may be one single value. Call it after both bounds are in place.
void Range::UpdateSingleValue() { fSingleValue = (*GetMin() == *GetMax()); }

// Takes ownership of value; null drops the bound held for that end. The block goes once both ends
// are empty, so a null fpApart means that both bounds are the limits, which IsSameInterval relies
// on.
void Range::HoldApart(bool upper, ScoreValue* value) {
    if (fpApart == nullptr) {
        if (value == nullptr) return;
        fpApart = std::make_unique<Apart>();
    }
    std::unique_ptr<ScoreValue>& held = upper ? fpApart->max : fpApart->min;
    // Setting the bound already held must do nothing: reset would delete the object and keep a
    // dangling pointer to it.
    if (held.get() != value) held.reset(value);
    if (fpApart->min == nullptr && fpApart->max == nullptr) fpApart.reset();
}

Range::Range(ScoreValue* min, ScoreValue* max, bool lowIncluded, bool highIncluded)
    : fHighIncluded(highIncluded), fLowIncluded(lowIncluded) {
    // Null bounds are the infinite limits themselves; values handed in stay the bounds.
    if (min != nullptr) {
        HoldApart(false, min);
        if (IsNumeric(min) && min->IsSystemMissingValue()) {
            MissingToMinusInfinity(min);  // no lower bound; the limit stays minus infinity
        } else if (IsNumeric(min)) {
            fLower.SetDoubleValue(min->GetDouble());
        }
    }
    // The same object for both ends: the upper end gets a clone, since two owners would delete it
    // twice.
    if (max != nullptr && max == min) {
        HoldApart(true, min->Clone());  // the upper limit stays plus infinity
    } else if (max != nullptr) {
        HoldApart(true, max);
        if (IsNumeric(max)) fUpper.SetDoubleValue(max->GetDouble());
    }
    UpdateSingleValue();
}

Range::Range(double min, double max, bool lowIncluded, bool highIncluded)
    : fLower(min), fUpper(max), fHighIncluded(highIncluded), fLowIncluded(lowIncluded), fSingleValue(min == max) {
    // The missing number as lower limit: the bound is minus infinity, so it is held apart.
    if (NumericValue::IsSystemMissingValue(min)) HoldApart(false, new NumericValue(-NumericValue::GetInfinity()));
}

Range::Range(ScoreValue* value) : fHighIncluded(true), fLowIncluded(true), fSingleValue(true) {
    if (value == nullptr) return;
    // Done before the limits are read, so that a missing number makes both of them minus infinity.
    MissingToMinusInfinity(value);
    HoldApart(false, value);
    fLower.SetDoubleValue(value->GetDouble());
    fUpper.SetDoubleValue(value->GetDouble());
    // The upper bound is a copy of the value: a plain number is the limit itself.
    if (typeid(*value) != typeid(NumericValue)) HoldApart(true, value->Clone());
}

// fSharers is left out on purpose of ownership: it counts the holders of one object, and the copy
// is a new one.
Range::Range(const Range& other)
    : ScoreValueRange(other),
      fLower(other.fLower),
      fUpper(other.fUpper),
      fHighIncluded(other.fHighIncluded),
      fLowIncluded(other.fLowIncluded),
      fSingleValue(other.fSingleValue) {
    if (other.fpApart == nullptr) return;
    const Apart& apart = *other.fpApart;
    HoldApart(false, apart.min != nullptr ? apart.min->Clone() : nullptr);
    HoldApart(true, apart.max != nullptr ? apart.max->Clone() : nullptr);
}

Range& Range::operator=(const Range& other) {
    if (this != &other) {
        // The clones are made before anything here changes, so a Clone that throws leaves this
        // range as it was.
        Range copy(other);
        fpApart = std::move(copy.fpApart);
        fLower = other.fLower;
        fUpper = other.fUpper;
        fHighIncluded = other.fHighIncluded;
        fLowIncluded = other.fLowIncluded;
        fSingleValue = other.fSingleValue;
    }
    return *this;
}

// The block deletes the bounds held apart.
Range::~Range() = default;

bool Range::operator==(const ScoreValueRange& other) const {
    const ScoreValue* min = other.GetMin();
    const ScoreValue* max = other.GetMax();
    return min != nullptr && max != nullptr && *GetMin() == *min && *GetMax() == *max &&
           fHighIncluded == other.GetHighEnd() && fLowIncluded == other.GetLowEnd();
}

ScoreValueRange* Range::Clone() const { return new Range(*this); }

// Gives up one holder's claim. With fSharers at 2 the first two calls count down to 1 and 0, and
// the third deletes. The exact type is tested, so a class derived from Range is deleted at once.
void Range::Release(ScoreValueRange* range) {
    if (range != nullptr && typeid(*range) == typeid(Range)) {
        auto* shared = static_cast<Range*>(range);
        if (shared->fSharers > 0) {
            --shared->fSharers;
            return;
        }
    }
    delete range;
}

// False may only mean that a bound is held apart, even where operator== finds the ranges equal.
bool Range::IsSameInterval(const Range& other) const {
    if (fpApart != nullptr || other.fpApart != nullptr) return false;
    const Limits mine = GetLimits();
    const Limits theirs = other.GetLimits();
    // Bit for bit: minus zero is shown apart from zero.
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    return same(mine.lower, theirs.lower) && same(mine.upper, theirs.upper) && mine.lowIncluded == theirs.lowIncluded &&
           mine.highIncluded == theirs.highIncluded && mine.singleValue == theirs.singleValue;
}

void Range::SetMin(ScoreValue* value) {
    if (value == nullptr) return;
    // The limit is a member, so its address must never reach the owning pointer, which would
    // delete it.
    HoldApart(false, value != &fLower ? value : nullptr);  // the bound held inside is the limit again
    MissingToMinusInfinity(value);
    // A bound that is not numeric leaves its limit infinite.
    fLower.SetDoubleValue(IsNumeric(value) ? value->GetDouble() : -NumericValue::GetInfinity());
    UpdateSingleValue();
}

void Range::SetMax(ScoreValue* value) {
    if (value == nullptr) return;
    HoldApart(true, value != &fUpper ? value : nullptr);  // the bound held inside is the limit again
    // Resets the limit for a bound that is not numeric: after 5 and then a text, fUpper is
    // infinite again and not still 5.
    fUpper.SetDoubleValue(IsNumeric(value) ? value->GetDouble() : NumericValue::GetInfinity());
    UpdateSingleValue();
}

bool Range::IsInRange(const ScoreValue* value) const {
    if (value == nullptr) return false;
    // A single value is matched by equality alone; the flags for the ends play no part, and texts
    // can match only here.
    if (fSingleValue) return *value == *GetMin();
    const ScoreValue::ValueType kind = value->GetType();
    if ((kind != ScoreValue::NUMERIC && kind != ScoreValue::DATE_TIME) || value->IsSystemMissingValue()) return false;
    return WithinLimits(GetLimits(), value->GetDouble());
}

bool Range::IsInRange(double x) const { return Contains(GetLimits(), x); }

std::ostream& Range::Display(std::ostream& out) const {
    out << "  Start Range Display   \n"
        << "MinValue: ";
    WriteBound(out, GetMin());
    out << ";  MaxValue: ";
    WriteBound(out, GetMax());
    out << (fHighIncluded ? "; High End included" : "; High End not included")
        << (fLowIncluded ? "; lower End included" : "; lower End not included") << "\n End of Range Display\n\n";
    return out;
}

} // namespace AkVelmoraScore_820
