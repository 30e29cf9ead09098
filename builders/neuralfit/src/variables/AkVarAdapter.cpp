#include "neuralfit/variables/AkVarAdapter.h"

#include "statbase/variables/IAkEncoder.h"

namespace AkNeural_820 {

AkVarAdapter::AkVarAdapter(const AkXML_820::IAkVariable& variable)
    : fVariable(variable), fBinaryFlag(false), fTrueIndex(-1), fOrdinalFlag(false) {}

bool AkVarAdapter::GetMissisngInterval(double& low, double& high) const {
    const AkXML_820::IAkEncoder* encoder = fVariable.GetEncoder();
    return encoder != nullptr && encoder->GetMissingInterval(low, high);
}

const std::vector<std::string>* AkVarAdapter::GetMissValueLabels() const {
    const AkXML_820::IAkEncoder* encoder = fVariable.GetEncoder();
    return encoder != nullptr ? encoder->GetMissValueLabels() : nullptr;
}

AkContinVarAdapter::AkContinVarAdapter(const AkXML_820::AkContVar& variable)
    : AkVarAdapter(variable), fContVar(variable) {}

std::pair<double, double> AkContinVarAdapter::GetMinMax() const { return {fContVar.GetMin(), fContVar.GetMax()}; }

double AkContinVarAdapter::GetMean() const { return fContVar.GetMean(); }

double AkContinVarAdapter::GetVariance() const { return fContVar.GetStdDev() * fContVar.GetStdDev(); }

int AkContinVarAdapter::GetCutPoints(std::vector<double>& out) const {
    out = fContVar.GetCutpoints();
    return static_cast<int>(out.size());
}

bool AkContinVarAdapter::GetIsBinning() const { return GetNumOfBins() >= 1; }

int AkContinVarAdapter::GetNumOfBins() const {
    const AkXML_820::IAkEncoder* encoder = fContVar.GetEncoder();
    return encoder != nullptr ? encoder->GetNumberOfCategories() : 0;
}

const std::vector<double>* AkContinVarAdapter::GetMissingValue() const {
    const AkXML_820::IAkEncoder* encoder = fContVar.GetEncoder();
    return encoder != nullptr ? encoder->GetDiscreteMissValues() : nullptr;
}

AkCateVarAdapter::AkCateVarAdapter(const AkXML_820::AkCatVar& variable) : AkVarAdapter(variable), fCatVar(variable) {}

bool AkCateVarAdapter::DoesCatValueExist() const {
    const AkXML_820::IAkEncoder* encoder = fCatVar.GetEncoder();
    return encoder != nullptr && encoder->GetNumberOfCategories() >= 1;
}

int AkCateVarAdapter::GetCatLabels(std::vector<std::string>& out) const {
    const AkXML_820::IAkEncoder* encoder = fCatVar.GetEncoder();
    const std::vector<std::string>* labels = encoder != nullptr ? encoder->GetValueLabels() : nullptr;
    if (labels == nullptr) {
        out.clear();
    } else {
        out = *labels;
    }
    return static_cast<int>(out.size());
}

const std::vector<double>* AkCateNumVarAdapter::GetMissingValue() const {
    const AkXML_820::IAkEncoder* encoder = fCatVar.GetEncoder();
    return encoder != nullptr ? encoder->GetDiscreteMissValues() : nullptr;
}

int AkCateNumVarAdapter::GetCatNumValues(std::vector<double>* out) const {
    const int n = fCatVar.GetNumberOfCategories();
    const AkXML_820::IAkEncoder* encoder = fCatVar.GetEncoder();
    if (out != nullptr && encoder != nullptr) {
        for (int i = 0; i < n; ++i) out->push_back(encoder->DecodeNum(i));
    }
    return n;
}

const std::vector<std::string>* AkCateStringVarAdapter::GetMissingValue() const {
    const AkXML_820::IAkEncoder* encoder = fCatVar.GetEncoder();
    return encoder != nullptr ? encoder->GetDiscreteMissValuesStr() : nullptr;
}

int AkCateStringVarAdapter::GetCatStrValues(std::vector<std::string>* out) const {
    const int n = fCatVar.GetNumberOfCategories();
    const AkXML_820::IAkEncoder* encoder = fCatVar.GetEncoder();
    if (out != nullptr && encoder != nullptr) {
        for (int i = 0; i < n; ++i) out->push_back(encoder->Decode(i));
    }
    return n;
}

} // namespace AkNeural_820
