// The best-subsets utilities on mtcars: coefficients read from the swept matrix against R's lm,
// the average squared error from test cross-products (the training records themselves, where
// it is lm's residual sum of squares over n), the plain toggle, the record copies and dumps.

#include "SubsetSearchFixture.h"

#include "DesignCorrelation.h"
#include "DisplayCapture.h"
#include "QuotedCsv.h"

#include "autolinfit/estimation/ALMBuilderUtils.h"
#include "autolinfit/estimation/ALMStatsRecords.h"
#include "autolinfit/estimation/ALMSweepSeqGenerator.h"
#include "autolinfit/settings/ALMStatus.h"
#include "lsqcore/AkRegANOVA.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace AkALM_820 {
namespace alm_builder_utils_test {

using ALMConst_820::ValueStatus;
using almtest::DataFile;
using almtest::ExpectRelNear;
using almtest::Mask;
using almtest::ReadSubsets;
using almtest::SubsetFixture;
using almtest::SubsetRow;

TEST(ALMBuilderUtils, CoefficientsFromTheSweptMatrixEqualLm) {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(DataFile("coefficients_r.csv"));
    std::map<std::string, std::vector<double>> expected;
    for (const quotedcsv::CsvRow& row : table.rows)
        expected[row[0].text].push_back(quotedcsv::ParseNumber(row[2].text));

    using almtest::MainEffect;
    struct Case {
        const char* model;
        std::vector<MainEffect> effects;
        bool intercept;
    };
    const Case cases[] = {
        {"hpwt", {{almtest::kHp, 0}, {almtest::kWt, 0}}, true},
        {"full", almtest::MtcarsEffects(), true},
        {"noint_cylwt", {{almtest::kCyl, 3}, {almtest::kWt, 0}}, false},
    };
    for (const Case& c : cases) {
        const SubsetFixture f(almtest::MtcarsRecords(), almtest::kMpg, c.effects, ALMConst_820::kAICC, c.intercept);
        ALMSubsetSearchState state = f.StartState();
        for (int e = 0; e < f.NEffects(); ++e)
            ASSERT_TRUE(f.Utils().StepSubsetSearch(e, state)) << c.model << " effect " << e;
        std::vector<double> beta;
        ASSERT_TRUE(f.Utils().GetBeta(f.P(), state.effects, &state.swept, &state.matrix, beta).IsOK());
        const std::vector<double>& want = expected[c.model];
        ASSERT_EQ(beta.size(), want.size()) << c.model;
        for (std::size_t d = 0; d < want.size(); ++d)
            ExpectRelNear(want[d], beta[d], std::string(c.model) + " parameter " + std::to_string(d));
        // The aliased last level of a factor is excluded; with an intercept so is nothing else.
        if (std::string(c.model) == "full") {
            EXPECT_TRUE(state.exclusion.IsIn(3));
            EXPECT_TRUE(state.exclusion.IsIn(6));
            EXPECT_FALSE(state.exclusion.IsIn(0));
        }
    }
    // Refusals: no swept flags, no matrix.
    const SubsetFixture f(almtest::MtcarsRecords(), almtest::kMpg, almtest::MtcarsEffects(), ALMConst_820::kAICC);
    const ALMSubsetSearchState state = f.StartState();
    std::vector<double> beta{1.0};
    EXPECT_EQ(f.Utils().GetBeta(f.P(), state.effects, nullptr, &state.matrix, beta).GetErrorCode(), ALMStatus::kInternalError);
    EXPECT_EQ(f.Utils().GetBeta(f.P(), state.effects, &state.swept, nullptr, beta).GetErrorCode(), ALMStatus::kInternalError);
    EXPECT_EQ(beta, std::vector<double>{1.0});
}

TEST(ALMBuilderUtils, AverageSquaredErrorOnTheTrainingRecordsIsRssOverN) {
    // R's corrected total sum of squares of mpg (autolinfit_collect_stats.R).
    double sst = 0.0;
    const quotedcsv::CsvTable stats = quotedcsv::ReadCsvFile(DataFile("collect_stats_r.csv"));
    for (const quotedcsv::CsvRow& row : stats.rows)
        if (row[0].text == "full" && row[1].text == "sst") sst = quotedcsv::ParseNumber(row[2].text);
    ASSERT_GT(sst, 0.0);
    const std::map<int, SubsetRow> reference = ReadSubsets();

    const std::vector<std::vector<double>> records = almtest::MtcarsAllRecords();
    SubsetFixture f(records, almtest::kAllMpg, almtest::MtcarsCovariates(false), ALMConst_820::kASE);
    // Averaged cross-products of the design row (intercept first) and the target over the
    // records, as the test-record pass makes them.
    const int b = f.Design().Design().GetNFixedParameters();
    const double n = static_cast<double>(records.size());
    std::vector<double> xy(static_cast<std::size_t>(b + 1));
    ReVero_820::AkSymMatrix zz(b + 1, true);
    for (const std::vector<double>& r : records) {
        ASSERT_TRUE(f.Design().Design().ExpandRowXY(r.data(), xy.data(), false));
        ASSERT_EQ(xy[0], 1.0);
        for (int j = 0; j <= b; ++j)
            for (int k = 0; k <= j; ++k)
                zz.SetElem(j, k, zz.GetElem(j, k) + xy[static_cast<std::size_t>(j)] * xy[static_cast<std::size_t>(k)] / n);
    }
    ReVero_820::AkSymMatrix xx(b, true);
    std::vector<double> xty(static_cast<std::size_t>(b));
    for (int j = 0; j < b; ++j) {
        for (int k = 0; k <= j; ++k) xx.SetElem(j, k, zz.GetElem(j, k));
        xty[static_cast<std::size_t>(j)] = zz.GetElem(b, j);
    }
    f.SetTestCrossProducts(&xx, xty, zz.GetElem(b, b));

    // The empty model and every model of the enumeration: ASE = (1 - R2) SST / n. The
    // quadratic form cancels about two digits against the sum of squares.
    constexpr double kAseRelTol = 1e-9;
    ALMSubsetSearchState state = f.StartState();
    std::vector<double> coefficients;
    double value = 0.0;
    ValueStatus status = ALMConst_820::kSysmis;
    ASSERT_TRUE(f.Utils().EvaluateSubset(ALMConst_820::kASE, f.P(), state, coefficients, value, status));
    EXPECT_NEAR(value, sst / n, kAseRelTol * sst / n);
    const std::uint64_t steps = ALMSweepSeqGenerator::StepCount(f.NEffects());
    for (std::uint64_t j = 0; j < steps; ++j) {
        if (!f.Utils().StepSubsetSearch(ALMSweepSeqGenerator::TogglePosition(j), state)) continue;
        ASSERT_TRUE(f.Utils().EvaluateSubset(ALMConst_820::kASE, f.P(), state, coefficients, value, status));
        const double want = (1.0 - reference.at(Mask(state.effects)).r2) * sst / n;
        EXPECT_NEAR(value, want, kAseRelTol * want) << almtest::Text(state.effects);
        EXPECT_EQ(status, ALMConst_820::kValidValue);
    }
}

TEST(ALMBuilderUtils, PlainToggleSweepsInAndOutAndSetsTheFlags) {
    const SubsetFixture f(almtest::MtcarsRecords(), almtest::kMpg, almtest::MtcarsEffects(), ALMConst_820::kAICC);
    ALMSubsetSearchState state = f.StartState();
    ALMSubsetSearchState stepped = f.StartState();
    // cyl (three indicator parameters, the last aliased with the intercept) and wt.
    for (int e : {0, 4}) {
        EXPECT_TRUE(f.Utils().UpdateMatrixRAndFlags(e, state.effects, state.swept, state.exclusion, state.matrix));
        ASSERT_TRUE(f.Utils().StepSubsetSearch(e, stepped));
    }
    EXPECT_EQ(state.effects, stepped.effects);
    EXPECT_EQ(state.swept, stepped.swept);
    EXPECT_EQ(state.exclusion, stepped.exclusion);
    // Design parameters: intercept, cyl 3, gear 3, disp, hp, wt; the third cyl level is aliased.
    EXPECT_EQ(almtest::Text(state.exclusion), "0001111110");
    EXPECT_DOUBLE_EQ(state.matrix.GetElem(f.P(), f.P()), stepped.matrix.GetElem(f.P(), f.P()));
    // Out again: the start matrix and flags come back.
    for (int e : {4, 0})
        EXPECT_TRUE(f.Utils().UpdateMatrixRAndFlags(e, state.effects, state.swept, state.exclusion, state.matrix));
    const ALMSubsetSearchState start = f.StartState();
    EXPECT_EQ(state.effects, start.effects);
    EXPECT_EQ(state.swept, start.swept);
    EXPECT_EQ(state.exclusion, start.exclusion);
    for (int j = 0; j <= f.P(); ++j)
        for (int k = 0; k <= j; ++k) EXPECT_NEAR(state.matrix.GetElem(j, k), start.matrix.GetElem(j, k), 1e-12);
}

TEST(ALMBuilderUtils, RecordCopiesAndDumps) {
    const SubsetFixture f(almtest::MtcarsRecords(), almtest::kMpg, almtest::MtcarsEffects(), ALMConst_820::kAICC);
    ALMANOVA in;
    in.regressionSS = 1;
    in.regressionDF = 2;
    in.regressionMS = 3;
    in.fStatistic = 4;
    in.fSignificance = 5;
    in.residualSS = 6;
    in.residualDF = 7;
    in.residualMS = 8;
    in.totalSS = 9;
    in.totalDF = 10;
    ReVero_820::AkRegANOVA out;
    f.Utils().TransferALMANOVAToAkRegANOVA(out, in);
    const double got[] = {out.modelSS, out.modelDF, out.modelMS, out.F,       out.pValue,
                          out.errorSS, out.errorDF, out.errorMS, out.totalSS, out.totalDF};
    for (int k = 0; k < 10; ++k) EXPECT_EQ(got[k], k + 1.0) << "value " << k;

    std::vector<int> indices{9};
    f.Utils().GetIndicesEffSelected(almtest::Bits("0101001"), indices); // bit 6 is beyond the five effects
    EXPECT_EQ(indices, (std::vector<int>{1, 3}));

    const std::string dump = displaytest::Captured([&] {
        f.Utils().DisplayModelEffsAndBeta(almtest::Bits("01"), {1.5, -2.0});
        f.Utils().Display();
    });
    for (const char* text : {"Selected Effects :", " Intercept ", "AkBitSet display start", " The Beta",
                             "ALMBuilderUtils display begin.", "ALMBuilderUtils display end."})
        EXPECT_NE(dump.find(text), std::string::npos) << text;
}

}  // namespace alm_builder_utils_test
} // namespace AkALM_820
