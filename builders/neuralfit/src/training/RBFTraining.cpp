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

#include <algorithm>
#include <iostream>

using namespace AkNNCommon_820;
using AkCommon_820::AkStatus;

namespace AkNeural_820 {

namespace {
const char kTraceFile[] = "NNlog.log";
constexpr int kTraceLevel = 3;
} // namespace

NNClusterAdapter::NNClusterAdapter(AkCommon_820::RecordIterator& source, std::vector<int> unitCounts)
    : fpSource(&source), fvUnitCounts(std::move(unitCounts)), fFailReason(0),
      fRecord(static_cast<int>(fvUnitCounts.size())), fCount(0) {
    if (!source.HasMore() || fvUnitCounts.empty()) fFailReason = 2;
}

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
            int category = -1;
            for (int c = 0; c < n; ++c) {
                if (v[p + c] == 1.0) {
                    category = c + 1;
                    break;
                }
            }
            fRecord[static_cast<int>(i)] = category;
        }
        p += n;
    }
    ++fCount;
    return &fRecord;
}

AkStatus RBFAlgorithm::CluVarList(AkCluster_820::ClusterVarList& vars, std::vector<int>& inputCounts,
                                  std::vector<int>& allCounts) const {
    inputCounts.clear();
    allCounts.clear();
    if (fpPreparator != nullptr) {
        const NNVarList& list = fpPreparator->GetVarList();
        for (int role : {static_cast<int>(INNVariable::InputRole), static_cast<int>(INNVariable::OutputRole)}) {
            for (int pos = 0; pos < list.Size(); ++pos) {
                const INNVariable* var = list.GetVarAt(pos);
                if (var->GetVariableRole() != role) continue;
                const int n = var->GetMeasureLevel() == INNVariable::ContinuousLevel ? 1 : var->GetNumberOfCategories();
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
    if (centres == nullptr || variances == nullptr) return AkStatus();
    const double f = fSettings.GetOverlapFactor();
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
                const double p = m > 0 ? static_cast<double>(count) / m : 0.0;
                centre[static_cast<std::size_t>(a + c)] = p;
                variance[static_cast<std::size_t>(a + c)] = p * f * (1.0 - p);
            }
        }
        a += n;
    }
    return AkStatus();
}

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
    const int n = adapter->GetRecordCount();
    adapter.reset();
    if (fStatus.IsOK()) {
        const int e = fSettings.GetNumHiddenUnits(1);
        if (userSet) logTrace(kTraceFile, kTraceLevel, "\nNumber of user-specified hidden units from settings = %d \n:", e);
        int lo = fSettings.GetMinNHiddenUnits();
        int hi = fSettings.GetMaxNHiddenUnits();
        if (hi < lo && !userSet) {
            hi = 2 * (fpNetwork->GetNInputs() + fpNetwork->GetNOutputs());
            lo = 1;
        }
        if (userSet) {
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
        fStatus = fpLinReg->Optimize(*fpTraining, records);
        fStopReason = StoppedComputed;
        ++fNDataPasses;
    }
    return fStatus;
}

} // namespace AkNeural_820
