// Fixed, random and residual effect readers of the settings generator: terms from fields and
// nesting levels, random blocks with subjects, groups and covariance, the repeated block and the
// residual subjects.
#include "glmmfit/settings/GLMMSettingsGenerator.h"

#include "glmmfit/settings/GLMMSettingTags.h"
#include "glmmfit/settings/GLMMStatus.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace AkGLMM_800 {

using AkCommon_820::AkStatus;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;
using ReVero_820::AkModelEffect;
namespace Tags = GLMMSettingTags_800;

namespace {

using Generator = GLMMSettingsGenerator;

// A missing variable reads as the unknown level, for which IsCategorical and IsContinuous both
// answer false. Code that needs a definite kind must therefore test for that kind and not for the
// absence of the other.
int LevelOf(const AkVarList& vars, int index) {
    const IAkVariable* variable = vars.GetVarAt(index);
    return variable != nullptr ? variable->GetMeasureLevel() : IAkVariable::UnknownMeasureLevel;
}

bool IsCategorical(const AkVarList& vars, int index) {
    const int level = LevelOf(vars, index);
    return level == IAkVariable::NumericCategoricalLevel || level == IAkVariable::StringCategoricalLevel;
}

bool IsContinuous(const AkVarList& vars, int index) { return LevelOf(vars, index) == IAkVariable::ContinuousLevel; }

// The fields and nesting levels of a term or subject node; false unless there is at least one
// field and one level per field.
bool ReadFieldsAndLevels(const AkSettings& node, std::vector<std::string>& fields, std::vector<int>& levels) {
    // The callers reuse the same two vectors for node after node. Clearing them first keeps the
    // previous node's values from being taken for this one when a key is absent.
    fields.clear();
    levels.clear();
    node.GetSettingValByName(Tags::ATTR_FIELDS, fields);
    node.GetSettingValByName(Tags::ATTR_NESTINGLEVELS, levels);
    // Levels belong to fields by position, so two fields with a single level make the node
    // unusable.
    return !fields.empty() && fields.size() == levels.size();
}

bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool SameBlock(const GLMMRandomSpec& a, const GLMMRandomSpec& b) {
    // The lists compare element by element in their stored order, so the same two terms written
    // the other way round make a different block.
    return a.GetEffects() == b.GetEffects() && a.GetSubjectVars() == b.GetSubjectVars() &&
           a.GetGroupVars() == b.GetGroupVars() && a.GetCovarianceType() == b.GetCovarianceType();
}

// The answer for a block the record refused: a group field that is continuous, by the list or
// by the record's view of its role (the target of a continuous model), is named as such; any
// other refusal is an inconsistency of the settings.
AkStatus RefusedBlock(const GLMMRandomSpec& block, const AkVarList& vars, GLMMSettings& glmm) {
    // The list's measure level is asked first, then the role held by the settings. That second
    // question may enlarge the role table, which is why glmm is not a const reference.
    for (int group : block.GetGroupVars())
        if (IsContinuous(vars, group) || glmm.IsContinuous(group))
            return GLMMStatus::Error(GLMMStatus::kContinuousGroup);
    return GLMMStatus::Error(GLMMStatus::kInternalError);
}

// The keys of a term or subject node, and of a random block node: any other key is a misspelt
// one, whose term would be dropped unsaid.
const std::initializer_list<const std::string*> kTermKeys = {&Tags::ATTR_FIELDS, &Tags::ATTR_NESTINGLEVELS};
// Both lists hold addresses of the tag strings and not copies. An address is good before the
// string behind it is constructed, so these lists do not depend on the order in which files
// initialise their constants.
const std::initializer_list<const std::string*> kBlockKeys = {
    &Tags::ATTR_INTERCEPT,   &Tags::ATTR_EFFECTLIST,      &Tags::ATTR_SUBJECTSPEC,
    &Tags::ATTR_GROUPSPEC,   &Tags::ATTR_COVARIANCETYPE,  &Tags::ATTR_COVARIANCETBAND};

// Fields and levels of the terms accepted so far in one list, for the duplicate test.
using TermList = std::vector<std::pair<std::vector<std::string>, std::vector<int>>>;

// Adds the warning to list 0 with its parameter, both only the first time it is met: the host
// words one message however many terms or blocks were dropped.
void AddWarningOnce(AkCommon_820::AkWarnings& warnings, const AkStatus& warning, const std::string* parameter) {
    const std::vector<AkStatus>& list = warnings.GetWarnings(true);
    if (std::find(list.begin(), list.end(), warning) != list.end()) return;
    warnings.AddWarning(warning, 0);
    if (parameter != nullptr) warnings.AddParameter(warning, *parameter);
}

// Checks one term node of a fixed list or of a random block's effect list and builds it in
// the effect. Nodes without fields or with a level count that differs are skipped silently, a
// repeat of an accepted node with its warning; `added` tells whether the effect holds a new term.
AkStatus ParseEffectNode(Generator& generator, const AkSettings& node, const AkVarList& vars, const GLMMSettings& glmm,
                         AkModelEffect& effect, Generator::ParseObject place, TermList& accepted,
                         std::vector<std::string>& fields, std::vector<int>& levels, bool& added) {
    // Reset at the start so that each early return, whether a skip, a duplicate or an error, tells
    // the caller not to take the effect, which may still hold the previous term.
    added = false;
    // The keys are tested before the fields are read. Otherwise a misspelt field key would look
    // like a node without fields and the term would be skipped in silence.
    const AkStatus keys = generator.CheckNodeKeys(
        node, place == Generator::PARSE_FIXED ? Tags::PARA_FIXEDEFFECTLIST : Tags::ATTR_EFFECTLIST, kTermKeys);
    if (keys.IsError()) return keys;
    if (!ReadFieldsAndLevels(node, fields, levels)) return AkStatus();
    if (generator.HasDuplicatedCatValue(fields, vars)) return GLMMStatus::Error(GLMMStatus::kFieldTwiceInTerm);

    for (const auto& earlier : accepted) {
        // Fields and levels must both agree in the written order. Terms {a, b} and {b, a} with
        // levels {0, 0} therefore count as two different terms here.
        if (earlier.first != fields || earlier.second != levels) continue;
        const bool fixed = place == Generator::PARSE_FIXED;
        AddWarningOnce(generator.GetWarningMessages(),
                       GLMMStatus::Warning(fixed ? GLMMStatus::kDuplicatedEffectInFixed
                                                 : GLMMStatus::kDuplicatedEffectInRandoms),
                       fixed ? &Tags::MES_FIXED : &Tags::MES_RANDOM);
        return AkStatus();
    }
    // Recorded before AddFieldsToModelEffect reorders both vectors, so later nodes are compared in
    // the form the settings wrote them. The callers also use this list to tell whether there was
    // any usable term.
    accepted.emplace_back(fields, levels);

    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Level 0 is the crossed part of a term, where a continuous field is allowed. Fields {a,
        // x} with levels {0, 1} fail when x is continuous, while levels {0, 0} get past this loop.
        if (levels[i] < 1) continue;
        const int index = vars.FindVariable(fields[i]);
        if (index < 0) return generator.UnknownField(fields[i]);
        if (IsContinuous(vars, index)) return GLMMStatus::Error(GLMMStatus::kContinuousNested);
    }
    for (const std::string& field : fields) {
        const AkStatus status = generator.CheckVarHasUsed(vars, glmm, field, place);
        if (status.IsError()) return status;
    }
    // On return fields and levels may be in a different order, sorted by nesting level, so they no
    // longer mirror the node.
    const AkStatus status = generator.AddFieldsToModelEffect(fields, levels, vars, effect, glmm, place);
    added = !status.IsError();
    return status;
}

} // namespace

// Compares levels alone. Together with the stable sort, this leaves fields of equal level in the
// order in which they were written.
bool GLMMSettingsGenerator::Less_pair(const std::pair<std::string, int>& a, const std::pair<std::string, int>& b) {
    return a.second < b.second;
}

// Sorts both vectors together by level, so a field keeps its own level. Fields {b, a, c} with
// levels {1, 0, 1} become {a, b, c} with {0, 1, 1}. The two must have equal length, which
// AddFieldsToModelEffect checks before the call.
void GLMMSettingsGenerator::SortEffVarsByNestingLevel(std::vector<std::string>& fields, std::vector<int>& levels) {
    bool ordered = true;
    // Levels already in ascending order, the state of any term without nesting, return here
    // without building the pairs.
    for (std::size_t i = 1; i < levels.size() && ordered; ++i) ordered = levels[i] >= levels[i - 1];
    if (ordered) return;
    std::vector<std::pair<std::string, int>> pairs;
    pairs.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) pairs.emplace_back(fields[i], levels[i]);
    std::stable_sort(pairs.begin(), pairs.end(), Less_pair);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        fields[i] = std::move(pairs[i].first);
        levels[i] = pairs[i].second;
    }
}

bool GLMMSettingsGenerator::HasDuplicatedCatValue(const std::vector<std::string>& fields, const AkVarList& vars) const {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // A continuous field may stand in a term more than once, as in a square: {x, x} passes
        // this test, whereas {g, g} with a numeric categorical g is a duplicate.
        if (LevelOf(vars, vars.FindVariable(fields[i])) != IAkVariable::NumericCategoricalLevel) continue;
        for (std::size_t j = i + 1; j < fields.size(); ++j)
            if (fields[j] == fields[i]) return true;
    }
    return false;
}

// Maps a keyword to its type by exact comparison. An empty or unlisted text yields COVAR_VC and no
// error, so a caller cannot learn from the result that the keyword was unknown.
GLMMConst_800::CovarType GLMMSettingsGenerator::ToCovarType(const std::string& text) const {
    // The entries refer to the tag strings without copying them. Being a local static, the table
    // is built at the first call and then reused.
    static const struct {
        const std::string& keyword;
        GLMMConst_800::CovarType type;
    } kKeywords[] = {
        {Tags::ENUM_COVARIANCETYPE_AR1, GLMMConst_800::COVAR_AR1},
        {Tags::ENUM_COVARIANCETYPE_ARMA11, GLMMConst_800::COVAR_ARMA11},
        {Tags::ENUM_COVARIANCETYPE_CS, GLMMConst_800::COVAR_CS},
        {Tags::ENUM_COVARIANCETYPE_DIAG, GLMMConst_800::COVAR_DIAG},
        {Tags::ENUM_COVARIANCETYPE_ID, GLMMConst_800::COVAR_ID},
        {Tags::ENUM_COVARIANCETYPE_TP, GLMMConst_800::COVAR_TP},
        {Tags::ENUM_COVARIANCETYPE_TPT, GLMMConst_800::COVAR_TPT},
        {Tags::ENUM_COVARIANCETYPE_UN, GLMMConst_800::COVAR_UN},
        {Tags::ENUM_COVARIANCETYPE_VC, GLMMConst_800::COVAR_VC},
        {Tags::ENUM_COVARIANCETYPE_AD1, GLMMConst_800::COVAR_AD1},
        {Tags::ENUM_COVARIANCETYPE_ARH1, GLMMConst_800::COVAR_ARH1},
        {Tags::ENUM_COVARIANCETYPE_CSH, GLMMConst_800::COVAR_CSH},
        {Tags::ENUM_COVARIANCETYPE_CSR, GLMMConst_800::COVAR_CSR},
        {Tags::ENUM_COVARIANCETYPE_FA1, GLMMConst_800::COVAR_FA1},
        {Tags::ENUM_COVARIANCETYPE_HF, GLMMConst_800::COVAR_HF},
        {Tags::ENUM_COVARIANCETYPE_TPH, GLMMConst_800::COVAR_TPH},
        {Tags::ENUM_COVARIANCETYPE_UNR, GLMMConst_800::COVAR_UNR},
        {Tags::ENUM_COVARIANCETYPE_FAH1, GLMMConst_800::COVAR_FAH1},
    };
    for (const auto& entry : kKeywords)
        if (text == entry.keyword) return entry.type;
    return GLMMConst_800::COVAR_VC;
}

AkStatus GLMMSettingsGenerator::ParseCovarianceType(const AkSettings& blockNode, GLMMRandomSpec& block) const {
    std::string text;
    // Without the key the block keeps the type it came with, which is COVAR_ID for a newly
    // constructed one.
    if (!blockNode.GetSettingValByName(Tags::ATTR_COVARIANCETYPE, text)) return AkStatus();
    block.SetCovarianceType(ToCovarType(text));
    if (block.GetCovarianceType() == GLMMConst_800::COVAR_TPT) {
        int bands = 0;
        // The band count is required here once the type is COVAR_TPT; the block's default count
        // does not stand in for a missing one.
        if (!blockNode.GetSettingValByName(Tags::ATTR_COVARIANCETBAND, bands))
            return GLMMStatus::Error(GLMMStatus::kInternalError);
        block.SetT4TP(bands);
    }
    return AkStatus();
}

// Builds one term in effect from parallel fields and levels. Fields {b, a} with levels {1, 0} are
// first sorted to a, b; then a is added at the starting level and b with the mark of a deeper one.
// On an error the effect may be half built, so callers drop it and return the status.
AkStatus GLMMSettingsGenerator::AddFieldsToModelEffect(std::vector<std::string>& fields, std::vector<int>& levels,
                                                       const AkVarList& vars, AkModelEffect& effect,
                                                       const GLMMSettings& /*glmm*/, ParseObject /*parseObject*/) {
    if (fields.empty() || fields.size() != levels.size()) return GLMMStatus::Error(GLMMStatus::kInternalError);
    std::vector<int> indices;
    indices.reserve(fields.size());
    for (const std::string& field : fields) {
        const int index = vars.FindVariable(field);
        if (index < 0) return UnknownField(field);
        indices.push_back(index);
    }
    // These indices are gathered before the sort and so keep the field order of the settings,
    // while the factors and covariates below are added in nesting order.
    effect.SetVarsIndicesForTheEffectInSetting(indices);

    SortEffVarsByNestingLevel(fields, levels);
    // One working effect serves term after term, so the previous term has to be cleared out before
    // the new one is added.
    effect.Reset();
    // After the sort the front holds the lowest level. Starting there means a term that lies
    // wholly at level 1 does not mark its first factor as deeper; such a term is set apart by the
    // parentheses below.
    int currentLevel = levels.front();
    bool firstFactor = true;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int index = vars.FindVariable(fields[i]);
        if (IsCategorical(vars, index)) {
            // A term whose crossed part is empty writes its first nesting factors in parentheses.
            if (firstFactor && levels[i] > 0) effect.SetFactorsInParens(true);
            firstFactor = false;
            // A change of level is passed on once, with the first factor of the new level. Four
            // factors at levels {0, 0, 1, 2} are added with false, false, true, true.
            const bool deeper = levels[i] != currentLevel;
            if (deeper) currentLevel = levels[i];
            if (!effect.AddNewFactor(index, deeper)) return GLMMStatus::Error(GLMMStatus::kInternalError);
        } else if (effect.AddCovariate(index) == -1) {
            return GLMMStatus::Error(GLMMStatus::kInternalError);
        }
    }
    return AkStatus();
}

// Reads the fixed terms into glmm and then the two switches that go with them. The effect passed
// in is a work area: it is rebuilt for each new term and holds the last one afterwards.
AkStatus GLMMSettingsGenerator::ParseFixedEffectParamaters(const AkSettings& settings, const AkVarList& vars,
                                                           GLMMSettings& glmm, AkModelEffect& effect) {
    std::vector<AkSettings> nodes;
    TermList accepted;
    std::vector<std::string> fields;
    std::vector<int> levels;
    settings.GetSettingValByName(Tags::PARA_FIXEDEFFECTLIST, nodes);
    for (const AkSettings& node : nodes) {
        bool added = false;
        const AkStatus status =
            ParseEffectNode(*this, node, vars, glmm, effect, PARSE_FIXED, accepted, fields, levels, added);
        if (status.IsError()) return status;
        // A skipped or duplicate node comes back as a success with added false. Adding without
        // this test would store the preceding term a second time.
        if (added && !glmm.AddModelEffect(effect)) return GLMMStatus::Error(GLMMStatus::kInternalError);
    }

    bool flag = false;
    if (glmm.GetDistType() == AkConst::DIST_ORDINAL_MULTINOMIAL)
        glmm.SetInterceptUse(true); // the thresholds of the ordinal model are its intercepts
    else if (settings.GetSettingValByName(Tags::PARA_INTERCEPT, flag))
        glmm.SetInterceptUse(flag);
    // The transformation switch is read just when at least one term was accepted. If its key is
    // absent, the value glmm already has stays.
    if (!accepted.empty() && settings.GetSettingValByName(Tags::PARA_FIXEDEFFSTRANS, flag))
        glmm.SetTransformEffects(flag);
    return AkStatus();
}

// Builds one block per node in the order intercept, terms, subjects, groups, covariance, and then
// hands it to glmm unless an equal block came before. Blocks stored before an error stay in glmm,
// so the caller must not use the settings after a failure.
AkStatus GLMMSettingsGenerator::ParseRandomEffectParamaters(const AkSettings& settings, const AkVarList& vars,
                                                            GLMMSettings& glmm, AkModelEffect& effect) {
    std::vector<AkSettings> blockNodes;
    settings.GetSettingValByName(Tags::PARA_RANDOMSPECS, blockNodes);
    std::vector<GLMMRandomSpec> acceptedBlocks;
    std::vector<AkSettings> effectNodes;
    TermList acceptedTerms;
    std::vector<std::string> fields;
    std::vector<int> levels;
    for (const AkSettings& node : blockNodes) {
        AkStatus keys = CheckNodeKeys(node, Tags::PARA_RANDOMSPECS, kBlockKeys);
        if (keys.IsError()) return keys;
        GLMMRandomSpec block;
        bool intercept = false;
        if (node.GetSettingValByName(Tags::ATTR_INTERCEPT, intercept) && intercept) {
            // The working effect, cleared of the last term, stands for the intercept. It is added
            // ahead of the block's other terms.
            effect.Reset();
            block.AddEffect(effect);
        }
        // The duplicate test for terms starts anew with each block: the same term may stand in two
        // blocks without a warning, but not twice in one.
        acceptedTerms.clear();
        effectNodes.clear();
        if (node.GetSettingValByName(Tags::ATTR_EFFECTLIST, effectNodes)) {
            for (const AkSettings& effectNode : effectNodes) {
                bool added = false;
                const AkStatus status = ParseEffectNode(*this, effectNode, vars, glmm, effect, PARSE_RANDOM,
                                                        acceptedTerms, fields, levels, added);
                if (status.IsError()) return status;
                if (added) block.AddEffect(effect);
            }
        }
        // Nodes that were skipped for lack of fields or for a wrong number of levels are not in
        // acceptedTerms. A block made of such nodes alone is therefore an error, just like an
        // empty one.
        if (!intercept && acceptedTerms.empty()) return GLMMStatus::Error(GLMMStatus::kNoEffectsInRandom);

        AkSettings subjectNode;
        const bool hasSubjects = node.GetSettingValByName(Tags::ATTR_SUBJECTSPEC, subjectNode);
        keys = hasSubjects ? CheckNodeKeys(subjectNode, Tags::ATTR_SUBJECTSPEC, kTermKeys) : AkStatus();
        if (keys.IsError()) return keys;
        // A subject node without fields, or with a different number of levels, adds no subjects to
        // the block. The levels serve for this count alone; their values are not used for
        // subjects.
        if (hasSubjects && ReadFieldsAndLevels(subjectNode, fields, levels)) {
            for (const std::string& field : fields) {
                const AkStatus status = CheckVarHasUsed(vars, glmm, field, Generator::PARSE_SUBJECT);
                if (status.IsError()) return status;
                const int index = vars.FindVariable(field);
                AkSettings residualSubjects;
                // A continuous subject is turned down at this point when the tree also has a
                // residual subject node. The error then depends on that node: without fields the
                // subject itself is named as continuous, with fields it is reported as missing
                // from the repeated subjects.
                if (IsContinuous(vars, index) &&
                    settings.GetSettingValByName(Tags::PARA_RESIDUALSUBJECTSPEC, residualSubjects)) {
                    std::vector<std::string> residualFields;
                    residualSubjects.GetSettingValByName(Tags::ATTR_FIELDS, residualFields);
                    return GLMMStatus::Error(residualFields.empty() ? GLMMStatus::kContinuousSubject
                                                                    : GLMMStatus::kRandomSubjectNotInRepeated);
                }
                block.AddSubjectVar(index);
            }
        }

        // The vector still holds the fields of the last term or subject node, which would
        // otherwise pass for groups when the group key is absent.
        fields.clear();
        node.GetSettingValByName(Tags::ATTR_GROUPSPEC, fields);
        if (!fields.empty()) {
            if (glmm.GetDistType() == AkConst::DIST_NOMINAL_MULTINOMIAL)
                return GLMMStatus::Error(GLMMStatus::kGroupInNominal);
            for (const std::string& field : fields) {
                const AkStatus status = CheckVarHasUsed(vars, glmm, field, Generator::PARSE_GROUP);
                if (status.IsError()) return status;
                const int index = vars.FindVariable(field);
                if (IsContinuous(vars, index)) return GLMMStatus::Error(GLMMStatus::kContinuousGroup);
                block.AddGroupVar(index);
            }
        }

        std::string covariance;
        // Without the key the block stays at COVAR_ID. A COVAR_TPT block without a band count
        // keeps the default set by its constructor.
        if (node.GetSettingValByName(Tags::ATTR_COVARIANCETYPE, covariance)) {
            block.SetCovarianceType(ToCovarType(covariance));
            int bands = 0;
            if (block.GetCovarianceType() == GLMMConst_800::COVAR_TPT &&
                node.GetSettingValByName(Tags::ATTR_COVARIANCETBAND, bands))
                block.SetT4TP(bands);
        }

        bool duplicate = false;
        // The test comes after the whole node was read, so errors in a repeated block are still
        // reported. An equal block is then left out with one warning, however many repeats there
        // are.
        for (const GLMMRandomSpec& earlier : acceptedBlocks) duplicate = duplicate || SameBlock(earlier, block);
        if (duplicate) {
            AddWarningOnce(fWarningMessages, GLMMStatus::Warning(GLMMStatus::kDuplicateRandomBlock), nullptr);
            continue;
        }
        acceptedBlocks.push_back(block);
        // AddRandomSpec checks the block against the variable roles and answers a mere false;
        // RefusedBlock looks for the reason in the block's groups.
        if (!glmm.AddRandomSpec(block)) return RefusedBlock(block, vars, glmm);
    }
    return AkStatus();
}

// Takes one of two ways. Without a usable repeated node no repeated block is stored, and the
// residual subjects are just compared with those of the random blocks. With one, a block is built
// from the measure fields, subjects, groups and covariance and passed to SetRepeated. Both ways
// need the random blocks in place beforehand.
AkStatus GLMMSettingsGenerator::ParseResidualEffectsParamaters(const AkSettings& settings, const AkVarList& vars,
                                                               GLMMSettings& glmm, AkModelEffect& effect) {
    GLMMRandomSpec block;
    block.SetCovarianceType(GLMMConst_800::COVAR_ID);

    AkSettings repeatedNode;
    std::vector<std::string> fields;
    std::vector<int> levels;
    const bool hasRepeated = settings.GetSettingValByName(Tags::PARA_REPEATEDMEASURE, repeatedNode);
    AkStatus keys = hasRepeated ? CheckNodeKeys(repeatedNode, Tags::PARA_REPEATEDMEASURE, kTermKeys) : AkStatus();
    if (keys.IsError()) return keys;
    // A node that is present but lacks fields, or has a different number of levels, is treated as
    // if there were no repeated measure.
    const bool repeated = hasRepeated && ReadFieldsAndLevels(repeatedNode, fields, levels);

    AkSettings residualSubjectNode;
    std::vector<std::string> residualSubjects;
    const bool hasResidualSubjectNode = settings.GetSettingValByName(Tags::PARA_RESIDUALSUBJECTSPEC, residualSubjectNode);
    keys = hasResidualSubjectNode ? CheckNodeKeys(residualSubjectNode, Tags::PARA_RESIDUALSUBJECTSPEC, kTermKeys)
                                  : AkStatus();
    if (keys.IsError()) return keys;
    const bool hasResidualSubjects =
        hasResidualSubjectNode && residualSubjectNode.GetSettingValByName(Tags::ATTR_FIELDS, residualSubjects) &&
        !residualSubjects.empty();
    std::vector<std::string> residualGroups;
    settings.GetSettingValByName(Tags::PARA_RESIDUALGROUPSPEC, residualGroups);
    std::string covariance;
    const bool hasCovariance = settings.GetSettingValByName(Tags::PARA_RESIDUALCOVARIANCETYPE, covariance);
    const std::vector<GLMMRandomSpec>& randomBlocks = glmm.GetRandomSpecs();

    if (!repeated) {
        if (hasResidualSubjects) {
            std::vector<int> subjects;
            for (const std::string& field : residualSubjects) {
                const AkStatus status = CheckVarHasUsed(vars, glmm, field, Generator::PARSE_RESIDUAL_SUBJECT);
                if (status.IsError()) return status;
                subjects.push_back(vars.FindVariable(field));
            }
            if (randomBlocks.empty()) {
                // With neither a repeated measure nor a random block, nothing makes use of the
                // named subjects. The flag makes DoubleCheckSettings warn about it.
                glmm.SetIfHasSubjectNotUse(true);
            } else {
                // Two tests in opposite directions follow. A random subject absent from the
                // residual subjects is an error; a residual subject that no random block uses
                // merely raises the flag. With residual subjects {1, 2} and one random block on
                // {1}, the first test passes and the second finds 2 unused.
                for (const GLMMRandomSpec& random : randomBlocks)
                    for (int subject : random.GetSubjectVars())
                        if (!Contains(subjects, subject))
                            return GLMMStatus::Error(GLMMStatus::kRandomSubjectNotInRepeated);
                bool unused = false;
                for (int subject : subjects) {
                    bool used = false;
                    for (const GLMMRandomSpec& random : randomBlocks)
                        used = used || Contains(random.GetSubjectVars(), subject);
                    unused = unused || !used;
                }
                glmm.SetIfHasSubjectNotUse(unused);
            }
        }
        if (!residualGroups.empty()) return GLMMStatus::Error(GLMMStatus::kGroupInRepeated);
        if (hasCovariance) {
            const GLMMConst_800::CovarType type = ToCovarType(covariance);
            // The type itself is not stored on this way. Anything but COVAR_DIAG or COVAR_ID
            // clears the flag, and DoubleCheckSettings then adds its warning.
            if (type != GLMMConst_800::COVAR_DIAG && type != GLMMConst_800::COVAR_ID)
                glmm.SetFlagIfBadResCovType(false);
        }
        return AkStatus();
    }

    // Continuous repeated-measure fields enter the term through their categorical copies.
    for (std::string& field : fields) {
        const int index = vars.FindVariable(field);
        // An unknown field is left as it is, for the checks after this loop to deal with.
        if (index < 0 || IsCategorical(vars, index)) continue;
        // The pairs are searched by original name. They come from ParseRequiredVars, so a missing
        // pair means that the first pass did not see this field, and no categorical copy was
        // planned for it.
        const int pair = FindRenamedVar(fvRenamedVars, field, false);
        if (pair < 0) return GLMMStatus::Error(GLMMStatus::kInternalError);
        field = fvRenamedVars[static_cast<std::size_t>(pair)].first;
    }
    for (const std::string& field : fields) {
        // Runs in a loop of its own after the renaming, so the check sees the names of the copies
        // that will really enter the term.
        const AkStatus status = CheckVarHasUsed(vars, glmm, field, Generator::PARSE_REPEATED);
        if (status.IsError()) return status;
    }
    AkStatus status = AddFieldsToModelEffect(fields, levels, vars, effect, glmm, Generator::PARSE_REPEATED);
    if (status.IsError()) return status;
    block.AddEffect(effect);

    std::vector<int> measureVars;
    std::vector<int> covariates;
    // Afterwards measureVars holds the indices of the whole repeated term, against which subjects
    // are compared below.
    AkModelEffect::GetUsedVariables(block.GetEffects(), measureVars, covariates);
    measureVars.insert(measureVars.end(), covariates.begin(), covariates.end());
    // This and the following tests cover conditions that SetRepeated refuses as well. They are
    // made here because SetRepeated answers just false, which would end as an internal error
    // instead of one that names the cause.
    for (const GLMMRandomSpec& random : randomBlocks)
        for (int subject : random.GetSubjectVars())
            if (Contains(measureVars, subject))
                return GLMMStatus::Error(GLMMStatus::kRepeatedMeasureAsSubjectInRandom);

    // A repeated measure needs subjects to be repeated within, so their absence is an error here,
    // although it is acceptable without a repeated measure.
    if (!hasResidualSubjects) return GLMMStatus::Error(GLMMStatus::kNoSubjectInRepeated);
    for (const std::string& field : residualSubjects) {
        status = CheckVarHasUsed(vars, glmm, field, Generator::PARSE_RESIDUAL_SUBJECT);
        if (status.IsError()) return status;
        const int index = vars.FindVariable(field);
        if (index >= 0) block.AddSubjectVar(index);
    }
    std::vector<int> allVars = measureVars;
    // Measures and subjects go into one list so that a single test finds a variable in both parts.
    // Measure {3} with subjects {1, 3} gives {3, 1, 3}, and the second 3 is the error.
    allVars.insert(allVars.end(), block.GetSubjectVars().begin(), block.GetSubjectVars().end());
    if (HasDuplicatedValue<int>(allVars))
        return GLMMStatus::Error(GLMMStatus::kDuplicatedVarInRepeatedSubjectAndMeasure);
    // The repeated subjects may go beyond those of the random blocks but must include them: random
    // subjects {1, 2} with repeated subjects {1} fail at 2.
    for (const GLMMRandomSpec& random : randomBlocks)
        for (int subject : random.GetSubjectVars())
            if (!Contains(block.GetSubjectVars(), subject))
                return GLMMStatus::Error(GLMMStatus::kRandomSubjectNotInRepeated);

    // The subjects now belong to the repeated block and are in use, so an earlier mark is taken
    // back.
    glmm.SetIfHasSubjectNotUse(false);
    for (const std::string& field : residualGroups) {
        status = CheckVarHasUsed(vars, glmm, field, Generator::PARSE_RESIDUAL_GROUP);
        if (status.IsError()) return status;
        const int index = vars.FindVariable(field);
        if (index < 0) continue;
        if (IsContinuous(vars, index)) return GLMMStatus::Error(GLMMStatus::kContinuousGroup);
        block.AddGroupVar(index);
    }
    if (hasCovariance) {
        // Replaces the COVAR_ID set at the top. As with random blocks, the band count is read for
        // COVAR_TPT alone and keeps its default when the key is absent.
        block.SetCovarianceType(ToCovarType(covariance));
        int bands = 0;
        if (block.GetCovarianceType() == GLMMConst_800::COVAR_TPT &&
            settings.GetSettingValByName(Tags::PARA_RESIDUALCOVARIANCETBAND, bands))
            block.SetT4TP(bands);
    }
    // SetRepeated has the last word, since it also checks the roles of the variables. On success
    // it keeps a copy, and from then on glmm takes no further random blocks unless the stored
    // block is a default one.
    if (!glmm.SetRepeated(block)) return RefusedBlock(block, vars, glmm);
    return AkStatus();
}

} // namespace AkGLMM_800
