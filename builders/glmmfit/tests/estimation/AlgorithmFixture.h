#ifndef GLMMFIT_TESTS_ALGORITHMFIXTURE_H
#define GLMMFIT_TESTS_ALGORITHMFIXTURE_H

// Whole builds through the component: the factory makes the algorithm from a copy of the
// settings and a variable list over rows held in memory; the record source counts how it is
// read, can refuse one chosen restart and can run a hook before a chosen record.

#include "ModelBuilderFixture.h"
#include "MultinomialFixture.h"
#include "OuterLoopFixture.h"

#include "glmmfit/estimation/GLMMAlgorithm.h"
#include "glmmfit/estimation/GLMMFactory.h"
#include "statbase/core/AkStatus.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace algotest {

using AkCommon_820::AkStatus;
using AkGLMM_800::GLMMAlgorithm;
using AkGLMM_800::GLMMSettings;
using Rows = std::vector<std::vector<double>>;

// A source over rows that counts its restarts and reads, refuses the restart of one chosen call
// (counted from 1) and calls a hook with the restart count and the position before each Next.
class HookedSource : public aktest::VectorRecordSource {
public:
    using Hook = std::function<void(int restarts, long position)>;

    explicit HookedSource(std::vector<std::vector<double>> rows) : aktest::VectorRecordSource(std::move(rows)) {}

    void FailRestartCall(int call, int reason) {
        fFailCall = call;
        fReason = reason;
    }
    void OnNext(Hook hook) { fHook = std::move(hook); }
    int RestartCalls() const { return fRestartCalls; }
    long Reads() const { return fReads; }
    long Looks() const { return fLooks; }

    int NewPass() override {
        ++fRestartCalls;
        if (fRestartCalls == fFailCall) return fReason;
        return aktest::VectorRecordSource::NewPass();
    }
    bool HasMore() const override {
        ++fLooks;
        return aktest::VectorRecordSource::HasMore();
    }
    AkCommon_820::Record* Next() override {
        ++fReads;
        if (fHook) fHook(fRestartCalls, Position());
        return aktest::VectorRecordSource::Next();
    }

private:
    int fFailCall = -1;
    int fReason = 0;
    int fRestartCalls = 0;
    long fReads = 0;
    mutable long fLooks = 0;
    Hook fHook;
};

struct AlgoRun {
    AkXML_820::AkVarList vars;
    std::unique_ptr<HookedSource> source;
    std::unique_ptr<GLMMAlgorithm> algorithm;
    AkStatus status;

    bool HasWarning(bool hostList, long code) const {
        for (const AkStatus& w : algorithm->GetWarningMessages().GetWarnings(hostList)) {
            if (w.GetErrorCode() == code) return true;
        }
        return false;
    }
};

// Makes the algorithm through the factory and builds it over the rows. prepare, when given,
// sees the source and the algorithm before the build.
inline void RunAlgorithm(AlgoRun& run, const GLMMSettings& settings, const Rows& rows, const std::map<int, int>& nCats,
                         const std::function<void(HookedSource&, GLMMAlgorithm&)>& prepare = nullptr) {
    run.vars = buildertest::VarListOf(rows.empty() ? 0 : static_cast<int>(rows.front().size()), nCats);
    run.source = std::make_unique<HookedSource>(rows);
    GLMMSettings copy = settings;
    AkGLMM_800::GLMMFactory factory;
    AkCommon_820::IAkAlgorithm* made = factory.CreateAkAlgorithm(copy, run.vars);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(factory.GetStatus().IsOK());
    run.algorithm.reset(dynamic_cast<GLMMAlgorithm*>(made));
    ASSERT_NE(run.algorithm, nullptr);
    if (prepare) prepare(*run.source, *run.algorithm);
    run.status = run.algorithm->BuildModel(*run.source, nullptr);
}

// The 3-category target of multinomialtest with its scale fixed at 1, as the settings reader
// gives a multinomial target; reference as for multinomialtest::Settings.
inline GLMMSettings MultinomialSettings(bool nominal, bool frequency, int reference = -1) {
    GLMMSettings s = multinomialtest::Settings(nominal, frequency, reference);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    EXPECT_TRUE(s.SetScaleValue(1.0));
    return s;
}

inline const std::map<int, int> kMultinomialNCats = {{multinomialtest::kY, multinomialtest::kCategories},
                                                     {multinomialtest::kSubject, 5}};

} // namespace algotest

#endif
