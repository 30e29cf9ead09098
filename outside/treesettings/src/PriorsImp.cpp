/*
 * Stores misclassification costs, class priors and scores, and folds the costs into the priors.
 * Costs are kept as two square matrices, of which ComputeAltered reads matrix 1; priors are kept
 * as several vectors, of which vector 0 holds the given ones. Setting a prior in vector 0
 * overwrites the altered vectors too, so ComputeAltered has to run after the last change to priors
 * or costs.
 */
#include "treesettings/PriorsImp.h"

#include <cstddef>

namespace tree_800 {

namespace {
// Row-major: row j is the predicted class and column k the actual one, so with n = 3 the pair (1,
// 2) is element 5.
std::size_t At(int j, int k, int n) {
    return static_cast<std::size_t>(j) * static_cast<std::size_t>(n) + static_cast<std::size_t>(k);
}
void ResizeUnit(std::vector<double>& m, int oldN, int n) {
    std::vector<double> out(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        for (int k = 0; k < n; ++k) {
            // Cells present in both sizes keep their cost. They must be read with the old row
            // length, because a resize moves them within the flat array.
            out[At(j, k, n)] = (j < oldN && k < oldN) ? m[At(j, k, oldN)] : (j == k ? 0.0 : 1.0);
        }
    }
    m.swap(out);
}
} // namespace

bool CostImp::IsDefault() const { return IsDefaultMatrix(0); }

bool CostImp::IsDefaultMatrix(int matrix) const {
    const std::vector<double>& m = fMatrix[matrix == 0 ? 0 : 1];
    for (int j = 0; j < fN; ++j) {
        for (int k = 0; k < fN; ++k) {
            if (m[At(j, k, fN)] != (j == k ? 0.0 : 1.0)) return false;
        }
    }
    return true;
}

void CostImp::SetDefault(int matrix, int n) {
    if (n < 0) n = 0;
    // A change of size affects both matrices; at an unchanged size the other matrix keeps its
    // costs.
    if (n != fN) Resize(n);
    std::vector<double>& m = fMatrix[matrix == 0 ? 0 : 1];
    for (int j = 0; j < n; ++j) {
        for (int k = 0; k < n; ++k) m[At(j, k, n)] = j == k ? 0.0 : 1.0;
    }
    if (matrix == 0) fType = 0;
}

bool CostImp::Resize(int n) {
    if (n < 0) n = 0;
    // False means that the size was already right, not that the call failed.
    if (n == fN) return false;
    ResizeUnit(fMatrix[0], fN, n);
    ResizeUnit(fMatrix[1], fN, n);
    fN = n;
    return true;
}

void CostImp::SetCost(int predicted, int actual, double cost) {
    fMatrix[0][At(predicted, actual, fN)] = cost;
    fMatrix[1][At(predicted, actual, fN)] = cost;
    fType = 1;
}

double CostImp::GetCost(int predicted, int actual, int matrix) const {
    return fMatrix[matrix == 0 ? 0 : 1][At(predicted, actual, fN)];
}

const double* CostImp::GetMatrix(int matrix) const { return fMatrix[matrix == 0 ? 0 : 1].data(); }
double* CostImp::GetMatrix(int matrix) { return fMatrix[matrix == 0 ? 0 : 1].data(); }

bool PriorsImp::Resize(int n) {
    if (n < 0) n = 0;
    if (n == GetNumClasses()) return false;
    for (std::vector<double>& v : fValues) v.resize(static_cast<std::size_t>(n), 0.0);
    return true;
}

double PriorsImp::Get(int i, int vector) const {
    return fValues[vector][static_cast<std::size_t>(i)];
}

void PriorsImp::Set(int i, double value, int vector) {
    if (vector == 0) {
        for (std::vector<double>& v : fValues) v[static_cast<std::size_t>(i)] = value;
    } else {
        fValues[vector][static_cast<std::size_t>(i)] = value;
    }
}

const double* PriorsImp::GetValues(int vector) const { return fValues[vector].data(); }

bool PriorsImp::ComputeAltered(const CostImp& cost) {
    const int n = GetNumClasses();
    if (cost.GetNumClasses() != n || n == 0) return false;
    const double* m = cost.GetMatrix(1);
    std::vector<double> altered(static_cast<std::size_t>(n));
    double total = 0;
    for (int k = 0; k < n; ++k) {
        double column = 0;
        // The column sum is the cost of misplacing actual class k over all predictions. With unit
        // costs and 3 classes each sum is 2, which the division by the total cancels.
        for (int j = 0; j < n; ++j) column += m[At(j, k, n)];
        altered[static_cast<std::size_t>(k)] = fValues[0][static_cast<std::size_t>(k)] * column;
        total += altered[static_cast<std::size_t>(k)];
    }
    // This also stops on a NaN total. Nothing has been written yet, so a failure leaves the
    // vectors unchanged.
    if (!(total > 0)) return false;
    for (int v = 1; v < kNumVectors; ++v) {
        for (int k = 0; k < n; ++k) {
            fValues[v][static_cast<std::size_t>(k)] = altered[static_cast<std::size_t>(k)] / total;
        }
    }
    return true;
}

bool ScoresImp::Resize(int n) {
    if (n < 0) n = 0;
    if (n == GetNumScores()) return false;
    fScores.resize(static_cast<std::size_t>(n), 0.0);
    return true;
}

void ScoresImp::SetDefault() {
    for (std::size_t i = 0; i < fScores.size(); ++i) fScores[i] = static_cast<double>(i + 1);
}

} // namespace tree_800
