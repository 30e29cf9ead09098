#ifndef STATBASE_AKPOWER_H
#define STATBASE_AKPOWER_H

namespace ReVero_820 {

// Guarded exponentials and powers, a product formed through logarithms and a relative
// near-equality test. Nothing here throws or writes diagnostics: problems are reported by
// status codes and the system-missing value.
class AkPower {
public:
    // Largest argument for which the system takes an exponential (rounded down from the
    // largest finite one, log(DBL_MAX) = 709.78...).
    static const double gMachineMaxExp;
    // Smallest argument for which the system takes an exponential.
    static const double gMachineMinExp;
    // Largest exponent that Power treats as a whole number.
    static const int gMachineMaxInt;
    // The unit of AlmostEqual: 2^-52.
    static const double gMachineEpsilon;

    // out = e^x. Status 0 success; 1 underflow (x < gMachineMinExp, out 0); 2 overflow
    // (x > gMachineMaxExp, out missing).
    static int Exponent(double x, double& out);

    // out = base^exponent. Status 0 success; 1 underflow to (signed) 0; 2 overflow (missing);
    // 3 overflow of a negative base raised to a positive odd integer or odd-root exponent
    // (missing); 4 negative base with an exponent that is neither a whole number up to
    // gMachineMaxInt nor the reciprocal of an odd integer (missing); 5 negative base with
    // exponent 0 (out 1); 6 zero base with a negative exponent (missing); 7 zero to the power
    // zero (out 1).
    static int Power(double base, double exponent, double& out);

    // a*b formed through logarithms: 0 when it underflows, the missing value when it overflows.
    static double Multiply(double a, double b);

    // True when a and b agree to within k units of 2^-52 relative to the larger magnitude.
    // Two zeros agree; a zero never agrees with a non-zero; values of opposite sign and NaN
    // never agree.
    static bool AlmostEqual(double a, double b, double k);

    // True when 1/x is, to within k units, an odd (resp. even) integer no larger than
    // gMachineMaxInt.
    static bool IsOneOverOddInteger(double x, double k);
    static bool IsOneOverEvenInteger(double x, double k);
};

} // namespace ReVero_820

#endif
