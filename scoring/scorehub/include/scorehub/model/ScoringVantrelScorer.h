#ifndef SCOREHUB_SCORINGVANTRELSCORER_H
#define SCOREHUB_SCORINGVANTRELSCORER_H

#include "scorehub/scorer/ScoringBaseScorer.h"

#include <istream>
#include <string>

namespace AkScoring_820 {

class ScoringModelAttr;

/// The scorer of a "Vantrel" time-series document. It scores no record: it adds the forecast
/// field ("variableID" of the first ExpSmoothingModel, ARIMAModel or CrostonModel, tried in
/// that order) to the caller's variable list as a continuous target, copies the header's
/// application name and version into the header record, and declares the time-series outputs.
class ScoringVantrelScorer : public ScoringBaseScorer {
public:
    /// Reads the document from the rewound stream (one in a bad state from where it stands).
    /// Reports nothing: an unreadable document leaves the list and the record unchanged.
    ScoringVantrelScorer(AkXML_820::AkSettings& settings, AkXML_820::AkVarList& variables, const std::string& modelName,
                         std::istream& document, ScoringModelAttr& record);
    ~ScoringVantrelScorer() override;

    /// True.
    bool IsReady() override;
    /// Error 260085 for every record; writes nothing.
    AkCommon_820::AkStatus Score(const AkCommon_820::ValueRecord& input, AkCommon_820::ValueRecord& output) override;
    /// OK; "prediction", "timeseries-lowerconfidence", "timeseries-upperconfidence" and
    /// "timeseries-noiseresiduals" with null values.
    AkCommon_820::AkStatus Scorable(AkCommon_820::ValueRecord& output) override;
    /// "Vantrel_XML".
    std::string GetType() override;

private:
    [[maybe_unused]] AkXML_820::AkSettings& fVantrelSettings;
    AkXML_820::AkVarList& fVantrelVarList;
    std::string fModelName;
};

} // namespace AkScoring_820

#endif
