#ifndef AUTOLINFIT_ALMXMLTAGS_H
#define AUTOLINFIT_ALMXMLTAGS_H

// The vocabulary of the automatic linear modeling statistical-output (Tabrix) document: the
// settings echo's parameter names and value texts, the statistics names, the chart
// descriptions and the message keys the host translates. Every other word of the document
// (elements such as Statistic, Counts and Coordinates, attributes such as name, value and
// feature) is a constant of the foundation's vocabularies, AkTabrixTags and AkPMMLTags.
//
// Each constant is a std::string built when autolinfit is loaded; compare them by value (equal
// texts under different names are distinct constants). The table lists the constants once, in
// order: ALM_XML_TAG_TABLE(X) expands X(name, value) per constant. The message key of scoring
// failures ends in two blanks, as the host's key table spells it.

#include <string>

#define ALM_XML_TAG_TABLE(X) \
    X(XML_VAL_ALM_ADJUSTEDRSQUARE,              "adjustedRSquare") \
    X(XML_VAL_ALM_RSQUARECHANGE,                "rSquareChange") \
    X(XML_VAL_ALM_FCHANGE,                      "FChange") \
    X(XML_VAL_ALM_DEGREEOFFREEDOMONE,           "df1") \
    X(XML_VAL_ALM_DEGREEOFFREEDOMTWO,           "df2") \
    X(XML_VAL_ALM_SIGOFFCHANGE,                 "sigOfFChange") \
    X(XML_VAL_ALM_ASE,                          "ASE") \
    X(XML_VAL_ALM_AIC,                          "AIC") \
    X(XML_VAL_ALM_AICC,                         "AICC") \
    X(XML_VAL_ALM_SBC,                          "SBC") \
    X(XML_VAL_MODEL_NAME_ALM,                   "LinearRegressionModel") \
    X(XML_VAL_TARGETFIELD,                      "TargetField") \
    X(XML_VAL_VARSELECTIONMETHOD,               "VarSelectionMethod") \
    X(XML_VAL_CRITERIAFORFORWARDSTEPWISE,       "CriteriaForForwardStepwise") \
    X(XML_VAL_CRITERIAFORBESTSUBSETS,           "CriteriaForBestSubsets") \
    X(XML_VAL_AUTODATAPREPARATION,              "AutoDataPreparation") \
    X(XML_VAL_CRITERIAFORENTRYORREMOVE,         "CriteriaForEntryOrRemove") \
    X(XML_VAL_CIN,                              "IncludeEffectsPValue") \
    X(XML_VAL_COUT,                             "RemoveEffectsPValue") \
    X(XML_VAL_CONFIDENCELEVEL,                  "ConfidenceLevel") \
    X(XML_VAL_MaxNEffects,                      "MaxNEffects") \
    X(XML_VAL_MaxNIterations,                   "MaxNSteps") \
    X(XML_VAL_UseCustomMaxEffects,              "UseCustomMaxEffects") \
    X(XML_VAL_UseCustomMaxSteps,                "UseCustomMaxSteps") \
    X(XML_VAL_RandomSeed,                       "RandomSeed") \
    X(XML_VAL_NONE,                             "none") \
    X(XML_VAL_FORWARDSTEPWISE,                  "forwardStepwise") \
    X(XML_VAL_AUTOMODELSELECTION,               "bestSubsets") \
    X(XML_VAL_BACKWARDELIMINATION,              "backwardElimination") \
    X(XML_VAL_BACKWARDSTEPWISE,                 "backwardStepwise") \
    X(XML_VAL_REMOVE,                           "forcedRemoval") \
    X(XML_VAL_FORWARDSELECTION,                 "forwardSelection") \
    X(XML_VAL_ASE,                              "ASE") \
    X(XML_VAL_ARS,                              "adjustedRSquare") \
    X(XML_VAL_AICC,                             "AICC") \
    X(XML_VAL_FSTATS,                           "FStatistics") \
    X(XML_VAL_AUTO,                             "AUTO") \
    X(XML_VAL_TRUE,                             "true") \
    X(XML_VAL_FALSE,                            "false") \
    X(XML_ELE_ITERATION,                        "Iteration") \
    X(XML_ATT_ITERATIONNUMBER,                  "iterationNumber") \
    X(XML_VAL_MODELID,                          "RegressionModel_") \
    X(XML_VAL_MODELTYPE,                        "GeneralRegressionModel") \
    X(XML_VAL_HEADVERSION,                      "1.0") \
    X(XML_VAL_COUNT,                            "count") \
    X(XML_VAL_MEAN,                             "mean") \
    X(XML_VAL_STDDEVIATION,                     "stdDeviation") \
    X(XML_VAL_OBSERVED,                         "observed") \
    X(XML_VAL_STATISTIC,                        "statistic") \
    X(XML_VAL_FREQUENCY,                        "frequency") \
    X(XML_VAL_PREDICTED,                        "predicted") \
    X(XML_VAL_PREDICTEDBYOBSERVED,              "observedByPredicted") \
    X(XML_VAL_RESIDUALHISTOGRAM,                "ResidualHistogram") \
    X(XML_VAL_STUDRESIDUAL,                     "studResidual") \
    X(XML_VAL_TARGETHISTOGRAM,                  "TargetHistogram") \
    X(XML_VAL_QQPLOTOFRESIDUALS,                "QQPlotOfResiduals") \
    X(XML_VAL_CUTPOINTS,                        "cutpoints") \
    X(XML_VAL_IDFNORMAL,                        "idfNormal") \
    X(XML_VAL_PPPLOTOFRESIDUALS,                "PPPlotOfResiduals") \
    X(XML_VAL_NUMOFOUTLIERS,                    "numOfOutliers") \
    X(XML_VAL_COOKSDISTANCE,                    "CooksDistance") \
    X(XML_VAL_RECORDID,                         "CaseID") \
    X(XML_VAL_IDVARIABLENAME,                   "IDVariableName") \
    X(XML_VAL_EMMEANS,                          "Emmeans") \
    X(XML_VAL_EMMEANSSTATISTIC,                 "emmeans") \
    X(XML_VAL_MISSING,                          "__MISSING__") \
    X(XML_VAL_ANALYSISWEIGHT,                   "RegressionWeightField") \
    X(XML_VAL_COMMONBRENVIKTYPE,                "CommonBrenvikType") \
    X(XML_KEY_REACHMAXSTEPS,                    "ReachMaxSteps") \
    X(XML_KEY_REACHMAXEFFECTS,                  "ReachMaxEffects") \
    X(XML_KEY_TOOMANYEFFECTSFORBESTSUBSETS,     "TooManyEffectsForBestSubsets") \
    X(XML_KEY_NOTENOUGHCASES,                   "NotEnoughCasesForEnterMethod") \
    X(XML_KEY_PERFECTFIT,                       "PerfectFit") \
    X(XML_KEY_CONSTANTEFFECTS,                  "ConstantEffects") \
    X(XML_KEY_SCORINGFAILED,                    "ScoringFailed  ") \
    X(XML_KEY_ZEROOUTLIEROFCOOKSDISTANCE,       "ZeroOutlierofCooksDistance") \
    X(XML_KEY_NOTALLEFFECTSSELECTEDFORNONE,     "NotAllEffectsSelectedForNone") \
    X(XML_KEY_VARIABLELISTPATTERN,              "kSimpleCommaSep_V") \
    X(XML_KEY_NOEFFECTSSELECTED,                "NoEffectSelected") \
    X(XML_KEY_EXCLUDEDRECORDS,                  "ExcludedRecords") \
    X(XML_KEY_NotAllEffectsSelectedForBestSubs, "NotAllEffectsSelectedForBestSubsets")

namespace ALMXMLTags_820 {

#define ALM_XML_TAG_DECLARE(name, value) extern const std::string name;
ALM_XML_TAG_TABLE(ALM_XML_TAG_DECLARE)
#undef ALM_XML_TAG_DECLARE

/// The number of constants in the table.
#define ALM_XML_TAG_COUNT_ONE(name, value) +1
constexpr int kTagCount = 0 ALM_XML_TAG_TABLE(ALM_XML_TAG_COUNT_ONE);
#undef ALM_XML_TAG_COUNT_ONE

} // namespace ALMXMLTags_820

#endif
