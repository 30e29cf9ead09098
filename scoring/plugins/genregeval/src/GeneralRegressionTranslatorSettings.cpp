// Placeholder bodies; the settings readers are being written.
#include "genregeval/GeneralRegressionTranslator.h"

namespace AkVelmoraScore_820 {

void GeneralRegressionTranslator::ReadOrdinalLink(GenRegReading&) {}
void GeneralRegressionTranslator::ReadVersion4Attributes(GenRegReading&) {}
void GeneralRegressionTranslator::ReadModelDF(GenRegReading&) {}
void GeneralRegressionTranslator::ReadOrdinalOffset(GenRegReading&) {}
void GeneralRegressionTranslator::ReadLeadingExtensions(GenRegReading&) {}
void GeneralRegressionTranslator::ReadBaseCumHazardTables(GenRegReading&) {}
void GeneralRegressionTranslator::ReadGeneralizedLinearAttributes(GenRegReading&) {}

} // namespace AkVelmoraScore_820
