// The training summary of the statistical-output document (warning messages as keys, the fixed
// and the covariance parameter estimates) and the string maps that describe the random-effect
// parameters the covariance tables refer to.
#include "glmmfit/estimation/GLMMTabrixExporter.h"

#include "genlinfit/GZLConst.h"
#include "glmmfit/estimation/GLMMOutputStats.h"
#include "glmmfit/estimation/GLMMUtils.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "glmmfit/settings/GLMMXMLTags.h"
#include "lsqcore/AkRegrParameterStats.h"
#include "lsqcore/AkRegrTabrixUtil.h"
#include "statbase/core/AkMV.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/pmml/AkTabrixTags.h"
#include "statbase/pmml/AkTabrixUtil.h"
#include "statbase/variables/IAkVariable.h"

#include <algorithm>
#include <cstddef>
#include <memory>

namespace AkGLMM_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkCommon_820::AkWarnings;
using AkXML_820::AkTabrixUtil;
using AkXML_820::XMLElement;
using GLMMCovar_800::GLMMThetaDescriptor;
using ReVero_820::AkRegrParameter;
using ReVero_820::AkRegrParameterStats;
using ReVero_820::AkRegrTabrixUtil;
namespace gx = GLMMXMLTags_800;
namespace pm = AkPMMLTags;
namespace tx = AkTabrixTags;

namespace {

// The names of the parameters of a two-parameter ARMA11 block: the variance, the placeholder of
// the correlation that a block of two rows does not have, and phi.
const char kArmaPlaceholderName[] = "1";
// The first parameter keeps its position, 0, as its name, so BuildCovarianceEstimates writes the
// block as 0, 1 and 2 although only two parameters exist.
const char kArmaPhiName[] = "2";

// Statistics of a perfectly fitting ordinal mixed model: an estimate is exact, so its standard
// error is 0, its test statistic undefined and a non-zero estimate is significant.
void MarkAsExact(AkRegrParameterStats& row) {
    // The row is overwritten in place, so the caller passes a copy of the fit's statistics. An
    // estimate of 1.5 gets significance 0 and the interval 1.5 to 1.5.
    row.stdError = 0.0;
    row.waldChiSquare = AkMV::Missing();
    if (!(row.estimate == 0.0)) {
        row.sig = 0.0;
        row.confLower = row.estimate;
        row.confUpper = row.estimate;
        // The exponentiated bounds are touched only for rows that carry exponentiated values; both
        // then take the same number, as the interval has no width.
        if (row.expValues) {
            row.expLower = GLMMUtils::ExponentOrMissing(row.estimate);
            row.expUpper = row.expLower;
        }
    } else {
        // An estimate of exactly 0 with a standard error of 0 gives no usable test, so
        // significance and bounds are set to missing rather than to 0, which would read as highly
        // significant.
        row.sig = AkMV::Missing();
        row.confLower = AkMV::Missing();
        row.confUpper = AkMV::Missing();
        if (row.expValues) {
            row.expLower = AkMV::Missing();
            row.expUpper = AkMV::Missing();
        }
    }
}


} // namespace

// ---------------------------------------------------------------------------- training summary

AkStatus GLMMTabrixExporter::BuildTrainingSummary(XMLElement* pmmlModel) {
    // The summary is attached before it is filled. When a later step returns an error, the model
    // therefore already holds a summary with whatever was built up to then, and the caller has to
    // act on the status. The children are added in the order messages, fixed estimates, covariance
    // estimates.
    XMLElement* summary = XMLElement::Create(tx::XML_ELE_TRAININGSUMMARY);
    pmmlModel->AddElement(summary);
    BuildMessagesElement(summary);
    const AkStatus status = BuildFixedParamEstimates(summary);
    if (status.IsError()) return status;
    return BuildCovarianceParams(summary);
}

// The number of keys GetWarningMessageKey returns decides the form: one key gives a message with
// its text parameters, several keys give one element per key without parameters, and no key leaves
// the warning out of the document.
void GLMMTabrixExporter::BuildMessagesElement(XMLElement* trainingSummary) {
    // A copy: reading the parameters of a code goes through the collection.
    const std::vector<AkStatus> warnings = fWarnings.GetWarnings(false);
    // Shared by all passes of the loop and cleared before it is filled; otherwise a message would
    // also show the texts of the warnings before it.
    std::vector<std::string> texts;
    for (const AkStatus& warning : warnings) {
        const std::vector<std::string> keys = GetWarningMessageKey(warning.GetErrorCode());
        // An empty list takes this branch too: the inner loop then adds nothing and the warning is
        // skipped, so keys.front() below is reached only with exactly one key.
        if (keys.size() != 1) {
            for (const std::string& key : keys) trainingSummary->AddElement(BuildMultiMsgElement(key, std::string()));
            continue;
        }
        // Only text parameters fill the message; numbers are the host's to word.
        texts.clear();
        for (const AkWarnings::AkParameterValue& p : fWarnings.GetParameters(warning)) {
            if (p.GetType() == AkWarnings::AkParameterValue::STRING_PARAMETER) texts.push_back(p.ToString());
        }
        XMLElement* list = nullptr;
        trainingSummary->AddElement(NewWarningMessage(keys.front(), list));
        AddStringWarningMessageParams(list, texts);
    }
}

// Translates a status code into the message keys of the document. A new warning code stays
// invisible in the output until it gets a case here, because unlisted codes end in the empty list.
std::vector<std::string> GLMMTabrixExporter::GetWarningMessageKey(long code) {
    switch (code) {
    case GLMMStatus::kEmptyGeneralEstFunction:
    case GLMMStatus::kTranslated230088:
        return {gx::XML_VAL_CANT_COMPUTE_DUETO_ZERO_DEGREESOFFREEDOM};
    case GLMMStatus::kBadResidualCovType:
        return {gx::XML_VAL_ResCovTypeIsNotDIAGOrIDWhileNoRepMeasure};
    // One perfect fit affects several results at once, so this code expands to five keys.
    // BuildMessagesElement then writes five messages, and none of them carries parameters.
    case GLMMStatus::kPerfectFit:
        return {gx::XML_VAL_CANT_COMPUTE_CRITERIA_INFO, gx::XML_VAL_ONESCALEPARAM_PERFECTFIT_MODEL,
                gx::XML_VAL_NOT_ESTIMATE_RANDOMEFFECTCOVARIANCES, gx::XML_VAL_SOME_ZEROVALUES_SIGNIFICANCE,
                gx::XML_VAL_NOT_ESTIMATE_RESIDUAL_RANDOMCOVARIANCEPARAMS};
    case GLMMStatus::kTranslated230098:
        return {gx::XML_VAL_ONESCALEPARAM_NOTENOUGH_RECORDS};
    case GLMMStatus::kNumericalProblem:
        return {gx::XML_VAL_NUMERICALPROBLEM};
    case GLMMStatus::kOnlyIntercept:
        return {gx::XML_VAL_ONLY_INTERCEPT};
    case GLMMStatus::kNoFixedEffects:
        return {gx::XML_VAL_NO_FIXEDEFFECTS};
    case GLMMStatus::kNoFixedCoefficients:
        return {gx::XML_VAL_NO_FXIEDCOEFFICIENTS};
    case GLMMStatus::kRobustWithoutSubjects:
        return {gx::XML_VAL_CANT_COMPUTE_ROBUSTCOVARIANCEMATRIX};
    case GLMMStatus::kRobustSEWithoutSubjects:
        return {gx::XML_VAL_CANT_COMPUTE_ROBUSTSTANDARDERRORS};
    case GLMMStatus::kCovStructureChangedToID:
        return {gx::XML_VAL_CHANGED_COVARIANCESTRUCTURE};
    case GLMMStatus::kOneLevelCompareFactor:
        return {gx::XML_VAL_ONLY_ONELEVEL};
    case GLMMStatus::kNonEstimableMeans:
        return {gx::XML_VAL_NO_NONESTIMABLEMEANS};
    case GLMMStatus::kMoreThan20Emmeans:
        return {gx::XML_VAL_MoreThan20EMMeansSpecifications};
    case GLMMStatus::kPredictorTooManyValues:
        return {gx::XML_VAL_PredictorHasMoreThanSpecifiedNumCategories};
    case GLMMStatus::kHasSubjectNotUse:
        return {gx::XML_VAL_HasSubjectNotUse};
    case GLMMStatus::kEmmeansPairwiseSig:
        return {gx::XML_VAL_SigValsOfAllEMMEANSPairwiseContrastAreMissing};
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------- fixed effects

AkStatus GLMMTabrixExporter::BuildFixedParamEstimates(XMLElement* trainingSummary) {
    // The two vectors are parallel: row i holds the statistics of parameter i. There may be more
    // rows than parameters, as with the extra row of the negative binomial k.
    return BuildFixedEstimatesOf(trainingSummary, fpOutputStats->GetBetaParamStats(),
                                 fpOutputStats->GetBetaParameters());
}

AkStatus GLMMTabrixExporter::BuildFixedEstimatesOf(XMLElement* trainingSummary,
                                                   const std::vector<AkRegrParameterStats>& rows,
                                                   const std::vector<AkRegrParameter>& parameters) {
    const AkConst::DistType dist = fSettings.GetDistType();
    // A negative binomial model goes on even without fixed parameters, since its k may still have
    // to be shown. With 0 parameters and 1 row, for instance, that single row is k.
    if ((rows.empty() || parameters.empty()) && dist != AkConst::DIST_NEGATIVE_BINOMIAL) return AkStatus();
    const std::size_t nParameters = parameters.size();

    if (dist == AkConst::DIST_ORDINAL_MULTINOMIAL) {
        // Surplus rows are allowed and cut off by the copy below; too few rows would make the
        // iterator range run past the end, so that case is an error.
        if (rows.size() < nParameters) return GLMMStatus::Error(GLMMStatus::kInternalError);
        std::vector<AkRegrParameterStats> copy(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(nParameters));
        // Both conditions are needed: a perfect fit without random or repeated effects keeps the
        // statistics as they were computed.
        if (HasDocumentWarning(GLMMStatus::kPerfectFit) && HasRandomOrRepeatedEffects()) {
            for (AkRegrParameterStats& row : copy) MarkAsExact(row);
        }
        trainingSummary->AddElement(AkRegrTabrixUtil::CreateParameterEstimates(
            copy, fSettings, fVarList, parameters, gx::XML_ATT_PARAMTYPE, gx::XML_VAL_FIXED, nullptr, true));
        return AkStatus();
    }

    if (dist == AkConst::DIST_NOMINAL_MULTINOMIAL) {
        // One block of parameters per target category but the last, the reference.
        const int target = fSettings.GetDependent();
        const AkXML_820::IAkVariable* variable = fVarList.GetVarAt(target);
        // A target that cannot be found counts as having 0 categories and so ends in the error
        // below, which also keeps nBlocks at 1 or more for the division.
        const int nCategories = variable != nullptr ? variable->GetNumberOfCategories() : 0;
        if (nCategories < 2) return GLMMStatus::Error(GLMMStatus::kInternalError);
        const std::size_t nBlocks = static_cast<std::size_t>(nCategories - 1);
        // The parameters are expected in equal runs, one after the other per category. With 4
        // categories and 12 parameters there are 3 blocks of 4, at positions 0 to 3, 4 to 7 and 8
        // to 11.
        const std::size_t m = nParameters / nBlocks;
        // Only the rows need this check: m comes from an integer division of nParameters, so
        // nBlocks * m cannot exceed the number of parameters.
        if (rows.size() < nBlocks * m) return GLMMStatus::Error(GLMMStatus::kInternalError);
        std::vector<AkRegrParameterStats> blockRows;
        std::vector<AkRegrParameter> blockParameters;
        for (std::size_t c = 0; c < nBlocks; ++c) {
            const auto from = static_cast<std::ptrdiff_t>(c * m);
            const auto to = static_cast<std::ptrdiff_t>(c * m + m);
            blockRows.assign(rows.begin() + from, rows.begin() + to);
            blockParameters.assign(parameters.begin() + from, parameters.begin() + to);
            // The segment names the target category the block belongs to; without it the estimate
            // tables of the categories could not be told apart.
            XMLElement* segment = AkTabrixUtil::CreateElemSegmentInfo(BuildFieldInfo(target, static_cast<int>(c)));
            trainingSummary->AddElement(AkRegrTabrixUtil::CreateParameterEstimates(
                blockRows, fSettings, fVarList, blockParameters, gx::XML_ATT_PARAMTYPE, gx::XML_VAL_FIXED, segment,
                false));
        }
        return AkStatus();
    }

    // The negative binomial k, when the fit estimated it: with the fixed-effects fit its statistics
    // row follows the parameters' rows; a mixed model shows the settings' value only.
    const bool negativeBinomialParam = dist == AkConst::DIST_NEGATIVE_BINOMIAL &&
                                       fSettings.GetDistParamType() == GZLConst_800::DIST_PARAM_MLE;
    const bool fixedEffectsFit = !HasRandomOrRepeatedEffects();
    // At least one row beyond the parameters is required, because rows.back() is taken as k below.
    // With 5 parameters there must be 6 rows; with only 5, the last coefficient would be shown as
    // k.
    if (negativeBinomialParam && fixedEffectsFit && rows.size() <= nParameters)
        return GLMMStatus::Error(GLMMStatus::kInternalError);

    XMLElement* estimates = AkRegrTabrixUtil::CreateParameterEstimates(
        rows, fSettings, fVarList, parameters, gx::XML_ATT_PARAMTYPE, gx::XML_VAL_FIXED, nullptr, false);
    // k is appended after the table has been created, so it follows the regular parameters. When k
    // was not estimated by maximum likelihood, no element is written for it.
    if (negativeBinomialParam) {
        XMLElement* k = nullptr;
        if (fixedEffectsFit) {
            k = AkRegrTabrixUtil::CreateElemParamStats(rows.back(), gx::XML_VAL_NEGATIVEBINOMIALPARAM, false);
            k->AddAttribute(tx::XML_ATT_PARAMLABEL, gx::XML_VAL_NEGATIVEBINOMIAL);
        } else {
            // Without a statistics row the element is put together by hand and carries just the
            // name, the label and the estimate: no standard error, test or interval.
            k = XMLElement::Create(tx::XML_ELE_PARAMSTATS);
            k->AddAttribute(tx::XML_ATT_PARAMNAME, gx::XML_VAL_NEGATIVEBINOMIALPARAM);
            k->AddAttribute(tx::XML_ATT_PARAMLABEL, gx::XML_VAL_NEGATIVEBINOMIAL);
            AddNumberAttribute(k, tx::XML_ATT_ESTIMATE, fSettings.GetDistParam());
        }
        estimates->AddElement(k);
    }
    trainingSummary->AddElement(estimates);
    return AkStatus();
}

// ---------------------------------------------------------------------------- covariance parameters

AkStatus GLMMTabrixExporter::BuildCovarianceParams(XMLElement* trainingSummary) {
    const std::vector<GLMMThetaDescriptor>& descriptors = fpOutputStats->GetThetaParameters();
    // A model without covariance parameters gets no covariance tables, and that is not an error.
    if (descriptors.empty()) return AkStatus();
    const std::vector<AkRegrParameterStats>& rows = fpOutputStats->GetThetaParamStats();
    const ReVero_820::AkBitSet& nonRedundant = fpOutputStats->GetRedundancyIndicatorsTheta();
    const std::vector<std::vector<AkRegrParameter>>& randomGroups = fpOutputStats->GetRandomGroupBasicParameters();
    const std::vector<AkRegrParameter>& repeatedGroups = fpOutputStats->GetRepeatedGroupParameters();
    const int nBlocks = static_cast<int>(randomGroups.size());
    const int nDescriptors = static_cast<int>(descriptors.size());
    const bool nominal = fSettings.GetDistType() == AkConst::DIST_NOMINAL_MULTINOMIAL;
    const AkStatus outOfRange = GLMMStatus::Error(GLMMStatus::kInternalError);

    // The position of the next unread theta. The blocks do not store where they start, so every
    // path that goes on to another block or group has to advance d by exactly the number of
    // parameters it wrote.
    int d = 0;
    std::vector<XMLElement*> fields;
    // The extra pass, b == nBlocks, handles the repeated block, so the loop body runs once even
    // when there are no random blocks.
    for (int b = 0; b <= nBlocks; ++b) {
        const bool repeated = b == nBlocks;
        // The blocks come from the output statistics but the specification from the settings; this
        // keeps the index into GetRandomSpecs in range if the two disagree.
        if (!repeated && b >= fSettings.GetNRandomSpecs()) return outOfRange;
        const GLMMRandomSpec& spec = repeated ? fSettings.GetRepeated() : fSettings.GetRandomSpecs()[static_cast<std::size_t>(b)];

        // For a nominal target the residual is one parameter at the very end. It is addressed
        // directly because d has only moved through the run of the first category and does not
        // point to the residual here. Returning also ends the loop, this being its last pass.
        if (nominal && repeated)
            return BuildCovarianceEstimates(trainingSummary, b, true, nDescriptors - 1, 1, nullptr, descriptors, rows,
                                            nonRedundant);
        // The descriptor at d is read next to find the size of the block. The repeated pass needs
        // one as well: if the random blocks have used up all thetas, d equals nDescriptors and the
        // export ends in an error.
        if (d < 0 || d >= nDescriptors) return outOfRange;
        // A variance-components block has one parameter per effect; any other block says its count.
        const int c = descriptors[static_cast<std::size_t>(d)].covType == GLMMConst_800::COVAR_VC
                          ? static_cast<int>(spec.GetEffects().size())
                          : descriptors[static_cast<std::size_t>(d)].nParamsInBlock;

        // The last descriptor is the residual and is left out of the width of a run. With 3
        // categories and 9 descriptors, each run has (9 - 1) / 2 = 4 thetas. A first block of 2
        // parameters is then found at 0 and 4, the next block at 2 and 6, and the residual at 8.
        if (nominal) {
            // The thetas come in one run per non-reference target category.
            const int nCategories = fSettings.GetDependentNCategs();
            if (nCategories < 2) return outOfRange;
            const int width = (nDescriptors - 1) / (nCategories - 1);
            for (int h = 0; h + 1 < nCategories; ++h) {
                const int f = d + h * width;
                if (f >= nDescriptors) return outOfRange;
                const int category = descriptors[static_cast<std::size_t>(f)].targetCategory;
                XMLElement* segment = AkTabrixUtil::CreateElemSegmentInfo(BuildFieldInfo(fSettings.GetDependent(), category));
                const AkStatus status = BuildCovarianceEstimates(trainingSummary, b, false, f, c, segment, descriptors, rows,
                                                                  nonRedundant);
                if (status.IsError()) return status;
            }
            // One step of c is enough although several tables were written: d moves within the
            // first category's run, and h * width reaches the same block in the other runs.
            d += c;
            continue;
        }

        const std::vector<AkRegrParameter>& groups = repeated ? repeatedGroups : randomGroups[static_cast<std::size_t>(b)];
        // Without groups the block has a single run of thetas and its table carries no segment.
        if (groups.empty()) {
            const AkStatus status =
                BuildCovarianceEstimates(trainingSummary, b, repeated, d, c, nullptr, descriptors, rows, nonRedundant);
            if (status.IsError()) return status;
            d += c;
            continue;
        }
        // Each group has its own run of thetas, headed by the group's categories.
        const std::vector<int>& groupFields = groups.front().GetFactors();
        // All groups of a block share the parameter count c and the fields of the first group. Two
        // groups with c = 3 starting at d = 0 read the thetas 0 to 2 and 3 to 5, and the next
        // block starts at 6. BuildCovarianceEstimates checks each run against the end of the
        // descriptors.
        for (const AkRegrParameter& group : groups) {
            fields.clear();
            const std::vector<int>& codes = group.GetCategories();
            // Stops at the shorter of the two lists, so a group with fewer codes than fields gets
            // a shorter heading instead of a read past the end.
            for (std::size_t g = 0; g < groupFields.size() && g < codes.size(); ++g)
                fields.push_back(BuildFieldInfo(groupFields[g], codes[g]));
            const AkStatus status = BuildCovarianceEstimates(trainingSummary, b, repeated, d, c,
                                                             AkTabrixUtil::CreateElemSegmentInfo(fields), descriptors,
                                                             rows, nonRedundant);
            if (status.IsError()) return status;
            d += c;
        }
    }
    return AkStatus();
}

// Writes one table for the thetas first to first + count - 1. The table is attached to the summary
// only at the end, so a failing call adds nothing to the summary.
AkStatus GLMMTabrixExporter::BuildCovarianceEstimates(XMLElement* trainingSummary, int block, bool repeated, int first,
                                                      int count, XMLElement* firstChild,
                                                      const std::vector<GLMMThetaDescriptor>& descriptors,
                                                      const std::vector<AkRegrParameterStats>& rows,
                                                      const ReVero_820::AkBitSet& nonRedundant) {
    std::unique_ptr<XMLElement> estimates(XMLElement::Create(tx::XML_ELE_PARAMESTIMATES));
    if (repeated) {
        estimates->AddAttribute(gx::XML_ATT_PARAMTYPE, gx::XML_VAL_REPEATED);
    } else {
        estimates->AddAttribute(gx::XML_ATT_PARAMTYPE, gx::XML_VAL_RANDOM);
        // The block number counts from 0, while the string maps count from 1: the labels of block
        // 0 refer to map 1, which is why block + 1 is passed on below.
        estimates->AddAttribute(tx::XML_ATT_BLOCKNUM, static_cast<double>(block));
    }
    if (firstChild != nullptr) estimates->AddElement(firstChild);

    const AkStatus outOfRange = GLMMStatus::Error(GLMMStatus::kInternalError);
    // The signs are tested first, since a negative number would turn into a huge one in the cast.
    // Both vectors are checked because the same position q is used in each of them.
    if (first < 0 || count < 0 || static_cast<std::size_t>(first) + static_cast<std::size_t>(count) > descriptors.size() ||
        static_cast<std::size_t>(first) + static_cast<std::size_t>(count) > rows.size())
        return outOfRange;

    std::vector<XMLElement*> labels;
    // The status is not needed here: the one failure still possible after the range check is a bad
    // outputIndex, and the loop below tests that again for every parameter.
    BuildPrintableList4Spec(descriptors, first, count, block + 1, labels);
    // The labels stay the list's: every parameter gets a copy of its label.
    const auto deleteLabels = [&labels]() {
        for (XMLElement* label : labels) delete label;
    };

    // A two-row ARMA11 block has no correlation parameter; its place is kept with a placeholder.
    const bool arma = count == 2 && descriptors[static_cast<std::size_t>(first)].covType == GLMMConst_800::COVAR_ARMA11;
    for (int j = 0; j < count; ++j) {
        const int q = first + j;
        const int x = descriptors[static_cast<std::size_t>(q)].outputIndex;
        // outputIndex is relative to the block, not to the whole descriptor list, so it must lie
        // between 0 and count - 1 to serve as an index into labels.
        if (x < 0 || x >= count) {
            deleteLabels();
            return outOfRange;
        }
        const std::string name = arma && j == 1 ? std::string(kArmaPhiName) : std::to_string(j);
        // The set holds the parameters that are not redundant, hence the negation: a theta missing
        // from it is flagged as redundant.
        XMLElement* stats =
            AkRegrTabrixUtil::CreateElemParamStats(rows[static_cast<std::size_t>(q)], name, !nonRedundant.IsIn(q));
        // BuildPrintableList4Spec files each label under the descriptor's outputIndex, so the
        // lookup uses x and not j. The entry may be null, and the parameter is then written
        // without a label.
        if (labels[static_cast<std::size_t>(x)] != nullptr) stats->AddElement(labels[static_cast<std::size_t>(x)]->Clone());
        estimates->AddElement(stats);
        // Written right after the first parameter so that it stands between the variance and phi.
        // It is flagged as redundant and has estimate and standard error 0, which marks it as a
        // value that was not estimated.
        if (arma && j == 0) {
            AkRegrParameterStats placeholder;
            placeholder.estimate = 0.0;
            placeholder.stdError = 0.0;
            XMLElement* rho = AkRegrTabrixUtil::CreateElemParamStats(placeholder, kArmaPlaceholderName, true);
            rho->AddElement(BuildPrintableListEle(gx::XML_VAL_ARMA11RH0, true, 0));
            estimates->AddElement(rho);
        }
    }
    // The document holds clones only, so the originals have to be deleted here, just as on the
    // error return inside the loop.
    deleteLabels();
    trainingSummary->AddElement(estimates.release());
    return AkStatus();
}

AkStatus GLMMTabrixExporter::BuildPrintableList4Spec(const std::vector<GLMMThetaDescriptor>& descriptors, int first,
                                                     int count, int mapId, std::vector<XMLElement*>& labels) {
    // Old entries are overwritten without being deleted, so the list must not own any labels on
    // entry. Afterwards the caller owns the labels in it, also when an error is returned.
    // Positions no descriptor points to stay null.
    labels.assign(static_cast<std::size_t>(std::max(count, 0)), nullptr);
    const AkStatus outOfRange = GLMMStatus::Error(GLMMStatus::kInternalError);
    if (count <= 0) return AkStatus();
    if (first < 0 || static_cast<std::size_t>(first) + static_cast<std::size_t>(count) > descriptors.size())
        return outOfRange;

    // Stores the label of the k-th descriptor of the block at the descriptor's output index.
    const auto store = [&](int k, XMLElement* label) {
        // Takes over the label in either case: it is deleted when the index is out of range and
        // owned by the list otherwise. Callers must not use it after the call.
        const int x = descriptors[static_cast<std::size_t>(first + k)].outputIndex;
        if (x < 0 || x >= count) {
            delete label;
            return false;
        }
        // If two descriptors share an output index, the later label replaces the earlier one,
        // which would leak without this delete. For a position still empty, deleting null does
        // nothing.
        delete labels[static_cast<std::size_t>(x)];
        labels[static_cast<std::size_t>(x)] = label;
        return true;
    };
    const auto keyForm = [&](int k) {
        return BuildPrintableListEle(descriptors[static_cast<std::size_t>(first + k)].pattern, true, 0);
    };
    const auto rowColumnLabel = [&](int k, int row, int column) {
        XMLElement* label = keyForm(k);
        label->AddElement(BuildPrintableListEle(row, false, 0));
        label->AddElement(BuildPrintableListEle(column, false, 0));
        return label;
    };

    const GLMMThetaDescriptor& head = descriptors[static_cast<std::size_t>(first)];
    const int s = head.blockSize;
    if (head.covType == GLMMConst_800::COVAR_UN) {
        // The lower triangle by rows, both numbered from 1.
        int k = 0;
        // With s = 3 the positions 0 to 5 stand for (1,1), (2,1), (2,2), (3,1), (3,2) and (3,3).
        // The tests on k end the walk early if the block has fewer parameters than the full
        // triangle.
        for (int r = 1; r <= s && k < count; ++r) {
            for (int c = 1; c <= r && k < count; ++c, ++k) {
                if (!store(k, rowColumnLabel(k, r, c))) return outOfRange;
            }
        }
        return AkStatus();
    }
    if (head.covType == GLMMConst_800::COVAR_UNR) {
        // Row r (from 0) starts with its standard deviation, a map key, followed by its r
        // correlations with the earlier rows (numbered from 1).
        for (int r = 0; r < s; ++r) {
            // The rows before row r take up 1 + 2 + ... + r places. For s = 3 the standard
            // deviations are at 0, 1 and 3, and the correlations fill 2, 4 and 5.
            const int diagonal = r * (r + 1) / 2;
            if (diagonal >= count) break;
            const GLMMThetaDescriptor& sigma = descriptors[static_cast<std::size_t>(first + diagonal)];
            XMLElement* label = keyForm(diagonal);
            // The index is a key into the string map of this block, so mapId has to be the id that
            // BuildStringMap gives to the same block.
            label->AddElement(BuildPrintableListEle(sigma.patternIndex, true, mapId));
            if (!store(diagonal, label)) return outOfRange;
            for (int c = 1; c <= r && diagonal + c < count; ++c) {
                if (!store(diagonal + c, rowColumnLabel(diagonal + c, r, c))) return outOfRange;
            }
        }
        return AkStatus();
    }
    for (int k = 0; k < count; ++k) {
        const GLMMThetaDescriptor& descriptor = descriptors[static_cast<std::size_t>(first + k)];
        XMLElement* label = keyForm(k);
        // A patternIndex of -1 means that the pattern alone describes the parameter. Otherwise the
        // index is a key into the block's map for a row variance and a plain number for anything
        // else.
        if (descriptor.patternIndex != -1) {
            label->AddElement(descriptor.isRowVariance ? BuildPrintableListEle(descriptor.patternIndex, true, mapId)
                                                       : BuildPrintableListEle(descriptor.patternIndex, false, 0));
        }
        if (!store(k, label)) return outOfRange;
    }
    return AkStatus();
}

// ---------------------------------------------------------------------------- string maps

void GLMMTabrixExporter::BuildStringMap(XMLElement* pmmlModel, int index, const std::vector<AkRegrParameter>& parameters) {
    XMLElement* map = XMLElement::Create(tx::XML_ELE_STRINGMAP);
    // This id is what the covariance labels refer to as block + 1; the two have to change
    // together.
    map->AddAttribute(tx::XML_ATT_MAPID, static_cast<double>(index + 1));
    // An index outside the random specifications selects the repeated effects. This fits
    // BuildCovarianceParams, where the repeated block follows the last random one.
    const std::vector<ReVero_820::AkModelEffect>& effects =
        index >= 0 && index < fSettings.GetNRandomSpecs()
            ? fSettings.GetRandomSpecs()[static_cast<std::size_t>(index)].GetEffects()
            : fSettings.GetRepeated().GetEffects();
    const std::vector<int>& artificial = fSettings.GetArtificialVars();
    const auto isArtificial = [&artificial](int field) {
        return std::find(artificial.begin(), artificial.end(), field) != artificial.end();
    };

    std::string unusedLabel;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const AkRegrParameter& parameter = parameters[i];
        const std::vector<int>& factors = parameter.GetFactors();
        XMLElement* description = nullptr;
        // A parameter of a renamed copy of a field is shown under the field's own name.
        if (std::any_of(factors.begin(), factors.end(), isArtificial)) {
            description = XMLElement::Create(tx::XML_ELE_REGRESSIONPARAM);
            const std::vector<int>& codes = parameter.GetCategories();
            for (std::size_t k = 0; k < factors.size(); ++k) {
                // A factor without a category code is passed on with -1, which also avoids reading
                // past the end of a shorter code list.
                const int code = k < codes.size() ? codes[k] : -1;
                description->AddElement(
                    AkTabrixUtil::CreateElemFactor(GetVariableName(factors[k]), GetCategoryLabel(factors[k], code), false));
            }
        } else {
            description = AkRegrTabrixUtil::CreateRegrParam(effects, parameter, fVarList, unusedLabel);
        }
        XMLElement* entry = XMLElement::Create(tx::XML_ELE_MAPENTRY);
        // Entries are named by the parameter's position, counted from 0, so the order of
        // parameters must match the indexes used as keys in the labels.
        entry->AddAttribute(tx::XML_ATT_MAPNAME, static_cast<double>(i));
        entry->AddElement(AkTabrixUtil::CreateElemLabel(std::string(), description));
        map->AddElement(entry);
    }
    pmmlModel->AddElement(map);
}

} // namespace AkGLMM_800
