/*
 * Drives the level-by-level mining: a pass streams the host's transactions through the transaction
 * manager, which counts candidates into the dictionary, then the level is reduced, reported and
 * the source rewound. fState decides which public calls get through to the Do functions, and
 * fStatus holds the latest stored answer. Run goes straight on to the lattice; RunSome leaves
 * fLevel at the level to continue from, so the work can be saved, restored and resumed, with
 * BuildLattice as its own last step. Rules and exports need that lattice. Cancel only sets flags;
 * the working thread acts on them and drops the manager and dictionary.
 */
#include "apriorifit/AprioriAssociationAlgorithm.h"

#include "carmafit/BinaryIO.h"
#include "carmafit/CarmaSettings.h"
#include "carmafit/CarmaStatus.h"
#include "carmafit/SaveDocument.h"

#include "assocbase/AssocExceptions.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/protocol/ProgressReport.h"
#include "statbase/xml/SaveXML.h"
#include "statbase/xml/XMLElement.h"

#include <algorithm>
#include <cmath>

namespace ASSOC_NAMESPACE_800 {

using AkCommon_820::AkStatus;
using State = AprioriAssociationAlgorithm::State;
namespace BS = BuilderStatus;

namespace {

const char* const kComponentVersion = "Apriori association builder 8.2";

std::ostream& Diagnostics() { return *AkDisplay_820::GetOutStream(); }

} // namespace

/// The report made at the end of every pass; unknown measures answer 0.
class AprioriReporter : public AkCommon_820::ProgressReport {
public:
    // Reads the builder's current figures when asked, so it is valid only during the listener's
    // call: it lives on the stack of Reduce, and the manager's counts are reset before the next
    // pass.
    AprioriReporter(int removed, const AprioriAssociationAlgorithm* b) : fRemoved(removed), fpB(b) {}
    int DiscreteMeasure(const std::string& name) override {
        if (name == "nTrans") return fpB->fpManager->getNumberOfTransactions();
        if (name == "setTotal") return fpB->NumberOfSets();
        if (name == "removed") return fRemoved;
        return 0;
    }
    double ScaleMeasure(const std::string& name) override {
        return name == "avBump" ? fpB->fpManager->getAverageBump() : 0.0;
    }

private:
    int fRemoved;
    const AprioriAssociationAlgorithm* fpB;
};

AprioriAssociationAlgorithm::AprioriAssociationAlgorithm(AprioriSettings* settings, MultiPassTransIter* source)
    : fpSource(source), fpSettings(settings) {
    // No exception leaves the constructor. Bad settings give an object in the failed-restart state
    // that refuses later work, so a caller learns of the failure from GetStatus or GetState.
    try {
        // The lengths a restore takes are the lengths a run takes: a state it saves restores.
        if (settings == nullptr || !CarmaSettings::ValidLengths(*settings)) throw 0;
        // Copied once: changing the support in the settings later does not move the threshold of
        // the passes.
        fSupport = settings->GetSupport();
        fpDictionary = new SetDictionary(settings->GetMaxLengthSet(), &settings->GetDictionarySettings(), false);
        // The empty set is the level below the first pass. Its count is also what
        // NumberOfTransactions answers, and RunSome's test before level 1 asks for at least one
        // set of size 0.
        fpDictionary->defineLevel0(new SetCounter(0, 0));
        fpManager = new AprioriTransactionManager(settings->GetMaxTranLength(), settings->GetMaxLengthSet(), 0,
                                                  settings->GetSpillToDisk());
        fState = State::PassingData;
    } catch (...) {
        DeleteParts();
        fStatus = BS::Error(BS::kSetRefused);
        fState = State::FailedRestart;
    }
}

AprioriAssociationAlgorithm::AprioriAssociationAlgorithm(std::fstream& in, MultiPassTransIter* source)
    : fpSource(source), fRestored(true) {
    Restore(in, false);
}

AprioriAssociationAlgorithm::AprioriAssociationAlgorithm(std::ifstream& in, MultiPassTransIter* source)
    : fpSource(source), fRestored(true) {
    Restore(in, true);
}

AprioriAssociationAlgorithm::~AprioriAssociationAlgorithm() {
    // The dictionary was given a pointer into the settings, so it goes first. The settings are
    // deleted only when a restore created them; otherwise they belong to the caller.
    DeleteParts();
    if (fRestored) delete fpSettings;
}

void AprioriAssociationAlgorithm::DeleteParts() {
    delete fpManager;
    delete fpDictionary;
    // Nulled because the builder lives on after a cancel or a failed restore: the size queries
    // then answer -1 and the destructor may call this again.
    fpManager = nullptr;
    fpDictionary = nullptr;
}

void AprioriAssociationAlgorithm::DoCancel() {
    fState = State::Cancelled;
    fStatus = BS::Error(BS::kCancelled);
    DeleteParts();
}

std::string AprioriAssociationAlgorithm::GetComponentVersion() const { return kComponentVersion; }

void AprioriAssociationAlgorithm::DisplayDictInfo() const {
    if (fpDictionary == nullptr) return;
    const int longest = fpDictionary->LongestSet();
    for (int s = 0; s <= longest; ++s) {
        Diagnostics() << "sets of size " << s << ' ' << fpDictionary->CountSetsOfSize(s) << '\n';
    }
    Diagnostics().flush();
}

// Turns the dictionary's answer into a stored status and frees it. Null means OK; the dictionary's
// shared OK status is not ours to delete, while another status is copied first and then deleted.
AkStatus AprioriAssociationAlgorithm::TakeDictionaryStatus(AkStatus* s) const {
    if (s == nullptr) return Store(AkStatus());
    const AkStatus copy = *s;
    if (fpDictionary == nullptr || s != fpDictionary->GetOkStatus()) delete s;
    return Store(copy);
}

AkStatus AprioriAssociationAlgorithm::Refused() {
    switch (fState) {
    case State::Cancelled: return Store(BS::Error(BS::kCancelled));
    case State::Saving: return Store(BS::Error(BS::kNotAllowed));
    case State::FailedRestart: return Store(BS::Error(BS::kRestoreFailed));
    // Reached after the data, when a further run or lattice is asked for: only a warning, since
    // the finished lattice stays usable.
    default: return Store(BS::Warning(BS::kNotAllowed));
    }
}

// --- operations forwarded to the state ---

AkStatus AprioriAssociationAlgorithm::Run(int n) { return fState == State::PassingData ? DoRun(n) : Refused(); }

AkStatus AprioriAssociationAlgorithm::RunSome(int n, int levels) {
    return fState == State::PassingData ? DoRunSome(n, levels) : Refused();
}

AkStatus AprioriAssociationAlgorithm::BuildLattice() {
    return fState == State::PassingData ? DoBuildLattice() : Refused();
}

// The pointer stays the builder's: it dies with the builder or when a cancel drops the dictionary.
SetDictionary* AprioriAssociationAlgorithm::GetLattice() { return fState == State::AfterData ? fpDictionary : nullptr; }

AkStatus AprioriAssociationAlgorithm::CreateNgetRules(double minSupport, double minConfidence,
                                                      std::vector<AssociationRule>& rules) {
    switch (fState) {
    case State::AfterData:
        try {
            TakeDictionaryStatus(fpDictionary->CreateNgetRules(minSupport, minConfidence, rules,
                                                               fpSettings->GetProgressListener(), true));
        } catch (...) {
            return Store(BS::Error(BS::kDictionary));
        }
        // A cancel may have arrived while the rules were being made. If the dictionary still
        // answered OK, the cancel is carried out here, and fStatus then holds the cancelled error
        // instead of OK.
        if (fStatus.IsOK() && fCancel) DoCancel();
        return fStatus;
    case State::PassingData: return Store(BS::Warning(BS::kNotAllowed));
    default: return Refused();
    }
}

// Differs from Refused in the saving state, which gets a warning here and an error there.
AkStatus AprioriAssociationAlgorithm::ExportRefused() const {
    switch (fState) {
    case State::Cancelled: return Store(BS::Error(BS::kCancelled));
    case State::FailedRestart: return Store(BS::Error(BS::kRestoreFailed));
    default: return Store(BS::Warning(BS::kNotAllowed));
    }
}

// A dictionary exception is answered as the CARMA builder answers it: 40001 error.
AkStatus AprioriAssociationAlgorithm::ExportLatticeXML(std::ostream& out) const {
    if (fState != State::AfterData) return ExportRefused();
    try {
        return TakeDictionaryStatus(fpDictionary->ExportLatticeXML(out, fSupport));
    } catch (...) {
        return Store(BS::Error(BS::kDictionary));
    }
}

AkStatus AprioriAssociationAlgorithm::ExportRulesXML(std::ostream& out, double minSupport, double minConfidence,
                                                     bool nonredundant) {
    if (fState != State::AfterData) return ExportRefused();
    try {
        return TakeDictionaryStatus(fpDictionary->ExportRulesXML(out, minSupport, minConfidence, nonredundant,
                                                                 fpSettings->GetProgressListener()));
    } catch (...) {
        return Store(BS::Error(BS::kDictionary));
    }
}

void AprioriAssociationAlgorithm::SetProgressListener(AkCommon_820::ProgressListener* listener) {
    if (fState == State::PassingData || fState == State::AfterData) {
        fpSettings->SetProgressListener(listener);
    } else {
        // The listener is not taken over, so it remains the caller's; the refusal can be read only
        // through GetStatus.
        Refused();
    }
}

void AprioriAssociationAlgorithm::Cancel() {
    // Ignored during a save, so the state being written is not marked as cancelled halfway.
    if (fState == State::Cancelled || fState == State::Saving) return;
    // The state is left alone here: Pass looks at the flag before it takes a transaction, and the
    // dictionary gets its own signal for its longer operations.
    fCancel = true;
    if (fpDictionary != nullptr) fpDictionary->setCancel();
}

AkStatus AprioriAssociationAlgorithm::SaveState(std::fstream& out) {
    switch (fState) {
    // fMaySave is true only after a RunSome that came to its end, so a new or just restored
    // builder, or one whose pass was stopped, answers that it cannot save.
    case State::PassingData: return fMaySave ? DoSave(out) : Store(BS::Warning(BS::kCannotSave));
    case State::AfterData: return Store(BS::Warning(BS::kCannotSave));
    case State::Cancelled: return Store(BS::Error(BS::kCancelled));
    case State::Saving: return Store(BS::Warning(BS::kNotAllowed));
    case State::FailedRestart: return Store(BS::Warning(BS::kRestoreFailed));
    }
    return fStatus;
}

AkStatus AprioriAssociationAlgorithm::SaveStateXML(std::ostream& out) {
    switch (fState) {
    case State::PassingData: return fMaySave ? DoSaveXML(out) : Store(BS::Warning(BS::kCannotSave));
    // Unlike the binary form, the XML form can also be written once the lattice is built.
    case State::AfterData: {
        const AkStatus s = DoSaveXML(out);
        return s.IsOK() ? s : Store(BS::Error(BS::kSaveFailed));
    }
    case State::Cancelled: return Store(BS::Error(BS::kCancelled));
    case State::Saving: return Store(BS::Warning(BS::kNotAllowed));
    case State::FailedRestart: return Store(BS::Warning(BS::kRestoreFailed));
    }
    return fStatus;
}

// --- the passes ---

bool AprioriAssociationAlgorithm::Pass(int n, int k, bool verbose) {
    fpManager->startPass(fpDictionary, k);
    try {
        // The limit is tested before the source is asked, so with n = 100 the pass never takes a
        // 101st transaction.
        for (int read = 0; read < n; ++read) {
            if (!fpSource->HasMore()) break;
            if (fCancel) {
                if (verbose) Diagnostics() << "Cancelling...\n";
                // This deletes the manager, so endPass must not be called on this way out; the
                // counts are dropped with the dictionary.
                DoCancel();
                return false;
            }
            Transaction* t = fpSource->Next();
            if (t == nullptr) {
                if (verbose) Diagnostics() << "Transaction is NULL! m=" << read << ", p=" << k << '\n';
                // Treated as the end of the data: the counts made so far stand and the level is
                // reduced as usual.
                break;
            }
            const AkStatus s = fpManager->handleTransaction(fpDictionary, *t, k);
            if (!s.IsOK()) {
                // Brings the waiting counts into the dictionary before stopping. The level is left
                // unreduced, and the caller returns the stored status without going on.
                fpManager->endPass();
                Store(s);
                return false;
            }
        }
    } catch (...) {
        // The counts the pass has made reach the counters whatever stopped it.
        fpManager->endPass();
        throw;
    }
    fpManager->endPass();
    return true;
}

void AprioriAssociationAlgorithm::Reduce(int k) {
    // The threshold is a number of transactions: 1000 read in this pass at support 0.05 give 50.
    // The count is this pass's own, so the manager must not be reset before this point.
    const int removed = fpDictionary->reduceDictionary(k, fpManager->getNumberOfTransactions() * fSupport);
    AkCommon_820::ProgressListener* listener = fpSettings->GetProgressListener();
    if (listener != nullptr) {
        AprioriReporter report(removed, this);
        // Reported after the reduction, so the total number of sets is the one left once the
        // removed ones are gone.
        listener->OnProgress(&report);
    }
}

AkStatus AprioriAssociationAlgorithm::DoRun(int n) {
    fMaySave = false;
    AkStatus status;
    try {
        const int top = fpSettings->GetMaxLengthSet();
        // Starts at fLevel, so Run can also finish what RunSome or a restore left at a later
        // level.
        for (int k = fLevel; k <= top; ++k) {
            if (!Pass(n, k, true)) return fStatus;
            // Example for the test that follows: after pass 2 with only 2 pairs left, no set of 3
            // items can exist, since it needs 3 stored pairs, and the passes end.
            Reduce(k);
            // k + 1 items need k + 1 stored subsets of k items.
            if (fpDictionary->CountSetsOfSize(k) <= k) break;
            if (k < top) {
                // The rewind comes before the reset and the next level, so on failure the manager
                // and dictionary still describe the finished pass. The lattice is then built from
                // the levels done, and the error is returned with it.
                if (fpSource->NewPass() != 0) {
                    status = BS::Error(BS::kSaveFailed);
                    break;
                }
                fpManager->reset();
                fpDictionary->nextLevel();
            }
        }
        // A set whose subset pruning removed has no place in the lattice.
        if (!fpDictionary->HoldsEverySubset()) return Store(BS::Error(BS::kDictionary));
        fpDictionary->buildLattice();
    } catch (...) {
        return Store(BS::Error(BS::kDictionary));
    }
    fState = State::AfterData;
    return Store(status);
}

AkStatus AprioriAssociationAlgorithm::DoRunSome(int n, int levels) {
    const int k0 = fLevel;
    int k = k0;
    // Withdrawn until the end of the call: a pass stopped by an error leaves partly counted sets,
    // which must not be saved as if the level were whole.
    fMaySave = false;
    AkStatus status;
    try {
        // Clears a count left over from an earlier pass before counting again. When too few sets
        // remain for level k, the loop will not run and the count is kept: at k = 3 with 2 stored
        // pairs nothing is reset.
        if (k >= 2 && fpDictionary->CountSetsOfSize(k - 1) >= k) fpManager->reset();
        const int top = fpSettings->GetMaxLengthSet();
        // With fLevel 2 and levels 2, passes 2 and 3 run and k ends at 4, provided the maximum
        // length is at least 3 and enough sets remain.
        while (k <= top && k < k0 + levels && fpDictionary->CountSetsOfSize(k - 1) >= k) {
            if (!Pass(n, k, false)) return fStatus;
            Reduce(k);
            // After the longest level there is nothing to rewind for: the manager keeps its full
            // count and the dictionary its level, while k still moves one past the maximum.
            // Restore accepts exactly this combination.
            if (k < top) {
                if (fpSource->NewPass() != 0) {
                    status = BS::Error(BS::kSaveFailed);
                    break;
                }
                fpManager->reset();
                fpDictionary->nextLevel();
            }
            ++k;
        }
    } catch (...) {
        return Store(BS::Error(BS::kDictionary));
    }
    // The level the next RunSome or Run begins with, and the one a save records.
    fLevel = k;
    fMaySave = true;
    return Store(status);
}

AkStatus AprioriAssociationAlgorithm::DoBuildLattice() {
    fMaySave = false;
    try {
        // A set whose subset pruning removed has no place in the lattice.
        if (!fpDictionary->HoldsEverySubset()) return Store(BS::Error(BS::kDictionary));
        fpDictionary->buildLattice();
    } catch (...) {
        return Store(BS::Error(BS::kDictionary));
    }
    fState = State::AfterData;
    return Store(AkStatus());
}

// --- saving and restoring ---

AkStatus AprioriAssociationAlgorithm::DoSave(std::fstream& out) {
    const State previous = fState;
    // While writing, Cancel is ignored and runs are refused. The earlier state comes back
    // afterwards whether or not the save succeeded.
    fState = State::Saving;
    bool ok = false;
    try {
        // Restore reads in this same order: settings, dictionary, level, transaction count,
        // support. A change here needs the same change there.
        fpSettings->WriteObject(out);
        fpDictionary->writeObject(out);
        BinaryIO::Write(out, fLevel);
        BinaryIO::Write(out, fpManager->getNumberOfTransactions());
        BinaryIO::Write(out, fSupport);
        out.flush();
        // Tested after the flush, so a write error that shows only when the buffer is emptied also
        // fails the save.
        ok = !out.fail();
    } catch (IOException* e) {
        // The exception is thrown as a pointer, so the catcher has to free it; the save then
        // simply counts as failed.
        delete e;
    } catch (...) {
    }
    fState = previous;
    // A good save answers OK and leaves the stored status as it was.
    return ok ? AkStatus() : Store(BS::Error(BS::kSaveFailed));
}

AkStatus AprioriAssociationAlgorithm::DoSaveXML(std::ostream& out) {
    const State previous = fState;
    fState = State::Saving;
    bool ok = false;
    try {
        StartSaveDocument(out, AkPMMLTags::XML_VAL_HEADRIGHT);
        // Restore looks for an object of this very name before it reads the settings.
        const AkXML_820::XMLObj obj("AprioriAssociationAlgorithm", 0);
        obj.StartObj(out);
        fpSettings->WriteObjectXML(out);
        fpDictionary->writeObjectXML(out);
        obj.WriteSubElement(out, fLevel);
        obj.WriteSubElement(out, fpManager->getNumberOfTransactions());
        obj.WriteSubElement(out, fSupport);
        obj.EndObj(out);
        AkXML_820::EndRoot(out);
        out.flush();
        ok = !out.fail();
    } catch (IOException* e) {
        delete e;
    } catch (...) {
    }
    fState = previous;
    // A good save answers OK and leaves the stored status as it was.
    return ok ? AkStatus() : Store(BS::Error(BS::kSaveFailed));
}

void AprioriAssociationAlgorithm::Restore(std::istream& in, bool xml) {
    try {
        // Held in the member at once, so the destructor frees the settings even when the rest of
        // the restore fails.
        fpSettings = new AprioriSettings();
        // A missing XML start or object name yields 0, the same answer as settings that cannot be
        // read, so one test covers both forms.
        const int settingsRead = xml ? (AkXML_820::ParseStartXML(in) &&
                                                AkXML_820::ParseStartObj(in, "AprioriAssociationAlgorithm")
                                            ? fpSettings->ReadObjectXML(in)
                                            : 0)
                                     : fpSettings->ReadObject(in);
        if (settingsRead == 0) throw 0;
        // The tables the saved sizes ask for, now and in the queries, within the bound a run's
        // settings meet: a state this builder saved restores, larger sizes are damage.
        if (!SetDictionary::TablesFit(fpSettings->GetMaxLengthSet(), fpSettings->GetDictionarySettings())) throw 0;
        // Built only now because its size and its own settings come from the settings just read.
        fpDictionary = new SetDictionary(fpSettings->GetMaxLengthSet(), &fpSettings->GetDictionarySettings(), false);
        if ((xml ? fpDictionary->readObjectXML(in) : fpDictionary->readObject(in)) <= 0 || fpDictionary->isCarmaMode())
            throw 0;
        int level = 0;
        int transactions = 0;
        double support = 0.0;
        const bool fields = xml ? AkXML_820::ParseValue(in, level) && AkXML_820::ParseValue(in, transactions) &&
                                      AkXML_820::ParseValue(in, support) && AkXML_820::ParseEndObj(in)
                                : BinaryIO::Read(in, level) && BinaryIO::Read(in, transactions) &&
                                      BinaryIO::Read(in, support);
        // The next level lies in 1..maxLength + 1; the support is a fraction.
        if (!fields || level < 1 || level > fpSettings->GetMaxLengthSet() + 1 || transactions < 0 ||
            !std::isfinite(support) || support < 0.0 || support > 1.0) {
            throw 0;
        }
        // The empty set counts every transaction of the first pass; every count and ordinal of
        // the sets lies within it. The pass's own count is 0 between passes and the whole after
        // the last one (or after a source that could not be rewound).
        const int total = fpDictionary->getCountOfEmpty();
        if ((transactions != 0 && transactions != total) || !fpDictionary->IsConsistentRead(total)) throw 0;
        // Before the lattice the dictionary counts the builder's next level (the longest once
        // that is past it): the items it marks come from the level below.
        if (!fpDictionary->isLatticeBuilt() &&
            fpDictionary->getDictLevel() != std::min(level, fpSettings->GetMaxLengthSet()))
            throw 0;
        // The builder's own fields are set only once the checks have passed.
        fLevel = level;
        fSupport = support;
        // Replaces what the settings read for themselves, since their binary form does not carry
        // the support whole.
        fpSettings->SetSupport(support);
        fpManager = new AprioriTransactionManager(fpSettings->GetMaxTranLength(), fpSettings->GetMaxLengthSet(),
                                                  transactions, fpSettings->GetSpillToDisk());
        // A save made with its lattice comes back ready for rules and exports; one made between
        // levels goes on with the passes.
        fState = fpDictionary->isLatticeBuilt() ? State::AfterData : State::PassingData;
    } catch (IOException* e) {
        delete e;
        DeleteParts();
        fStatus = BS::Error(BS::kRestoreFailed);
        fState = State::FailedRestart;
    } catch (...) {
        // The settings stay until the destructor; only the manager and dictionary go, so the
        // queries answer -1.
        DeleteParts();
        fStatus = BS::Error(BS::kRestoreFailed);
        fState = State::FailedRestart;
    }
}

} // namespace ASSOC_NAMESPACE_800
