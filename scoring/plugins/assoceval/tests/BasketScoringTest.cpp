// Basket scoring of a small hand-made document: the options and their defaults, the basket
// forms, the consequent comparison, repeated consequents and result reuse.
#include "AssocTestSupport.h"

#include <sstream>

namespace basket_scoring_test {

using namespace assoctest;

// Items a..e (ids 1..5). Sets: 1 {a}, 2 {b}, 3 {c}, 4 {a, b}, 5 {d}, 6 {}, 7 {a, c}, 8 {c, d}, 9 {e}.
// Rules (id: antecedent -> consequent, confidence):
//   1: {a} -> {c} 0.9     2: {b} -> {c} 0.8     3: {a} -> {b} 0.5    4: {a, b} -> {c, d} 0.7
//   5: {} -> {a} 0.6      6: {a} -> {d} 0.9     7: {b} -> {a} 0.85   8: {e} -> {a} 0.95
const char* kDocument = R"(<?xml version="1.0"?>
<PMML version="4.1">
  <AssociationModel functionName="associationRules" numberOfItems="5" numberOfItemsets="9" numberOfRules="8">
    <Item id="1" value="a"/><Item id="2" value="b"/><Item id="3" value="c"/><Item id="4" value="d"/>
    <Item id="5" value="e"/>
    <Itemset id="1" support="0.6" numberOfItems="1"><ItemRef itemRef="1"/></Itemset>
    <Itemset id="2" support="0.5" numberOfItems="1"><ItemRef itemRef="2"/></Itemset>
    <Itemset id="3" support="0.7" numberOfItems="1"><ItemRef itemRef="3"/></Itemset>
    <Itemset id="4" support="0.3" numberOfItems="2"><ItemRef itemRef="1"/><ItemRef itemRef="2"/></Itemset>
    <Itemset id="5" support="0.4" numberOfItems="1"><ItemRef itemRef="4"/></Itemset>
    <Itemset id="6" support="1"/>
    <Itemset id="7" support="0.54" numberOfItems="2"><ItemRef itemRef="1"/><ItemRef itemRef="3"/></Itemset>
    <Itemset id="8" support="0.35" numberOfItems="2"><ItemRef itemRef="3"/><ItemRef itemRef="4"/></Itemset>
    <Itemset id="9" support="0.05" numberOfItems="1"><ItemRef itemRef="5"/></Itemset>
    <AssociationRule id="1" antecedent="1" consequent="3" support="0.54" confidence="0.9"/>
    <AssociationRule id="2" antecedent="2" consequent="3" support="0.4" confidence="0.8"/>
    <AssociationRule id="3" antecedent="1" consequent="2" support="0.3" confidence="0.5"/>
    <AssociationRule id="4" antecedent="4" consequent="8" support="0.21" confidence="0.7"/>
    <AssociationRule id="5" antecedent="6" consequent="1" support="0.6" confidence="0.6"/>
    <AssociationRule id="6" antecedent="1" consequent="5" support="0.54" confidence="0.9"/>
    <AssociationRule id="7" antecedent="2" consequent="1" support="0.425" confidence="0.85"/>
    <AssociationRule id="8" antecedent="9" consequent="1" support="0.0475" confidence="0.95"/>
  </AssociationModel>
</PMML>)";

class BasketScoringTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::istringstream in(kDocument);
        fModel = ReadModel(in);
        ASSERT_NE(fModel, nullptr);
    }
    void TearDown() override { delete fpResult; }

    std::vector<int> Score(const std::string& basket, const std::vector<std::pair<std::string, double>>& options = {}) {
        const CaseRecord record = Options(&basket, options);
        EXPECT_FALSE(fModel->GetScore(&record, fpResult, false).IsError());
        return IdsOf(fpResult);
    }

    std::unique_ptr<ScoreModel> fModel;
    ScoreResult* fpResult = nullptr;
};

TEST_F(BasketScoringTest, NoBasketGivesAnEmptyListInANewResult) {
    const CaseRecord record = Options(nullptr, {{"maxNumResult", 3}});
    EXPECT_FALSE(fModel->GetScore(&record, fpResult, false).IsError());
    ASSERT_NE(fpResult, nullptr);
    EXPECT_EQ(fpResult->GetScoreResultType(), 12);
    EXPECT_TRUE(RulesOf(fpResult).empty());
    EXPECT_EQ(fpResult->GetPrediction()->GetInt(), 0);
    EXPECT_EQ(fpResult->GetConfidence(), -1.0);
    EXPECT_EQ(fpResult->GetTarget(), nullptr);
    EXPECT_FALSE(fModel->GetScore(nullptr, fpResult, false).IsError());
}

TEST_F(BasketScoringTest, OptionTable) {
    // Default: consequents inside the basket are left out, repeated consequents skipped; the
    // empty antecedent's rule 5 ({} -> {a}) is in the basket.
    struct Row {
        const char* basket;
        std::vector<std::pair<std::string, double>> options;
        std::vector<int> ids;
    };
    const std::vector<Row> rows{
        // 3 ({a} -> {b}), 5 ({} -> {a}) and 7 ({b} -> {a}) have their consequent in the basket;
        // 2 ({b} -> {c}) and 4 ({a, b} -> {c, d}) repeat the consequents of 1 and 6.
        {"a b", {}, {1, 6}},
        {"b a", {{"maxNumResult", 1}}, {1}},
        {"a b", {{"RepeatConsequents", 1}}, {1, 6, 2, 4}},
        {"a b", {{"RepeatConsequents", 2}}, {1, 6}}, // only 1 is true
        {"a b", {{"RepeatConsequents", 1}, {"maxNumResult", 0}}, {1, 6, 2, 4}}, // 0 and -3 give 1000
        {"a b", {{"RepeatConsequents", 1}, {"maxNumResult", -3}}, {1, 6, 2, 4}},
        {"a b", {{"RepeatConsequents", 1}, {"maxNumResult", 5000}}, {1, 6, 2, 4}},
        {"a b", {{"RepeatConsequents", 1}, {"maxNumResult", 3}}, {1, 6, 2}},
        {"a b", {{"RepeatConsequents", 1}, {"minConf", 0.85}}, {1, 6}},
        {"a b", {{"minConf", 0.95}}, {}},
        {"a b", {{"RepeatConsequents", 1}, {"minConf", 1.5}}, {1, 6, 2, 4}}, // out of range gives 0
        {"a b", {{"RepeatConsequents", 1}, {"minAntSupp", 0.55}}, {1, 6}},   // {b} and {a, b} drop out
        {"a b", {{"RepeatConsequents", 1}, {"minAntSupp", -0.5}}, {1, 6, 2, 4}},
        {"a b", {{"CompConsBasket", 1}}, {7, 3}},                          // consequents inside only
        {"a b", {{"CompConsBasket", 2}}, {1, 6, 7, 3}},
        {"a b", {{"CompConsBasket", 3}}, {1, 6}},                          // out of range gives 0
        {"a b", {{"SortCriterion", 2}, {"RepeatConsequents", 1}}, {6, 4, 1, 2}}, // lift 2.25, 2, 1.29, 1.14
        {"a b", {{"SortCriterion", 2}}, {6, 4}},
        {"a b", {{"SortCriterion", 3}, {"CompConsBasket", 2}, {"RepeatConsequents", 1}}, {5, 1, 3, 6, 2, 7, 4}},
        {"a b", {{"SortCriterion", 7}, {"RepeatConsequents", 1}}, {1, 6, 2, 4}}, // 7 and -1 give 0
        {"a b", {{"SortCriterion", -1}, {"RepeatConsequents", 1}}, {1, 6, 2, 4}},
        {"a b", {{"AntEqBasket", 1}}, {4}},         // only the rules of {a, b} itself
        {"a x b", {}, {1, 6}},                      // an unknown piece is left out
        {"a x b", {{"AntEqBasket", 1}}, {}},        // ... unless AntEqBasket
        {"  a   b ", {}, {1, 6}},                   // runs of blanks make no pieces
        {"", {}, {5}},                              // the empty antecedent's rules
        {"e", {}, {8}},                             // rule 5 repeats rule 8's {a}
        {"e", {{"RepeatConsequents", 1}}, {8, 5}},
        {"c d", {}, {5}},                           // c and d are in no antecedent
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Score(row.basket, row.options), row.ids) << "basket '" << row.basket << "'";
    }
}

TEST_F(BasketScoringTest, CriterionValuesAndTexts) {
    Score("a b", {{"SortCriterion", 4}, {"CompConsBasket", 2}, {"RepeatConsequents", 1}});
    const std::vector<Scored> got = RulesOf(fpResult);
    // Deployability = antecedent support - rule support: 3: 0.3, 4: 0.09, 7: 0.075, 1: 0.06,
    // 6: 0.06, 2: 0.1, 5: 0.4.
    std::vector<int> ids;
    for (const Scored& s : got) ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<int>{5, 3, 2, 4, 7, 1, 6}));
    EXPECT_DOUBLE_EQ(got[0].value, 1 - 0.6);
    EXPECT_EQ(got[3].consequent, "c,d");
    Score("a b", {{"SortCriterion", 5}});
    EXPECT_DOUBLE_EQ(RulesOf(fpResult).at(0).value, 0.54 - 0.4 * 0.6); // rule 6's leverage
    Score("a b", {{"SortCriterion", 6}});
    EXPECT_DOUBLE_EQ(RulesOf(fpResult).at(0).value, 0.54 / (0.4 + 0.6 - 0.54)); // rule 6's affinity
}

TEST_F(BasketScoringTest, ConsequentCoveredByEarlierRulesTakesNoPlace) {
    // Ranked 1, 6, 7, 2, 4, 5, 3: rules 2, 4 and 5 are skipped without taking a place.
    EXPECT_EQ(Score("a b", {{"CompConsBasket", 2}, {"maxNumResult", 4}}), (std::vector<int>{1, 6, 7, 3}));
    EXPECT_EQ(Score("a b", {{"CompConsBasket", 2}, {"maxNumResult", 3}}), (std::vector<int>{1, 6, 7}));
}

TEST_F(BasketScoringTest, ListOfTextsIsABasketToo) {
    CaseRecord record;
    record.Add("Basket", new VectorValue<std::string>({"b", "a"}));
    ASSERT_FALSE(fModel->GetScore(&record, fpResult, false).IsError());
    EXPECT_EQ(IdsOf(fpResult), (std::vector<int>{1, 6}));
    CaseRecord numeric;
    numeric.Add("Basket", new NumericValue(1));
    ASSERT_FALSE(fModel->GetScore(&numeric, fpResult, false).IsError());
    EXPECT_TRUE(IdsOf(fpResult).empty());
}

TEST_F(BasketScoringTest, ResultIsReusedOrReplaced) {
    Score("a b");
    ScoreResult* first = fpResult;
    ScoreValue* prediction = first->GetPrediction();
    Score("e");
    EXPECT_EQ(fpResult, first);
    EXPECT_EQ(fpResult->GetPrediction(), prediction);
    EXPECT_EQ(IdsOf(fpResult), (std::vector<int>{8}));
    // A result of another kind is deleted and replaced.
    struct Foreign : public ScoreResult {
        void SetPrediction(ScoreValue*) override {}
        ScoreValue* GetPrediction() const override { return nullptr; }
        const ScoreDictVar* GetTarget() const override { return nullptr; }
        void SetConfidence(double) override {}
        double GetConfidence() const override { return 0; }
        int GetScoreResultType() const override { return RT_ASSOCIATION; }
    };
    delete fpResult;
    fpResult = new Foreign();
    Score("a b");
    EXPECT_EQ(fpResult->GetScoreResultType(), 12);
    EXPECT_EQ(IdsOf(fpResult), (std::vector<int>{1, 6}));
    // A prediction set from outside that is no rule vector is replaced by SetVectorValue.
    auto* rules = static_cast<AssociationRuleResult*>(fpResult);
    rules->SetPrediction(new NumericValue(2));
    rules->SetVectorValue({AssocRuleDescriptor()});
    ASSERT_NE(rules->GetRules(), nullptr);
    EXPECT_EQ(rules->GetRules()->size(), 1u);
    EXPECT_EQ(rules->GetRules()->at(0).GetRuleId(), -1);
    EXPECT_EQ(rules->GetRules()->at(0).GetItemAt(0), "");
}

TEST_F(BasketScoringTest, EmptySetSupportBoundsTheWalk) {
    // The document lists the empty set with support 1: minAntSupp 1 keeps only it.
    EXPECT_EQ(Score("a b", {{"minAntSupp", 1.0}, {"CompConsBasket", 2}}), (std::vector<int>{5}));
}

}  // namespace basket_scoring_test
