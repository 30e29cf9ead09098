// Placeholder bodies; the document route, dispatch and target checks are being written.
#include "genregeval/GeneralRegressionTranslator.h"

#include "genregeval/RegressionModel.h"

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
ScoreDictVar* GeneralRegressionTranslator::LookUpVariable(GenRegReading&, const std::string&, bool) { return nullptr; }
ScoreDictVar* GeneralRegressionTranslator::LookUpVariableForced(GenRegReading&, const std::string&, bool) {
    return nullptr;
}

} // namespace AkVelmoraScore_820
