#include "pmmlcore/Range.h"

#include "pmmlcore/NumericValue.h"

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

void Range::MissingToMinusInfinity(ScoreValue* value) {
    if (!IsNumeric(value) || !value->IsSystemMissingValue()) return;
    if (auto* number = dynamic_cast<NumericValue*>(value)) number->SetDoubleValue(-NumericValue::GetInfinity());
}

void Range::UpdateSingleValue() { fSingleValue = (*fpMin == *fpMax); }

Range::Range(ScoreValue* min, ScoreValue* max, bool lowIncluded, bool highIncluded)
    : fHighIncluded(highIncluded),
      fLowIncluded(lowIncluded),
      fLowerLimit(-NumericValue::GetInfinity()),
      fUpperLimit(NumericValue::GetInfinity()) {
    if (min == nullptr) {
        fpMin = new NumericValue(-NumericValue::GetInfinity());
    } else {
        fpMin = min;
        if (IsNumeric(min) && min->IsSystemMissingValue()) {
            MissingToMinusInfinity(min);  // no lower bound; the limit stays minus infinity
        } else if (IsNumeric(min)) {
            fLowerLimit = min->GetDouble();
        }
    }
    if (max != nullptr && max == min) {
        fpMax = min->Clone();
    } else if (max == nullptr) {
        fpMax = new NumericValue(NumericValue::GetInfinity());
    } else {
        fpMax = max;
        if (IsNumeric(max)) fUpperLimit = max->GetDouble();
    }
    UpdateSingleValue();
}

Range::Range(double min, double max, bool lowIncluded, bool highIncluded)
    : fpMin(new NumericValue(NumericValue::IsSystemMissingValue(min) ? -NumericValue::GetInfinity() : min)),
      fpMax(new NumericValue(max)),
      fHighIncluded(highIncluded),
      fLowIncluded(lowIncluded),
      fSingleValue(min == max),
      fLowerLimit(min),
      fUpperLimit(max) {}

Range::Range(ScoreValue* value) : fHighIncluded(true), fLowIncluded(true), fSingleValue(true) {
    if (value == nullptr) {
        fpMin = new NumericValue(-NumericValue::GetInfinity());
        fpMax = new NumericValue(NumericValue::GetInfinity());
    } else {
        MissingToMinusInfinity(value);
        fpMin = value;
        fpMax = value->Clone();
    }
    fLowerLimit = fpMin->GetDouble();
    fUpperLimit = fpMax->GetDouble();
}

Range::Range(const Range& other)
    : ScoreValueRange(other),
      fpMin(other.fpMin->Clone()),
      fpMax(other.fpMax->Clone()),
      fHighIncluded(other.fHighIncluded),
      fLowIncluded(other.fLowIncluded),
      fSingleValue(other.fSingleValue),
      fLowerLimit(other.fLowerLimit),
      fUpperLimit(other.fUpperLimit) {}

Range& Range::operator=(const Range& other) {
    if (this != &other) {
        ScoreValue* min = other.fpMin->Clone();
        ScoreValue* max = other.fpMax->Clone();
        delete fpMin;
        delete fpMax;
        fpMin = min;
        fpMax = max;
        fHighIncluded = other.fHighIncluded;
        fLowIncluded = other.fLowIncluded;
        fSingleValue = other.fSingleValue;
        fLowerLimit = other.fLowerLimit;
        fUpperLimit = other.fUpperLimit;
    }
    return *this;
}

Range::~Range() {
    delete fpMin;
    delete fpMax;
}

bool Range::operator==(const ScoreValueRange& other) const {
    const ScoreValue* min = other.GetMin();
    const ScoreValue* max = other.GetMax();
    return min != nullptr && max != nullptr && *fpMin == *min && *fpMax == *max &&
           fHighIncluded == other.GetHighEnd() && fLowIncluded == other.GetLowEnd();
}

ScoreValueRange* Range::Clone() const { return new Range(*this); }

void Range::SetMin(ScoreValue* value) {
    if (value == nullptr) return;
    if (value != fpMin) delete fpMin;
    fpMin = value;
    MissingToMinusInfinity(value);
    // A bound that is not numeric leaves its limit infinite.
    fLowerLimit = IsNumeric(value) ? value->GetDouble() : -NumericValue::GetInfinity();
    UpdateSingleValue();
}

void Range::SetMax(ScoreValue* value) {
    if (value == nullptr) return;
    if (value != fpMax) delete fpMax;
    fpMax = value;
    fUpperLimit = IsNumeric(value) ? value->GetDouble() : NumericValue::GetInfinity();
    UpdateSingleValue();
}

bool Range::IsInRange(const ScoreValue* value) const {
    if (value == nullptr) return false;
    if (fSingleValue) return *value == *fpMin;
    const ScoreValue::ValueType kind = value->GetType();
    if ((kind != ScoreValue::NUMERIC && kind != ScoreValue::DATE_TIME) || value->IsSystemMissingValue()) return false;
    return WithinLimits(GetLimits(), value->GetDouble());
}

bool Range::IsInRange(double x) const { return Contains(GetLimits(), x); }

std::ostream& Range::Display(std::ostream& out) const {
    out << "  Start Range Display   \n"
        << "MinValue: ";
    WriteBound(out, fpMin);
    out << ";  MaxValue: ";
    WriteBound(out, fpMax);
    out << (fHighIncluded ? "; High End included" : "; High End not included")
        << (fLowIncluded ? "; lower End included" : "; lower End not included") << "\n End of Range Display\n\n";
    return out;
}

} // namespace AkVelmoraScore_820
