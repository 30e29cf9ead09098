#include "genlinfit/GEEDesignMatrix.h"

#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkMV.h"

#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <vector>

namespace gee_design_matrix_test {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using GZLM_NAMESPACE_800::GEEDesignMatrix;
using GZLM_NAMESPACE_800::GEEDesignMatrixRowGroup;
using GZLM_NAMESPACE_800::GZLSettings;
namespace GZLStatus = GZLM_NAMESPACE_800::GZLStatus;
using ReVero_820::AkModelEffect;

// Records [subject, time, x, y, frequency weight]: subject (10 categories), time (3
// categories), covariate x, normal response y.
const std::vector<int> kVars = {2};

GZLSettings Gee(bool withTime, bool sortedCounter, bool weight = false) {
    GZLSettings s;
    EXPECT_TRUE(s.SetDependent(3));
    EXPECT_EQ(s.AddCovariate(2), 1);
    AkModelEffect x(0, 1, &kVars);
    x.AddCovariate(2);
    EXPECT_TRUE(s.AddModelEffect(x));
    s.SetInterceptUse(true);
    s.SetDistType(AkConst::DIST_NORMAL);
    EXPECT_TRUE(s.AddGEESubjectVar(0, 10));
    if (withTime) {
        EXPECT_TRUE(s.AddGEEWSVar(1, 3));
    }
    if (weight) {
        EXPECT_TRUE(s.SetFrequencyWeightVar(4));
    }
    s.SetGEESortBySubjectWS(sortedCounter);
    return s;
}

// (subject, time) rows with x = the row number and y = 1, weight 1.
aktest::VectorRecordSource Source(const std::vector<std::pair<double, double>>& st) {
    aktest::VectorRecordSource src;
    for (std::size_t i = 0; i < st.size(); ++i)
        src.Add({st[i].first, st[i].second, static_cast<double>(i), 1.0, 1.0});
    return src;
}

// The groups of one pass: per group the (within-subject index, x) of its rows.
std::vector<std::vector<std::pair<int, double>>> Groups(GEEDesignMatrix& dm) {
    std::vector<std::vector<std::pair<int, double>>> out;
    EXPECT_TRUE(dm.NewPass());
    while (GEEDesignMatrixRowGroup* g = dm.NextGroup()) {
        out.emplace_back();
        for (const auto& [index, row] : g->rows)
            out.back().emplace_back(index, row.effectValues[1]);
    }
    return out;
}

TEST(GEEDesignMatrixTest, GroupsWithoutWithinSubjectVariables) {
    for (bool sorted : {false, true}) {
        const GZLSettings s = Gee(false, sorted);
        GEEDesignMatrix dm(s);
        aktest::VectorRecordSource src = Source({{1, 0}, {1, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 0}});
        ASSERT_TRUE(dm.InputData(src).IsOK()) << sorted;
        EXPECT_EQ(dm.GetNumberOfSubjects(), 3);
        EXPECT_EQ(dm.GetMinMeasurePerSubject(), 1);
        EXPECT_EQ(dm.GetMaxMeasurePerSubject(), 3);
        EXPECT_EQ(dm.GetMaxGroupSize(), 3);
        dm.SetMultiPassData(src);
        using G = std::vector<std::pair<int, double>>;
        EXPECT_EQ(Groups(dm), (std::vector<G>{{{-1, 0}, {-1, 1}, {-1, 2}}, {{-1, 3}}, {{-1, 4}, {-1, 5}}}));
        // A second pass gives the same groups: the read-ahead row is dropped by NewPass.
        EXPECT_EQ(Groups(dm).size(), 3u);
    }
}

// Time 0, 1, 2 for subject 1 and 2, 0 for subject 2: the table numbers 0, 1, 2 in key order.
TEST(GEEDesignMatrixTest, WithinSubjectIndices) {
    const GZLSettings s = Gee(true, false);
    GEEDesignMatrix dm(s);
    aktest::VectorRecordSource src = Source({{1, 2}, {1, 0}, {1, 1}, {2, 2}, {2, 0}});
    ASSERT_TRUE(dm.InputData(src).IsOK());
    EXPECT_EQ(dm.GetWSInfo(), (std::vector<std::vector<int>>{{0}, {1}, {2}}));
    EXPECT_EQ(dm.GetMaxGroupSize(), 3);
    EXPECT_EQ(dm.GetNumberOfSubjects(), 2);
    dm.SetMultiPassData(src);
    using G = std::vector<std::pair<int, double>>;
    EXPECT_EQ(Groups(dm), (std::vector<G>{{{2, 0}, {0, 1}, {1, 2}}, {{2, 3}, {0, 4}}}));
}

// Subjects given as runs 1, 1, 2, 2, 1: subject 1 would become two clusters; the first pass
// ends with 130054 and integer detail 1, whichever counter is used. The counters themselves
// see three runs or two subjects.
TEST(GEEDesignMatrixTest, SplitSubjectIsRefused) {
    for (bool sorted : {false, true}) {
        const GZLSettings s = Gee(false, sorted);
        GEEDesignMatrix dm(s);
        aktest::VectorRecordSource src = Source({{1, 0}, {1, 0}, {2, 0}, {2, 0}, {1, 0}});
        const AkStatus st = dm.InputData(src);
        EXPECT_TRUE(st.IsError());
        EXPECT_EQ(st.GetErrorCode(), GZLStatus::kCasesWithSameSubjWS);
        EXPECT_EQ(st.GetDiscreteDatum(0), 1);
        EXPECT_EQ(dm.GetNumberOfSubjects(), sorted ? 2 : 3);
    }
    // Adjacent runs are fine.
    const GZLSettings s = Gee(false, false);
    GEEDesignMatrix dm(s);
    aktest::VectorRecordSource src = Source({{1, 0}, {1, 0}, {2, 0}, {2, 0}, {3, 0}});
    EXPECT_TRUE(dm.InputData(src).IsOK());
}

TEST(GEEDesignMatrixTest, RepeatsAndWeights) {
    const struct {
        std::vector<std::vector<double>> rows;
        long code;
        long detail;
    } cases[] = {
        // Subject 1 with time 1 twice.
        {{{1, 1, 0, 1, 1}, {1, 1, 1, 1, 1}}, GZLStatus::kCasesWithSameSubjWS, 0},
        // Weights 2 and 3 in one subject.
        {{{1, 0, 0, 1, 2}, {1, 1, 1, 1, 3}}, GZLStatus::kCasesWithDiffFW, 0},
        // Both: the repeat wins.
        {{{1, 1, 0, 1, 2}, {1, 1, 1, 1, 3}}, GZLStatus::kCasesWithSameSubjWS, 0},
        // A rejected record's warning is replaced too.
        {{{1, 0, 0, 1, 2}, {1, 2, 1, 1, 3}, {1, 0, AkMV::Missing(), 1, 2}}, GZLStatus::kCasesWithDiffFW, 0},
    };
    for (bool sorted : {false, true}) {
        for (const auto& c : cases) {
            const GZLSettings s = Gee(true, sorted, true);
            GEEDesignMatrix dm(s);
            aktest::VectorRecordSource src(c.rows);
            const AkStatus st = dm.InputData(src);
            EXPECT_TRUE(st.IsError());
            EXPECT_EQ(st.GetErrorCode(), c.code);
            EXPECT_EQ(st.GetDiscreteDatum(0), c.detail);
        }
    }
}

// A record with a missing or out-of-range subject value is skipped and counted nowhere.
TEST(GEEDesignMatrixTest, InvalidSubjectValues) {
    const GZLSettings s = Gee(true, false);
    GEEDesignMatrix dm(s);
    aktest::VectorRecordSource src({{1, 0, 0, 1, 1},
                                    {AkMV::Missing(), 1, 1, 1, 1},
                                    {1, 3, 1, 1, 1},
                                    {10, 0, 1, 1, 1},
                                    {1, 1, 2, 1, 1}});
    const AkStatus st = dm.InputData(src);
    EXPECT_TRUE(st.IsWarning());
    EXPECT_EQ(st.GetErrorCode(), GZLStatus::kInvalidRecords);
    EXPECT_EQ(dm.GetNumOfRecords(), 2);
    EXPECT_EQ(dm.GetNumberOfSubjects(), 1);
    EXPECT_EQ(dm.GetWSInfo(), (std::vector<std::vector<int>>{{0}, {1}}));
    const auto* counts = dm.GetSubjectCounts().GetCountsPtr(0);
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ((*counts)[1].second, 2.0);
    EXPECT_EQ((*counts)[0].second, 0.0);
}

}  // namespace gee_design_matrix_test
