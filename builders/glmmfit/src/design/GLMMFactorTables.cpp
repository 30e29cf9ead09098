/*
 * Numbers the fixed and random parameters of a mixed model and turns a data row into the parameter
 * indices it touches. Setters register variables, SetAllHashtables builds one table per random
 * block plus shared group, subject and repeated tables, UpdateAll feeds them records, and
 * CreateParameterIndices then fixes the counts and offsets. The row lookups need those counts, so
 * they come last. They combine the tables' local levels with the block offsets, and the last
 * successful Z row is kept for a following row with the same key values. Lookups are const yet
 * write shared member buffers, so returned references change with later calls and calls on one
 * object must not overlap.
 */
#include "glmmfit/design/GLMMFactorTables.h"

#include "statbase/core/AkDisplay.h"

#include <algorithm>

namespace GLMMCovar_800 {

using AkGLMM_800::GLMMRandomSpec;
using ReVero_820::AkEffectsTables;
using ReVero_820::AkHashPair;

namespace {

// The code of a stored category value truncated toward zero; false for a value that is not
// finite or whose code does not fit an int. Tested before the conversion, which would otherwise
// be undefined.
bool TruncatedCode(double value, int& code) {
    // The bounds are open because truncation drops the fraction: 2147483647.9 still gives
    // 2147483647 and -2147483648.9 gives -2147483648. The test is written as a negated range so
    // that a NaN, which fails both comparisons, is refused too.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return false;
    code = static_cast<int>(value);
    return true;
}

// Appends the pairs whose variable is not yet in vars (the first registration wins).
void AppendUnique(const std::vector<int>& srcVars, const std::vector<int>& srcCats, std::vector<int>& vars,
                  std::vector<int>& cats) {
    for (std::size_t k = 0; k < srcVars.size(); ++k) {
        // The search covers what earlier calls appended as well, so several lists can be merged
        // into one pair of vectors. With variables {3, 5, 3} and counts {2, 4, 9} the result is
        // {3, 5} and {2, 4}; the 9 is dropped. vars and cats stay parallel.
        if (std::find(vars.begin(), vars.end(), srcVars[k]) != vars.end())
            continue;
        vars.push_back(srcVars[k]);
        cats.push_back(srcCats[k]);
    }
}

} // namespace

// The parameter counts start at zero and get their values in CreateParameterIndices. Just the
// number of random effects is known here, summed over the blocks; it is the length of a Z row.
GLMMFactorTables::GLMMFactorTables(const std::vector<int>& factors, const std::vector<int>& factorSizes,
                                   int freqWeightVar, const std::vector<GLMMRandomSpec>& randomSpecs,
                                   const GLMMRandomSpec& repeated, AkConst::DistType dist, int dependentVar,
                                   int nDependentCategories, int categoryOrigin, int offsetVar, double offsetValue,
                                   AkConst::AkOffsetType offsetType)
    : AkFactorTables(factors, factorSizes, freqWeightVar, dependentVar, nDependentCategories, categoryOrigin,
                     offsetVar, offsetValue, offsetType),
      frRandomSpecs(randomSpecs),
      frRepeated(repeated),
      fNBlocks(static_cast<int>(randomSpecs.size())),
      fNTotRandomEffects(0),
      fNFixedParams(0),
      fNRandomParams(0),
      fNRandParamsInSS(0),
      fNRepeatedCombinations(0),
      fNRepeatedGroups(0),
      fNSuperSubjects(0),
      fNDependentCategories(nDependentCategories),
      fbNominal(dist == AkConst::DIST_NOMINAL_MULTINOMIAL),
      fbOrdinal(dist == AkConst::DIST_ORDINAL_MULTINOMIAL) {
    for (const GLMMRandomSpec& spec : randomSpecs)
        fNTotRandomEffects += static_cast<int>(spec.GetEffects().size());
    ResetZKey();
}

GLMMFactorTables::~GLMMFactorTables() = default;

// Replaces the list, unlike the NCats setters, which append. The value buffer gets the same length
// because the Z lookup writes into it by position.
void GLMMFactorTables::SetSuperSubjects(const std::vector<int>& vars) {
    fvSuperSubjectVars = vars;
    fvSuperSubjectValues.assign(vars.size(), 0);
    ResetZKey();
}

// Registration for a subject variable; repeats are allowed and are merged in SetAllHashtables.
// Subject variables take part in the Z key, so the key is rebuilt at once.
void GLMMFactorTables::SetSubjectNCats(int var, int nCats) {
    fvSubjectVars.push_back(var);
    fvSubjectNCats.push_back(nCats);
    ResetZKey();
}

void GLMMFactorTables::SetGroupNCats(int var, int nCats) {
    fvGroupVars.push_back(var);
    fvGroupNCats.push_back(nCats);
    ResetZKey();
}

// No key reset here or in SetRepGroupNCats: the Z lookup does not read the repeated-measure or
// repeated-group variables.
void GLMMFactorTables::SetRepeatNCats(int var, int nCats) {
    fvRepeatVars.push_back(var);
    fvRepeatNCats.push_back(nCats);
}

void GLMMFactorTables::SetRepGroupNCats(int var, int nCats) {
    fvRepGroupVars.push_back(var);
    fvRepGroupNCats.push_back(nCats);
}

// Call after all setters and before the first record, since it defines the variables and effects
// of the tables from the lists registered so far. Block i becomes effect i of the group and
// subject tables and entry i of fvBlockTables; later code indexes by that correspondence.
bool GLMMFactorTables::SetAllHashtables() {
    // A variable registered more than once (one registration per block listing it) is one
    // variable of the tables.
    std::vector<int> vars, cats;
    AppendUnique(fvGroupVars, fvGroupNCats, vars, cats);
    fGroupTable.SetInfo(vars, cats, 0);
    vars.clear();
    cats.clear();
    AppendUnique(fvSubjectVars, fvSubjectNCats, vars, cats);
    fSubjectTable.SetInfo(vars, cats, 0);
    // vars and cats are deliberately not cleared before this step: the repeated table starts with
    // the subject variables and their counts. Its first effect is the super-subject list, for
    // which no category counts are registered separately.
    AppendUnique(fvRepeatVars, fvRepeatNCats, vars, cats);
    AppendUnique(fvRepGroupVars, fvRepGroupNCats, vars, cats);
    fRepeatedTable.SetInfo(vars, cats, 0);

    std::vector<std::vector<int>> groupEffects, subjectEffects;
    std::vector<int> blocksListing;
    bool everyBlockHasSubjects = true;
    fvBlockTables.clear();
    for (int i = 0; i < fNBlocks; ++i) {
        const GLMMRandomSpec& spec = frRandomSpecs[i];
        groupEffects.push_back(spec.GetGroupVars());
        subjectEffects.push_back(spec.GetSubjectVars());
        if (spec.GetSubjectVars().empty())
            everyBlockHasSubjects = false;
        // Counts how many blocks list each variable. Once one block has no subject variables
        // nothing can be common to all, so counting stops and the partial counts are ignored
        // below.
        if (everyBlockHasSubjects) {
            for (int v : spec.GetSubjectVars()) {
                if (v >= static_cast<int>(blocksListing.size()))
                    blocksListing.resize(v + 1, 0);
                ++blocksListing[v];
            }
        }
        auto table = std::make_unique<AkEffectsTables>(fvFactors, fvNCategories, 0);
        std::vector<std::vector<int>> effects;
        for (const ReVero_820::AkModelEffect& effect : spec.GetEffects())
            effects.push_back(effect.GetFactors());
        table->SetModelEffectFactors(effects);
        fvBlockTables.push_back(std::move(table));
    }
    fGroupTable.SetModelEffectFactors(groupEffects);

    fvCommonSubjectVars.clear();
    if (everyBlockHasSubjects && fNBlocks > 0) {
        for (int v = 0; v < static_cast<int>(blocksListing.size()); ++v) {
            // A count equal to the number of blocks means that every block lists the variable,
            // provided a block names it once. Blocks {2, 5} and {5, 7} give the common list {5},
            // and their subject lists are rearranged to {5, 2} and {5, 7}. Scanning by variable
            // number leaves the common list sorted, as binary_search requires.
            if (blocksListing[v] == fNBlocks)
                fvCommonSubjectVars.push_back(v);
        }
        // Shared subject variables first, then the block's own ones; both ascending.
        for (std::vector<int>& list : subjectEffects) {
            std::vector<int> arranged = fvCommonSubjectVars;
            for (int v : list) {
                if (!std::binary_search(fvCommonSubjectVars.begin(), fvCommonSubjectVars.end(), v))
                    arranged.push_back(v);
            }
            list.swap(arranged);
        }
    }
    fSubjectTable.SetModelEffectFactors(subjectEffects);
    // The order is a contract: effect 0 is the super-subject, effect 1 the repeated measures,
    // effect 2 the repeated groups. CreateParameterIndices and the lookups below use these numbers
    // literally.
    fRepeatedTable.SetModelEffectFactors({fvSuperSubjectVars, fvRepeatVars, fvRepGroupVars});
    ResetZKey();
    return true;
}

// Passes one record to the base tables and to each table built by SetAllHashtables. The kept Z row
// is dropped first, because it was computed from the tables' former state.
bool GLMMFactorTables::UpdateAll(const AkCommon_820::Record& record) {
    fbZKeyValid = false;
    AkFactorTables::UpdateAll(record);
    fRepeatedTable.UpdateAll(record);
    fGroupTable.UpdateAll(record);
    fSubjectTable.UpdateAll(record);
    for (auto& table : fvBlockTables)
        table->UpdateAll(record);
    return true;
}

// Run after the records have been fed in. Returns the number of fixed plus random parameters over
// all super-subjects and, for a nominal model, over all non-reference categories.
int GLMMFactorTables::CreateParameterIndices() {
    fbZKeyValid = false;
    // An ordinal model with 4 categories passes 2 to the base numbering; other distributions pass
    // 0.
    const int first = fbOrdinal ? fNDependentCategories - 2 : 0;
    fNFixedParams = AkFactorTables::CreateParameterIndices(first);

    fvNSubjectsPerBlock.clear();
    fSubjectTable.CreateParamIndicesSS(fvCommonSubjectVars, fvNSubjectsPerBlock);
    // Blocks for which the call above gave no subject count get 1, so that the product below is
    // not lost.
    fvNSubjectsPerBlock.resize(fNBlocks, 1);
    fGroupTable.CreateParameterIndices();
    fRepeatedTable.CreateParameterIndices();
    fNSuperSubjects = fRepeatedTable.GetNEffectParameters(0);
    fNRepeatedCombinations = fRepeatedTable.GetNEffectParameters(1);
    fNRepeatedGroups = fRepeatedTable.GetNEffectParameters(2);

    int total = fNFixedParams;
    fNRandParamsInSS = 0;
    fvParamsPerBlock.assign(fNBlocks, 0);
    fvParamsPerEffect.assign(fNBlocks, {});
    fvBlockOffsets.assign(fNBlocks, 0);
    fvNGroupsPerBlock.assign(fNBlocks, 1);
    for (int i = 0; i < fNBlocks; ++i) {
        fvBlockOffsets[i] = fNRandParamsInSS;
        AkEffectsTables& table = *fvBlockTables[i];
        fvParamsPerBlock[i] = table.CreateParameterIndices();
        for (int e = 0; e < table.GetNModelEffects(); ++e)
            fvParamsPerEffect[i].push_back(table.GetNEffectParameters(e));
        fvNGroupsPerBlock[i] = fGroupTable.GetNEffectParameters(i);
        // Levels times subjects times groups. Say there are 4 fixed parameters and 10
        // super-subjects, block 0 has 3 x 5 x 1 = 15 and block 1 has 2 x 5 x 2 = 20. The offsets
        // are then 0 and 15, a super-subject holds 35 random parameters, and the total is 4 + 350
        // = 354.
        const int e = fvParamsPerBlock[i] * fvNSubjectsPerBlock[i] * fvNGroupsPerBlock[i];
        fNRandParamsInSS += e;
        total += e * fNSuperSubjects;
    }
    // A nominal model repeats the whole set for each category but one. With 3 categories the
    // example becomes 8 fixed, 70 per super-subject and 708 in total. The block offsets and
    // per-block counts are left unscaled, so they remain positions within one category.
    if (fbNominal) {
        const int c = fNDependentCategories - 1;
        fNFixedParams *= c;
        fNRandParamsInSS *= c;
        total *= c;
    }
    fNRandomParams = total - fNFixedParams;
    return total;
}

int GLMMFactorTables::GetNRandomEffects(int block) const {
    if (block < 0 || block >= fNBlocks)
        return 0;
    return static_cast<int>(frRandomSpecs[block].GetEffects().size());
}

// Tests against the vector's size rather than fNBlocks, so it gives 0 also before
// CreateParameterIndices has filled the counts.
int GLMMFactorTables::GetNRandomSubjects(int block) const {
    return block < 0 || block >= static_cast<int>(fvNSubjectsPerBlock.size()) ? 0 : fvNSubjectsPerBlock[block];
}

int GLMMFactorTables::GetNRandomGroups(int block) const {
    return block < 0 || block >= static_cast<int>(fvNGroupsPerBlock.size()) ? 0 : fvNGroupsPerBlock[block];
}

// The block is checked against fNBlocks, while the tables exist only after SetAllHashtables, which
// must therefore have run.
int GLMMFactorTables::GetNBasicRandomEffectParams(int effect, int block) const {
    if (effect < 0 || block < 0 || block >= fNBlocks)
        return 0;
    return fvBlockTables[block]->GetNEffectParameters(effect);
}

bool GLMMFactorTables::GetRandomParameterFactorValues(std::vector<int>& values, int block, int effect,
                                                      int level) const {
    if (block < 0 || block >= static_cast<int>(fvBlockTables.size()))
        return false;
    return fvBlockTables[block]->GetParameterFactorValues(values, effect, level);
}

// The block number doubles as the effect number in the group table.
bool GLMMFactorTables::GetRandomGroupValues(std::vector<int>& values, int block, int level) const {
    if (block < 0 || block >= fNBlocks)
        return false;
    return fGroupTable.GetParameterFactorValues(values, block, level);
}

bool GLMMFactorTables::GetRepeatedMeasureValues(std::vector<int>& values, int level) const {
    return fRepeatedTable.GetParameterFactorValues(values, 1, level);
}

bool GLMMFactorTables::GetRepeatedGroupValues(std::vector<int>& values, int level) const {
    return fRepeatedTable.GetParameterFactorValues(values, 2, level);
}

// Leaves the codes in fvKeyValues, in the order of vars, for the caller to use at once; the next
// call overwrites them. On false the buffer is only partly filled and must not be used.
bool GLMMFactorTables::ReadCodes(const double* values, const std::vector<int>& vars) const {
    fvKeyValues.resize(vars.size());
    for (std::size_t k = 0; k < vars.size(); ++k) {
        if (!TruncatedCode(values[vars[k]], fvKeyValues[k]))
            return false;
    }
    return true;
}

// Without super-subject variables all rows belong to the single super-subject 0.
int GLMMFactorTables::GetSSIndex(const std::vector<int>& ssValues) const {
    if (fvSuperSubjectVars.empty())
        return 0;
    return fRepeatedTable.GetEffectLocalParameterIndex(0, ssValues);
}

// With no variables there is one level, 0. A value without a usable code gives -1, so callers must
// test for a negative index.
int GLMMFactorTables::RepeatedIndex(const double* values, int effect, const std::vector<int>& vars) const {
    if (vars.empty())
        return 0;
    if (!ReadCodes(values, vars))
        return -1;
    return fRepeatedTable.GetEffectLocalParameterIndex(effect, fvKeyValues);
}

// Unlike RepeatedIndex, an empty variable list and an unusable value both give a null pointer, so
// a caller cannot tell them apart by the result.
const AkHashPair<int>* GLMMFactorTables::RepeatedHashPair(const double* values, int effect,
                                                          const std::vector<int>& vars) const {
    if (vars.empty() || !ReadCodes(values, vars))
        return nullptr;
    return fRepeatedTable.GetEffectHashPairPtr(effect, fvKeyValues);
}

int GLMMFactorTables::GetRepeatedMeasIndex(const double* values) const {
    return RepeatedIndex(values, 1, fvRepeatVars);
}

int GLMMFactorTables::GetRepeatedGroupIndex(const double* values) const {
    return RepeatedIndex(values, 2, fvRepGroupVars);
}

const AkHashPair<int>* GLMMFactorTables::GetRepeatedMeasHashPairPtr(const double* values) const {
    return RepeatedHashPair(values, 1, fvRepeatVars);
}

const AkHashPair<int>* GLMMFactorTables::GetRepeatedGrpHashPairPtr(const double* values) const {
    return RepeatedHashPair(values, 2, fvRepGroupVars);
}

// Must run whenever one of the four lists changes: a variable missing from the key would let a row
// with a different value there receive the kept indices.
void GLMMFactorTables::ResetZKey() {
    // What the Z lookup reads: the super-subject codes, the group and subject tables' variables
    // and the block tables' factors.
    fbZKeyValid = false;
    fvZKeyVars.clear();
    for (const std::vector<int>* list : {&fvSuperSubjectVars, &fvGroupVars, &fvSubjectVars, &fvFactors}) {
        for (int v : *list) {
            if (v >= 0 && std::find(fvZKeyVars.begin(), fvZKeyVars.end(), v) == fvZKeyVars.end())
                fvZKeyVars.push_back(v);
        }
    }
}

// Compares the raw doubles, not their codes. A value such as 2.3 after 2.0 therefore misses, which
// costs a new lookup but cannot return a wrong row.
bool GLMMFactorTables::SameZKey(const double* values, bool noSuperSubject, int category) const {
    if (!fbZKeyValid || noSuperSubject != fbZKeyNoSuperSubject || category != fZKeyCategory)
        return false;
    // A NaN never equals the kept value, so it is looked up again (and refused there).
    for (std::size_t k = 0; k < fvZKeyVars.size(); ++k) {
        if (!(values[fvZKeyVars[k]] == fvZKeyValues[k]))
            return false;
    }
    return true;
}

// Stores the key and the effect indices but not the row itself, which stays in fvZRowIndices. It
// is called as the last step of a successful lookup, when that row is complete.
void GLMMFactorTables::KeepZKey(const double* values, bool noSuperSubject, int category,
                                const std::vector<int>& effectIndices) const {
    fvZKeyValues.resize(fvZKeyVars.size());
    for (std::size_t k = 0; k < fvZKeyVars.size(); ++k)
        fvZKeyValues[k] = values[fvZKeyVars[k]];
    fvZKeyEffectIndices.assign(effectIndices.begin(), effectIndices.end());
    fbZKeyNoSuperSubject = noSuperSubject;
    fZKeyCategory = category;
    fbZKeyValid = true;
}

// Returns one random parameter index per random effect, block after block, counted from 0 without
// the fixed parameters; effectIndices receives the matching levels within each effect table. When
// ok is false the row may be partly old and must not be read.
const std::vector<int>& GLMMFactorTables::GetRowParameterIndicesZ(const double* values, bool& ok,
                                                                  std::vector<int>& effectIndices,
                                                                  bool noSuperSubject, int category) const {
    ok = true;
    if (SameZKey(values, noSuperSubject, category)) {
        effectIndices.assign(fvZKeyEffectIndices.begin(), fvZKeyEffectIndices.end());
        return fvZRowIndices;
    }
    // Cleared before the row buffer is touched, so that an early return halfway through cannot
    // leave a half-written row marked as reusable.
    fbZKeyValid = false;
    effectIndices.clear();
    // The buffer grows but does not shrink; the first fNTotRandomEffects entries are the ones that
    // count.
    if (static_cast<int>(fvZRowIndices.size()) < fNTotRandomEffects)
        fvZRowIndices.resize(fNTotRandomEffects, -1);
    // With noSuperSubject set, s stays 0 and the indices are positions within one super-subject.
    int s = 0;
    if (!noSuperSubject) {
        for (std::size_t k = 0; k < fvSuperSubjectVars.size(); ++k) {
            if (!TruncatedCode(values[fvSuperSubjectVars[k]], fvSuperSubjectValues[k])) {
                ok = false;
                return fvZRowIndices;
            }
        }
        s = GetSSIndex(fvSuperSubjectValues);
        if (s < 0) {
            ok = false;
            return fvZRowIndices;
        }
    }
    if (fNBlocks == 0)
        return fvZRowIndices;
    const std::vector<int>& groups = fGroupTable.GetRowEffectParamIndices(values, ok);
    if (!ok)
        return fvZRowIndices;
    const std::vector<int>& subjects = fSubjectTable.GetRowParameterIndices(values, ok);
    if (!ok)
        return fvZRowIndices;
    const int c = fbNominal ? fNDependentCategories - 1 : 1;
    // Undoes the nominal scaling of CreateParameterIndices: 70 per super-subject with 3 categories
    // gives back 35 per category.
    const int perCategory = fNRandParamsInSS / c;
    int k = 0;
    for (int i = 0; i < fNBlocks; ++i) {
        const std::vector<int>& levels = fvBlockTables[i]->GetRowParameterIndices(values, ok);
        if (!ok)
            return fvZRowIndices;
        // Within a block the effect level varies fastest, then the subject, then the group. In
        // block 1 of the example, with group 1, subject 3 and super-subject 2, base is 2 * (5 * 1
        // + 3) + 15 + 2 * 35 = 101. In the nominal case the last term is 2 * 70, giving 171, and
        // category 1 adds 35.
        const int base = fvParamsPerBlock[i] * (fvNSubjectsPerBlock[i] * groups[i] + subjects[i]) +
                         fvBlockOffsets[i] + s * fNRandParamsInSS;
        for (int q : levels) {
            int entry = base + q;
            if (fbNominal && category > 0)
                entry += category * perCategory;
            // k runs on across blocks, so the entries fit as long as each block table returns one
            // level per effect.
            fvZRowIndices[k++] = entry;
            effectIndices.push_back(q);
        }
    }
    KeepZKey(values, noSuperSubject, category, effectIndices);
    return fvZRowIndices;
}

// Joins both parts into one row: fixed indices, then random ones shifted past the fixed
// parameters, then a closing entry. If the fixed lookup fails, the Z lookup is not run and
// effectIndices keeps its former content.
const std::vector<int>& GLMMFactorTables::GetRowParameterIndicesXZ(const double* values, bool& ok,
                                                                   std::vector<int>& effectIndices,
                                                                   bool noSuperSubject, int category) const {
    const int nFixedEffects = GetNModelEffects();
    const int length = nFixedEffects + fNTotRandomEffects + 1;
    if (static_cast<int>(fvXZRowIndices.size()) < length)
        fvXZRowIndices.resize(length, -1);
    // The closing entry is the index just past the last parameter, 354 in the example. It is
    // written before the lookups, so it is present even when ok comes back false.
    fvXZRowIndices[length - 1] = fNFixedParams + fNRandomParams;
    ok = true;
    const std::vector<int>& fixed = GetRowParameterIndices(values, ok);
    if (!ok)
        return fvXZRowIndices;
    const std::vector<int>& random = GetRowParameterIndicesZ(values, ok, effectIndices, noSuperSubject, category);
    if (!ok)
        return fvXZRowIndices;
    const int c = fbNominal ? fNDependentCategories - 1 : 1;
    // Fixed parameters are laid out category by category. With 8 of them and 3 nominal categories
    // each category has 4, so index 3 becomes 7 for category 1.
    for (int j = 0; j < nFixedEffects; ++j)
        fvXZRowIndices[j] = fixed[j] + (fbNominal && category > 0 ? category * (fNFixedParams / c) : 0);
    // The category shift is already contained in the Z indices, so only the fixed count is added
    // here.
    for (int j = 0; j < fNTotRandomEffects; ++j)
        fvXZRowIndices[nFixedEffects + j] = random[j] + fNFixedParams;
    return fvXZRowIndices;
}

// The variable lists are printed as registered, repeats included. For a nominal model the fixed
// and per-super-subject counts include the category factor, while the per-block figures do not.
void GLMMFactorTables::Display() const {
    using namespace AkDisplay_820;
    DisplayText(2L, "Start display of GLMMFactorTables");
    AkFactorTables::Display();
    DisplayI("Number of random specifications", fNBlocks);
    DisplayI("Total number of random effects", fNTotRandomEffects);
    DisplayIV("Super-subject variables", fvSuperSubjectVars);
    DisplayIV("Subject variables", fvSubjectVars);
    DisplayIV("Subject variable categories", fvSubjectNCats);
    DisplayIV("Group variables", fvGroupVars);
    DisplayIV("Group variable categories", fvGroupNCats);
    DisplayIV("Repeated-measure variables", fvRepeatVars);
    DisplayIV("Repeated-measure variable categories", fvRepeatNCats);
    DisplayIV("Repeated-group variables", fvRepGroupVars);
    DisplayIV("Repeated-group variable categories", fvRepGroupNCats);
    DisplayI("Number of fixed parameters", fNFixedParams);
    DisplayIV("Parameters per block", fvParamsPerBlock);
    DisplayI("Random parameters per super-subject", fNRandParamsInSS);
    DisplayIV("Block offsets", fvBlockOffsets);
    DisplayIV("Groups per block", fvNGroupsPerBlock);
    DisplayIV("Subjects per block", fvNSubjectsPerBlock);
    DisplayI("Number of random parameters", fNRandomParams);
    DisplayI("Number of repeated combinations", fNRepeatedCombinations);
    DisplayI("Number of repeated groups", fNRepeatedGroups);
    DisplayI("Number of super-subjects", fNSuperSubjects);
    for (std::size_t i = 0; i < fvBlockTables.size(); ++i) {
        DisplayI("Block effect table", static_cast<int>(i));
        fvBlockTables[i]->Display();
    }
    DisplayText(1L, "Subject table");
    fSubjectTable.Display();
    DisplayText(1L, "Group table");
    fGroupTable.Display();
    DisplayText(1L, "Repeated table");
    fRepeatedTable.Display();
    DisplayText(1L, "End display of GLMMFactorTables");
}

} // namespace GLMMCovar_800
