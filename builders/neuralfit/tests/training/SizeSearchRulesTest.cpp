// The rules of the hidden-unit size search, each on a search whose trainings are scripted (the
// training and test errors and the error ratio each hidden-unit count reaches) so that the rule
// decides the size chosen: the removal of units while the test error does not rise, the turn
// to adding units, the anchor's error ratio (0.01) that ends the search without adding, the
// search's error ratio (0.1) that ends the repetitions, and the tie of two sizes, which goes to
// the smaller. The annealing's own error ratio (0.05) on real trainings.

#include "VectorRecordSource.h"
#include "neuralfit/network/NNetwork.h"
#include "neuralfit/training/IOptimizationAlgorithm.h"
#include "neuralfit/training/MLPAlgorithm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <valarray>

namespace size_search_rules_test {

using namespace AkNNCommon_820;
using namespace AkNeural_820;
using AkCommon_820::AkStatus;
using AkCommon_820::MultiPassRecordIter;

// Thirty encoded records: two inputs, one continuous output unit.
std::vector<std::vector<double>> Rows(double noise) {
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 30; ++i) {
        const double x1 = i / 15.0 - 1.0, x2 = std::cos(0.7 * i);
        rows.push_back({x1, x2, 0.6 * x1 - 0.4 * x2 + noise * std::sin(2.3 * i + 0.5)});
    }
    return rows;
}

struct Figures {
    double training, test, ratio;
};

// A perceptron whose every training reaches the figures scripted for its hidden-unit count.
class ScriptedSearch : public AkNeural_820::MLPAlgorithm {
public:
    ScriptedSearch(MLPSettings& settings, MultiPassRecordIter& training, std::map<int, Figures> script)
        : AkNeural_820::MLPAlgorithm(settings, training, nullptr), fScript(std::move(script)) {}

    AkStatus Annealing(MultiPassRecordIter&, MultiPassRecordIter*, int, int, bool, double&, double& errorRatio,
                       std::valarray<double>&, bool& satisfied) override {
        const int units = GetNetwork()->GetNUnits(1);
        fvTrained.push_back(units);
        const Figures& f = fScript.at(units);
        GetOptimizer()->SetStats(f.training, f.test, 0.0, 0.0, f.ratio, -1);
        errorRatio = f.ratio;
        satisfied = false;
        return AkStatus();
    }

    std::vector<int> fvTrained; // the hidden-unit count of every training, in order

private:
    std::map<int, Figures> fScript;
};

struct SearchCase {
    const char* name;
    int start, min, max;
    std::map<int, Figures> script;
    int chosen;
    std::vector<int> trained;
};

TEST(SizeSearchRules, ScriptedSearches) {
    // Figures of a size whose error keeps falling as units are added.
    auto falling = [](double ratio) {
        return std::map<int, Figures>{{2, {0.5, 0.5, ratio}}, {3, {0.4, 0.4, 0.05}}, {4, {0.3, 0.3, 0.05}}, {5, {0.2, 0.2, 0.05}}};
    };
    const std::vector<int> five(5, 2);
    const SearchCase cases[] = {
        {"units are removed while the test error does not rise; the search ends two sizes away",
         4, 1, 6, {{4, {0.5, 0.5, 0.05}}, {3, {0.4, 0.4, 0.05}}, {2, {0.3, 0.3, 0.05}}, {1, {0.35, 0.35, 0.05}}, {5, {0.45, 0.45, 0.05}}},
         2, {4, 3, 2, 1}},
        {"a worse first removal turns to adding units",
         3, 1, 5, {{3, {0.5, 0.5, 0.05}}, {2, {0.6, 0.6, 0.05}}, {4, {0.4, 0.4, 0.05}}, {5, {0.3, 0.3, 0.05}}},
         5, {3, 2, 4, 5}},
        {"a worse first removal after an anchor of ratio 0.01 at most ends the search",
         3, 1, 5, {{3, {0.5, 0.5, 0.01}}, {2, {0.6, 0.6, 0.05}}, {4, {0.4, 0.4, 0.05}}, {5, {0.3, 0.3, 0.05}}},
         3, {3, 2}},
        {"an anchor at the smallest size with ratio 0.01 at most adds nothing", 2, 2, 5, falling(0.01), 2, {2}},
        {"an anchor at the smallest size with ratio 0.005 adds nothing", 2, 2, 5, falling(0.005), 2, {2}},
        {"an anchor at the smallest size with ratio 0.0101 grows", 2, 2, 5, falling(0.0101), 5, {2, 3, 4, 5}},
        {"an added size of ratio 0.01 at most ends the growth",
         2, 2, 5, {{2, {0.5, 0.5, 0.05}}, {3, {0.4, 0.4, 0.01}}, {4, {0.3, 0.3, 0.05}}, {5, {0.2, 0.2, 0.05}}},
         3, {2, 3}},
        {"an added size of ratio 0.0101 lets the growth go on",
         2, 2, 5, {{2, {0.5, 0.5, 0.05}}, {3, {0.4, 0.4, 0.0101}}, {4, {0.3, 0.3, 0.05}}, {5, {0.2, 0.2, 0.05}}},
         5, {2, 3, 4, 5}},
        {"a size that does not lower the training error ends the growth",
         2, 2, 5, {{2, {0.5, 0.5, 0.05}}, {3, {0.5, 0.4, 0.05}}, {4, {0.3, 0.3, 0.05}}, {5, {0.2, 0.2, 0.05}}},
         3, {2, 3}},
        {"a search ratio of 0.1 ends the repetitions", 2, 2, 2, {{2, {0.5, 0.5, 0.1}}}, 2, {2}},
        {"a search ratio of 0.09 ends the repetitions", 2, 2, 2, {{2, {0.5, 0.5, 0.09}}}, 2, {2}},
        {"a search ratio above 0.1 repeats the search five times", 2, 2, 2, {{2, {0.5, 0.5, 0.101}}}, 2, five},
        {"two sizes of equal test error: the smaller is chosen",
         3, 1, 4, {{3, {0.5, 0.5, 0.5}}, {2, {0.4, 0.4, 0.5}}, {1, {0.4, 0.4, 0.5}}, {4, {0.45, 0.45, 0.5}}},
         1, {3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1}},
        {"after five repetitions the best test error is chosen",
         3, 1, 4, {{3, {0.5, 0.5, 0.5}}, {2, {0.6, 0.6, 0.5}}, {4, {0.4, 0.4, 0.5}}},
         4, {3, 2, 4, 3, 2, 4, 3, 2, 4, 3, 2, 4, 3, 2, 4}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        MLPSettings settings(2, {1}, 30);
        settings.SetNumHiddenLayers(1);
        settings.SetNumHiddenUnits(c.start, 1);
        settings.SetNHiddenUnitsRange(c.min, c.max);
        aktest::VectorRecordSource records(Rows(0.1));
        ScriptedSearch search(settings, records, c.script);
        ASSERT_TRUE(search.SelectArchitecture().IsOK()) << search.GetStatus().GetErrorCode();
        EXPECT_EQ(search.GetNumberOfHiddenUnits(), c.chosen);
        EXPECT_EQ(search.GetSettings()->GetNumHiddenUnits(1), c.chosen);
        EXPECT_EQ(search.fvTrained, c.trained);
    }
}

// The annealing stops at its first training when the error ratio falls below 0.05: the noise of
// the two targets puts the ratio just below it (0.044) and just above it (0.056).
TEST(SizeSearchRules, AnnealingErrorRatio) {
    const struct {
        double noise;
        double low, high; // where the fixture puts the ratio
    } cases[] = {{0.13, 0.04, 0.05}, {0.147, 0.05, 0.06}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.noise);
        MLPSettings settings(2, {1}, 30);
        settings.SetNumHiddenLayers(1);
        settings.SetNumHiddenUnits(2, 1);
        settings.SetMaxNDataPasses(400);
        std::vector<std::vector<double>> rows = Rows(c.noise);
        aktest::VectorRecordSource training(rows);
        AkNeural_820::MLPAlgorithm alg(settings, training, nullptr);
        ASSERT_NE(alg.GetNetwork(), nullptr);
        aktest::VectorRecordSource sample(rows);
        double bestTest = 1e300, ratio = -1.0;
        std::valarray<double> best;
        bool satisfied = false;
        ASSERT_TRUE(alg.Annealing(sample, nullptr, 30, 0, false, bestTest, ratio, best, satisfied).IsOK());
        EXPECT_GT(ratio, c.low);
        EXPECT_LT(ratio, c.high);
        EXPECT_EQ(satisfied, ratio < 0.05) << ratio;
    }
}

}  // namespace size_search_rules_test
