/*
 * Gathers, in one pass over the scored records, the data behind the target charts, the
 * classification table and the data-structure table. The constructor picks the accumulators from
 * the measurement level and the kind of dependent variable, and AddRecord feeds them with each
 * record and its predicted value. The getters turn the totals into chart data, so they belong
 * after the last AddRecord. Errors collect in one shared status that keeps the first failure and
 * is returned by every later AddRecord.
 */
#include "glmmfit/estimation/GLMMScoringDataPass.h"

#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/variables/AkContVar.h"
#include "statbase/variables/IAkEncoder.h"

#include <algorithm>
#include <string>

namespace AkGLMM_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkCommon_820::Record;

namespace {

// Bins of the target histogram and of each axis of the binned scatter plot.
constexpr int kChartBins = 20;
// From this many records on the scatter plot is binned instead of keeping raw points.
constexpr double kBinningCount = 101.0;
// At most this many records of the first subject are stored for the data-structure table.
constexpr std::size_t kMaxFirstSubjectRecords = 10;
// A standard deviation at or below this gives no moment estimates of the shape and rate.
constexpr double kMinStdDevForShape = 1e-6;

// The integer part of a code; -1 (no category) for a missing or non-finite value or one outside
// the range of int, which a conversion would leave undefined. A record the model could not score
// has a missing predicted category and so stays out of the classification table.
int IntegerPart(double value) {
    // Both comparisons are false for NaN, so the negated test catches it together with the
    // infinities. What passes is truncated toward zero, so 2.9 becomes 2.
    if (!(value > -2147483648.0 && value < 2147483648.0))
        return -1;
    return static_cast<int>(value);
}

} // namespace

// The settings and the variable list are kept as pointers and must outlive this object. An index
// of -1 stands for a variable that is not in use, and the trials value stays at -1 unless the
// number of trials is constant.
GLMMScoringDataPass::GLMMScoringDataPass(const GLMMSettings& settings, const AkXML_820::AkVarList& vars,
                                         double count)
    : fpSettings(&settings),
      fpVars(&vars),
      fStatus(),
      fFreqWeightIndex(settings.GetFrequencyWeightVar()),
      fRegrWeightIndex(settings.GetRegrWeightVar()),
      fTargetIndex(settings.GetDependent()),
      fpTargetVar(vars.GetVarAt(settings.GetDependent())),
      fDependentType(static_cast<int>(settings.GetDependentType())),
      fTrialsIndex(settings.GetDependentType() == AkConst::DEPENDENT_EVENTS_TRIALS ? settings.GetTrials() : -1),
      fTrialsValue(settings.GetDependentType() == AkConst::DEPENDENT_EVENTS_CONST_TRIALS ? settings.GetTrialsValue()
                                                                                         : -1.0),
      fbBinning(count >= kBinningCount),
      fFirstSubject(),
      fbCollectionClosed(false),
      fHistogramData(),
      fbHistogramReady(false) {
    // Returning here leaves the accumulators unset. AddRecord repeats the same test and hands back
    // this error without touching them.
    if (fDependentType == AkConst::DEPENDENT_UNKNOWN || fpTargetVar == nullptr) {
        SetError();
        return;
    }
    SetSubjectVariables();
    // Without subject variables there is no first subject to recognise, so collection is closed
    // before the first record.
    fbCollectionClosed = fFirstSubject.subjectVars.empty();
    fvSubjectScratch.reserve(fFirstSubject.subjectVars.size());
    BuildAccumulators();
}

GLMMScoringDataPass::~GLMMScoringDataPass() = default;

void GLMMScoringDataPass::SetError() {
    // A later failure does not replace the status of the first one.
    if (!fStatus.IsError())
        fStatus = GLMMStatus::Error(GLMMStatus::kInternalError);
}

void GLMMScoringDataPass::SetSubjectVariables() {
    const GLMMRandomSpec& repeated = fpSettings->GetRepeated();
    std::vector<int>& subjects = fFirstSubject.subjectVars;
    // Without a repeated specification the subject is formed from the subject variables of all
    // random blocks together. Sorting must come before unique, which drops only adjacent
    // duplicates: blocks with {3, 1} and {1, 5} give {1, 3, 5}.
    if (repeated.IsDefault()) {
        for (const GLMMRandomSpec& block : fpSettings->GetRandomSpecs())
            subjects.insert(subjects.end(), block.GetSubjectVars().begin(), block.GetSubjectVars().end());
        std::sort(subjects.begin(), subjects.end());
        subjects.erase(std::unique(subjects.begin(), subjects.end()), subjects.end());
        return;
    }
    // A repeated specification keeps its own variable order, and only the factors of its first
    // effect serve as the repeated variables.
    subjects = repeated.GetSubjectVars();
    if (!repeated.GetEffects().empty())
        fFirstSubject.repeatedVars = repeated.GetEffects().front().GetFactors();
}

void GLMMScoringDataPass::BuildAccumulators() {
    // A categorical target gets a bar chart and a classification matrix but no histogram or
    // scatter plot. AccumulateSingle uses which pointers are set to tell the two kinds of target
    // apart.
    if (fpTargetVar->GetMeasureLevel() != AkXML_820::IAkVariable::ContinuousLevel) {
        const int nCategories = fpTargetVar->GetNumberOfCategories();
        fpBarChart = std::make_unique<ReVero_820::AkBarChartData>(nCategories, false);
        fpClassification = std::make_unique<ReVero_820::AkClassificationMatrix>(nCategories);
        return;
    }
    double low = 0.0;
    double high = 0.0;
    if (const auto* cont = dynamic_cast<const AkXML_820::AkContVar*>(fpTargetVar)) {
        low = cont->GetMin();
        high = cont->GetMax();
    }
    // Events out of trials are treated as a two-category target for the bar chart and the
    // classification. The range becomes 0 to 1 because the scatter plot receives the proportions y
    // / t and predicted / t, not the counts.
    if (fDependentType == AkConst::DEPENDENT_EVENTS_TRIALS || fDependentType == AkConst::DEPENDENT_EVENTS_CONST_TRIALS) {
        fpBarChart = std::make_unique<ReVero_820::AkBarChartData>(2, true);
        fpClassification = std::make_unique<ReVero_820::AkClassificationMatrix>(2);
        low = 0.0;
        high = 1.0;
    } else {
        const AkConst::DistType dist = fpSettings->GetDistType();
        // The flag includes the gamma and inverse Gaussian distributions, whose shape
        // GetHistogramOfTarget later derives from the standard deviation.
        const bool trackVariance = dist == AkConst::DIST_NORMAL || dist == AkConst::DIST_GAMMA ||
                                   dist == AkConst::DIST_INVERSE_GAUSSIAN;
        fpHistogram = std::make_unique<ReVero_820::AkHistogramData>(kChartBins, low, high, trackVariance);
    }
    // Both axes take the same limits, so observed and predicted values are drawn on one scale.
    fpScatterPlot = std::make_unique<ReVero_820::AkScatterPlotData>(kChartBins, kChartBins, low, low, high, high,
                                                                    fbBinning);
}

AkStatus GLMMScoringDataPass::AddRecord(const Record& record, double predicted) {
    if (fDependentType == AkConst::DEPENDENT_UNKNOWN || fpTargetVar == nullptr)
        return fStatus;
    const double* values = record.GetAll();
    const double y = values[fTargetIndex];
    // A weight variable that is not in use counts as a weight of 1.
    const double f = fFreqWeightIndex >= 0 ? values[fFreqWeightIndex] : 1.0;
    const double r = fRegrWeightIndex >= 0 ? values[fRegrWeightIndex] : 1.0;

    // The record is collected before it is accumulated, so a record of the first subject is listed
    // even when the accumulation refuses its values.
    if (!fbCollectionClosed)
        CollectFirstSubject(values, y);

    if (fDependentType == AkConst::DEPENDENT_SINGLE)
        AccumulateSingle(f, r, y, predicted);
    else if (fDependentType == AkConst::DEPENDENT_EVENTS_TRIALS)
        AccumulateEventsTrials(f, r, y, values[fTrialsIndex], predicted);
    else if (fDependentType == AkConst::DEPENDENT_EVENTS_CONST_TRIALS)
        AccumulateEventsTrials(f, r, y, fTrialsValue, predicted);
    return fStatus;
}

void GLMMScoringDataPass::CollectFirstSubject(const double* values, double y) {
    const std::vector<int>& subjects = fFirstSubject.subjectVars;
    // Every stored record adds a target value, so an empty list means that this is the first
    // record. Its codes then define the first subject.
    if (fFirstSubject.targetValues.empty()) {
        fFirstSubject.subjectValues.clear();
        for (int v : subjects) fFirstSubject.subjectValues.push_back(IntegerPart(values[v]));
        StoreFirstSubjectRecord(values, y);
        return;
    }
    fvSubjectScratch.clear();
    for (int v : subjects) fvSubjectScratch.push_back(IntegerPart(values[v]));
    // The first record of another subject ends the collection for good. Records of the first
    // subject that come after it are not picked up, so only the leading run is stored.
    if (fvSubjectScratch != fFirstSubject.subjectValues) {
        fbCollectionClosed = true;
        return;
    }
    // Ten records are stored. An eleventh of the same subject only sets the flag that there were
    // more, and closes the collection.
    if (fFirstSubject.targetValues.size() >= kMaxFirstSubjectRecords) {
        fFirstSubject.hadMoreRecords = true;
        fbCollectionClosed = true;
        return;
    }
    StoreFirstSubjectRecord(values, y);
}

void GLMMScoringDataPass::StoreFirstSubjectRecord(const double* values, double y) {
    // The repeated and trials lists are filled only when such variables exist, and then stay
    // parallel to targetValues, with one entry per stored record.
    if (!fFirstSubject.repeatedVars.empty()) {
        std::vector<int> repeated;
        repeated.reserve(fFirstSubject.repeatedVars.size());
        for (int v : fFirstSubject.repeatedVars) repeated.push_back(IntegerPart(values[v]));
        fFirstSubject.repeatedValues.push_back(std::move(repeated));
    }
    fFirstSubject.targetValues.push_back(y);
    if (fTrialsIndex >= 0)
        fFirstSubject.trialsValues.push_back(values[fTrialsIndex]);
}

void GLMMScoringDataPass::AccumulateSingle(double f, double r, double y, double predicted) {
    if (fpHistogram)
        fpHistogram->UpdateData(f, r, y);
    else if (fpBarChart)
        fpBarChart->UpdateData(f, y);
    else
        SetError();

    // Missing categories, observed or predicted, reach the classification matrix as -1 through
    // IntegerPart.
    if (fpScatterPlot)
        fpScatterPlot->UpdateData(f, r, y, predicted);
    else if (fpClassification)
        fpClassification->UpdateData(f, IntegerPart(y), IntegerPart(predicted));
    else
        SetError();
}

void GLMMScoringDataPass::AccumulateEventsTrials(double f, double r, double y, double t, double predicted) {
    // The trials variable must be positive; a constant number of trials was checked by the
    // settings. The comparisons fail for NaN, so a NaN anywhere is refused as well.
    const bool trialsOK = fDependentType == AkConst::DEPENDENT_EVENTS_TRIALS ? t > 0.0 : true;
    // Besides refusing bad records, the test on t protects the divisions by t below. A refused
    // record changes none of the charts.
    if (!(trialsOK && y >= 0.0 && y <= t && predicted >= 0.0 && predicted <= t)) {
        SetError();
        return;
    }
    // One record counts as y events and t - y non-events, each times the frequency weight: y = 3,
    // t = 10 and f = 2 add 6 and 14. Bar 0 holds the events, matching the label order in
    // GetBarChartOfTarget, while the classification matrix codes an event as 1.
    fpBarChart->UpdateData(y * f, 0.0);
    fpBarChart->UpdateData((t - y) * f, 1.0);
    fpScatterPlot->UpdateData(f, r, y / t, predicted / t);
    // The predicted class is the event from a proportion of one half upwards, so a tie such as 5
    // of 10 counts as an event. Multiplying by 2 avoids a division.
    const int predictedEvent = 2.0 * predicted >= t ? 1 : 0;
    fpClassification->UpdateData(y * f, 1, predictedEvent);
    fpClassification->UpdateData((t - y) * f, 0, predictedEvent);
}

const AkXML_820::AkVariateData* GLMMScoringDataPass::GetHistogramOfTarget(double k) {
    if (!fpHistogram)
        return nullptr;
    // The data is generated once and the extra statistics are appended to it. Returning the stored
    // result keeps them from being appended twice, and it also means that the k of the first call
    // is the one that counts.
    if (fbHistogramReady)
        return &fHistogramData;
    fHistogramData = fpHistogram->GenerateAkVariateData(fpTargetVar->GetVariableName());
    fbHistogramReady = true;

    const std::vector<std::string>& names = fHistogramData.fStatNames;
    const std::vector<double>& stats = fHistogramData.fStatValues;
    double m = AkMV::Missing();
    double s = AkMV::Missing();
    bool hasStdDev = false;
    // The mean and standard deviation are looked up by name in the parallel lists of names and
    // values, and the flag records whether the latter was present at all.
    for (std::size_t i = 0; i < names.size() && i < stats.size(); ++i) {
        if (names[i] == "mean") m = stats[i];
        if (names[i] == "stdDeviation") {
            s = stats[i];
            hasStdDev = true;
        }
    }
    const auto append = [this](const char* name, double value) {
        fHistogramData.fStatNames.push_back(name);
        fHistogramData.fStatValues.push_back(value);
    };
    switch (fpSettings->GetDistType()) {
    case AkConst::DIST_NEGATIVE_BINOMIAL:
        // With k = 0.5 and a mean of 4, r is 2 and p is 1 / 3, which gives back the mean as r(1 -
        // p) / p = 4. Each value is left out when its divisor would be zero.
        if (!AkMV::IsMissing(k) && k != 0.0)
            append("r", 1.0 / k);
        if (!AkMV::IsMissing(k) && m * k + 1.0 != 0.0)
            append("p", 1.0 / (m * k + 1.0));
        break;
    case AkConst::DIST_INVERSE_GAUSSIAN:
        // This is the moment estimate from variance = mean cubed / shape: a mean of 2 and a
        // standard deviation of 1 give 8.
        if (hasStdDev && !AkMV::IsMissing(s) && s > kMinStdDevForShape)
            append("shape", m * m * m / (s * s));
        break;
    case AkConst::DIST_GAMMA:
        if (hasStdDev && !AkMV::IsMissing(s) && s > kMinStdDevForShape) {
            // These solve mean = shape / rate and variance = shape / rate squared. A mean of 6 and
            // a standard deviation of 3 give shape 4 and rate 2 / 3.
            append("shape", m * m / (s * s));
            append("rate", m / (s * s));
        }
        break;
    default:
        break;
    }
    return &fHistogramData;
}

const AkXML_820::AkVariateData* GLMMScoringDataPass::GetBarChartOfTarget() {
    // A target without a bar chart is a normal case here and leaves the status alone, whereas
    // GetScatterPlotInfo records an error when its plot is absent.
    if (!fpBarChart)
        return nullptr;
    std::vector<std::string> labels;
    if (fDependentType == AkConst::DEPENDENT_SINGLE) {
        const AkXML_820::IAkEncoder* encoder = fpTargetVar->GetEncoder();
        if (encoder == nullptr) {
            SetError();
            return nullptr;
        }
        // Labels are listed in code order from 0, so that label c belongs to bar c.
        const int nCategories = fpTargetVar->GetNumberOfCategories();
        for (int c = 0; c < nCategories; ++c) labels.push_back(encoder->Decode(c));
    } else {
        labels = {"Event", "Non-Event"};
    }
    return &fpBarChart->GenerateAkVariateData(fpTargetVar->GetVariableName(), labels);
}

const AkXML_820::AkVariateData* GLMMScoringDataPass::GetScatterPlotInfo() {
    if (!fpScatterPlot) {
        SetError();
        return nullptr;
    }
    const std::string name = fpTargetVar->GetVariableName();
    return &fpScatterPlot->GetAkVariateData(name, "observed", "", name, "statistic", "predicted");
}

void GLMMScoringDataPass::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1, "GLMMScoringDataPass display start");
    DisplayI("The index of the frequency weight variable", fFreqWeightIndex);
    DisplayI("The index of the regression weight variable", fRegrWeightIndex);
    DisplayI("Index of the target variable", fTargetIndex);
    DisplayI("Index of the trials variable", fTrialsIndex);
    DisplayD("Trials value (-1 if none)", fTrialsValue);
    DisplayText(1, "First subject data for Data Structure table");
    fFirstSubject.Display();
    DisplayText(1, "The histogram of observed target");
    if (fpHistogram) fpHistogram->Display();
    DisplayText(1, "The bar chart of the observed target");
    if (fpBarChart) fpBarChart->Display();
    DisplayText(1, "The scatter plot info for predicted vs observed target");
    if (fpScatterPlot) fpScatterPlot->Display();
    DisplayText(1, "Classification matrix for categorical target");
    if (fpClassification) fpClassification->GetMatrix().Display();
    DisplayText(1, "GLMMScoringDataPass display end");
}

} // namespace AkGLMM_800
