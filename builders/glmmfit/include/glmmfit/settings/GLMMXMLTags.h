#ifndef GLMMFIT_GLMMXMLTAGS_H
#define GLMMFIT_GLMMXMLTAGS_H

// Texts of the mixed-model output documents. So far: the pattern labels that name a covariance
// parameter inside its block (a parameter's descriptor carries one of them with a number).
// Spellings are exact, irregular ones included (AR1Rho's constant ends in RH0).

namespace GLMMXMLTags_800 {

inline constexpr char XML_VAL_PATTERNUN[] = "UN";
inline constexpr char XML_VAL_VARIANCE[] = "Variance";
inline constexpr char XML_VAL_VAROFEFFECT[] = "VarOfEffect";
inline constexpr char XML_VAL_VAR[] = "Var";
inline constexpr char XML_VAL_CORR[] = "Corr";
inline constexpr char XML_VAL_CSDIAG0FFECT[] = "CSDiagonalOffset";
inline constexpr char XML_VAL_CSCOVARIANCE[] = "CSCovariance";
inline constexpr char XML_VAL_CSHRHO[] = "CSHRho";
inline constexpr char XML_VAL_CSRDIAG[] = "CSRDiagonal";
inline constexpr char XML_VAL_CSRRHO[] = "CSRRho";
inline constexpr char XML_VAL_HFLAMBDA[] = "HFLambda";
inline constexpr char XML_VAL_AR1DIAGONAL[] = "AR1Diagonal";
inline constexpr char XML_VAL_AR1RH0[] = "AR1Rho";
inline constexpr char XML_VAL_ARH1RH0[] = "ARH1Rho";
inline constexpr char XML_VAL_ARMA11DIAGONAL[] = "ARMA11Diagonal";
inline constexpr char XML_VAL_ARMA11PHI[] = "ARMA11Phi";
inline constexpr char XML_VAL_ARMA11RH0[] = "ARMA11Rho";
inline constexpr char XML_VAL_AD1RHO[] = "AD1Rho";
inline constexpr char XML_VAL_TPDIAG[] = "TPDiagonal";
inline constexpr char XML_VAL_TPRHO[] = "TPRho";
inline constexpr char XML_VAL_TPHRHO[] = "TPHRho";
inline constexpr char XML_VAL_FA1DIAGOFFSET[] = "FA1DiagonalOffset";
inline constexpr char XML_VAL_FA1LAMBDA[] = "FA1Lambda";

} // namespace GLMMXMLTags_800

#endif
