#ifndef AUTOLINFIT_TESTS_COMPONENTFIXTURE_H
#define AUTOLINFIT_TESTS_COMPONENTFIXTURE_H

// Host-side stand-ins for the component tests: a record source that counts how often it is
// touched, a progress listener that keeps what it read, a cancel object, and settings with a
// given number of covariate main effects.

#include "autolinfit/component/ALMReporter.h"
#include "autolinfit/settings/ALMSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/protocol/ProgressListener.h"

#include "VectorRecordSource.h"

#include <utility>
#include <vector>

namespace componenttest {

// A record source over rows in memory that counts every call the builder makes on it.
class CountingRecordSource : public aktest::VectorRecordSource {
public:
    CountingRecordSource() = default;
    explicit CountingRecordSource(std::vector<std::vector<double>> rows) : VectorRecordSource(std::move(rows)) {}

    bool HasMore() const override {
        ++fHasMoreCalls;
        return VectorRecordSource::HasMore();
    }
    AkCommon_820::Record* Next() override {
        ++fNextCalls;
        return VectorRecordSource::Next();
    }
    int NewPass() override {
        ++fNewPassCalls;
        return VectorRecordSource::NewPass();
    }
    // Every call of HasMore, Next and NewPass since construction.
    long Touches() const { return fHasMoreCalls + fNextCalls + fNewPassCalls; }
    long NextCalls() const { return fNextCalls; }

private:
    mutable long fHasMoreCalls = 0;
    long fNextCalls = 0;
    long fNewPassCalls = 0;
};

// Keeps the stage and step each report carried.
class RecordingListener : public AkCommon_820::ProgressListener {
public:
    int OnProgress(AkCommon_820::ProgressReport* report) override {
        reports.emplace_back(report->DiscreteMeasure(ALMReporterConst_820::kStageMeasureName),
                             report->DiscreteMeasure(ALMReporterConst_820::kStepMeasureName));
        return 0;
    }
    std::vector<int> Stages() const {
        std::vector<int> stages;
        for (const auto& r : reports)
            stages.push_back(r.first);
        return stages;
    }
    std::vector<std::pair<int, int>> reports;
};

// A host's cancel object with a fixed answer.
class FixedCancel : public AkCommon_820::AkQueryCancel {
public:
    explicit FixedCancel(bool answer) : fAnswer(answer) {}
    bool GetCancel() override { return fAnswer; }
    bool CheckCancel() const override { return fAnswer; }

private:
    bool fAnswer;
};

// Settings with dependent 0 and covariates 1 to nEffects, one main effect each.
inline AkALM_820::ALMSettings SettingsWithCovariateEffects(int nEffects) {
    AkALM_820::ALMSettings settings;
    settings.SetDependent(0);
    std::vector<int> slots;
    for (int v = 1; v <= nEffects; ++v) {
        settings.AddCovariate(v);
        slots.push_back(v);
    }
    for (int v = 1; v <= nEffects; ++v) {
        ReVero_820::AkModelEffect effect(0, nEffects, &slots);
        effect.AddCovariate(v);
        settings.AddModelEffect(effect);
    }
    return settings;
}

} // namespace componenttest

#endif
