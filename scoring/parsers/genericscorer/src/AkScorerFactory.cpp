#include "genericscorer/AkScorerFactory.h"

#include "genericscorer/AkScorer.h"

#include "scorehub/ScoringStatus.h"
#include "scorehub/model/ScoringFactory.h"
#include "scorehub/vocab/AkScoringConst.h"
#include "scorehub/vocab/AkScoringTags.h"

#include "statbase/settings/AkSettings.h"

#include <memory>

namespace AkScoring_820 {

using AkCommon_820::AkStatus;
using AkXML_820::AkSettings;
using AkXML_820::IAkScoreComputer;

namespace {

// The error of an exception while a computer is made.
constexpr long kExceptionCode = 3;

// Score-parser libraries by key: the generic key serves every document without its own parser.
const char* const kScoringLibraries[][2] = {
    {"VelmoraScore", "pmmlscorer"},
    {"NeuralNetwork", "neuralscorer"},
    {"MiningModel", "ensemblescorer"},
};

// The model elements the scoring road accepts, in the order the scoring core looks for them.
const char* const kModelElements[] = {
    "TreeModel",     "discriminant-model", "GeneralRegressionModel",    "ClusteringModel",      "NeuralNetwork",
    "NaiveBayesModel", "AssociationModel", "RuleSetModel",              "BayesNetModel",        "SupportVectorMachineModel",
    "NearestNeighborModel", "MiningModel", "RegressionModel",
};

// Makes the framework's factory forget its model on every way out: the model belongs to the
// computer (or is deleted with the computer's failed construction).
struct DetachOnExit {
    ScoringFactory& factory;
    ~DetachOnExit() { (void)factory.Detach(); }
};

} // namespace

void AkScorerFactory::PrepareSettings(AkSettings& settings) const {
    settings.AddNewSetting(AkScoringTags::SCORING_ATT_ENCODING, std::string("UTF-8"), std::string());
    AkSettings libraries;
    for (const auto& entry : kScoringLibraries)
        libraries.AddNewSetting(entry[0], std::string(entry[1]), std::string());
    settings.AddNewSetting(AkScoringTags::SCORING_ATT_SCORINGDLL, libraries, std::string());
    AkSettings elements;
    for (const char* element : kModelElements) elements.AddNewSetting(element, std::string(element), std::string());
    settings.AddNewSetting(AkScoringTags::SCORING_ATT_MODELDLL, elements, std::string());
}

template <class Build>
IAkScoreComputer* AkScorerFactory::Create(AkSettings& settings, Build build) {
    try {
        ScoringFactory factory(nullptr);
        DetachOnExit detach{factory};
        PrepareSettings(settings);
        ScoringModel* model = build(factory);
        if (model == nullptr) {
            // The caller learns why no computer came back.
            const AkStatus status = factory.GetStatus();
            fStatus = status.IsOK() ? ScoringStatus::Error(ScoringStatus::kNoModel) : status;
            return nullptr;
        }
        std::unique_ptr<ScoringModel> owned(factory.Detach());
        IAkScoreComputer* computer = nullptr;
        if (owned->GetType() == AkScoringConst::kTransformationOnly)
            computer = new AkTransformScorer(owned.get(), true);
        else
            computer = new AkScorer(owned.get(), true);
        (void)owned.release();
        return computer;
    } catch (...) {
        fStatus = AkStatus(kExceptionCode, false);
        return nullptr;
    }
}

IAkScoreComputer* AkScorerFactory::CreateAkScoringObject(AkSettings& settings) {
    return Create(settings, [&settings](ScoringFactory& factory) { return factory.CreateScoringModel(settings); });
}

IAkScoreComputer* AkScorerFactory::CreateAkScoringObject(AkSettings& settings, std::istream& pmml) {
    return Create(settings, [&settings, &pmml](ScoringFactory& factory) {
        return factory.CreateScoringModel(settings, pmml);
    });
}

IAkScoreComputer* AkScorerFactory::CreateAkScoringObject(AkSettings&, const std::vector<std::istream*>&) {
    fStatus = ScoringStatus::Error(ScoringStatus::kNotProvided);
    return nullptr;
}

} // namespace AkScoring_820
