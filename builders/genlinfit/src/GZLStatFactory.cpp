#include "genlinfit/GZLStatFactory.h"

#include "GZLDataPass.h"
#include "lanes/GZLLanes.h"
#include "GZLEventIndicator.h"
#include "GZLInlineForms.h"
#include "GZLPackedScalars.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkPower.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();
// A kept row of the factored Hessian whose diagonal falls below this is nearly singular.
constexpr double kNearSingularPivot = 0.000316;
// Fitted probabilities of the observed outcomes this close to 1 separate the data.
constexpr double kSeparationMargin = 0.01;
constexpr double kQuasiSeparationLargest = 0.99;
constexpr double kQuasiSeparationSmallest = 0.001;

// A base at or above this has a finite power -2: only smaller bases are asked of AkPower.
constexpr double kSafeInverseSquareBase = 1e-100;

// Whether base^-2 (base > 0) overflows, as the variance and link objects find it.
bool InverseSquareOverflows(double base) {
    if (base >= kSafeInverseSquareBase)
        return false;
    double power = 0.0;
    ReVero_820::AkPower::Power(base, -2.0, power);
    return AkMV::IsMissing(power);
}

bool AllPresent(double v, double vd, double d, double d2) {
    return !(AkMV::IsMissing(v) || AkMV::IsMissing(vd) || AkMV::IsMissing(d) || AkMV::IsMissing(d2));
}

bool IsMultinomial(AkConst::DistType d) {
    return d == AkConst::DIST_ORDINAL_MULTINOMIAL || d == AkConst::DIST_NOMINAL_MULTINOMIAL;
}

} // namespace

GZLStatFactory::GZLStatFactory(GZLDesignMatrix& dm)
    : fDesignMatrix(dm),
      fpSettings(&dm.GetSettings()),
      fDist(fpSettings->GetDistType()),
      fDistParam(fpSettings->GetDistParam()),
      fNCases(dm.GetNumOfCases()),
      fNParams(dm.GetParamSize()),
      fLinkType(fpSettings->GetLinkType()),
      fLinkParam(fpSettings->GetLinkParam()),
      fpLink(ReVero_820::CreateLinkFunction(fLinkType, fLinkParam)),
      fpLogLike(CreateLogLikeFunction(fDist, fNCases, fDistParam, fLinkType)),
      fpVariance(IsMultinomial(fDist) ? nullptr : CreateVarianceFunction(fDist, fDistParam)),
      fLogLike(AkMV::Missing()),
      fNBadRecords(0),
      fbBinomial(fDist == AkConst::DIST_BINOMIAL),
      fbSingleBinomial(fpSettings->IsSingleDependentForBinomial()),
      fMinObserved(kLargest),
      fMaxObserved(-kLargest),
      fMinCategory(kLargest) {
    // The holders carry the ln phi (ln k) row only when that parameter is estimated.
    IGZLLogLikeFunc* extra = (fpSettings->GetScaleType() == GZLConst_800::SCALE_MLE ||
                              fpSettings->GetDistParamType() == GZLConst_800::DIST_PARAM_MLE)
                                 ? fpLogLike.get()
                                 : nullptr;
    fpGradient = std::make_unique<GZLGradientVector>(fNParams, *fpSettings, extra);
    fpHessian = std::make_unique<GZLHessianMatrix>(fNParams, *fpSettings, extra, false);
    if (fDist == AkConst::DIST_ORDINAL_MULTINOMIAL)
        fpOrdinal = std::make_unique<GZLOrdAccumStats>(*fpSettings, fpLink.get(), fpLogLike.get(), fpGradient.get(),
                                                       fpHessian.get(), fNParams);
    if (fDist == AkConst::DIST_NOMINAL_MULTINOMIAL) {
        const int k = fpSettings->GetDependentSize();
        fpNominal = std::make_unique<GZLNomAccumStats>(k > 1 ? fNParams / (k - 1) : 0, k);
    }
    // Both are canonical links, so the information never reads the second derivative's value,
    // only whether it is missing.
    if (fpLink && fpVariance && fpSettings->IsCanonicalLink()) {
        if (fDist == AkConst::DIST_POISSON && fLinkType == AkConst::LINK_LOG)
            fInlineForm = InlineForm::kPoissonLog;
        else if (fDist == AkConst::DIST_BINOMIAL && fLinkType == AkConst::LINK_LOGIT)
            fInlineForm = InlineForm::kBinomialLogit;
    }
}

inline bool GZLStatFactory::InlineValues(double eta, double e, double& mu, double& v, double& vd, double& d,
                                         double& d2) const {
    // Each step gives what the link and variance objects give, missing where they answer
    // missing; false when the mean itself is missing.
    const double missing = AkMV::Missing();
    if (fInlineForm == InlineForm::kPoissonLog) {
        if (!GZLInline::LogMeanFrom(eta, e, mu))
            return false;
        v = mu <= 0.0 ? missing : mu;
        vd = 1.0;
        if (!(mu > 0.0)) {
            d = d2 = missing;
        } else {
            d = 1.0 / mu;
            d2 = InverseSquareOverflows(mu) ? missing : -(1.0 / mu / mu);
        }
        return true;
    }
    if (!GZLInline::LogitMeanFrom(eta, e, mu))
        return false;
    const double q = (1.0 - mu) * mu;
    v = q <= 0.0 ? missing : q;
    vd = 1.0 - 2.0 * mu;
    if (!(mu > 0.0 && 1.0 - mu > 0.0)) {
        d = d2 = missing;
    } else {
        d = 1.0 / q;
        d2 = InverseSquareOverflows(q) ? missing : (2.0 * mu - 1.0) / q / q;
    }
    return true;
}

GZLStatFactory::~GZLStatFactory() = default;

AkStatus GZLStatFactory::Compute(const std::vector<double>& beta, double phi, bool expected, bool llOnly,
                                 bool withoutScale) {
    AkStatus status;
    fMinObserved = kLargest;
    fMaxObserved = -kLargest;
    fMinCategory = kLargest;
    if (fpLogLike)
        fpLogLike->Initialize(phi);
    if (fDist == AkConst::DIST_TWEEDIE) {
        auto& tweedie = static_cast<GZLLogLikeTweedie&>(*fpLogLike);
        if (fpSettings->GetScaleType() == GZLConst_800::SCALE_MLE || !tweedie.LUComputed()) {
            if (!fDesignMatrix.NewPass())
                status = AkStatus(GZLStatus::kNewPass, false);
            else
                status = tweedie.SearchCommonLU(fDesignMatrix);
        }
    }
    fNBadRecords = 0;
    if (status.IsError())
        return status;
    fLogLike = AkMV::Missing();
    if (!llOnly) {
        fvGradient.clear();
        fHessian = AkSymMatrix();
        fpGradient->Initialize(phi);
        fpHessian->Initialize(phi, expected);
    }
    status = GZLDataPass::Start(fDesignMatrix);
    if (status.IsError())
        return status;

    GZLDataPass::Counts counts;
    auto next = [this]() { return fDesignMatrix.Next(); };
    AkCommon_820::AkQueryCancel* cancel = fpSettings->GetCancelPointer();
    if (fpOrdinal) {
        status = GZLDataPass::Loop(cancel, false, counts, next, [&](const GZLDesignMatrixRow& row) {
            return fpOrdinal->UpdateForRow(row, beta, expected, fInitRedundancy, fMinObserved, fMaxObserved,
                                           fMinCategory);
        });
    } else if (fpNominal) {
        fpNominal->Reset(true);
        status = GZLDataPass::Loop(cancel, false, counts, next, [&](const GZLDesignMatrixRow& row) {
            return fpNominal->UpdateForRow(row, beta, fInitRedundancy, fMinObserved, fMaxObserved, fMinCategory,
                                           false);
        });
    } else {
        fvKeptMask.resize(static_cast<std::size_t>(std::max(fNParams, 0)));
        fbAllKept = true;
        for (std::size_t i = 0; i < fvKeptMask.size(); ++i) {
            fvKeptMask[i] = fInitRedundancy.IsIn(static_cast<int>(i)) ? 1 : 0;
            fbAllKept = fbAllKept && fvKeptMask[i] != 0;
        }
        if (fbAllKept && fDesignMatrix.HasPackedRows() && fDesignMatrix.GetPackedWidth() == fNParams &&
            static_cast<int>(beta.size()) >= fNParams)
            status = PackedPass(beta, llOnly, counts.processed, counts.bad);
        else
            status = GZLDataPass::Loop(cancel, false, counts, next,
                                       [&](const GZLDesignMatrixRow& row) { return DoCompute(row, beta, llOnly); });
    }
    fNBadRecords = counts.bad;
    status = GZLDataPass::EndChecks(status, counts);
    if (status.IsError())
        return status;

    if (fpNominal) {
        fLogLike = fpNominal->GetLL();
        if (AkMV::IsMissing(fLogLike))
            return AkStatus(GZLStatus::kCantBuildModel, false);
        if (!llOnly) {
            fvGradient = fpNominal->GetGradient();
            fpNominal->GetHessian(fHessian);
        }
        return status;
    }
    fLogLike = fpLogLike->GetKernelValue();
    if (AkMV::IsMissing(fLogLike))
        return AkStatus(GZLStatus::kCantBuildModel, false);
    if (!llOnly) {
        if (withoutScale) {
            fvGradient = fpGradient->GetValueWithoutScalePart();
            fHessian = fpHessian->GetValueWithoutScalePart();
        } else {
            fvGradient = fpGradient->GetValue();
            fHessian = fpHessian->GetValue();
        }
    }
    return status;
}

bool GZLStatFactory::DoCompute(const GZLDesignMatrixRow& row, const std::vector<double>& beta, bool llOnly) {
    const std::size_t m = std::min({static_cast<std::size_t>(std::max(fNParams, 0)), beta.size(),
                                    row.effectValues.size()});
    double eta = row.offset;
    for (std::size_t i = 0; i < m; ++i)
        eta += row.effectValues[i] * beta[i];
    const double mu = fpLink->GetInverseValue(eta, nullptr);
    if (AkMV::IsMissing(mu))
        return false;
    const double y = fbSingleBinomial ? fpSettings->CheckDepCategory(row.dependent) : row.dependent;
    bool accepted =
        !AkMV::IsMissing(fpLogLike->IncrKernel(y, mu, row.frequencyWeight, row.omegaWeight, AkMV::Missing(),
                                               AkMV::Missing()));
    if (accepted && !llOnly) {
        double v, vd, d, d2;
        if (!LinkVarianceValues(mu, v, vd, d, d2)) {
            accepted = false;
        } else {
            const GZLDesignMatrixRow& kept = KeptColumns(row);
            accepted = fpGradient->Increment(kept, mu, v, d) && fpHessian->Increment(kept, mu, v, vd, d, d2);
        }
    }
    return ObserveBinomial(mu, row.dependent, accepted);
}

AkStatus GZLStatFactory::PackedPass(const std::vector<double>& beta, bool llOnly, int& processed, int& bad) {
    AkCommon_820::AkQueryCancel* cancel = fpSettings->GetCancelPointer();
    const int rows = fDesignMatrix.GetPackedRowCount();
    const int width = fDesignMatrix.GetPackedWidth();
    const double* values = fDesignMatrix.GetPackedValues();
    const PackedScalars scalars(fDesignMatrix);
    const double* dependent = scalars.dependent;
    const double* frequency = scalars.frequency;
    const double* omega = scalars.omega;
    const double* offset = scalars.offset;
    const std::size_t dependentStride = scalars.sy, frequencyStride = scalars.sf, omegaStride = scalars.sw,
                      offsetStride = scalars.so;
    constexpr int kBlock = GZLHessianMatrix::kPackedBlockRows;
    fvBlockWeights.resize(kBlock);
    fvBlockEta.resize(kBlock);
    fvBlockExp.resize(kBlock);
    const bool inlined = fInlineForm != InlineForm::kNone;
    GZLLogLikePoisson* poisson =
        fInlineForm == InlineForm::kPoissonLog ? &static_cast<GZLLogLikePoisson&>(*fpLogLike) : nullptr;
    const double kernelPhi = poisson != nullptr ? poisson->GetPhi() : 0.0;
    const bool poissonLanes = poisson != nullptr && !llOnly && !fbBinomial && fpGradient->PackedIsPlain() &&
                              fpHessian->PackedWeightIsPlain() && kernelPhi > 0.0;
    if (poissonLanes) {
        fvBlockTerm.resize(kBlock);
        fvBlockFactor.resize(kBlock);
        fvBlockPlain.resize(kBlock);
    }
    if (inlined && fInlineForm == InlineForm::kBinomialLogit && fbSingleBinomial && !llOnly &&
        fpGradient->PackedIsPlain() && fpHessian->PackedWeightIsPlain())
        return PackedLogitPass(beta, processed, bad);
    // Each block's rows first get their linear predictors (and for the inline forms e^eta, in
    // lanes), then their scalar work in order (log-likelihood, gradient, the extra parts and
    // their weights in the information), then the block goes into the information matrix as one
    // update.
    for (int start = 0; start < rows; start += kBlock) {
        const int end = std::min(rows, start + kBlock);
        const double* block = values + static_cast<std::size_t>(start) * width;
        GZLInline::LinearPredictors(block, width, end - start, beta.data(),
                                    offset + static_cast<std::size_t>(start) * offsetStride, offsetStride,
                                    fvBlockEta.data());
        if (inlined)
            GZLInline::BlockExp(fvBlockEta.data(), fvBlockExp.data(), end - start);
        if (poissonLanes) {
            // The block's means, kernel terms, gradient factors and weights in lanes; then the
            // sums in row order, as the row-by-row step adds them. A row off the plain road
            // (a mean at the link's limits, a zero weight) takes the row-by-row step.
            const std::size_t s = static_cast<std::size_t>(start);
            GZLInline::BlockPoissonLogStep(fvBlockEta.data(), fvBlockExp.data(), dependent + s * dependentStride,
                                           dependentStride, frequency + s * frequencyStride, frequencyStride,
                                           omega + s * omegaStride, omegaStride, end - start, kernelPhi,
                                           fpGradient->GetPhi(), fpHessian->GetPhi(), fvBlockTerm.data(),
                                           fvBlockFactor.data(), fvBlockWeights.data(), fvBlockPlain.data());
            // The gradient terms of a run of plain rows are added together, in row order, when
            // the run ends: before a row that adds its own, and at the block's end. The kernel
            // terms are added to a running total held here, handed to the log-likelihood object
            // around the rows that take the row-by-row step; the counts are kept here too.
            int run = start;
            const auto addRun = [&](int until) {
                if (until > run)
                    fpGradient->AddPackedFactors(values + static_cast<std::size_t>(run) * width,
                                                 static_cast<std::size_t>(width), fNParams,
                                                 fvBlockFactor.data() + (run - start), until - run);
            };
            const double* term = fvBlockTerm.data();
            const long long* plain = fvBlockPlain.data();
            double* weights = fvBlockWeights.data();
            double kernel = poisson->GetKernelValue();
            int taken = 0, refused = 0;
            const auto handBack = [&]() {
                poisson->SetKernelValue(kernel);
                processed += taken;
                bad += refused;
            };
            for (int r = start; r < end; ++r) {
                const std::size_t inBlock = static_cast<std::size_t>(r - start);
                bool accepted;
                if (plain[inBlock] != 0) {
                    kernel += term[inBlock];
                    accepted = !AkMV::IsMissing(kernel);
                    if (!accepted) {
                        addRun(r);
                        run = r + 1;
                        weights[inBlock] = 0.0;
                    }
                } else {
                    addRun(r);
                    run = r + 1;
                    weights[inBlock] = 0.0;
                    const std::size_t at = static_cast<std::size_t>(r);
                    poisson->SetKernelValue(kernel);
                    accepted = PackedRowStep(values + at * static_cast<std::size_t>(width),
                                             dependent[at * dependentStride], frequency[at * frequencyStride],
                                             omega[at * omegaStride], fvBlockEta[inBlock], fvBlockExp[inBlock],
                                             llOnly, weights[inBlock]);
                    kernel = poisson->GetKernelValue();
                }
                if (accepted)
                    ++taken;
                else
                    ++refused;
                if (GZLDataPass::Cancelled(cancel)) {
                    handBack();
                    return GZLDataPass::CancelledStatus();
                }
            }
            handBack();
            // The next block's rows are asked of memory while this block's update runs, and the
            // next block's linear predictors find them in the cache.
            const std::size_t ahead = static_cast<std::size_t>(std::min(kBlock, rows - end));
            fpHessian->PrefetchDuringNextUpdate(values + static_cast<std::size_t>(end) * width,
                                                ahead * width * sizeof(double));
            // A block whose rows all took the plain road adds its gradient with the information
            // update, which reads each row once for both.
            double* gradient = run == start ? fpGradient->PackedSums(width) : nullptr;
            if (gradient != nullptr) {
                fpHessian->AddPackedBlock(block, end - start, width, fvBlockWeights.data(), fvBlockFactor.data(),
                                          gradient);
                continue;
            }
            addRun(end);
            fpHessian->AddPackedBlock(block, end - start, width, fvBlockWeights.data());
            continue;
        }
        for (int r = start; r < end; ++r) {
            double& weight = fvBlockWeights[static_cast<std::size_t>(r - start)];
            weight = 0.0;
            const std::size_t at = static_cast<std::size_t>(r);
            const std::size_t inBlock = static_cast<std::size_t>(r - start);
            if (PackedRowStep(values + at * static_cast<std::size_t>(width), dependent[at * dependentStride],
                              frequency[at * frequencyStride], omega[at * omegaStride], fvBlockEta[inBlock],
                              fvBlockExp[inBlock], llOnly, weight))
                ++processed;
            else
                ++bad;
            if (GZLDataPass::Cancelled(cancel))
                return GZLDataPass::CancelledStatus();
        }
        if (!llOnly)
            fpHessian->AddPackedBlock(block, end - start, width, fvBlockWeights.data());
    }
    return AkStatus();
}

AkStatus GZLStatFactory::PackedLogitPass(const std::vector<double>& beta, int& processed, int& bad) {
    AkCommon_820::AkQueryCancel* cancel = fpSettings->GetCancelPointer();
    const int rows = fDesignMatrix.GetPackedRowCount();
    const int width = fDesignMatrix.GetPackedWidth();
    const double* values = fDesignMatrix.GetPackedValues();
    const PackedScalars scalars(fDesignMatrix);
    const double* dependent = scalars.dependent;
    const double* frequency = scalars.frequency;
    const double* omega = scalars.omega;
    const double* offset = scalars.offset;
    const std::size_t dependentStride = scalars.sy, frequencyStride = scalars.sf, omegaStride = scalars.sw,
                      offsetStride = scalars.so;
    constexpr int kBlock = GZLHessianMatrix::kPackedBlockRows;
    const std::size_t block = static_cast<std::size_t>(kBlock);
    // One array of kBlock values for each of the step's results.
    fvBlockLogit.resize(kLogitResults * block);
    fvBlockPlain.resize(block);
    double* event = fvBlockLogit.data();
    double* mu = event + block;
    double* observed = mu + block;
    double* coef = observed + block;
    double* factor = coef + block;
    double* weights = fvBlockWeights.data();
    long long* plain = fvBlockPlain.data();
    GZLLogLikeBinomial& binomial = static_cast<GZLLogLikeBinomial&>(*fpLogLike);
    const GZLEventIndicator eventOf(*fpSettings);
    const double eventOfZero = eventOf(0.0), eventOfOne = eventOf(1.0);
    // The kernel terms of a block's plain rows, and which of its rows the row-by-row step
    // refused. Local, so that the compiler knows no store into the gradient or the kernel
    // reaches them.
    double terms[kBlock];
    unsigned char rejected[kBlock];
    // Each block's linear predictors, e^eta and event indicators, then the means, kernel
    // coefficients, gradient factors and weights in lanes, then the sums in row order as the
    // row-by-row step adds them: the kernel terms (their logarithms std::log's), the gradient,
    // the separation statistics. A row off the plain road (a mean at or near the link's limits)
    // takes the row-by-row step; then the block goes into the information matrix as one update.
    for (int start = 0; start < rows; start += kBlock) {
        const int end = std::min(rows, start + kBlock);
        const int n = end - start;
        const std::size_t s = static_cast<std::size_t>(start);
        const double* x = values + s * static_cast<std::size_t>(width);
        GZLInline::LinearPredictors(x, width, n, beta.data(), offset + s * offsetStride, offsetStride,
                                    fvBlockEta.data());
        GZLInline::BlockExp(fvBlockEta.data(), fvBlockExp.data(), n);
        // The event indicators of the stored values 0 and 1 in lanes, without a branch (the
        // outcomes of a 0/1 dependent alternate at random, and a branch on them is mispredicted
        // about every second row); a block that holds any other value takes them all from the
        // indicator, which asks the settings for those.
        const double* stored = dependent + s * dependentStride;
        if (!GZLInline::BlockEventIndicators(stored, dependentStride, n, eventOfZero, eventOfOne, event)) {
            for (int t = 0; t < n; ++t)
                event[t] = eventOf(stored[static_cast<std::size_t>(t) * dependentStride]);
        }
        GZLInline::BlockLogitStep(fvBlockEta.data(), fvBlockExp.data(), event, frequency + s * frequencyStride,
                                  frequencyStride, omega + s * omegaStride, omegaStride, n, binomial.GetPhi(),
                                  fpGradient->GetPhi(), fpHessian->GetPhi(), mu, observed, coef, factor, weights,
                                  plain);
        const double* next = x + block * static_cast<std::size_t>(width);
        int blockBad = 0;
        std::memset(rejected, 0, sizeof rejected);
        // Set when the block is one run whose rows all add their gradient terms: those are then
        // added with the information update, which reads each row once for both.
        bool gradientWithUpdate = false;
        // The block in runs of plain rows, each between rows off the plain road. A run's
        // logarithms come first, in a loop of their own, so that the processor overlaps the
        // calls instead of waiting for each before the row's other sums; then its kernel terms,
        // gradient and separation statistics, each in row order, so the same sums as row by row.
        for (int t = 0; t < n;) {
            if (plain[t] == 0) {
                const std::size_t at = s + static_cast<std::size_t>(t);
                weights[t] = 0.0;
                if (!PackedRowStep(x + static_cast<std::size_t>(t) * static_cast<std::size_t>(width),
                                   dependent[at * dependentStride], frequency[at * frequencyStride],
                                   omega[at * omegaStride], fvBlockEta[static_cast<std::size_t>(t)],
                                   fvBlockExp[static_cast<std::size_t>(t)], false, weights[t])) {
                    rejected[t] = 1;
                    ++blockBad;
                }
                ++t;
                continue;
            }
            int runEnd = t + 1;
            while (runEnd < n && plain[runEnd] != 0)
                ++runEnd;
            // With each logarithm the next block's row u is asked of memory: the linear
            // predictors read the rows at the start of the next block faster than the
            // processor's own prefetching brings them. The row's kernel term goes into a running
            // total held here and its separation statistics are taken in the same loop: those
            // chains wait on the logarithm, and the processor works them out while the next
            // logarithm runs instead of in loops of their own after the run.
            const double kernelAtRun = binomial.GetKernelValue();
            double kernel = kernelAtRun;
            bool missingKernel = false;
            double minObserved = fMinObserved, maxObserved = fMaxObserved, minCategory = fMinCategory;
            for (int u = t; u < runEnd; ++u) {
                terms[u] = coef[u] * std::log(observed[u]);
                kernel += terms[u];
                missingKernel = missingKernel | AkMV::IsMissing(kernel);
                // ObserveEvent's statistics, observed[u] being its fitted probability of the
                // observed outcome.
                minObserved = std::min(minObserved, observed[u]);
                maxObserved = std::max(maxObserved, observed[u]);
                minCategory = std::min({minCategory, mu[u], 1.0 - mu[u]});
            }
            fMinObserved = minObserved;
            fMaxObserved = maxObserved;
            fMinCategory = minCategory;
            if (!missingKernel) {
                // No running kernel came out missing: every row of the run adds its gradient.
                binomial.SetKernelValue(kernel);
                if (t == 0 && runEnd == n)
                    gradientWithUpdate = true;
                else
                    fpGradient->AddPackedFactors(x + static_cast<std::size_t>(t) * static_cast<std::size_t>(width),
                                                 static_cast<std::size_t>(width), fNParams, factor + t, runEnd - t);
                t = runEnd;
                continue;
            }
            // IncrKernel's terms again from the run's first row, row by row; a row whose running
            // kernel comes out missing adds no gradient and no information (a binomial row whose
            // mean is a probability counts as processed whatever its kernel gave).
            for (int from = t; from < runEnd;) {
                int u = from;
                while (u < runEnd && !AkMV::IsMissing(binomial.AddKernelTerm(terms[u])))
                    ++u;
                // The gradient terms of the rows up to the refused one together, in row order.
                if (from == 0 && u == n)
                    gradientWithUpdate = true;
                else if (u > from)
                    fpGradient->AddPackedFactors(x + static_cast<std::size_t>(from) * static_cast<std::size_t>(width),
                                                 static_cast<std::size_t>(width), fNParams, factor + from,
                                                 u - from);
                if (u < runEnd)
                    weights[u++] = 0.0;
                from = u;
            }
            t = runEnd;
        }
        // The cancel object is asked once for every row, as the row-by-row loop asks it, after
        // the block's sums (a cancelled pass's sums are not read); a cancel counts the rows up to
        // the one whose question it answered, as that loop counts them.
        if (cancel != nullptr) {
            int badSoFar = 0;
            for (int t = 0; t < n; ++t) {
                badSoFar += rejected[t];
                if (cancel->GetCancel()) {
                    processed += t + 1 - badSoFar;
                    bad += badSoFar;
                    return GZLDataPass::CancelledStatus();
                }
            }
        }
        processed += n - blockBad;
        bad += blockBad;
        const std::size_t ahead = static_cast<std::size_t>(std::min(kBlock, rows - end));
        fpHessian->PrefetchDuringNextUpdate(next, ahead * width * sizeof(double));
        double* gradient = gradientWithUpdate ? fpGradient->PackedSums(width) : nullptr;
        if (gradient != nullptr) {
            fpHessian->AddPackedBlock(x, n, width, weights, factor, gradient);
        } else {
            if (gradientWithUpdate)
                fpGradient->AddPackedFactors(x, static_cast<std::size_t>(width), fNParams, factor, n);
            fpHessian->AddPackedBlock(x, n, width, weights);
        }
    }
    return AkStatus();
}

inline bool GZLStatFactory::PackedRowStep(const double* x, double dependent, double f, double w, double eta,
                                          double e, bool llOnly, double& weight) {
    const int m = fNParams;
    double mu, v = 0.0, vd = 0.0, d = 0.0, d2 = 0.0;
    const bool inlined = fInlineForm != InlineForm::kNone;
    if (inlined) {
        if (!InlineValues(eta, e, mu, v, vd, d, d2))
            return false;
    } else {
        mu = fpLink->GetInverseValue(eta, nullptr);
        if (AkMV::IsMissing(mu))
            return false;
    }
    const double y = fbSingleBinomial ? fpSettings->CheckDepCategory(dependent) : dependent;
    // The inline forms add the kernel without a virtual call, the Poisson log form without a
    // logarithm.
    double kernel;
    if (fInlineForm == InlineForm::kPoissonLog)
        kernel = static_cast<GZLLogLikePoisson&>(*fpLogLike).IncrKernelLogLink(y, eta, mu, f, w);
    else if (fInlineForm == InlineForm::kBinomialLogit)
        kernel = static_cast<GZLLogLikeBinomial&>(*fpLogLike).IncrKernel(y, mu, f, w, AkMV::Missing(), AkMV::Missing());
    else
        kernel = fpLogLike->IncrKernel(y, mu, f, w, AkMV::Missing(), AkMV::Missing());
    bool accepted = !AkMV::IsMissing(kernel);
    if (accepted && !llOnly) {
        if (!(inlined ? AllPresent(v, vd, d, d2) : LinkVarianceValues(mu, v, vd, d, d2))) {
            accepted = false;
        } else {
            double h = 0.0;
            accepted = fpGradient->IncrementPacked(x, m, y, f, w, mu, v, d) &&
                       fpHessian->PackedRowWeight(x, m, y, f, w, mu, v, vd, d, d2, h);
            if (accepted)
                weight = h;
        }
    }
    // ObserveBinomial with the event indicator y already known.
    if (!(fbBinomial && mu >= 0.0 && mu <= 1.0))
        return accepted;
    if (fbSingleBinomial)
        ObserveEvent(mu, y);
    return true;
}

bool GZLStatFactory::LinkVarianceValues(double mu, double& v, double& vd, double& d, double& d2) const {
    v = fpVariance->Compute(mu);
    vd = fpVariance->Get1stDerivativeValue(mu);
    d = fpLink->Get1stDerivativeValue(mu, nullptr);
    d2 = fpLink->Get2ndDerivativeValue(mu, nullptr);
    return AllPresent(v, vd, d, d2);
}

bool GZLStatFactory::ObserveBinomial(double mu, double dependent, bool accepted) {
    if (!(fbBinomial && mu >= 0.0 && mu <= 1.0))
        return accepted;
    if (fbSingleBinomial)
        ObserveEvent(mu, fpSettings->CheckDepCategory(dependent));
    return true;
}

inline void GZLStatFactory::ObserveEvent(double mu, double event) {
    const double q = event != 0.0 ? mu : 1.0 - mu;
    fMinObserved = std::min(fMinObserved, q);
    fMaxObserved = std::max(fMaxObserved, q);
    fMinCategory = std::min({fMinCategory, mu, 1.0 - mu});
}

const GZLDesignMatrixRow& GZLStatFactory::KeptColumns(const GZLDesignMatrixRow& row) {
    if (fbAllKept && row.effectValues.size() == fvKeptMask.size())
        return row;
    fMaskedRow = row;
    std::vector<double>& x = fMaskedRow.effectValues;
    const std::size_t n = std::min(x.size(), fvKeptMask.size());
    for (std::size_t i = 0; i < n; ++i)
        x[i] = fvKeptMask[i] != 0 ? x[i] : 0.0;
    return fMaskedRow;
}

AkStatus GZLStatFactory::CheckCSOrQCS(const std::vector<double>& /*beta*/) const {
    AkSymMatrix factor(fHessian);
    std::vector<double> ref;
    factor.GetDiagonal(ref);
    AkBitSet kept(factor.GetNRows());
    factor.LTChol(ref, fpSettings->GetTolerance(), kept, false);
    bool nearSingular = false;
    for (int i = 0; i < factor.GetNRows() && !nearSingular; ++i)
        nearSingular = kept.IsIn(i) && factor.GetElem(i, i) < kNearSingularPivot;
    if (1.0 - fMinObserved < kSeparationMargin)
        return AkStatus(GZLStatus::kCompleteSeparation, true);
    const bool quasi = fMaxObserved > kQuasiSeparationLargest ? nearSingular
                                                               : (fMinCategory < kQuasiSeparationSmallest && nearSingular);
    if (quasi)
        return AkStatus(GZLStatus::kQuasiCompleteSeparation, true);
    return AkStatus();
}

bool GZLStatFactory::SetParam(double k) {
    if (!fpVariance || !fpLogLike || !fpHessian || !fpLink)
        return false;
    fpVariance->SetParam(k);
    fpLogLike->SetParam(k);
    fpHessian->SetParam(k);
    if (fLinkType == AkConst::LINK_NEGATIVE_BINOMIAL)
        fpLink->SetParam(k);
    return true;
}

void GZLStatFactory::ExpandGradHessian() {
    fvGradient = fpGradient->GetValue();
    fHessian = fpHessian->GetValue();
}

void GZLStatFactory::Display() const {
    AkDisplay_820::DisplayText(1, "GZLStatFactory display start");
    if (fpLogLike)
        fpLogLike->Display();
    fpGradient->Display();
    fpHessian->Display();
    if (fpOrdinal)
        fpOrdinal->Display();
    if (fpNominal)
        fpNominal->Display(false);
    AkDisplay_820::DisplayD("Log likelihood value", fLogLike);
    AkDisplay_820::DisplayDV("The gradient vector", fvGradient, false);
    AkDisplay_820::DisplayText(1, "The Hessian matrix: ");
    fHessian.Display();
    AkDisplay_820::DisplayText(1, "The initial redundancy indicators: ");
    fInitRedundancy.Display();
    AkDisplay_820::DisplayText(1, "GZLStatFactory display end");
}

} // namespace GZLM_NAMESPACE_800
