/*
 * Turns the raw scores y of a model's regression tables, one per table, into the values p of its
 * categories. The ComputeCls methods each pick a link or rule; most hand it to one of two workers,
 * Cumulative for scalar links and SoftMax for normalised exponentials, while simple max and exp do
 * their own arithmetic. Each method sizes p itself and nothing is kept between calls. p must be a
 * different vector from y, because SoftMax may read y again after writing p.
 */
#include "regeval/RegModelAlgorithm.h"

#include "pmmlcore/NumericValue.h"
#include "statbase/dist/AkDistFun.h"

#include <algorithm>
#include <cmath>

namespace AkVelmoraScore_820 {

namespace {

constexpr double kSysmis = NumericValue::gSysmisValue;
constexpr double kPi = 3.141592653589793;

double Identity(double y) { return y; }

} // namespace

// The upper cut answers before e can become infinite, where e / (1 + e) would be NaN. At y = 0 the
// result is 0.5.
double RegModelAlgorithm::CumulativeLogit(double y) {
    if (y > kExpOverflow) return 1.0;
    if (y <= kExpUnderflow) return 0.0;
    const double e = std::exp(y);
    return e / (1.0 + e);
}

double RegModelAlgorithm::RegressionLogit(double y) {
    if (y >= kExpOverflow) return 1.0;
    if (y <= kExpUnderflow) return 0.0;
    const double e = std::exp(y);
    return e / (1.0 + e);
}

double RegModelAlgorithm::Probit(double y) { return ReVero_820::AkDistFun::CdfNorm(y, 0.0, 1.0); }

// Computes 1 - exp(-exp(y)), so y = 0 gives t = 1 and about 0.632. Two exponentials are nested,
// hence the second cut on t before exp(-t) is taken.
double RegModelAlgorithm::Cloglog(double y) {
    if (y > kExpOverflow) return 1.0;
    if (y <= kExpUnderflow) return 0.0;
    const double t = std::exp(y);
    if (t > -kExpUnderflow) return 1.0;
    return 1.0 - std::exp(-t);
}

// The mirror image of Cloglog: exp(-exp(-y)) equals 1 - Cloglog(-y), so y = 0 gives about 0.368.
double RegModelAlgorithm::Loglog(double y) {
    if (y < -kExpOverflow) return 0.0;
    if (y >= -kExpUnderflow) return 1.0;
    const double t = std::exp(-y);
    if (t >= -kExpUnderflow) return 0.0;
    return std::exp(-t);
}

// atan stays within pi/2 of 0, so no cut-offs are needed: y = 1 gives 0.25 + 0.5 = 0.75.
double RegModelAlgorithm::Cauchit(double y) { return std::atan(y) / kPi + 0.5; }

// An exponent too large is answered with the missing value, not with infinity, so callers must
// expect it among the results.
double RegModelAlgorithm::GuardedExp(double y) {
    if (y >= kExpOverflow) return kSysmis;
    if (y <= kExpUnderflow) return 0.0;
    return std::exp(y);
}

void RegModelAlgorithm::Cumulative(double (*link)(double), bool identity, bool ordinal, const std::vector<double>& y,
                                   std::vector<double>& p) {
    const size_t n = y.size();
    p.resize(n);
    if (n == 0) return;
    if (n == 1) {
        p[0] = identity ? 1.0 - y[0] : 1.0;
        return;
    }
    if (ordinal) {
        double previous = 0.0;
        for (size_t j = 0; j + 1 < n; ++j) {
            // Each link value is the probability of this category or an earlier one, so the
            // difference from the previous is the category's own share. With the logit and y = {0,
            // 1, any}, f is 0.5 then 0.731 and p is 0.5, 0.231, 0.269. Scores must not fall from
            // table to table, or a share turns negative.
            const double f = link(y[j]);
            p[j] = f - previous;
            previous = f;
        }
        p[n - 1] = 1.0 - previous;
        return;
    }
    double sum = 0.0;
    for (size_t j = 0; j + 1 < n; ++j) {
        p[j] = link(y[j]);
        sum += p[j];
    }
    // The last table's y is not read; its category takes what the others leave.
    p[n - 1] = 1.0 - sum;
}

void RegModelAlgorithm::SoftMax(bool withZero, const std::vector<double>& y, std::vector<double>& p) {
    const size_t n = y.size();
    p.resize(n);
    if (n == 0) return;
    double largest = y[0];
    for (double v : y) largest = std::max(largest, v);
    // The shift divides out of the result and only keeps exp in range: y = {1000, 999} becomes
    // exp(0) and exp(-1), giving 0.731 and 0.269. withZero merely keeps the shift from going below
    // 0; no extra term for 0 joins the sum.
    double m = withZero ? std::max(0.0, largest) : largest;
    double sum = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        sum = 0.0;
        for (size_t j = 0; j < n; ++j) {
            const double d = y[j] - m;
            p[j] = d < kExpUnderflow ? 0.0 : std::exp(d);
            sum += p[j];
        }
        // Every y far below 0 flushes every term to 0 when 0 is the largest: shifting by the
        // largest y instead gives the same probabilities without the division by 0.
        if (sum > 0.0 || m == largest) break;
        m = largest;
    }
    // For finite y the sum is above 0 here: either the loop ended on that, or the shift was the
    // largest y, whose own term is exp(0) = 1.
    for (double& v : p) v /= sum;
}

// The scores are taken as probabilities already: y = {0.2, 0.3, any} gives 0.2, 0.3 and the
// remainder 0.5.
void RegModelAlgorithm::ComputeClsNone(bool ordinal, const std::vector<double>& y, std::vector<double>& p) const {
    Cumulative(Identity, true, ordinal, y, p);
}

void RegModelAlgorithm::ComputeClsSimpleMax(bool ordinal, const std::vector<double>& y, std::vector<double>& p) const {
    const size_t n = y.size();
    p.resize(n);
    if (n == 0) return;
    if (ordinal) {
        std::fill(p.begin(), p.end(), kSysmis);
        return;
    }
    // Every table's own y enters, the last one's too: a document's last table is a category
    // like the others, not a reference category of y = 1.
    double s = 0.0;
    for (double v : y) s += v;
    if (s == 0.0) {
        std::fill(p.begin(), p.end(), kSysmis);
        return;
    }
    for (size_t j = 0; j < n; ++j) p[j] = y[j] / s;
}

void RegModelAlgorithm::ComputeClsSoftMax(bool, const std::vector<double>& y, std::vector<double>& p) const {
    SoftMax(true, y, p);
}

void RegModelAlgorithm::ComputeClsLogit(bool ordinal, const std::vector<double>& y, std::vector<double>& p) const {
    if (ordinal) {
        Cumulative(CumulativeLogit, false, true, y, p);
    } else {
        // For two tables with y = {a, 0} this equals the logistic of a, so the plain logit is the
        // two-table case of the same formula.
        SoftMax(false, y, p);
    }
}

void RegModelAlgorithm::ComputeClsProbit(bool ordinal, const std::vector<double>& y, std::vector<double>& p) const {
    Cumulative(Probit, false, ordinal, y, p);
}

void RegModelAlgorithm::ComputeClsCloglog(bool ordinal, const std::vector<double>& y, std::vector<double>& p) const {
    Cumulative(Cloglog, false, ordinal, y, p);
}

// Each value stands alone: they are not scaled to sum to 1.
void RegModelAlgorithm::ComputeClsExp(bool, const std::vector<double>& y, std::vector<double>& p) const {
    p.resize(y.size());
    for (size_t j = 0; j < y.size(); ++j) p[j] = GuardedExp(y[j]);
}

void RegModelAlgorithm::ComputeClsLoglog(bool ordinal, const std::vector<double>& y, std::vector<double>& p) const {
    Cumulative(Loglog, false, ordinal, y, p);
}

void RegModelAlgorithm::ComputeClsCauchit(bool ordinal, const std::vector<double>& y, std::vector<double>& p) const {
    Cumulative(Cauchit, false, ordinal, y, p);
}

} // namespace AkVelmoraScore_820
