#ifndef GENERICSCORER_IAKSCOREFACTORY_H
#define GENERICSCORER_IAKSCOREFACTORY_H

#include "genericscorer/IAkScoreComputer.h"

#include "statbase/core/AkStatus.h"

#include <istream>
#include <string>
#include <vector>

namespace AkXML_820 {

class AkSettings;

/// The host's entry to scoring: builds a score computer from settings and a PMML document. The
/// computer belongs to the caller. The slot order is fixed.
class IAkScoreFactory {
public:
    virtual ~IAkScoreFactory() = default;
    /// From the PMML files the settings name; null when no model results.
    virtual IAkScoreComputer* CreateAkScoringObject(AkSettings& settings) = 0;
    /// From one PMML document; null when no model results.
    virtual IAkScoreComputer* CreateAkScoringObject(AkSettings& settings, std::istream& pmml) = 0;
    /// Several documents at once; not supported (null).
    virtual IAkScoreComputer* CreateAkScoringObject(AkSettings& settings, const std::vector<std::istream*>& pmmls) = 0;
    virtual AkCommon_820::AkStatus GetStatus() const = 0;
    /// The text of the refusal that GetStatus() reports (the scoring core's message naming the
    /// element or attribute and the reason); empty when the refusal has no text.
    virtual std::string GetMessage() const = 0;
};

} // namespace AkXML_820

#endif
