#ifndef GENLINFIT_TESTS_GZLFITFIXTURE_H
#define GENLINFIT_TESTS_GZLFITFIXTURE_H

// The small model fits shared by the estimation tests: the columns of the R fixture
// mlfit_fixture_r.csv, settings for a factor a (3 levels) and a covariate x
// with one of the fixture's responses, a design matrix over rows held in memory, R's estimates
// read from a golden table, and a cancel object that answers yes from its n-th call.

#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"
#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/protocol/AkQueryCancel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace gzlfit {

using GZLM_NAMESPACE_800::GZLDesignMatrix;
using GZLM_NAMESPACE_800::GZLSettings;

// Fixture columns: a x o f count events trials b g ig nb ord nom.
enum Col { kA = 0, kX, kO, kF, kCount, kEvents, kTrials, kB, kG, kIG, kNB, kOrd, kNom };
inline const std::vector<int> kVars = {kA, kX};

struct Model {
    AkConst::DistType dist;
    AkConst::LinkType link;
    int dependent;   // a column, or -1 for events/trials
    bool offset;
    bool weights;
    double linkParam = AkCommon_820::AkMV::Missing();   // missing: the settings' own
};

// Effects a and x, intercept, fixed scale; a 0/1 binomial dependent has 1 as its event.
inline GZLSettings ModelSettings(const Model& m) {
    GZLSettings s;
    if (m.dependent >= 0) {
        EXPECT_TRUE(s.SetDependent(m.dependent));
    } else {
        EXPECT_TRUE(s.SetEventsTrials(kEvents, kTrials));
    }
    if (m.dist == AkConst::DIST_BINOMIAL && m.dependent >= 0) {
        EXPECT_TRUE(s.SetDependentRefCateg(0));
    }
    EXPECT_EQ(s.AddFactor(kA, 3), 1);
    EXPECT_EQ(s.AddCovariate(kX), 1);
    if (m.offset) {
        EXPECT_TRUE(s.SetOffset(kO));
    }
    if (m.weights) {
        EXPECT_TRUE(s.SetFrequencyWeightVar(kF));
    }
    s.SetDistType(m.dist);
    s.SetLinkType(m.link);
    if (!AkCommon_820::AkMV::IsMissing(m.linkParam))
        s.SetLinkParam(m.linkParam);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    s.SetInterceptUse(true);
    ReVero_820::AkModelEffect fa(1, 1, &kVars);
    fa.AddNewFactor(kA, false);
    ReVero_820::AkModelEffect cx(1, 1, &kVars);
    cx.AddCovariate(kX);
    EXPECT_TRUE(s.AddModelEffect(fa));
    EXPECT_TRUE(s.AddModelEffect(cx));
    return s;
}

// An effect over a variable list of nFactors factor slots followed by covariate slots: the given
// factors (each at nesting level 0) and, when not negative, one covariate.
inline ReVero_820::AkModelEffect MakeEffect(const std::vector<int>& vars, int nFactors,
                                           std::initializer_list<int> factors, int covariate = -1) {
    ReVero_820::AkModelEffect e(nFactors, static_cast<int>(vars.size()) - nFactors, &vars);
    for (int f : factors)
        e.AddNewFactor(f, false);
    if (covariate >= 0)
        e.AddCovariate(covariate);
    return e;
}

// A design matrix over the settings and rows, after its first pass.
struct Fitted {
    Fitted(const GZLSettings& s, std::vector<std::vector<double>> rows)
        : settings(s), src(std::move(rows)), dm(settings) {
        const AkCommon_820::AkStatus st = dm.InputData(src);
        EXPECT_TRUE(st.IsOK()) << st.GetErrorCode();
        dm.SetMultiPassData(src);
    }
    GZLSettings settings;
    aktest::VectorRecordSource src;
    GZLDesignMatrix dm;
};

// The settings with the packed design rows on (the suggested memory limit) or off (0 KB).
inline GZLSettings WithPackedRows(GZLSettings s, bool packed) {
    s.SetMemCacheKB(packed ? GZLDesignMatrix::kSuggestedRowCacheKB : 0);
    return s;
}

// A design matrix after its first pass and one pass over its rows, which fills the packed rows
// when they are on.
struct PackedFitted : Fitted {
    PackedFitted(const GZLSettings& s, std::vector<std::vector<double>> rows, bool packed)
        : Fitted(WithPackedRows(s, packed), std::move(rows)) {
        EXPECT_TRUE(dm.NewPass());
        while (dm.Next() != nullptr) {
        }
        EXPECT_EQ(dm.HasPackedRows(), packed);
    }
};

// The five coefficients b0 .. b4 of a reference row.
inline std::vector<double> RCoefs(const GZLGoldenTable& t, int fit) {
    std::vector<double> b;
    for (int i = 0; i < 5; ++i)
        b.push_back(t.Get(static_cast<std::size_t>(fit), "b" + std::to_string(i)));
    return b;
}

// Every parameter but the aliased last level of a.
inline ReVero_820::AkBitSet KeptSet() {
    ReVero_820::AkBitSet kept(5);
    kept.SetRange(0, 4, true);
    kept.Set(3, false);
    return kept;
}

// Answers yes from its call-th GetCancel on.
class CancelAt : public AkCommon_820::AkQueryCancel {
public:
    explicit CancelAt(int call) : fAt(call) {}
    bool GetCancel() override { return ++fCalls >= fAt; }
    bool CheckCancel() const override { return fCalls >= fAt; }
    int fCalls = 0;
    int fAt;
};

// |got - want| within tol, relative to |want| once it exceeds 1; got must not be missing.
inline void ExpectRel(double got, double want, double tol) {
    ASSERT_FALSE(AkCommon_820::AkMV::IsMissing(got));
    EXPECT_NEAR(got, want, tol * std::max(1.0, std::fabs(want)));
}

} // namespace gzlfit

#endif
