#ifndef CARMAFIT_CARMAASSOCIATIONALGORITHM_H
#define CARMAFIT_CARMAASSOCIATIONALGORITHM_H

#include "carmafit/CarmaSettings.h"
#include "carmafit/CarmaTransactionManager.h"
#include "carmafit/CeilArray.h"
#include "carmafit/HostInterfaces.h"

#include "assocbase/AssociationRule.h"
#include "assocbase/ItemSet.h"
#include "assocbase/SetDictionary.h"
#include "assocbase/XMLTagsC.h"
#include "statbase/core/AkStatus.h"
#include "statbase/protocol/ProgressListener.h"

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

namespace ASSOC_NAMESPACE_800 {

/// Mines association item sets and rules with the two-phase CARMA method: phase I reads the
/// host's transactions once (in one call or several) under a support schedule that may change
/// from transaction to transaction, adding candidates with a bound on the occurrences they
/// missed; then one of three finishes (a second pass completing the late sets, a recounting
/// pass, or none) builds the lattice, which answers rules and item queries. The builder is a
/// state machine (phase I, phase II, cancelled, saving, failed restart): an operation that the
/// state does not allow answers a status saying so. The state can be saved (binary or savexml)
/// and a new builder restored from the save. One thread at a time; Cancel may come from another.
class CarmaAssociationAlgorithm {
public:
    enum class State { PhaseI, PhaseII, Cancelled, Saving, FailedRestart };

    /// settings stay the caller's and must outlive the builder; source is the host's.
    CarmaAssociationAlgorithm(CarmaSettings* settings, MultiPassTransIter* source);
    /// Restores a binary save; the builder owns the settings it reads. Code 5 error and the
    /// failed-restart state when the save does not read whole and valid.
    CarmaAssociationAlgorithm(std::fstream& in, MultiPassTransIter* source);
    /// Restores a savexml save.
    CarmaAssociationAlgorithm(std::ifstream& in, MultiPassTransIter* source);
    CarmaAssociationAlgorithm(const CarmaAssociationAlgorithm&) = delete;
    CarmaAssociationAlgorithm& operator=(const CarmaAssociationAlgorithm&) = delete;
    ~CarmaAssociationAlgorithm();

    /// The settings take the listener (they delete the one they held).
    void SetProgressListener(AkCommon_820::ProgressListener* listener);
    /// The settings take the schedule in phase I; elsewhere it is deleted.
    void SetSupportSource(SupportSource* source);
    void SetMaxInStoreSets(int n);
    double AverageSupport() const;
    /// Reads up to n transactions; n <= 0 answers OK and changes nothing, not even the status.
    AkCommon_820::AkStatus RunPhaseI(int n);
    AkCommon_820::AkStatus RunPhaseII();
    AkCommon_820::AkStatus RunPhaseIIrandom();
    AkCommon_820::AkStatus RunNullPhaseII(double f);
    SetDictionary* GetLattice();
    AkCommon_820::AkStatus CreateNgetRules(double minSupport, double minConfidence, std::vector<AssociationRule>& rules);
    AkCommon_820::AkStatus GetRulesSpecial(double minConfidence, double maxConfidence, double minSupport,
                                           double maxSupport, double minLift, char orderBy, ItemSet* antHas,
                                           ItemSet* antIn, int antMinLen, int antMaxLen, ItemSet* conHas,
                                           ItemSet* conIn, int conMinLen, int conMaxLen, int maxRules,
                                           bool nonredundant, std::vector<AssociationRule>& rules);
    AkCommon_820::AkStatus GetItemsSpecial(double minConfidence, double maxConfidence, double minSupport,
                                           double maxSupport, double minLift, char orderBy, ItemSet* antHas,
                                           ItemSet* antIn, int antMinLen, int antMaxLen, ItemSet* conIn,
                                           int maxItems, std::vector<ConsequentDescriptor>& out);
    AkCommon_820::AkStatus GetItems(ItemSet* basket, int maxItems, std::vector<ConsequentDescriptor>& out);
    /// The lattice document, the average support ceiling recorded as its minimum support.
    AkCommon_820::AkStatus ExportLatticeXML(std::ostream& out) const;
    /// The rules at minSupport and minConfidence as a PMML AssociationModel document.
    AkCommon_820::AkStatus ExportRulesXML(std::ostream& out, double minSupport, double minConfidence,
                                          bool nonredundant);
    AkCommon_820::AkStatus SaveState(std::fstream& out);
    AkCommon_820::AkStatus SaveStateXML(std::ostream& out);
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
    double GetSigma() const { return fSigma; }
    int GetPhaseITransactions() const { return fPhaseITransactions; }
    int GetRemovedTotal() const { return fRemovedTotal; }
    int GetPeakSets() const { return fPeakSets; }
    double GetLastRemovalThreshold() const { return fLastRemovalThreshold; }
    const CeilArray* GetCeilArray() const { return fpCeilArray; }
    const CarmaTransactionManager* GetManager() const { return fpManager; }
    const CarmaSettings* GetSettings() const { return fpSettings; }
    /// The dictionary in any state (null once cancelled or after a failed restore).
    const SetDictionary* GetDictionary() const { return fpDictionary; }

private:
    friend class CarmaPhaseIReporter;
    friend class CarmaPhaseIIReporter;

    AkCommon_820::AkStatus Store(const AkCommon_820::AkStatus& s) const { return fStatus = s; }
    // The answer of every state but phase II to an export.
    AkCommon_820::AkStatus ExportRefused() const;
    // Whether the dictionary's sets stay within the settings' memory cap, which phase II holds
    // them to (and a restored state's sets as well).
    bool SetsFitInStore() const;
    void ChangeState(State s) { fState = s; }
    void DoCancel();
    void DeleteParts();
    void Fail(); // a failed construction or restore
    void ReportPhaseI();
    void ReportPhaseII();
    // The small-set removal of phase I at a count threshold k.
    void RemoveSmall(double k);
    AkCommon_820::AkStatus EnablePhaseII();
    AkCommon_820::AkStatus DoRunPhaseI(int n);
    AkCommon_820::AkStatus DoRunPhaseII(bool random);
    AkCommon_820::AkStatus DoRunNullPhaseII(double f);
    AkCommon_820::AkStatus DoSave(std::fstream& out);
    AkCommon_820::AkStatus DoSaveXML(std::ostream& out);
    void WriteState(std::ostream& out) const;
    void WriteStateXML(std::ostream& out) const;
    void Restore(std::istream& in, bool xml);
    // Copies a status of the dictionary and deletes it when it is not the dictionary's own.
    AkCommon_820::AkStatus TakeDictionaryStatus(AkCommon_820::AkStatus* s) const;

    CarmaSettings* fpSettings = nullptr;
    std::atomic<bool> fCancel{false};
    CarmaTransactionManager* fpManager = nullptr;
    SetDictionary* fpDictionary = nullptr;
    int fRemovedTotal = 0;
    int fPeakSets = 0;
    MultiPassTransIter* fpSource = nullptr;
    double fSigma = 0.0;
    CeilArray* fpCeilArray = nullptr;
    int fPhaseITransactions = 0;
    mutable AkCommon_820::AkStatus fStatus; // the const exports record their answer too
    State fState = State::PhaseI;
    bool fRestored = false;
    double fLastRemovalThreshold = 1.0;
    bool fMaySave = false;
};

} // namespace ASSOC_NAMESPACE_800

#endif
