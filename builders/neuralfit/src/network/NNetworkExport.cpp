// The operations of a trained network for the host: predictor importance, output statistics,
// the exported structure and the two documents.

#include "neuralfit/network/NNetwork.h"

#include "neuralfit/common/NNStatus.h"
#include "neuralfit/output/NNOutputStatistics.h"
#include "neuralfit/output/NNStructure.h"
#include "neuralfit/settings/NeuralSettings.h"
#include "neuralfit/variables/NNVarList.h"
#include "neuralfit/xml/NNOutputPMML.h"
#include "neuralfit/xml/NNOutputTabrix.h"
#include "neuralfit/xml/NNXMLTags.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"
#include "statbase/protocol/ProgressListener.h"
#include "statbase/protocol/ProgressReport.h"

#include <cfloat>
#include <ctime>
#include <memory>

using namespace AkNNCommon_820;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkCommon_820::MultiPassRecordIter;

namespace AkNeural_820 {

namespace {

// The step formula in ComputeSensitivity divides by 4, one less than this, so the two must change
// together.
constexpr int kContinuousSteps = 5;
// A listener is called when either this much time or kReportRecords records have gone by since the
// last report.
constexpr double kReportSeconds = 8.5;
constexpr int kReportRecords = 900;

/// The progress report of a sensitivity computation.
class NNSensReporter : public AkCommon_820::ProgressReport {
public:
    // Keeps a reference and reads the network's counters when asked, so they must be brought up to
    // date before OnProgress is called.
    explicit NNSensReporter(const NNetwork& network) : fNetwork(network) {}
    int DiscreteMeasure(const std::string& name) override {
        return name == "records" ? fNetwork.GetSensRecordCount() : -1;
    }
    double ScaleMeasure(const std::string& name) override {
        return name == "elapsedTime" ? fNetwork.GetSensTime() : AkMV::kMissing;
    }

private:
    const NNetwork& fNetwork;
};

double SecondsSince(std::clock_t start) {
    return static_cast<double>(std::clock() - start) / static_cast<double>(CLOCKS_PER_SEC);
}

// Walks the training records and then the test records as every sensitivity pass reads them,
// rewinding each source at its end.
class SensitivityRecords {
public:
    // Expects both sources at their start. A walk followed to its null result leaves them rewound,
    // which lets the range scan and the main pass each use a walker of their own.
    SensitivityRecords(MultiPassRecordIter& training, MultiPassRecordIter* test, int maxTraining, int maxTest)
        : fTraining(training), fTest(test), fMaxTraining(maxTraining), fMaxTest(maxTest), fInTest(false), fTaken(0) {}
    AkCommon_820::Record* Next() {
        if (!fInTest) {
            if (fTaken < fMaxTraining && fTraining.HasMore()) {
                AkCommon_820::Record* record = fTraining.Next();
                if (record != nullptr) {
                    ++fTaken;
                    return record;
                }
            }
            // The switch to the test records happens inside the same call, so the caller sees no
            // gap, and the count restarts because the test source has its own limit.
            fTraining.NewPass();
            fInTest = true;
            fTaken = 0;
        }
        if (fTest != nullptr && fTaken < fMaxTest && fTest->HasMore()) {
            AkCommon_820::Record* record = fTest->Next();
            if (record != nullptr) {
                ++fTaken;
                return record;
            }
        }
        if (fTest != nullptr) fTest->NewPass();
        // Null ends the walk for good: the test source is rewound by now, so a caller must stop at
        // the first one.
        return nullptr;
    }

private:
    MultiPassRecordIter& fTraining;
    MultiPassRecordIter* fTest;
    int fMaxTraining;
    int fMaxTest;
    bool fInTest;
    int fTaken;
};

} // namespace

// For every record it varies one field through its values while the others stay fixed, and adds
// the spread of the outputs to that field's importance. Records are changed in place and put back
// after each field. After a cancel the importances are raw sums, returned with a default status.
AkStatus NNetwork::ComputeSensitivity(MultiPassRecordIter& training, MultiPassRecordIter* test, int maxTraining,
                                      int maxTest, int nFields, const std::vector<int>& unitsPerField,
                                      bool rangesGiven, const std::vector<double>& rangeMin,
                                      const std::vector<double>& rangeMax, std::vector<double>& importance) {
    // The description must lay the fields over exactly the input units; a short range vector
    // would be read past its end.
    int nUnits = 0;
    int nContinuous = 0;
    int maxSteps = 0;
    // The test on the vector's length comes first and, through the loop condition, keeps the
    // indexing within bounds.
    bool valid = nFields >= 0 && static_cast<int>(unitsPerField.size()) >= nFields;
    for (int f = 0; valid && f < nFields; ++f) {
        const int g = unitsPerField[static_cast<std::size_t>(f)];
        if (g < 1) valid = false;
        nUnits += g;
        if (g == 1) ++nContinuous;
        const int steps = g == 1 ? kContinuousSteps : g;
        if (steps > maxSteps) maxSteps = steps;
    }
    // Units {1, 3, 7} need fNInputs = 11 and rows for 7 steps. The ranges are indexed by
    // continuous field, not by field, so here one entry in each is enough.
    if (!valid || nUnits != fNInputs ||
        (rangesGiven && (static_cast<int>(rangeMin.size()) < nContinuous ||
                         static_cast<int>(rangeMax.size()) < nContinuous))) {
        return NNStatus::Error(NNStatus::kInputsDiffer);
    }

    ResetForBatch();
    fSensRecordCount = 0;
    fSensTime = 0.0;
    const std::clock_t start = std::clock();
    AkCommon_820::ProgressListener* listener = fpSettings ? fpSettings->GetProgressListener() : nullptr;
    NNSensReporter reporter(*this);

    if (static_cast<int>(importance.size()) != nFields) importance.resize(static_cast<std::size_t>(nFields));
    for (double& v : importance) v = 0.0;

    // One block holds a row of outputs for each step, and the pointer array gives
    // VectorMaxNormDiff its view of the rows. It is sized for the field with the most steps and
    // reused for the rest.
    std::vector<double> buffers(static_cast<std::size_t>(maxSteps) * fNOutputs);
    std::valarray<double*> outputs(static_cast<std::size_t>(maxSteps));
    for (int j = 0; j < maxSteps; ++j) outputs[j] = buffers.data() + static_cast<std::size_t>(j) * fNOutputs;

    std::vector<double> lo(static_cast<std::size_t>(nContinuous), DBL_MAX);
    std::vector<double> hi(static_cast<std::size_t>(nContinuous), -DBL_MAX);
    if (rangesGiven) {
        for (int k = 0; k < nContinuous; ++k) {
            lo[k] = rangeMin[k];
            hi[k] = rangeMax[k];
        }
    } else if (nContinuous > 0) {
        SensitivityRecords records(training, test, maxTraining, maxTest);
        while (!IsCanceled()) {
            AkCommon_820::Record* record = records.Next();
            if (record == nullptr) break;
            const double* x = record->GetAll();
            // p is the field's first input unit and k its number among the continuous fields. The
            // step must add unitsPerField[f] before f moves on.
            for (int f = 0, p = 0, k = 0; f < nFields; p += unitsPerField[f], ++f) {
                if (unitsPerField[f] != 1) continue;
                if (x[p] < lo[k]) lo[k] = x[p];
                if (x[p] > hi[k]) hi[k] = x[p];
                ++k;
            }
        }
    }

    bool invalidCategory = false;
    // Starts at 1 because the first record is reported anyway; a run of one record then needs no
    // closing report.
    int lastReportCount = 1;
    std::clock_t lastReportClock = start;
    // Taken once, as each propagation is expected to write the output units into the same storage.
    const double* y = GetPtrUnitValues(fNLayers);
    SensitivityRecords records(training, test, maxTraining, maxTest);
    while (!invalidCategory && !IsCanceled()) {
        AkCommon_820::Record* record = records.Next();
        if (record == nullptr) break;
        double* x = record->GetAll();
        for (int f = 0, p = 0, k = 0; f < nFields; p += unitsPerField[f], ++f) {
            const int g = unitsPerField[f];
            int steps = g;
            if (g == 1) {
                steps = kContinuousSteps;
                const double v = x[p];
                for (int j = 0; j < kContinuousSteps; ++j) {
                    // Spreads the steps evenly with both ends included: a range of 10 to 30 gives
                    // 10, 15, 20, 25 and 30.
                    x[p] = lo[k] + j * (hi[k] - lo[k]) / 4.0;
                    ResetForCase();
                    ForwardPropagate(x, true);
                    for (int u = 0; u < fNOutputs; ++u) outputs[j][u] = y[u];
                }
                // Without this the next field would be varied around a changed record, and later
                // passes over the same data would see the last step.
                x[p] = v;
                ++k;
            } else {
                // Gives the position of the set indicator, or a negative value when none is set,
                // which ends the whole computation with an error.
                const int c = VectorXNonZero(x + p, g);
                if (c < 0) {
                    invalidCategory = true;
                    break;
                }
                // The original value is saved instead of being assumed to be 1. For {0, 1, 0} the
                // loop tries {1, 0, 0}, {0, 1, 0} and {0, 0, 1}, then restores it.
                const double kept = x[p + c];
                x[p + c] = 0.0;
                for (int j = 0; j < g; ++j) {
                    x[p + j] = 1.0;
                    ResetForCase();
                    ForwardPropagate(x, true);
                    for (int u = 0; u < fNOutputs; ++u) outputs[j][u] = y[u];
                    x[p + j] = 0.0;
                }
                x[p + c] = kept;
            }
            // Passes the field's own step count, since rows beyond it may still hold outputs of a
            // wider field.
            importance[f] += VectorMaxNormDiff(steps, outputs, fNOutputs);
        }
        if (invalidCategory) break;
        ++fSensRecordCount;
        fSensTime = SecondsSince(start);
        // The first record is reported at once, so a listener hears early even if the run is long.
        if (listener != nullptr &&
            (static_cast<double>(std::clock() - lastReportClock) / CLOCKS_PER_SEC >= kReportSeconds ||
             fSensRecordCount == 1 || fSensRecordCount - lastReportCount >= kReportRecords)) {
            listener->OnProgress(&reporter);
            lastReportCount = fSensRecordCount;
            lastReportClock = std::clock();
        }
    }
    if (IsCanceled()) return AkStatus();
    AkStatus status;
    if (invalidCategory) {
        status = NNStatus::Error(NNStatus::kNoIndicatorSet);
    } else if (fSensRecordCount > 0 && nFields > 0) {
        double sum = 0.0;
        // Means over the records become shares that add up to 1: 0.6 and 0.2 turn into 0.75 and
        // 0.25. If no field has an effect, they stay at 0.
        for (double& v : importance) {
            v /= fSensRecordCount;
            sum += v;
        }
        if (sum > 0.0)
            for (double& v : importance) v /= sum;
    }
    // Reports the final count when the last records fell between two regular reports.
    if (listener != nullptr && lastReportCount < fSensRecordCount) {
        fSensTime = SecondsSince(start);
        listener->OnProgress(&reporter);
    }
    return status;
}

// Sizes the statistics from the target layout, then fills them in one pass over at most
// maxRecords. The counts and percentages are indexed among the categorical targets, the relative
// errors among the continuous ones.
AkStatus NNetwork::ComputeOutputStats(MultiPassRecordIter& records, int maxRecords, NNOutputStatistics& stats) {
    ResetForBatch();
    stats.fOutCategories.clear();
    stats.fCatCategories.clear();
    stats.fRelErrors.clear();
    stats.fMisClassMatrices.clear();
    stats.fPctCorrect.clear();
    stats.fNOutVars = fNOutputVariables;
    stats.fNContOutVars = 0;
    stats.fNCatOutVars = 0;
    for (int j = 0; j < fNOutputVariables; ++j) {
        const int c = fNOutputCategories[j];
        stats.fOutCategories.push_back(c);
        if (c == 1) {
            ++stats.fNContOutVars;
        } else {
            ++stats.fNCatOutVars;
            stats.fCatCategories.push_back(c);
            // A c by c table stored by rows, with the observed category as row and the predicted
            // one as column.
            stats.fMisClassMatrices.emplace_back(static_cast<std::size_t>(c) * c, 0);
        }
    }
    stats.fRelErrors.assign(static_cast<std::size_t>(stats.fNContOutVars), AkMV::kMissing);
    stats.fPctCorrect.assign(static_cast<std::size_t>(stats.fNCatOutVars), AkMV::kMissing);
    stats.Reset();
    stats.fStatus = OutStatDefault;

    std::vector<double> sq(static_cast<std::size_t>(fNOutputs), 0.0);
    std::vector<double> mean(static_cast<std::size_t>(fNOutputs), 0.0);
    std::vector<double> dev(static_cast<std::size_t>(fNOutputs), 0.0);
    std::vector<int> wrong(static_cast<std::size_t>(stats.fNCatOutVars), 0);
    double total = 0.0;
    int n = 0;
    bool invalidTarget = false;
    const double* y = GetPtrUnitValues(fNLayers);
    while (records.HasMore() && n < maxRecords && !invalidTarget) {
        if (IsCanceled()) break;
        const AkCommon_820::Record* record = records.Next();
        if (record == nullptr) break;
        const double* v = record->GetAll();
        const double* t = v + fNInputs;
        ResetForCase();
        ForwardPropagate(v, true);
        // Uses OneCaseError, not CaseError, so the network's own accumulated error is left alone.
        total += OneCaseError(t);
        for (int u = 0; u < fNOutputs; ++u) {
            const double e = t[u] - y[u];
            sq[u] += e * e;
            // Updates mean and squared deviation without a second pass. Targets 2, 4 and 9 give
            // steps d of 2, 1 and 2, means 2, 3 and 5, and dev 0, 2 and 26, which is 9 + 1 + 16
            // around the mean 5.
            const double d = (t[u] - mean[u]) / (n + 1);
            mean[u] += d;
            dev[u] += static_cast<double>(n) * (n + 1) * d * d;
        }
        for (int j = 0, s = 0, k = 0; j < fNOutputVariables; s += fNOutputCategories[j], ++j) {
            const int g = fNOutputCategories[j];
            if (g == 1) continue;
            const int observed = VectorXNonZero(t + s, g);
            if (observed < 0) {
                invalidTarget = true;
                break;
            }
            int predicted = -1;
            VectorMaxX(y + s, g, predicted);
            // Units that are all not a number predict nothing: a miss without a matrix cell.
            if (predicted != observed) ++wrong[k];
            // With 3 categories, observed 2 and predicted 0 count in cell 2 * 3 + 0 = 6.
            if (predicted >= 0) ++stats.fMisClassMatrices[k][static_cast<std::size_t>(observed) * g + predicted];
            ++k;
        }
        if (invalidTarget) break;
        // Raised last, because the mean update above needs the number of records before this one.
        ++n;
    }
    // A cancelled run leaves before the rewind and keeps the status at OutStatDefault.
    if (IsCanceled()) return AkStatus();
    records.NewPass();
    if (invalidTarget) {
        stats.Reset();
        return NNStatus::Error(NNStatus::kNoIndicatorSet);
    }
    double sumSq = 0.0;
    double sumDev = 0.0;
    for (int j = 0, s = 0, k = 0; j < fNOutputVariables; s += fNOutputCategories[j], ++j) {
        if (fNOutputCategories[j] == 1) {
            // Sets the model's squared error against that of predicting the mean: 13 against 26
            // gives 0.5. A target that did not vary has no such ratio and is left as it was. Here
            // k counts the continuous targets, whereas in the record loop it counted the
            // categorical ones.
            if (dev[s] > 0.0) stats.fRelErrors[k] = sq[s] / dev[s];
            ++k;
        }
    }
    for (int u = 0; u < fNOutputs; ++u) {
        sumSq += sq[u];
        sumDev += dev[u];
    }
    stats.fTotalError = total;
    // A ratio of totals over all output units, categorical ones included, not the mean of the
    // single ratios.
    if (sumDev > 0.0) stats.fAvgRelError = sumSq / sumDev;
    double sumPct = 0.0;
    for (int k = 0; k < stats.fNCatOutVars; ++k) {
        // With 3 misses in 12 records pct is 25, fPctCorrect 75, and the 25 goes into the average
        // of incorrect percentages.
        const double pct = n > 0 ? 100.0 * wrong[k] / n : 0.0;
        stats.fPctCorrect[k] = 100.0 - pct;
        sumPct += pct;
    }
    stats.fAvgPctIncorrect = stats.fNCatOutVars > 0 ? sumPct / stats.fNCatOutVars : 0.0;
    stats.fStatus = OutStatComputed;
    return AkStatus();
}

// The caller owns the result and has to delete it; until the release at the end, the smart pointer
// frees it if a step throws.
NNStructImp* NNetwork::GetStructImp(const NNVarList& list) const {
    std::unique_ptr<NNStructImp> imp(new NNStructImp(GetAlgType(), fNLayers + 1, list));
    // In a network without hidden layers this is the input layer.
    const INLayer* lastHidden = GetLayer(fNLayers - 1);
    imp->SetTransforms(lastHidden ? lastHidden->GetActivationFunction() : ActIdentity, GetActivFunctionOut(),
                       fpSettings ? fpSettings->GetStandInputs() : StandNone,
                       fpSettings ? fpSettings->GetStandOutputs() : StandNone);
    const bool perceptron = GetAlgType() == MLPAlgorithm;
    std::vector<NNNodeImp> nodes;
    // An unnamed node comes first, so input unit j of a perceptron is node j + 1.
    if (perceptron) nodes.emplace_back();
    for (int pos = 0; pos < list.Size(); ++pos) {
        const INNVariable* var = list.GetVarAt(pos);
        if (var->GetVariableRole() != INNVariable::InputRole) continue;
        const int c = var->GetNumberOfCategories();
        // A variable with at most one category takes a single node marked -1; one with 3
        // categories takes nodes for 0, 1 and 2.
        if (c <= 1) {
            nodes.emplace_back(var->GetVariableName(), -1, 0.0);
        } else {
            for (int k = 0; k < c; ++k) nodes.emplace_back(var->GetVariableName(), k, 0.0);
        }
    }
    // The same vector is filled again for the next layer without being cleared, so this call has
    // to leave it empty.
    imp->TransferLayer(0, nodes);
    std::vector<double> parameters;
    double width = 0.0;
    for (int i = 1; i < fNLayers; ++i) {
        const INLayer* layer = GetLayer(i);
        if (perceptron || layer->GetActivationFunction() == ActRadialBasis) nodes.emplace_back();
        for (int j = 0; j < layer->GetNUnits(); ++j) {
            layer->GetUnitParameters(j, parameters, width);
            nodes.emplace_back(std::string(), -1, width);
            nodes.back().SetVecParm(parameters);
        }
        imp->TransferLayer(static_cast<unsigned>(i), nodes);
    }
    const INLayer* output = GetLayer(fNLayers);
    int unit = 0;
    for (int pos = 0; output != nullptr && pos < list.Size(); ++pos) {
        const INNVariable* var = list.GetVarAt(pos);
        if (var->GetVariableRole() != INNVariable::OutputRole) continue;
        const int c = var->GetNumberOfCategories();
        // unit runs on across the variables, and its bound stops the loop if the list describes
        // more categories than the network has output units.
        for (int k = 0; k < (c <= 1 ? 1 : c) && unit < output->GetNUnits(); ++k, ++unit) {
            output->GetUnitParameters(unit, parameters, width);
            nodes.emplace_back(var->GetVariableName(), c <= 1 ? -1 : k, width);
            nodes.back().SetVecParm(parameters);
        }
    }
    imp->TransferLayer(static_cast<unsigned>(fNLayers), nodes);
    return imp.release();
}

// The target number is only checked for range; the writer receives all targets. A null list or a
// bad number returns a default status with nothing written.
AkStatus NNetwork::ExportModelXML(std::ostream& out, const NNVarList* list, int target,
                                  const AkCommon_820::AkApplicInfo4XML* appInfo) {
    if (list == nullptr || target < 0 || target >= fNOutputVariables) return AkStatus();
    NNOutputPMML writer(list, fpSettings, appInfo);
    writer.ImportNNLayerInfo(fNInputs, fNLayers, fvLayers);
    writer.ImportNNSensitivity(fvImportances);
    writer.ImportNNOutVarInfo(fNOutputVariables, fNOutputCategories);
    // Emptied first and handed to the writer, then kept for ExportModelTabrix, which depends on
    // both and so has to run after this method.
    fvModelSizes.clear();
    fModelIdText.clear();
    const bool written = writer.CreateOutputPMML(out, fModelIdText, fvModelSizes);
    // The stream is tested as well, since output can fail even when the writer reports success.
    if (!written || !out.good()) return NNStatus::Error(NNStatus::kNotWritten);
    return AkStatus();
}

AkStatus NNetwork::ExportModelTabrix(std::ostream& out, const NNVarList* list, int target,
                                     const AkCommon_820::AkApplicInfo4XML* appInfo) {
    if (list == nullptr || target < 0 || target >= fNOutputVariables) return AkStatus();
    // Before the network's first PMML export there is nothing to describe.
    if (fModelIdText.empty() || fvModelSizes.empty()) return AkStatus();
    NNOutputTabrix writer(list, fpSettings, appInfo);
    writer.ImportNNOutVarInfo(fNOutputVariables, fNOutputCategories);
    writer.ImportNNStopReason(GetUsedStopRule());
    const bool written = writer.CreateOutputTabrix(fModelIdText, fvModelSizes, out);
    if (!written || !out.good()) return NNStatus::Error(NNStatus::kNotWritten);
    return AkStatus();
}

// Codes outside 1 to 8 fall back to the text for 0.
std::string NNetwork::GetUsedStopRule() const {
    using namespace NNXMLTags_820;
    switch (fUsedStopRule) {
    case 1: return XML_STAT_STOPRULE_VALUE1;
    case 2: return XML_STAT_STOPRULE_VALUE2;
    case 3: return XML_STAT_STOPRULE_VALUE3;
    case 4: return XML_STAT_STOPRULE_VALUE4;
    case 5: return XML_STAT_STOPRULE_VALUE5;
    case 6: return XML_STAT_STOPRULE_VALUE6;
    case 7: return XML_STAT_STOPRULE_VALUE7;
    case 8: return XML_STAT_STOPRULE_VALUE8;
    default: return XML_STAT_STOPRULE_VALUE0;
    }
}

// An empty vector is refused and leaves the earlier importances in place; what is stored here goes
// into the next ExportModelXML.
bool NNetwork::SetImportancesOfVars(const std::vector<double>& importances) {
    if (importances.empty()) return false;
    fvImportances = importances;
    return true;
}

// Returns false and leaves the argument untouched while no importances are set.
bool NNetwork::GetImportancesOfVars(std::vector<double>& importances) const {
    if (fvImportances.empty()) return false;
    importances = fvImportances;
    return true;
}

} // namespace AkNeural_820
