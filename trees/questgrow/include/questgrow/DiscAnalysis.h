#ifndef QUESTGROW_DISCANALYSIS_H
#define QUESTGROW_DISCANALYSIS_H

#include <vector>

#include "questgrow/QuestPredStats.h"
#include "treesettings/SplitRuleImp.h"

namespace quest_800 {

enum Superclass { kSuperclass0 = 0, kSuperclass1 = 1 };

// The superclass of every class code: two classes are fixed (0 and 1); when all means are
// equal the heaviest classes form superclass 0; otherwise QuickCluster.
std::vector<Superclass> GetSuperclasses(const std::vector<double>& weights, const std::vector<double>& means);
// Classes whose mean is exactly 0 (absent from the node) go to superclass 0; the others are
// clustered by VORNQuickCluster. Returns 0.
int QuickCluster(const std::vector<double>& means, std::vector<Superclass>& superclasses);
// One-dimensional two-means from the smallest and largest value, exactly 10 turns, ties to
// superclass 0. Returns 0.
int VORNQuickCluster(const std::vector<double>& values, std::vector<Superclass>& superclasses);
// meanSquare becomes the variance (meanSquare - mean^2) n / (n - 1) when n > 1, else 0; never
// negative.
void CalculateStandardDeviation(double n, double mean, double& meanSquare);

// Discriminant analysis of two superclasses on one axis: the point where their prior-weighted
// normal densities meet.
class DiscAnalysis {
public:
    struct Coeficients {
        double a;
        double b;
        double c;
    };

    DiscAnalysis(const std::vector<double>& probabilities, const std::vector<Superclass>& superclasses);
    virtual ~DiscAnalysis() = default;

    double DoComputation();
    double GetSplit() const { return fSplit; }
    const Coeficients& GetEquationCoeficients() const { return fCoeficients; }
    double GetMean(int superclass) const;
    // The stored variance of the superclass.
    double GetStDev(int superclass) const;
    double GetPrior(int superclass) const;

    // Folds class k into a superclass's running weight, mean and mean of squares.
    virtual void CalculateStats(std::size_t k, double& n, double& mean, double& meanSquare) const = 0;
    // A split below the predictor's range or at or above its upper end becomes (m0 + m1) / 2.
    virtual void AdjustCutPoint(double m0, double m1, double& split) const = 0;

protected:
    void CalculateSuperclassesStats();
    void CalculatePriors();
    void CalculateEquationCoeficients();
    void CalculateSplit();

    const std::vector<double>& fProbabilities;
    const std::vector<Superclass>& fSuperclasses;
    Coeficients fCoeficients;
    double fMean0 = 0.0;
    double fMean1 = 0.0;
    double fVariance0 = 0.0;
    double fVariance1 = 0.0;
    double fPrior0 = 0.0;
    double fPrior1 = 0.0;
    double fSplit = 0.0;
};

// An ordered predictor's analysis over its per-class running statistics; range [min, max).
class OrdinalDiscAnalysis : public DiscAnalysis {
public:
    OrdinalDiscAnalysis(const std::vector<double>& probabilities, const std::vector<Superclass>& superclasses,
                        const QuestOrdinalPredStats& stats)
        : DiscAnalysis(probabilities, superclasses), fStats(stats) {}
    void CalculateStats(std::size_t k, double& n, double& mean, double& meanSquare) const override;
    void AdjustCutPoint(double m0, double m1, double& split) const override;

private:
    const QuestOrdinalPredStats& fStats;
};

// A nominal predictor's analysis over the coordinates of its categories (coordinate v for
// category v); the range runs over the coordinates of the categories seen.
class NominalDiscAnalysis : public DiscAnalysis {
public:
    NominalDiscAnalysis(const std::vector<double>& probabilities, const std::vector<Superclass>& superclasses,
                        const QuestNominalPredStats& stats, const std::vector<double>& coordinates)
        : DiscAnalysis(probabilities, superclasses), fStats(stats), fCoordinates(coordinates) {}
    void CalculateStats(std::size_t k, double& n, double& mean, double& meanSquare) const override;
    void AdjustCutPoint(double m0, double m1, double& split) const override;

    // Per class code (up to the largest class seen): the class's total weight in the table.
    static std::vector<double> GetWeights(const QuestNominalPredStats& stats);
    // Per class code: the class's weighted mean coordinate.
    static std::vector<double> GetMeans(const QuestNominalPredStats& stats, const std::vector<double>& coordinates);

private:
    const QuestNominalPredStats& fStats;
    const std::vector<double>& fCoordinates;
};

// The cut point of an ordinal predictor: the largest of its distinct values at most
// split + 1e-12, or split itself when there is none.
double SnapOrdinalCut(const std::set<double>& values, double split);

// The missing-value rule of a nominal split: the child and the probability of going there.
struct DumbRule {
    int child = -1;
    double probability = 0.0;
};

// Maps every category of the statistics that has a coordinate to child 0 when its coordinate
// is below split or equals it (IsEqualTo), else to child 1, and forms the missing-value rule
// from the weights prior_c x o_cv / N_c of each side (N_c: validCounts[c], the root count of
// class c with the predictor valid; classes with N_c = 0 add nothing). Answers 1 when either
// side gets no weight (the split cannot route), else 0; ties of the two sides go to child 1.
int MapNominalCategories(const QuestNominalPredStats& stats, const std::vector<double>& coordinates, double split,
                         const std::vector<double>& priors, const std::vector<double>& validCounts,
                         tree_800::NSplitRule& rule, DumbRule& dumb);

} // namespace quest_800

#endif
