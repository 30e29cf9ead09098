#ifndef PMMLCORE_MININGFIELDUSAGE_H
#define PMMLCORE_MININGFIELDUSAGE_H

#include "pmmlcore/PMMLVersion.h"

#include <xercesc/dom/DOMElement.hpp>

#include <string>

namespace AkVelmoraScore_820 {

/// True for a "usageType" text of a PMML 4.1 MiningField: "active", "predicted",
/// "supplementary", "group", "order", "frequencyWeight", "analysisWeight", or empty (absent).
bool IsPmml41UsageType(const std::string& usage);

/// Refuses a mining field whose usage type PMML 4.1 does not have, with the real reason: in a
/// document of a later version (whose "target" usage, say, the readers do not read) message
/// 260303 with the version and "version"; in any other document 260303 with the usage text and
/// "usageType". Does nothing for a PMML 4.1 usage type.
void CheckUsageType(const std::string& usage, const std::string& version);

/// CheckUsageType for every MiningField of a PMML document (its root element), with the
/// root's "version" text as written ("4.4.1" included): the model factory runs it before any
/// plug-in reads the document, so that a document of later vocabulary gets the one refusal
/// whichever plug-in would serve it.
void CheckMiningFieldUsages(const XERCES_CPP_NAMESPACE::DOMElement* root);

} // namespace AkVelmoraScore_820

#endif
