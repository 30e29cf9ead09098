#ifndef REGEVAL_REGMODELALGORITHM_H
#define REGEVAL_REGMODELALGORITHM_H

#include <vector>

namespace AkVelmoraScore_820 {

/// The normalizations of a regression model's linear predictors: no state, one operation per
/// method. The classification forms take the linear predictors y of the tables in table order
/// and write one probability per table into p (resized to the size of y; an empty y gives an
/// empty p); ordinal says whether the target is ordinal (cumulative probabilities).
class RegModelAlgorithm {
public:
    /// Beyond these bounds e^y overflows (709) or is flushed to 0 (-708).
    static constexpr double kExpOverflow = 709.0;
    static constexpr double kExpUnderflow = -708.0;

    virtual ~RegModelAlgorithm() = default;

    // Links F of the cumulative methods, each with its guards against overflow.
    /// Ordinal logit: 1 for y > 709, 0 for y <= -708, else e^y / (1 + e^y).
    static double CumulativeLogit(double y);
    /// The standard normal distribution function (statbase's CdfNorm).
    static double Probit(double y);
    /// 1 - e^(-e^y), 1 for y > 709 or e^y > 708, 0 for y <= -708.
    static double Cloglog(double y);
    /// e^(-e^(-y)), 0 for y < -709 or e^(-y) >= 708, 1 for y >= 708.
    static double Loglog(double y);
    /// atan(y) / pi + 1/2.
    static double Cauchit(double y);
    /// The regression logit: 1 for y >= 709, 0 for y <= -708, else e^y / (1 + e^y).
    static double RegressionLogit(double y);
    /// e^y for -708 < y < 709, 0 for y <= -708, system-missing for y >= 709.
    static double GuardedExp(double y);

    void ComputeClsNone(bool ordinal, const std::vector<double>& y, std::vector<double>& p) const;
    /// Ordinal: every p system-missing. Else p_j = y_j / s with s = y_0 + ... + y_(n-1); all
    /// system-missing when s is 0.
    void ComputeClsSimpleMax(bool ordinal, const std::vector<double>& y, std::vector<double>& p) const;
    /// e^(y_j - m) normalised, m the largest of 0 and every y_j; a term below e^-708 is 0.
    void ComputeClsSoftMax(bool ordinal, const std::vector<double>& y, std::vector<double>& p) const;
    /// Ordinal: cumulative with CumulativeLogit. Otherwise softmax with m the largest y_j.
    void ComputeClsLogit(bool ordinal, const std::vector<double>& y, std::vector<double>& p) const;
    void ComputeClsProbit(bool ordinal, const std::vector<double>& y, std::vector<double>& p) const;
    void ComputeClsCloglog(bool ordinal, const std::vector<double>& y, std::vector<double>& p) const;
    /// GuardedExp of every y_j (a member's classification under "exp").
    void ComputeClsExp(bool ordinal, const std::vector<double>& y, std::vector<double>& p) const;
    void ComputeClsLoglog(bool ordinal, const std::vector<double>& y, std::vector<double>& p) const;
    void ComputeClsCauchit(bool ordinal, const std::vector<double>& y, std::vector<double>& p) const;

private:
    // The cumulative methods over F: for an ordinal target differences of F(y_0) <= ... <=
    // F(y_(n-2)), otherwise F(y_j) with the rest going to the last table; a single table gives
    // 1 - y_0 under "none" (identity) and 1 under the other links.
    static void Cumulative(double (*link)(double), bool identity, bool ordinal, const std::vector<double>& y,
                           std::vector<double>& p);
    // Softmax with or without 0 among the candidates for the largest value.
    static void SoftMax(bool withZero, const std::vector<double>& y, std::vector<double>& p);
};

} // namespace AkVelmoraScore_820

#endif
