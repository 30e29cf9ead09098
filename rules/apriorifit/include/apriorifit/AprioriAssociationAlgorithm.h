#ifndef APRIORIFIT_APRIORIASSOCIATIONALGORITHM_H
#define APRIORIFIT_APRIORIASSOCIATIONALGORITHM_H

#include "apriorifit/AprioriSettings.h"
#include "apriorifit/AprioriTransactionManager.h"
#include "carmafit/HostInterfaces.h"

#include "assocbase/AssociationRule.h"
#include "assocbase/SetDictionary.h"
#include "statbase/core/AkStatus.h"
#include "statbase/protocol/ProgressListener.h"

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

namespace ASSOC_NAMESPACE_800 {

/// Mines association item sets and rules level by level: pass k over the host's transactions
/// counts the k-item candidates, the level is reduced against the support and the source is
/// rewound for pass k + 1. All passes in one call (Run) or a few levels at a time (RunSome) with
/// saves in between. A state machine (passing data, after data, cancelled, saving, failed
/// restart): an operation that the state does not allow answers a status saying so. One thread
/// at a time; Cancel may come from another.
class AprioriAssociationAlgorithm {
public:
    enum class State { PassingData, AfterData, Cancelled, Saving, FailedRestart };

    /// settings stay the caller's and must outlive the builder; their support is copied.
    AprioriAssociationAlgorithm(AprioriSettings* settings, MultiPassTransIter* source);
    /// Restores a binary save (code 5 error and the failed-restart state when it does not read
    /// whole and valid); the builder owns the settings it reads, whose support becomes the
    /// builder's restored support.
    AprioriAssociationAlgorithm(std::fstream& in, MultiPassTransIter* source);
    /// Restores a savexml save.
    AprioriAssociationAlgorithm(std::ifstream& in, MultiPassTransIter* source);
    AprioriAssociationAlgorithm(const AprioriAssociationAlgorithm&) = delete;
    AprioriAssociationAlgorithm& operator=(const AprioriAssociationAlgorithm&) = delete;
    ~AprioriAssociationAlgorithm();

    /// Passes from the current level to the maximum set length, at most n transactions each,
    /// then the lattice.
    AkCommon_820::AkStatus Run(int n);
    /// At most levels passes; no lattice. Saving is allowed afterwards.
    AkCommon_820::AkStatus RunSome(int n, int levels);
    AkCommon_820::AkStatus BuildLattice();
    SetDictionary* GetLattice();
    AkCommon_820::AkStatus CreateNgetRules(double minSupport, double minConfidence, std::vector<AssociationRule>& rules);
    /// The lattice document, the builder's support recorded as its minimum support.
    AkCommon_820::AkStatus ExportLatticeXML(std::ostream& out) const;
    /// The rules at minSupport and minConfidence as a PMML AssociationModel document.
    AkCommon_820::AkStatus ExportRulesXML(std::ostream& out, double minSupport, double minConfidence,
                                          bool nonredundant);
    AkCommon_820::AkStatus SaveState(std::fstream& out);
    AkCommon_820::AkStatus SaveStateXML(std::ostream& out);
    /// The settings take the listener (they delete the one they held).
    void SetProgressListener(AkCommon_820::ProgressListener* listener);
    void Cancel();
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    std::string GetComponentVersion() const;
    bool IsLatticeBuilt() const { return fpDictionary != nullptr && fpDictionary->isLatticeBuilt(); }
    int NumberOfSets() const { return fpDictionary != nullptr ? fpDictionary->NumberOfSets() : -1; }
    int NumberOfTransactions() const { return fpDictionary != nullptr ? fpDictionary->getCountOfEmpty() : -1; }
    int LongestSet() const { return fpDictionary != nullptr ? fpDictionary->LongestSet() : -1; }
    int CountSetsOfSize(int k) const { return fpDictionary != nullptr ? fpDictionary->CountSetsOfSize(k) : -1; }
    /// "sets of size s n" per size, to the display stream.
    void DisplayDictInfo() const;

    State GetState() const { return fState; }
    int GetLevel() const { return fLevel; }
    double GetSupport() const { return fSupport; }
    const AprioriSettings* GetSettings() const { return fpSettings; }
    /// The dictionary in any state (null once cancelled or after a failed restore).
    const SetDictionary* GetDictionary() const { return fpDictionary; }
    const AprioriTransactionManager* GetManager() const { return fpManager; }

private:
    friend class AprioriReporter;

    AkCommon_820::AkStatus Store(const AkCommon_820::AkStatus& s) const { return fStatus = s; }
    // The answer of every state but after data to an export.
    AkCommon_820::AkStatus ExportRefused() const;
    void DoCancel();
    void DeleteParts();
    // One pass at level k over at most n transactions; verbose writes the messages of Run.
    // Answers false, with the status stored, when the run must stop at once.
    bool Pass(int n, int k, bool verbose);
    // The reduction and report after pass k.
    void Reduce(int k);
    AkCommon_820::AkStatus DoRun(int n);
    AkCommon_820::AkStatus DoRunSome(int n, int levels);
    AkCommon_820::AkStatus DoBuildLattice();
    AkCommon_820::AkStatus DoSave(std::fstream& out);
    AkCommon_820::AkStatus DoSaveXML(std::ostream& out);
    void Restore(std::istream& in, bool xml);
    AkCommon_820::AkStatus TakeDictionaryStatus(AkCommon_820::AkStatus* s) const;
    // The answer of the cancelled, saving and failed-restart states to a run, lattice, rule or
    // listener operation.
    AkCommon_820::AkStatus Refused();

    AprioriTransactionManager* fpManager = nullptr;
    SetDictionary* fpDictionary = nullptr;
    MultiPassTransIter* fpSource = nullptr;
    double fSupport = 0.0;
    AprioriSettings* fpSettings = nullptr;
    std::atomic<bool> fCancel{false};
    State fState = State::PassingData;
    mutable AkCommon_820::AkStatus fStatus; // the const export records its answer too
    int fLevel = 1;
    bool fRestored = false;
    bool fMaySave = false;
};

} // namespace ASSOC_NAMESPACE_800

#endif
