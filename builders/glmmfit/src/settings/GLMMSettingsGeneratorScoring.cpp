// Score and other options of the settings generator: which score outputs each record gets, the
// names the host gave some of them, the category limit, user initial covariance parameters and
// the warnings for dropped records.
#include "glmmfit/settings/GLMMSettingsGenerator.h"

#include "glmmfit/settings/GLMMSettingTags.h"
#include "glmmfit/settings/GLMMStatus.h"

namespace AkGLMM_800 {

using AkCommon_820::AkStatus;
using AkCommon_820::AkWarnings;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;
using GLMMConst_800::ScoreType;
namespace Tags = GLMMSettingTags_800;

namespace {

// Reads a text key into name (kept whenever present) and answers whether it asks for the
// output: present and not empty.
bool ReadNamedText(const AkSettings& settings, const std::string& key, std::string* name) {
    // Read into a local first so that name is written just when the key is present; an absent key
    // leaves the caller's string alone. A key present with an empty text clears the name and
    // answers false.
    std::string text;
    if (!settings.GetSettingValByName(key, text))
        return false;
    if (name != nullptr)
        *name = text;
    return !text.empty();
}

// The same for a list of texts: present with at least one entry.
bool ReadNamedTexts(const AkSettings& settings, const std::string& key, std::vector<std::string>* names) {
    std::vector<std::string> texts;
    if (!settings.GetSettingValByName(key, texts))
        return false;
    // Has to be taken before the move below, because a moved-from vector can no longer be relied
    // on to tell whether there were entries.
    const bool wanted = !texts.empty();
    if (names != nullptr)
        *names = std::move(texts);
    return wanted;
}

} // namespace

// Builds the list of requested outputs from the presence of their keys. Names that have a place in
// fSaveFieldNames are stored on the way; for the other outputs a null pointer is passed and just
// the request counts. The distribution and the form of the dependent are read from the record, so
// the target must be parsed before.
AkStatus GLMMSettingsGenerator::ParseScoreParamaters(const AkSettings& settings, GLMMSettings& glmm) {
    // The result is not tested: the limit is optional and its absence is no error.
    settings.GetSettingValByName(Tags::PARA_MAXCATEGORIES, fMaxCategories);

    const AkConst::DistType dist = glmm.GetDistType();
    // Category probabilities exist for the multinomial models and for a binomial with one
    // dependent field. A binomial given as events over trials has no target categories to report,
    // so its probability keys are not even read.
    const bool categoricalTarget = dist == AkConst::DIST_ORDINAL_MULTINOMIAL ||
                                   dist == AkConst::DIST_NOMINAL_MULTINOMIAL || glmm.IsSingleDependentForBinomial();

    // The keys are read in this fixed order, so the request list follows it whatever the order of
    // the settings.
    std::vector<ScoreType> requests;
    // Appends without looking for duplicates. Each score type is passed in one place below, so the
    // list cannot hold a type twice.
    auto request = [&requests](bool wanted, ScoreType type) {
        if (wanted)
            requests.push_back(type);
    };
    if (categoricalTarget)
        request(ReadNamedTexts(settings, Tags::PARA_PREDPROBABILITY, &fSaveFieldNames.predProbability),
                GLMMConst_800::SCORE_PROBABILITIES);
    request(ReadNamedText(settings, Tags::PARA_PREDVALUE, &fSaveFieldNames.predValue), GLMMConst_800::SCORE_MEANPRED);
    // The bounds of the interval are separate requests: a host that names just the lower one gets
    // just the lower one.
    request(ReadNamedTexts(settings, Tags::PARA_LBCIMEANPRED, &fSaveFieldNames.lbCIMeanPred),
            GLMMConst_800::SCORE_CIMEAN_LOWER);
    request(ReadNamedTexts(settings, Tags::PARA_UBCIMEANPRED, &fSaveFieldNames.ubCIMeanPred),
            GLMMConst_800::SCORE_CIMEAN_UPPER);
    request(ReadNamedText(settings, Tags::PARA_PEARSONRESID, &fSaveFieldNames.pearsonResid),
            GLMMConst_800::SCORE_PEARSON);
    // The confidence needs both a name that is not empty and a basis. The name is tested first, so
    // without one the basis is not read; a basis that is neither keyword requests nothing,
    // although name and basis are both kept.
    if (ReadNamedText(settings, Tags::PARA_CONFIDENCE, &fSaveFieldNames.confidence) &&
        settings.GetSettingValByName(Tags::PARA_CONFIDENCEBASEON, fSaveFieldNames.confidenceBaseOn)) {
        request(fSaveFieldNames.confidenceBaseOn == Tags::ENUM_SAVEFIELDS_CIBASEDON_HIGHEST,
                GLMMConst_800::SCORE_CONF_HIGHEST);
        request(fSaveFieldNames.confidenceBaseOn == Tags::ENUM_SAVEFIELDS_CIBASEDON_DIFFERENCE,
                GLMMConst_800::SCORE_CONF_DIFFERENCE);
    }
    request(ReadNamedTexts(settings, Tags::PARA_XBPRED, nullptr), GLMMConst_800::SCORE_XBPRED);
    request(ReadNamedTexts(settings, Tags::PARA_XBSTDERROR, nullptr), GLMMConst_800::SCORE_XBSTDERROR);
    AkSettings propensities;
    std::string propensityName;
    // The name sits inside a nested block. Its presence is what counts here; unlike with the keys
    // read through ReadNamedText, the text itself is not tested.
    request(settings.GetSettingValByName(Tags::PARA_PROPENSITIES, propensities) &&
                propensities.GetSettingValByName(Tags::ATTR_PROPENSITY_NAME, propensityName),
            GLMMConst_800::SCORE_PROPENSITY);
    request(ReadNamedText(settings, Tags::PARA_XBRESID, nullptr), GLMMConst_800::SCORE_RESID_LINK);
    request(ReadNamedText(settings, Tags::PARA_MEANRESID, nullptr), GLMMConst_800::SCORE_RESID);
    request(ReadNamedText(settings, Tags::PARA_XBPEARSONRESID, nullptr), GLMMConst_800::SCORE_PEARSON_LINK);
    // From here on come the MQL counterparts of the scores above, with their own keys and score
    // types. The probabilities follow the same rule about categories as the first request.
    if (categoricalTarget)
        request(ReadNamedTexts(settings, Tags::PARA_MQLPREDPROBABILITY, nullptr), GLMMConst_800::SCORE_MQL_PROBABILITIES);
    request(ReadNamedTexts(settings, Tags::PARA_MQLXBPRED, nullptr), GLMMConst_800::SCORE_MQL_XBPRED);
    request(ReadNamedTexts(settings, Tags::PARA_MQLXBSTDERROR, nullptr), GLMMConst_800::SCORE_MQL_XBSTDERROR);
    request(ReadNamedText(settings, Tags::PARA_MQLPREDVALUE, nullptr), GLMMConst_800::SCORE_MQL_MEANPRED);
    request(ReadNamedTexts(settings, Tags::PARA_MQLLBCIMEANPRED, nullptr), GLMMConst_800::SCORE_MQL_CIMEAN_LOWER);
    request(ReadNamedTexts(settings, Tags::PARA_MQLUBCIMEANPRED, nullptr), GLMMConst_800::SCORE_MQL_CIMEAN_UPPER);
    request(ReadNamedText(settings, Tags::PARA_MQLXBRESID, nullptr), GLMMConst_800::SCORE_MQL_RESID_LINK);
    request(ReadNamedText(settings, Tags::PARA_MQLMEANRESID, nullptr), GLMMConst_800::SCORE_MQL_RESID);
    request(ReadNamedText(settings, Tags::PARA_MQLPEARSONRESID, nullptr), GLMMConst_800::SCORE_MQL_PEARSON);
    request(ReadNamedText(settings, Tags::PARA_MQLXBPEARSONRESID, nullptr), GLMMConst_800::SCORE_MQL_PEARSON_LINK);

    // With no request the setter is not called, so the record keeps the scoring types it already
    // has instead of receiving an empty list.
    if (!requests.empty())
        glmm.SetScoringTypes(requests);
    return AkStatus();
}

// Uses the distribution and the regression weight already in the record to pick the warnings, so
// the target and the weight have to be parsed before this.
AkStatus GLMMSettingsGenerator::ParseOtherParamaters(const AkSettings& settings, const AkVarList& varList,
                                                     GLMMSettings& glmm) {
    std::vector<AkSettings> entries;
    std::vector<double> initialValues;
    if (settings.GetSettingValByName(Tags::PARA_INITIALPARAMETERS, entries))
        for (const AkSettings& entry : entries) {
            // Declared inside the loop so that an entry without values adds nothing, rather than
            // repeating those of the entry before.
            std::vector<double> values;
            entry.GetSettingValByName(Tags::ATTR_INITIALVALUES, values);
            // The blocks are joined in the order of the settings: entries with {1.0, 0.5} and
            // {2.0} give the list {1.0, 0.5, 2.0}. The block boundaries are lost, so the order of
            // the entries decides which parameter a value belongs to.
            initialValues.insert(initialValues.end(), values.begin(), values.end());
        }
    // The type switches to user values just when there is at least one, so empty entries leave the
    // record's own way of finding starting values in place.
    if (!initialValues.empty()) {
        glmm.SetInitialValuesType(GLMMConst_800::INIT_USER);
        glmm.SetInitParams(initialValues);
    }

    // The count is a floating-point number, hence the comparison with 0.0. The general warning
    // comes first and the specific ones follow it.
    if (varList.GetDroppedCount() > 0.0) {
        fWarningMessages.AddWarning(GLMMStatus::Warning(GLMMStatus::kRecordsDropped), AkWarnings::FIRST_LIST);
        // The distribution names the kind of record that was dropped.
        switch (glmm.GetDistType()) {
        case AkConst::DIST_BINOMIAL:
            fWarningMessages.AddWarning(GLMMStatus::Warning(GLMMStatus::kInvalidEventsTrials), AkWarnings::FIRST_LIST);
            break;
        case AkConst::DIST_GAMMA:
        case AkConst::DIST_INVERSE_GAUSSIAN: {
            // The same status object is used for the warning and for its parameter, which ties the
            // distribution's word to this message. Gamma and inverse Gaussian share the message
            // and differ just in that word.
            const AkStatus warning = GLMMStatus::Warning(GLMMStatus::kIllegalDependentValInGammaOrIGauss);
            fWarningMessages.AddWarning(warning, AkWarnings::FIRST_LIST);
            fWarningMessages.AddParameter(warning, glmm.GetDistType() == AkConst::DIST_GAMMA ? Tags::MES_DIST_GAMMA
                                                                                              : Tags::MES_DIST_IGAUSSIAN);
            break;
        }
        case AkConst::DIST_NEGATIVE_BINOMIAL:
        case AkConst::DIST_POISSON: {
            const AkStatus warning = GLMMStatus::Warning(GLMMStatus::kIllegalDependentValInNebinomialOrPoisson);
            fWarningMessages.AddWarning(warning, AkWarnings::FIRST_LIST);
            fWarningMessages.AddParameter(warning, glmm.GetDistType() == AkConst::DIST_POISSON ? Tags::MES_DIST_POISSON
                                                                                                : Tags::MES_DIST_NEGBIN);
            break;
        }
        // The normal and multinomial models have no restriction of their own to report, so just
        // the general warning and perhaps the weight warning apply.
        default:
            break;
        }
        // An index of -1 stands for no regression weight. This test is outside the switch because
        // a weight can cause dropped records with any distribution.
        if (glmm.GetRegrWeightVar() != -1)
            fWarningMessages.AddWarning(GLMMStatus::Warning(GLMMStatus::kRecordsDroppedRegrWeight),
                                        AkWarnings::FIRST_LIST);
    }
    return AkStatus();
}

} // namespace AkGLMM_800
