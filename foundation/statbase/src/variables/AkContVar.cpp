#include "statbase/variables/AkContVar.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/IOException.h"
#include "statbase/xml/SaveXML.h"

#include <cfloat>
#include <iostream>

namespace AkXML_820 {

using AkCommon_820::AkMV;

AkContVar::AkContVar()
    : m_role(InputRole),
      m_storage(RealStorage),
      m_min(-DBL_MAX),
      m_max(DBL_MAX),
      m_nBins(-1),
      m_mean(AkMV::kMissing),
      m_stdDev(AkMV::kMissing) {}

AkContVar::AkContVar(const std::string& name, const std::string& label, VariableRole role)
    : m_name(name),
      m_label(label),
      m_role(role),
      m_storage(RealStorage),
      m_min(-DBL_MAX),
      m_max(DBL_MAX),
      m_nBins(-1),
      m_mean(AkMV::kMissing),
      m_stdDev(AkMV::kMissing),
      m_encoder(std::make_unique<AkContEncoder>()) {}

AkContVar::AkContVar(const std::string& name, const std::string& label, double min, double max,
                     VariableRole role, bool binning, int nBins)
    : m_name(name),
      m_label(label),
      m_role(role),
      m_storage(UndefinedStorage),
      m_min(min),
      m_max(max),
      m_nBins(nBins),
      m_mean(AkMV::kMissing),
      m_stdDev(AkMV::kMissing),
      m_encoder(min < max && binning && nBins > 1
                    ? std::make_unique<AkContEncoder>(min, max, nBins)
                    : std::make_unique<AkContEncoder>()) {}

AkContVar::AkContVar(const std::string& name, const std::string& label,
                     const std::vector<double>& cutpoints, bool binning, VariableRole role)
    : m_name(name),
      m_label(label),
      m_role(role),
      m_storage(UndefinedStorage),
      m_min(-DBL_MAX),
      m_max(DBL_MAX),
      m_nBins(static_cast<int>(cutpoints.size()) + 1),
      m_mean(AkMV::kMissing),
      m_stdDev(AkMV::kMissing),
      m_cutpoints(cutpoints),
      m_encoder(!cutpoints.empty() && binning ? std::make_unique<AkContEncoder>(cutpoints)
                                              : std::make_unique<AkContEncoder>()) {}

AkContVar::AkContVar(const std::string& name, const std::string& label, double min, double max,
                     const std::vector<double>& cutpoints, bool binning, VariableRole role)
    : m_name(name),
      m_label(label),
      m_role(role),
      m_storage(UndefinedStorage),
      m_min(min),
      m_max(max),
      m_nBins(static_cast<int>(cutpoints.size()) + 1),
      m_mean(AkMV::kMissing),
      m_stdDev(AkMV::kMissing),
      m_cutpoints(cutpoints),
      m_encoder(min < max && binning && !cutpoints.empty()
                    ? std::make_unique<AkContEncoder>(cutpoints)
                    : std::make_unique<AkContEncoder>()) {}

AkContVar::AkContVar(const AkContVar& other)
    : IAkVariable(other),
      m_name(other.m_name),
      m_label(other.m_label),
      m_role(other.m_role),
      m_storage(other.m_storage),
      m_min(other.m_min),
      m_max(other.m_max),
      m_nBins(other.m_nBins),
      m_mean(other.m_mean),
      m_stdDev(other.m_stdDev),
      m_cutpoints(other.m_cutpoints),
      m_replacement(other.m_replacement),
      m_replacementSet(other.m_replacementSet),
      m_encoder(other.m_encoder ? std::make_unique<AkContEncoder>(*other.m_encoder) : nullptr),
      m_sumFreqWts(other.m_sumFreqWts),
      m_sumCompWts(other.m_sumCompWts),
      m_outliers(other.m_outliers),
      m_fieldFormat(other.m_fieldFormat ? other.m_fieldFormat->Clone() : nullptr) {}

AkContVar& AkContVar::operator=(const AkContVar& other) {
    if (this == &other) return *this;
    // The parts that can fail are made first, so that a failure leaves this as it was.
    std::unique_ptr<XMLElement> format(other.m_fieldFormat ? other.m_fieldFormat->Clone()
                                                           : nullptr);
    std::vector<double> cutpoints = other.m_cutpoints;
    std::string name = other.m_name;
    std::string label = other.m_label;
    std::string replacement = other.m_replacement;
    if (m_encoder && other.m_encoder) {
        *m_encoder = *other.m_encoder;
    } else if (other.m_encoder) {
        m_encoder = std::make_unique<AkContEncoder>(*other.m_encoder);
    } else {
        m_encoder.reset();
    }
    m_name.swap(name);
    m_label.swap(label);
    m_role = other.m_role;
    m_storage = other.m_storage;
    m_min = other.m_min;
    m_max = other.m_max;
    m_nBins = other.m_nBins;
    m_mean = other.m_mean;
    m_stdDev = other.m_stdDev;
    m_cutpoints.swap(cutpoints);
    m_replacement.swap(replacement);
    m_replacementSet = other.m_replacementSet;
    m_sumFreqWts = other.m_sumFreqWts;
    m_sumCompWts = other.m_sumCompWts;
    m_outliers = other.m_outliers;
    m_fieldFormat = std::move(format);
    return *this;
}

AkContVar::~AkContVar() = default;

int AkContVar::GetNumberOfCategories() const {
    return m_encoder ? m_encoder->GetNumberOfCategories() : m_nBins;
}

void AkContVar::SetFieldFormatElement(XMLElement* element) {
    if (element != m_fieldFormat.get()) m_fieldFormat.reset(element);
}

int AkContVar::UpdateNumberOfCategories() {
    if (m_encoder) m_nBins = m_encoder->GetNumberOfCategories();
    return m_nBins;
}

void AkContVar::SetMissingValueReplacement(const std::string& text) {
    m_replacement = text;
    m_replacementSet = true;
}

const std::string* AkContVar::GetMissingValueReplacement() const {
    return m_replacementSet ? &m_replacement : nullptr;
}

IAkVariable* AkContVar::Clone() const { return new AkContVar(*this); }

IAkVariable::VarStatus AkContVar::GetVarStatus() {
    if (m_min > m_max) return VarInvalid;
    if (m_min == m_max) return VarConstant;
    return VarOK;
}

int AkContVar::WriteObjectXML(std::ostream& out, int depth) const {
    XMLObj obj("AkContVar", depth);
    obj.StartObj(out);
    obj.WriteSubElement(out, m_name);
    obj.WriteSubElement(out, m_label);
    obj.WriteSubElement(out, static_cast<int>(m_role));
    obj.WriteSubElement(out, m_nBins);
    obj.WriteSubElement(out, m_min);
    obj.WriteSubElement(out, m_max);
    obj.WriteSubElement(out, m_mean);
    obj.WriteSubElement(out, m_stdDev);
    obj.WriteSubElement(out, static_cast<int>(m_storage));
    obj.WriteSubElement(out, m_replacementSet);
    int lines = 11;
    if (m_replacementSet) {
        obj.WriteSubElement(out, m_replacement);
        ++lines;
    }
    obj.WriteSubElement(out, m_sumFreqWts);
    obj.WriteSubElement(out, m_sumCompWts);
    const int type = m_encoder ? static_cast<int>(m_encoder->GetEncoderType()) : 0;
    obj.WriteSubElement(out, type);
    lines += 3;
    if (type != 0) lines += m_encoder->WriteObjectXML(out, depth + 1);
    obj.EndObj(out);
    return lines + 1;
}

int AkContVar::ReadObjectXML(std::ifstream& in) {
    const char* failure = "Failure reading AkContVar!\n";
    if (!ParseStartObj(in, "AkContVar")) ThrowReadFailure(failure);
    m_encoder.reset();
    int role = 0;
    int storage = 0;
    bool replacementSet = false;
    if (!ParseValue(in, m_name) || !ParseValue(in, m_label) || !ParseValue(in, role)) {
        ThrowReadFailure(failure);
    }
    m_role = static_cast<VariableRole>(role);
    if (!ParseValue(in, m_nBins) || !ParseValue(in, m_min) || !ParseValue(in, m_max) ||
        !ParseValue(in, m_mean) || !ParseValue(in, m_stdDev) || !ParseValue(in, storage)) {
        ThrowReadFailure(failure);
    }
    m_storage = static_cast<VariableStorage>(storage);
    if (!ParseValue(in, replacementSet)) ThrowReadFailure(failure);
    m_replacementSet = replacementSet;
    int lines = 11;
    if (replacementSet) {
        if (!ParseValue(in, m_replacement)) ThrowReadFailure(failure);
        ++lines;
    }
    int type = 0;
    if (!ParseValue(in, m_sumFreqWts) || !ParseValue(in, m_sumCompWts) ||
        !ParseValue(in, type)) {
        ThrowReadFailure(failure);
    }
    lines += 3;
    if (type == IAkEncoder::ContEncoderType) {
        auto encoder = std::make_unique<AkContEncoder>();
        lines += encoder->ReadObjectXML(in);
        m_encoder = std::move(encoder);
    } else if (type != IAkEncoder::NoEncoder) {
        // Like the reader's other failure reports (standard error), this one goes to a standard
        // stream, standard output, and not to the display stream: it shows whatever display
        // stream the host has set.
        std::cout << "Wrong encoder type in AkContVar!\n";
        std::cout.flush();
        throw new IOException();
    }
    if (!ParseEndObj(in)) ThrowReadFailure(failure);
    return lines + 1;
}

void AkContVar::Display() const {
    using namespace AkDisplay_820;
    DisplayS("Continuous variable: name", m_name);
    DisplayS("Label", m_label);
    AkXML_820::Display("Variable role", m_role);
    AkXML_820::Display("Variable storage", m_storage);
    DisplayI("Number of bins", m_nBins);
    DisplayDF("Min", m_min);
    DisplayDF("Max", m_max);
    DisplayDF("Mean", m_mean);
    DisplayDF("Standard deviation", m_stdDev);
    if (m_replacementSet) DisplayS("Missing value replacement", m_replacement);
    if (m_encoder) {
        m_encoder->Display();
    } else {
        DisplayText(1L, "Encoder not set");
    }
    DisplayDF("fSumFreqWts", m_sumFreqWts);
    DisplayDF("fSumCompWts", m_sumCompWts);
    DisplayS("End display for Continuous variable ", m_name);
}

} // namespace AkXML_820
