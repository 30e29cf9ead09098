#ifndef TREESETTINGS_PRIORSIMP_H
#define TREESETTINGS_PRIORSIMP_H

#include <vector>

#include "treesettings/TreeTypes.h"

namespace tree_800 {

// Misclassification costs of a classification tree: two n x n matrices. Matrix 0 holds the
// user's costs, matrix 1 the costs the growers read (reset to unit costs when the priors are
// altered for the costs). Entry (predicted j, actual k) lies at j * n + k.
class CostImp {
public:
    CostImp() = default;
    virtual ~CostImp() = default;

    int GetNumClasses() const { return fN; }
    // 0 "equal for all" (unit costs), anything else custom.
    int GetMatrixType() const { return fType; }
    void SetMatrixType(int type) { fType = type; }
    // True when matrix 0 holds unit costs (0 on the diagonal, 1 elsewhere).
    bool IsDefault() const;
    // True when the given matrix (0 or 1) holds unit costs.
    bool IsDefaultMatrix(int matrix) const;

    // Gives the matrix unit costs for n classes (both matrices take n classes).
    void SetDefault(int matrix, int n);
    // n classes; entries of classes kept stay, new ones get unit costs. True when n changed.
    bool Resize(int n);
    // Sets the cost in both matrices and makes the matrix custom.
    void SetCost(int predicted, int actual, double cost);
    double GetCost(int predicted, int actual, int matrix = 0) const;
    const double* GetMatrix(int matrix) const;
    double* GetMatrix(int matrix);

private:
    int fN = 0;
    int fType = 0;
    std::vector<double> fMatrix[2];
};

using Cost = CostImp;

// Priors of the target classes, in four vectors: 0 for the learning-sample standard error,
// 1 for percentages and the learning risk, 2 for assignment and cross-validation, 3 for the test
// sample. Writing vector 0 writes all four (the other three follow it unless written
// themselves afterwards).
class PriorsImp {
public:
    static constexpr int kNumVectors = 4;

    PriorsImp() = default;
    virtual ~PriorsImp() = default;

    PriorType GetPriorType() const { return fType; }
    void SetPriorType(PriorType type) { fType = type; }
    // Whether priors altered for the costs were requested.
    bool GetAltered() const { return fAltered; }
    void SetAltered(bool on) { fAltered = on; }

    int GetNumClasses() const { return static_cast<int>(fValues[0].size()); }
    // n classes; new classes get prior 0. True when the number changed.
    bool Resize(int n);
    double Get(int i, int vector = 0) const;
    void Set(int i, double value, int vector = 0);
    const double* GetValues(int vector) const;

    // The priors altered for the costs: pi'_k proportional to pi_k * sum_j cost(j, k), from
    // vector 0 and the cost matrix 1, written into vectors 1, 2 and 3 (vector 0 keeps the
    // priors as given). False, with nothing changed, when the sum is not positive or the
    // costs are for another number of classes.
    bool ComputeAltered(const CostImp& cost);

private:
    PriorType fType = kPriorsEmpirical;
    bool fAltered = false;
    std::vector<double> fValues[kNumVectors];
};

using Priors = PriorsImp;

// Scores of the target classes (CHAID with an ordinal target).
class ScoresImp {
public:
    ScoresImp() = default;
    virtual ~ScoresImp() = default;

    int GetNumScores() const { return static_cast<int>(fScores.size()); }
    // n scores; new ones 0. True when the number changed.
    bool Resize(int n);
    // Scores 1, 2, ..., n.
    void SetDefault();
    double Get(int i) const { return fScores[static_cast<std::size_t>(i)]; }
    void Set(int i, double value) { fScores[static_cast<std::size_t>(i)] = value; }

private:
    std::vector<double> fScores;
};

using Scores = ScoresImp;

} // namespace tree_800

#endif
