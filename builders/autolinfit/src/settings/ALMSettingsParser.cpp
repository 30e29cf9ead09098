/*
 * Turns a tree of host settings and a variable dictionary into an ALMSettings record, or into an
 * error status without a record. Creation refuses unknown keys first, then resolves fields and
 * roles, then reads the model options, which depend on the effects and the all-continuous flag
 * stored by the step before. Constant and repeated predictors are dropped with a warning, while
 * other bad input ends the parse with an error. A second entry point shares the key check and the
 * field search but only lists the field names the settings use. Status and warnings live in the
 * parser object and are renewed by each creation call.
 */
#include "autolinfit/settings/ALMSettingsParser.h"

#include "autolinfit/settings/ALMSettingTags.h"
#include "autolinfit/settings/ALMStatus.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkMV.h"
#include "statbase/variables/AkContVar.h"
#include "statbase/variables/IAkVariable.h"

#include <memory>
#include <iterator>
#include <string>
#include <vector>
#include <new>

namespace AkALM_820 {

using AkCommon_820::AkStatus;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;

namespace Tags = ALMSettingTags_820;

namespace {

// Accepted range of "EffectEntryTolerance".
constexpr double kMinEntryTolerance = 1e-11;
constexpr double kMaxEntryTolerance = 1.0;
// Accepted range of "NumOfTopN" and of "NumOfThreads".
// Best subsets counts its 2^c - 1 steps in 64 bits: more than 62 candidate effects cannot be
// searched exhaustively.
constexpr int kMaxEffectsForSubsets = 62;
constexpr int kMinTopN = 1;
constexpr int kMaxTopN = 100;
constexpr int kMinThreads = 1;
constexpr int kMaxThreads = 100;
// "CIn" is a percentage; the record holds the fraction.
constexpr double kPercent = 100.0;
// Without a custom limit a selection may take this many steps per model effect.
constexpr unsigned int kStepsPerEffect = 3;
// A categorical predictor needs this many categories to vary.
constexpr int kMinCategories = 2;

// The keys of the vocabulary: those the parser reads, then those a host may send that it does
// not read. Any other key (a misspelt "VarSelectionMethod" or "InputFieldList") would leave its
// default standing: another method, no predictors, another model.
const std::string* const kKnownKeys[] = {
    &Tags::PARA_USEMETADATAROLES,       &Tags::PARA_TARGETFIELD,
    &Tags::PARA_INPUTFIELDLIST,         &Tags::PARA_INTERCEPT,
    &Tags::PARA_RECORDID,               &Tags::PARA_FREQUENCYWEIGHTFIELD,
    &Tags::PARA_REGRESSIONWEIGHTFIELD,  &Tags::PARA_VARSELECTIONMETHOD,
    &Tags::PARA_CRITERIAFORFORWORDSTEWISE, &Tags::PARA_CRITERIAFORFORBESTSUBSTS,
    &Tags::PARA_PIN,                    &Tags::PARA_POUT,
    &Tags::PARA_EFFECTENTRYTOLERANCE,   &Tags::PARA_USECUSTOMMAXSTEPS,
    &Tags::PARA_MAXSTEPS,               &Tags::PARA_USECUSTOMMAXEFFECTS,
    &Tags::PARA_MAXEFFECTS,             &Tags::PARA_MAXEFFECTSFORALLPOSSIBLESUBSET,
    &Tags::PARA_NUMOFTOPN,              &Tags::PARA_CIN,
    &Tags::PARA_AUTODATAPREPARATION,    &Tags::PARA_CALCOOKDISTANCE,
    &Tags::PARA_NUMOFTHREADS,           &Tags::PARA_RANDOMSEED,
    // sent by hosts, not read
    &Tags::PARA_EFFECTLIST,             &Tags::PARA_ISOUTREGMODEL,
    &Tags::PARA_LISTWISEDELETION,       &Tags::PARA_EXCLUDEUSERMISSING,
    &Tags::PARA_METADATASOURCE,         &Tags::PARA_MAXCATEGORYNUMBER};

// True, with the key, when a key of the tree is none of the vocabulary's keys (the first one).
bool FindUnknownKey(const AkSettings& settings, std::string& unknown) {
    // The table holds addresses of the tag constants. A newly supported key must be added to it as
    // well, or both public entry points reject settings that contain it.
    return settings.FindNameOutside(kKnownKeys, std::size(kKnownKeys), unknown);
}

// The text of the key when it is present and not empty.
bool GetNonEmptyText(const AkSettings& settings, const std::string& key, std::string& text) {
    // Callers reuse one string for several keys, so it is emptied first and an absent key cannot
    // leave the previous field name behind.
    text.clear();
    return settings.GetSettingValByName(key, text) && !text.empty();
}

bool IsCategoricalLevel(IAkVariable::MeasureLevel level) {
    return level == IAkVariable::NumericCategoricalLevel || level == IAkVariable::StringCategoricalLevel;
}

// A continuous field whose recorded minimum and maximum are both known and equal. An unknown
// (missing or not-a-number) bound never makes a field constant.
bool HasConstantRange(const IAkVariable& variable) {
    // A variable that is not an AkContVar has no range to compare and counts as varying;
    // categorical predictors are judged by their category count in ExcludeConstantPredictors.
    const auto* continuous = dynamic_cast<const AkXML_820::AkContVar*>(&variable);
    if (continuous == nullptr)
        return false;
    const double low = continuous->GetMin();
    const double high = continuous->GetMax();
    return !AkCommon_820::AkMV::IsMissing(low) && !AkCommon_820::AkMV::IsMissing(high) && low == high;
}

// Removes the first occurrence of the name, when there is one.
void RemoveFirst(std::vector<std::string>& names, const std::string& name) {
    const int at = ALMSettingsParser::FindVar(names, name);
    if (at >= 0)
        names.erase(names.begin() + at);
}

// The checks of a weight field, in this order: a dictionary field (index not -1), of the
// level a weight of its kind needs (else wrongLevel), not a predictor, not the target, not the
// record identifier.
AkStatus CheckWeightField(const AkVarList& dictionary, const std::string& name, int index,
                          IAkVariable::MeasureLevel level, long wrongLevel, const std::vector<std::string>& predictors,
                          int targetIndex, int recordId) {
    // Must stay first, because the next check dereferences the variable at this index.
    if (index < 0)
        return ALMStatus::Error(ALMStatus::kUnknownField);
    if (dictionary.GetVarAt(index)->GetMeasureLevel() != level)
        return ALMStatus::Error(wrongLevel);
    // The list passed in has already lost its constant predictors, so a field dropped for that
    // reason does not count as a predictor here.
    if (ALMSettingsParser::FindVar(predictors, name) >= 0)
        return ALMStatus::Error(ALMStatus::kWeightAmongPredictors);
    if (index == targetIndex)
        return ALMStatus::Error(ALMStatus::kWeightIsTarget);
    // Works only if the record identifier was stored before the weights are checked, which is the
    // order ParseInputParamaters follows.
    if (index == recordId)
        return ALMStatus::Error(ALMStatus::kWeightIsRecordId);
    return AkStatus();
}

// A limit the host may choose: custom receives the switch key (false when absent). With the
// switch on, the limit key, when present, must be at least 1 (else badLimit) and replaces limit;
// with it off, limit becomes the default.
AkStatus ReadLimit(const AkSettings& settings, const std::string& switchKey, const std::string& limitKey,
                   long badLimit, unsigned int defaultLimit, bool& custom, unsigned int& limit) {
    // The caller passes the same variable for the step limit and the effect limit; without this
    // reset an absent switch would inherit the answer of the earlier call.
    custom = false;
    settings.GetSettingValByName(switchKey, custom);
    if (!custom) {
        limit = defaultLimit;
        return AkStatus();
    }
    int value = 0;
    // With the switch on and the limit key absent, limit keeps the value the caller put in, which
    // is the record's current one, and not defaultLimit.
    if (settings.GetSettingValByName(limitKey, value)) {
        if (value < 1)
            return ALMStatus::Error(badLimit);
        // The value is at least 1 here, so the conversion to unsigned cannot wrap a negative
        // number into a huge limit.
        limit = static_cast<unsigned int>(value);
    }
    return AkStatus();
}

} // namespace

ALMSettingsParser::ALMSettingsParser() = default;
ALMSettingsParser::~ALMSettingsParser() = default;

// Returns a record the caller owns, or null with the reason in fStatus. Only running out of memory
// is turned into a status; other exceptions pass through to the caller.
ALMSettings* ALMSettingsParser::CreateALMSettings(const AkSettings& settings, const AkVarList& dictionary) {
    // Clears the results of an earlier call, so one parser can be used again without mixing old
    // warnings into the new ones.
    fStatus = AkStatus();
    fWarnings = AkCommon_820::AkWarnings();
    fWarningHelpers = ALMErrorHelpers();
    try {
        std::string unknown;
        if (FindUnknownKey(settings, unknown)) {
            fStatus = ALMStatus::Error(ALMStatus::kUnknownSetting);
            // The offending key travels with the error as its parameter, so a message can name it.
            fWarnings.AddParameter(fStatus, unknown);
            return nullptr;
        }
        // Held by a smart pointer until success, so an error return or an exception destroys the
        // half-filled record.
        auto record = std::make_unique<ALMSettings>();
        // Has to precede the model options: they derive default limits from the number of effects
        // and consult the all-continuous flag, both of which are set here.
        AkStatus status = ParseInputParamaters(settings, dictionary, *record);
        if (!status.IsError())
            status = ParseModelSettingParamaters(settings, *record);
        fStatus = status;
        // Ownership leaves the smart pointer only on success. The status is stored first in either
        // case.
        return status.IsError() ? nullptr : record.release();
    } catch (const std::bad_alloc&) {
        fStatus = ALMStatus::Error(ALMStatus::kOutOfMemory);
        return nullptr;
    }
}

// Collects each used field once, in the order target, predictors, record identifier, frequency
// weight, regression weight. With target y, predictors a, b, a and identifier b the result is y,
// a, b. Constant predictors are listed too, since nothing is filtered here. On an error the list
// may be partly filled, so the status must be checked before it is used.
AkStatus ALMSettingsParser::GetUsedVars(const AkSettings& settings, const AkVarList& dictionary,
                                        std::vector<std::string>& names) const {
    names.clear();
    try {
        std::string unknown;
        if (FindUnknownKey(settings, unknown))
            return ALMStatus::Error(ALMStatus::kUnknownSetting);
        std::string target;
        std::vector<std::string> predictors;
        // The same search that creation uses, so both agree on target and predictors before
        // constant ones are removed.
        const AkStatus status = SearchTargetAndInputVars(settings, dictionary, target, predictors);
        if (status.IsError())
            return status;
        // The search can succeed without a target when the settings do not name one; creation
        // refuses that case later, but here it only means one name fewer.
        if (!target.empty())
            FindAndAddToVector(names, target);
        for (const std::string& predictor : predictors)
            FindAndAddToVector(names, predictor);
        std::string name;
        if (GetNonEmptyText(settings, Tags::PARA_RECORDID, name)) {
            if (dictionary.FindVariable(name) < 0)
                return ALMStatus::Error(ALMStatus::kUnknownField);
            FindAndAddToVector(names, name);
        }
        if (GetNonEmptyText(settings, Tags::PARA_FREQUENCYWEIGHTFIELD, name)) {
            const int index = dictionary.FindVariable(name);
            if (index < 0)
                return ALMStatus::Error(ALMStatus::kUnknownField);
            // Stricter than creation, which checks the measure level of the field: here the name
            // must be the dictionary's own weight variable.
            if (index != dictionary.GetWeightVarIndex())
                return ALMStatus::Error(ALMStatus::kFreqWeightNotDictionaryWeight);
            FindAndAddToVector(names, name);
        }
        if (GetNonEmptyText(settings, Tags::PARA_REGRESSIONWEIGHTFIELD, name)) {
            if (dictionary.FindVariable(name) < 0)
                return ALMStatus::Error(ALMStatus::kUnknownField);
            FindAndAddToVector(names, name);
        }
        return AkStatus();
    } catch (const std::bad_alloc&) {
        return ALMStatus::Error(ALMStatus::kOutOfMemory);
    }
}

// Finds the target and predictor names in one of two ways, from the roles in the dictionary or
// from explicit keys. Both outputs are emptied first, so nothing the caller left in them survives.
// Repeated predictors are kept and handled later by ParseEffectsParamater.
AkStatus ALMSettingsParser::SearchTargetAndInputVars(const AkSettings& settings, const AkVarList& dictionary,
                                                     std::string& target, std::vector<std::string>& predictors) const {
    target.clear();
    predictors.clear();
    bool useRoles = false;
    settings.GetSettingValByName(Tags::PARA_USEMETADATAROLES, useRoles);
    // With roles in use, the explicit target and input list keys are not read at all.
    if (useRoles) {
        std::vector<std::string> targets;
        dictionary.GetVarNames(predictors, targets);
        if (targets.empty())
            return ALMStatus::Error(ALMStatus::kNoTargetRole);
        // Only the first target is taken; further targets are ignored.
        target = targets.front();
        // Keeps a field that is listed in both roles from failing the later check for a target
        // among the predictors.
        RemoveFirst(predictors, target);
        // The weight and identifier fields the settings name are never predictors.
        std::string name;
        for (const std::string* key :
             {&Tags::PARA_FREQUENCYWEIGHTFIELD, &Tags::PARA_REGRESSIONWEIGHTFIELD, &Tags::PARA_RECORDID}) {
            if (GetNonEmptyText(settings, *key, name))
                RemoveFirst(predictors, name);
        }
        return AkStatus();
    }
    std::string name;
    // An absent key leaves target empty under an OK status, whereas a name the dictionary does not
    // hold is an error.
    if (settings.GetSettingValByName(Tags::PARA_TARGETFIELD, name)) {
        if (dictionary.FindVariable(name) < 0)
            return ALMStatus::Error(ALMStatus::kUnknownField);
        target = name;
    }
    settings.GetSettingValByName(Tags::PARA_INPUTFIELDLIST, predictors);
    // One unknown name fails the whole list, so no predictor is dropped silently.
    for (const std::string& predictor : predictors) {
        if (dictionary.FindVariable(predictor) < 0)
            return ALMStatus::Error(ALMStatus::kUnknownField);
    }
    return AkStatus();
}

// Fills the field roles of the record: target, intercept, predictors with their effects, record
// identifier, then the two weights. Later checks compare against roles settled earlier, so the
// order matters. On an error the record may be partly filled; CreateALMSettings then discards it.
AkStatus ALMSettingsParser::ParseInputParamaters(const AkSettings& settings, const AkVarList& dictionary,
                                                 ALMSettings& record) {
    std::string target;
    std::vector<std::string> predictors;
    AkStatus status = SearchTargetAndInputVars(settings, dictionary, target, predictors);
    if (status.IsError())
        return status;

    // The target: a continuous field that varies.
    const int targetIndex = target.empty() ? -1 : dictionary.FindVariable(target);
    // A missing target is looked up as index -1 and shares the unknown-field error below, which
    // relies on GetVarAt giving null for that index.
    const IAkVariable* targetVar = dictionary.GetVarAt(targetIndex);
    if (targetVar == nullptr)
        return ALMStatus::Error(ALMStatus::kUnknownField);
    const IAkVariable::MeasureLevel targetLevel = targetVar->GetMeasureLevel();
    if (targetLevel == IAkVariable::ContinuousLevel) {
        // Tested before the role is recorded: a target with minimum 5 and maximum 5 has no
        // variation to model.
        if (HasConstantRange(*targetVar))
            return ALMStatus::Error(ALMStatus::kConstantTarget);
        if (!record.SetDependent(targetIndex))
            return ALMStatus::Error(ALMStatus::kRoleRefused);
    } else if (targetLevel == IAkVariable::FrequencyWeightLevel) {
        return ALMStatus::Error(ALMStatus::kWeightIsTarget);
    } else if (IsCategoricalLevel(targetLevel)) {
        return ALMStatus::Error(ALMStatus::kCategoricalTarget);
    } else {
        // A field of unknown measure level cannot be the dependent: without this the record
        // would come back without a dependent under an OK status.
        return ALMStatus::Error(ALMStatus::kNoDependent);
    }

    // Read before the predictors, because a model without predictors is accepted only when the
    // intercept is in use. When the key is absent the record keeps its own setting.
    bool intercept = true;
    if (settings.GetSettingValByName(Tags::PARA_INTERCEPT, intercept))
        record.SetInterceptUse(intercept);

    // Can only fail for an explicit input list, or for a role list that repeats the target, since
    // the role search has already removed one occurrence.
    if (FindVar(predictors, target) >= 0)
        return ALMStatus::Error(ALMStatus::kTargetAmongPredictors);

    if (!predictors.empty()) {
        // Filters the list in place, so the effects, the all-continuous flag and the identifier
        // and weight checks below see only the predictors that vary.
        ExcludeConstantPredictors(predictors, dictionary);
        if (predictors.empty())
            return ALMStatus::Error(ALMStatus::kAllPredictorsConstant);
        status = ParseEffectsParamater(predictors, dictionary, record);
        if (status.IsError())
            return status;
        // Skipped when there are no predictors, so the flag then keeps the value the record was
        // created with.
        status = CheckIfAllContinuousPredictors(predictors, dictionary, record);
        if (status.IsError())
            return status;
    } else if (!record.GetInterceptUse()) {
        return ALMStatus::Error(ALMStatus::kNoPredictorsNoIntercept);
    }

    std::string name;
    if (GetNonEmptyText(settings, Tags::PARA_RECORDID, name)) {
        const int index = dictionary.FindVariable(name);
        if (index < 0)
            return ALMStatus::Error(ALMStatus::kUnknownField);
        // Fields are given one role each: the identifier may be neither a predictor nor the
        // target.
        if (FindVar(predictors, name) >= 0)
            return ALMStatus::Error(ALMStatus::kRecordIdAmongPredictors);
        if (index == targetIndex)
            return ALMStatus::Error(ALMStatus::kRecordIdIsTarget);
        // Stored before the weights are read, because CheckWeightField compares them with it.
        record.SetRecordIDVar(index);
    }

    if (GetNonEmptyText(settings, Tags::PARA_FREQUENCYWEIGHTFIELD, name)) {
        const int index = dictionary.FindVariable(name);
        // The frequency weight needs the weight measure level and the regression weight below a
        // continuous one, so one field cannot pass both checks.
        status = CheckWeightField(dictionary, name, index, IAkVariable::FrequencyWeightLevel,
                                  ALMStatus::kFreqWeightNotWeightField, predictors, targetIndex,
                                  record.GetRecordIDVar());
        if (status.IsError())
            return status;
        // The record has the last word on roles and may still refuse a field that passed the
        // checks above.
        if (!record.SetFrequencyWeightVar(index))
            return ALMStatus::Error(ALMStatus::kRoleRefused);
    }

    if (GetNonEmptyText(settings, Tags::PARA_REGRESSIONWEIGHTFIELD, name)) {
        const int index = dictionary.FindVariable(name);
        status = CheckWeightField(dictionary, name, index, IAkVariable::ContinuousLevel,
                                  ALMStatus::kRegrWeightNotContinuous, predictors, targetIndex,
                                  record.GetRecordIDVar());
        if (status.IsError())
            return status;
        if (!record.SetRegrWeightVar(index))
            return ALMStatus::Error(ALMStatus::kRoleRefused);
    }
    return AkStatus();
}

// Compacts the list in place and keeps the order of what remains. With a, b, c and b constant, c
// moves to position 1 and the list is cut to two names. Removed names are gathered once each for a
// single warning.
void ALMSettingsParser::ExcludeConstantPredictors(std::vector<std::string>& predictors, const AkVarList& dictionary) {
    std::vector<std::string> removed;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < predictors.size(); ++i) {
        const IAkVariable* variable = dictionary.GetVarAt(dictionary.FindVariable(predictors[i]));
        bool constant = false;
        // A name without a variable is not treated as constant; it stays in the list and is left
        // for ParseEffectsParamater to report.
        if (variable != nullptr) {
            // Categorical fields are judged by their category count, where one category or none
            // means constant, and others by their recorded range.
            constant = IsCategoricalLevel(variable->GetMeasureLevel())
                           ? variable->GetNumberOfCategories() < kMinCategories
                           : HasConstantRange(*variable);
        }
        if (constant) {
            FindAndAddToVector(removed, predictors[i]);
        } else {
            // Until the first removal both positions are equal, and the check spares copying a
            // string onto itself.
            if (kept != i)
                predictors[kept] = predictors[i];
            ++kept;
        }
    }
    predictors.resize(kept);
    if (!removed.empty())
        fWarningHelpers.AddMessage(ALMStatus::Warning(ALMStatus::kConstantPredictorsRemoved), removed);
}

// Registers each distinct predictor as a factor or covariate, then builds a model of main effects
// only. The roles are complete before the first effect is built, because every effect is set up
// with the full counts and slot list.
AkStatus ALMSettingsParser::ParseEffectsParamater(const std::vector<std::string>& predictors,
                                                  const AkVarList& dictionary, ALMSettings& record) {
    std::vector<std::string> seen;
    std::vector<std::string> duplicates;
    for (const std::string& predictor : predictors) {
        const int index = dictionary.FindVariable(predictor);
        if (index < 0)
            return ALMStatus::Error(ALMStatus::kUnknownField);
        // A repeat is skipped before it reaches the record, so a, b, a gives two effects and one
        // warning that names a.
        if (FindVar(seen, predictor) >= 0) {
            FindAndAddToVector(duplicates, predictor);
            continue;
        }
        seen.push_back(predictor);
        // Categorical fields become factors and carry their number of categories; fields of other
        // levels become covariates. A negative result means the record refused the field.
        const int added = HasFactorMeasureLevel(dictionary, index)
                              ? record.AddFactor(index, dictionary.GetVarAt(index)->GetNumberOfCategories())
                              : record.AddCovariate(index);
        if (added < 0)
            return ALMStatus::Error(ALMStatus::kRoleRefused);
    }

    // One main effect per factor, then one per covariate, over the slots of all of them.
    const std::vector<int>& factors = record.GetFactors();
    const std::vector<int>& covariates = record.GetCovariates();
    // Factors come first and covariates after them, in line with the two counts given to Setup.
    // Factor 5 with covariates 2 and 7 gives the slots 5, 2, 7 and the counts 1 and 2. The vector
    // is declared before the effect and so outlives it.
    std::vector<int> slots(factors);
    slots.insert(slots.end(), covariates.begin(), covariates.end());
    ReVero_820::AkModelEffect effect;
    effect.Setup(static_cast<int>(factors.size()), static_cast<int>(covariates.size()), &slots);
    for (int factor : factors) {
        // One effect object serves all predictors; without the reset a term of the previous pass
        // could stay in it and turn a main effect into a combined one.
        effect.Reset();
        effect.AddNewFactor(factor, false);
        if (!record.AddModelEffect(effect))
            return ALMStatus::Error(ALMStatus::kRoleRefused);
    }
    for (int covariate : covariates) {
        effect.Reset();
        effect.AddCovariate(covariate);
        if (!record.AddModelEffect(effect))
            return ALMStatus::Error(ALMStatus::kRoleRefused);
    }

    if (!duplicates.empty())
        fWarningHelpers.AddMessage(ALMStatus::Warning(ALMStatus::kDuplicatePredictors), duplicates);
    return AkStatus();
}

AkStatus ALMSettingsParser::CheckIfAllContinuousPredictors(const std::vector<std::string>& predictors,
                                                           const AkVarList& dictionary, ALMSettings& record) const {
    bool allContinuous = true;
    for (const std::string& predictor : predictors) {
        const IAkVariable* variable = dictionary.GetVarAt(dictionary.FindVariable(predictor));
        if (variable == nullptr)
            return ALMStatus::Error(ALMStatus::kUnknownField);
        // Any level other than continuous counts, including an unknown one, and a single such
        // field settles the answer.
        if (variable->GetMeasureLevel() != IAkVariable::ContinuousLevel) {
            allContinuous = false;
            break;
        }
    }
    record.SetIsAllContinuous(allContinuous);
    return AkStatus();
}

// Reads the options that do not name fields and checks each before storing it. An absent key
// leaves the record's value alone, except for the Cook's distance flag and the two limits, which
// are written in any case. The first invalid value ends the parse, so settings read before it are
// already in the record.
AkStatus ALMSettingsParser::ParseModelSettingParamaters(const AkSettings& settings, ALMSettings& record) {
    AkStatus status;
    std::string text;
    if (settings.GetSettingValByName(Tags::PARA_VARSELECTIONMETHOD, text)) {
        // Validity is tested apart from the conversion, because ToSelectionMethod answers kNone
        // for any text it does not know and a typing error would switch selection off.
        if (IsValidSelectionMethod(text)) {
            record.SetSelectionMethod(ToSelectionMethod(text));
        } else {
            status = ALMStatus::Error(ALMStatus::kInvalidSelectionMethod);
            // Parameters are added in the order value, then key; the criterion error below keeps
            // the same order.
            fWarnings.AddParameter(status, text);
            fWarnings.AddParameter(status, Tags::PARA_VARSELECTIONMETHOD);
        }
    }

    // The Cook's distance flag is set whatever came before.
    bool cooksDistance = false;
    settings.GetSettingValByName(Tags::PARA_CALCOOKDISTANCE, cooksDistance);
    record.SetAutoOutlierRemoveFlag(cooksDistance);
    if (status.IsError())
        return status;

    // Each method has its own criterion key; method none reads neither.
    const ALMConst_820::SelectionMethod method = record.GetSelectionMethod();
    const std::string* criterionKey = nullptr;
    if (method == ALMConst_820::kForwardStepwise)
        criterionKey = &Tags::PARA_CRITERIAFORFORWORDSTEWISE;
    else if (method == ALMConst_820::kAutoModelSelection)
        criterionKey = &Tags::PARA_CRITERIAFORFORBESTSUBSTS;
    // An empty criterion is treated like an absent one and leaves the record's criterion in place,
    // while any other unknown text is an error.
    if (criterionKey != nullptr && GetNonEmptyText(settings, *criterionKey, text)) {
        if (!IsValidSelectCriterion(text)) {
            status = ALMStatus::Error(ALMStatus::kInvalidCriterion);
            fWarnings.AddParameter(status, text);
            fWarnings.AddParameter(status, *criterionKey);
            return status;
        }
        record.SetSelectCriterion(ToSelectCriterion(text));
    }

    // Without factors the factor tables hold nothing the selection needs, unless the ASE
    // criterion refits on the test records.
    if (record.IsAllContinuous()) {
        // Needs both the method and the final criterion, so it must follow their parsing. Two
        // examples with continuous predictors only: forward stepwise with AICC skips the tables,
        // with ASE it keeps them.
        const bool selecting = method == ALMConst_820::kForwardStepwise || method == ALMConst_820::kAutoModelSelection;
        if (method == ALMConst_820::kNone || (selecting && record.GetSelectCriterion() != ALMConst_820::kASE))
            record.SetIgnoreFillFactorTable(true);
    }

    double probIn = 0.0;
    if (settings.GetSettingValByName(Tags::PARA_PIN, probIn)) {
        // Both ends are excluded, and the negated form also refuses a not-a-number, for which each
        // comparison is false.
        if (!(probIn > 0.0 && probIn < 1.0))
            return ALMStatus::Error(ALMStatus::kInvalidPIn);
        record.SetProbIn(probIn);
        double probOut = 0.0;
        if (settings.GetSettingValByName(Tags::PARA_POUT, probOut)) {
            if (!(probOut > 0.0 && probOut < 1.0))
                return ALMStatus::Error(ALMStatus::kInvalidPOut);
            record.SetProbOut(probOut);
            // Entry must be strictly below removal: 0.05 with 0.10 passes, 0.05 with 0.05 is
            // refused.
            if (record.GetProbIn() >= record.GetProbOut())
                return ALMStatus::Error(ALMStatus::kPInNotBelowPOut);
        }
    }

    double tolerance = 0.0;
    if (settings.GetSettingValByName(Tags::PARA_EFFECTENTRYTOLERANCE, tolerance)) {
        // Written so that a not-a-number is refused too.
        if (!(tolerance >= kMinEntryTolerance && tolerance <= kMaxEntryTolerance))
            return ALMStatus::Error(ALMStatus::kToleranceOutOfRange);
        record.SetToleranceToEnter(tolerance);
    }

    // Counts main effects after constant and repeated predictors were dropped; the intercept-only
    // model gives 0, and so do both default limits.
    const unsigned int nEffects = static_cast<unsigned int>(record.GetNModelEffects());
    bool custom = false;
    // Starts from the record's value, which ReadLimit leaves alone when the custom switch is on
    // but no limit is given.
    unsigned int limit = record.GetMaxNIterations();
    // Four effects give a default of 12 steps; the effect limit below defaults to the 4 effects
    // themselves.
    status = ReadLimit(settings, Tags::PARA_USECUSTOMMAXSTEPS, Tags::PARA_MAXSTEPS, ALMStatus::kInvalidMaxSteps,
                       kStepsPerEffect * nEffects, custom, limit);
    // Stored before the status is examined, so the record shows the host's choice even if the
    // limit is refused.
    record.SetUseCustomMaxSteps(custom);
    if (status.IsError())
        return status;
    record.SetMaxNIterations(limit);

    // Reloaded because the variable still holds the step limit, which would otherwise become the
    // effect limit when the custom key is absent.
    limit = record.GetMaxNEffects();
    status = ReadLimit(settings, Tags::PARA_USECUSTOMMAXEFFECTS, Tags::PARA_MAXEFFECTS, ALMStatus::kInvalidMaxEffects,
                       nEffects, custom, limit);
    record.SetUseCustomMaxEffects(custom);
    if (status.IsError())
        return status;
    record.SetMaxNEffects(limit);

    int count = 0;
    if (settings.GetSettingValByName(Tags::PARA_MAXEFFECTSFORALLPOSSIBLESUBSET, count)) {
        // The upper bound keeps the number of subsets countable: 62 effects give 2^62 - 1 steps,
        // which fits in 64 bits.
        if (count < 1 || count > kMaxEffectsForSubsets)
            return ALMStatus::Error(ALMStatus::kInvalidMaxEffectsForSubsets);
        record.SetMaxEffectsForSubset(count);
    }

    if (settings.GetSettingValByName(Tags::PARA_NUMOFTOPN, count)) {
        // Refused here with an error, so the setter's silent fallback to 10 is not reached from
        // this parser.
        if (count < kMinTopN || count > kMaxTopN)
            return ALMStatus::Error(ALMStatus::kInvalidTopN);
        record.SetTopNModelForBestSubsets(count);
    }

    double confidence = 0.0;
    if (settings.GetSettingValByName(Tags::PARA_CIN, confidence)) {
        // Excludes 0 and 100 as well as a not-a-number. The division below turns 95 into 0.95, the
        // form the record keeps.
        if (!(confidence > 0.0 && confidence < kPercent))
            return ALMStatus::Error(ALMStatus::kInvalidConfidenceLevel);
        record.SetConfidenceLevel(confidence / kPercent);
    }

    bool autoPreparation = false;
    if (settings.GetSettingValByName(Tags::PARA_AUTODATAPREPARATION, autoPreparation))
        record.SetAutoDataPreparation(autoPreparation);

    // Checked only: the thread count comes from the host's thread-pool settings.
    if (settings.GetSettingValByName(Tags::PARA_NUMOFTHREADS, count)) {
        // An invalid count still fails the parse although a valid one is not stored.
        if (count < kMinThreads || count > kMaxThreads)
            return ALMStatus::Error(ALMStatus::kInvalidThreadCount);
    }

    // The seed has no range check, so negative values and zero are accepted; the conversion from
    // int to double is exact.
    if (settings.GetSettingValByName(Tags::PARA_RANDOMSEED, count))
        record.SetRandomSeed(static_cast<double>(count));
    return AkStatus();
}

// Compares names exactly, including case, and gives the first position or -1. The search is
// linear, so using it for every predictor costs time that grows with the square of the list.
int ALMSettingsParser::FindVar(const std::vector<std::string>& names, const std::string& name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return static_cast<int>(i);
    }
    return -1;
}

// Gives the position of the name whether it was found or appended, and so keeps the list free of
// repeats while preserving first-seen order.
int ALMSettingsParser::FindAndAddToVector(std::vector<std::string>& names, const std::string& name) {
    const int at = FindVar(names, name);
    if (at >= 0)
        return at;
    names.push_back(name);
    return static_cast<int>(names.size()) - 1;
}

bool ALMSettingsParser::HasFactorMeasureLevel(const AkVarList& dictionary, int index) {
    // An index without a variable answers false, which callers cannot tell from a covariate;
    // ParseEffectsParamater therefore checks the index first.
    const IAkVariable* variable = dictionary.GetVarAt(index);
    return variable != nullptr && IsCategoricalLevel(variable->GetMeasureLevel());
}

bool ALMSettingsParser::IsValidSelectionMethod(const std::string& text) {
    // Must list the same texts as ToSelectionMethod: a method added only there would be refused as
    // invalid, one added only here would be read as kNone.
    return text == Tags::ENUM_SELECTIONMETHOD_NONE || text == Tags::ENUM_SELECTIONMETHOD_FORWARDSTEPWISE ||
           text == Tags::ENUM_SELECTIONMETHOD_AUTOMODELSELECTION;
}

ALMConst_820::SelectionMethod ALMSettingsParser::ToSelectionMethod(const std::string& text) {
    if (text == Tags::ENUM_SELECTIONMETHOD_FORWARDSTEPWISE)
        return ALMConst_820::kForwardStepwise;
    if (text == Tags::ENUM_SELECTIONMETHOD_AUTOMODELSELECTION)
        return ALMConst_820::kAutoModelSelection;
    // Covers the text for no selection and any unknown text alike, so callers check validity
    // first.
    return ALMConst_820::kNone;
}

bool ALMSettingsParser::IsValidSelectCriterion(const std::string& text) {
    // The match is exact, so a criterion that differs only in case is refused.
    return text == Tags::ENUM_CRITERIA_ADJUSTEDRSQUARE || text == Tags::ENUM_CRITERIA_AICC ||
           text == Tags::ENUM_CRITERIA_ASE || text == Tags::ENUM_CRITERIA_FSTATISTICS;
}

ALMConst_820::SelectCriterion ALMSettingsParser::ToSelectCriterion(const std::string& text) {
    if (text == Tags::ENUM_CRITERIA_ADJUSTEDRSQUARE)
        return ALMConst_820::kARS;
    if (text == Tags::ENUM_CRITERIA_AICC)
        return ALMConst_820::kAICC;
    if (text == Tags::ENUM_CRITERIA_ASE)
        return ALMConst_820::kASE;
    // The F statistics text has no test of its own and is what remains after the other three;
    // unchecked text would end here too.
    return ALMConst_820::kFStats;
}

} // namespace AkALM_820
