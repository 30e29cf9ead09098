#include "genericscorer/AkScorerFactory.h"

#include "genericscorer/AkScorer.h"

#include "pmmlcore/VlmErrorFormater.h"

#include "scorehub/ScoringStatus.h"
#include "scorehub/diag/MessageCollector.h"
#include "scorehub/model/ScoringFactory.h"
#include "scorehub/vocab/AkScoringConst.h"
#include "scorehub/vocab/AkScoringTags.h"

#include "statbase/settings/AkSettings.h"

#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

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

// The formatter of the build's context: formats with the scoring core's message table and keeps
// every text it formats, so that the reason of a refusal reaches the host with the status.
class RefusalTexts : public ScoreContext::IErrorFormater {
public:
    RefusalTexts() = default;
    RefusalTexts(const RefusalTexts&) = delete;
    RefusalTexts& operator=(const RefusalTexts&) = delete;
    ~RefusalTexts() = default;

    std::string VFormatN(int id, int count, va_list args) override {
        return Keep(AkVelmoraScore_820::gErrorFormater.VFormatN(id, count, args));
    }
    std::string FormatN(int id, int count, ...) override {
        va_list args;
        va_start(args, count);
        std::string text = VFormatN(id, count, args);
        va_end(args);
        return text;
    }
    std::string Format(int id, const std::vector<std::string>& params) override {
        return Keep(AkVelmoraScore_820::gErrorFormater.Format(id, params));
    }
    int GetParameterNumber(int id) override { return AkVelmoraScore_820::gErrorFormater.GetParameterNumber(id); }
    // The table is the core's; nothing is loaded into it from here.
    bool LoadMessages(int, const ScoreContext::MessageItem*) override { return false; }

    const std::string& Text() const { return fText; }

private:
    std::string Keep(std::string text) {
        fText += text;
        return text;
    }

    std::string fText;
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
        // The messages of the build are kept, so that a refusal reaches the caller with its text.
        RefusalTexts texts;
        ScoreContext::Context context;
        context.errorFormater = &texts;
        ScoringFactory factory(&context);
        DetachOnExit detach{factory};
        PrepareSettings(settings);
        ScoringModel* model = build(factory);
        if (model == nullptr) {
            // The caller learns why no computer came back.
            const AkStatus status = factory.GetStatus();
            fStatus = status.IsOK() ? ScoringStatus::Error(ScoringStatus::kNoModel) : status;
            fMessage = texts.Text();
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
        fMessage.clear();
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
    fMessage.clear();
    return nullptr;
}

} // namespace AkScoring_820
