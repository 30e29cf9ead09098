#ifndef GLMMFIT_GLMMUTILS_H
#define GLMMFIT_GLMMUTILS_H

#include "glmmfit/settings/GLMMConst.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkStatus.h"

#include <string>
#include <vector>

namespace AkXML_820 {
class AkVarList;
}
namespace GZLM_NAMESPACE_800 {
class GZLScoreStats;
}

namespace AkGLMM_800 {

class GLMMSettings;
struct GLMMScoreStats;

/// A status in the mixed-model library's vocabulary and the warning list it goes to
/// (AkWarnings::AddWarning's destination: 0 the host's list, 1 the output document's list).
struct GLMMTranslatedStatus {
    AkCommon_820::AkStatus status;
    int destination = 0;
};

/// Static helpers shared by the parts of the mixed-model fit.
class GLMMUtils {
public:
    GLMMUtils() = delete;

    /// Turns a status met by the fit into the library's own vocabulary. OK and the library's own
    /// codes (230000 and above) stay as they are. The codes the library itself passes on (1
    /// cancelled, 2 a source that cannot restart, 6 not built, and the linear-model library's 303,
    /// 304, 307, 315 and 316 of the record checks) keep their code, severity and details. Any other
    /// code below 230000 is mapped through the translation table, without its details: an error
    /// stays an error (an untabled code becomes 230055); a warning that maps to 230055 is dropped
    /// (the answer is OK), one that maps to 230046, 230085 or 230086 becomes an error, any other
    /// stays a warning. Errors go to destination 0, warnings to GetDestinationOfWarningCode's.
    static GLMMTranslatedStatus TranslateErrorWarningCode(const AkCommon_820::AkStatus& status);

    /// The warning list of the status's code: 1 for the codes the output document prints
    /// (230047, 230076, 230088, 230092, 230098 to 230109 and 230114), 0 for every other code.
    static int GetDestinationOfWarningCode(const AkCommon_820::AkStatus& status);

    // ---- score outputs
    //
    // A host asks for score types and receives one flat vector per record: the types in the
    // order asked, each adding one value or, for some outputs of a nominal or ordinal target, one
    // value per category (or per non-reference category). The MQL types (9 to 17, 20, 25 to 27)
    // read the marginal fields of a mixed model; a model the generalized linear model library
    // fitted has one form only, so they read the same library values as their PQL types.

    /// The library's request bits (GZLScore::kXBPRED ...) for the score types: flags is set to 0,
    /// then each type adds its bit. 2 and 11 ask for the predicted category for a nominal or
    /// ordinal target or a single-variable binomial target, for the mean otherwise; 5, 7, 14,
    /// 16, 19, 21 and values outside the vocabulary add nothing.
    static void TransformScoreTypeForGZLM(long& flags, const std::vector<GLMMConst_800::ScoreType>& types,
                                          const GLMMSettings& settings);

    /// Fills values (emptied first, its storage kept) from a record scored by the library. For a
    /// target that is neither nominal nor ordinal one value per type, missing for a type without
    /// a library value. For a nominal target with k categories the linear predictors and their
    /// standard errors add k - 1 values, the interval ends and the probabilities k values, each
    /// all missing when the library computed none; for an ordinal target each of these adds
    /// k - 1 values (the probabilities cumulative). The residuals and 19 and 21 add nothing for
    /// either.
    static void ExtractScoreResultsForGZLM(const GZLM_NAMESPACE_800::GZLScoreStats& stats,
                                           const std::vector<GLMMConst_800::ScoreType>& types,
                                           const GLMMSettings& settings, std::vector<double>& values);

    /// Fills values (emptied first, its storage kept) from a record scored by the mixed model.
    /// For a target that is neither nominal nor ordinal one value per type, missing for a type
    /// without a value. For a nominal or ordinal target the vectors add their values as the
    /// scorer sized them (an empty one adds nothing); the residuals and 19 and 21 add nothing. A
    /// predicted category below 0 (none predicted) is the missing value.
    static void ExtractScoreResultsForGLMM(const GLMMScoreStats& stats,
                                           const std::vector<GLMMConst_800::ScoreType>& types,
                                           const GLMMSettings& settings, std::vector<double>& values);

    /// The index (0 or 1) of the category that stands for true when the variable at that index
    /// of the list is a categorical flag; -1 for a variable that is not categorical, not a flag,
    /// or not in the list.
    static int GetTrueIndexForFlagVar(int variable, const AkXML_820::AkVarList& vars);

    /// True for the distributions whose scale is fixed at 1: binomial, negative binomial, Poisson
    /// and the ordinal and nominal multinomial.
    static bool IsFixedScaleDistribution(AkConst::DistType dist);

    /// e to the power x with the library's guard: 0 below the smallest exponent, missing above the
    /// largest; missing stays missing.
    static double ExponentOrMissing(double x);
};

/// Writes the short name of a status code into text ("No error" for 0, "InternalError" for 303,
/// "NoValidCase" for 230024, ...); "Unrecognized error code" for a code without a name.
void ParseErrCodeToStr(int code, std::string& text);

} // namespace AkGLMM_800

#endif
