#ifndef PMMLSCORER_SCORINGVELMORAPARSER_H
#define PMMLSCORER_SCORINGVELMORAPARSER_H

#include "scorehub/diag/MessageCollector.h"

#include "statbase/core/AkStatus.h"
#include "statbase/protocol/IAkScoreParser.h"

namespace AkVelmoraScore_820 {
class ScoreDictionary;
class ScoreModel;
} // namespace AkVelmoraScore_820

namespace AkScoring_820 {

/// The score parser of every PMML document without a parser of its own: the scoring core's
/// model factory builds the model (under the process-wide scoring mutex), and the parser wraps
/// it in a scorer, marks the predictors and targets in the caller's variable list and, for an
/// empty list, fills it from the model's data dictionary. Each RestoreScorer stands alone.
class ScoringVelmoraParser : public AkCommon_820::IAkScoreParser, public MessageCollector {
public:
    ScoringVelmoraParser() = default;
    ~ScoringVelmoraParser() override = default;

    /// A new scorer owned by the caller; null when the document gives no model (status OK) or
    /// building it threw (error 260003, message 260003). The scorer keeps a pointer to
    /// `settings`, which must outlive it.
    AkCommon_820::IAkScore* RestoreScorer(AkXML_820::AkSettings& settings, AkXML_820::AkVarList& varList,
                                          std::istream& stream) override;
    /// Null: this parser reads documents from their stream only.
    AkCommon_820::IAkScore* RestoreScorer(AkXML_820::AkSettings& settings, AkXML_820::AkVarList& varList,
                                          xercesc::DOMDocument* document, xercesc::DOMElement* element) override;
    AkCommon_820::AkStatus GetStatus() const override { return fStatus; }
    /// Keeps the context; a null context leaves the formatter taken before in place.
    void SetContext(ScoreContext::Context* context) override;

    /// Fills `varList` with one variable per field of `dictionary`, roles from `model`. Each field
    /// that cannot be added sends 260074 and makes the status 260074; the others are still added.
    AkCommon_820::AkStatus Convert2VarList(AkXML_820::AkVarList& varList,
                                           const AkVelmoraScore_820::ScoreDictionary* dictionary,
                                           const AkVelmoraScore_820::ScoreModel* model);

private:
    AkCommon_820::AkStatus fStatus;
};

} // namespace AkScoring_820

#endif
