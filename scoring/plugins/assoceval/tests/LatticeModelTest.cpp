// Association lattice documents through the model factory: a small hand-written lattice with
// the query options and their edge cases, the refusals of bad documents, and the committed
// Titanic lattice answering exactly as the association core answers on the dictionary that
// wrote it.
#include "AssocTestSupport.h"

#include "TitanicDictionary.h"
#include "assoceval/AssociationLatticeModel.h"

#include "assocbase/SetDictionary.h"

#include "pmmlcore/ScoreDictionary.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <tuple>

namespace lattice_model_test {

using namespace assoctest;
using ASSOC_NAMESPACE_800::AssociationRule;
using ASSOC_NAMESPACE_800::ConsequentDescriptor;
using ASSOC_NAMESPACE_800::ItemSet;

using Items = std::vector<int>;
using OptionList = std::vector<std::pair<std::string, std::string>>;

// The plugin folder is set before the factory is called, on each read, so a test can run alone or
// in any order. A refused document leaves as a VlmException, which RefusalId turns into a number.
std::unique_ptr<ScoreModel> ReadLattice(const std::string& text) {
    std::istringstream in(text);
    VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR);
    return std::unique_ptr<ScoreModel>(ModelFactory::MakeModelFromXML(in, {"AssociationModelLattice"}, "UTF-8"));
}

// The message id of the refusal of a document; 0 when it is accepted.
int RefusalId(const std::string& text) {
    try {
        ReadLattice(text);
    } catch (const VlmException& e) {
        // An exception without messages is reported by its error code, so a refusal of that kind
        // still shows which error it was.
        return e.GetMessages().empty() ? static_cast<int>(e.GetErrorCode()) : e.GetMessages().front().messageId;
    }
    return 0;
}

// Ten transactions over the codes 3, 7 and 9 (item ids 1 to 3): {3} 6, {7} 4, {9} 5, {3, 7} 3,
// {3, 9} 4. Item 7 carries a mapped value.
const std::string kSmallLattice = R"(<?xml version="1.0" encoding="UTF-8" ?>
<AssocLattice version="1.0">
<Header copyright="c" description="Lattice from Apriori model for association rules"/>
<DataDictionary numberOfFields="1"><DataField name="item" optype="categorical"/></DataDictionary>
<AssociationModelLattice>
<AssocInputStats numberOfTransactions="10" minimumSupport="0.1" lengthLimit="2" numberOfItems="3" numberOfItemsets="6"/>
<Item id="1" value="3" count="6"/>
<Item id="2" value="7" count="4" mappedValue="seven"/>
<Item id="3" value="9" count="5"/>
<LatticeLevel level="0" numberOfSets="1">
<Itemset id="1" count="10" numberOfItems="0"><AdjacentList numberOfItems="3"><ItemRef itemRef="1"/><ItemRef itemRef="2"/><ItemRef itemRef="3"/></AdjacentList></Itemset>
</LatticeLevel>
<LatticeLevel level="1" numberOfSets="3">
<Itemset id="2" count="6" numberOfItems="1"><ItemRef itemRef="1"/><AdjacentList numberOfItems="2"><ItemRef itemRef="2"/><ItemRef itemRef="3"/></AdjacentList></Itemset>
<Itemset id="3" count="4" numberOfItems="1"><ItemRef itemRef="2"/><AdjacentList numberOfItems="1"><ItemRef itemRef="1"/></AdjacentList></Itemset>
<Itemset id="4" count="5" numberOfItems="1"><ItemRef itemRef="3"/><AdjacentList numberOfItems="1"><ItemRef itemRef="1"/></AdjacentList></Itemset>
</LatticeLevel>
<LatticeLevel level="2" numberOfSets="2">
<Itemset id="5" count="3" numberOfItems="2"><ItemRef itemRef="2"/><ItemRef itemRef="1"/><AdjacentList numberOfItems="0"/></Itemset>
<Itemset id="6" count="4" numberOfItems="2"><ItemRef itemRef="1"/><ItemRef itemRef="3"/><AdjacentList numberOfItems="0"/></Itemset>
</LatticeLevel>
</AssociationModelLattice>
</AssocLattice>)";

// Changes the first occurrence only, in a copy, so the shared document stays as it is for the next
// case. A text that is not found fails the test; otherwise the unchanged document would be read
// and the case would check nothing.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Every option goes in as a string, numbers too, so the model has to parse them; that is what lets
// the tests send values such as "3, 9" or "-5".
CaseRecord Record(const OptionList& options) {
    CaseRecord record;
    for (const auto& [name, value] : options) record.Add(name, new StringValue(value));
    return record;
}

// Null when the prediction is of another kind, which is how the tests tell items from rules. The
// pointer leads into the prediction held by the result, so it must be fetched again after each
// GetScore and not used once the result is deleted.
const std::vector<ConsequentDescriptor>* ItemsOf(const ScoreResult* result) {
    const auto* v = dynamic_cast<const AssociationModel::ItemVector*>(result->GetPrediction());
    return v != nullptr ? &v->GetElements() : nullptr;
}

const std::vector<AssociationRule>* LatticeRulesOf(const ScoreResult* result) {
    const auto* v = dynamic_cast<const AssociationModel::RuleVector*>(result->GetPrediction());
    return v != nullptr ? &v->GetElements() : nullptr;
}

// Keeps the order in which the set stores its items; comparisons with a written list therefore
// expect that list in ascending order.
Items Codes(const ItemSet& s) { return Items(s.getItems(), s.getItems() + s.getSize()); }

// One result object is passed through all the queries, so the test also covers what GetScore does
// with a result already filled: it is refilled for the same kind of answer and gets a new
// prediction when the kind changes.
TEST(LatticeModelTest, SmallLatticeAnswersItemsAndRules) {
    std::unique_ptr<ScoreModel> model = ReadLattice(kSmallLattice);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetModelType(), 12);
    auto& lattice = dynamic_cast<AssociationModel&>(*model);
    EXPECT_FALSE(lattice.GetLattice()->isCarmaMode());
    ASSERT_NE(model->GetDictionary(), nullptr);
    EXPECT_EQ(model->GetDictionary()->Size(), 1);
    // Only item 7 has a mappedValue, hence the size of 1: the entry is found under the item's
    // value and its label is the mapped text.
    EXPECT_EQ(model->GetDictionary()->GetVar("7")->GetLabel(), "seven");

    ScoreResult* result = nullptr;
    // No options: every single item by support.
    const CaseRecord none = Record({});
    ASSERT_TRUE(model->GetScore(&none, result, false).IsOK());
    std::unique_ptr<ScoreResult> owned(result);
    EXPECT_EQ(result->GetScoreResultType(), 11);
    EXPECT_EQ(result->GetTarget()->GetName(), "items");
    ASSERT_NE(ItemsOf(result), nullptr);
    std::vector<std::pair<int, double>> got;
    // With no basket the antecedent is empty, so the confidence is the item's own support: 6/10
    // for 3, 5/10 for 9 and 4/10 for 7.
    for (const ConsequentDescriptor& c : *ItemsOf(result)) got.emplace_back(c.getItem(), c.getConfidence());
    EXPECT_EQ(got, (std::vector<std::pair<int, double>>{{3, 0.6}, {9, 0.5}, {7, 0.4}}));

    // A basket of 9: 3 with confidence 4/5, lift 0.8 / 0.6.
    const CaseRecord basket = Record({{"antIn", "9"}});
    ASSERT_TRUE(model->GetScore(&basket, result, false).IsOK());
    // Just one item, since {3, 9} is the only larger set that holds 9; the lattice has no {7, 9},
    // so 7 cannot follow from this basket. The support is that of the pair, 4/10, and not that of
    // item 3.
    ASSERT_EQ(ItemsOf(result)->size(), 1u);
    EXPECT_EQ(ItemsOf(result)->front().getItem(), 3);
    EXPECT_DOUBLE_EQ(ItemsOf(result)->front().getConfidence(), 0.8);
    EXPECT_DOUBLE_EQ(ItemsOf(result)->front().getSupport(), 0.4);
    EXPECT_DOUBLE_EQ(ItemsOf(result)->front().getLift(), 0.8 / 0.6);

    // Rules of one-item consequents by confidence: 7 => 3 (0.75), 9 => 3 (0.8), 3 => 9, 3 => 7.
    const CaseRecord rules = Record({{"returnType", "rules"}, {"minConf", "0.5"}, {"redundant", "0"}});
    const ScoreValue* before = nullptr;
    ASSERT_TRUE(model->GetScore(&rules, result, false).IsOK());
    EXPECT_EQ(result->GetTarget()->GetName(), "rules");
    ASSERT_NE(LatticeRulesOf(result), nullptr);
    std::vector<std::pair<Items, Items>> pairs;
    for (const AssociationRule& r : *LatticeRulesOf(result)) pairs.emplace_back(Codes(r.getAntecedent()), Codes(r.getConsequent()));
    // The confidences are 4/5, 3/4, 4/6, 6/10, 5/10 and 3/6. The last two tie at 0.5, and the rule
    // with the higher support, 0.5 against 0.3, comes first. They also show that minConf is
    // inclusive. The empty antecedent counts as a rule side here, so {} => {3} has the support of
    // {3} as its confidence.
    EXPECT_EQ(pairs,
              (std::vector<std::pair<Items, Items>>{{{9}, {3}}, {{7}, {3}}, {{3}, {9}}, {{}, {3}}, {{}, {9}}, {{3}, {7}}}));
    // Only the address is kept, to be compared after the next query; the rules behind it are
    // different by then.
    before = result->GetPrediction();
    // The same kind again refills the vector held.
    const CaseRecord one = Record({{"returnType", "rules"}, {"maxNumResult", "1"}});
    ASSERT_TRUE(model->GetScore(&one, result, false).IsOK());
    EXPECT_EQ(result->GetPrediction(), before);
    EXPECT_EQ(LatticeRulesOf(result)->size(), 1u);
    // Items after rules replace the prediction; "Rules" is no return type.
    const CaseRecord capital = Record({{"returnType", "Rules"}});
    // The return type is compared with its case, and an unknown one falls back to items without an
    // error. No basket is given, so all three single items come back.
    ASSERT_TRUE(model->GetScore(&capital, result, false).IsOK());
    EXPECT_EQ(result->GetTarget()->GetName(), "items");
    EXPECT_EQ(ItemsOf(result)->size(), 3u);
    // Item specials: the one-item consequents in rule order, each once.
    const CaseRecord specials = Record({{"returnType", "itemSpecials"}, {"minConf", "0.5"}, {"antMinLen", "1"}});
    // antMinLen 1 drops the rules with an empty antecedent, which leaves 9 => 3, 7 => 3, 3 => 9
    // and 3 => 7 in that order. Item 3 is the consequent of the first two and is listed once, at
    // its first place.
    ASSERT_TRUE(model->GetScore(&specials, result, false).IsOK());
    EXPECT_EQ(result->GetTarget()->GetName(), "itemSpecials");
    std::vector<int> items;
    for (const ConsequentDescriptor& c : *ItemsOf(result)) items.push_back(c.getItem());
    EXPECT_EQ(items, (std::vector<int>{3, 9, 7}));
    // GetScore takes the pointer by reference and may have put another object there. The old
    // pointer is released first because reset alone would delete the object that result still
    // names when it is the same one.
    owned.release();
    owned.reset(result);
}

TEST(LatticeModelTest, OptionEdgeCases) {
    std::unique_ptr<ScoreModel> model = ReadLattice(kSmallLattice);
    ASSERT_NE(model, nullptr);
    struct Case {
        OptionList options;
        // The expected rules in their exact order, antecedent first; the order is part of what
        // each case checks.
        std::vector<std::pair<Items, Items>> rules;
    };
    // Every rule the lattice allows: two from each of the two pairs, and one with an empty
    // antecedent for each of the five non-empty sets, nine in all. The confidences fall from 0.8
    // to 0.3. {7} and {3, 9} tie at 0.4 in both confidence and support, and the single item is
    // expected first.
    const std::vector<std::pair<Items, Items>> all = {{{9}, {3}}, {{7}, {3}}, {{3}, {9}}, {{}, {3}}, {{}, {9}},
                                                      {{3}, {7}}, {{}, {7}}, {{}, {3, 9}}, {{}, {3, 7}}};
    // Out-of-range options are replaced and never refused. antIn limits the antecedent alone: with
    // "3, 9" the rule 7 => 3 goes, but 3 => 7 stays. In the order by support, 9 => 3 and 3 => 9
    // share 0.4 and 7 => 3 and 3 => 7 share 0.3, so confidence decides within each pair.
    const Case cases[] = {
        // maxNumResult outside 1..1000 gives 1000; minConf above 1 gives 0.0001.
        {{{"returnType", "rules"}, {"redundant", "0"}, {"maxNumResult", "0"}, {"minConf", "1.5"}}, all},
        {{{"returnType", "rules"}, {"redundant", "0"}, {"maxNumResult", "-5"}}, all},
        {{{"returnType", "rules"}, {"redundant", "0"}, {"maxNumResult", "5000"}}, all},
        // maxConf 0.2 below minConf 0.5: minConf becomes 0; nothing has confidence up to 0.2.
        {{{"returnType", "rules"}, {"redundant", "0"}, {"minConf", "0.5"}, {"maxConf", "0.2"}}, {}},
        // antMaxLen -1 gives 1000; conMinLen 0 gives 1; antIn "3, 9" names 3 and 9 only.
        {{{"returnType", "rules"}, {"redundant", "0"}, {"antMaxLen", "-1"}, {"conMinLen", "0"}, {"antIn", "3, 9"},
          {"antMinLen", "1"}},
         {{{9}, {3}}, {{3}, {9}}, {{3}, {7}}}},
        // "Support" sorts by support: ties of support 0.4 by confidence.
        {{{"returnType", "rules"}, {"redundant", "0"}, {"orderBy", "Support"}, {"antMinLen", "1"}},
         {{{9}, {3}}, {{3}, {9}}, {{7}, {3}}, {{3}, {7}}}},
        // conHas and conIn.
        {{{"returnType", "rules"}, {"redundant", "0"}, {"conHas", "9"}}, {{{3}, {9}}, {{}, {9}}, {{}, {3, 9}}}},
        {{{"returnType", "rules"}, {"redundant", "0"}, {"conIn", "7,9"}, {"antMinLen", "1"}}, {{{3}, {9}}, {{3}, {7}}}},
    };
    ScoreResult* result = nullptr;
    for (const Case& c : cases) {
        const CaseRecord record = Record(c.options);
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        std::vector<std::pair<Items, Items>> got;
        // The rule vector is used without a null check because every case asks for returnType
        // rules.
        for (const AssociationRule& r : *LatticeRulesOf(result)) got.emplace_back(Codes(r.getAntecedent()), Codes(r.getConsequent()));
        EXPECT_EQ(got, c.rules) << ::testing::PrintToString(c.options);
    }
    // maxNumResult 1 keeps one item; a result of another kind is replaced.
    delete result;
    result = new AssociationRuleResult();
    const CaseRecord one = Record({{"maxNumResult", "1"}});
    ASSERT_TRUE(model->GetScore(&one, result, false).IsOK());
    // The rule model's result put in above is of another class, so this type, the same as in the
    // first test, shows that GetScore left a lattice result in its place.
    EXPECT_EQ(result->GetScoreResultType(), 11);
    EXPECT_EQ(ItemsOf(result)->size(), 1u);
    EXPECT_EQ(result->GetPrediction()->GetString(), "Vector Value: Length of vector = 1\n");
    delete result;

    std::vector<int> codes;
    // Commas separate the codes, blanks before a number are skipped and an empty part adds
    // nothing. The result is ascending without duplicates: 17 appears once, whatever becomes of
    // "17x".
    AssociationModel::GetSet("3, 17,,2,17x", codes);
    EXPECT_EQ(codes, (std::vector<int>{2, 3, 17}));
    // A long list is kept whole. The codes left from the call before all lie within 1 to 22, so
    // they cannot change the count.
    AssociationModel::GetSet("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22", codes);
    EXPECT_EQ(codes.size(), 22u);
}

TEST(LatticeModelTest, HeaderModeAndDictionary) {
    // The mode comes from the description in the header alone; items, sets and counts are the same
    // as in the small lattice.
    const std::string carma = Replaced(kSmallLattice, "Lattice from Apriori", "Lattice from Carma");
    std::unique_ptr<ScoreModel> model = ReadLattice(carma);
    EXPECT_TRUE(dynamic_cast<AssociationModel&>(*model).GetLattice()->isCarmaMode());
    // Only the exact text sets the mode; no mapped value gives no dictionary.
    const std::string other = Replaced(Replaced(kSmallLattice, "Lattice from Apriori", "lattice from Carma"),
                                       R"( mappedValue="seven")", "");
    std::unique_ptr<ScoreModel> plain = ReadLattice(other);
    // Here only the first letter of the description differs in case, which is enough to leave the
    // mode off. The same document has lost its one mapped value, so callers have to expect a null
    // dictionary.
    EXPECT_FALSE(dynamic_cast<AssociationModel&>(*plain).GetLattice()->isCarmaMode());
    EXPECT_EQ(plain->GetDictionary(), nullptr);
}

TEST(LatticeModelTest, BadDocumentsAreRefused) {
    struct Case {
        std::string from, to;
        int id;
    };
    // Each case damages one place of the good document. 260114 stands for an element that is
    // absent, also when a count announces more than there are; 260151 for an attribute that is
    // absent or no number; 260153 for values that contradict each other: an item id or level out
    // of sequence, a lengthLimit of 4 with levels up to 2, a repeated item or set, a negative
    // count, or an adjacent item whose larger set, such as {7, 9}, is not in the lattice.
    const Case cases[] = {
        {R"(<Header copyright="c" description="Lattice from Apriori model for association rules"/>)", "", 260114},
        {R"(<AssocInputStats )", "<Stats ", 260114},
        {R"(<Item id="3" value="9" count="5"/>)", "", 260114},
        {R"(<LatticeLevel level="2" numberOfSets="2">)", R"(<LatticeLevel level="2" numberOfSets="3">)", 260114},
        // Children go by position: the adjacent list in the place of a reference has no itemRef.
        {R"(<ItemRef itemRef="2"/><AdjacentList numberOfItems="1">)", R"(<AdjacentList numberOfItems="1">)", 260151},
        {R"(<Itemset id="6" count="4" numberOfItems="2"><ItemRef itemRef="1"/><ItemRef itemRef="3"/><AdjacentList numberOfItems="0"/>)",
         R"(<Itemset id="6" count="4" numberOfItems="2"><ItemRef itemRef="1"/><ItemRef itemRef="3"/>)", 260114},
        {R"(<Item id="3" value="9")", R"(<Item id="4" value="9")", 260153},
        {R"(<LatticeLevel level="1")", R"(<LatticeLevel level="2")", 260153},
        {R"(lengthLimit="2")", R"(lengthLimit="4")", 260153},
        {R"(<ItemRef itemRef="3"/><AdjacentList numberOfItems="1">)", R"(<ItemRef itemRef="0"/><AdjacentList numberOfItems="1">)",
         260153},
        {R"(<Itemset id="6" count="4" numberOfItems="2"><ItemRef itemRef="1"/><ItemRef itemRef="3"/>)",
         R"(<Itemset id="6" count="4" numberOfItems="2"><ItemRef itemRef="2"/><ItemRef itemRef="1"/>)", 260153},
        {R"(<Itemset id="6" count="4" numberOfItems="2"><ItemRef itemRef="1"/><ItemRef itemRef="3"/>)",
         R"(<Itemset id="6" count="4" numberOfItems="2"><ItemRef itemRef="1"/><ItemRef itemRef="1"/>)", 260153},
        {R"(<Itemset id="4" count="5" numberOfItems="1">)", R"(<Itemset id="4" count="-5" numberOfItems="1">)", 260153},
        {R"(<Itemset id="3" count="4" numberOfItems="1"><ItemRef itemRef="2"/><AdjacentList numberOfItems="1"><ItemRef itemRef="1"/>)",
         R"(<Itemset id="3" count="4" numberOfItems="1"><ItemRef itemRef="2"/><AdjacentList numberOfItems="1"><ItemRef itemRef="3"/>)",
         260153},
        {R"(<Itemset id="4" count="5" numberOfItems="1"><ItemRef itemRef="3"/>)",
         R"(<Itemset id="4" count="5" numberOfItems="2"><ItemRef itemRef="3"/>)", 260153},
        {R"(numberOfItems="3" numberOfItemsets)", R"(numberOfItems="x" numberOfItemsets)", 260151},
    };
    // The undamaged document must be accepted first, or the refusals below could have a cause
    // other than the text replaced.
    EXPECT_EQ(RefusalId(kSmallLattice), 0);
    // The set of announced size 2 on level 1 gives 260153 and not 260151: its size is checked
    // against the level before the adjacent list could be read as a second reference.
    for (const Case& c : cases) EXPECT_EQ(RefusalId(Replaced(kSmallLattice, c.from, c.to)), c.id) << c.to;
    // Forty items, one set each, a single level: accepted.
    std::string items, sets, adjacent;
    // This document also leaves out what a reader may not insist on: the data dictionary, the ids
    // of the sets, the counts of the items and the number of transactions.
    for (int i = 1; i <= 40; ++i) {
        const std::string id = std::to_string(i);
        items += "<Item id=\"" + id + "\" value=\"" + std::to_string(100 + i) + "\"/>";
        sets += "<Itemset count=\"1\" numberOfItems=\"1\"><ItemRef itemRef=\"" + id + "\"/><AdjacentList numberOfItems=\"0\"/></Itemset>";
        adjacent += "<ItemRef itemRef=\"" + id + "\"/>";
    }
    // numberOfItemsets counts the empty set too: 40 single sets and the one on level 0 make 41,
    // just as 1 + 3 + 2 make the 6 of the small lattice.
    const std::string forty = "<AssocLattice version=\"1.0\"><Header description=\"x\"/><AssocInputStats numberOfItemsets=\"41\" "
                              "lengthLimit=\"1\" numberOfItems=\"40\"/><AssociationModelLattice>" + items +
                              "<LatticeLevel level=\"0\" numberOfSets=\"1\"><Itemset count=\"40\" numberOfItems=\"0\">"
                              "<AdjacentList numberOfItems=\"40\">" + adjacent + "</AdjacentList></Itemset></LatticeLevel>"
                              "<LatticeLevel level=\"1\" numberOfSets=\"40\">" + sets +
                              "</LatticeLevel></AssociationModelLattice></AssocLattice>";
    EXPECT_EQ(RefusalId(forty), 0);
}

std::unique_ptr<ScoreModel> ReadTitanicLattice() {
    std::ifstream in(std::string(AK_TESTDATA_DIR) + "/pmml/titanic_lattice.xml", std::ios::binary);
    // Reports a file that cannot be opened here, before the empty text is refused by the reader
    // with a less telling error.
    EXPECT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    return ReadLattice(text.str());
}

using ItemTuple = std::tuple<int, double, double, double>;
using RuleTuple = std::tuple<Items, Items, double, double, double>;

// Tuples can be compared with == and printed by the test framework. The comparison is exact,
// without a tolerance: model and core must reach the very same doubles.
std::vector<ItemTuple> Tuples(const std::vector<ConsequentDescriptor>& items) {
    std::vector<ItemTuple> out;
    for (const ConsequentDescriptor& c : items) out.emplace_back(c.getItem(), c.getSupport(), c.getConfidence(), c.getLift());
    return out;
}

std::vector<RuleTuple> Tuples(const std::vector<AssociationRule>& rules) {
    std::vector<RuleTuple> out;
    for (const AssociationRule& r : rules)
        out.emplace_back(Codes(r.getAntecedent()), Codes(r.getConsequent()), r.getSupport(), r.getConfidence(), r.getLift());
    return out;
}

// An empty list gives a set of size 0; data() may be null then, so the size has to be passed along
// with it.
ItemSet SetOf(const Items& items) { return ItemSet(items.data(), static_cast<int>(items.size())); }

TEST(LatticeModelTest, TitanicLatticeAnswersAsTheCore) {
    std::unique_ptr<ScoreModel> model = ReadTitanicLattice();
    ASSERT_NE(model, nullptr);
    ASSOC_NAMESPACE_800::DictionarySettings settings;
    auto core = TitanicDictionary(settings);
    ScoreResult* result = nullptr;

    // Items for no basket and every basket of 1 to 3 of the 10 items.
    std::vector<Items> baskets{{}};
    // Bit i of the mask stands for item i + 1, so mask 5 is the basket {1, 3}. Of the 1023 masks
    // those with up to three bits are kept: 10 + 45 + 120 = 175, and 176 baskets with the empty
    // one.
    for (unsigned mask = 1; mask < (1u << 10); ++mask) {
        Items b;
        for (int i = 0; i < 10; ++i)
            if ((mask >> i) & 1u) b.push_back(i + 1);
        if (b.size() <= 3) baskets.push_back(b);
    }
    for (const Items& b : baskets) {
        std::string text;
        for (int code : b) text += (text.empty() ? "" : ",") + std::to_string(code);
        // No basket means no antIn option at all, matched by the null pointer given to the core.
        // The 1000 in that call is the number of results the model uses when maxNumResult is not
        // given.
        const CaseRecord record = Record(b.empty() ? OptionList{} : OptionList{{"antIn", text}});
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        ItemSet basket = SetOf(b);
        std::vector<ConsequentDescriptor> expected;
        std::unique_ptr<AkCommon_820::AkStatus> keep;
        AkCommon_820::AkStatus* status = core->GetItems(b.empty() ? nullptr : &basket, 1000, expected);
        // A status other than the core's shared OK object belongs to the caller and has to be
        // deleted; the shared one must not be.
        if (status != core->GetOkStatus()) keep.reset(status);
        EXPECT_EQ(Tuples(*ItemsOf(result)), Tuples(expected)) << text;
    }

    // Rules and item specials under a table of options, against the core's queries with the
    // values the options stand for.
    struct Case {
        // The same query twice: as option texts for the model, and in the fields that follow as
        // the values the core takes.
        OptionList options;
        double minConf, minLift;
        char order;
        Items antHas, conIn;
        int maxResults;
        bool redundant;
    };
    // What a case leaves out shows the defaults: minConf 0.0001, order by confidence, 1000 results
    // and redundant on. The first two cases differ in redundant alone.
    const Case cases[] = {
        {{{"minConf", "0.5"}, {"redundant", "0"}}, 0.5, 0, 'C', {}, {}, 1000, false},
        {{{"minConf", "0.5"}}, 0.5, 0, 'C', {}, {}, 1000, true},
        {{{"orderBy", "S"}, {"antHas", "4"}, {"conIn", "9,10"}, {"redundant", "0"}}, 0.0001, 0, 'S', {4}, {9, 10}, 1000, false},
        {{{"orderBy", "L"}, {"minLift", "1.2"}, {"maxNumResult", "7"}, {"redundant", "0"}}, 0.0001, 1.2, 'L', {}, {}, 7, false},
    };
    for (const Case& c : cases) {
        ItemSet antHas = SetOf(c.antHas);
        ItemSet conIn = SetOf(c.conIn);
        ItemSet none;
        // The return type is added to a copy, so the options of the case can serve the item
        // specials as well.
        OptionList rules = c.options;
        rules.emplace_back("returnType", "rules");
        const CaseRecord ruleRecord = Record(rules);
        ASSERT_TRUE(model->GetScore(&ruleRecord, result, false).IsOK());
        std::vector<AssociationRule> expectedRules;
        std::unique_ptr<AkCommon_820::AkStatus> keep;
        // The fixed arguments fill the places of options that no case sets. An empty conIn goes in
        // as null, the form for no restriction.
        AkCommon_820::AkStatus* status = core->GetRulesSpecial(
            c.minConf, 1, 0, 1, c.minLift, c.order, &antHas, nullptr, 0, 10000, &none,
            c.conIn.empty() ? nullptr : &conIn, 1, 10000, c.maxResults, c.redundant, expectedRules, nullptr);
        if (status != core->GetOkStatus()) keep.reset(status);
        ASSERT_NE(LatticeRulesOf(result), nullptr);
        // Two empty lists would agree without proving anything, so each case must yield at least
        // three rules.
        EXPECT_GT(expectedRules.size(), 2u);
        EXPECT_EQ(Tuples(*LatticeRulesOf(result)), Tuples(expectedRules)) << ::testing::PrintToString(c.options);

        OptionList specials = c.options;
        specials.emplace_back("returnType", "itemSpecials");
        const CaseRecord specialRecord = Record(specials);
        ASSERT_TRUE(model->GetScore(&specialRecord, result, false).IsOK());
        std::vector<ConsequentDescriptor> expectedItems;
        // This query takes no redundant flag, so the first two cases expect the same items here
        // although their rules are asked for differently.
        status = core->GetItemsSpecial(c.minConf, 1, 0, 1, c.minLift, c.order, &antHas, nullptr, 0, 10000,
                                       c.conIn.empty() ? nullptr : &conIn, c.maxResults, expectedItems, nullptr);
        if (status != core->GetOkStatus()) delete status;
        EXPECT_EQ(Tuples(*ItemsOf(result)), Tuples(expectedItems)) << ::testing::PrintToString(c.options);
    }
    delete result;
}

// One query of tools/refgen/assoceval_lattice_queries.py with its brute-force answer.
struct ReferenceCase {
    std::string label;
    OptionList options;
    // Either "items" or "rules". Item specials are of kind "items" as well, since their rows have
    // the same form; only the label tells them apart.
    std::string kind;
    // The words of each answer line. The tests read from index 1 on: item, support, confidence and
    // lift for items; antecedent, consequent and the same three measures for rules.
    std::vector<std::vector<std::string>> rows;
};

std::vector<ReferenceCase> ReadReferenceCases() {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/lattice_small_answers.txt");
    EXPECT_TRUE(in.good());
    std::vector<ReferenceCase> cases;
    std::string line;
    // A "case" line opens a case, a line with the kind follows, and any other line is a row of the
    // case opened last. The file has to begin with a "case" line, because the other branches use
    // cases.back(). A blank line would count as a row and upset the number expected.
    while (std::getline(in, line)) {
        if (line.rfind("case ", 0) == 0) {
            ReferenceCase c;
            c.label = line;
            // The options start after the five characters of "case "; a lone "-" means none. So
            // "case antIn=9;minConf=0.5" gives two options, antIn with "9" and minConf with "0.5".
            std::istringstream parts(line.substr(5) == "-" ? std::string() : line.substr(5));
            for (std::string part; std::getline(parts, part, ';');) {
                // Splits at the first "=", so each part needs one. Values may hold commas, as in
                // antIn=3,9, because the parts are separated by semicolons.
                const size_t eq = part.find('=');
                c.options.emplace_back(part.substr(0, eq), part.substr(eq + 1));
            }
            cases.push_back(c);
        } else if (line == "items" || line == "rules") {
            cases.back().kind = line;
        } else {
            std::istringstream words(line);
            std::vector<std::string> row;
            for (std::string w; words >> w;) row.push_back(w);
            cases.back().rows.push_back(row);
        }
    }
    return cases;
}

Items ParseCodes(const std::string& text) {
    Items out;
    // The empty set needs a sign of its own: rows are split at white space, and an empty word
    // would vanish and shift the columns after it.
    if (text == "-") return out;
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, ',');) out.push_back(std::stoi(part));
    return out;
}

void ExpectNear(double got, const std::string& expected, const std::string& label) {
    const double e = std::stod(expected);
    // The tolerance is relative: for an expected 0.75 it is 7.5e-13. An expected 0 leaves no
    // tolerance, so the value must then be exactly 0.
    EXPECT_NEAR(got, e, 1e-12 * std::fabs(e)) << label;
}

TEST(LatticeModelTest, HandWrittenLatticesAnswerAsTheBruteForceOfPython) {
    const std::vector<ReferenceCase> cases = ReadReferenceCases();
    // Without this count a shortened or unreadable answer file would leave the loops with little
    // or nothing to compare, and the test would still pass.
    ASSERT_EQ(cases.size(), 19u);
    // Both documents must give the same answers to the same cases; they are expected to differ in
    // the mode and in having a dictionary.
    for (const char* name : {"lattice_small_apriori.xml", "lattice_small_carma.xml"}) {
        std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::unique_ptr<ScoreModel> model = ReadLattice(text.str());
        ASSERT_NE(model, nullptr) << name;
        const bool carma = std::string(name).find("carma") != std::string::npos;
        EXPECT_EQ(dynamic_cast<AssociationModel&>(*model).GetLattice()->isCarmaMode(), carma);
        // Only the Carma document is expected to have mapped values, so the label is looked up for
        // that one alone; the other model's dictionary is null.
        EXPECT_EQ(model->GetDictionary() != nullptr, carma);
        if (carma) {
            EXPECT_EQ(model->GetDictionary()->GetVar("12")->GetLabel(), "twelve");
        }
        ScoreResult* result = nullptr;
        // The result is carried from case to case, so a case may find the answer of the other kind
        // in it and must replace it.
        for (const ReferenceCase& c : cases) {
            const std::string label = std::string(name) + " " + c.label;
            const CaseRecord record = Record(c.options);
            ASSERT_TRUE(model->GetScore(&record, result, false).IsOK()) << label;
            if (c.kind == "items") {
                ASSERT_NE(ItemsOf(result), nullptr) << label;
                const std::vector<ConsequentDescriptor>& got = *ItemsOf(result);
                // The sizes must agree before the loop, which indexes the expected rows by the
                // position of the model's answers. The same holds for the rules below.
                ASSERT_EQ(got.size(), c.rows.size()) << label;
                for (size_t i = 0; i < got.size(); ++i) {
                    EXPECT_EQ(got[i].getItem(), std::stoi(c.rows[i][1])) << label << " #" << i;
                    ExpectNear(got[i].getSupport(), c.rows[i][2], label);
                    ExpectNear(got[i].getConfidence(), c.rows[i][3], label);
                    ExpectNear(got[i].getLift(), c.rows[i][4], label);
                }
            } else {
                ASSERT_NE(LatticeRulesOf(result), nullptr) << label;
                const std::vector<AssociationRule>& got = *LatticeRulesOf(result);
                ASSERT_EQ(got.size(), c.rows.size()) << label;
                for (size_t i = 0; i < got.size(); ++i) {
                    EXPECT_EQ(Codes(got[i].getAntecedent()), ParseCodes(c.rows[i][1])) << label << " #" << i;
                    EXPECT_EQ(Codes(got[i].getConsequent()), ParseCodes(c.rows[i][2])) << label << " #" << i;
                    ExpectNear(got[i].getSupport(), c.rows[i][3], label);
                    ExpectNear(got[i].getConfidence(), c.rows[i][4], label);
                    ExpectNear(got[i].getLift(), c.rows[i][5], label);
                }
            }
            // Items and item specials both come as an item vector, so the target's name is what
            // sets them apart in the result; the expected name is taken from the option text in
            // the label.
            EXPECT_EQ(result->GetTarget()->GetName(),
                      c.kind == "rules" ? "rules"
                                        : (c.label.find("itemSpecials") != std::string::npos ? "itemSpecials" : "items"))
                << label;
        }
        delete result;
    }
}

}  // namespace lattice_model_test
