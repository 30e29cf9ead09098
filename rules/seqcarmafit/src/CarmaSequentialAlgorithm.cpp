#include "seqcarmafit/CarmaSequentialAlgorithm.h"

#include "carmafit/BinaryIO.h"
#include "carmafit/SaveDocument.h"
#include "seqbase/SeqExceptions.h"
#include "seqcarmafit/SeqCarmaStatus.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/protocol/ProgressReport.h"
#include "statbase/xml/ExportFormat.h"
#include "statbase/xml/SaveXML.h"
#include "statbase/xml/SaveXMLTags.h"
#include "statbase/xml/XMLElement.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <memory>

namespace SEQUENCE_NAMESPACE_800 {

using AkCommon_820::AkStatus;
using State = CarmaSequentialAlgorithm::State;
namespace SBS = SeqBuilderStatus;
namespace BinaryIO = ASSOC_NAMESPACE_800::BinaryIO;
using ASSOC_NAMESPACE_800::StartSaveDocument;

namespace {

const char* const kComponentVersion = "Sequence CARMA builder 8.2";

// The most items a stored sequence holds: the dictionary gets one level more.
int EffectiveMaxSize(const SeqCarmaSettings& s) { return std::max(0, std::min(s.GetMaxSequenceSize(), kMaxItems)); }

} // namespace

/// The report of phase I; unknown measures answer 0.
class SeqPhaseIReporter : public AkCommon_820::ProgressReport {
public:
    explicit SeqPhaseIReporter(const CarmaSequentialAlgorithm& b) : fB(b) {}
    int DiscreteMeasure(const std::string& name) override {
        if (name == "nCustomers") return fB.fCustomers;
        // The dictionary and manager pointers are null once a cancel or failed restore has deleted
        // them, so these measures then answer 0.
        if (name == "nSequences") return fB.fpDictionary != nullptr ? fB.fpDictionary->NumberOfSequences() : 0;
        if (name == "maxTransSize") return fB.fLongestCustomer;
        return 0;
    }
    double ScaleMeasure(const std::string& name) override {
        if (name == "avSigma") return fB.fAverageSigma;
        if (name == "meanQueue") return fB.fpManager != nullptr ? fB.fpManager->getMeanQueueSize() : 0.0;
        if (name == "meanCounts") return fB.fpManager != nullptr ? fB.fpManager->getMeanCountsPerCustomer() : 0.0;
        // The average support turned into a customer count: 2000 customers at 0.01 give a
        // threshold of 20.
        if (name == "threshold") return fB.fCustomers * fB.fAverageSigma;
        if (name == "avTransSize") return fB.fMeanCustomerSize;
        return 0.0;
    }

private:
    // Borrowed, not owned. The measures are read from the algorithm when the listener asks for
    // them, so the reporter must not outlive it.
    const CarmaSequentialAlgorithm& fB;
};

/// The report of the phase-II passes; unknown measures answer 0.
class SeqPhaseIIReporter : public AkCommon_820::ProgressReport {
public:
    explicit SeqPhaseIIReporter(const CarmaSequentialAlgorithm& b) : fB(b) {}
    int DiscreteMeasure(const std::string& name) override {
        if (name == "nCustomers") return fB.fCustomers;
        if (name == "nCustomersII") return fB.fCustomersII;
        if (name == "nSequences") return fB.fpDictionary != nullptr ? fB.fpDictionary->NumberOfSequences() : 0;
        return 0;
    }
    double ScaleMeasure(const std::string& name) override {
        if (name == "meanQueue") return fB.fpManager != nullptr ? fB.fpManager->getMeanQueueSize() : 0.0;
        if (name == "meanCounts") return fB.fpManager != nullptr ? fB.fpManager->getMeanCountsPerCustomer() : 0.0;
        if (name == "threshold") return fB.fCustomers * fB.fAverageSigma;
        return 0.0;
    }

private:
    const CarmaSequentialAlgorithm& fB;
};

// --- construction ---

CarmaSequentialAlgorithm::CarmaSequentialAlgorithm(SeqCarmaSettings settings, SequenceIterator* source)
    : fpSource(source), fSettings(settings) {
    // A maximum of 10 items gives 11 levels. Restore compares a saved dictionary with the same
    // sum, so both places must change together.
    fpDictionary = new SequenceDictionary(EffectiveMaxSize(settings) + 1);
    try {
        fpManager = new CarmaSequenceManager(fpDictionary, settings);
        fpCeilArray = new SeqCeilArray(settings.GetMaxNumSigmaChunks());
    } catch (...) {
        // A constructor that throws gets no destructor call, so the parts already built are freed
        // here. This needs the pointers not yet assigned to be null.
        DeleteParts();
        throw;
    }
}

// The stream type picks the format: an fstream is read as binary, an ifstream as XML.
CarmaSequentialAlgorithm::CarmaSequentialAlgorithm(std::fstream& in, SequenceIterator* source) : fpSource(source) {
    Restore(in, false, nullptr);
}

CarmaSequentialAlgorithm::CarmaSequentialAlgorithm(std::ifstream& in, SequenceIterator* source) : fpSource(source) {
    Restore(in, true, nullptr);
}

// Just the text "1.0" changes how the XML is read; a null or different version reads the same
// layout as the constructor without one.
CarmaSequentialAlgorithm::CarmaSequentialAlgorithm(std::ifstream& in, SequenceIterator* source, const char* version)
    : fpSource(source) {
    Restore(in, true, version);
}

CarmaSequentialAlgorithm::~CarmaSequentialAlgorithm() { DeleteParts(); }

// The manager was given the dictionary pointer, so it goes first. Setting the pointers to null
// makes a second call harmless and lets the other methods test whether the data is still there.
void CarmaSequentialAlgorithm::DeleteParts() {
    delete fpManager;
    delete fpDictionary;
    delete fpCeilArray;
    fpManager = nullptr;
    fpDictionary = nullptr;
    fpCeilArray = nullptr;
}

// Frees whatever a broken restore had built. The object stays alive in FailedRestart, where the
// runs, saves and exports answer kRestoreFailed.
void CarmaSequentialAlgorithm::Fail() {
    DeleteParts();
    fStatus = SBS::Error(SBS::kRestoreFailed);
    fState = State::FailedRestart;
}

// Ends the object's working life: the data is gone, and the Cancelled state makes later runs and
// exports answer with a status instead of touching the deleted parts.
void CarmaSequentialAlgorithm::DoCancel() {
    DeleteParts();
    fStatus = SBS::Error(SBS::kCancelled);
    fState = State::Cancelled;
}

AkStatus CarmaSequentialAlgorithm::NotAllowed() const { return Store(SBS::Warning(SBS::kNotAllowed)); }

std::string CarmaSequentialAlgorithm::GetComponentVersion() const { return kComponentVersion; }

// --- operations forwarded to the state ---

void CarmaSequentialAlgorithm::Cancel() {
    // Raises flags but deletes nothing, because a run may still be using the parts. The customer
    // loops test fCancel before each read, and DoCancel does the deleting later.
    switch (fState) {
    case State::Cancelled: return;
    // The save under way is left to complete; the next run sees the flag and cancels then.
    case State::Saving: fCancel = true; return;
    default:
        fCancel = true;
        if (fpDictionary != nullptr) fpDictionary->setCancel();
        if (fpManager != nullptr) fpManager->setCancel();
        return;
    }
}

void CarmaSequentialAlgorithm::SetProgressListener(AkCommon_820::ProgressListener* listener) {
    fSettings.SetProgressListener(listener);
}

void CarmaSequentialAlgorithm::SetSupportSource(SequenceSupportSource* source) {
    switch (fState) {
    case State::PhaseI: fSettings.SetSupportSource(source); return;
    // Phase II reads no support schedule, so the call is dropped without a status.
    case State::PhaseII: return;
    case State::Cancelled: Store(SBS::Error(SBS::kNotAllowed)); return;
    case State::Saving: Store(SBS::Warning(SBS::kNotAllowed)); return;
    case State::FailedRestart: Store(SBS::Error(SBS::kRestoreFailed)); return;
    }
}

void CarmaSequentialAlgorithm::SetMaxInStoreSequences(int n) {
    switch (fState) {
    case State::PhaseI:
    case State::PhaseII: fSettings.SetMaxInStoreSequences(n); return;
    case State::Cancelled: Store(SBS::Error(SBS::kNotAllowed)); return;
    default: return;
    }
}

double CarmaSequentialAlgorithm::AverageSupport() const {
    switch (fState) {
    case State::Cancelled: Store(SBS::Error(SBS::kNotAllowed)); return 0.0;
    case State::FailedRestart: return 0.0;
    default: return fpCeilArray != nullptr ? fpCeilArray->getAvCeil() : 0.0;
    }
}

int CarmaSequentialAlgorithm::LargestSequence() const {
    if (fState == State::Cancelled) {
        Store(SBS::Error(SBS::kNotAllowed));
        return 0;
    }
    return fStatus.IsOK() && fpDictionary != nullptr ? fpDictionary->LargestSequence() : 0;
}

double CarmaSequentialAlgorithm::GetSupportForSequence(const Sequence& s) {
    if (!fStatus.IsOK() || fpDictionary == nullptr || fCustomers <= 0) return 0.0;
    const SequenceCounter* counter = fpDictionary->getDescriptor(&s);
    return counter != nullptr ? static_cast<double>(counter->getCount()) / fCustomers : 0.0;
}

void CarmaSequentialAlgorithm::DisplaySizeCounts(std::ostream& out) {
    if (!fStatus.IsOK() || fpDictionary == nullptr) return;
    const int largest = LargestSequence();
    // Starts at size 0, the level of the empty sequence, so a dictionary whose largest sequence
    // has 3 items prints four lines.
    for (int i = 0; i <= largest; ++i) out << "size " << i << ' ' << fpDictionary->CountSequencesOfSize(i) << "\n";
}

// The object keeps ownership, so the pointer dies with it or with a cancel. Outside phase II the
// answer is null, as the lattice is built by the finishing runs.
SequenceDictionary* CarmaSequentialAlgorithm::GetLattice() {
    return fState == State::PhaseII ? fpDictionary : nullptr;
}

AkStatus CarmaSequentialAlgorithm::ExportLatticeXML(std::ostream& out) const {
    // The average support becomes the lower bound handed to the lattice export, so it is fetched
    // before the state is examined.
    const double minimum = AverageSupport();
    switch (fState) {
    case State::PhaseII:
        // Exceptions stop here and turn into a status, so a caller has one way of learning about a
        // failure.
        try {
            return fpDictionary->ExportLatticeXML(out, minimum);
        } catch (...) {
            return Store(SBS::Error(SBS::kCustomerFailed));
        }
    case State::FailedRestart: return Store(SBS::Error(SBS::kRestoreFailed));
    default: return NotAllowed();
    }
}

AkStatus CarmaSequentialAlgorithm::ExportRulesXML(std::ostream& out, double lowestSupport, double highestSupport,
                                                  double lowestConfidence, double highestConfidence,
                                                  double lowestCause, double highestCause, char sortKey,
                                                  bool maximalOnly) const {
    switch (fState) {
    case State::PhaseII:
        try {
            return fpDictionary->ExportRulesXML(out, lowestSupport, highestSupport, lowestConfidence,
                                                highestConfidence, lowestCause, highestCause, fLongestCustomer,
                                                fMeanCustomerSize, sortKey, maximalOnly);
        } catch (...) {
            return Store(SBS::Error(SBS::kCustomerFailed));
        }
    case State::Cancelled: return Store(SBS::Error(SBS::kNotAllowed));
    case State::FailedRestart: return Store(SBS::Error(SBS::kRestoreFailed));
    default: return NotAllowed();
    }
}

AkStatus CarmaSequentialAlgorithm::GetRules(std::vector<SeqAssociationRule>& rules, double lowestSupport,
                                            double highestSupport, double lowestConfidence, double highestConfidence,
                                            double lowestCause, double highestCause, char sortKey, bool maximalOnly) {
    if (fState != State::PhaseII) return NotAllowed();
    try {
        return fpDictionary->GetRules(rules, lowestSupport, highestSupport, lowestConfidence, highestConfidence,
                                      lowestCause, highestCause, sortKey, maximalOnly);
    } catch (...) {
        return Store(SBS::Error(SBS::kCustomerFailed));
    }
}

AkStatus CarmaSequentialAlgorithm::GetSequencesOfSize(std::vector<const Sequence*>& out, int size,
                                                      bool onlyWithoutExtensions) {
    if (fpDictionary == nullptr) return Store(SBS::Error(SBS::kRestoreFailed));
    return fpDictionary->getSequencesOfSize(out, size, onlyWithoutExtensions);
}

int CarmaSequentialAlgorithm::CountSequencesOfSize(int size) const {
    return fpDictionary != nullptr ? fpDictionary->CountSequencesOfSize(size) : 0;
}

// The threshold is a count, not a share: 5000 customers at an average support of 0.02 give 100.
int CarmaSequentialAlgorithm::ReduceDictionary() {
    return fpDictionary != nullptr ? fpDictionary->reduceAll(fCustomers * fAverageSigma) : 0;
}

int CarmaSequentialAlgorithm::ReduceDictionaryWithCount() {
    if (fpDictionary == nullptr) return 0;
    int removed = 0;
    // Goes from the longest sequences down to single items. Level 0 is left out so that the empty
    // sequence survives: its count must equal the number of customers when a saved state is read
    // back.
    for (int level = fpDictionary->LargestSequence(); level >= 1; --level)
        removed += fpDictionary->reduceDictionaryWithCount(level, fCustomers * fAverageSigma);
    return removed;
}

void CarmaSequentialAlgorithm::DisplayDictInfo(const Sequence& s, std::ostream& out, bool withAdjacency) {
    if (fpDictionary == nullptr) return;
    SequenceCounter* counter = fpDictionary->getDescriptor(&s);
    if (counter == nullptr) return;
    counter->display(out, withAdjacency);
    // A count of 3 among 8 customers prints as 0.3750000000. Without customers the share is 0
    // rather than a division by zero.
    const double support = fCustomers > 0 ? static_cast<double>(counter->getCount()) / fCustomers : 0.0;
    out << "Support " << std::fixed << std::setprecision(10) << support << "\n";
}

// --- the phases ---

void CarmaSequentialAlgorithm::Report(bool phaseI) {
    // The reporter lives on the stack for one callback, so a listener must copy the measures it
    // wants and not keep the pointer.
    AkCommon_820::ProgressListener* listener = fSettings.GetProgressListener();
    if (listener == nullptr) return;
    if (phaseI) {
        SeqPhaseIReporter report(*this);
        listener->OnProgress(&report);
    } else {
        SeqPhaseIIReporter report(*this);
        listener->OnProgress(&report);
    }
}

AkStatus CarmaSequentialAlgorithm::RunPhaseI(int n) {
    // A pending cancel is dealt with before the state is looked at, so a cancel raised between two
    // batches takes effect here.
    if (fCancel) {
        DoCancel();
        return fStatus;
    }
    switch (fState) {
    case State::FailedRestart: return Store(SBS::Error(SBS::kRestoreFailed));
    case State::Saving: return NotAllowed();
    case State::Cancelled: return Store(SBS::Error(SBS::kNotAllowed));
    default: ChangeState(State::PhaseI); return DoRunPhaseI(n);
    }
}

AkStatus CarmaSequentialAlgorithm::DoRunPhaseI(int n) {
    SequenceSupportSource* schedule = fSettings.GetSupportSource();
    if (schedule == nullptr) return NotAllowed(); // no schedule to read: nothing is read
    // At least 1, because both frequencies are divisors in the remainder tests below and a zero
    // would be a division by zero.
    const int pruneFrequency = std::max(1, fSettings.GetPruneFrequency());
    const int progressFrequency = std::max(1, fSettings.GetProgressFrequency());
    AkStatus status;
    try {
        if (n > 0 && fpSource->HasMore()) {
            for (int i = 0;;) {
                if (fCancel) {
                    status = SBS::Error(SBS::kCancelled);
                    break;
                }
                const Sequence* s = fpSource->Next();
                if (s != nullptr) {
                    ++fCustomers;
                    const int m = s->Size();
                    fLongestCustomer = std::max(fLongestCustomer, m);
                    // Running mean without storing sizes. fCustomers already counts this customer,
                    // so the divisor is at least 1: after two customers with mean 5, a third of
                    // size 8 gives (2 * 5 + 8) / 3 = 6.
                    fMeanCustomerSize = ((fCustomers - 1) * fMeanCustomerSize + m) / fCustomers;
                    // Taken before the new value is added, because the manager needs the average
                    // support both before and after this customer.
                    const double previous = fpCeilArray->getAvCeil();
                    // Exactly one value per counted customer. Restore rejects a state in which the
                    // number of values and the number of customers differ.
                    fpCeilArray->addValue(schedule->GetSupport(fCustomers));
                    fAverageSigma = fpCeilArray->getAvCeil();
                    status = fpManager->handleSequence(s, previous, fAverageSigma, fLastPruneThreshold, fCustomers,
                                                       kTraceOnPhaseI);
                    if (!status.IsOK()) break;
                    // Tests the total over all batches, not the position in this one, so batch
                    // size does not move the pruning points. With a frequency of 500, pruning
                    // comes at customers 500, 1000 and so on.
                    if (fCustomers % pruneFrequency == 0) {
                        // One-item sequences are never pruned in phase I.
                        const int largest = fpDictionary->LargestSequence();
                        // Kept in a member because later handleSequence calls are told the
                        // threshold of the last pruning. At customer 1000 with an average support
                        // of 0.01 it is 10.
                        fLastPruneThreshold = fCustomers * fAverageSigma;
                        for (int level = 2; level <= largest; ++level)
                            fpDictionary->reduceDictionary(level, fLastPruneThreshold);
                    }
                    if (fCustomers % progressFrequency == 0) Report(true);
                }
                // A null from Next uses up one of the n turns without counting as a customer.
                // Testing n last means that at least one turn is taken once the loop is entered,
                // which the check for n > 0 allows for.
                if (!fpSource->HasMore() || ++i >= n) break;
            }
        }
    } catch (...) {
        status = SBS::Error(SBS::kCustomerFailed);
    }
    // A batch that ended without error, even one that found nothing to read, sends a closing
    // report and opens the way for a save in phase I.
    if (status.IsOK()) {
        Report(true);
        fMaySave = true;
    }
    return Store(status);
}

AkStatus CarmaSequentialAlgorithm::EnablePhaseII() {
    switch (fState) {
    case State::PhaseI:
        fMaySave = false;
        fpDictionary->setSlidingWindow(fSettings.GetSlidingWindow());
        fpDictionary->setMinGap(fSettings.GetMinGap());
        fpDictionary->setMaxGap(fSettings.GetMaxGap());
        try {
            fpDictionary->reduceAll(fCustomers * fAverageSigma);
        } catch (...) {
            return Store(SBS::Error(SBS::kCloseFailed));
        }
        // An earlier warning (an early save, an export in phase I) does not stop the close.
        return AkStatus();
    case State::Cancelled: return Store(SBS::Error(SBS::kNotAllowed));
    case State::FailedRestart: return Store(SBS::Error(SBS::kRestoreFailed));
    default: return NotAllowed();
    }
}

// Common frame of the finishing runs: honour a pending cancel, close phase I, enter phase II, then
// do the run's own work. A failed close returns before the state changes and the work is not
// started.
template <typename Run>
AkStatus CarmaSequentialAlgorithm::Finish(Run run) {
    if (fCancel) {
        DoCancel();
        return fStatus;
    }
    const AkStatus enabled = EnablePhaseII();
    if (!enabled.IsOK()) return enabled;
    ChangeState(State::PhaseII);
    const AkStatus s = run();
    // Failures other than a cancel keep the dictionary and the phase II state, with the failure
    // recorded. A cancel goes on to delete the data.
    if (s.IsOK() || s.GetErrorCode() != SBS::kCancelled) return Store(s);
    DoCancel();
    return fStatus;
}

AkStatus CarmaSequentialAlgorithm::RunNullPhaseII(double f) {
    return Finish([&] { return DoRunNullPhaseII(f); });
}

AkStatus CarmaSequentialAlgorithm::RunPhaseII() {
    return Finish([&] { return DoRunPhaseII(false); });
}

// Uses the recounting calls of the manager in place of those of RunPhaseII, and builds the lattice
// even after a failed pass.
AkStatus CarmaSequentialAlgorithm::RunPhaseIIRandom() {
    return Finish([&] { return DoRunPhaseII(true); });
}

AkStatus CarmaSequentialAlgorithm::BuildLattice() {
    // Tested again because a cancel may arrive after the customer loop has ended. Finish may then
    // call DoCancel a second time, which does no harm because the pointers are already null.
    if (fCancel) {
        DoCancel();
        return fStatus;
    }
    if (fpDictionary == nullptr) return AkStatus();
    return fpDictionary->buildLattice();
}

AkStatus CarmaSequentialAlgorithm::DoRunPhaseII(bool recount) {
    AkStatus status;
    const int progressFrequency = std::max(1, fSettings.GetProgressFrequency());
    try {
        fpSource->NewPass();
        // Fixed once before the pass, so each customer is handled with the same largest size.
        const int largest = fpDictionary->LargestSequence();
        fCustomersII = 0;
        fpManager->beginPhaseIIPass();
        if (recount) fpManager->beginRecountPass();
        if (fpSource->HasMore()) {
            // At most as many customers as phase I read; the first failing one ends the pass.
            for (int k = 1; k - 1 < fCustomers; ++k) {
                if (fCancel) {
                    status = SBS::Error(SBS::kCancelled);
                    break;
                }
                const Sequence* s = fpSource->Next();
                if (s != nullptr) {
                    ++fCustomersII;
                    status = recount ? fpManager->handlePhaseIINewData(s, false, largest)
                                     : fpManager->handlePhaseIISequence(s, false, largest);
                    if (!status.IsOK()) break;
                }
                // Counts turns, including those where Next gave null, whereas fCustomersII counts
                // the sequences actually handled.
                if (k % progressFrequency == 0) Report(false);
                if (!fpSource->HasMore()) break;
            }
        }
        // Pruning waits for a complete pass, because counts from a partial one would be compared
        // with a threshold meant for all customers and could drop frequent sequences.
        if (status.IsOK()) ReduceDictionaryWithCount();
    } catch (...) {
        if (status.IsOK()) status = SBS::Error(SBS::kCustomerFailed);
    }
    // The recounting pass builds the lattice whatever happened; its failure does not hide the
    // pass's own.
    if (status.IsOK() || recount) {
        const AkStatus built = BuildLattice();
        if (status.IsOK()) status = built;
    }
    return status;
}

AkStatus CarmaSequentialAlgorithm::DoRunNullPhaseII(double f) {
    // For 10 customers and f = 0.25 the product 2.5 is cut to 2, so the cut lies at 8. With f = 0
    // it lies at the last customer, and an f from 0 to 1 keeps it between 0 and fCustomers.
    const int cut = fCustomers - static_cast<int>(std::trunc(fCustomers * f));
    AkStatus status;
    try {
        status = fpDictionary->dropAfter(cut);
        if (status.IsOK()) ReduceDictionaryWithCount();
    } catch (...) {
        status = SBS::Error(SBS::kCustomerFailed);
    }
    // The lattice is built even when the cut failed, and the earlier failure is the one returned.
    const AkStatus built = BuildLattice();
    return status.IsOK() ? built : status;
}

// --- saving and restoring ---

AkStatus CarmaSequentialAlgorithm::SaveState(std::fstream& out) {
    switch (fState) {
    case State::PhaseI: return fMaySave ? DoSave(out, false) : Store(SBS::Warning(SBS::kCannotSave));
    case State::PhaseII: return DoSave(out, false);
    case State::FailedRestart: return Store(SBS::Error(SBS::kRestoreFailed));
    default: return Store(SBS::Error(SBS::kCannotSave));
    }
}

AkStatus CarmaSequentialAlgorithm::SaveStateXML(std::ostream& out) {
    switch (fState) {
    case State::PhaseI: return fMaySave ? DoSave(out, true) : Store(SBS::Warning(SBS::kCannotSave));
    case State::PhaseII: return DoSave(out, true);
    case State::FailedRestart: return Store(SBS::Error(SBS::kRestoreFailed));
    default: return Store(SBS::Error(SBS::kCannotSave));
    }
}

// Writes plain values with no names, so their order is the format: Restore must read them in
// exactly this sequence. The manager is not written, as Restore makes a new one from the
// dictionary and settings.
void CarmaSequentialAlgorithm::WriteState(std::ostream& out) const {
    fSettings.WriteObject(out);
    fpDictionary->writeObject(out);
    fpCeilArray->writeObject(out);
    BinaryIO::Write(out, fAverageSigma);
    BinaryIO::Write(out, fLastPruneThreshold);
    BinaryIO::Write(out, fCustomers);
    BinaryIO::Write(out, fMeanCustomerSize);
    BinaryIO::Write(out, fLongestCustomer);
    // Pushes buffered data out so that a write error shows on the stream before DoSave tests it.
    out.flush();
}

void CarmaSequentialAlgorithm::WriteStateXML(std::ostream& out) const {
    StartSaveDocument(out, AkPMMLTags::XML_VAL_HEADRIGHT);
    // Restore looks for this element name, so changing it here alone would make saved documents
    // unreadable.
    const AkXML_820::XMLObj obj("CarmaSequentialAlgorithm", 0);
    obj.StartObj(out);
    fSettings.WriteObjectXML(out);
    fpDictionary->writeObjectXML(out);
    fpCeilArray->writeObjectXML(out);
    // These values are written and parsed without a name, so position alone tells them apart:
    // average support, last threshold, customers, mean size, longest size.
    obj.WriteSubElement(out, fAverageSigma);
    obj.WriteSubElement(out, fLastPruneThreshold);
    obj.WriteSubElement(out, fCustomers);
    obj.WriteSubElement(out, fMeanCustomerSize);
    obj.WriteSubElement(out, fLongestCustomer);
    obj.EndObj(out);
    AkXML_820::EndRoot(out);
    out.flush();
}

AkStatus CarmaSequentialAlgorithm::DoSave(std::ostream& out, bool xml) {
    const State previous = fState;
    // While this state is set, calls that arrive during the writing are refused, and a cancel just
    // raises its flag.
    ChangeState(State::Saving);
    bool ok = false;
    try {
        if (xml) {
            WriteStateXML(out);
        } else {
            WriteState(out);
        }
        // A stream that failed without throwing fails the save too.
        ok = !out.fail();
    } catch (SeqExceptions::IOException* e) {
        // The exception is thrown as a pointer, so the handler that stops it must free it.
        delete e;
    } catch (...) {
    }
    // Reached on success and failure alike, since both handlers swallow the exception. A failed
    // save therefore leaves the object in the phase it was in.
    ChangeState(previous);
    return Store(ok ? AkStatus() : SBS::Error(SBS::kSaveFailed));
}

// Rebuilds the object for the constructors. Each failed check throws and ends in Fail, so the
// constructor returns normally and the caller must look at the status to learn that the restore
// failed.
void CarmaSequentialAlgorithm::Restore(std::istream& in, bool xml, const char* version) {
    const bool old = version != nullptr && std::string(version) == "1.0";
    try {
        // Saved settings over the defaults: the in-store limit is the default one, and the
        // support source and the listener are the host's to set again.
        SeqCarmaSettings settings;
        if (xml) {
            if (!AkXML_820::ParseStartXML(in) || !AkXML_820::ParseStartObj(in, "CarmaSequentialAlgorithm")) throw 0;
            if (old) {
                settings.ReadObjectXML(in, "1.0");
            } else {
                settings.ReadObjectXML(in);
            }
        } else {
            settings.ReadObject(in);
        }
        fSettings = settings;
        // Made without a size, since the saved data brings its own levels; their number is then
        // compared with the one the restored settings call for.
        fpDictionary = new SequenceDictionary();
        const int read = xml ? (old ? fpDictionary->readObjectXML(in, "1.0") : fpDictionary->readObjectXML(in))
                             : fpDictionary->readObject(in);
        // The dictionary must be the one these settings make: the manager's buffers are sized by them.
        if (read <= 0 || fpDictionary->getLevelCount() != EffectiveMaxSize(fSettings) + 1) throw 0;
        fpCeilArray = new SeqCeilArray(fSettings.GetMaxNumSigmaChunks());
        if (xml) {
            fpCeilArray->readObjectXML(in);
        } else {
            fpCeilArray->readObject(in);
        }
        // Read into locals so that the members change after all checks have passed.
        double averageSigma = 0.0;
        double lastPrune = 0.0;
        double meanSize = 0.0;
        int customers = 0;
        int longest = 0;
        // The && chain reads strictly from left to right, in the order the values were written,
        // and stops at the first failure.
        const bool counters =
            xml ? AkXML_820::ParseValue(in, averageSigma) && AkXML_820::ParseValue(in, lastPrune) &&
                      AkXML_820::ParseValue(in, customers) && AkXML_820::ParseValue(in, meanSize) &&
                      AkXML_820::ParseValue(in, longest)
                : BinaryIO::Read(in, averageSigma) && BinaryIO::Read(in, lastPrune) && BinaryIO::Read(in, customers) &&
                      BinaryIO::Read(in, meanSize) && BinaryIO::Read(in, longest);
        // Every customer of phase I added one support value.
        // The empty sequence counts every customer; no count, ordinal or missed bound lies past
        // them, and the lattice can be built over the sequences.
        const NTSequence emptyKey;
        const SequenceCounter* empty = fpDictionary->getDescriptor(&emptyKey);
        // A state with 500 customers must bring 500 support values and an empty sequence counted
        // 500 times. The range test is negated as a whole so that a NaN average, for which both
        // comparisons are false, is rejected too.
        if (!counters || customers < 0 || longest < 0 || customers != fpCeilArray->getLength() ||
            empty == nullptr || empty->getCount() != customers || !fpDictionary->IsConsistentRead(customers) ||
            !(averageSigma >= 0.0 && averageSigma <= 1.0) || !std::isfinite(lastPrune) || !std::isfinite(meanSize))
            throw 0;
        fAverageSigma = averageSigma;
        fLastPruneThreshold = lastPrune;
        fCustomers = customers;
        fMeanCustomerSize = meanSize;
        fLongestCustomer = longest;
        // Made last, once the dictionary and settings it works on have passed the checks.
        fpManager = new CarmaSequenceManager(fpDictionary, fSettings);
        // The state itself is not saved. A built lattice means a finishing run had been done, so
        // the object resumes in phase II; otherwise it can go on reading customers in phase I.
        fState = fpDictionary->isLatticeBuilt() ? State::PhaseII : State::PhaseI;
    } catch (SeqExceptions::IOException* e) {
        delete e;
        Fail();
    } catch (...) {
        Fail();
    }
}

} // namespace SEQUENCE_NAMESPACE_800
