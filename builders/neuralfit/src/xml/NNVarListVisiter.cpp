/*
 * Answers questions about a variable list, by position in the list or by target number, and
 * translates variables into the names of their network units. Position lookups go through VarAt,
 * which turns a null list or a bad position into a null pointer, so the methods can report failure
 * with false. IsContVariable supplies the classification that the derived-name and encoder methods
 * build on. Results come back through reference parameters, several of which are written just when
 * there is something to say, so callers should initialise them. A target number counts outputs
 * only and is not a list position; GetVarIdxFromOutVarIdx converts between the two.
 */
#include "neuralfit/xml/NNVarListVisiter.h"

#include "neuralfit/variables/INNEncoder.h"
#include "neuralfit/variables/INNUserMissing.h"
#include "neuralfit/variables/INNVariable.h"
#include "neuralfit/variables/NNCatNumEncoder.h"
#include "neuralfit/variables/NNCatVar.h"
#include "neuralfit/variables/NNLinearEncoder.h"
#include "neuralfit/variables/NNStringEncoder.h"
#include "neuralfit/variables/NNVarList.h"
#include "neuralfit/xml/NNXMLTags.h"

namespace AkNeural_820 {

namespace {

std::string ContinuousName(const std::string& field) { return field + NNXMLTags_820::XML_VAL_CONTVARSUFFIX; }

// The index is zero-based and comes after the suffix, so index 2 ends the name in "2".
std::string CategoryName(const std::string& field, int i) {
    return field + NNXMLTags_820::XML_VAL_CATVARSUFFIX + std::to_string(i);
}

// Appends to names without clearing it. One unit means a continuous variable and takes the plain
// suffix without an index; three units give the indexes 0, 1 and 2; zero units add nothing.
void AppendUnitNames(const std::string& field, int units, std::vector<std::string>& names) {
    if (units == 1) {
        names.push_back(ContinuousName(field));
        return;
    }
    for (int i = 0; i < units; ++i) names.push_back(CategoryName(field, i));
}

} // namespace

const INNVariable* NNVarListVisiter::VarAt(int pos) const {
    if (fVarList == nullptr || pos < 0 || pos >= fVarList->Size()) return nullptr;
    return fVarList->GetVarAt(pos);
}

// Passing a null out turns this into a plain test of whether the position exists.
bool NNVarListVisiter::GetNNVariable(int pos, const INNVariable** out) const {
    const INNVariable* var = VarAt(pos);
    if (var == nullptr) return false;
    if (out != nullptr) *out = var;
    return true;
}

// Writes input just for the input and output roles. With another role the call still returns true
// and leaves the caller's value, so set input to false beforehand, as GetInputVarDerivedField
// does.
bool NNVarListVisiter::IsInputVariable(int pos, bool& input) const {
    const INNVariable* var = VarAt(pos);
    if (var == nullptr) return false;
    if (var->GetVariableRole() == INNVariable::InputRole) input = true;
    if (var->GetVariableRole() == INNVariable::OutputRole) input = false;
    return true;
}

// Classifies by category count: 1 means continuous, 2 or more categorical, and zero or less fails.
// nCat is reset even when the position is bad, but cont is untouched on failure. The binary,
// trueIndex and ordinal arguments are written just for an NNCatVar, so their initial values are
// what the caller sees otherwise.
bool NNVarListVisiter::IsContVariable(int pos, bool& cont, int& nCat, bool& binary, int& trueIndex,
                                      bool& ordinal) const {
    nCat = 0;
    const INNVariable* var = VarAt(pos);
    if (var == nullptr) return false;
    nCat = var->GetNumberOfCategories();
    if (nCat <= 0) return false;
    if (nCat == 1) {
        cont = true;
        return true;
    }
    cont = false;
    if (const auto* cat = dynamic_cast<const NNCatVar*>(var)) {
        cat->GetBinaryFlag(binary, trueIndex);
        ordinal = cat->GetOrdinalFlag();
    }
    return true;
}

// Sets the one flag that matches the storage and does not clear the other two. It returns false
// both for a bad position and for a variable with different storage.
bool NNVarListVisiter::IsDateTimeVariable(int pos, bool& date, bool& time, bool& timestamp) const {
    const INNVariable* var = VarAt(pos);
    if (var == nullptr) return false;
    switch (var->GetVariableStorage()) {
    case INNVariable::DateStorage:
        date = true;
        return true;
    case INNVariable::TimeStorage:
        time = true;
        return true;
    case INNVariable::TimestampStorage:
        timestamp = true;
        return true;
    default:
        return false;
    }
}

// The return value says whether there was a list to search; found holds the answer. On a null or
// empty list found is not written.
bool NNVarListVisiter::IsHasContVariable(bool inputs, bool& found) const {
    if (fVarList == nullptr || fVarList->Size() == 0) return false;
    found = false;
    const INNVariable::VariableRole role = inputs ? INNVariable::InputRole : INNVariable::OutputRole;
    for (int pos = 0; pos < fVarList->Size(); ++pos) {
        const INNVariable* var = VarAt(pos);
        if (var != nullptr && var->GetVariableRole() == role && var->GetNumberOfCategories() == 1) found = true;
    }
    return true;
}

// This and the output count build the name lists afresh on every call, so keep the result instead
// of calling them in a loop condition.
int NNVarListVisiter::GetInputVarCount() const { return static_cast<int>(GetInputVarName().size()); }

int NNVarListVisiter::GetOutputVarCount() const { return static_cast<int>(GetOutputVarName().size()); }

// GetVarNames fills both lists at once, and the one not asked for is dropped. A null list gives an
// empty result.
std::vector<std::string> NNVarListVisiter::GetInputVarName() const {
    std::vector<std::string> inputs, outputs;
    if (fVarList != nullptr) fVarList->GetVarNames(inputs, outputs);
    return inputs;
}

std::vector<std::string> NNVarListVisiter::GetOutputVarName() const {
    std::vector<std::string> inputs, outputs;
    if (fVarList != nullptr) fVarList->GetVarNames(inputs, outputs);
    return outputs;
}

double NNVarListVisiter::GetWeightedCount() const { return fVarList != nullptr ? fVarList->GetWeightedCount() : 0.0; }

// False also covers a variable whose name is empty; name has then been overwritten with the empty
// string.
bool NNVarListVisiter::GetVariableName(int pos, std::string& name) const {
    const INNVariable* var = VarAt(pos);
    if (var == nullptr) return false;
    name = var->GetVariableName();
    return !name.empty();
}

// Here target counts the outputs from 0, unlike the list position taken by GetVariableName.
bool NNVarListVisiter::GetOutVarName(int target, std::string& name) const {
    const std::vector<std::string> outputs = GetOutputVarName();
    if (target < 0 || target >= static_cast<int>(outputs.size())) return false;
    name = outputs[target];
    return !name.empty();
}

bool NNVarListVisiter::GetVariableLabel(int pos, std::string& label) const {
    const INNVariable* var = VarAt(pos);
    if (var == nullptr) return false;
    label = var->GetVariableLabel();
    return !label.empty();
}

// A variable without a replacement gives false and leaves value as it was; otherwise the text is
// copied.
bool NNVarListVisiter::GetVarMissReplacement(int pos, std::string& value) const {
    const INNVariable* var = VarAt(pos);
    if (var == nullptr || var->GetMissingValueReplacement() == nullptr) return false;
    value = *var->GetMissingValueReplacement();
    return true;
}

// Finds the position by comparing names, so the first variable bearing the target's name wins. pos
// is written on success only.
bool NNVarListVisiter::GetVarIdxFromOutVarIdx(int target, int& pos) const {
    std::string name;
    if (!GetOutVarName(target, name)) return false;
    const int searched = GetInputVarCount() + GetOutputVarCount();
    for (int i = 0; i < searched; ++i) {
        const INNVariable* var = VarAt(i);
        if (var != nullptr && var->GetVariableName() == name) {
            pos = i;
            return true;
        }
    }
    return false;
}

// Appends the unit names of the inputs in list order. An input A with three categories followed by
// a continuous B gives three names for A, indexed 0 to 2, and then one for B. The result is true
// once an input has been met, even if it added no names.
bool NNVarListVisiter::GetInputVarDerivedField(std::vector<std::string>& names) const {
    if (fVarList == nullptr || fVarList->Size() == 0) return false;
    const std::vector<std::string> inputs = GetInputVarName();
    std::size_t next = 0;
    bool seen = false;
    for (int pos = 0; pos < fVarList->Size(); ++pos) {
        bool input = false;
        if (!IsInputVariable(pos, input) || !input) continue;
        seen = true;
        // Each input takes its own name, whatever it appends.
        const std::string field = next < inputs.size() ? inputs[next] : std::string();
        // Advancing before the classification keeps names and variables in step: an input skipped
        // below still uses up its name.
        ++next;
        bool cont = false, binary = false, ordinal = false;
        int nCat = 0, trueIndex = -1;
        if (!IsContVariable(pos, cont, nCat, binary, trueIndex, ordinal)) continue;
        AppendUnitNames(field, cont ? 1 : nCat, names);
    }
    return seen;
}

// False means there is no list or no targets. A target index outside nTargets or units appends
// nothing and still returns true, so judge success by names and not by the result.
bool NNVarListVisiter::GetOutputVarDerivedField(int target, int nTargets, const std::vector<int>& units,
                                                std::vector<std::string>& names) const {
    if (fVarList == nullptr || fVarList->Size() == 0 || nTargets < 1) return false;
    if (target >= 0 && target < nTargets && target < static_cast<int>(units.size())) {
        std::string name;
        GetOutVarName(target, name);
        if (units[target] > 0) AppendUnitNames(name, units[target], names);
    }
    return true;
}

bool NNVarListVisiter::GetVarUserMiss(int pos, std::vector<AkXML_820::XMLElement*>& out) const {
    const INNVariable* var = VarAt(pos);
    if (var == nullptr || var->GetUserMissingInfo() == nullptr) return false;
    out = var->GetUserMissingInfo()->ExportXML();
    return true;
}

// The category count gives a first value for cont, and the encoder type then overrides it. Without
// an encoder the call still succeeds, but numeric and nEnc keep the caller's values; an encoder
// type not listed leaves cont as classified and numeric unchanged.
bool NNVarListVisiter::GetVarEncode(int pos, bool& cont, bool& numeric, int& nEnc) const {
    bool binary = false, ordinal = false;
    int nCat = 0, trueIndex = -1;
    if (!IsContVariable(pos, cont, nCat, binary, trueIndex, ordinal)) return false;
    // VarAt cannot be null here, since IsContVariable has just succeeded for the same position.
    const INNEncoder* encoder = VarAt(pos)->GetEncoder();
    if (encoder == nullptr) return true;
    nEnc = encoder->GetNumberOfCategories();
    switch (encoder->GetEncoderType()) {
    case INNEncoder::CatNumEncoderType:
        cont = false;
        numeric = true;
        break;
    case INNEncoder::StringEncoderType:
        cont = false;
        numeric = false;
        break;
    case INNEncoder::LinearEncoderType:
        cont = true;
        numeric = false;
        break;
    default:
        break;
    }
    return true;
}

// The result reports the classification and not whether labels were found. labels is written just
// when the variable has an encoder, so start it as null and test it afterwards.
bool NNVarListVisiter::GetVarEnLabels(int pos, bool& cont, const std::vector<std::string>*& labels) const {
    bool binary = false, ordinal = false;
    int nCat = 0, trueIndex = -1;
    const bool ok = IsContVariable(pos, cont, nCat, binary, trueIndex, ordinal);
    if (ok && VarAt(pos)->GetEncoder() != nullptr) labels = VarAt(pos)->GetEncoder()->GetValueLabels();
    return ok;
}

// The cast gives null both for a missing encoder and for one of another type, so a single test
// covers both.
bool NNVarListVisiter::GetContVarDecode(int pos, std::vector<double>& points) const {
    const INNVariable* var = VarAt(pos);
    const auto* linear = var != nullptr ? dynamic_cast<const NNLinearEncoder*>(var->GetEncoder()) : nullptr;
    if (linear == nullptr) return false;
    points = linear->GetLinearNormData();
    return true;
}

// The encoder's type decides which output is written: number for a numeric encoder, value for a
// string encoder. With the numeric values {10, 20}, category 1 gives 20 and category 2 gives
// false. A variable with no encoder, or one of another type, also gives false.
bool NNVarListVisiter::GetCateVarDecode(int pos, int category, double& number, std::string& value) const {
    const INNVariable* var = VarAt(pos);
    const INNEncoder* encoder = var != nullptr ? var->GetEncoder() : nullptr;
    if (const auto* numeric = dynamic_cast<const NNCatNumEncoder*>(encoder)) {
        const std::vector<double>& values = numeric->GetCateValues();
        if (category < 0 || category >= static_cast<int>(values.size())) return false;
        number = values[category];
        return true;
    }
    if (const auto* text = dynamic_cast<const NNStringEncoder*>(encoder)) {
        std::vector<std::string> values;
        text->GetCateValues(values);
        if (category < 0 || category >= static_cast<int>(values.size())) return false;
        value = values[category];
        return true;
    }
    return false;
}

} // namespace AkNeural_820
