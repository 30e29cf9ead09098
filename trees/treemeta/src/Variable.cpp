#include "treemeta/Variable.h"

namespace mdt_800 {

Variable::Variable(const std::string& name) : fName(name) {}

Variable::Variable(const char* name) : fName(name != nullptr ? name : "") {}

Variable::Variable(const Variable& other)
    : fName(other.fName), fLabel(other.fLabel), fLevel(other.fLevel), fStorage(other.fStorage),
      fIsDate(other.fIsDate), fIsFlag(other.fIsFlag), fIsStandardDate(other.fIsStandardDate),
      fIsStandardTime(other.fIsStandardTime), fIsStandardTimeStamp(other.fIsStandardTimeStamp),
      fIsInteger(other.fIsInteger), fFlagTrueValueIndex(other.fFlagTrueValueIndex),
      fValueLabels(other.fValueLabels),
      fpEncoder(other.fpEncoder != nullptr ? other.fpEncoder->Clone() : nullptr) {}

Variable& Variable::operator=(const Variable& other) {
    if (this != &other) {
        Variable copy(other);
        fName.swap(copy.fName);
        fLabel.swap(copy.fLabel);
        fLevel = copy.fLevel;
        fStorage = copy.fStorage;
        fIsDate = copy.fIsDate;
        fIsFlag = copy.fIsFlag;
        fIsStandardDate = copy.fIsStandardDate;
        fIsStandardTime = copy.fIsStandardTime;
        fIsStandardTimeStamp = copy.fIsStandardTimeStamp;
        fIsInteger = copy.fIsInteger;
        fFlagTrueValueIndex = copy.fFlagTrueValueIndex;
        fValueLabels.swap(copy.fValueLabels);
        fpEncoder.swap(copy.fpEncoder);
    }
    return *this;
}

Variable::~Variable() = default;

void Variable::AddValue(const Value& value) { fValueLabels[value.GetValue()] = value.GetLabel(); }

std::string Variable::GetValueLabel(const Variant& value) const {
    if (value.GetType() == Variant::kNone) return std::string();
    auto found = fValueLabels.find(value);
    return found != fValueLabels.end() ? found->second : std::string();
}

std::vector<Value> Variable::ListValues() const {
    std::vector<Value> values;
    values.reserve(fValueLabels.size());
    for (const auto& entry : fValueLabels) {
        values.emplace_back(entry.first);
        values.back().SetLabel(entry.second);
    }
    return values;
}

void Variable::SetEncoding(const Encoder* encoder) {
    fpEncoder.reset(encoder != nullptr ? encoder->Clone() : nullptr);
}

std::unique_ptr<Encoder> Variable::GetEncoding() {
    return std::unique_ptr<Encoder>(fpEncoder != nullptr ? fpEncoder->Clone() : nullptr);
}

} // namespace mdt_800
