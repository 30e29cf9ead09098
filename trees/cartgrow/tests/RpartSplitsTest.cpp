#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SplitSearchHarness.h"

namespace rpart_splits_test {

using namespace carttest;

// One root split of rpart's reference: a predictor's best split (competitor), the primary,
// or a surrogate.
struct RefSplit {
    std::string var;
    double value = 0;  // improve (competitors) or adj (surrogates)
    bool ordered = true;
    double cut = 0;
    bool lowLeft = true;  // ordered: values below the cut go rpart's left
    std::string dirs;     // nominal: L, R or - per level code
};

struct RefCase {
    std::vector<double> head;  // N and the priors (classification) or N and the root's SS
    std::map<std::string, std::vector<std::string>> levels;
    std::vector<RefSplit> competitors;
    RefSplit primary;
    std::vector<RefSplit> surrogates;
};

RefSplit ParseSplit(const std::vector<std::string>& t, std::size_t at, double value, bool withLowLeft) {
    RefSplit s;
    s.var = t[2];
    s.value = value;
    s.ordered = t[at] == "ord";
    if (s.ordered) {
        s.cut = withLowLeft || at + 1 < t.size() ? Number(t[at + 1]) : 0;
        if (withLowLeft) s.lowLeft = t[at + 2] == "1";
    } else {
        s.dirs = t[at + 1];
    }
    return s;
}

std::map<std::string, RefCase> ReadReference() {
    std::map<std::string, RefCase> cases;
    for (const auto& t : GoldenTokens("cart_rpart_splits.txt")) {
        RefCase& c = cases[t[1]];
        if (t[0] == "case") {
            for (std::size_t i = 2; i < t.size(); ++i) c.head.push_back(Number(t[i]));
        } else if (t[0] == "levels") {
            c.levels[t[2]] = std::vector<std::string>(t.begin() + 3, t.end());
        } else if (t[0] == "comp") {
            c.competitors.push_back(ParseSplit(t, 4, Number(t[3]), false));
        } else if (t[0] == "prim") {
            RefSplit s;
            s.var = t[2];
            s.ordered = t[3] == "ord";
            if (s.ordered) s.lowLeft = t[4] == "1";
            else s.dirs = t[4];
            c.primary = s;
        } else if (t[0] == "surr") {
            c.surrogates.push_back(ParseSplit(t, 4, Number(t[3]), true));
        }
    }
    return cases;
}

// rpart's side of a level as our child (rpart's left is our child 0 unless flipped); -1 absent.
int ChildOfDir(char d, bool flipped) {
    if (d == '-') return -1;
    return (d == 'L') != flipped ? 0 : 1;
}

// Whether our nominal split sends rpart's left levels to child 1; fails when the partitions
// differ.
bool NominalFlip(const tree_800::SplitRuleImp& rule, const std::string& dirs, const std::string& what) {
    const auto& n = dynamic_cast<const tree_800::NSplitRule&>(rule);
    bool flipped = false;
    for (std::size_t c = 0; c < dirs.size(); ++c) {
        if (dirs[c] != '-') {
            flipped = n.GetCatMapping(static_cast<int>(c)) != ChildOfDir(dirs[c], false);
            break;
        }
    }
    for (std::size_t c = 0; c < dirs.size(); ++c) {
        EXPECT_EQ(n.GetCatMapping(static_cast<int>(c)), ChildOfDir(dirs[c], flipped)) << what << " level " << c;
    }
    return flipped;
}

struct DataCase {
    std::string name;
    std::string csv;
    std::string target;
    bool surrogates;  // rpart counts surrogate agreement unweighted by priors: empirical only
};

class RpartSplits : public ::testing::TestWithParam<DataCase> {};

// Every predictor's best split equals rpart's (cut point, or category directions; improvement to
// 1e-10 relative), and with rpart's primary each surrogate equals rpart's in cut, direction and
// association (1e-12), its default child being the child that receives more records.
TEST_P(RpartSplits, RootSplitsEqualRpart) {
    const DataCase& dc = GetParam();
    const auto all = ReadReference();
    ASSERT_EQ(all.count(dc.name), 1u) << dc.name;
    const RefCase& ref = all.at(dc.name);
    const Records recs = LoadCsv(std::string(AK_TESTDATA_DIR "/") + dc.csv, dc.target, ref.levels);
    const double n = ref.head[0];
    ASSERT_EQ(static_cast<double>(recs.target.size()), n);
    const bool classification = ref.head.size() > 2;
    const std::vector<double> priors = classification ? std::vector<double>(ref.head.begin() + 1, ref.head.end())
                                                      : std::vector<double>();
    RootNode root(recs, priors);

    ASSERT_EQ(static_cast<int>(ref.competitors.size()), recs.NumPredictors());
    for (const RefSplit& r : ref.competitors) {
        const int p = recs.Find(r.var);
        ASSERT_GE(p, 0) << r.var;
        const auto rule = root.Competitor(p);
        ASSERT_NE(rule, nullptr) << dc.name << " " << r.var;
        const double ours = StatisticOf(*rule, tree_800::kImprovement);
        const double expected = classification ? r.value / n : r.value * ref.head[1] / n;
        EXPECT_NEAR(ours, expected, 1e-10 * expected) << dc.name << " " << r.var;
        if (r.ordered) {
            EXPECT_EQ(dynamic_cast<const tree_800::OSplitRule&>(*rule).GetCutPoint(), r.cut) << dc.name << " " << r.var;
        } else {
            NominalFlip(*rule, r.dirs, dc.name + " " + r.var);
        }
    }
    if (!dc.surrogates) return;

    const int pp = recs.Find(ref.primary.var);
    const auto primary = root.Competitor(pp);
    ASSERT_NE(primary, nullptr);
    // Our child 0 holds the low values (ordered) or our mapped levels; rpart's left may be the
    // other child.
    const bool flipped = ref.primary.ordered ? !ref.primary.lowLeft : NominalFlip(*primary, ref.primary.dirs, "primary");
    std::vector<bool> expectSurrogate(static_cast<std::size_t>(recs.NumPredictors()), false);
    for (const RefSplit& r : ref.surrogates) {
        const int p = recs.Find(r.var);
        ASSERT_GE(p, 0) << r.var;
        expectSurrogate[static_cast<std::size_t>(p)] = true;
        const auto rule = root.Surrogate(p, *primary);
        ASSERT_NE(rule, nullptr) << dc.name << " surrogate " << r.var;
        EXPECT_NEAR(StatisticOf(*rule, tree_800::kAssociation), r.value, 1e-12) << dc.name << " " << r.var;
        if (r.ordered) {
            const auto& o = dynamic_cast<const tree_800::OSplitRule&>(*rule);
            EXPECT_EQ(o.GetCutPoint(), r.cut) << dc.name << " " << r.var;
            // The low values go to rpart's left or right, which is our child 0 or 1.
            const int lowChild = ChildOfDir(r.lowLeft ? 'L' : 'R', flipped);
            EXPECT_EQ(o.IsReverse(), lowChild == 1) << dc.name << " " << r.var;
        } else {
            const auto& nr = dynamic_cast<const tree_800::NSplitRule&>(*rule);
            for (std::size_t c = 0; c < r.dirs.size(); ++c) {
                EXPECT_EQ(nr.GetCatMapping(static_cast<int>(c)), ChildOfDir(r.dirs[c], flipped))
                    << dc.name << " " << r.var << " level " << c;
            }
        }
        // Empirical priors: the default child is the child that receives more records.
        const std::vector<double> w = root.RoutedWeights(*rule);
        EXPECT_EQ(rule->GetDefaultChild(), w[0] > w[1] ? 0 : 1) << dc.name << " " << r.var;
    }
    // The predictors rpart found no surrogate on agree no better than the primary's default.
    for (int p = 0; p < recs.NumPredictors(); ++p) {
        if (p == pp || expectSurrogate[static_cast<std::size_t>(p)]) continue;
        EXPECT_EQ(root.Surrogate(p, *primary), nullptr) << dc.name << " " << recs.names[static_cast<std::size_t>(p)];
    }
}

INSTANTIATE_TEST_SUITE_P(Data, RpartSplits,
                         ::testing::Values(DataCase{"kyphosis", "kyphosis.csv", "Kyphosis", true},
                                           DataCase{"kyphosis_prior", "kyphosis.csv", "Kyphosis", false},
                                           DataCase{"iris", "iris.csv", "Species", true},
                                           DataCase{"cars_type", "car_test_frame.csv", "Type", true},
                                           DataCase{"cars_price", "car_test_frame.csv", "Price", true}),
                         [](const ::testing::TestParamInfo<DataCase>& i) { return i.param.name; });

// The gears of mtcars (3, 4, 5 coded 0, 1, 2) as an ordinal target; mpg, hp, wt and qsec
// continuous, cyl (4, 6, 8) and carb (1, 2, 3, 4, 6, 8) nominal, coded by rank.
Records Gears() {
    const quotedcsv::CsvTable t = quotedcsv::ReadCsvFile(AK_TESTDATA_DIR "/mtcars.csv");
    Records r;
    r.names = {"mpg", "hp", "wt", "qsec", "cyl", "carb"};
    r.nominal = {false, false, false, false, true, true};
    const std::vector<std::vector<double>> codes = {{}, {}, {}, {}, {4, 6, 8}, {1, 2, 3, 4, 6, 8}};
    for (const auto& row : t.rows) {
        r.target.push_back(Number(row[static_cast<std::size_t>(t.Column("gear"))].text) - 3);
        std::vector<double> x;
        for (std::size_t p = 0; p < r.names.size(); ++p) {
            double v = Number(row[static_cast<std::size_t>(t.Column(r.names[p]))].text);
            if (!codes[p].empty()) v = static_cast<double>(std::find(codes[p].begin(), codes[p].end(), v) - codes[p].begin());
            x.push_back(v);
        }
        r.x.push_back(x);
    }
    return r;
}

// The twoing and ordered twoing searches, ordered and nominal, equal an R transcription of the
// measures: every predictor's best split and its improvement (1e-12).
TEST(TwoingSearch, EqualsRTranscription) {
    const Records iris = LoadCsv(AK_TESTDATA_DIR "/iris.csv", "Species", {});
    const Records gears = Gears();
    std::string name, criterion;
    std::vector<double> priors;
    int checked = 0;
    for (const auto& t : GoldenTokens("cart_twoing_r.txt")) {
        if (t[0] == "tcase") {
            name = t[1];
            criterion = t[2];
            priors.clear();
            for (std::size_t i = 3; i < t.size(); ++i) priors.push_back(Number(t[i]));
            continue;
        }
        const Records& recs = name == "iris" ? iris : gears;
        std::unique_ptr<cart_800::ClsEngine> engine;
        if (criterion == "twoing") engine = std::make_unique<cart_800::TwoingEngine>();
        else engine = std::make_unique<cart_800::OrderedTwoingEngine>();
        RootNode root(recs, priors, std::move(engine));
        const int p = recs.Find(t[2]);
        ASSERT_GE(p, 0) << t[2];
        const auto rule = root.Competitor(p);
        const std::string what = name + " " + criterion + " " + t[2];
        ASSERT_NE(rule, nullptr) << what;
        EXPECT_NEAR(StatisticOf(*rule, tree_800::kImprovement), Number(t[3]), 1e-12) << what;
        if (t[4] == "ord") {
            EXPECT_EQ(dynamic_cast<const tree_800::OSplitRule&>(*rule).GetCutPoint(), Number(t[5])) << what;
        } else {
            EXPECT_FALSE(NominalFlip(*rule, t[5], what)) << what;  // the candidate set goes left
        }
        ++checked;
    }
    EXPECT_EQ(checked, 20);
}

}  // namespace rpart_splits_test
