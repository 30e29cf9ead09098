// The PMML of data preparation: the vocabulary's texts, the helper's key texts, the function
// library evaluated back (calendar and clock elements against R's calendar of day counts,
// tests/data/day_counts_r.csv, and the conversions of the rules; durations as field minus
// reference), and the expressions of the derived fields of two whole builds.
#include "prepfit/component/ADPCancelInfo.h"
#include "prepfit/component/ADPStatus.h"
#include "prepfit/component/ADPWarning.h"
#include "prepfit/pmml/ADPPMMLHelper.h"
#include "prepfit/pmml/ADPPMMLTags.h"
#include "prepfit/pmml/ADPTransformRulePMML.h"
#include "prepfit/process/ADPProcess.h"
#include "prepfit/settings/ADPDateTimeConversion.h"
#include "prepfit/statistics/ADPUnivariate.h"
#include "prepfit/transformation/ADPTransformRules.h"

#include "prepfit/pmml/ADPPMMLExporter.h"

#include "pmml/ADPFixtureDocuments.h"
#include "pmml/FunctionEvaluator.h"
#include "process/ADPEveryOptionFixture.h"
#include "process/ADPProcessFixture.h"
#include "statistics/ADPStatisticsFixture.h"

#include "PmmlDocumentText.h"
#include "QuotedCsv.h"
#include "ScopedLocale.h"
#include "SchemaLint.h"
#include "VectorRawRecordSource.h"

#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/xml/ExportFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace adppmml_test {

using namespace AkADP_8_0_0;
using namespace ADPOperation_8_0_0;
using namespace ADPPMML_8_0_0;
using AkXML_820::IAkVariable;
using AkXML_820::XMLElement;
namespace Status = AkADP_8_0_0::ADPStatus;

std::string Text(const XMLElement& element) {
    AkXML_820::ExportFormat format;
    format.SetFormat(false);
    std::string out;
    element.ToString(out, format);
    return out;
}

TEST(ADPPMMLTagsTest, TextsAsTheDocumentSpellsThem) {
    const struct {
        const std::string& constant;
        const char* text;
    } rows[] = {
        {ADPPMMLTags::XML_ATT_ORIGINALINPUTFIELDS, "originalIputFields"},
        {ADPPMMLTags::XML_ELE_STEPSUMMARY, "StepSummary "},
        {ADPPMMLTags::XML_VAL_TARGETTRANSFORMED, "Target_transfromed"},
        {ADPPMMLTags::XML_VAL_DATEDAYSSINCE1970, "dateDaysSince[1970]"},
        {ADPPMMLStringValue_8_0_0::Class_Of_Field_DerivedFormDateTime, "derived form date and time"},
        {ADPPMMLStringValue_8_0_0::ACTION_KEY_MergeCatFeatureForSparse, "Merge4HandleSpareCategories"},
        {ADPPMMLStringValue_8_0_0::ACTION_KEY_ExcludeCoverdFeature, "ExcludeCoverdFeature"},
        {ADPPMMLStringValue_8_0_0::ACTION_CODE_ExcludeTrimTrailFeature, "0000000000000"},
        {ADPPMMLStringValue_8_0_0::ACTION_KEY_ExcludeTrimTrailFeature, "0000000000000"},
        {ADPPMMLStringValue_8_0_0::ACTION_CODE_ZscoreContFeature, "4444444"},
        {ADPPMMLStringValue_8_0_0::ACTION_CODE_ExcludeConstantAfterOutlier, "10_4"},
        {ADPPMMLStringValue_8_0_0::STEP_CODE_HandleContinuousFeatures, "9"},
        {ADPPMMLStringValue_8_0_0::Define_func_Outliers_Fun, "outlierHandle"},
        {ADPPMMLStringValue_8_0_0::Define_func_TrimOutliersToExtreme_Fun, "outlierHandle"},
        {ADPPMMLStringValue_8_0_0::Define_func_SetOutliersToMissing_Fun, "outlierHandle"},
        {ADPPMML_8_0_0::kDaysInMonth, "30.4375"},
    };
    for (const auto& row : rows) EXPECT_EQ(row.constant, row.text);
}

TEST(ADPPMMLHelperTest, KeysDatesAndPadding) {
    EXPECT_EQ(ADPPMMLHelper::GetStepKEYString(kHandleContinuousFeatures), "ContinuousFeatures");
    EXPECT_EQ(ADPPMMLHelper::GetStepKEYString(kCheckPoint), "");
    EXPECT_EQ(ADPPMMLHelper::GetReasonCodeAndKey(kMergeCatFeatureForAsso), std::make_pair(std::string("8_4"), std::string("Merge4MaximizeAssociation")));
    EXPECT_EQ(ADPPMMLHelper::GetReasonCodeAndKey(kCheckTerminated), std::make_pair(std::string(), std::string()));
    EXPECT_EQ(ADPPMMLHelper::GetDateTimeString(7), "07");
    EXPECT_EQ(ADPPMMLHelper::GetDateTimeString(10), "10");
    EXPECT_EQ(ADPPMMLHelper::ToString(3, 2), "03");
    EXPECT_EQ(ADPPMMLHelper::ToString(11, 2), "11");
    EXPECT_EQ(ADPPMMLHelper::NumberText(1.0 / 3), "0.333333333333333");
    EXPECT_EQ(ADPPMMLHelper::NumberText(1e20), "1e+20");
    // Margins read back exactly: 15 digits where they do, else 16 or 17 (the maximum of v in the
    // continuous build, 3.4258671674891747, at 15 digits would lie below itself).
    const struct {
        double value;
        const char* text;
    } margins[] = {{0.1, "0.1"}, {1e20, "1e+20"}, {-3.48825668008277, "-3.48825668008277"}, {1.0 / 3, "0.3333333333333333"},
                   {3.4258671674891747, "3.4258671674891747"}, {-0.1 - 0.2, "-0.30000000000000004"}, {INFINITY, "inf"}};
    for (const auto& m : margins) EXPECT_EQ(ADPPMMLHelper::ExactNumberText(m.value), m.text) << m.text;
    std::string escaped;
    ADPPMMLHelper::ReplaceSpecialChar("a\"b\\c", escaped);
    EXPECT_EQ(escaped, "a\\\"b\\\\c");
    // The reference date and time of the settings, 5 March 2009 and 7:05:09.
    ADPSettings settings;
    settings.SetComputeDurationReferenceDate(ADPDate::FromDayCount(14308));
    settings.SetComputeDurationReferenceTime(ADPTime::FromSecondCount(7 * 3600 + 5 * 60 + 9));
    AkXML_820::AkVarList dictionary;
    ADPCancelInfo cancel;
    const ADPProcess process(settings, dictionary, cancel);
    const ADPPMMLHelper helper(process);
    EXPECT_EQ(helper.GetRefDate(), "03/05/2009");
    EXPECT_EQ(helper.GetRefTime(), "07:05:09");
}

// The function library of a build over the date and time fixture with every element and duration
// extracted, read back from its text.
struct Library {
    std::unique_ptr<ADPSettings> settings = adptest::BuildSettings();
    AkXML_820::AkVarList dictionary = adptest::BuildDictionary();
    ADPCancelInfo cancel;
    std::unique_ptr<ADPProcess> process;
    std::string text;

    Library() {
        settings->SetExtractMonth(true);
        settings->SetExtractDay(true);
        settings->SetExtractHour(true);
        settings->SetExtractMinute(true);
        settings->SetExtractSecond(true);
        settings->SetDetectOutlierForFeature(true);
        process = std::make_unique<ADPProcess>(*settings, dictionary, cancel);
        aktest::VectorRawRecordSource source(adptest::BuildRows());
        EXPECT_FALSE(process->HandleData(source).IsError());
        ADPPMMLHelper helper(*process);
        XMLElement dictionaryElement("TransformationDictionary");
        EXPECT_TRUE(helper.BuildDefineFunctions(&dictionaryElement).IsOK());
        text = Text(dictionaryElement);
    }
};

TEST(ADPFunctionLibraryTest, DefinitionsInOrderOfFirstUse) {
    const Library library;
    std::vector<std::string> names;
    for (const auto& top : adptest::MiniXml::Parse(library.text)) {
        for (const auto& child : top->children) names.push_back(child->Attribute("name"));
    }
    // Trimming, the date fields (elements, then durations, as the handler appends them), the
    // clock fields with "mod" before the first of its users, the outlier group.
    const std::vector<std::string> expected = {
        "trimend", "year-from-date", "month-from-date", "day-from-date", "date_years_difference", "date_months_difference",
        "date_days_difference", "mod", "hour-from-time", "minute-from-time", "second-from-time", "time_hours_difference",
        "time_minutes_difference", "time_seconds_difference", "computeBounds", "treatOutlier", "outlierHandle"};
    EXPECT_EQ(names, expected);
    // Durations are fractional.
    EXPECT_NE(library.text.find("<DefineFunction name=\"date_years_difference\" dataType=\"double\" optype=\"continuous\">"), std::string::npos);
}

TEST(ADPFunctionLibraryTest, CalendarAndClockEqualTheRules) {
    const Library library;
    const adptest::FunctionLibrary functions(library.text);
    // The calendar of day counts R converted: every seventh of the steps from -800000 to 800000
    // (the interpreted trees are slow) and the edge cases at the end of the file.
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/day_counts_r.csv");
    ASSERT_GT(table.rows.size(), 1000u);
    for (size_t i = 0; i < table.rows.size(); ++i) {
        if (i % 7 != 0 && i + 5 < table.rows.size()) continue;
        const quotedcsv::CsvRow& row = table.rows[i];
        const double d = std::stod(row[0].text);
        EXPECT_EQ(functions.Call("year-from-date", {d}), std::stod(row[1].text)) << d;
        EXPECT_EQ(functions.Call("month-from-date", {d}), std::stod(row[2].text)) << d;
        EXPECT_EQ(functions.Call("day-from-date", {d}), std::stod(row[3].text)) << d;
    }
    // Day 365 is 1971-01-01, day 59 1970-03-01, 29.56 truncates to 1970-01-30.
    EXPECT_EQ(functions.Call("year-from-date", {365}), 1971);
    EXPECT_EQ(functions.Call("month-from-date", {59}), 3);
    EXPECT_EQ(functions.Call("day-from-date", {29.56}), 30);
    // The clock of second counts, negative and fractional ones and those beyond a day included.
    for (double t : {0.0, 59.9, 3599.0, 3600.0, 86399.0, 86400.0, 90061.5, 200000.0, -1.0, -3601.0, -86400.0, -90061.7}) {
        int64_t hour = 0, minute = 0, second = 0;
        ClockOfSecondCount(t, hour, minute, second);
        EXPECT_EQ(functions.Call("hour-from-time", {t}), static_cast<double>(hour)) << t;
        EXPECT_EQ(functions.Call("minute-from-time", {t}), static_cast<double>(minute)) << t;
        EXPECT_EQ(functions.Call("second-from-time", {t}), static_cast<double>(second)) << t;
    }
    // Durations: field minus reference, in years, months, days, hours, minutes, seconds.
    EXPECT_EQ(functions.Call("date_days_difference", {10967, 10957}), 10);
    EXPECT_EQ(functions.Call("date_years_difference", {10957 + 365.25 * 2, 10957}), 2);
    EXPECT_EQ(functions.Call("date_months_difference", {10957 - 30.4375, 10957}), -1);
    EXPECT_EQ(functions.Call("time_hours_difference", {7200, 0}), 2);
    EXPECT_EQ(functions.Call("time_minutes_difference", {90, 0}), 1.5);
    EXPECT_EQ(functions.Call("time_seconds_difference", {30, 45}), -15);
    // Outliers against the band 50 -+ 3 * 10 / sqrt(4): 35 to 65.
    const double extreme = adptest::FunctionLibrary::kAsExtremeValues;
    EXPECT_EQ(functions.Call("outlierHandle", {70, extreme, 50, 10, 3, 4}), 65);
    EXPECT_EQ(functions.Call("outlierHandle", {30, extreme, 50, 10, 3, 4}), 35);
    EXPECT_EQ(functions.Call("outlierHandle", {65, extreme, 50, 10, 3, 4}), 65);
    EXPECT_TRUE(std::isnan(functions.Call("outlierHandle", {70, 0, 50, 10, 3, 4})));
    EXPECT_EQ(functions.Call("outlierHandle", {40, 0, 50, 10, 3, 4}), 40);
}

std::string N(double x) { return ADPPMMLHelper::NumberText(x); }

// The expression one derived field's rule appends to an empty DerivedField.
std::string Expression(const ADPProcess& process, int index, AkCommon_820::AkStatus* status = nullptr) {
    ADPPMMLHelper helper(process);
    XMLElement derived("DerivedField");
    const AkCommon_820::AkStatus s =
        ADPTransformRulePMML(process, &derived, process.GetVariableHandleList().GetVar(index), helper).BuildTransformRulePmml();
    if (status != nullptr) *status = s;
    return Text(derived);
}

const ADPTransformation_8_0_0::ADPTransformRule& RuleOf(const ADPProcess& process, int index) {
    return *process.GetVariableHandleList().GetVar(index)->GetTransformRule();
}

// The fields of the nominal build (see ADPProcessTest): 4 x_Outlier, 6 its replacement, 7 the
// reordered target, 9 the rescaled x, 11 the merged s, 12 z binned into one bin, 13 x binned.
TEST(ADPTransformRulePMMLTest, FormsOfTheNominalBuild) {
    const adptest::BuildsR r;
    const adptest::EveryOptionBuild build(r.nominal, false);
    const ADPProcess& p = *build.process;
    const auto& outlier = RuleOf(p, 4);
    const auto& rescale = dynamic_cast<const ADPTransformation_8_0_0::ADPRescaleContFeatureFunctionRule&>(RuleOf(p, 9));
    const auto& bins = dynamic_cast<const ADPTransformation_8_0_0::ADPSupervisedBinningDiscretizationRule&>(RuleOf(p, 13));
    const std::vector<double>& c = bins.GetCutPointOfBins();
    ASSERT_EQ(c.size(), 2u);
    const struct {
        int index;
        std::string expected;
    } rows[] = {
        // Outlier treatment: the field, the method, robust mean, SD and cutoff, and the weight 1
        // (no analysis weight field).
        {4, "<DerivedField><Apply function=\"outlierHandle\"><FieldRef field=\"x\"/><Constant dataType=\"string\">asExtremeValues</Constant>"
            "<Constant dataType=\"double\">" + N(outlier.GetDoubleParameter(2)) + "</Constant><Constant dataType=\"double\">" +
            N(outlier.GetDoubleParameter(3)) + "</Constant><Constant dataType=\"double\">3</Constant><Constant dataType=\"double\">1</Constant>"
            "</Apply></DerivedField>"},
        // A continuous replacement: the identity with the mean for a missing value.
        {6, "<DerivedField><NormContinuous field=\"x_Outlier\" mapMissingTo=\"" + N(r["nominal.x.mean"]) +
            "\"><LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"1\" norm=\"1\"/></NormContinuous></DerivedField>"},
        // Reordering the numeric target 1, 2, 3 (equal counts: category order): codes 0 to 2.
        {7, "<DerivedField><MapValues outputColumn=\"output\"><FieldColumnPair field=\"t\" column=\"input\"/><InlineTable>"
            "<row><input>1</input><output>0</output></row><row><input>2</input><output>1</output></row>"
            "<row><input>3</input><output>2</output></row></InlineTable></MapValues>"
            "<Value value=\"0\" property=\"valid\"/><Value value=\"1\" property=\"valid\"/><Value value=\"2\" property=\"valid\"/></DerivedField>"},
        // z-score: ((1 / sd) (x - mean)) + 0.
        {9, "<DerivedField><Apply function=\"+\"><Apply function=\"*\"><Apply function=\"/\"><Constant>1</Constant><Constant>" +
            N(rescale.GetSD()) + "</Constant></Apply><Apply function=\"-\"><FieldRef field=\"x_Outlier_ReplaceMissingCont\"/><Constant>" +
            N(rescale.GetMean()) + "</Constant></Apply></Apply><Constant>0</Constant></Apply></DerivedField>"},
        // A binned field without cut point: bin 0 by default and over the whole line.
        {12, "<DerivedField><Discretize field=\"z_Outlier_RescaleScaleFeature\" defaultValue=\"0\"><DiscretizeBin binValue=\"0\">"
             "<Interval closure=\"openOpen\"/></DiscretizeBin></Discretize></DerivedField>"},
        // Three bins: up to and including c0, then up to c1, then above.
        {13, "<DerivedField><Discretize field=\"x_Outlier_ReplaceMissingCont_RescaleScaleFeature\">"
             "<DiscretizeBin binValue=\"0\"><Interval closure=\"openClosed\" rightMargin=\"" + N(c[0]) + "\"/></DiscretizeBin>"
             "<DiscretizeBin binValue=\"1\"><Interval closure=\"openClosed\" leftMargin=\"" + N(c[0]) + "\" rightMargin=\"" + N(c[1]) +
             "\"/></DiscretizeBin><DiscretizeBin binValue=\"2\"><Interval closure=\"openOpen\" leftMargin=\"" + N(c[1]) +
             "\"/></DiscretizeBin></Discretize></DerivedField>"},
    };
    for (const auto& row : rows) EXPECT_EQ(Expression(p, row.index), row.expected) << row.index;
    // The merge of s maps the reorder codes of s_RearrangeNominal (1, 2, 3, 4 by ascending
    // count, ties in category order: codes 0 to 3): 1 and 2 to one group.
    const auto& merge = dynamic_cast<const ADPTransformation_8_0_0::ADPSupervisedMergeMappingRule&>(RuleOf(p, 11));
    const auto& groups = merge.GetNumericMapInfos();
    std::string rowsText;
    for (const auto& [from, to] : groups) {
        rowsText += "<row><input>" + std::to_string(static_cast<int>(from) - 1) + "</input><output>" + N(to) + "</output></row>";
    }
    EXPECT_EQ(Expression(p, 11), "<DerivedField><MapValues outputColumn=\"output\"><FieldColumnPair field=\"s_RearrangeNominal\" column=\"input\"/>"
                                 "<InlineTable>" + rowsText + "</InlineTable></MapValues></DerivedField>");
    // Original fields and exclusions-only actions have no expression.
    AkCommon_820::AkStatus status;
    EXPECT_EQ(Expression(p, 0, &status), "<DerivedField/>");
    EXPECT_EQ(status, Status::Error(Status::kWrongClass));
}

// The continuous build: 11 the Box-Cox target (exponent 0: the logarithm), 12 the constructed
// feature from v and u.
TEST(ADPTransformRulePMMLTest, FormsOfTheContinuousBuild) {
    const adptest::BuildsR r;
    const adptest::EveryOptionBuild build(r.continuous, true);
    const ADPProcess& p = *build.process;
    const auto& boxCox = dynamic_cast<const ADPTransformation_8_0_0::ADPBoxCoxFunctionRule&>(RuleOf(p, 11));
    ASSERT_EQ(boxCox.GetLambda(), 0.0);
    EXPECT_EQ(Expression(p, 11), "<DerivedField><Apply function=\"+\"><Apply function=\"*\"><Apply function=\"/\"><Constant>" +
                                     N(boxCox.GetSDUser()) + "</Constant><Constant>" + N(boxCox.GetSD()) +
                                     "</Constant></Apply><Apply function=\"-\"><Apply function=\"ln\"><Apply function=\"-\">"
                                     "<FieldRef field=\"y_Outlier\"/><Constant>" + N(boxCox.GetC()) + "</Constant></Apply></Apply><Constant>" +
                                     N(boxCox.GetMean()) + "</Constant></Apply></Apply><Constant>0</Constant></Apply></DerivedField>");
    const auto& feature = RuleOf(p, 12);
    EXPECT_EQ(Expression(p, 12), "<DerivedField><Apply function=\"+\"><Apply function=\"*\"><Constant dataType=\"double\">" +
                                     N(feature.GetDoubleParameter(0)) + "</Constant><FieldRef field=\"v_Outlier_RescaleScaleFeature\"/></Apply>"
                                     "<Apply function=\"*\"><Constant dataType=\"double\">" + N(feature.GetDoubleParameter(1)) +
                                     "</Constant><FieldRef field=\"u_Outlier_RescaleScaleFeature\"/></Apply></Apply></DerivedField>");
}

// Three terms nest to the right: +(t0, +(t1, t2)).
TEST(ADPTransformRulePMMLTest, RightNestedSum) {
    XMLElement parent("P");
    std::vector<XMLElement*> terms;
    for (const char* t : {"a", "b", "c"}) terms.push_back(new XMLElement(t));
    ADPTransformRulePMML::ImplementPlusFunction(&parent, 0, terms);
    EXPECT_EQ(Text(parent), "<P><Apply function=\"+\"><a/><Apply function=\"+\"><b/><c/></Apply></Apply></P>");
}

// A text field whose categories hold a double quote and a backslash, a continuous field stored
// as integer and one stored as real whose maximum is 1e19, and a field missing in 5 of 6 records.
struct Annotated {
    ADPSettings settings;
    AkXML_820::AkVarList dictionary;
    ADPCancelInfo cancel;
    std::unique_ptr<ADPProcess> process;

    Annotated() {
        dictionary.AddCatVar("q", "Q label", std::vector<std::string>{"a\"b"}, IAkVariable::InputRole);
        dictionary.AddContVar("big", "", IAkVariable::InputRole);
        dictionary.AddContVar("real", "Real", IAkVariable::InputRole);
        dictionary.AddContVar("gone", "", IAkVariable::InputRole);
        const IAkVariable::VariableStorage storage[] = {IAkVariable::StringStorage, IAkVariable::IntegerStorage, IAkVariable::RealStorage,
                                                        IAkVariable::RealStorage};
        for (int i = 0; i < 4; ++i) dictionary.GetVarAt(i)->SetVariableStorage(storage[i]);
        aktest::VectorRawRecordSource source;
        for (int i = 0; i < 6; ++i) {
            const double v = i == 5 ? 1e19 : i + 1;
            source.Add({aktest::RawText(i % 2 ? "c\\d" : "a\"b"), aktest::RawReal(v), aktest::RawReal(v),
                        i == 0 ? aktest::RawReal(5) : aktest::RawMissing(2)});
        }
        process = std::make_unique<ADPProcess>(settings, dictionary, cancel);
        EXPECT_FALSE(process->HandleData(source).IsError());
    }
    std::string DataField(int index) const {
        ADPPMMLHelper helper(*process);
        XMLElement dictionaryElement("DataDictionary");
        EXPECT_TRUE(helper.BuildDataField(process->GetVariableHandleList().GetVar(index), &dictionaryElement, index).IsOK());
        return Text(dictionaryElement);
    }
};

TEST(ADPPMMLHelperTest, DataFields) {
    const Annotated a;
    const std::string x = "<Extension extender=\"" + AkPMMLTags::XML_VAL_VORNCOM + "\"";
    // The categories as they are (the writer escapes the quote for XML), so that data values match
    // them; q is reordered, so it is not used.
    EXPECT_EQ(a.DataField(0), "<DataDictionary><DataField name=\"q\" displayName=\"Q label\" optype=\"categorical\" dataType=\"string\">" + x +
                                  "><UsageType value=\"disable\"/></Extension>" + x +
                                  " name=\"noSpaceTrim\" value=\"true\"/><Value value=\"a&quot;b\" property=\"valid\"/>"
                                  "<Value value=\"c\\d\" property=\"valid\"/></DataField></DataDictionary>");
    // Beyond 2^63 a field not stored as real gets the 64-bit limits as margins.
    EXPECT_EQ(a.DataField(1), "<DataDictionary><DataField name=\"big\" optype=\"continuous\" dataType=\"integer\">" + x +
                                  "><UsageType value=\"disable\"/></Extension><Interval closure=\"closedClosed\" "
                                  "leftMargin=\"-9223372036854775807\" rightMargin=\"9223372036854775807\"/></DataField></DataDictionary>");
    EXPECT_EQ(a.DataField(2), "<DataDictionary><DataField name=\"real\" displayName=\"Real\" optype=\"continuous\" dataType=\"double\">" + x +
                                  "><UsageType value=\"disable\"/></Extension><Interval closure=\"closedClosed\" leftMargin=\"1\" "
                                  "rightMargin=\"1e+19\"/></DataField></DataDictionary>");
    // Screened out for its missing values: the Action with the share of the settings.
    EXPECT_EQ(a.DataField(3), "<DataDictionary><DataField name=\"gone\" optype=\"continuous\" dataType=\"double\">" + x +
                                  "><Action stepKey=\"ScreenFeatures\" reasonKey=\"ScreenFeatureWithTooManyMissing\" parameter=\"" +
                                  N(a.settings.GetMaxPercentMissing()) + "\"/><UsageType value=\"disable\"/></Extension>"
                                  "<Interval closure=\"closedClosed\" leftMargin=\"5\" rightMargin=\"5\"/></DataField></DataDictionary>");
}

TEST(ADPPMMLHelperTest, DerivedFields) {
    const Annotated a;
    const ADPVariableHandleList& fields = a.process->GetVariableHandleList();
    ADPPMMLHelper helper(*a.process);
    XMLElement dictionaryElement("TransformationDictionary");
    std::vector<std::string> written;
    for (int i = 0; i < fields.Size(); ++i) {
        if (!fields.GetVar(i)->IsDerived()) continue;
        ASSERT_TRUE(helper.BuildDerivedField(fields.GetVar(i), &dictionaryElement, i).IsOK()) << i;
    }
    const std::string text = Text(dictionaryElement);
    // The trimmed text field without trailing blanks (excluded by action 2) is not written.
    EXPECT_EQ(text.find("q_TrimString\""), std::string::npos);
    // The outlier field of real: its own action with the cutoff, not used (rescaled after), its
    // source, no missing value, its range, then the expression.
    int outlier = -1;
    for (int i = 0; i < fields.Size(); ++i) {
        if (fields.GetVar(i)->GetVariableName() == "real_Outlier") outlier = i;
    }
    ASSERT_GE(outlier, 0);
    ASSERT_EQ(fields.GetVar(outlier)->GetExcludedOperation().GetAction(), kZscoreContFeature);
    const auto* stats = dynamic_cast<const ADPStatistic_8_0_0::ADPUnivarCont*>(fields.GetVar(outlier)->GetUnivariateStatistics());
    ASSERT_NE(stats, nullptr);
    const std::string x = "<Extension extender=\"" + AkPMMLTags::XML_VAL_VORNCOM + "\">";
    const std::string expected = "<DerivedField name=\"real_Outlier\" displayName=\"Real\" optype=\"continuous\" dataType=\"double\">" + x +
                                 "<Action stepKey=\"Outliers\" reasonKey=\"OutlierTrim2ExtremeValue\" parameter=\"3\"/>"
                                 "<UsageType value=\"disable\"/><SourceField value=\"real\"/><HasMissingValues value=\"false\"/></Extension>" +
                                 x + "<Interval closure=\"closedClosed\" leftMargin=\"" + N(stats->GetMin()) + "\" rightMargin=\"" +
                                 N(stats->GetMax()) + "\"/></Extension>" + Expression(*a.process, outlier).substr(14);
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

// PMML requires optype and dataType of every DataField: a field of undefined storage and a weight
// of unknown level still get both.
TEST(ADPPMMLHelperTest, RequiredAttributesOfEveryDataField) {
    ADPSettings defaults;
    AkXML_820::AkVarList undefined;
    undefined.AddContVar("c", "", IAkVariable::InputRole);
    undefined.AddCatVar("k", "", std::vector<std::string>{"a"}, IAkVariable::InputRole);
    const char* const expected[] = {"<F dataType=\"double\"/>", "<F dataType=\"string\"/>"};
    for (int i = 0; i < 2; ++i) {
        undefined.GetVarAt(i)->SetVariableStorage(IAkVariable::UndefinedStorage);
        const ADPVariableHandleInfo field(defaults, undefined.GetVarAt(i), i);
        XMLElement element("F");
        ADPPMMLHelper::AddDataTypeAttribute(&element, &field);
        EXPECT_EQ(Text(element), expected[i]);
    }
    const auto settings = adptest::BuildSettings();
    const auto fixture = adptest::BuildDictionary();
    ADPCancelInfo cancel;
    ADPProcess process(*settings, fixture, cancel);
    aktest::VectorRawRecordSource source(adptest::BuildRows());
    ASSERT_FALSE(process.HandleData(source).IsError());
    ADPPMMLHelper weights(process);
    for (int i = 0; i < 2; ++i) {
        XMLElement element("DataDictionary");
        ASSERT_TRUE(weights.BuildDataField(process.GetVariableHandleList().GetVar(i), &element, i).IsOK());
        const std::string text = Text(element);
        EXPECT_NE(text.find("optype=\""), std::string::npos) << text;
        EXPECT_NE(text.find("dataType=\""), std::string::npos) << text;
    }
}

const std::string kSchema = std::string(AK_TESTDATA_DIR) + "/../foundation/statbase/tests/data/schemas/pmml-4-1.xsd";

// Whole documents of the builds: valid against pmml-4-1.xsd, with the header's defaults and the
// pieces each kind of build writes.
TEST(ADPPMMLExporterTest, DocumentsOfWholeBuildsAreValid) {
    const std::string xmllint = aktest::FindXmllint();
    const adptest::BuildsR r;
    const adptest::EveryOptionBuild nominal(r.nominal, false);
    const adptest::EveryOptionBuild continuous(r.continuous, true);
    const Library dates;
    const struct {
        const ADPProcess* process;
        std::vector<std::string> pieces;
    } rows[] = {
        {nominal.process.get(),
         {"<Application name=\"AutomatedDataPreparation\" version=\"1.0\"/>", "<DataDictionary numberOfFields=\"4\">", "<StepSummary  stepKey=\"Target\"",
          "<TargetInverse>", "<DerivedField name=\"t_transformed_inverse\"", "<Discretize field=\"x_Outlier_ReplaceMissingCont_RescaleScaleFeature\">"}},
        {continuous.process.get(), {"<Apply function=\"exp\">", "name=\"y_transformed_inverse\"", "recommendedConstructed=\"1\""}},
        {dates.process.get(), {"<DefineFunction name=\"mod\"", "<Apply function=\"month-from-date\">", "name=\"noSpaceTrim\""}},
    };
    for (const auto& row : rows) {
        ADPPMMLExporter exporter(*row.process);
        std::ostringstream out;
        ASSERT_TRUE(exporter.ExportPMML(out, nullptr).IsOK());
        const std::string text = out.str();
        for (const std::string& piece : row.pieces) EXPECT_NE(text.find(piece), std::string::npos) << piece;
        if (xmllint.empty()) continue;
        const aktest::LintResult lint = aktest::Validate(xmllint, kSchema, text);
        EXPECT_EQ(lint.exitCode, 0) << lint.output;
    }
}

TEST(ADPPMMLExporterTest, HeaderFallbacksAndAFailedStage) {
    const adptest::BuildsR r;
    const adptest::EveryOptionBuild build(r.nominal, false);
    AkCommon_820::AkApplicInfo4XML application;
    application.fAppVersion = "14";
    std::ostringstream out;
    ASSERT_TRUE(ADPPMMLExporter(*build.process).ExportPMML(out, &application).IsOK());
    EXPECT_NE(out.str().find("<Application name=\"AutomatedDataPreparation\" version=\"14\"/>"), std::string::npos);
    application.fAppName = "Host";
    application.fAppVersion.clear();
    std::ostringstream named;
    ASSERT_TRUE(ADPPMMLExporter(*build.process).ExportPMML(named, &application).IsOK());
    EXPECT_NE(named.str().find("<Application name=\"Host\" version=\"1.0\"/>"), std::string::npos);
    // Two exports differ in their time stamps only.
    std::ostringstream again;
    ASSERT_TRUE(ADPPMMLExporter(*build.process).ExportPMML(again, &application).IsOK());
    EXPECT_EQ(aktest::MaskTimestamp(again.str()), aktest::MaskTimestamp(named.str()));
    // A rule of the wrong class for its action fails the transformation dictionary: the stream
    // stays as it was.
    ADPSettings settings;
    AkXML_820::AkVarList dictionary;
    dictionary.AddContVar("x", "", IAkVariable::InputRole);
    ADPCancelInfo cancel;
    ADPProcess process(settings, dictionary, cancel);
    aktest::VectorRawRecordSource source;
    for (int i = 0; i < 5; ++i) source.Add({aktest::RawReal(i)});
    ASSERT_FALSE(process.HandleData(source).IsError());
    ADPVariableHandleList& fields = const_cast<ADPVariableHandleList&>(process.GetVariableHandleList());
    const int added = fields.AddVar("x_scaled", "", ADPVariableHandleInfo::MeasureScale, false, IAkVariable::RealStorage,
                                    ADPOperationInfo(kHandleContinuousFeatures, kZscoreContFeature));
    ASSERT_GE(added, 0);
    // A z-score rule whose statistics are there but whose operation says Box-Cox target.
    std::ostringstream untouched("before");
    untouched.seekp(0, std::ios::end);
    fields.GetVar(added)->GetTransformRule()->AddFieldRef("x", 0);
    const_cast<ADPOperationInfo&>(fields.GetVar(added)->GetTransformRule()->GetOperationInfo()).SetAction(kRescaleScaleTarget);
    EXPECT_EQ(ADPPMMLExporter(process).ExportPMML(untouched, nullptr), Status::Error(Status::kWrongClass));
    EXPECT_EQ(untouched.str(), "before");
}

// A host in a locale whose decimal separator is a comma and whose day and month names are not
// English gets the documents of the C locale: numbers with a point, the time stamp in ctime's
// layout with its English names.
TEST(ADPPMMLExporterTest, DecimalCommaLocaleWritesTheCLocalesDocuments) {
    const adptest::FixtureDocuments documents;
    const std::regex ctimeLayout("<Timestamp>(Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                                 "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] "
                                 "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}</Timestamp>");
    for (const adptest::FixtureDocument& d : documents.All()) {
        SCOPED_TRACE(d.name);
        std::string inC;
        {
            xmltest::ScopedProcessLocale c("C");
            ASSERT_TRUE(c.ok());
            inC = adptest::ExportedDocument(*d.process);
        }
        xmltest::ScopedProcessLocale german("de_DE.UTF-8");
        if (!german.ok()) GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (scripts/setup-deps.sh makes it)";
        const std::string inGerman = adptest::ExportedDocument(*d.process);
        EXPECT_TRUE(std::regex_search(inGerman, ctimeLayout)) << inGerman.substr(0, 400);
        EXPECT_EQ(adptest::MaskVarying(inGerman), adptest::MaskVarying(inC));
    }
}

// The summary of the nominal build, worked out from its dump (ADPProcessTest): z is the one
// original input no kept field comes from; construction is on and built nothing; the steps with
// action records in step order with the counts of their actions, then the enabled steps that
// recorded none; the fields shown: the kept ones and z's bin, excluded by a listed action.
TEST(ADPPMMLExporterTest, SummaryOfTheNominalBuild) {
    const adptest::BuildsR r;
    const adptest::EveryOptionBuild build(r.nominal, false);
    std::ostringstream out;
    ASSERT_TRUE(ADPPMMLExporter(*build.process).ExportPMML(out, nullptr).IsOK());
    std::string text = out.str();
    const size_t start = text.find("<Summary>");
    const size_t end = text.find("</Summary>");
    ASSERT_NE(start, std::string::npos);
    std::string summary = text.substr(start, end + 10 - start);
    std::string flat;
    for (char c : summary) {
        if (c != '\n' && c != '\t') flat += c;
    }
    const size_t time = flat.find("processingTimeInSecond=\"");
    ASSERT_NE(time, std::string::npos);
    flat.erase(time + 24, flat.find('"', time + 24) - (time + 24));
    const std::string expected =
        "<Summary><ProcessingSummary target=\"1\" originalIputFields=\"3\" recommendedTotal=\"2\" recommendedOriginalFields=\"0\" "
        "recommendedTransformationsOfOriginalFields=\"2\" recommendedDerivedFromDateTime=\"0\" recommendedConstructed=\"0\" "
        "originalFieldsNotUsed=\"1\" recommendedTarget=\"0\" recommendedTransformTarget=\"1\" processingTimeInSecond=\"\">"
        "<Warning value=\"noConstructedField\"/></ProcessingSummary>"
        "<StepSummary  stepKey=\"Outliers\" numOfInputFeatures=\"3\" numOfOutputFeatures=\"3\">"
        "<Action numOfFields=\"2\" reasonKey=\"OutlierTrim2ExtremeValue\" parameter=\"3\"/></StepSummary >"
        "<StepSummary  stepKey=\"MissingValues\" numOfInputFeatures=\"3\" numOfOutputFeatures=\"3\">"
        "<Action numOfFields=\"1\" reasonKey=\"ReplaceMissingScaleFeature\"/></StepSummary >"
        "<StepSummary  stepKey=\"Target\" numOfInputFeatures=\"3\" numOfOutputFeatures=\"3\">"
        "<Action numOfFields=\"1\" reasonKey=\"TargetReorderCategories\"/></StepSummary >"
        "<StepSummary  stepKey=\"CategoricalFeatures\" numOfInputFeatures=\"3\" numOfOutputFeatures=\"3\">"
        "<Action numOfFields=\"1\" reasonKey=\"ReorderCategories\"/><Action numOfFields=\"1\" reasonKey=\"Merge4MaximizeAssociation\"/>"
        "</StepSummary >"
        "<StepSummary  stepKey=\"ContinuousFeatures\" numOfInputFeatures=\"3\" numOfOutputFeatures=\"2\">"
        "<Action numOfFields=\"2\" reasonKey=\"TransformZscore\" parameter=\"0\" parameter2=\"1\"/>"
        "<Action numOfFields=\"2\" reasonKey=\"BinValues\"/><Action numOfFields=\"1\" reasonKey=\"ExcludeConstantAfterBinning\"/></StepSummary >"
        "<StepSummary  stepKey=\"TextFields\"/><StepSummary  stepKey=\"DateAndTimeFeatures\"/><StepSummary  stepKey=\"ScreenFeatures\"/>"
        "<StepSummary  stepKey=\"CheckType\"/>"
        "<VariableSummary><FieldRef field=\"t_transformed\"/><FieldRef field=\"s_transformed\"/>"
        "<FieldRef field=\"z_Outlier_RescaleScaleFeature_CreateOrdinalFeatureCont\"/><FieldRef field=\"x_transformed\"/></VariableSummary>"
        "</Summary>";
    EXPECT_EQ(flat, expected);
}

}  // namespace adppmml_test
