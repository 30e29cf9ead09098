#include "genlinfit/GZLDefaultModelEffectTest.h"

#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkDisplay.h"

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkModelTestStats;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymMatrix;

namespace {

// Rank tolerance of an effect's L: only rows that are exactly dependent fall away.
constexpr double kEffectRankTolerance = 1e-16;
// Tolerance of the projections and eliminations of the Type III functions.
constexpr double kTypeIIITolerance = 1e-12;

} // namespace

GZLDefaultModelEffectTest::GZLDefaultModelEffectTest() : fpDataImpl(nullptr) {}

GZLDefaultModelEffectTest::~GZLDefaultModelEffectTest() = default;

// Keeps a plain pointer that this class does not delete, so the data object must outlive its use
// here. The statistics object is replaced as well, so a pointer obtained earlier from GetTestStats
// dangles after this call.
void GZLDefaultModelEffectTest::SetDataImp(GZLDataImpl* data) {
    fpDataImpl = data;
    fpTestStats = std::make_unique<AkModelTestStats>();
}

// Null until SetDataImp has been called; ownership stays here.
const AkModelTestStats* GZLDefaultModelEffectTest::GetTestStats() const { return fpTestStats.get(); }

// True when the effect lies within the container. An effect does not count as containing itself,
// so callers that want to leave it out of a loop test for it separately. Both indices must be
// valid, as nothing checks them here.
bool GZLDefaultModelEffectTest::Contains(int container, int effect) const {
    if (container == effect)
        return false;
    const auto& effects = fpDataImpl->fModelEffects;
    return effects[static_cast<std::size_t>(effect)].IsContainedIn(effects[static_cast<std::size_t>(container)]);
}

// Sweeps the effect's parameters into m one by one and returns how many were accepted, which is
// the rank the effect adds to what was swept before it. For example, a three-level factor entered
// after an intercept gives 2, its last level being redundant. Returns -1 when the optimizer knows
// no parameters for the effect, which callers must keep apart from 0.
int GZLDefaultModelEffectTest::EnterEffect(int effect, AkSymMatrix& m, AkBitSet& swept) const {
    int first = 0;
    int count = 0;
    if (!fpDataImpl->fOptimizer.GetParamsForEffect(effect, first, count))
        return -1;
    int done = 0;
    for (int j = first; j < first + count; ++j)
        if (m.Sweep(j, fpDataImpl->fSweepTolerance, fpDataImpl->fSSCPDiagonal, swept, true))
            ++done;
    return done;
}

AkStatus GZLDefaultModelEffectTest::TestModelEffect() {
    // The null checks come first because the Hessian check dereferences the data pointer.
    AkStatus running;
    if (fpDataImpl == nullptr || !fpTestStats || !fpDataImpl->fpLMatrix || !fpDataImpl->fpModelTests)
        running = GZLStatus::Error(GZLStatus::kInternalError);
    else if (!fpDataImpl->fpHMatrix || fpDataImpl->fpHMatrix->GetNCols() < 1)
        running = GZLStatus::Error(GZLStatus::kGEFMatrixEmpty);
    if (running.IsError()) {
        fStatus = running;
        return running;
    }
    GZLDataImpl& data = *fpDataImpl;
    AkRectMatrix& l = *data.fpLMatrix;
    const int c = data.fNEffParams;
    const int nEffects = data.GetNEffects();
    std::vector<int> rowIndices;
    std::vector<int> kept;
    AkRectMatrix wide;
    AkRectMatrix reduced;
    for (int k = 0; k < nEffects && !running.IsError(); ++k) {
        // The reset brings L back to zero rows and c columns, since the ordinal step of the
        // previous round may have left it with another shape. The contrast methods rely on it too:
        // where they return early, the empty L stands as their result.
        l.SetNRowsCols(0, c, true);
        rowIndices.clear();
        // L is filled through the data object, not through an argument. A failure is recorded as a
        // warning, and the effect still goes on to the test below.
        if (!ComputeEffectContrast(k, rowIndices))
            running = GZLStatus::Warning(GZLStatus::kInternalError);
        // Ordinal: the intercept column lands on the last threshold.
        if (data.fbOrdinal && l.GetNRows() > 0 && l.ShiftColumns(data.fNCategories - 2, wide))
            l = wide;
        // An L without rows, or a failed rank extraction, leaves a matrix of zero rows, which is
        // still handed to the model test.
        reduced.SetNRowsCols(0, l.GetNCols(), true);
        kept.clear();
        if (l.GetNRows() > 0 && l.ExtractFullRank(kEffectRankTolerance, reduced, kept, true) < 0)
            reduced.SetNRowsCols(0, l.GetNCols(), true);
        // Nominal: one block per non-reference logit.
        if (data.fbNominal && reduced.GetNRows() > 0 && reduced.CreateBlockDiagonal(data.fNCategories - 1, wide))
            reduced = wide;
        // Only a result that is not OK replaces the running status, so a later success does not
        // wipe out an earlier warning.
        const AkStatus tested = data.fpModelTests->ComputeModelTest(reduced, running, *fpTestStats);
        if (!tested.IsOK())
            running = tested;
        // Added for every effect that reaches the test, even when the list is empty, so the
        // entries follow the effects in order. The numbers are those collected while L was built;
        // the rank reduction and the block expansion do not change them.
        fpTestStats->AddRowIndices(rowIndices);
    }
    fStatus = running;
    return running;
}

// Usable before SetDataImp, when just the start and end lines are printed; matrices that are not
// set are reported as 0.
void GZLDefaultModelEffectTest::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLDefaultModelEffectTest display start");
    if (fpDataImpl != nullptr) {
        const GZLDataImpl& data = *fpDataImpl;
        DisplayText(1L, "Model effects from the settings");
        for (std::size_t i = 0; i < data.fModelEffects.size(); ++i) {
            DisplayI("Effect index", static_cast<int>(i));
            data.fModelEffects[i].Display();
        }
        DisplayB("Intercept used", data.fbIntercept);
        DisplayText(1L, "The Hessian matrix");
        if (data.fpHMatrix)
            data.fpHMatrix->Display();
        else
            DisplayText(1L, "fpDataImpl->fpHMatrix is 0");
        DisplayText(1L, "The contrast L matrix");
        if (data.fpLMatrix)
            data.fpLMatrix->Display();
        else
            DisplayText(1L, "fpDataImpl->fpLMatrix is 0");
        DisplayText(1L, "The original SSCP matrix X'*W*X");
        if (data.fpSSCPMatrix)
            data.fpSSCPMatrix->Display();
        else
            DisplayText(1L, "fpDataImpl->fpSSCPMatrix is 0");
        DisplayDV("Diagonal of the original SSCP matrix", data.fSSCPDiagonal, false);
    }
    if (fpTestStats) {
        DisplayText(1L, "Model test statistics");
        fpTestStats->Display();
    }
    DisplayText(1L, "GZLDefaultModelEffectTest display end");
}

// ---- Type I ----

bool GZLModelEffectTestTypeI::ComputeEffectContrast(int effect, std::vector<int>& rowIndices) const {
    return ComputeFunctionsTypeI(effect, rowIndices);
}

// Must be called for the effects in ascending order, once each: the sweep changes the data
// object's SSCP matrix, and fTypeISweptSet collects the pivots of all effects entered so far. Each
// effect is thereby adjusted for the ones before it and not for those after it.
bool GZLModelEffectTestTypeI::ComputeFunctionsTypeI(int effect, std::vector<int>& rowIndices) const {
    GZLDataImpl& data = *fpDataImpl;
    if (effect < 0 || effect >= data.GetNEffects())
        return false;
    const int c = data.fNEffParams;
    // Holds this effect's pivots alone, while fTypeISweptSet also holds those of earlier effects.
    AkBitSet now(c);
    const int r = EnterEffect(effect, *data.fpSSCPMatrix, now);
    if (r < 0)
        return false;
    // The effect adds nothing to the earlier ones. That is no failure: L stays empty and no
    // warning is raised.
    if (r == 0)
        return true;
    int first = 0;
    int count = 0;
    data.fOptimizer.GetParamsForEffect(effect, first, count);
    std::vector<int> swept;
    for (int j = first; j < first + count; ++j) {
        if (now.IsIn(j)) {
            swept.push_back(j);
            data.fTypeISweptSet.Set(j, true);
        }
    }

    // The functions of the effect have zero coefficients on every parameter swept so far but
    // the effect's own.
    AkSymMatrix m(*data.fpSSCPMatrix);
    // Done on the copy, because the shared matrix must keep its swept values for the next effect.
    m.ZeroOutAllSmall(GZLDataImpl::kSmallRatio);
    AkRectMatrix hk(c, r, true);
    AkBitSet marked(data.fTypeISweptSet.Size());
    int col = 0;
    m.ExtractH(first, first + count - 1, data.fTypeISweptSet, hk, col, marked, c);
    hk.CheckForOnes(GZLDataImpl::kOnesTolerance);

    AkRectMatrix& l = *data.fpLMatrix;
    // One row per parameter of the effect, although only r of them are filled. The rest stay zero
    // and fall away in the rank extraction of TestModelEffect.
    l.SetNRowsCols(count, c, true);
    for (int j = 0; j < r && j < col; ++j) {
        l.CopyColToRow(hk, j, j);
        // Parameter indices are reported from 1, so parameter 4 is stored as 5.
        rowIndices.push_back(swept[static_cast<std::size_t>(j)] + 1);
    }

    const GZLDesignMatrix& dm = data.fOptimizer.GetDesignMatrix();
    if (dm.IsTransformedScale()) {
        if (data.fbOrdinal && effect == 0) {
            // The thresholds have no original-scale functions of their own.
            l.Clear();
        } else if (l.GetNRows() > 0) {
            const AkRectMatrix& a = dm.GetScaleMatrix();
            AkRectMatrix product;
            if (!l.ComputeMatrixProduct(dm.GetScaleInvMatrix(), product))
                return false;
            for (int i = 0; i < product.GetNRows(); ++i) {
                const int p = first + i;
                const double w = now.IsIn(p) && p < a.GetNRows() && p < a.GetNCols() ? a.GetElem(p, p) : 1.0;
                for (int j = 0; j < product.GetNCols(); ++j)
                    product.SetElem(i, j, w * product.GetElem(i, j));
            }
            l = product;
        }
    }
    return true;
}

void GZLModelEffectTestTypeI::Display() const {
    AkDisplay_820::DisplayText(1L, "GZLModelEffectTestTypeI display start");
    GZLDefaultModelEffectTest::Display();
    AkDisplay_820::DisplayText(1L, "GZLModelEffectTestTypeI display end");
}

// ---- Type III ----

bool GZLModelEffectTestTypeIII::ComputeEffectContrast(int effect, std::vector<int>& rowIndices) const {
    if (effect < 0 || effect >= fpDataImpl->GetNEffects())
        return false;
    AkBitSet swept(fpDataImpl->fNEffParams);
    AkRectMatrix h1;
    AkRectMatrix h2;
    // A failure in the base functions is treated like an effect without estimable functions: L
    // stays empty and the answer is true, so TestModelEffect records no warning for it.
    if (!ComputeBaseFunctions(effect, swept, h1, h2) || h1.GetNCols() < 1)
        return true;
    return ExtractEffectContrast(effect, swept, h1, h2, rowIndices);
}

// Sweeps in three groups: effects that do not contain this one, then the effect itself, then those
// containing it. With A, B and A*B, testing A enters B, A and A*B in that order. The effect's rank
// is thus adjusted for B but not for A*B. On success h1 holds the effect's functions, one column
// per rank, and h2 those of the containing effects.
bool GZLModelEffectTestTypeIII::ComputeBaseFunctions(int effect, AkBitSet& swept, AkRectMatrix& h1,
                                                     AkRectMatrix& h2) const {
    GZLDataImpl& data = *fpDataImpl;
    const int c = data.fNEffParams;
    const int nEffects = data.GetNEffects();
    h1.SetNRowsCols(c, 0, true);
    h2.SetNRowsCols(c, 0, true);
    AkSymMatrix m(*data.fpSSCPMatrix);
    for (int i = 0; i < nEffects; ++i) {
        if (i == effect || Contains(i, effect))
            continue;
        if (EnterEffect(i, m, swept) < 0)
            return false;
    }
    const int rk = EnterEffect(effect, m, swept);
    if (rk < 0)
        return false;
    if (rk == 0)
        return true;
    // Sums the ranks of the containing effects, which gives h2 its number of columns.
    int s = 0;
    for (int i = 0; i < nEffects; ++i) {
        if (!Contains(i, effect))
            continue;
        const int r = EnterEffect(i, m, swept);
        if (r < 0)
            return false;
        s += r;
    }

    const GZLDesignMatrix& dm = data.fOptimizer.GetDesignMatrix();
    if (dm.IsTransformedScale()) {
        // The design keeps the Type III scale matrices as its own scratch, filled on request; the
        // fit behind the const optimizer is finished and nothing else reads them.
        GZLDesignMatrix& scratch = const_cast<GZLDesignMatrix&>(dm);
        // Needs the complete swept set, so it must follow all three groups of sweeps.
        scratch.ComputeTypeIIIScaleMatrices(swept);
        AkSymMatrix scaled;
        if (!m.ComputeRSRTrans(dm.GetTypeIIIScaleMatrix1(), scaled) ||
            !scaled.ComputeAXpY(1.0, dm.GetTypeIIIScaleMatrix2()))
            return false;
        m = scaled;
    }

    m.ZeroOutAllSmall(GZLDataImpl::kSmallRatio);
    int first = 0;
    int count = 0;
    data.fOptimizer.GetParamsForEffect(effect, first, count);
    h1.SetNRowsCols(c, rk, true);
    AkBitSet marked(swept.Size());
    int col = 0;
    m.ExtractH(first, first + count - 1, swept, h1, col, marked, c);
    h1.CheckForOnes(GZLDataImpl::kOnesTolerance);
    // Each swept parameter of the effect must have given one column, because ExtractEffectContrast
    // pairs columns with parameters by position.
    if (col != rk)
        return false;

    if (s > 0) {
        h2.SetNRowsCols(c, s, true);
        int col2 = 0;
        for (int i = 0; i < nEffects; ++i) {
            int fi = 0;
            int ni = 0;
            if (!Contains(i, effect) || !data.fOptimizer.GetParamsForEffect(i, fi, ni) ||
                swept.InRange(fi, fi + ni - 1) < 1)
                continue;
            m.ExtractH(fi, fi + ni - 1, swept, h2, col2, marked, c);
            h2.CheckForOnes(GZLDataImpl::kOnesTolerance);
        }
    }
    return true;
}

// Turns the base functions into rows of L. Columns of h1 are never removed, only struck from keep,
// and m counts those left. With three columns for parameters 4, 5 and 6 and one elimination
// pivoting on column 1, m falls to 2, columns 0 and 2 become the rows of L, and the row indices
// are 5 and 7.
bool GZLModelEffectTestTypeIII::ExtractEffectContrast(int effect, const AkBitSet& swept, AkRectMatrix& h1,
                                                      const AkRectMatrix& h2, std::vector<int>& rowIndices) const {
    GZLDataImpl& data = *fpDataImpl;
    const int c = data.fNEffParams;
    const int nEffects = data.GetNEffects();
    rowIndices.clear();
    const int cols = h1.GetNCols();
    AkBitSet keep(cols);
    if (cols > 0)
        keep.SetRange(0, cols - 1, true);
    int m = cols;

    if (h2.GetNCols() > 0) {
        AkBitSet used;
        // Takes out of h1 what the containing effects' functions explain; columns with nothing
        // left drop out of keep, so m has to be counted again.
        h1.ResidOfOrthProjection(h2, kTypeIIITolerance, used, keep);
        m = keep.InSet();
    }
    if (m > 0) {
        // Zero coefficients on the parameters of every effect that does not contain this one.
        for (int i = 0; i < nEffects; ++i) {
            int fi = 0;
            int ni = 0;
            if (i == effect || Contains(i, effect) || !data.fOptimizer.GetParamsForEffect(i, fi, ni))
                continue;
            for (int j = fi; j < fi + ni; ++j) {
                int pivot = -1;
                h1.ZeroOutPivotRow(j, kTypeIIITolerance, pivot);
                // The pivot column is used up in clearing row j, so it no longer counts as a
                // function of its own. The test on keep prevents m from being lowered twice for
                // one column.
                if (pivot >= 0 && keep.IsIn(pivot)) {
                    keep.Set(pivot, false);
                    --m;
                }
            }
        }
    }
    // No function is left for the effect: L stays empty, which is not an error.
    if (m <= 0)
        return true;

    int first = 0;
    int count = 0;
    data.fOptimizer.GetParamsForEffect(effect, first, count);
    std::vector<int> params;
    for (int j = first; j < first + count; ++j)
        if (swept.IsIn(j))
            params.push_back(j);
    // Column b of h1 belongs to the b-th swept parameter; with unequal counts the row indices
    // would name the wrong parameters.
    if (static_cast<int>(params.size()) != cols)
        return false;
    AkRectMatrix& l = *data.fpLMatrix;
    l.SetNRowsCols(m, c, true);
    int row = 0;
    for (int b = 0; b < cols && row < m; ++b) {
        if (!keep.IsIn(b))
            continue;
        h1.ColClean(b, static_cast<double>(c));
        l.CopyColToRow(h1, b, row++);
        rowIndices.push_back(params[static_cast<std::size_t>(b)] + 1);
    }
    return true;
}

void GZLModelEffectTestTypeIII::Display() const {
    AkDisplay_820::DisplayText(1L, "GZLModelEffectTestTypeIII display start");
    GZLDefaultModelEffectTest::Display();
    AkDisplay_820::DisplayText(1L, "GZLModelEffectTestTypeIII display end");
}

} // namespace GZLM_NAMESPACE_800
