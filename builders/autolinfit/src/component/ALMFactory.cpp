/*
 * Builds an algorithm from a settings tree and a dictionary, and keeps the parser's status and
 * warnings for the host to read afterwards.
 */
#include "autolinfit/component/ALMFactory.h"

#include "autolinfit/component/ALMAlgorithm.h"
#include "autolinfit/settings/ALMSettings.h"
#include "autolinfit/settings/ALMSettingsParser.h"

#include <memory>

namespace AkALM_820 {

ALMFactory::ALMFactory() = default;

ALMFactory::~ALMFactory() = default;

// The result is allocated here and not kept, so the caller receives the sole pointer to it. It is
// null when the parser gives no record.
AkCommon_820::IAkAlgorithm* ALMFactory::CreateAkAlgorithm(AkXML_820::AkSettings& settings,
                                                          AkXML_820::AkVarList& dictionary) {
    fStatus = AkCommon_820::AkStatus();
    ALMSettingsParser parser;
    // The algorithm copies the record; the parser's record goes when this call ends.
    const std::unique_ptr<ALMSettings> record(parser.CreateALMSettings(settings, dictionary));
    ALMAlgorithm* algorithm = nullptr;
    if (record != nullptr) {
        algorithm = new ALMAlgorithm(*record, dictionary);
        algorithm->SetWarningwithParameters(parser.GetWarningHelpers());
    }
    // Read on both paths, so a null result still comes with the parser's status.
    fStatus = parser.GetStatus();
    fWarnings.AddWarnings(parser.GetWarnings().GetWarnings(true));
    fMessages = parser.GetWarnings();
    return algorithm;
}

} // namespace AkALM_820
