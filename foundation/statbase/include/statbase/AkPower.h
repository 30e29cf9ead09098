#ifndef STATBASE_AKPOWER_H
#define STATBASE_AKPOWER_H

namespace ReVero_820 {

// Guarded powers and exponentials, and the exponent limits used by the estimators.
class AkPower {
public:
    // Largest argument for which the system takes an exponential (rounded down from the
    // largest finite one, log(DBL_MAX) = 709.78...).
    static const double gMachineMaxExp;
    // Smallest argument for which the system takes an exponential.
    static const double gMachineMinExp;
};

} // namespace ReVero_820

#endif
