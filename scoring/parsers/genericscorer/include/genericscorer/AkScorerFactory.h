#ifndef GENERICSCORER_AKSCORERFACTORY_H
#define GENERICSCORER_AKSCORERFACTORY_H

#include "genericscorer/IAkScoreFactory.h"

namespace AkScoring_820 {

class ScoringModel;

/// The generic scoring front end: completes the caller's settings with the routing the scoring
/// framework needs ("encoding", "scoringDll", "modelDll"), builds a scoring model and wraps it
/// in a score computer. Keeps nothing between calls but its status.
class AkScorerFactory : public AkXML_820::IAkScoreFactory {
public:
    AkScorerFactory() = default;
    ~AkScorerFactory() override = default;

    AkXML_820::IAkScoreComputer* CreateAkScoringObject(AkXML_820::AkSettings& settings) override;
    AkXML_820::IAkScoreComputer* CreateAkScoringObject(AkXML_820::AkSettings& settings, std::istream& pmml) override;
    /// Null without reading the streams; the status becomes error 260085.
    AkXML_820::IAkScoreComputer* CreateAkScoringObject(AkXML_820::AkSettings& settings,
                                                       const std::vector<std::istream*>& pmmls) override;
    /// Error 3 after an exception while building; the scoring framework's error after a build
    /// that gave no model; unchanged by a successful call.
    AkCommon_820::AkStatus GetStatus() const override { return fStatus; }
    /// The messages of the refusal behind the status, back to back, as the scoring core words
    /// them (the code of the status is the core's, or a score parser's); set with the status.
    std::string GetMessage() const override { return fMessage; }

    /// Appends "encoding" = "UTF-8", the "scoringDll" map and the "modelDll" list to
    /// `settings`; settings of those names the caller put in earlier stay in front and win.
    void PrepareSettings(AkXML_820::AkSettings& settings) const;

private:
    template <class Build>
    AkXML_820::IAkScoreComputer* Create(AkXML_820::AkSettings& settings, Build build);

    AkCommon_820::AkStatus fStatus;
    std::string fMessage;
};

} // namespace AkScoring_820

#endif
