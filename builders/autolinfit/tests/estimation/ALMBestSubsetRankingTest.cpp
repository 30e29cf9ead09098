// The kept models of the best-subsets search against leaps' exhaustive ranking
// (tools/refgen/autolinfit_best_subsets_ranked.R): the N best subsets of mtcars' ten covariates
// by the corrected AIC and by adjusted R-square, in the keeper's order, whether the search runs
// serially or split into 1 to 8 tasks; and mtcars with a covariate aliased with two others,
// which the search defers. (The 20-predictor fixture goes through the model builder in
// ALMModelBuilderSubsetsTest.)

#include "RankedSubsetsFixture.h"
#include "SubsetSearchFixture.h"

#include "autolinfit/settings/ALMConst.h"
#include "statbase/protocol/AkCancelInfo.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace AkALM_820 {
namespace alm_best_subset_ranking_test {

using almtest::RankedList;
using almtest::SearchResult;
using almtest::SubsetFixture;

const char* CriterionName(ALMConst_820::SelectCriterion c) { return c == ALMConst_820::kARS ? "ARS" : "AICC"; }

// The search of one reference case, serially (when asked) and split into each number of tasks.
void ExpectSearchesEqualReference(const SubsetFixture& f, const char* caseName, ALMConst_820::SelectCriterion criterion,
                                  int topN, bool serial, const std::vector<int>& tasks, bool aliased) {
    const std::string what = std::string(caseName) + " " + CriterionName(criterion);
    const RankedList expected = almtest::ReadRanked(caseName, CriterionName(criterion));
    std::vector<SearchResult> results;
    std::vector<std::string> names;
    if (serial) {
        results.push_back(almtest::RunSerial(f, criterion, topN));
        names.push_back(what + ", serial");
    }
    for (int t : tasks) {
        ReVero_820::AkCancelInfo cancel;
        results.push_back(almtest::RunSplit(f, t, criterion, topN, cancel));
        names.push_back(what + ", " + std::to_string(t) + " tasks");
    }
    const std::map<int, almtest::SubsetRow> lm = aliased ? almtest::ReadSubsets() : std::map<int, almtest::SubsetRow>();
    for (std::size_t r = 0; r < results.size(); ++r) {
        almtest::ExpectRankedEqual(expected, results[r].top, names[r], aliased);
        EXPECT_EQ(results[r].deferred, aliased) << names[r];
        if (!aliased) continue;
        // Whichever of the models tied by rounding is kept, its value is lm's for its effects.
        for (const auto& model : results[r].top) {
            int mask = 0;
            for (std::size_t e = 0; e < model.first.size(); ++e)
                if (model.first[e] == '1') mask |= 1 << e;
            if (mask == 0) continue;
            const almtest::SubsetRow& want = lm.at(mask);
            almtest::ExpectRelNear(criterion == ALMConst_820::kARS ? want.adjR2 : want.aicc, model.second,
                                   names[r] + " " + model.first);
        }
    }
}

TEST(ALMBestSubsetRanking, MtcarsKeptModelsEqualTheExhaustiveRankingWhateverTheSplit) {
    const std::vector<std::vector<double>> records = almtest::MtcarsAllRecords();
    for (ALMConst_820::SelectCriterion criterion : {ALMConst_820::kAICC, ALMConst_820::kARS}) {
        const SubsetFixture f(records, almtest::kAllMpg, almtest::MtcarsCovariates(false), criterion);
        ExpectSearchesEqualReference(f, "mtcars10_top10", criterion, 10, true, {1, 2, 4, 8}, false);
        ExpectSearchesEqualReference(f, "mtcars10_top100", criterion, 100, true, {1, 2, 4, 8}, false);
    }
}

TEST(ALMBestSubsetRanking, AliasedCovariateKeepsTheRankingOfTheFullRankSubsets) {
    // dispwt = disp + wt: the subsets holding all three are never formed; the others rank as lm
    // ranks them, up to the order of models that fit alike.
    const std::vector<std::vector<double>> records = almtest::MtcarsAllRecords();
    for (ALMConst_820::SelectCriterion criterion : {ALMConst_820::kAICC, ALMConst_820::kARS}) {
        const SubsetFixture f(records, almtest::kAllMpg, almtest::MtcarsCovariates(true), criterion);
        ExpectSearchesEqualReference(f, "aliased_top10", criterion, 10, true, {1, 2, 4, 8}, true);
    }
}

}  // namespace alm_best_subset_ranking_test
} // namespace AkALM_820
