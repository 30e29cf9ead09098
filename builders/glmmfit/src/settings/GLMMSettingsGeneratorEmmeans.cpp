// Estimated marginal means of the settings generator: the covariate values, scale and p-value
// adjustment shared by every request, and one specification per requested fixed term with its
// contrast, factor to compare and reference category.
#include "glmmfit/settings/GLMMSettingsGenerator.h"

#include "glmmfit/settings/GLMMSettingTags.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkEmmeansSpec.h"
#include "statbase/core/AkMV.h"

#include <algorithm>
#include <numeric>

namespace AkGLMM_800 {

using AkCommon_820::AkStatus;
using AkCommon_820::AkWarnings;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;
using AkXML_820::IAkEncoder;
using ReVero_820::AkEmmeansSpec;
namespace Tags = GLMMSettingTags_800;

namespace {

// A term asks for means over at most this many factors.
constexpr std::size_t kMaxEmmeansFactors = 3;

// Reads the covariate values of "EMMEANS_COVARIATES" into the options: error 230070 for a name
// that is not a covariate of the fixed effects.
AkStatus ReadEmmeansCovariates(const AkSettings& settings, const AkVarList& varList, const GLMMSettings& glmm,
                               AkEmmeansSpec& options) {
    std::vector<AkSettings> entries;
    // Without this setting the function succeeds and adds no covariate to the options.
    if (!settings.GetSettingValByName(Tags::PARA_EMMEANSCOVARIATES, entries))
        return AkStatus();
    // Names and values in pairs, one pair per entry with a field name.
    std::vector<std::pair<std::string, double>> covariates;
    for (const AkSettings& entry : entries) {
        std::string field;
        // An entry with a missing or empty field name is dropped silently and does not fail the
        // parse.
        if (!entry.GetSettingValByName(Tags::ATTR_EMMEANSCOVARIATES_FIELD, field) || field.empty())
            continue;
        // The missing value asks for the means at the covariate's mean: so for "Mean", and also
        // for an entry whose "Constant" is absent or no keyword.
        double value = AkCommon_820::AkMV::Missing();
        std::string constant;
        if (entry.GetSettingValByName(Tags::ATTR_EMMEANSCOVARIATES_CONSTANT, constant) &&
            constant == Tags::ENUM_COVARIATECONSTANTTYPE_VALUE)
            entry.GetSettingValByName(Tags::ATTR_EMMEANSCOVARIATES_VALUE, value);
        covariates.emplace_back(field, value);
    }
    // These are variable indices, not names, so each requested name is first resolved through the
    // variable list.
    const std::vector<int>& effectCovariates = glmm.GetEffectCovariates();
    // The whole list is checked before anything is added, so an error leaves the options without a
    // partial set of covariates.
    for (const auto& covariate : covariates) {
        const int index = varList.FindVariable(covariate.first);
        if (index < 0 || std::find(effectCovariates.begin(), effectCovariates.end(), index) == effectCovariates.end())
            return GLMMStatus::Error(GLMMStatus::kEmmeansCovariateNotFixed);
    }
    // The lookup cannot fail here, because the loop above has already returned for a name it could
    // not find.
    for (const auto& covariate : covariates)
        options.AddCovariate(varList.FindVariable(covariate.first), covariate.second);
    return AkStatus();
}

// The contrast of a "ContrastType" keyword; false for any other text ("None" among them).
bool ToContrastType(const std::string& text, AkConst::AkContrastType& type) {
    // The table is built on the first call and holds the addresses of the tag strings, so the text
    // is compared with the tags themselves. The match is exact, including case.
    static const std::pair<const std::string*, AkConst::AkContrastType> kContrasts[] = {
        {&Tags::ENUM_CONSTRUCTTYPE_SIMPLE, AkConst::CONTRAST_SIMPLE},
        {&Tags::ENUM_CONSTRUCTTYPE_DEVIATION, AkConst::CONTRAST_DEVIATION},
        {&Tags::ENUM_CONSTRUCTTYPE_HELMERT, AkConst::CONTRAST_HELMERT},
        {&Tags::ENUM_CONSTRUCTTYPE_DIFFERENCE, AkConst::CONTRAST_DIFFERENCE},
        {&Tags::ENUM_CONSTRUCTTYPE_REPEATED, AkConst::CONTRAST_REPEATED},
        {&Tags::ENUM_CONSTRUCTTYPE_POLYNOMIAL, AkConst::CONTRAST_POLYNOMIAL},
        {&Tags::ENUM_CONSTRUCTTYPE_PAIRWISE, AkConst::CONTRAST_PAIRWISE}};
    for (const auto& contrast : kContrasts)
        if (text == *contrast.first) {
            // The output is written only on a match; on false the caller's value stays as it was.
            type = contrast.second;
            return true;
        }
    return false;
}

// The category code of a reference value through the factor's encoder: a text category by its
// text, a numeric category by the number the text reads as in the classic locale; -1 when it is
// no category.
double ReferenceCategory(const AkSettings& settings, const IAkEncoder& encoder, const std::string& text) {
    if (encoder.GetEncoderType() == IAkEncoder::CatNumEncoderType) {
        double number = 0.0;
        // Text that does not read as a number gives -1 without reaching the encoder.
        return settings.Str2Double(text, &number) ? encoder.EncodeConst(number) : -1.0;
    }
    return encoder.EncodeConst(text);
}

// Compares what can differ between two requests. Scale, p-value adjustment and covariates are left
// out because each specification starts as a copy of the same options. The reference type is not
// compared either: for a factor with 3 categories, "last" stores code 2, and so equals a request
// by value whose category has code 2.
bool SameRequest(const AkEmmeansSpec& a, const AkEmmeansSpec& b) {
    return a.GetFactors() == b.GetFactors() && a.GetFactorsNestLevel() == b.GetFactorsNestLevel() &&
           a.GetCompareFactors() == b.GetCompareFactors() && a.GetContrastType() == b.GetContrastType() &&
           a.GetRefCateg() == b.GetRefCateg();
}

} // namespace

// Fills the shared options first, then turns each entry into a copy of them with its own term,
// contrast and reference. The distribution, effect covariates and model effects are read from
// glmm, so they must be set before this call. The first error ends the parse; by then the options
// may already be stored, but the list of specifications is not. The effect argument is working
// space for the term check.
AkStatus GLMMSettingsGenerator::ParseEMMeansParamaters(const AkSettings& settings, const AkVarList& varList,
                                                       GLMMSettings& glmm, ReVero_820::AkModelEffect& effect) {
    const AkConst::DistType dist = glmm.GetDistType();
    // For multinomial targets the call succeeds without reading any of these settings, so mistakes
    // in them are not reported and glmm is left unchanged.
    if (dist == AkConst::DIST_NOMINAL_MULTINOMIAL || dist == AkConst::DIST_ORDINAL_MULTINOMIAL)
        return AkStatus();

    AkEmmeansSpec options;
    const AkStatus covariateStatus = ReadEmmeansCovariates(settings, varList, glmm, options);
    if (covariateStatus.IsError())
        return covariateStatus;
    std::string text;
    // An absent or unknown keyword is no error; the options keep the scale they were constructed
    // with.
    if (settings.GetSettingValByName(Tags::PARA_MEANSCALE, text)) {
        if (text == Tags::ENUM_MEANSCALE_ORIGINAL)
            options.SetEmmScaleType(AkConst::EMM_SCALE_ORIGINAL);
        else if (text == Tags::ENUM_MEANSCALE_TRANSFORMED)
            options.SetEmmScaleType(AkConst::EMM_SCALE_TRANSFORMED);
    }
    // Handled like the scale: a keyword outside these three leaves the adjustment as constructed.
    if (settings.GetSettingValByName(Tags::PARA_PADJUSTMENT, text)) {
        if (text == Tags::ENUM_SIGNADJUST_LSD)
            options.SetPAdjust(AkConst::PADJ_LSD);
        else if (text == Tags::ENUM_SIGNADJUST_SEQBONFERRONI)
            options.SetPAdjust(AkConst::PADJ_SEQ_BONFERRONI);
        else if (text == Tags::ENUM_SIGNADJUST_SEQSIDAK)
            options.SetPAdjust(AkConst::PADJ_SEQ_SIDAK);
    }
    // Stored even if no term is requested below. The options must be complete at this point, since
    // each specification is copied from them.
    glmm.SetEmmeansOptions(options);

    std::vector<AkSettings> entries;
    settings.GetSettingValByName(Tags::PARA_EMMEANS, entries);
    std::vector<AkEmmeansSpec> accepted;
    for (const AkSettings& entry : entries) {
        // An entry without the flag counts as a request; only an explicit false skips it.
        bool estimate = true;
        entry.GetSettingValByName(Tags::ATTR_ESTIMATEMEANS, estimate);
        AkSettings factors;
        // An entry without a factors node is skipped with no warning, like one that is switched
        // off.
        if (!estimate || !entry.GetSettingValByName(Tags::ATTR_FACTORS, factors))
            continue;
        AkEmmeansSpec spec(options);

        const AkStatus keys = CheckNodeKeys(factors, Tags::ATTR_FACTORS, {&Tags::ATTR_FIELDS, &Tags::ATTR_NESTINGLEVELS});
        if (keys.IsError())
            return keys;
        std::vector<std::string> fields;
        std::vector<int> levels;
        factors.GetSettingValByName(Tags::ATTR_FIELDS, fields);
        factors.GetSettingValByName(Tags::ATTR_NESTINGLEVELS, levels);
        // Fields and nesting levels are parallel lists. If they are empty or differ in length, the
        // entry is not rejected but goes on as a specification without factors.
        if (!fields.empty() && fields.size() == levels.size()) {
            if (fields.size() > kMaxEmmeansFactors)
                return GLMMStatus::Error(GLMMStatus::kEmmeansTermError2);
            // Sorts positions rather than values, so each field keeps its level. Fields B, A, C
            // with levels 1, 0, 0 give the order 1, 2, 0, hence A, C, B with levels 0, 0, 1. The
            // stable sort keeps the requested order within a level, and the term check relies on
            // equal levels being adjacent.
            std::vector<std::size_t> order(fields.size());
            std::iota(order.begin(), order.end(), std::size_t{0});
            std::stable_sort(order.begin(), order.end(),
                             [&levels](std::size_t a, std::size_t b) { return levels[a] < levels[b]; });
            std::vector<std::string> sortedFields;
            std::vector<int> sortedLevels;
            for (std::size_t i : order) {
                sortedFields.push_back(fields[i]);
                sortedLevels.push_back(levels[i]);
            }
            fields.swap(sortedFields);
            levels.swap(sortedLevels);

            std::vector<int> indices;
            for (const std::string& field : fields) {
                const int index = varList.FindVariable(field);
                if (index < 0) {
                    const AkStatus invalid = GLMMStatus::Error(GLMMStatus::kEmmeansFieldInvalid);
                    // Attaches the offending name to the error, so the message can show which
                    // field was not found.
                    fWarningMessages.AddParameter(invalid, field);
                    return invalid;
                }
                if (HasCovariateMeasureLevel(varList, index))
                    return GLMMStatus::Error(GLMMStatus::kEmmeansTermError1);
                indices.push_back(index);
            }
            // The term must match a fixed effect before its factors go into the specification.
            const AkStatus termStatus = IsEMMeansTermInFixedEffects(indices, levels, glmm, effect);
            if (termStatus.IsError())
                return termStatus;
            for (std::size_t i = 0; i < indices.size(); ++i)
                spec.AddFactor(indices[i], levels[i]);
        } else {
            // With the names cleared, a factor to compare cannot be found below, so naming one in
            // such an entry ends in kEmmeansTermError3.
            fields.clear();
            levels.clear();
        }

        std::string contrastText;
        entry.GetSettingValByName(Tags::ATTR_CONTRASTTYPE, contrastText);
        // Starts from the specification's own contrast, which stays in force when the text is
        // absent, "None" or unknown.
        AkConst::AkContrastType contrast = spec.GetContrastType();
        if (ToContrastType(contrastText, contrast))
            spec.SetContrastType(contrast);

        // Stays -1 when there is no factor to compare; the reference step then looks up no
        // encoder.
        int compareIndex = -1;
        std::string compareFactor;
        if (contrastText != Tags::ENUM_CONSTRUCTTYPE_NONE &&
            entry.GetSettingValByName(Tags::ATTR_COMPAREFACTOR, compareFactor) && !compareFactor.empty()) {
            const auto position = std::find(fields.begin(), fields.end(), compareFactor);
            if (position == fields.end())
                return GLMMStatus::Error(GLMMStatus::kEmmeansTermError3);
            // The position found in the sorted names also indexes the sorted levels. With A, C, B
            // at levels 0, 0, 1, comparing C passes, while comparing B, nested at level 1, is an
            // error.
            if (levels[static_cast<std::size_t>(position - fields.begin())] != 0)
                return GLMMStatus::Error(GLMMStatus::kEmmeansTermError4);
            compareIndex = varList.FindVariable(compareFactor);
            if (compareIndex >= 0)
                spec.AddCompareFactor(compareIndex);
        }

        std::string referenceType;
        // A reference category is read for the simple contrast alone; other contrasts keep the
        // reference settings of the copied options.
        if (contrastText == Tags::ENUM_CONSTRUCTTYPE_SIMPLE &&
            entry.GetSettingValByName(Tags::ATTR_REFERENCETYPE, referenceType)) {
            const IAkEncoder* encoder = compareIndex >= 0 ? varList.GetEncoderAt(compareIndex) : nullptr;
            if (referenceType == Tags::ENUM_REFERENCETYPE_LAST) {
                spec.SetReferenceType(AkConst::REFERENCE_LAST);
                // Category codes start at 0, so the last of 4 categories has code 3.
                if (encoder != nullptr)
                    spec.SetRefCateg(encoder->GetNumberOfCategories() - 1);
            } else {
                // Any keyword other than "last" is taken as a reference by value.
                spec.SetReferenceType(AkConst::REFERENCE_BY_VALUE);
                std::string referenceValue;
                if (encoder != nullptr && entry.GetSettingValByName(Tags::ATTR_REFERENCEVALUE, referenceValue))
                    spec.SetRefCateg(static_cast<int>(ReferenceCategory(settings, *encoder, referenceValue)));
            }
        }

        // The first of several equal requests is kept; later ones are dropped with a warning and
        // parsing continues.
        const bool duplicate = std::any_of(accepted.begin(), accepted.end(),
                                           [&spec](const AkEmmeansSpec& other) { return SameRequest(spec, other); });
        if (duplicate)
            fWarningMessages.AddWarning(GLMMStatus::Warning(GLMMStatus::kDuplicateEmmeansTerm), AkWarnings::FIRST_LIST);
        else
            accepted.push_back(spec);
    }
    // If no entry was accepted, the specifications already held by glmm are not overwritten.
    if (!accepted.empty())
        glmm.SetEmmeans(accepted);
    return AkStatus();
}

// Rebuilds the requested term as a model effect and looks for an equal one among the fixed
// effects. The levels must arrive in ascending order, as the caller sorts them. The effect
// argument is reset on the way, so its former content is lost.
AkStatus GLMMSettingsGenerator::IsEMMeansTermInFixedEffects(const std::vector<int>& indices,
                                                            const std::vector<int>& levels, const GLMMSettings& glmm,
                                                            ReVero_820::AkModelEffect& effect) const {
    // Also protects the read of the first level below, which needs a non-empty list.
    if (indices.empty() || indices.size() != levels.size())
        return GLMMStatus::Error(GLMMStatus::kInternalError);
    effect.Reset();
    ReVero_820::AkModelEffect term(effect);
    // Starting from the first level means the first factor never counts as deeper. Levels 0, 0, 1
    // give the flags false, false, true.
    int currentLevel = levels[0];
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // A field of a new level nests the factors added so far one level deeper.
        const bool deeper = levels[i] != currentLevel;
        if (!term.AddNewFactor(indices[i], deeper))
            return GLMMStatus::Error(GLMMStatus::kInternalError);
        currentLevel = levels[i];
    }
    // Effects that contain covariates are passed over, since a requested term consists of factors
    // alone.
    for (const ReVero_820::AkModelEffect& fixed : glmm.GetModelEffects())
        if (fixed.GetNCovariates() == 0 && fixed == term)
            return AkStatus();
    return GLMMStatus::Error(GLMMStatus::kEmmeansFieldInvalid);
}

} // namespace AkGLMM_800
