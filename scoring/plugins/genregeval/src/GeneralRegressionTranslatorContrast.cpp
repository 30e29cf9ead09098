// Placeholder bodies; the contrast matrix readers are being written.
#include "genregeval/GeneralRegressionTranslator.h"

namespace AkVelmoraScore_820 {

void GeneralRegressionTranslator::ReadContrastMatrix(GenRegReading&, const DOMElement*, ScoreDictVar*) {}
void GeneralRegressionTranslator::HandleContrastMatrix41(const DOMElement*, Matrix&, std::vector<ScoreValue*>&,
                                                         ScoreDictVar*) {}
void GeneralRegressionTranslator::HandleContrastMatrix(const DOMElement*, Matrix&, std::vector<ScoreValue*>&,
                                                       ScoreDictVar*) {}
void GeneralRegressionTranslator::HandleContrastMatrixEx(const DOMElement*, Matrix&, std::vector<ScoreValue*>&,
                                                         ScoreDictVar*) {}

} // namespace AkVelmoraScore_820
