#ifndef SEQCARMAFIT_CARMASEQUENTIALALGORITHM_H
#define SEQCARMAFIT_CARMASEQUENTIALALGORITHM_H

#include "seqcarmafit/CarmaSequenceManager.h"
#include "seqcarmafit/SeqCarmaSettings.h"
#include "seqcarmafit/SeqCeilArray.h"
#include "seqcarmafit/SeqHostInterfaces.h"

#include "seqbase/SeqRules.h"
#include "seqbase/Sequence.h"
#include "seqbase/SequenceDictionary.h"
#include "statbase/core/AkStatus.h"
#include "statbase/protocol/ProgressListener.h"

#include <atomic>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace SEQUENCE_NAMESPACE_800 {

/// Mines frequent sequences of timed item sets and sequence rules from the host's customer
/// sequences with the two-phase CARMA method: phase I reads the customers once (in one call or
/// several) under a support schedule that may change from customer to customer, adding
/// candidates with a bound on the occurrences they missed; then one of three finishes (a second
/// pass completing the late sequences, a recounting pass with gap statistics, or none) builds the
/// lattice, which answers rules and the lattice and rules documents. The builder is a state
/// machine (phase I, phase II, cancelled, saving, failed restart): an operation that the state
/// does not allow records and answers a status saying so. The state can be saved (binary or
/// savexml) and a new builder restored from the save. One thread at a time; Cancel may come from
/// another.
class CarmaSequentialAlgorithm {
public:
    enum class State { PhaseI, PhaseII, Cancelled, Saving, FailedRestart };

    /// The support source and the listener come with the settings. The dictionary has one level
    /// more than the maximum sequence size, which is at most 31 (the most a stored sequence holds).
    CarmaSequentialAlgorithm(SeqCarmaSettings settings, SequenceIterator* source);
    /// Restores a binary save: code 5 error and the failed-restart state when it does not read
    /// whole and valid. A restored builder has no support source and no listener.
    CarmaSequentialAlgorithm(std::fstream& in, SequenceIterator* source);
    /// Restores a savexml save (the current form).
    CarmaSequentialAlgorithm(std::ifstream& in, SequenceIterator* source);
    /// Restores a savexml save of that version ("1.0", or the current form for any other text).
    CarmaSequentialAlgorithm(std::ifstream& in, SequenceIterator* source, const char* version);
    CarmaSequentialAlgorithm(const CarmaSequentialAlgorithm&) = delete;
    CarmaSequentialAlgorithm& operator=(const CarmaSequentialAlgorithm&) = delete;
    ~CarmaSequentialAlgorithm();

    /// Reads up to n customer sequences (null answers of the source included).
    AkCommon_820::AkStatus RunPhaseI(int n);
    /// Closes phase I without a second pass: the sequences entered in the last trunc(N f)
    /// customers are dropped, the others keep count plus missed bound.
    AkCommon_820::AkStatus RunNullPhaseII(double f);
    /// Closes phase I with a pass completing the counts of the sequences that entered late.
    AkCommon_820::AkStatus RunPhaseII();
    /// Closes phase I with a pass counting every stored sequence again (with gap statistics when
    /// time statistics are on).
    AkCommon_820::AkStatus RunPhaseIIRandom();
    AkCommon_820::AkStatus BuildLattice();
    void Cancel();
    AkCommon_820::AkStatus SaveState(std::fstream& out);
    AkCommon_820::AkStatus SaveStateXML(std::ostream& out);
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

    void SetProgressListener(AkCommon_820::ProgressListener* listener);
    void SetSupportSource(SequenceSupportSource* source);
    void SetMaxInStoreSequences(int n);
    double AverageSupport() const;
    int LargestSequence() const;
    double GetSupportForSequence(const Sequence& s);
    /// "size i n" per size from 0 to the largest, when the status is OK.
    void DisplaySizeCounts(std::ostream& out);
    /// The dictionary in phase II, else null.
    SequenceDictionary* GetLattice();
    /// The lattice document, the average support recorded as the minimum support.
    AkCommon_820::AkStatus ExportLatticeXML(std::ostream& out) const;
    /// The PMML SequenceModel document of the rules within the bounds (support, confidence and
    /// cause, lowest and highest each), sorted by the key.
    AkCommon_820::AkStatus ExportRulesXML(std::ostream& out, double lowestSupport, double highestSupport,
                                          double lowestConfidence, double highestConfidence, double lowestCause,
                                          double highestCause, char sortKey, bool maximalOnly) const;
    AkCommon_820::AkStatus GetRules(std::vector<SeqAssociationRule>& rules, double lowestSupport,
                                    double highestSupport, double lowestConfidence, double highestConfidence,
                                    double lowestCause, double highestCause, char sortKey, bool maximalOnly);
    /// The stored sequences of one size (new objects, the caller's); code 5 error without a
    /// dictionary.
    AkCommon_820::AkStatus GetSequencesOfSize(std::vector<const Sequence*>& out, int size, bool onlyWithoutExtensions);
    /// 0 without a dictionary, as the three below.
    int CountSequencesOfSize(int size) const;
    /// The customers read in phase I.
    int NumberOfSequences() const { return fCustomers; }
    bool IsLatticeBuilt() const { return fpDictionary != nullptr && fpDictionary->isLatticeBuilt(); }
    int ReduceDictionary();
    int ReduceDictionaryWithCount();
    /// The sequence's counter and its support with 10 decimals.
    void DisplayDictInfo(const Sequence& s, std::ostream& out, bool withAdjacency);
    std::string GetComponentVersion() const;

    State GetState() const { return fState; }
    const SeqCarmaSettings& GetSettings() const { return fSettings; }
    const SeqCeilArray* GetCeilArray() const { return fpCeilArray; }
    const CarmaSequenceManager* GetManager() const { return fpManager; }
    /// The dictionary in any state (null once cancelled or after a failed restore).
    const SequenceDictionary* GetDictionary() const { return fpDictionary; }
    double GetAverageSigma() const { return fAverageSigma; }
    double GetLastPruneThreshold() const { return fLastPruneThreshold; }
    int GetPhaseIICustomers() const { return fCustomersII; }
    int GetLongestCustomerSequence() const { return fLongestCustomer; }
    double GetMeanCustomerSequenceSize() const { return fMeanCustomerSize; }

private:
    friend class SeqPhaseIReporter;
    friend class SeqPhaseIIReporter;

    AkCommon_820::AkStatus Store(const AkCommon_820::AkStatus& s) const { return fStatus = s; }
    void ChangeState(State s) { fState = s; }
    void DoCancel();
    void DeleteParts();
    void Fail();
    void Report(bool phaseI);
    // Runs a finish of phase II after closing phase I (the shared frame of the three variants).
    template <typename Run>
    AkCommon_820::AkStatus Finish(Run run);
    AkCommon_820::AkStatus EnablePhaseII();
    AkCommon_820::AkStatus DoRunPhaseI(int n);
    AkCommon_820::AkStatus DoRunPhaseII(bool recount);
    AkCommon_820::AkStatus DoRunNullPhaseII(double f);
    AkCommon_820::AkStatus DoSave(std::ostream& out, bool xml);
    void WriteState(std::ostream& out) const;
    void WriteStateXML(std::ostream& out) const;
    void Restore(std::istream& in, bool xml, const char* version);
    // The default answer of an operation the state does not define: 6 warning.
    AkCommon_820::AkStatus NotAllowed() const;

    SequenceDictionary* fpDictionary = nullptr;
    CarmaSequenceManager* fpManager = nullptr;
    SequenceIterator* fpSource = nullptr;
    int fCustomers = 0;
    int fCustomersII = 0;
    double fAverageSigma = 0.0;
    double fLastPruneThreshold = 0.0;
    int fLongestCustomer = 0;
    double fMeanCustomerSize = 0.0;
    SeqCeilArray* fpCeilArray = nullptr;
    SeqCarmaSettings fSettings;
    mutable AkCommon_820::AkStatus fStatus; // const queries record their refusals too
    State fState = State::PhaseI;
    std::atomic<bool> fCancel{false};
    bool fMaySave = false;
};

} // namespace SEQUENCE_NAMESPACE_800

#endif
