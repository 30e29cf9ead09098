// A score parser for the tests: its scorer copies every input value into the output (derived
// fields included) and answers the prediction "yes" with the probability 0.8. GetType names the
// library and the restore form used, so a test sees which library was loaded and how.
#include "scorehub/scorer/ScoringBaseScorer.h"
#include "statbase/protocol/IAkScoreParser.h"

#include <string>

namespace {

using AkCommon_820::AkStatus;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;

class FakeScorer : public AkScoring_820::ScoringBaseScorer {
public:
    FakeScorer(AkXML_820::AkSettings& settings, AkXML_820::AkVarList& variables, std::string type)
        : ScoringBaseScorer(settings, variables), fType(std::move(type)) {}
    bool IsReady() override { return true; }
    AkStatus Score(const ValueRecord& input, ValueRecord& output) override {
        for (int i = 0; i < input.Size(); ++i) output.Add(input.GetName(i), input.Get(i));
        output.Add("prediction", Value("yes"));
        output.Add("probability", Value(0.8));
        return AkStatus();
    }
    AkStatus Scorable(ValueRecord& output) override {
        output.Add("prediction", Value());
        output.Add("probability", Value());
        return AkStatus();
    }
    std::string GetType() override { return fType; }

private:
    std::string fType;
};

class FakeParser : public AkCommon_820::IAkScoreParser {
public:
    AkCommon_820::IAkScore* RestoreScorer(AkXML_820::AkSettings& settings, AkXML_820::AkVarList& variables,
                                          std::istream&) override {
        if (AK_FAKE_FROM_STREAM == 0) return nullptr;
        return new FakeScorer(settings, variables, std::string(AK_FAKE_NAME) + ":stream");
    }
    AkCommon_820::IAkScore* RestoreScorer(AkXML_820::AkSettings& settings, AkXML_820::AkVarList& variables,
                                          xercesc::DOMDocument* document, xercesc::DOMElement* element) override {
        if (document == nullptr || element == nullptr) return nullptr;
        return new FakeScorer(settings, variables, std::string(AK_FAKE_NAME) + ":dom");
    }
    AkStatus GetStatus() const override { return AkStatus(); }
    void SetContext(ScoreContext::Context*) override {}
};

} // namespace

#ifdef AK_FAKE_UNBOUND
// Defined nowhere: a loader that binds lazily would open this library and fail at the call.
extern "C" void ak_fake_scorer_undefined_function();
#endif

extern "C" __attribute__((visibility("default"))) AkCommon_820::IAkScoreParser* GetScoreParser() {
#ifdef AK_FAKE_UNBOUND
    ak_fake_scorer_undefined_function();
#endif
    return new FakeParser();
}
