// Placeholder bodies; the parameter and predictor list readers are being written.
#include "genregeval/GeneralRegressionTranslator.h"

namespace AkVelmoraScore_820 {

void GeneralRegressionTranslator::ReadParameterList(GenRegReading&) {}
void GeneralRegressionTranslator::AddParameters(GenRegReading&) {}
void GeneralRegressionTranslator::ReadPredictorLists(GenRegReading&) {}

} // namespace AkVelmoraScore_820
