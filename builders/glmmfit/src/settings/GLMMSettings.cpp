/*
 * Stores the model settings on top of GZLSettings, refuses numbers outside their ranges, and
 * checks random and repeated blocks before keeping them. The table fvVariableTypes ties the block
 * checks together: it gives the role of a variable by index, IsContinuous may enlarge it, and
 * MarkSubject writes subject roles that later blocks are tested against. Random blocks have to go
 * in through AddRandomSpec before SetRepeated stores a block. From the stored blocks come the
 * subjects they share and the sort order of the data, while DoubleCheckSettings turns doubtful but
 * workable settings into warnings.
 */
#include "glmmfit/settings/GLMMSettings.h"

#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkDisplay.h"

#include <algorithm>
#include <ostream>
#include <string>

namespace AkGLMM_800 {

using AkCommon_820::AkStatus;
using AkCommon_820::AkWarnings;
using ReVero_820::AkModelEffect;

namespace {

bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// This helper and the next four have no default case, so a compiler can warn when an enumerator is
// added without a text. A value outside the cases still yields something printable instead of
// running off the end of the function.
const char* EstimationMethodText(AkConst::AkEstimationMethod method) {
    switch (method) {
    case AkConst::EST_ADJUSTING_DIRECTION: return "ADM";
    case AkConst::EST_ACTIVE_SET: return "ASM";
    }
    return "unrecognized";
}

const char* SearchDirText(AkConst::AkSearchDirMethod method) {
    switch (method) {
    case AkConst::SEARCH_QUASI_NEWTON: return "Quasi-Newton";
    case AkConst::SEARCH_NEWTON: return "Newton-Raphson";
    }
    return "unrecognized";
}

const char* HessianMethodText(AkConst::AkHessianCompMethod method) {
    switch (method) {
    case AkConst::HESSIAN_FISHER_SCORING: return "Fisher scoring";
    case AkConst::HESSIAN_NEWTON_RAPHSON: return "Newton-Raphson";
    case AkConst::HESSIAN_HYBRID: return "Hybrid";
    }
    return "unrecognized";
}

const char* UpdateMethodText(AkConst::AkHessianInvSubstMethod method) {
    switch (method) {
    case AkConst::SUBST_DFP: return "DFP";
    case AkConst::SUBST_BFGS: return "BFGS";
    case AkConst::SUBST_DUAL_DFP: return "Dual DFP";
    case AkConst::SUBST_DUAL_BFGS: return "Dual BFGS";
    }
    return "unrecognized";
}

const char* TermRuleText(AkConst::AkLSTermRule rule) {
    switch (rule) {
    case AkConst::LS_ARMIJO: return "Armijo";
    case AkConst::LS_ARMIJO_GOLDSTEIN: return "Armijo-Goldstein";
    case AkConst::LS_WOLFE: return "Wolfe";
    }
    return "unrecognized";
}

const char* StepLengthText(AkConst::AkLSStepComputing method) {
    switch (method) {
    case AkConst::LS_BACKTRACKING: return "Backtracking";
    case AkConst::LS_NONMONOTONIC_BACKTRACKING: return "Non-monotonic backtracking";
    case AkConst::LS_BISECTION: return "Bisection";
    case AkConst::LS_QUADRATIC_INTERPOLATION: return "Quadratic interpolation";
    case AkConst::LS_CUBIC_INTERPOLATION: return "Cubic interpolation";
    default: break;
    }
    return "unrecognized";
}

// Restores the diagnostic stream that was current when it was made.
class DisplayStreamScope {
public:
    // The member initialiser runs before the constructor body, so fpSaved holds the earlier stream
    // and not the one set here.
    explicit DisplayStreamScope(std::ostream& out) : fpSaved(AkDisplay_820::GetOutStream()) {
        AkDisplay_820::SetOutStream(out);
    }
    ~DisplayStreamScope() {
        // Null means no stream was current at construction, so there is none to hand back.
        if (fpSaved != nullptr) AkDisplay_820::SetOutStream(*fpSaved);
    }
    // A copied guard would put the stream back twice, at the ends of two different scopes.
    DisplayStreamScope(const DisplayStreamScope&) = delete;
    DisplayStreamScope& operator=(const DisplayStreamScope&) = delete;

private:
    std::ostream* fpSaved;
};

} // namespace

// These defaults bypass the setters and have to meet the same ranges by hand: 0.5 lies within (0,
// 1) for the backtracking ratio and 0.1 within (0, 0.5) for the contraction factor.
// fbFlagIfBadResCovType starts true, its state without complaint, because DoubleCheckSettings
// warns when it is false.
GLMMSettings::GLMMSettings()
    : fThetaEstType(GLMMConst_800::THETA_REPL), fLinearApprType(GLMMConst_800::LINEAR_PQL), fTolOuterLoop(1e-6),
      fMaxOuterIter(20), fInitialValuesType(GLMMConst_800::INIT_RESIDUAL_SUM),
      fDegreesFreedomType(GLMMConst_800::DF_RESIDUAL), fBacktrackingRatio(0.5),
      fTargetSortOrder(AkConst::CATEG_ASCENDING), fFactorsSortOrder(AkConst::CATEG_ASCENDING),
      fIterEstMethod(AkConst::EST_ADJUSTING_DIRECTION), fSearchDirMethod(AkConst::SEARCH_NEWTON),
      fHessianInvSubstMethod4QN(AkConst::SUBST_DFP), fMaxFisherIterNum(1),
      fTerminationRule4LineSearch(AkConst::LS_WOLFE),
      fStepLengthSelectMethod(AkConst::LS_CUBIC_INTERPOLATION), fIntervalContractionFactorValue(0.1),
      fMaxIterNumOfLineSearch(20), fZeroTolerance(1e-6), fRefCategOfTarget(-1), fbIfHasSubjectNotUse(false),
      fDistriLinkComb("NormalIdentity"), fbFlagIfBadResCovType(true), fbLoglikelihoodCheck(false),
      fbParameterCheck(true), fbHessianCheck(false) {
    SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_III);
    SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_WALD);
}

GLMMSettings::GLMMSettings(const GLMMSettings& other) = default;
GLMMSettings& GLMMSettings::operator=(const GLMMSettings& other) = default;
GLMMSettings::~GLMMSettings() = default;

AkStatus GLMMSettings::IsValidSettings() const { return GZLSettings::IsValidSettings(true); }

bool GLMMSettings::SetTolOuterLoop(double tolerance) {
    // The negated test also refuses NaN, which a plain "tolerance < 0.0" would let through. Zero
    // is accepted.
    if (!(tolerance >= 0.0)) return false;
    fTolOuterLoop = tolerance;
    return true;
}

bool GLMMSettings::SetMaxOuterIter(int n) {
    // Zero is a legal limit here, whereas SetMaxIterNumOfLineSearch asks for at least 1.
    if (n < 0) return false;
    fMaxOuterIter = n;
    return true;
}

bool GLMMSettings::SetBacktrackingRatio(double ratio) {
    if (!(ratio > 0.0 && ratio < 1.0)) return false;
    fBacktrackingRatio = ratio;
    return true;
}

bool GLMMSettings::SetIntervalContractionFactorValue(double factor) {
    // Both ends are excluded: 0.49 passes, 0.5 does not, and NaN fails as well.
    if (!(factor > 0.0 && factor < 0.5)) return false;
    fIntervalContractionFactorValue = factor;
    return true;
}

bool GLMMSettings::SetMaxIterNumOfLineSearch(int n) {
    if (n <= 0) return false;
    fMaxIterNumOfLineSearch = n;
    return true;
}

// A query that can change the object: an index past the table enlarges it and answers false. With
// three entries, asking for index 5 resizes the table to six, and entries 3 to 5 become
// VAR_UNSPECIFIED. MarkSubject depends on this growth, so the function cannot simply be made
// const.
bool GLMMSettings::IsContinuous(int variable) {
    if (variable < 0) return false;
    const auto index = static_cast<std::size_t>(variable);
    if (index >= fvVariableTypes.size()) {
        fvVariableTypes.resize(index + 1, AkConst::VAR_UNSPECIFIED);
        return false;
    }
    switch (fvVariableTypes[index]) {
    // The dependent variable is the one role whose answer hangs on the model; the weight,
    // covariate, offset and trials roles count as continuous whatever the model type.
    case AkConst::VAR_DEPENDENT: return GetModelType() == 0;
    case AkConst::VAR_FREQ_WEIGHT:
    case AkConst::VAR_REGR_WEIGHT:
    case AkConst::VAR_COVARIATE:
    case AkConst::VAR_OFFSET:
    case AkConst::VAR_TRIALS: return true;
    default: return false;
    }
}

// Gives a variable the subject role and returns false when it is negative or continuous. A factor
// keeps VAR_FACTOR, because AddRandomSpec looks for exactly that role when a block uses the
// variable in an effect; overwriting it would make later blocks with that factor fail.
bool GLMMSettings::MarkSubject(int variable) {
    if (variable < 0 || IsContinuous(variable)) return false;
    // IsContinuous has grown the table to cover the index.
    if (KindOf(variable) != AkConst::VAR_FACTOR)
        fvVariableTypes[static_cast<std::size_t>(variable)] = AkConst::VAR_SUBJECT;
    return true;
}

bool GLMMSettings::AddRandomSpec(const GLMMRandomSpec& spec) {
    // SetRepeated compares its subjects with the random blocks present at that moment. A block
    // added afterwards would escape that comparison, so the list is closed once a repeated block
    // is stored.
    if (!fRepeated.IsDefault()) return false;
    const std::vector<int>& vars = spec.GetEffectVariables();
    const int nFactors = std::max(spec.GetNFactors(), 0);
    // The list is checked by position: with variables {2, 5, 8} and two factors, 2 and 5 must have
    // the factor role and 8 the covariate role. An index beyond the table has no role yet and is
    // refused, not registered. A factor count of -1, as left by GLMMRandomSpec::Reset, was raised
    // to 0 above.
    for (std::size_t i = 0; i < vars.size(); ++i) {
        if (vars[i] < 0 || static_cast<std::size_t>(vars[i]) >= fvVariableTypes.size()) return false;
        const AkConst::AkVariableType wanted =
            static_cast<int>(i) < nFactors ? AkConst::VAR_FACTOR : AkConst::VAR_COVARIATE;
        if (KindOf(vars[i]) != wanted) return false;
    }
    for (int subject : spec.GetSubjectVars())
        if (!MarkSubject(subject)) return false;
    for (int group : spec.GetGroupVars())
        if (IsContinuous(group)) return false;
    fvRandomSpecs.push_back(spec);
    // The stored copy is numbered by its position from 0, replacing whatever index the caller's
    // block had; the repeated block gets -1 instead.
    fvRandomSpecs.back().SetIndex(static_cast<int>(fvRandomSpecs.size()) - 1);
    return true;
}

bool GLMMSettings::SetRepeated(const GLMMRandomSpec& spec) {
    const std::vector<AkModelEffect>& effects = spec.GetEffects();
    // A repeated block has at most one term, made of factors alone. A block without any term is
    // accepted and leaves the factor list empty.
    if (effects.size() > 1) return false;
    std::vector<int> factors;
    if (effects.size() == 1) {
        if (effects[0].GetNCovariates() > 0) return false;
        factors = effects[0].GetFactors();
        for (int factor : factors) {
            // This range test must stay ahead of IsContinuous, which would otherwise enlarge the
            // table and let an unknown factor pass as not continuous.
            if (factor < 0 || static_cast<std::size_t>(factor) >= fvVariableTypes.size()) return false;
            if (IsContinuous(factor) || KindOf(factor) == AkConst::VAR_SUBJECT) return false;
        }
    }
    // The overlap test comes first, so a measure factor that is also named as subject is refused
    // before its role could change.
    for (int subject : spec.GetSubjectVars())
        if (Contains(factors, subject) || !MarkSubject(subject)) return false;
    for (int group : spec.GetGroupVars())
        if (IsContinuous(group)) return false;
    // The repeated subjects must include those of the random blocks: blocks with subjects {1} and
    // {1, 2} need both 1 and 2 in the repeated block.
    for (const GLMMRandomSpec& block : fvRandomSpecs)
        for (int subject : block.GetSubjectVars())
            if (!Contains(spec.GetSubjectVars(), subject)) return false;
    fRepeated = spec;
    fRepeated.SetIndex(-1);
    return true;
}

// Collects the subjects common to the random blocks, or the repeated block's subjects when there
// are no random blocks. A random block without subjects makes the result empty.
int GLMMSettings::GetSuperSubjects(std::vector<int>& superSubjects) const {
    superSubjects.clear();
    if (fvRandomSpecs.empty()) {
        superSubjects = fRepeated.GetSubjectVars();
        return static_cast<int>(superSubjects.size());
    }
    std::size_t fewest = 0;
    // The search starts from the shortest list, as the common part cannot be longer, and keeps
    // that list's order. For {1, 2} and {1, 3, 4} the first list is walked: 1 is in both and
    // stays, 2 is dropped.
    for (std::size_t i = 1; i < fvRandomSpecs.size(); ++i)
        if (fvRandomSpecs[i].GetSubjectVars().size() < fvRandomSpecs[fewest].GetSubjectVars().size()) fewest = i;
    for (int subject : fvRandomSpecs[fewest].GetSubjectVars()) {
        bool shared = true;
        for (std::size_t i = 0; i < fvRandomSpecs.size() && shared; ++i)
            if (i != fewest) shared = Contains(fvRandomSpecs[i].GetSubjectVars(), subject);
        if (shared) superSubjects.push_back(subject);
    }
    return static_cast<int>(superSubjects.size());
}

// Appends in source order and skips excluded values; a null exclusion excludes nothing. The result
// is the length of the source, not the number appended: source {4, 4, 6} into {6} appends one 4
// and returns 3.
int GLMMSettings::AddVariablesNoDuplicated(const std::vector<int>& source, std::vector<int>& destination,
                                           const std::vector<int>* exclusion) const {
    for (int variable : source) {
        if (exclusion != nullptr && Contains(*exclusion, variable)) continue;
        if (!Contains(destination, variable)) destination.push_back(variable);
    }
    return static_cast<int>(source.size());
}

// Builds the sort keys from outermost to innermost: shared subjects, other repeated subjects,
// groups, measure factors. With shared subject {1}, repeated subjects {1, 2, 5}, group {2} and
// factor {4}, the list grows from {1} to {1, 5}, then {1, 5, 2} and finally {1, 5, 2, 4}.
int GLMMSettings::GetSortDataVariables(std::vector<int>& variables) const {
    GetSuperSubjects(variables);
    const std::vector<int>& groups = fRepeated.GetGroupVars();
    // Groups are held back here so that a variable serving as both subject and group takes its
    // place among the groups, unless it is already a shared subject.
    AddVariablesNoDuplicated(fRepeated.GetSubjectVars(), variables, &groups);
    AddVariablesNoDuplicated(groups, variables);
    if (fRepeated.GetEffects().size() == 1) {
        // The repeated-measure factors sort innermost.
        for (int factor : fRepeated.GetEffects()[0].GetFactors()) {
            // A factor already placed, for instance as a group, is taken out first; otherwise it
            // would keep its outer place and appear twice.
            variables.erase(std::remove(variables.begin(), variables.end(), factor), variables.end());
            variables.push_back(factor);
        }
    }
    return static_cast<int>(variables.size());
}

AkStatus GLMMSettings::DoubleCheckSettings() {
    const std::vector<AkModelEffect>& effects = GetModelEffects();
    const bool hasFixedEffect = std::any_of(effects.begin(), effects.end(),
                                            [](const AkModelEffect& effect) { return !effect.IsIntercept(); });
    // A model without any effects counts as intercept-only too, because any_of is false for an
    // empty list.
    if (GetInterceptUse() && !hasFixedEffect)
        fWarningMessages.AddWarning(GLMMStatus::Warning(GLMMStatus::kOnlyIntercept), AkWarnings::SECOND_LIST);
    if (fbIfHasSubjectNotUse)
        fWarningMessages.AddWarning(GLMMStatus::Warning(GLMMStatus::kHasSubjectNotUse), AkWarnings::SECOND_LIST);
    if (GetNEmmeansSpecs() > kMaxEmmeansSpecs) {
        fWarningMessages.AddWarning(GLMMStatus::Warning(GLMMStatus::kMoreThan20Emmeans), AkWarnings::SECOND_LIST);
        const std::vector<ReVero_820::AkEmmeansSpec>& all = GetEmmeans();
        // The shortened list is a separate vector built before the call, so SetEmmeans is not
        // handed a range of the very list it replaces. The first kMaxEmmeansSpecs entries survive.
        SetEmmeans(std::vector<ReVero_820::AkEmmeansSpec>(all.begin(), all.begin() + kMaxEmmeansSpecs));
    }
    if (!fbFlagIfBadResCovType)
        fWarningMessages.AddWarning(GLMMStatus::Warning(GLMMStatus::kBadResidualCovType), AkWarnings::SECOND_LIST);
    return AkStatus();
}

void GLMMSettings::Display(std::ostream& out) const {
    using namespace AkDisplay_820;
    // The display functions, including those of the base and of the blocks, write to one shared
    // stream. The guard points it at out for this call and puts the earlier one back even if a
    // display throws.
    DisplayStreamScope scope(out);
    DisplayText(1L, "GLMMSettings display start");
    GZLSettings::Display();
    DisplayText(1L, "Random effects display start");
    DisplayText(1L, "Random effect count " + std::to_string(fvRandomSpecs.size()));
    for (const GLMMRandomSpec& block : fvRandomSpecs) block.Display();
    DisplayText(1L, "End of random effects display");
    if (fRepeated.IsDefault()) {
        DisplayText(1L, "Using default Repeated specification");
    } else {
        DisplayText(1L, "Repeated display start");
        fRepeated.Display();
        DisplayText(1L, "End of repeated display");
    }
    DisplayI("Maximum outer iterations", fMaxOuterIter);
    DisplayD("Outer loop tolerance", fTolOuterLoop);
    DisplayS("Theta estimation type", GLMMConst_800::DisplayText(fThetaEstType));
    DisplayS("Linear approximation", GLMMConst_800::DisplayText(fLinearApprType));
    DisplayS("Initial values type", GLMMConst_800::DisplayText(fInitialValuesType));
    DisplayS("Degrees of freedom method", GLMMConst_800::DisplayText(fDegreesFreedomType));
    DisplayText(1L, "Emmeans Specification start");
    for (const ReVero_820::AkEmmeansSpec& spec : GetEmmeans()) spec.Display();
    DisplayText(1L, "Emmeans Specification end");
    DisplayOptimizer();
    DisplayText(1L, "End of display GLMMSettings object");
    DisplayText(1L, "");
}

// Prints just the options that matter for the chosen methods. With the constructor's cubic
// interpolation the contraction factor 0.1 appears and the backtracking ratio does not. It writes
// to the current shared stream, which Display has set beforehand.
void GLMMSettings::DisplayOptimizer() const {
    using namespace AkDisplay_820;
    DisplayS("Estimation method", EstimationMethodText(fIterEstMethod));
    DisplayS("Search direction", SearchDirText(fSearchDirMethod));
    if (fSearchDirMethod == AkConst::SEARCH_NEWTON) {
        DisplayS("Optimizer Hessian method", HessianMethodText(GetHessianCompMethod()));
        if (GetHessianCompMethod() == AkConst::HESSIAN_HYBRID) DisplayI("Fisher iterations", fMaxFisherIterNum);
    } else if (fSearchDirMethod == AkConst::SEARCH_QUASI_NEWTON) {
        DisplayS("Hessian inverse update", UpdateMethodText(fHessianInvSubstMethod4QN));
    }
    DisplayS("Line search termination rule", TermRuleText(fTerminationRule4LineSearch));
    DisplayS("Step length method", StepLengthText(fStepLengthSelectMethod));
    if (fStepLengthSelectMethod == AkConst::LS_NONMONOTONIC_BACKTRACKING)
        DisplayD("Backtracking ratio", fBacktrackingRatio);
    if (fStepLengthSelectMethod == AkConst::LS_QUADRATIC_INTERPOLATION ||
        fStepLengthSelectMethod == AkConst::LS_CUBIC_INTERPOLATION)
        DisplayD("Interval contraction factor", fIntervalContractionFactorValue);
    DisplayI("Line search iteration limit", fMaxIterNumOfLineSearch);
}

} // namespace AkGLMM_800
