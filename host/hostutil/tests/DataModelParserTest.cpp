// Data-model documents of tests/data read into descriptors; every expected value is taken from
// the document by the reading rules.
#include "hostutil/AkPeer.h"
#include "hostutil/DataModelParser.h"
#include "hostutil/HostStatus.h"

#include "statbase/core/AkMV.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkContVar.h"
#include "statbase/xml/ExportFormat.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace data_model_parser_test {

using namespace AkTb_820;

constexpr double kHuge = 1.7976931348623157e308;

TbCppHelperV1::XMLDocument Load(const std::string& name) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name);
    std::stringstream text;
    text << in.rdbuf();
    std::unique_ptr<TbCppHelperV1::HostHelper> helper(TbCppHelperV1::HostHelper::create(nullptr));
    return helper->createFromContents(text.str());
}

std::string Text(const AkXML_820::XMLElement* element) {
    if (element == nullptr) return "null";
    std::string out, joined;
    AkXML_820::ExportFormat format;
    element->ToString(out, format);
    for (char c : out)
        if (c != '\n') joined += c;
    return joined;
}

const NumericFieldInfo& Numeric(const FieldInfo* f) { return dynamic_cast<const NumericFieldInfo&>(*f); }
const StrFieldInfo& Str(const FieldInfo* f) { return dynamic_cast<const StrFieldInfo&>(*f); }

TEST(DataModelParser, EveryPartOfAFieldWithWideRangeOnAndOff) {
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "wideRange" : "no wideRange");
        DataModelParser parser;
        int status = 0;
        ASSERT_EQ(parser.ParseDataModel(Load("fields.xml"), &status, wide), 0);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Text(parser.GetFieldFormatsXML()),
                  R"(<FieldFormats Count="1" DefaultNumberFormat="n"><NumberFormat Name="n" Width="8"/></FieldFormats>)");
        double counts[5];
        parser.GetRecordsCount(counts[0], counts[1], counts[2], counts[3], counts[4]);
        EXPECT_EQ(std::vector<double>(counts, counts + 5), (std::vector<double>{150, 149.5, 2, 0, 0}));
        EXPECT_EQ(parser.GetFieldCount(), 8);
        const std::vector<FieldInfo*>& f = parser.GetFieldInfos();
        ASSERT_EQ(f.size(), 7u);

        // age: its range, statistics, mean and sd
        EXPECT_EQ(f[0]->GetName(), "age");
        EXPECT_EQ(f[0]->GetLabel(), "Age in years");
        EXPECT_EQ(f[0]->GetHostIndex(), 0);
        EXPECT_EQ(Numeric(f[0]).GetValues(), (std::vector<double>{0, 100}));
        EXPECT_EQ(f[0]->GetMean(), 40);
        EXPECT_EQ(f[0]->GetStdDev(), 4);
        FieldInfo::ST_CTUSDATA stats;
        f[0]->GetContinuousStatField(stats);
        EXPECT_EQ(stats.Minimum, 1);
        EXPECT_EQ(stats.Maximum, 99);
        EXPECT_EQ(stats.SumFreqWts, 10);
        EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(stats.SumCompWts));
        EXPECT_EQ(stats.ExactMinimum, 1);
        EXPECT_EQ(stats.ExactMaximum, 0);

        // income: the whole finite range only with wideRange; a variance of -1 sets no sd
        EXPECT_EQ(f[1]->GetName(), "income");
        EXPECT_EQ(f[1]->GetLabel(), "income");
        EXPECT_EQ(f[1]->GetDirection(), FieldInfo::OUT);
        EXPECT_EQ(Numeric(f[1]).GetValues(), wide ? (std::vector<double>{-kHuge, kHuge}) : std::vector<double>{});
        EXPECT_EQ(f[1]->GetMean(), 5);
        EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(f[1]->GetStdDev()));

        // the field without "role" is skipped but keeps its index
        EXPECT_EQ(f[2]->GetName(), "colour");
        EXPECT_EQ(f[2]->GetHostIndex(), 3);
        EXPECT_EQ(Str(f[2]).GetCategories(), (std::vector<std::string>{"red", "green"}));
        EXPECT_EQ(f[2]->GetFieldLabel(), (std::vector<std::string>{"Red", "Green"}));
        std::vector<std::string> partitions;
        std::vector<bool> marks;
        f[2]->GetPartitionValue(partitions, marks);
        EXPECT_EQ(partitions, (std::vector<std::string>{"", "green", ""}));
        EXPECT_EQ(marks, (std::vector<bool>{false, true, false}));
        EXPECT_EQ(Str(f[2]).GetMissingTexts(), (std::vector<std::string>{"x"}));
        EXPECT_EQ(f[2]->GetMissValueLabels(), (std::vector<std::string>{"unknown"}));
        EXPECT_EQ(f[2]->GetModelField().GetGroup(), "g2");
        EXPECT_TRUE(f[2]->GetModelField().IsPredictedValue());
        EXPECT_EQ(f[2]->GetModelField().GetTargetFieldStorage(), FieldInfo::STRING);
        EXPECT_EQ(Text(f[2]->GetFieldFormatXML()),
                  R"(<FieldFormat UseNamedFormat="FieldFormat"><StringFormat Width="12"/></FieldFormat>)");

        // the flag: true value first whatever the order, binary flag value 0
        EXPECT_EQ(Str(f[3]).GetCategories(), (std::vector<std::string>{"Y", "N"}));
        EXPECT_EQ(f[3]->GetFieldLabel(), (std::vector<std::string>{"Yes", "No"}));
        EXPECT_EQ(f[3]->GetBinaryFlagValue(), 0);

        // code: numeric categories, a missing range and a missing value
        EXPECT_EQ(Numeric(f[4]).GetValues(), (std::vector<double>{-1, 0, 1}));
        EXPECT_EQ(Numeric(f[4]).GetMissingValues(), (std::vector<double>{-9}));
        double low = 0, high = 0;
        f[4]->GetMinMax(low, high, true);
        EXPECT_EQ(low, 90);
        EXPECT_EQ(high, 99);

        // typeless: nothing read
        EXPECT_EQ(f[5]->GetType(), FieldInfo::TYPELESS);
        EXPECT_EQ(f[5]->GetNumbersOfCategories(), 0);

        // a numeric flag with the true value first, the other "flagValue" text second
        EXPECT_EQ(Numeric(f[6]).GetValues(), (std::vector<double>{1, 0}));
        EXPECT_EQ(f[6]->GetFieldLabel(), (std::vector<std::string>{"Yes", "No"}));
        EXPECT_EQ(f[6]->GetBinaryFlagValue(), 0);

        // the descriptors as variables: the statistics' ends replace age's range; code's missing
        // value and range are declared on its encoder, colour's missing text on its.
        AkXML_820::AkVarList list;
        for (FieldInfo* field : f) {
            if (field->GetType() == FieldInfo::TYPELESS) continue;
            ASSERT_GE(field->AddToVarList(list, field->GetDirection(), false, false, false), 0) << field->GetName();
        }
        auto* age = dynamic_cast<AkXML_820::AkContVar*>(list.GetVariable("age"));
        ASSERT_NE(age, nullptr);
        EXPECT_EQ(age->GetMin(), 1);
        EXPECT_EQ(age->GetMax(), 99);
        const AkXML_820::IAkEncoder* code = list.GetVariable("code")->GetEncoder();
        EXPECT_TRUE(code->IsMissing(-9.0));
        EXPECT_TRUE(code->IsMissing(95.0));
        EXPECT_FALSE(code->IsMissing(-1.0));
        EXPECT_TRUE(list.GetVariable("colour")->GetEncoder()->IsMissing(std::string("x")));
        EXPECT_TRUE(dynamic_cast<AkXML_820::AkCatVar*>(list.GetVariable("ok"))->GetBinaryFlag());

        // The list as the foundation displays it (tests/data/fields_varlist.txt, written from the
        // document by the adding rules): the same with wideRange on and off, as a continuous field
        // without a range gets the whole finite range when added (its low end is the
        // system-missing value, shown "miss"); absent statistics leave the sums at 0.
        std::ifstream golden(std::string(AK_SOURCE_TESTS_DIR) + "/data/fields_varlist.txt");
        std::stringstream expected;
        expected << golden.rdbuf();
        EXPECT_EQ(displaytest::Captured([&list] { list.Display(); }), expected.str());
    }
}

TEST(DataModelParser, UnknownStorageStopsAndKeepsEarlierFields) {
    DataModelParser parser;
    int status = 0;
    EXPECT_EQ(parser.ParseDataModel(Load("unknown_storage.xml"), &status, true), 1);
    EXPECT_EQ(status, HostStatus::kUnknownStorage);
    ASSERT_EQ(parser.GetFieldInfos().size(), 1u);
    EXPECT_EQ(parser.GetFieldInfos()[0]->GetName(), "a");
}

// NaN, an infinity and a number beyond the double range drop the field's statistics with
// 240046; the field stays and reading goes on.
TEST(DataModelParser, NonFiniteStatisticsAreRefused) {
    DataModelParser parser;
    int status = 0;
    EXPECT_EQ(parser.ParseDataModel(Load("bad_statistics.xml"), &status, false), 0);
    EXPECT_EQ(status, HostStatus::kBadContinuousStatistics);
    const std::vector<FieldInfo*>& f = parser.GetFieldInfos();
    ASSERT_EQ(f.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(f[i]->GetName());
        EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(f[i]->GetMean()));
        EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(f[i]->GetStdDev()));
        FieldInfo::ST_CTUSDATA stats;
        f[i]->GetContinuousStatField(stats);
        EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(stats.Mean));
        EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(stats.Maximum));
        EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(stats.Minimum));
    }
    EXPECT_EQ(f[3]->GetMean(), 2);
    EXPECT_EQ(f[3]->GetStdDev(), 3);
}

TEST(DataModelParser, CancelledReaderAnswers1WithStatus1) {
    DataModelParser parser;
    parser.Cancel();
    EXPECT_TRUE(parser.WasCancelled());
    int status = 0;
    EXPECT_EQ(parser.ParseDataModel(Load("fields.xml"), &status, true), 1);
    EXPECT_EQ(status, HostStatus::kCancelled);
    EXPECT_TRUE(parser.GetFieldInfos().empty());
}

TEST(DataModelParser, BaseFields) {
    DataModelParser parser;
    int status = 0;
    EXPECT_EQ(parser.ParseDataModel(Load("base_fields.xml"), &status, false), 1);
    // the unknown storage of the last base field stops the reading; its derived field stays
    EXPECT_EQ(status, HostStatus::kUnknownStorage);
    const std::vector<FieldInfo*>& f = parser.GetFieldInfos();
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[0]->GetName(), "grade");
    EXPECT_EQ(f[1]->GetName(), "score");  // the nested base Field is reached by the field loop too
    EXPECT_EQ(f[2]->GetName(), "level");
    EXPECT_EQ(f[3]->GetName(), "yes");
    EXPECT_EQ(f[4]->GetName(), "broken");
    EXPECT_EQ(f[4]->GetBaseField(), nullptr);

    // grade's base, read from the nested Field: with real storage the derived label 1.0
    // matches the base value 1; counts from the derived field's statistics (the first count of
    // A); the base missing value -9 is already a derived display label and is not added again
    const FieldInfo* score = f[0]->GetBaseField();
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->GetName(), "score");
    EXPECT_EQ(score->GetHostIndex(), 0);
    EXPECT_EQ(Numeric(score).GetValues(), (std::vector<double>{1, 2, -9}));
    EXPECT_EQ(score->GetFieldLabel(), (std::vector<std::string>{"one", "two", ""}));
    EXPECT_TRUE(Numeric(score).GetMissingValues().empty());
    std::map<std::string, double> stats;
    score->GetDiscreteStatField(stats);
    EXPECT_EQ(stats, (std::map<std::string, double>{{"", 3}, {"A", 12}, {"B", 5}}));
    AkXML_820::AkVarList list;
    ASSERT_GE(const_cast<FieldInfo*>(score)->AddToVarList(list, FieldInfo::IN, false, false, false), 0);
    std::vector<double> weights;
    ASSERT_TRUE(dynamic_cast<AkXML_820::AkCatVar*>(list.GetVariable("score"))->GetSumFreqWts(weights));
    EXPECT_EQ(weights, (std::vector<double>{12, 5, 0}));

    // level's base, read from the BaseField itself: with integer storage 1.0 does not match 1;
    // an empty Category rejects the statistics (240045 on the way); the base missing value is
    // added as it is no derived display label
    const FieldInfo* rank = f[2]->GetBaseField();
    ASSERT_NE(rank, nullptr);
    EXPECT_EQ(rank->GetName(), "rank");
    EXPECT_EQ(Numeric(rank).GetValues(), (std::vector<double>{1}));
    EXPECT_EQ(rank->GetFieldLabel(), (std::vector<std::string>{""}));
    stats.clear();
    rank->GetDiscreteStatField(stats);
    EXPECT_TRUE(stats.empty());
    EXPECT_EQ(Numeric(rank).GetMissingValues(), (std::vector<double>{-9}));

    // yes's base is a flag: the derived value of the true slot is "0", binary flag value 0
    const FieldInfo* answer = f[3]->GetBaseField();
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(Str(answer).GetCategories(), (std::vector<std::string>{"Y", "N"}));
    EXPECT_EQ(answer->GetFieldLabel(), (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(answer->GetBinaryFlagValue(), 0);
}

// A one-field data model; the field's element is handed back for the test aid to fill.
TbCppHelperV1::XMLDocument OneField(std::unique_ptr<TbCppHelperV1::HostHelper>& helper) {
    helper.reset(TbCppHelperV1::HostHelper::create(nullptr));
    return helper->createFromContents(R"(<?xml version="1.0" encoding="UTF-8"?>
<DataModel><Fields><Field name="when" storage="real" measure="continuous" role="input"/></Fields></DataModel>)");
}

// The test aid's field format: the named-format marker and the peer's two examples, which the
// reader converts with the field.
TEST(DataModelParser, TestParseFieldFormatAppendsThePeersExamples) {
    std::unique_ptr<TbCppHelperV1::HostHelper> helper;
    TbCppHelperV1::XMLDocument document = OneField(helper);
    TbCppHelperV1::XMLElement field = document.getElement("Fields").getElement("Field");
    ASSERT_TRUE(field.isValid());
    DataModelParser::TestParseFieldFormat(field);
    const TbCppHelperV1::XMLElement format = field.getElement("FieldFormat");
    ASSERT_TRUE(format.isValid());
    EXPECT_EQ(format.getAttribute("UseNamedFormat"), "FieldFormat");
    const TbCppHelperV1::XMLElement number = format.getElement("NumberFormat");
    const std::vector<std::pair<const char*, const char*>> numberAttributes = {
        {"Name", "NF1"},        {"FormatType", "realBin"},  {"Width", "3"},
        {"DecimalPlaces", "1"}, {"DecimalSymbol", "period"}, {"GroupingSymbol", "local"}};
    for (const auto& [name, value] : numberAttributes) EXPECT_EQ(number.getAttribute(name), value) << name;
    const TbCppHelperV1::XMLElement date = format.getElement("DateFormat");
    EXPECT_EQ(date.getAttribute("Name"), "DateFormat");
    EXPECT_EQ(date.getAttribute("FormatType"), "FormatType");
    EXPECT_EQ(date.getElement("TimeFormat").getAttribute("Name"), "TimeFormat");
    EXPECT_EQ(date.getElement("TimeFormat").getAttribute("FormatType"), "FormatType");

    // The same examples the peer writes under its field formats.
    TbCppHelperV1::XMLDocument peers = helper->createNew("DataModel");
    AkPeer::TestParseFieldFormats(peers);
    const TbCppHelperV1::XMLElement formats = peers.getElement("FieldFormats");
    for (const auto& [name, value] : numberAttributes)
        EXPECT_EQ(formats.getElement("NumberFormat").getAttribute(name), number.getAttribute(name)) << name;

    // The reader takes the field format over with the field.
    DataModelParser parser;
    int status = 0;
    ASSERT_EQ(parser.ParseDataModel(document, &status, false), 0);
    ASSERT_EQ(parser.GetFieldInfos().size(), 1u);
    const std::string converted = Text(parser.GetFieldInfos()[0]->GetFieldFormatXML());
    EXPECT_NE(converted.find(R"(<FieldFormat UseNamedFormat="FieldFormat">)"), std::string::npos) << converted;
    EXPECT_NE(converted.find(R"(Name="NF1")"), std::string::npos) << converted;
    EXPECT_NE(converted.find(R"(<TimeFormat)"), std::string::npos) << converted;

    // An element that is not valid gets nothing and does not fail.
    TbCppHelperV1::XMLElement none;
    DataModelParser::TestParseFieldFormat(none);
    EXPECT_FALSE(none.isValid());
}

}  // namespace data_model_parser_test
