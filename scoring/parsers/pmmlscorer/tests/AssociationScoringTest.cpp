// Association rules through the generic score parser: the option slots, tabular and
// transactional baskets of the Titanic rules document (tools/refgen/assoceval_titanic.R) scored
// to R's selection of rules, the display texts of consequents, and the longest consequent text.
#include "pmmlscorer/AssociationText.h"
#include "pmmlscorer/ScoringVelmoraParser.h"
#include "pmmlscorer/ScoringValueRecord.h"
#include "pmmlscorer/ScoringVarNames.h"
#include "pmmlscorer/ScoringVelmoraScorer.h"

#include "scorehub/vocab/AkScoringTags.h"

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/Range.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/TransformationDictionary.h"

#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace association_scoring_test {

using namespace AkScoring_820;
using AkCommon_820::IAkScore;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;

// Binary mode keeps the bytes as stored. A file that can't be opened gives an empty string, not an
// error, so the failure only shows in what the caller does with the text.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Builds the nested setting that maps a model element to its scorer name. Both kinds used by these
// tests are listed: the rule documents need the first entry, the small tree of the last test the
// second.
AkSettings Routing() {
    AkSettings settings;
    AkSettings names;
    names.AddNewSetting("AssociationModel", "AssociationModel", std::string());
    names.AddNewSetting("TreeModel", "TreeModel", std::string());
    settings.AddNewSetting(AkScoringTags::SCORING_ATT_MODELDLL, names, std::string());
    return settings;
}

// Parser and stream are local and end with this call, while the returned scorer lives on in the
// caller's hands. Settings and list go in by non-const reference, so a test that restores two
// models gives each its own list.
std::unique_ptr<IAkScore> Restore(const std::string& document, AkSettings& settings, AkVarList& list) {
    ScoringVelmoraParser parser;
    std::istringstream in(document);
    return std::unique_ptr<IAkScore>(parser.RestoreScorer(settings, list, in));
}

std::string Titanic() { return ReadFile(std::string(AK_TESTDATA_DIR) + "/pmml/titanic_rules.xml"); }

// The rules of R's selection (tests of the association plug-in) for one option case: id and
// criterion value per rule, the consequent texts joined by ",".
struct Rule {
    int id;
    // ExpectRules compares this with the confidence of the output, so only cases selected by
    // confidence can be passed to it.
    double value;
    std::string consequent;
};

// Reads the file line by line and collects rules only between the wanted "case" line and its
// "end". An unknown case name or a file that doesn't open gives an empty vector, which then fails
// the size check in ExpectRules if the scorer returned rules.
std::vector<Rule> Selection(const std::string& caseName) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/../../../plugins/assoceval/tests/data/titanic_selection.txt");
    std::string line, word;
    std::vector<Rule> rules;
    bool inside = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        words >> word;
        if (word == "case") {
            std::string number;
            words >> number;
            // Compared as text and set anew at each "case" line, so "1" doesn't match "10" and a
            // later case switches the collecting off again.
            inside = number == caseName;
        } else if (inside && word == "rule") {
            Rule rule;
            // Each field ends at white space, so a consequent must be written without blanks; its
            // items are parted by commas alone.
            words >> rule.id >> rule.value >> rule.consequent;
            rules.push_back(rule);
        } else if (inside && word == "end") {
            break;
        }
    }
    return rules;
}

// "a,b" in R's form becomes "a & b" in the output.
std::string Joined(const std::string& consequent) {
    // "Sex=Female,Age=Adult" becomes "Sex=Female & Age=Adult"; the separator is added only once
    // text holds something, so a single item stays as it is.
    std::string text;
    std::stringstream items(consequent);
    std::string item;
    while (std::getline(items, item, ',')) text += (text.empty() ? "" : " & ") + item;
    return text;
}

// Checks number, order, ids, confidences and consequent texts of the rules in one output record. A
// failed ASSERT leaves only this helper, and the calling test goes on.
void ExpectRules(const ValueRecord& out, const std::vector<Rule>& expected, const std::string& where) {
    Value list = out.Get("assocrule-descriptor");
    // Must come before the loop, which indexes the expected rules by the position in the output
    // list.
    ASSERT_EQ(list.Size(), static_cast<int>(expected.size())) << where;
    for (int i = 0; i < list.Size(); ++i) {
        const Rule& rule = expected[static_cast<size_t>(i)];
        Value& element = list[i];
        EXPECT_EQ(element[std::string("association_ruleid")].GetReal(), rule.id) << where << " " << i;
        // The expected number went through a text file, so a tiny rounding difference is allowed
        // here, while the integer ids above must match exactly.
        EXPECT_NEAR(element[std::string("association_confidence")].GetReal(), rule.value, 1e-15) << where << " " << i;
        EXPECT_EQ(element[std::string("association_prediction")].GetString(), Joined(rule.consequent))
            << where << " " << i;
    }
}

// Feeds one item per record. As long as the transaction id repeats, the basket is kept and
// extended; another id starts a new one.
TEST(AssociationScoring, TransactionalBasketsGrowWhileTheIdStays) {
    AkSettings settings = Routing();
    settings.AddSetting("assocTransactionalID", std::string("transaction"), true);
    settings.AddSetting("maxPredictions", 8.0, true);
    AkVarList list;
    auto scorer = Restore(Titanic(), settings, list);
    ASSERT_NE(scorer, nullptr);
    EXPECT_EQ(scorer->GetType(), "ASSOCIATIONRULE");
    ValueRecord out;
    ASSERT_TRUE(scorer->Scorable(out).IsOK());
    ASSERT_GE(out.IndexOf("assocrule-descriptor"), 0);
    // A negative index means the name is absent: a rule scorer announces its list of rules and no
    // plain prediction.
    EXPECT_LT(out.IndexOf("prediction"), 0);

    // The basket can't be read through the general score interface, so the tests go through the
    // concrete scorer class.
    auto* own = dynamic_cast<ScoringVelmoraScorer*>(scorer.get());
    ASSERT_NE(own, nullptr);
    struct Step {
        const char* id;
        const char* item;
        std::vector<std::string> basket;
    };
    // The second step repeats id "1" and so sees two items; the third changes to "2" and must have
    // lost both of them.
    const Step steps[] = {
        {"1", "Class=1st", {"Class=1st"}},
        {"1", "Sex=Female", {"Class=1st", "Sex=Female"}},
        {"2", "Class=Crew", {"Class=Crew"}},
        {"2", "Survived=No", {"Class=Crew", "Survived=No"}},
    };
    for (const Step& step : steps) {
        ValueRecord in;
        in.Add("transaction", Value(step.id));
        in.Add("item", Value(step.item));
        ASSERT_TRUE(scorer->Score(in, out).IsOK()) << step.item;
        // Vectors compare element by element, so the items must also stand in the order in which
        // they arrived.
        EXPECT_EQ(own->GetBasket(), step.basket) << step.item;
    }
    // The last basket is case 6 of R's selection only under its own options; the
    // two-item basket of the first transaction is case 1 (default options, eight rules).
    ValueRecord in;
    // The id differs from the "2" of the last step, so this basket starts empty and ends as
    // Class=1st, Sex=Female after the next record.
    in.Add("transaction", Value("3"));
    in.Add("item", Value("Class=1st"));
    ASSERT_TRUE(scorer->Score(in, out).IsOK());
    in = ValueRecord();
    in.Add("transaction", Value("3"));
    in.Add("item", Value("Sex=Female"));
    ASSERT_TRUE(scorer->Score(in, out).IsOK());
    // Checks the output of the last call only; the record scored with Class=1st alone left its
    // rules in the same variable before.
    ExpectRules(out, Selection("1"), "transactional");
}

// Without a transaction id setting each record is a complete basket: input fields become items of
// the form name=category, and nothing carries over to the next record.
TEST(AssociationScoring, TabularRecordsGiveOneBasketEach) {
    AkSettings settings = Routing();
    settings.AddSetting("maxPredictions", 3.0, true);
    AkVarList list;
    list.AddCatVar("Class", "", std::vector<std::string>{"1st", "2nd", "3rd", "Crew"}, std::vector<std::string>{},
                   AkXML_820::IAkVariable::InputRole);
    list.AddCatVar("Sex", "", std::vector<std::string>{"Male", "Female"}, std::vector<std::string>{},
                   AkXML_820::IAkVariable::InputRole);
    // The target role is what keeps this field out of the basket, although the record below
    // supplies a valid category for it.
    list.AddCatVar("Age", "", std::vector<std::string>{"Child", "Adult"}, std::vector<std::string>{},
                   AkXML_820::IAkVariable::TargetRole);
    auto scorer = Restore(Titanic(), settings, list);
    ASSERT_NE(scorer, nullptr);
    auto* own = dynamic_cast<ScoringVelmoraScorer*>(scorer.get());
    ValueRecord out;
    ASSERT_TRUE(scorer->Scorable(out).IsOK());
    ValueRecord in;
    in.Add("Class", Value("1st"));
    in.Add("Sex", Value("Female"));
    in.Add("Age", Value("Adult"));  // not an input: no item
    ASSERT_TRUE(scorer->Score(in, out).IsOK());
    EXPECT_EQ(own->GetBasket(), (std::vector<std::string>{"Class=1st", "Sex=Female"}));
    ExpectRules(out, Selection("2"), "tabular");
    // Positions follow the order of the Add calls, so these two lines replace Class and Sex while
    // Age keeps its value.
    in[0] = Value("Crew");
    in[1] = Value("Male");
    ASSERT_TRUE(scorer->Score(in, out).IsOK());
    // Had the first record left anything behind, four items would stand here instead of two.
    EXPECT_EQ(own->GetBasket(), (std::vector<std::string>{"Class=Crew", "Sex=Male"}));
}

// The option slots are laid out under the exported names, in their order, before the basket
// takes its place at the end; the last two names are read by the lattice model only.
TEST(AssociationScoring, OptionSlotsCarryTheExportedNames) {
    // Copies the exported array into a vector so that one comparison covers content, order and
    // count; renaming or moving an entry fails here.
    const std::vector<std::string> association(AssociationVarName, AssociationVarName + kAssociationVarNameCount);
    EXPECT_EQ(association, (std::vector<std::string>{"Basket", "maxNumResult", "AntEqBasket", "RepeatConsequents",
                                                     "SortCriterion", "CompConsBasket", "minAntSupp", "minConf"}));
    // The four options set below differ in kind (number, flag and two keywords), to show that each
    // ends up as text in its slot.
    AkSettings settings = Routing();
    settings.AddSetting("maxPredictions", 4.0, true);
    settings.AddSetting("assocEqualsBasket", true, true);
    settings.AddSetting("assocRuleCriterion", std::string("lift"), true);
    settings.AddSetting("assocCheckBasket", std::string("notCheckBasket"), true);
    AkVarList list;
    list.AddCatVar("Class", "", std::vector<std::string>{"1st", "2nd", "3rd", "Crew"}, std::vector<std::string>{},
                   AkXML_820::IAkVariable::InputRole);
    auto scorer = Restore(Titanic(), settings, list);
    ASSERT_NE(scorer, nullptr);
    auto* own = dynamic_cast<ScoringVelmoraScorer*>(scorer.get());
    ASSERT_NE(own, nullptr);
    ValueRecord out;
    ASSERT_TRUE(scorer->Scorable(out).IsOK());
    // The scorer's own record, reached through the accessor it keeps for derived scorers.
    struct OwnRecord : ScoringVelmoraScorer {
        using ScoringVelmoraScorer::OwnValueRecord;
    };
    // The using-declaration opens the name in OwnRecord, but the member still belongs to
    // ScoringVelmoraScorer, so the pointer has that class's type and can be applied to own without
    // casting it to OwnRecord.
    ScoringValueRecord* (ScoringVelmoraScorer::*ownRecord)() const = &OwnRecord::OwnValueRecord;
    ASSERT_NE((own->*ownRecord)(), nullptr);
    const ScoringValueRecord& record = *(own->*ownRecord)();
    const std::vector<std::string> expected = {"maxNumResult", "AntEqBasket", "RepeatConsequents", "SortCriterion",
                                               "CompConsBasket"};
    // In slot order: 4 from maxPredictions, 1 from the true flag, 0 for the option that isn't set,
    // 2 for "lift" and 2 for "notCheckBasket". The number 4.0 must appear as "4", without
    // decimals.
    const char* const values[] = {"4", "1", "0", "2", "2"};
    for (size_t i = 0; i < expected.size(); ++i) {
        const int at = record.IndexOf(expected[i]);
        ASSERT_GE(at, 0) << expected[i];
        EXPECT_EQ(record.GetScoreValue(at)->GetString(), values[i]) << expected[i];
        // Each slot must lie behind the one before it; other entries may stand between them. The
        // first has no predecessor to compare with.
        if (i > 0) {
            EXPECT_GT(at, record.IndexOf(expected[i - 1])) << expected[i];
        }
    }
    // Only the presence of the basket slot is tested, not its position.
    EXPECT_GE(record.IndexOf("Basket"), 0);
    EXPECT_LT(record.IndexOf("minAntSupp"), 0);
    // None of the option slots becomes an item of the basket.
    ValueRecord in;
    in.Add("Class", Value("2nd"));
    ASSERT_TRUE(scorer->Score(in, out).IsOK());
    // Class is the only input variable, so a single item is expected; a slot taken for a field
    // would show up as a second one.
    EXPECT_EQ(own->GetBasket(), std::vector<std::string>{"Class=2nd"});
}

// Items that are flag field names: a flag field gives its own name, and only for its true
// category; the rule bread -> butter fires for bread="yes" whatever milk holds.
const char* const kFlagRules = R"(<?xml version="1.0" encoding="UTF-8"?>
<PMML xmlns="http://www.dmg.org/PMML-4_1" version="4.1">
  <Header/>
  <DataDictionary numberOfFields="2">
    <DataField name="transaction" optype="categorical" dataType="string"/>
    <DataField name="item" optype="categorical" dataType="string"/>
  </DataDictionary>
  <AssociationModel functionName="associationRules" numberOfTransactions="10" minimumSupport="0.1" minimumConfidence="0.1" numberOfItems="3" numberOfItemsets="4" numberOfRules="1">
    <MiningSchema>
      <MiningField name="transaction" usageType="group"/>
      <MiningField name="item" usageType="active"/>
    </MiningSchema>
    <Item id="1" value="bread"/>
    <Item id="2" value="milk"/>
    <Item id="3" value="butter"/>
    <Itemset id="1" support="0.6" numberOfItems="1"><ItemRef itemRef="1"/></Itemset>
    <Itemset id="2" support="0.5" numberOfItems="1"><ItemRef itemRef="2"/></Itemset>
    <Itemset id="3" support="0.4" numberOfItems="1"><ItemRef itemRef="3"/></Itemset>
    <Itemset id="4" support="0.3" numberOfItems="2"><ItemRef itemRef="1"/><ItemRef itemRef="3"/></Itemset>
    <AssociationRule id="7" antecedent="1" consequent="3" support="0.3" confidence="0.5"/>
  </AssociationModel>
</PMML>
)";

// Runs the bread rule with two flag fields and checks basket and rules for each mix of values,
// including one that is no category at all.
TEST(AssociationScoring, FlagFieldsGiveTheirNamesForTheTrueCategory) {
    AkSettings settings = Routing();
    AkVarList list;
    for (const char* name : {"bread", "milk"}) {
        // The returned index is the way back to the new variable, which has to be marked as a flag
        // before the scorer is restored from the list.
        const int index = list.AddCatVar(name, "", std::vector<std::string>{"no", "yes"}, std::vector<std::string>{},
                                         AkXML_820::IAkVariable::InputRole);
        auto* flag = dynamic_cast<AkXML_820::AkCatVar*>(list.GetVarAt(index));
        ASSERT_NE(flag, nullptr);
        flag->SetFlagVariable(true);
        // Position 1 of the categories is "yes", the value that puts the field's name into the
        // basket; "no" adds nothing.
        flag->SetBinaryFlag(true, 1);
    }
    auto scorer = Restore(kFlagRules, settings, list);
    ASSERT_NE(scorer, nullptr);
    auto* own = dynamic_cast<ScoringVelmoraScorer*>(scorer.get());
    ValueRecord out;
    ASSERT_TRUE(scorer->Scorable(out).IsOK());
    struct Case {
        const char* bread;
        const char* milk;
        std::vector<std::string> basket;
        int rules;
    };
    // Milk is no part of the antecedent, so the second row still gives one rule and the third
    // none. "maybe" matches neither category: scoring succeeds with an empty basket.
    const Case cases[] = {
        {"yes", "no", {"bread"}, 1},
        {"yes", "yes", {"bread", "milk"}, 1},
        {"no", "yes", {"milk"}, 0},
        {"maybe", "no", {}, 0},
    };
    for (const Case& c : cases) {
        ValueRecord in;
        in.Add("bread", Value(c.bread));
        in.Add("milk", Value(c.milk));
        ASSERT_TRUE(scorer->Score(in, out).IsOK()) << c.bread << c.milk;
        EXPECT_EQ(own->GetBasket(), c.basket) << c.bread << c.milk;
        // Fetched anew after each Score call; when no rule fires the entry is a list of size 0.
        Value rules = out.Get("assocrule-descriptor");
        ASSERT_EQ(rules.Size(), c.rules) << c.bread << c.milk;
        // Element 0 exists only when a rule fired, so the content checks are limited to those
        // rows.
        if (c.rules == 1) {
            EXPECT_EQ(rules[0][std::string("association_prediction")].GetString(), "butter");
            // This is the id written in the document, not the position of the rule, which would be
            // 0 or 1.
            EXPECT_EQ(rules[0][std::string("association_ruleid")].GetReal(), 7.0);
            // Exact comparison works because 0.5 has an exact binary form.
            EXPECT_EQ(rules[0][std::string("association_confidence")].GetReal(), 0.5);
        }
    }
}

TEST(AssociationScoring, OptionTexts) {
    // "odd" stands for any unknown keyword, which falls back to "0", the same text as confidence.
    const std::pair<const char*, const char*> criteria[] = {
        {"rulesupport", "1"}, {"lift", "2"}, {"support", "3"}, {"deployability", "4"}, {"confidence", "0"}, {"odd", "0"}};
    for (const auto& c : criteria) EXPECT_EQ(SortCriterionText(c.first), c.second) << c.first;
    // The empty keyword gives "0" as well, the text of isOutsideBasket.
    const std::pair<const char*, const char*> checks[] = {
        {"isInsideBasket", "1"}, {"notCheckBasket", "2"}, {"isOutsideBasket", "0"}, {"", "0"}};
    for (const auto& c : checks) EXPECT_EQ(CheckBasketText(c.first), c.second) << c.first;
}

// Covers the value step and the name table separately; no row has both switched on.
TEST(AssociationScoring, DisplayTextsOfConsequents) {
    // The key is the field name in the item. The first text replaces it, the second is a key into
    // the resources whose text is put in front; an empty second text adds no prefix.
    const std::map<std::string, std::pair<std::string, std::string>> table = {{"color", {"Colour", "pred"}},
                                                                               {"size", {"Size", ""}}};
    const std::map<std::string, std::string> resources = {{"pred", "Favourite"}};
    const std::map<std::string, std::string> none;
    struct Case {
        bool onlyValue;
        bool withTable;
        const std::map<std::string, std::string>* resources;
        const char* item;
        const char* expected;
    };
    // The value step cuts at a plain "=" and drops the blank after it, but leaves "x<=5" whole,
    // since that sign belongs to a comparison. With the table, a key missing from the resources is
    // shown itself ("pred Colour=red"), a bare field name is replaced too, and an unknown field
    // stays unchanged.
    const Case cases[] = {
        {true, false, &none, "color=red", "red"},
        {true, false, &none, "x<=5", "x<=5"},
        {true, false, &none, "x>=5", "x>=5"},
        {true, false, &none, "a= b", "b"},
        {true, false, &none, "plain", "plain"},
        {false, false, &none, "color=red", "color=red"},
        {false, true, &resources, "color=red", "Favourite Colour=red"},
        {false, true, &none, "color=red", "pred Colour=red"},
        {false, true, &resources, "color", "Favourite Colour"},
        {false, true, &resources, "size=L", "Size=L"},
        {false, true, &resources, "size", "Size"},
        {false, true, &resources, "other=1", "other=1"},
    };
    for (const Case& c : cases) {
        AssociationDisplay display;
        display.onlyOutputValue = c.onlyValue;
        // A null table switches the naming step off, which is how "color=red" stays unchanged in
        // the sixth row.
        display.nameTable = c.withTable ? &table : nullptr;
        display.resources = c.resources;
        EXPECT_EQ(display.Text(c.item), c.expected) << c.item;
    }
    AssociationDisplay display;
    EXPECT_EQ(display.Join({"a", "b"}), "a & b");
    EXPECT_EQ(display.Join({}), "");
}

// The three display steps run in order: the original interval of a binned derived field, then
// the value alone, then the name table. Each case below gives another text when two of the steps
// swap places: an interval in comparison form is no table name, a bracket form such as <=5 is a
// comparison that the value step leaves alone, and a value left alone may itself be a table name.
TEST(AssociationScoring, DisplayStepsRunInOrder) {
    using AkVelmoraScore_820::NumericValue;
    using AkVelmoraScore_820::Range;
    using AkVelmoraScore_820::ScoreDictVar;
    using AkVelmoraScore_820::StringValue;
    using AkVelmoraScore_820::TransformVar;
    AkVelmoraScore_820::TransformationDictionary component;
    auto* age = new TransformVar("age", ScoreDictVar::STRING_VAR);
    // The two flags tell whether the lower and the upper bound belong to the interval: here 0 does
    // and 10 doesn't, hence "[0,10)". The text "3" is the bin value that an item such as "age=3"
    // refers to.
    age->AddBinningValue(new Range(0.0, 10.0, true, false), new StringValue("3"), "age");
    // Overlaps the first bin without harm to the test, because items find their bin by its value
    // and not by a number inside the interval. The infinite lower bound is left out of the text:
    // "<=5".
    age->AddBinningValue(new Range(-NumericValue::GetInfinity(), 5.0, false, true), new StringValue("5"), "age");
    // A null upper bound leaves the interval open to that side; with 60 itself excluded this reads
    // "60<age" or ">60".
    age->AddBinningValue(new Range(new NumericValue(60), nullptr, false, false), new StringValue("6"), "age");
    ASSERT_TRUE(component.AddVar("age", age));

    const std::map<std::string, std::pair<std::string, std::string>> ageNamed = {{"age", {"Age", ""}}};
    const std::map<std::string, std::pair<std::string, std::string>> redNamed = {{"red", {"Rouge", ""}}};
    struct Case {
        bool origInterval;
        bool onlyValue;
        const std::map<std::string, std::pair<std::string, std::string>>* table;
        const char* item;
        const char* expected;
    };
    // In the row that expects "Rouge", the value step first turns "color=red" into "red", and only
    // then does the table find a name; the last row skips the value step and so finds none. With
    // ageNamed and the interval on, "age=3" becomes "0<=age<10" before the table is asked, whereas
    // the table first would have given "Age=3".
    const Case cases[] = {
        {true, false, nullptr, "age=3", "0<=age<10"},
        {true, true, nullptr, "age=3", "[0,10)"},
        {true, false, nullptr, "age=6", "60<age"},
        {true, true, nullptr, "age=6", ">60"},
        {true, true, nullptr, "age=5", "<=5"},
        {true, false, nullptr, "age=9", "9"},       // no such bin: the bin lookup answers the value
        {false, true, nullptr, "age=3", "age=3"},   // a derived field keeps its name
        {true, true, nullptr, "color=red", "red"},  // no derived field: the value step applies
        {false, false, &ageNamed, "age=3", "Age=3"},
        {true, false, &ageNamed, "age=3", "0<=age<10"},
        {true, true, &redNamed, "color=red", "Rouge"},
        {false, false, &redNamed, "color=red", "color=red"},
    };
    for (const Case& c : cases) {
        AssociationDisplay display;
        display.outputOrigInterval = c.origInterval;
        display.onlyOutputValue = c.onlyValue;
        // Set for each row, so only the origInterval flag decides whether an interval is shown.
        display.componentDict = &component;
        display.nameTable = c.table;
        EXPECT_EQ(display.Text(c.item), c.expected)
            << c.item << " interval " << c.origInterval << " value only " << c.onlyValue;
    }
    // Without a component dictionary the interval step leaves every item.
    AssociationDisplay display;
    display.outputOrigInterval = true;
    EXPECT_EQ(display.Text("age=3"), "age=3");
    display.componentDict = &component;
    // Join puts each item through the same steps as Text before linking them, so both bins appear
    // as intervals.
    EXPECT_EQ(display.Join({"age=3", "age=5"}), "0<=age<10 & age<=5");
}

// The longest text is a property of the restored model, so both parts ask for it without scoring a
// record.
TEST(AssociationScoring, LongestConsequentTextOnlyForRuleModels) {
    AkSettings settings = Routing();
    AkVarList list;
    auto rules = Restore(Titanic(), settings, list);
    ASSERT_NE(rules, nullptr);
    ASSERT_TRUE(rules->IsReady());
    // "Sex=Female & Age=Adult & Survived=Yes" is the longest joined consequent of the rules.
    const int longest = dynamic_cast<ScoringVelmoraScorer&>(*rules).GetMaxLenFromAllCons();
    // A lower bound of 22 characters, the length of two joined items; the exact maximum isn't
    // pinned down here.
    EXPECT_GE(longest, static_cast<int>(std::string("Sex=Female & Age=Adult").size()));

    AkVarList treeList;
    auto tree = Restore(ReadFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/small_tree.xml"), settings, treeList);
    ASSERT_NE(tree, nullptr);
    // A tree has no consequents, so the answer is 0. The cast to a reference throws when the
    // scorer has another class, which ends the test as failed.
    EXPECT_EQ(dynamic_cast<ScoringVelmoraScorer&>(*tree).GetMaxLenFromAllCons(), 0);
}

}  // namespace association_scoring_test
