// The radial basis function network's training step: the cluster variables, the adapter that
// hands the encoded records to the cluster library, the clustering and the centres and widths
// taken from it, then the least-squares fit of the output weights.

#include "neuralfit/common/NNStatus.h"
#include "neuralfit/common/NNTrace.h"
#include "neuralfit/network/NNetwork.h"
#include "neuralfit/records/NNDataPreparator.h"
#include "neuralfit/training/NNClusterAdapter.h"
#include "neuralfit/training/RBFAlgorithm.h"
#include "neuralfit/training/RBFLinReg.h"
#include "statbase/core/AkMV.h"
#include "statbase/protocol/ProgressListener.h"
#include "statbase/protocol/ProgressReport.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ctime>
#include <iostream>
#include <memory>

using namespace AkNNCommon_820;
using AkCommon_820::AkStatus;

namespace AkNeural_820 {

namespace {
const char kTraceFile[] = "NNlog.log";
constexpr int kTraceLevel = 3;
} // namespace

// Presents encoded records to the cluster library as one value per variable. The source is kept by
// pointer and must outlive the adapter. Since fRecord is sized from fvUnitCounts after the move,
// fvUnitCounts must be declared before it.
NNClusterAdapter::NNClusterAdapter(AkCommon_820::RecordIterator& source, std::vector<int> unitCounts)
    : fpSource(&source), fvUnitCounts(std::move(unitCounts)), fFailReason(0),
      fRecord(static_cast<int>(fvUnitCounts.size())), fCount(0) {
    // Reason 2 also marks a source with nothing left to read, so the iterator must stand at a
    // record when the adapter is built.
    if (!source.HasMore() || fvUnitCounts.empty()) fFailReason = 2;
}

// Folds each variable's units back into a single value. With unit counts 1 and 3, the encoded
// values 0.7, 0, 1, 0 become 0.7 and category 2. The same fRecord is refilled on each call, so the
// caller must finish with one record before asking for the next.
AkCluster_820::Record* NNClusterAdapter::Next() {
    if (!fpSource->HasMore()) {
        fFailReason = 1;
        return nullptr;
    }
    const AkCommon_820::Record* record = fpSource->Next();
    if (record == nullptr) {
        fFailReason = 2;
        return nullptr;
    }
    const double* v = record->GetAll();
    int p = 0;
    for (std::size_t i = 0; i < fvUnitCounts.size(); ++i) {
        const int n = fvUnitCounts[i];
        if (n == 1) {
            fRecord[static_cast<int>(i)] = v[p];
        } else {
            // Stays -1 when no unit of the variable equals exactly 1.0; categories found are
            // numbered from 1.
            int category = -1;
            for (int c = 0; c < n; ++c) {
                if (v[p + c] == 1.0) {
                    category = c + 1;
                    break;
                }
            }
            fRecord[static_cast<int>(i)] = category;
        }
        // The offset moves by the variable's unit count, so the counts must follow the order of
        // the values in the record.
        p += n;
    }
    // Counts only records handed out, and this number later limits how many clusters are asked
    // for.
    ++fCount;
    return &fRecord;
}

// Builds the library's variable list and the matching unit counts in step, inputs before outputs.
// inputCounts is therefore a prefix of allCounts, which lets ExtractClusters use an input's index
// as its index in the variable list.
AkStatus RBFAlgorithm::CluVarList(AkCluster_820::ClusterVarList& vars, std::vector<int>& inputCounts,
                                  std::vector<int>& allCounts) const {
    inputCounts.clear();
    allCounts.clear();
    if (fpPreparator != nullptr) {
        const NNVarList& list = fpPreparator->GetVarList();
        // The list is walked once per role, so inputs come first even if the preparator's list
        // mixes the roles. Variables with another role are left out.
        for (int role : {static_cast<int>(INNVariable::InputRole), static_cast<int>(INNVariable::OutputRole)}) {
            for (int pos = 0; pos < list.Size(); ++pos) {
                const INNVariable* var = list.GetVarAt(pos);
                if (var->GetVariableRole() != role) continue;
                const int n = var->GetMeasureLevel() == INNVariable::ContinuousLevel ? 1 : var->GetNumberOfCategories();
                // A categorical variable with a single category is declared continuous as well,
                // because the adapter passes any one-unit variable through as a plain number.
                if (n == 1) {
                    vars.AddContVar(0.0, 1.0);
                } else {
                    vars.AddCatVar(n, AkCluster_820::ClusterVar::Categorical);
                }
                if (role == INNVariable::InputRole) inputCounts.push_back(n);
                allCounts.push_back(n);
            }
        }
    } else {
        // Without a preparator there are no variable definitions, so each input unit counts as its
        // own continuous variable and only the outputs can be categorical.
        for (int i = 0; i < fSettings.GetNumInputs(); ++i) {
            vars.AddContVar(0.0, 1.0);
            inputCounts.push_back(1);
            allCounts.push_back(1);
        }
        for (int n : fSettings.GetNOutCats()) {
            if (n == 1) {
                vars.AddContVar(0.0, 1.0);
            } else {
                vars.AddCatVar(n, AkCluster_820::ClusterVar::Categorical);
            }
            allCounts.push_back(n);
        }
    }
    logTrace(kTraceFile, kTraceLevel, "In CluVarList, finished creating ClusterVarList of length : %d", vars.Size());
    logTrace(kTraceFile, kTraceLevel, "There are %d categorical and %d continuous variables.", vars.GetNumCatVar(),
             vars.GetNumContVar());
    return AkStatus();
}

// Turns cluster statistics into the centres and variances of the hidden units, cluster j going to
// unit j. It writes to whatever fpNetwork points at, which SearchOnePass relies on. Outputs take
// part in the clustering, but only input variables reach the units.
AkStatus RBFAlgorithm::ExtractClusters(const AkCluster_820::ClusterModel& model, const std::vector<int>& inputCounts,
                                       int& clusters) {
    clusters = 0;
    std::vector<const AkCluster_820::ClusterStats*> found;
    for (AkCluster_820::ClusterStats* const* c = model.BeginResultClusters(); c != model.EndResultClusters(); ++c) {
        found.push_back(*c);
        ++clusters;
        logTrace(kTraceFile, kTraceLevel, "  Cluster %d contains %ld records.", (*c)->GetId(),
                 static_cast<long>((*c)->GetCaseCount()));
    }
    logTrace(kTraceFile, kTraceLevel, "\nIn ExtractCluster, number of clusters found = %d ", clusters);
    std::vector<std::valarray<double>>* centres = fpNetwork->GetCenters(clusters);
    std::vector<std::valarray<double>>* variances = fpNetwork->GetVariances();
    // A network without these arrays is not an error: the cluster count is still returned and
    // nothing is written.
    if (centres == nullptr || variances == nullptr) return AkStatus();
    const double f = fSettings.GetOverlapFactor();
    // Index of the current variable's first input unit. It differs from i as soon as a categorical
    // variable has taken several units.
    int a = 0;
    for (std::size_t i = 0; i < inputCounts.size(); ++i) {
        const int n = inputCounts[i];
        for (std::size_t j = 0; j < found.size() && j < centres->size() && j < variances->size(); ++j) {
            std::valarray<double>& centre = (*centres)[j];
            std::valarray<double>& variance = (*variances)[j];
            if (n == 1) {
                centre[static_cast<std::size_t>(a)] = found[j]->GetMeanOfContVar(static_cast<int>(i));
                variance[static_cast<std::size_t>(a)] = found[j]->GetVarianceOfContVar(static_cast<int>(i)) * f;
                continue;
            }
            const std::vector<int>& counts = found[j]->GetCountsOfCatVar(static_cast<int>(i));
            const int m = static_cast<int>(found[j]->GetCaseCount());
            for (int c = 0; c < n; ++c) {
                // Counts the library did not give are 0.
                const int count = c < static_cast<int>(counts.size()) ? counts[static_cast<std::size_t>(c)] : 0;
                // The centre of a category unit is its share of the cluster's cases, and the
                // variance is that of a 0/1 value times the overlap factor. With 3 of 4 cases, p
                // is 0.75 and the variance 0.1875 f. An empty cluster gives 0 for both, and so
                // does a category no case has.
                const double p = m > 0 ? static_cast<double>(count) / m : 0.0;
                centre[static_cast<std::size_t>(a + c)] = p;
                variance[static_cast<std::size_t>(a + c)] = p * f * (1.0 - p);
            }
        }
        a += n;
    }
    return AkStatus();
}

// Trains one network: pre-cluster the data, settle the number of clusters, resize the layers if
// needed, then fit the output weights. Each stage runs only while fStatus is OK, so the first
// failure falls through to the return.
AkStatus RBFAlgorithm::DoTrain(int records) {
    AkCluster_820::ClusterVarList vars(1);
    const bool userSet = fSettings.GetUserSetNHidUnits();
    std::vector<int> inputCounts, allCounts;
    fStatus = CluVarList(vars, inputCounts, allCounts);
    std::unique_ptr<NNClusterAdapter> adapter(new NNClusterAdapter(*fpTraining, allCounts));
    AkCluster_820::ClusterModel model(AkCluster_820::ClusterSettings(), vars);
    AkStatus status = model.PreCluster(*adapter);
    ++fNDataPasses;
    if (!status.IsOK()) {
        std::cerr << "PreCluster returned error code " << status.GetErrorCode() << "\n";
        fStatus = NNStatus::Error(status.GetErrorCode());
    }
    // The count has to be read before the adapter is released.
    const int n = adapter->GetRecordCount();
    adapter.reset();
    if (fStatus.IsOK()) {
        const int e = fSettings.GetNumHiddenUnits(1);
        if (userSet) logTrace(kTraceFile, kTraceLevel, "\nNumber of user-specified hidden units from settings = %d \n:", e);
        int lo = fSettings.GetMinNHiddenUnits();
        int hi = fSettings.GetMaxNHiddenUnits();
        // An upper bound below the lower one means no range was given. With 4 inputs and 3 outputs
        // the range becomes 1 to 14, and the check below cuts it to 1 to 10 if only 10 records
        // were read.
        if (hi < lo && !userSet) {
            hi = 2 * (fpNetwork->GetNInputs() + fpNetwork->GetNOutputs());
            lo = 1;
        }
        if (userSet) {
            // There cannot be more clusters than records, so a request for 20 units on 12 records
            // asks for 12.
            status = model.Cluster(std::min(e, n));
        } else {
            if (hi > n) {
                lo = std::min(lo, n);
                hi = n;
            }
            status = model.AutoCluster(lo, hi);
        }
        if (status.IsOK()) {
            // A count other than the layer's (chosen automatically, or fewer clusters than the
            // user asked for) resizes the network, so the document's neuron count agrees.
            const int c = model.GetNumOfClusters();
            if (c != e) {
                fNHiddenUnits = c;
                // The network is resized first, because AdjustForNetworkChange takes the
                // regression's shape from it. Both must be done before the centres are written and
                // the weights fitted.
                fpNetwork->ChangeNHiddenUnits(c);
                fpLinReg->AdjustForNetworkChange();
                fSettings.SetNumHiddenUnits(c, 1);
            }
        } else {
            std::cerr << (userSet ? "Cluster returned error code " : "AutoCluster returned error code ")
                      << status.GetErrorCode() << "\n";
            fStatus = NNStatus::Error(status.GetErrorCode());
        }
    }
    if (fStatus.IsOK()) {
        int clusters = 0;
        ExtractClusters(model, inputCounts, clusters);
        fpNetwork->SetOverlapFactor(fSettings.GetOverlapFactor());
        fpNetwork->AdjustVariances();
        // Optimize rewinds the training records itself, so it does not matter that clustering has
        // already read them.
        fStatus = fpLinReg->Optimize(*fpTraining, records);
        fStopReason = StoppedComputed;
        ++fNDataPasses;
    }
    return fStatus;
}

} // namespace AkNeural_820

namespace AkNeural_820 {

namespace {

// The progress report of the size search, read from the algorithm at the moment of the call.
class RBFExpertReporter : public AkCommon_820::ProgressReport {
public:
    // Keeps a reference only, so the algorithm must outlive the reporter. Values follow the
    // algorithm's current pointers: during the one-pass search they describe the candidate being
    // judged.
    explicit RBFExpertReporter(const RBFAlgorithm& alg) : fAlg(alg) {}
    int DiscreteMeasure(const std::string& name) override {
        if (name == "hiddenUnits") return fAlg.GetNumberOfHiddenUnits();
        if (name == "records") return fAlg.GetNumberOfRecords();
        if (name == "weights" && fAlg.GetNetwork() != nullptr) return fAlg.GetNetwork()->GetNWeightsOutputLayer();
        // Unknown names give -1 here, as do the weights when there is no network; ScaleMeasure
        // answers an unknown name with kMissing.
        return -1;
    }
    double ScaleMeasure(const std::string& name) override {
        if (name == "trainError") return fAlg.GetTrainingError();
        if (name == "testError") return fAlg.GetTestingError();
        if (name == "bic") return fAlg.GetTrainingBIC();
        if (name == "elapsedTime") return fAlg.GetElapsedTime();
        return AkCommon_820::AkMV::kMissing;
    }

private:
    const RBFAlgorithm& fAlg;
};

double SecondsSince(std::clock_t start) {
    return static_cast<double>(std::clock() - start) / static_cast<double>(CLOCKS_PER_SEC);
}

} // namespace

// State shared by the search loops, JudgeCandidate and the final step in Search: the range, the
// record counts, the selection rule and the best candidate so far.
struct RBFAlgorithm::SearchFrame {
    std::clock_t start;
    AkCommon_820::ProgressListener* listener;
    RBFExpertReporter* reporter;
    int lo;
    int hi;
    int n;
    int t;
    bool useTest;
    // N q as a double: the product of two counts can pass the int range.
    double nq;
    // Parameters grow by inputs + outputs + 1 for each hidden unit. The fixed part is one per
    // output, or 0 when the hidden layer is normalised.
    double parametersPerUnit;
    double fixedParameters;
    // Is -1 until a candidate has won, which the loops use to tell a failure with no result from
    // one that only ends the search.
    int bestCount;
    double bestValue;
    double bestTraining;
    // The count after which the listener is not called again at the end.
    int last;

    // Bayesian information criterion, lower being better. The error e is half a sum of squares,
    // hence the factor 2. With 100 records, 3 inputs, 2 outputs, 4 units and e = 50, it is 200 ln
    // 0.5 + ln 100 * 26, about -18.9. A fifth unit adds about 27.6, so it pays only if e falls
    // below roughly 43.5.
    double Criterion(int k, double e) const {
        // The logarithm needs a positive argument. A zero error gets the lowest finite value
        // instead, so it wins at once and later candidates cannot beat it.
        if (!(e > 0.0)) return -DBL_MAX;
        return nq * std::log(2.0 * e / nq) + std::log(static_cast<double>(n)) * (k * parametersPerUnit + fixedParameters);
    }
};

// Scores the network fpNetwork points at, by test error if there are test records and by the
// criterion otherwise, and returns true if it is the new best. Saving the winner is left to the
// caller. Candidates must arrive in ascending size for the tie rule to favour the smaller one.
bool RBFAlgorithm::JudgeCandidate(SearchFrame& frame, int k, double e) {
    double value = 0.0;
    if (frame.useTest) {
        // The network's own pass, not the state's: a cancel seen there must not delete the
        // network the search still works on.
        fpNetwork->ResetForBatch();
        int count = 0;
        fpNetwork->PassRecords(*fpTest, frame.t, count, true, true);
        // Rewinds the test records so the next candidate is measured on the same ones.
        fpTest->NewPass();
        value = fpNetwork->GetAccumError();
        fTestError = value;
    } else {
        value = frame.Criterion(k, e);
        fBIC = value;
    }
    // Only a finite, strictly smaller value wins: a tie keeps the fewer units.
    if (!std::isfinite(value) || !(value < frame.bestValue)) return false;
    frame.bestCount = k;
    frame.bestValue = value;
    // The training error is kept apart, since the deciding value may be a test error or a
    // criterion.
    frame.bestTraining = e;
    return true;
}

// Tries each size on the algorithm's own network, with one training pass per candidate. As the
// next size overwrites the network, the best weights and regression are saved as copies and put
// back at the end.
void RBFAlgorithm::SearchPerCandidate(SearchFrame& frame, AkCluster_820::ClusterModel& model,
                                      const std::vector<int>& inputCounts, AkStatus& s) {
    std::valarray<double> bestWeights;
    std::unique_ptr<RBFLinReg> bestLinReg;
    // Becomes false when the loop stops after centres and variances were written but before
    // AdjustVariances ran on them; the call is then made after the loop.
    bool lastFitted = true;
    frame.last = frame.hi;
    fpNetwork->SetOverlapFactor(fSettings.GetOverlapFactor());
    for (int k = frame.lo; k <= frame.hi && s.IsOK(); ++k) {
        if (IsCanceled()) {
            s = NNStatus::Error(NNStatus::kCancelled);
            break;
        }
        const AkStatus clustered = model.Cluster(k);
        if (!clustered.IsOK()) {
            // A clustering failure is an error only while there is no winner. Later it just ends
            // the search and the best size so far stands.
            if (frame.bestCount < 0) {
                std::cerr << "Cluster returned error code " << clustered.GetErrorCode() << "\n";
                s = NNStatus::Error(clustered.GetErrorCode());
            }
            break;
        }
        fNHiddenUnits = k;
        fpNetwork->ChangeNHiddenUnits(k);
        fpLinReg->AdjustForNetworkChange();
        int found = 0;
        ExtractClusters(model, inputCounts, found);
        logTrace(kTraceFile, kTraceLevel, "\nNumber of RBF units in the loop = %d", k);
        logTrace(kTraceFile, kTraceLevel, "Actual number of clusters for this number of hidden units = %d", found);
        // Once the data yields fewer clusters than asked for, larger sizes are not tried. The
        // first size is exempt, so the search still has a candidate.
        if (found < k && k > frame.lo) {
            lastFitted = false;
            break;
        }
        fpNetwork->AdjustVariances();
        fpLinReg->Optimize(*fpTraining, frame.n);
        // The status returned by Optimize is not used, so this check is what keeps a fit cut short
        // by a cancel from being judged.
        if (IsCanceled()) {
            s = NNStatus::Error(NNStatus::kCancelled);
            break;
        }
        const double e = fpLinReg->GetEstError();
        fTrainError = e;
        ++fNDataPasses;
        if (JudgeCandidate(frame, k, e)) {
            fpNetwork->WeightsOut(bestWeights);
            bestLinReg.reset(new RBFLinReg(*fpLinReg));
        }
        fElapsedTime = SecondsSince(frame.start);
        if (frame.listener != nullptr) frame.listener->OnProgress(frame.reporter);
    }
    if (!s.IsOK() || frame.bestCount < 0) return;
    if (!lastFitted) fpNetwork->AdjustVariances();
    // The layer must have the winning size before the saved weights go in, because their layout
    // depends on it. The regression is then matched to the network and takes over the saved sums
    // and error.
    fpNetwork->ChangeNHiddenUnits(frame.bestCount);
    fpNetwork->WeightsIn(bestWeights);
    fpLinReg->AdjustForNetworkChange();
    *fpLinReg = *bestLinReg;
}

// Trades memory for data passes: a separate network and fit is built for each size, one pass over
// the training records feeds them together, and each is then solved and judged.
void RBFAlgorithm::SearchOnePass(SearchFrame& frame, AkCluster_820::ClusterModel& model,
                                 const std::vector<int>& inputCounts, AkStatus& s) {
    // The algorithm's own objects stay aside, untouched, until a best candidate replaces them;
    // the candidates are freed on every other way out.
    NNetwork* const keptNetwork = fpNetwork;
    RBFLinReg* const keptLinReg = fpLinReg;
    // The fit holds a plain pointer to its network. Members are destroyed in reverse order, so the
    // fit goes first. Moving a Candidate within the vector leaves the network's address unchanged.
    struct Candidate {
        int k;
        std::unique_ptr<NNetwork> network;
        std::unique_ptr<RBFLinReg> fit;
    };
    std::vector<Candidate> candidates;
    for (int k = frame.lo; k <= frame.hi && s.IsOK(); ++k) {
        if (IsCanceled()) {
            s = NNStatus::Error(NNStatus::kCancelled);
            break;
        }
        std::unique_ptr<NNetwork> network(CreateNetwork(false));
        if (network == nullptr) {
            if (candidates.empty()) s = NNStatus::Error(NNStatus::kCannotCreateModel);
            break;
        }
        network->ChangeNHiddenUnits(k);
        const AkStatus clustered = model.Cluster(k);
        if (!clustered.IsOK()) {
            // As in the other search, a failure matters only if no smaller size has been prepared;
            // otherwise the candidates built so far go on to be fitted.
            if (candidates.empty()) s = NNStatus::Error(clustered.GetErrorCode());
            break;
        }
        if (model.GetNumOfClusters() < k) {
            if (candidates.empty()) s = NNStatus::Error(NNStatus::kCannotCreateModel);
            break;
        }
        // ExtractClusters writes through fpNetwork, so it is pointed at the candidate for this one
        // call. The statistics must be taken now, because the next Cluster call works on the same
        // model.
        fpNetwork = network.get();
        int found = 0;
        ExtractClusters(model, inputCounts, found);
        fpNetwork = keptNetwork;
        network->SetOverlapFactor(fSettings.GetOverlapFactor());
        network->AdjustVariances();
        // The regression takes its shape from the network, so the hidden layer must already have k
        // units here.
        std::unique_ptr<RBFLinReg> fit(new RBFLinReg(fSettings, network.get()));
        candidates.push_back(Candidate{k, std::move(network), std::move(fit)});
        frame.last = k;
    }
    if (s.IsOK() && !candidates.empty()) {
        // One pass feeds every candidate's cross products.
        fpTraining->NewPass();
        int read = 0;
        // A cancel seen in this condition ends the pass without setting s; the check at the top of
        // the judging loop below turns it into the cancelled status.
        while (s.IsOK() && fpTraining->HasMore() && read < frame.n && !IsCanceled()) {
            const AkCommon_820::Record* record = fpTraining->Next();
            if (record == nullptr) break;
            ++read;
            for (Candidate& candidate : candidates) {
                if (IsCanceled()) {
                    s = NNStatus::Error(NNStatus::kCancelled);
                    break;
                }
                s = candidate.fit->AddCase(record);
                if (!s.IsOK()) break;
            }
        }
        ++fNDataPasses;
        fpTraining->NewPass();
    }
    // An index equal to the size means that no candidate has won.
    std::size_t best = candidates.size();
    for (std::size_t i = 0; i < candidates.size() && s.IsOK(); ++i) {
        if (IsCanceled()) {
            s = NNStatus::Error(NNStatus::kCancelled);
            break;
        }
        Candidate& candidate = candidates[i];
        // JudgeCandidate and the progress reporter read the algorithm's members, so these must
        // refer to the candidate while it is judged.
        fpNetwork = candidate.network.get();
        fpLinReg = candidate.fit.get();
        s = candidate.fit->Estimate();
        if (!s.IsOK()) break;
        // A residual below zero is raised to 0, which the criterion treats as a perfect fit.
        const double e = std::max(0.0, candidate.fit->GetEstError());
        fNHiddenUnits = candidate.k;
        fTrainError = e;
        // Both scores are cleared and JudgeCandidate fills in one, so a progress report never
        // shows a score left from the previous candidate.
        fTestError = AkCommon_820::AkMV::kMissing;
        fBIC = AkCommon_820::AkMV::kMissing;
        if (JudgeCandidate(frame, candidate.k, e)) best = i;
        fElapsedTime = SecondsSince(frame.start);
        if (frame.listener != nullptr) frame.listener->OnProgress(frame.reporter);
    }
    // Restored before any return, because the candidates are freed when this function ends and the
    // members would point at deleted objects.
    fpNetwork = keptNetwork;
    fpLinReg = keptLinReg;
    if (!s.IsOK() || best == candidates.size()) return;
    // The algorithm owns both objects through plain pointers, so the old pair is deleted and the
    // winner released from its unique_ptr. The remaining candidates go with the vector.
    delete keptNetwork;
    delete keptLinReg;
    fpNetwork = candidates[best].network.release();
    fpLinReg = candidates[best].fit.release();
}

// Chooses the number of hidden units: it settles the range to try, runs one of the two search
// loops, then publishes the winner's size and scores. The status s is carried through the steps,
// and a failure skips the rest down to the final state change.
AkStatus RBFAlgorithm::Search() {
    RBFExpertReporter reporter(*this);
    SearchFrame frame{};
    frame.start = std::clock();
    frame.listener = fSettings.GetProgressListener();
    frame.reporter = &reporter;
    int lo = fSettings.GetMinNHiddenUnits();
    int hi = fSettings.GetMaxNHiddenUnits();
    const int inputs = fpNetwork->GetNInputs();
    const int outputs = fpNetwork->GetNOutputs();
    const bool normalized = fSettings.GetActivFnHiddenLayer() == ActNormRadialBasis;
    int n = fSettings.GetNTrainRecords();
    int t = 0;
    if (fpTest != nullptr) {
        t = fSettings.GetNTestRecords();
        // A test count below 1 means unknown, so the records are counted in a pass of their own,
        // rewound, and the count is stored in the settings.
        if (t < 1) {
            t = 0;
            while (fpTest->HasMore() && fpTest->Next() != nullptr) ++t;
            fpTest->NewPass();
            fSettings.SetNTestRecords(t);
        }
    }
    fNRecords = n + t;
    AkStatus s = fStatus;
    if (IsCanceled()) s = NNStatus::Error(NNStatus::kCancelled);
    AkCluster_820::ClusterVarList vars(1);
    std::vector<int> inputCounts, allCounts;
    if (s.IsOK()) s = CluVarList(vars, inputCounts, allCounts);
    AkCluster_820::ClusterModel model(AkCluster_820::ClusterSettings(), vars);
    if (s.IsOK()) {
        NNClusterAdapter adapter(*fpTraining, allCounts);
        const AkStatus pre = model.PreCluster(adapter);
        ++fNDataPasses;
        if (!pre.IsOK()) {
            std::cerr << "PreCluster returned error code " << pre.GetErrorCode() << "\n";
            s = NNStatus::Error(pre.GetErrorCode());
        }
        // From here on n is the number of records really read, which bounds the cluster counts and
        // enters the criterion.
        n = adapter.GetRecordCount();
    }
    // With no range given, automatic clustering suggests a size and the range is set around it.
    // For 4 inputs, 3 outputs and 5 clusters found, lo is min(5, 3) = 3 and hi is max(10, 3, 10) =
    // 10.
    if (s.IsOK() && hi < lo) {
        hi = std::min(2 * (outputs + inputs), n);
        const AkStatus automatic = model.AutoCluster(1, hi);
        if (!automatic.IsOK()) {
            s = NNStatus::Error(automatic.GetErrorCode());
            lo = 1;
        } else {
            const int c = model.GetNumOfClusters();
            logTrace(kTraceFile, kTraceLevel, "\nNumber of clusters found by autocluster = %d", c);
            lo = std::min(c, outputs);
            // A single unit divided by its own sum would be constant, so a normalised layer starts
            // at two.
            if (lo < 2 && normalized) lo = 2;
            hi = std::max({2 * c, outputs, 10});
        }
    }
    if (s.IsOK() && hi > n) {
        // Both ends are lowered, so the range does not become empty: 12 to 20 with 8 records
        // becomes 8 to 8.
        lo = std::min(lo, n);
        hi = n;
    }
    frame.lo = lo;
    frame.hi = hi;
    frame.n = n;
    frame.t = t;
    frame.useTest = s.IsOK() && t > 0;
    frame.nq = static_cast<double>(n) * outputs;
    frame.parametersPerUnit = inputs + outputs + 1;
    frame.fixedParameters = normalized ? 0.0 : outputs;
    frame.bestCount = -1;
    frame.bestValue = DBL_MAX;
    frame.bestTraining = AkCommon_820::AkMV::kMissing;
    frame.last = hi;
    if (s.IsOK()) {
        if (fSettings.GetExpertOneDataPass()) {
            SearchOnePass(frame, model, inputCounts, s);
        } else {
            SearchPerCandidate(frame, model, inputCounts, s);
        }
    }
    // The loops can end without an error and without a winner, for instance when no score was
    // finite; that becomes a failure here.
    if (s.IsOK() && frame.bestCount < 0) s = NNStatus::Error(NNStatus::kCannotCreateModel);
    if (s.IsOK()) {
        fSettings.SetNumHiddenUnits(frame.bestCount, 1);
        fNHiddenUnits = frame.bestCount;
        // Judging on test records leaves the test error in the network's accumulator, so the
        // training error is put back.
        fpNetwork->SetAccumError(frame.bestTraining);
        fTrainError = frame.bestTraining;
        // Only the score that decided the search is published; the other is set to missing.
        fTestError = frame.useTest ? frame.bestValue : AkCommon_820::AkMV::kMissing;
        fBIC = frame.useTest ? AkCommon_820::AkMV::kMissing : frame.bestValue;
        fStopReason = StoppedComputed;
        fElapsedTime = SecondsSince(frame.start);
        // The winner is reported once more unless it was the last size, whose report the listener
        // has already had.
        if (frame.listener != nullptr && frame.bestCount != frame.last) frame.listener->OnProgress(frame.reporter);
    }
    fStatus = s;
    // Cancel is checked first and so takes precedence over success as well as failure.
    if (IsCanceled()) {
        DoCancel();
    } else if (s.IsOK()) {
        SetState(fpTrained.get(), StatusTrained);
    } else {
        Fail(NNStatus::kCannotCreateModel);
    }
    return fStatus;
}

} // namespace AkNeural_820
