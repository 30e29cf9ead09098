/*
 * Runs the passes over the data that follow a fit. The first class sums deviance, Pearson
 * statistic and the constant part of the log likelihood; the second sums the robust covariance
 * part, the kernel at the final scale, the Hessian and the score test. Each pass rewinds the
 * design matrix, initialises its accumulators with the scale, feeds the rows through one of
 * several roads and reads the sums only after the end checks. Multinomial models go to their own
 * accumulators, while other models may read packed rows directly, with family-specific loops that
 * must give the same terms as the row-at-a-time code.
 */
#include "genlinfit/GZLPostStatFactory.h"

#include "lanes/GZLLanes.h"
#include "GZLDataPass.h"
#include "GZLEventIndicator.h"
#include "GZLInlineForms.h"
#include "GZLPackedScalars.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <algorithm>
#include <cmath>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkSymMatrix;

namespace {

// These two families get no variance function, so code that dereferences fpVariance must not be
// reached for them; their rows go to fpOrdinal or fpNominal instead.
bool IsMultinomial(AkConst::DistType d) {
    return d == AkConst::DIST_ORDINAL_MULTINOMIAL || d == AkConst::DIST_NOMINAL_MULTINOMIAL;
}

// The sum stops at the shortest of the limit, the coefficients and the row's effects, so a longer
// beta is simply cut. The score test relies on the limit to form the predictor from the first
// fNParams coefficients alone.
double LinearPredictor(const GZLDesignMatrixRow& row, const std::vector<double>& beta, std::size_t limit) {
    const std::size_t m = std::min({limit, beta.size(), row.effectValues.size()});
    double eta = row.offset;
    for (std::size_t i = 0; i < m; ++i)
        eta += row.effectValues[i] * beta[i];
    return eta;
}

// A nominal model has one block of coefficients for each category but one: p = 6 with k = 4 gives
// 6 / 3 = 2 per block. With k of 1 or less the answer is 0, which avoids a division by zero.
int NominalBlock(const GZLSettings& s, int p) {
    const int k = s.GetDependentSize();
    return k > 1 ? p / (k - 1) : 0;
}

} // namespace

// ---- deviance, Pearson and constant part ----

GZLPostStatFactory::GZLPostStatFactory(GZLDesignMatrix& dm)
    : fDesignMatrix(dm),
      fpSettings(&dm.GetSettings()),
      fNParams(dm.GetParamSize()),
      fDeviance(AkMV::Missing()),
      fPearson(AkMV::Missing()),
      fConstPart(AkMV::Missing()),
      fNCases(dm.GetNumOfCases()),
      fDistParam(fpSettings->GetDistParam()),
      fDist(fpSettings->GetDistType()),
      fpLink(ReVero_820::CreateLinkFunction(fpSettings->GetLinkType(), fpSettings->GetLinkParam())),
      fpVariance(IsMultinomial(fDist) ? nullptr : CreateVarianceFunction(fDist, fDistParam)),
      fpPearson(CreatePearsonFunction(fDist)),
      fpDevianceFunc(CreateDevianceFunction(fDist, fDistParam)),
      fpLogLike(CreateLogLikeFunction(fDist, fNCases, fDistParam, fpSettings->GetLinkType())),
      fNBadRecords(0),
      fbBinomial(fDist == AkConst::DIST_BINOMIAL),
      fbSingleBinomial(fpSettings->IsSingleDependentForBinomial()) {
    // fpEventOf exists only under this flag, and RowScalars, PackedPass and PackedSingleLogitPass
    // dereference it without a test, so they must stay behind the same flag.
    if (fbSingleBinomial)
        fpEventOf = std::make_unique<const GZLEventIndicator>(*fpSettings);
    // Both means are those of the link objects, computed without a virtual call.
    if (fpLink && fpVariance && fpSettings->IsCanonicalLink()) {
        if (fDist == AkConst::DIST_POISSON && fpSettings->GetLinkType() == AkConst::LINK_LOG)
            fInlineForm = InlineForm::kPoissonLog;
        else if (fDist == AkConst::DIST_BINOMIAL && fpSettings->GetLinkType() == AkConst::LINK_LOGIT)
            fInlineForm = InlineForm::kBinomialLogit;
    }
    // The accumulators receive bare pointers to the link, deviance, Pearson and likelihood objects
    // owned here. Those objects must therefore exist before this point and must not be replaced
    // while the accumulators are in use.
    if (fDist == AkConst::DIST_ORDINAL_MULTINOMIAL)
        fpOrdinal = std::make_unique<GZLOrdAccumStatsPost>(*fpSettings, fpLink.get(), fpDevianceFunc.get(),
                                                           fpPearson.get(), fNParams, fpLogLike.get());
    if (fDist == AkConst::DIST_NOMINAL_MULTINOMIAL)
        fpNominal = std::make_unique<GZLNomAccumStatsPost>(NominalBlock(*fpSettings, fNParams),
                                                           fpSettings->GetDependentSize(), fpDevianceFunc.get(),
                                                           fpPearson.get(), fpLogLike.get());
}

GZLPostStatFactory::~GZLPostStatFactory() = default;

// Both the served rows and the packed rows end in DoComputeValues, which takes plain scalars so
// that the packed roads need not build a row object.
bool GZLPostStatFactory::DoCompute(const GZLDesignMatrixRow& row, const std::vector<double>& beta) {
    return DoComputeValues(LinearPredictor(row, beta, beta.size()), row.dependent, row.frequencyWeight,
                           row.omegaWeight, row.events, row.trials);
}

double GZLPostStatFactory::Mean(double eta) const {
    double mu = 0.0;
    switch (fInlineForm) {
    case InlineForm::kPoissonLog:
    case InlineForm::kBinomialLogit: {
        // e^eta as the packed passes take it a block at a time, so that a row gives the same
        // terms on every road.
        double e;
        // A NaN fails both comparisons and so takes the std::exp branch, which hands the NaN on.
        if (eta >= GZLInline::kLinkExpLow && eta <= GZLInline::kLinkExpHigh)
            GZLInline::BlockExp(&eta, &e, 1);
        else
            e = std::exp(eta);  // not read beyond the range but for a NaN
        // The helper answers whether the mean is defined; if it is not, the caller sees a missing
        // value, just as it would test for one from the link object.
        const bool known = fInlineForm == InlineForm::kPoissonLog ? GZLInline::LogMeanFrom(eta, e, mu)
                                                                   : GZLInline::LogitMeanFrom(eta, e, mu);
        return known ? mu : AkMV::Missing();
    }
    default:
        return fpLink->GetInverseValue(eta, nullptr);
    }
}

// Adds one row to the deviance, Pearson and constant sums and answers whether the row counts as
// processed. The terms need a mean and a positive variance, and a row without a mean is counted in
// fNRowsWithoutMean, from which Run later derives its mean counts.
bool GZLPostStatFactory::DoComputeValues(double eta, double y, double f, double w, double events, double trials) {
    const double mu = Mean(eta);
    bool fitGood = false;
    if (AkMV::IsMissing(mu)) {
        ++fNRowsWithoutMean;
    } else {
        // The mean is observed before the variance test, so means of exactly 0 or 1, whose
        // variance is 0, are recorded too.
        if (fbBinomial)
            ObserveBinomialMean(mu);
        const double v = fpVariance->Compute(mu);
        if (!AkMV::IsMissing(v) && v > 0.0) {
            double dev, pearson;
            // For a single 0/1 dependent the trials already hold frequency times scale weight, so
            // both weights are passed as 1; passing f and w again would count them twice. With f =
            // 2 and w = 3 the row enters once, with 6 trials.
            if (fbSingleBinomial) {
                dev = fpDevianceFunc->Compute(mu, y, 1.0, 1.0, trials, AkMV::Missing());
                pearson = fpPearson->Compute(mu, y, mu * (1.0 - mu), 1.0, 1.0, trials);
            } else {
                dev = fpDevianceFunc->Compute(mu, y, f, w, 1.0, events);
                pearson = fpPearson->Compute(mu, y, v, f, w, 1.0);
            }
            fitGood = !AkMV::IsMissing(dev) && !AkMV::IsMissing(pearson);
        }
    }
    // The constant part is added whether or not the mean and the fit terms were usable, since it
    // does not depend on the mean.
    const double constant = ConstantValues(y, f, w, events, trials);
    bool accepted = fitGood && !AkMV::IsMissing(constant);
    // A binomial row with a mean in [0, 1] is processed even if a term is missing. A mean of
    // exactly 0 or 1 has variance 0 and adds no deviance or Pearson term, yet its row must not be
    // reported as bad.
    if (!accepted && fbBinomial && mu >= 0.0 && mu <= 1.0)
        accepted = true;
    return accepted;
}

double GZLPostStatFactory::ConstantValues(double y, double f, double w, double events, double trials) {
    if (fbSingleBinomial)
        return static_cast<GZLLogLikeBinomial&>(*fpLogLike).IncrNonKernelPartSingleDependent(trials, events);
    // For example, a scale weight of 10 on a row with 5 trials is passed on as 10 / 5 = 2. With 0
    // trials the weight goes through unchanged, which avoids the division.
    if (fbBinomial) {
        // The scale weight of an events/trials row already carries the trials; the binomial
        // coefficient counts once per frequency.
        const double wt = trials != 0.0 ? w / trials : w;
        return fpLogLike->IncrNonKernelPart(y, f, wt, trials, events);
    }
    return fpLogLike->IncrNonKernelPart(y, f, w, trials, events);
}

// Decides whether a pass may bypass the row iterator. The packed loops read exactly fNParams
// coefficients from beta.data() with no bounds test, so the packed width must equal fNParams and
// beta must be at least that long. If a condition fails, Run falls back to serving rows one at a
// time.
bool GZLPostStatFactory::UsesPackedRows(const std::vector<double>& beta) const {
    // A single 0/1 dependent sums over its aggregated rows: the packed rows themselves when every
    // record has a pattern of its own.
    const bool rowsServed = !fbSingleBinomial || (fDesignMatrix.AggregateRowsAreRecordRows() &&
                                                  fDesignMatrix.GetNumOfRowsForDP() ==
                                                      fDesignMatrix.GetPackedRowCount());
    return !fpOrdinal && !fpNominal && rowsServed && fDesignMatrix.HasPackedRows() &&
           fDesignMatrix.GetPackedWidth() == fNParams && beta.size() >= static_cast<std::size_t>(fNParams);
}

// For other dependents, events and trials are left as the caller loaded them and only y is set.
// For a single 0/1 dependent all three are formed here: an event with f = 2 and w = 1.5 gives
// events 3, trials 3 and y = 1, and a non-event gives events 0, trials 3 and y = 0.
void GZLPostStatFactory::RowScalars(double dependent, double f, double w, double& events, double& trials,
                                    double& y) const {
    if (!fbSingleBinomial) {
        y = dependent;
        return;
    }
    // The record's own pattern totals, as the aggregated row carries them.
    const double weight = f * w;
    events = (*fpEventOf)(dependent) * weight;
    trials = weight;
    y = events / trials;
}

// All loops here share the row index r, and each goes on where the one before stopped. A full pass
// finishes in the first loop; with constantOnly that loop ends after the first processed row, and
// one of the later loops takes the rest.
AkStatus GZLPostStatFactory::PackedPass(const std::vector<double>& beta, bool constantOnly, int& processed, int& bad) {
    // The rows Next would serve, read where they are kept: the same values in the same order.
    AkCommon_820::AkQueryCancel* cancel = fpSettings->GetCancelPointer();
    const int rows = fDesignMatrix.GetPackedRowCount();
    const int width = fDesignMatrix.GetPackedWidth();
    const double* values = fDesignMatrix.GetPackedValues();
    const PackedScalars scalars(fDesignMatrix);
    const std::size_t sy = scalars.sy, se = scalars.se, st = scalars.st, sf = scalars.sf, sw = scalars.sw,
                      so = scalars.so;
    const double* dependent = scalars.dependent;
    const double* events = scalars.events;
    const double* trials = scalars.trials;
    const double* frequency = scalars.frequency;
    const double* omega = scalars.omega;
    const double* offset = scalars.offset;
    const double* b = beta.data();
    int r = 0;
    // With constantOnly the rows up to the first processed one are taken whole, which decides
    // the pass's status as the whole pass would; after it only the constant part, which reads
    // no design values, is added.
    for (; r < rows && !(constantOnly && processed > 0); ++r) {
        const std::size_t at = static_cast<std::size_t>(r);
        double eta;
        // The predictor is formed by the same helper as in the block loops, here with a count of
        // 1.
        GZLInline::LinearPredictors(values + at * static_cast<std::size_t>(width), width, 1, b, offset + at * so, so,
                                    &eta);
        double e = events[at * se], n = trials[at * st], y;
        RowScalars(dependent[at * sy], frequency[at * sf], omega[at * sw], e, n, y);
        if (DoComputeValues(eta, y, frequency[at * sf], omega[at * sw], e, n))
            ++processed;
        else
            ++bad;
        if (GZLDataPass::Cancelled(cancel))
            return GZLDataPass::CancelledStatus();
    }
    // Only a constantOnly pass gets here with rows left. The rows are counted as processed without
    // testing their terms, because the first loop has already settled the status.
    if (fInlineForm == InlineForm::kPoissonLog) {
        // ConstantValues of the Poisson family without a virtual call.
        auto& logLike = static_cast<GZLLogLikePoisson&>(*fpLogLike);
        for (; r < rows; ++r) {
            const std::size_t at = static_cast<std::size_t>(r);
            logLike.AddNonKernelTerm(dependent[at * sy], frequency[at * sf], omega[at * sw]);
            ++processed;
            if (GZLDataPass::Cancelled(cancel))
                return GZLDataPass::CancelledStatus();
        }
    }
    if (fbSingleBinomial && r < rows) {
        // ConstantValues of a single 0/1 dependent, the event indicators a block at a time.
        auto& logLike = static_cast<GZLLogLikeBinomial&>(*fpLogLike);
        const GZLEventIndicator& eventOf = *fpEventOf;
        // The indicator is evaluated once for each of the two usual values and the block helper
        // picks between them. If the helper answers false, the whole block is filled again by
        // asking eventOf for each stored value.
        const double eventOfZero = eventOf(0.0), eventOfOne = eventOf(1.0);
        constexpr int kBlock = 256;
        double event[kBlock];
        while (r < rows) {
            // The last block may be short: 600 rows give blocks of 256, 256 and 88.
            const int n = std::min(kBlock, rows - r);
            const double* stored = dependent + static_cast<std::size_t>(r) * sy;
            if (!GZLInline::BlockEventIndicators(stored, sy, n, eventOfZero, eventOfOne, event)) {
                for (int t = 0; t < n; ++t)
                    event[t] = eventOf(stored[static_cast<std::size_t>(t) * sy]);
            }
            for (int t = 0; t < n; ++t, ++r) {
                const std::size_t at = static_cast<std::size_t>(r);
                // These are the trials and events RowScalars would form, without y, which this
                // constant part does not take.
                const double rowTrials = frequency[at * sf] * omega[at * sw];
                logLike.IncrNonKernelPartSingleDependent(rowTrials, event[t] * rowTrials);
                ++processed;
                if (GZLDataPass::Cancelled(cancel))
                    return GZLDataPass::CancelledStatus();
            }
        }
    }
    // The remaining families go through ConstantValues. If one of the two special loops above has
    // run, r already equals rows and nothing is added twice.
    for (; r < rows; ++r) {
        const std::size_t at = static_cast<std::size_t>(r);
        double e = events[at * se], n = trials[at * st], y;
        RowScalars(dependent[at * sy], frequency[at * sf], omega[at * sw], e, n, y);
        ConstantValues(y, frequency[at * sf], omega[at * sw], e, n);
        ++processed;
        if (GZLDataPass::Cancelled(cancel))
            return GZLDataPass::CancelledStatus();
    }
    return AkStatus();
}

namespace {

// Every packed row in order, its linear predictor formed 128 rows at a time as a row at a time
// forms it, and with kWithExp its e^eta (BlockExp's, as the iteration passes take it; meant only
// for eta inside the links' range, 0 without kWithExp): rowStep(eta, e, scalars, row) answers
// whether the row was processed. Cancel is asked after every row.
template <bool kWithExp, class RowStep>
AkStatus PackedRowsLoop(const GZLDesignMatrix& dm, AkCommon_820::AkQueryCancel* cancel, const std::vector<double>& beta,
                        int& processed, int& bad, RowStep rowStep) {
    const int rows = dm.GetPackedRowCount();
    const int width = dm.GetPackedWidth();
    const double* values = dm.GetPackedValues();
    const PackedScalars scalars(dm);
    constexpr int kBlock = 128;
    double eta[kBlock];
    // The zeros matter when kWithExp is false: rowStep is still handed e[t], which would otherwise
    // be read uninitialised.
    double e[kBlock] = {};
    for (int first = 0; first < rows; first += kBlock) {
        const int count = std::min(kBlock, rows - first);
        const std::size_t base = static_cast<std::size_t>(first);
        GZLInline::LinearPredictors(values + base * static_cast<std::size_t>(width), width, count, beta.data(),
                                    scalars.offset + base * scalars.so, scalars.so, eta);
        if (kWithExp)
            GZLInline::BlockExp(eta, e, count);
        // With each row the next block's row t is asked of memory: the rows' terms (their
        // logarithms) do not read them, and the next block's linear predictors find them in the
        // cache instead of waiting for each.
        const double* next = values + (base + static_cast<std::size_t>(count)) * static_cast<std::size_t>(width);
        // The number of rows in the next block, 0 in the last one, so nothing past the end is
        // requested. With 300 rows the second block starts at 128 and sees min(128, 300 - 128 -
        // 128) = 44 rows ahead.
        const int ahead = std::min(kBlock, rows - first - count);
        for (int t = 0; t < count; ++t) {
            if (t < ahead) {
                const double* row = next + static_cast<std::size_t>(t) * static_cast<std::size_t>(width);
                // Eight doubles are 64 bytes, the usual cache line, so one request per step covers
                // a line.
                for (int k = 0; k < width; k += 8)
                    GZLInline::Prefetch(row + k);
                // A row need not start on a line boundary, so its last element can lie on a line
                // that the steps of 8 miss; this request covers it.
                GZLInline::Prefetch(row + width - 1);
            }
            if (rowStep(eta[t], e[t], scalars, base + static_cast<std::size_t>(t)))
                ++processed;
            else
                ++bad;
            if (GZLDataPass::Cancelled(cancel))
                return GZLDataPass::CancelledStatus();
        }
    }
    return AkStatus();
}

} // namespace

// Run must choose this pass only for kPoissonLog, since the casts below rest on the Poisson
// family. Rows the short form cannot take go to DoComputeValues, which also keeps the count of
// rows without a mean; a row handled in line has a mean by construction.
AkStatus GZLPostStatFactory::PackedPoissonLogPass(const std::vector<double>& beta, bool constantGiven, int& processed,
                                                  int& bad) {
    // The family's own members, called without a virtual call (the classes are final).
    auto& deviance = static_cast<GZLDeviancePoisson&>(*fpDevianceFunc);
    auto& pearson = static_cast<GZLPearson&>(*fpPearson);
    auto& logLike = static_cast<GZLLogLikePoisson&>(*fpLogLike);
    return PackedRowsLoop<true>(
        fDesignMatrix, fpSettings->GetCancelPointer(), beta, processed, bad,
        [&](double eta, double e, const PackedScalars& row, std::size_t at) {
            const double y = row.Dependent(at), f = row.Frequency(at), w = row.Omega(at);
            // The test is written as a negated conjunction so that a NaN in eta, y or the weights
            // fails it and takes the general road. That road also takes negative responses, zero
            // weights and predictors outside the range in which e may be used.
            if (!(eta >= GZLInline::kLinkExpLow && eta <= GZLInline::kLinkExpHigh && y >= 0.0 && f * w != 0.0))
                return DoComputeValues(eta, y, f, w, row.Events(at), row.Trials(at));
            // DoComputeValues with mu = e^eta > 0, which is also the variance.
            const double mu = e;
            const double dev = deviance.AddTerm(mu, y, f, w);
            // The mean is passed twice, the second time as the variance, because a Poisson
            // variance equals its mean.
            const double chi = pearson.AddTerm(mu, y, mu, f, w);
            const bool fitGood = !AkMV::IsMissing(dev) && !AkMV::IsMissing(chi);
            // A given part is a number, so no row's term was missing: this row's (y >= 0) is
            // defined. (A row on DoComputeValues' road adds its term to a running part the pass
            // then does not read.)
            if (constantGiven)
                return fitGood;
            const double constant = logLike.AddNonKernelTerm(y, f, w);
            return fitGood && !AkMV::IsMissing(constant);
        });
}

// The casts need the binomial family and fpEventOf must be set, so Run enters here only for
// kBinomialLogit with a single 0/1 dependent.
AkStatus GZLPostStatFactory::PackedSingleLogitPass(const std::vector<double>& beta, int& processed, int& bad) {
    auto& deviance = static_cast<GZLDevianceBinomial&>(*fpDevianceFunc);
    auto& pearson = static_cast<GZLPearsonBinomial&>(*fpPearson);
    auto& logLike = static_cast<GZLLogLikeBinomial&>(*fpLogLike);
    const GZLEventIndicator& eventOf = *fpEventOf;
    return PackedRowsLoop<true>(
        fDesignMatrix, fpSettings->GetCancelPointer(), beta, processed, bad,
        [&](double eta, double e, const PackedScalars& row, std::size_t at) {
            const double f = row.Frequency(at), w = row.Omega(at);
            // RowScalars of a single 0/1 dependent, in line: the record's own pattern totals.
            const double trials = f * w;
            const double events = eventOf(row.Dependent(at)) * trials;
            // The events are either the trials or 0 when the indicator is 1 or 0, so this quotient
            // is then exactly 1 or 0 and the equality tests below are reliable.
            const double y = events / trials;
            // Both stay 0 when the predictor is out of range or NaN, or when the trials are not
            // positive; the test on v then sends the row to DoComputeValues.
            double mu = 0.0, v = 0.0;
            if (eta >= GZLInline::kLinkExpLow && eta <= GZLInline::kLinkExpHigh && trials > 0.0) {
                // For eta = 0, e is 1, so mu = 1 / 2 = 0.5 and v = 0.25.
                mu = e / (1.0 + e);
                v = (1.0 - mu) * mu;
            }
            // A mean strictly between 0 and 1 (a positive variance) and a response of 0 or 1.
            if (!(v > 0.0) || !(y == 0.0 || y == 1.0))
                return DoComputeValues(eta, y, f, w, events, trials);
            // DoComputeValues of such a row: the row is processed whatever the terms give. The
            // deviance term is AddTerm's, its logarithm's argument chosen without a branch.
            ObserveBinomialMean(mu);
            const double c = 2.0 * trials;
            // With y at 0 or 1 just one logarithm of the binomial deviance remains. For trials =
            // 2, y = 1 and mu = 0.5 the term is -4 * ln(0.5), about 2.77.
            deviance.AddGivenTerm(-c * std::log(y == 0.0 ? 1.0 - mu : mu));
            // As in DoComputeValues, the weights are passed as 1 because the trials carry them.
            pearson.AddTerm(mu, y, mu * (1.0 - mu), 1.0, 1.0, trials);
            logLike.IncrNonKernelPartSingleDependent(trials, events);
            return true;
        });
}

AkStatus GZLPostStatFactory::Compute(const std::vector<double>& beta, double phi) {
    return Run(beta, phi, false);
}

// The short pass is available only on packed rows. Otherwise a full pass runs and sets deviance
// and Pearson as well, whereas the short pass leaves both missing.
AkStatus GZLPostStatFactory::ComputeConstantPart(const std::vector<double>& beta, double phi) {
    return Run(beta, phi, UsesPackedRows(beta));
}

// Every sum starts afresh here, and the order matters: rewind the matrix, initialise the
// accumulators, run one road, check the counts, then read the sums. After an error return
// fDeviance, fPearson and fConstPart keep their former values.
AkStatus GZLPostStatFactory::Run(const std::vector<double>& beta, double phi, bool constantOnly) {
    if (!fDesignMatrix.NewPass())
        return AkStatus(GZLStatus::kNewPass, false);
    // The scale has to be set before any row is read, because the constant part is accumulated for
    // this phi.
    fpLogLike->Initialize(phi);
    fpDevianceFunc->Initialize();
    fpPearson->Initialize();
    if (GZLDataPass::Cancelled(fpSettings->GetCancelPointer()))
        return GZLDataPass::CancelledStatus();
    GZLDataPass::Counts counts;
    AkCommon_820::AkQueryCancel* cancel = fpSettings->GetCancelPointer();
    auto aggregated = [this]() { return fDesignMatrix.NextForDP(); };
    AkStatus status;
    fNRowsWithoutMean = 0;
    // The extremes start at the opposite ends of the range, so a pass that observes no mean leaves
    // the minimum above the maximum.
    fMinBinomialMean = 1.0;
    fMaxBinomialMean = 0.0;
    // Both records for reuse are cleared up front, so a pass that is cancelled or fails midway
    // cannot leave those of an earlier pass behind.
    fMeanCounts = GZLPackedMeanCounts();
    fPackedConstPart = GZLPackedConstantPart();
    bool everyPackedRow = false;
    bool constantGiven = false;
    // The multinomial accumulators take precedence and read aggregated rows, as does a single 0/1
    // dependent that cannot use the packed rows. Other models read the record rows through Next.
    if (fpOrdinal) {
        status = GZLDataPass::Loop(cancel, false, counts, aggregated,
                                   [&](const GZLDesignMatrixRow& row) { return fpOrdinal->UpdateForRow(row, beta); });
    } else if (fpNominal) {
        status = GZLDataPass::Loop(cancel, false, counts, aggregated,
                                   [&](const GZLDesignMatrixRow& row) { return fpNominal->UpdateForRow(row, beta); });
    } else if (UsesPackedRows(beta)) {
        if (fInlineForm == InlineForm::kPoissonLog && !constantOnly) {
            // A given constant part is taken over only if it is known, not missing and belongs to
            // exactly this phi, as the part changes with the scale.
            constantGiven = fGivenConstPart.known && !AkMV::IsMissing(fGivenConstPart.value) &&
                            fGivenConstPart.phi == phi;
            // Only this road can skip the constant terms; on the others constantGiven stays false
            // and the part is summed from the rows.
            status = PackedPoissonLogPass(beta, constantGiven, counts.processed, counts.bad);
        } else if (fInlineForm == InlineForm::kBinomialLogit && fbSingleBinomial && !constantOnly) {
            status = PackedSingleLogitPass(beta, counts.processed, counts.bad);
        } else {
            status = PackedPass(beta, constantOnly, counts.processed, counts.bad);
        }
        // Every row's mean was formed (each road's rows without one counted by DoComputeValues).
        everyPackedRow = !constantOnly && !status.IsError();
    } else if (fbSingleBinomial) {
        status = GZLDataPass::Loop(cancel, false, counts, aggregated,
                                   [&](const GZLDesignMatrixRow& row) { return DoCompute(row, beta); });
    } else {
        status = GZLDataPass::Loop(
            cancel, false, counts, [this]() { return fDesignMatrix.Next(); },
            [&](const GZLDesignMatrixRow& row) { return DoCompute(row, beta); });
    }
    // The bad-row count is stored ahead of the checks, so it is available even if the pass ends in
    // an error.
    fNBadRecords = counts.bad;
    if (everyPackedRow) {
        const int rows = fDesignMatrix.GetPackedRowCount();
        // With 100 packed rows of which 3 had no mean, the counts become 97 and 3. Such counts let
        // PackedMeansPass skip its own loop. They differ from processed and bad, since a row can
        // have a mean and still be bad.
        fMeanCounts = GZLPackedMeanCounts{true, rows - fNRowsWithoutMean, fNRowsWithoutMean};
    }
    status = GZLDataPass::EndChecks(status, counts);
    if (status.IsError())
        return status;
    // A short pass has summed these two over its first rows only, so they are reported as missing
    // rather than as partial sums.
    fDeviance = constantOnly ? AkMV::Missing() : fpDevianceFunc->GetValue();
    fPearson = constantOnly ? AkMV::Missing() : fpPearson->GetValue();
    // With a given part the running sum lacks the rows handled in line and must not be read.
    fConstPart = constantGiven ? fGivenConstPart.value : fpLogLike->GetNonKernelPart();
    if (everyPackedRow || (constantOnly && UsesPackedRows(beta))) {
        // The part is recorded together with its phi so that a later pass can test whether it
        // still applies; a missing part is not offered for reuse.
        if (fInlineForm == InlineForm::kPoissonLog && !AkMV::IsMissing(fConstPart))
            fPackedConstPart = GZLPackedConstantPart{true, fConstPart, phi};
    }
    return status;
}

// All objects are tested before the first one changes, so a false answer leaves every parameter as
// it was. Multinomial models have no variance function and so get false.
bool GZLPostStatFactory::SetParam(double k) {
    if (!fpVariance || !fpLogLike || !fpLink || !fpDevianceFunc)
        return false;
    fpVariance->SetParam(k);
    fpLogLike->SetParam(k);
    fpDevianceFunc->SetParam(k);
    // Of the links, only the negative binomial one takes k as its parameter; other links keep the
    // parameter they were created with.
    if (fpSettings->GetLinkType() == AkConst::LINK_NEGATIVE_BINOMIAL)
        fpLink->SetParam(k);
    return true;
}

void GZLPostStatFactory::Display() const {
    AkDisplay_820::DisplayText(1, "GZLPostStatFactory display start");
    AkDisplay_820::DisplayD("Deviance sum", fDeviance);
    AkDisplay_820::DisplayD("Pearson sum", fPearson);
    if (fpPearson)
        fpPearson->Display();
    if (fpDevianceFunc)
        fpDevianceFunc->Display();
    if (fpOrdinal)
        fpOrdinal->Display();
    if (fpNominal)
        fpNominal->Display();
    AkDisplay_820::DisplayText(1, "GZLPostStatFactory display end");
}

// ---- robust part, kernel at the final scale, Hessian and score test ----

GZLSecondPostStatFactory::GZLSecondPostStatFactory(GZLDesignMatrix& dm, const AkSymMatrix* covariance,
                                                   GZLHessianMatrix* hessian)
    : fDesignMatrix(dm),
      fpSettings(&dm.GetSettings()),
      fNParams(dm.GetParamSize()),
      fNCases(dm.GetNumOfCases()),
      fDistParam(fpSettings->GetDistParam()),
      fScaleMethod(static_cast<int>(fpSettings->GetScaleType())),
      fCovbType(static_cast<int>(fpSettings->GetCovbType())),
      fRobust(fNParams, true),
      fLinkType(fpSettings->GetLinkType()),
      fpLink(ReVero_820::CreateLinkFunction(fLinkType, fpSettings->GetLinkParam())),
      fpVariance(IsMultinomial(fpSettings->GetDistType())
                     ? nullptr
                     : CreateVarianceFunction(fpSettings->GetDistType(), fDistParam)),
      fpLogLike(CreateLogLikeFunction(fpSettings->GetDistType(), fNCases, fDistParam, fLinkType)),
      fLogLike(AkMV::Missing()),
      fNBadRecords(0),
      fNLikelihoodFailures(0),
      fNRobustFailures(0),
      fNHessianFailures(0),
      fpHessian(hessian),
      fbBinomial(fpSettings->GetDistType() == AkConst::DIST_BINOMIAL),
      fbSingleBinomial(fpSettings->IsSingleDependentForBinomial()) {
    if (fbSingleBinomial)
        fpEventOf = std::make_unique<const GZLEventIndicator>(*fpSettings);
    // Without a covariance there is no score test, and fpLMTest stays empty. The test shares the
    // likelihood object owned here, so that object must stay alive along with it.
    if (covariance != nullptr)
        fpLMTest.reset(IGZLLagrangeMultiplierTest::CreateLMTest(dm, *fpSettings, fpLogLike.get(), covariance));
    const AkConst::DistType dist = fpSettings->GetDistType();
    if (dist == AkConst::DIST_ORDINAL_MULTINOMIAL)
        fpOrdinal = std::make_unique<GZLOrdAccumStatsPostSec>(*fpSettings, fpLink.get(), fpLogLike.get(), fNParams);
    if (dist == AkConst::DIST_NOMINAL_MULTINOMIAL)
        fpNominal = std::make_unique<GZLNomAccumStatsPostSec>(*fpSettings, NominalBlock(*fpSettings, fNParams),
                                                              fpSettings->GetDependentSize(), fpLogLike.get());
}

GZLSecondPostStatFactory::~GZLSecondPostStatFactory() = default;

// Adds the row's effects to the robust sum, weighted by the frequency times the squared derivative
// of the log likelihood with respect to the predictor. A variance or scale that is not positive,
// or a zero link derivative, is refused because each is a divisor.
bool GZLSecondPostStatFactory::ComputePartRobCov(double phi, double mu, const GZLDesignMatrixRow& row, double v,
                                                 double d) {
    if (v <= 0.0 || phi <= 0.0 || d == 0.0)
        return false;
    const double y = fbSingleBinomial ? (*fpEventOf)(row.dependent) : row.dependent;
    double weight = 0.0;
    if (mu != y) {
        // With omega 1, phi 2, y 3, mu 1, v 2 and d 0.5, a is (1 / 2) * (2 / 2) / 0.5 = 1, and a
        // frequency of 3 gives the weight 3. The frequency stays outside the square because it
        // counts repeated records.
        const double a = (row.omegaWeight / phi) * ((y - mu) / v) / d;
        weight = a * a * row.frequencyWeight;
    }
    return fRobust.UpdateXXPosNegW(row.effectValues, weight);
}

// Adds one record to whichever parts were asked for. A part that fails raises its own failure
// counter and does not stop the others; only a missing mean makes the row bad.
bool GZLSecondPostStatFactory::DoCompute(double phi, const GZLDesignMatrixRow& row, const std::vector<double>& beta) {
    const double mu = fpLink->GetInverseValue(LinearPredictor(row, beta, beta.size()), nullptr);
    const double y = fbSingleBinomial ? (*fpEventOf)(row.dependent) : row.dependent;
    const bool haveMu = !AkMV::IsMissing(mu);
    // The kernel is summed only for these two scale methods, the same condition CountsMeansOnly
    // tests; a change to one must be made in both.
    if (haveMu && (fScaleMethod == 1 || fScaleMethod == 2)) {
        if (AkMV::IsMissing(fpLogLike->IncrKernel(y, mu, row.frequencyWeight, row.omegaWeight, AkMV::Missing(),
                                                  AkMV::Missing())))
            ++fNLikelihoodFailures;
    }
    if (haveMu) {
        const double v = fpVariance->Compute(mu);
        const double d = fpLink->Get1stDerivativeValue(mu, nullptr);
        if (fCovbType == 1) {
            // The missing-value tests must come first, as the short circuit keeps a missing v or d
            // out of the divisions in ComputePartRobCov.
            if (AkMV::IsMissing(v) || AkMV::IsMissing(d) || !ComputePartRobCov(phi, mu, row, v, d))
                ++fNRobustFailures;
        }
        // A binomial mean numerically at the observed proportion 0 or 1 (separated data, the
        // fitted-probability warning's limit) adds nothing to the observed information: the row's
        // term tends to 0 with the distance for every binomial link, while the link's
        // derivatives there overflow or are infinite.
        const bool meanAtResponseBound =
            fbBinomial && (y == 0.0 || y == 1.0) &&
            std::fabs(y - mu) < GZLPostStatFactory::kFittedProbabilityLimit;
        if (fpHessian != nullptr && !meanAtResponseBound) {
            const double vd = fpVariance->Get1stDerivativeValue(mu);
            const double d2 = fpLink->Get2ndDerivativeValue(mu, nullptr);
            if (AkMV::IsMissing(vd) || AkMV::IsMissing(d2) || !fpHessian->Increment(row, mu, v, vd, d, d2))
                ++fNHessianFailures;
        }
    }
    // The score test stands outside the haveMu block because it forms its own mean. When beta is
    // longer than fNParams the two means may differ, and one may exist without the other.
    if (fpLMTest) {
        const double mu2 =
            fpLink->GetInverseValue(LinearPredictor(row, beta, static_cast<std::size_t>(fNParams)), nullptr);
        if (!AkMV::IsMissing(mu2)) {
            const double v2 = fpVariance->Compute(mu2), vd2 = fpVariance->Get1stDerivativeValue(mu2);
            const double d2 = fpLink->Get1stDerivativeValue(mu2, nullptr);
            const double dd2 = fpLink->Get2ndDerivativeValue(mu2, nullptr);
            // A row with any missing ingredient is left out of the score test without raising a
            // counter.
            if (!AkMV::IsMissing(v2) && !AkMV::IsMissing(vd2) && !AkMV::IsMissing(d2) && !AkMV::IsMissing(dd2))
                fpLMTest->Increment(row, mu2, v2, vd2, d2, dd2);
        }
    }
    return haveMu;
}

// Unlike UsesPackedRows this needs no condition on a single 0/1 dependent, because the second
// class reads record rows through Next, never aggregated ones. The width and length conditions
// again protect the unchecked read of beta.
bool GZLSecondPostStatFactory::CountsMeansOnly(const std::vector<double>& beta) const {
    // Without a robust matrix, a Hessian, a score test or the kernel at the final scale, the
    // pass only counts the rows whose mean the link gives.
    return !fpOrdinal && !fpNominal && !fpLMTest && fpHessian == nullptr && fCovbType != 1 && fScaleMethod != 1 &&
           fScaleMethod != 2 && fDesignMatrix.HasPackedRows() && fDesignMatrix.GetPackedWidth() == fNParams &&
           beta.size() >= static_cast<std::size_t>(fNParams);
}

AkStatus GZLSecondPostStatFactory::PackedMeansPass(const std::vector<double>& beta, int& processed, int& bad) {
    // Known counts are valid only for the same beta and the same rows, since they replace the
    // whole loop.
    if (fMeanCounts.known) {
        // The goodness-of-fit pass formed the same means over the same rows.
        processed = fMeanCounts.withMean;
        bad = fMeanCounts.withoutMean;
        return AkStatus();
    }
    // The rows Next would serve, read where they are kept, a block of linear predictors at a
    // time: the same means in the same order as DoCompute's.
    return PackedRowsLoop<false>(
        fDesignMatrix, fpSettings->GetCancelPointer(), beta, processed, bad,
        [this](double eta, double, const PackedScalars&, std::size_t) {
            return !AkMV::IsMissing(fpLink->GetInverseValue(eta, nullptr));
        });
}

// Runs the single pass of this class, preceded by an extra one for some Tweedie models. The kernel
// is read only after the counts pass the end checks, and a missing kernel value turns the whole
// call into an error.
AkStatus GZLSecondPostStatFactory::Compute(double phi, const std::vector<double>& beta) {
    AkStatus status;
    if (phi <= 0.0)
        status = AkStatus(GZLStatus::kPostEstimation, false);
    fpLogLike->Initialize(phi);
    if (status.IsError())
        return status;
    // The Tweedie likelihood needs a search over all the rows before its terms can be summed. That
    // search consumes a pass of its own, so the matrix is rewound before it and again after it; it
    // is skipped if its result is already there.
    if (fpSettings->GetDistType() == AkConst::DIST_TWEEDIE && fScaleMethod >= 1 && fScaleMethod <= 3) {
        auto& tweedie = static_cast<GZLLogLikeTweedie&>(*fpLogLike);
        if (!tweedie.LUComputed()) {
            if (!fDesignMatrix.NewPass())
                return AkStatus(GZLStatus::kNewPass, false);
            status = tweedie.SearchCommonLU(fDesignMatrix);
            if (status.IsError())
                return status;
        }
    }
    if (!fDesignMatrix.NewPass())
        return AkStatus(GZLStatus::kNewPass, false);
    if (GZLDataPass::Cancelled(fpSettings->GetCancelPointer()))
        return GZLDataPass::CancelledStatus();
    // The Hessian belongs to the caller and may be null; it has to receive the scale before the
    // first row is added to it.
    if (fpHessian != nullptr)
        fpHessian->Initialize(phi, true);
    GZLDataPass::Counts counts;
    AkCommon_820::AkQueryCancel* cancel = fpSettings->GetCancelPointer();
    auto next = [this]() { return fDesignMatrix.Next(); };
    // All roads here use record rows, and the multinomial accumulators write straight into this
    // object's failure counters and robust matrix.
    if (fpOrdinal) {
        status = GZLDataPass::Loop(cancel, false, counts, next, [&](const GZLDesignMatrixRow& row) {
            return fpOrdinal->UpdateForRow(phi, row, beta, fNLikelihoodFailures, fNRobustFailures, fRobust);
        });
    } else if (fpNominal) {
        status = GZLDataPass::Loop(cancel, false, counts, next, [&](const GZLDesignMatrixRow& row) {
            return fpNominal->UpdateForRow(row, beta, phi, fNLikelihoodFailures, fRobust);
        });
    } else if (CountsMeansOnly(beta)) {
        // Chosen when no part has been requested, so the pass serves only to fill the processed
        // and bad counts for the checks below.
        status = PackedMeansPass(beta, counts.processed, counts.bad);
    } else {
        status = GZLDataPass::Loop(cancel, false, counts, next,
                                   [&](const GZLDesignMatrixRow& row) { return DoCompute(phi, row, beta); });
    }
    fNBadRecords = counts.bad;
    status = GZLDataPass::EndChecks(status, counts);
    if (status.IsError())
        return status;
    fLogLike = fpLogLike->GetKernelValue();
    if (AkMV::IsMissing(fLogLike))
        return AkStatus(GZLStatus::kPostEstimation, false);
    return status;
}

// As in the first class, nothing changes unless all the needed objects exist. The caller's Hessian
// is updated too, so that it works with the same k as the variance and the likelihood.
bool GZLSecondPostStatFactory::SetParam(double k) {
    if (!fpVariance || !fpLogLike || !fpLink)
        return false;
    fpVariance->SetParam(k);
    fpLogLike->SetParam(k);
    if (fpHessian != nullptr)
        fpHessian->SetParam(k);
    if (fLinkType == AkConst::LINK_NEGATIVE_BINOMIAL)
        fpLink->SetParam(k);
    return true;
}

void GZLSecondPostStatFactory::Display() const {
    AkDisplay_820::DisplayText(1, "GZLSecondPostStatFactory display start");
    fRobust.Display();
    if (fpLogLike)
        fpLogLike->Display();
    AkDisplay_820::DisplayD("Log likelihood value", fLogLike);
    if (fpLMTest)
        fpLMTest->Display();
    if (fpOrdinal)
        fpOrdinal->Display();
    if (fpNominal)
        fpNominal->Display();
    AkDisplay_820::DisplayText(1, "GZLSecondPostStatFactory display end");
}

} // namespace GZLM_NAMESPACE_800
