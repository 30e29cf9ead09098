// The generic score parser: what it answers for documents it cannot serve, how it fills an
// empty variable list, and the scorer it restores for a small tree (outputs, value records,
// types), with the parser loaded by name from the plug-in folder as the framework loads it.
#include "pmmlscorer/ScoringVelmoraParser.h"
#include "pmmlscorer/ScoringVelmoraScorer.h"

#include "scorehub/diag/MessageCollector.h"
#include "scorehub/vocab/AkScoringTags.h"

#include "pmmlcore/BaseModel.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/ScoreDictionary.h"

#include "statbase/loading/AkDynamicLoadedLibrary.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkEncoder.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>

namespace parser_test {

using namespace AkScoring_820;
using AkCommon_820::AkStatus;
using AkCommon_820::IAkScore;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;

class RecordingFormater : public ScoreContext::IErrorFormater {
public:
    std::string VFormatN(int, int, va_list) override { return {}; }
    std::string FormatN(int, int, ...) override { return {}; }
    std::string Format(int id, const std::vector<std::string>& params) override {
        fIds.push_back(id);
        fParams.push_back(params);
        return "formatted";
    }
    int GetParameterNumber(int) override { return 3; }
    bool LoadMessages(int, const ScoreContext::MessageItem*) override { return false; }
    std::vector<int> fIds;
    std::vector<std::vector<std::string>> fParams;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string kSmallTree = ReadFile(AK_SOURCE_TESTS_DIR "/data/small_tree.xml");

AkSettings Routing(const std::vector<std::string>& elements) {
    AkSettings settings;
    AkSettings names;
    for (const std::string& e : elements) names.AddNewSetting(e, e, std::string());
    settings.AddNewSetting(AkScoringTags::SCORING_ATT_MODELDLL, names, std::string());
    return settings;
}

// The parser as the framework gets it: the library loaded by its base name, "GetScoreParser" called.
std::unique_ptr<AkCommon_820::IAkScoreParser> LoadedParser() {
    static AkCommon_820::AkDynamicLoadedLibrary library("pmmlscorer", 0);
    if (library.LoadLibraryNow() != 0) return nullptr;
    auto entry = reinterpret_cast<GetScoreParserFunction>(library.GetSymbolAddress("GetScoreParser"));
    if (entry == nullptr) return nullptr;
    return std::unique_ptr<AkCommon_820::IAkScoreParser>(entry());
}

struct Failure {
    const char* label;
    std::vector<std::string> elements;  // "modelDll"; empty: no setting at all
    std::string document;
    long status;                        // the parser's status code afterwards
    std::vector<int> messages;          // message codes sent
};

TEST(ScoringVelmoraParser, DocumentsItCannotServe) {
    // The scoring core's refusal goes on with its own code and message: a missing or unfitting
    // "modelDll" leaves no listed element in the document (after the framework's own 260007 for
    // the missing setting), which the core names.
    const Failure cases[] = {
        {"no modelDll", {}, kSmallTree, 260301, {260007, 260301}},
        {"element not listed", {"RegressionModel", "ClusteringModel"}, kSmallTree, 260301, {260301}},
        {"core throws on a broken document", {"TreeModel"}, "<PMML version=\"4.1\"><DataDictionary>", 260109, {260109}},
        {"core throws on a tree without nodes", {"TreeModel"},
         kSmallTree.substr(0, kSmallTree.find("<Node id=\"1\"")) + "</TreeModel></PMML>", 260115, {260115}},
    };
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.label);
        auto parser = LoadedParser();
        ASSERT_NE(parser, nullptr);
        RecordingFormater formater;
        ScoreContext::Context context{&formater};
        parser->SetContext(&context);
        AkSettings settings = c.elements.empty() ? AkSettings() : Routing(c.elements);
        AkVarList list;
        std::istringstream in(c.document);
        std::unique_ptr<IAkScore> scorer(parser->RestoreScorer(settings, list, in));
        EXPECT_EQ(scorer, nullptr);
        EXPECT_EQ(parser->GetStatus().GetErrorCode(), c.status);
        EXPECT_EQ(parser->GetStatus().IsError(), c.status != 0);
        // The scoring core's message reaches the formatter with its texts.
        EXPECT_EQ(formater.fIds, c.messages);
        ASSERT_FALSE(formater.fParams.empty());
        if (c.status == 260301) {
            EXPECT_EQ(formater.fParams.back(), std::vector<std::string>{"TreeModel"});
        }
    }
}

TEST(ScoringVelmoraParser, RewindsAStreamReadToItsEndAndHasNoDomForm) {
    auto parser = LoadedParser();
    ASSERT_NE(parser, nullptr);
    AkSettings settings = Routing({"TreeModel"});
    AkVarList list;
    std::istringstream in(kSmallTree);
    std::string line;
    while (std::getline(in, line)) {
    }
    ASSERT_TRUE(in.eof());
    std::unique_ptr<IAkScore> scorer(parser->RestoreScorer(settings, list, in));
    ASSERT_NE(scorer, nullptr);
    EXPECT_EQ(scorer->GetType(), "TREE_PMML");
    EXPECT_EQ(parser->RestoreScorer(settings, list, nullptr, nullptr), nullptr);
}

TEST(ScoringVelmoraParser, FillsAnEmptyVariableList) {
    ScoringVelmoraParser parser;
    AkSettings settings = Routing({"TreeModel"});
    AkVarList list;
    std::istringstream in(kSmallTree);
    std::unique_ptr<IAkScore> scorer(parser.RestoreScorer(settings, list, in));
    ASSERT_NE(scorer, nullptr);
    ASSERT_EQ(list.Size(), 4);

    const IAkVariable* x = list.GetVariable("x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->GetMeasureLevel(), IAkVariable::ContinuousLevel);
    EXPECT_EQ(x->GetVariableStorage(), IAkVariable::RealStorage);
    EXPECT_EQ(x->GetVariableRole(), IAkVariable::InputRole);

    const IAkVariable* c = list.GetVariable("c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetMeasureLevel(), IAkVariable::StringCategoricalLevel);
    EXPECT_EQ(c->GetVariableStorage(), IAkVariable::StringStorage);
    EXPECT_EQ(c->GetNumberOfCategories(), 2);
    EXPECT_EQ(c->GetEncoder()->Decode(0), "a");
    EXPECT_EQ(c->GetEncoder()->Decode(1), "b");

    const IAkVariable* t = list.GetVariable("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetVariableRole(), IAkVariable::TargetResponseRole);
}

TEST(ScoringVelmoraParser, EveryVariableThatFailsSendsItsOwnMessage) {
    // The model of the small tree, read by the scoring core.
    std::istringstream in(kSmallTree);
    std::unique_ptr<AkVelmoraScore_820::ScoreModel> model(
        AkVelmoraScore_820::ModelFactory::MakeModelFromXML(in, {"TreeModel"}, "UTF-8"));
    ASSERT_NE(model, nullptr);
    ScoringVelmoraParser parser;
    RecordingFormater formater;
    ScoreContext::Context context{&formater};
    parser.SetContext(&context);
    // "c" and "x" are taken already: both fail, and the continuous "x2" after them is still added.
    AkVarList list;
    list.AddContVar("c", "", IAkVariable::InputRole);
    list.AddContVar("x", "", IAkVariable::InputRole);
    const AkStatus status = parser.Convert2VarList(list, model->GetDictionary(), model.get());
    EXPECT_EQ(status.GetErrorCode(), 260074);
    EXPECT_EQ(formater.fIds, (std::vector<int>{260074, 260074}));
    EXPECT_NE(list.GetVariable("x2"), nullptr);
    EXPECT_NE(list.GetVariable("t"), nullptr);
    EXPECT_EQ(list.Size(), 4);
}

// The restored scorer of the small tree.
class SmallTree : public ::testing::Test {
protected:
    void SetUp() override {
        settings = Routing({"TreeModel"});
        list.AddCatVar("c", "", std::vector<std::string>{"a", "b"}, IAkVariable::InputRole);
        list.AddContVar("x", "", IAkVariable::InputRole);
        list.AddContVar("x2", "", IAkVariable::InputRole);
        list.AddCatVar("t", "", std::vector<std::string>{"yes", "no"}, IAkVariable::TargetResponseRole);
        std::istringstream in(kSmallTree);
        scorer.reset(parser.RestoreScorer(settings, list, in));
        ASSERT_NE(scorer, nullptr);
        ASSERT_TRUE(scorer->IsReady());
    }
    ScoringVelmoraParser parser;
    AkSettings settings;
    AkVarList list;
    std::unique_ptr<IAkScore> scorer;
};

TEST_F(SmallTree, DeclaresAndWritesTheClassificationOutputs) {
    ValueRecord out;
    ASSERT_TRUE(scorer->Scorable(out).IsOK());
    EXPECT_EQ(out.Names(true), (std::vector<std::string>{"prediction", "confidence", "probability", "probcategory",
                                                          "tree-nodestats"}));
    EXPECT_EQ(out.Get("prediction").GetType(), Value::STRING_TYPE);

    ValueRecord in;
    in.Add("c", Value("a"));
    in.Add("x", Value(2.5));
    in.Add("x2", Value(0.0));
    ASSERT_TRUE(scorer->Score(in, out).IsOK());
    EXPECT_EQ(out.Get("prediction").GetString(), "no");
    EXPECT_DOUBLE_EQ(out.Get("probability").GetReal(), 0.75);
    Value members = out.Get("probcategory");
    EXPECT_DOUBLE_EQ(members["yes"].GetReal(), 0.25);
    EXPECT_DOUBLE_EQ(members["no"].GetReal(), 0.75);
    Value node = out.Get("tree-nodestats");
    EXPECT_EQ(node["tree-nodeid"].GetString(), "3");

    // A numeric predictor given a text: the text is read as a number.
    in.Add("x", Value("0.5"));
    ASSERT_TRUE(scorer->Score(in, out).IsOK());
    EXPECT_EQ(out.Get("prediction").GetString(), "yes");
    EXPECT_DOUBLE_EQ(out.Get("probability").GetReal(), 5.0 / 6.0);
}

// The class members are reached by their remembered positions in the caller's "probcategory"
// map; whatever the caller does to that map between records, each record's shares land under
// their own classes and the caller's other members stay as they were.
TEST_F(SmallTree, ClassMembersFollowTheCallersChangesToTheirMap) {
    struct Edit {
        const char* label;
        std::function<void(Value&)> change;
        std::vector<std::string> names;  // the map's keys after scoring
    };
    Value otherKeys;
    otherKeys["zz"] = 1.0;
    otherKeys["a"] = Value("kept");
    Value sameKeys;
    sameKeys["no"] = Value();
    sameKeys["yes"] = Value();
    const std::vector<Edit> edits = {
        {"unchanged", [](Value&) {}, {"no", "yes"}},
        {"a new map of the same keys", [&](Value& m) { m = sameKeys; }, {"no", "yes"}},
        {"a member sorting first", [](Value& m) { m["aaa"] = 9.0; }, {"aaa", "no", "yes"}},
        {"a member between", [](Value& m) { m["p"] = 8.0; }, {"aaa", "no", "p", "yes"}},
        {"members cleared", [](Value& m) { m.ClearValue(); }, {"aaa", "no", "p", "yes"}},
        {"a text", [](Value& m) { m = Value("gone"); }, {"no", "yes"}},
        {"null", [](Value& m) { m = Value(); }, {"no", "yes"}},
        {"a map of other keys", [&](Value& m) { m = otherKeys; }, {"a", "no", "yes", "zz"}},
    };
    ValueRecord out;
    ASSERT_TRUE(scorer->Scorable(out).IsOK());
    ValueRecord in;
    in.Add("c", Value("a"));
    in.Add("x", Value(0.0));
    in.Add("x2", Value(0.0));
    // x = 2.5 falls in node 3 (1 yes, 3 no), x = 0.5 in node 2 (5 yes, 1 no).
    const double xs[] = {2.5, 0.5};
    const double yes[] = {0.25, 5.0 / 6.0};
    for (size_t e = 0; e < edits.size(); ++e) {
        SCOPED_TRACE(edits[e].label);
        for (int r = 0; r < 2; ++r) {
            const int k = static_cast<int>((e + static_cast<size_t>(r)) % 2);
            in[1] = Value(xs[k]);
            if (r == 0) edits[e].change(out[out.IndexOf("probcategory")]);
            ASSERT_TRUE(scorer->Score(in, out).IsOK());
            Value members = out.Get("probcategory");
            EXPECT_EQ(members.Names(), edits[e].names);
            EXPECT_DOUBLE_EQ(members["yes"].GetReal(), yes[k]);
            EXPECT_DOUBLE_EQ(members["no"].GetReal(), 1.0 - yes[k]);
        }
    }
    Value members = out.Get("probcategory");
    EXPECT_EQ(members["a"].GetString(), "kept");
    EXPECT_DOUBLE_EQ(members["zz"].GetReal(), 1.0);

    // Another output record of the same layout, filled after the first.
    ValueRecord second;
    ASSERT_TRUE(scorer->Scorable(second).IsOK());
    in[1] = Value(0.5);
    ASSERT_TRUE(scorer->Score(in, second).IsOK());
    Value fresh = second.Get("probcategory");
    EXPECT_EQ(fresh.Names(), (std::vector<std::string>{"no", "yes"}));
    EXPECT_DOUBLE_EQ(fresh["yes"].GetReal(), 5.0 / 6.0);
    EXPECT_DOUBLE_EQ(fresh["no"].GetReal(), 1.0 / 6.0);
}

TEST_F(SmallTree, ValueRecordsHandedOutAreTheCallers) {
    ValueRecord out;
    ASSERT_TRUE(scorer->Scorable(out).IsOK());
    // Two records of the same layout; deleting the first leaves the scorer whole.
    std::unique_ptr<ValueRecord> first(scorer->GetValueRecord(3));
    std::unique_ptr<ValueRecord> second(scorer->GetValueRecord(3));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first.get(), second.get());
    EXPECT_EQ(first->Names(true), second->Names(true));
    const int x = second->IndexOf("x");
    ASSERT_GE(x, 0);
    first.reset();

    ValueRecord plain;
    plain.Add("c", Value("b"));
    plain.Add("x", Value(0.25));
    plain.Add("x2", Value(1.0));
    ASSERT_TRUE(scorer->Score(plain, out).IsOK());
    EXPECT_EQ(out.Get("prediction").GetString(), "yes");

    ASSERT_TRUE(second->SetValue(x, 7.0));
    ASSERT_TRUE(scorer->Score(*second, out).IsOK());
    EXPECT_EQ(out.Get("prediction").GetString(), "no");
    // The scorer's own record was not touched by scoring the caller's.
    ASSERT_TRUE(scorer->Score(plain, out).IsOK());
    EXPECT_EQ(out.Get("prediction").GetString(), "yes");
}

TEST_F(SmallTree, CachedInputNamesFollowTheFieldCount) {
    ValueRecord out;
    ASSERT_TRUE(scorer->Scorable(out).IsOK());
    ValueRecord in;
    in.Add("x", Value(2.0));
    in.Add("c", Value("a"));
    ASSERT_TRUE(scorer->Score(in, out).IsOK());
    EXPECT_EQ(out.Get("prediction").GetString(), "no");
    // Same number of fields under other names: read by the cached names and positions.
    ValueRecord renamed;
    renamed.Add("other", Value(0.5));
    renamed.Add("c", Value("a"));
    ASSERT_TRUE(scorer->Score(renamed, out).IsOK());
    EXPECT_EQ(out.Get("prediction").GetString(), "yes");
}

TEST(ScoringVelmoraScorer, TypeTexts) {
    EXPECT_EQ(ScoringVelmoraScorer::ModelTypeText(31), "KNN_CLS");
    EXPECT_EQ(ScoringVelmoraScorer::ModelTypeText(39), "UNKNOWN");
    EXPECT_EQ(ScoringVelmoraScorer::ModelTypeText(0), "UNKNOWN");
    EXPECT_EQ(ScoringVelmoraScorer::ModelTypeText(41), "UNKNOWN");
    EXPECT_EQ(ScoringVelmoraScorer::ModelTypeText(26), "Plenth");
    EXPECT_EQ(ScoringVelmoraScorer::ModelTypeText(40), "Vantrel_PMML");
}

// Any error code: the scorer passes a model's failure on whatever its number.
constexpr long kAnyModelFailure = 90001;

// A model that fails every record after the first: the output keeps what it held.
class FailingModel : public AkVelmoraScore_820::BaseModel {
public:
    void SetPredictionOnly(bool) override {}
    AkVelmoraScore_820::ScoreDictionary* GetVarsOfRole(VarRole) const override { return nullptr; }
    AkScore::AkStatus GetScore(const AkVelmoraScore_820::ScoreCaseRecord*, AkVelmoraScore_820::ScoreResult*&,
                               bool) override {
        return AkScore::AkStatus(kAnyModelFailure, false);
    }
    int GetModelType() const override { return 3; }
    bool GetPredictionOnly() const override { return false; }
    void Display(std::ostream&) const override {}
};

TEST(ScoringVelmoraScorer, FailedScoreLeavesTheOutputUntouched) {
    AkSettings settings;
    settings.AddSetting("adNumAnomalyFields", -4.0, true);
    AkVarList list;
    ScoringVelmoraScorer scorer(settings, list, new FailingModel());
    // A negative anomaly field count asks for none.
    EXPECT_EQ(scorer.GetAnomalyFieldCount(), 0);
    ASSERT_TRUE(scorer.IsReady());
    ValueRecord in;
    in.Add("x", Value(1.0));
    ValueRecord out;
    out.Add("prediction", Value(42.0));
    EXPECT_EQ(scorer.Score(in, out).GetErrorCode(), 260084);
    EXPECT_DOUBLE_EQ(out.Get("prediction").GetReal(), 42.0);
    EXPECT_EQ(out.Size(), 1);
}

// A one-node tree whose numeric categorical target has the given values (and extension).
std::string NumericTargetTree(const std::string& values, const std::string& extension) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
  <DataDictionary numberOfFields="2">
    <DataField name="x" optype="continuous" dataType="double"/>
    <DataField name="t" optype="categorical" dataType="double">)" +
           extension + values + R"(</DataField>
  </DataDictionary>
  <TreeModel functionName="classification">
    <MiningSchema><MiningField name="x"/><MiningField name="t" usageType="predicted"/></MiningSchema>
    <Node id="1" score="2"><True/></Node>
  </TreeModel>
</PMML>)";
}

TEST(ScoringVelmoraParser, WholeNumberTargetsGetIntegerStorage) {
    struct Case {
        const char* label;
        std::string values;
        std::string extension;
        IAkVariable::VariableStorage storage;
    };
    const std::string whole = R"(<Value value="1"/><Value value="2"/>)";
    const std::string fractional = R"(<Value value="1.5"/><Value value="2"/>)";
    const std::string zeroDecimals = R"(<Extension name="decimals" value="0"/>)";
    const Case cases[] = {
        {"decimals 0", fractional, zeroDecimals, IAkVariable::IntegerStorage},
        {"whole labels", whole, "", IAkVariable::IntegerStorage},
        {"a fractional label", fractional, "", IAkVariable::RealStorage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScoringVelmoraParser parser;
        AkSettings settings = Routing({"TreeModel"});
        AkVarList list;
        list.AddContVar("x", "", IAkVariable::InputRole);
        const int t = list.AddCatVar("t", "", std::vector<double>{1.0, 2.0}, IAkVariable::TargetResponseRole);
        ASSERT_GE(t, 0);
        list.GetVarAt(t)->SetVariableStorage(IAkVariable::RealStorage);
        std::istringstream in(NumericTargetTree(c.values, c.extension));
        std::unique_ptr<IAkScore> scorer(parser.RestoreScorer(settings, list, in));
        ASSERT_NE(scorer, nullptr);
        EXPECT_EQ(list.GetVarAt(t)->GetVariableStorage(), c.storage);
    }
}

// A tree whose three leaves list their class shares in different orders and numbers, with the
// class values a, b and c of the given data type.
std::string ReorderedSharesTree(const std::string& type, const std::string& a, const std::string& b,
                                const std::string& c) {
    const auto share = [](const std::string& value, int count) {
        return "<ScoreDistribution value=\"" + value + "\" recordCount=\"" + std::to_string(count) + "\"/>";
    };
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
  <DataDictionary numberOfFields="2">
    <DataField name="x" optype="continuous" dataType="double"/>
    <DataField name="t" optype="categorical" dataType=")" + type + R"(">)" +
           "<Value value=\"" + a + "\"/><Value value=\"" + b + "\"/><Value value=\"" + c + "\"/>" + R"(</DataField>
  </DataDictionary>
  <TreeModel functionName="classification">
    <MiningSchema><MiningField name="x"/><MiningField name="t" usageType="predicted"/></MiningSchema>
    <Node id="root" score=")" + a + R"(" recordCount="12"><True/>
      <Node id="low" score=")" + a + R"(" recordCount="4"><SimplePredicate field="x" operator="lessOrEqual" value="1"/>)" +
           share(a, 3) + share(b, 1) + R"(</Node>
      <Node id="mid" score=")" + b + R"(" recordCount="4"><SimplePredicate field="x" operator="lessOrEqual" value="2"/>)" +
           share(c, 1) + share(b, 3) + R"(</Node>
      <Node id="high" score=")" + b + R"(" recordCount="4"><True/>)" + share(b, 4) + R"(</Node>
    </Node>
  </TreeModel>
</PMML>)";
}

// The class shares of each record go to the members named by their own classes, whatever the
// order and number of the shares the previous record's leaf listed; numeric classes are named
// by their numeric key.
TEST(ScoringVelmoraScorer, ClassSharesFollowEachLeafsOwnList) {
    struct Document {
        const char* type;
        const char* a;
        const char* b;
        const char* c;
    };
    const Document documents[] = {{"string", "a", "b", "c"}, {"double", "1", "2.5", "-3"}};
    for (const Document& d : documents) {
        SCOPED_TRACE(d.type);
        ScoringVelmoraParser parser;
        AkSettings settings = Routing({"TreeModel"});
        AkVarList list;
        std::istringstream text(ReorderedSharesTree(d.type, d.a, d.b, d.c));
        std::unique_ptr<IAkScore> scorer(parser.RestoreScorer(settings, list, text));
        ASSERT_NE(scorer, nullptr);
        ValueRecord out;
        ASSERT_TRUE(scorer->Scorable(out).IsOK());
        struct Step {
            double x;
            const char* node;
            std::vector<std::pair<const char*, double>> shares;
            double probability;
        };
        const Step steps[] = {
            {0.5, "low", {{d.a, 0.75}, {d.b, 0.25}}, 0.75},
            {1.5, "mid", {{d.c, 0.25}, {d.b, 0.75}}, 0.75},
            {3.0, "high", {{d.b, 1.0}}, 1.0},
            {0.0, "low", {{d.a, 0.75}, {d.b, 0.25}}, 0.75},
            {2.0, "mid", {{d.c, 0.25}, {d.b, 0.75}}, 0.75},
        };
        ValueRecord in;
        in.Add("x", Value(0.0));
        for (const Step& step : steps) {
            in[0] = Value(step.x);
            ASSERT_TRUE(scorer->Score(in, out).IsOK()) << step.x;
            EXPECT_EQ(out.Get("tree-nodestats")[std::string("tree-nodeid")].GetString(), step.node);
            EXPECT_DOUBLE_EQ(out.Get("probability").GetReal(), step.probability) << step.x;
            Value members = out.Get("probcategory");
            for (const auto& share : step.shares)
                EXPECT_DOUBLE_EQ(members[std::string(share.first)].GetReal(), share.second) << step.x << " " << share.first;
        }
        EXPECT_EQ(out.Get("probcategory").Size(), 3);
    }
}

}  // namespace parser_test
