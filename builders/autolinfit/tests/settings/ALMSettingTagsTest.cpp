// The settings vocabulary is what hosts write into their settings trees: every constant's text,
// byte for byte, and no constant more or less than the table the hosts know.
#include "autolinfit/settings/ALMSettingTags.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace alm_setting_tags_test {

// Expands the tag list of ALMSettingTags.def into a map from constant name to constant text and
// compares it with a table written out by hand. The left column holds the identifiers themselves,
// as #name turns them into strings, so they must be spelt as in the .def file; the right column is
// the text a host writes into its tree.
TEST(ALMSettingTagsTest, EveryConstantHasTheHostsText) {
    const std::map<std::string, std::string> expected{
        {"PARA_USEMETADATAROLES", "UseMetaDataRole"},
        {"PARA_TARGETFIELD", "TargetField"},
        {"PARA_INPUTFIELDLIST", "InputFieldList"},
        {"PARA_INTERCEPT", "Intercept"},
        {"PARA_RECORDID", "RecordID"},
        {"PARA_FREQUENCYWEIGHTFIELD", "FrequencyWeightField"},
        {"PARA_REGRESSIONWEIGHTFIELD", "RegressionWeightField"},
        {"PARA_VARSELECTIONMETHOD", "VarSelectionMethod"},
        {"PARA_CRITERIAFORFORWORDSTEWISE", "CriteriaForForwardStepwise"},
        {"PARA_CRITERIAFORFORBESTSUBSTS", "CriteriaForBestSubsets"},
        {"PARA_PIN", "PIn"},
        {"PARA_POUT", "POut"},
        {"PARA_EFFECTENTRYTOLERANCE", "EffectEntryTolerance"},
        {"PARA_USECUSTOMMAXSTEPS", "UseCustomMaxSteps"},
        {"PARA_MAXSTEPS", "MaxSteps"},
        {"PARA_USECUSTOMMAXEFFECTS", "UseCustomMaxEffects"},
        {"PARA_MAXEFFECTS", "MaxEffects"},
        {"PARA_MAXEFFECTSFORALLPOSSIBLESUBSET", "MaxEffectsForAllPossibleSubset"},
        {"PARA_NUMOFTOPN", "NumOfTopN"},
        {"PARA_CIN", "CIn"},
        {"PARA_AUTODATAPREPARATION", "AutoDataPreparation"},
        {"PARA_CALCOOKDISTANCE", "CalculateCookDistance"},
        {"PARA_NUMOFTHREADS", "NumOfThreads"},
        {"PARA_RANDOMSEED", "RandomSeed"},
        {"PARA_EFFECTLIST", "EffectList"},
        {"PARA_ISOUTREGMODEL", "IsOutRegModel"},
        {"PARA_LISTWISEDELETION", "ListwiseDeletion"},
        {"PARA_EXCLUDEUSERMISSING", "ExcludeUserMissing"},
        {"PARA_METADATASOURCE", "MetaDataSource"},
        {"PARA_MAXCATEGORYNUMBER", "MaxCategoryNumber"},
        {"ENUM_SELECTIONMETHOD_NONE", "none"},
        {"ENUM_SELECTIONMETHOD_FORWARDSTEPWISE", "forwardStepwise"},
        {"ENUM_SELECTIONMETHOD_AUTOMODELSELECTION", "bestSubsets"},
        {"ENUM_CRITERIA_ADJUSTEDRSQUARE", "adjustedRSquare"},
        {"ENUM_CRITERIA_AICC", "AICC"},
        {"ENUM_CRITERIA_ASE", "ASE"},
        {"ENUM_CRITERIA_FSTATISTICS", "FStatistics"},
        {"ENUM_METADATASOURCE_DATAMODEL", "DataModel"},
    };
    std::map<std::string, std::string> code;
// The text comes from the compiled constant ALMSettingTags_820::name, and the macro's value
// argument is not used. emplace leaves an existing entry alone and answers false in second, so a
// name listed twice fails here instead of vanishing in the map.
#define AK_TAG(name, value) EXPECT_TRUE(code.emplace(#name, ALMSettingTags_820::name).second) << #name;
#include "autolinfit/settings/ALMSettingTags.def"
#undef AK_TAG
    // A new tag needs both this number and the table changed. The map comparison after it fails on
    // a missing name, an extra name and a differing text alike.
    EXPECT_EQ(code.size(), 38u);
    EXPECT_EQ(code, expected);
}

}  // namespace alm_setting_tags_test
