// The forecaster's request scheme, its model table and checks, the scoring model's statuses and
// results, and the dumps of the records.
#include "TsDocuments.h"

#include "statbase/dist/AkDistFun.h"
#include "tseval/ExponentialSmoothing.h"
#include "tseval/TSScoreStatus.h"
#include "tseval/TimeSeriesModel.h"

#include "pmmlcore/ScoreStatusCodes.h"

#include <sstream>

namespace forecaster_test {

using namespace AkVelmoraScore_820;
using tstest::kNA;
using tstest::Series;

// A forecaster with an additive trend: level 100, trend 2, alpha 0.5, gamma 0.2, sigma^2 4.
std::unique_ptr<ExponentialSmoothing> Linear(double errVariance = 4.0) {
    auto f = std::make_unique<ExponentialSmoothing>();
    ExponentialSmoothing::EXP_LEVEL level;
    level.alpha = 0.5;
    level.smoothedValue = 100;
    ExponentialSmoothing::EXP_TREND trend;
    trend.trend = 1;
    trend.gamma = 0.2;
    trend.smoothedValue = 2;
    f->SetLevel(level);
    f->SetTrend(trend);
    f->SetErrVariance(errVariance);
    return f;
}

// Standard error h steps ahead for the forecaster of Linear(): the weight of an error j steps old
// is alpha * (1 + j * gamma) = 0.5 + 0.1 * j, and 4 is the error variance. For h = 1 it is 2; for
// h = 3 it is sqrt(4 * (1 + 0.36 + 0.49)), about 2.72. The numbers are written out here, so a
// change in Linear() has to be repeated.
double AnSe(int h) {
    double v = 1.0;
    for (int j = 1; j < h; ++j) v += (0.5 + 0.1 * j) * (0.5 + 0.1 * j);
    return std::sqrt(4.0 * v);
}

TEST(ExponentialSmoothing, ModelDictionary) {
    // The dictionary is indexed by 3 * trend + season type: trend 1 with season 2 is index 5, type
    // 13. Zeros mark combinations without a type.
    const int expected[18] = {1, 7, 12, 2, 8, 13, 3, 9, 14, 4, 10, 15, 5, 11, 16, 6, 0, 0};
    for (int i = 0; i < 18; ++i) EXPECT_EQ(expected[i], gESModelDict[i]) << i;
    struct Case { int trend, season, period, type; };
    // A type found in the dictionary is not enough, since the model factory must also build it.
    // Trend 3 without season maps to type 4, which the factory refuses, so the forecaster reports
    // 0. The last two rows fail on their periods of 1 and 0.
    const Case cases[] = {{0, 0, 0, 1}, {1, 0, 0, 2}, {2, 0, 0, 3}, {5, 0, 0, 6}, {0, 1, 4, 7}, {1, 1, 4, 8},
                          {1, 2, 4, 13}, {3, 0, 0, 0}, {2, 1, 4, 0}, {0, 2, 4, 0}, {1, 1, 1, 0}, {1, 2, 0, 0}};
    for (const Case& c : cases) {
        ExponentialSmoothing f;
        ExponentialSmoothing::EXP_TREND trend;
        trend.trend = c.trend;
        ExponentialSmoothing::EXP_SEASONALITY season;
        season.type = c.season;
        season.period = c.period;
        f.SetTrend(trend);
        f.SetSeasonalityExpoSmooth(season);
        EXPECT_EQ(c.type != 0, f.ConstructModel());
        EXPECT_EQ(c.type, f.GetESModelType());
        if (c.type == 0) {
            // With no model constructed, a request answers missing instead of failing.
            EXPECT_EQ(kNA, f.GetPrediction(1, TSDataSeriesArray()));
        }
    }
}

// The stored phase may be negative or beyond the cycle; the forecast state has it reduced to 0 ..
// 11. Phases -1 and -13 both give 11, and 14 gives 2.
TEST(ExponentialSmoothing, ForecastStateWrapsNegativePhases) {
    ExponentialSmoothing f;
    ExponentialSmoothing::EXP_SEASONALITY season;
    season.values.assign(12, 0.0);
    for (int phase : {-1, 14, -13, 0}) {
        season.phase = phase;
        f.SetSeasonalityExpoSmooth(season);
        // The remainder of a negative number is negative or zero in C++, so the cycle length is
        // added before the second remainder.
        const unsigned long expected = static_cast<unsigned long>(((phase % 12) + 12) % 12);
        EXPECT_EQ(expected, f.ConstructForecastState().Phase()) << phase;
    }
    // A single season value counts as no season at all, and the forecast state drops it.
    season.values.assign(1, 5.0);
    f.SetSeasonalityExpoSmooth(season);
    EXPECT_EQ(0u, f.ConstructForecastState().Seasons().size());
}

TEST(ExponentialSmoothing, RequestsComputeBandsAndKeepThem) {
    std::unique_ptr<ExponentialSmoothing> f = Linear();
    f->SetForecastPeriod(12);
    const TSDataSeriesArray none;
    // A two-sided band of 95 percent leaves 2.5 percent in each tail, hence the quantile at 0.975;
    // for 50 percent it is the one at 0.75. No level has been set yet, so 95 percent is the
    // default.
    const double z95 = ReVero_820::AkDistFun::IdfNorm(0.975, 0, 1);
    const double z50 = ReVero_820::AkDistFun::IdfNorm(0.75, 0, 1);
    // The first request computes the band for the whole forecast period. Step 3 is 100 + 3 * 2 =
    // 106.
    EXPECT_DOUBLE_EQ(106, f->GetPrediction(3, none));
    EXPECT_NEAR(106 + z95 * AnSe(3), f->GetUpperLimit(3, none), 1e-12);
    // Horizons 1 .. 12 were computed at the level in force then; 13 recomputes the whole band.
    f->SetConfidenceLevel(0.5);
    // The order of these requests matters. Step 12 is still answered from the first band, at 95
    // percent. Step 13 lies outside it and triggers the new computation, after which step 3 has
    // the 50 percent limits as well.
    EXPECT_NEAR(124 + z95 * AnSe(12), f->GetUpperLimit(12, none), 1e-12);
    EXPECT_NEAR(126 - z50 * AnSe(13), f->GetLowerLimit(13, none), 1e-12);
    EXPECT_NEAR(106 + z50 * AnSe(3), f->GetUpperLimit(3, none), 1e-12);
    // Indexes below 1 address the fitted side, which has no historic data here.
    for (int index : {0, -1, -1000}) {
        EXPECT_EQ(kNA, f->GetPrediction(index, none));
        EXPECT_EQ(kNA, f->GetLowerLimit(index, none));
    }
    EXPECT_EQ(ESModel::kAN, f->GetESModelType());
}

// A negative error variance leaves the untransformed forecast intact, since that needs just level
// and trend: 100 + 2 = 102. Under the logarithm the prediction becomes missing along with the
// limits.
TEST(ExponentialSmoothing, InvalidErrorVarianceLosesTheLimits) {
    const TSDataSeriesArray none;
    std::unique_ptr<ExponentialSmoothing> plain = Linear(-1.0);
    EXPECT_DOUBLE_EQ(102, plain->GetPrediction(1, none));
    EXPECT_EQ(kNA, plain->GetUpperLimit(1, none));
    std::unique_ptr<ExponentialSmoothing> logged = Linear(-1.0);
    logged->SetTransformation(TSTransformSpec::kLog);
    EXPECT_EQ(kNA, logged->GetPrediction(1, none));
    EXPECT_EQ(kNA, logged->GetLowerLimit(1, none));
}

TEST(ExponentialSmoothing, SpanChecksAndHelpers) {
    TSSpan adjusted;
    // A leading gap is a warning and yields a usable span: start 1, length 2. The horizon of 5 is
    // not carried over. The rows below show that a trailing gap, a span without values and a
    // series that is too short are errors instead.
    AkScore::AkStatus s = CheckEstimationSpan(TSSpan(0, 3, 5), Series({kNA, 1, 2}), adjusted);
    EXPECT_TRUE(s.IsWarning());
    EXPECT_EQ(TSScoreStatus::kStartsWithMissing, s.GetErrorCode());
    EXPECT_EQ(1u, adjusted.start);
    EXPECT_EQ(2u, adjusted.length);
    EXPECT_EQ(0u, adjusted.horizon);
    struct Case { std::vector<double> y; TSSpan span; long code; };
    const Case cases[] = {{{1, 2, kNA}, {0, 3, 0}, TSScoreStatus::kEndsWithMissing},
                          {{kNA, kNA}, {0, 2, 0}, TSScoreStatus::kNoValueInSpan},
                          {{}, {0, 0, 0}, TSScoreStatus::kNoValueInSpan},
                          {{1, 2}, {0, 3, 0}, TSScoreStatus::kSeriesTooShort},
                          {{1, 2}, {0, 2, 0}, 0}};
    for (const Case& c : cases) {
        s = CheckEstimationSpan(c.span, Series(c.y), adjusted);
        EXPECT_EQ(c.code, s.GetErrorCode());
        EXPECT_EQ(c.code != 0, s.IsError());
    }
    TSSpan span(0, 5, 1);
    // The trailing missing value is added to the horizon, 1 + 1 = 2, while the gap at offset 2
    // stays inside the span.
    AdjustForMissing(span, Series({kNA, 1, kNA, 2, kNA}));
    EXPECT_EQ(1u, span.start);
    EXPECT_EQ(3u, span.length);
    EXPECT_EQ(2u, span.horizon);

    TSDataSeries good = Series({1, 2, 3}), gap = Series({1, kNA, 3}), shortOne = Series({1});
    EXPECT_TRUE(CheckPredictors(TSSpan(0, 3, 0), {}).IsOK());
    s = CheckPredictors(TSSpan(0, 3, 0), {&good, &gap});
    EXPECT_EQ(TSScoreStatus::kPredictorMissingInSpan, s.GetErrorCode());
    // The status carries the index of the offending predictor in its first datum. In the next call
    // both predictors are unusable and index 0 is reported.
    EXPECT_EQ(1, s.GetDiscreteDatum(0));
    s = CheckPredictors(TSSpan(0, 3, 0), {&shortOne, &gap});
    EXPECT_EQ(TSScoreStatus::kPredictorTooShort, s.GetErrorCode());
    EXPECT_EQ(0, s.GetDiscreteDatum(0));

    CompStatus cs;
    EXPECT_TRUE(ConvertToAkStatus(cs).IsOK());
    cs.code = 4;
    EXPECT_TRUE(ConvertToAkStatus(cs).IsError());
    // The warning flag decides the severity even though the code is still 4.
    cs.warning = true;
    EXPECT_TRUE(ConvertToAkStatus(cs).IsWarning());
    EXPECT_EQ(TSScoreStatus::kFitFailed, ConvertToAkStatus(cs).GetErrorCode());

    std::valarray<double> out;
    // Drops the first element and takes square roots of the rest: -1 has none and becomes missing,
    // kNA stays missing, 9 becomes 3.
    shiftToVA(Series({4, -1, kNA, 9}), out, 1, true);
    ASSERT_EQ(3u, out.size());
    EXPECT_EQ(kNA, out[0]);
    EXPECT_EQ(kNA, out[1]);
    EXPECT_EQ(3.0, out[2]);
    // A shift as long as the series leaves nothing, and the output shrinks from its earlier three
    // elements to none.
    shiftToVA(Series({4}), out, 1, false);
    EXPECT_EQ(0u, out.size());
}

TEST(ExponentialSmoothing, HistoricDataKeepsItsLength) {
    ExponentialSmoothing f;
    // Setting values does not enlarge the series: it was empty and stays empty.
    f.SetHistoricData(std::valarray<double>{1, 2, 3});
    EXPECT_EQ(0u, f.GetHistoricData().size());
    // With an empty historic series the fitted side answers missing for indexes below 1.
    std::unique_ptr<ExponentialSmoothing> linear = Linear();
    EXPECT_EQ(kNA, linear->GetUpperLimit(0, TSDataSeriesArray()));
    EXPECT_EQ(nullptr, linear->GetFittedBand(std::valarray<double>()));
}

TEST(ExponentialSmoothing, Display) {
    ExponentialSmoothing f;
    f.SetRMSE(0.5);
    f.SetTransformation(TSTransformSpec::kLog);
    std::ostringstream out;
    f.Display(out);
    EXPECT_EQ("  <ExponentialSmoothing>\n    RMSE = 0.5\n    transformation = 1\n", out.str());
}

TEST(TimeSeriesRecords, ValuesAndDumps) {
    TimeSeries s;
    // The valarray constructor takes the value first, so this is two nines. Reading from an empty
    // series must shrink it to length 0.
    std::valarray<double> values(9.0, 2);
    s.GetTimeValues(values);
    EXPECT_EQ(0u, values.size());
    TimeSeries::TS_TIMEVALUE v;
    v.index = 2;
    v.time = 2;
    v.value = 10.5;
    s.AddTimeValue(v);
    TimeSeries::TS_TIMEANCHOR anchor;
    anchor.type = 11;
    anchor.displayName = "d";
    // The first cycle keeps its defaults, so the dump below also covers an Array without values.
    anchor.cycles.resize(2);
    anchor.cycles[1].values = {1, 2};
    anchor.exceptions.resize(1);
    s.SetTimeAnchors(TimeSeries::TS_TIMEANCHOR());
    // Replaces the empty anchor set just before; the nested arrays must grow from 0 to 2 cycles.
    s.SetTimeAnchors(anchor);
    EXPECT_EQ(2u, s.GetTimeAnchors().cycles.size());
    std::ostringstream out;
    s.Display(out);
    // The text is compared exactly, including the tabs and the blank that follows each array
    // value.
    EXPECT_EQ("  <TimeSeries>\n    usage = 0\n    startTime = 0\n    endTime = 0\n    interpolationMethod = 0\n"
              "    <TimeAnchor>\n      type = 11\n      offset = 0\n      stepsize = 0\n      displayName = d\n"
              "    <TimeCycle>\n      length = 0\n      type = 0\n      displayName = \n      Array\n\t\t  \n"
              "    <TimeCycle>\n      length = 0\n      type = 0\n      displayName = \n      Array\n\t\t  1 2 \n"
              "    <TimeException>\n      type = 0\n      count = 0\n\t\t  \n"
              "    <TimeValue>\n      index = 2 time = 2 value = 10.5 standardError = 0 Timestamp = \n",
              out.str());
}

// Describes the same model as Linear(), so AnSe() gives its standard errors too. The error
// variance comes from the Extension element. Field "a" is in the data dictionary but not in the
// mining schema. The text starts right after the opening parenthesis because an XML declaration
// must be the very first thing in a document.
const std::string kModelDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
  <DataDictionary numberOfFields="3">
    <DataField name="a" optype="continuous" dataType="double"/>
    <DataField name="h" optype="continuous" dataType="double"/>
    <DataField name="y" optype="continuous" dataType="double"/>
  </DataDictionary>
  <TimeSeriesModel modelName="lin" functionName="timeSeries" bestFit="ExponentialSmoothing">
    <MiningSchema>
      <MiningField name="h" usageType="order"/>
      <MiningField name="y" usageType="predicted"/>
    </MiningSchema>
    <ExponentialSmoothing RMSE="2">
      <Level alpha="0.5" smoothedValue="100"/>
      <Trend_ExpoSmooth trend="additive" gamma="0.2" smoothedValue="2"/>
      <Extension name="errVariance" value="4"/>
    </ExponentialSmoothing>
  </TimeSeriesModel>
</PMML>
)";

TEST(TimeSeriesModelScoring, ResultsAndStatuses) {
    std::unique_ptr<TimeSeriesModel> m = tstest::Translate(kModelDocument);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(40, m->GetModelType());
    ScoreResult* result = nullptr;
    // The order value is cut to a whole step: 3.9 scores as step 3, which is 106, and not as step
    // 4, which would be 108.
    const CaseRecord three = tstest::OrderRecord(3.9);
    EXPECT_TRUE(m->GetScore(&three, result, false).IsOK());
    auto* ts = dynamic_cast<TimeSeriesRegResult*>(result);
    ASSERT_NE(nullptr, ts);
    EXPECT_EQ(28, ts->GetScoreResultType());
    EXPECT_EQ(-1.0, ts->GetConfidence());
    EXPECT_DOUBLE_EQ(106, ts->GetPrediction()->GetDouble());
    EXPECT_EQ(kNA, ts->GetStdDev());
    const double z = ReVero_820::AkDistFun::IdfNorm(0.975, 0, 1);
    EXPECT_NEAR(106 + z * AnSe(3), ts->GetUpperConfLimit(), 1e-12);
    // The prediction object is updated in place for the next record.
    const ScoreValue* held = ts->GetPrediction();
    const CaseRecord one = tstest::OrderRecord(1);
    EXPECT_TRUE(m->GetScore(&one, result, false).IsOK());
    EXPECT_EQ(held, result->GetPrediction());
    EXPECT_DOUBLE_EQ(102, held->GetDouble());
    // Without the order field: 90027 and the earlier values stay.
    const CaseRecord other = tstest::OrderRecord(1, "a");
    EXPECT_EQ(ScoreStatus::kNoMissingValueFallback, m->GetScore(&other, result, false).GetErrorCode());
    EXPECT_DOUBLE_EQ(102, result->GetPrediction()->GetDouble());
    // A missing order value under the default policy: 90029 and a missing number.
    const CaseRecord missing = tstest::OrderRecord(kNA);
    EXPECT_EQ(ScoreStatus::kInvalidRecord, m->GetScore(&missing, result, false).GetErrorCode());
    EXPECT_EQ(kNA, result->GetPrediction()->GetDouble());
    // A null record is answered with a status, the same one as for a missing order value.
    EXPECT_EQ(ScoreStatus::kInvalidRecord, m->GetScore(nullptr, result, false).GetErrorCode());
    // An order value beyond the integers counts as a step below 1.
    const CaseRecord huge = tstest::OrderRecord(1e12);
    EXPECT_TRUE(m->GetScore(&huge, result, false).IsOK());
    EXPECT_EQ(kNA, result->GetPrediction()->GetDouble());
    delete result;

    // Prediction only: a new result keeps -1 for the limits and the deviation.
    m->SetPredictionOnly(true);
    ScoreResult* fresh = nullptr;
    EXPECT_TRUE(m->GetScore(&three, fresh, false).IsOK());
    auto* only = dynamic_cast<TimeSeriesRegResult*>(fresh);
    EXPECT_DOUBLE_EQ(106, only->GetPrediction()->GetDouble());
    EXPECT_EQ(-1.0, only->GetUpperConfLimit());
    EXPECT_EQ(-1.0, only->GetStdDev());
    // The copy owns a prediction object of its own. With a shared one, deleting "fresh" below
    // would leave the copy with a dangling pointer.
    TimeSeriesRegResult copy(*only);
    EXPECT_NE(copy.GetPrediction(), only->GetPrediction());
    EXPECT_DOUBLE_EQ(106, copy.GetPrediction()->GetDouble());
    delete fresh;

    // No forecaster: OK and no prediction.
    std::unique_ptr<TimeSeriesModel> bare = tstest::Translate(
        tstest::Replace(tstest::Replace(kModelDocument, "<ExponentialSmoothing RMSE", "<Other RMSE"),
                        "</ExponentialSmoothing>", "</Other>"));
    ScoreResult* empty = nullptr;
    EXPECT_TRUE(bare->GetScore(&three, empty, false).IsOK());
    EXPECT_EQ(nullptr, empty->GetPrediction());
    delete empty;
}

TEST(TimeSeriesModelScoring, Display) {
    std::unique_ptr<TimeSeriesModel> m = tstest::Translate(kModelDocument);
    std::ostringstream out;
    m->Display(out);
    // The dump shows RMSE and transformation but not the level and trend that the document sets.
    EXPECT_EQ("<TimeSeriesModel>\n  modelName = lin\n  functionName = timeSeries\n  algorithmName = \n"
              "  bestFit = ExponentialSmoothing\n  <ExponentialSmoothing>\n    RMSE = 2\n    transformation = 0\n",
              out.str());
    EXPECT_EQ(6, m->FunctionNameToType("timeSeries"));
    // An unknown function name gets the same type as the known one.
    EXPECT_EQ(6, m->FunctionNameToType("other"));
}

}  // namespace forecaster_test
