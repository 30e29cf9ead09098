/*
 * Turns one data record at a time into a row of the fixed-effect matrix X, the random-effect
 * matrix Z, or both joined with a response column. The constructor describes the model to the
 * factor tables; CreateParameters then reads level counts back from them and builds the parameter
 * lists and column layout that the row methods index into, so it has to succeed first. Rows come
 * either sparse, as parallel index and value lists, or dense, and a category of zero or more
 * selects the multinomial layouts. Several const row methods write to shared member buffers, so
 * calls on one object must not overlap.
 */
#include "glmmfit/design/GLMMDesignMatrix.h"

#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatusCodes.h"

#include <cmath>

namespace GLMMCovar_800 {

using AkCommon_820::AkStatus;
using AkGLMM_800::GLMMRandomSpec;
using AkGLMM_800::GLMMSettings;
using ReVero_820::AkModelEffect;
using ReVero_820::AkRegrParameter;

// Keeps pointers to the effect and random specification lists that settings exposes, so those
// lists must outlive this object. A missing offset value is stored as 0, which lets ResponseValue
// subtract it unconditionally. Nominal models repeat the columns once per non-reference category:
// four categories give fNCopies = 3, while other distributions use 1.
GLMMDesignMatrix::GLMMDesignMatrix(const GLMMSettings& settings, ReVero_820::AkCancelInfo& cancel,
                                   AkCommon_820::AkWarnings& warnings)
    : frSettings(settings),
      frCancel(cancel),
      fFreqWeightVar(settings.GetFrequencyWeightVar()),
      fRegrWeightVar(settings.GetRegrWeightVar()),
      fDependentVar(settings.GetDependent()),
      fNDependentCategories(settings.GetDependentSize()),
      fOffsetVar(settings.GetOffset()),
      fOffsetValue(AkCommon_820::AkMV::IsMissing(settings.GetOffsetValue()) ? 0.0 : settings.GetOffsetValue()),
      fpModelEffects(&settings.GetModelEffects()),
      fpRandomSpecs(&settings.GetRandomSpecs()),
      fNBlocks(static_cast<int>(settings.GetRandomSpecs().size())),
      fNRandomEffects(0),
      fNFixed(0),
      fNRandom(0),
      fNSuperSubjects(0),
      fNSuperSubjectVars(0),
      fNRepeatedGroups(0),
      fNRepeatedCombinations(0),
      fbParamsCreated(false),
      frWarnings(warnings),
      fbNominal(settings.GetDistType() == AkConst::DIST_NOMINAL_MULTINOMIAL),
      fbOrdinal(settings.GetDistType() == AkConst::DIST_ORDINAL_MULTINOMIAL),
      fNCopies(fbNominal ? settings.GetDependentSize() - 1 : 1) {
    fpFactorTables = std::make_unique<GLMMFactorTables>(
        settings.GetFactors(), settings.GetFactorSizes(), fFreqWeightVar, settings.GetRandomSpecs(),
        settings.GetRepeated(), settings.GetDistType(), fDependentVar, fNDependentCategories, 0, fOffsetVar,
        settings.GetOffsetValue(), settings.GetOffsetType());
    if (fRegrWeightVar >= 0)
        fpFactorTables->SetRegrWeightVar(fRegrWeightVar);
    fpFactorTables->SetCovariates(settings.GetCovariates());

    // The intercept is entered as an effect without factors and comes first, so with an intercept
    // the tables number model effect i as i + 1. CreateParameters applies the same shift when it
    // asks for level counts.
    std::vector<std::vector<int>> effectFactors;
    if (settings.GetInterceptUse())
        effectFactors.emplace_back();
    // Has one entry per model effect and none for the intercept, unlike effectFactors. The entry
    // is a position in covariateLists, or -1 for an effect without covariates; CovariateStats
    // relies on this numbering.
    std::vector<int> statIndices;
    std::vector<std::vector<int>> covariateLists;
    AkRegrParameter parameter;
    for (int i = 0; i < static_cast<int>(fpModelEffects->size()); ++i) {
        parameter.Reset();
        parameter.SetupFromEffect((*fpModelEffects)[i], i, 0);
        effectFactors.push_back(parameter.GetFactors());
        if (parameter.GetNCovariates() == 0) {
            statIndices.push_back(-1);
            continue;
        }
        statIndices.push_back(static_cast<int>(covariateLists.size()));
        // A covariate enters once per power, so that the statistics are those of the column.
        std::vector<int> list;
        const std::vector<int>& covariates = parameter.GetCovariates();
        const std::vector<int>& powers = parameter.GetCovariateMultiplicities();
        // Covariate 5 with power 2 and covariate 7 with power 1 give the list {5, 5, 7}, the same
        // product that ComputeDesignRowValue forms for a record.
        for (std::size_t k = 0; k < covariates.size(); ++k)
            list.insert(list.end(), static_cast<std::size_t>(powers[k]), covariates[k]);
        covariateLists.push_back(list);
    }
    fpFactorTables->SetModelEffectFactors(effectFactors);
    fpFactorTables->SetCovarEffects(statIndices, covariateLists);

    // The mean of the dependent variable is requested only for this combination. ResponseValue
    // reads that mean when asked to center, so its centerResponse flag belongs with these same
    // conditions.
    if (settings.GetTransformEffects() && settings.GetInterceptUse() &&
        settings.GetDistType() == AkConst::DIST_NORMAL &&
        settings.GetLinkType() == AkConst::LINK_IDENTITY)
        fpFactorTables->SetDepVar(fDependentVar);

    std::vector<int> superSubjects;
    settings.GetSuperSubjects(superSubjects);
    fpFactorTables->SetSuperSubjects(superSubjects);
    fNSuperSubjectVars = static_cast<int>(superSubjects.size());
}

GLMMDesignMatrix::~GLMMDesignMatrix() = default;

// Builds the parameter lists and the column layout from the levels held by the factor tables.
// fbParamsCreated is set only at the very end, so after a first call that fails or is cancelled
// the range lookups still return false, even though some lists may be partly filled.
AkStatus GLMMDesignMatrix::CreateParameters() {
    const int total = fpFactorTables->CreateParameterIndices();
    if (total < 0) {
        fStatus = AkStatus(AkGLMM_800::GLMMStatus::kInternalError, false);
        return fStatus;
    }
    // These counts are read after CreateParameterIndices has succeeded; the sizes of Z and of the
    // residual lists computed below depend on them.
    fNSuperSubjects = fpFactorTables->GetNSuperSubjects();
    fNRepeatedGroups = fpFactorTables->GetNRepeatedGroups();
    fNRepeatedCombinations = fpFactorTables->GetNRepeatedCombinations();

    fvFixedParams.clear();
    fvBeginEffectParams.clear();
    fvNEffectParams.clear();
    const bool intercept = frSettings.GetInterceptUse();
    AkRegrParameter parameter;
    if (intercept) {
        fvBeginEffectParams.push_back(0);
        // An ordinal model has one threshold per category except the last, each marked with its
        // target category. With four categories the thresholds take columns 0 to 2 and the first
        // effect starts at column 3.
        if (fbOrdinal) {
            for (int k = 0; k < fNDependentCategories - 1; ++k) {
                parameter.SetTargetCategory(k);
                fvFixedParams.push_back(parameter);
            }
            fvNEffectParams.push_back(fNDependentCategories - 1);
        } else {
            fvFixedParams.push_back(parameter);
            fvNEffectParams.push_back(1);
        }
    }
    std::vector<int> levels;
    const int shift = intercept ? 1 : 0;
    for (int i = 0; i < static_cast<int>(fpModelEffects->size()); ++i) {
        if (frCancel.WillCancel()) {
            fStatus = AkStatus(AkCommon_820::AkStatusCodes::kCancelled, false);
            return fStatus;
        }
        parameter.Reset();
        parameter.SetupFromEffect((*fpModelEffects)[i], i, 0);
        const int n = fpFactorTables->GetNEffectParameters(i + shift);
        fvNEffectParams.push_back(n);
        // The start is taken before the effect's parameters are appended. With a single intercept
        // and a three-level factor the starts are 0 and 1, and the next effect would start at 4.
        fvBeginEffectParams.push_back(static_cast<int>(fvFixedParams.size()));
        // A pure covariate effect has a single parameter and no factor levels to look up, so it is
        // stored as it stands.
        if (n == 1 && parameter.GetNFactors() == 0) {
            fvFixedParams.push_back(parameter);
            continue;
        }
        // The parameters of one effect differ only in their factor levels, so one object is reused
        // and its categories are replaced before each copy is stored. The order of k fixes the
        // column order within the effect.
        for (int k = 0; k < n; ++k) {
            fpFactorTables->GetParameterFactorValues(levels, i + shift, k);
            parameter.GetCategories() = levels;
            fvFixedParams.push_back(parameter);
        }
    }
    fNFixed = static_cast<int>(fvFixedParams.size());

    // Every per-block list is reset to one empty entry per block, so that a repeated call does not
    // append to earlier results and later code can index by block directly.
    fvBasicRandomParams.assign(fNBlocks, {});
    fvRandomGroupParams.assign(fNBlocks, {});
    fvvNRandEffectParams.assign(fNBlocks, {});
    fvBlockOffsets.assign(fNBlocks, 0);
    fNRandomEffects = 0;
    int runningSum = 0;
    for (int b = 0; b < fNBlocks; ++b) {
        const GLMMRandomSpec& spec = (*fpRandomSpecs)[b];
        const int groups = fpFactorTables->GetNRandomGroups(b);
        const int subjects = fpFactorTables->GetNRandomSubjects(b);
        const std::vector<AkModelEffect>& effects = spec.GetEffects();
        fNRandomEffects += static_cast<int>(effects.size());
        // The offset is the block's first column within the part of Z that belongs to one super
        // subject, so it is recorded before this block's own width is added.
        fvBlockOffsets[b] = runningSum;
        int blockParams = 0;
        for (int e = 0; e < static_cast<int>(effects.size()); ++e) {
            if (frCancel.WillCancel()) {
                fStatus = AkStatus(AkCommon_820::AkStatusCodes::kCancelled, false);
                return fStatus;
            }
            parameter.Reset();
            parameter.SetupFromEffect(effects[e], e, 0);
            // Only the basic parameters are stored, meaning those of one subject in one group.
            // Repetition over subjects and groups enters through the column count, not through
            // further parameter objects.
            const int n = fpFactorTables->GetNBasicRandomEffectParams(e, b);
            fvvNRandEffectParams[b].push_back(n);
            blockParams += n;
            if (n == 1 && parameter.GetNFactors() == 0) {
                fvBasicRandomParams[b].push_back(parameter);
                continue;
            }
            for (int k = 0; k < n; ++k) {
                fpFactorTables->GetRandomParameterFactorValues(levels, b, e, k);
                parameter.GetCategories() = levels;
                fvBasicRandomParams[b].push_back(parameter);
            }
        }
        // With 3 subjects, 2 groups and 4 basic parameters the block is 24 columns wide, so a
        // following block starts 24 columns later.
        runningSum += subjects * groups * blockParams;
        if (!spec.GetGroupVars().empty()) {
            AkRegrParameter group;
            for (int v : spec.GetGroupVars())
                group.AddFactor(v, 0, 0);
            for (int k = 0; k < groups; ++k) {
                fpFactorTables->GetRandomGroupValues(levels, b, k);
                group.GetCategories() = levels;
                fvRandomGroupParams[b].push_back(group);
            }
        }
    }
    // The whole layout is repeated for each super subject, which makes fNRandom an exact multiple
    // of fNSuperSubjects. The row methods depend on this when they divide to get the width for one
    // super subject.
    fNRandom = runningSum * fNSuperSubjects;
    fvXValues.assign(fNFixed + 1, 0.0);
    fvZValues.assign(fNRandom, 0.0);
    fvXZValues.assign(fNFixed + fNRandom + 1, 0.0);
    fvXIndices.reserve(fpFactorTables->GetNModelEffects() + 1);
    fvZIndices.reserve(fNRandomEffects);
    fvZEffectIndices.reserve(fNRandomEffects);

    fvResidualMeasParams.clear();
    fvResidualGroupParams.clear();
    const GLMMRandomSpec& repeated = frSettings.GetRepeated();
    // With a default repeated specification both residual lists stay empty, and
    // GetRepeatedMeasIndex answers 0 without consulting the tables.
    if (!repeated.IsDefault()) {
        AkRegrParameter measure;
        measure.SetEffectIndex(0);
        for (int v : fpFactorTables->GetRepeatedMeasVars())
            measure.AddFactor(v, 0, 0);
        for (int k = 0; k < fNRepeatedCombinations; ++k) {
            fpFactorTables->GetRepeatedMeasureValues(levels, k);
            measure.GetCategories() = levels;
            fvResidualMeasParams.push_back(measure);
        }
        if (!repeated.GetGroupVars().empty()) {
            AkRegrParameter group;
            for (int v : repeated.GetGroupVars())
                group.AddFactor(v, 0, 0);
            for (int k = 0; k < fNRepeatedGroups; ++k) {
                fpFactorTables->GetRepeatedGroupValues(levels, k);
                group.GetCategories() = levels;
                fvResidualGroupParams.push_back(group);
            }
        }
    }
    fbParamsCreated = true;
    return fStatus;
}

// Returns null for a block out of range, which includes any block before CreateParameters has
// sized the list. The pointer refers to a member that the next CreateParameters call rebuilds, so
// it should not be kept across one.
const std::vector<AkRegrParameter>* GLMMDesignMatrix::GetRandomParams(int block) const {
    if (block < 0 || block >= static_cast<int>(fvBasicRandomParams.size()))
        return nullptr;
    return &fvBasicRandomParams[block];
}

// Effects are counted here as in the factor tables, with the intercept, if present, as effect 0.
// On false, first and count are left untouched.
bool GLMMDesignMatrix::GetParamsForFixedEffect(int effect, int& first, int& count) const {
    if (!fbParamsCreated || effect < 0 || effect >= fpFactorTables->GetNModelEffects())
        return false;
    count = fpFactorTables->GetNEffectParameters(effect);
    first = fpFactorTables->GetParameterOffsets()[effect];
    return true;
}

// Finds the effect's column range by adding the sizes of the effects before it to the block
// offset. For a block at offset 24 whose effects have 1 and 3 parameters, effect 1 gives first =
// 25 and count = 3. The range covers the basic parameters, not their repeats over subjects, groups
// and super subjects.
bool GLMMDesignMatrix::GetParamsForRandomEffect(int block, int effect, int& first, int& count) const {
    if (!fbParamsCreated || block < 0 || block >= fNBlocks || effect < 0 ||
        effect >= static_cast<int>(fvvNRandEffectParams[block].size()))
        return false;
    first = fvBlockOffsets[block];
    for (int e = 0; e < effect; ++e)
        first += fvvNRandEffectParams[block][e];
    count = fvvNRandEffectParams[block][effect];
    return true;
}

int GLMMDesignMatrix::GetRepeatedMeasIndex(const double* values) const {
    if (frSettings.GetRepeated().IsDefault())
        return 0;
    return fpFactorTables->GetRepeatedMeasIndex(values);
}

// Without group variables there is a single residual group, numbered 0. This is tested separately
// from the measures because a repeated specification may have measures and no groups.
int GLMMDesignMatrix::GetRepeatedGroupIndex(const double* values) const {
    if (frSettings.GetRepeated().GetGroupVars().empty())
        return 0;
    return fpFactorTables->GetRepeatedGroupIndex(values);
}

const ReVero_820::AkHashPair<int>* GLMMDesignMatrix::GetRepeatedMeasHashPairPtr(const double* values) const {
    return fpFactorTables->GetRepeatedMeasHashPairPtr(values);
}

const ReVero_820::AkHashPair<int>* GLMMDesignMatrix::GetRepeatedGrpHashPairPtr(const double* values) const {
    return fpFactorTables->GetRepeatedGrpHashPairPtr(values);
}

// Multiplies each covariate as often as its power says: values 3 and 4 with powers 2 and 1 give
// 36. Without covariates the empty product is 1, which is the entry needed for an intercept or a
// pure factor column. Factor levels are not compared here; the row methods have already picked the
// parameters that match the record.
double GLMMDesignMatrix::ComputeDesignRowValue(const double* values, const AkRegrParameter& parameter) const {
    const std::vector<int>& covariates = parameter.GetCovariates();
    const std::vector<int>& powers = parameter.GetCovariateMultiplicities();
    double v = 1.0;
    for (std::size_t k = 0; k < covariates.size(); ++k) {
        for (int p = 0; p < powers[k]; ++p)
            v *= values[covariates[k]];
    }
    return v;
}

// Finds the mean and standard deviation of a fixed effect's covariate product through the index
// list built in the constructor. It returns false, leaving both outputs unchanged, when the effect
// has no covariates or no statistics. Random-effect parameters are numbered within their block, so
// they must not be looked up here.
bool GLMMDesignMatrix::CovariateStats(const AkRegrParameter& parameter, double& mean, double& sd) const {
    const int effect = parameter.GetEffectIndex();
    const std::vector<int>& stats = fpFactorTables->GetCovStatIndices();
    if (parameter.GetNCovariates() == 0 || effect < 0 || effect >= static_cast<int>(stats.size()) ||
        stats[effect] < 0)
        return false;
    const int k = stats[effect];
    const std::vector<double>& means = fpFactorTables->GetCovEffectMeans();
    const std::vector<double>& sds = fpFactorTables->GetCovEffectStddev();
    if (k >= static_cast<int>(means.size()) || k >= static_cast<int>(sds.size()))
        return false;
    mean = means[k];
    sd = sds[k];
    return true;
}

// Falls back to the raw product when there are no statistics. The scaling has to stay in step with
// ComputeScaleValues4Transformation, which supplies the centers and scales for the same columns.
double GLMMDesignMatrix::ComputeDesignRowValueNorm(const double* values, const AkRegrParameter& parameter) const {
    const double v = ComputeDesignRowValue(values, parameter);
    double m = 0.0;
    double s = 0.0;
    if (!CovariateStats(parameter, m, s))
        return v;
    const double root = std::sqrt(m * m + s * s);
    // Centering is limited to a lone covariate in a model with an intercept, since the intercept
    // can absorb the shift. With mean 10 and deviation 2, a value of 14 becomes 2. Other covariate
    // columns are only divided by the root: mean 3 and deviation 4 give 5, so 10 becomes 2.
    const bool singleCovariate = parameter.GetNCovariateMult() == 1 && parameter.GetNFactors() == 0;
    if (singleCovariate && frSettings.GetInterceptUse())
        return s > 0.0 ? (v - m) / s : 1.0;
    if (singleCovariate)
        return s <= 0.0 ? 1.0 : v / root;
    return root > 0.0 ? v / root : v;
}

// Unlike the plain products, this accepts an arbitrary parameter and first checks that the record
// has its factor levels, returning 0 at the first mismatch. A pure factor parameter that matches
// gives 1.
double GLMMDesignMatrix::ComputeDesignRowValueCheck(const double* values, const AkRegrParameter& parameter,
                                                    bool normalize) const {
    const std::vector<int>& factors = parameter.GetFactors();
    const std::vector<int>& categories = parameter.GetCategories();
    for (std::size_t k = 0; k < factors.size(); ++k) {
        // Adding one half before truncation absorbs small rounding errors in a stored code:
        // 2.9999999 becomes 3.4999999 and then 3. The range test below is written in negated form
        // so that NaN also fails it and never reaches the cast.
        const double shifted = values[factors[k]] + 0.5;
        // A value without a whole-number code in the int range matches no category.
        if (!(shifted > -2147483649.0 && shifted < 2147483648.0))
            return 0.0;
        if (static_cast<int>(shifted) != categories[k])
            return 0.0;
    }
    if (parameter.GetNCovariates() == 0)
        return 1.0;
    return normalize ? ComputeDesignRowValueNorm(values, parameter) : ComputeDesignRowValue(values, parameter);
}

// Removes the fixed offset, then the offset variable if there is one, then the mean if asked. A
// response of 12 with offset value 2, no offset variable and mean 7 gives 3.
double GLMMDesignMatrix::ResponseValue(const double* values, bool centerResponse) const {
    double y = values[fDependentVar] - fOffsetValue;
    if (fOffsetVar >= 0)
        y -= values[fOffsetVar];
    if (centerResponse)
        y -= fpFactorTables->GetDepMean();
    return y;
}

// Multinomial rows carry this 0 or 1 in the response column instead of the response itself. The
// comparison is exact, so the dependent variable must hold whole category codes on the same
// numbering as category.
double GLMMDesignMatrix::CategoryIndicator(const double* values, int category) const {
    return values[fDependentVar] == static_cast<double>(category) ? 1.0 : 0.0;
}

// Shared first step of the sparse X rows. The indices are copied because callers go on to shift
// them. On failure indices has already been overwritten while x has not, so neither should be
// used.
bool GLMMDesignMatrix::FillFixedRow(const double* values, std::vector<int>& indices, std::vector<double>& x,
                                    bool normalize) const {
    bool ok = true;
    const std::vector<int>& rows = fpFactorTables->GetRowParameterIndices(values, ok);
    indices.assign(rows.begin(), rows.end());
    if (!ok)
        return false;
    const std::size_t n = indices.size();
    x.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        const int index = indices[j];
        // An index outside the parameter list keeps its slot with value 0, so that indices and x
        // stay parallel and the first slot keeps its meaning for ordinal rows.
        if (index < 0 || index >= fNFixed) {
            x[j] = 0.0;
            continue;
        }
        x[j] = normalize ? ComputeDesignRowValueNorm(values, fvFixedParams[index])
                         : ComputeDesignRowValue(values, fvFixedParams[index]);
    }
    return true;
}

// Sparse X row. For a nominal category the indices move to that category's copy of the columns:
// with 5 fixed parameters, category 2 turns index 3 into 13. The category must therefore be below
// fNCopies.
bool GLMMDesignMatrix::ExpandRowX(const double* values, std::vector<int>& indices, std::vector<double>& x,
                                  bool normalize, int category) const {
    if (!FillFixedRow(values, indices, x, normalize))
        return false;
    const std::size_t n = indices.size();
    if (category >= 0) {
        if (fbNominal) {
            for (int& index : indices)
                index += category * fNFixed;
        } else if (fbOrdinal && n > 0) {
            // The first entry stands for the intercept, so it is redirected to the threshold
            // column of this category and keeps its value. The remaining entries change sign
            // because the ordinal predictor is the threshold minus the effects.
            indices[0] = category;
            for (std::size_t j = 1; j < n; ++j)
                x[j] = -x[j];
        }
    } else if (fbOrdinal) {
        for (int& index : indices)
            index -= fNDependentCategories - 2;
        for (std::size_t j = 1; j < n; ++j)
            x[j] = -x[j];
    }
    return true;
}

// Dense form of the X row, in which columns the record does not touch stay 0 and indices outside
// the parameter list are dropped.
bool GLMMDesignMatrix::ExpandRowX(const double* values, std::vector<double>& x, bool normalize,
                                  int category) const {
    bool ok = true;
    const std::vector<int>& rows = fpFactorTables->GetRowParameterIndices(values, ok);
    if (!ok)
        return false;
    // A nominal category needs room for all copies: 5 fixed parameters and four categories give 15
    // columns, of which only the 5 belonging to the chosen category can be filled.
    const std::size_t length = static_cast<std::size_t>(fbNominal && category >= 0 ? fNCopies * fNFixed : fNFixed);
    x.assign(length, 0.0);
    for (std::size_t j = 0; j < rows.size(); ++j) {
        const int index = rows[j];
        if (index < 0 || index >= fNFixed)
            continue;
        const double v = normalize ? ComputeDesignRowValueNorm(values, fvFixedParams[index])
                                   : ComputeDesignRowValue(values, fvFixedParams[index]);
        // In an ordinal row the first entry is written as 1 in the threshold column and the others
        // are negated, matching the sparse form.
        if (category < 0)
            x[index] = v;
        else if (fbNominal)
            x[category * fNFixed + index] = v;
        else if (fbOrdinal)
            x[j == 0 ? category : index] = j == 0 ? 1.0 : -v;
    }
    return true;
}

// Sparse X row followed by one response entry. The response is appended after the shifting and
// negating, since those steps must not touch it; its column is the first one past the fixed
// columns, or past all their copies for a nominal category.
bool GLMMDesignMatrix::ExpandRowXNu(const double* values, std::vector<int>& indices, std::vector<double>& x,
                                    bool normalize, bool centerResponse, int category) const {
    if (!FillFixedRow(values, indices, x, normalize))
        return false;
    if (fbNominal && category >= 0) {
        for (int& index : indices)
            index += category * fNFixed;
        indices.push_back(fNCopies * fNFixed);
        x.push_back(CategoryIndicator(values, category));
    } else if (fbOrdinal && category >= 0) {
        if (!indices.empty())
            indices[0] = category;
        for (std::size_t j = 1; j < x.size(); ++j)
            x[j] = -x[j];
        indices.push_back(fNFixed);
        x.push_back(CategoryIndicator(values, category));
    } else {
        indices.push_back(fNFixed);
        x.push_back(ResponseValue(values, centerResponse));
    }
    return true;
}

// Sparse Z row with one entry per random effect. The tables return two things: the columns in the
// full layout, and in fvZEffectIndices the position of each effect's parameter within its block's
// basic list. The values are never normalized.
bool GLMMDesignMatrix::ExpandRowZ(const double* values, std::vector<int>& indices, std::vector<double>& z,
                                  bool noSuperSubject, int category) const {
    bool ok = true;
    const std::vector<int>& rows =
        fpFactorTables->GetRowParameterIndicesZ(values, ok, fvZEffectIndices, noSuperSubject, category);
    // The loop below reads one position per random effect, so a list of a different length is
    // treated as failure before anything is written to the outputs.
    if (!ok || static_cast<int>(fvZEffectIndices.size()) != fNRandomEffects)
        return false;
    indices.assign(rows.begin(), rows.begin() + fNRandomEffects);
    z.resize(static_cast<std::size_t>(fNRandomEffects));
    int j = 0;
    for (int b = 0; b < fNBlocks; ++b) {
        const std::vector<AkRegrParameter>& params = fvBasicRandomParams[b];
        const int nEffects = static_cast<int>(fvvNRandEffectParams[b].size());
        // j runs on across blocks while e restarts in each. With blocks of 2 and 1 effects, block
        // 1 reads entry 2.
        for (int e = 0; e < nEffects; ++e, ++j) {
            // A position outside the block's list gives 0, so such an effect contributes nothing
            // but keeps its slot.
            const int q = fvZEffectIndices[j];
            z[j] = q >= 0 && q < static_cast<int>(params.size()) ? ComputeDesignRowValue(values, params[q]) : 0.0;
        }
    }
    // All entries are negated, including the first, because Z has no threshold column to spare.
    if (fbOrdinal && category >= 0) {
        for (double& v : z)
            v = -v;
    }
    return true;
}

// Dense form of the Z row, built by scattering the sparse one from the member buffers.
bool GLMMDesignMatrix::ExpandRowZ(const double* values, std::vector<double>& z, bool noSuperSubject,
                                  int category) const {
    if (!ExpandRowZ(values, fvZIndices, fvZValues, noSuperSubject, category))
        return false;
    // With 120 random columns, 3 nominal copies and 5 super subjects the row has 360 entries, or
    // 72 when noSuperSubject limits it to the layout of one super subject.
    int length = fNRandom;
    if (fbNominal && category >= 0)
        length *= fNCopies;
    if (noSuperSubject && fNSuperSubjects > 0)
        length /= fNSuperSubjects;
    z.assign(static_cast<std::size_t>(length), 0.0);
    for (std::size_t j = 0; j < fvZIndices.size(); ++j) {
        const int index = fvZIndices[j];
        if (index >= 0 && index < length)
            z[index] = fvZValues[j];
    }
    return true;
}

// Sparse row holding X, then Z, then the response. If the Z step fails, the caller's lists already
// contain the X part, so they must be discarded on false.
bool GLMMDesignMatrix::ExpandRowXZNu(const double* values, std::vector<int>& indices, std::vector<double>& row,
                                     bool normalize, bool centerResponse, bool noSuperSubject,
                                     int category) const {
    if (!ExpandRowX(values, indices, row, normalize, category))
        return false;
    if (!ExpandRowZ(values, fvZIndices, fvZValues, noSuperSubject, category))
        return false;
    const bool nominalCategory = fbNominal && category >= 0;
    // All nominal copies of X come before those of Z. With 5 fixed columns, 24 random columns and
    // 3 copies, X takes 0 to 14, Z takes 15 to 86 and the response is at 87, which equals (5 + 24)
    // * 3.
    const int width = nominalCategory ? fNCopies * fNFixed : fNFixed;
    for (std::size_t j = 0; j < fvZIndices.size(); ++j) {
        indices.push_back(fvZIndices[j] + width);
        row.push_back(fvZValues[j]);
    }
    const int randomWidth = noSuperSubject && fNSuperSubjects > 0 ? fNRandom / fNSuperSubjects : fNRandom;
    if (category < 0) {
        indices.push_back(fNFixed + randomWidth);
        row.push_back(ResponseValue(values, centerResponse));
    } else if (fbNominal) {
        indices.push_back((fNFixed + randomWidth) * fNCopies);
        row.push_back(CategoryIndicator(values, category));
    } else if (fbOrdinal) {
        indices.push_back(fNFixed + randomWidth);
        row.push_back(CategoryIndicator(values, category));
    }
    return true;
}

// Dense form of the joined row. X and Z go to separate member buffers first, so a failure in
// either step leaves the caller's row unchanged.
bool GLMMDesignMatrix::ExpandRowXZNu(const double* values, std::vector<double>& row, bool normalize,
                                     bool centerResponse, bool noSuperSubject, int category) const {
    if (!ExpandRowX(values, fvXIndices, fvXValues, normalize, category))
        return false;
    if (!ExpandRowZ(values, fvZIndices, fvZValues, noSuperSubject, category))
        return false;
    const bool nominalCategory = fbNominal && category >= 0;
    const int width = nominalCategory ? fNCopies * fNFixed : fNFixed;
    const int randomWidth = noSuperSubject && fNSuperSubjects > 0 ? fNRandom / fNSuperSubjects : fNRandom;
    const int length = (fNFixed + randomWidth) * (nominalCategory ? fNCopies : 1);
    // The extra entry at position length is the response, so the caller receives length + 1
    // values.
    row.assign(static_cast<std::size_t>(length) + 1, 0.0);
    for (std::size_t j = 0; j < fvXIndices.size(); ++j) {
        const int index = fvXIndices[j];
        if (index >= 0 && index < width)
            row[index] = fvXValues[j];
    }
    for (std::size_t j = 0; j < fvZIndices.size(); ++j) {
        // The lower bound matters because the shift could hide a negative Z index: -1 with a width
        // of 5 would become 4 and overwrite the last fixed column.
        const int index = fvZIndices[j] + width;
        if (index >= width && index < length)
            row[index] = fvZValues[j];
    }
    if (category < 0)
        row[length] = ResponseValue(values, centerResponse);
    else if (fbNominal || fbOrdinal)
        row[length] = CategoryIndicator(values, category);
    return true;
}

// Fills the center and scale of each fixed column except the intercept or thresholds, so entry i
// belongs to parameter skip + i. With an intercept and four ordinal categories, entry 0 describes
// parameter 3. It reads fvFixedParams and therefore has to follow CreateParameters.
void GLMMDesignMatrix::ComputeScaleValues4Transformation() {
    const bool intercept = frSettings.GetInterceptUse();
    const int skip = !intercept ? 0 : (fbOrdinal ? fNDependentCategories - 1 : 1);
    const int n = fNFixed - skip > 0 ? fNFixed - skip : 0;
    fvCenteringValues.assign(n, 0.0);
    fvScalingValues.assign(n, 0.0);
    for (int i = 0; i < n; ++i) {
        const AkRegrParameter& parameter = fvFixedParams[skip + i];
        double m = 0.0;
        double s = 0.0;
        // Columns without covariate statistics, such as pure factor columns, get scale 1 and
        // center 0 and so stay as they are.
        if (!CovariateStats(parameter, m, s)) {
            fvScalingValues[i] = 1.0;
            continue;
        }
        const double root = std::sqrt(m * m + s * s);
        const bool singleCovariate = parameter.GetNCovariateMult() == 1 && parameter.GetNFactors() == 0;
        if (singleCovariate && intercept) {
            if (s > 0.0) {
                fvScalingValues[i] = s;
                fvCenteringValues[i] = m;
            } else {
                // A constant covariate has no spread to divide by, so its mean becomes the scale
                // and the column turns into ones. The fallback to 1 here and in the branches below
                // keeps a scale from being zero.
                fvScalingValues[i] = m != 0.0 ? m : 1.0;
            }
        } else if (singleCovariate) {
            if (s > 0.0)
                fvScalingValues[i] = root > 0.0 ? root : 1.0;
            else
                fvScalingValues[i] = m != 0.0 ? m : 1.0;
        } else {
            fvScalingValues[i] = root > 0.0 ? root : 1.0;
        }
    }
}

// Before CreateParameters has run, the parameter, super-subject and repeated counts show 0, while
// the variable indices and block count are already those of the settings.
void GLMMDesignMatrix::Display() const {
    using namespace AkDisplay_820;
    DisplayText(2L, "Start display of GLMMDesignMatrix");
    DisplayI("Frequency weight variable", fFreqWeightVar);
    DisplayI("Regression weight variable", fRegrWeightVar);
    DisplayI("Dependent variable", fDependentVar);
    DisplayI("Offset variable", fOffsetVar);
    DisplayD("Offset value", fOffsetValue);
    DisplayI("Number of fixed parameters", fNFixed);
    DisplayI("Number of random specifications", fNBlocks);
    DisplayI("Number of random effects", fNRandomEffects);
    DisplayI("Total number of random parameters considering all subjects and groups", fNRandom);
    DisplayI("Number of super subjects", fNSuperSubjects);
    DisplayI("Number of super-subject variables", fNSuperSubjectVars);
    DisplayI("Number of repeated groups", fNRepeatedGroups);
    DisplayI("Number of repeated measure category combinations", fNRepeatedCombinations);
    DisplayB("Have parameters been created", fbParamsCreated);
    DisplayIV("First param indices for fixed effects", fvBeginEffectParams);
    DisplayIV("Numbers of parameters for fixed effects", fvNEffectParams);
    DisplayText(1L, "End display of GLMMDesignMatrix");
}

} // namespace GLMMCovar_800
