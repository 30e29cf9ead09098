#ifndef AUTOLINFIT_ALMSETTINGSPARSER_H
#define AUTOLINFIT_ALMSETTINGSPARSER_H

#include "autolinfit/component/ALMErrorHelper.h"
#include "autolinfit/settings/ALMConst.h"
#include "autolinfit/settings/ALMSettings.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"

#include <string>
#include <vector>

namespace AkALM_820 {

/// Turns the host's flat settings tree (keys of ALMSettingTags_820) and field dictionary into a
/// checked ALMSettings record. One parser serves one CreateALMSettings call. Keys are read in a
/// fixed order (target and predictors, intercept, record identifier, weights, then the selection
/// options) and the first error ends parsing. Names and keywords are compared exactly, case
/// included. Before anything is read every key must be one of the vocabulary's (250069 with the
/// key as its text parameter): a misspelt key would leave its default standing.
class ALMSettingsParser {
public:
    ALMSettingsParser();
    ALMSettingsParser(const ALMSettingsParser&) = delete;
    ALMSettingsParser& operator=(const ALMSettingsParser&) = delete;
    virtual ~ALMSettingsParser();

    /// Creates a default record and fills it from the settings and the dictionary: first the
    /// fields and effects (ParseInputParamaters), then, when that gave no error, the selection
    /// options (ParseModelSettingParamaters). The status is kept (GetStatus). Answers the
    /// record, owned by the caller, or null on an error.
    ALMSettings* CreateALMSettings(const AkXML_820::AkSettings& settings, const AkXML_820::AkVarList& dictionary);

    /// OK, or the error that ended the last CreateALMSettings.
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    /// The statbase warning list, which holds no warning: only the text parameters of the error
    /// that ended the last CreateALMSettings (250069: the key; 250044 and 250045: the text, then
    /// the key).
    const AkCommon_820::AkWarnings& GetWarnings() const { return fWarnings; }
    /// The warnings 250041 (duplicate predictors) and 250042 (constant predictors removed), each
    /// with the names concerned in predictor order.
    const ALMErrorHelpers& GetWarningHelpers() const { return fWarningHelpers; }

    /// Clears names and fills it, without duplicates and in this order, with the target, the
    /// predictors, the record identifier, the frequency weight and the regression weight fields
    /// the settings name: the fields the host must deliver. Errors: 250069 for a key that is none
    /// of the vocabulary's; those of SearchTargetAndInputVars; 250003 for an unknown record identifier or weight field; 250016
    /// when the frequency weight field is not the dictionary's weight variable; names then holds
    /// what was found before the error. Changes nothing in the parser.
    AkCommon_820::AkStatus GetUsedVars(const AkXML_820::AkSettings& settings, const AkXML_820::AkVarList& dictionary,
                                       std::vector<std::string>& names) const;

    // ---- Reading steps; inside the library only CreateALMSettings calls them ----

    /// Target, intercept, predictors with their effects, record identifier and weights. The
    /// first error ends it (codes 109, 250003 to 250010, 250015, 250018, 250021, 250055 to
    /// 250057); warnings 250041 and 250042 go to the warning helpers.
    AkCommon_820::AkStatus ParseInputParamaters(const AkXML_820::AkSettings& settings,
                                                const AkXML_820::AkVarList& dictionary, ALMSettings& record);
    /// Selection method and criterion, probabilities, tolerance, step and effect limits, best
    /// subsets options, confidence level, flags, thread count check and random seed; reads the
    /// number of model effects, so it runs after ParseInputParamaters. The first error ends it
    /// (codes 250011, 250012, 250044 to 250053).
    AkCommon_820::AkStatus ParseModelSettingParamaters(const AkXML_820::AkSettings& settings, ALMSettings& record);

    /// The target name (empty when the settings name none) and the predictor names. With
    /// "UseMetaDataRole" true: the inputs and the first target response of the dictionary's
    /// roles (250015 when there is none), the target, weight and identifier fields taken out of
    /// the predictors once each; otherwise "TargetField" and "InputFieldList", which must name
    /// dictionary fields (250003).
    AkCommon_820::AkStatus SearchTargetAndInputVars(const AkXML_820::AkSettings& settings,
                                                    const AkXML_820::AkVarList& dictionary, std::string& target,
                                                    std::vector<std::string>& predictors) const;
    /// Removes, in place and keeping the order of the rest, every constant predictor: a
    /// categorical one with fewer than 2 categories, or a continuous one whose known minimum
    /// equals its known maximum. Adds warning 250042 with the removed names (each once, in
    /// predictor order) when any was removed.
    void ExcludeConstantPredictors(std::vector<std::string>& predictors, const AkXML_820::AkVarList& dictionary);
    /// Adds each distinct predictor as a factor (categorical) or covariate, then one main effect
    /// per factor and then per covariate. Error 250003 for an unknown name, 109 when the record
    /// refuses a factor, covariate or effect; warning 250041 with the names given more than once.
    AkCommon_820::AkStatus ParseEffectsParamater(const std::vector<std::string>& predictors,
                                                 const AkXML_820::AkVarList& dictionary, ALMSettings& record);
    /// Sets the all-continuous flag when every predictor is continuous; 250003 for an unknown one.
    AkCommon_820::AkStatus CheckIfAllContinuousPredictors(const std::vector<std::string>& predictors,
                                                          const AkXML_820::AkVarList& dictionary,
                                                          ALMSettings& record) const;

    // ---- Lookup helpers ----

    /// Position of the first equal name, or -1.
    static int FindVar(const std::vector<std::string>& names, const std::string& name);
    /// Position of the name, appended first when absent.
    static int FindAndAddToVector(std::vector<std::string>& names, const std::string& name);
    /// Measure level 2 or 3 (categorical); false for an index the dictionary does not hold.
    static bool HasFactorMeasureLevel(const AkXML_820::AkVarList& dictionary, int index);

    /// The keyword texts of "VarSelectionMethod": "none", "forwardStepwise", "bestSubsets".
    static bool IsValidSelectionMethod(const std::string& text);
    /// The method of a valid text; kNone for any other text.
    static ALMConst_820::SelectionMethod ToSelectionMethod(const std::string& text);
    /// The keyword texts of the criteria: "adjustedRSquare", "AICC", "ASE", "FStatistics".
    static bool IsValidSelectCriterion(const std::string& text);
    /// The criterion of a valid text; kFStats for any other text.
    static ALMConst_820::SelectCriterion ToSelectCriterion(const std::string& text);

private:
    AkCommon_820::AkStatus fStatus;
    AkCommon_820::AkWarnings fWarnings;
    ALMErrorHelpers fWarningHelpers;
};

} // namespace AkALM_820

#endif
