// Placeholder bodies; the Cox regression baseline readers are being written.
#include "genregeval/GeneralRegressionTranslator.h"

namespace AkVelmoraScore_820 {

void GeneralRegressionTranslator::HandleBasePointElem(const DOMNodeList*, std::map<std::string, double>&) {}
std::string GeneralRegressionTranslator::HandleStratumElements(const DOMElement*, CoxBaselineData&) { return {}; }
std::string GeneralRegressionTranslator::HandleStratumElementsEx(const DOMElement*, CoxBaselineData&) { return {}; }
void GeneralRegressionTranslator::HandleBaseCumHazardTables(const DOMElement*, CoxBaselineData::HazardTable&,
                                                            double&) {}
void GeneralRegressionTranslator::HandleBaseCumHazardTablesEx(const DOMElement*, CoxBaselineData::HazardTable&,
                                                              double&) {}
void GeneralRegressionTranslator::CheckCoxBaseline(GenRegReading&) {}

} // namespace AkVelmoraScore_820
