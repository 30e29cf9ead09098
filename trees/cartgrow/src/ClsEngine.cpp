/*
 * Scores binary splits of a tree node for a categorical target from prior-weighted class
 * probabilities held for a left and a right side. A ClsWork starts with the node's class counts on
 * the right. Set turns them into probabilities and must come before Update, which shifts
 * probability between the sides, and GetImprovement rates the current state. The running sums live
 * in the work object, while the engines hold settings. SurrWork gathers the sums for surrogate
 * splits, and GetAssociation reduces them to one strength and a direction.
 */
#include "cartgrow/ClsEngine.h"

#include <algorithm>
#include <cmath>

#include "treecache/AlgSettingsUtil.h"
#include "treecache/MathUtils.h"

namespace cart_800 {

using statcom_800::MathUtils;

namespace {

double* NewZeroed(int n) {
    const int size = n > 0 ? n : 0;
    double* p = new double[static_cast<std::size_t>(size) + 1];
    std::fill(p, p + size, 0.0);
    return p;
}

} // namespace

// N is borrowed and must outlive the work. nodeCounts is copied because Set overwrites the right
// side in place.
ClsWork::ClsWork(const double* N, const double* nodeCounts, int k)
    : fpLeft(NewZeroed(k)), fpRight(NewZeroed(k)), fpN(N) {
    if (nodeCounts != nullptr) std::copy(nodeCounts, nodeCounts + std::max(k, 0), fpRight);
}

ClsWork::~ClsWork() {
    delete[] fpLeft;
    delete[] fpRight;
}

void ClsEngine::Init(const tree_800::CCartSettings& settings) {
    fpPriors = settings.GetPriors().GetValues(2);
    fK = statcom_800::AlgSettingsUtil::GetNumClasses(&settings);
}

// Rescales counts in place, so a second call on the same array would scale twice. Prior 0.5, root
// count 100 and node count 20 give 0.1.
double ClsEngine::ComputeResubProbs(const double* N, const double* priors, double* counts, int k) {
    double sum = 0;
    for (int j = 0; j < k; ++j) {
        counts[j] = N[j] > 0 ? priors[j] * counts[j] / N[j] : 0.0;
        sum += counts[j];
    }
    return sum;
}

void ClsEngine::Set(ClsWork& work) const {
    work.fPT = work.fPR = ComputeResubProbs(work.fpN, fpPriors, work.fpRight, fK);
}

// The heavier side wins and a tie goes to child 1. Sides of 0.3 and 0.1 give child 0 with
// probability 0.75.
void ClsEngine::GetDumbRule(const ClsWork& work, int* child, double* prob) const {
    *child = work.fPL > work.fPR ? 0 : 1;
    *prob = std::max(work.fPL, work.fPR) / work.fPT;
}

void ClsEngine::Update(ClsWork& work, const double* counts, bool remove) const {
    for (int j = 0; j < fK; ++j) {
        // These classes carry no probability after Set either, and skipping them avoids dividing
        // by a zero root count.
        if (fpPriors[j] <= 0 || work.fpN[j] <= 0) continue;
        const double d = (remove ? -fpPriors[j] : fpPriors[j]) * counts[j] / work.fpN[j];
        work.fPL += d;
        work.fPR -= d;
        work.fpLeft[j] += d;
        work.fpRight[j] -= d;
    }
}

void GiniEngine::Init(const tree_800::CCartSettings& settings) {
    ClsEngine::Init(settings);
    const tree_800::CostImp& cost = settings.GetCost();
    // The matrix qualifies only when it is laid out for exactly the tree's classes.
    fpCosts = cost.GetNumClasses() == fK && fK > 0 ? cost.GetMatrix(1) : nullptr;
    fUnitCost = cost.IsDefaultMatrix(1);
}

// Both formulas agree at unit costs: two classes at 0.5 give 1 - 0.5 = 0.5, and 0.25 * (1 + 1) =
// 0.5.
double GiniEngine::GiniImpurity(const double* p, double total, const double* costs, int unit, int k) {
    if (unit != 0 || costs == nullptr) {
        double sum = 0;
        for (int j = 0; j < k; ++j) {
            const double f = p[j] / total;
            sum += f * f;
        }
        return 1.0 - sum;
    }
    double impurity = 0;
    for (int i = 0; i < k; ++i) {
        const double fi = p[i] / total;
        for (int j = i + 1; j < k; ++j) {
            impurity += fi * (costs[i * k + j] + costs[j * k + i]) * (p[j] / total);
        }
    }
    return impurity;
}

void GiniEngine::Set(ClsWork& work) const {
    ClsEngine::Set(work);
    work.fImpurity = GiniImpurity(work.fpRight, work.fPT, fpCosts, UseUnitCost() ? 1 : 0, fK);
}

double GiniEngine::GetImprovement(const ClsWork& work) const {
    // A nearly empty side would be divided by its own tiny total below.
    if (std::fabs(work.GetLeftProb()) < 1e-10 || std::fabs(work.GetRightProb()) < 1e-10) return 0.0;
    const int unit = UseUnitCost() ? 1 : 0;
    const double left = GiniImpurity(work.GetLeft(), work.GetLeftProb(), fpCosts, unit, fK);
    const double right = GiniImpurity(work.GetRight(), work.GetRightProb(), fpCosts, unit, fK);
    return work.GetNodeProb() * work.GetNodeImpurity() - work.GetLeftProb() * left -
           work.GetRightProb() * right;
}

double TwoingEngine::GetImprovement(const ClsWork& work) const {
    const double pL = work.GetLeftProb();
    const double pR = work.GetRightProb();
    double s = 0;
    for (int j = 0; j < fK; ++j) s += std::fabs(work.GetLeft()[j] / pL - work.GetRight()[j] / pR);
    return pL * s * (pR / work.GetNodeProb()) * s;
}

double OrderedTwoingEngine::GetImprovement(const ClsWork& work) const {
    const double pL = work.GetLeftProb();
    const double pR = work.GetRightProb();
    double m = -1;
    double c = 0;
    for (int j = 0; j < fK; ++j) {
        // The differences accumulate, so the order of the class codes affects the result.
        c += work.GetLeft()[j] / pL - work.GetRight()[j] / pR;
        m = std::max(m, std::fabs(c));
    }
    return m * m * pL * (pR / work.GetNodeProb());
}

SurrWork::SurrWork(const double* priors, const double* N, int k, double q, bool ordered)
    : fQ(q),
      fpPriors(priors),
      fpN(N),
      fpL(NewZeroed(k)),
      fpR(NewZeroed(k)),
      fpD(NewZeroed(k)),
      fOrdered(ordered),
      fK(k) {
    if (fOrdered) {
        // The first k entries hold the same-side snapshot, the next k the reversed one.
        fpBest = NewZeroed(2 * k);
        fpTotal = NewZeroed(k);
    }
}

SurrWork::~SurrWork() {
    delete[] fpL;
    delete[] fpR;
    delete[] fpD;
    delete[] fpBest;
    delete[] fpTotal;
}

void SurrWork::UpdateDeltaCounts(const double* l, const double* r, bool removed) {
    for (int j = 0; j < fK; ++j) {
        const double d = l[j] - r[j];
        fpD[j] += removed ? -d : d;
    }
}

void SurrWork::SaveBestCounts(bool sameSide) {
    if (fpBest == nullptr) return;
    std::copy(fpTotal, fpTotal + fK, sameSide ? fpBest : fpBest + fK);
}

void SurrWork::GetAssociation(double* lambda, bool* sameSide, bool preferSame) const {
    const double a = ComputeCorrelationMeasure(fpPriors, fpN, fpR, fK);
    const double b = ComputeCorrelationMeasure(fpPriors, fpN, fpL, fK);
    double lambda1 = -1;
    double lambda0 = -1;
    if (a + b > 0) {
        // Agreement beyond the baseline fQ, rescaled so that full agreement is 1. With a = 0.4, b
        // = 0.6, fHighest = 0.3 and fQ = 0.6 this is 0.1 / 0.4 = 0.25.
        lambda1 = ((a + fHighest) / (a + b) - fQ) / (1 - fQ);
        lambda0 = ((b - fLowest) / (a + b) - fQ) / (1 - fQ);
    }
    // On a near tie the direction not preferred is knocked out, so rounding cannot decide.
    if (lambda1 > MathUtils::TOLERANCE && std::fabs(lambda1 - lambda0) < MathUtils::TOLERANCE) {
        if (preferSame) {
            lambda0 = -1;
        } else {
            lambda1 = -1;
        }
    }
    *lambda = 0;
    // If neither direction exceeds the tolerance, lambda stays 0 and sameSide is left unwritten.
    if (lambda1 > lambda0 && lambda1 > MathUtils::TOLERANCE) {
        *lambda = lambda1;
        *sameSide = true;
    } else if (lambda0 > MathUtils::TOLERANCE) {
        *lambda = lambda0;
        *sameSide = false;
    }
}

} // namespace cart_800
