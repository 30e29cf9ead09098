#include "carmafit/CarmaAssociationAlgorithm.h"

#include "carmafit/BinaryIO.h"
#include "carmafit/CarmaStatus.h"
#include "carmafit/SaveDocument.h"
#include "carmafit/Tolerant.h"

#include "assocbase/AssocExceptions.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/protocol/ProgressReport.h"
#include "statbase/xml/ExportFormat.h"
#include "statbase/xml/SaveXML.h"
#include "statbase/xml/SaveXMLTags.h"
#include "statbase/xml/XMLElement.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

namespace ASSOC_NAMESPACE_800 {

using AkCommon_820::AkStatus;
using State = CarmaAssociationAlgorithm::State;
namespace BS = BuilderStatus;

namespace {

const char* const kComponentVersion = "CARMA association builder 8.2";

std::ostream& Diagnostics() { return *AkDisplay_820::GetOutStream(); }

} // namespace

/// The report of phase I; unknown measures answer 0.
class CarmaPhaseIReporter : public AkCommon_820::ProgressReport {
public:
    explicit CarmaPhaseIReporter(const CarmaAssociationAlgorithm& b) : fB(b) {}
    int DiscreteMeasure(const std::string& name) override {
        // The manager, dictionary and ceilings may already be gone when a measure is asked for,
        // hence the null tests; NumberOfSets answers -1 without a dictionary.
        const CarmaTransactionManager* m = fB.fpManager;
        const int sets = fB.NumberOfSets();
        if (name == "nTrans") return m != nullptr ? m->getNumberOfTransactions() : 0;
        if (name == "longAdded") return m != nullptr ? m->getLongestAdded() : 0;
        if (name == "maxExt") return m != nullptr ? m->getMaximumExtension() : 0;
        if (name == "setTotal") return sets;
        if (name == "removed") return fB.fRemovedTotal;
        // The peak is taken at the periodic removals, so until the first of them it is 0 and the
        // current number of sets stands in.
        if (name == "memory") return fB.fPeakSets != 0 ? fB.fPeakSets : sets;
        return 0;
    }
    double ScaleMeasure(const std::string& name) override {
        if (name == "sigma") return fB.fSigma;
        if (name == "avSigma") return fB.fpCeilArray != nullptr ? fB.fpCeilArray->getAverage() : 0.0;
        if (name == "aveExt") return fB.fpManager != nullptr ? fB.fpManager->getAverageExtension() : 0.0;
        return 0.0;
    }

private:
    const CarmaAssociationAlgorithm& fB;
};

/// The report of phase II; unknown measures and every scale measure answer 0.
class CarmaPhaseIIReporter : public AkCommon_820::ProgressReport {
public:
    explicit CarmaPhaseIIReporter(const CarmaAssociationAlgorithm& b) : fB(b) {}
    int DiscreteMeasure(const std::string& name) override {
        if (name == "nTrans") return fB.fPhaseITransactions;
        if (name == "nTransII") return fB.fpManager != nullptr ? fB.fpManager->getNumberOfTransII() : 0;
        if (name == "setTotal") return fB.NumberOfSets();
        return 0;
    }
    double ScaleMeasure(const std::string&) override { return 0.0; }

private:
    const CarmaAssociationAlgorithm& fB;
};

// --- construction ---

CarmaAssociationAlgorithm::CarmaAssociationAlgorithm(CarmaSettings* settings, MultiPassTransIter* source)
    : fpSettings(settings), fpSource(source) {
    // Any failure here, a thrown 0 as well as a failed allocation, ends in Fail, so the
    // constructor never throws and the caller has to look at GetStatus or GetState.
    try {
        // The lengths a restore takes are the lengths a run takes: a state it saves restores.
        if (settings == nullptr || !CarmaSettings::ValidLengths(*settings)) throw 0;
        fpCeilArray = new CeilArray(settings->GetMaxNumSigmaChunks());
        fpDictionary = new SetDictionary(settings->GetMaxLengthSet(), &settings->GetDictionarySettings(), true);
        fpManager = new CarmaTransactionManager(settings->GetMaxLengthSet(), settings->GetMaxTranLength());
        fpDictionary->setLeaveInMainStoreCount(0);
        fpDictionary->defineLevel0(new CarmaSetDescriptor(0, 0, 0));
        fState = State::PhaseI;
    } catch (...) {
        Fail();
    }
}

// The stream's type selects the format: fstream means binary, ifstream means savexml. fRestored is
// set before Restore runs because Fail uses it to decide whether the settings are the builder's to
// delete.
CarmaAssociationAlgorithm::CarmaAssociationAlgorithm(std::fstream& in, MultiPassTransIter* source)
    : fpSource(source), fRestored(true) {
    Restore(in, false);
}

CarmaAssociationAlgorithm::CarmaAssociationAlgorithm(std::ifstream& in, MultiPassTransIter* source)
    : fpSource(source), fRestored(true) {
    Restore(in, true);
}

CarmaAssociationAlgorithm::~CarmaAssociationAlgorithm() {
    // The dictionary was built with a pointer into the settings, so it goes before them. After a
    // failed restore fpSettings is already null and the second delete does nothing.
    DeleteParts();
    if (fRestored) delete fpSettings;
}

// Setting the pointers to null lets this run again without a double delete, which happens whenever
// a cancelled builder is used once more and then destroyed.
void CarmaAssociationAlgorithm::DeleteParts() {
    delete fpManager;
    delete fpDictionary;
    delete fpCeilArray;
    fpManager = nullptr;
    fpDictionary = nullptr;
    fpCeilArray = nullptr;
}

void CarmaAssociationAlgorithm::Fail() {
    DeleteParts();
    // Settings passed in by the caller are left alone; those read by a restore belong to the
    // builder.
    if (fRestored) {
        delete fpSettings;
        fpSettings = nullptr;
    }
    fStatus = BS::Error(BS::kRestoreFailed);
    fState = State::FailedRestart;
}

// Also called when the state is already Cancelled, where its remaining effect is to put the code 1
// error back into fStatus. The settings survive a cancel.
void CarmaAssociationAlgorithm::DoCancel() {
    DeleteParts();
    fStatus = BS::Error(BS::kCancelled);
    fState = State::Cancelled;
}

std::string CarmaAssociationAlgorithm::GetComponentVersion() const { return kComponentVersion; }

void CarmaAssociationAlgorithm::DisplayDictInfo() const {
    if (fpDictionary == nullptr) return;
    const int longest = fpDictionary->LongestSet();
    for (int s = 0; s <= longest; ++s) {
        Diagnostics() << "sets of size " << s << ' ' << fpDictionary->CountSetsOfSize(s) << '\n';
    }
    Diagnostics().flush();
}

// The dictionary answers with a pointer that is either its own shared OK status or a new object
// for the caller to delete. The value is copied before the delete, and null counts as OK.
AkStatus CarmaAssociationAlgorithm::TakeDictionaryStatus(AkStatus* s) const {
    if (s == nullptr) return Store(AkStatus());
    const AkStatus copy = *s;
    if (fpDictionary == nullptr || s != fpDictionary->GetOkStatus()) delete s;
    return Store(copy);
}

// --- operations forwarded to the state ---

void CarmaAssociationAlgorithm::SetProgressListener(AkCommon_820::ProgressListener* listener) {
    switch (fState) {
    case State::Cancelled: DoCancel(); break;
    case State::FailedRestart: Store(BS::Error(BS::kRestoreFailed)); break;
    default: fpSettings->SetProgressListener(listener); break;
    }
}

void CarmaAssociationAlgorithm::SetSupportSource(SupportSource* source) {
    switch (fState) {
    // Returns at once, since the settings own the schedule from here and the delete at the end
    // must not reach it.
    case State::PhaseI: fpSettings->SetSupportSource(source); return;
    case State::PhaseII: break;
    case State::Cancelled: DoCancel(); break;
    case State::Saving: Store(BS::Warning(BS::kNotAllowed)); break;
    case State::FailedRestart: Store(BS::Error(BS::kRestoreFailed)); break;
    }
    // Not taken in this state: the builder owns the schedule it was given, so it goes.
    if (fpSettings == nullptr || source != fpSettings->GetSupportSource()) delete source;
}

void CarmaAssociationAlgorithm::SetMaxInStoreSets(int n) {
    if (fState != State::PhaseI) return;
    // Both places need the value: the dictionary gets it directly, and SetsFitInStore reads the
    // settings when phase II starts or a save is restored.
    fpSettings->GetDictionarySettings().SetMaxInStoreSets(n);
    fpDictionary->setMaxInStoreSets(n);
}

double CarmaAssociationAlgorithm::AverageSupport() const {
    switch (fState) {
    case State::PhaseI:
    case State::PhaseII:
    case State::Saving: return fpCeilArray != nullptr ? fpCeilArray->getAverage() : 0.0;
    default: return 0.0;
    }
}

// Frees nothing itself, because a run on another thread may be using the parts. The running loop
// sees the flag between transactions and calls DoCancel at that point.
void CarmaAssociationAlgorithm::Cancel() {
    switch (fState) {
    case State::Cancelled: return;
    // The save is left to finish. The flag stays up, so the next run that polls it is cancelled.
    case State::Saving: fCancel = true; return;
    default:
        fCancel = true;
        if (fpDictionary != nullptr) fpDictionary->setCancel();
        return;
    }
}

AkStatus CarmaAssociationAlgorithm::RunPhaseI(int n) {
    if (n <= 0) return AkStatus();
    switch (fState) {
    case State::PhaseI: return DoRunPhaseI(n);
    case State::Cancelled: DoCancel(); return fStatus;
    case State::FailedRestart: return Store(BS::Error(BS::kRestoreFailed));
    default: return Store(BS::Warning(BS::kNotAllowed));
    }
}

AkStatus CarmaAssociationAlgorithm::EnablePhaseII() {
    switch (fState) {
    case State::PhaseI: {
        fMaySave = false;
        try {
            fRemovedTotal += fpDictionary->removeSmall(fPhaseITransactions * fpCeilArray->getAverage(), true);
            Store(AkStatus());
        } catch (...) {
            Store(BS::Warning(BS::kDictionary));
        }
        // Reported before the state changes, so a listener that asks for the state still sees
        // phase I.
        ReportPhaseI();
        ChangeState(State::PhaseII);
        return fStatus;
    }
    case State::Cancelled: DoCancel(); return fStatus;
    case State::FailedRestart: return Store(BS::Error(BS::kRestoreFailed));
    default: return Store(BS::Warning(BS::kNotAllowed));
    }
}

AkStatus CarmaAssociationAlgorithm::RunPhaseII() {
    // The answer is not used; the state reached decides. A builder already in phase II therefore
    // runs the pass again, and the run's own status replaces the warning stored here.
    EnablePhaseII();
    switch (fState) {
    case State::PhaseII: return DoRunPhaseII(false);
    case State::Cancelled: DoCancel(); return fStatus;
    case State::FailedRestart: return Store(BS::Error(BS::kRestoreFailed));
    default: return Store(BS::Warning(BS::kNotAllowed));
    }
}

AkStatus CarmaAssociationAlgorithm::RunPhaseIIrandom() {
    EnablePhaseII();
    if (fState == State::PhaseII) return DoRunPhaseII(true);
    return Store(BS::Warning(BS::kNotAllowed));
}

AkStatus CarmaAssociationAlgorithm::RunNullPhaseII(double f) {
    // Tested here because neither EnablePhaseII nor DoRunNullPhaseII looks at the flag.
    if (fCancel) {
        DoCancel();
        return fStatus;
    }
    const AkStatus enabled = EnablePhaseII();
    // Stricter than the two other finishes: anything but OK ends the call, so a builder that is
    // already in phase II gets the code 6 warning.
    if (!enabled.IsOK()) return enabled;
    ChangeState(State::PhaseII);
    const AkStatus s = DoRunNullPhaseII(f);
    if (s.IsOK() || s.GetErrorCode() != BS::kCancelled) return s;
    DoCancel();
    return fStatus;
}

// The dictionary stays the builder's and is freed by a cancel or the destructor. It is handed out
// as soon as phase II is entered, which comes before the lattice is built; IsLatticeBuilt tells
// the two apart.
SetDictionary* CarmaAssociationAlgorithm::GetLattice() { return fState == State::PhaseII ? fpDictionary : nullptr; }

AkStatus CarmaAssociationAlgorithm::CreateNgetRules(double minSupport, double minConfidence,
                                                    std::vector<AssociationRule>& rules) {
    switch (fState) {
    case State::PhaseII:
        try {
            TakeDictionaryStatus(fpDictionary->CreateNgetRules(minSupport, minConfidence, rules,
                                                               fpSettings->GetProgressListener(), true));
        } catch (...) {
            return Store(BS::Error(BS::kDictionary));
        }
        // A cancel raised while the rules were being made takes effect here and frees the
        // dictionary, so later queries answer code 1. The other queries and the exports do not
        // test the flag.
        if (fStatus.IsOK() && fCancel) DoCancel();
        return fStatus;
    case State::Cancelled: DoCancel(); return fStatus;
    case State::FailedRestart: return Store(BS::Error(BS::kRestoreFailed));
    default: return Store(BS::Warning(BS::kNotAllowed));
    }
}

AkStatus CarmaAssociationAlgorithm::GetRulesSpecial(double minConfidence, double maxConfidence, double minSupport,
                                                    double maxSupport, double minLift, char orderBy, ItemSet* antHas,
                                                    ItemSet* antIn, int antMinLen, int antMaxLen, ItemSet* conHas,
                                                    ItemSet* conIn, int conMinLen, int conMaxLen, int maxRules,
                                                    bool nonredundant, std::vector<AssociationRule>& rules) {
    switch (fState) {
    case State::PhaseII:
        try {
            return TakeDictionaryStatus(fpDictionary->GetRulesSpecial(
                minConfidence, maxConfidence, minSupport, maxSupport, minLift, orderBy, antHas, antIn, antMinLen,
                antMaxLen, conHas, conIn, conMinLen, conMaxLen, maxRules, nonredundant, rules,
                fpSettings->GetProgressListener()));
        } catch (...) {
            return Store(BS::Error(BS::kDictionary));
        }
    case State::Cancelled: DoCancel(); return fStatus;
    case State::Saving: return Store(BS::Error(BS::kNotAllowed));
    case State::FailedRestart: return Store(BS::Error(BS::kRestoreFailed));
    default: return Store(BS::Warning(BS::kNotAllowed));
    }
}

AkStatus CarmaAssociationAlgorithm::GetItemsSpecial(double minConfidence, double maxConfidence, double minSupport,
                                                    double maxSupport, double minLift, char orderBy, ItemSet* antHas,
                                                    ItemSet* antIn, int antMinLen, int antMaxLen, ItemSet* conIn,
                                                    int maxItems, std::vector<ConsequentDescriptor>& out) {
    if (fState != State::PhaseII) return Store(BS::Warning(BS::kNotAllowed));
    try {
        return TakeDictionaryStatus(fpDictionary->GetItemsSpecial(minConfidence, maxConfidence, minSupport,
                                                                  maxSupport, minLift, orderBy, antHas, antIn,
                                                                  antMinLen, antMaxLen, conIn, maxItems, out,
                                                                  fpSettings->GetProgressListener()));
    } catch (...) {
        return Store(BS::Error(BS::kDictionary));
    }
}

AkStatus CarmaAssociationAlgorithm::GetItems(ItemSet* basket, int maxItems, std::vector<ConsequentDescriptor>& out) {
    if (fState != State::PhaseII) return Store(BS::Warning(BS::kNotAllowed));
    try {
        return TakeDictionaryStatus(fpDictionary->GetItems(basket, maxItems, out));
    } catch (...) {
        return Store(BS::Error(BS::kDictionary));
    }
}

// Being const, this cannot call DoCancel as the queries do, so a cancelled builder gets code 1 as
// a warning here and not as an error.
AkStatus CarmaAssociationAlgorithm::ExportRefused() const {
    switch (fState) {
    case State::Cancelled: return Store(BS::Warning(BS::kCancelled));
    case State::FailedRestart: return Store(BS::Error(BS::kRestoreFailed));
    default: return Store(BS::Warning(BS::kNotAllowed));
    }
}

AkStatus CarmaAssociationAlgorithm::ExportLatticeXML(std::ostream& out) const {
    if (fState != State::PhaseII) return ExportRefused();
    try {
        return TakeDictionaryStatus(fpDictionary->ExportLatticeXML(out, AverageSupport()));
    } catch (...) {
        return Store(BS::Error(BS::kDictionary));
    }
}

AkStatus CarmaAssociationAlgorithm::ExportRulesXML(std::ostream& out, double minSupport, double minConfidence,
                                                   bool nonredundant) {
    if (fState != State::PhaseII) return ExportRefused();
    try {
        return TakeDictionaryStatus(fpDictionary->ExportRulesXML(out, minSupport, minConfidence, nonredundant,
                                                                 fpSettings->GetProgressListener()));
    } catch (...) {
        return Store(BS::Error(BS::kDictionary));
    }
}

AkStatus CarmaAssociationAlgorithm::SaveState(std::fstream& out) {
    switch (fState) {
    // fMaySave is set at the end of a RunPhaseI that went well. A new builder, and one just
    // restored, answer code 4 until such a run.
    case State::PhaseI: return fMaySave ? DoSave(out) : Store(BS::Warning(BS::kCannotSave));
    case State::PhaseII: return Store(BS::Warning(BS::kCannotSave));
    case State::FailedRestart: return Store(BS::Error(BS::kRestoreFailed));
    default: return Store(BS::Error(BS::kCannotSave));
    }
}

AkStatus CarmaAssociationAlgorithm::SaveStateXML(std::ostream& out) {
    switch (fState) {
    case State::PhaseI: return fMaySave ? DoSaveXML(out) : Store(BS::Warning(BS::kCannotSave));
    // The savexml form can also be written in phase II, and Restore recognises a built lattice in
    // it; the binary form is refused there.
    case State::PhaseII: {
        const AkStatus s = DoSaveXML(out);
        return s.IsOK() ? s : Store(BS::Error(BS::kSaveFailed));
    }
    case State::FailedRestart: return Store(BS::Error(BS::kRestoreFailed));
    default: return Store(BS::Error(BS::kCannotSave));
    }
}

// --- the phases ---

void CarmaAssociationAlgorithm::ReportPhaseI() {
    AkCommon_820::ProgressListener* listener = fpSettings != nullptr ? fpSettings->GetProgressListener() : nullptr;
    if (listener == nullptr) return;
    // The report lives on the stack for the length of the call, so a listener has to read its
    // measures before returning and must not keep the pointer.
    CarmaPhaseIReporter report(*this);
    listener->OnProgress(&report);
}

void CarmaAssociationAlgorithm::ReportPhaseII() {
    AkCommon_820::ProgressListener* listener = fpSettings != nullptr ? fpSettings->GetProgressListener() : nullptr;
    if (listener == nullptr) return;
    CarmaPhaseIIReporter report(*this);
    listener->OnProgress(&report);
}

// The threshold is kept because the following transactions are handled with it as their extension
// threshold, and because it is part of the saved state.
void CarmaAssociationAlgorithm::RemoveSmall(double k) {
    fLastRemovalThreshold = k;
    fRemovedTotal += fpDictionary->removeSmall(k, false);
}

// Goes on from the source's current position and never rewinds it, so several calls together make
// one pass. Three endings count as success: n transactions read, no more to read, and a null
// transaction. Saving stays barred from the first line until such an ending.
AkStatus CarmaAssociationAlgorithm::DoRunPhaseI(int n) {
    fMaySave = false;
    SupportSource* schedule = fpSettings->GetSupportSource();
    if (schedule == nullptr) return Store(BS::Warning(BS::kNotAllowed)); // no schedule to read
    const int removeFreq = fpSettings->GetRemoveSmallFreq();
    const int reportFreq = fpSettings->GetReportFreqPhaseI();
    int a = fPhaseITransactions;
    double prev = 0.0;
    double cur = fpCeilArray->getAverage();
    bool set = false;
    bool cancelled = false;
    AkStatus status;
    try {
        for (int i = 1; i <= n; ++i) {
            if (!fpSource->HasMore()) break;
            // DoCancel deletes the manager, dictionary and ceilings, so the loop must end here,
            // and the status set below keeps the closing steps away from the freed parts. That
            // status, a code 1 warning, also replaces the error DoCancel stored.
            if (fCancel) {
                DoCancel();
                status = BS::Warning(BS::kCancelled);
                set = cancelled = true;
                break;
            }
            Transaction* t = fpSource->Next();
            // Treated like the end of the source: set is raised while status stays OK, so the
            // closing steps still run.
            if (t == nullptr) {
                set = true;
                break;
            }
            // The 1-based position over all calls: after an earlier call of 1000 transactions, i =
            // 1 gives 1001. It is assigned after Next, so when the source ends it still names the
            // last transaction read.
            a = fPhaseITransactions + i;
            fSigma = schedule->GetSupport(a);
            // Added before the transaction is handled, so the average already covers it. A higher
            // support raises the ceilings of earlier transactions too: 0.01 followed by 0.03
            // averages 0.03, while 0.03 followed by 0.01 averages 0.02.
            fpCeilArray->addValue(fSigma);
            cur = fpCeilArray->getAverage();
            const AkStatus s = fpManager->handleTransaction(fpDictionary, *t, prev, cur, fLastRemovalThreshold);
            if (!s.IsOK()) {
                status = s;
                set = true;
                break;
            }
            if (a % removeFreq == 0) {
                // Measured before the removal, when the dictionary is at its fullest.
                fPeakSets = std::max(fPeakSets, fpDictionary->NumberOfSets());
                try {
                    // With a = 1500 and an average of 0.0125 the product is 18.75 and the
                    // threshold 18; a product a hair below a whole number is taken as that number.
                    RemoveSmall(Tolerant::Floor(a * cur));
                } catch (...) {
                    Diagnostics() << "Dictionary Failure" << '\n';
                    Diagnostics().flush();
                    status = BS::Warning(BS::kDictionary);
                    set = true;
                    break;
                }
                // Sits inside the removal step, so a report needs a multiple of both frequencies:
                // 500 and 10000 report at each 10000th transaction, but 500 and 750 only at each
                // 1500th.
                if (a % reportFreq == 0) ReportPhaseI();
            }
            prev = cur;
        }
        if (!set || status.IsOK()) {
            // The total moves forward only after a successful ending, and it comes from the
            // manager's own count.
            fPhaseITransactions = fpManager->getNumberOfTransactions();
            // Removes once more unless the last transaction has just done so: 1200 transactions at
            // a frequency of 500 remove at 500, 1000 and here at 1200. With nothing ever read, a
            // is 0 and the step is skipped.
            if (a % removeFreq != 0) {
                try {
                    RemoveSmall(Tolerant::Floor(a * fpCeilArray->getAverage()));
                } catch (...) {
                    status = BS::Warning(BS::kDictionary);
                }
            }
        }
        if (!cancelled) ReportPhaseI();
    } catch (...) {
        status = BS::Warning(BS::kDictionary);
    }
    // A failed or cancelled run leaves saving barred, so a half-done state is not written.
    if (status.IsOK() && !cancelled) fMaySave = true;
    return Store(status);
}

bool CarmaAssociationAlgorithm::SetsFitInStore() const {
    return fpDictionary->NumberOfSets() <= fpSettings->GetDictionarySettings().GetMaxInStoreSets();
}

// Reads the source a second time, then trims the sets by their final counts and builds the
// lattice. The plain form completes the counts of sets that entered late; the random form counts
// all sets afresh.
AkStatus CarmaAssociationAlgorithm::DoRunPhaseII(bool random) {
    AkStatus status;
    bool set = false;
    try {
        const int reportFreq = fpSettings->GetReportFreqPhaseII();
        const int n = fpManager->getNumberOfTransactions();
        fPhaseITransactions = n;
        // Rewound before it is known whether a pass is needed; a failure matters only if one is.
        const int rc = fpSource->NewPass();
        const bool fits = SetsFitInStore();
        if (rc == 0 && fits && (random || fpSettings->GetMaxLengthSet() >= 2) && fpDictionary->LongestSet() >= 2) {
            if (random) {
                fpDictionary->setSignature(1);
                fpDictionary->resetAllCounts();
            } else {
                fpDictionary->setSignature(2);
            }
            for (int i = 1; i <= n; ++i) {
                if (!fpSource->HasMore()) break;
                Transaction* t = fpSource->Next();
                if (t == nullptr) break;
                if (fCancel) {
                    // Returns at once, since the dictionary and manager used by the rest of the
                    // method no longer exist.
                    DoCancel();
                    return fStatus;
                }
                const AkStatus s = random ? fpManager->handlePhaseIITransRandom(fpDictionary, *t)
                                          : fpManager->handlePhaseIITrans(fpDictionary, *t);
                if (!s.IsOK()) {
                    status = s;
                    set = true;
                    break;
                }
                if (i % reportFreq == 0) ReportPhaseII();
            }
            if (!set) {
                // Trims with completed counts, so it has to follow the whole pass: 1000
                // transactions at an average ceiling of 0.015 give the threshold 15.
                fpDictionary->reduceAll(n * fpCeilArray->getAverage());
                // A set whose subset the completed counts removed has no place in the lattice.
                if (!fpDictionary->HoldsEverySubset()) return Store(BS::Error(BS::kDictionary));
                fpDictionary->buildLattice();
                ReportPhaseII();
            }
        } else if (!fits) {
            status = BS::Error(BS::kSetRefused);
            set = true;
        } else if (!fCancel && fpDictionary->LongestSet() < 2) {
            fpDictionary->buildLattice();
            ReportPhaseII();
        } else if (rc != 0) {
            status = BS::Error(BS::kSaveFailed);
            set = true;
        }
    } catch (...) {
        return Store(BS::Error(BS::kDictionary));
    }
    // Catches a cancel that came too late for the loop. An earlier failure keeps its own code, and
    // here the parts and the phase II state remain.
    if (fCancel && (!set || status.IsOK())) status = BS::Error(BS::kCancelled);
    return Store(status);
}

// Finishes without reading the source again, so a source that cannot be rewound will do. The price
// is that late sets are dropped instead of completed.
AkStatus CarmaAssociationAlgorithm::DoRunNullPhaseII(double f) {
    try {
        const int n = fPhaseITransactions;
        // Sets entered in the last f of the transactions are dropped: their counts are too short.
        const int cut = n - Tolerant::Floor(n * f);
        AkStatus s = fpDictionary->dropAfter(cut);
        if (s.IsOK()) {
            // Uses the last support the schedule gave, not the average ceiling of the other
            // finishes: n = 1000 and fSigma = 0.01 give 10.
            fpDictionary->reduceAll(n * fSigma);
            fpDictionary->buildLattice();
        }
        return s;
    } catch (...) {
        return BS::Error(BS::kDictionary);
    }
}

// --- saving and restoring ---

void CarmaAssociationAlgorithm::WriteState(std::ostream& out) const {
    fpSettings->WriteObject(out);
    fpDictionary->writeObject(out);
    BinaryIO::Write(out, fRemovedTotal);
    BinaryIO::Write(out, fPhaseITransactions);
    BinaryIO::Write(out, fSigma);
    BinaryIO::Write(out, fLastRemovalThreshold);
    BinaryIO::Write(out, fPeakSets);
    fpCeilArray->writeObject(out);
    BinaryIO::Write(out, fpManager->getAverageExtension());
    BinaryIO::Write(out, fpManager->getMaximumExtension());
    BinaryIO::Write(out, fpManager->getLongestCandidate());
    BinaryIO::Write(out, fpManager->getLongestAdded());
    out.flush();
}

void CarmaAssociationAlgorithm::WriteStateXML(std::ostream& out) const {
    // Holds the same values in the same order as the binary form, since Restore reads both through
    // one sequence of steps.
    StartSaveDocument(out, XMLTagsC::XML_VAL_HEADRIGHT);
    const AkXML_820::XMLObj obj("CarmaAssociationAlgorithm", 0);
    obj.StartObj(out);
    fpSettings->WriteObjectXML(out);
    fpDictionary->writeObjectXML(out);
    obj.WriteSubElement(out, fRemovedTotal);
    obj.WriteSubElement(out, fPhaseITransactions);
    obj.WriteSubElement(out, fSigma);
    obj.WriteSubElement(out, fLastRemovalThreshold);
    obj.WriteSubElement(out, fPeakSets);
    fpCeilArray->writeObjectXML(out);
    obj.WriteSubElement(out, fpManager->getAverageExtension());
    obj.WriteSubElement(out, fpManager->getMaximumExtension());
    obj.WriteSubElement(out, fpManager->getLongestCandidate());
    obj.WriteSubElement(out, fpManager->getLongestAdded());
    obj.EndObj(out);
    AkXML_820::EndRoot(out);
    out.flush();
}

AkStatus CarmaAssociationAlgorithm::DoSave(std::fstream& out) {
    const State previous = fState;
    // While the state is Saving, other operations are refused and Cancel just raises its flag. The
    // previous state is put back whether or not the write succeeds.
    ChangeState(State::Saving);
    bool ok = false;
    try {
        WriteState(out);
        // WriteState ends with a flush, so an error that shows up only when buffered data is
        // written is seen here too.
        ok = !out.fail();
    } catch (IOException* e) {
        delete e;
    } catch (...) {
    }
    if (!ok) {
        Diagnostics() << " Error saving to the output stream!\n ";
        Diagnostics().flush();
    }
    ChangeState(previous);
    return Store(ok ? AkStatus() : BS::Error(BS::kSaveFailed));
}

AkStatus CarmaAssociationAlgorithm::DoSaveXML(std::ostream& out) {
    const State previous = fState;
    ChangeState(State::Saving);
    bool ok = false;
    try {
        WriteStateXML(out);
        ok = !out.fail();
    } catch (IOException* e) {
        delete e;
    } catch (...) {
    }
    if (!ok) {
        Diagnostics() << " Error saving to the output xml file!\n ";
        Diagnostics().flush();
    }
    ChangeState(previous);
    return Store(ok ? AkStatus() : BS::Error(BS::kSaveFailed));
}

namespace {

// The limits of the builder's own saved fields: counts are not negative.
bool ValidCounts(int removed, int transactions, int peak) { return removed >= 0 && transactions >= 0 && peak >= 0; }

} // namespace

void CarmaAssociationAlgorithm::Restore(std::istream& in, bool xml) {
    try {
        fpSettings = new CarmaSettings();
        // The savexml form has a root and an object start to pass before the settings; if either
        // is missing the result is 0, like settings that do not read.
        const long settingsRead = xml ? (AkXML_820::ParseStartXML(in) &&
                                                 AkXML_820::ParseStartObj(in, "CarmaAssociationAlgorithm")
                                             ? fpSettings->ReadObjectXML(in)
                                             : 0)
                                      : fpSettings->ReadObject(in);
        if (settingsRead == 0) throw 0;
        // The tables the saved sizes ask for, now and in the queries, within the bound a run's
        // settings meet: a state this builder saved restores, larger sizes are damage.
        if (!SetDictionary::TablesFit(fpSettings->GetMaxLengthSet(), fpSettings->GetDictionarySettings())) throw 0;
        fpDictionary = new SetDictionary(fpSettings->GetMaxLengthSet(), &fpSettings->GetDictionarySettings(), true);
        if ((xml ? fpDictionary->readObjectXML(in) : fpDictionary->readObject(in)) <= 0 || !fpDictionary->isCarmaMode())
            throw 0;
        // Read into locals so that the members change only once all the values have been checked
        // together.
        int removed = 0;
        int transactions = 0;
        int peak = 0;
        double sigma = 0.0;
        double threshold = 0.0;
        const bool fields =
            xml ? AkXML_820::ParseValue(in, removed) && AkXML_820::ParseValue(in, transactions) &&
                      AkXML_820::ParseValue(in, sigma) && AkXML_820::ParseValue(in, threshold) &&
                      AkXML_820::ParseValue(in, peak)
                : BinaryIO::Read(in, removed) && BinaryIO::Read(in, transactions) && BinaryIO::Read(in, sigma) &&
                      BinaryIO::Read(in, threshold) && BinaryIO::Read(in, peak);
        // Every count, ordinal and missed bound lies within the transactions of phase I, and the
        // settings' memory cap, which phase II holds the sets to, holds the sets read.
        if (!fields || !ValidCounts(removed, transactions, peak) || !fpDictionary->IsConsistentRead(transactions) ||
            !SetsFitInStore() ||
            !(sigma >= 0.0 && sigma <= 1.0) || !std::isfinite(threshold))
            throw 0;
        // The sigma test above is a negated range because a NaN fails both comparisons and is
        // thereby refused.
        fRemovedTotal = removed;
        fPhaseITransactions = transactions;
        fSigma = sigma;
        fLastRemovalThreshold = threshold;
        fPeakSets = peak;
        // The capacity comes from the settings just read and bounds the number of chunks the saved
        // array may hold.
        fpCeilArray = new CeilArray(fpSettings->GetMaxNumSigmaChunks());
        if ((xml ? fpCeilArray->readObjectXML(in) : fpCeilArray->readObject(in)) == 0) throw 0;
        // The empty set and the support ceilings count every transaction of phase I.
        if (fpDictionary->getCountOfEmpty() != transactions || fpCeilArray->getTotal() != transactions) throw 0;
        double averageExtension = 0.0;
        int maximumExtension = 0;
        int longestCandidate = 0;
        int longestAdded = 0;
        const bool statistics =
            xml ? AkXML_820::ParseValue(in, averageExtension) && AkXML_820::ParseValue(in, maximumExtension) &&
                      AkXML_820::ParseValue(in, longestCandidate) && AkXML_820::ParseValue(in, longestAdded)
                : BinaryIO::Read(in, averageExtension) && BinaryIO::Read(in, maximumExtension) &&
                      BinaryIO::Read(in, longestCandidate) && BinaryIO::Read(in, longestAdded);
        if (!statistics) throw 0;
        fpManager = new CarmaTransactionManager(fpSettings->GetMaxLengthSet(), fpSettings->GetMaxTranLength());
        // Only these four statistics are saved; the manager's transaction length figures start
        // again from zero.
        fpManager->setStatistics(averageExtension, maximumExtension, longestCandidate, longestAdded);
        // The phase is not a saved field: a built lattice means phase II, anything else resumes
        // phase I.
        if (fpDictionary->isLatticeBuilt()) {
            fState = State::PhaseII;
        } else {
            // The next RunPhaseI copies the manager's count into fPhaseITransactions, so the
            // manager has to start from the saved total and not from zero.
            fpManager->setNumberOfTransactions(fPhaseITransactions);
            fpManager->setTotalTrans(fPhaseITransactions);
            fpManager->setLastSigma(fpCeilArray->getAverage());
            fState = State::PhaseI;
        }
    } catch (IOException* e) {
        delete e;
        Fail();
    } catch (...) {
        Fail();
    }
}

} // namespace ASSOC_NAMESPACE_800
