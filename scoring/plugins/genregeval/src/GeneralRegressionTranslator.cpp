// Placeholder bodies; the document route, dispatch and target checks are being written.
#include "genregeval/GeneralRegressionTranslator.h"

#include "genregeval/RegressionModel.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VlmMessageIds.h"

namespace AkVelmoraScore_820 {

GeneralRegressionTranslator::GeneralRegressionTranslator() : PMMLTranslator("") {}
GeneralRegressionTranslator::~GeneralRegressionTranslator() = default;

ScoreModel* GeneralRegressionTranslator::ParseFromTree(DOMDocument*, const std::string&) { return nullptr; }
GenRegVersionClass GeneralRegressionTranslator::ClassifyVersion(const std::string&) {
    return kGenRegVersionUnrecognised;
}
int GeneralRegressionTranslator::ChooseModelKind(const std::string&, GenRegVersionClass, const std::string&,
                                                 const std::string&, const std::string&, const std::string&,
                                                 bool&) {
    return -1;
}
RegressionModel* GeneralRegressionTranslator::CreateModel(int, const std::string&) { return nullptr; }
void GeneralRegressionTranslator::ReadTargetVariable(GenRegReading&) {}
void GeneralRegressionTranslator::CheckTarget(GenRegReading&) {}
ScoreDictVar* GeneralRegressionTranslator::LookUpVariable(GenRegReading& reading, const std::string& name,
                                                          bool marking) {
    ScoreDictVar* var = reading.dataDict != nullptr ? reading.dataDict->GetVar(name) : nullptr;
    if (var != nullptr || reading.transformDict == nullptr) return var;
    if (marking && reading.model != nullptr) reading.model->SetNeedDerivedPredictor(true);
    return reading.transformDict->GetVar(name);
}
ScoreDictVar* GeneralRegressionTranslator::LookUpVariableForced(GenRegReading& reading, const std::string& name,
                                                                bool marking) {
    ScoreDictVar* var = LookUpVariable(reading, name, marking);
    if (var == nullptr) {
        RaiseMessage(VlmMessageId::kMissingVariableInEither, name, PMMLModelTags::XML_ELE_DATADICTIONARY,
                     PMMLModelTags::XML_ELE_TRANSFORMATION);
    }
    return var;
}

} // namespace AkVelmoraScore_820
