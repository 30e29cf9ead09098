// Association documents whose counts announce fewer items, item sets or rules than they hold,
// and item sets without their optional support, read through the model factory: every element
// present is read, and a missing support is found from the rules that say it. Expected values
// by hand from the documents.
#include "AssocTestSupport.h"

#include "pmmlcore/NumericValue.h"

#include <fstream>
#include <sstream>

namespace counts_and_supports_test {

using namespace assoctest;

std::unique_ptr<ScoreModel> Read(const std::string& text) {
    std::istringstream in(text);
    return ReadModel(in);
}

const AssociationRuleModel::AssociationRuleModelImpl& Impl(const std::unique_ptr<ScoreModel>& model) {
    return dynamic_cast<const AssociationRuleModel&>(*model).GetImpl();
}

// numberOfRules 1, two rules from {A}: to {B} (support and confidence 0.5) and to {C} (0.9).
std::string ReproDocument() {
    std::ifstream in(AK_TESTDATA_DIR "/pmml/assoc_rules_beyond_count.xml", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CountsAndSupports, EveryRuleBeyondTheAnnouncedCountIsRead) {
    std::unique_ptr<ScoreModel> model = Read(ReproDocument());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(Impl(model).GetRecord(ASSOC_NAMESPACE_800::ItemSet(1))->GetNRules(), 2);
    // Basket {A}: the best rule by confidence is rule 2 (0.9, consequent C); both when asked
    // for three.
    const std::string basket = "A";
    ScoreResult* result = nullptr;
    const CaseRecord one = Options(&basket, {{"maxNumResult", 1}});
    ASSERT_FALSE(model->GetScore(&one, result, false).IsError());
    const std::vector<Scored> best = RulesOf(result);
    ASSERT_EQ(best.size(), 1u);
    EXPECT_EQ(best[0].id, 2);
    EXPECT_EQ(best[0].consequent, "C");
    EXPECT_EQ(best[0].value, 0.9);
    const CaseRecord three = Options(&basket, {{"maxNumResult", 3}});
    ASSERT_FALSE(model->GetScore(&three, result, false).IsError());
    EXPECT_EQ(IdsOf(result), (std::vector<int>{2, 1}));
    delete result;
}

// numberOfItems 1 and numberOfItemsets 1 of three each: the rule {b} -> {c} needs the second
// and third item and set, which are read all the same.
TEST(CountsAndSupports, ItemsAndItemSetsBeyondTheirCountsAreRead) {
    const std::string text = R"(<?xml version="1.0"?><PMML version="4.1">
<AssociationModel functionName="associationRules" numberOfItems="1" numberOfItemsets="1" numberOfRules="1">
<Item id="1" value="a"/><Item id="2" value="b"/><Item id="3" value="c"/>
<Itemset id="1" support="0.5"><ItemRef itemRef="1"/></Itemset>
<Itemset id="2" support="0.4"><ItemRef itemRef="2"/></Itemset>
<Itemset id="3" support="0.8"><ItemRef itemRef="3"/></Itemset>
<AssociationRule id="1" antecedent="2" consequent="3" support="0.3" confidence="0.75"/>
</AssociationModel></PMML>)";
    std::unique_ptr<ScoreModel> model = Read(text);
    ASSERT_NE(model, nullptr);
    const auto* fromB = Impl(model).GetRecord(ASSOC_NAMESPACE_800::ItemSet(2));
    ASSERT_NE(fromB, nullptr);
    ASSERT_EQ(fromB->GetNRules(), 1);
    // lift = 0.75 / 0.8, from the third set's support.
    EXPECT_EQ(fromB->GetRules().at(0).lift, 0.75 / 0.8);
    const std::string basket = "b";
    const CaseRecord record = Options(&basket, {});
    ScoreResult* result = nullptr;
    ASSERT_FALSE(model->GetScore(&record, result, false).IsError());
    const std::vector<Scored> rules = RulesOf(result);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].consequent, "c");
    delete result;
}

// Item sets without "support": {a} 0.2 / 0.4 = 0.5 and {b} 0.1 / 0.25 = 0.4 as antecedents,
// {a, b} 0.2 as the union of the first rule; {c} gives 0.5; {d} no rule can say.
//   rule 1 {a} -> {b}: lift 0.4 / 0.4 = 1, leverage 0.2 - 0.4 · 0.5 = 0
//   rule 2 {b} -> {c}: lift 0.25 / 0.5 = 0.5
//   rule 3 {a, b} -> {c}: lift 0.5 / 0.5 = 1, affinity 0.1 / (0.5 + 0.2 - 0.1) = 1/6
//   rule 4 {c} -> {d}: lift, leverage and affinity need {d}'s support: missing; the document's
//   lift 3 for rule 5, the same sets, is kept.
TEST(CountsAndSupports, ItemSetsWithoutSupportTakeItFromTheRules) {
    const std::string text = R"(<?xml version="1.0"?><PMML version="4.1">
<AssociationModel functionName="associationRules" numberOfItems="4" numberOfItemsets="5" numberOfRules="5">
<Item id="1" value="a"/><Item id="2" value="b"/><Item id="3" value="c"/><Item id="4" value="d"/>
<Itemset id="1" numberOfItems="1"><ItemRef itemRef="1"/></Itemset>
<Itemset id="2"><ItemRef itemRef="2"/></Itemset>
<Itemset id="3" numberOfItems="2"><ItemRef itemRef="2"/><ItemRef itemRef="1"/></Itemset>
<Itemset id="4" support="0.5"><ItemRef itemRef="3"/></Itemset>
<Itemset id="5"><ItemRef itemRef="4"/></Itemset>
<AssociationRule id="1" antecedent="1" consequent="2" support="0.2" confidence="0.4"/>
<AssociationRule id="2" antecedent="2" consequent="4" support="0.1" confidence="0.25"/>
<AssociationRule id="3" antecedent="3" consequent="4" support="0.1" confidence="0.5"/>
<AssociationRule id="4" antecedent="4" consequent="5" support="0.05" confidence="0.1"/>
<AssociationRule id="5" antecedent="4" consequent="5" support="0.05" confidence="0.1" lift="3"/>
</AssociationModel></PMML>)";
    std::unique_ptr<ScoreModel> model = Read(text);
    ASSERT_NE(model, nullptr);
    const auto& impl = Impl(model);
    const int ab[] = {1, 2};
    const auto* a = impl.GetRecord(ASSOC_NAMESPACE_800::ItemSet(1));
    const auto* b = impl.GetRecord(ASSOC_NAMESPACE_800::ItemSet(2));
    const auto* both = impl.GetRecord(ASSOC_NAMESPACE_800::ItemSet(ab, 2));
    const auto* c = impl.GetRecord(ASSOC_NAMESPACE_800::ItemSet(3));
    ASSERT_TRUE(a != nullptr && b != nullptr && both != nullptr && c != nullptr);
    EXPECT_EQ(a->GetSupport(), 0.2 / 0.4);
    EXPECT_EQ(b->GetSupport(), 0.1 / 0.25);
    EXPECT_EQ(both->GetSupport(), 0.2);
    ASSERT_EQ(a->GetNRules(), 1);
    EXPECT_EQ(a->GetRules()[0].lift, 0.4 / (0.1 / 0.25));
    EXPECT_NEAR(a->GetRules()[0].leverage, 0.0, 1e-15);
    ASSERT_EQ(b->GetNRules(), 1);
    EXPECT_EQ(b->GetRules()[0].lift, 0.25 / 0.5);
    ASSERT_EQ(both->GetNRules(), 1);
    EXPECT_EQ(both->GetRules()[0].lift, 0.5 / 0.5);
    EXPECT_NEAR(both->GetRules()[0].affinity, 1.0 / 6.0, 1e-15);
    ASSERT_EQ(c->GetNRules(), 2);
    const double missing = NumericValue::GetSysmisValue();
    EXPECT_EQ(c->GetRules()[0].lift, missing);
    EXPECT_EQ(c->GetRules()[0].leverage, missing);
    EXPECT_EQ(c->GetRules()[0].affinity, missing);
    EXPECT_EQ(c->GetRules()[1].lift, 3.0);
    // Basket {a}: rule 1 (its consequent b).
    const std::string basket = "a";
    const CaseRecord record = Options(&basket, {});
    ScoreResult* result = nullptr;
    ASSERT_FALSE(model->GetScore(&record, result, false).IsError());
    const std::vector<Scored> rules = RulesOf(result);
    ASSERT_FALSE(rules.empty());
    EXPECT_EQ(rules[0].id, 1);
    delete result;
}

// Fewer elements than announced are still refused, naming the element that is missing.
TEST(CountsAndSupports, FewerElementsThanAnnouncedAreRefused) {
    std::string text = ReproDocument();
    const std::string count = "numberOfRules=\"1\"";
    text.replace(text.find(count), count.size(), "numberOfRules=\"3\"");
    try {
        Read(text);
        ADD_FAILURE() << "accepted";
    } catch (const VlmException& e) {
        ASSERT_FALSE(e.GetMessages().empty());
        EXPECT_EQ(e.GetMessages().front().messageId, 260114);
        EXPECT_EQ(e.GetMessages().front().params, (std::vector<std::string>{"AssociationRule"}));
    }
}

} // namespace counts_and_supports_test
