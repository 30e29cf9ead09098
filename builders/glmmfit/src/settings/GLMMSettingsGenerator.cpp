/*
 * Translates a settings tree and a variable list into a GLMMSettings object in two passes.
 * ParseRequiredVars gathers the names of the fields in use, sorts effect fields into factors and
 * covariates, and plans categorical copies of continuous repeated-measure fields.
 * GenerateGLMMSettings then runs the readers in a fixed order, stopping at the first error, and
 * each fills in part of fGLMMSettings. The first pass has to come before the second, because
 * SetFactorsAndCovariates works from the collected names. The second pass looks names up again in
 * the list it is given, so that list should hold the planned copies.
 */
#include "glmmfit/settings/GLMMSettingsGenerator.h"

#include "glmmfit/settings/GLMMSettingTags.h"
#include "glmmfit/settings/GLMMStatus.h"

namespace AkGLMM_800 {

using AkCommon_820::AkStatus;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;
namespace Tags = GLMMSettingTags_800;

namespace {

// The measure level of the variable at the index; unknown (0) for an index the list lacks.
int MeasureLevelAt(const AkVarList& varList, int index) {
    const IAkVariable* variable = varList.GetVarAt(index);
    return variable == nullptr ? IAkVariable::UnknownMeasureLevel : variable->GetMeasureLevel();
}

// The text of a key, or an empty text when it is absent.
std::string TextOrEmpty(const AkSettings& settings, const std::string& key) {
    std::string text;
    settings.GetSettingValByName(key, text);
    return text;
}

// The text list of a key, empty when it is absent.
std::vector<std::string> TextsOf(const AkSettings& settings, const std::string& key) {
    std::vector<std::string> texts;
    settings.GetSettingValByName(key, texts);
    return texts;
}

} // namespace

GLMMSettingsGenerator::GLMMSettingsGenerator(const AkSettings& settings)
    : fSettings(settings), fMaxCategories(kDefaultMaxCategories) {}

GLMMSettingsGenerator::~GLMMSettingsGenerator() = default;

// A name the list lacks is passed over without an error here; the effect readers of the second
// pass report it through UnknownField. A field that is not categorical goes to the covariates,
// which includes one of unknown measure level.
void GLMMSettingsGenerator::AddEffectField(const AkVarList& varList, const std::string& field) {
    const int index = varList.FindVariable(field);
    if (index < 0)
        return;
    FindAndAddToUsedVars(field);
    if (HasFactorMeasureLevel(varList, index)) {
        FindAndAddToVector(fvFactorNames, field);
        FindAndAddToVector(fvCatPredictors, field);
    } else {
        FindAndAddToVector(fvCovariateNames, field);
    }
}

// Collects names and reports nothing: the returned status is a success in each case. Names keep
// the order in which they are first met, and that order later decides the layout of factors and
// covariates.
AkStatus GLMMSettingsGenerator::ParseRequiredVars(const AkVarList& varList) {
    // A single named field counts when present, not empty and known to the list.
    auto addKnown = [this, &varList](const std::string& name) {
        if (!name.empty() && varList.FindVariable(name) >= 0)
            FindAndAddToUsedVars(name);
    };

    addKnown(TextOrEmpty(fSettings, Tags::PARA_REGRESSIONWEIGHTFIELD));
    // The offset field counts just when the offset is declared to come from a variable, so a
    // leftover field name beside a fixed offset is not requested. The trials field below is tied
    // to its flag in the same way.
    if (TextOrEmpty(fSettings, Tags::PARA_USEOFFSET) == Tags::ENUM_OFFSETTYPE_VARIABLE)
        addKnown(TextOrEmpty(fSettings, Tags::PARA_OFFSETFIELD));
    addKnown(TextOrEmpty(fSettings, Tags::PARA_FREQUENCYWEIGHTFIELD));
    addKnown(TextOrEmpty(fSettings, Tags::PARA_TARGETFIELD));
    bool useTrials = false;
    if (fSettings.GetSettingValByName(Tags::PARA_USETRIALS, useTrials) && useTrials)
        addKnown(TextOrEmpty(fSettings, Tags::PARA_TRIALSFIELD));

    // The effect lists are collected afresh; the used and renamed fields accumulate.
    fvCatPredictors.clear();
    fvFactorNames.clear();
    fvCovariateNames.clear();

    std::vector<AkSettings> fixedEffects;
    fSettings.GetSettingValByName(Tags::PARA_FIXEDEFFECTLIST, fixedEffects);
    for (const AkSettings& term : fixedEffects)
        for (const std::string& field : TextsOf(term, Tags::ATTR_FIELDS))
            AddEffectField(varList, field);

    std::vector<AkSettings> randomBlocks;
    fSettings.GetSettingValByName(Tags::PARA_RANDOMSPECS, randomBlocks);
    for (const AkSettings& block : randomBlocks) {
        std::vector<AkSettings> terms;
        block.GetSettingValByName(Tags::ATTR_EFFECTLIST, terms);
        for (const AkSettings& term : terms) {
            std::vector<std::string> fields;
            // A term without a field list ends the scan of this block's terms.
            if (!term.GetSettingValByName(Tags::ATTR_FIELDS, fields))
                break;
            for (const std::string& field : fields)
                AddEffectField(varList, field);
        }
        // Subject and group names are recorded without a lookup in the list, and they join neither
        // the factor nor the covariate names, since they are not terms of an effect.
        AkSettings subjects;
        if (block.GetSettingValByName(Tags::ATTR_SUBJECTSPEC, subjects))
            for (const std::string& field : TextsOf(subjects, Tags::ATTR_FIELDS))
                FindAndAddToUsedVars(field);
        for (const std::string& field : TextsOf(block, Tags::ATTR_GROUPSPEC))
            FindAndAddToUsedVars(field);
    }

    AkSettings repeated;
    if (fSettings.GetSettingValByName(Tags::PARA_REPEATEDMEASURE, repeated)) {
        for (const std::string& field : TextsOf(repeated, Tags::ATTR_FIELDS)) {
            const int index = varList.FindVariable(field);
            if (index < 0)
                continue;
            FindAndAddToUsedVars(field);
            if (HasFactorMeasureLevel(varList, index)) {
                // Measure factors join the factor names but not fvCatPredictors, which
                // AddEffectField fills from the fixed and random terms.
                FindAndAddToVector(fvFactorNames, field);
            } else {
                // A continuous repeated-measure field is supplied again as a categorical copy.
                const std::string newName = GetNewNameForRenamedCategoryVar(field);
                FindAndAddToVector(fvFactorNames, newName);
                // The renamed pairs outlive a call, so without this test a second call would
                // record the same copy again. A pair holds the new name first and the original
                // second.
                if (FindRenamedVar(fvRenamedVars, newName, true) < 0)
                    fvRenamedVars.emplace_back(newName, field);
            }
        }
    }

    AkSettings residualSubjects;
    if (fSettings.GetSettingValByName(Tags::PARA_RESIDUALSUBJECTSPEC, residualSubjects))
        for (const std::string& field : TextsOf(residualSubjects, Tags::ATTR_FIELDS))
            FindAndAddToUsedVars(field);
    for (const std::string& field : TextsOf(fSettings, Tags::PARA_RESIDUALGROUPSPEC))
        FindAndAddToUsedVars(field);
    return AkStatus();
}

AkStatus GLMMSettingsGenerator::GenerateGLMMSettings(const AkVarList& varList) {
    // Without cases there is nothing to fit, so this test comes before the tree is even looked at.
    if (varList.GetUnWeightedCount() == 0.0)
        return GLMMStatus::Error(GLMMStatus::kNoValidCase);

    // Nothing is read from a tree with a key or keyword the generator does not know: what it
    // was meant to say would be left at its default.
    AkStatus status = CheckVocabulary(fSettings);
    // The order of the readers matters. SetFactorsAndCovariates must precede the effect readers,
    // as it lays out the working term they fill. Random effects must precede the residual ones,
    // because the residual reader compares its subjects with the stored random blocks and
    // GLMMSettings refuses a random block once a repeated one is set.
    if (!status.IsError())
        status = ParseWeightOffsetParamaters(fSettings, varList, fGLMMSettings);
    if (!status.IsError())
        status = ParseFrequencyWeightParamaters(fSettings, varList, fGLMMSettings);
    if (!status.IsError())
        status = ParseTargetParamaters(fSettings, varList, fGLMMSettings);
    if (!status.IsError())
        status = SetFactorsAndCovariates(varList);
    if (!status.IsError())
        status = ParseFixedEffectParamaters(fSettings, varList, fGLMMSettings, fWorkEffect);
    if (!status.IsError())
        status = ParseRandomEffectParamaters(fSettings, varList, fGLMMSettings, fWorkEffect);
    if (!status.IsError())
        status = ParseResidualEffectsParamaters(fSettings, varList, fGLMMSettings, fWorkEffect);
    if (!status.IsError())
        status = ParseBuildOptionParamaters(fSettings, varList, fGLMMSettings);
    if (!status.IsError())
        status = ParseEMMeansParamaters(fSettings, varList, fGLMMSettings, fWorkEffect);
    if (!status.IsError())
        status = ParseEstimationParamaters(fSettings, fGLMMSettings);
    if (!status.IsError())
        status = ParseScoreParamaters(fSettings, fGLMMSettings);
    if (!status.IsError())
        status = ParseOtherParamaters(fSettings, varList, fGLMMSettings);
    // On an error fStatus keeps its former value and fGLMMSettings holds what the earlier readers
    // had already stored, so the caller must go by the returned status.
    if (status.IsError())
        return status;

    AddRenamedVars(varList);
    fStatus = status;
    return status;
}

// Refreshes the category counts from another look at the list. The counts run parallel to the
// stored factors, so an index the list lacks gets a 0 instead of being left out, which would shift
// the counts behind it.
AkStatus GLMMSettingsGenerator::ResetSettingAboutCategory(const AkVarList& varList) {
    const std::vector<int>& factors = fGLMMSettings.GetFactors();
    std::vector<int> counts;
    counts.reserve(factors.size());
    for (int factor : factors) {
        const IAkVariable* variable = varList.GetVarAt(factor);
        counts.push_back(variable == nullptr ? 0 : variable->GetNumberOfCategories());
    }
    if (!fGLMMSettings.SetFactorNCategs(counts))
        return GLMMStatus::Error(GLMMStatus::kInternalError);
    return AkStatus();
}

// Turns the collected names into indices and skips those the list lacks. Factors at 3 and 0 with a
// covariate at 5 give the layout {3, 0, 5} with two factors and one covariate.
AkStatus GLMMSettingsGenerator::SetFactorsAndCovariates(const AkVarList& varList) {
    std::vector<int> covariates;
    for (const std::string& name : fvCovariateNames) {
        const int index = varList.FindVariable(name);
        if (index < 0)
            continue;
        covariates.push_back(index);
        fGLMMSettings.AddCovariate(index);
    }
    std::vector<int> factors;
    std::vector<int> counts;
    for (const std::string& name : fvFactorNames) {
        const int index = varList.FindVariable(name);
        if (index < 0)
            continue;
        factors.push_back(index);
        counts.push_back(varList.GetVarAt(index)->GetNumberOfCategories());
    }
    fGLMMSettings.SetFactors(factors);
    fGLMMSettings.SetFactorNCategs(counts);

    // The working term is laid over the factors followed by the covariates.
    std::vector<int> layout = factors;
    // Factors in front is also the order in which GLMMSettings::AddRandomSpec checks a block's
    // variable list.
    layout.insert(layout.end(), covariates.begin(), covariates.end());
    fWorkEffect.Setup(static_cast<int>(factors.size()), static_cast<int>(covariates.size()), &layout);
    return AkStatus();
}

// Reports the copies actually present in the list. When there are none, the setter is not called
// and the earlier value stays.
void GLMMSettingsGenerator::AddRenamedVars(const AkVarList& varList) {
    std::vector<int> indices;
    for (const auto& pair : fvRenamedVars) {
        const int index = varList.FindVariable(pair.first);
        if (index >= 0)
            indices.push_back(index);
    }
    if (!indices.empty())
        fGLMMSettings.SetArtificialVars(indices);
}

int GLMMSettingsGenerator::FindVar(const std::string& name) const {
    return FindVar(fvUsedVars, name);
}

// Compares whole names exactly, with regard to case, and returns the first position or -1.
int GLMMSettingsGenerator::FindVar(const std::vector<std::string>& names, const std::string& name) const {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    return -1;
}

// byNewName chooses the side of the pair to compare. ParseRequiredVars searches by new name to
// avoid a second entry, while the residual reader searches by original name to find the copy that
// replaces a field.
int GLMMSettingsGenerator::FindRenamedVar(const std::vector<std::pair<std::string, std::string>>& pairs,
                                          const std::string& name, bool byNewName) const {
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if ((byNewName ? pairs[i].first : pairs[i].second) == name)
            return static_cast<int>(i);
    return -1;
}

// Returns the position whether the name was found or appended. With {"a", "b"}, "a" gives 0 and
// "c" is appended and gives 2. Names are added at the end, so positions handed out earlier stay
// good.
int GLMMSettingsGenerator::FindAndAddToVector(std::vector<std::string>& names, const std::string& name) const {
    const int position = FindVar(names, name);
    if (position >= 0)
        return position;
    names.push_back(name);
    return static_cast<int>(names.size()) - 1;
}

int GLMMSettingsGenerator::FindAndAddToUsedVars(const std::string& name) {
    return FindAndAddToVector(fvUsedVars, name);
}

bool GLMMSettingsGenerator::HasFactorMeasureLevel(const AkVarList& varList, int index) const {
    const int level = MeasureLevelAt(varList, index);
    return level == IAkVariable::NumericCategoricalLevel || level == IAkVariable::StringCategoricalLevel;
}

// Not the opposite of HasFactorMeasureLevel: for an unknown measure level both answer false.
bool GLMMSettingsGenerator::HasCovariateMeasureLevel(const AkVarList& varList, int index) const {
    return MeasureLevelAt(varList, index) == IAkVariable::ContinuousLevel;
}

std::string GLMMSettingsGenerator::GetNewNameForRenamedCategoryVar(const std::string& name) const {
    return std::string(GLMMConst_800::kPrefixString) + name;
}

// The status does not carry the name itself; the name is filed in fWarningMessages as a parameter
// of that status, and the caller still has to return the status.
AkStatus GLMMSettingsGenerator::UnknownField(const std::string& name) {
    const AkStatus status = GLMMStatus::Error(GLMMStatus::kUnknownField);
    fWarningMessages.AddParameter(status, name);
    return status;
}

// Stops at the first key that is not in known, so one call reports one key. The parameters are
// filed in a fixed order, the key first and then the key of its node, which is left out when
// empty.
AkStatus GLMMSettingsGenerator::CheckNodeKeys(const AkSettings& node, const std::string& nodeKey,
                                              std::initializer_list<const std::string*> known) {
    std::vector<std::string> keys;
    node.GetSettingNames(keys);
    for (const std::string& key : keys) {
        bool read = false;
        for (const std::string* k : known) read = read || key == *k;
        if (read) continue;
        const AkStatus status = GLMMStatus::Error(GLMMStatus::kUnknownSetting);
        fWarningMessages.AddParameter(status, key);
        if (!nodeKey.empty()) fWarningMessages.AddParameter(status, nodeKey);
        return status;
    }
    return AkStatus();
}

} // namespace AkGLMM_800
