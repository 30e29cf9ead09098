#ifndef AUTOLINFIT_TESTS_SUBSETSEARCHFIXTURE_H
#define AUTOLINFIT_TESTS_SUBSETSEARCHFIXTURE_H

// Best-subsets searches over mtcars for the tests: the correlation matrix of a set of main
// effects (DesignCorrelation), the utilities over its cross-products, the empty-model start
// state, and a search split into tasks the way the model builder splits it (the outer effects,
// those with the most parameters, toggled by the builder between the creation of the tasks;
// task 0 recording into the builder's manager, the others into their own, merged in task order
// when no task failed).

#include "ALMModelRecords.h"
#include "DesignCorrelation.h"
#include "QuotedCsv.h"

#include "autolinfit/estimation/ALMBestSubsetTask.h"
#include "autolinfit/estimation/ALMBuilderUtils.h"
#include "autolinfit/estimation/ALMModelManager.h"
#include "autolinfit/estimation/ALMSubsetSearchState.h"
#include "autolinfit/estimation/ALMSweepSeqGenerator.h"
#include "autolinfit/settings/ALMSettings.h"
#include "statbase/core/AkStatus.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "taskpool/AkStdThreadFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace almtest {

// Every numeric column of testdata/mtcars.csv in file order, then dispwt = disp + wt (a
// covariate aliased with disp and wt together).
enum MtcarsAllColumn : int {
    kAllMpg = 0, kAllCyl, kAllDisp, kAllHp, kAllDrat, kAllWt, kAllQsec, kAllVs, kAllAm, kAllGear, kAllCarb,
    kAllDispWt, kAllColumns
};

inline std::vector<std::vector<double>> MtcarsAllRecords() {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(std::string(AK_TESTDATA_DIR) + "/mtcars.csv");
    const char* names[kAllDispWt] = {"mpg", "cyl", "disp", "hp", "drat", "wt", "qsec", "vs", "am", "gear", "carb"};
    std::vector<std::vector<double>> records;
    for (const quotedcsv::CsvRow& row : table.rows) {
        std::vector<double> r(kAllColumns);
        for (int c = 0; c < kAllDispWt; ++c)
            r[static_cast<std::size_t>(c)] = quotedcsv::ParseNumber(row[static_cast<std::size_t>(table.Column(names[c]))].text);
        r[kAllDispWt] = r[kAllDisp] + r[kAllWt];
        records.push_back(r);
    }
    return records;
}

// The ten covariates cyl .. carb as effects 0 .. 9, and dispwt as effect 10 when asked for.
inline std::vector<MainEffect> MtcarsCovariates(bool withAliased) {
    std::vector<MainEffect> effects;
    for (int c = kAllCyl; c <= (withAliased ? kAllDispWt : kAllCarb); ++c) effects.push_back({c, 0});
    return effects;
}

// Sweeping a correlation matrix of order 12 loses a few digits of 16; R's lm solves by QR.
constexpr double kRelTol = 1e-10;

inline std::string DataFile(const char* name) {
    return std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name;
}

inline void ExpectRelNear(double expected, double actual, const std::string& what) {
    EXPECT_NEAR(actual, expected, kRelTol * std::max(1.0, std::fabs(expected))) << what;
}

// lm's statistics per subset mask (bit k = effect k of MtcarsCovariates(true)).
struct SubsetRow {
    int rank;
    double r2, adjR2, aicc;
};

inline std::map<int, SubsetRow> ReadSubsets() {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(DataFile("best_subsets_r.csv"));
    std::map<int, SubsetRow> rows;
    for (const quotedcsv::CsvRow& row : table.rows) {
        const auto num = [&](const char* c) { return quotedcsv::ParseNumber(row[static_cast<std::size_t>(table.Column(c))].text); };
        rows[static_cast<int>(num("mask"))] = {static_cast<int>(num("rank")), num("r2"), num("adj_r2"), num("aicc")};
    }
    return rows;
}

inline int Mask(const ReVero_820::AkBitSet& effects) {
    int mask = 0;
    for (int e = 0; e < effects.Size(); ++e)
        if (effects.IsIn(e)) mask |= 1 << e;
    return mask;
}

// A design's correlation matrix with utilities over it.
class SubsetFixture {
public:
    SubsetFixture(const std::vector<std::vector<double>>& records, int dependent, const std::vector<MainEffect>& effects,
                  ALMConst_820::SelectCriterion criterion, bool intercept = true, double totalWeight = 0.0)
        : fDesign(records, dependent, effects, intercept) {
        // The total weight n of the criteria: the number of records unless given.
        fSettings.SetInterceptUse(intercept);
        fSettings.SetSelectCriterion(criterion);
        const int i = intercept ? 1 : 0;
        int first = i;
        for (int count : fDesign.ParamCounts()) {
            fvFirst.push_back(first);
            first += count;
        }
        fpUtils = std::make_unique<AkALM_820::ALMBuilderUtils>(
            fSettings, totalWeight > 0.0 ? totalWeight : static_cast<double>(records.size()), fvFirst, fDesign.ParamCounts(), &fDesign.Means().GetXProds(),
            &fDesign.Means().GetMeans(), fDesign.NParams());
    }

    // The empty model (intercept only when there is one).
    AkALM_820::ALMSubsetSearchState StartState() const {
        AkALM_820::ALMSubsetSearchState s;
        s.matrix = fDesign.R();
        s.effects = ReVero_820::AkBitSet(NEffects());
        s.exclusion = ReVero_820::AkBitSet(fDesign.NParams());
        s.exclusion.SetRange(0, fDesign.NParams() - 1, true);
        if (fDesign.Intercept()) s.exclusion.Set(0, false);
        s.swept = ReVero_820::AkBitSet(fDesign.R().GetNRows());
        return s;
    }

    std::vector<int> AllEffects() const {
        std::vector<int> all;
        for (int e = 0; e < NEffects(); ++e) all.push_back(e);
        return all;
    }

    // Gives the utilities test cross-products (the ASE criterion).
    void SetTestCrossProducts(const ReVero_820::AkSymMatrix* xx, const std::vector<double>& xy, double yy) {
        fpUtils->SetSomeValsToComputeASE(xx, xy, yy);
    }

    const AkALM_820::ALMBuilderUtils& Utils() const { return *fpUtils; }
    const DesignCorrelation& Design() const { return fDesign; }
    int NEffects() const { return static_cast<int>(fDesign.ParamCounts().size()); }
    // The target's row in R.
    int P() const { return fDesign.R().GetNRows() - 1; }
    const std::vector<int>& First() const { return fvFirst; }

private:
    DesignCorrelation fDesign;
    AkALM_820::ALMSettings fSettings;
    std::vector<int> fvFirst;
    std::unique_ptr<AkALM_820::ALMBuilderUtils> fpUtils;
};

// The result of one search: the kept models best first as (effect flags '0'/'1', value).
struct SearchResult {
    std::vector<std::pair<std::string, double>> top;
    bool deferred = false;
    std::vector<AkCommon_820::AkStatus> slots;
    // The models the managers held before the merge, over all tasks.
    int recorded = 0;
};

inline void CollectTop(AkALM_820::ALMModelManager& manager, SearchResult& result) {
    manager.Sort();
    for (int k = 0; k < manager.GetNModels(); ++k) {
        const AkALM_820::ALMModelInfo* m = manager.GetModelInfo(k);
        result.top.emplace_back(Text(m->GetEffects()), m->GetCriterionValue());
    }
}

// The serial search: the start model, then every step of the Gray code over all effects on one
// state, recorded in a top-N manager.
inline SearchResult RunSerial(const SubsetFixture& f, ALMConst_820::SelectCriterion criterion, int topN) {
    AkALM_820::ALMModelManager manager(criterion, true, topN);
    AkALM_820::ALMSubsetSearchState state = f.StartState();
    std::vector<int> positions;
    EXPECT_TRUE(AkALM_820::ALMSweepSeqGenerator::OrderPositions(f.AllEffects(), f.Design().ParamCounts(), positions));
    std::vector<double> coefficients;
    AkALM_820::ALMModelInfo record;
    f.Utils().RecordSubset(criterion, f.P(), state, 0, coefficients, record, manager);
    const std::uint64_t steps = AkALM_820::ALMSweepSeqGenerator::StepCount(static_cast<int>(positions.size()));
    for (std::uint64_t j = 0; j < steps; ++j) {
        const int effect = positions[static_cast<std::size_t>(AkALM_820::ALMSweepSeqGenerator::TogglePosition(j))];
        if (f.Utils().StepSubsetSearch(effect, state))
            f.Utils().RecordSubset(criterion, f.P(), state, 0, coefficients, record, manager);
    }
    SearchResult result;
    result.deferred = state.deferred;
    CollectTop(manager, result);
    return result;
}

// The search split for `tasks` threads (a power of two, at most 2^(effects / 2)) into as many
// tasks, run on a pool of as many threads.
// topN 0 records in list mode: every distinct model is kept.
inline SearchResult RunSplit(const SubsetFixture& f, int tasks, ALMConst_820::SelectCriterion criterion,
                             int topN, ReVero_820::AkCancelInfo& cancel) {
    std::vector<int> inner, outer;
    const int m = AkALM_820::ALMSweepSeqGenerator::SplitForTasks(f.AllEffects(), f.Design().ParamCounts(), tasks, inner, outer);
    EXPECT_EQ(1 << m, tasks);

    AkALM_820::ALMModelManager manager(criterion, topN > 0, topN);
    std::vector<AkALM_820::ALMModelManager> taskManagers(static_cast<std::size_t>(tasks - 1),
                                                         AkALM_820::ALMModelManager(criterion, topN > 0, topN));
    SearchResult result;
    result.slots.assign(static_cast<std::size_t>(tasks), AkCommon_820::AkStatus());
    AkALM_820::ALMSubsetSearchState builder = f.StartState();
    std::vector<std::unique_ptr<AkALM_820::ALMBestSubsetTask>> owned;
    owned.push_back(std::make_unique<AkALM_820::ALMBestSubsetTask>(builder, inner, criterion, f.Utils(), cancel, f.P(),
                                                                   manager, result.slots[0], 0, nullptr, 1, 0));
    for (int s = 0; s + 1 < tasks; ++s) {
        f.Utils().StepSubsetSearch(outer[static_cast<std::size_t>(AkALM_820::ALMSweepSeqGenerator::TogglePosition(
                                       static_cast<std::uint64_t>(s)))],
                                   builder);
        owned.push_back(std::make_unique<AkALM_820::ALMBestSubsetTask>(
            builder, inner, criterion, f.Utils(), cancel, f.P(), taskManagers[static_cast<std::size_t>(s)],
            result.slots[static_cast<std::size_t>(s + 1)], s + 1, nullptr, 10, 0));
    }
    std::vector<AkThread_820::IAkThreadTask*> list;
    for (const auto& t : owned) list.push_back(t.get());
    AkThread_820::AkStdThreadFactory factory;
    std::unique_ptr<AkThread_820::IAkThreadPool> pool(factory.CreateThreadPool(tasks));
    pool->RunParallelTasks(list);

    result.recorded = manager.GetNModels();
    for (const AkALM_820::ALMModelManager& other : taskManagers) result.recorded += other.GetNModels();
    bool failed = false;
    for (const AkCommon_820::AkStatus& slot : result.slots) failed = failed || slot.IsError();
    if (!failed && !cancel.WillCancel()) {
        for (AkALM_820::ALMModelManager& other : taskManagers) manager.Merge(other);
    }
    result.deferred = builder.deferred;
    for (const auto& t : owned) result.deferred = result.deferred || t->HasDeferredEffect();
    CollectTop(manager, result);
    return result;
}

} // namespace almtest

#endif
