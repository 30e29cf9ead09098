#ifndef SCOREHUB_SCORINGFACTORY_H
#define SCOREHUB_SCORINGFACTORY_H

#include "scorehub/diag/MessageCollector.h"
#include "scorehub/model/ScoringModel.h"
#include "statbase/core/AkStatus.h"
#include "statbase/settings/AkSettings.h"

#include <istream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace AkXML_820 {
class AkXPlatformInit;
}

namespace AkScoring_820 {

class ScoringModelAttr;

/// The entry point of the scoring framework: builds a scoring model from settings and one or
/// more PMML documents and holds it until the caller detaches it. Failures answer a status of
/// the scoring range and send the code with its texts to the context's formatter. One thread
/// at a time; separate factories may build in parallel.
class ScoringFactory : public MessageCollector {
public:
    /// Keeps the context (may be null) and starts the XML library (260008 when it fails).
    explicit ScoringFactory(ScoreContext::Context* context = nullptr);
    /// Deletes a held model, then stops the XML library.
    ~ScoringFactory() override;
    ScoringFactory(const ScoringFactory&) = delete;
    ScoringFactory& operator=(const ScoringFactory&) = delete;

    /// Models from the files of "scoring_pmmlFiles" (a multi-model under "scoring_modelIDs"
    /// when there are several).
    ScoringModel* CreateScoringModel(AkXML_820::AkSettings& settings);
    ScoringModel* CreateScoringModel(AkXML_820::AkSettings& settings, const std::string& fileName);
    /// A solo model from one document. On every finished header pass "scoring_version",
    /// "scoring_modelType" and "scoring_multipleModelMethod" are written into `settings`.
    ScoringModel* CreateScoringModel(AkXML_820::AkSettings& settings, std::istream& pmml);
    /// A split model ("scoring_splitModel") or a multi-model ("scoring_modelIDs") from several
    /// streams, or a solo model from exactly one.
    ScoringModel* CreateScoringModel(AkXML_820::AkSettings& settings, const std::vector<std::stringstream*>& streams);

    /// Resets the status; the held model, now the caller's.
    ScoringModel* Detach();
    /// Deletes a held model and holds `model`.
    void Attach(ScoringModel* model);
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    /// A list setting's texts; else the vector value of the first setting of that name; else empty.
    static std::vector<std::string> GetVecStringValue(const AkXML_820::AkSettings& settings, const std::string& key);

private:
    void StartXml();
    void StopXml();
    ScoringModel* BuildSolo(AkXML_820::AkSettings& settings, std::istream& pmml);
    // True when the document's model is listed and the header pass met a MiningField usage of
    // later vocabulary: the status is then the scoring core's refusal of it (260303 with the
    // version of a later document, else with the usage), its message sent to the formatter.
    bool RefuseLaterVocabulary(const ScoringModelAttr& record, const std::vector<std::string>& modelNames);
    // The model ids of a composite build; false (260005) when the key is absent.
    bool ReadModelIds(const AkXML_820::AkSettings& settings, std::vector<std::string>& ids);
    // Takes the held model out and adds it to the multi-model; the status becomes OK.
    template <class Build>
    ScoringModel* BuildMulti(const std::vector<std::string>& ids, std::size_t count, Build build);

    AkCommon_820::AkStatus fStatus;
    ScoringModel* fpModel = nullptr;
    bool fLibraryStarted = false;
    std::unique_ptr<AkXML_820::AkXPlatformInit> fpPlatform;
};

} // namespace AkScoring_820

#endif
