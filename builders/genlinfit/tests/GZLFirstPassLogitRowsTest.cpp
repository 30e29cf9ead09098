// A single 0/1 dependent with covariates alone: the first pass keeps the design rows of the
// records it accepts when every record turns out to be its own covariate pattern, and gives them
// back when patterns repeat (found by the first records' dictionary, or by repeated hashes at the
// end of the pass) or when the memory limit is reached. The rows it keeps are those the first
// later pass would have filled, bit for bit, and the fits over either are the same to the bit.

#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLBIStrategy.h"
#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLInference.h"
#include "genlinfit/GZLModelFittingTest.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLTypeIIILRStats.h"
#include "genlinfit/GZLTypeILRStats.h"
#include "statbase/core/AkMV.h"

#include "GZLEndToEndFits.h"
#include "GZLFitFixture.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace gzl_first_pass_logit_rows_test {

using AkCommon_820::AkMV;
using GZLM_NAMESPACE_800::GZLBIDep;
using GZLM_NAMESPACE_800::GZLDesignMatrix;
using GZLM_NAMESPACE_800::GZLDesignMatrixRow;
using GZLM_NAMESPACE_800::GZLOptimizerForGZLM;
using GZLM_NAMESPACE_800::GZLSettings;

// Record columns: three covariates, an offset, a frequency and a scale weight, the response.
enum Col { kX1 = 0, kX2, kX3, kO, kF, kWs, kY, kCols };

// The first `distinct` records have covariates and offset of their own; each record after them
// repeats those of record (i - distinct) with a response of its own. The response is 0 or 1,
// every seventh one stored as 0.2 or 1.3 (the same categories). Every thirteenth record has
// something the checks reject: a missing response, the response 2 or -0.7 (no category), a NaN
// or missing covariate, a zero frequency weight, a missing offset, a negative scale weight (the
// last three only where the settings read them).
std::vector<std::vector<double>> Records(int distinct, int repeated, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < distinct + repeated; ++i) {
        std::vector<double> r(kCols);
        if (i < distinct) {
            r[kX1] = normal(rng);
            r[kX2] = normal(rng);
            r[kX3] = normal(rng);
            r[kO] = 0.1 * static_cast<double>(i % 4);
        } else {
            const std::vector<double>& first = rows[static_cast<std::size_t>(i - distinct)];
            for (int c : {kX1, kX2, kX3, kO})
                r[c] = first[c];
        }
        r[kF] = 1.0 + static_cast<double>(i % 3);
        r[kWs] = 0.5 + 0.25 * static_cast<double>(i % 5);
        const double eta = -0.2 + 0.6 * r[kX1] - 0.4 * r[kX2] + 0.1 * r[kX3];
        const bool event = uniform(rng) < 1.0 / (1.0 + std::exp(-eta));
        r[kY] = i % 7 == 2 ? (event ? 1.3 : 0.2) : (event ? 1.0 : 0.0);
        if (i % 13 == 6) {
            switch ((i / 13) % 8) {
            case 0: r[kY] = AkMV::Missing(); break;
            case 1: r[kY] = 2.0; break;
            case 2: r[kY] = -0.7; break;
            case 3: r[kX2] = std::numeric_limits<double>::quiet_NaN(); break;
            case 4: r[kX3] = AkMV::Missing(); break;
            case 5: r[kF] = 0.0; break;
            case 6: r[kO] = AkMV::Missing(); break;
            default: r[kWs] = -1.0; break;
            }
        }
        rows.push_back(r);
    }
    return rows;
}

struct LogitCase {
    const char* name;
    int distinct;
    int repeated;
    int reference;  // the reference category: the event is the other one
    bool intercept, offset, frequency, scaleWeight;
    bool kept;      // every record its own pattern: the first pass keeps the rows
};

const std::vector<LogitCase>& Cases() {
    const int probe = GZLBIDep::kDistinctProbeRecords;
    static const std::vector<LogitCase> cases = {
        {"every pattern distinct, reference 0", 6000, 0, 0, true, false, false, false, true},
        {"every pattern distinct, reference 1, offset and both weights", 6000, 0, 1, true, true, true, true, true},
        {"every pattern distinct, no intercept, frequency weight", 6000, 0, 0, false, false, true, false, true},
        {"patterns repeated after the first records (counted again)", 5000, 1000, 0, true, true, true, false, false},
        {"patterns repeated among the first records (dictionary)", probe / 2, 4000, 1, true, false, false, true, false},
        {"fewer records than the first records' probe", 1000, 0, 0, true, false, true, false, false},
    };
    return cases;
}

GZLSettings Settings(const LogitCase& c, int memoryKB) {
    static const std::vector<int> vars = {kX1, kX2, kX3};
    GZLSettings s;
    s.SetInterceptUse(c.intercept);
    for (int v : {kX1, kX2, kX3})
        EXPECT_GT(s.AddCovariate(v), 0);
    EXPECT_TRUE(s.SetDependent(kY));
    EXPECT_TRUE(s.SetDependentRefCateg(c.reference));
    EXPECT_TRUE(!c.offset || s.SetOffset(kO));
    EXPECT_TRUE(!c.frequency || s.SetFrequencyWeightVar(kF));
    EXPECT_TRUE(!c.scaleWeight || s.SetRegrWeightVar(kWs));
    s.SetDistType(AkConst::DIST_BINOMIAL);
    s.SetLinkType(AkConst::LINK_LOGIT);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-12));
    for (int v : {kX1, kX2, kX3})
        EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 0, {}, v)));
    s.SetMemCacheKB(memoryKB);
    return s;
}

// A design matrix after its first pass over the records.
struct FirstPassDesign {
    FirstPassDesign(const GZLSettings& s, const std::vector<std::vector<double>>& rows)
        : settings(s), src(rows), dm(settings) {
        status = dm.InputData(src);
        dm.SetMultiPassData(src);
    }
    GZLSettings settings;
    aktest::VectorRecordSource src;
    GZLDesignMatrix dm;
    AkCommon_820::AkStatus status;
};

// A design matrix whose rows are left to the first later pass: its first pass is handed the same
// records followed by a null record and one more, so that it ends before its source's end and
// keeps no rows; the later passes read the records alone.
struct FillPassDesign {
    FillPassDesign(const GZLSettings& s, const std::vector<std::vector<double>>& rows)
        : settings(s), first(rows), src(rows), dm(settings) {
        first.Add(rows.back());
        first.Add(rows.back());
        first.NullRecordAt(static_cast<long>(rows.size()));
        status = dm.InputData(first);
        EXPECT_FALSE(dm.HasPackedRows());
        dm.SetMultiPassData(src);
    }
    GZLSettings settings;
    aktest::VectorRecordSource first, src;
    GZLDesignMatrix dm;
    AkCommon_820::AkStatus status;
};

// One pass over the rows, which fills the packed rows when they are planned.
void ReadAllRows(GZLDesignMatrix& dm) {
    ASSERT_TRUE(dm.NewPass());
    while (dm.Next() != nullptr) {
    }
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

// The packed rows of both, value by value and bit by bit: design values, the six values beside
// them (kept once or as a column alike), the invalid flags and the bytes they take.
void ExpectSamePackedRows(const GZLDesignMatrix& got, const GZLDesignMatrix& want) {
    ASSERT_TRUE(got.HasPackedRows());
    ASSERT_TRUE(want.HasPackedRows());
    ASSERT_EQ(got.GetPackedRowCount(), want.GetPackedRowCount());
    ASSERT_EQ(got.GetPackedWidth(), want.GetPackedWidth());
    const std::size_t rows = static_cast<std::size_t>(want.GetPackedRowCount());
    const std::size_t width = static_cast<std::size_t>(want.GetPackedWidth());
    for (std::size_t r = 0; r < rows; ++r) {
        ASSERT_EQ(std::memcmp(got.GetPackedValues() + r * width, want.GetPackedValues() + r * width,
                              width * sizeof(double)),
                  0)
            << "design values of row " << r;
        ASSERT_EQ(got.GetPackedInvalid()[r], want.GetPackedInvalid()[r]) << "row " << r;
    }
    for (int which = 0; which < GZLDesignMatrix::kPackedScalars; ++which) {
        std::size_t gotStride, wantStride;
        const double* g = got.GetPackedScalarColumn(which, gotStride);
        const double* w = want.GetPackedScalarColumn(which, wantStride);
        ASSERT_EQ(gotStride, wantStride) << "value " << which;
        for (std::size_t r = 0; r < rows; ++r)
            ASSERT_TRUE(SameBits(g[r * gotStride], w[r * wantStride])) << "value " << which << " of row " << r;
    }
    EXPECT_EQ(got.GetPackedBytes(), want.GetPackedBytes());
}

// The design values and the six values beside them, bit for bit, and the invalid flag.
testing::AssertionResult SameRow(const GZLDesignMatrixRow& g, const GZLDesignMatrixRow& w) {
    if (g.effectValues.size() != w.effectValues.size())
        return testing::AssertionFailure() << "widths " << g.effectValues.size() << " and " << w.effectValues.size();
    for (std::size_t j = 0; j < w.effectValues.size(); ++j) {
        if (!SameBits(g.effectValues[j], w.effectValues[j]))
            return testing::AssertionFailure() << "column " << j << ": " << g.effectValues[j] << " against "
                                               << w.effectValues[j];
    }
    const double gv[] = {g.dependent, g.events, g.trials, g.frequencyWeight, g.omegaWeight, g.offset};
    const double wv[] = {w.dependent, w.events, w.trials, w.frequencyWeight, w.omegaWeight, w.offset};
    for (int k = 0; k < 6; ++k) {
        if (!SameBits(gv[k], wv[k]))
            return testing::AssertionFailure() << "value " << k << ": " << gv[k] << " against " << wv[k];
    }
    if (g.invalid != w.invalid)
        return testing::AssertionFailure() << "invalid flags differ";
    return testing::AssertionSuccess();
}

// The rows and the aggregated pattern rows that the passes serve, bit for bit.
void ExpectSameServedRows(GZLDesignMatrix& got, GZLDesignMatrix& want) {
    ASSERT_TRUE(got.NewPass());
    ASSERT_TRUE(want.NewPass());
    int served = 0;
    while (const GZLDesignMatrixRow* w = want.Next()) {
        const GZLDesignMatrixRow* g = got.Next();
        ASSERT_NE(g, nullptr) << "row " << served;
        ASSERT_TRUE(SameRow(*g, *w)) << "row " << served;
        ++served;
    }
    EXPECT_EQ(got.Next(), nullptr);
    EXPECT_EQ(served, want.GetNumOfRecords());
    ASSERT_EQ(got.GetNumOfRowsForDP(), want.GetNumOfRowsForDP());
    ASSERT_TRUE(got.NewPass());
    ASSERT_TRUE(want.NewPass());
    int patterns = 0;
    while (const GZLDesignMatrixRow* w = want.NextForDP()) {
        const GZLDesignMatrixRow* g = got.NextForDP();
        ASSERT_NE(g, nullptr) << "pattern " << patterns;
        ASSERT_TRUE(SameRow(*g, *w)) << "pattern " << patterns;
        ++patterns;
    }
    EXPECT_EQ(got.NextForDP(), nullptr);
    EXPECT_EQ(patterns, want.GetNumOfRowsForDP());
}

// Everything the fit reports, in the order it is read.
struct FitResult {
    long buildStatus = 0;
    long statsStatus = 0;
    int iterations = 0;
    std::vector<double> values;
};

FitResult Fit(GZLDesignMatrix& dm) {
    FitResult out;
    GZLOptimizerForGZLM opt(dm);
    AkCommon_820::AkStatus st = opt.BuildModel();
    out.buildStatus = st.GetErrorCode();
    // A failed fit reports its status alone.
    if (st.IsError())
        return out;
    st = opt.ComputeScaleAndStats(false, 0.0);
    out.statsStatus = st.GetErrorCode();
    out.iterations = opt.GetNIterations();
    const std::vector<double> b = opt.GetParameters(false);
    out.values = b;
    for (std::size_t i = 0; i < b.size(); ++i) {
        for (std::size_t j = 0; j <= i; ++j)
            out.values.push_back(opt.GetHesInverseElem(static_cast<int>(i), static_cast<int>(j)));
    }
    for (double v : {opt.GetFullLikelihoodValue(), opt.GetKernelLikelihoodValue(), opt.GetConstLikelihoodValue(),
                     opt.GetDevianceValue(), opt.GetPearsonValue(), static_cast<double>(dm.GetNumOfRowsForDP())})
        out.values.push_back(v);
    return out;
}

void ExpectSameFit(const FitResult& got, const FitResult& want, double relative) {
    EXPECT_EQ(got.buildStatus, want.buildStatus);
    EXPECT_EQ(got.statsStatus, want.statsStatus);
    EXPECT_EQ(got.iterations, want.iterations);
    ASSERT_EQ(got.values.size(), want.values.size());
    for (std::size_t i = 0; i < want.values.size(); ++i) {
        if (relative == 0.0)
            EXPECT_TRUE(SameBits(got.values[i], want.values[i]))
                << "value " << i << ": " << got.values[i] << " against " << want.values[i];
        else
            EXPECT_NEAR(got.values[i], want.values[i], relative * std::fabs(want.values[i])) << "value " << i;
    }
}

// The first pass keeps the rows exactly when every record is its own pattern, and they are the
// rows the first later pass fills, bit for bit, and that a pass over the records serves.
TEST(GZLFirstPassLogitRowsTest, FirstPassKeepsTheRowsWhenEveryRecordIsItsOwnPattern) {
    for (const LogitCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const auto rows = Records(c.distinct, c.repeated, 20261219u);
        FirstPassDesign firstPass(Settings(c, GZLDesignMatrix::kSuggestedRowCacheKB), rows);
        FillPassDesign fillPass(Settings(c, GZLDesignMatrix::kSuggestedRowCacheKB), rows);
        FirstPassDesign records(Settings(c, 0), rows);
        ASSERT_TRUE(firstPass.status.IsWarning()) << firstPass.status.GetErrorCode();
        EXPECT_EQ(firstPass.status.GetErrorCode(), fillPass.status.GetErrorCode());
        EXPECT_LT(firstPass.dm.GetNumOfRecords(), c.distinct + c.repeated);
        EXPECT_EQ(firstPass.dm.HasPackedRows(), c.kept);
        EXPECT_EQ(firstPass.dm.AggregateRowsAreRecordRows(), c.kept);
        ReadAllRows(fillPass.dm);
        if (!c.kept)
            ReadAllRows(firstPass.dm);
        ExpectSamePackedRows(firstPass.dm, fillPass.dm);
        ExpectSameServedRows(firstPass.dm, records.dm);
        // Rows kept by the first pass need no pass over the records.
        EXPECT_EQ(firstPass.src.PassCount() == 0, c.kept);
    }
}

// The fit over the rows of the first pass is the fit over the rows of the first later pass to the
// bit, and agrees with the fit over the records (whose link objects take e^eta apart) to 1e-12.
// Where the first pass keeps the rows, a source that cannot restart gives the same fit.
TEST(GZLFirstPassLogitRowsTest, FitsAreTheSameOverTheRowsOfEitherPass) {
    for (const LogitCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const auto rows = Records(c.distinct, c.repeated, 7u);
        FirstPassDesign firstPass(Settings(c, GZLDesignMatrix::kSuggestedRowCacheKB), rows);
        FillPassDesign fillPass(Settings(c, GZLDesignMatrix::kSuggestedRowCacheKB), rows);
        FirstPassDesign records(Settings(c, 0), rows);
        const FitResult got = Fit(firstPass.dm);
        const FitResult want = Fit(fillPass.dm);
        ASSERT_EQ(want.buildStatus, 0);
        EXPECT_TRUE(fillPass.dm.HasPackedRows());
        EXPECT_TRUE(firstPass.dm.HasPackedRows());
        ExpectSameFit(got, want, 0.0);
        ExpectSameFit(got, Fit(records.dm), 1e-12);
        EXPECT_EQ(firstPass.src.PassCount() == 0, c.kept);
        if (c.kept) {
            FirstPassDesign once(Settings(c, GZLDesignMatrix::kSuggestedRowCacheKB), rows);
            once.src.FailNewPassWith(3);
            ExpectSameFit(Fit(once.dm), want, 0.0);
        }
    }
}

// A memory limit that the rows reach during the first pass, before or after the first records
// decide that every record is its own pattern: no rows are kept, none are planned, and the fit
// reads the records, as it does without a limit, to the bit.
TEST(GZLFirstPassLogitRowsTest, MemoryLimitReachedDuringTheFirstPass) {
    const LogitCase& c = Cases()[1];
    const auto rows = Records(c.distinct, c.repeated, 11u);
    FirstPassDesign unlimited(Settings(c, 0), rows);
    const FitResult want = Fit(unlimited.dm);
    ASSERT_EQ(want.buildStatus, 0);
    // A row takes 8 x (4 columns + 6 values) + 1 bytes: 81.
    const int rowsBeforeProbe = GZLBIDep::kDistinctProbeRecords / 2;
    const int rowsAfterProbe = GZLBIDep::kDistinctProbeRecords + 500;
    ASSERT_LT(rowsAfterProbe, unlimited.dm.GetNumOfRecords());
    for (int keptRows : {rowsBeforeProbe, rowsAfterProbe}) {
        const int kb = keptRows * 81 / 1024;
        SCOPED_TRACE("limit " + std::to_string(kb) + " KB");
        FirstPassDesign limited(Settings(c, kb), rows);
        ASSERT_TRUE(limited.status.IsWarning());
        EXPECT_FALSE(limited.dm.HasPackedRows());
        EXPECT_EQ(limited.dm.GetPackedBytes(), 0.0);
        EXPECT_TRUE(limited.dm.AggregateRowsAreRecordRows());
        ExpectSameFit(Fit(limited.dm), want, 0.0);
        EXPECT_FALSE(limited.dm.HasPackedRows());
        EXPECT_GT(limited.src.PassCount(), 1);
    }
}

// The whole build with likelihood-ratio tests (the omnibus test's null fit, nested Type I refits
// over the leading columns, Type III constrained refits) over the rows of the first pass agrees
// with the build over the records to 1e-12 and reads no record after the first pass; where the
// patterns repeat, the build reads the records as before.
TEST(GZLFirstPassLogitRowsTest, BuildWithLikelihoodRatioTestsOverTheRowsOfTheFirstPass) {
    for (std::size_t which : {0, 1, 3}) {
        const LogitCase& c = Cases()[which];
        SCOPED_TRACE(c.name);
        const auto rows = Records(c.distinct, c.repeated, 13u);
        const auto lrSettings = [&c](int memoryKB) {
            GZLSettings s = Settings(c, memoryKB);
            s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_LR);
            s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_I_AND_III);
            s.SetTestType(AkConst::TEST_CHI_SQUARE);
            s.SetModelFittingTest(true);
            return s;
        };
        gzle2e::Build packed(lrSettings(GZLDesignMatrix::kSuggestedRowCacheKB), rows);
        gzle2e::Build records(lrSettings(0), rows);
        ASSERT_FALSE(packed.status.IsError()) << packed.status.GetErrorCode();
        ASSERT_FALSE(records.status.IsError()) << records.status.GetErrorCode();
        EXPECT_EQ(packed.status.GetErrorCode(), records.status.GetErrorCode());
        // The build restarts its source once before the estimation; over the first pass's rows it
        // reads no record after that.
        EXPECT_EQ(packed.src.PassCount() == 1 && packed.src.Position() == 0, c.kept);
        std::vector<double> got, want;
        const auto collect = [](const gzle2e::Build& b, std::vector<double>& out) {
            const GZLM_NAMESPACE_800::GZLInference* inference = b.Algorithm().GetInference();
            ASSERT_NE(inference, nullptr);
            for (const ReVero_820::AkRegrParameterStats& p : inference->GetParamStats()) {
                out.push_back(p.estimate);
                out.push_back(p.stdError);
            }
            const GZLM_NAMESPACE_800::GZLGoodnessOfFit& g = inference->GetGoodnessOfFit();
            out.push_back(g.GetLogLikelihood());
            out.push_back(g.GetDevianceValue());
            out.push_back(g.GetPearsonValue());
            out.push_back(g.GetDF());
            const GZLM_NAMESPACE_800::GZLModelFittingTest* omnibus = b.Algorithm().GetModelFittingTest();
            ASSERT_NE(omnibus, nullptr);
            out.push_back(omnibus->GetOmnibusValue());
            ASSERT_NE(b.Algorithm().GetTypeILRStats(), nullptr);
            ASSERT_NE(b.Algorithm().GetTypeIIILRStats(), nullptr);
            for (const auto* table : {&b.Algorithm().GetTypeILRStats()->GetTypeILRStats(),
                                      &b.Algorithm().GetTypeIIILRStats()->GetTypeIIILRStats()}) {
                for (const std::vector<double>& row : *table)
                    out.insert(out.end(), row.begin(), row.end());
            }
        };
        collect(packed, got);
        collect(records, want);
        ASSERT_EQ(got.size(), want.size());
        ASSERT_GT(want.size(), 20u);
        for (std::size_t i = 0; i < want.size(); ++i) {
            if (AkMV::IsMissing(want[i]) || std::isnan(want[i]))
                EXPECT_TRUE(AkMV::IsMissing(got[i]) || std::isnan(got[i])) << "value " << i;
            else
                EXPECT_NEAR(got[i], want[i], 1e-12 * std::max(std::fabs(want[i]), 1e-300)) << "value " << i;
        }
    }
}

} // namespace gzl_first_pass_logit_rows_test
