// Build and estimation options of the settings generator: category orders, covariance of the
// estimates, degrees of freedom, confidence level, effect analysis, iteration limits; objective,
// linearization, optimizer and line search, tolerances, convergence criteria, distribution
// parameter and scale. An absent key leaves the record's default; a text that matches no
// keyword takes the key's rule for any other text.
#include "glmmfit/settings/GLMMSettingsGenerator.h"

#include "glmmfit/settings/GLMMSettingTags.h"
#include "glmmfit/settings/GLMMStatus.h"

namespace AkGLMM_800 {

using AkCommon_820::AkStatus;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;
namespace Tags = GLMMSettingTags_800;

namespace {

// "Ascending" 0, "Descending" 1, any other text ("Data" among them) 2.
AkConst::AkCategOrder ToCategOrder(const std::string& text) {
    if (text == Tags::ENUM_SORTTYPE_ASCENDING)
        return AkConst::CATEG_ASCENDING;
    if (text == Tags::ENUM_SORTTYPE_DESCENDING)
        return AkConst::CATEG_DESCENDING;
    return AkConst::CATEG_DATA;
}

// The three distributions whose target is a set of categories. Poisson and negative binomial are
// absent although IsDiscreteDistribution takes them: their targets are counts, so
// ParseSortOrderParamaters has no category order to set for them.
bool IsCategoricalDistribution(AkConst::DistType dist) {
    return dist == AkConst::DIST_BINOMIAL || dist == AkConst::DIST_NOMINAL_MULTINOMIAL ||
           dist == AkConst::DIST_ORDINAL_MULTINOMIAL;
}

// Together with IsDiscreteDistribution this splits the distributions for ApplyScaleParameter. The
// two lists share no member. A distribution in neither list would pass each repeated-block test
// there and get no scale type under "Automatic", so a new distribution has to join one of them.
bool IsContinuousDistribution(AkConst::DistType dist) {
    return dist == AkConst::DIST_NORMAL || dist == AkConst::DIST_GAMMA || dist == AkConst::DIST_INVERSE_GAUSSIAN;
}

// The categorical distributions plus the two count distributions. For these the scale is not a
// free parameter of the family, which is why ApplyScaleParameter treats them apart from the
// continuous ones.
bool IsDiscreteDistribution(AkConst::DistType dist) {
    return dist == AkConst::DIST_BINOMIAL || dist == AkConst::DIST_POISSON ||
           dist == AkConst::DIST_NEGATIVE_BINOMIAL || dist == AkConst::DIST_ORDINAL_MULTINOMIAL ||
           dist == AkConst::DIST_NOMINAL_MULTINOMIAL;
}

// Type and value are set together, so that a scale value already in the record cannot end up as
// the fixed one.
void SetFixedScale(GLMMSettings& glmm) {
    glmm.SetScaleType(GZLConst_800::SCALE_FIXED);
    glmm.SetScaleValue(1.0);
}

// The scale method of "ScaleParameter". Continuous distributions estimate the scale by maximum
// likelihood; a fixed or Pearson scale needs a repeated block. Discrete distributions have a
// fixed scale of 1 unless Pearson is asked for; an estimated one needs a repeated block.
AkStatus ApplyScaleParameter(const std::string& text, GLMMSettings& glmm) {
    // The choice rests on three things read back from the record: the distribution, the repeated
    // block and the number of random specifications. They must be in their final state before this
    // runs, otherwise a valid scale method can be refused or "Automatic" can pick the wrong one.
    const AkConst::DistType dist = glmm.GetDistType();
    const bool defaultR = glmm.GetRepeated().IsDefault();
    const bool continuous = IsContinuousDistribution(dist);
    const bool discrete = IsDiscreteDistribution(dist);
    const AkStatus internalError = GLMMStatus::Error(GLMMStatus::kInternalError);

    // "Automatic" cannot fail. For example, a gamma model gets maximum likelihood; a Poisson model
    // with the default repeated block and no random specification gets Pearson; the same Poisson
    // model with one random specification gets the fixed scale 1.
    if (text == Tags::ENUM_SCALEPARAMETERTYPE_AUTOMATIC) {
        if (continuous)
            glmm.SetScaleType(GZLConst_800::SCALE_MLE);
        else if (discrete && defaultR && glmm.GetNRandomSpecs() == 0)
            glmm.SetScaleType(GZLConst_800::SCALE_PEARSON);
        else if (discrete)
            SetFixedScale(glmm);
        return AkStatus();
    }
    // Estimating the scale by maximum likelihood is refused for a discrete distribution while the
    // repeated block is the default one. The record is left untouched on that path, as on the
    // other refusals below.
    if (text == Tags::ENUM_SCALEPARAMETERTYPE_MLE) {
        if (discrete && defaultR)
            return internalError;
        glmm.SetScaleType(GZLConst_800::SCALE_MLE);
        return AkStatus();
    }
    // The mirror image of the rule above: here the continuous distributions are the ones that need
    // their own repeated block, while a discrete one takes the fixed scale 1 as it is.
    if (text == Tags::ENUM_SCALEPARAMETERTYPE_1) {
        if (continuous && defaultR)
            return internalError;
        SetFixedScale(glmm);
        return AkStatus();
    }
    // Reached for Pearson and for any text not matched above. A continuous distribution needs a
    // repeated block here too; a discrete one is accepted with or without it.
    if (continuous && defaultR)
        return internalError;
    glmm.SetScaleType(GZLConst_800::SCALE_PEARSON);
    return AkStatus();
}

} // namespace

// Satterthwaite has to be asked for by its exact keyword; there is no error for a text the fit
// does not know, it becomes the residual method.
GLMMConst_800::DegreesFreedomType GLMMSettingsGenerator::ToDegreesFreedomType(const std::string& text) const {
    if (text == Tags::ENUM_DEGREESFREEDOM_SATTERTHWAITE)
        return GLMMConst_800::DF_SATTERTHWAITE;
    // "Residual", and also "BetweenWithin" and "None", which the fit does not offer.
    return GLMMConst_800::DF_RESIDUAL;
}

// An unknown text switches the effect analysis off instead of falling back to one of the types, so
// a misspelled keyword yields no tests and no error.
AkConst::AkEffectAnalysisType GLMMSettingsGenerator::ToAkEffectAnalysisType(const std::string& text) const {
    if (text == Tags::ENUM_ANALYSISTYPE_TYPEI)
        return AkConst::ANALYSIS_TYPE_I;
    if (text == Tags::ENUM_ANALYSISTYPE_TYPEIANDIII)
        return AkConst::ANALYSIS_TYPE_I_AND_III;
    if (text == Tags::ENUM_ANALYSISTYPE_TYPEIII)
        return AkConst::ANALYSIS_TYPE_III;
    return AkConst::ANALYSIS_NONE;
}

// Serves the log-likelihood, parameter and Hessian criteria alike. Just the absolute keyword is
// compared, so any other text means relative convergence.
AkConst::AkConvType GLMMSettingsGenerator::ToAkConvType(const std::string& text) const {
    return text == Tags::ENUM_CONVTYPE_ABSOLUTE ? AkConst::CONV_ABSOLUTE : AkConst::CONV_RELATIVE;
}

// Just the model-based keyword is compared; any other text selects the robust covariance.
AkConst::AkCovbType GLMMSettingsGenerator::ToAkConvbType(const std::string& text) const {
    return text == Tags::ENUM_ASYMEFFCOVTYPE_MODEL ? AkConst::COVB_MODEL : AkConst::COVB_ROBUST;
}

// Any text other than the Fisher and Newton-Raphson keywords gives the hybrid method.
AkConst::AkHessianCompMethod GLMMSettingsGenerator::ToHessianCompMethod(const std::string& text) const {
    if (text == Tags::ENUM_OPTIMIZATIONTECH_FISHER)
        return AkConst::HESSIAN_FISHER_SCORING;
    if (text == Tags::ENUM_OPTIMIZATIONTECH_NEWTONRAPHSON)
        return AkConst::HESSIAN_NEWTON_RAPHSON;
    return AkConst::HESSIAN_HYBRID;
}

// Reads the distribution and the dependent's index from the record, so the target has to be parsed
// first; with the distribution still at its default the target order would be judged against the
// wrong family.
AkStatus GLMMSettingsGenerator::ParseSortOrderParamaters(const AkSettings& settings, const AkVarList& varList,
                                                         GLMMSettings& glmm) const {
    std::string text;
    if (IsCategoricalDistribution(glmm.GetDistType())) {
        // Only a target with at least two categories has an order to choose.
        const AkXML_820::IAkVariable* target = varList.GetVarAt(glmm.GetDependent());
        // The conditions run from left to right: the null test guards the category count, and the
        // setting is looked up last. For a target with one category the key is ignored without an
        // error.
        if (target != nullptr && target->GetNumberOfCategories() >= 2 &&
            settings.GetSettingValByName(Tags::PARA_SORTTARGET, text))
            glmm.SetTargetSortOrder(ToCategOrder(text));
    }
    // The factor order does not depend on the distribution, so it is read outside the test above,
    // for a continuous target as well.
    if (settings.GetSettingValByName(Tags::PARA_SORTFACTORS, text))
        glmm.SetFacotrsSortOrder(ToCategOrder(text));
    return AkStatus();
}

// Runs before ParseEstimationParamaters matters: the iteration limit stored here is what that
// method compares the number of Fisher steps with.
AkStatus GLMMSettingsGenerator::ParseBuildOptionParamaters(const AkSettings& settings, const AkVarList& varList,
                                                           GLMMSettings& glmm) const {
    const AkStatus sortStatus = ParseSortOrderParamaters(settings, varList, glmm);
    if (sortStatus.IsError())
        return sortStatus;

    std::string text;
    if (settings.GetSettingValByName(Tags::PARA_ASYMEFFCOV, text))
        glmm.SetCovbType(ToAkConvbType(text));
    if (settings.GetSettingValByName(Tags::PARA_DEGREESFREEDOM, text))
        glmm.SetDegreesFreedomType(ToDegreesFreedomType(text));
    double percent = 0.0;
    // The setting is a percentage and the record holds a fraction: 95 becomes 0.95. Dividing by
    // 100.0 rather than handing the percentage on keeps the record's unit.
    if (settings.GetSettingValByName(Tags::PARA_CIN, percent))
        glmm.SetConfidenceLevel(percent / 100.0);
    if (settings.GetSettingValByName(Tags::PARA_ANALYSISTYPE, text))
        glmm.SetEffectAnalysisType(ToAkEffectAnalysisType(text));
    // One setting feeds both limits, so a value of 100 allows up to 100 inner iterations and,
    // separately, up to 100 outer ones.
    int maxIterations = 0;
    if (settings.GetSettingValByName(Tags::PARA_MAXITERATIONS, maxIterations)) {
        // The inner and the outer limit each refuse a negative value on their own.
        glmm.SetMaxIterations(maxIterations);
        glmm.SetMaxOuterIter(maxIterations);
    }
    return AkStatus();
}

// Most keys are independent of each other, but two steps look back at the record: the hybrid
// Fisher count needs the iteration limit, and the scale at the end needs the distribution, the
// repeated block and the random specifications. The scale is the one step here that can return an
// error; what was set before it stays in the record.
AkStatus GLMMSettingsGenerator::ParseEstimationParamaters(const AkSettings& settings, GLMMSettings& glmm) const {
    // Shared by many reads below. This works because each use of it follows a successful read, or,
    // for the scale, an explicit assignment. Texts that are tested again further down have
    // variables of their own.
    std::string text;

    AkSettings estimateMethod;
    if (settings.GetSettingValByName(Tags::PARA_ESTIMATEMETHOD, estimateMethod)) {
        // Both choices in this block have two outcomes: the first keyword is compared and any
        // other text takes the second method, restricted likelihood for the objective and PQL for
        // the linearization.
        if (estimateMethod.GetSettingValByName(Tags::ATTR_OBJECTIVEFUNMETHOD, text))
            glmm.SetThetaEstType(text == Tags::ENUM_OBJECTIVEFUNMETHOD_PL ? GLMMConst_800::THETA_PL
                                                                          : GLMMConst_800::THETA_REPL);
        if (estimateMethod.GetSettingValByName(Tags::ATTR_RANDOMEFFESTMETHOD, text))
            glmm.SetLinearApprType(text == Tags::ENUM_RANDOMEFFESTMETHOD_MQL ? GLMMConst_800::LINEAR_MQL
                                                                             : GLMMConst_800::LINEAR_PQL);
    }

    // Any text but the adjusting-direction keyword selects the active-set method.
    if (settings.GetSettingValByName(Tags::PARA_OPTIMIZATIONTECH, text))
        glmm.SetIterEstMethod(text == Tags::ENUM_OPTIMIZATIONTECH_ADM ? AkConst::EST_ADJUSTING_DIRECTION
                                                                      : AkConst::EST_ACTIVE_SET);

    AkSettings direction;
    if (settings.GetSettingValByName(Tags::PARA_UPDATEDIRECTIONTECH, direction)) {
        std::string directionText;
        if (direction.GetSettingValByName(Tags::ATTR_UPDATEDIRECTIONTECH_DIRECTIONMETHOD, directionText)) {
            // Kept as a flag because it is needed three times: for the search direction, for
            // reading the Newton variant and for the Fisher step count. Any text that is not the
            // Newton keyword makes the search quasi-Newton.
            const bool newton = directionText == Tags::ENUM_DIRECTIONMETHOD_NEWTON;
            glmm.SetSearchDirMethod(newton ? AkConst::SEARCH_NEWTON : AkConst::SEARCH_QUASI_NEWTON);
            std::string newtonText;
            // The variant is read just for a Newton direction and stays in its own variable, since
            // the Fisher step count below depends on it. A text that matches none of the three
            // variants leaves the record's Hessian method as it was.
            if (newton && direction.GetSettingValByName(Tags::ATTR_UPDATEDIRECTIONTECH_NEWTON, newtonText)) {
                if (newtonText == Tags::ENUM_NEWTON_RAPHSON)
                    glmm.SetHessianCompMethod(AkConst::HESSIAN_NEWTON_RAPHSON);
                else if (newtonText == Tags::ENUM_NEWTON_FISHER)
                    glmm.SetHessianCompMethod(AkConst::HESSIAN_FISHER_SCORING);
                else if (newtonText == Tags::ENUM_NEWTON_HYBRID)
                    glmm.SetHessianCompMethod(AkConst::HESSIAN_HYBRID);
            }
            // The update formula needs the quasi-Newton keyword itself. A direction text that is
            // neither keyword still sets the quasi-Newton search above, but its update formula is
            // not read, so the record's own formula remains.
            if (directionText == Tags::ENUM_DIRECTIONMETHOD_QUASINEWTON &&
                direction.GetSettingValByName(Tags::ATTR_UPDATEDIRECTIONTECH_QUASINEWTON, text)) {
                if (text == Tags::ENUM_QUASINEWTON_DFP)
                    glmm.SetHessianInvSubstMethod4QN(AkConst::SUBST_DFP);
                else if (text == Tags::ENUM_QUASINEWTON_BFGS)
                    glmm.SetHessianInvSubstMethod4QN(AkConst::SUBST_BFGS);
                else if (text == Tags::ENUM_QUASINEWTON_DDFP)
                    glmm.SetHessianInvSubstMethod4QN(AkConst::SUBST_DUAL_DFP);
                else if (text == Tags::ENUM_QUASINEWTON_DBFGS)
                    glmm.SetHessianInvSubstMethod4QN(AkConst::SUBST_DUAL_BFGS);
            }
            int fisherIterations = 0;
            // The count has a meaning just for the hybrid variant. A negative count fails the last
            // test, so the method stays hybrid with the record's own number of Fisher steps.
            if (newton && newtonText == Tags::ENUM_NEWTON_HYBRID &&
                direction.GetSettingValByName(Tags::ATTR_UPDATEDIRECTIONTECH_MAXFISHERITERNUM, fisherIterations) &&
                fisherIterations >= 0) {
                // This must come after the variant was set to hybrid above, because the two
                // limiting cases overwrite it. With an iteration limit of 50, a count of 0 ends as
                // Newton-Raphson, 10 stays hybrid with 10 Fisher steps, and 50 or more ends as
                // Fisher scoring.
                glmm.SetMaxFisherIterNum(fisherIterations);
                // No Fisher step is Newton-Raphson throughout; Fisher steps up to the iteration
                // limit are Fisher scoring throughout.
                if (fisherIterations == 0)
                    glmm.SetHessianCompMethod(AkConst::HESSIAN_NEWTON_RAPHSON);
                else if (fisherIterations >= glmm.GetMaxIterations())
                    glmm.SetHessianCompMethod(AkConst::HESSIAN_FISHER_SCORING);
            }
        }
    }

    AkSettings lineSearch;
    if (settings.GetSettingValByName(Tags::PARA_LINESEARCHTECH, lineSearch)) {
        // Here, and for the selection method below, each keyword is matched by name and there is
        // no final else: an unknown text leaves the record's rule in force.
        if (lineSearch.GetSettingValByName(Tags::ATTR_LINESEARCHTECH_TEMINATIONRULE, text)) {
            if (text == Tags::ENUM_TERMINATIONRULE_ARMIJO)
                glmm.SetTerminationRule4LineSearch(AkConst::LS_ARMIJO);
            else if (text == Tags::ENUM_TERMINATIONRULE_ARMIJOGOLD)
                glmm.SetTerminationRule4LineSearch(AkConst::LS_ARMIJO_GOLDSTEIN);
            else if (text == Tags::ENUM_TERMINATIONRULE_WOLFE)
                glmm.SetTerminationRule4LineSearch(AkConst::LS_WOLFE);
        }
        // Has its own variable because the tests below look at it again to decide which of the two
        // factors applies.
        std::string selection;
        if (lineSearch.GetSettingValByName(Tags::ATTR_LINESEARCHTECH_SELECTIONMETHOD, selection)) {
            if (selection == Tags::ENUM_SELECTIONMETHOD_BACKTRACK)
                glmm.SetStepLengthSelectMethod(AkConst::LS_BACKTRACKING);
            else if (selection == Tags::ENUM_SELECTIONMETHOD_NMBACKTRACK)
                glmm.SetStepLengthSelectMethod(AkConst::LS_NONMONOTONIC_BACKTRACKING);
            else if (selection == Tags::ENUM_SELECTIONMETHOD_BISECTION)
                glmm.SetStepLengthSelectMethod(AkConst::LS_BISECTION);
            else if (selection == Tags::ENUM_SELECTIONMETHOD_QUADRATIC)
                glmm.SetStepLengthSelectMethod(AkConst::LS_QUADRATIC_INTERPOLATION);
            else if (selection == Tags::ENUM_SELECTIONMETHOD_CUBIC)
                glmm.SetStepLengthSelectMethod(AkConst::LS_CUBIC_INTERPOLATION);
        }
        double value = 0.0;
        // The backtracking ratio serves the contracting methods, the interval factor the
        // interpolating ones; each setter keeps only a value inside its open interval.
        if ((selection == Tags::ENUM_SELECTIONMETHOD_BACKTRACK || selection == Tags::ENUM_SELECTIONMETHOD_NMBACKTRACK ||
             selection == Tags::ENUM_SELECTIONMETHOD_BISECTION) &&
            lineSearch.GetSettingValByName(Tags::ATTR_LINESEARCHTECH_BACKTRACKRATIO, value))
            glmm.SetBacktrackingRatio(value);
        // With quadratic or cubic interpolation a backtracking ratio in the same block is not
        // read, and with the contracting methods this factor is not read. A block may therefore
        // carry both, and the one that does not fit the method has no effect.
        if ((selection == Tags::ENUM_SELECTIONMETHOD_QUADRATIC || selection == Tags::ENUM_SELECTIONMETHOD_CUBIC) &&
            lineSearch.GetSettingValByName(Tags::ATTR_LINESEARCHTECH_INTERCONSTFACTOR, value))
            glmm.SetIntervalContractionFactorValue(value);
        int maxIterations = 0;
        // The line search limit is read whatever the selection method is, and it is separate from
        // the inner and outer iteration limits.
        if (lineSearch.GetSettingValByName(Tags::ATTR_LINESEARCHTECH_MAXITERNUM, maxIterations))
            glmm.SetMaxIterNumOfLineSearch(maxIterations);
    }

    double tolerance = 0.0;
    // The first tolerance is for treating a value as zero, the second for singularity. The
    // variable is reused because each setter runs right after its own successful read.
    if (settings.GetSettingValByName(Tags::PARA_ZEROTOLERANCE, tolerance))
        glmm.SetZeroTolerance(tolerance);
    if (settings.GetSettingValByName(Tags::PARA_SINGTOLERANCE, tolerance))
        glmm.SetTolerance(tolerance);

    // Three criteria follow the same pattern: a switch, a threshold and an absolute or relative
    // type. Each entry is read on its own, so a threshold is stored even when its switch is off,
    // and a block may give some entries and leave the rest at the record's values.
    AkSettings inner;
    if (settings.GetSettingValByName(Tags::PARA_STOPCRITSINGINN, inner)) {
        bool check = false;
        double criterion = 0.0;
        int count = 0;
        if (inner.GetSettingValByName(Tags::ATTR_LOGLIKELIHOODCHECK, check))
            glmm.SetloglikelihoodCheck(check);
        if (inner.GetSettingValByName(Tags::ATTR_LOGLIKELIHOODCONVMIN, criterion))
            glmm.SetLLConCriterion(criterion);
        if (inner.GetSettingValByName(Tags::ATTR_LOGLIKELIHOODCONVTYPE, text))
            glmm.SetLConvergeType(ToAkConvType(text));
        if (inner.GetSettingValByName(Tags::ATTR_PARAMETERCHECK, check))
            glmm.SetparameterCheck(check);
        if (inner.GetSettingValByName(Tags::ATTR_PARAMETERCONVINNMIN, criterion))
            glmm.SetParamEstConCriterion(criterion);
        if (inner.GetSettingValByName(Tags::ATTR_PARAMETERCONVINNTYPE, text))
            glmm.SetPConvergeType(ToAkConvType(text));
        if (inner.GetSettingValByName(Tags::ATTR_HESSIANCHECK, check))
            glmm.SethessianCheck(check);
        if (inner.GetSettingValByName(Tags::ATTR_HESSIANCONVMIN, criterion))
            glmm.SetToleranceHessian(criterion);
        if (inner.GetSettingValByName(Tags::ATTR_HESSIANCONVTYPE, text))
            glmm.SetHConvergeType(ToAkConvType(text));
        if (inner.GetSettingValByName(Tags::ATTR_MAXSTEPHALVING, count))
            glmm.SetMaxStepHalvingValue(count);
    }

    AkSettings outer;
    // The threshold is looked up inside the nested block, so the order of the two reads matters:
    // without the block there is nowhere to read it from.
    if (settings.GetSettingValByName(Tags::PARA_STOPCRITSINGOUT, outer) &&
        outer.GetSettingValByName(Tags::ATTR_PARAMETERCONVOUTMIN, tolerance))
        glmm.SetTolOuterLoop(tolerance);

    AkSettings distParam;
    // The distribution is tested first, so a distribution parameter given for another family is
    // ignored without an error.
    if (glmm.GetDistType() == AkConst::DIST_NEGATIVE_BINOMIAL &&
        settings.GetSettingValByName(Tags::PARA_DISTPARAMEST, distParam) &&
        distParam.GetSettingValByName(Tags::ATTR_DISTPARAMTYPE, text)) {
        // Fixed without a value still makes the parameter fixed, at the value the record already
        // holds. Any other text has it estimated by maximum likelihood.
        if (text == Tags::ENUM_DISTPARAMETERTYPE_FIXED) {
            glmm.SetDistParamType(GZLConst_800::DIST_PARAM_FIXED);
            double fixedValue = 0.0;
            if (distParam.GetSettingValByName(Tags::ATTR_DISTPARAMFIXVAL, fixedValue))
                glmm.SetDistParam(fixedValue);
        } else {
            glmm.SetDistParamType(GZLConst_800::DIST_PARAM_MLE);
        }
    }

    // Without a "ScaleParameter" entry the family's own scale applies, as "Automatic" gives it:
    // the record's default (maximum likelihood) cannot be fitted for a discrete distribution
    // with the default repeated block.
    if (!settings.GetSettingValByName(Tags::PARA_SCALEPARAMETER, text))
        text = Tags::ENUM_SCALEPARAMETERTYPE_AUTOMATIC;
    // Comes last and passes its status on, so a scale that does not suit the distribution and the
    // repeated block ends this step with an internal error.
    return ApplyScaleParameter(text, glmm);
}

} // namespace AkGLMM_800
