// The engine against R: HoltWinters and ets forecasts with their limits, a double exponential
// recursion, lm's seasonal estimates and a transcription of the fit (tools/refgen/tseval_smoothing.R).
#include "TsTestSupport.h"

#include "tseval/ESModels.h"

#include <memory>

namespace reference_test {

using namespace AkVelmoraScore_820;
using tstest::ExpectClose;
using tstest::Num;

// The reference file is read on the first call and then shared by the tests through this static.
// The result is a map from a line's tag to the split words of the lines with that tag.
const tstest::Tagged& Ref() {
    static const tstest::Tagged ref = tstest::ReadTagged("smoothing_r.txt");
    return ref;
}

// The model of an "M" line: parameters and the final state, indices at phase 0.
std::unique_ptr<ESModel> ModelOf(const std::vector<std::string>& w) {
    // The words of a line are, in order: name, model type, transformation, four smoothing
    // parameters, phi, final level, final trend, period and then one index for each position of
    // the period. This order must agree with the script that writes the file.
    const int type = std::stoi(w[1]);
    const unsigned long p = std::stoul(w[10]);
    // A period below 2 marks a non-seasonal model and is passed on as 1. The value read is kept in
    // p, because it decides below whether indices follow on the line.
    std::unique_ptr<ESModel> m(ESModel::MakeESModel(static_cast<ESModel::ESModelType>(type), p < 2 ? 1 : p));
    // A type for which no model can be made gives a null pointer, which the caller has to check.
    if (!m) return m;
    m->SetParm(ESSmoothingParm(Num(w[3]), Num(w[4]), Num(w[5]), Num(w[6])));
    m->SetYTransformSpec(TSTransformSpec(std::stoi(w[2]), 0, 0));
    // Only the damped model has a phi. For the others the cast gives null and the word is ignored.
    if (auto* dan = dynamic_cast<ESModelDAN*>(m.get())) dan->SetPhi(Num(w[7]));
    ESSmoothingState state(Num(w[8]), Num(w[9]), 1);
    if (p >= 2) {
        std::vector<double> s;
        for (unsigned long k = 0; k < p; ++k) s.push_back(Num(w[11 + k]));
        state.SetSeasons(s);
        // With phase 0 the first index on the line belongs to horizon 1.
        state.SetPhase(0);
    }
    m->SetForecastSmState(state);
    return m;
}

TEST(SmoothingReference, ForecastsAndLimitsMatchR) {
    const auto& models = Ref().at("M");
    // The fixed counts here and below make the test fail when reference lines are missing, instead
    // of passing on fewer comparisons.
    ASSERT_EQ(18u, models.size());
    // The forecast lines are grouped by model name and keep their order in the file. Line i of a
    // group is compared with horizon i + 1, so the file must list the horizons in ascending order;
    // the horizon word itself is used only in messages.
    std::map<std::string, std::vector<std::vector<std::string>>> points;
    for (const auto& f : Ref().at("F")) points[f[0]].push_back(f);
    for (const auto& w : models) {
        SCOPED_TRACE(w[0]);
        std::unique_ptr<ESModel> m = ModelOf(w);
        ASSERT_NE(nullptr, m);
        const auto& expected = points.at(w[0]);
        const unsigned count = static_cast<unsigned>(expected.size());
        ASSERT_EQ(24u, count);
        TSDataSeries f, v;
        // These forecasts and variances are still on the transformed scale. The band below turns
        // them into predictions and limits on the scale of the data, which is what the reference
        // holds.
        m->Forecast(TSDataSeriesArray(), 1, count, f, v);
        std::valarray<double> fc(count), se(count);
        for (unsigned i = 0; i < count; ++i) {
            fc[i] = f[i];
            // The band takes standard errors, whereas Forecast gives variances.
            se[i] = std::sqrt(v[i]);
        }
        // Zero degrees of freedom select normal quantiles for the limits.
        const TSForecastBand band(TSSpan(0, count, 0), m->GetYTransformSpec(), 0, fc, se);
        std::valarray<double> pred, up, lo;
        band.GetForecasts(pred);
        band.GetConfidenceLimits(0.95, up, lo);
        for (unsigned i = 0; i < count; ++i) {
            const std::string h = expected[i][1];
            // The words after the horizon are prediction, lower limit and upper limit, in that
            // order.
            ExpectClose(Num(expected[i][2]), pred[i], 1e-10, "prediction h=" + h);
            ExpectClose(Num(expected[i][3]), lo[i], 1e-10, "lower h=" + h);
            ExpectClose(Num(expected[i][4]), up[i], 1e-10, "upper h=" + h);
        }
    }
}

TEST(SmoothingReference, Season1MatchesLm) {
    for (const auto& w : Ref().at("S1AA")) {
        const unsigned long s = std::stoul(w[0]);
        // Group reads one list and moves the position past it, so the calls must follow the order
        // of the lists on the line. Reading starts at word 2; word 1 is not used.
        std::size_t at = 2;
        const std::vector<double> y = tstest::Group(w, at);
        const std::vector<double> coef = tstest::Group(w, at);
        double slope = 0;
        std::valarray<double> indices;
        ASSERT_TRUE(ESModelAA::Season1(slope, indices, tstest::Series(y), s, TSSpan(0, y.size(), 0)));
        // The first coefficient is the common slope and the indices follow it, hence the offset of
        // one in the loop below.
        ExpectClose(coef[0], slope, 1e-10, "slope");
        for (unsigned long k = 0; k < s; ++k) ExpectClose(coef[k + 1], indices[k], 1e-10, "index");
    }
    for (const auto& w : Ref().at("S1AM")) {
        const unsigned long s = std::stoul(w[0]);
        std::size_t at = 2;
        const std::vector<double> y = tstest::Group(w, at);
        // For each position the line holds an intercept a and a slope b of a line over time.
        const std::vector<double> a = tstest::Group(w, at);
        const std::vector<double> b = tstest::Group(w, at);
        double slope = 0;
        std::valarray<double> factors;
        ASSERT_TRUE(ESModelAM::Season1(slope, factors, tstest::Series(y), s, TSSpan(0, y.size(), 0)));
        double sumA = 0, sumB = 0;
        unsigned long lines = 0;
        for (unsigned long k = 0; k < s; ++k) {
            sumA += a[k];
            sumB += b[k];
            // Positions with slope 0 do not count in the mean slope: slopes 0.5, 0 and 1 would
            // give 1.5 / 2 = 0.75, not 0.5. At least one slope must differ from 0, or the division
            // below has no valid result.
            if (b[k] != 0) ++lines;
        }
        const double expectedSlope = sumB / static_cast<double>(lines);
        ExpectClose(expectedSlope, slope, 1e-10, "slope");
        // The intercepts are averaged over all s positions, unlike the slopes. The sum d is then
        // the mean line at time 1, and each factor is the position's own value at time 1 divided
        // by it.
        const double d = sumA / static_cast<double>(s) + expectedSlope;
        for (unsigned long k = 0; k < s; ++k) ExpectClose((a[k] + b[k]) / d, factors[k], 1e-10, "factor");
    }
}

TEST(SmoothingReference, FitOverMissingValuesMatchesTheTranscription) {
    const auto& fits = Ref().at("FIT");
    ASSERT_EQ(3u, fits.size());
    for (const auto& w : fits) {
        SCOPED_TRACE(w[0]);
        // A name other than AN or AA is taken as AM, so a fit of a further type needs its own
        // branch here.
        const ESModel::ESModelType type = w[0] == "AN" ? ESModel::kAN : w[0] == "AA" ? ESModel::kAA : ESModel::kAM;
        const unsigned s = static_cast<unsigned>(std::stoul(w[1]));
        std::unique_ptr<ESModel> m(ESModel::MakeESModel(type, s));
        ASSERT_NE(nullptr, m);
        m->SetParm(ESSmoothingParm(Num(w[2]), Num(w[3]), Num(w[4]), Num(w[5])));
        const TSSpan span(std::stoul(w[6]), std::stoul(w[7]), std::stoul(w[8]));
        // The lists start at word 10, after the start, length and horizon of the span; word 9 is
        // not used.
        std::size_t at = 10;
        const std::vector<double> y = tstest::Group(w, at);
        const std::vector<double> est = tstest::Group(w, at);
        const std::vector<double> fc = tstest::Group(w, at);
        const std::vector<double> va = tstest::Group(w, at);
        TSDataSeries f, v;
        CompStatus status;
        // This overload fits the model to the series within the span first and then forecasts. Its
        // results are indexed by time from 0, not by horizon.
        m->Forecast(tstest::Series(y), TSDataSeriesArray(), span, f, v, status);
        ASSERT_EQ(0, status.code);
        // The estimates give the first time that has a forecast, and two counts that together make
        // up the number of forecasts.
        const unsigned long start = static_cast<unsigned long>(est[0]);
        ASSERT_EQ(fc.size(), static_cast<std::size_t>(est[1] + est[2]));
        ASSERT_EQ(start + fc.size(), f.Length());
        // Times before the first forecast must hold the missing value. The reference lists leave
        // them out, so the comparison below shifts its index by start.
        for (unsigned long t = 0; t < start; ++t) EXPECT_EQ(tstest::kNA, f[t]);
        for (std::size_t i = 0; i < fc.size(); ++i) {
            ExpectClose(fc[i], f[start + i], 1e-12, "forecast " + std::to_string(i));
            ExpectClose(va[i], v[start + i], 1e-12, "variance " + std::to_string(i));
        }
    }
}

}  // namespace reference_test
