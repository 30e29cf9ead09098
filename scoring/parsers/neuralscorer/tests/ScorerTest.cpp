// The network scorer over hand-built networks: value preparation (missing values, outliers,
// replacements, invalid categories) and the class outputs (residual category, negative shift,
// the three confidence methods), each against hand calculations.
#include "neuralscorer/ScoringINLayers.h"
#include "neuralscorer/ScoringNNetScorer.h"
#include "neuralscorer/ScoringNeuron.h"
#include "scorehub/ScoringStatus.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkContVar.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace scorer_test {

using namespace AkScoring_820;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using AkXML_820::AkContVar;
using AkXML_820::IAkVariable;

// Two uses meet in this constant: the case table writes it where a setting is to be left alone,
// and the tests expect it as the prediction when a needed value is missing. Both compare with ==
// or EXPECT_EQ, so it has to be the exact value the library returns.
const double kSysmis = Value::GetSysmisValue();

// The index is the neuron's own node number; from and weights run in parallel, so weights[k]
// applies to the node from[k]. The pointer goes into a ScoringMLPLayers, and the tests do not
// delete it themselves.
ScoringNeuron* Neuron(int index, double bias, std::vector<int> from, std::vector<double> weights) {
    auto* n = new ScoringNeuron(index);
    n->SetBias(bias);
    n->SetFromIndexes(from);
    n->SetWeights(weights);
    return n;
}

// Nodes(5) gives n0 to n4 mapped to 0 to 4. The count has to cover input and output nodes
// together, since the neurons refer to both by these numbers.
std::map<std::string, int> Nodes(int n) {
    std::map<std::string, int> nodes;
    for (int i = 0; i < n; ++i) nodes["n" + std::to_string(i)] = i;
    return nodes;
}

// y = x + 10 [c = a] + 20 [c = b] + 30 [c = cc]: x continuous in [0, 100], c a text category
// with three input units, y a continuous target read from one identity output unit.
struct RegressionNet {
    // Members are destroyed in reverse order, so the scorer goes before the list whose variables
    // it was given. Keep scorer declared last.
    AkXML_820::AkSettings settings;
    AkXML_820::AkVarList list;
    std::unique_ptr<ScoringNNetScorer> scorer;

    explicit RegressionNet(AkContVar::OutlierHandleMethod method) {
        list.AddContVar("x", "x", 0.0, 100.0, IAkVariable::InputRole, false, 0);
        list.AddCatVar("c", "c", std::vector<std::string>{"a", "b", "cc"}, IAkVariable::InputRole);
        list.AddContVar("y", "y", IAkVariable::TargetResponseRole);
        // The cast relies on x having been added as a continuous variable just above; otherwise it
        // would yield null and the call would dereference it.
        dynamic_cast<AkContVar*>(list.GetVariable("x"))->SetOutlierHandleMethod(method);
        scorer = std::make_unique<ScoringNNetScorer>(settings, list, ScoringNNetScorer::MLP);
        scorer->SetTargetVar({list.GetVariable("y")});
        scorer->SetPredictorVarNames({"x", "c"});
        // One unit for x and three for c, in the order of the predictor names: x is node 0, c
        // takes nodes 1 to 3, and the output neuron is therefore node 4.
        scorer->SetInputCategs({1, 3});
        std::vector<ScoringINLayers*> layers{new ScoringMLPLayers(
            ScoringINLayers::kOutputLayer, 1, {Neuron(4, 0.0, {0, 1, 2, 3}, {1.0, 10.0, 20.0, 30.0})},
            ScoringINLayers::kIdentityAF, 1, kSysmis)};
        scorer->SetLayerInfo(layers);
        scorer->SetIndexMap(Nodes(5));
        // The numbers are positions within c's own units, not node numbers. Category b has
        // position 1, so it switches on node 2, whose weight is 20.
        scorer->SetEncodingMap({{"c", {{"a", 0}, {"b", 1}, {"cc", 2}}}});
        scorer->SetStringVarCategories({{"c", {"a", "b", "cc"}}});
    }
};

// Each row changes one aspect of preparing x or c, and the prediction shows which value reached
// the network. With x = 120 and c = a, keeping the outlier gives 130, clamping to the maximum
// gives 100 + 10 = 110, and treating it as missing with replacement 50 gives 60.
TEST(NNetScorer, ValuePreparationTable) {
    struct Case {
        const char* what;
        AkContVar::OutlierHandleMethod method;
        Value x, c;
        const char* xReplacement;
        const char* cReplacement;
        // Position of the category that stands in for an invalid one: 2.0 selects cc, so x = 1
        // gives 31. It does not serve a null c, which still ends in 260084. With kSysmis the
        // setter is not called.
        double cDefault;
        // Position of the category used when c is null: 1.0 selects b, so x = 1 gives 21. With
        // kSysmis the setter is not called.
        double cMissingNumber;
        long code; // 0 for a scored record
        double y;  // the prediction, kSysmis when set to missing
    };
    // The two failures differ in what they leave behind. A missing value (260084) sets the
    // prediction to kSysmis, while an invalid category (260083) leaves the earlier prediction in
    // place, hence the -7.0 in the last row.
    const Case cases[] = {
        {"plain", AkContVar::OutliersAsIs, Value(5.0), Value("b"), nullptr, nullptr, kSysmis, kSysmis, 0, 25.0},
        {"outlier kept", AkContVar::OutliersAsIs, Value(120.0), Value("a"), nullptr, nullptr, kSysmis, kSysmis, 0, 130.0},
        {"outlier to maximum", AkContVar::OutliersAsExtremeValues, Value(120.0), Value("a"), nullptr, nullptr, kSysmis, kSysmis, 0, 110.0},
        {"outlier to minimum", AkContVar::OutliersAsExtremeValues, Value(-3.0), Value("a"), nullptr, nullptr, kSysmis, kSysmis, 0, 10.0},
        {"outlier missing", AkContVar::OutliersAsMissingValues, Value(120.0), Value("a"), nullptr, nullptr, kSysmis, kSysmis, 260084, kSysmis},
        {"outlier replaced", AkContVar::OutliersAsMissingValues, Value(120.0), Value("a"), "50", nullptr, kSysmis, kSysmis, 0, 60.0},
        {"x null", AkContVar::OutliersAsIs, Value(), Value("a"), nullptr, nullptr, kSysmis, kSysmis, 260084, kSysmis},
        {"c null, replacement text", AkContVar::OutliersAsIs, Value(1.0), Value(), nullptr, "cc", kSysmis, kSysmis, 0, 31.0},
        {"c null, missing number", AkContVar::OutliersAsIs, Value(1.0), Value(), nullptr, nullptr, kSysmis, 1.0, 0, 21.0},
        {"c null, nothing", AkContVar::OutliersAsIs, Value(1.0), Value(), nullptr, nullptr, 2.0, kSysmis, 260084, kSysmis},
        {"c invalid, default", AkContVar::OutliersAsIs, Value(1.0), Value("zz"), nullptr, nullptr, 2.0, kSysmis, 0, 31.0},
        {"c invalid, no default", AkContVar::OutliersAsIs, Value(1.0), Value("zz"), nullptr, nullptr, kSysmis, kSysmis, 260083, -7.0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        // A new net for each row keeps replacements and defaults set for one case from reaching
        // the next.
        RegressionNet net(t.method);
        // The replacement is set on the variable after the scorer was built from the list, so the
        // expected 60 also shows that the scorer sees later changes to its variables.
        if (t.xReplacement) net.list.GetVariable("x")->SetMissingValueReplacement(t.xReplacement);
        if (t.cReplacement) net.list.GetVariable("c")->SetMissingValueReplacement(t.cReplacement);
        if (t.cDefault != kSysmis) net.scorer->SetCateDefaultValues({{"c", t.cDefault}});
        if (t.cMissingNumber != kSysmis) net.scorer->SetCateReplacementValues({{"c", t.cMissingNumber}});
        ValueRecord in, out;
        in.Add("x", t.x);
        in.Add("c", t.c);
        ASSERT_TRUE(net.scorer->Scorable(out).IsOK());
        out["prediction"] = Value(-7.0); // shows whether a failure writes the prediction
        const auto status = net.scorer->Score(in, out);
        EXPECT_EQ(status.IsOK() ? 0L : status.GetErrorCode(), t.code);
        EXPECT_EQ(out.Get("prediction").GetReal(), t.y);
    }
}

// What is resolved before the first record follows the setters called after it, and records of
// another layout (fields in another order, a field more) are read by their own positions.
TEST(NNetScorer, LaterSettersAndRecordLayouts) {
    // The first Score has to fail with 260083 before the default is set; that way the later 31 = 1
    // + 30 proves that the setter takes effect on a scorer already in use.
    RegressionNet net(AkContVar::OutliersAsIs);
    ValueRecord out;
    net.scorer->Scorable(out);
    ValueRecord in;
    in.Add("x", Value(1.0));
    in.Add("c", Value("zz"));
    EXPECT_EQ(net.scorer->Score(in, out).GetErrorCode(), 260083);
    net.scorer->SetCateDefaultValues({{"c", 2.0}});
    ASSERT_TRUE(net.scorer->Score(in, out).IsOK());
    EXPECT_EQ(out.Get("prediction").GetReal(), 31.0);

    ValueRecord reversed;
    reversed.Add("c", Value("b"));
    reversed.Add("x", Value(3.0));
    ValueRecord wider;
    wider.Add("w", Value(100.0));
    wider.Add("c", Value("a"));
    wider.Add("x", Value(7.0));
    // Two rounds make every layout come back after a different one, so positions remembered from
    // the previous record would show up as wrong sums. Expected are 3 + 20 = 23, 7 + 10 = 17 with
    // the extra field w ignored, and 1 + 30 = 31 through the default.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(net.scorer->Score(reversed, out).IsOK());
        EXPECT_EQ(out.Get("prediction").GetReal(), 23.0);
        ASSERT_TRUE(net.scorer->Score(wider, out).IsOK());
        EXPECT_EQ(out.Get("prediction").GetReal(), 17.0);
        ASSERT_TRUE(net.scorer->Score(in, out).IsOK());
        EXPECT_EQ(out.Get("prediction").GetReal(), 31.0);
    }
}

TEST(NNetScorer, ValidCategoryWithoutUnitSetsNone) {
    RegressionNet net(AkContVar::OutliersAsIs);
    // Only the encoding loses a; the list of valid categories set by RegressionNet still holds it.
    // The value is thus accepted but switches on none of c's units, leaving y = x.
    net.scorer->SetEncodingMap({{"c", {{"b", 1}, {"cc", 2}}}});
    ValueRecord in, out;
    in.Add("x", Value(2.0));
    in.Add("c", Value("a"));
    net.scorer->Scorable(out);
    ASSERT_TRUE(net.scorer->Score(in, out).IsOK());
    EXPECT_EQ(out.Get("prediction").GetReal(), 2.0); // not 12: "a" is not the first unit
}

TEST(NNetScorer, MultiTargetMissingPredictionIsAMap) {
    AkXML_820::AkSettings settings;
    AkXML_820::AkVarList list;
    list.AddContVar("x", "x", IAkVariable::InputRole);
    list.AddContVar("y", "y", IAkVariable::TargetResponseRole);
    list.AddCatVar("t", "t", std::vector<std::string>{"p", "q"}, IAkVariable::TargetResponseRole);
    // No layers or index map are set: the null x has to end scoring before the network is
    // evaluated.
    ScoringNNetScorer scorer(settings, list, ScoringNNetScorer::MLP);
    scorer.SetTargetVar({list.GetVariable("y"), list.GetVariable("t")});
    scorer.SetPredictorVarNames({"x"});
    scorer.SetInputCategs({1});
    scorer.SetEncodingMap({});
    ValueRecord in, out;
    in.Add("x", Value());
    scorer.Scorable(out);
    EXPECT_EQ(scorer.Score(in, out).GetErrorCode(), 260084);
    Value prediction = out.Get("prediction");
    // The names are expected with t before y although the targets were given as y, t.
    EXPECT_EQ(prediction.Names(), (std::vector<std::string>{"t", "y"}));
    EXPECT_EQ(prediction["y"].GetReal(), kSysmis);
}

// A classifier whose output units carry fixed values (their biases), so the class outputs can be
// checked for any unit values.
struct ClassNet {
    AkXML_820::AkSettings settings;
    AkXML_820::AkVarList list;
    std::unique_ptr<ScoringNNetScorer> scorer;

    // There may be fewer units than categories, but not more, because categories[j] is read for
    // each unit. A category left without a unit becomes the residual one.
    ClassNet(std::vector<std::string> categories, const std::vector<double>& units) {
        list.AddContVar("x", "x", IAkVariable::InputRole);
        list.AddCatVar("t", "t", categories, IAkVariable::TargetResponseRole);
        scorer = std::make_unique<ScoringNNetScorer>(settings, list, ScoringNNetScorer::MLP);
        scorer->SetTargetVar({list.GetVariable("t")});
        scorer->SetPredictorVarNames({"x"});
        scorer->SetInputCategs({1});
        std::vector<ScoringNeuron*> neurons;
        std::map<std::string, std::map<std::string, int>> outCats;
        std::vector<std::map<std::string, Value>> valueMaps;
        for (size_t j = 0; j < units.size(); ++j) {
            // The weight 0.0 cancels the input, so output node j + 1 yields exactly units[j]
            // whatever x is. Neurons, outCats positions and valueMaps all follow the same order j.
            neurons.push_back(Neuron(static_cast<int>(j) + 1, units[j], {0}, {0.0}));
            outCats["t"][categories[j]] = static_cast<int>(j);
            valueMaps.push_back({{"t", Value(categories[j])}});
        }
        std::vector<ScoringINLayers*> layers{new ScoringMLPLayers(ScoringINLayers::kOutputLayer,
                                                                  static_cast<int>(units.size()), neurons,
                                                                  ScoringINLayers::kIdentityAF, 3, kSysmis)};
        scorer->SetLayerInfo(layers);
        // One node more than there are output units, for the input node 0.
        scorer->SetIndexMap(Nodes(static_cast<int>(units.size()) + 1));
        scorer->SetEncodingMap({});
        scorer->SetOutputCates(outCats, valueMaps);
    }
};

TEST(NNetScorer, ClassOutputs) {
    struct Case {
        const char* what;
        std::vector<double> units;
        ScoringNNetScorer::ConfMethod method;
        const char* predicted;
        double probability;
        double confidence;
        std::map<std::string, double> members;
    };
    // Softmax confidence of the winning unit for the units 0.7, 0.2, 0.1, about 0.464. The
    // probability in that row stays 0.7, as the method changes only the confidence.
    const double e = std::exp(0.7) / (std::exp(0.7) + std::exp(0.2) + std::exp(0.1));
    // Negative shift: adding 0.2 to -0.2, 0.4, 0.8 gives 0, 0.6, 1.0, and dividing by the sum 1.6
    // gives 0, 0.375, 0.625. Residual: units 0.2 and 0.3 leave 1 - 0.5 = 0.5 for c, which wins.
    // With 0.45 and 0.1 the residual 0.45 only ties with a, so a stays predicted and the margin is
    // 0.
    const Case cases[] = {
        {"margin", {0.7, 0.2, 0.1}, ScoringNNetScorer::kMarginConf, "a", 0.7, 0.7 - 0.2, {{"a", 0.7}, {"b", 0.2}, {"c", 0.1}}},
        {"simple max", {0.7, 0.2, 0.1}, ScoringNNetScorer::kSimpleMaxConf, "a", 0.7, 0.7, {{"a", 0.7}, {"b", 0.2}, {"c", 0.1}}},
        {"softmax", {0.7, 0.2, 0.1}, ScoringNNetScorer::kSoftmaxConf, "a", 0.7, e, {{"a", 0.7}, {"b", 0.2}, {"c", 0.1}}},
        {"negative shift", {-0.2, 0.4, 0.8}, ScoringNNetScorer::kSimpleMaxConf, "c", 0.625, 0.625, {{"a", 0.0}, {"b", 0.375}, {"c", 0.625}}},
        {"residual predicted", {0.2, 0.3}, ScoringNNetScorer::kSimpleMaxConf, "c", 0.5, 0.5, {{"a", 0.2}, {"b", 0.3}, {"c", 0.5}}},
        {"residual not greater", {0.45, 0.1}, ScoringNNetScorer::kMarginConf, "a", 0.45, 0.0, {{"a", 0.45}, {"b", 0.1}, {"c", 0.45}}},
        {"simple max capped", {3.0, -1.0, -1.0}, ScoringNNetScorer::kSimpleMaxConf, "a", 1.0, 1.0, {{"a", 1.0}, {"b", 0.0}, {"c", 0.0}}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        ClassNet net({"a", "b", "c"}, t.units);
        net.scorer->SetConfMethod(t.method);
        ValueRecord in, out;
        in.Add("x", Value(1.0));
        net.scorer->Scorable(out);
        // A leftover member from an earlier use of the record must be gone after Score; the size
        // check below would count it as one too many.
        out["probcategory"]["stale"] = Value(9.0);
        ASSERT_TRUE(net.scorer->Score(in, out).IsOK());
        EXPECT_EQ(out.Get("prediction").GetString(), t.predicted);
        EXPECT_NEAR(out.Get("probability").GetReal(), t.probability, 1e-15);
        EXPECT_NEAR(out.Get("confidence").GetReal(), t.confidence, 1e-15);
        Value members = out.Get("probcategory");
        ASSERT_EQ(members.Size(), static_cast<int>(t.members.size()));
        for (const auto& m : t.members) EXPECT_NEAR(members[m.first].GetReal(), m.second, 1e-15) << m.first;
    }
}

TEST(NNetScorer, TypeTextsAndNumericKeys) {
    AkXML_820::AkSettings settings;
    AkXML_820::AkVarList list;
    EXPECT_EQ(ScoringNNetScorer(settings, list, ScoringNNetScorer::SOM).GetType(), "NNETWORK_SOM");
    EXPECT_EQ(ScoringNNetScorer(settings, list, ScoringNNetScorer::RBF).GetType(), "NNETWORK_RBF");
    EXPECT_EQ(ScoringNNetScorer(settings, list, ScoringNNetScorer::MLP).GetType(), "NNETWORK_MLP");
    // Keys have to keep distinct numbers apart. Six significant digits would turn both 1234567 and
    // 1234568 into 1.23457e+06, and negative zero has to share the key of zero because the two
    // compare equal.
    EXPECT_EQ(NNetNumericKey(1.0), "1");
    EXPECT_EQ(NNetNumericKey(0.1234567), "0.1234567");
    EXPECT_EQ(NNetNumericKey(1234567.0), "1234567");
    EXPECT_NE(NNetNumericKey(1234567.0), NNetNumericKey(1234568.0));
    EXPECT_EQ(NNetNumericKey(-0.0), "0");
}

}  // namespace scorer_test
