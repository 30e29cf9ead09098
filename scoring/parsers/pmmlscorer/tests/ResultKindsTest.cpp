// Result kinds of the rule-set, nearest-neighbour and self-learning plug-ins through the generic
// score parser: the fired rules and decision-list probabilities of the iris rule documents, the
// neighbours of the iris neighbour document (ids and distances of the plug-in's golden, the
// vote read through the species labels), and the ranked sub-models of the Titanic self-learning
// document against the plug-in's own descriptors.
#include "pmmlscorer/ScoringVelmoraParser.h"
#include "pmmlscorer/ScoringVelmoraScorer.h"

#include "scorehub/vocab/AkScoringTags.h"

#include "nbeval/SelfLearningModel.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/StringValue.h"

#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

namespace result_kinds_test {

using namespace AkScoring_820;
using AkCommon_820::IAkScore;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;

// Copies the whole file through a string stream; binary mode keeps the bytes as they are on disk.
// A file that can't be opened gives an empty string, not an error, so a wrong path first shows up
// in the caller's checks.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The path climbs three levels from the test source directory, so the plug-in documents and
// goldens are read from the source tree.
std::string Plugin(const std::string& name) {
    return std::string(AK_SOURCE_TESTS_DIR) + "/../../../plugins/" + name;
}

// Builds two nested levels: an inner entry whose name and value are both the model element, placed
// under the model DLL attribute. Each test routes one element, which must match the model element
// of the document it restores.
AkSettings Routing(const std::string& element) {
    AkSettings settings;
    AkSettings names;
    names.AddNewSetting(element, element, std::string());
    settings.AddNewSetting(AkScoringTags::SCORING_ATT_MODELDLL, names, std::string());
    return settings;
}

// The parser, the variable list and the stream are local and gone once this returns; the settings
// belong to the caller. Each test declares its settings before the scorer, so they are destroyed
// after it. The unique_ptr takes ownership of the raw pointer, and callers check it for null
// before use.
std::unique_ptr<IAkScore> Restore(const std::string& document, AkSettings& settings) {
    ScoringVelmoraParser parser;
    AkVarList list;
    std::istringstream in(document);
    return std::unique_ptr<IAkScore>(parser.RestoreScorer(settings, list, in));
}

// Follows std::getline: "a,,b" gives three parts with an empty middle one, "a,b," gives only two,
// and empty text gives none. Callers that index the result depend on these counts. Quotes have no
// special meaning.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

// The order is that of the first four columns of the iris and query files, since IrisRecord pairs
// names and cells by position.
const char* const kIrisFields[] = {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};

// Needs at least four cells and ignores later ones, such as a species column. std::stod throws on
// a cell that doesn't start with a number.
ValueRecord IrisRecord(const std::vector<std::string>& cells) {
    ValueRecord record;
    for (int i = 0; i < 4; ++i) record.Add(kIrisFields[i], Value(std::stod(cells[static_cast<size_t>(i)])));
    return record;
}

// The decision list: every rule of the document has recordCount = nbCorrect, so the
// probability of each first fired rule is 1; the fired id and class are the plug-in's.
TEST(ResultKinds, DecisionListGivesFiredRulesAndProbabilities) {
    AkSettings settings = Routing("RuleSetModel");
    auto scorer = Restore(ReadFile(std::string(AK_TESTDATA_DIR) + "/pmml/iris_rules_list.xml"), settings);
    ASSERT_NE(scorer, nullptr);
    // Scorable lays out the result fields before anything is scored, so their presence can be
    // tested here; the same record is then passed to every Score call.
    ValueRecord out;
    ASSERT_TRUE(scorer->Scorable(out).IsOK());
    // The restored type decides whether a probability is expected: the field must exist exactly
    // when the scorer is a decision list, and its value is compared only then.
    const bool decisionList = scorer->GetType() == "RULESET_DL";
    EXPECT_GE(out.IndexOf("ruleset-firstid"), 0);
    EXPECT_GE(out.IndexOf("ruleset-idfire"), 0);
    EXPECT_EQ(out.IndexOf("ruleset-dl-probability") >= 0, decisionList);
    EXPECT_LT(out.IndexOf("probability"), 0);

    std::ifstream iris(std::string(AK_TESTDATA_DIR) + "/iris.csv");
    std::vector<std::vector<std::string>> rows;
    std::string line;
    // Drops the header line, so rows[0] is the first data row and the row numbers of the expected
    // file can be used as zero-based indexes.
    std::getline(iris, line);
    while (std::getline(iris, line)) rows.push_back(Split(line, ','));
    std::ifstream expected(Plugin("ruleeval/tests/data/iris_rules_expected.csv"));
    int checked = 0;
    while (std::getline(expected, line)) {
        const std::vector<std::string> cells = Split(line, ',');
        // The size test comes first so that cells 0 to 5 can be read. The filter also drops rows
        // of other documents or modes, as well as a header, which isn't skipped separately.
        if (cells.size() < 6 || cells[0] != "iris_rules_list" || cells[1] != "full") continue;
        const size_t row = std::stoul(cells[2]);
        ASSERT_TRUE(scorer->Score(IrisRecord(rows[row]), out).IsOK());
        EXPECT_EQ(out.Get("prediction").GetString(), cells[3]) << row;
        // The last cell used joins the fired ids with semicolons, so its first part is the id of
        // the first fired rule.
        EXPECT_EQ(out.Get("ruleset-firstid").GetString(), Split(cells[5], ';')[0]) << row;
        Value fired = out.Get("ruleset-idfire");
        // The fired list has one element whose string is the whole joined cell, rather than one
        // element per id.
        ASSERT_EQ(fired.Size(), 1) << row;
        EXPECT_EQ(fired[0].GetString(), cells[5]) << row;
        if (decisionList) {
            EXPECT_EQ(out.Get("ruleset-dl-probability").GetReal(), 1.0) << row;
        }
        ++checked;
    }
    // Without this count, an expected file that is missing or has no matching rows would let the
    // test pass with nothing compared.
    EXPECT_EQ(checked, 150);
}

// A decision list whose rules carry their own counts: the probability of the first fired rule
// is nbCorrect / recordCount only when 0 <= nbCorrect <= recordCount and recordCount > 0, else 0;
// a disabled first rule clears the prediction but keeps its ids and probability.
const char* const kCountedList = R"(<?xml version="1.0" encoding="UTF-8"?>
<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
<DataDictionary numberOfFields="2">
<DataField name="x" optype="continuous" dataType="double"/>
<DataField name="T" optype="categorical" dataType="string"><Value value="yes"/><Value value="no"/></DataField>
</DataDictionary>
<RuleSetModel functionName="classification" algorithmName="DecisionList">
<MiningSchema><MiningField name="x"/><MiningField name="T" usageType="predicted"/></MiningSchema>
<RuleSet defaultScore="no" defaultConfidence="0.2"><RuleSelectionMethod criterion="firstHit"/>
<SimpleRule id="high" score="yes" recordCount="40" nbCorrect="30" confidence="0.75">
<SimplePredicate field="x" operator="greaterThan" value="8"/></SimpleRule>
<SimpleRule id="off" score="no" recordCount="10" nbCorrect="4" confidence="0.4">
<SimplePredicate field="x" operator="greaterThan" value="6"/><Extension name="isDisabled" value="true"/></SimpleRule>
<SimpleRule id="over" score="yes" recordCount="20" nbCorrect="25" confidence="0.5">
<SimplePredicate field="x" operator="greaterThan" value="4"/></SimpleRule>
<SimpleRule id="empty" score="no" recordCount="0" nbCorrect="0" confidence="0.5">
<SimplePredicate field="x" operator="greaterThan" value="2"/></SimpleRule>
<SimpleRule id="exact" score="yes" recordCount="8" nbCorrect="8" confidence="1">
<SimplePredicate field="x" operator="greaterThan" value="0"/></SimpleRule>
</RuleSet></RuleSetModel></PMML>
)";

TEST(ResultKinds, DecisionListProbabilityAndDisabledRules) {
    AkSettings settings = Routing("RuleSetModel");
    auto scorer = Restore(kCountedList, settings);
    ASSERT_NE(scorer, nullptr);
    ASSERT_EQ(scorer->GetType(), "RULESET_DL");
    ValueRecord out;
    ASSERT_TRUE(scorer->Scorable(out).IsOK());
    ASSERT_GE(out.IndexOf("ruleset-dl-probability"), 0);
    struct Case {
        double x;
        // Expected id of the first fired rule; it also determines the expected size of the fired
        // list below.
        const char* first;
        const char* prediction;  // null: cleared
        double probability;
    };
    // The x values lie between the thresholds 8, 6, 4, 2 and 0. With x = 9 all five predicates
    // hold, yet only "high" may count, giving 30 / 40 = 0.75; x = 7 stops at "off" with 4 / 10 =
    // 0.4. The order matters because one result record is reused: the case after the disabled rule
    // must write a prediction over a cleared one.
    const Case cases[] = {
        {9, "high", "yes", 0.75},
        {7, "off", nullptr, 0.4},  // disabled: no prediction
        {5, "over", "yes", 0.0},   // more correct than counted
        {3, "empty", "no", 0.0},   // no records
        {1, "exact", "yes", 1.0},
        {-1, "", "no", 0.0},       // no rule fires: the default score
        {9, "high", "yes", 0.75},  // a cleared prediction is written again
    };
    for (const Case& c : cases) {
        ValueRecord in;
        in.Add("x", Value(c.x));
        ASSERT_TRUE(scorer->Score(in, out).IsOK()) << c.x;
        EXPECT_EQ(out.Get("ruleset-firstid").GetString(), c.first) << c.x;
        if (c.prediction == nullptr)
            EXPECT_TRUE(out.Get("prediction").IsNull()) << c.x;
        else
            EXPECT_EQ(out.Get("prediction").GetString(), c.prediction) << c.x;
        EXPECT_EQ(out.Get("ruleset-dl-probability").GetReal(), c.probability) << c.x;
        // The list must shrink to nothing when no rule fires. A disabled rule still counts as
        // fired, so x = 7 expects one element.
        const Value fired = out.Get("ruleset-idfire");
        EXPECT_EQ(fired.Size(), *c.first == 0 ? 0 : 1) << c.x;
    }
}

TEST(ResultKinds, NeighboursWithIdsDistancesAndTheVoteAsALabel) {
    AkSettings settings = Routing("NearestNeighborModel");
    auto scorer = Restore(ReadFile(Plugin("knneval/tests/data/knn_iris_cls_k3_euclidean.xml")), settings);
    ASSERT_NE(scorer, nullptr);
    EXPECT_EQ(scorer->GetType(), "KNN_CLS");
    ValueRecord out;
    ASSERT_TRUE(scorer->Scorable(out).IsOK());
    ASSERT_GE(out.IndexOf("knn-descriptor"), 0);
    // What the field held before is replaced: five elements, maps with a member of their own.
    Value& held = out[out.IndexOf("knn-descriptor")];
    // Indexing by int selects a list element, indexing by std::string a named member. If Score
    // merged into this old content, the size check or the exact member-name check below would
    // fail.
    for (int i = 0; i < 5; ++i) held[i][std::string("extra")] = 1.0;
    // A stale id in a member that Score does write: it has to be overwritten by the golden id of
    // the second neighbour.
    held[1][std::string("knn-caseid")] = 7.0;

    std::ifstream queries(Plugin("knneval/tests/data/knn_iris_queries.csv"));
    std::ifstream golden(Plugin("knneval/tests/data/knn_iris_golden.csv"));
    std::string line;
    std::getline(queries, line);
    std::vector<std::vector<std::string>> rows;
    while (std::getline(queries, line)) rows.push_back(Split(line, ','));
    std::getline(golden, line);
    // Indexed by the position of the largest probability, so the order must match that of the
    // probabilities in the golden file.
    const char* const species[] = {"setosa", "versicolor", "virginica"};
    int checked = 0;
    while (std::getline(golden, line)) {
        const std::vector<std::string> cells = Split(line, ',');
        if (cells[0] != "cls_k3_euclidean") continue;
        // Query numbers in the golden file start at 1: query 1 is rows[0].
        const size_t query = std::stoul(cells[1]) - 1;
        ASSERT_TRUE(scorer->Score(IrisRecord(rows[query]), out).IsOK());
        const std::vector<std::string> ids = Split(cells[2], ' ');
        const std::vector<std::string> distances = Split(cells[3], ' ');
        const std::vector<std::string> probabilities = Split(cells[4], ' ');
        Value neighbours = out.Get("knn-descriptor");
        ASSERT_EQ(neighbours.Size(), static_cast<int>(ids.size())) << query;
        for (int i = 0; i < neighbours.Size(); ++i) {
            Value& element = neighbours[i];
            // Vector equality checks the order of the names as well as the set, so a leftover
            // "extra" member fails here.
            EXPECT_EQ(element.Names(), (std::vector<std::string>{"knn-caseid", "knn-caselabel", "knn-distance"}))
                << query;
            // Neighbours are compared by position, so their ranking is checked too. Ids must match
            // exactly; distances get a small tolerance for rounding.
            EXPECT_EQ(element[std::string("knn-caseid")].GetReal(), std::stod(ids[static_cast<size_t>(i)])) << query;
            EXPECT_NEAR(element[std::string("knn-distance")].GetReal(), std::stod(distances[static_cast<size_t>(i)]), 1e-12)
                << query;
        }
        std::vector<double> p;
        for (const std::string& text : probabilities) p.push_back(std::stod(text));
        const size_t best = static_cast<size_t>(std::max_element(p.begin(), p.end()) - p.begin());
        // The label is compared only when one class holds the maximum. Probabilities 0, 0.67, 0.33
        // expect "versicolor"; three equal values are skipped, since max_element would just return
        // the first of them.
        if (std::count(p.begin(), p.end(), p[best]) == 1) {
            EXPECT_EQ(out.Get("prediction").GetString(), species[best]) << query;
            ++checked;
        }
    }
    // Guards against a golden file that is missing or in which nearly every vote is tied.
    EXPECT_GT(checked, 10);
}

// Reliability on and no randomisation: each sub-model's confidence is its own score drawn
// toward one half by its weight, (a w + 250) / (w + 500), the larger first. Without a text
// self-learning target field in the dictionary the model name is written as a number.
TEST(ResultKinds, SelfLearningRanksTheSubModels) {
    // Kept as text because it is parsed twice: by the generic parser and, further down, directly
    // by the model factory as the reference.
    const std::string document = ReadFile(Plugin("nbeval/tests/data/titanic_selflearning.xml"));
    AkSettings settings = Routing("NaiveBayesModel");
    // Has to be added before Restore, which receives the settings. With the value 1 only the
    // top-ranked sub-model is written.
    settings.AddSetting("maxPredictions", 1.0, true);
    auto scorer = Restore(document, settings);
    ASSERT_NE(scorer, nullptr);
    EXPECT_EQ(scorer->GetType(), "SELF_LEARNING");
    ValueRecord out;
    ASSERT_TRUE(scorer->Scorable(out).IsOK());
    EXPECT_LT(out.IndexOf("prediction"), 0);
    ASSERT_GE(out.IndexOf("selflearning-descriptor"), 0);
    // The descriptor already has two elements before scoring and keeps that size afterwards,
    // whatever maxPredictions says.
    EXPECT_EQ(out.Get("selflearning-descriptor").Size(), 2);

    std::istringstream in(document);
    std::unique_ptr<AkVelmoraScore_820::ScoreModel> core(
        AkVelmoraScore_820::ModelFactory::MakeModelFromXML(in, {"NaiveBayesModel"}, "UTF-8"));
    ASSERT_NE(core, nullptr);
    // Starts as null, is set by GetScore and passed in again for each record, then deleted once
    // after the loop.
    AkVelmoraScore_820::ScoreResult* result = nullptr;
    const char* const records[][3] = {{"1st", "Female", "Child"}, {"3rd", "Male", "Adult"}, {"Crew", "Male", "Child"}};
    for (const auto& r : records) {
        ValueRecord input;
        input.Add("Class", Value(r[0]));
        input.Add("Sex", Value(r[1]));
        input.Add("Age", Value(r[2]));
        ASSERT_TRUE(scorer->Score(input, out).IsOK());

        AkVelmoraScore_820::CaseRecord record(3);
        record.Add("Class", new AkVelmoraScore_820::StringValue(r[0]));
        record.Add("Sex", new AkVelmoraScore_820::StringValue(r[1]));
        record.Add("Age", new AkVelmoraScore_820::StringValue(r[2]));
        ASSERT_TRUE(core->GetScore(&record, result, false).IsOK());
        const auto* descriptors =
            dynamic_cast<const AkVelmoraScore_820::SelfLearningResult::Descriptors*>(result->GetPrediction());
        // The cast gives null if the prediction is of another kind, so this must precede the loop
        // over its elements.
        ASSERT_NE(descriptors, nullptr);
        // Here fStdDevPerformance acts as the weight w. A score of 0.8 with w = 500 gives (400 +
        // 250) / 1000 = 0.65, while w = 0 gives 0.5 whatever the score.
        std::vector<std::pair<double, std::string>> expected;
        for (const auto& d : descriptors->GetElements())
            expected.emplace_back((d.fScore * d.fStdDevPerformance + 250.0) / (d.fStdDevPerformance + 500.0), d.fModelName);
        // Sorting through reverse iterators puts the largest confidence first; equal confidences
        // fall back to the larger name.
        std::sort(expected.rbegin(), expected.rend());
        Value ranked = out.Get("selflearning-descriptor");
        ASSERT_EQ(ranked.Size(), 2);
        // The document names no self-learning target field, so the names are read as numbers.
        EXPECT_EQ(ranked[0][std::string("selflearning_prediction")].GetReal(), Value(expected[0].second).GetReal());
        EXPECT_NEAR(ranked[0][std::string("selflearning_confidence")].GetReal(), expected[0].first, 1e-15);
        EXPECT_TRUE(ranked[1].IsNull());  // only the first maxPredictions are filled
    }
    // The descriptors are reached through this result, so it may be released only after the last
    // comparison.
    delete result;
}

}  // namespace result_kinds_test
