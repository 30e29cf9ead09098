// Placeholder bodies; the mining schema reader is being written.
#include "genregeval/GeneralRegressionTranslator.h"

namespace AkVelmoraScore_820 {

void GeneralRegressionTranslator::ParseMiningSchema(const DOMElement*, ScoreDictionary*, TransformationDictionary*,
                                                    RegressionModel*, bool) {}
void GeneralRegressionTranslator::HandleMiningField(const DOMElement*, ScoreDictionary*, TransformationDictionary*,
                                                    bool, RegressionModel*) {}

} // namespace AkVelmoraScore_820
