// The model diagnostics of the statistical-output document: fit summary, histograms of the
// studentized residuals and of the target, Cook's distances of the influential records,
// observed-by-predicted and P-P plot data, estimated means and the type III effect tests.
#include "autolinfit/output/ALMTabrixExporter.h"

#include "autolinfit/output/ALMOutputStats.h"
#include "autolinfit/output/ALMXMLTags.h"
#include "statbase/core/AkMV.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/pmml/AkTabrixTags.h"
#include "statbase/pmml/AkTabrixUtil.h"
#include "statbase/pmml/AkVariateData.h"

#include <cmath>

namespace AkALM_820 {

using AkCommon_820::AkMV;
using AkXML_820::AkTabrixUtil;
using AkXML_820::XMLElement;
namespace ax = ALMXMLTags_820;
namespace pm = AkPMMLTags;
namespace tx = AkTabrixTags;

namespace {

// A histogram whose count is below this in absolute value holds no records and is not shown.
constexpr double kEmptyHistogramCount = 1e-12;
// A recomputed residual sum of squares below this is a perfect fit: the effect tests have no F
// statistic and every effect is significant.
constexpr double kPerfectFitSSE = 1e-12;
// The significance written for every effect test of a perfect fit.
constexpr double kPerfectFitSig = 0.0;

// A plot of the residuals against the normal distribution: the observed values as "cutpoints",
// the normal ones as "idfNormal".
void AppendProbabilityPlot(XMLElement* diagnostics, const std::string& description, const std::vector<double>& observed,
                           const std::vector<double>& normal) {
    // observed and normal are parallel lists, where equal indexes make one plotted point, so both
    // must have the same length.
    XMLElement* data = AkTabrixUtil::CreateElemBivarData(description);
    diagnostics->AddElement(data);
    data->AddElement(
        AkTabrixUtil::CreateElemCoordinates(ax::XML_VAL_STATISTIC, std::string(), ax::XML_VAL_CUTPOINTS, observed));
    data->AddElement(
        AkTabrixUtil::CreateElemCoordinates(ax::XML_VAL_STATISTIC, std::string(), ax::XML_VAL_IDFNORMAL, normal));
}

// A missing value leaves the attribute out altogether, so the document shows no number instead of
// the missing-value code.
void AddNumberUnlessMissing(XMLElement* element, const std::string& name, double value) {
    if (!AkMV::IsMissing(value)) element->AddAttribute(name, value);
}

} // namespace

// The child elements appear in the document in the order of these calls. Cook's distances depend
// on the automatic outlier setting, the same one that makes the scoring pass collect them.
void ALMTabrixExporter::BuildModelDiagnostics(XMLElement* model) {
    XMLElement* diagnostics = XMLElement::Create(tx::XML_ELE_MODELDIAGNOSTICS);
    diagnostics->AddAttribute(tx::XML_ATT_TARGETFIELD, GetTargetName());
    diagnostics->AddAttribute(tx::XML_ATT_DATAUSAGE, tx::XML_VAL_DATAUSAGE_TRAINING);
    model->AddElement(diagnostics);
    BuildModelSummary(diagnostics);
    BuildHistogram(diagnostics);
    if (fSettings.GetAutoOutlierRemoveFlag()) BuildCooksDistance(diagnostics);
    BuildScatterPlot(diagnostics);
    BuildPPPlot(diagnostics);
    BuildEMMEANS(diagnostics);
    BuildModelTestStats(diagnostics);
}

void ALMTabrixExporter::BuildModelSummary(XMLElement* diagnostics) {
    // Adjusted R square comes from the selected model's own summary, whereas AICC is the
    // recomputed one in the output statistics. Without a selected model, GetSelectedSummary hands
    // back a default summary.
    BuildOneNumericStatElement(diagnostics, ax::XML_VAL_ALM_ADJUSTEDRSQUARE, GetSelectedSummary().adjRSquare);
    BuildOneNumericStatElement(diagnostics, ax::XML_VAL_ALM_AICC, fpOutputStats->GetRecomputedModelInfoCriteria().aicc);
}

void ALMTabrixExporter::BuildHistogram(XMLElement* diagnostics) {
    const ALMHistogram& residuals = fpOutputStats->GetHistogramOfResidual();
    // The scoring pass fills the residual histogram only when some studentized residual was found,
    // so an empty one is skipped here. The target histogram has no such test and is written each
    // time.
    if (std::fabs(residuals.count) >= kEmptyHistogramCount)
        BuildOneHistogram(residuals, ax::XML_VAL_RESIDUALHISTOGRAM, ax::XML_VAL_STATISTIC, std::string(),
                          ax::XML_VAL_STUDRESIDUAL, diagnostics);
    BuildOneHistogram(fpOutputStats->GetHistogramOfTarget(), ax::XML_VAL_TARGETHISTOGRAM, ax::XML_VAL_OBSERVED,
                      GetTargetName(), std::string(), diagnostics);
}

// Writes the bins as two parallel coordinate lists, means and frequencies. feature, field and
// statistic describe the means: the target passes its field name and no statistic, the residuals a
// statistic and no field.
void ALMTabrixExporter::BuildOneHistogram(const ALMHistogram& histogram, const std::string& description,
                                          const std::string& feature, const std::string& field,
                                          const std::string& statistic, XMLElement* parent) {
    XMLElement* data = AkTabrixUtil::CreateElemUnivarData(description);
    parent->AddElement(data);
    BuildCountElement(data, histogram.count);
    BuildOneNumericStatElement(data, ax::XML_VAL_MEAN, histogram.mean);
    BuildOneNumericStatElement(data, ax::XML_VAL_STDDEVIATION, histogram.stdDeviation);
    data->AddElement(AkTabrixUtil::CreateElemCoordinates(feature, field, statistic, histogram.binMeans));
    data->AddElement(
        AkTabrixUtil::CreateElemCoordinates(ax::XML_VAL_FREQUENCY, std::string(), std::string(), histogram.binCounts));
}

void ALMTabrixExporter::BuildCooksDistance(XMLElement* diagnostics) {
    const double outliers = fpOutputStats->GetNumberOfOutlier();
    // Written this way round, the test also turns away a count that is not a number.
    if (!(outliers > 0.0)) return;
    const std::vector<ALMCooksDistInfo>& records = fpOutputStats->GetTopNCooksDistInfo();
    std::vector<double> distances, observed, ids;
    std::vector<std::string> labels;
    distances.reserve(records.size());
    observed.reserve(records.size());
    // distances and observed get one entry per record, while ids and labels get one only where the
    // record has such an identifier. Whether ids ends up empty decides below between numbers and
    // texts.
    for (const ALMCooksDistInfo& record : records) {
        distances.push_back(record.cooksDistance);
        observed.push_back(record.observedValue);
        if (!AkMV::IsMissing(record.recordID)) ids.push_back(record.recordID);
        if (!record.recordLabel.empty()) labels.push_back(record.recordLabel);
    }

    XMLElement* data = AkTabrixUtil::CreateElemBivarData(ax::XML_VAL_COOKSDISTANCE);
    diagnostics->AddElement(data);
    // This is the full number above the threshold; the coordinate lists hold just the kept records
    // and can be shorter.
    BuildOneNumericStatElement(data, ax::XML_VAL_NUMOFOUTLIERS, outliers);
    if (!records.empty()) {
        data->AddElement(AkTabrixUtil::CreateElemCoordinates(ax::XML_VAL_STATISTIC, std::string(),
                                                             ax::XML_VAL_COOKSDISTANCE, distances));
        data->AddElement(
            AkTabrixUtil::CreateElemCoordinates(ax::XML_VAL_OBSERVED, std::string(), std::string(), observed));
    }
    const int idVariable = fSettings.GetRecordIDVar();
    // The distances are already attached at this point, so without an identifier variable the
    // element stays in the document and merely lacks the record information.
    if (idVariable == -1) return;
    // Numeric identifiers when the records have any, else their identifier texts.
    const std::string idName = GetVariableName(idVariable);
    XMLElement* info = nullptr;
    if (!ids.empty())
        info = AkTabrixUtil::CreateElemRecordInfo(idName, std::string(), std::vector<std::vector<double>>{ids});
    else if (!labels.empty())
        info = AkTabrixUtil::CreateElemRecordInfo(idName, std::string(), std::vector<std::vector<std::string>>{labels});
    else
        info = AkTabrixUtil::CreateElemRecordInfo(idName, std::string(), std::vector<std::vector<double>>());
    data->AddElement(info);
}

// Frequencies are cut toward zero and not rounded, so 2.9 becomes 2. Each value must fit an int,
// since converting a larger double is undefined in C++. The resize makes in and out match index by
// index.
void ALMTabrixExporter::ChangeDoubleToIntegerForFrequency(const std::vector<double>& in, std::vector<int>& out) {
    out.resize(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = static_cast<int>(in[i]);
}

// Splits the pairs of means into an observed and a predicted list that stay in step with counts:
// index i in all three is the same cell or raw point.
void ALMTabrixExporter::BuildScatterPlot(XMLElement* diagnostics) {
    const ALMScatterPlotInfo& scatter = fpOutputStats->GetScatterPlotInfo();
    std::vector<double> observed, predicted;
    observed.reserve(scatter.meansObservedPredicted.size());
    predicted.reserve(scatter.meansObservedPredicted.size());
    for (const std::pair<double, double>& block : scatter.meansObservedPredicted) {
        observed.push_back(block.first);
        predicted.push_back(block.second);
    }
    std::vector<int> counts;
    ChangeDoubleToIntegerForFrequency(scatter.counts, counts);

    const std::string target = GetTargetName();
    XMLElement* data = AkTabrixUtil::CreateElemBivarData(ax::XML_VAL_PREDICTEDBYOBSERVED);
    diagnostics->AddElement(data);
    // The total is the data's own frequency, not the sum of the integer counts: three cells of 1.5
    // are written as 1 each, which would add up to 3 instead of 4.5.
    BuildCountElement(data, GetTotalFrequency());
    data->AddElement(AkTabrixUtil::CreateElemCoordinates(ax::XML_VAL_OBSERVED, target, std::string(), observed));
    data->AddElement(AkTabrixUtil::CreateElemCoordinates(ax::XML_VAL_STATISTIC, target, ax::XML_VAL_PREDICTED, predicted));
    data->AddElement(AkTabrixUtil::CreateElemCoordinates(ax::XML_VAL_FREQUENCY, std::string(), std::string(), counts));
}

void ALMTabrixExporter::BuildPPPlot(XMLElement* diagnostics) {
    const ALMPPPlotInfo& pp = fpOutputStats->GetPPPlotInfo();
    // The proportions reached by the running count go in as the observed list, and the normal
    // probabilities at the same points as the normal list.
    AppendProbabilityPlot(diagnostics, ax::XML_VAL_PPPLOTOFRESIDUALS, pp.cumulativeProportions, pp.normalProbabilities);
}

void ALMTabrixExporter::BuildQQPlot(XMLElement* diagnostics) {
    const ALMQQPlotInfo& qq = fpOutputStats->GetQQPlotInfo();
    // Pairs the residual points with the normal quantiles of their cumulative proportions; a point
    // at proportion 1 carries the fixed quantile set by the scoring pass.
    AppendProbabilityPlot(diagnostics, ax::XML_VAL_QQPLOTOFRESIDUALS, qq.quantiles, qq.normalQuantiles);
}

void ALMTabrixExporter::BuildEMMEANS(XMLElement* diagnostics) {
    // Looping over the addresses of the two lists avoids a copy and keeps one body for both;
    // factor means come before covariate means.
    for (const std::vector<AkXML_820::AkVariateData>* records :
         {&fpOutputStats->GetFactorEmmeans(), &fpOutputStats->GetCovarEmmeans()}) {
        for (const AkXML_820::AkVariateData& record : *records)
            diagnostics->AddElement(AkTabrixUtil::CreateElemVarData(tx::XML_ELE_BIVARIATEDATE, ax::XML_VAL_EMMEANS, record));
    }
}

void ALMTabrixExporter::BuildModelTestStats(XMLElement* diagnostics) {
    std::string name, label;
    for (const ALMTypeIIIStats& record : fpOutputStats->GetTypeIIIStats()) {
        // Negative indexes are passed over, and that includes -1, which FindEffectNameLabel would
        // name as the intercept, so the intercept gets no effect test.
        if (record.effectIndex < 0) continue;
        FindEffectNameLabel(record.effectIndex, name, label);
        BuildOneModelTestStatsEle(name, label, record, diagnostics);
    }
}

void ALMTabrixExporter::BuildOneModelTestStatsEle(const std::string& name, const std::string& /*label*/,
                                                  const ALMTypeIIIStats& stats, XMLElement* parent) {
    XMLElement* test = AkTabrixUtil::CreateElem(tx::XML_ELE_MODELTESTSTATS, pm::XML_ATT_DESCRIPTION,
                                                tx::XML_VAL_MODELEFFECT, tx::XML_ATT_TESTID, name, tx::XML_ATT_TESTTYPE,
                                                tx::XML_VAL_TYPEIII);
    parent->AddElement(test);
    BuildOneNumericStatElement(test, tx::XML_VAL_SUMOFSQUARES, stats.sumOfSquares);
    BuildOneNumericStatElement(test, tx::XML_VAL_MEANSQUARE, stats.meanSquare);
    double f = stats.fStatistic;
    double sig = stats.significance;
    // F divides by the error mean square, which has no use when the error sum is about 0. F is
    // then set to missing, so AddNumberUnlessMissing omits it, and the significance is written as
    // 0; df1 and the sums of squares stay as supplied. An error sum of 0.5 keeps the record's own
    // F and significance.
    if (fpOutputStats->GetReComputedSSE() < kPerfectFitSSE) {
        f = AkMV::Missing();
        sig = kPerfectFitSig;
    }
    XMLElement* fTest = XMLElement::Create(tx::XML_ELE_FTEST);
    AddNumberUnlessMissing(fTest, tx::XML_ATT_FSTATISTIC, f);
    AddNumberUnlessMissing(fTest, tx::XML_ATT_SIG, sig);
    AddNumberUnlessMissing(fTest, tx::XML_ATT_DF1, stats.df1);
    test->AddElement(fTest);
}

} // namespace AkALM_820
