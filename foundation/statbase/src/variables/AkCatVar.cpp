#include "statbase/variables/AkCatVar.h"

#include "statbase/variables/AkCatNumEncoder.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/variables/AkStringEncoder.h"
#include "statbase/xml/SaveXML.h"

namespace AkXML_820 {

namespace {

std::unique_ptr<IAkEncoder> NewEncoder(IAkVariable::MeasureLevel level, int nCategories) {
    if (level == IAkVariable::NumericCategoricalLevel) {
        return std::make_unique<AkCatNumEncoder>(nCategories);
    }
    return std::make_unique<AkStringEncoder>(nCategories);
}

} // namespace

AkCatVar::AkCatVar(const std::string& name, const std::string& label, int nCategories,
                   MeasureLevel level, VariableRole role, bool ordinal)
    : m_name(name),
      m_label(label),
      m_ordinal(ordinal),
      m_role(role),
      m_nCategories(nCategories),
      m_level(level),
      m_encoder(NewEncoder(level, nCategories)) {}

AkCatVar::AkCatVar(const std::string& name, const std::string& label,
                   const std::vector<double>& categoryWeights, int nCategories,
                   MeasureLevel level, VariableRole role, bool ordinal)
    : AkCatVar(name, label, nCategories, level, role, ordinal) {
    m_categoryWeights = categoryWeights;
}

AkCatVar::AkCatVar(const AkCatVar& other)
    : IAkVariable(other),
      m_name(other.m_name),
      m_label(other.m_label),
      m_ordinal(other.m_ordinal),
      m_binaryFlag(other.m_binaryFlag),
      m_trueIndex(other.m_trueIndex),
      m_role(other.m_role),
      m_storage(other.m_storage),
      m_nCategories(other.m_nCategories),
      m_level(other.m_level),
      m_replacement(other.m_replacement),
      m_replacementSet(other.m_replacementSet),
      m_encoder(other.m_encoder ? other.m_encoder->Clone() : nullptr),
      m_fieldFormat(other.m_fieldFormat ? other.m_fieldFormat->Clone() : nullptr),
      m_categoryWeights(other.m_categoryWeights),
      m_flagVariable(other.m_flagVariable) {}

AkCatVar& AkCatVar::operator=(const AkCatVar& other) {
    if (this != &other) {
        AkCatVar copy(other);
        m_name.swap(copy.m_name);
        m_label.swap(copy.m_label);
        m_ordinal = copy.m_ordinal;
        m_binaryFlag = copy.m_binaryFlag;
        m_trueIndex = copy.m_trueIndex;
        m_role = copy.m_role;
        m_storage = copy.m_storage;
        m_nCategories = copy.m_nCategories;
        m_level = copy.m_level;
        m_replacement.swap(copy.m_replacement);
        m_replacementSet = copy.m_replacementSet;
        m_encoder.swap(copy.m_encoder);
        m_fieldFormat.swap(copy.m_fieldFormat);
        m_categoryWeights.swap(copy.m_categoryWeights);
        m_flagVariable = copy.m_flagVariable;
    }
    return *this;
}

AkCatVar::~AkCatVar() = default;

void AkCatVar::SetFieldFormatElement(XMLElement* element) {
    if (element != m_fieldFormat.get()) m_fieldFormat.reset(element);
}

int AkCatVar::UpdateNumberOfCategories() {
    if (m_encoder) {
        const int n = m_encoder->GetNumberOfCategories();
        if (n > m_nCategories) m_nCategories = n;
    }
    return m_nCategories;
}

void AkCatVar::SetMissingValueReplacement(const std::string& text) {
    m_replacement = text;
    m_replacementSet = true;
}

const std::string* AkCatVar::GetMissingValueReplacement() const {
    return m_replacementSet ? &m_replacement : nullptr;
}

IAkVariable* AkCatVar::Clone() const { return new AkCatVar(*this); }

IAkVariable::VarStatus AkCatVar::GetVarStatus() {
    const int n = UpdateNumberOfCategories();
    if (n == 1) return VarConstant;
    if (n < 1) return VarInvalid;
    return VarOK;
}

bool AkCatVar::SetFlagVariable(bool flag) {
    if (m_level != NumericCategoricalLevel && m_level != StringCategoricalLevel) return false;
    m_flagVariable = flag;
    return true;
}

void AkCatVar::SetBinaryFlag(bool flag, int trueIndex) {
    m_binaryFlag = flag;
    if (!flag) return;
    if (trueIndex == 0 || trueIndex == 1) {
        m_trueIndex = trueIndex;
    } else {
        m_binaryFlag = false;
    }
}

void AkCatVar::ChangeEncoder(IAkEncoder* encoder) {
    if (encoder == nullptr || encoder == m_encoder.get()) return;
    m_encoder.reset(encoder);
    m_nCategories = m_encoder->GetNumberOfCategories();
}

bool AkCatVar::GetSumFreqWts(std::vector<double>& out) const {
    if (m_categoryWeights.empty()) return false;
    out = m_categoryWeights;
    return true;
}

int AkCatVar::WriteObjectXML(std::ostream& out, int depth) const {
    XMLObj obj("AkCatVar", depth);
    obj.StartObj(out);
    obj.WriteSubElement(out, m_name);
    obj.WriteSubElement(out, m_label);
    obj.WriteSubElement(out, static_cast<int>(m_role));
    obj.WriteSubElement(out, static_cast<int>(m_storage));
    obj.WriteSubElement(out, m_nCategories);
    obj.WriteSubElement(out, static_cast<int>(m_level));
    obj.WriteSubElement(out, m_ordinal);
    obj.WriteSubElement(out, m_binaryFlag);
    obj.WriteSubElement(out, m_trueIndex);
    obj.WriteSubElement(out, m_replacementSet);
    int lines = 11;
    if (m_replacementSet) {
        obj.WriteSubElement(out, m_replacement);
        ++lines;
    }
    const int type = m_encoder ? static_cast<int>(m_encoder->GetEncoderType()) : 0;
    obj.WriteSubElement(out, type);
    ++lines;
    if (type != 0) lines += m_encoder->WriteObjectXML(out, depth + 1);
    obj.EndObj(out);
    return lines + 1;
}

int AkCatVar::ReadObjectXML(std::ifstream& in) {
    const char* failure = "Failure reading AkCatVar!\n";
    if (!ParseStartObj(in, "AkCatVar")) ThrowReadFailure(failure);
    int role = 0;
    int storage = 0;
    int level = 0;
    if (!ParseValue(in, m_name) || !ParseValue(in, m_label) || !ParseValue(in, role) ||
        !ParseValue(in, storage) || !ParseValue(in, m_nCategories) || !ParseValue(in, level)) {
        ThrowReadFailure(failure);
    }
    m_role = static_cast<VariableRole>(role);
    m_storage = static_cast<VariableStorage>(storage);
    // A categorical variable is numeric or textual; any other level would make it look like
    // another kind of variable to the list that holds it.
    if (level != NumericCategoricalLevel && level != StringCategoricalLevel) {
        ThrowReadFailure(failure);
    }
    m_level = static_cast<MeasureLevel>(level);
    bool replacementSet = false;
    if (!ParseValue(in, m_ordinal) || !ParseValue(in, m_binaryFlag) ||
        !ParseValue(in, m_trueIndex) || !ParseValue(in, replacementSet)) {
        ThrowReadFailure(failure);
    }
    m_replacementSet = replacementSet;
    int lines = 11;
    if (replacementSet) {
        if (!ParseValue(in, m_replacement)) ThrowReadFailure(failure);
        ++lines;
    }
    int type = 0;
    if (!ParseValue(in, type)) ThrowReadFailure(failure);
    ++lines;
    std::unique_ptr<IAkEncoder> encoder;
    if (type == IAkEncoder::StringEncoderType) {
        encoder = std::make_unique<AkStringEncoder>(2);
    } else if (type == IAkEncoder::CatNumEncoderType) {
        encoder = std::make_unique<AkCatNumEncoder>(2);
    } else {
        ThrowReadFailure(failure);
    }
    lines += encoder->ReadObjectXML(in);
    m_encoder = std::move(encoder);
    if (!ParseEndObj(in)) ThrowReadFailure(failure);
    return lines + 1;
}

void AkCatVar::Display() const {
    using namespace AkDisplay_820;
    DisplayS("Categorical variable: name", m_name);
    DisplayS("Label", m_label);
    AkXML_820::Display("Variable role", m_role);
    AkXML_820::Display("Variable storage", m_storage);
    AkXML_820::Display("Measurement Level", m_level);
    DisplayI("Number of categories", m_nCategories);
    DisplayB("Ordinal variable indicator", m_ordinal);
    DisplayB("Binary Flag variable indicator", m_binaryFlag);
    DisplayB("Index of Binary Flag's true value", m_trueIndex == 1);
    if (m_replacementSet) DisplayS("Missing value replacement", m_replacement);
}

} // namespace AkXML_820
