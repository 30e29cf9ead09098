// The TimeSeriesModel translator and its element readers on small documents.
#include "TsDocuments.h"

#include "DisplayCapture.h"
#include "tseval/TimeSeriesModel.h"

#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreDictionary.h"

namespace translator_test {

using namespace AkVelmoraScore_820;
using tstest::Replace;
using tstest::TranslateOutcome;

// The base document of the tests: a level with an additive trend, an error variance given by an
// extension, and one field each of the active, order, predicted and supplementary usage. The tests
// change it by replacing literal text, so a change of spelling or spacing here can break
// replacements further down.
const std::string kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
  <Header><Application name="app" version="7.1"/></Header>
  <DataDictionary numberOfFields="4">
    <DataField name="a" optype="continuous" dataType="double"/>
    <DataField name="h" optype="continuous" dataType="double"/>
    <DataField name="y" optype="continuous" dataType="double"/>
    <DataField name="s" optype="continuous" dataType="double"/>
  </DataDictionary>
  <TimeSeriesModel modelName="m" functionName="timeSeries" bestFit="ExponentialSmoothing">
    <MiningSchema>
      <MiningField name="a" usageType="active"/>
      <MiningField name="h" usageType="order"/>
      <MiningField name="y" usageType="predicted"/>
      <MiningField name="s" usageType="supplementary"/>
      <Extension name="x"/>
    </MiningSchema>
    <ExponentialSmoothing RMSE="0.5">
      <Level alpha="0.3" smoothedValue="10"/>
      <Trend_ExpoSmooth trend="additive" gamma="0.2" smoothedValue="2"/>
      <Extension name="errVariance" value="4"/>
    </ExponentialSmoothing>
  </TimeSeriesModel>
</PMML>
)";

// Four additive indices with a period to match. The tests put it behind a level and alter single
// attributes by text replacement.
const std::string kSeason = R"(<Seasonality_ExpoSmooth type="additive" period="4" phase="1" delta="0.1"><Array n="4" type="real">1 -1 2 -2</Array></Seasonality_ExpoSmooth>)";

// Replaces the whole smoothing element. The level, trend and error variance of the base document
// are gone unless inner brings its own, and attributes replace the default RMSE instead of adding
// to it.
std::string WithSmoothing(const std::string& inner, const std::string& attributes = "RMSE=\"0.5\"") {
    // The search includes the opening bracket, because bestFit holds the same word earlier in the
    // document.
    const std::size_t open = kDocument.find("<ExponentialSmoothing");
    // Points just past the end tag, so the rest of the document follows the new element without a
    // second end tag.
    const std::size_t close = kDocument.find("</ExponentialSmoothing>") + std::string("</ExponentialSmoothing>").size();
    return kDocument.substr(0, open) + "<ExponentialSmoothing " + attributes + ">" + inner + "</ExponentialSmoothing>" +
           kDocument.substr(close);
}

// Puts the given elements after the smoothing element, as the last children of the model.
std::string WithTimeSeries(const std::string& series) {
    return Replace(kDocument, "  </TimeSeriesModel>", series + "\n  </TimeSeriesModel>");
}

// An outcome is either ok or the message code with its inserts in brackets, separated by
// semicolons. Both the code and the order of the inserts are therefore compared.
TEST(TimeSeriesTranslator, RefusalsTable) {
    // The smallest content that still gives a model. The row without it is refused, and the rows
    // that add to it show that the addition is the cause of the refusal.
    const std::string level = "<Level alpha=\"0.3\" smoothedValue=\"10\"/>";
    struct Case { std::string text; std::string outcome; };
    // Some rows are easy to misread. Only a recognised false value of isScorable refuses the
    // model; the word no passes. Hiding the data dictionary gives the same message as a schema
    // without an order field. A whole period too large for an int is refused by value, 2147483648
    // being one above the largest 32-bit int, while 4.5 is refused as not being whole. The
    // declared array size 3 is checked against the four numbers present.
    const Case cases[] = {
        {kDocument, "ok"},
        {Replace(Replace(kDocument, "<TimeSeriesModel ", "<Other><TimeSeriesModel "), "</TimeSeriesModel>",
                 "</TimeSeriesModel></Other>"),
         "E260114(TimeSeriesModel)"},
        {Replace(kDocument, "bestFit=", "isScorable=\"FALSE\" bestFit="), "E260281(isScorable;PMML)"},
        {Replace(kDocument, "bestFit=", "isScorable=\"no\" bestFit="), "ok"},
        {Replace(kDocument, "functionName=\"timeSeries\"", "functionName=\"regression\""),
         "E260120(functionName;TimeSeriesModel)"},
        {Replace(kDocument, "functionName=\"timeSeries\"", ""), "E260120(functionName;TimeSeriesModel)"},
        // Every PMML model element needs its function (checked for all plug-ins alike).
        {Replace(kDocument, "functionName=\"timeSeries\"", "functionName=\"\""), "E260120(functionName;TimeSeriesModel)"},
        {Replace(kDocument, "bestFit=\"ExponentialSmoothing\"", "bestFit=\"ARIMA\""), "E260120(bestFit;TimeSeriesModel)"},
        {Replace(kDocument, "usageType=\"order\"", "usageType=\"active\""), "E260116(order;usageType;MiningSchema)"},
        {Replace(kDocument, "<MiningField name=\"a\" usageType=\"active\"/>", "<MiningField usageType=\"active\"/>"),
         "E260120(name;MiningField)"},
        {Replace(Replace(kDocument, "<DataDictionary numberOfFields=\"4\">", "<Other>"), "</DataDictionary>", "</Other>"),
         "E260116(order;usageType;MiningSchema)"},
        {WithSmoothing("<Extension name=\"errVariance\" value=\"4\"/>"), "E260221(ExponentialSmoothing)"},
        {WithSmoothing(level, "transformation=\"log\""), "E260153(log;transformation;ExponentialSmoothing)"},
        {WithSmoothing(level + "<Trend_ExpoSmooth trend=\"polynomial_exponential\"/>"),
         "E260153(polynomial_exponential;trend;Trend_ExpoSmooth)"},
        {WithSmoothing(level + "<Trend trend=\"quadratic\"/>"), "E260153(quadratic;trend;Trend)"},
        // Combinations without a model, and a seasonal period below 2.
        {WithSmoothing(level + "<Trend_ExpoSmooth trend=\"multiplicative\"/>"), "E260221(ExponentialSmoothing)"},
        {WithSmoothing(level + "<Trend_ExpoSmooth trend=\"damped_additive\"/>" + kSeason), "E260221(ExponentialSmoothing)"},
        {WithSmoothing(level + Replace(kSeason, "type=\"additive\"", "type=\"multiplicative\"")),
         "E260221(ExponentialSmoothing)"},
        {WithSmoothing(level + Replace(kSeason, "period=\"4\"", "period=\"1\"")), "E260221(ExponentialSmoothing)"},
        {WithSmoothing(level + Replace(kSeason, "type=\"additive\"", "type=\"none\"")), "E260221(Seasonality_ExpoSmooth)"},
        {WithSmoothing(level + Replace(kSeason, "period=\"4\"", "period=\"4.5\"")),
         "E260121(period;Seasonality_ExpoSmooth;ExponentialSmoothing)"},
        // A whole period beyond every int is checked before any cast and named.
        {WithSmoothing(level + Replace(kSeason, "period=\"4\"", "period=\"1e308\"")),
         "E260153(1e308;period;Seasonality_ExpoSmooth)"},
        {WithSmoothing(level + Replace(kSeason, "period=\"4\"", "period=\"-1e308\"")),
         "E260153(-1e308;period;Seasonality_ExpoSmooth)"},
        {WithSmoothing(level + Replace(kSeason, "period=\"4\"", "period=\"2147483648\"")),
         "E260153(2147483648;period;Seasonality_ExpoSmooth)"},
        {WithSmoothing(level + Replace(kSeason, "type=\"real\"", "type=\"int\"")), "E260221(ExponentialSmoothing)"},
        {WithSmoothing(level + Replace(kSeason, "n=\"4\"", "n=\"3\"")), "E260241(3;n;4)"},
        {WithSmoothing(level + Replace(kSeason, " type=\"real\"", "")), "E260120(type;Array)"},
        {WithSmoothing(level + "<TimeValue index=\"1\"/>"), "E260121(value;TimeValue;ExponentialSmoothing)"},
        {WithTimeSeries("<TimeSeries><TimeValue index=\"1\"/></TimeSeries>"),
         "E260121(value;TimeValue;ExponentialSmoothing)"},
        {WithTimeSeries("<TimeSeries usage=\"forecast\"/>"), "E260153(forecast;usage;TimeSeries)"},
        {Replace(kDocument, "<MiningField name=\"a\" usageType=\"active\"/>",
                 "<MiningField name=\"a\" usageType=\"active\" missingValueReplacement=\"abc\"/>"),
         "E260151(abc;double)"},
        // A number attribute too large for a double is refused, not left at its default.
        {Replace(kDocument, "alpha=\"0.3\"", "alpha=\"1e999\""), "E260151(1e999;double)"},
        {Replace(kDocument, "RMSE=\"0.5\"", "RMSE=\"-1e999\""), "E260151(-1e999;double)"},
        {Replace(kDocument, "gamma=\"0.2\"", "gamma=\"2e308\""), "E260151(2e308;double)"},
        {Replace(kDocument, "name=\"errVariance\" value=\"4\"", "name=\"errVariance\" value=\"1e999\""),
         "E260151(1e999;double)"},
    };
    // The expected outcome is added to the failure message, since the document text alone would
    // not show which row failed.
    for (const Case& c : cases) EXPECT_EQ(c.outcome, TranslateOutcome(c.text)) << c.outcome;
}

TEST(TimeSeriesTranslator, RolesPredictorsAndReplacement) {
    std::unique_ptr<TimeSeriesModel> m = tstest::Translate(kDocument);
    ASSERT_NE(nullptr, m);
    // The order field is a predictor too, next to the active one, and the names keep the order of
    // the schema. The predicted and supplementary fields are left out, and the extension among the
    // mining fields does no harm.
    EXPECT_EQ((std::vector<std::string>{"a", "h"}), m->GetPredictorVarNames());
    EXPECT_EQ("h", m->GetOrderField()->GetName());
    EXPECT_EQ("y", m->GetTargetVar()->GetName());
    // A supplementary field has role 0, and the order field has the role value 8.
    EXPECT_EQ(0, m->GetVarRole("s"));
    EXPECT_EQ(8, m->GetVarRole("h"));
    // Without any replacement value in the schema, missing inputs stay missing.
    EXPECT_EQ(ScoreModel::kMVPolicyMissing, m->GetMissingValuePolicy());
    EXPECT_EQ(6, m->GetFunctionType());
    EXPECT_EQ("m", m->GetModelName());
    // GetVarsOfRole hands over a dictionary that the caller has to delete, hence the unique_ptr.
    // The model and its fields, by contrast, are reached through plain pointers.
    std::unique_ptr<ScoreDictionary> predictors(m->GetVarsOfRole(ScoreModel::kRolePredictor));
    ASSERT_NE(nullptr, predictors);
    EXPECT_EQ((std::vector<std::string>{"a", "h"}), predictors->GetVarNames());
    std::unique_ptr<ScoreDictionary> target(m->GetVarsOfRole(ScoreModel::kRoleTarget));
    EXPECT_EQ((std::vector<std::string>{"y"}), target->GetVarNames());
    const ExponentialSmoothing* f = m->GetExponentialSmoothing();
    ASSERT_NE(nullptr, f);
    // The variance comes from the extension. The RMSE of 0.5 would give 0.25 if it were used
    // instead.
    EXPECT_EQ(4.0, f->GetErrVariance());
    // A level with an additive trend and no seasonality selects the AN model.
    EXPECT_EQ(ESModel::kAN, f->GetESModelType());

    // Two order fields: the later one counts and alone joins the predictors.
    std::unique_ptr<TimeSeriesModel> two = tstest::Translate(
        Replace(kDocument, "usageType=\"supplementary\"", "usageType=\"order\""));
    EXPECT_EQ("s", two->GetOrderField()->GetName());
    EXPECT_EQ((std::vector<std::string>{"a", "s"}), two->GetPredictorVarNames());
    // The earlier order field keeps its role value although it is no longer a predictor. The role
    // alone does not tell which order field is in use; GetOrderField does.
    EXPECT_EQ(8, two->GetVarRole("h"));

    std::unique_ptr<TimeSeriesModel> replaced = tstest::Translate(
        Replace(kDocument, "<MiningField name=\"a\" usageType=\"active\"/>",
                "<MiningField name=\"a\" usageType=\"active\" missingValueReplacement=\"2.5\"/>"));
    // One field with a replacement value is enough to change the policy of the whole model.
    EXPECT_EQ(ScoreModel::kMVPolicyReplace, replaced->GetMissingValuePolicy());
}

TEST(TimeSeriesTranslator, SmoothingContent) {
    const std::string level = "<Level alpha=\"0.3\" smoothedValue=\"10\"/>";
    // The document sets several traps: an extension with another name, an errVariance without a
    // value nested in the level, and a second one with the value 5 after it. The attributes passed
    // also leave out the RMSE.
    std::unique_ptr<TimeSeriesModel> m = tstest::Translate(WithSmoothing(
        "<Extension name=\"other\" value=\"9\"/><Level alpha=\"0.3\" smoothedValue=\"10\"><Extension name=\"errVariance\"/>"
        "</Level><Extension name=\"errVariance\" value=\"5\"/>" +
            Replace(kSeason, "period=\"4\"", "period=\"4\" unit=\"q\"") + "<TimeValue index=\"2\" time=\"2\" value=\"10.5\"/>",
        "transformation=\"squareroot\""));
    const ExponentialSmoothing* f = m->GetExponentialSmoothing();
    EXPECT_EQ(-1.0, f->GetErrVariance());  // the first errVariance at any depth, without a value
    EXPECT_EQ(TSTransformSpec::kSquareRoot, f->GetTransformation());
    // The RMSE attribute is absent here and reads as 0, while an absent error variance reads as
    // -1.
    EXPECT_EQ(0.0, f->GetRMSE());
    EXPECT_EQ(1, f->GetSeasonalityExpoSmooth().type);
    EXPECT_EQ(1, f->GetSeasonalityExpoSmooth().phase);
    EXPECT_EQ("q", f->GetSeasonalityExpoSmooth().unit);
    EXPECT_EQ((std::vector<double>{1, -1, 2, -2}), f->GetSeasonalityExpoSmooth().values);
    // This kNA is the model type with additive seasons and no trend, not the missing value of the
    // same name used in the other tests.
    EXPECT_EQ(ESModel::kNA, f->GetESModelType());
    ASSERT_EQ(1u, f->GetTimeValues().size());
    EXPECT_EQ(10.5, f->GetTimeValues()[0].value);

    // A damped trend without a phi gets 1, which means no damping. The gamma that is not a number
    // falls back to 0 and does not refuse the document, unlike a number too large for a double.
    std::unique_ptr<TimeSeriesModel> phi = tstest::Translate(WithSmoothing(level + "<Trend trend=\"damped_additive\" gamma=\"x\"/>"));
    EXPECT_EQ(1.0, phi->GetExponentialSmoothing()->GetTrend().phi);
    EXPECT_EQ(0.0, phi->GetExponentialSmoothing()->GetTrend().gamma);
    EXPECT_EQ(2, phi->GetExponentialSmoothing()->GetTrend().trend);
    // The smoothing element is renamed although bestFit still names it. The translation succeeds
    // all the same, so code that uses the model has to expect a null pointer here.
    std::unique_ptr<TimeSeriesModel> none = tstest::Translate(
        Replace(Replace(kDocument, "<ExponentialSmoothing RMSE", "<Other RMSE"), "</ExponentialSmoothing>", "</Other>"));
    EXPECT_EQ(nullptr, none->GetExponentialSmoothing());
}

TEST(TimeSeriesTranslator, TimeSeriesElements) {
    // Six series cover the reader's cases: a full one, one with only an anchor, an empty one, one
    // whose first exception has no array, the same with a value added, and one for prediction. The
    // fourth and fifth differ only in the value, and that decides whether the series is kept.
    std::unique_ptr<TimeSeriesModel> m = tstest::Translate(WithTimeSeries(R"(
    <TimeSeries usage="logical" startTime="1" interpolationMethod="spline"><TimeAnchor type="dateDaysSince[1970]" offset="3" displayName="d">
        <TimeCycle length="7" type="includeSet"><Array n="2" type="int">1 2</Array></TimeCycle>
        <TimeCycle length="1"><Array type="real">1.5</Array></TimeCycle>
        <TimeException type="exclude" count="1"><Array type="int">4</Array></TimeException>
      </TimeAnchor>
      <TimeValue index="1" value="5"/><TimeValue index="9" value="7"/><TimeValue value="9"/>
    </TimeSeries>
    <TimeSeries><TimeAnchor type="dateTimeSecondsSince[1970]"/></TimeSeries>
    <TimeSeries/>
    <TimeSeries><TimeException type="include"/><TimeException><Array type="int">1</Array></TimeException></TimeSeries>
    <TimeSeries><TimeException type="include"/><TimeException><Array type="int">1</Array></TimeException><TimeValue value="1"/></TimeSeries>
    <TimeSeries usage="prediction" interpolationMethod="cubicSpline"><TimeValue value="2"/></TimeSeries>)"));
    const std::vector<TimeSeries*>& series = m->GetTimeSeries();
    ASSERT_EQ(4u, series.size());  // the empty one and the one with a rejected exception dropped
    const TimeSeries& first = *series[0];
    // The enumerated attributes are stored as numbers: the usage logical as 1, the anchor type
    // dateDaysSince[1970] as 11 and the cycle type includeSet as 4.
    EXPECT_EQ(1, first.GetUsage());
    EXPECT_EQ(1.0, first.GetStartTime());
    // The word spline reads as 0, whereas cubicSpline in the last series reads as 3.
    EXPECT_EQ(0, first.GetInterpolationMethodType());
    EXPECT_EQ(11, first.GetTimeAnchors().type);
    EXPECT_EQ(3, first.GetTimeAnchors().offset);
    ASSERT_EQ(1u, first.GetTimeAnchors().cycles.size());  // the real array is refused
    EXPECT_EQ(4, first.GetTimeAnchors().cycles[0].type);
    EXPECT_EQ((std::vector<int>{1, 2}), first.GetTimeAnchors().cycles[0].values);
    ASSERT_EQ(1u, first.GetTimeAnchors().exceptions.size());
    ASSERT_EQ(1u, first.GetTimeExceptions().size());  // the anchor's exception in the series' list too
    std::valarray<double> values;
    first.GetTimeValues(values);
    // Values are kept in document order and not placed by their index. The indexes 1, 9 and none
    // give three adjacent values, and the one without an index comes last.
    ASSERT_EQ(3u, values.size());
    EXPECT_EQ(9.0, values[2]);
    // The anchor type of this series reads as 0, yet the anchor is enough to keep a series that
    // has no values.
    EXPECT_EQ(0, series[1]->GetTimeAnchors().type);
    EXPECT_TRUE(series[2]->GetTimeExceptions().empty());  // the walk stopped at the rejected one
    EXPECT_EQ(3, series[3]->GetInterpolationMethodType());
}

TEST(TimeSeriesTranslator, TransformationDictionaryByVersion) {
    // The text ends with the start of the model tag because it replaces that tag. The dictionary
    // thus lands directly in front of the model, and the model's attributes follow on unchanged.
    const std::string tdict = R"(<TransformationDictionary><DerivedField name="d" optype="continuous" dataType="double"><FieldRef field="a"/></DerivedField></TransformationDictionary>
  <TimeSeriesModel )";
    // The same dictionary, except that its field refers to a name the data dictionary does not
    // declare.
    const std::string bad = R"(<TransformationDictionary><DerivedField name="d" optype="continuous" dataType="double"><FieldRef field="nothing"/></DerivedField></TransformationDictionary>
  <TimeSeriesModel )";
    struct Case { std::string version; const std::string* dictionary; bool read; };
    // The dictionary is read for versions 4.1 and 3.2 and passed over for 2.1 and 5.
    const Case cases[] = {{"4.1", &tdict, true}, {"3.2", &tdict, true}, {"2.1", &tdict, false},
                          {"5", &tdict, false}};
    // A dictionary that references an undeclared field is refused, not dropped.
    EXPECT_EQ("E260125(nothing;DataDictionary;TransformationDictionary)",
              TranslateOutcome(Replace(kDocument, "<TimeSeriesModel ", bad)));
    for (const Case& c : cases) {
        std::string text = Replace(kDocument, "<TimeSeriesModel ", *c.dictionary);
        // Only the version attribute of the root changes; the namespace still names 4.1. The
        // attribute alone therefore decides whether the dictionary is read. The XML declaration
        // and the application carry other version numbers, so this text does not match them.
        text = Replace(text, "version=\"4.1\"", "version=\"" + c.version + "\"");
        std::unique_ptr<TimeSeriesModel> m = tstest::Translate(text);
        // A version without dictionary support must not refuse the document: the model is still
        // translated and only the dictionary pointer is null.
        ASSERT_NE(nullptr, m) << c.version;
        EXPECT_EQ(c.read, m->GetTransformationDictionary() != nullptr) << c.version;
    }
}

}  // namespace translator_test
