#ifndef GLMMFIT_GLMMSETTINGSGENERATOR_H
#define GLMMFIT_GLMMSETTINGSGENERATOR_H

#include "glmmfit/settings/GLMMConst.h"
#include "glmmfit/settings/GLMMRandomSpec.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace AkGLMM_800 {

// Turns the host's settings tree (keys of GLMMSettingTags_800) and variable list into a checked
// mixed-model settings record. The host drives it itself, in this order:
//   1. construct it over the settings tree (kept by reference: the caller keeps the tree alive);
//   2. ParseRequiredVars with the full variable list, then read GetUsedVars, GetRenamedVars and
//      GetCatPredictors and prepare the model's list: every used field, a categorical copy under
//      the new name of each renamed field, and the record count;
//   3. GenerateGLMMSettings with that list, then GetStatus, GetWarnings, GetWarningMessages;
//   4. optionally ResetSettingAboutCategory once the category counts are final;
//   5. GetGLMMSettings, GetSaveFieldNames and GetMaxCategories.
// One generator serves one record: a second GenerateGLMMSettings adds its terms and blocks again.
// The reading steps are members too; inside the library only GenerateGLMMSettings calls them.
// Names are compared exactly, case included.
class GLMMSettingsGenerator {
public:
    // Where a field is about to be used (CheckVarHasUsed).
    enum ParseObject : int {
        PARSE_FIXED = 0,            // field of a fixed term
        PARSE_RANDOM = 1,           // field of a random-effect term
        PARSE_SUBJECT = 2,          // subject field of a random-effect block
        PARSE_GROUP = 3,            // group field of a random-effect block
        PARSE_REPEATED = 4,         // field of the repeated-measures term
        PARSE_RESIDUAL_SUBJECT = 5, // residual subject field
        PARSE_RESIDUAL_GROUP = 6,   // residual group field
        PARSE_ANALYSIS_WEIGHT = 7   // analysis-weight place
    };

    // Names of the score fields to write, as the host gave them (ParseScoreParamaters). A key
    // that is present is kept even when its value is empty.
    struct SaveFieldNames {
        std::string predValue;                    // "PredValue"
        std::string pearsonResid;                 // "PearsonResid"
        std::string confidence;                   // "Confidence"
        std::string confidenceBaseOn;             // "ConfidenceBaseOn"
        std::vector<std::string> predProbability; // "PredProbability"
        std::vector<std::string> lbCIMeanPred;    // "LBCIMeanPred"
        std::vector<std::string> ubCIMeanPred;    // "UBCIMeanPred"
    };

    // The category limit before a "MaxCategories" key is read.
    static constexpr int kDefaultMaxCategories = 25;

    explicit GLMMSettingsGenerator(const AkXML_820::AkSettings& settings);
    GLMMSettingsGenerator(const GLMMSettingsGenerator&) = delete;
    GLMMSettingsGenerator& operator=(const GLMMSettingsGenerator&) = delete;
    ~GLMMSettingsGenerator();

    // ---- Flow (GLMMSettingsGenerator.cpp) ----

    // Collects from the settings the fields the model needs (UsedVars), the continuous
    // repeated-measures fields to be supplied again under a new name (RenamedVars), and the
    // factor, covariate and categorical-predictor names of the effects, with the host's full
    // list. UsedVars and RenamedVars keep what an earlier call put there; the other three lists
    // are emptied first. Names the list does not know are skipped, except subject and group
    // fields, which are used all the same. Always OK.
    AkCommon_820::AkStatus ParseRequiredVars(const AkXML_820::AkVarList& varList);
    // Fills the record from the settings with the model's list: weights and offset, frequency
    // weight, target, factors and covariates, fixed, random and residual effects, build options,
    // marginal means, estimation, score and other options. Error 230024 at once for a list whose
    // unweighted count is 0; else the first failing step's error ends it, the record keeping
    // what the earlier steps set. When the last step succeeds, the renamed fields are recorded
    // and its status becomes GetStatus; a failure leaves GetStatus as it was.
    AkCommon_820::AkStatus GenerateGLMMSettings(const AkXML_820::AkVarList& varList);
    // Re-reads the category counts of the record's factors from the list; error 230055 when
    // the record refuses them.
    AkCommon_820::AkStatus ResetSettingAboutCategory(const AkXML_820::AkVarList& varList);
    // Gives the record its covariates and factors (with category counts) from CovariateNames and
    // FactorNames, and lays the working effect over factors then covariates. Always OK.
    AkCommon_820::AkStatus SetFactorsAndCovariates(const AkXML_820::AkVarList& varList);
    // Records in the record the indices of the fields under new names that the list holds.
    void AddRenamedVars(const AkXML_820::AkVarList& varList);

    const GLMMSettings& GetGLMMSettings() const { return fGLMMSettings; }
    const std::vector<std::string>& GetUsedVars() const { return fvUsedVars; }
    // Pairs (new name, source name).
    const std::vector<std::pair<std::string, std::string>>& GetRenamedVars() const { return fvRenamedVars; }
    const std::vector<std::string>& GetCatPredictors() const { return fvCatPredictors; }
    const SaveFieldNames& GetSaveFieldNames() const { return fSaveFieldNames; }
    int GetMaxCategories() const { return fMaxCategories; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    // List 0 of the warnings.
    const std::vector<AkCommon_820::AkStatus>& GetWarnings() const { return fWarningMessages.GetWarnings(true); }
    // The whole warning object, with the text parameters attached to error and warning codes.
    AkCommon_820::AkWarnings& GetWarningMessages() { return fWarningMessages; }

    // Lookup helpers.
    // Position of the name in UsedVars, or -1.
    int FindVar(const std::string& name) const;
    // Position of the first equal text, or -1.
    int FindVar(const std::vector<std::string>& names, const std::string& name) const;
    // Position of the first pair whose new name (byNewName) or source name equals the name, or -1.
    int FindRenamedVar(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& name,
                       bool byNewName) const;
    // Position of the name, appended first when absent.
    int FindAndAddToVector(std::vector<std::string>& names, const std::string& name) const;
    int FindAndAddToUsedVars(const std::string& name);
    // Measure level 2 or 3 (categorical); false for an index the list does not hold.
    bool HasFactorMeasureLevel(const AkXML_820::AkVarList& varList, int index) const;
    // Measure level 1 (continuous); false for an index the list does not hold.
    bool HasCovariateMeasureLevel(const AkXML_820::AkVarList& varList, int index) const;
    // GLMMConst_800::kPrefixString followed by the name.
    std::string GetNewNameForRenamedCategoryVar(const std::string& name) const;
    // Error 230124 for a name the list does not hold, the name attached as its text parameter.
    AkCommon_820::AkStatus UnknownField(const std::string& name);
    // Error 230125 for the first key of the node (found under nodeKey) that is not one of
    // `known`, the key and nodeKey attached as its text parameters (the key alone for the top
    // level, whose nodeKey is empty); OK when every key is known.
    AkCommon_820::AkStatus CheckNodeKeys(const AkXML_820::AkSettings& node, const std::string& nodeKey,
                                         std::initializer_list<const std::string*> known);
    // A key of a group that holds a keyword, and the keywords it may hold.
    struct KeywordKey {
        const std::string* key;
        std::initializer_list<const std::string*> keywords;
    };
    // Error 230126 for the first of the keys present in the node (found under nodeKey) whose text
    // is none of its keywords, the text, the key and nodeKey (none at the top level) attached as
    // its text parameters; OK otherwise.
    AkCommon_820::AkStatus CheckKeywords(const AkXML_820::AkSettings& node, const std::string& nodeKey,
                                         std::initializer_list<KeywordKey> keys);
    // The keys of every level of the settings tree and the keywords of every keyword key
    // (GLMMSettingsGeneratorVocabulary.cpp): the first unknown key (230125) or keyword (230126).
    AkCommon_820::AkStatus CheckVocabulary(const AkXML_820::AkSettings& settings);

    // ---- Target, distribution, link, weights and offset (GLMMSettingsGeneratorTarget.cpp) ----

    // Regression weight (230055 unknown, 230064 not integer or real) and offset (230055
    // unknown, 230066 not continuous).
    AkCommon_820::AkStatus ParseWeightOffsetParamaters(const AkXML_820::AkSettings& settings,
                                                       const AkXML_820::AkVarList& varList, GLMMSettings& glmm);
    // Frequency weight (230055 unknown, 230068 not integer or real).
    AkCommon_820::AkStatus ParseFrequencyWeightParamaters(const AkXML_820::AkSettings& settings,
                                                          const AkXML_820::AkVarList& varList, GLMMSettings& glmm);
    // Target, distribution, link, link parameter, events/trials and reference category; the
    // errors 230022, 230027, 230055, 230059, 230060, 230073, 230074, 230085.
    AkCommon_820::AkStatus ParseTargetParamaters(const AkXML_820::AkSettings& settings,
                                                 const AkXML_820::AkVarList& varList, GLMMSettings& glmm);
    // Distribution and link keywords; an unknown text gives normal, an unknown link identity.
    AkConst::DistType ToDistType(const std::string& text) const;
    AkConst::LinkType ToLinkType(const std::string& text) const;
    // The generator's record holds a valid distribution and link pair.
    bool IsValidDistLink() const;

    // ---- Fixed, random and residual effects (GLMMSettingsGeneratorEffects.cpp) ----

    AkCommon_820::AkStatus ParseFixedEffectParamaters(const AkXML_820::AkSettings& settings,
                                                      const AkXML_820::AkVarList& varList, GLMMSettings& glmm,
                                                      ReVero_820::AkModelEffect& effect);
    AkCommon_820::AkStatus ParseRandomEffectParamaters(const AkXML_820::AkSettings& settings,
                                                       const AkXML_820::AkVarList& varList, GLMMSettings& glmm,
                                                       ReVero_820::AkModelEffect& effect);
    AkCommon_820::AkStatus ParseResidualEffectsParamaters(const AkXML_820::AkSettings& settings,
                                                          const AkXML_820::AkVarList& varList, GLMMSettings& glmm,
                                                          ReVero_820::AkModelEffect& effect);
    // Builds one term from fields and nesting levels (sorted by level first; the caller's lists
    // change); error 230055 for bad lists, unknown fields or a refused factor or covariate.
    AkCommon_820::AkStatus AddFieldsToModelEffect(std::vector<std::string>& fields, std::vector<int>& levels,
                                                  const AkXML_820::AkVarList& varList,
                                                  ReVero_820::AkModelEffect& effect, const GLMMSettings& glmm,
                                                  ParseObject parseObject);
    // Stable sort of the (field, level) pairs by level when the levels are not in order.
    void SortEffVarsByNestingLevel(std::vector<std::string>& fields, std::vector<int>& levels);
    // A field of measure level 2 named twice.
    bool HasDuplicatedCatValue(const std::vector<std::string>& fields, const AkXML_820::AkVarList& varList) const;
    // Some value occurs twice.
    template <typename T>
    bool HasDuplicatedValue(const std::vector<T>& values) const {
        for (std::size_t i = 0; i < values.size(); ++i)
            for (std::size_t j = i + 1; j < values.size(); ++j)
                if (values[i] == values[j])
                    return true;
        return false;
    }
    // Covariance keyword; any other text gives VC.
    GLMMConst_800::CovarType ToCovarType(const std::string& text) const;
    // Covariance type and band count of a block node; error 230055 for TPt without a band.
    AkCommon_820::AkStatus ParseCovarianceType(const AkXML_820::AkSettings& blockNode, GLMMRandomSpec& spec) const;
    // The first pair's level is smaller.
    static bool Less_pair(const std::pair<std::string, int>& a, const std::pair<std::string, int>& b);

    // ---- Variable-use check (GLMMSettingsGeneratorVariableUse.cpp) ----

    // OK when the field holds no role (target, trials, frequency weight, regression weight,
    // offset) that excludes its use at the place; else the code of the conflict, with the words
    // of the roles appended to the code's parameters. 230055 for a field the list lacks.
    AkCommon_820::AkStatus CheckVarHasUsed(const AkXML_820::AkVarList& varList, const GLMMSettings& glmm,
                                           const std::string& field, ParseObject parseObject);

    // ---- Build and estimation options (GLMMSettingsGeneratorOptions.cpp) ----

    // Sort orders, covariance of the estimates, degrees of freedom, confidence level, effect
    // analysis and iteration limits. OK unless the sort-order reader fails.
    AkCommon_820::AkStatus ParseBuildOptionParamaters(const AkXML_820::AkSettings& settings,
                                                      const AkXML_820::AkVarList& varList, GLMMSettings& glmm) const;
    // Target order (categorical targets with at least 2 categories only) and factor order.
    AkCommon_820::AkStatus ParseSortOrderParamaters(const AkXML_820::AkSettings& settings,
                                                    const AkXML_820::AkVarList& varList, GLMMSettings& glmm) const;
    // Objective, linearization, optimizer and line search, tolerances, convergence criteria,
    // distribution parameter and scale; error 230055 for a scale the model cannot have.
    AkCommon_820::AkStatus ParseEstimationParamaters(const AkXML_820::AkSettings& settings, GLMMSettings& glmm) const;
    // "Satterthwaite" 1; any other text 0 (residual).
    GLMMConst_800::DegreesFreedomType ToDegreesFreedomType(const std::string& text) const;
    // "TypeI" 0, "TypeIII" 1, "TypeIAndTypeIII" 2; any other text 3 (none).
    AkConst::AkEffectAnalysisType ToAkEffectAnalysisType(const std::string& text) const;
    // "Absolute" 1; any other text 2 (relative).
    AkConst::AkConvType ToAkConvType(const std::string& text) const;
    // "Model" 0; any other text 1 (robust).
    AkConst::AkCovbType ToAkConvbType(const std::string& text) const;
    // "Fisher" 1, "NewtonRaphson" 2; any other text 3 (hybrid).
    AkConst::AkHessianCompMethod ToHessianCompMethod(const std::string& text) const;

    // ---- Marginal means (GLMMSettingsGeneratorEmmeans.cpp) ----

    // Global marginal-means options and one specification per requested term; nothing for
    // multinomial targets. Errors 230055, 230069, 230070, 230081, 230082, 230083, 230084; a
    // duplicate term is dropped with warning 230091.
    AkCommon_820::AkStatus ParseEMMeansParamaters(const AkXML_820::AkSettings& settings,
                                                  const AkXML_820::AkVarList& varList, GLMMSettings& glmm,
                                                  ReVero_820::AkModelEffect& effect);
    // OK when the term (fields by index with their nesting levels, sorted by level) equals a
    // fixed effect without covariates; error 230069 otherwise, 230055 when it cannot be built.
    AkCommon_820::AkStatus IsEMMeansTermInFixedEffects(const std::vector<int>& indices,
                                                       const std::vector<int>& levels, const GLMMSettings& glmm,
                                                       ReVero_820::AkModelEffect& effect) const;

    // ---- Score and other options (GLMMSettingsGeneratorScoring.cpp) ----

    // Requested score outputs in a fixed order, the kept output names and the category limit.
    // Always OK.
    AkCommon_820::AkStatus ParseScoreParamaters(const AkXML_820::AkSettings& settings, GLMMSettings& glmm);
    // User initial covariance parameters, and warnings for dropped records. Always OK.
    AkCommon_820::AkStatus ParseOtherParamaters(const AkXML_820::AkSettings& settings,
                                                const AkXML_820::AkVarList& varList, GLMMSettings& glmm);

private:
    // Adds the field to UsedVars and, by its measure level, to FactorNames and CatPredictors or
    // to CovariateNames (fields of fixed and random terms).
    void AddEffectField(const AkXML_820::AkVarList& varList, const std::string& field);

    // The host's tree; never changed.
    const AkXML_820::AkSettings& fSettings;
    GLMMSettings fGLMMSettings;
    // Scratch term reused by the effect and marginal-means readers.
    ReVero_820::AkModelEffect fWorkEffect;
    AkCommon_820::AkStatus fStatus;
    AkCommon_820::AkWarnings fWarningMessages;
    std::vector<std::string> fvUsedVars;
    std::vector<std::pair<std::string, std::string>> fvRenamedVars;
    std::vector<std::string> fvFactorNames;
    std::vector<std::string> fvCovariateNames;
    std::vector<std::string> fvCatPredictors;
    SaveFieldNames fSaveFieldNames;
    int fMaxCategories;
};

} // namespace AkGLMM_800

#endif
