/*
 * Turns enumeration values into display texts. The value itself is the index into a table, so each
 * table must list its texts in enumerator order starting at 0, and a new enumerator needs its text
 * at the same position.
 */
#include "glmmfit/settings/GLMMConst.h"

namespace GLMMConst_800 {

namespace {

constexpr const char* kUnrecognized = "unrecognized";

// N is deduced from the table, so the bound follows when texts are added. Negative or too large
// values give the fallback text, not null.
template <int N>
const char* Lookup(const char* const (&texts)[N], int value) {
    return value >= 0 && value < N ? texts[value] : kUnrecognized;
}

} // namespace

// The table has 18 texts: 2 gives CS, 17 gives FAH1 and 18 is unrecognized.
const char* DisplayText(CovarType value) {
    static const char* const kTexts[] = {"AR1", "ARMA11", "CS",  "DIAG", "ID",  "TP",  "TP(t)", "UN",  "VC",
                                         "AD1", "ARH1",   "CSH", "CSR",  "FA1", "HF",  "TPH",   "UNR", "FAH1"};
    return Lookup(kTexts, value);
}

const char* DisplayText(ThetaEstType value) {
    static const char* const kTexts[] = {"PL", "REPL"};
    return Lookup(kTexts, value);
}

const char* DisplayText(LinearApprType value) {
    static const char* const kTexts[] = {"PQL", "MQL"};
    return Lookup(kTexts, value);
}

const char* DisplayText(CovarParamType value) {
    static const char* const kTexts[] = {"Variance", "Correlation", "General"};
    return Lookup(kTexts, value);
}

const char* DisplayText(InitialValuesType value) {
    static const char* const kTexts[] = {"ResidualSum", "MINQUE(0)", "User-specified"};
    return Lookup(kTexts, value);
}

const char* DisplayText(DegreesFreedomType value) {
    static const char* const kTexts[] = {"Residual", "Satterthwaite", "Between-within", "None"};
    return Lookup(kTexts, value);
}

} // namespace GLMMConst_800
