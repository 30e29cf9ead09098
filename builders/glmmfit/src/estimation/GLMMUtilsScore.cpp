// The score outputs of the component: the library's request bits for the requested score types
// and the copy of one scored record's outputs, in request order, into the host's flat vector.

#include "glmmfit/estimation/GLMMUtils.h"

#include "genlinfit/GZLScore.h"
#include "genlinfit/GZLScoreStats.h"
#include "glmmfit/estimation/GLMMScoreStats.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkMV.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkVariable.h"

#include <algorithm>
#include <utility>

namespace AkGLMM_800 {

using AkCommon_820::AkMV;
using GLMMConst_800::ScoreType;
using GZLM_NAMESPACE_800::GZLScore;
using GZLM_NAMESPACE_800::GZLScoreStats;

namespace {

using Interval = std::pair<double, double>;

// This test and the next one decide whether a record is written as lists with one entry per
// category or as one number per type.
bool IsNominal(const GLMMSettings& settings) { return settings.GetDistType() == AkConst::DIST_NOMINAL_MULTINOMIAL; }
bool IsOrdinal(const GLMMSettings& settings) { return settings.GetDistType() == AkConst::DIST_ORDINAL_MULTINOMIAL; }

// A library model has a single form of every output: an MQL type reads what its PQL type reads.
ScoreType PqlFormOf(ScoreType type) {
    // Types that are not MQL forms come back unchanged, so applying the function twice gives the
    // same answer as once. The library paths call it before choosing an output; the mixed-model
    // path must not, since its scorer holds separate MQL values.
    switch (type) {
    case GLMMConst_800::SCORE_MQL_XBPRED: return GLMMConst_800::SCORE_XBPRED;
    case GLMMConst_800::SCORE_MQL_XBSTDERROR: return GLMMConst_800::SCORE_XBSTDERROR;
    case GLMMConst_800::SCORE_MQL_MEANPRED: return GLMMConst_800::SCORE_MEANPRED;
    case GLMMConst_800::SCORE_MQL_CIMEAN_LOWER: return GLMMConst_800::SCORE_CIMEAN_LOWER;
    case GLMMConst_800::SCORE_MQL_CIMEAN_UPPER: return GLMMConst_800::SCORE_CIMEAN_UPPER;
    case GLMMConst_800::SCORE_MQL_RESID_LINK: return GLMMConst_800::SCORE_RESID_LINK;
    case GLMMConst_800::SCORE_MQL_RESID: return GLMMConst_800::SCORE_RESID;
    case GLMMConst_800::SCORE_MQL_PEARSON_LINK: return GLMMConst_800::SCORE_PEARSON_LINK;
    case GLMMConst_800::SCORE_MQL_PEARSON: return GLMMConst_800::SCORE_PEARSON;
    case GLMMConst_800::SCORE_MQL_PROBABILITIES: return GLMMConst_800::SCORE_PROBABILITIES;
    case GLMMConst_800::SCORE_MQL_CONF_HIGHEST: return GLMMConst_800::SCORE_CONF_HIGHEST;
    case GLMMConst_800::SCORE_MQL_CONF_DIFFERENCE: return GLMMConst_800::SCORE_CONF_DIFFERENCE;
    case GLMMConst_800::SCORE_MQL_PROPENSITY: return GLMMConst_800::SCORE_PROPENSITY;
    default: return type;
    }
}

// The scorers leave a category of -1 where they predicted none.
double CategoryValue(int category) { return category < 0 ? AkMV::Missing() : static_cast<double>(category); }

// The vector, or fill missing values when it is empty (the library computed none).
void AppendOrFill(const std::vector<double>& source, int fill, std::vector<double>& values) {
    // The filling keeps later outputs at the same offsets whether or not the library computed this
    // one. The lower bound of 0 matters because a negative count converted to an unsigned size
    // would become enormous: with 0 categories the predictor count is -1, and nothing is appended.
    if (source.empty())
        values.insert(values.end(), static_cast<std::size_t>(std::max(fill, 0)), AkMV::Missing());
    else
        values.insert(values.end(), source.begin(), source.end());
}

// One end of every interval, or fill missing values when there are none.
void AppendEnds(const std::vector<Interval>& pairs, bool lower, int fill, std::vector<double>& values) {
    // Follows the same filling rule as AppendOrFill. A caller that passes a fill of 0 gets nothing
    // appended for an empty list.
    if (pairs.empty()) {
        values.insert(values.end(), static_cast<std::size_t>(std::max(fill, 0)), AkMV::Missing());
        return;
    }
    // Keeps the order of the intervals, so calls for the lower and the upper ends of the same list
    // give values that correspond position by position.
    for (const Interval& p : pairs)
        values.push_back(lower ? p.first : p.second);
}

// One library value of a target that is neither nominal nor ordinal, for a PQL-form type.
double GZLScalar(const GZLScoreStats& stats, ScoreType type, bool singleBinomial) {
    // Expects a type already reduced by PqlFormOf; an MQL type would reach the default and read as
    // missing.
    switch (type) {
    case GLMMConst_800::SCORE_XBPRED: return stats.GetXBPRED();
    case GLMMConst_800::SCORE_XBSTDERROR: return stats.GetXBSTDERROR();
    // For a single binomial target this output is the predicted category, and the mean is still
    // available under SCORE_PROBABILITIES. The choice has to agree with the bit
    // TransformScoreTypeForGZLM requests.
    case GLMMConst_800::SCORE_MEANPRED: return singleBinomial ? stats.GetCATPRED() : stats.GetMEANPRED();
    case GLMMConst_800::SCORE_PROBABILITIES: return stats.GetMEANPRED();
    // The library keeps both bounds as one pair, with the lower first, so this case and the next
    // read the same result.
    case GLMMConst_800::SCORE_CIMEAN_LOWER: return stats.GetCIMEANPRED().first;
    case GLMMConst_800::SCORE_CIMEAN_UPPER: return stats.GetCIMEANPRED().second;
    case GLMMConst_800::SCORE_RESID: return stats.GetRESID();
    case GLMMConst_800::SCORE_PEARSON: return stats.GetPEARSONRESID();
    case GLMMConst_800::SCORE_CONF_HIGHEST: return stats.GetConf1();
    case GLMMConst_800::SCORE_CONF_DIFFERENCE: return stats.GetConf2();
    case GLMMConst_800::SCORE_PROPENSITY: return stats.GetRawPropensity();
    // Types with no library counterpart, such as the residuals on the link scale, still yield one
    // value. That keeps one entry per requested type for these targets.
    default: return AkMV::Missing();
    }
}

// The library outputs of a nominal (k - 1 linear predictors, k probabilities and intervals) or
// ordinal (k - 1 of each) target for a PQL-form type. The two families share the library's
// lists, so one reader serves both; only the fill lengths differ.
void AppendGZLMultinomial(const GZLScoreStats& stats, ScoreType type, int nCategories, bool nominal,
                          std::vector<double>& values) {
    // With 3 categories there are 2 linear predictors for either family, but 3 probabilities for a
    // nominal target and 2 for an ordinal one. These counts matter only when the library's list is
    // empty; a filled list is copied at its own length.
    const int nPredictors = nCategories - 1;
    const int nProbabilities = nominal ? nCategories : nCategories - 1;
    switch (type) {
    case GLMMConst_800::SCORE_XBPRED: AppendOrFill(stats.GetXBPREDNOMINAL(), nPredictors, values); break;
    case GLMMConst_800::SCORE_XBSTDERROR: AppendOrFill(stats.GetXBSTDERRORNOMINAL(), nPredictors, values); break;
    case GLMMConst_800::SCORE_MEANPRED: values.push_back(stats.GetCATPRED()); break;
    case GLMMConst_800::SCORE_CIMEAN_LOWER:
        // The flag selects the lower ends; the upper case below reads the same interval list with
        // the flag turned off.
        AppendEnds(stats.GetCIMEANPREDNOMINAL(), true, nProbabilities, values);
        break;
    case GLMMConst_800::SCORE_CIMEAN_UPPER:
        AppendEnds(stats.GetCIMEANPREDNOMINAL(), false, nProbabilities, values);
        break;
    case GLMMConst_800::SCORE_PROBABILITIES: AppendOrFill(stats.GetMEANPREDNOMINAL(), nProbabilities, values); break;
    case GLMMConst_800::SCORE_CONF_HIGHEST: values.push_back(stats.GetConf1()); break;
    case GLMMConst_800::SCORE_CONF_DIFFERENCE: values.push_back(stats.GetConf2()); break;
    case GLMMConst_800::SCORE_PROPENSITY: values.push_back(stats.GetRawPropensity()); break;
    // Unlike GZLScalar, which returns a missing value, this adds no entry at all, so the outputs
    // of the following types move up. Whoever reads the vector has to give such a type a width of
    // 0.
    default: break; // residuals, 19, 21: nothing for these targets
    }
}

// One mixed-model value of a target that is neither nominal nor ordinal.
double GLMMScalar(const GLMMScoreStats& s, ScoreType type, bool singleBinomial) {
    // The type is used as requested, without PqlFormOf, because the record holds a separate field
    // for the PQL and the MQL form of each output.
    switch (type) {
    case GLMMConst_800::SCORE_XBPRED: return s.xbPred;
    case GLMMConst_800::SCORE_MQL_XBPRED: return s.mqlXbPred;
    case GLMMConst_800::SCORE_XBSTDERROR: return s.xbStdError;
    case GLMMConst_800::SCORE_MQL_XBSTDERROR: return s.mqlXbStdError;
    // A single binomial target reports the predicted category, and CategoryValue turns a negative
    // index into a missing value. Other targets report the predicted value.
    case GLMMConst_800::SCORE_MEANPRED: return singleBinomial ? CategoryValue(s.predCategory) : s.predValue;
    case GLMMConst_800::SCORE_MQL_MEANPRED: return singleBinomial ? CategoryValue(s.mqlPredCategory) : s.mqlPredValue;
    case GLMMConst_800::SCORE_CIMEAN_LOWER: return s.lbCIMeanPred;
    case GLMMConst_800::SCORE_MQL_CIMEAN_LOWER: return s.mqlLbCIMeanPred;
    case GLMMConst_800::SCORE_CIMEAN_UPPER: return s.ubCIMeanPred;
    case GLMMConst_800::SCORE_MQL_CIMEAN_UPPER: return s.mqlUbCIMeanPred;
    case GLMMConst_800::SCORE_RESID_LINK: return s.xbResid;
    case GLMMConst_800::SCORE_MQL_RESID_LINK: return s.mqlXbResid;
    case GLMMConst_800::SCORE_RESID: return s.meanResid;
    case GLMMConst_800::SCORE_MQL_RESID: return s.mqlMeanResid;
    case GLMMConst_800::SCORE_PEARSON_LINK: return s.xbPearsonResid;
    case GLMMConst_800::SCORE_MQL_PEARSON_LINK: return s.mqlXbPearsonResid;
    case GLMMConst_800::SCORE_PEARSON: return s.pearsonResid;
    case GLMMConst_800::SCORE_MQL_PEARSON: return s.mqlPearsonResid;
    // Reads the same field as SCORE_MEANPRED does for other targets. For a single binomial target
    // the two types differ: one gives the category, the other this number.
    case GLMMConst_800::SCORE_PROBABILITIES: return s.predValue;
    case GLMMConst_800::SCORE_MQL_PROBABILITIES: return s.mqlPredValue;
    case GLMMConst_800::SCORE_CONF_HIGHEST: return s.confidenceHighest;
    case GLMMConst_800::SCORE_MQL_CONF_HIGHEST: return s.mqlConfidenceHighest;
    case GLMMConst_800::SCORE_CONF_DIFFERENCE: return s.confidenceDifference;
    case GLMMConst_800::SCORE_MQL_CONF_DIFFERENCE: return s.mqlConfidenceDifference;
    case GLMMConst_800::SCORE_PROPENSITY: return s.propensity;
    case GLMMConst_800::SCORE_MQL_PROPENSITY: return s.mqlPropensity;
    // An unknown type still takes one slot, so the position in the output equals the position in
    // the request.
    default: return AkMV::Missing();
    }
}

// The mixed-model outputs of a nominal or ordinal target, as the scorer sized them.
void AppendGLMMMultinomial(const GLMMScoreStats& s, ScoreType type, std::vector<double>& values) {
    // Copies a list at its own length, with no filling: an empty list adds nothing. The reference
    // captured here is the caller's output vector, so repeated calls extend it in request order.
    const auto append = [&values](const std::vector<double>& v) { values.insert(values.end(), v.begin(), v.end()); };
    switch (type) {
    case GLMMConst_800::SCORE_XBPRED: append(s.xbPredCat); break;
    case GLMMConst_800::SCORE_MQL_XBPRED: append(s.mqlXbPredCat); break;
    case GLMMConst_800::SCORE_XBSTDERROR: append(s.xbStdErrorCat); break;
    case GLMMConst_800::SCORE_MQL_XBSTDERROR: append(s.mqlXbStdErrorCat); break;
    case GLMMConst_800::SCORE_MEANPRED: values.push_back(CategoryValue(s.predCategory)); break;
    case GLMMConst_800::SCORE_MQL_MEANPRED: values.push_back(CategoryValue(s.mqlPredCategory)); break;
    // The fill of 0 leaves an empty interval list without any entries. The library path differs
    // here, as it fills the gap with missing values.
    case GLMMConst_800::SCORE_CIMEAN_LOWER: AppendEnds(s.ciPairs, true, 0, values); break;
    case GLMMConst_800::SCORE_MQL_CIMEAN_LOWER: AppendEnds(s.mqlCiPairs, true, 0, values); break;
    case GLMMConst_800::SCORE_CIMEAN_UPPER: AppendEnds(s.ciPairs, false, 0, values); break;
    case GLMMConst_800::SCORE_MQL_CIMEAN_UPPER: AppendEnds(s.mqlCiPairs, false, 0, values); break;
    case GLMMConst_800::SCORE_PROBABILITIES: append(s.predProbabilities); break;
    case GLMMConst_800::SCORE_MQL_PROBABILITIES: append(s.mqlPredProbabilities); break;
    case GLMMConst_800::SCORE_CONF_HIGHEST: values.push_back(s.confidenceHighest); break;
    case GLMMConst_800::SCORE_MQL_CONF_HIGHEST: values.push_back(s.mqlConfidenceHighest); break;
    case GLMMConst_800::SCORE_CONF_DIFFERENCE: values.push_back(s.confidenceDifference); break;
    case GLMMConst_800::SCORE_MQL_CONF_DIFFERENCE: values.push_back(s.mqlConfidenceDifference); break;
    case GLMMConst_800::SCORE_PROPENSITY: values.push_back(s.propensity); break;
    case GLMMConst_800::SCORE_MQL_PROPENSITY: values.push_back(s.mqlPropensity); break;
    default: break; // residuals, 19, 21: nothing for these targets
    }
}

} // namespace

// Builds the request mask for the library scorer. The same types and settings should later go to
// ExtractScoreResultsForGZLM, since both functions make the same choice between category and mean;
// otherwise an output could be read that was never requested.
void GLMMUtils::TransformScoreTypeForGZLM(long& flags, const std::vector<ScoreType>& types,
                                          const GLMMSettings& settings) {
    // Targets with categories are asked for the predicted category in place of the mean.
    const bool categoryPredicted =
        IsNominal(settings) || IsOrdinal(settings) || settings.IsSingleDependentForBinomial();
    // The incoming value is discarded, so bits a caller set beforehand do not survive. An empty
    // list of types gives 0.
    flags = 0;
    for (const ScoreType type : types) {
        // Reducing the type first lets a PQL type and its MQL twin set the same bit. Bits are
        // combined with OR, so repeated types change nothing.
        switch (PqlFormOf(type)) {
        case GLMMConst_800::SCORE_XBPRED: flags |= GZLScore::kXBPRED; break;
        case GLMMConst_800::SCORE_XBSTDERROR: flags |= GZLScore::kXBSTDERROR; break;
        case GLMMConst_800::SCORE_MEANPRED:
            // The conditional is evaluated before the assignment, so exactly one of the two bits
            // is added. For a single binomial target, asking for SCORE_MEANPRED and
            // SCORE_PROBABILITIES sets kCATPRED here and kMEANPRED in the case below.
            flags |= categoryPredicted ? GZLScore::kCATPRED : GZLScore::kMEANPRED;
            break;
        case GLMMConst_800::SCORE_CIMEAN_LOWER:
        // Either bound needs the whole interval, so asking for one or for both sets one and the
        // same bit.
        case GLMMConst_800::SCORE_CIMEAN_UPPER: flags |= GZLScore::kCIMEANPRED; break;
        case GLMMConst_800::SCORE_RESID: flags |= GZLScore::kRESID; break;
        case GLMMConst_800::SCORE_PEARSON: flags |= GZLScore::kPEARSONRESID; break;
        case GLMMConst_800::SCORE_PROBABILITIES: flags |= GZLScore::kMEANPRED; break;
        case GLMMConst_800::SCORE_CONF_HIGHEST: flags |= GZLScore::kConf1; break;
        case GLMMConst_800::SCORE_CONF_DIFFERENCE: flags |= GZLScore::kConf2; break;
        case GLMMConst_800::SCORE_PROPENSITY: flags |= GZLScore::kRawPropensity; break;
        default: break; // residuals on the link scale, 19, 21: the library has none
        }
    }
}

// Writes one record's library outputs in the order of the types. Repeated types are written again,
// and an MQL type repeats the value of its PQL form.
void GLMMUtils::ExtractScoreResultsForGZLM(const GZLScoreStats& stats, const std::vector<ScoreType>& types,
                                           const GLMMSettings& settings, std::vector<double>& values) {
    // The vector holds a single record: results of an earlier call are removed, and a caller that
    // collects records must copy them out first.
    values.clear();
    const bool nominal = IsNominal(settings);
    if (nominal || IsOrdinal(settings)) {
        // This size sets the fill lengths. For 3 categories and the types XBPRED, MEANPRED and
        // CIMEAN_LOWER, with both lists empty, a nominal target gives 2 + 1 + 3 = 6 values and an
        // ordinal one 2 + 1 + 2 = 5.
        const int nCategories = settings.GetDependentSize();
        for (const ScoreType type : types)
            AppendGZLMultinomial(stats, PqlFormOf(type), nCategories, nominal, values);
        return;
    }
    const bool singleBinomial = settings.IsSingleDependentForBinomial();
    // Each type adds exactly one value, so the result has as many entries as the request.
    for (const ScoreType type : types)
        values.push_back(GZLScalar(stats, PqlFormOf(type), singleBinomial));
}

// The counterpart for the mixed-model scorer. It needs no category count, because list lengths
// come from the record itself, and it passes types on unreduced so that MQL requests reach their
// own fields.
void GLMMUtils::ExtractScoreResultsForGLMM(const GLMMScoreStats& stats, const std::vector<ScoreType>& types,
                                           const GLMMSettings& settings, std::vector<double>& values) {
    values.clear();
    if (IsNominal(settings) || IsOrdinal(settings)) {
        // A type may add several values or none, so an offset into the result is the sum of the
        // widths before it, not the index of the type.
        for (const ScoreType type : types)
            AppendGLMMMultinomial(stats, type, values);
        return;
    }
    const bool singleBinomial = settings.IsSingleDependentForBinomial();
    for (const ScoreType type : types)
        values.push_back(GLMMScalar(stats, type, singleBinomial));
}

// Returns the index of the category that stands for true, or -1 when the variable is absent or not
// categorical. Callers must test for -1 before using the result as an index.
int GLMMUtils::GetTrueIndexForFlagVar(int variable, const AkXML_820::AkVarList& vars) {
    const AkXML_820::IAkVariable* v = vars.GetVarAt(variable);
    if (v == nullptr)
        return -1;
    const int level = v->GetMeasureLevel();
    // Numeric and string categories are both accepted; any other measurement level ends here with
    // -1.
    if (level != AkXML_820::IAkVariable::NumericCategoricalLevel &&
        level != AkXML_820::IAkVariable::StringCategoricalLevel)
        return -1;
    // The level alone does not prove the object's class, so the cast is checked at run time and a
    // mismatch gives a null pointer, answered with -1 below.
    const auto* cat = dynamic_cast<const AkXML_820::AkCatVar*>(v);
    return cat != nullptr ? cat->GetBinaryFlagTrueIndex() : -1;
}

} // namespace AkGLMM_800
