#include "genlinfit/GZLDesignMatrix.h"

#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLBIStrategy.h"
#include "genlinfit/GZLFactorCounts.h"
#include "genlinfit/GZLFactory.h"
#include "genlinfit/GZLOutputStats.h"

#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkMV.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/protocol/ProgressListener.h"

#include "../src/lanes/GZLRecordLanes.h"
#include "../src/lanes/GZLLanes.h"

#include "DisplayCapture.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace gzl_design_matrix_test {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using GZLM_NAMESPACE_800::GZLDesignMatrix;
using GZLM_NAMESPACE_800::GZLDesignMatrixRow;
using GZLM_NAMESPACE_800::GZLSettings;
namespace GZLStatus = GZLM_NAMESPACE_800::GZLStatus;
using ReVero_820::AkModelEffect;

const double kMiss = AkMV::Missing();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Records [A, B, X, y]: factors A (index 0, 3 levels) and B (index 1, 2 levels), covariate X
// (index 2), dependent (index 3).
const std::vector<int> kVars = {0, 1, 2};

AkModelEffect Effect(std::vector<int> factors, int xPower) {
    AkModelEffect e(2, 1, &kVars);
    for (int f : factors)
        e.AddNewFactor(f, false);
    for (int p = 0; p < xPower; ++p)
        e.AddCovariate(2);
    return e;
}

GZLSettings Settings(AkConst::DistType dist, bool intercept, const std::vector<AkModelEffect>& effects) {
    GZLSettings s;
    EXPECT_TRUE(s.SetDependent(3));
    EXPECT_EQ(s.AddFactor(0, 3), 1);
    EXPECT_EQ(s.AddFactor(1, 2), 2);
    EXPECT_EQ(s.AddCovariate(2), 1);
    s.SetDistType(dist);
    s.SetInterceptUse(intercept);
    for (const auto& e : effects)
        EXPECT_TRUE(s.AddModelEffect(e));
    return s;
}

class CountingCancel : public AkCommon_820::AkQueryCancel {
public:
    explicit CountingCancel(int cancelAtCall) : fCancelAt(cancelAtCall) {}
    bool GetCancel() override { return ++fCalls >= fCancelAt; }
    bool CheckCancel() const override { return fCalls >= fCancelAt; }
    int fCalls = 0;
    int fCancelAt;
};

class CountingListener : public AkCommon_820::ProgressListener {
public:
    int OnProgress(AkCommon_820::ProgressReport* report) override {
        reported.push_back(report->DiscreteMeasure("records"));
        return 0;
    }
    std::vector<int> reported;
};

TEST(GZLDesignMatrixTest, FirstPassFailures) {
    const GZLSettings base = Settings(AkConst::DIST_NORMAL, true, {Effect({0}, 0)});
    {
        // Empty source: 130011 without asking the cancel object.
        GZLSettings s = base;
        CountingCancel cancel(1);
        s.SetCancelPointer(&cancel);
        GZLDesignMatrix dm(s);
        aktest::VectorRecordSource empty;
        const AkStatus st = dm.InputData(empty);
        EXPECT_TRUE(st.IsError());
        EXPECT_EQ(st.GetErrorCode(), GZLStatus::kNoValidRecords);
        EXPECT_EQ(cancel.fCalls, 0);
    }
    {
        // A first record shorter than the largest index + 1: 130011 before counting anything.
        GZLDesignMatrix dm(base);
        aktest::VectorRecordSource shortFirst({{0, 0, 1}, {0, 0, 1, 2}});
        const AkStatus st = dm.InputData(shortFirst);
        EXPECT_EQ(st.GetErrorCode(), GZLStatus::kNoValidRecords);
        EXPECT_TRUE(st.IsError());
        EXPECT_EQ(dm.GetTotalRecords(), 0);
    }
    {
        // Every record rejected: 130011 with every record offered and none valid.
        GZLDesignMatrix dm(base);
        aktest::VectorRecordSource bad({{3, 0, 1, 2}, {0, 0, kMiss, 2}, {0, 0, 1, kNaN}});
        const AkStatus st = dm.InputData(bad);
        EXPECT_EQ(st.GetErrorCode(), GZLStatus::kNoValidRecords);
        EXPECT_TRUE(st.IsError());
        EXPECT_EQ(dm.GetTotalRecords(), 3);
        EXPECT_EQ(dm.GetNumOfRecords(), 0);
    }
    {
        // An infinite covariate: 130079.
        GZLDesignMatrix dm(base);
        aktest::VectorRecordSource inf({{0, 0, 1, 2}, {1, 0, HUGE_VAL, 2}, {1, 0, 2, 2}});
        const AkStatus st = dm.InputData(inf);
        EXPECT_EQ(st.GetErrorCode(), GZLStatus::kInvalidRecordsOverflow);
        EXPECT_TRUE(st.IsError());
    }
    {
        // Cancel before the first record, and after the second.
        for (int at : {1, 3}) {
            GZLSettings s = base;
            CountingCancel cancel(at);
            s.SetCancelPointer(&cancel);
            GZLDesignMatrix dm(s);
            aktest::VectorRecordSource src({{0, 0, 1, 2}, {1, 0, 1, 2}, {2, 1, 1, 2}, {2, 1, 1, 2}});
            const AkStatus st = dm.InputData(src);
            EXPECT_EQ(st.GetErrorCode(), 1) << at;
            EXPECT_TRUE(st.IsError());
            EXPECT_EQ(dm.GetTotalRecords(), at - 1) << at;
        }
    }
}

TEST(GZLDesignMatrixTest, ProgressAndRejectedRecordsAreReported) {
    GZLSettings s = Settings(AkConst::DIST_NORMAL, true, {Effect({0}, 0)});
    CountingListener listener;
    s.SetRecProgressListener(&listener);
    ASSERT_TRUE(s.SetNSkippedReports(3));
    GZLDesignMatrix dm(s);
    // Seven records, the 2nd and 5th rejected (a NaN covariate, a code equal to the size); the
    // last one is valid, yet the pass reports the rejections.
    aktest::VectorRecordSource src(
        {{0, 0, 1, 2}, {0, 0, kNaN, 2}, {1, 0, 1, 2}, {2, 1, 1, 2}, {3, 0, 1, 2}, {2, 1, 1, 2}, {1, 1, 1, 2}});
    const AkStatus st = dm.InputData(src);
    EXPECT_TRUE(st.IsWarning());
    EXPECT_EQ(st.GetErrorCode(), GZLStatus::kInvalidRecords);
    // After the 3rd and 6th record read (valid or not), with the valid count so far.
    EXPECT_EQ(listener.reported, (std::vector<int>{2, 4}));
    EXPECT_EQ(dm.GetTotalRecords(), 7);
    EXPECT_EQ(dm.GetNumOfRecords(), 5);

    GZLDesignMatrix clean(s);
    aktest::VectorRecordSource good({{0, 0, 1, 2}, {1, 0, 1, 2}});
    EXPECT_TRUE(clean.InputData(good).IsOK());
}

// A NaN in any field the checks read rejects the record; factor codes round (2.4 is 2, 2.6 is
// 3, which equals the size and is rejected; -0.4 is 0).
TEST(GZLDesignMatrixTest, RecordChecks) {
    GZLSettings s = Settings(AkConst::DIST_POISSON, true, {Effect({0}, 1)});
    ASSERT_TRUE(s.SetFrequencyWeightVar(4));
    ASSERT_TRUE(s.SetRegrWeightVar(5));
    ASSERT_TRUE(s.SetOffset(6));
    GZLDesignMatrix dm(s);
    const struct {
        std::vector<double> r;
        bool ok;
    } cases[] = {
        {{0, 0, 1, 2, 1, 1, 0}, true},
        {{2.4, 0, 1, 2, 1, 1, 0}, true},
        {{2.6, 0, 1, 2, 1, 1, 0}, false},
        {{-0.4, 0, 1, 2, 1, 1, 0}, true},
        {{-0.6, 0, 1, 2, 1, 1, 0}, false},
        {{kNaN, 0, 1, 2, 1, 1, 0}, false},
        {{0, kNaN, 1, 2, 1, 1, 0}, false},
        {{0, 0, kNaN, 2, 1, 1, 0}, false},
        {{0, 0, 1, kNaN, 1, 1, 0}, false},
        {{0, 0, 1, -1, 1, 1, 0}, false},  // Poisson: negative response
        {{0, 0, 1, 2, kNaN, 1, 0}, false},
        {{0, 0, 1, 2, 0, 1, 0}, false},
        {{0, 0, 1, 2, 1, kNaN, 0}, false},
        {{0, 0, 1, 2, 1, -2, 0}, false},
        {{0, 0, 1, 2, 1, 1, kNaN}, false},
        {{0, 0, 1, 2, 1, 1, kMiss}, false},
        {{0, 0, 1, 2, 1, 1}, false},  // offset beyond the record
    };
    for (const auto& c : cases) {
        AkCommon_820::Record r(static_cast<int>(c.r.size()));
        for (int i = 0; i < r.Size(); ++i)
            r[i] = c.r[i];
        const AkStatus st = dm.CheckRecord(r, false);
        EXPECT_EQ(st.IsOK(), c.ok) << c.r[0] << " " << c.r[2] << " " << c.r[3];
        if (!c.ok) {
            EXPECT_TRUE(st.IsWarning());
            EXPECT_EQ(st.GetErrorCode(), GZLStatus::kInvalidRecords);
        }
    }
    // skipResponse leaves the response and weights unchecked, not the rest.
    AkCommon_820::Record noResponse(7);
    for (int i = 0; i < 7; ++i)
        noResponse[i] = std::vector<double>{1, 0, 1, kMiss, kMiss, kMiss, 0}[i];
    EXPECT_TRUE(dm.CheckRecord(noResponse, true).IsOK());
    EXPECT_FALSE(dm.CheckRecord(noResponse, false).IsOK());
}

// After the first pass has started (which lets the pass check records without the virtual
// check), each record handed to InputRecord is counted and answered as CheckRecord answers it:
// OK, or the warning 130053 for a rejected record; an infinite covariate value, the error 130079
// naming the record's number and the variable.
TEST(GZLDesignMatrixTest, RecordsInputAfterTheFirstPassAnsweredAsTheirChecks) {
    GZLSettings s = Settings(AkConst::DIST_POISSON, true, {Effect({0}, 1)});
    ASSERT_TRUE(s.SetFrequencyWeightVar(4));
    GZLDesignMatrix dm(s);
    // Records [A, B, X, y, frequency weight].
    aktest::VectorRecordSource src({{0, 0, 1, 2, 1}, {1, 1, 3, 5, 2}});
    ASSERT_TRUE(dm.InputData(src).IsOK());
    const struct {
        std::vector<double> r;
        bool ok;
    } cases[] = {
        {{0, 0, 1, 2, 1}, true},   {{0, 0, kMiss, 2, 1}, false}, {{0, 0, 1, kNaN, 1}, false},
        {{0, 0, 1, 2, 0}, false},  {{1, 1, 3, 0, 3}, true},      {{0, 0, 1, 2}, false},
        {{0, 0, 1, -1, 1}, false}, {{2, 1, 1, 2, 0.5}, true},    {{3, 0, 1, 2, 1}, false},
    };
    int total = dm.GetTotalRecords(), accepted = dm.GetNumOfRecords();
    for (const auto& c : cases) {
        AkCommon_820::Record r(static_cast<int>(c.r.size()));
        for (int i = 0; i < r.Size(); ++i)
            r[i] = c.r[i];
        const AkStatus st = dm.InputRecord(r);
        EXPECT_EQ(st.IsOK(), c.ok) << c.r[0] << " " << c.r[2] << " " << c.r[3];
        if (!c.ok) {
            EXPECT_TRUE(st.IsWarning());
            EXPECT_EQ(st.GetErrorCode(), GZLStatus::kInvalidRecords);
        }
        accepted += c.ok ? 1 : 0;
        EXPECT_EQ(dm.GetTotalRecords(), ++total);
        EXPECT_EQ(dm.GetNumOfRecords(), accepted);
    }
    AkCommon_820::Record infinite(5);
    for (int i = 0; i < 5; ++i)
        infinite[i] = std::vector<double>{0, 0, -HUGE_VAL, 2, 1}[i];
    const AkStatus st = dm.InputRecord(infinite);
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(st.GetErrorCode(), GZLStatus::kInvalidRecordsOverflow);
    EXPECT_EQ(st.GetDiscreteDatum(0), total + 1);
    EXPECT_EQ(st.GetDiscreteDatum(1), 2);
}

TEST(GZLDesignMatrixTest, NewPassNeedsASource) {
    const GZLSettings s = Settings(AkConst::DIST_NORMAL, true, {Effect({0}, 0)});
    GZLDesignMatrix dm(s);
    aktest::VectorRecordSource src({{0, 0, 1, 2}, {1, 0, 1, 2}});
    ASSERT_TRUE(dm.InputData(src).IsOK());
    EXPECT_FALSE(dm.HasData());
    EXPECT_FALSE(dm.NewPass());
    EXPECT_EQ(dm.Next(), nullptr);
    dm.SetMultiPassData(src);
    src.FailNewPassWith(3);
    EXPECT_FALSE(dm.NewPass());
    src.FailNewPassWith(0);
    EXPECT_TRUE(dm.NewPass());
    ASSERT_NE(dm.Next(), nullptr);
}

// Ordinal, J = 4, effects of sizes 2 and 3: thresholds first, starts 0 and 2 in the row,
// parameter size 8, rows of 5 values, no intercept column.
TEST(GZLDesignMatrixTest, OrdinalLayout) {
    GZLSettings s = Settings(AkConst::DIST_ORDINAL_MULTINOMIAL, true, {Effect({1}, 0), Effect({0}, 0)});
    s.SetDependentSize(4);
    GZLDesignMatrix dm(s);
    aktest::VectorRecordSource src({{0, 0, 1, 0}, {1, 1, 1, 3}, {2, 0, 1, 2}, {2, 1, 1, 1}});
    ASSERT_TRUE(dm.InputData(src).IsOK());
    EXPECT_EQ(dm.GetEffects()[0]->GetStart(), 0);
    EXPECT_EQ(dm.GetEffects()[1]->GetStart(), 2);
    EXPECT_EQ(dm.GetParamSize(), 8);
    dm.SetMultiPassData(src);
    ASSERT_TRUE(dm.NewPass());
    const GZLDesignMatrixRow* row = dm.Next();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->effectValues, (std::vector<double>{1, 0, 1, 0, 0}));
    row = dm.Next();
    EXPECT_EQ(row->effectValues, (std::vector<double>{0, 1, 0, 1, 0}));
    // Leading columns: 6 parameters are 3 thresholds and 3 columns.
    ASSERT_TRUE(dm.SetParamSize(6));
    ASSERT_TRUE(dm.NewPass());
    EXPECT_EQ(dm.Next()->effectValues, (std::vector<double>{1, 0, 1}));
}

// Nominal with intercept, J = 3, effects of sizes 2 and 1: 4 columns, 8 parameters.
TEST(GZLDesignMatrixTest, NominalLayoutAndLeadingColumns) {
    GZLSettings s = Settings(AkConst::DIST_NOMINAL_MULTINOMIAL, true, {Effect({1}, 0), Effect({}, 1)});
    s.SetDependentSize(3);
    GZLDesignMatrix dm(s);
    aktest::VectorRecordSource src({{0, 0, 1.5, 0}, {1, 1, 2.5, 2}, {2, 0, 3.5, 1}});
    ASSERT_TRUE(dm.InputData(src).IsOK());
    EXPECT_EQ(dm.GetParamSize(), 8);
    EXPECT_EQ(dm.GetParamSizeNominal(), 8);
    dm.SetMultiPassData(src);
    ASSERT_TRUE(dm.NewPass());
    EXPECT_EQ(dm.Next()->effectValues, (std::vector<double>{1, 1, 0, 1.5}));

    EXPECT_FALSE(dm.SetParamSize(5));
    EXPECT_FALSE(dm.SetParamSize(-1));
    EXPECT_EQ(dm.GetParamSize(), 8);
    ASSERT_TRUE(dm.SetParamSize(1));
    EXPECT_EQ(dm.GetParamSize(), 2);
    ASSERT_TRUE(dm.NewPass());
    EXPECT_EQ(dm.Next()->effectValues, (std::vector<double>{1}));
    ASSERT_TRUE(dm.SetParamSize(4));
    EXPECT_EQ(dm.GetParamSize(), 8);
    EXPECT_EQ(dm.Next()->effectValues, (std::vector<double>{1, 0, 1, 2.5}));
}

// Normal identity with intercept and transformed effects: a response whose standard deviation
// is 0 is not centred; the no-intercept model scales by the root mean square.
TEST(GZLDesignMatrixTest, TransformedResponseAndNoIntercept) {
    GZLSettings s = Settings(AkConst::DIST_NORMAL, true, {Effect({}, 1)});
    s.SetLinkType(AkConst::LINK_IDENTITY);
    s.SetTransformEffects(true);
    GZLDesignMatrix dm(s);
    aktest::VectorRecordSource src({{0, 0, 1, 5}, {1, 1, 3, 5}});
    ASSERT_TRUE(dm.InputData(src).IsOK());
    EXPECT_TRUE(dm.IsTransformedResponse());
    dm.SetMultiPassData(src);
    ASSERT_TRUE(dm.NewPass());
    const GZLDesignMatrixRow* row = dm.Next();
    EXPECT_EQ(row->dependent, 5.0);
    EXPECT_EQ(row->offset, 0.0);
    // x = 1, 3: mean 2, sd sqrt(2).
    EXPECT_DOUBLE_EQ(row->effectValues[1], (1 - 2) / std::sqrt(2.0));

    GZLSettings n = Settings(AkConst::DIST_NOMINAL_MULTINOMIAL, false, {Effect({}, 1)});
    n.SetDependentSize(3);
    n.SetTransformEffects(true);
    GZLDesignMatrix nominal(n);
    aktest::VectorRecordSource src2({{0, 0, 1, 0}, {1, 1, 3, 2}});
    ASSERT_TRUE(nominal.InputData(src2).IsOK());
    ASSERT_EQ(nominal.GetCenteringValues().size(), 1u);
    EXPECT_EQ(nominal.GetCenteringValues()[0], 0.0);
    EXPECT_DOUBLE_EQ(nominal.GetScalingValues()[0], std::sqrt(4.0 + 2.0));
    // Block diagonal: one copy of the diagonal scale matrix per non-reference category.
    const auto& ext = nominal.GetExtendedScaleMatrixNominal();
    ASSERT_EQ(ext.GetNRows(), 2);
    EXPECT_DOUBLE_EQ(ext.GetElem(1, 1), 1.0 / std::sqrt(6.0));
    EXPECT_EQ(ext.GetElem(0, 1), 0.0);
}

// Ordinal scaling: thresholds carry +c/s (the sign differs from the intercept form), the
// inverse -c; the intercept-form matrices carry -c/s and c.
TEST(GZLDesignMatrixTest, OrdinalScaleMatrices) {
    GZLSettings s = Settings(AkConst::DIST_ORDINAL_MULTINOMIAL, true, {Effect({}, 1)});
    s.SetDependentSize(3);
    s.SetTransformEffects(true);
    GZLDesignMatrix dm(s);
    aktest::VectorRecordSource src({{0, 0, 1, 0}, {1, 1, 3, 2}, {1, 1, 5, 1}});
    ASSERT_TRUE(dm.InputData(src).IsOK());
    const double c = 3.0, sd = 2.0;
    ASSERT_EQ(dm.GetCenteringValues(), (std::vector<double>{c}));
    ASSERT_EQ(dm.GetScalingValues(), (std::vector<double>{sd}));
    const auto& e = dm.GetExtendedScaleMatrix();
    const auto& ei = dm.GetExtendedScaleInvMatrix();
    ASSERT_EQ(e.GetNRows(), 3);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(e.GetElem(i, i), 1.0);
        EXPECT_EQ(e.GetElem(i, 2), c / sd);
        EXPECT_EQ(ei.GetElem(i, 2), -c);
    }
    EXPECT_EQ(e.GetElem(2, 2), 1 / sd);
    EXPECT_EQ(ei.GetElem(2, 2), sd);
    EXPECT_EQ(dm.GetAxScaleMatrix().GetElem(0, 1), c / sd);
    EXPECT_EQ(dm.GetScaleMatrix().GetElem(0, 1), -c / sd);
    EXPECT_EQ(dm.GetScaleInvMatrix().GetElem(0, 1), c);
    // Each extended matrix inverts the other.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += e.GetElem(i, k) * ei.GetElem(k, j);
            EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-15);
        }

    // Type III with the covariate column left out: R(1,1) = s, S2(1,0) = c.
    ReVero_820::AkBitSet entered(2);
    entered.Set(0, true);
    dm.ComputeTypeIIIScaleMatrices(entered);
    EXPECT_EQ(dm.GetTypeIIIScaleMatrix1().GetElem(0, 0), 1.0);
    EXPECT_EQ(dm.GetTypeIIIScaleMatrix1().GetElem(1, 1), sd);
    EXPECT_EQ(dm.GetTypeIIIScaleMatrix1().GetElem(0, 1), 0.0);
    EXPECT_EQ(dm.GetTypeIIIScaleMatrix2().GetElem(1, 0), c);
    entered.Set(1, true);
    dm.ComputeTypeIIIScaleMatrices(entered);
    EXPECT_EQ(dm.GetTypeIIIScaleMatrix1().GetElem(1, 1), 1 / sd);
    EXPECT_EQ(dm.GetTypeIIIScaleMatrix1().GetElem(0, 1), -c / sd);
    EXPECT_EQ(dm.GetTypeIIIScaleMatrix2().GetElem(1, 0), 0.0);
}

// The dumps open and close with their markers and carry their labelled values.
TEST(GZLDesignMatrixTest, Display) {
    const GZLSettings s = Settings(AkConst::DIST_NORMAL, true, {Effect({0}, 0)});
    GZLDesignMatrix dm(s);
    aktest::VectorRecordSource src({{0, 0, 1, 2}, {2, 0, 1, 2}});
    ASSERT_TRUE(dm.InputData(src).IsOK());
    const std::string text = displaytest::Captured([&] { dm.Display(); });
    EXPECT_EQ(text.find("\nGZLDesignMatrix display start"), 0u);
    for (const char* label : {"Data statistics", "Total number of records in data set = 2",
                              "Number of complete records = 2", "Sum of frequency weights in complete cases = 2",
                              "Parameter size = 3", "Effects: ", "GZLDesignMatrixEffect display start",
                              "GZLDictionary display start"})
        EXPECT_NE(text.find(label), std::string::npos) << label;
    EXPECT_EQ(text.find("Parameter size, nominal model"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 27), "GZLDesignMatrix display end");

    GZLDesignMatrixRow row;
    row.Initialize(2);
    const std::string rowText = displaytest::Captured([&] { row.Display(); });
    for (const char* label : {"GZLDesignMatrixRow display start", "Effect values", "Dependent = miss", "Events",
                              "Trials", "Frequency weight = 1", "Omega weight = 1", "Offset = 0",
                              "GZLDesignMatrixRow display end"})
        EXPECT_NE(rowText.find(label), std::string::npos) << label;
}

// The record check of covariates that are adjacent variables in their order (read side by side
// by their bits) against the same covariates in another order (read one by one): the same
// answer for every value a covariate can hold, in every position, and for a record too short
// for the last covariate. A record is valid only with every covariate a finite number other
// than the missing value.
TEST(GZLDesignMatrixTest, AdjacentCovariatesCheckedAsScatteredOnes) {
    const double kInf = std::numeric_limits<double>::infinity();
    const double values[] = {1.5, -0.0, 0.0, 4.9e-324, -1.7976931348623157e308 * 0.5, 1.7976931348623157e308,
                             kMiss, kNaN, -kNaN, kInf, -kInf};
    const bool valid[] = {true, true, true, true, true, true, false, false, false, false, false};
    GZLSettings adjacent, scattered;
    for (GZLSettings* s : {&adjacent, &scattered}) {
        EXPECT_TRUE(s->SetDependent(0));
        s->SetDistType(AkConst::DIST_NORMAL);
        s->SetInterceptUse(true);
    }
    for (int v : {1, 2, 3, 4})
        EXPECT_GT(adjacent.AddCovariate(v), 0);
    for (int v : {3, 1, 4, 2})
        EXPECT_GT(scattered.AddCovariate(v), 0);
    const GZLDesignMatrix a(adjacent), b(scattered);
    for (std::size_t k = 0; k < sizeof values / sizeof values[0]; ++k) {
        for (int at = 1; at <= 4; ++at) {
            AkCommon_820::Record r(5);
            for (int j = 0; j < 5; ++j)
                r[j] = 0.25 * j;
            r[at] = values[k];
            const bool expected = valid[k];
            EXPECT_EQ(a.CheckRecord(r, false).IsOK(), expected) << "value " << values[k] << " at " << at;
            EXPECT_EQ(b.CheckRecord(r, false).IsOK(), expected) << "value " << values[k] << " at " << at;
        }
    }
    AkCommon_820::Record shortRecord(4);
    for (int j = 0; j < 4; ++j)
        shortRecord[j] = 1.0;
    EXPECT_FALSE(a.CheckRecord(shortRecord, false).IsOK());
    EXPECT_FALSE(b.CheckRecord(shortRecord, false).IsOK());
}

// The record check of one to seven covariates side by side (checked several at a time, the last
// one alone when their number is odd) against the same covariates in reverse order (checked one
// by one): every value a covariate can hold in every position, and a record one value too short.
TEST(GZLDesignMatrixTest, AdjacentCovariatesOfEveryCountChecked) {
    const double kInf = std::numeric_limits<double>::infinity();
    const double values[] = {-2.25, -0.0, 4.9e-324, 1.7976931348623157e308, -1.7976931348623157e308 * 0.5,
                             kMiss, kNaN, kInf, -kInf};
    const bool valid[] = {true, true, true, true, true, false, false, false, false};
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE(std::to_string(n) + " covariates");
        GZLSettings adjacent, reversed;
        for (GZLSettings* s : {&adjacent, &reversed}) {
            EXPECT_TRUE(s->SetDependent(0));
            s->SetDistType(AkConst::DIST_NORMAL);
        }
        for (int v = 1; v <= n; ++v) {
            EXPECT_GT(adjacent.AddCovariate(v), 0);
            EXPECT_GT(reversed.AddCovariate(n + 1 - v), 0);
        }
        const GZLDesignMatrix a(adjacent), b(reversed);
        for (std::size_t k = 0; k < sizeof values / sizeof values[0]; ++k) {
            for (int at = 1; at <= n; ++at) {
                AkCommon_820::Record r(n + 2);
                for (int j = 0; j < n + 2; ++j)
                    r[j] = 0.5 * j - 1.0;
                r[at] = values[k];
                EXPECT_EQ(a.CheckRecord(r, false).IsOK(), valid[k]) << "value " << values[k] << " at " << at;
                EXPECT_EQ(b.CheckRecord(r, false).IsOK(), valid[k]) << "value " << values[k] << " at " << at;
            }
        }
        AkCommon_820::Record shortRecord(n);
        for (int j = 0; j < n; ++j)
            shortRecord[j] = 1.0;
        EXPECT_FALSE(a.CheckRecord(shortRecord, false).IsOK());
        EXPECT_FALSE(b.CheckRecord(shortRecord, false).IsOK());
    }
}

// The check of records with a single response and covariates side by side, made as comparisons
// of the response's value, against the checks it stands for (IsValidAt of the response and of
// each covariate, the distribution's test, a 0/1 dependent's category code), for a normal, a
// Poisson and a binomial response with 0/1 dependent: every value the response can hold (the
// edges of the categories, -0, the missing value, NaN, the infinities, huge and tiny values)
// with covariates valid or not, and records too short for the response or the covariates. The
// same with a frequency weight (the general check).
TEST(GZLDesignMatrixTest, PlainRecordCheckSameAsStrategiesChecks) {
    const double kInf = std::numeric_limits<double>::infinity();
    const double kMax = 1.7976931348623157e308;
    const double responses[] = {0.0, -0.0, 1.0, 0.5, 0.49999999999999994, 1.4999999999999998, 1.5, -0.5,
                                -0.49999999999999994, -1e-300, 4.9e-324, 2.0, 3.0, -1.0, 1e300, kMax,
                                -kMax, kMiss, kNaN, -kNaN, kInf, -kInf};
    const double covariateValues[] = {0.25, -0.0, kMax, kMiss, kNaN, kInf};
    for (AkConst::DistType dist : {AkConst::DIST_NORMAL, AkConst::DIST_POISSON, AkConst::DIST_BINOMIAL}) {
        for (bool weighted : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(dist)) + (weighted ? ", weighted" : ""));
            // Record layout: 0 response, 1 .. 5 covariates, 6 frequency weight.
            GZLSettings s;
            EXPECT_TRUE(s.SetDependent(0));
            s.SetDistType(dist);
            if (dist == AkConst::DIST_BINOMIAL) {
                EXPECT_TRUE(s.SetDependentRefCateg(0));
                s.SetLinkType(AkConst::LINK_LOGIT);
            }
            s.SetInterceptUse(true);
            for (int v = 1; v <= 5; ++v)
                EXPECT_GT(s.AddCovariate(v), 0);
            if (weighted) {
                EXPECT_TRUE(s.SetFrequencyWeightVar(6));
            }
            const GZLDesignMatrix dm(s);
            for (double y : responses) {
                for (std::size_t k = 0; k < sizeof covariateValues / sizeof covariateValues[0]; ++k) {
                    for (int size : {7, 6, 5, 1, 0}) {
                        AkCommon_820::Record r(size);
                        for (int j = 0; j < size; ++j)
                            r[j] = 0.5 * j - 1.0;
                        if (size > 0)
                            r[0] = y;
                        if (size > 3)
                            r[3] = covariateValues[k];
                        if (size > 6)
                            r[6] = 1.0;
                        bool expected = GZLM_NAMESPACE_800::IsValidAt(r, 0);
                        if (expected && dist != AkConst::DIST_NORMAL)
                            expected = r[0] >= 0.0;
                        if (expected && dist == AkConst::DIST_BINOMIAL)
                            expected = GZLM_NAMESPACE_800::GZLCategoryCode(r[0], 2) >= 0;
                        for (int j = 1; j <= 5; ++j)
                            expected = expected && GZLM_NAMESPACE_800::IsValidAt(r, j);
                        if (weighted)
                            expected = expected && GZLM_NAMESPACE_800::IsValidAt(r, 6) && r[6] > 0.0;
                        EXPECT_EQ(dm.CheckRecord(r, false).IsOK(), expected)
                            << "response " << y << ", covariate " << covariateValues[k] << ", size " << size;
                    }
                }
            }
        }
    }
}

// The check of values side by side, and the check that copies them, in every lane count the
// processor's registers give (1 the scalar road, 2, 4 with AVX2, 8 with AVX-512F): zero to
// nineteen values (two groups of eight and a part of a third), each of the values a covariate can
// hold in every position, against IsValidAt's answer; the value after them missing (the last
// part's loads take none past the n-th), the values copied bit for bit whatever the answer and
// nothing written after them.
TEST(GZLDesignMatrixTest, ValuesSideBySideCheckedOnEveryRoad) {
    namespace lanes = GZLM_NAMESPACE_800::GZLInline;
    const double kInf = std::numeric_limits<double>::infinity();
    const double values[] = {3.5, -0.0, 4.9e-324, -1.7976931348623157e308, kMiss, kNaN, -kNaN, kInf, -kInf};
    for (int width : {1, 2, 4, 8}) {
        if (width > 1 && width > lanes::RegisterLanes())
            continue;
        SCOPED_TRACE("lanes " + std::to_string(width));
        for (int n = 0; n <= 19; ++n) {
            for (const double value : values) {
                for (int at = 0; at < std::max(n, 1); ++at) {
                    AkCommon_820::Record r(n + 1);
                    for (int j = 0; j <= n; ++j)
                        r[j] = 0.75 * j - 2.0;
                    if (n > 0)
                        r[at] = value;
                    // The value after the n checked ones is not theirs.
                    r[n] = kMiss;
                    bool expected = true;
                    for (int j = 0; j < n; ++j)
                        expected = expected && GZLM_NAMESPACE_800::IsValidAt(r, j);
                    EXPECT_EQ(lanes::AllUsableInLanes(width, r.GetAll(), n), expected)
                        << n << " values, " << value << " at " << at;
                    std::vector<double> copy(static_cast<std::size_t>(n) + 2, 7.25);
                    EXPECT_EQ(lanes::AllUsableCopiedInLanes(width, r.GetAll(), n, copy.data()), expected)
                        << n << " values, " << value << " at " << at;
                    EXPECT_EQ(std::memcmp(copy.data(), r.GetAll(), static_cast<std::size_t>(n) * sizeof(double)), 0)
                        << n << " values, " << value << " at " << at;
                    EXPECT_EQ(copy[static_cast<std::size_t>(n)], 7.25) << n << " values";
                    EXPECT_EQ(copy[static_cast<std::size_t>(n) + 1], 7.25) << n << " values";
                }
            }
        }
    }
}

// A row reused for another record's row (of another size, its values and the rest left from an
// earlier use) comes out as the row written by hand: where the intercept and the covariate
// effects write every column it is not zeroed first, otherwise (a factor's columns) it is. Records
// [A, x1, x2, x3, y], A a factor of 3 levels; the rows before the first pass's layout are empty.
TEST(GZLDesignMatrixTest, ReusedRowsFilledAsNewOnes) {
    const std::vector<int> vars = {0, 1, 2, 3};
    const std::vector<std::vector<double>> records = {
        {0, 0.5, -1.25, 3.0, 2.0}, {1, -0.0, 4.9e-324, 1e150, 1.0}, {2, 7.0, 8.0, -9.5, 0.0}, {1, 1.0, 2.0, 3.0, 4.0}};
    struct Design {
        const char* name;
        bool intercept;
        bool factor;            // an effect of A first
        std::vector<int> order; // then one effect per covariate
    };
    const std::vector<Design> designs = {
        {"intercept, covariates in order", true, false, {1, 2, 3}},
        {"no intercept, covariates in another order", false, false, {3, 1, 2}},
        {"intercept, one covariate twice", true, false, {2, 2}},
        {"intercept, a factor and a covariate", true, true, {2}},
        {"no intercept, a factor and covariates", false, true, {3, 1}},
    };
    for (const Design& d : designs) {
        SCOPED_TRACE(d.name);
        GZLSettings s;
        EXPECT_TRUE(s.SetDependent(4));
        EXPECT_EQ(s.AddFactor(0, 3), 1);
        for (int v : {1, 2, 3})
            EXPECT_GT(s.AddCovariate(v), 0);
        s.SetDistType(AkConst::DIST_POISSON);
        s.SetInterceptUse(d.intercept);
        if (d.factor) {
            AkModelEffect e(1, 3, &vars);
            e.AddNewFactor(0, false);
            EXPECT_TRUE(s.AddModelEffect(e));
        }
        for (int v : d.order) {
            AkModelEffect e(1, 3, &vars);
            e.AddCovariate(v);
            EXPECT_TRUE(s.AddModelEffect(e));
        }
        GZLDesignMatrix dm(s);
        aktest::VectorRecordSource src(records);
        const AkStatus status = dm.InputData(src);
        ASSERT_TRUE(status.IsOK()) << status.GetErrorCode();
        GZLDesignMatrixRow reused;
        for (int size : {0, 2, 9}) {
            for (const std::vector<double>& rec : records) {
                AkCommon_820::Record r(5);
                for (int j = 0; j < 5; ++j)
                    r[j] = rec[static_cast<std::size_t>(j)];
                reused.effectValues.assign(static_cast<std::size_t>(size), kNaN);
                reused.dependent = reused.events = reused.trials = reused.offset = kNaN;
                reused.frequencyWeight = reused.omegaWeight = -3.0;
                reused.invalid = true;
                ASSERT_TRUE(dm.NewRow(r, reused, false).IsOK());
                std::vector<double> expected;
                if (d.intercept)
                    expected.push_back(1.0);
                if (d.factor) {
                    for (int level = 0; level < 3; ++level)
                        expected.push_back(rec[0] == level ? 1.0 : 0.0);
                }
                for (int v : d.order)
                    expected.push_back(rec[static_cast<std::size_t>(v)]);
                ASSERT_EQ(reused.effectValues.size(), expected.size());
                for (std::size_t k = 0; k < expected.size(); ++k)
                    EXPECT_EQ(std::memcmp(&reused.effectValues[k], &expected[k], sizeof(double)), 0)
                        << "column " << k << " of a row of " << size << ": " << reused.effectValues[k];
                EXPECT_EQ(reused.dependent, rec[4]);
                EXPECT_TRUE(AkMV::IsMissing(reused.events));
                EXPECT_TRUE(AkMV::IsMissing(reused.trials));
                EXPECT_EQ(reused.frequencyWeight, 1.0);
                EXPECT_EQ(reused.omegaWeight, 1.0);
                EXPECT_EQ(reused.offset, 0.0);
                EXPECT_FALSE(reused.invalid);
            }
        }
    }
}

// A design without factors still counts the categories of a single 0/1 dependent in both
// factor counts (with the offset sums of the first), over the records the first pass accepts:
// records [x, y, f, o], rejected for a missing covariate, a category out of range and a zero
// frequency weight.
TEST(GZLDesignMatrixTest, DependentCategoriesCountedWithoutFactors) {
    const std::vector<int> vars = {0};
    const std::vector<std::vector<double>> records = {{0.5, 1, 2, 0.25}, {1.5, 0, 1, 0.5},  {kMiss, 1, 1, 0.0},
                                                      {2.5, 2, 1, 0.0},  {3.5, 1, 0, 0.0},  {4.5, 1, 0.5, 1.0},
                                                      {5.5, 0, 3, -0.5}};
    GZLSettings s;
    EXPECT_TRUE(s.SetDependent(1));
    EXPECT_GT(s.AddCovariate(0), 0);
    EXPECT_TRUE(s.SetFrequencyWeightVar(2));
    EXPECT_TRUE(s.SetOffset(3));
    s.SetDistType(AkConst::DIST_BINOMIAL);
    s.SetLinkType(AkConst::LINK_LOGIT);
    AkModelEffect e(0, 1, &vars);
    e.AddCovariate(0);
    EXPECT_TRUE(s.AddModelEffect(e));
    GZLDesignMatrix dm(s);
    aktest::VectorRecordSource src(records);
    const AkStatus status = dm.InputData(src);
    ASSERT_FALSE(status.IsError());
    EXPECT_EQ(dm.GetNumOfRecords(), 4);
    // Accepted: y = 1 with weights 2 and 0.5 (offsets 0.25, 1), y = 0 with weights 1 and 3
    // (offsets 0.5, -0.5).
    using Counts = std::vector<std::pair<double, double>>;
    const Counts categories = {{4.0, 2.0}, {2.5, 2.0}};
    const Counts offsets = {{0.5 * 1.0 + -0.5 * 3.0, 4.0}, {0.25 * 2.0 + 1.0 * 0.5, 2.5}};
    ASSERT_NE(dm.GetFactorCounts().GetDependCountsPtr(), nullptr);
    EXPECT_EQ(*dm.GetFactorCounts().GetDependCountsPtr(), categories);
    EXPECT_EQ(*dm.GetFactorCounts().GetOffsetCountsForDepCatPtr(), offsets);
    ASSERT_NE(dm.GetEffectFactorCounts().GetDependCountsPtr(), nullptr);
    EXPECT_EQ(*dm.GetEffectFactorCounts().GetDependCountsPtr(), categories);
    const Counts noOffsets = {{0.0, 4.0}, {0.0, 2.5}};
    EXPECT_EQ(*dm.GetEffectFactorCounts().GetOffsetCountsForDepCatPtr(), noOffsets);
}

// The dependent's categories are counted once in the first pass and given to both counts: the
// factor counts (with their offset sums) and the effects' counts (offset sums of 0), with the
// factor's level counts beside them, equal to the counts worked out here record by record over
// the records the checks accept. Records [a, x, y, f, o]: a factor a (3 levels) in the model, in
// the settings only or absent, a covariate x, the 0/1 dependent y written as values that round
// to its categories (0.3, 1.2, 0.49, 1.49), a frequency weight f and an offset o, used or not;
// among them missing covariates, responses refused (2, -0.4, NaN), zero weights and levels
// out of range. On the road where every record is its own pattern (more records than the
// probing ones, a continuous x) and on the one where patterns repeat; and the counts a host reads
// from the output statistics of a fit over the same records.
TEST(GZLDesignMatrixTest, DependentCategoriesCountedOnceForBothCounts) {
    enum { kA = 0, kX, kY, kF, kO };
    enum class FactorUse { kNone, kSettingsOnly, kModel };
    using Counts = std::vector<std::pair<double, double>>;
    const int n = GZLM_NAMESPACE_800::GZLBIDep::kDistinctProbeRecords + 1500;
    const double codes[] = {0.0, 1.0, 0.3, 1.2, 0.49, 1.49};
    for (bool distinct : {true, false}) {
        for (FactorUse factor : {FactorUse::kNone, FactorUse::kSettingsOnly, FactorUse::kModel}) {
            for (bool weighted : {false, true}) {
                for (bool offset : {false, true}) {
                    SCOPED_TRACE(std::string(distinct ? "distinct patterns" : "repeated patterns") + ", factor " +
                                 std::to_string(static_cast<int>(factor)) + (weighted ? ", weighted" : "") +
                                 (offset ? ", offset" : ""));
                    std::mt19937_64 rng(11u);
                    std::normal_distribution<double> normal(0.0, 1.0);
                    std::vector<std::vector<double>> records;
                    for (int i = 0; i < n; ++i) {
                        double a = static_cast<double>(i % 3) + (i % 5 == 0 ? 0.2 : 0.0);
                        if (i % 50 == 7)
                            a = 3.0;
                        double x = distinct ? normal(rng) : 0.5 * static_cast<double>(i % 40);
                        if (i % 101 == 3)
                            x = kMiss;
                        double y = codes[(i * 7 + i / 13) % 6];
                        if (i % 97 == 5)
                            y = 2.0;
                        else if (i % 89 == 1)
                            y = -0.4;
                        else if (i % 83 == 2)
                            y = kNaN;
                        const double f = i % 79 == 4 ? 0.0 : 1.0 + 0.5 * static_cast<double>(i % 4);
                        records.push_back({a, x, y, f, 0.25 * static_cast<double>(i % 7) - 0.5});
                    }
                    GZLSettings s;
                    EXPECT_TRUE(s.SetDependent(kY));
                    EXPECT_GT(s.AddCovariate(kX), 0);
                    if (factor != FactorUse::kNone) {
                        EXPECT_GT(s.AddFactor(kA, 3), 0);
                    }
                    if (weighted) {
                        EXPECT_TRUE(s.SetFrequencyWeightVar(kF));
                    }
                    if (offset) {
                        EXPECT_TRUE(s.SetOffset(kO));
                    }
                    s.SetDistType(AkConst::DIST_BINOMIAL);
                    s.SetLinkType(AkConst::LINK_LOGIT);
                    const std::vector<int> vars = {kA, kX};
                    if (factor == FactorUse::kModel) {
                        AkModelEffect e(1, 2, &vars);
                        e.AddNewFactor(kA, false);
                        EXPECT_TRUE(s.AddModelEffect(e));
                    }
                    AkModelEffect e(0, 2, &vars);
                    e.AddCovariate(kX);
                    EXPECT_TRUE(s.AddModelEffect(e));

                    // The counts record by record, in the records' order.
                    Counts categories(2, {0.0, 0.0}), offsetSums(2, {0.0, 0.0}), noOffsetSums(2, {0.0, 0.0});
                    Counts levels(3, {0.0, 0.0});
                    int accepted = 0;
                    double cases = 0.0;
                    for (const std::vector<double>& r : records) {
                        const double w = weighted ? r[kF] : 1.0;
                        const int level = static_cast<int>(r[kA] + 0.5);
                        const bool ok = !AkMV::IsMissing(r[kX]) && r[kY] >= 0.0 && r[kY] < 1.5 && w > 0.0 &&
                                        (factor == FactorUse::kNone || level < 3);
                        if (!ok)
                            continue;
                        ++accepted;
                        cases += w;
                        const int category = static_cast<int>(r[kY] + 0.5);
                        categories[category].first += w;
                        categories[category].second += 1.0;
                        offsetSums[category].first += (offset ? r[kO] : 0.0) * w;
                        offsetSums[category].second += w;
                        noOffsetSums[category].first += 0.0 * w;
                        noOffsetSums[category].second += w;
                        if (factor != FactorUse::kNone) {
                            levels[level].first += w;
                            levels[level].second += 1.0;
                        }
                    }

                    GZLDesignMatrix dm(s);
                    aktest::VectorRecordSource src(records);
                    ASSERT_FALSE(dm.InputData(src).IsError());
                    EXPECT_EQ(dm.GetNumOfRecords(), accepted);
                    EXPECT_EQ(dm.AggregateRowsAreRecordRows(), distinct);
                    const auto& counts = dm.GetFactorCounts();
                    const auto& effectCounts = dm.GetEffectFactorCounts();
                    ASSERT_NE(counts.GetDependCountsPtr(), nullptr);
                    ASSERT_NE(effectCounts.GetDependCountsPtr(), nullptr);
                    EXPECT_EQ(*counts.GetDependCountsPtr(), categories);
                    EXPECT_EQ(*counts.GetOffsetCountsForDepCatPtr(), offsetSums);
                    EXPECT_EQ(*effectCounts.GetDependCountsPtr(), categories);
                    EXPECT_EQ(*effectCounts.GetOffsetCountsForDepCatPtr(), noOffsetSums);
                    EXPECT_EQ(counts.GetNFactors(), factor == FactorUse::kNone ? 0 : 1);
                    if (factor != FactorUse::kNone) {
                        EXPECT_EQ(*counts.GetCountsPtr(0), levels);
                    }
                    EXPECT_EQ(effectCounts.GetNFactors(), factor == FactorUse::kModel ? 1 : 0);
                    if (factor == FactorUse::kModel) {
                        EXPECT_EQ(*effectCounts.GetCountsPtr(0), levels);
                    }

                    // What a host reads after a fit over the same records, here over packed rows.
                    GZLSettings packed = s;
                    packed.SetMemCacheKB(GZLDesignMatrix::kSuggestedRowCacheKB);
                    packed.SetScaleType(GZLConst_800::SCALE_FIXED);
                    aktest::VectorRecordSource hostSource(records);
                    std::unique_ptr<GZLM_NAMESPACE_800::IGZLAlgorithm> owner(
                        GZLM_NAMESPACE_800::GZLFactory().CreateAlgorithm(packed, false));
                    ASSERT_NE(owner, nullptr);
                    auto& algorithm = static_cast<GZLM_NAMESPACE_800::GZLAlgorithm&>(*owner);
                    ASSERT_FALSE(algorithm.BuildModel(hostSource).IsError());
                    const GZLM_NAMESPACE_800::GZLOutputStats view(packed, algorithm);
                    EXPECT_EQ(view.GetNumOfRecords(), accepted);
                    EXPECT_EQ(view.GetPopulationSize(), cases);
                    ASSERT_NE(view.GetFactorCounts(), nullptr);
                    ASSERT_NE(view.GetFactorCounts()->GetDependCountsPtr(), nullptr);
                    EXPECT_EQ(*view.GetFactorCounts()->GetDependCountsPtr(), categories);
                    EXPECT_EQ(*view.GetFactorCounts()->GetOffsetCountsForDepCatPtr(), offsetSums);
                }
            }
        }
    }
}

// Counts may take the dependent counts of others only when both count the dependent of the same
// records alike: the same dependent, categories and weight, no offset of their own, factors
// among the others' with the same levels, nothing counted yet. Counts that take them after
// counting only their factors hold what counting every record themselves gives. Records
// [a, b, y, f, o]: factors a (3 levels) and b (2), the dependent y, weight f, offset o.
TEST(GZLDesignMatrixTest, DependentCountsTakenOnlyFromCountsThatCountAlike) {
    using GZLM_NAMESPACE_800::GZLFactorCounts;
    const auto none = AkConst::OFFSET_NONE;
    GZLFactorCounts source({0, 1}, {3, 2}, 3, 2, 2, 4, 0.0, AkConst::OFFSET_VARIABLE);
    const struct {
        const char* name;
        GZLFactorCounts counts;
        bool alike;
    } cases[] = {
        {"no factors", GZLFactorCounts({}, {}, 3, 2, 2, -1, 0.0, none), true},
        {"a factor of the source", GZLFactorCounts({1}, {2}, 3, 2, 2, -1, 0.0, none), true},
        {"both factors in another order", GZLFactorCounts({1, 0}, {2, 3}, 3, 2, 2, -1, 0.0, none), true},
        {"the factor with other levels", GZLFactorCounts({1}, {3}, 3, 2, 2, -1, 0.0, none), false},
        {"a factor the source lacks", GZLFactorCounts({4}, {2}, 3, 2, 2, -1, 0.0, none), false},
        {"another weight", GZLFactorCounts({}, {}, -1, 2, 2, -1, 0.0, none), false},
        {"another dependent", GZLFactorCounts({}, {}, 3, 1, 2, -1, 0.0, none), false},
        {"other categories", GZLFactorCounts({}, {}, 3, 2, 3, -1, 0.0, none), false},
        {"an offset of its own", GZLFactorCounts({}, {}, 3, 2, 2, 4, 0.0, AkConst::OFFSET_VARIABLE), false},
        {"an offset value", GZLFactorCounts({}, {}, 3, 2, 2, -1, 0.5, AkConst::OFFSET_VALUE), false},
        {"no dependent", GZLFactorCounts({0}, {3}, 3, -1, 0, -1, 0.0, none), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.counts.CanTakeDependentCountsOf(source), c.alike) << c.name;

    const std::vector<std::vector<double>> records = {
        {0, 1, 1, 2.5, 0.5}, {2, 0, 0, 1.0, -1.0}, {1, 1, 1.2, 0.5, 3.0}, {2, 1, 0.4, 4.0, 0.25}, {0, 0, 1, 3.0, -2.0}};
    GZLFactorCounts taking({1}, {2}, 3, 2, 2, -1, 0.0, none);
    GZLFactorCounts counting = taking;
    for (const std::vector<double>& values : records) {
        AkCommon_820::Record r(5);
        for (int j = 0; j < 5; ++j)
            r[j] = values[static_cast<std::size_t>(j)];
        EXPECT_TRUE(source.Update(r));
        EXPECT_TRUE(taking.UpdateFactors(r));
        EXPECT_TRUE(counting.Update(r));
    }
    // Once the source has counted, no counts may start taking from it.
    EXPECT_FALSE(cases[0].counts.CanTakeDependentCountsOf(source));
    taking.TakeDependentCountsOf(source);
    EXPECT_EQ(*taking.GetDependCountsPtr(), *counting.GetDependCountsPtr());
    EXPECT_EQ(*taking.GetOffsetCountsForDepCatPtr(), *counting.GetOffsetCountsForDepCatPtr());
    EXPECT_EQ(*taking.GetCountsPtr(0), *counting.GetCountsPtr(0));
    // By hand: y = 1 with weights 2.5, 0.5, 3; y = 0 with 1 and 4; b = 0 with 1 and 3, b = 1 with
    // 2.5, 0.5 and 4.
    using Counts = std::vector<std::pair<double, double>>;
    EXPECT_EQ(*taking.GetDependCountsPtr(), (Counts{{5.0, 2.0}, {6.0, 3.0}}));
    EXPECT_EQ(*taking.GetOffsetCountsForDepCatPtr(), (Counts{{0.0, 5.0}, {0.0, 6.0}}));
    EXPECT_EQ(*taking.GetCountsPtr(0), (Counts{{4.0, 2.0}, {7.0, 3.0}}));
}

// The design rows of covariate effects: effects of adjacent variables in order take adjacent
// columns and are copied at once; the same effects in another order are filled one by one. Both
// give the rows written out here by hand (intercept 1, then each effect's value), with and without
// an intercept, for records holding signed zeros, extremes and a denormal.
TEST(GZLDesignMatrixTest, AdjacentCovariateColumnsFilledAsScatteredOnes) {
    const std::vector<int> vars = {1, 2, 3};
    const std::vector<std::vector<double>> records = {
        {0.5, 1.25, -2.5, 3.75}, {1.0, -0.0, 0.0, 4.9e-324}, {2.0, 1e150, -1e-300, 7.0}};
    for (bool intercept : {true, false}) {
        for (const std::vector<int>& order : {std::vector<int>{1, 2, 3}, std::vector<int>{3, 1, 2}}) {
            SCOPED_TRACE(std::string(intercept ? "intercept" : "no intercept") + ", first effect x" +
                         std::to_string(order[0]));
            GZLSettings s;
            EXPECT_TRUE(s.SetDependent(0));
            s.SetDistType(AkConst::DIST_NORMAL);
            s.SetInterceptUse(intercept);
            for (int v : vars)
                EXPECT_GT(s.AddCovariate(v), 0);
            for (int v : order) {
                AkModelEffect e(0, 3, &vars);
                e.AddCovariate(v);
                EXPECT_TRUE(s.AddModelEffect(e));
            }
            GZLDesignMatrix dm(s);
            aktest::VectorRecordSource src(records);
            ASSERT_TRUE(dm.InputData(src).IsOK());
            for (const std::vector<double>& rec : records) {
                AkCommon_820::Record r(4);
                for (int j = 0; j < 4; ++j)
                    r[j] = rec[static_cast<std::size_t>(j)];
                GZLDesignMatrixRow row;
                ASSERT_TRUE(dm.NewRow(r, row, false).IsOK());
                std::vector<double> expected;
                if (intercept)
                    expected.push_back(1.0);
                for (int v : order)
                    expected.push_back(rec[static_cast<std::size_t>(v)]);
                ASSERT_EQ(row.effectValues.size(), expected.size());
                for (std::size_t k = 0; k < expected.size(); ++k)
                    EXPECT_EQ(std::memcmp(&row.effectValues[k], &expected[k], sizeof(double)), 0) << "column " << k;
                EXPECT_FALSE(row.invalid);
                EXPECT_EQ(row.dependent, rec[0]);
            }
        }
    }
}

}  // namespace gzl_design_matrix_test
