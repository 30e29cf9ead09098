// The vocabulary check of the settings generator: every key of the settings tree, at every
// level, is one the generator reads there, and every keyword value one of its key's keywords.
// A misspelt key would otherwise leave its default standing (a method, a term, a block) and a
// misspelt keyword take the key's rule for any other text, a model other than the one asked for.
#include "glmmfit/settings/GLMMSettingsGenerator.h"

#include "glmmfit/settings/GLMMSettingTags.h"
#include "glmmfit/settings/GLMMStatus.h"

#include <vector>

namespace AkGLMM_800 {

using AkCommon_820::AkStatus;
using AkXML_820::AkSettings;
namespace Tags = GLMMSettingTags_800;

namespace {

using Keys = std::initializer_list<const std::string*>;

// The keys of the top level.
const Keys kTopKeys = {
    &Tags::PARA_TARGETFIELD,          &Tags::PARA_USETRIALS,             &Tags::PARA_TRIALSFIELD,
    &Tags::PARA_TRIALSVALUE,          &Tags::PARA_USEFIELDORVALUE,       &Tags::PARA_DISTLINKCOMBINATION,
    &Tags::PARA_DISTRIBUTIONTARGET,   &Tags::PARA_LINKFUNCTIONTYPE,      &Tags::PARA_LINKFUNCTIONPARA,
    &Tags::PARA_CUSTOMTARGETREF,      &Tags::PARA_TARGETREFVALUE,        &Tags::PARA_USEDEFAULTDIST,
    &Tags::PARA_USEDEFAULTLINK,       &Tags::PARA_REGRESSIONWEIGHTFIELD, &Tags::PARA_USEOFFSET,
    &Tags::PARA_OFFSETFIELD,          &Tags::PARA_OFFSETVALUE,           &Tags::PARA_FREQUENCYWEIGHTFIELD,
    &Tags::PARA_FIXEDEFFECTLIST,      &Tags::PARA_INTERCEPT,             &Tags::PARA_FIXEDEFFSTRANS,
    &Tags::PARA_RANDOMSPECS,          &Tags::PARA_REPEATEDMEASURE,       &Tags::PARA_RESIDUALSUBJECTSPEC,
    &Tags::PARA_RESIDUALGROUPSPEC,    &Tags::PARA_RESIDUALCOVARIANCETYPE, &Tags::PARA_RESIDUALCOVARIANCETBAND,
    &Tags::PARA_SORTTARGET,           &Tags::PARA_SORTFACTORS,           &Tags::PARA_ASYMEFFCOV,
    &Tags::PARA_DEGREESFREEDOM,       &Tags::PARA_CIN,                   &Tags::PARA_ANALYSISTYPE,
    &Tags::PARA_MAXITERATIONS,        &Tags::PARA_EMMEANSCOVARIATES,     &Tags::PARA_MEANSCALE,
    &Tags::PARA_PADJUSTMENT,          &Tags::PARA_EMMEANS,               &Tags::PARA_ESTIMATEMETHOD,
    &Tags::PARA_OPTIMIZATIONTECH,     &Tags::PARA_UPDATEDIRECTIONTECH,   &Tags::PARA_LINESEARCHTECH,
    &Tags::PARA_ZEROTOLERANCE,        &Tags::PARA_SINGTOLERANCE,         &Tags::PARA_STOPCRITSINGINN,
    &Tags::PARA_STOPCRITSINGOUT,      &Tags::PARA_DISTPARAMEST,          &Tags::PARA_SCALEPARAMETER,
    &Tags::PARA_MAXCATEGORIES,        &Tags::PARA_PREDPROBABILITY,       &Tags::PARA_PREDVALUE,
    &Tags::PARA_LBCIMEANPRED,         &Tags::PARA_UBCIMEANPRED,          &Tags::PARA_PEARSONRESID,
    &Tags::PARA_CONFIDENCE,           &Tags::PARA_CONFIDENCEBASEON,      &Tags::PARA_XBPRED,
    &Tags::PARA_XBSTDERROR,           &Tags::PARA_PROPENSITIES,          &Tags::PARA_XBRESID,
    &Tags::PARA_MEANRESID,            &Tags::PARA_XBPEARSONRESID,        &Tags::PARA_MQLPREDPROBABILITY,
    &Tags::PARA_MQLXBPRED,            &Tags::PARA_MQLXBSTDERROR,         &Tags::PARA_MQLPREDVALUE,
    &Tags::PARA_MQLLBCIMEANPRED,      &Tags::PARA_MQLUBCIMEANPRED,       &Tags::PARA_MQLXBRESID,
    &Tags::PARA_MQLMEANRESID,         &Tags::PARA_MQLPEARSONRESID,       &Tags::PARA_MQLXBPEARSONRESID,
    &Tags::PARA_OUTPUTFILENAME,       &Tags::PARA_INITIALPARAMETERS,     &Tags::PARA_USEPREDEFINEDINPUTS,
    &Tags::PARA_EXCLUDEUSERMISSING};

// The keys of the nested groups.
const Keys kTermKeys = {&Tags::ATTR_FIELDS, &Tags::ATTR_NESTINGLEVELS};
// Tables here hold addresses of the tag strings, not copies, so building them doesn't depend on
// the strings having been constructed first. At namespace scope the array behind an
// initializer_list lives as long as the list itself, so passing a table by value copies only a
// view. In a block, the effect list and the subject spec are nested groups that CheckVocabulary
// opens in turn, and the covariance type is the key with a keyword family.
const Keys kBlockKeys = {&Tags::ATTR_INTERCEPT, &Tags::ATTR_EFFECTLIST,  &Tags::ATTR_SUBJECTSPEC,
                         &Tags::ATTR_GROUPSPEC, &Tags::ATTR_COVARIANCETYPE, &Tags::ATTR_COVARIANCETBAND};
// The constant key is held to kCovariateConstants; the field and value keys carry free content, so
// only their names are checked.
const Keys kCovariateMeanKeys = {&Tags::ATTR_EMMEANSCOVARIATES_FIELD, &Tags::ATTR_EMMEANSCOVARIATES_CONSTANT,
                                 &Tags::ATTR_EMMEANSCOVARIATES_VALUE};
// The factors key holds a nested group, checked against kTermKeys. Contrast and reference types
// have keyword families; the other values pass through here unexamined.
const Keys kMeansKeys = {&Tags::ATTR_ESTIMATEMEANS,  &Tags::ATTR_FACTORS,       &Tags::ATTR_CONTRASTTYPE,
                         &Tags::ATTR_COMPAREFACTOR, &Tags::ATTR_REFERENCETYPE, &Tags::ATTR_REFERENCEVALUE};
const Keys kEstimateMethodKeys = {&Tags::ATTR_OBJECTIVEFUNMETHOD, &Tags::ATTR_RANDOMEFFESTMETHOD};
// Three of these four keys take keywords. The iteration count is accepted by name, and its value
// is not looked at in this check.
const Keys kDirectionKeys = {&Tags::ATTR_UPDATEDIRECTIONTECH_DIRECTIONMETHOD, &Tags::ATTR_UPDATEDIRECTIONTECH_NEWTON,
                             &Tags::ATTR_UPDATEDIRECTIONTECH_QUASINEWTON,
                             &Tags::ATTR_UPDATEDIRECTIONTECH_MAXFISHERITERNUM};
const Keys kLineSearchKeys = {&Tags::ATTR_LINESEARCHTECH_TEMINATIONRULE, &Tags::ATTR_LINESEARCHTECH_SELECTIONMETHOD,
                              &Tags::ATTR_LINESEARCHTECH_BACKTRACKRATIO, &Tags::ATTR_LINESEARCHTECH_INTERCONSTFACTOR,
                              &Tags::ATTR_LINESEARCHTECH_MAXITERNUM};
// The three convergence-type keys share the family kConvTypes. The check switches, minimums and
// step-halving limit are matched by key name alone.
const Keys kInnerStopKeys = {&Tags::ATTR_LOGLIKELIHOODCHECK, &Tags::ATTR_LOGLIKELIHOODCONVMIN,
                             &Tags::ATTR_LOGLIKELIHOODCONVTYPE, &Tags::ATTR_PARAMETERCHECK,
                             &Tags::ATTR_PARAMETERCONVINNMIN,  &Tags::ATTR_PARAMETERCONVINNTYPE,
                             &Tags::ATTR_HESSIANCHECK,         &Tags::ATTR_HESSIANCONVMIN,
                             &Tags::ATTR_HESSIANCONVTYPE,      &Tags::ATTR_MAXSTEPHALVING};
const Keys kOuterStopKeys = {&Tags::ATTR_PARAMETERCONVOUTMIN};
const Keys kDistParamKeys = {&Tags::ATTR_DISTPARAMTYPE, &Tags::ATTR_DISTPARAMFIXVAL};
const Keys kPropensityKeys = {&Tags::ATTR_PROPENSITY_NAME, &Tags::ATTR_PROPENSITY_TYPE};
const Keys kInitialKeys = {&Tags::ATTR_INITIALVALUES};

// The keyword families.
const Keys kSortOrders = {&Tags::ENUM_SORTTYPE_ASCENDING, &Tags::ENUM_SORTTYPE_DESCENDING, &Tags::ENUM_SORTTYPE_DATA};
const Keys kReferenceTypes = {&Tags::ENUM_REFERENCETYPE_LAST, &Tags::ENUM_REFERENCETYPE_VALUE};
// A combination keyword is checked apart from the separate distribution and link keywords.
// Membership is all that is tested, so whether a given distribution and link fit together is not
// decided here.
const Keys kDistLinks = {&Tags::ENUM_DISTRLINKCOMB_NORMALIDENDITY, &Tags::ENUM_DISTRLINKCOMB_NOMINALLOGIT,
                         &Tags::ENUM_DISTRLINKCOMB_GAMMALOG,       &Tags::ENUM_DISTRLINKCOMB_BINOMIALLOGIT,
                         &Tags::ENUM_DISTRLINKCOMB_POISSONLOG,     &Tags::ENUM_DISTRLINKCOMB_BINOMIALPROBIT,
                         &Tags::ENUM_DISTRLINKCOMB_NEGBINLOG,      &Tags::ENUM_DISTRLINKCOMB_BINOMIALLOGC,
                         &Tags::ENUM_DISTRLINKCOMB_CUSTOM};
const Keys kDistributions = {&Tags::ENUM_DISTRIBUTIONTYPE_BINOMIAL, &Tags::ENUM_DISTRIBUTIONTYPE_GAMMA,
                             &Tags::ENUM_DISTRIBUTIONTYPE_IGAUSS,   &Tags::ENUM_DISTRIBUTIONTYPE_NEGBIN,
                             &Tags::ENUM_DISTRIBUTIONTYPE_NORMAL,   &Tags::ENUM_DISTRIBUTIONTYPE_POISSON,
                             &Tags::ENUM_DISTRIBUTIONTYPE_MULTINOMIAL};
const Keys kLinks = {&Tags::ENUM_LINKFUNCTION_CLOGLOG, &Tags::ENUM_LINKFUNCTION_IDENTITY, &Tags::ENUM_LINKFUNCTION_LOG,
                     &Tags::ENUM_LINKFUNCTION_LOGC,    &Tags::ENUM_LINKFUNCTION_LOGIT,    &Tags::ENUM_LINKFUNCTION_NLOLOG,
                     &Tags::ENUM_LINKFUNCTION_POWER,   &Tags::ENUM_LINKFUNCTION_PROBIT,   &Tags::ENUM_LINKFUNCTION_GLOGIT,
                     &Tags::ENUM_LINKFUNCTION_CUMCAUCHIT};
const Keys kOffsetKinds = {&Tags::ENUM_OFFSETTYPE_VARIABLE, &Tags::ENUM_OFFSETTYPE_VALUE, &Tags::ENUM_OFFSETTYPE_NONE};
// Shared by the top-level residual covariance type and the covariance type of a random block. A
// keyword added here becomes acceptable in both places at once, so the reader of both must know
// it.
const Keys kCovarianceTypes = {
    &Tags::ENUM_COVARIANCETYPE_AR1,  &Tags::ENUM_COVARIANCETYPE_ARMA11, &Tags::ENUM_COVARIANCETYPE_CS,
    &Tags::ENUM_COVARIANCETYPE_DIAG, &Tags::ENUM_COVARIANCETYPE_ID,     &Tags::ENUM_COVARIANCETYPE_TP,
    &Tags::ENUM_COVARIANCETYPE_TPT,  &Tags::ENUM_COVARIANCETYPE_UN,     &Tags::ENUM_COVARIANCETYPE_VC,
    &Tags::ENUM_COVARIANCETYPE_AD1,  &Tags::ENUM_COVARIANCETYPE_ARH1,   &Tags::ENUM_COVARIANCETYPE_CSH,
    &Tags::ENUM_COVARIANCETYPE_CSR,  &Tags::ENUM_COVARIANCETYPE_FA1,    &Tags::ENUM_COVARIANCETYPE_FAH1,
    &Tags::ENUM_COVARIANCETYPE_HF,   &Tags::ENUM_COVARIANCETYPE_UNR,    &Tags::ENUM_COVARIANCETYPE_TPH};
const Keys kObjectives = {&Tags::ENUM_OBJECTIVEFUNMETHOD_PL, &Tags::ENUM_OBJECTIVEFUNMETHOD_REPL};
const Keys kLinearizations = {&Tags::ENUM_RANDOMEFFESTMETHOD_PQL, &Tags::ENUM_RANDOMEFFESTMETHOD_MQL};
const Keys kOptimizationTechs = {&Tags::ENUM_OPTIMIZATIONTECH_ADM, &Tags::ENUM_OPTIMIZATIONTECH_ASM};
// One family serves the log-likelihood, parameter and Hessian convergence types of the inner
// stopping criteria.
const Keys kConvTypes = {&Tags::ENUM_CONVTYPE_ABSOLUTE, &Tags::ENUM_CONVTYPE_RELATIVE};
const Keys kDistParamTypes = {&Tags::ENUM_DISTPARAMETERTYPE_MLE, &Tags::ENUM_DISTPARAMETERTYPE_FIXED};
const Keys kScaleTypes = {&Tags::ENUM_SCALEPARAMETERTYPE_MLE, &Tags::ENUM_SCALEPARAMETERTYPE_1,
                          &Tags::ENUM_SCALEPARAMETERTYPE_PEARSON, &Tags::ENUM_SCALEPARAMETERTYPE_AUTOMATIC};
const Keys kCovbTypes = {&Tags::ENUM_ASYMEFFCOVTYPE_MODEL, &Tags::ENUM_ASYMEFFCOVTYPE_ROBUST};
const Keys kDegreesFreedom = {&Tags::ENUM_DEGREESFREEDOM_RESIDUAL, &Tags::ENUM_DEGREESFREEDOM_SATTERTHWAITE,
                              &Tags::ENUM_DEGREESFREEDOM_BETWEENWITHIN, &Tags::ENUM_DEGREESFREEDOM_NONE};
const Keys kAnalysisTypes = {&Tags::ENUM_ANALYSISTYPE_TYPEI, &Tags::ENUM_ANALYSISTYPE_TYPEIII,
                             &Tags::ENUM_ANALYSISTYPE_TYPEIANDIII};
const Keys kMeanScales = {&Tags::ENUM_MEANSCALE_ORIGINAL, &Tags::ENUM_MEANSCALE_TRANSFORMED};
const Keys kContrasts = {&Tags::ENUM_CONSTRUCTTYPE_PAIRWISE, &Tags::ENUM_CONSTRUCTTYPE_DEVIATION,
                         &Tags::ENUM_CONSTRUCTTYPE_SIMPLE,   &Tags::ENUM_CONSTRUCTTYPE_NONE,
                         &Tags::ENUM_CONSTRUCTTYPE_HELMERT,  &Tags::ENUM_CONSTRUCTTYPE_DIFFERENCE,
                         &Tags::ENUM_CONSTRUCTTYPE_REPEATED, &Tags::ENUM_CONSTRUCTTYPE_POLYNOMIAL};
const Keys kAdjustments = {&Tags::ENUM_SIGNADJUST_LSD, &Tags::ENUM_SIGNADJUST_SEQBONFERRONI,
                           &Tags::ENUM_SIGNADJUST_SEQSIDAK};
// Belongs to the key ATTR_EMMEANSCOVARIATES_CONSTANT, not to ATTR_EMMEANSCOVARIATES_VALUE, despite
// one of the keywords being named for a value.
const Keys kCovariateConstants = {&Tags::ENUM_COVARIATECONSTANTTYPE_MEAN, &Tags::ENUM_COVARIATECONSTANTTYPE_VALUE};
const Keys kConfidenceBases = {&Tags::ENUM_SAVEFIELDS_CIBASEDON_HIGHEST, &Tags::ENUM_SAVEFIELDS_CIBASEDON_DIFFERENCE};
const Keys kPropensityTypes = {&Tags::ENUM_PROPENSITY_TYPE_RAW, &Tags::ENUM_PROPENSITY_TYPE_ADJUSTED};
const Keys kDirectionMethods = {&Tags::ENUM_DIRECTIONMETHOD_NEWTON, &Tags::ENUM_DIRECTIONMETHOD_QUASINEWTON};
// Checked whenever the Newton key is present, whichever direction method is chosen; the same goes
// for the quasi-Newton family below. A bad keyword under the method not in use is therefore still
// an error.
const Keys kNewtonHessians = {&Tags::ENUM_NEWTON_RAPHSON, &Tags::ENUM_NEWTON_FISHER, &Tags::ENUM_NEWTON_HYBRID};
const Keys kQuasiNewtonUpdates = {&Tags::ENUM_QUASINEWTON_DFP, &Tags::ENUM_QUASINEWTON_BFGS,
                                  &Tags::ENUM_QUASINEWTON_DDFP, &Tags::ENUM_QUASINEWTON_DBFGS};
const Keys kTerminationRules = {&Tags::ENUM_TERMINATIONRULE_ARMIJO, &Tags::ENUM_TERMINATIONRULE_ARMIJOGOLD,
                                &Tags::ENUM_TERMINATIONRULE_WOLFE};
const Keys kStepSelections = {&Tags::ENUM_SELECTIONMETHOD_BACKTRACK, &Tags::ENUM_SELECTIONMETHOD_NMBACKTRACK,
                              &Tags::ENUM_SELECTIONMETHOD_BISECTION, &Tags::ENUM_SELECTIONMETHOD_QUADRATIC,
                              &Tags::ENUM_SELECTIONMETHOD_CUBIC};
// Paired with PARA_USEFIELDORVALUE. PARA_USETRIALS, whose name is closer to these keywords, is in
// the top-level key table but has no keyword family.
const Keys kTrialsSources = {&Tags::ENUM_USETRIALS_FIELD, &Tags::ENUM_USETRIALS_VALUE};

using KeywordKey = GLMMSettingsGenerator::KeywordKey;

} // namespace

// Compares the text under each listed key of one node with that key's family and stops at the
// first mismatch, so the order of the entries decides which of several bad values is reported. The
// node's own key is passed only to name it in the message; an empty nodeKey stands for the top
// level.
AkStatus GLMMSettingsGenerator::CheckKeywords(const AkSettings& node, const std::string& nodeKey,
                                              std::initializer_list<KeywordKey> keys) {
    for (const KeywordKey& entry : keys) {
        std::string text;
        // A key that yields no text is skipped, not refused: leaving a setting out is legal and
        // keeps its default.
        if (!node.GetSettingValByName(*entry.key, text)) continue;
        bool known = false;
        // The comparison is exact, so a keyword differing in case or carrying a stray blank counts
        // as unknown. Once a match is found, known stays true and the remaining comparisons are
        // short-circuited. An empty family would refuse whatever text is present.
        for (const std::string* keyword : entry.keywords) known = known || text == *keyword;
        if (known) continue;
        const AkStatus status = GLMMStatus::Error(GLMMStatus::kUnknownKeyword);
        // The order of the words matters to the message: the offending text, then its key, then
        // the enclosing group if there is one. A bad top-level value thus gives two words and one
        // inside a group gives three. No position is given, so for a list the words don't tell
        // which element was at fault.
        fWarningMessages.AddParameter(status, text);
        fWarningMessages.AddParameter(status, *entry.key);
        if (!nodeKey.empty()) fWarningMessages.AddParameter(status, nodeKey);
        return status;
    }
    return AkStatus();
}

// Walks the tree from the top down with one status that the two lambdas capture by reference. The
// first error sticks: later group and list calls see it and return at once, so the calls below
// need no test between them. For example, a bad covariance keyword in the second random block ends
// the block loop, turns the remaining calls into no-ops and is what the caller receives.
AkStatus GLMMSettingsGenerator::CheckVocabulary(const AkSettings& settings) {
    AkStatus status = CheckNodeKeys(settings, std::string(), kTopKeys);
    // The keyword pass assigns to the same status, so running it after a failed key pass could
    // replace that error with a success. Keys come first, which means a misspelt top-level key is
    // reported ahead of a bad keyword.
    if (!status.IsError())
        status = CheckKeywords(settings, std::string(),
                               {{&Tags::PARA_DISTLINKCOMBINATION, kDistLinks},
                                {&Tags::PARA_DISTRIBUTIONTARGET, kDistributions},
                                {&Tags::PARA_LINKFUNCTIONTYPE, kLinks},
                                {&Tags::PARA_USEOFFSET, kOffsetKinds},
                                {&Tags::PARA_USEFIELDORVALUE, kTrialsSources},
                                {&Tags::PARA_RESIDUALCOVARIANCETYPE, kCovarianceTypes},
                                {&Tags::PARA_SORTTARGET, kSortOrders},
                                {&Tags::PARA_SORTFACTORS, kSortOrders},
                                {&Tags::PARA_ASYMEFFCOV, kCovbTypes},
                                {&Tags::PARA_DEGREESFREEDOM, kDegreesFreedom},
                                {&Tags::PARA_ANALYSISTYPE, kAnalysisTypes},
                                {&Tags::PARA_MEANSCALE, kMeanScales},
                                {&Tags::PARA_PADJUSTMENT, kAdjustments},
                                {&Tags::PARA_OPTIMIZATIONTECH, kOptimizationTechs},
                                {&Tags::PARA_SCALEPARAMETER, kScaleTypes},
                                {&Tags::PARA_CONFIDENCEBASEON, kConfidenceBases}});

    // Each group, or each group of a list, by its key: its own keys, then its keywords.
    auto group = [&](const std::string& key, Keys keys, std::initializer_list<KeywordKey> keywords) {
        AkSettings node;
        // The status is tested before the lookup, so after an error nothing more is read. A group
        // that isn't there is no error and leaves the status as it was.
        if (status.IsError() || !settings.GetSettingValByName(key, node)) return;
        status = CheckNodeKeys(node, key, keys);
        if (!status.IsError()) status = CheckKeywords(node, key, keywords);
    };
    // Takes the owner as a parameter because effect lists hang below a random block, not below the
    // top level. The nodes are returned so that the caller can go on to the groups nested in them.
    auto list = [&](const AkSettings& owner, const std::string& key, Keys keys,
                    std::initializer_list<KeywordKey> keywords) {
        std::vector<AkSettings> nodes;
        // After an earlier error the returned vector is empty, so a loop over it does nothing.
        if (status.IsError() || !owner.GetSettingValByName(key, nodes)) return nodes;
        for (const AkSettings& node : nodes) {
            status = CheckNodeKeys(node, key, keys);
            if (!status.IsError()) status = CheckKeywords(node, key, keywords);
            // Without this stop, the next node's result would overwrite the error. With three
            // nodes and a fault in the second, the third is not checked, yet all three are still
            // returned; callers that descend must therefore test the status themselves.
            if (status.IsError()) break;
        }
        return nodes;
    };

    list(settings, Tags::PARA_FIXEDEFFECTLIST, kTermKeys, {});
    // The vector returned by list is a temporary that the range-for keeps alive until the loop
    // ends, so block stays a valid reference throughout.
    for (const AkSettings& block :
         list(settings, Tags::PARA_RANDOMSPECS, kBlockKeys, {{&Tags::ATTR_COVARIANCETYPE, kCovarianceTypes}})) {
        if (status.IsError()) break;
        list(block, Tags::ATTR_EFFECTLIST, kTermKeys, {});
        AkSettings subjects;
        // The subject spec is a single group inside the block, out of reach of the group lambda,
        // which reads from the top level only. The status test keeps a good subject spec from
        // overwriting an error just found in the effect list.
        if (!status.IsError() && block.GetSettingValByName(Tags::ATTR_SUBJECTSPEC, subjects))
            status = CheckNodeKeys(subjects, Tags::ATTR_SUBJECTSPEC, kTermKeys);
    }
    // Both this group and the residual subject spec have the shape of a term, fields with nesting
    // levels, so they reuse its key table.
    group(Tags::PARA_REPEATEDMEASURE, kTermKeys, {});
    group(Tags::PARA_RESIDUALSUBJECTSPEC, kTermKeys, {});
    list(settings, Tags::PARA_EMMEANSCOVARIATES, kCovariateMeanKeys,
         {{&Tags::ATTR_EMMEANSCOVARIATES_CONSTANT, kCovariateConstants}});
    for (const AkSettings& means : list(settings, Tags::PARA_EMMEANS, kMeansKeys,
                                        {{&Tags::ATTR_CONTRASTTYPE, kContrasts},
                                         {&Tags::ATTR_REFERENCETYPE, kReferenceTypes}})) {
        AkSettings factors;
        // This test is essential: the check of the factors below assigns the status
        // unconditionally. If the second of two entries had a bad contrast type, the loop would
        // still start on the first, and its well-formed factors would wipe out the error.
        if (status.IsError()) break;
        if (means.GetSettingValByName(Tags::ATTR_FACTORS, factors))
            status = CheckNodeKeys(factors, Tags::ATTR_FACTORS, kTermKeys);
    }
    group(Tags::PARA_ESTIMATEMETHOD, kEstimateMethodKeys,
          {{&Tags::ATTR_OBJECTIVEFUNMETHOD, kObjectives}, {&Tags::ATTR_RANDOMEFFESTMETHOD, kLinearizations}});
    group(Tags::PARA_UPDATEDIRECTIONTECH, kDirectionKeys,
          {{&Tags::ATTR_UPDATEDIRECTIONTECH_DIRECTIONMETHOD, kDirectionMethods},
           {&Tags::ATTR_UPDATEDIRECTIONTECH_NEWTON, kNewtonHessians},
           {&Tags::ATTR_UPDATEDIRECTIONTECH_QUASINEWTON, kQuasiNewtonUpdates}});
    group(Tags::PARA_LINESEARCHTECH, kLineSearchKeys,
          {{&Tags::ATTR_LINESEARCHTECH_TEMINATIONRULE, kTerminationRules},
           {&Tags::ATTR_LINESEARCHTECH_SELECTIONMETHOD, kStepSelections}});
    group(Tags::PARA_STOPCRITSINGINN, kInnerStopKeys,
          {{&Tags::ATTR_LOGLIKELIHOODCONVTYPE, kConvTypes},
           {&Tags::ATTR_PARAMETERCONVINNTYPE, kConvTypes},
           {&Tags::ATTR_HESSIANCONVTYPE, kConvTypes}});
    // An empty keyword list makes CheckKeywords return its default status at once, so only the key
    // names count for this group.
    group(Tags::PARA_STOPCRITSINGOUT, kOuterStopKeys, {});
    group(Tags::PARA_DISTPARAMEST, kDistParamKeys, {{&Tags::ATTR_DISTPARAMTYPE, kDistParamTypes}});
    group(Tags::PARA_PROPENSITIES, kPropensityKeys, {{&Tags::ATTR_PROPENSITY_TYPE, kPropensityTypes}});
    list(settings, Tags::PARA_INITIALPARAMETERS, kInitialKeys, {});
    // Either the first error met, with its message words already attached when it came from a
    // keyword, or the success left by the last check that ran.
    return status;
}

} // namespace AkGLMM_800
