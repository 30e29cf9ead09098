/*
 * Builds starting values for a generalized linear model fit and, in a second class, solves the
 * weighted least squares case directly. GZLPreStatFactory turns each row into a working response
 * and weight, gathers their cross products in a pass over the design matrix, then sweeps the
 * predictor pivots to get first coefficients and redundancy flags; the multinomial methods start
 * from category counts instead. Both classes keep coefficients, flags and bad-row counts as
 * members between calls, so their ComputePhi methods need the coefficients in place first.
 * Matrices are copied out before sweeping, because a sweep overwrites them.
 */
#include "genlinfit/GZLPreStatFactory.h"

#include "GZLDataPass.h"
#include "lanes/GZLLanes.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkPower.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using ReVero_820::AkPower;
using AkCommon_820::AkStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkCrossProductAccumulator;
using ReVero_820::AkSymMatrix;

namespace {

// A pivot is swept only when it exceeds this multiple of its reference (the diagonal before the
// sweeps).
constexpr double kSweepTolerance = 1e-12;

// The bytes of memory fetched at once, which the starting-value pass asks for ahead of its use.
constexpr std::size_t kCacheLine = 64;

AkStatus CantBuild() {
    return AkStatus(GZLStatus::kCantBuildModel, false);
}

// Sweeps pivots 0 .. m-1 of s in order against s's own diagonal, marking the swept ones in kept.
void SweepLeading(AkSymMatrix& s, int m, AkBitSet& kept, bool check) {
    std::vector<double> ref;
    // The reference is taken before any sweep because each sweep changes the later pivots. With
    // diagonal 4, 9 and cross product 6, sweeping pivot 0 leaves 9 - 36/4 = 0 for pivot 1, which
    // does not exceed 9e-12, so column 1 stays unmarked as a combination of column 0.
    s.GetDiagonal(ref);
    for (int k = 0; k < m; ++k)
        s.Sweep(k, kSweepTolerance, ref, kept, check);
}

// full := a copy of m on the heap, replacing what it held.
void KeepCopy(const AkSymMatrix& m, AkSymMatrix*& full) {
    // The copy is made before the delete, so full still holds its old matrix if the allocation
    // throws, and m may even be *full. On entry full must be null or point to an object made with
    // new.
    AkSymMatrix* copy = new AkSymMatrix(m);
    delete full;
    full = copy;
}

// 1 / d^2 through the safe power, missing for d = 0 or missing.
double InverseSquare(double d) {
    if (d == 0.0 || AkMV::IsMissing(d))
        return AkMV::Missing();
    double u = AkMV::Missing();
    AkPower::Power(1.0 / d, 2.0, u);
    return u;
}

} // namespace

// fpVariance stays null for the ordinal and nominal multinomial distributions. RowStep's response
// lookup and ComputePhi call through it without a test, so those two distributions have to use the
// ForOrdinal, RedunOrdinal, ForNominal and RedunNominal methods, which never touch it.
GZLPreStatFactory::GZLPreStatFactory(GZLDesignMatrix& dm)
    : fDesignMatrix(dm),
      fpSettings(&dm.GetSettings()),
      fNParams(dm.GetParamSize()),
      fNCases(dm.GetNumOfCases()),
      fpLink(ReVero_820::CreateLinkFunction(fpSettings->GetLinkType(), fpSettings->GetLinkParam())),
      fpVariance(fpSettings->GetDistType() == AkConst::DIST_ORDINAL_MULTINOMIAL ||
                         fpSettings->GetDistType() == AkConst::DIST_NOMINAL_MULTINOMIAL
                     ? nullptr
                     : CreateVarianceFunction(fpSettings->GetDistType(), fpSettings->GetDistParam())),
      fPhi(0.0),
      fNBadRecords(0),
      fbBinomial(fpSettings->GetDistType() == AkConst::DIST_BINOMIAL) {}

GZLPreStatFactory::~GZLPreStatFactory() = default;

bool GZLPreStatFactory::DoCompute(const GZLDesignMatrixRow& row, double phi, AkCrossProductAccumulator& a,
                                  AkCrossProductAccumulator* b) {
    return DoComputeValues(row.effectValues.data(), row.effectValues.size(), row.dependent, row.trials,
                           row.frequencyWeight, row.omegaWeight, row.offset, phi, a, b);
}

// The accumulator a has order p + 1: the predictors, then the working response z in the last
// place. The result tells whether the row counts as processed, not whether it was added, since a
// binomial row can count with weight 0. The plain products in b take the row by its own weight,
// even when a rejects it.
bool GZLPreStatFactory::DoComputeValues(const double* x, std::size_t p, double y, double n, double f, double w,
                                        double offset, double phi, AkCrossProductAccumulator& a,
                                        AkCrossProductAccumulator* b) {
    double weight, z, plainWeight;
    const bool processed = RowStep(y, n, f, w, offset, phi, weight, z, plainWeight);
    if (weight != 0.0) {
        fvWork.resize(p + 1);
        std::copy(x, x + p, fvWork.begin());
        fvWork[p] = z;
        a.AddRow(fvWork.data(), static_cast<int>(fvWork.size()), weight);
    }
    if (b != nullptr && plainWeight != 0.0)
        b->AddRow(x, static_cast<int>(p), plainWeight);
    return processed;
}

// A direct-mapped cache of what depends on the response and trials alone. The table must already
// have its 1 << kResponseSlotBits entries, which WeightedPass allots before its rows are read.
inline GZLPreStatFactory::ResponseStep& GZLPreStatFactory::StepOfResponse(double y, double n) {
    // Comparing bits rather than values makes a hit exact: 0.0 and -0.0 are kept apart, and a NaN
    // finds its own entry again, which == would never allow.
    std::uint64_t yBits, nBits;
    std::memcpy(&yBits, &y, sizeof yBits);
    std::memcpy(&nBits, &n, sizeof nBits);
    // The bits mixed so that small whole counts (0 .. 23 at least) take slots of their own.
    std::uint64_t h = yBits ^ nBits * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    const std::size_t slot = static_cast<std::size_t>(h >> (64 - kResponseSlotBits));
    ResponseStep& r = fvResponseSteps[slot];
    // Two pairs that share a slot simply evict each other. That costs a recomputation but cannot
    // give a wrong step, because both keys are compared in full.
    if (r.filled && r.yBits == yBits && r.nBits == nBits)
        return r;
    FillResponseStep(r, yBits, nBits, y, n);
    return r;
}

void GZLPreStatFactory::FillResponseStep(ResponseStep& r, std::uint64_t yBits, std::uint64_t nBits, double y,
                                         double n) {
    // The new owner of the slot has no row step yet, so the flag must be cleared here, or the
    // packed loop would hand out the weight of the evicted response. The key holds the raw bits,
    // taken before the category check changes y and n, so that later rows with the same raw values
    // match.
    r.filled = true;
    r.rowStepKnown = false;
    r.yBits = yBits;
    r.nBits = nBits;
    if (fpSettings->IsSingleDependentForBinomial()) {
        y = fpSettings->CheckDepCategory(y);
        n = 1.0;
    }
    r.y = y;
    if (fbBinomial) {
        // The events/trials proportion moved half an event towards 1/2 keeps the link finite.
        r.mu = (n * y + 0.5) / (n + 1.0);
    } else {
        r.mu = y;
    }
    // For a binomial y is a proportion: y = 0 with n = 1 gives mu = 0.5/2 = 0.25, and y = 0.3 with
    // n = 10 gives 3.5/11, about 0.318. The link, variance and derivative are all taken at this
    // shifted mean, while r.y keeps the unshifted value for the correction in RowStep.
    r.eta = fpLink->Compute(r.mu, nullptr);
    r.v = fpVariance->Compute(r.mu);
    r.d = fpLink->Get1stDerivativeValue(r.mu, nullptr);
    r.u = InverseSquare(r.d);
    // Each of these would make the weight u / v undefined, zero or of the wrong sign. That
    // includes u == 0, where d is so large that its inverse square underflows.
    r.usable = !(AkMV::IsMissing(r.v) || r.v <= 0.0 || r.d == 0.0 || AkMV::IsMissing(r.d) || AkMV::IsMissing(r.u) ||
                 r.u == 0.0 || (!fbBinomial && AkMV::IsMissing(r.eta)));
    r.meanInUnit = r.mu >= 0.0 && r.mu <= 1.0;
}

// Makes one row's working response z and weight u * f * w / (v * phi). For y = 0, n = 1 and a
// logit link, mu = 0.25, eta is about -1.099 and d = 1/(0.25 * 0.75) = 5.333, so without offset z
// = -1.099 - 0.25 * 5.333, about -2.432. z is set even for a row that is rejected, so callers go
// by the weight.
inline bool GZLPreStatFactory::RowStep(double y, double n, double f, double w, double offset, double phi,
                                       double& weight, double& z, double& plainWeight) {
    const ResponseStep& r = StepOfResponse(y, n);
    z = fbBinomial ? r.eta - offset + (r.y - r.mu) * r.d : r.eta - offset;
    weight = 0.0;
    bool processed = r.usable && !(phi <= 0.0);
    if (processed) {
        const double step = r.u * f * w / (r.v * phi);
        // A zero product of nonzero frequency and scale weight comes from underflow, so the row is
        // rejected. When f or w is itself zero the row counts as processed and just carries no
        // weight.
        if (step == 0.0 && f != 0.0 && w != 0.0)
            processed = false;
        else
            weight = step;
    }
    // Depends on neither phi nor the response. The form of the test turns negative and NaN
    // products into 0.
    plainWeight = f * w > 0.0 ? f * w : 0.0;
    // A binomial row with its mean in 0..1 counts as processed even when its step failed; its
    // weight stays 0, so it changes the counts and not the cross products.
    if (!processed && fbBinomial && r.meanInUnit)
        processed = true;
    return processed;
}

bool GZLPreStatFactory::UsesPackedRows() const {
    // The width must match because the packed rows go to the accumulators in place, with the
    // response taken as column fNParams.
    return fDesignMatrix.HasPackedRows() && fDesignMatrix.GetPackedWidth() == fNParams;
}

AkStatus GZLPreStatFactory::PackedWeightedLoop(double phi, bool skipFlagged, int& processed, int& bad, int& flagged,
                                               AkCrossProductAccumulator& a, AkCrossProductAccumulator* b) {
    // The rows Next would serve, read where they are kept: the same values in the same order.
    // Each run of rows takes its steps first, then goes to the accumulators in place, which add
    // it as AddRow would row by row (a rejected row has weight 0 and adds nothing).
    AkCommon_820::AkQueryCancel* cancel = fpSettings->GetCancelPointer();
    const int rows = fDesignMatrix.GetPackedRowCount();
    const std::size_t width = static_cast<std::size_t>(fDesignMatrix.GetPackedWidth());
    const double* values = fDesignMatrix.GetPackedValues();
    const unsigned char* invalid = fDesignMatrix.GetPackedInvalid();
    // Each scalar column comes with a stride, and the value of row at is at index at * stride. A
    // stride of 0 therefore gives every row the value at index 0, which is what sameScalars tests
    // for.
    std::size_t sy, sn, sf, sw, so;
    const double* dependent = fDesignMatrix.GetPackedScalarColumn(GZLDesignMatrix::kPackedDependent, sy);
    const double* trials = fDesignMatrix.GetPackedScalarColumn(GZLDesignMatrix::kPackedTrials, sn);
    const double* frequency = fDesignMatrix.GetPackedScalarColumn(GZLDesignMatrix::kPackedFrequency, sf);
    const double* omega = fDesignMatrix.GetPackedScalarColumn(GZLDesignMatrix::kPackedOmega, sw);
    const double* offset = fDesignMatrix.GetPackedScalarColumn(GZLDesignMatrix::kPackedOffset, so);
    fvRunWeight.resize(kStepRun);
    fvRunResponse.resize(kStepRun);
    fvRunPlainWeight.resize(kStepRun);
    double* weight = fvRunWeight.data();
    double* response = fvRunResponse.data();
    double* plainWeight = fvRunPlainWeight.data();
    // Without per-row frequencies, scale weights or offsets a row's step is a function of its
    // response and trials and is kept in their slot.
    const bool sameScalars = sf == 0 && sw == 0 && so == 0;
    // A kept row step includes phi and the constant frequency, scale weight and offset, so it must
    // not outlive the pass that made it.
    for (ResponseStep& slot : fvResponseSteps)
        slot.rowStepKnown = false;
    // The counts are kept here and given back at the end (or at a cancel), and a kept step adds
    // its counts without a branch: the rows that are not taken (zero counts) come at random.
    int nProcessed = 0, nBad = 0, nFlagged = 0;
    auto giveCounts = [&]() {
        processed += nProcessed;
        bad += nBad;
        flagged += nFlagged;
    };
    for (int r0 = 0; r0 < rows; r0 += static_cast<int>(kStepRun)) {
        const int m = std::min(static_cast<int>(kStepRun), rows - r0);
        for (int i = 0; i < m; ++i) {
            const std::size_t at = static_cast<std::size_t>(r0 + i);
            // The run's rows are asked of memory while the steps, which do not read them, run.
            const char* row = reinterpret_cast<const char*>(values + at * width);
            for (std::size_t byte = 0; byte < width * sizeof(double); byte += kCacheLine)
                GZLInline::Prefetch(row + byte);
            // A skipped row keeps its place in the run with zero weights, because the accumulators
            // read the run as m consecutive rows of values.
            if (skipFlagged && invalid[at] != 0) {
                weight[i] = 0.0;
                response[i] = 0.0;
                plainWeight[i] = 0.0;
                ++nBad;
                ++nFlagged;
            } else if (sameScalars) {
                const double y = dependent[at * sy], n = trials[at * sn];
                ResponseStep& r = StepOfResponse(y, n);
                if (!r.rowStepKnown) {
                    // RowStep looks up the same y and n and so finds this very slot already
                    // filled. It does not refill the entry while the entry's own fields serve as
                    // its outputs.
                    r.rowTaken = RowStep(y, n, frequency[0], omega[0], offset[0], phi, r.rowWeight, r.rowResponse,
                                         r.rowPlainWeight)
                                     ? 1
                                     : 0;
                    r.rowStepKnown = true;
                }
                weight[i] = r.rowWeight;
                response[i] = r.rowResponse;
                plainWeight[i] = r.rowPlainWeight;
                nProcessed += r.rowTaken;
                nBad += 1 - r.rowTaken;
            } else if (RowStep(dependent[at * sy], trials[at * sn], frequency[at * sf], omega[at * sw],
                               offset[at * so], phi, weight[i], response[i], plainWeight[i])) {
                ++nProcessed;
            } else {
                ++nBad;
            }
            // Tested after each row, so a cancel can come in mid-run. The rows of that run have
            // then been counted but not yet added, and the matrices are not to be used.
            if (GZLDataPass::Cancelled(cancel)) {
                giveCounts();
                return GZLDataPass::CancelledStatus();
            }
        }
        // The last run may be shorter than kStepRun, hence m. The response goes in as the column
        // after the predictors, the same layout DoComputeValues builds by appending z.
        const double* x = values + static_cast<std::size_t>(r0) * width;
        a.AddRowsAndLastColumn(x, static_cast<std::ptrdiff_t>(width), response, weight, m);
        if (b != nullptr)
            b->AddRows(x, static_cast<std::ptrdiff_t>(width), plainWeight, m);
    }
    giveCounts();
    return AkStatus();
}

// Fills a with the weighted products of predictors and working response and, when b is given, b
// with the predictor products under the plain weights. Both matrices must come in zeroed, of order
// fNParams + 1 and fNParams. The packed path and the row-by-row path give the same products.
AkStatus GZLPreStatFactory::WeightedPass(double phi, bool skipFlagged, AkSymMatrix& a, AkSymMatrix* b) {
    GZLDataPass::Counts counts;
    AkStatus status;
    fvResponseSteps.assign(std::size_t{1} << kResponseSlotBits, ResponseStep());
    if (UsesPackedRows()) {
        // These accumulators are local to the branch, so they finish writing to a and b on return,
        // before the caller reads the matrices.
        AkCrossProductAccumulator weighted(a);
        std::unique_ptr<AkCrossProductAccumulator> plain;
        if (b != nullptr)
            plain = std::make_unique<AkCrossProductAccumulator>(*b);
        status = GZLDataPass::Start(fDesignMatrix);
        if (!status.IsError())
            status = PackedWeightedLoop(phi, skipFlagged, counts.processed, counts.bad, counts.flagged, weighted,
                                        plain.get());
        // The end checks are skipped after an error, so a cancelled status reaches the caller
        // unchanged.
        if (!status.IsError())
            status = GZLDataPass::EndChecks(status, counts);
        fNBadRecords = counts.bad;
        return status;
    }
    {
        // Both leave their last rows in the matrices when they go out of scope.
        AkCrossProductAccumulator weighted(a);
        if (b != nullptr) {
            AkCrossProductAccumulator plain(*b);
            status = GZLDataPass::Run(fDesignMatrix, skipFlagged, counts, [&](const GZLDesignMatrixRow& row) {
                return DoCompute(row, phi, weighted, &plain);
            });
        } else {
            status = GZLDataPass::Run(fDesignMatrix, skipFlagged, counts, [&](const GZLDesignMatrixRow& row) {
                return DoCompute(row, phi, weighted, nullptr);
            });
        }
    }
    fNBadRecords = counts.bad;
    return status;
}

void GZLPreStatFactory::SweepWeighted(AkSymMatrix& a, AkBitSet& kept, AkSymMatrix& info, bool keepFull,
                                      AkSymMatrix*& full) {
    // Both copies have to precede the sweep: full gets the whole matrix with the response row,
    // info the predictor block alone. The response, at index fNParams, is never a pivot, so its
    // flag in kept stays false.
    if (keepFull)
        KeepCopy(a, full);
    a.ExtractFirstNRows(info);
    // Resize sets every flag, old and new, to the value given.
    kept.Resize(fNParams + 1, false);
    SweepLeading(a, fNParams, kept, true);
}

// The flags handed back come from the plain products, replacing those StartingStep put in kept.
// fvBeta and fRedundancy still come from the weighted sweep, so the two sets of flags can differ,
// for instance when rows were rejected from the weighted products.
AkStatus GZLPreStatFactory::Compute(double phi, AkBitSet& kept, AkSymMatrix& info, bool keepFull, AkSymMatrix*& full) {
    AkSymMatrix b(fNParams, true);
    const AkStatus status = StartingStep(phi, kept, info, keepFull, full, &b);
    if (status.IsError())
        return status;
    kept.Resize(fNParams + 1, false);
    SweepLeading(b, fNParams, kept, true);
    return status;
}

AkStatus GZLPreStatFactory::ComputeStart(double phi, AkSymMatrix& info, bool keepFull, AkSymMatrix*& full) {
    AkBitSet kept;
    return StartingStep(phi, kept, info, keepFull, full, nullptr);
}

AkStatus GZLPreStatFactory::StartingStep(double phi, AkBitSet& kept, AkSymMatrix& info, bool keepFull,
                                         AkSymMatrix*& full, AkSymMatrix* plain) {
    fvBeta.resize(static_cast<std::size_t>(fNParams));
    AkSymMatrix a(fNParams + 1, true);
    const AkStatus status = WeightedPass(phi, true, a, plain);
    if (status.IsError())
        return status;
    SweepWeighted(a, kept, info, keepFull, full);
    // The coefficients are read from the swept matrix and need the flags of that same sweep, so
    // this must come before Compute reuses kept. The subset then leaves out the flag of the
    // response.
    a.GetRegCoeffs(fvBeta, kept);
    fRedundancy = kept.GetSubset(0, fNParams - 1);
    return status;
}

AkStatus GZLPreStatFactory::ComputeInitRedunInfo(AkBitSet& kept, AkSymMatrix& info, bool keepFull,
                                                 AkSymMatrix*& full) {
    // phi divides every weight, so a fixed scale of 4 gives info a quarter of its size at phi = 1.
    // Flagged rows are not skipped in this pass, and fvBeta is left alone.
    const double phi =
        fpSettings->GetScaleType() == GZLConst_800::SCALE_FIXED ? fpSettings->GetScaleValue() : 1.0;
    AkSymMatrix a(fNParams + 1, true);
    // The plain cross products are not read here.
    const AkStatus status = WeightedPass(phi, false, a, nullptr);
    if (status.IsError())
        return status;
    SweepWeighted(a, kept, info, keepFull, full);
    fRedundancy = kept.GetSubset(0, fNParams - 1);
    return status;
}

// Averages the weighted squared working residuals over the rows processed, not over the sum of
// frequencies. With u, v and the weights all 1, residuals 2 and 1 give (4 + 1)/2 = 2.5. Here the
// link is taken at the raw response, without the binomial shift, and fvBeta must already be set.
AkStatus GZLPreStatFactory::ComputePhi() {
    double sum = 0.0;
    int processed = 0;
    int rejected = 0;
    AkStatus status = GZLDataPass::Start(fDesignMatrix);
    if (!status.IsError()) {
        GZLDataPass::Counts counts;
        status = GZLDataPass::Loop(
            fpSettings->GetCancelPointer(), false, counts, [this]() { return fDesignMatrix.Next(); },
            [&](const GZLDesignMatrixRow& row) {
                const double y = row.dependent;
                const double eta = fpLink->Compute(y, nullptr);
                const double v = fpVariance->Compute(y);
                const double d = fpLink->Get1stDerivativeValue(y, nullptr);
                const double u = InverseSquare(d);
                if (AkMV::IsMissing(eta) || AkMV::IsMissing(v) || AkMV::IsMissing(d) || v <= 0.0 || d == 0.0 ||
                    AkMV::IsMissing(u) || u == 0.0)
                    return false;
                const std::size_t m = std::min(fvBeta.size(), row.effectValues.size());
                double r = eta - row.offset;
                for (std::size_t i = 0; i < m; ++i)
                    r -= row.effectValues[i] * fvBeta[i];
                sum += row.frequencyWeight * row.omegaWeight * u * r * r / v;
                return true;
            });
        processed = counts.processed;
        rejected = counts.bad;
    }
    // A pass in which every row was rejected is an error, while a pass without rows is not and
    // leaves fPhi at 0.
    if (!status.IsError() && rejected > 0 && processed == 0)
        status = CantBuild();
    // Keeps the larger of this count and the one from the earlier pass, as the same row may be bad
    // in both.
    fNBadRecords = std::max(fNBadRecords, rejected);
    fPhi = (!status.IsError() && sum != 0.0 && processed > 0) ? sum / processed : 0.0;
    return status;
}

// Sets the k - 1 thresholds to the link of the cumulative shares, less the mean offset of the
// categories up to there. Counts 20, 30 and 50 give shares 0.2 and 0.5. Every category needs a
// positive count, since an empty one would give two equal thresholds or a share of 0 or 1.
AkStatus GZLPreStatFactory::ComputeInitBetaForOrdinal() {
    const int k = fpSettings->GetDependentSize();
    const auto* counts = fDesignMatrix.GetFactorCounts().GetDependCountsPtr();
    const auto* offsets = fDesignMatrix.GetFactorCounts().GetOffsetCountsForDepCatPtr();
    if (counts == nullptr || static_cast<int>(counts->size()) < k || k < 2)
        return CantBuild();
    AkStatus status;
    double total = 0.0;
    for (int c = 0; c < k; ++c) {
        const double count = (*counts)[static_cast<std::size_t>(c)].first;
        if (!(count > 0.0))
            status = CantBuild();
        total += count;
    }
    if (status.IsError())
        return status;
    fvBeta.resize(static_cast<std::size_t>(fNParams), 0.0);
    double cumCount = 0.0, cumOffset = 0.0;
    for (int c = 0; c + 1 < k && c < fNParams; ++c) {
        cumCount += (*counts)[static_cast<std::size_t>(c)].first;
        if (offsets != nullptr && static_cast<int>(offsets->size()) > c)
            cumOffset += (*offsets)[static_cast<std::size_t>(c)].first;
        double threshold = fpLink->Compute(cumCount / total, nullptr) - cumOffset / cumCount;
        // Subtracting the mean offset can put a threshold below the one before it; it is then
        // raised to that value so that the thresholds never decrease.
        if (c > 0 && threshold < fvBeta[static_cast<std::size_t>(c - 1)])
            threshold = fvBeta[static_cast<std::size_t>(c - 1)];
        fvBeta[static_cast<std::size_t>(c)] = threshold;
    }
    return status;
}

AkStatus GZLPreStatFactory::ComputeInitRedunOrdinal(AkBitSet& kept, AkSymMatrix& info, bool keepFull,
                                                    AkSymMatrix*& full) {
    const int k = fpSettings->GetDependentSize();
    // The number of parameters after the k - 1 thresholds: 5 parameters and 4 categories leave r =
    // 2. In the matrices a single constant column stands for all thresholds, so d has order r + 1,
    // and c one more for the response.
    const int r = fNParams - k + 1;
    if (r < 0)
        return CantBuild();
    AkSymMatrix c(r + 2, true);
    AkSymMatrix d(r + 1, true);
    fvSparseIdx.reserve(static_cast<std::size_t>(r + 2));
    fvSparseVal.reserve(static_cast<std::size_t>(r + 2));
    GZLDataPass::Counts counts;
    const AkStatus status = GZLDataPass::Run(fDesignMatrix, true, counts, [&](const GZLDesignMatrixRow& row) {
        fvSparseIdx.clear();
        fvSparseVal.clear();
        fvSparseIdx.push_back(0);
        fvSparseVal.push_back(1.0);
        const int m = std::min(r, static_cast<int>(row.effectValues.size()));
        for (int i = 0; i < m; ++i) {
            const double x = row.effectValues[static_cast<std::size_t>(i)];
            if (x != 0.0) {
                fvSparseIdx.push_back(i + 1);
                // Predictors enter with a minus sign, as they are subtracted from the threshold in
                // the linear predictor. Zeros are left out of the sparse lists because they add
                // nothing to the products.
                fvSparseVal.push_back(-x);
            }
        }
        const double weight = row.frequencyWeight * row.omegaWeight;
        const bool ok = d.UpdateXXSparse(static_cast<int>(fvSparseIdx.size()), fvSparseIdx, fvSparseVal, weight);
        fvSparseIdx.push_back(r + 1);
        fvSparseVal.push_back(row.dependent);
        // The update of c is called first and ok tested after it, so c receives the row even if
        // the update of d failed.
        return c.UpdateXXSparse(static_cast<int>(fvSparseIdx.size()), fvSparseIdx, fvSparseVal, weight) && ok;
    });
    fNBadRecords = counts.bad;
    if (status.IsError())
        return status;
    if (keepFull)
        KeepCopy(c, full);
    info = d;
    AkBitSet swept(r + 1);
    SweepLeading(d, r + 1, swept, true);
    kept.Resize(fNParams, false);
    // The thresholds are always kept. Predictor i of the sweep belongs to parameter k - 2 + i, so
    // with k = 4 predictors 1 and 2 set flags 3 and 4, right after thresholds 0 to 2.
    for (int i = 0; i + 1 < k && i < fNParams; ++i)
        kept.Set(i, true);
    for (int i = 1; i <= r; ++i)
        kept.Set(k - 2 + i, swept.IsIn(i));
    fRedundancy = kept;
    return status;
}

// Puts the log of each category's count over that of the last, reference category in its
// intercept, less the category's mean offset. With 6 parameters and counts 20, 30 and 50, q is 3,
// so log(0.4) = -0.916 goes to index 0 and log(0.6) = -0.511 to index 3. Without an intercept no
// logits are set.
AkStatus GZLPreStatFactory::ComputeInitBetaForNominal() {
    fvBeta.resize(static_cast<std::size_t>(fNParams), 0.0);
    if (!fDesignMatrix.GetInterceptUse())
        return AkStatus();
    const int k = fpSettings->GetDependentSize();
    const auto* counts = fDesignMatrix.GetFactorCounts().GetDependCountsPtr();
    const auto* offsets = fDesignMatrix.GetFactorCounts().GetOffsetCountsForDepCatPtr();
    if (k <= 1 || counts == nullptr || static_cast<int>(counts->size()) != k ||
        (offsets != nullptr && static_cast<int>(offsets->size()) != k))
        return CantBuild();
    const double nRef = (*counts)[static_cast<std::size_t>(k - 1)].first;
    if (!(nRef > 0.0))
        return CantBuild();
    const int q = fNParams / (k - 1);
    for (int i = 0; i + 1 < k; ++i) {
        const double ni = (*counts)[static_cast<std::size_t>(i)].first;
        if (!(ni > 0.0))
            return CantBuild();
        double logit = std::log(ni / nRef);
        if (offsets != nullptr)
            logit -= (*offsets)[static_cast<std::size_t>(i)].first / ni;
        if (i * q < fNParams)
            fvBeta[static_cast<std::size_t>(i * q)] = logit;
    }
    return AkStatus();
}

AkStatus GZLPreStatFactory::ComputeInitRedunNominal(AkBitSet& kept, AkSymMatrix& info, bool keepFull,
                                                    AkSymMatrix*& full) {
    const int k = fpSettings->GetDependentSize();
    if (k <= 1)
        return CantBuild();
    const int q = fNParams / (k - 1);
    AkSymMatrix e(fNParams + 1, true);
    AkSymMatrix f(q, true);
    fvSparseIdx.reserve(static_cast<std::size_t>(fNParams + 1));
    fvSparseVal.reserve(static_cast<std::size_t>(fNParams + 1));
    GZLDataPass::Counts counts;
    const AkStatus status = GZLDataPass::Run(fDesignMatrix, true, counts, [&](const GZLDesignMatrixRow& row) {
        const double weight = row.frequencyWeight * row.omegaWeight;
        const int m = std::min(q, static_cast<int>(row.effectValues.size()));
        fvSparseIdx.clear();
        fvSparseVal.clear();
        for (int i = 0; i < m; ++i) {
            const double x = row.effectValues[static_cast<std::size_t>(i)];
            if (x != 0.0) {
                fvSparseIdx.push_back(i);
                fvSparseVal.push_back(x);
            }
        }
        const int nz = static_cast<int>(fvSparseIdx.size());
        // f takes the row before it is repeated, so it stays of order q. The loop below copies the
        // first nz entries with indices moved by c * q: for k = 3 and q = 2, indices 0 and 1 are
        // followed by 2 and 3, and the response has index 4.
        const bool ok = f.UpdateXXSparse(nz, fvSparseIdx, fvSparseVal, weight);
        // The row repeated once per non-reference category, the response last.
        for (int c = 1; c + 1 < k; ++c) {
            for (int j = 0; j < nz; ++j) {
                fvSparseIdx.push_back(fvSparseIdx[static_cast<std::size_t>(j)] + c * q);
                fvSparseVal.push_back(fvSparseVal[static_cast<std::size_t>(j)]);
            }
        }
        if (row.dependent != 0.0) {
            fvSparseIdx.push_back(fNParams);
            fvSparseVal.push_back(row.dependent);
        }
        return e.UpdateXXSparse(static_cast<int>(fvSparseIdx.size()), fvSparseIdx, fvSparseVal, weight) && ok;
    });
    fNBadRecords = counts.bad;
    if (status.IsError())
        return status;
    info = f;
    if (keepFull)
        KeepCopy(e, full);
    kept.Resize(fNParams, false);
    SweepLeading(e, fNParams, kept, false);
    fRedundancy = kept;
    return status;
}

// Takes given coefficients in place of computed ones: a short vector is padded with zeros and
// surplus entries are dropped, so fvBeta always has fNParams entries.
void GZLPreStatFactory::SetBeta(const std::vector<double>& b) {
    fvBeta.assign(static_cast<std::size_t>(std::max(fNParams, 0)), 0.0);
    const std::size_t m = std::min(fvBeta.size(), b.size());
    std::copy(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(m), fvBeta.begin());
}

void GZLPreStatFactory::Display() const {
    AkDisplay_820::DisplayText(1, "GZLPreStatFactory display start");
    AkDisplay_820::DisplayDV("The initial beta", fvBeta, false);
    AkDisplay_820::DisplayText(1, "GZLPreStatFactory display end");
}

// ---- closed form ----

GZLClosedFormFactory::GZLClosedFormFactory(GZLDesignMatrix& dm)
    : fDesignMatrix(dm),
      fpSettings(&dm.GetSettings()),
      fNCases(dm.GetNumOfCases()),
      fNParams(dm.GetParamSize()),
      fPhi(AkMV::Missing()),
      fNBadRecords(0),
      fSumOfLogs(0.0),
      fbBinomial(fpSettings->GetDistType() == AkConst::DIST_BINOMIAL) {}

// Solves weighted least squares of the response less its offset in one pass. A row of the wrong
// length, or whose weight is not positive, is rejected and counted as bad.
AkStatus GZLClosedFormFactory::Compute(AkSymMatrix& info, bool keepFull, AkSymMatrix*& full) {
    fvEstimates.resize(static_cast<std::size_t>(fNParams));
    AkSymMatrix m(fNParams + 1, true);
    const std::size_t p = static_cast<std::size_t>(fNParams);
    fvWork.resize(p + 1);
    GZLDataPass::Counts counts;
    AkStatus status;
    {
        // The inner block ends the accumulator's life before m is copied or swept, so that its
        // last rows are in the matrix by then.
        AkCrossProductAccumulator cross(m);
        status = GZLDataPass::Run(fDesignMatrix, true, counts, [&](const GZLDesignMatrixRow& row) {
            const double weight = row.frequencyWeight * row.omegaWeight;
            if (row.effectValues.size() != p || !(weight > 0.0))
                return false;
            std::copy(row.effectValues.begin(), row.effectValues.end(), fvWork.begin());
            fvWork[p] = row.dependent - row.offset;
            return cross.AddRow(fvWork.data(), static_cast<int>(fvWork.size()), weight);
        });
    }
    fNBadRecords = counts.bad;
    if (status.IsError())
        return status;
    if (keepFull)
        KeepCopy(m, full);
    m.ExtractFirstNRows(info);
    AkBitSet swept(fNParams + 1);
    if (fNParams > 0) {
        double logDet = 0.0;
        if (!m.SweepOnMany(fNParams, kSweepTolerance, true, swept, logDet, true, nullptr))
            return AkStatus(GZLStatus::kInternalError, false);
        fSumOfLogs += logDet;
    }
    m.GetRegCoeffs(fvEstimates, swept);
    // Here the flag of the response column is kept too, so fRedundancy has fNParams + 1 flags, one
    // more than GZLPreStatFactory stores.
    fRedundancy = swept;
    return status;
}

// The mean squared residual about the estimates from Compute, which must have run before. The
// divisor is the number of cases, with no deduction for parameters: weighted squares adding up to
// 6 over 4 cases give 1.5.
AkStatus GZLClosedFormFactory::ComputePhi() {
    double sum = 0.0;
    GZLDataPass::Counts counts;
    const AkStatus status = GZLDataPass::Run(fDesignMatrix, false, counts, [&](const GZLDesignMatrixRow& row) {
        const std::size_t m = std::min(fvEstimates.size(), row.effectValues.size());
        double fitted = row.offset;
        for (std::size_t i = 0; i < m; ++i)
            fitted += row.effectValues[i] * fvEstimates[i];
        const double y = row.dependent;
        // A residual that is mere rounding is left out, so a perfect fit gives exactly 0 and not a
        // tiny positive value.
        if (!AkPower::AlmostEqual(y, fitted, 8.0))
            sum += row.frequencyWeight * row.omegaWeight * (y - fitted) * (y - fitted);
        return true;
    });
    if (status.IsError())
        return status;
    fPhi = sum / fNCases;
    return status;
}

void GZLClosedFormFactory::Display() const {
    AkDisplay_820::DisplayText(1, "GZLClosedFormFactory display start");
    AkDisplay_820::DisplayDV("The beta", fvEstimates, false);
    AkDisplay_820::DisplayText(1, "GZLClosedFormFactory display end");
}

} // namespace GZLM_NAMESPACE_800
