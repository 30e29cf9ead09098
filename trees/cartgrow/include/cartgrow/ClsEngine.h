#ifndef CARTGROW_CLSENGINE_H
#define CARTGROW_CLSENGINE_H

#include "treecache/MathUtils.h"
#include "treesettings/AlgSettings.h"

namespace cart_800 {

// Class codes from here on end the load of a classification tree: every class the grower
// counts is below it.
constexpr int kMaxClassCode = 1000;

// One candidate binary split of a node as prior-weighted class probabilities of its two
// children. Built with every record on the right: the right side holds the node's weighted
// class counts until an engine's Set turns them into probabilities p(j) = pi_j n_j / N_j.
class ClsWork {
public:
    // N: the root class counts among the records where the predictor is present (not owned).
    ClsWork(const double* N, const double* nodeCounts, int k);
    ClsWork(const ClsWork&) = delete;
    ClsWork& operator=(const ClsWork&) = delete;
    ~ClsWork();

    double GetNodeProb() const { return fPT; }
    double GetLeftProb() const { return fPL; }
    double GetRightProb() const { return fPR; }
    double GetLastValue() const { return fLastValue; }
    void SetLastValue(double v) { fLastValue = v; }
    double GetNodeImpurity() const { return fImpurity; }
    const double* GetLeft() const { return fpLeft; }
    const double* GetRight() const { return fpRight; }
    const double* GetRootCounts() const { return fpN; }

private:
    friend class ClsEngine;
    friend class GiniEngine;
    friend class ClsOrdPredictor;  // its two-class loop keeps the sums in registers

    double fPT = 0;
    double fPL = 0;
    double fPR = 0;
    double fLastValue = 0;
    double fImpurity = 0;
    double* fpLeft;
    double* fpRight;
    const double* fpN;
};

// Measures classification splits by the tree's criterion and moves class counts from the
// right child to the left. One per tree; the priors it points at must outlive it.
class ClsEngine {
public:
    ClsEngine() = default;
    virtual ~ClsEngine() = default;

    // Priors vector 2 and the number of classes of the settings.
    virtual void Init(const tree_800::CCartSettings& settings);
    // Turns the work's right counts into probabilities; pT = pR = their sum.
    virtual void Set(ClsWork& work) const;
    virtual double GetImprovement(const ClsWork& work) const = 0;
    // Child 0 when pL > pR, else 1 (ties go right); prob = max(pL, pR) / pT.
    virtual void GetDumbRule(const ClsWork& work, int* child, double* prob) const;

    // Moves one group of weighted class counts right to left, or back when remove.
    void Update(ClsWork& work, const double* counts, bool remove) const;
    // Moves weight w of class j right to left, or back when remove (inline: the cut-point
    // searches call it for every record).
    void Update(ClsWork& work, int j, double w, bool remove) const {
        if (j < 0 || j >= fK || fpPriors[j] <= 0 || work.fpN[j] <= 0) return;
        const double d = (remove ? -fpPriors[j] : fpPriors[j]) * w / work.fpN[j];
        work.fPL += d;
        work.fPR -= d;
        work.fpLeft[j] += d;
        work.fpRight[j] -= d;
    }

    // counts[j] = pi_j counts[j] / N_j (0 when N_j <= 0), in place; answers the sum.
    static double ComputeResubProbs(const double* N, const double* priors, double* counts, int k);

    const double* GetPriors() const { return fpPriors; }
    int GetNumClasses() const { return fK; }
    // For callers that hold the priors themselves (tests and tools).
    void SetPriors(const double* priors, int k) {
        fpPriors = priors;
        fK = k;
    }

protected:
    const double* fpPriors = nullptr;
    int fK = 0;
};

// Gini impurity, with unit costs or the symmetrised misclassification-cost form.
class GiniEngine : public ClsEngine {
public:
    void Init(const tree_800::CCartSettings& settings) override;
    void Set(ClsWork& work) const override;
    // 0 when |pL| or |pR| < 1e-10; else pT i(t) - pL i(L) - pR i(R).
    double GetImprovement(const ClsWork& work) const override;
    // Unit costs: 1 - sum (p_j / total)^2. With costs (row by row, k x k): the sum over
    // i < j of (p_i / total)(C[i][j] + C[j][i])(p_j / total).
    static double GiniImpurity(const double* p, double total, const double* costs, int unit, int k);

    // For callers that hold the costs themselves; null costs mean unit costs.
    void SetCosts(const double* costs, bool unit) {
        fpCosts = costs;
        fUnitCost = unit;
    }
    bool IsUnitCost() const { return UseUnitCost(); }

private:
    // Unit costs also when custom costs were asked for but no matrix qualified.
    bool UseUnitCost() const { return fUnitCost || fpCosts == nullptr; }

    const double* fpCosts = nullptr;
    bool fUnitCost = true;
};

// Twoing: pL pR S^2 / pT with S = sum |left_j / pL - right_j / pR|. Ignores costs.
class TwoingEngine : public ClsEngine {
public:
    double GetImprovement(const ClsWork& work) const override;
};

// Ordered twoing for ordinal targets: M^2 pL pR / pT with M the largest absolute cumulative
// difference of the children's class distributions in class order. Ignores costs.
class OrderedTwoingEngine : public ClsEngine {
public:
    double GetImprovement(const ClsWork& work) const override;
};

// How well a candidate surrogate split reproduces a primary split: weighted class counts of
// the records the primary sent left (L) and right (R), the running difference D of the
// candidate set, and the highest and lowest prior-weighted sums of D seen. In ordered mode it
// also keeps the surrogate's class totals and those at its best same-side and opposite-side
// cuts.
class SurrWork {
public:
    // N: the root class counts among records where both predictors are present (not owned);
    // q: the probability of the primary's default child.
    SurrWork(const double* priors, const double* N, int k, double q, bool ordered);
    SurrWork(const SurrWork&) = delete;
    SurrWork& operator=(const SurrWork&) = delete;
    ~SurrWork();

    void AddCounts(int j, double l, double r) {
        fpL[j] += l;
        fpR[j] += r;
    }
    // D += l - r for a category entering the candidate set, D -= l - r for one leaving it.
    void UpdateDeltaCounts(const double* l, const double* r, bool removed);
    // Adds d to D[j] (ordered searches move records one at a time).
    void AddDelta(int j, double d) { fpD[j] += d; }
    // Adds w to the total count of class j (ordered mode).
    void AddTotal(int j, double w) { fpTotal[j] += w; }
    // Copies the total counts into the best counts of one side (ordered mode).
    void SaveBestCounts(bool sameSide);

    // -1 nothing new; 0 a new highest sum, 1 a new lowest, 2 both.
    int UpdateDeltaCorrelation() { return UpdateCorrelationOf(fpD); }
    // The same for the delta sums d (k of them) of a loop that keeps its sums itself.
    int UpdateCorrelationOf(const double* d) {
        const double s = ComputeCorrelationMeasure(fpPriors, fpN, d, fK);
        int r = -1;
        if (fLowest > s + statcom_800::MathUtils::TOLERANCE) {
            fLowest = s;
            r = 1;
        }
        if (s > fHighest + statcom_800::MathUtils::TOLERANCE) {
            fHighest = s;
            return r == 1 ? 2 : 0;
        }
        return r;
    }
    // The ordered mode's sums for a loop that keeps them in its own locals and writes them back
    // (class j's total, left, right and delta sums at j).
    double* TotalSums() { return fpTotal; }
    double* LeftSums() { return fpL; }
    double* RightSums() { return fpR; }
    double* DeltaSums() { return fpD; }
    // lambda of the better surrogate direction and whether the set goes with the primary's
    // left child; preferSame breaks a tie. sameSide is left alone when lambda is 0.
    void GetAssociation(double* lambda, bool* sameSide, bool preferSame) const;

    const double* GetBestUnivariateCounts(bool sameSide) const {
        return fpBest == nullptr ? nullptr : (sameSide ? fpBest : fpBest + fK);
    }
    const double* GetTotalUnivariateCounts() const { return fpTotal; }
    const double* GetLeftSums() const { return fpL; }
    const double* GetRightSums() const { return fpR; }
    const double* GetDeltaSums() const { return fpD; }
    double GetLowest() const { return fLowest; }
    double GetHighest() const { return fHighest; }
    double GetLastValue() const { return fLastValue; }
    void SetLastValue(double v) { fLastValue = v; }

    // sum over classes with N_j > 0 of pi_j x_j / N_j.
    static double ComputeCorrelationMeasure(const double* priors, const double* N, const double* x, int k) {
        double s = 0;
        for (int j = 0; j < k; ++j) {
            if (N[j] > 0) s += priors[j] * x[j] / N[j];
        }
        return s;
    }

private:
    double fLowest = 1;
    double fHighest = -1;
    double fQ;
    double fLastValue = 0;
    const double* fpPriors;
    const double* fpN;
    double* fpL;
    double* fpR;
    double* fpD;
    double* fpBest = nullptr;
    double* fpTotal = nullptr;
    bool fOrdered;
    int fK;
};

} // namespace cart_800

#endif
