// The predictive summary and the model diagnostics of the statistical-output document: counts,
// number of predictors, model size and accuracy; information criteria, grand mean, covariance
// counts, chart data, classification table, G blocks, the first subject's records and the effect
// tests; and the small element helpers that the marginal-means tables share.
#include "glmmfit/estimation/GLMMTabrixExporter.h"

#include "glmmfit/estimation/GLMMFirstSubjectData.h"
#include "glmmfit/estimation/GLMMGBlock.h"
#include "glmmfit/estimation/GLMMOutputStats.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "glmmfit/settings/GLMMXMLTags.h"
#include "lsqcore/AkEmmeansStats.h"
#include "lsqcore/AkModelTestStats.h"
#include "lsqcore/AkTestStats.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/pmml/AkTabrixTags.h"
#include "statbase/pmml/AkTabrixUtil.h"
#include "statbase/pmml/AkVariateData.h"
#include "statbase/variables/IAkEncoder.h"
#include "statbase/variables/IAkVariable.h"

#include <algorithm>
#include <cstddef>

namespace AkGLMM_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkCommon_820::AkWarnings;
using AkXML_820::AkTabrixUtil;
using AkXML_820::IAkVariable;
using AkXML_820::XMLElement;
namespace gx = GLMMXMLTags_800;
namespace pm = AkPMMLTags;
namespace tx = AkTabrixTags;

namespace {

// Texts of the summary and diagnostics that the vocabulary table does not name.
const char kAlgorithmName[] = "GLMM";
const char kTargetDistribution[] = "TargetDistribution";
const char kClassificationTable[] = "classificationTable";
// These two labels serve targets that are not a single dependent field and so have no categories
// to decode. The classification table takes them in this order, Non-Event first.
const char kNonEventLabel[] = "Non-Event";
const char kEventLabel[] = "Event";

// The largest number of categories a factor of a marginal-means table may have.
constexpr int kMaxFactorCategories = 50;

// Flags of an effect test whose values are adjusted for a perfectly fitting ordinal model: the
// values are written as they are; the tested combination is zero (no significance); it is not
// (significance 0).
constexpr int kTestAsComputed = 0;
// The effect-test writer acts on the values 1 and 3 only; with another flag the statistics go out
// as computed.
constexpr int kTestZeroCombination = 1;
constexpr int kTestNonZeroCombination = 3;

// Binomial counts as categorical here even when the target is given as events and trials. Code
// that must tell the two forms apart has to ask the settings as well, as the scatter plot does.
bool IsCategoricalTarget(AkConst::DistType dist) {
    return dist == AkConst::DIST_BINOMIAL || dist == AkConst::DIST_ORDINAL_MULTINOMIAL ||
           dist == AkConst::DIST_NOMINAL_MULTINOMIAL;
}

bool IsCategoricalLevel(int level) {
    return level == IAkVariable::NumericCategoricalLevel || level == IAkVariable::StringCategoricalLevel;
}


} // namespace

// ---------------------------------------------------------------------------- names

std::string GLMMTabrixExporter::GetRawVariableName(int index) const {
    // A negative index stands for no field and is never passed to the list. Such an index and an
    // unknown field both give an empty name.
    const IAkVariable* variable = index >= 0 ? fVarList.GetVarAt(index) : nullptr;
    return variable != nullptr ? variable->GetVariableName() : std::string();
}

// Turns a category code into its text through the encoder of the field. A negative field, an
// unknown field and a field without an encoder all give an empty label, so callers need no checks
// of their own.
std::string GLMMTabrixExporter::GetCategoryLabel(int field, int code) const {
    const IAkVariable* variable = field >= 0 ? fVarList.GetVarAt(field) : nullptr;
    const AkXML_820::IAkEncoder* encoder = variable != nullptr ? variable->GetEncoder() : nullptr;
    return encoder != nullptr ? encoder->Decode(code) : std::string();
}

XMLElement* GLMMTabrixExporter::BuildFieldInfo(int field, int code) const {
    return AkTabrixUtil::CreateElemFieldInfo(GetRawVariableName(field), GetCategoryLabel(field, code), false);
}

// Finds only what has been recorded so far: a warning added to the document after this call does
// not change the answer already given.
bool GLMMTabrixExporter::HasDocumentWarning(long code) const {
    const std::vector<AkStatus>& list = fWarnings.GetWarnings(false);
    return std::any_of(list.begin(), list.end(), [code](const AkStatus& s) { return s.GetErrorCode() == code; });
}

// True for a mixed model: at least one random-effect block, or a repeated specification that
// differs from the default.
bool GLMMTabrixExporter::HasRandomOrRepeatedEffects() const {
    return fSettings.GetNRandomSpecs() > 0 || !fSettings.GetRepeated().IsDefault();
}

// ---------------------------------------------------------------------------- predictive summary

void GLMMTabrixExporter::BuildPredictiveSummary(XMLElement* parent) {
    XMLElement* summary = XMLElement::Create(tx::XML_ELE_PREDICTIVESUMMARY);
    summary->AddAttribute(tx::XML_ATT_TARGETFIELD, GetTargetName());
    summary->AddAttribute(tx::XML_ATT_DATAUSAGE, tx::XML_VAL_DATAUSAGE_TRAINING);
    summary->AddAttribute(tx::XML_VAL_ALGORITHMNAME, kAlgorithmName);
    parent->AddElement(summary);

    // Records the build did not use: those the dictionary dropped and those the fit left out.
    XMLElement* counts = XMLElement::Create(tx::XML_ELE_COUNTS);
    // Both totals come from the fit, not from the variable list, so they count the records that
    // the estimation used.
    const double totalFreq = fpOutputStats->GetTotalFreqWeight();
    const double totalCount = fpOutputStats->GetUnweightedCount();
    AddNumberAttribute(counts, tx::XML_ATT_TOTALFREQ, totalFreq);
    AddNumberAttribute(counts, tx::XML_ATT_TOTALCOUNT, totalCount);
    // Example: if the list dropped 5 records and counts 100, and the fit used 97 of them, the
    // result is 5 + (100 - 97) = 8.
    const double droppedCount = fVarList.GetDroppedCount() + (fVarList.GetUnWeightedCount() - totalCount);
    AddNumberAttribute(counts, tx::XML_ATT_DROPPEDCOUNT, droppedCount);
    AddNumberAttribute(counts, tx::XML_ATT_BADWEIGHTCOUNT, fVarList.GetBadWeightCount());
    // Without frequency weights every record weighs 1: the dropped frequency is the dropped
    // count, whatever weighted counts the host left in the list.
    AddNumberAttribute(counts, tx::XML_ATT_DROPPEDFREQ,
                       fSettings.GetFrequencyWeightVar() < 0
                           ? droppedCount
                           : fVarList.GetWeightedDroppedCount() + (fVarList.GetWeightedCount() - totalFreq));
    summary->AddElement(counts);

    BuildOneNumericStatElement(summary, tx::XML_VAL_PREDICTORS, ComputePredictorsNumber());
    // This call does more than fill the element: computing the model size also records the
    // warnings about coefficients that are zero.
    BuildOneNumericStatElement(summary, tx::XML_VAL_MODELSIZE, ComputeModelSize());
    // Accuracy has a meaning only where categories are predicted. A categorical target without a
    // classification table still gets the element, with a missing value.
    if (IsCategoricalTarget(fSettings.GetDistType()))
        BuildOneNumericStatElement(summary, tx::XML_VAL_ACCURACY, ComputeClassificationAccuracyValue());
}

// Counts distinct fields, not effects. With fixed effects on fields {1} and {1, 2}, a random
// effect on {3} and field 2 as offset, the set becomes 1, 2, 3 and the result is 3.
int GLMMTabrixExporter::ComputePredictorsNumber() {
    std::vector<int> used;
    AddUsedPredictors(used, fvFixedEffectVarIndices);
    // Every random-effect block counts, as in the model document's number of predictors.
    std::vector<std::vector<int>> blockFields;
    for (const GLMMRandomSpec& block : fSettings.GetRandomSpecs()) {
        // The list is reused from block to block and has to be emptied first. The set of used
        // fields is not emptied, so a field that appears in several blocks counts once.
        blockFields.clear();
        for (const ReVero_820::AkModelEffect& effect : block.GetEffects()) {
            // An intercept stands for no predictor and is left out.
            if (!effect.IsIntercept()) blockFields.push_back(effect.GetVarsIndicesForTheEffectInSetting());
        }
        AddUsedPredictors(used, blockFields);
    }
    // A negative offset index means that the model has no offset field.
    if (fSettings.GetOffset() >= 0) AddOnePredictor(used, fSettings.GetOffset());
    return static_cast<int>(used.size());
}

void GLMMTabrixExporter::AddUsedPredictors(std::vector<int>& set, const std::vector<std::vector<int>>& fieldLists) {
    for (const std::vector<int>& fields : fieldLists) {
        for (int field : fields) AddOnePredictor(set, field);
    }
}

// The vector serves as a set: a field already present is not added again, and the first-seen order
// is kept. The search is linear in the number of fields found so far.
void GLMMTabrixExporter::AddOnePredictor(std::vector<int>& set, int field) {
    if (std::find(set.begin(), set.end(), field) == set.end()) set.push_back(field);
}

// Gathers the inputs and hands over the document's warnings, so a second call would try to add the
// same warnings again.
int GLMMTabrixExporter::ComputeModelSize() {
    return ModelSizeOf(fpOutputStats->GetBetaParamEtimates(), fSettings.GetInterceptUse(),
                       fpOutputStats->GetThetaParamStats().size(), fWarnings);
}

// Model size is the number of estimates that are not zero plus the number of covariance parameter
// rows. Estimates {1.5, 0, 0.3} with 2 rows give 2 + 2 = 4. The warnings do not alter the result.
// When an intercept is used, it must be the first estimate.
int GLMMTabrixExporter::ModelSizeOf(const std::vector<double>& estimates, bool intercept, std::size_t nThetaRows,
                                    AkWarnings& warnings) {
    const std::size_t n = estimates.size();
    // A value that is not a number counts as not zero.
    const std::size_t nonZero = static_cast<std::size_t>(
        std::count_if(estimates.begin(), estimates.end(), [](double v) { return !(v == 0.0); }));
    // These are warnings and not errors: they go into the second list, and the caller carries on.
    const auto warn = [&warnings](long code) {
        warnings.AddWarning(GLMMStatus::Warning(code), AkWarnings::SECOND_LIST);
    };

    // With an intercept, at least one further coefficient is required before this warning applies.
    // A model that consists of a single intercept estimated as 0 therefore gets no warning from
    // this method.
    if (nonZero == 0 && ((intercept && n >= 2) || (!intercept && n >= 1))) warn(GLMMStatus::kNoFixedCoefficients);
    // With an intercept, {2.1, 0, 0} warns that there are no fixed effects, while {2.1} warns that
    // the model has only an intercept. The size test comes first because it protects the access to
    // the first estimate.
    if (intercept) {
        // The intercept (the first estimate) is the only one that is not zero.
        if (n >= 1 && !(estimates[0] == 0.0) && nonZero == 1)
            warn(n >= 2 ? GLMMStatus::kNoFixedEffects : GLMMStatus::kOnlyIntercept);
    } else if (nonZero == 0 && n >= 1) {
        // Without an intercept, estimates that are all zero record two warnings: the one about
        // coefficients above and this one about effects.
        warn(GLMMStatus::kNoFixedEffects);
    }
    return static_cast<int>(nonZero + nThetaRows);
}

double GLMMTabrixExporter::ComputeClassificationAccuracyValue() {
    return ClassificationAccuracyOf(fpOutputStats->GetClassificationTable());
}

// The accuracy is the share of the table's total that lies on the diagonal. For rows (40, 10) and
// (5, 45) it is 85 / 100 = 0.85. Without a table the result is missing.
double GLMMTabrixExporter::ClassificationAccuracyOf(const ReVero_820::AkRectMatrix* table) {
    if (table == nullptr) return AkMV::Missing();
    double diagonal = 0.0;
    double offDiagonal = 0.0;
    // Every stored cell counts; only cells of the table are read, also when it is not square.
    for (int i = 0; i < table->GetNRows(); ++i) {
        // It does not matter whether the rows hold observed or predicted categories, since
        // swapping the two leaves both sums unchanged.
        for (int j = 0; j < table->GetNCols(); ++j) (i == j ? diagonal : offDiagonal) += table->GetElem(i, j);
    }
    // The test guards the division: an empty or all-zero table gives missing instead of 0 / 0. A
    // sum that is not a number fails the comparison too and also ends as missing.
    return diagonal + offDiagonal > 0.0 ? diagonal / (diagonal + offDiagonal) : AkMV::Missing();
}

// ---------------------------------------------------------------------------- model diagnostics

AkStatus GLMMTabrixExporter::BuildModelDiagnostics(XMLElement* parent) {
    // Starts without an error, so a model with no fixed parameters skips the grand mean and still
    // gets the sections that follow.
    AkStatus status;
    XMLElement* diagnostics = XMLElement::Create(tx::XML_ELE_MODELDIAGNOSTICS);
    diagnostics->AddAttribute(tx::XML_ATT_TARGETFIELD, GetTargetName());
    diagnostics->AddAttribute(tx::XML_ATT_DATAUSAGE, tx::XML_VAL_DATAUSAGE_TRAINING);
    // Attached before it is filled: when a later step fails, the parent keeps the element with the
    // statistics written up to then.
    parent->AddElement(diagnostics);

    BuildOneNumericStatElement(diagnostics, gx::XML_VAL_AICC, fpOutputStats->GetAICC());
    BuildOneNumericStatElement(diagnostics, gx::XML_VAL_BIC, fpOutputStats->GetBIC());
    BuildOneNumericStatElement(diagnostics, gx::XML_VAL_LIKELIHOODVALUE, fpOutputStats->GetLogLikehood());
    // The condition is the presence of the table, not the distribution as in the predictive
    // summary, so no missing accuracy is written just because there is no table.
    if (fpOutputStats->GetClassificationTable() != nullptr)
        BuildOneNumericStatElement(diagnostics, gx::XML_ATT_CLASSIFICATIONACCURACY,
                                   ComputeClassificationAccuracyValue());
    if (fpOutputStats->GetNFixedParameters() > 0) status = BuildGrandMeanStats(diagnostics);

    // An error in the grand mean skips this whole group and reaches the return below; so does an
    // error in the marginal means of the significant effects.
    if (!status.IsError()) {
        BuildCovarParamStats(diagnostics);
        BuildHistogram(diagnostics);
        BuildScatterPlot(diagnostics);
        status = BuildEmmeansOfSignificantEffects(diagnostics);
    }
    if (status.IsError()) return status;
    BuildClassification(diagnostics);
    BuildRandomEffectCovars(diagnostics);
    BuildFirstSubjectData(diagnostics);

    BuildModelTestStats(diagnostics);
    // The custom marginal means come last, after the effect tests, and their status is the result
    // of the whole section.
    return BuildCustomEmmeans(diagnostics);
}

AkStatus GLMMTabrixExporter::BuildGrandMeanStats(XMLElement* diagnostics) {
    const AkConst::DistType dist = fSettings.GetDistType();
    // Multinomial targets get no grand mean. This is not a failure, so a status without error is
    // returned and the other diagnostics are still built.
    if (dist == AkConst::DIST_NOMINAL_MULTINOMIAL || dist == AkConst::DIST_ORDINAL_MULTINOMIAL) return AkStatus();
    ReVero_820::AkEmmeansStats mean;
    const AkStatus status = fpOutputStats->GetOverallEmmeans(mean);
    // Checked before the first element is written, so a failed computation does not leave some of
    // the four statistics in the document.
    if (status.IsError()) return status;
    BuildOneNumericStatElement(diagnostics, gx::XML_VAL_GRANDMEAN, mean.mean);
    BuildOneNumericStatElement(diagnostics, gx::XML_VAL_GRANDMEANSTDERR, mean.standardError);
    BuildOneNumericStatElement(diagnostics, gx::XML_VAL_GRANDMEANCILOWER, mean.lower);
    BuildOneNumericStatElement(diagnostics, gx::XML_VAL_GRANDMEANCIUPPER, mean.upper);
    return status;
}

void GLMMTabrixExporter::BuildCovarParamStats(XMLElement* diagnostics) {
    BuildOneNumericStatElement(diagnostics, gx::XML_VAL_REPEATEDNUM, fpOutputStats->GetNThetaResidual());
    BuildOneNumericStatElement(diagnostics, gx::XML_VAL_RANDOMNUM, fpOutputStats->GetNThetaRandom());
    BuildOneNumericStatElement(diagnostics, gx::XML_VAL_FIXEDCOLUMNNUM, fpOutputStats->GetNFixedParameters());
    BuildOneNumericStatElement(diagnostics, gx::XML_VAL_RANDOMCOLUMNUM, fpOutputStats->GetNRandParamsInSS());
    BuildOneNumericStatElement(diagnostics, gx::XML_VAL_COMMONSUBJECTNUM, fpOutputStats->GetNSuperSubjects());
}

// Writes at most one chart of the target: the histogram if the fit made one, otherwise the bar
// chart. With neither, or when the data yields no element, nothing is added.
void GLMMTabrixExporter::BuildHistogram(XMLElement* diagnostics) {
    const AkXML_820::AkVariateData* data = fpOutputStats->GetTargetHistogram();
    if (data == nullptr) data = fpOutputStats->GetTargetBarChart();
    XMLElement* element = data != nullptr ? data->GetUnivariateDataElem() : nullptr;
    if (element == nullptr) return;
    // The description is set on the very element that the data object returns and that then goes
    // into the document; no copy is made here.
    element->AddAttribute(pm::XML_ATT_DESCRIPTION, kTargetDistribution);
    diagnostics->AddElement(element);
}

void GLMMTabrixExporter::BuildScatterPlot(XMLElement* diagnostics) {
    // Predicted against observed values are shown for the five distributions listed first, and for
    // a binomial target only when it is given as events and trials. A binomial target in another
    // form and the multinomial ones return without a chart.
    switch (fSettings.GetDistType()) {
    case AkConst::DIST_NORMAL:
    case AkConst::DIST_GAMMA:
    case AkConst::DIST_INVERSE_GAUSSIAN:
    case AkConst::DIST_NEGATIVE_BINOMIAL:
    case AkConst::DIST_POISSON:
        break;
    case AkConst::DIST_BINOMIAL:
        if (fSettings.IsEventsTrialsForBinomial()) break;
        return;
    default:
        return;
    }
    const AkXML_820::AkVariateData* data = fpOutputStats->GetPredictedVSObserved();
    XMLElement* element = data != nullptr ? data->GetBivariateDataElem() : nullptr;
    if (element == nullptr) return;
    element->AddAttribute(pm::XML_ATT_DESCRIPTION, gx::XML_VAL_PREDICTEDBYOBSERVED);
    diagnostics->AddElement(element);
}

void GLMMTabrixExporter::BuildClassification(XMLElement* diagnostics) {
    const ReVero_820::AkRectMatrix* table = fpOutputStats->GetClassificationTable();
    // Both conditions are needed: a table alone is not written unless the distribution is a
    // categorical one.
    if (table == nullptr || !IsCategoricalTarget(fSettings.GetDistType())) return;

    // The cells go out as one flat array in the table's own storage order, so the labels built
    // below have to follow the same category order.
    XMLElement* values = AkTabrixUtil::CreateElemArray(table->AsVectorConst());
    std::vector<XMLElement*> labels;
    // A single dependent field supplies one label per category, by decoding the codes from 0
    // upwards: with 3 categories the codes are 0, 1 and 2. Other kinds of target have exactly two
    // outcomes here.
    if (fSettings.GetDependentType() == AkConst::DEPENDENT_SINGLE) {
        const int target = fSettings.GetDependent();
        const IAkVariable* variable = fVarList.GetVarAt(target);
        const int categories = variable != nullptr ? variable->GetNumberOfCategories() : 0;
        for (int code = 0; code < categories; ++code)
            labels.push_back(AkTabrixUtil::CreateElemLabel(GetCategoryLabel(target, code)));
    } else {
        labels.push_back(AkTabrixUtil::CreateElemLabel(kNonEventLabel));
        labels.push_back(AkTabrixUtil::CreateElemLabel(kEventLabel));
    }
    // The size of the written matrix is the number of labels, not the table's own row count. Three
    // labels declare a 3 by 3 matrix, so the array has to hold 9 cells.
    const unsigned order = static_cast<unsigned>(labels.size());
    XMLElement* matrixLabels =
        AkTabrixUtil::CreateElemMatrixLabels({AkTabrixUtil::CreateElemRowColLabels(labels, tx::XML_VAL_BOTH)});
    XMLElement* matrix =
        AkTabrixUtil::CreateElemMatrix(nullptr, {}, values, matrixLabels, order, order, tx::XML_VAL_ANY, true);
    matrix->AddAttribute(pm::XML_ATT_DESCRIPTION, kClassificationTable);
    diagnostics->AddElement(matrix);
}

// Writes one structured-data element per G block: the index of the random specification, one set
// of parameter labels, then one covariance matrix for each group of the block.
void GLMMTabrixExporter::BuildRandomEffectCovars(XMLElement* diagnostics) {
    const std::vector<GLMMGBlock>& blocks = fpOutputStats->GetGBlocks();
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const GLMMGBlock& block = blocks[k];
        const int m = block.nRandomParams;
        XMLElement* data = AkTabrixUtil::CreateElemStructuredData(gx::XML_VAL_RANDOMEFFECTCOVAR);
        BuildOneNumericStatElement(data, gx::XML_VAL_RANDOMSPECINDEX, block.randomSpecIndex);

        // Label j names the j-th random-effect parameter of the block in the block's string map.
        const int mapId = static_cast<int>(k) + 1;
        // Map numbers are the block position plus 1, so the first block refers to map 1. Whatever
        // builds the string maps has to number them in the same way, or the labels point to
        // another block's parameters.
        std::vector<XMLElement*> labels;
        for (int j = 0; j < m; ++j)
            labels.push_back(AkTabrixUtil::CreateElemLabel(std::string(), BuildPrintableListEle(j, true, mapId)));
        data->AddElement(
            AkTabrixUtil::CreateElemMatrixLabels({AkTabrixUtil::CreateElemRowColLabels(labels, tx::XML_VAL_BOTH)}));

        // The groups share the labels above, so each matrix must have the same m parameters in the
        // same order. Since only the lower triangle is stored, m = 3 needs 3 * 4 / 2 = 6 values
        // per group.
        for (const auto& group : block.groups) {
            // Names the group by pairing each grouping field with its category code. The loop
            // stops at the shorter of the two lists; a block without grouping fields gets a
            // segment with no fields.
            std::vector<XMLElement*> fields;
            for (std::size_t g = 0; g < block.groupVars.size() && g < group.first.size(); ++g)
                fields.push_back(BuildFieldInfo(block.groupVars[g], group.first[g]));
            // The packed lower triangle by rows: (0,0), (1,0), (1,1), (2,0), ...
            XMLElement* matrix =
                AkTabrixUtil::CreateElemMatrix(nullptr, {}, AkTabrixUtil::CreateElemArray(group.second.AsVectorConst()),
                                               nullptr, static_cast<unsigned>(m), static_cast<unsigned>(m),
                                               tx::XML_VAL_SYMMETRIC, true);
            data->AddElement(AkTabrixUtil::CreateElemSegmentData(AkTabrixUtil::CreateElemSegmentInfo(fields), matrix));
        }
        diagnostics->AddElement(data);
    }
}

void GLMMTabrixExporter::BuildFirstSubjectData(XMLElement* diagnostics) {
    const GLMMFirstSubjectData& first = fpOutputStats->GetFirstSubjectData();
    // Without subject fields there is no first subject to show, and the element is left out
    // altogether.
    if (first.subjectVars.empty()) return;

    XMLElement* data = AkTabrixUtil::CreateElemStructuredData(gx::XML_VAL_FIRSTSUBJECTRECORDSFORDATASTRUCTURE);
    // One target value is held per kept record. If the subject had more records than were kept,
    // the count written is one higher: 100 kept records give 101, which tells a reader that the
    // list was cut.
    const double kept = static_cast<double>(first.targetValues.size());
    data->AddElement(
        AkTabrixUtil::CreateElemCounts(kept + (first.hadMoreRecords ? 1.0 : 0.0), AkMV::Missing(), AkMV::Missing(), -1));

    // These fields identify the subject itself, while the records go into a separate element. The
    // two are joined as one segment at the end.
    std::vector<XMLElement*> subjects;
    for (std::size_t s = 0; s < first.subjectVars.size() && s < first.subjectValues.size(); ++s)
        subjects.push_back(BuildFieldInfo(first.subjectVars[s], first.subjectValues[s]));
    XMLElement* info = AkTabrixUtil::CreateElemSegmentInfo(subjects);

    XMLElement* records = AkTabrixUtil::CreateElemMultivariateData(gx::XML_VAL_SORTEDRECORDSINFIRSTSUBJECT);
    std::vector<std::string> labels;
    // The stored values are ordered by record, but the document wants one list per repeated field,
    // so the loops run over fields first and records second.
    if (!first.repeatedVars.empty()) {
        std::vector<XMLElement*> measures;
        for (std::size_t r = 0; r < first.repeatedVars.size(); ++r) {
            const int field = first.repeatedVars[r];
            // The label list is shared by all fields and by the target below. Without clearing it,
            // the second field would start with the labels of the first.
            labels.clear();
            for (const std::vector<int>& record : first.repeatedValues)
                labels.push_back(r < record.size() ? GetCategoryLabel(field, record[r]) : std::string());
            measures.push_back(AkTabrixUtil::CreateElemCoordinates(gx::XML_VAL_OBSERVED, GetVariableName(field),
                                                                   std::string(), labels));
        }
        records->AddElement(AkTabrixUtil::CreateElemCoordinatesGroup(nullptr, measures, gx::XML_VAL_REPEATEDMEASURES));
    }

    const int target = fSettings.GetDependent();
    const IAkVariable* targetVariable = fVarList.GetVarAt(target);
    XMLElement* targetCoordinates = nullptr;
    // A continuous target is written as numbers. Other levels hold category codes and are written
    // as labels; a target that the list does not know also goes that way and gets empty labels.
    if (targetVariable != nullptr && targetVariable->GetMeasureLevel() == IAkVariable::ContinuousLevel) {
        targetCoordinates = AkTabrixUtil::CreateElemCoordinates(gx::XML_VAL_OBSERVED, GetTargetName(), std::string(),
                                                                first.targetValues);
    } else {
        labels.clear();
        // Codes are stored as doubles together with ordinary target values, so they are converted
        // back to integers before decoding: 2.0 becomes code 2.
        for (double value : first.targetValues) labels.push_back(GetCategoryLabel(target, static_cast<int>(value)));
        targetCoordinates =
            AkTabrixUtil::CreateElemCoordinates(gx::XML_VAL_OBSERVED, GetTargetName(), std::string(), labels);
    }
    // Stays empty when there is no trials field, that is, when its index is negative; the group
    // then holds the target alone.
    std::vector<XMLElement*> trials;
    if (fSettings.GetTrials() >= 0)
        trials.push_back(AkTabrixUtil::CreateElemCoordinates(gx::XML_VAL_OBSERVED, GetRawVariableName(fSettings.GetTrials()),
                                                             std::string(), first.trialsValues));
    records->AddElement(AkTabrixUtil::CreateElemCoordinatesGroup(targetCoordinates, trials, gx::XML_VAL_TARGET));

    data->AddElement(AkTabrixUtil::CreateElemSegmentData(info, records));
    diagnostics->AddElement(data);
}

// ---------------------------------------------------------------------------- effect tests

void GLMMTabrixExporter::BuildModelTestStats(XMLElement* diagnostics) {
    const bool ordinal = fSettings.GetDistType() == AkConst::DIST_ORDINAL_MULTINOMIAL;
    // The first test belongs to the intercept (or, for an ordinal target, the thresholds).
    const int start = ordinal || fSettings.GetInterceptUse() ? 1 : 0;

    // A perfectly fitting ordinal mixed model has no usable test statistics: only whether the
    // tested combination of the estimates is zero is shown.
    const bool degenerate = HasDocumentWarning(GLMMStatus::kPerfectFit);
    // All three conditions must hold. A perfect-fit warning on another distribution, or on an
    // ordinal model without random or repeated effects, leaves the tests as computed.
    const bool check = degenerate && ordinal && HasRandomOrRepeatedEffects();
    // Filled only when the check applies. The function below returns before it reads them in the
    // other case, so an empty vector does no harm there.
    std::vector<double> estimates;
    if (check) {
        for (const ReVero_820::AkRegrParameterStats& row : fpOutputStats->GetBetaParamStats())
            estimates.push_back(row.estimate);
    }
    std::vector<double> combination;
    // Picks the flag for one test from its L matrix: a combination of {0, 0.4} gives the non-zero
    // flag and {0, 0} the zero flag. The comparison is exact, without a tolerance, and a value
    // that is not a number counts as not zero. A null matrix or a failed product is treated like a
    // zero combination.
    const auto flagOf = [&](const ReVero_820::AkRectMatrix* l) {
        if (!check) return kTestAsComputed;
        const bool computed = l != nullptr && l->ComputeRV(estimates, combination);
        const bool nonZero =
            computed && std::any_of(combination.begin(), combination.end(), [](double w) { return !(w == 0.0); });
        return nonZero ? kTestNonZeroCombination : kTestZeroCombination;
    };

    // The test of the whole model comes before those of the single effects. Its result set may be
    // absent or empty, and only its first test is written.
    if (const ReVero_820::AkModelTestStats* corrected = fpOutputStats->GetCorrectedModelTestStats()) {
        if (corrected->GetNTests() > 0)
            BuildOneModelTestStatsEle(gx::XML_VAL_EFFECTNAME_CORRECTEDMODEL, corrected->GetTestStats(0),
                                      gx::XML_VAL_CORRECTEDMODEL, diagnostics, nullptr, tx::XML_VAL_TYPEIII,
                                      flagOf(corrected->GetLMatrix(0)));
    }
    // With an intercept and 4 tests, tests 1, 2 and 3 get the ids 0, 1 and 2. Without an
    // intercept, and for a target that is not ordinal, the loop starts at 0 and the id equals the
    // test's own index.
    if (const ReVero_820::AkModelTestStats* tests = fpOutputStats->GetTypeIIITestStats()) {
        // The id is the effect's position among the fixed effects other than the intercept.
        for (int i = start; i < tests->GetNTests(); ++i)
            BuildOneModelTestStatsEle(std::to_string(i - start), tests->GetTestStats(i), gx::XML_VAL_FIXEDEFFECT,
                                      diagnostics, nullptr, tx::XML_VAL_TYPEIII, flagOf(tests->GetLMatrix(i)));
    }
}

// Integer counts are passed here as well and are converted to double, so counts and estimates go
// through the same statistic element.
void GLMMTabrixExporter::BuildOneNumericStatElement(XMLElement* parent, std::string name, double value) {
    parent->AddElement(AkTabrixUtil::CreateElemStatistic(name, value));
}

// Used for the corrected model and for each fixed effect. The flag says whether the statistics are
// written as computed or replaced, and it must be one of the constants at the top.
void GLMMTabrixExporter::BuildOneModelTestStatsEle(std::string testID, const ReVero_820::AkTestStats* test,
                                                   const std::string& description, XMLElement* parent,
                                                   XMLElement* extraChild, const std::string& testType, int flag) {
    XMLElement* element = XMLElement::Create(tx::XML_ELE_MODELTESTSTATS);
    element->AddAttribute(pm::XML_ATT_DESCRIPTION, description);
    element->AddAttribute(tx::XML_ATT_TESTID, testID);
    // An empty test type leaves the attribute out instead of writing it without content.
    if (!testType.empty()) element->AddAttribute(tx::XML_ATT_TESTTYPE, testType);
    parent->AddElement(element);
    // The extra child is added before the F test and so precedes it in the document.
    if (extraChild != nullptr) element->AddElement(extraChild);
    XMLElement* fTest = XMLElement::Create(tx::XML_ELE_FTEST);
    element->AddElement(fTest);
    // A test without statistics keeps its element and an F-test child without attributes, so the
    // effect still appears under its id.
    if (test == nullptr) return;
    double f = test->GetWald();
    double sig = test->GetSig();
    double df1 = test->GetDF();
    double df2 = test->GetDF2();
    // The two flags exclude each other, so at most one of these lines changes the significance. A
    // non-zero combination is shown as fully significant, a zero one with no significance at all.
    if (flag == kTestNonZeroCombination) sig = 0.0;
    if (flag == kTestZeroCombination) sig = AkMV::Missing();
    if (flag == kTestZeroCombination || flag == kTestNonZeroCombination) {
        // No F value is shown in either adjusted case. Degrees of freedom survive if they are not
        // 0: df1 = 3 with df2 = 0 is written as 3 and missing.
        f = AkMV::Missing();
        if (df1 == 0.0) df1 = AkMV::Missing();
        if (df2 == 0.0) df2 = AkMV::Missing();
    }
    AddNumberAttribute(fTest, tx::XML_ATT_FSTATISTIC, f);
    AddNumberAttribute(fTest, tx::XML_ATT_SIG, sig);
    AddNumberAttribute(fTest, tx::XML_ATT_DF1, df1);
    AddNumberAttribute(fTest, tx::XML_ATT_DF2, df2);
}

// ---------------------------------------------------------------------------- message helpers

XMLElement* GLMMTabrixExporter::NewWarningMessage(const std::string& key, XMLElement*& list) {
    // Builds the message and its list together and returns them by two routes: the message as the
    // result, the list through the reference. The previous value of that reference is overwritten.
    XMLElement* message = XMLElement::Create(tx::XML_ELE_MESSAGE);
    message->AddAttribute(pm::XML_ATT_TYPE, tx::XML_VAL_WARNING);
    list = XMLElement::Create(tx::XML_ELE_PRINTABLELIST);
    list->AddAttribute(tx::XML_ATT_PATTERN, key);
    list->AddAttribute(tx::XML_ATT_ISKEY, tx::XML_VAL_TRUE);
    // The list is already inside the message here, so values that the caller adds to it later
    // appear in the message without a further step.
    message->AddElement(list);
    return message;
}

// Covers the simple case of a key with at most one text parameter. Messages with several texts can
// use the two helpers directly, in the same order: first the message, then the parameters.
XMLElement* GLMMTabrixExporter::BuildMultiMsgElement(std::string key, std::string parameter) {
    XMLElement* list = nullptr;
    XMLElement* message = NewWarningMessage(key, list);
    if (!parameter.empty()) AddStringWarningMessageParams(list, {parameter});
    return message;
}

void GLMMTabrixExporter::AddStringWarningMessageParams(XMLElement* list, const std::vector<std::string>& texts) {
    // The order of the texts is the order of the values in the list, so callers must pass them in
    // the order that the message key expects. An empty vector adds nothing.
    for (const std::string& text : texts) {
        XMLElement* value = XMLElement::Create(tx::XML_ELE_PRINTABLEVALUE);
        value->AddAttribute(pm::XML_ATT_VALUE, text);
        value->AddAttribute(tx::XML_ATT_STORAGE, tx::XML_VAL_STRING);
        XMLElement* format = XMLElement::Create(tx::XML_ELE_STRINGFORMAT);
        format->AddAttribute(pm::XML_ATT_NAME, std::string());
        format->AddAttribute(tx::XML_ATT_WIDTH, "-1");
        format->AddAttribute(tx::XML_ATT_HEXADECIMAL, tx::XML_VAL_FALSE);
        value->AddElement(format);
        list->AddElement(value);
    }
}

// ---------------------------------------------------------------------------- category-count check

bool GLMMTabrixExporter::CheckFactorCategNumForEffect(int index, bool custom) {
    // The same index means different things in the two cases: a position among the requested
    // marginal means, or one among the model effects. Passing the wrong flag would check the
    // factors of another table.
    if (custom) {
        const auto& requests = fSettings.GetEmmeans();
        // An index out of range counts as acceptable, and the test also keeps the element access
        // below within bounds.
        if (index < 0 || index >= static_cast<int>(requests.size())) return true;
        return !HasCategsNumMoreThanGiven(requests[static_cast<std::size_t>(index)].GetFactors(), kMaxFactorCategories);
    }
    const auto& effects = fSettings.GetModelEffects();
    if (index < 0 || index >= static_cast<int>(effects.size())) return true;
    // The helper answers whether there are too many categories, so its result is negated: true
    // means that the table may be built.
    return !HasCategsNumMoreThanGiven(effects[static_cast<std::size_t>(index)].GetFactors(), kMaxFactorCategories);
}

// Stops at the first categorical field above the limit. Exactly n categories are still allowed:
// with n = 50 it takes 51 to return true. An empty field list, such as an effect without factors,
// gives false.
bool GLMMTabrixExporter::HasCategsNumMoreThanGiven(const std::vector<int>& fields, int n) {
    for (int field : fields) {
        const IAkVariable* variable = fVarList.GetVarAt(field);
        // The null test has to come first, since the level and the category count are read from
        // the variable. Continuous fields never count against the limit.
        if (variable != nullptr && IsCategoricalLevel(variable->GetMeasureLevel()) &&
            variable->GetNumberOfCategories() > n)
            return true;
    }
    return false;
}

} // namespace AkGLMM_800
