// The record and super-subject steps of a pass of the accumulated statistics and the end of the
// log-likelihood pass.
//
// mmeMatrix has order 2q + p + 1, its rows and columns [augmented random block (q) | X (p) |
// Z (q) | nu]. Records add w x x' of their row x = [X Z nu] into the block starting at row q (a
// repeated subject of a non-diagonal R adds W' R*^-1 W for its rows W). When the super-subject
// closes, the augmentation with the Cholesky factor L of G puts I + L'Z'R*^-1 Z L into the
// leading block and L' times the Z rows' cross products with X and nu beside it; sweeping the
// q leading pivots leaves X'V^-1X, X'V^-1nu and nu'V^-1nu in the X and nu rows, and the sum of
// the logarithms of the pivots is log |I + L'Z'R*^-1 Z L|, so that log |V| = log |R*| + that sum.

#include "glmmfit/estimation/GLMMAccumStats.h"

#include "glmmfit/estimation/GLMMEliminatedMME.h"
#include "glmmfit/estimation/GLMMYWAdapter.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkSparseVector.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace AkGLMM_800 {

using AkCommon_820::AkStatus;
using ReVero_820::AkDiagMatrix;
using ReVero_820::AkSparseVector;
using ReVero_820::AkSymMatrix;

namespace {

// A random block of fewer levels is swept in the log-likelihood passes and keeps its Z rows in
// the derivative passes' sweep: its cost is small beside the records' either way, and the
// sweep's loop is the quicker one on a small block.
constexpr int kZFromLeadingMinOrder = 100;
// The least excess of a leading diagonal entry over 1 for which the Z'V^-1Z of a derivative
// pass is taken from the swept leading block.
constexpr double kZFromLeadingMinExcess = 1e-2;
constexpr long kBadRequest = ReVero_820::AkLsqStatus::kBadRequest;
// ln(2 pi) and ln(10) as the objective and the determinants use them.
constexpr double kLn2Pi = 1.8378770664093456;
constexpr double kLn10 = 2.302585092994046;

// A super-subject value that can be truncated to an int: finite and inside the int range.
bool FitsInt(double value) {
    return std::isfinite(value) && value > static_cast<double>(std::numeric_limits<int>::min()) - 1.0 &&
           value < static_cast<double>(std::numeric_limits<int>::max()) + 1.0;
}

// Appends the count entries of a sparse row from position start, their column indices lowered
// by offset, as a new row of m (whose row length must be count). Writes into the matrix's own
// storage so that nothing is allocated once its capacity has grown; -1 when refused.
int AppendRow(ReVero_820::AkSparseRectMatrix& m, const std::vector<int>& indices, const std::vector<double>& values,
              int start, int count, int offset) {
    if (count != m.GetNNZRowElements() || start < 0 || static_cast<std::size_t>(start + count) > indices.size())
        return -1;
    for (int t = 0; t < count; ++t) {
        const int c = indices[static_cast<std::size_t>(start + t)] - offset;
        if (c < 0 || c >= m.GetNCols())
            return -1;
    }
    const int rows = m.AddRow();
    if (rows < 0)
        return -1;
    const std::size_t base = static_cast<std::size_t>(rows - 1) * static_cast<std::size_t>(count);
    std::vector<int>& toIndices = m.NZColIndicesAsVector();
    std::vector<double>& toValues = m.NZElemsAsVector();
    for (int t = 0; t < count; ++t) {
        toIndices[base + static_cast<std::size_t>(t)] = indices[static_cast<std::size_t>(start + t)] - offset;
        toValues[base + static_cast<std::size_t>(t)] = values[static_cast<std::size_t>(start + t)];
    }
    return rows;
}

} // namespace

bool GLMMAccumStats::ReadSuperSubjectValues(const double* record, std::vector<int>& out) {
    for (int var : fvSuperSubjectVars) {
        if (!FitsInt(record[var]))
            return Fail(kBadRequest);
    }
    out.resize(fvSuperSubjectVars.size());
    for (std::size_t k = 0; k < fvSuperSubjectVars.size(); ++k)
        out[k] = static_cast<int>(record[fvSuperSubjectVars[k]]);
    return true;
}

int GLMMAccumStats::SuperSubjectChange(const double* record) {
    // Every value is checked before any is stored or compared.
    for (int var : fvSuperSubjectVars) {
        if (!FitsInt(record[var])) {
            Fail(kBadRequest);
            return -1;
        }
    }
    if (!fbSuperSubjectOpen) {
        ReadSuperSubjectValues(record, fvSuperSubjectValues);
        fbSuperSubjectOpen = true;
        fSSIndex = fpDesignMatrix->GetFactorTables()->GetSSIndex(fvSuperSubjectValues);
        const int group = fpDesignMatrix->GetRepeatedGroupIndex(record);
        if (group == -1)
            Fail(kBadRequest);
        else
            fRepGroup = group;
        return 0;
    }
    bool changed = false;
    for (std::size_t k = 0; k < fvSuperSubjectVars.size(); ++k) {
        const int value = static_cast<int>(record[fvSuperSubjectVars[k]]);
        if (value != fvSuperSubjectValues[k]) {
            changed = true;
            fvSuperSubjectValues[k] = value;
        }
    }
    return changed ? 1 : 0;
}

bool GLMMAccumStats::IsNewSuperSubject(const double* record) {
    return SuperSubjectChange(record) == 1;
}

int GLMMAccumStats::RepeatedSubjectChange(const double* record, int& group) {
    const std::size_t n = fvRepSubjectVars.size();
    if (fNCases == 0.0) {
        for (std::size_t k = 0; k < n; ++k)
            fvRepSubjValues[k] = record[fvRepSubjectVars[k]];
        return 0;
    }
    group = fpDesignMatrix->GetRepeatedGroupIndex(record);
    if (group == -1) {
        Fail(kBadRequest);
        return -1;
    }
    if (group != fRepGroup) {
        for (std::size_t k = 0; k < n; ++k)
            fvRepSubjValues[k] = record[fvRepSubjectVars[k]];
        return 1;
    }
    bool changed = false;
    for (std::size_t k = 0; k < n; ++k) {
        const double value = record[fvRepSubjectVars[k]];
        // A NaN never equals the kept value: it counts as a change.
        if (!(value == fvRepSubjValues[k])) {
            changed = true;
            fvRepSubjValues[k] = value;
        }
    }
    return changed ? 1 : 0;
}

bool GLMMAccumStats::IsNewRepeatedSubject(const double* record, int& group) {
    return RepeatedSubjectChange(record, group) == 1;
}

int GLMMAccumStats::UpdateRecord(const double* record, int kind) {
    const int change = SuperSubjectChange(record);
    if (change < 0)
        return kRowFailed;
    const bool isNew = change == 1;
    if (isNew) {
        // The beta-and-gamma and the post-estimation passes close their super-subjects with
        // their own steps; eliminated equations holding every super-subject close once, at the
        // end of the pass.
        if (!EliminatedSpansSuperSubjects()) {
            if (kind == UPDATE_BETA_GAMMA) {
                if (!ComputeGammaBySuperSubj())
                    return kRowFailed;
            } else {
                if (fbDiagonalR && !fbIsNominal && !fbIsOrdinal &&
                    (fbDerivPass || (fbWantSatterthwaite && fNRParams > 0)))
                    CollectDataInfoForRDeriv();
                if (!(kind == UPDATE_POST_ESTIMATION ? ComputePostEstBySuperSubj() : ProcessSuperSubject()))
                    return kRowFailed;
            }
        }
        // The super-subject just opened: its index places its results.
        fSSIndex = fpDesignMatrix->GetFactorTables()->GetSSIndex(fvSuperSubjectValues);
        const int group = fpDesignMatrix->GetRepeatedGroupIndex(record);
        if (group == -1) {
            Fail(kBadRequest);
            return kRowNoRepeatedGroup;
        }
        fRepGroup = group;
        for (std::size_t k = 0; k < fvRepSubjectVars.size(); ++k)
            fvRepSubjValues[k] = record[fvRepSubjectVars[k]];
    }
    if (!fbEliminatedPass && ((fbDerivPass && fNRParams > 0) || (fbPostEstPass && fbWantSatterthwaite)) &&
        (isNew || fNCases == 0.0)) {
        fvRBlockGroups.push_back(fRepGroup);
        CreateXZ4RepSubj();
    }
    if (fbIsNominal || fbIsOrdinal) {
        const bool ok = fbIsNominal ? UpdateW0ForNominal(record) : UpdateW0ForOrdinal(record);
        if (!ok) {
            Fail(GLMMStatus::kNumericalFailure);
            return kRowFailed;
        }
        return kRowUsed;
    }
    const AkStatus status = UpdateW0(record);
    if (status.IsOK())
        return kRowUsed;
    if (status.GetErrorCode() == GLMMStatus::kRecordInvalidForLink)
        return kRowInvalidForLink;
    if (status.GetErrorCode() == GLMMStatus::kRecordInvalidForDistribution)
        return kRowInvalidForDist;
    Fail(GLMMStatus::kNumericalFailure);
    return kRowFailed;
}

void GLMMAccumStats::KeepRowsOf(const double* base, std::size_t width, std::size_t count, std::size_t limitBytes) {
    if (base != nullptr && base == fKeptRows.base && width == fKeptRows.width && count == fKeptRows.count)
        return;
    fKeptRows = KeptRows();
    if (base == nullptr || width == 0 || count == 0 || limitBytes == 0)
        return;
    fKeptRows.base = base;
    fKeptRows.width = width;
    fKeptRows.count = count;
    fKeptRows.limitBytes = limitBytes;
}

void GLMMAccumStats::GiveUpKeptRows() {
    // The block stays known, so that the later passes do not try again.
    const double* base = fKeptRows.base;
    const std::size_t width = fKeptRows.width;
    const std::size_t count = fKeptRows.count;
    fKeptRows = KeptRows();
    fKeptRows.base = base;
    fKeptRows.width = width;
    fKeptRows.count = count;
    fKeptRows.givenUp = true;
}

bool GLMMAccumStats::DesignRow(const double* record) {
    KeptRows& kept = fKeptRows;
    // The record's place in the kept block, if it is one of its records.
    std::size_t k = kept.count;
    if (kept.base != nullptr && !std::less<const double*>()(record, kept.base) &&
        std::less<const double*>()(record, kept.base + kept.count * kept.width))
        k = static_cast<std::size_t>(record - kept.base) / kept.width;
    if (k < kept.count && !kept.filled.empty() && kept.filled[k] != 0) {
        const int* indices = kept.indices.data() + k * kept.length;
        const double* values = kept.values.data() + k * kept.length;
        // A few entries: copied in place (the vectors have the length from the last row).
        fvRowIndices.resize(kept.length);
        fvRowValues.resize(kept.length);
        int* toIndices = fvRowIndices.data();
        double* toValues = fvRowValues.data();
        for (std::size_t j = 0; j < kept.length; ++j) {
            toIndices[j] = indices[j];
            toValues[j] = values[j];
        }
        return true;
    }
    if (!fpDesignMatrix->ExpandRowXZNu(record, fvRowIndices, fvRowValues, fbTransformedX, fbTransformedY, true, -1))
        return false;
    if (k < kept.count) {
        const std::size_t length = fvRowIndices.size();
        if (kept.filled.empty()) {
            // The first row kept fixes the length and the room of every row.
            const double bytes = static_cast<double>(kept.count) *
                                 (static_cast<double>(length) * (sizeof(int) + sizeof(double)) + 1.0);
            if (length == 0 || bytes > static_cast<double>(kept.limitBytes)) {
                GiveUpKeptRows();
                return true;
            }
            kept.length = length;
            kept.indices.resize(kept.count * length);
            kept.values.resize(kept.count * length);
            kept.filled.assign(kept.count, 0);
        }
        if (length != kept.length || fvRowValues.size() != length) {
            GiveUpKeptRows();
            return true;
        }
        std::copy(fvRowIndices.begin(), fvRowIndices.end(), kept.indices.begin() + static_cast<long>(k * length));
        std::copy(fvRowValues.begin(), fvRowValues.end(), kept.values.begin() + static_cast<long>(k * length));
        kept.filled[k] = 1;
        ++kept.nFilled;
    }
    return true;
}

AkStatus GLMMAccumStats::ExpandRowXZNu(const double* record) {
    const bool expanded =
        fKeptRows.base != nullptr && !fKeptRows.givenUp
            ? DesignRow(record)
            : fpDesignMatrix->ExpandRowXZNu(record, fvRowIndices, fvRowValues, fbTransformedX, fbTransformedY, true, -1);
    if (!expanded)
        return FailStatus(kBadRequest);
    if (fpYWAdapter != nullptr) {
        double nu = 0.0;
        const AkStatus status =
            fpYWAdapter->ComputeNuW(fvRowIndices, fvRowValues, fvSuperSubjectValues, record, nu, fRowWeight);
        if (status.IsOK())
            fvRowValues.back() = nu;
        return status;
    }
    if (fRegrWeightVar >= 0)
        fRowWeight = record[fRegrWeightVar];
    return AkStatus();
}

AkStatus GLMMAccumStats::UpdateW0(const double* record) {
    const AkStatus expanded = ExpandRowXZNu(record);
    if (!expanded.IsOK())
        return expanded;
    const int measure = fpDesignMatrix->GetRepeatedMeasIndex(record);
    if (measure == -1)
        return FailStatus(kBadRequest);
    const int count = static_cast<int>(fvRowIndices.size());

    if (!fbDiagonalR) {
        // Rows are kept per repeated subject; its block enters when the subject is complete.
        int group = fRepGroup;
        const int change = RepeatedSubjectChange(record, group);
        if (change < 0)
            return fStatus;
        if (change == 1) {
            if (!fvRBlockRows.empty() && !ProcessRBlock())
                return FailStatus(kBadRequest);
            fRepGroup = group;
            if ((fbDerivPass && fNRParams > 0) || (fbPostEstPass && fbWantSatterthwaite)) {
                ++fLastRBlock;
                fvRBlockGroups.push_back(group);
                CreateXZ4RepSubj();
            }
        }
        if (AppendRow(*fpXzyRows, fvRowIndices, fvRowValues, 0, fpXzyRows->GetNNZRowElements(), 0) == -1)
            return FailStatus(kBadRequest);
        fvRBlockRows.push_back(measure);
        fvRBlockWeights.push_back(1.0 / std::sqrt(fRowWeight));
        // Each record counts once: frequency weights do not apply to a correlated residual.
        fNCases += 1.0;
        fNWCases += 1.0;
        return AkStatus();
    }

    const int group = fpDesignMatrix->GetRepeatedGroupIndex(record);
    if (group == -1)
        return FailStatus(kBadRequest);
    const double r = fpCovManager->GetRValue(measure, group);
    if (AkCommon_820::AkMV::IsMissing(r))
        return FailStatus(kBadRequest);
    const double f = FrequencyWeight(record);
    const double w = fRowWeight;
    if (r > 0.0) {
        if (fbEliminatedPass) {
            // The eliminated equations hold one residual variance for every record.
            const int* indices = fvRowIndices.data();
            const double* values = fvRowValues.data();
            int length = count;
            if (!fvElimPositionOf.empty() || ElimPassReduced()) {
                if (!ElimRowForPass(count, f * w / r, length))
                    return FailStatus(kBadRequest);
                indices = fvElimRowIndices.data();
                values = fvElimRowValues.data();
            }
            if (!(r == fElimResidual) || !fpEliminated->AddRow(length, indices, values, f * w / r))
                return FailStatus(kBadRequest);
        } else if (!fMmeMatrix.UpdateXXCornerSparse(count, fvRowIndices, fvRowValues, f * w / r, fNRandom)) {
            return FailStatus(kBadRequest);
        }
        if (fbLLPass) {
            const double ratio = w / r;
            // A NaN never equals the kept ratio: its logarithm is taken again.
            if (!(ratio == fLogRatioKey)) {
                fLogRatioKey = ratio;
                fLogRatio = std::log(ratio);
            }
            fLogDetV -= f * fLogRatio;
        }
    }
    if (!fbEliminatedPass && ((fbDerivPass && fNRParams > 0) || (fbPostEstPass && fbWantSatterthwaite))) {
        int newGroup = group;
        const int change = RepeatedSubjectChange(record, newGroup);
        if (change < 0)
            return fStatus;
        if (change == 1) {
            ++fLastRBlock;
            fRepGroup = newGroup;
            fvRBlockGroups.push_back(newGroup);
            CreateXZ4RepSubj();
            CollectDataInfoForRDeriv();
        }
        if (w < fSingularityTol) {
            fvRBlockWeights.push_back(0.0);
            fvCurRInvDiag.push_back(0.0);
        } else {
            fvRBlockWeights.push_back(1.0 / std::sqrt(w));
            fvCurRInvDiag.push_back(r > 0.0 ? 1.0 / r : 0.0);
        }
        if (fRowFactorVar >= 0)
            fvCurRowFactors.push_back(f);
        fvRBlockRows.push_back(measure);
        const std::size_t block = static_cast<std::size_t>(fLastRBlock);
        if (fNFixed > 0 &&
            AppendRow(*fvRBlockXRows[block], fvRowIndices, fvRowValues, 0, fNFixedEffects, 0) == -1)
            return FailStatus(kBadRequest);
        if (fNRandom > 0 && AppendRow(*fvRBlockZRows[block], fvRowIndices, fvRowValues, fNFixedEffects,
                                      fNRandomEffects, fNFixed) == -1)
            return FailStatus(kBadRequest);
        fvCurY.push_back(fvRowValues.back());
    }
    fNCases += 1.0;
    fNWCases += f;
    return AkStatus();
}

void GLMMAccumStats::CreateXZ4RepSubj() {
    // The matrices of block k are created once and reused by later super-subjects.
    const std::size_t k = static_cast<std::size_t>(fLastRBlock);
    while (fvRBlockXRows.size() <= k)
        fvRBlockXRows.push_back(nullptr);
    while (fvRBlockZRows.size() <= k)
        fvRBlockZRows.push_back(nullptr);
    if (fvRBlockXRows[k] == nullptr)
        fvRBlockXRows[k] = std::make_unique<ReVero_820::AkSparseRectMatrix>(1, fNFixed, fNFixedEffects);
    if (fvRBlockZRows[k] == nullptr)
        fvRBlockZRows[k] = std::make_unique<ReVero_820::AkSparseRectMatrix>(1, fNRandom, fNRandomEffects);
}

bool GLMMAccumStats::ElimRowForPass(int count, double weight, int& length) {
    // The record's row in the pass's equations: its super-subject's random parameters among
    // every super-subject's, without the columns of groups at 0, nu after all of them. Its
    // entries in columns at 0 go into their cross products with the row and with each other; an
    // entry of a group of lower rank also enters its copy's columns of W with its row of L.
    using Size = std::size_t;
    const int p = fNFixed;
    const int q = fNRandom;
    if (count < 0 || count > static_cast<int>(fvRowIndices.size()) || count > static_cast<int>(fvRowValues.size()))
        return false;
    const int* positions = nullptr;
    if (!fvElimPositionOf.empty()) {
        if (fSSIndex < 0 || fSSIndex >= fElimSuperSubjects)
            return false;
        positions = fvElimPositionOf.data() + static_cast<Size>(fSSIndex) * static_cast<Size>(q);
    }
    const bool reduced = ElimPassReduced();
    const int zeros = static_cast<int>(fvElimZeroColumns.size());
    const int random = ElimPassRandomColumns();
    // Room for the columns of W an entry at 0 may bring (at most the widest block each).
    const Size room = reduced && fElimLowRankColumns > 0 ? static_cast<Size>(count) * static_cast<Size>(1 + fElimLowRankWidest)
                                                         : static_cast<Size>(count);
    if (fvElimRowIndices.size() < room) {
        fvElimRowIndices.resize(room);
        fvElimRowValues.resize(room);
    }
    fvElimRowZeroIndex.clear();
    fvElimRowZeroValue.clear();
    length = 0;
    for (int j = 0; j < count; ++j) {
        int index = fvRowIndices[static_cast<Size>(j)];
        const double value = fvRowValues[static_cast<Size>(j)];
        if (index >= p && index < p + q) {
            int position = positions != nullptr ? positions[index - p] : index - p;
            if (reduced) {
                const int kept = fvElimReducedOf[static_cast<Size>(position)];
                if (kept < 0) {
                    const int zero = fvElimZeroIndexOf[static_cast<Size>(position)];
                    fvElimRowZeroIndex.push_back(zero);
                    fvElimRowZeroValue.push_back(value);
                    const ElimLowRankColumn& column = fvElimZeroLowRank[static_cast<Size>(zero)];
                    if (column.first >= 0) {
                        const double* l = fvElimLowRankFactor[static_cast<Size>(column.group)].data() +
                                          static_cast<Size>(column.row) * static_cast<Size>(column.rank);
                        for (int c = 0; c < column.rank; ++c) {
                            fvElimRowIndices[static_cast<Size>(length)] = p + column.first + c;
                            fvElimRowValues[static_cast<Size>(length)] = value * l[c];
                            ++length;
                        }
                    }
                    continue;
                }
                position = kept;
            }
            index = p + position;
        } else if (index == p + q) {
            index = p + random;
        } else if (index > p + q || index < 0) {
            return false;
        }
        fvElimRowIndices[static_cast<Size>(length)] = index;
        fvElimRowValues[static_cast<Size>(length)] = value;
        ++length;
    }
    const Size width = static_cast<Size>(p + random + 1);
    for (Size a = 0; a < fvElimRowZeroIndex.size(); ++a) {
        const Size c = static_cast<Size>(fvElimRowZeroIndex[a]);
        const double z = weight * fvElimRowZeroValue[a];
        double* row = fvElimZeroCross.data() + c * width;
        for (int k = 0; k < length; ++k)
            row[fvElimRowIndices[static_cast<Size>(k)]] += z * fvElimRowValues[static_cast<Size>(k)];
        double* zz = fvElimZeroZero.data() + c * static_cast<Size>(zeros);
        for (Size b2 = 0; b2 < fvElimRowZeroIndex.size(); ++b2)
            zz[fvElimRowZeroIndex[b2]] += z * fvElimRowZeroValue[b2];
    }
    return true;
}

void GLMMAccumStats::CollectDataInfoForRDeriv() {
    // The current repeated subject's values go into the slot of its block; the slots keep
    // their capacity from super-subject to super-subject.
    if (fvRBlockRows.empty())
        return;
    const std::size_t m = static_cast<std::size_t>(fNKeptRBlocks);
    const auto keep = [m](auto& lists, auto& current) {
        if (lists.size() <= m)
            lists.resize(m + 1);
        lists[m].assign(current.begin(), current.end());
        current.clear();
    };
    keep(fvRBlockWeightLists, fvRBlockWeights);
    if (fRowFactorVar >= 0)
        keep(fvRBlockRowFactors, fvCurRowFactors);
    keep(fvRBlockRowLists, fvRBlockRows);
    keep(fvRBlockRInvDiag, fvCurRInvDiag);
    keep(fvRBlockY, fvCurY);
    ++fNKeptRBlocks;
}

bool GLMMAccumStats::ComputeRInverse(const std::vector<int>& rows, const std::vector<double>& weights, int group) {
    AkSymMatrix& rBlock = static_cast<AkSymMatrix&>(*fpRBlock);
    AkSymMatrix& rStar = static_cast<AkSymMatrix&>(*fpRStar);
    if (!fpCovManager->GetRBlock(rows, group, rBlock))
        return Fail(kBadRequest);
    const int n = rBlock.GetNRows();
    if (n != static_cast<int>(weights.size()))
        return Fail(kBadRequest);
    AkDiagMatrix& d = static_cast<AkDiagMatrix&>(*fpWDiag);
    d.SetNRows(n, false);
    std::vector<double>& dv = d.AsVector();
    for (int i = 0; i < n; ++i)
        dv[static_cast<std::size_t>(i)] = weights[static_cast<std::size_t>(i)];
    // R* = D R D, element by element.
    if (!rStar.SetNRows(n, false))
        return Fail(kBadRequest);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            rStar.SetElem(i, j, weights[static_cast<std::size_t>(i)] * rBlock.GetElem(i, j) *
                                    weights[static_cast<std::size_t>(j)]);
    rStar.GetNCheckDiagonal(fvRStarReference, fSingularityTol, 1.0);
    if (rStar.CholInverse(fvRStarReference, fSingularityTol, *fpRStarInv) < 0)
        return Fail(kBadRequest);
    return true;
}

bool GLMMAccumStats::RStarDeterminant(double& mantissa, double& exponent) {
    // The determinant from the Cholesky factor of a reused copy of R*, as the matrix's own
    // determinant computes it (reference diagonal raised to tol times its largest entry, a
    // zero pivot making the determinant 0), without allocating a copy for every block.
    const AkSymMatrix& rStar = static_cast<const AkSymMatrix&>(*fpRStar);
    fRStarFactor = rStar;
    if (fRStarFactor.GetNRows() <= 0)
        return false;
    fRStarFactor.GetNCheckDiagonal(fvRStarReference, fSingularityTol, 0.0);
    if (fRStarFactor.LTChol(fvRStarReference, fSingularityTol, true) < 0)
        return false;
    double det[2] = {0.0, 0.0};
    fRStarFactor.LTDetInverse(det, 1);
    mantissa = det[0] * det[0];
    exponent = 2.0 * det[1];
    return true;
}

bool GLMMAccumStats::ProcessRBlock() {
    if (!ComputeRInverse(fvRBlockRows, fvRBlockWeights, fRepGroup))
        return Fail(kBadRequest);
    const AkSymMatrix& rStarInv = static_cast<const AkSymMatrix&>(*fpRStarInv);
    if (!fMmeMatrix.UpdateXXCornerBlock(*fpXzyRows, rStarInv))
        return Fail(kBadRequest);
    if (fbLLPass) {
        double mantissa = 0.0;
        double exponent = 0.0;
        if (!RStarDeterminant(mantissa, exponent))
            return Fail(kBadRequest);
        if (mantissa > 0.0)
            fLogDetV += std::log(mantissa) + exponent * kLn10;
    }
    if ((fbDerivPass && fNRParams > 0) || (fbPostEstPass && fbWantSatterthwaite)) {
        // Keep the block for the residual derivatives: segment, weights, X and Z rows and the
        // working responses, in the slot of the block.
        const std::size_t m = static_cast<std::size_t>(fNKeptRBlocks);
        if (m >= fvRBlockXRows.size() || m >= fvRBlockZRows.size())
            return Fail(kBadRequest);
        if (fNFixed > 0 && !fpXzyRows->ExtractSubSparseRectMat(0, fNFixed, fNFixedEffects, *fvRBlockXRows[m], 0))
            return Fail(kBadRequest);
        if (fNRandom > 0 && !fpXzyRows->ExtractSubSparseRectMat(fNFixed, fNRandom, fNRandomEffects,
                                                                 *fvRBlockZRows[m], fNFixedEffects))
            return Fail(kBadRequest);
        const int rows = fpXzyRows->GetNRows();
        fvCurY.resize(static_cast<std::size_t>(rows));
        for (int i = 0; i < rows; ++i)
            fvCurY[static_cast<std::size_t>(i)] = fpXzyRows->GetElem(i, fNFixed + fNRandom);
        CollectDataInfoForRDeriv();
    }
    fpXzyRows->Clear();
    fvRBlockRows.clear();
    fvRBlockWeights.clear();
    return true;
}

void GLMMAccumStats::ZeroOutDiagonal(AkSymMatrix& m) const {
    const int n = m.GetNRows();
    for (int i = 0; i < n; ++i) {
        if (m.GetElem(i, i) < 0.0)
            m.SetElem(i, i, 0.0);
    }
}

bool GLMMAccumStats::SweepLeading(AkSymMatrix& m, int n, ReVero_820::AkBitSet& kept, double& logDet) {
    // The matrix's own diagonal is the reference of the pivot tests (the sweep raises entries
    // below 1 to 1); it is copied into a reused buffer so that the sweep allocates nothing.
    m.GetDiagonal(fvSweepReference);
    if (!m.SweepOnMany(n, fSingularityTol, true, kept, logDet, true, fvSweepReference.data()))
        return Fail(kBadRequest);
    return true;
}

bool GLMMAccumStats::EliminateRandomBlock(int q, ReVero_820::AkBitSet& kept, double& logDet) {
    // The leading block is I + L'Z'WZL (W the inverse residual weights, positive semidefinite),
    // so that the diagonal of the inverse of each of its leading submatrices lies in (0, 1]: the
    // sweep's test of the earlier pivots' swept diagonals, (b - c^2/a) tol ref <= -1, cannot
    // refuse while tol times every reference (at least 1) stays below 1/2. The elimination then
    // leaves the X and nu rows as the sweep does, bit for bit, without forming the inverse.
    if (q < kZFromLeadingMinOrder)
        return SweepLeading(fMmeMatrix, q, kept, logDet);
    fMmeMatrix.GetDiagonal(fvSweepReference);
    double largest = 1.0;
    for (int i = 0; i < q; ++i)
        largest = std::max(largest, fvSweepReference[static_cast<std::size_t>(i)]);
    if (!(largest * fSingularityTol < 0.5))
        return SweepLeading(fMmeMatrix, q, kept, logDet);
    if (!fMmeMatrix.EliminateLeading(q, fSingularityTol, kept, logDet, true, fvSweepReference.data()))
        return Fail(kBadRequest);
    return true;
}

bool GLMMAccumStats::ZProductsFromLeadingBlock(int q) {
    if (q < kZFromLeadingMinOrder)
        return false;
    // L diagonal with a positive diagonal: the Z'V^-1 products follow from A^-1, A the leading
    // block I + L Z'WZ L.
    for (int b = 0; b < fpGCholesky->GetNBlocks(); ++b) {
        const std::vector<double>* diagonal = nullptr;
        if (!fpGCholesky->GetDiagonalBlock(b, diagonal) || diagonal == nullptr)
            return false;
        for (double l : *diagonal) {
            if (!(l > 0.0) || !std::isfinite(l))
                return false;
        }
    }
    // Z'V^-1Z = L^-1 (I - A^-1) L^-1 loses to cancellation what A_ii - 1 = l_i^2 (Z'WZ)_ii lacks
    // of 1; at least kZFromLeadingMinExcess, the loss is at most about a hundred roundings. The
    // sweep accepts every pivot of A while tol A_ii < 1/2 (EliminateRandomBlock).
    for (int i = 0; i < q; ++i) {
        const double a = fMmeMatrix.GetElem(i, i);
        if (!(a >= 1.0 + kZFromLeadingMinExcess) || !(a * fSingularityTol < 0.5))
            return false;
    }
    return true;
}

bool GLMMAccumStats::SweepFixedBlock(ReVero_820::AkBitSet& kept, double& logDet) {
    const int p = fNFixed;
    if (fDesignEstimable.Size() == p) {
        for (int i = 0; i < p; ++i) {
            if (!fDesignEstimable.IsIn(i))
                fXvxBlock.ZeroOut(i);
        }
    }
    ZeroOutDiagonal(fXvxBlock);
    fXvxUnswept = fXvxBlock;
    return SweepLeading(fXvxBlock, p, kept, logDet) && RefineFixedBlock(kept, logDet);
}

bool GLMMAccumStats::ProcessSuperSubject() {
    if (fbEliminatedPass)
        return fbDerivPass ? true : ProcessEliminatedSuperSubject();
    const int q = fNRandom;
    const int p = fNFixed;
    if (!fbIsNominal && !fbIsOrdinal && !fbDiagonalR && !fvRBlockRows.empty() && !ProcessRBlock())
        return false;
    if (fbDerivPass) {
        for (int i = 0; i < p; ++i) {
            if (!fBetaRedundancy.IsIn(i))
                fMmeMatrix.ZeroOut(q + i);
        }
    }
    fbZFromLeading = false;
    if (q >= 1) {
        if (!fMmeMatrix.AugmentUsingBlockDiagL(p, q, *fpGCholesky))
            return Fail(kBadRequest);
        // A derivative pass whose random block the leading block alone describes reads its
        // Z'V^-1 products from the swept leading rows (ProcessSuperSubjectDeriv), and its Z
        // rows are zeroed as the log-likelihood pass zeroes them, after their unswept
        // products with R*^-1 have been taken below.
        fbZFromLeading = fbDerivPass && ZProductsFromLeadingBlock(q);
        if (!fbDerivPass) {
            // The log-likelihood pass reads the X and nu rows only, and the Z rows never enter
            // them: zeroed, the sweep passes over them (its rows of factor 0 are left alone), so
            // that it costs the augmented block and X, not Z'V^-1Z as well.
            for (int i = 0; i < q; ++i)
                fMmeMatrix.ZeroOut(q + p + i);
        }
        if (fbDerivPass && fNRParams >= 1) {
            bool ok = fZRinvX.Resize(q, p);
            fZRinvX.Clear();
            ok = ok && fMmeMatrix.ExtractBlockInLowTriangular(q + p, q, q, p, fZRinvX);
            ok = ok && fMmeMatrix.ExtractPartOfLastRow(q + p, q, fvZRinvY);
            ok = ok && fMmeMatrix.ExtractDiagBlock(q + p, q, fZRinvZ);
            ok = ok && fZRinvX.ComputeRV(fvBeta, fvZRinvResid);
            if (!ok)
                return Fail(kBadRequest);
            for (int i = 0; i < q; ++i)
                fvZRinvResid[static_cast<std::size_t>(i)] =
                    fvZRinvY[static_cast<std::size_t>(i)] - fvZRinvResid[static_cast<std::size_t>(i)];
        }
        if (fbZFromLeading) {
            for (int i = 0; i < q; ++i)
                fMmeMatrix.ZeroOut(q + p + i);
        }
        ZeroOutDiagonal(fMmeMatrix);
        if (fSuperSubjectKept.Size() != q)
            fSuperSubjectKept.Resize(q, false);
        double logDet = 0.0;
        if (!(fbDerivPass ? SweepLeading(fMmeMatrix, q, fSuperSubjectKept, logDet)
                          : EliminateRandomBlock(q, fSuperSubjectKept, logDet)))
            return false;
        // The leading block is I + L'Z'WZL with tol times its diagonal below 1/2: every pivot
        // passes the sweep's tests (see EliminateRandomBlock).
        if (fbZFromLeading && fSuperSubjectKept.InSet() != q)
            return Fail(kBadRequest);
        if (fbLLPass)
            fLogDetV += logDet;
    }
    if (fbLLPass && !fMmeMatrix.ExtractBlockAndLastRow(q, p, fXvxBlock))
        return Fail(kBadRequest);
    if (!fbDerivPass) {
        fMmeMatrix.Clear();
        return true;
    }
    return ProcessSuperSubjectDeriv();
}

bool GLMMAccumStats::FinishLLComputations() {
    if (!ProcessSuperSubject())
        return false;
    const int p = fNFixed;
    double c = 0.0;
    if (fbLLPass) {
        // Without fixed effects X'V^-1 nu is empty and only nu'V^-1 nu remains.
        if (p > 0 && !fXvxBlock.ExtractPartOfLastRow(0, p, fvXvNu))
            return Fail(kBadRequest);
        c = fXvxBlock.GetElem(p, p);
    }
    double logDet = 0.0;
    if (p > 0) {
        fBetaRedundancy.Resize(p, false);
        fBetaRedundancy.SetRange(0, p - 1, false);
        if (!SweepFixedBlock(fBetaRedundancy, logDet))
            return false;
        fvBeta.resize(static_cast<std::size_t>(p));
        for (int i = 0; i < p; ++i) {
            if (fBetaRedundancy.IsIn(i)) {
                fvBeta[static_cast<std::size_t>(i)] = fXvxBlock.GetElem(p, i);
            } else {
                fvBeta[static_cast<std::size_t>(i)] = 0.0;
                fXvxBlock.ZeroOut(i);
            }
        }
        fXvxBlock.ExtractFirstNRows(fPMatrix);
    } else {
        fvBeta.clear();
        fPMatrix.SetNRows(0, true);
    }
    if (fbLLPass) {
        double fitted = 0.0;
        for (int i = 0; i < p; ++i)
            fitted += fvXvNu[static_cast<std::size_t>(i)] * fvBeta[static_cast<std::size_t>(i)];
        fResidQuad = c - fitted;
        fLogDetXVX = logDet;
        if (fThetaEstType == GLMMConst_800::THETA_REPL) {
            // The count is reduced by the rank of X'V^-1X, not by p.
            const double rank = p > 0 ? static_cast<double>(fBetaRedundancy.InSet()) : 0.0;
            fObjective = (fNWCases - rank) * kLn2Pi + fLogDetV + fResidQuad + fLogDetXVX;
        } else {
            fObjective = fNWCases * kLn2Pi + fResidQuad + fLogDetV;
        }
        fbLLPass = false;
    }
    return true;
}

} // namespace AkGLMM_800
