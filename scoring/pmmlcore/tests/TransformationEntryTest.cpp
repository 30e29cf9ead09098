// The model factory's dictionaries-only entry: the derived-field fixture read from its PMML
// document and evaluated against the golden values; what the entry answers for other roots,
// missing dictionaries and failing derived fields (the data dictionary then belongs to the
// caller); hostile documents; an Apply nested far too deep.
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VlmException.h"

#include "DerivedFieldsFixture.h"
#include "HostileInputs.h"
#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace transformation_entry_test {

using namespace AkVelmoraScore_820;

const std::string kFixtureDocument = AK_TESTDATA_DIR "/pmml/derived_fields.xml";

// A small document: the data dictionary holds x (a number) and s (a text).
std::string Document(const std::string& transformations, const std::string& root = "PMML") {
    return "<?xml version=\"1.0\"?><" + root + " version=\"4.2\"><DataDictionary numberOfFields=\"2\">"
           "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
           "<DataField name=\"s\" optype=\"categorical\" dataType=\"string\"/></DataDictionary>" +
           transformations + "</" + root + ">";
}

// The entry over a text: the outcome, with the dictionaries it handed back in the two owners.
std::string Read(const std::string& xml, std::unique_ptr<TransformationDictionary>& derived,
                 std::unique_ptr<ScoreDictionary>& data, ScoreDictionary* initial = nullptr) {
    ScoreDictionary* dataDict = initial;
    std::istringstream in(xml);
    const std::string outcome = thrown::Outcome(
        [&] { derived.reset(ModelFactory::GetTransformationDictionaryFromXML(in, dataDict, "UTF-8")); });
    if (dataDict != initial) data.reset(dataDict);
    return outcome;
}

TEST(TransformationEntry, FixtureDocumentMatchesTheGoldenValues) {
    using namespace derivedfixture;
    ScoreDictionary* rawData = nullptr;
    std::unique_ptr<TransformationDictionary> derived;
    const std::string outcome = thrown::Outcome([&] {
        derived.reset(ModelFactory::GetTransformationDictionaryFromXML(kFixtureDocument, rawData, std::string()));
    });
    std::unique_ptr<ScoreDictionary> data(rawData);
    ASSERT_EQ(outcome, "ok");
    ASSERT_NE(derived, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Size(), 8);
    EXPECT_EQ(derived->GetDerivedVarNames().size(), 16u);

    const CsvTable input = ReadCsv("derived_fields_input.csv");
    const CsvTable golden = ReadCsv("derived_fields_python.csv");
    const CsvTable extra = ReadCsv("derived_fields_extra_python.csv");
    ASSERT_EQ(input.rows.size(), 30u);
    ASSERT_EQ(golden.rows.size(), 30u);
    ASSERT_EQ(extra.rows.size(), 30u);
    RecordFiller filler(input);
    for (size_t row = 0; row < input.rows.size(); ++row) {
        const ScoreCaseRecord* values = derived->GetValuesForDerivedVars(filler.Fill(row), data.get());
        ExpectGoldenRow(values, golden, row, "document");
        ExpectGoldenRow(values, extra, row, "document");
    }
}

TEST(TransformationEntry, RootsMissingDictionariesAndOwnership) {
    std::unique_ptr<TransformationDictionary> derived;
    std::unique_ptr<ScoreDictionary> data;
    const std::string field =
        "<DerivedField name=\"a\" optype=\"continuous\" dataType=\"double\"><FieldRef field=\"x\"/></DerivedField>";

    // Another root: null, and the out-parameter keeps what the caller put there.
    auto sentinel = std::make_unique<BaseDictionary>();
    EXPECT_EQ(Read(Document("<TransformationDictionary>" + field + "</TransformationDictionary>", "Other"), derived,
                   data, sentinel.get()),
              "ok");
    EXPECT_EQ(derived, nullptr);
    EXPECT_EQ(data, nullptr);

    // A missing dictionary element is found missing before anything is read.
    EXPECT_EQ(Read(Document(""), derived, data), "E260114(TransformationDictionary)");
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(Read("<PMML><TransformationDictionary/></PMML>", derived, data), "E260114(DataDictionary)");
    EXPECT_EQ(data, nullptr);

    // No DerivedField: no transformation dictionary, but the data dictionary is read.
    EXPECT_EQ(Read(Document("<TransformationDictionary/>"), derived, data), "ok");
    EXPECT_EQ(derived, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Size(), 2);

    // Derived fields that fail: the data dictionary already read is the caller's.
    data.reset();
    EXPECT_EQ(Read(Document("<TransformationDictionary>" + field +
                            "<DerivedField name=\"b\" optype=\"continuous\" dataType=\"double\">"
                            "<FieldRef field=\"nowhere\"/></DerivedField></TransformationDictionary>"),
                   derived, data),
              "E260125(nowhere;DataDictionary;TransformationDictionary)");
    EXPECT_EQ(derived, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->GetVar("x"), nullptr);

    // A good document: the derived record is set up, and the field evaluates.
    data.reset();
    ASSERT_EQ(Read(Document("<TransformationDictionary>" + field + "</TransformationDictionary>"), derived, data),
              "ok");
    ASSERT_NE(derived, nullptr);
    CaseRecord record;
    record.Add("x", new NumericValue(4.5));
    const ScoreCaseRecord* values = derived->GetValuesForDerivedVars(&record, data.get());
    ASSERT_NE(values, nullptr);
    ASSERT_NE(values->Get("a"), nullptr);
    EXPECT_EQ(values->Get("a")->GetDouble(), 4.5);

    // Texts that are no document.
    EXPECT_EQ(Read("", derived, data).substr(0, 8), "E260109(");
    EXPECT_EQ(Read("<PMML>", derived, data).substr(0, 8), "E260109(");

    // The file form uses the name as given.
    ScoreDictionary* rawData = nullptr;
    const std::string missingFile = AK_TESTDATA_DIR "/pmml/no_such_document.xml";
    EXPECT_EQ(thrown::Outcome([&] { ModelFactory::GetTransformationDictionaryFromXML(missingFile, rawData, ""); }),
              "E260103(" + missingFile + ")");
    EXPECT_EQ(rawData, nullptr);
}

TEST(TransformationEntry, HostileDocumentsReadNothingFromOutside) {
    hostile::SecretFile secret;
    hostile::Listener listener;
    const std::string file = secret.Path();
    // The entity lands in a string constant, whose text the test then inspects.
    const auto doc = [](const std::string& doctype, const std::string& constantText) {
        return "<?xml version=\"1.0\"?>\n" + doctype + "\n" +
               Document("<TransformationDictionary><DerivedField name=\"c\" optype=\"categorical\" dataType=\"string\">"
                        "<Constant dataType=\"string\">" +
                        constantText + "</Constant></DerivedField></TransformationDictionary>");
    };
    const std::vector<std::string> cases = {
        doc("<!DOCTYPE PMML [<!ENTITY s SYSTEM \"file://" + file + "\">]>", "&s;"),
        doc("<!DOCTYPE PMML [<!ENTITY s SYSTEM \"" + file + "\">]>", "&s;"),
        doc("<!DOCTYPE PMML [<!ENTITY % p SYSTEM \"file://" + file + "\"> %p;]>", "k"),
        doc("<!DOCTYPE PMML SYSTEM \"" + listener.Url("x.dtd") + "\">", "k"),
        doc("<!DOCTYPE PMML [<!ENTITY g SYSTEM \"" + listener.Url("g.ent") + "\">]>", "&g;"),
        doc(hostile::Laughs(9, 10), "&l9;"),
    };
    for (const std::string& xml : cases) {
        std::unique_ptr<TransformationDictionary> derived;
        std::unique_ptr<ScoreDictionary> data;
        const long peakBefore = hostile::PeakKiB();
        const std::string outcome = Read(xml, derived, data);
        EXPECT_LT(hostile::PeakKiB() - peakBefore, hostile::kMaxGrowthKiB);
        EXPECT_EQ(outcome.find(hostile::kMarker), std::string::npos) << outcome;
        if (outcome == "ok") {
            ASSERT_NE(derived, nullptr);
            const auto* c = dynamic_cast<const TransformVar*>(derived->GetVar("c"));
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->GetConstString().find(hostile::kMarker), std::string::npos);
            EXPECT_EQ(c->GetConstString().find("lollol"), std::string::npos);
        } else {
            EXPECT_EQ(outcome.substr(0, 8), "E260109(") << outcome;
        }
    }
    EXPECT_EQ(listener.Connections(), 0);
}

TEST(TransformationEntry, ApplyNestedTooDeepIsRefused) {
    // The parser itself takes at most 10,000 open elements; below that, the Apply reader stops
    // nesting long before the stack is at risk.
    const auto nested = [](int levels) {
        std::string apply;
        for (int i = 0; i < levels; ++i) apply += "<Apply function=\"abs\">";
        apply += "<FieldRef field=\"x\"/>";
        for (int i = 0; i < levels; ++i) apply += "</Apply>";
        return Document("<TransformationDictionary><DerivedField name=\"a\" optype=\"continuous\" "
                        "dataType=\"double\">" +
                        apply + "</DerivedField></TransformationDictionary>");
    };
    std::unique_ptr<TransformationDictionary> derived;
    std::unique_ptr<ScoreDictionary> data;
    EXPECT_EQ(Read(nested(9990), derived, data), "E260221(Apply)");
    EXPECT_EQ(derived, nullptr);
    EXPECT_NE(data, nullptr);
    data.reset();
    EXPECT_EQ(Read(nested(10000), derived, data).substr(0, 8), "E260109(");
    EXPECT_EQ(data, nullptr);
}

}  // namespace transformation_entry_test
