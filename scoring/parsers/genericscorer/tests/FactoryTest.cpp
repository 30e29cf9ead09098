// The front-end factory: the routing settings it appends, what it answers for documents and
// requests it cannot serve, the encoded mode of a computer, and a long run of reused records.
#include "EndToEndFixture.h"

#include "genericscorer/AkScorer.h"

#include "scorehub/model/ScoringModel.h"

#include "statbase/settings/AkSetting.h"

#include <gtest/gtest.h>

namespace factory_test {

using namespace e2e;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using AkScoring_820::AkScorerFactory;
using AkXML_820::AkSettings;

// Relative to the test data directory, as it is passed to TestData; paths given to Source start at
// the project root instead.
const std::string kTreePath = "pmml/iris_rpart_tree.xml";

TEST(AkScorerFactory, PrepareSettingsAppendsTheRoutingInTableOrder) {
    AkScorerFactory factory;
    AkSettings settings;
    // Starting from empty settings, everything found below was put there by this one call.
    factory.PrepareSettings(settings);
    ASSERT_EQ(settings.Size(), 3u);
    EXPECT_EQ(settings.GetSettingAt(0)->GetName(), "encoding");
    EXPECT_EQ(settings.GetSettingAt(1)->GetName(), "scoringDll");
    EXPECT_EQ(settings.GetSettingAt(2)->GetName(), "modelDll");
    std::string encoding;
    ASSERT_TRUE(settings.GetSettingValByName<std::string>("encoding", encoding));
    EXPECT_EQ(encoding, "UTF-8");

    // The value of "scoringDll" is itself a set of settings, mapping a family of models to the
    // library that scores it.
    AkSettings libraries;
    ASSERT_TRUE(settings.GetSettingValByName<AkSettings>("scoringDll", libraries));
    std::vector<std::string> keys;
    libraries.GetSettingNames(keys);
    // Comparing vectors checks the order of the names as well as their presence.
    EXPECT_EQ(keys, (std::vector<std::string>{"VelmoraScore", "NeuralNetwork", "MiningModel"}));
    std::string library;
    ASSERT_TRUE(libraries.GetSettingValByName<std::string>("VelmoraScore", library));
    EXPECT_EQ(library, "pmmlscorer");
    ASSERT_TRUE(libraries.GetSettingValByName<std::string>("NeuralNetwork", library));
    EXPECT_EQ(library, "neuralscorer");
    ASSERT_TRUE(libraries.GetSettingValByName<std::string>("MiningModel", library));
    EXPECT_EQ(library, "ensemblescorer");

    AkSettings elements;
    ASSERT_TRUE(settings.GetSettingValByName<AkSettings>("modelDll", elements));
    std::vector<std::string> names;
    elements.GetSettingNames(names);
    // Ties the factory's table to the fixture's list, order included: a model element added to one
    // has to be added to the other.
    EXPECT_EQ(names, ModelElements());
    std::string value;
    // In this table the element name serves as both key and value.
    ASSERT_TRUE(elements.GetSettingValByName<std::string>("discriminant-model", value));
    EXPECT_EQ(value, "discriminant-model");
}

TEST(AkScorerFactory, CallersRoutingWinsAndEveryCallAppendsThree) {
    // A caller's own "modelDll" without the tree element comes first: the tree is not served.
    AkSettings settings;
    // Lists regression only, so a tree document finds no route if this entry is the one consulted.
    AkSettings elements;
    elements.AddNewSetting("RegressionModel", std::string("RegressionModel"), std::string());
    // Added before the factory is called, so it stands ahead of the "modelDll" that the factory
    // appends. The refusal below shows that the earlier of two settings with the same name is
    // used.
    settings.AddNewSetting("modelDll", elements, std::string());
    AkScorerFactory factory;
    std::istringstream tree(ReadFile(TestData(kTreePath)));
    EXPECT_EQ(factory.CreateAkScoringObject(settings, tree), nullptr);
    // Seven in all: the caller's own entry, the three routing settings and three from the
    // framework. They stay in the caller's settings although no computer was made.
    EXPECT_EQ(settings.Size(), 1u + 3u + 3u);  // plus what the framework writes back
    EXPECT_TRUE(factory.GetStatus().IsError());

    // Without one, the defaults route the same document.
    AkSettings plain;
    // The earlier call has read from its stream, so every attempt gets a new one over the same
    // text.
    std::istringstream again(ReadFile(TestData(kTreePath)));
    // The factory hands back a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<AkXML_820::IAkScoreComputer> computer(factory.CreateAkScoringObject(plain, again));
    EXPECT_NE(computer, nullptr);
    // Taken after the first success, so the check below sees the second call alone. That call
    // appends the three routing settings again without looking for existing ones, while the
    // framework's entries are not repeated. Settings kept across calls therefore grow by three
    // each time.
    const size_t after = plain.Size();
    std::istringstream third(ReadFile(TestData(kTreePath)));
    std::unique_ptr<AkXML_820::IAkScoreComputer> second(factory.CreateAkScoringObject(plain, third));
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(plain.Size(), after + 3u);
}


TEST(AkScorerFactory, DocumentsWithoutAModel) {
    const std::string tree = ReadFile(TestData(kTreePath));
    std::string unlisted = tree;
    // Start and end tag are renamed together to keep the document well formed: the first
    // "<TreeModel" is 10 characters long, the last "</TreeModel>" 12. The refusal is then about
    // the element's name and not about broken XML.
    unlisted.replace(unlisted.find("<TreeModel"), 10, "<TextModel");
    unlisted.replace(unlisted.rfind("</TreeModel>"), 12, "</TextModel>");
    // A null message means that the wording is left open and only has to be there. The last
    // document is cut before its first Node and closed again, so it is well-formed XML with a tree
    // model that has no nodes.
    const struct {
        const char* label;
        std::string document;
        long code;
        const char* message;
    } cases[] = {
        {"not XML", "this is no document", 260109, nullptr},
        {"model element not listed", unlisted, 260301, "Unsupported model: 'TextModel'."},
        {"the core refuses the model", tree.substr(0, tree.find("<Node")) + "</TreeModel></PMML>", 260115,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new factory for each case, because a status outlives later calls, as the next test
        // shows; a shared one could still carry the refusal of an earlier case.
        AkScorerFactory factory;
        AkSettings settings;
        std::istringstream in(c.document);
        EXPECT_EQ(factory.CreateAkScoringObject(settings, in), nullptr);
        // The factory's status tells why: the scoring core's code of the refusal, with its text.
        EXPECT_TRUE(factory.GetStatus().IsError());
        EXPECT_EQ(factory.GetStatus().GetErrorCode(), c.code);
        if (c.message != nullptr) EXPECT_EQ(factory.GetMessage(), c.message);
        else EXPECT_FALSE(factory.GetMessage().empty());
    }
}

TEST(AkScorerFactory, SeveralStreamsAreRefusedAndTheStatusStays) {
    AkScorerFactory factory;
    AkSettings settings;
    std::istringstream a(ReadFile(TestData(kTreePath)));
    // Listing one stream twice is enough, as the refusal depends on the number of streams and
    // comes before any reading.
    std::vector<std::istream*> streams{&a, &a};
    EXPECT_EQ(factory.CreateAkScoringObject(settings, streams), nullptr);
    EXPECT_EQ(factory.GetStatus().GetErrorCode(), 260085);
    EXPECT_TRUE(factory.GetStatus().IsError());
    EXPECT_EQ(settings.Size(), 0u);         // nothing prepared
    EXPECT_EQ(a.tellg(), std::streampos(0)); // nothing read

    // The refused call left the stream at its beginning, so the same stream and settings can still
    // serve a normal request.
    std::unique_ptr<AkXML_820::IAkScoreComputer> computer(factory.CreateAkScoringObject(settings, a));
    EXPECT_NE(computer, nullptr);
    // A success does not clear the earlier error. After a call that returned a computer, the
    // pointer tells the outcome, not the status.
    EXPECT_EQ(factory.GetStatus().GetErrorCode(), 260085);
}

TEST(AkScorer, WithoutAModel) {
    // A scorer can be constructed on a null model; it records the error in its status instead of
    // failing in the constructor.
    AkScoring_820::AkScorer scorer(nullptr, true);
    EXPECT_EQ(scorer.GetStatus().GetErrorCode(), 260001);
    ValueRecord in, out;
    // Both modes return the same error as the status, even with empty records, so a missing model
    // is reported the same way whether or not the input is encoded.
    EXPECT_EQ(scorer.Score(in, out, false).GetErrorCode(), 260001);
    EXPECT_EQ(scorer.Score(in, out, true).GetErrorCode(), 260001);
    // Has no status to return, so without a model the answer is simply false.
    EXPECT_FALSE(scorer.HasDerivedPredictor());
    AkScoring_820::AkTransformScorer transform(nullptr, true);
    EXPECT_EQ(transform.GetStatus().GetErrorCode(), 260001);
    EXPECT_EQ(transform.Score(in, out, false).GetErrorCode(), 260001);
}

// The computer of a document with a text input: the small decision list below routes on the
// colour, so an encoded record carries the colour's code.
const char* const kColourTree = R"(<?xml version="1.0" encoding="UTF-8"?>
<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
  <DataDictionary numberOfFields="3">
    <DataField name="colour" optype="categorical" dataType="string">
      <Value value="red"/><Value value="green"/><Value value="blue"/>
    </DataField>
    <DataField name="x" optype="continuous" dataType="double"/>
    <DataField name="t" optype="categorical" dataType="string">
      <Value value="yes"/><Value value="no"/>
    </DataField>
  </DataDictionary>
  <TreeModel functionName="classification">
    <MiningSchema>
      <MiningField name="colour"/><MiningField name="x"/><MiningField name="t" usageType="predicted"/>
    </MiningSchema>
    <Node id="1" score="yes" recordCount="10">
      <True/>
      <ScoreDistribution value="yes" recordCount="5"/><ScoreDistribution value="no" recordCount="5"/>
      <Node id="2" score="yes" recordCount="4">
        <SimplePredicate field="colour" operator="equal" value="green"/>
        <ScoreDistribution value="yes" recordCount="3"/><ScoreDistribution value="no" recordCount="1"/>
      </Node>
      <Node id="3" score="no" recordCount="6">
        <SimplePredicate field="colour" operator="notEqual" value="green"/>
        <ScoreDistribution value="yes" recordCount="2"/><ScoreDistribution value="no" recordCount="4"/>
      </Node>
    </Node>
  </TreeModel>
</PMML>)";

TEST(AkScorer, EncodedModeDecodesCopiesAndLeavesTheInput) {
    AkSettings settings;
    auto computer = Computer(kColourTree, settings);
    ASSERT_NE(computer, nullptr);
    // The codes are asked of the variable's own encoder and not written into the test, so it does
    // not depend on how the categories are numbered.
    const AkXML_820::IAkVariable* colour = computer->GetVarList()->GetVariable("colour");
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(colour->GetEncoder(), nullptr);
    const double green = colour->GetEncoder()->EncodeConst(std::string("green"));
    const double red = colour->GetEncoder()->EncodeConst(std::string("red"));
    // Checked before use, so that a failed encoding shows here and not as a wrong branch of the
    // tree.
    ASSERT_GE(green, 0.0);
    ASSERT_GE(red, 0.0);

    ValueRecord out;
    ASSERT_TRUE(computer->Scorable(out).IsOK());
    // Green goes to node 2, whose score is "yes" with 3 of its 4 records; red goes to node 3, "no"
    // with 4 of 6. The two codes thus give different answers, which they could not if the code
    // failed to reach the colour predicates.
    for (const auto& [code, expected] : {std::pair<double, const char*>{green, "yes"}, {red, "no"}}) {
        ValueRecord in;
        in.Add("colour", Value(code));
        in.Add("x", Value(1.0));
        in.Add("unknown", Value(7.0));  // no model variable: passed unchanged
        ASSERT_TRUE(computer->Score(in, out, true).IsOK());
        // Values out: the predicted category, not its code.
        EXPECT_EQ(out.Get("prediction").GetString(), expected);
        // The caller's input is not changed.
        EXPECT_EQ(in.Size(), 3);
        // Still the code and not the text "green" or "red": decoding takes place in a copy, so a
        // caller can score the same encoded record again.
        EXPECT_DOUBLE_EQ(in.Get("colour").GetReal(), code);
        EXPECT_DOUBLE_EQ(in.Get("unknown").GetReal(), 7.0);
    }
    // The same record unencoded gives the same answer.
    ValueRecord text;
    // The colour is given as text here, and the last argument of Score is false to match.
    text.Add("colour", Value("green"));
    text.Add("x", Value(1.0));
    ASSERT_TRUE(computer->Score(text, out, false).IsOK());
    EXPECT_EQ(out.Get("prediction").GetString(), "yes");
}

TEST(AkScorer, EncodedIrisTreeGivesTheValuesOfThePlainScore) {
    AkSettings settings;
    auto computer = Computer(ReadFile(TestData(kTreePath)), settings);
    ASSERT_NE(computer, nullptr);
    const Block iris = IrisBlock();
    // Two output records, so that neither score overwrites the other before they are compared.
    ValueRecord plainOut, codedOut;
    ASSERT_TRUE(computer->Scorable(plainOut).IsOK());
    ASSERT_TRUE(computer->Scorable(codedOut).IsOK());
    for (const Row& row : iris.rows) {
        ValueRecord in = InputRecord(iris, row);
        // Copied before the call, as the comparison afterwards needs the input as it was.
        const ValueRecord before = in;
        ASSERT_TRUE(computer->Score(in, codedOut, true).IsOK());
        EXPECT_TRUE(in == before);
        EXPECT_EQ(in.Size(), before.Size());
        // Built anew from the row, so the plain score does not depend on the encoded call having
        // left its input alone.
        ValueRecord plainIn = InputRecord(iris, row);
        ASSERT_TRUE(computer->Score(plainIn, plainOut, false).IsOK());
        EXPECT_EQ(codedOut.Get("prediction").GetString(), plainOut.Get("prediction").GetString());
        // Compared without a tolerance: both modes end in the same model with the same values, so
        // the probabilities have to be identical.
        EXPECT_EQ(codedOut.Get("probability").GetReal(), plainOut.Get("probability").GetReal());
    }
}

// Ten thousand records through one computer with the same input and output records reused
// (under the address sanitizer in the dev build): the last pass gives what the first gave.
TEST(AkScorer, TenThousandReusedRecords) {
    AkSettings settings;
    auto computer = Computer(ReadFile(TestData(kTreePath)), settings);
    ASSERT_NE(computer, nullptr);
    const Block iris = IrisBlock();
    ValueRecord out;
    ASSERT_TRUE(computer->Scorable(out).IsOK());
    // Row 0 only gives the record its fields and their order; the loop replaces the values before
    // the first score.
    ValueRecord in = InputRecord(iris, iris.rows[0]);
    std::vector<std::string> first;
    for (int i = 0; i < 10000; ++i) {
        const Row& row = iris.rows[static_cast<size_t>(i) % iris.rows.size()];
        // Writes by position, which relies on InputRecord having added the fields in the order of
        // iris.fields. Every field is replaced, so nothing of the previous row remains.
        for (size_t f = 0; f < iris.fields.size(); ++f) in[static_cast<int>(f)] = Number(row.values[f]);
        ASSERT_TRUE(computer->Score(in, out, false).IsOK());
        // The first 150 answers become the yardstick for all later ones. At i = 150 the row is the
        // first again and is held against first[0]; at i = 9999 it is held against first[99]. This
        // works because the iris data has 150 rows, so both remainders agree. The assertion stops
        // at the first difference, which avoids thousands of repeated failures.
        if (i < 150) first.push_back(out.Get("prediction").GetString());
        else ASSERT_EQ(out.Get("prediction").GetString(), first[static_cast<size_t>(i) % 150]) << i;
    }
}

}  // namespace factory_test
