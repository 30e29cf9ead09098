// TimeSeriesModel documents written from R's fits, scored through the model factory against R's
// forecasts and limits (tools/refgen/tseval_smoothing.R).
#include "TsDocuments.h"

#include "tseval/TimeSeriesModel.h"

#include "pmmlcore/ScoreStatusCodes.h"

namespace documents_test {

using namespace AkVelmoraScore_820;
using tstest::ExpectClose;
using tstest::kNA;
using tstest::Num;

// Plain copy of what one scoring call left in its result. A field still at -7 was not filled: all
// three when the result is no TimeSeriesRegResult, the prediction alone when the result holds no
// prediction value.
struct Scored {
    AkScore::AkStatus status;
    double prediction = -7;
    double lower = -7;
    double upper = -7;
};

// The result pointer goes in and out: callers start it at nullptr, hand the same pointer to later
// calls and delete it themselves. The status is stored before the cast, so it is returned even
// when the limits cannot be read.
Scored ScoreStep(TimeSeriesModel& model, double h, ScoreResult*& result) {
    Scored out;
    const CaseRecord record = tstest::OrderRecord(h);
    out.status = model.GetScore(&record, result, false);
    auto* ts = dynamic_cast<TimeSeriesRegResult*>(result);
    if (ts == nullptr) return out;
    if (ts->GetPrediction() != nullptr) out.prediction = ts->GetPrediction()->GetDouble();
    out.lower = ts->GetLowerConfLimit();
    out.upper = ts->GetUpperConfLimit();
    return out;
}

// Groups the "D" rows by their first word, the document name without ".xml"; the next words are
// step, prediction, lower and upper limit. Rows keep the order of the reference file, and
// MissingOrderValueByPolicy relies on that when it picks a row by index.
std::map<std::string, std::vector<std::vector<std::string>>> Expected() {
    std::map<std::string, std::vector<std::vector<std::string>>> byDocument;
    const tstest::Tagged ref = tstest::ReadTagged("smoothing_r.txt");
    for (const auto& d : ref.at("D")) byDocument[d[0]].push_back(d);
    return byDocument;
}

TEST(TimeSeriesDocuments, ForecastsMatchR) {
    const auto expected = Expected();
    // Without this count, and the one on the rows below, a truncated reference file would pass
    // with little or nothing compared.
    ASSERT_EQ(4u, expected.size());
    for (const auto& entry : expected) {
        SCOPED_TRACE(entry.first);
        std::unique_ptr<TimeSeriesModel> model = tstest::Translate(tstest::DocumentText(entry.first + ".xml"));
        ASSERT_NE(nullptr, model);
        model->SetForecastPeriod(12);
        ScoreResult* result = nullptr;
        ASSERT_EQ(36u, entry.second.size());
        for (const auto& row : entry.second) {
            const Scored s = ScoreStep(*model, Num(row[1]), result);
            EXPECT_TRUE(s.status.IsOK());
            ExpectClose(Num(row[2]), s.prediction, 1e-10, "prediction h=" + row[1]);
            ExpectClose(Num(row[3]), s.lower, 1e-10, "lower h=" + row[1]);
            ExpectClose(Num(row[4]), s.upper, 1e-10, "upper h=" + row[1]);
        }
        // Steps below 1 are no error: the status stays OK and the values become missing. The
        // result still holds the last valid forecast here, so stale numbers would show up.
        for (double h : {0.0, -1.0}) {
            const Scored s = ScoreStep(*model, h, result);
            EXPECT_TRUE(s.status.IsOK()) << h;
            EXPECT_EQ(kNA, s.prediction);
            EXPECT_EQ(kNA, s.lower);
            EXPECT_EQ(kNA, s.upper);
        }
        delete result;
    }
}

TEST(TimeSeriesDocuments, MissingOrderValueByPolicy) {
    const std::string text = tstest::DocumentText("co2_holtwinters.xml");
    // The auto copies the rows. A reference would dangle, because the map returned by Expected()
    // is gone after this statement.
    const auto expected = Expected().at("co2_holtwinters");
    {
        std::unique_ptr<TimeSeriesModel> model = tstest::Translate(text);
        ScoreResult* result = nullptr;
        const Scored s = ScoreStep(*model, kNA, result);
        EXPECT_EQ(ScoreStatus::kInvalidRecord, s.status.GetErrorCode());
        EXPECT_TRUE(s.status.IsError());
        // kNA instead of -7 shows that the failed call still supplied a result with a prediction
        // value in it.
        EXPECT_EQ(kNA, s.prediction);
        delete result;
    }
    {
        // The replacement stands in for the missing order value: step 3.
        std::unique_ptr<TimeSeriesModel> model = tstest::Translate(tstest::Replace(
            text, "<MiningField name=\"h\" usageType=\"order\"/>",
            "<MiningField name=\"h\" usageType=\"order\" missingValueReplacement=\"3\"/>"));
        EXPECT_EQ(ScoreModel::kMVPolicyReplace, model->GetMissingValuePolicy());
        ScoreResult* result = nullptr;
        const Scored s = ScoreStep(*model, kNA, result);
        EXPECT_TRUE(s.status.IsOK());
        // Index 2 is the third row of the document, the one for step 3.
        ExpectClose(Num(expected[2][2]), s.prediction, 1e-10, "step 3");
        ExpectClose(Num(expected[2][3]), s.lower, 1e-10, "step 3 lower");
        delete result;
    }
}

// Compares for exact equality, not within a tolerance: the element's name may select defaults but
// must not change the arithmetic.
TEST(TimeSeriesDocuments, TrendElementOfEitherNameScoresAlike) {
    const std::string standard = tstest::DocumentText("co2_holtwinters.xml");
    const std::string vendor = tstest::Replace(standard, "<Trend_ExpoSmooth ", "<Trend ");
    std::unique_ptr<TimeSeriesModel> a = tstest::Translate(standard);
    std::unique_ptr<TimeSeriesModel> b = tstest::Translate(vendor);
    ScoreResult* ra = nullptr;
    ScoreResult* rb = nullptr;
    // Each model keeps its own result across the steps, so neither overwrites the values of the
    // other.
    for (double h : {1.0, 7.0, 13.0, 30.0}) {
        const Scored x = ScoreStep(*a, h, ra);
        const Scored y = ScoreStep(*b, h, rb);
        EXPECT_EQ(x.prediction, y.prediction) << h;
        EXPECT_EQ(x.lower, y.lower) << h;
        EXPECT_EQ(x.upper, y.upper) << h;
    }
    EXPECT_EQ(ESModel::kAA, b->GetExponentialSmoothing()->GetESModelType());
    // Without a "trend" the standard element is additive, the vendor's none.
    std::unique_ptr<TimeSeriesModel> c = tstest::Translate(tstest::Replace(standard, "trend=\"additive\" ", ""));
    EXPECT_EQ(1, c->GetExponentialSmoothing()->GetTrend().trend);
    std::unique_ptr<TimeSeriesModel> d = tstest::Translate(tstest::Replace(vendor, "trend=\"additive\" ", ""));
    EXPECT_EQ(0, d->GetExponentialSmoothing()->GetTrend().trend);
    delete ra;
    delete rb;
}

}  // namespace documents_test
