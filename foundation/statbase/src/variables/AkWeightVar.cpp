#include "statbase/variables/AkWeightVar.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/xml/SaveXML.h"

namespace AkXML_820 {

AkWeightVar::AkWeightVar(const std::string& name, const std::string& label,
                         WRoundingOption option)
    : m_name(name), m_label(label), m_encoder(std::make_unique<AkRoundEncoder>(option)) {}

AkWeightVar::AkWeightVar(const AkWeightVar& other)
    : IAkVariable(other),
      m_name(other.m_name),
      m_label(other.m_label),
      m_storage(other.m_storage),
      m_encoder(other.m_encoder ? std::make_unique<AkRoundEncoder>(*other.m_encoder) : nullptr),
      m_fieldFormat(other.m_fieldFormat ? other.m_fieldFormat->Clone() : nullptr) {}

AkWeightVar& AkWeightVar::operator=(const AkWeightVar& other) {
    if (this != &other) {
        AkWeightVar copy(other);
        m_name.swap(copy.m_name);
        m_label.swap(copy.m_label);
        m_storage = copy.m_storage;
        m_encoder.swap(copy.m_encoder);
        m_fieldFormat.swap(copy.m_fieldFormat);
    }
    return *this;
}

AkWeightVar::~AkWeightVar() = default;

void AkWeightVar::SetFieldFormatElement(XMLElement* element) {
    if (element != m_fieldFormat.get()) m_fieldFormat.reset(element);
}

IAkVariable* AkWeightVar::Clone() const { return new AkWeightVar(*this); }

int AkWeightVar::WriteObjectXML(std::ostream& out, int depth) const {
    XMLObj obj("AkWeightVar", depth);
    obj.StartObj(out);
    obj.WriteSubElement(out, m_name);
    obj.WriteSubElement(out, m_label);
    obj.WriteSubElement(out, static_cast<int>(m_storage));
    // The encoder object is always written; a variable without one writes a default one.
    int lines = m_encoder ? m_encoder->WriteObjectXML(out, depth + 1)
                          : AkRoundEncoder().WriteObjectXML(out, depth + 1);
    obj.EndObj(out);
    return lines + 5;
}

int AkWeightVar::ReadObjectXML(std::ifstream& in) {
    const char* failure = "Failure reading AkWeightVar!\n";
    if (!ParseStartObj(in, "AkWeightVar")) ThrowReadFailure(failure);
    int storage = 0;
    if (!ParseValue(in, m_name) || !ParseValue(in, m_label) || !ParseValue(in, storage)) {
        ThrowReadFailure(failure);
    }
    m_storage = static_cast<VariableStorage>(storage);
    if (!m_encoder) m_encoder = std::make_unique<AkRoundEncoder>();
    const int lines = m_encoder->ReadObjectXML(in);
    if (!ParseEndObj(in)) ThrowReadFailure(failure);
    return lines + 5;
}

void AkWeightVar::Display() const {
    using namespace AkDisplay_820;
    DisplayS("Frequency weight variable: name", m_name);
    DisplayS("Label", m_label);
    AkXML_820::Display("Variable storage", m_storage);
    DisplayText(1L, "");
    if (m_encoder) m_encoder->Display();
}

} // namespace AkXML_820
