#include "neuralfit/variables/NNVarList.h"

#include "neuralfit/common/NNBinaryIO.h"
#include "neuralfit/variables/NNCatNumEncoder.h"
#include "neuralfit/variables/NNCatVar.h"
#include "neuralfit/variables/NNContVar.h"
#include "neuralfit/variables/NNNumericUserMissing.h"
#include "neuralfit/variables/NNStringEncoder.h"
#include "neuralfit/variables/NNStringUserMissing.h"
#include "statbase/xml/SaveXML.h"

namespace AkNeural_820 {

using namespace NNBinaryIO;

namespace {

const char* const kTag = "VARL";
const char* const kClassName = "NNVarList";
constexpr int kTagBytes = 4;
// The smallest stored field: its measure level and a categorical record with empty texts.
constexpr int kMinFieldBytes = kIntBytes + 32;

// A placeholder of the stored kind that reads its own record.
INNVariable* Placeholder(int level) {
    if (level == INNVariable::ContinuousLevel) {
        return new NNContVar("", "", 0.0, 0.0, 0.0, 0.0, INNVariable::UndefinedRole, INNVariable::UndefinedStorage, 0.0);
    }
    return new NNCatVar("", "", 0, static_cast<INNVariable::MeasureLevel>(level), INNVariable::UndefinedRole,
                        INNVariable::UndefinedStorage);
}

} // namespace

NNVarList::NNVarList() : fNumContVar(0), fNumCatVar(0), fWeightedCount(0.0) {}

NNVarList::NNVarList(const NNVarList& other) : fNumContVar(0), fNumCatVar(0), fWeightedCount(0.0) { CopyFrom(other); }

NNVarList& NNVarList::operator=(const NNVarList& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

NNVarList::~NNVarList() {}

void NNVarList::CopyFrom(const NNVarList& other) {
    std::vector<std::unique_ptr<INNVariable>> fields;
    fields.reserve(other.fvVariables.size());
    for (const auto& v : other.fvVariables) fields.emplace_back(v->Clone());
    fvVariables.swap(fields);
    fNumContVar = other.fNumContVar;
    fNumCatVar = other.fNumCatVar;
    fWeightedCount = other.fWeightedCount;
    fpFieldFormats.reset(other.fpFieldFormats ? other.fpFieldFormats->Clone() : nullptr);
}

int NNVarList::Append(INNVariable* variable) {
    std::unique_ptr<INNVariable> owned(variable);
    const std::string name = variable->GetVariableName();
    if (name.empty() || FindVariable(name) >= 0) return -1;
    const bool continuous = variable->GetMeasureLevel() == INNVariable::ContinuousLevel;
    fvVariables.push_back(std::move(owned));
    if (continuous) {
        ++fNumContVar;
    } else {
        ++fNumCatVar;
    }
    return Size() - 1;
}

int NNVarList::AddContVar(const std::string& name, const std::string& label, double min, double max, double mean,
                          double variance, VariableRole role, VariableStorage storage, double correction) {
    if (variance < 0.0) return -1;
    return Append(new NNContVar(name, label, min, max, mean, variance, role, storage, correction));
}

int NNVarList::AddCatVar(const std::string& name, const std::string& label, int numberOfCategories,
                         MeasureLevel level, VariableRole role, VariableStorage storage) {
    return Append(new NNCatVar(name, label, numberOfCategories, level, role, storage));
}

int NNVarList::AddCatVar(const std::string& name, const std::string& label, const std::vector<double>& values,
                         VariableRole role, VariableStorage storage) {
    NNCatVar* field = new NNCatVar(name, label, static_cast<int>(values.size()), INNVariable::NumericCategoricalLevel,
                                   role, storage);
    NNCatNumEncoder* encoder = static_cast<NNCatNumEncoder*>(field->GetEncoder());
    for (double v : values) encoder->Encode(v);
    return Append(field);
}

int NNVarList::AddCatVar(const std::string& name, const std::string& label, const std::vector<std::string>& values,
                         VariableRole role, VariableStorage storage) {
    NNCatVar* field = new NNCatVar(name, label, static_cast<int>(values.size()), INNVariable::StringCategoricalLevel,
                                   role, storage);
    NNStringEncoder* encoder = static_cast<NNStringEncoder*>(field->GetEncoder());
    for (const std::string& v : values) encoder->Encode(v);
    return Append(field);
}

int NNVarList::AddCatVar(const std::string& name, const std::string& label, const std::vector<double>& values,
                         const std::vector<std::string>& labels, VariableRole role, VariableStorage storage) {
    const int index = AddCatVar(name, label, values, role, storage);
    if (index >= 0) fvVariables[static_cast<std::size_t>(index)]->GetEncoder()->SetValueLabels(labels);
    return index;
}

int NNVarList::AddCatVar(const std::string& name, const std::string& label, const std::vector<std::string>& values,
                         const std::vector<std::string>& labels, VariableRole role, VariableStorage storage) {
    const int index = AddCatVar(name, label, values, role, storage);
    if (index >= 0) fvVariables[static_cast<std::size_t>(index)]->GetEncoder()->SetValueLabels(labels);
    return index;
}

int NNVarList::FindVariable(const std::string& name) const {
    for (std::size_t i = 0; i < fvVariables.size(); ++i) {
        if (fvVariables[i]->GetVariableName() == name) return static_cast<int>(i);
    }
    return -1;
}

bool NNVarList::AddDiscreteUserMissing(int index, const std::string& value, const std::string& label) {
    INNVariable* field = GetVarAt(index);
    if (field == nullptr || field->GetMeasureLevel() != INNVariable::StringCategoricalLevel) return false;
    NNStringUserMissing* existing = dynamic_cast<NNStringUserMissing*>(field->GetUserMissingInfo());
    if (existing != nullptr) {
        existing->AddValue(value, label);
        return true;
    }
    std::unique_ptr<NNStringUserMissing> definition(new NNStringUserMissing());
    definition->AddValue(value, label);
    if (!field->SetUserMissingInfo(definition.get())) return false;
    definition.release();
    return true;
}

bool NNVarList::AddDiscreteUserMissing(int index, double value, const std::string& label) {
    INNVariable* field = GetVarAt(index);
    if (field == nullptr || field->GetMeasureLevel() == INNVariable::StringCategoricalLevel) return false;
    NNNumericUserMissing* existing = dynamic_cast<NNNumericUserMissing*>(field->GetUserMissingInfo());
    if (existing != nullptr) {
        existing->AddValue(value, label);
        return true;
    }
    std::unique_ptr<NNNumericUserMissing> definition(new NNNumericUserMissing());
    definition->AddValue(value, label);
    if (!field->SetUserMissingInfo(definition.get())) return false;
    definition.release();
    return true;
}

bool NNVarList::SetMissingInterval(int index, double low, double high) {
    INNVariable* field = GetVarAt(index);
    if (field == nullptr || field->GetMeasureLevel() == INNVariable::StringCategoricalLevel) return false;
    NNNumericUserMissing* existing = dynamic_cast<NNNumericUserMissing*>(field->GetUserMissingInfo());
    if (existing != nullptr) {
        existing->SetInterval(NNNumericInterval(low, high));
        return true;
    }
    std::unique_ptr<NNNumericUserMissing> definition(new NNNumericUserMissing());
    definition->SetInterval(NNNumericInterval(low, high));
    if (!field->SetUserMissingInfo(definition.get())) return false;
    definition.release();
    return true;
}

bool NNVarList::SetMissingValueReplacement(int index, const std::string& text) {
    INNVariable* field = GetVarAt(index);
    if (field == nullptr) return false;
    field->SetMissingValueReplacement(text);
    return true;
}

bool NNVarList::RemoveVar(int index) {
    if (index < 0 || index >= Size()) return false;
    const bool continuous = fvVariables[static_cast<std::size_t>(index)]->GetMeasureLevel() == INNVariable::ContinuousLevel;
    fvVariables.erase(fvVariables.begin() + index);
    if (continuous) {
        --fNumContVar;
    } else {
        --fNumCatVar;
    }
    return true;
}

bool NNVarList::RemoveVar(const std::string& name) {
    const int index = FindVariable(name);
    return index >= 0 && RemoveVar(index);
}

const INNVariable* NNVarList::GetVarAt(int index) const {
    if (index < 0 || index >= Size()) return nullptr;
    return fvVariables[static_cast<std::size_t>(index)].get();
}

INNVariable* NNVarList::GetVarAt(int index) {
    if (index < 0 || index >= Size()) return nullptr;
    return fvVariables[static_cast<std::size_t>(index)].get();
}

const INNEncoder* NNVarList::GetEncoderAt(int index) const {
    const INNVariable* field = GetVarAt(index);
    return field != nullptr ? field->GetEncoder() : nullptr;
}

INNEncoder* NNVarList::GetEncoderAt(int index) {
    INNVariable* field = GetVarAt(index);
    return field != nullptr ? field->GetEncoder() : nullptr;
}

NNVarList::VariableRole NNVarList::GetVariableRole(int index) const {
    const INNVariable* field = GetVarAt(index);
    return field != nullptr ? field->GetVariableRole() : INNVariable::UndefinedRole;
}

bool NNVarList::SetVariableRole(int index, VariableRole role) {
    INNVariable* field = GetVarAt(index);
    if (field == nullptr) return false;
    field->SetVariableRole(role);
    return true;
}

void NNVarList::GetVarNames(std::vector<std::string>& inputs, std::vector<std::string>& outputs) const {
    inputs.clear();
    outputs.clear();
    for (const auto& v : fvVariables) {
        if (v->GetVariableRole() == INNVariable::InputRole) inputs.push_back(v->GetVariableName());
        if (v->GetVariableRole() == INNVariable::OutputRole) outputs.push_back(v->GetVariableName());
    }
}

int NNVarList::GetNumInputs() const {
    int units = 0;
    for (const auto& v : fvVariables) {
        if (v->GetVariableRole() == INNVariable::InputRole) units += v->GetNumberOfCategories();
    }
    return units;
}

int NNVarList::GetNumInputVars() const {
    int n = 0;
    for (const auto& v : fvVariables) {
        if (v->GetVariableRole() == INNVariable::InputRole) ++n;
    }
    return n;
}

std::vector<int> NNVarList::GetNInputCats() const {
    std::vector<int> cats;
    for (const auto& v : fvVariables) {
        if (v->GetVariableRole() == INNVariable::InputRole) cats.push_back(v->GetNumberOfCategories());
    }
    return cats;
}

std::vector<int> NNVarList::GetNOutputCats() const {
    std::vector<int> cats;
    for (const auto& v : fvVariables) {
        if (v->GetVariableRole() == INNVariable::OutputRole) cats.push_back(v->GetNumberOfCategories());
    }
    return cats;
}

bool NNVarList::IsValidList(std::vector<int>& constant, std::vector<int>& invalid) const {
    constant.clear();
    invalid.clear();
    int inputs = 0;
    int outputs = 0;
    for (std::size_t i = 0; i < fvVariables.size(); ++i) {
        const VariableRole role = fvVariables[i]->GetVariableRole();
        if (role != INNVariable::InputRole && role != INNVariable::OutputRole) continue;
        // The status may raise a category count to the encoder's; the list is otherwise
        // left as it is.
        const int status = fvVariables[i]->GetVarStatus();
        if (status == INNVariable::VarConstant) constant.push_back(static_cast<int>(i));
        if (status == INNVariable::VarInvalid) invalid.push_back(static_cast<int>(i));
        if (role == INNVariable::InputRole) {
            ++inputs;
        } else {
            ++outputs;
        }
    }
    return constant.empty() && invalid.empty() && inputs > 0 && outputs > 0;
}

int NNVarList::SetupContEncoders(AkNNCommon_820::Standardization inputs, AkNNCommon_820::Standardization outputs) {
    int seen = 0;
    int rebuilt = 0;
    for (std::size_t i = 0; i < fvVariables.size() && seen < fNumContVar; ++i) {
        if (fvVariables[i]->GetMeasureLevel() != INNVariable::ContinuousLevel) continue;
        ++seen;
        NNContVar* field = static_cast<NNContVar*>(fvVariables[i].get());
        if (field->GetVariableRole() == INNVariable::InputRole) {
            if (field->SetupEncoder(inputs)) ++rebuilt;
        } else if (field->GetVariableRole() == INNVariable::OutputRole) {
            if (field->SetupEncoder(outputs)) ++rebuilt;
        }
    }
    return rebuilt;
}

int NNVarList::UpdateNumbersOfCategories() {
    int sum = 0;
    for (auto& v : fvVariables) sum += v->UpdateNumberOfCategories();
    return sum;
}

int NNVarList::GetInpContMinMax(std::vector<double>& mins, std::vector<double>& maxs) const {
    mins.clear();
    maxs.clear();
    for (const auto& v : fvVariables) {
        if (v->GetMeasureLevel() != INNVariable::ContinuousLevel || v->GetVariableRole() != INNVariable::InputRole) continue;
        const NNContVar* field = static_cast<const NNContVar*>(v.get());
        const NNLinearEncoder* encoder = static_cast<const NNLinearEncoder*>(field->GetEncoder());
        mins.push_back(encoder != nullptr ? encoder->Normalize(field->GetMin()) : field->GetMin());
        maxs.push_back(encoder != nullptr ? encoder->Normalize(field->GetMax()) : field->GetMax());
    }
    return static_cast<int>(mins.size());
}

void NNVarList::SetWeightedCount(double count) {
    if (count > 0.0) fWeightedCount = count;
}

bool NNVarList::CountsAgree(const std::vector<std::unique_ptr<INNVariable>>& fields, int numCont, int numCat) {
    int cont = 0;
    for (const auto& v : fields) {
        if (v->GetMeasureLevel() == INNVariable::ContinuousLevel) ++cont;
    }
    return numCont == cont && numCat == static_cast<int>(fields.size()) - cont;
}

void NNVarList::TakeFields(std::vector<std::unique_ptr<INNVariable>>& fields, int numCont, int numCat) {
    fvVariables.swap(fields);
    fNumContVar = numCont;
    fNumCatVar = numCat;
}

int NNVarList::WriteObject(std::fstream& out) const {
    int bytes = WriteTag(out, kTag);
    bytes += WriteInt(out, Size());
    for (const auto& v : fvVariables) {
        bytes += WriteInt(out, v->GetMeasureLevel());
        bytes += v->WriteObject(out);
    }
    bytes += WriteInt(out, fNumContVar);
    bytes += WriteInt(out, fNumCatVar);
    return bytes;
}

int NNVarList::ReadObject(std::fstream& in) {
    if (!ReadTag(in, kTag)) ThrowReadError(kClassName);
    int n = 0;
    if (!ReadCount(in, n, kMinFieldBytes)) ThrowReadError(kClassName);
    int bytes = kTagBytes + kIntBytes;
    // The fields are read aside: the list takes them only once the counts behind them agree.
    std::vector<std::unique_ptr<INNVariable>> fields;
    fields.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        fields.emplace_back(Placeholder(ReadInt(in)));
        bytes += kIntBytes + fields.back()->ReadObject(in);
    }
    const int numCont = ReadInt(in);
    const int numCat = ReadInt(in);
    if (!CountsAgree(fields, numCont, numCat)) ThrowReadError(kClassName);
    TakeFields(fields, numCont, numCat);
    return bytes + 2 * kIntBytes;
}

int NNVarList::WriteObjectXML(std::ostream& out, int depth) const {
    const AkXML_820::XMLObj obj(kClassName, depth);
    obj.StartObj(out);
    obj.WriteSubElement(out, Size());
    int lines = 2;
    for (const auto& v : fvVariables) {
        obj.WriteSubElement(out, static_cast<int>(v->GetMeasureLevel()));
        lines += 1 + v->WriteObjectXML(out, depth + 1);
    }
    obj.WriteSubElement(out, fNumContVar);
    obj.WriteSubElement(out, fNumCatVar);
    obj.EndObj(out);
    return lines + 3;
}

int NNVarList::ReadObjectXML(std::ifstream& in) {
    int n = 0;
    if (!AkXML_820::ParseStartObj(in, kClassName) || !AkXML_820::ParseCount(in, n)) ThrowXMLReadFailure(kClassName);
    int lines = 2;
    std::vector<std::unique_ptr<INNVariable>> fields;
    fields.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        int level = 0;
        if (!AkXML_820::ParseValue(in, level)) ThrowXMLReadFailure(kClassName);
        fields.emplace_back(Placeholder(level));
        lines += 1 + fields.back()->ReadObjectXML(in);
    }
    int numCont = 0;
    int numCat = 0;
    if (!AkXML_820::ParseValue(in, numCont) || !AkXML_820::ParseValue(in, numCat) ||
        !CountsAgree(fields, numCont, numCat) || !AkXML_820::ParseEndObj(in)) {
        ThrowXMLReadFailure(kClassName);
    }
    TakeFields(fields, numCont, numCat);
    return lines + 3;
}

std::ostream& NNVarList::Display(std::ostream& out) const {
    out << "\nBegin display of NNVarList object.\n";
    out << "Total variables: " << Size() << '\n';
    out << "fNumContVar = " << fNumContVar << '\n';
    out << "fNumCatVar  = " << fNumCatVar << '\n';
    for (std::size_t i = 0; i < fvVariables.size(); ++i) {
        out << "Variable " << i << '\n';
        fvVariables[i]->Display(out);
    }
    out << "End of display for NNVarList object.\n";
    return out;
}

} // namespace AkNeural_820
