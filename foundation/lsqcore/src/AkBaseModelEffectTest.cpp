/*
 * Tests the effects of a linear model one after another by building a contrast matrix L for each
 * and passing its full-rank rows to the model test. The base class runs the loop in
 * TestModelEffect; a derived class supplies ComputeEffectContrast, which writes L into the shared
 * data object and lists the parameters its rows came from. The sequential variant sweeps the
 * shared cross-product matrix itself from effect to effect, while the other starts every effect
 * from a fresh copy and removes what other effects account for. SetDataImp has to come first,
 * because it supplies the data and creates the result store.
 */
#include "lsqcore/AkBaseModelEffectTest.h"

#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <cmath>

namespace ReVero_820 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;

AkBaseModelEffectTest::AkBaseModelEffectTest() : fpDataImpl(nullptr) {}

AkBaseModelEffectTest::~AkBaseModelEffectTest() = default;

// The data object is borrowed: the defaulted destructor does not delete it, so it must outlive the
// use made of it here. Old results are dropped at the same time, because they describe the
// previous data.
void AkBaseModelEffectTest::SetDataImp(AkMETDataImpl* data) {
    fpDataImpl = data;
    fpTestStats = std::make_unique<AkModelTestStats>();
    fvTestedRowParameters.clear();
}

// Null until SetDataImp has been called. The next SetDataImp call destroys the object this points
// to.
const AkModelTestStats* AkBaseModelEffectTest::GetTestStats() const { return fpTestStats.get(); }

// entry counts the effects in the order TestModelEffect reached them. An entry outside the stored
// ones gives null, while an effect that yielded no contrast gives an empty list. The pointer holds
// only until another entry is appended or the list is cleared.
const std::vector<int>* AkBaseModelEffectTest::GetTestedRowParameters(int entry) const {
    if (entry < 0 || entry >= static_cast<int>(fvTestedRowParameters.size())) return nullptr;
    return &fvTestedRowParameters[static_cast<std::size_t>(entry)];
}

// The range includes both ends: a first parameter of 1 and a count of 3 give 1 to 3. An effect
// without parameters returns false although first and last have been written, so a caller that
// ignores the result must already know that the effect has a parameter.
bool AkBaseModelEffectTest::EffectRange(int effect, int& first, int& last) const {
    const std::vector<int>& firsts = *fpDataImpl->fpFirstParameter;
    const std::vector<int>& counts = *fpDataImpl->fpParameterCount;
    if (effect < 0 || effect >= static_cast<int>(firsts.size()) || effect >= static_cast<int>(counts.size()))
        return false;
    first = firsts[static_cast<std::size_t>(effect)];
    last = first + counts[static_cast<std::size_t>(effect)] - 1;
    return counts[static_cast<std::size_t>(effect)] >= 1;
}

// True when other is contained in effect, so the first argument is the larger effect. Neither
// index is checked here; that is left to the caller.
bool AkBaseModelEffectTest::ContainsEffect(int effect, int other) const {
    const std::vector<AkModelEffect>& effects = fpDataImpl->fvEffects;
    return fpDataImpl->fvEffects[static_cast<std::size_t>(other)].IsContainedIn(
        effects[static_cast<std::size_t>(effect)]);
}

// Sweeps m in place on the effect's parameters and returns how many were accepted. A parameter
// that fails the tolerance test, being a combination of those already swept, is not counted, so
// the result depends on what was entered before. An effect with no parameters gives 0, an index
// outside the effect tables -1.
int AkBaseModelEffectTest::EnterEffect(int effect, AkSymMatrix& m, AkBitSet& swept) const {
    const std::vector<int>& firsts = *fpDataImpl->fpFirstParameter;
    if (effect < 0 || effect >= static_cast<int>(firsts.size())) return -1;
    int first = 0, last = 0;
    if (!EffectRange(effect, first, last))
        return effect < static_cast<int>(fpDataImpl->fpParameterCount->size()) ? 0 : -1;
    int done = 0;
    for (int j = first; j <= last; ++j)
        if (m.Sweep(j, fpDataImpl->fTolerance, fpDataImpl->fvOrigDiagonal, swept, true)) ++done;
    return done;
}

// Effects are taken in ascending order because the sequential variant builds on the sweeps of the
// earlier ones. Each effect reached appends one parameter list and one set of row indices, whether
// it could be tested or not, so entry i belongs to effect i in the first run after SetDataImp.
AkStatus AkBaseModelEffectTest::TestModelEffect() {
    AkStatus result;
    if (fpDataImpl == nullptr || !fpTestStats) return AkStatus(AkLsqStatus::kBadRequest, false);
    AkMETDataImpl& data = *fpDataImpl;
    if (!data.fpLMatrix || !data.fpModelTests)
        result = AkStatus(AkLsqStatus::kBadRequest, false);
    else if (!data.fpHMatrix || data.fpHMatrix->GetNCols() < 1)
        result = AkStatus(AkLsqStatus::kNoEstimableParameter, true);

    const int nEffects = static_cast<int>(data.fvEffects.size());
    std::vector<int> rowIndices;
    std::vector<int> kept;
    AkRectMatrix lf;
    // An error status ends the loop. A status that is neither OK nor an error lets the next effect
    // be tested, and it is still returned at the end unless a later step replaces it.
    for (int i = 0; i < nEffects && !result.IsError(); ++i) {
        rowIndices.clear();
        // L starts with zero rows so that an effect for which no rows are written does not inherit
        // those of the effect before it.
        data.fpLMatrix->SetNRowsCols(0, data.fN, true);
        const AkStatus s = ComputeEffectContrast(i, rowIndices);
        if (!s.IsOK()) {
            // The effect still gets an entry, with fresh statistics and an empty parameter list,
            // so that later entries keep their place.
            AkTestStats fresh;
            fresh.SetTestType(AkConst::TEST_WALD_F);
            fpTestStats->AddTestStatsAndLMatrixAndStatus(&fresh, *data.fpLMatrix, s);
            fpTestStats->AddRowIndices(rowIndices);
            fvTestedRowParameters.emplace_back();
            result = s;
            continue;
        }
        // Read before ExpandLMatrix widens L, because the mapping below needs the row count of a
        // single block.
        const int rows = data.fpLMatrix->GetNRows();
        data.ExpandLMatrix(*data.fpLMatrix);
        kept.clear();
        if (data.fpLMatrix->GetNRows() > 0)
            data.fpLMatrix->ExtractFullRank(data.fTolerance, lf, kept, true);
        else
            lf = *data.fpLMatrix;
        // The estimate each kept row belongs to: row r of the widened L is row r % rows of block
        // r / rows of the L built on one predictor.
        std::vector<int> parameters;
        parameters.reserve(kept.size());
        // With rows = 3 and rowIndices {5, 6}, kept row 4 has local 1 and block 1, hence parameter
        // 5 (rowIndices counts from one) in the second block. Kept row 2 has local 2, which is
        // past the end of rowIndices, and is recorded as -1.
        for (int r : kept) {
            const int local = rows > 0 ? r % rows : 0;
            const int block = rows > 0 ? r / rows : 0;
            const int param = local < static_cast<int>(rowIndices.size()) ? rowIndices[local] - 1 : -1;
            parameters.push_back(param < 0 ? -1 : data.ExpandedParameter(param, block));
        }
        fvTestedRowParameters.push_back(parameters);
        // The degrees of freedom depend on the reduced contrast of this effect, so they are set
        // before ComputeModelTest runs.
        if (data.fpSatterthwaite != nullptr) {
            const double df = data.fpSatterthwaite->ComputeDF4FixedOverall(lf);
            if (!AkMV::IsMissing(df)) data.fpModelTests->SetDF(df);
        }
        data.fpModelTests->ComputeModelTest(lf, result, *fpTestStats);
        fpTestStats->AddRowIndices(rowIndices);
    }
    return result;
}

void AkBaseModelEffectTest::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkBaseModelEffectTest display start");
    if (fpDataImpl != nullptr) {
        const AkMETDataImpl& data = *fpDataImpl;
        DisplayText(1L, "Model effects from the settings");
        for (std::size_t i = 0; i < data.fvEffects.size(); ++i) {
            DisplayI("Effect index", static_cast<int>(i));
            data.fvEffects[i].Display();
        }
        DisplayB("Intercept used", data.fbInterceptUsed);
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
        DisplayDV("Diagonal of the original SSCP matrix", data.fvOrigDiagonal, false);
    }
    if (fpTestStats) {
        DisplayText(1L, "Model test statistics");
        fpTestStats->Display();
    }
    DisplayText(1L, "AkBaseModelEffectTest display end");
}

// ---------------------------------------------------------------------------------------
// Type I

AkStatus AkModelEffectTestTypeI::ComputeEffectContrast(int effect, std::vector<int>& rowIndices) const {
    if (fpDataImpl == nullptr || effect < 0 || effect >= static_cast<int>(fpDataImpl->fvEffects.size()))
        return AkStatus(AkLsqStatus::kBadRequest, false);
    // swept records only this effect's parameters. Those of the earlier effects are in
    // data.fCumulativeSet, and their sweeps are in the shared matrix.
    AkBitSet swept(fpDataImpl->fN);
    AkRectMatrix part;
    if (!ComputeFunctionsTypeI(effect, swept, part, rowIndices)) return AkStatus(AkLsqStatus::kNothingToTest, true);
    return AkStatus();
}

// Must be called once per effect, in order, beginning with an unswept shared matrix. The sweeps
// stay in fpSSCPMatrix, so an effect is adjusted for those before it and not for those after it. A
// true result with nothing added to rowIndices means that the effect had no parameter left to
// accept.
bool AkModelEffectTestTypeI::ComputeFunctionsTypeI(int effect, AkBitSet& swept, AkRectMatrix& part,
                                                   std::vector<int>& rowIndices) const {
    AkMETDataImpl& data = *fpDataImpl;
    const int n = data.fN;
    if (effect < 0 || effect >= static_cast<int>(data.fvEffects.size()) || swept.Size() != n) return false;
    const int a = EnterEffect(effect, *data.fpSSCPMatrix, swept);
    if (a < 0) return false;
    if (a >= 1) {
        int first = 0, last = 0;
        EffectRange(effect, first, last);
        part.SetNRowsCols(n, a, true);
        std::vector<int> r;
        // r lists the accepted parameters in ascending order, so that column k of part can be
        // matched with r[k] below. fCumulativeSet must include them before it is passed to
        // ExtractH.
        for (int j = first; j <= last; ++j) {
            if (!swept.IsIn(j)) continue;
            r.push_back(j);
            data.fCumulativeSet.Set(j, true);
        }
        AkBitSet extracted(n);
        int col = 0;
        data.fpSSCPMatrix->ExtractH(first, last, data.fCumulativeSet, part, col, extracted, n);
        // L gets a row for every parameter of the effect, but at most a of them are filled. With 3
        // parameters of which 2 were accepted, the third row stays zero and has no entry in
        // rowIndices, the case that TestModelEffect maps to -1.
        const int count = last - first + 1;
        data.fpLMatrix->SetNRowsCols(count, n, true);
        for (int k = 0; k < a && k < col; ++k) {
            data.fpLMatrix->CopyColToRow(part, k, k);
            rowIndices.push_back(r[static_cast<std::size_t>(k)] + 1);
        }
    }
    return true;
}

void AkModelEffectTestTypeI::Display() const {
    AkDisplay_820::DisplayText(1L, "AkModelEffectTestTypeI display start");
    AkBaseModelEffectTest::Display();
    AkDisplay_820::DisplayText(1L, "AkModelEffectTestTypeI display end");
}

// ---------------------------------------------------------------------------------------
// Type III

AkStatus AkModelEffectTestTypeIII::ComputeEffectContrast(int effect, std::vector<int>& rowIndices) const {
    if (fpDataImpl == nullptr || effect < 0 || effect >= static_cast<int>(fpDataImpl->fvEffects.size()))
        return AkStatus(AkLsqStatus::kBadRequest, false);
    AkBitSet swept(fpDataImpl->fN);
    AkRectMatrix own, containing;
    if (!ComputeBaseFunctions(effect, swept, own, containing) || own.GetNCols() < 1)
        return AkStatus(AkLsqStatus::kNothingToTest, true);
    if (!ExtractEffectContrast(effect, swept, own, containing, rowIndices))
        return AkStatus(AkLsqStatus::kBadRequest, false);
    return AkStatus();
}

// own receives one column per accepted parameter of the tested effect, and containing those of the
// effects that contain it. A true result with no columns in own means that the effect adds nothing
// to the effects that do not contain it.
bool AkModelEffectTestTypeIII::ComputeBaseFunctions(int effect, AkBitSet& swept, AkRectMatrix& own,
                                                    AkRectMatrix& containing) const {
    AkMETDataImpl& data = *fpDataImpl;
    const int n = data.fN;
    const int nEffects = static_cast<int>(data.fvEffects.size());
    if (effect < 0 || effect >= nEffects || swept.Size() != n) return false;
    // The sweeps go into a copy, since the next effect starts again from the unswept matrix and
    // ZeroRoundingInRedundantRows reads its diagonal.
    AkSymMatrix m(*data.fpSSCPMatrix);

    // The order of entry decides which parameters become redundant: first the effects that do not
    // contain the tested one, then the tested one, then those containing it. With A, B and A*B, a
    // test of A enters B, A, A*B; entering A*B before A could leave A without an accepted
    // parameter.
    for (int i = 0; i < nEffects; ++i) {
        if (i == effect || ContainsEffect(i, effect)) continue;
        if (EnterEffect(i, m, swept) < 0) return false;
    }
    const int a = EnterEffect(effect, m, swept);
    if (a < 0) return false;
    own.SetNRowsCols(n, 0, true);
    if (a == 0) return true;
    int s = 0;
    bool failed = false;
    for (int i = 0; i < nEffects; ++i) {
        if (i == effect || !ContainsEffect(i, effect)) continue;
        const int c = EnterEffect(i, m, swept);
        if (c < 0)
            failed = true;
        else
            s += c;
    }

    // Has to wait until all effects are entered, as a later sweep would change these entries
    // again, and has to come before ExtractH reads them.
    ZeroRoundingInRedundantRows(m, swept);

    // The scale matrices depend on the final swept set. m is replaced only if every step works; a
    // size mismatch makes the whole setup fail.
    if (data.fpSettings->GetTransformEffects()) {
        data.ComputeTypeIIIScaleMatrices(swept);
        AkSymMatrix scaled;
        if (m.GetNRows() == data.fpScaleA->GetNCols() && m.ComputeRSRTrans(*data.fpScaleA, scaled) &&
            scaled.ComputeAXpY(1.0, *data.fpShiftB))
            m = scaled;
        else
            failed = true;
    }

    int first = 0, last = 0;
    EffectRange(effect, first, last);
    own.SetNRowsCols(n, a, true);
    AkBitSet extracted(n);
    int col = 0;
    m.ExtractH(first, last, swept, own, col, extracted, n);
    // own was sized for a columns, so any other number would put its columns out of step with the
    // accepted parameters.
    if (col != a) failed = true;

    if (s > 0 && !failed) {
        containing.SetNRowsCols(n, s, true);
        int running = 0;
        for (int i = 0; i < nEffects; ++i) {
            if (i == effect || !ContainsEffect(i, effect)) continue;
            int fi = 0, li = 0;
            // An effect with no accepted parameter contributes no columns. running carries on from
            // effect to effect, which places their columns side by side.
            if (!EffectRange(i, fi, li) || swept.InRange(fi, li) < 1) continue;
            m.ExtractH(fi, li, swept, containing, running, extracted, n);
        }
    }
    return !failed;
}

// Entry (j, c) of X'X swept on the non-redundant parameters, j redundant and c swept, is the
// coefficient of parameter c in the linear combination of the swept columns that column j is.
// Formed from the rounded cross products, it is off by about the rounding unit times
// (X'X)^-1_cc sqrt(d_j d_c) (d the unswept diagonal): the rounding times how nearly column c is
// a combination of the other swept columns. A coefficient that should be 0 then comes out of
// that size, and the pivot step on row j would take it for a function of effect j and remove a
// function of the effect under test that is estimable. A coefficient not above the sweep's
// tolerance times that size is taken as 0; the tolerance is the one that decided which
// parameters are redundant, so that the bound stays below sqrt(d_j / d_c) for every swept c.
void AkModelEffectTestTypeIII::ZeroRoundingInRedundantRows(AkSymMatrix& m, const AkBitSet& swept) const {
    const AkMETDataImpl& data = *fpDataImpl;
    const AkSymMatrix& unswept = *data.fpSSCPMatrix;
    const int n = m.GetNRows();
    if (unswept.GetNRows() != n || swept.Size() < n) return;
    for (int j = 0; j < n; ++j) {
        if (swept.IsIn(j)) continue;
        const double dj = unswept.GetElem(j, j);
        // Written as a negation so that a NaN diagonal is skipped as well.
        if (!(dj > 0.0)) continue;
        for (int c = 0; c < n; ++c) {
            if (!swept.IsIn(c)) continue;
            const double dc = unswept.GetElem(c, c);
            // With a tolerance of 1e-12, a swept diagonal of 0.5 and unswept diagonals of 100
            // each, the bound is 5e-11: a coefficient of 2e-11 becomes 0 and one of 1e-3 stays.
            const double bound = data.fTolerance * std::fabs(m.GetElem(c, c)) * std::sqrt(dj * dc);
            if (std::fabs(m.GetElem(j, c)) <= bound) m.SetElem(j, c, 0.0);
        }
    }
}

// Reduces own in two steps, a projection against containing and an elimination of the rows of
// effects that do not contain the tested one, then copies the surviving columns to L as rows. If
// none survives, L is left as it was on entry, rowIndices is empty and the result is still true.
bool AkModelEffectTestTypeIII::ExtractEffectContrast(int effect, AkBitSet& swept, AkRectMatrix& own,
                                                     AkRectMatrix& containing, std::vector<int>& rowIndices) const {
    AkMETDataImpl& data = *fpDataImpl;
    const int n = data.fN;
    const int nEffects = static_cast<int>(data.fvEffects.size());
    rowIndices.clear();
    const bool valid = effect >= 0 && effect < nEffects && swept.Size() == n;
    const int cols = own.GetNCols();
    AkBitSet keep(cols);
    keep.SetRange(0, cols - 1, true);
    int k = cols;
    if (k == 0) return valid;

    if (containing.GetNCols() > 0 && valid) {
        AkBitSet used;
        own.ResidOfOrthProjection(containing, data.fTolerance, used, keep);
        k = keep.InSet();
    }
    if (k > 0 && valid) {
        for (int i = 0; i < nEffects; ++i) {
            if (i == effect || ContainsEffect(i, effect)) continue;
            int fi = 0, li = 0;
            if (!EffectRange(i, fi, li)) continue;
            for (int j = fi; j <= li; ++j) {
                // Clearing row j uses up one column as the pivot, and that column is dropped. The
                // test on keep prevents a column that is already dropped from being subtracted
                // from k a second time.
                int pivot = -1;
                own.ZeroOutPivotRow(j, data.fTolerance, pivot);
                if (pivot >= 0 && keep.IsIn(pivot)) {
                    keep.Set(pivot, false);
                    --k;
                }
            }
        }
    }
    if (k > 0 && valid) {
        data.fpLMatrix->SetNRowsCols(k, n, true);
        int first = 0, last = 0;
        EffectRange(effect, first, last);
        std::vector<int> r;
        for (int j = first; j <= last; ++j)
            if (swept.IsIn(j)) r.push_back(j);
        // Column c of own stands for the c-th accepted parameter, so a different count would
        // attach wrong parameter numbers to the rows.
        if (static_cast<int>(r.size()) != cols) return false;
        int row = 0;
        // With accepted parameters {4, 5, 7} and column 1 dropped, L gets two rows and rowIndices
        // becomes {5, 8}.
        for (int c = 0; c < cols; ++c) {
            if (!keep.IsIn(c)) continue;
            own.ColClean(c, static_cast<double>(n));
            data.fpLMatrix->CopyColToRow(own, c, row++);
            rowIndices.push_back(r[static_cast<std::size_t>(c)] + 1);
        }
    }
    return valid;
}

void AkModelEffectTestTypeIII::Display() const {
    AkDisplay_820::DisplayText(1L, "AkModelEffectTestTypeIII display start");
    AkBaseModelEffectTest::Display();
    AkDisplay_820::DisplayText(1L, "AkModelEffectTestTypeIII display end");
}

} // namespace ReVero_820
