/*
 * Feeds one stream of records into a set of views, one per template, and later sorts, splits and
 * merges them. AddRecord stores each record in every view, SortViews then orders the views that
 * have a sort column, and child sources made by Split are filled through PartitionView or
 * MergeFrom. Rows start in a memory block shared by the views when the templates and the limit
 * allow it, otherwise in files. A non-null fpRecords marks the memory state, and MoveToFiles ends
 * it for good. Store, open and read calls return 0 for success, so HasMore gives 0 while a row is
 * there.
 */
#include "treecache/NodeDataSource.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdio>

#include "treecache/MemoryView.h"
#include "treecache/SkFile.h"
#include "treecommon/AkStatus.h"
#include "treecommon/TreeStatusCodes.h"
#include "treeutil/SkUtils.h"
#include "treeutil/SkViewSetManager.h"

namespace skg_800 {

namespace {

// Null leaves the choice to GetMaxOpenFiles. The limit is asked for afresh each time a view set is
// considered, so a hook may change its answer between sources.
NodeDataSource::OpenFilesLimit gOpenFilesLimit = nullptr;

// KeepsNextRecordInMemory reads this for every record, so a lowered limit takes effect at the next
// AddRecord, even in a source already being filled.
std::atomic<long long> gMemoryLimit{NodeDataSource::kDefaultMemoryLimit};

// Record ids are ints.
constexpr long long kMaxMemoryRecords = 0x7fffffffLL;

long OpenFilesLimitNow() { return gOpenFilesLimit != nullptr ? gOpenFilesLimit() : GetMaxOpenFiles(); }

AkTree_800::AkStatus CacheFailure() { return AkTree_800::AkStatus(AkTree_800::TreeStatusCodes::kCacheFailure, false); }

} // namespace

// ---- NodeDataViewIterator / NodeDataView ----------------------------------------------------

NodeDataViewIterator::NodeDataViewIterator(NodeDataView& view) : fpView(&view), fCurrent(view.GetTemplate()) {}

// Each call also advances: Peek reads the next row into fCurrent. Call it once per row; Next can
// then be asked repeatedly for that same row, as MergeFrom does.
int NodeDataViewIterator::HasMore() const {
    // The result is the reverse of a boolean: 0 means a row was read, 1 means the rows are done.
    fReason = fpView->GetObservationDepot()->Peek(fCurrent) == 0 ? 0 : 1;
    return fReason;
}

void NodeDataView::SetObservationDepot(ObservationsDepot* depot) {
    // The view owns its depot, so setting the one it already holds must not reach the delete
    // below.
    if (depot == fpDepot) return;
    delete fpDepot;
    fpDepot = depot;
}

void NodeDataView::AddObservation(const Observation& o) {
    if (fpDepot->Store(o) != 0) throw CacheFailure();
}

// The caller deletes the iterator and closes the view. The read position belongs to the depot, so
// two iterators on one view would draw from the same run of rows.
NodeDataViewIterator* NodeDataView::GetObservations() {
    fpDepot->OpenRead();
    return new NodeDataViewIterator(*this);
}

NodeDataView* NodeDataView::StubClone() const { return new NodeDataView(*fpTemplate, fpDepot->Clone()); }

std::string NodeDataView::ToString() const {
    char buf[160];
    std::string text = "\nobject = NodeDataView\n";
    std::snprintf(buf, sizeof buf, "address = %ld\n", reinterpret_cast<long>(this));
    text += buf;
    std::snprintf(buf, sizeof buf, "fpObservationsDepot = %ld\n", reinterpret_cast<long>(fpDepot));
    text += buf;
    std::snprintf(buf, sizeof buf, "fpViewTemplate = %ld\n", reinterpret_cast<long>(fpTemplate));
    text += buf;
    text += "END NodeDataView";
    return text;
}

// ---- NodeDataSource --------------------------------------------------------------------------

void NodeDataSource::SetOpenFilesLimitHook(OpenFilesLimit hook) { gOpenFilesLimit = hook; }

// Negative limits become 0. Under a limit of 0 no record fits, so new sources start in files.
void NodeDataSource::SetMemoryLimit(long long bytes) { gMemoryLimit.store(bytes < 0 ? 0 : bytes); }

long long NodeDataSource::GetMemoryLimit() { return gMemoryLimit.load(); }

NodeDataSource::NodeDataSource(std::vector<const ViewTemplate*> templates, int predictors, bool freqWeight,
                               bool caseWeight, AkTree_800::EnvironmentSettings& env)
    : fEnv(env) {
    const int n = predictors;
    // Column 0 is the target and the predictors follow, then the weights. With 4 predictors and
    // both weights, frequency is column 5 and case weight 6; with the case weight alone it is
    // column 5.
    fFreqWeightColumn = freqWeight ? n + 1 : -1;
    fCaseWeightColumn = caseWeight ? (freqWeight ? n + 2 : n + 1) : -1;
    // The record must hold the target, every predictor a view reads and the weight columns.
    long needed = 1;
    // Views in memory refer to shared records by id, so a single template without an id sends the
    // whole source to files, as does an empty list.
    bool ids = !templates.empty();
    for (const ViewTemplate* t : templates) {
        for (int j = 0; j < t->GetNumPredictors(); ++j) needed = std::max(needed, static_cast<long>(t->GetPredictorPosition(j)) + 1);
        ids = ids && t->HasId();
    }
    // An absent weight has column -1 and so asks for 0 columns here, which leaves the maximum as
    // it was.
    needed = std::max({needed, static_cast<long>(fFreqWeightColumn) + 1, static_cast<long>(fCaseWeightColumn) + 1});
    fMinRecordSize = static_cast<std::size_t>(needed);
    // The row, the target and weight arrays, and each view's id (and sort value).
    fBytesPerRecord = 8LL * needed + 8LL + (freqWeight ? 8 : 0) + (caseWeight ? 8 : 0);
    for (const ViewTemplate* t : templates) fBytesPerRecord += MemoryView::BytesPerRecord(*t);

    if (!fEnv.HasHostStorage()) {
        const std::string folder = CreateTempSubDirectory(env.GetTempDirectory());
        if (folder.empty()) throw CacheException("Error creating the cache folder");
        fEnv.SetCPTempDirectory(folder.c_str());
    } else {
        fEnv.SetCPTempDirectory("");
    }
    // A throwing constructor never reaches the destructor, so from here on the catch block must
    // free whatever was built, the folder included.
    try {
        SetTemplates(templates);
        const std::size_t count = fTemplates.size();
        // -1 marks a view that is not in the view set; MakeFileDepot and SortViews both test for
        // it.
        fViewSetIndices.assign(count, -1);
        // A host's storage keeps every view where the host wants it.
        if (ids && !fEnv.HasHostStorage() && fBytesPerRecord <= GetMemoryLimit()) {
            // A limit of 1,000,000 bytes at 100 bytes a record gives room for 10,000 records. The
            // cap keeps the count within what an int id can number.
            const long long most = std::min(GetMemoryLimit() / std::max(1LL, fBytesPerRecord), kMaxMemoryRecords);
            // A record's row has room for the widest unsorted view's row: that view is built last,
            // in the records' block (less than the view's own rows, which the count above holds).
            std::size_t rowWidth = 0;
            for (const ViewTemplate* t : fTemplates) {
                if (t->GetSortColumn() < 0) rowWidth = std::max(rowWidth, static_cast<std::size_t>(std::max(1, t->GetNumColumns())));
            }
            // A predictor that only the view sorted by it reads, a view of packed rows (the id,
            // the target, the value), is held apart from the records' rows in the packed rows
            // that view then takes as its own: no copy of its values in the records' rows.
            std::vector<int> apart;
            for (const ViewTemplate* t : fTemplates) {
                if (!HasPackedShape(*t)) continue;
                const int code = t->GetColumnCodes()[static_cast<std::size_t>(t->GetSortColumn())];
                int readers = 0;
                // The count runs over every view, t included, so exactly 1 means that no other
                // view reads this column.
                for (const ViewTemplate* u : fTemplates) {
                    for (int c : u->GetColumnCodes()) readers += c == code ? 1 : 0;
                }
                if (readers == 1) apart.push_back(code);
            }
            fpRecords = std::make_shared<MemoryRecords>(fMinRecordSize, fFreqWeightColumn, fCaseWeightColumn,
                                                        static_cast<std::size_t>(most), rowWidth, apart);
            for (std::size_t i = 0; i < count; ++i) fViews.push_back(new NodeDataView(*fTemplates[i], new MemoryView(*fTemplates[i], fpRecords)));
        } else {
            MakeViewSet();
            for (std::size_t i = 0; i < count; ++i) fViews.push_back(new NodeDataView(*fTemplates[i], MakeFileDepot(i)));
        }
    } catch (...) {
        // The views go before the view set because virtual views are built over it, and the folder
        // goes last, once the depots using it are gone.
        for (NodeDataView* v : fViews) delete v;
        fViews.clear();
        for (Observation* o : fScratch) delete o;
        fScratch.clear();
        delete fpViewSet;
        fpViewSet = nullptr;
        fpRecords.reset();
        if (!fEnv.HasHostStorage()) RemoveFolder(fEnv.GetTempDirectory());
        throw;
    }
}

// When the process may open a file per view, nothing is made and each view gets an SkFile.
// Otherwise the sorted views share one view set, while unsorted views still get files of their
// own.
void NodeDataSource::MakeViewSet() {
    const std::size_t n = fTemplates.size();
    if (OpenFilesLimitNow() >= static_cast<long>(n)) return;
    std::vector<ViewInfo> infos;
    for (std::size_t i = 0; i < n; ++i) {
        if (fTemplates[i]->GetSortColumn() < 0) continue;
        // The index counts sorted views only. Sort columns -1, 0, 2 give the indices -1, 0, 1.
        fViewSetIndices[i] = static_cast<int>(infos.size());
        infos.push_back(ViewInfo{fTemplates[i]->GetDataSize(), fTemplates[i]->GetSortColumn()});
    }
    if (!infos.empty()) fpViewSet = new SkViewSetManager(fEnv.GetMemBufSize(), infos, fEnv);
}

// MakeViewSet must have run first, since the index and the set decide the kind of depot. The
// caller owns the result.
ObservationsDepot* NodeDataSource::MakeFileDepot(std::size_t i) {
    if (fViewSetIndices[i] < 0) return new SkFile(*fTemplates[i], fEnv);
    const int index = fViewSetIndices[i];
    return new SkVirtualView(index, *fpViewSet, fpViewSet->GetViewBuffer(index, fTemplates[i]->GetDataSize()));
}

// Copies every view's rows to new files and swaps the depots only once all copies are done, so a
// failure leaves the source as it was. AddRecord calls this before the new record is stored
// anywhere, and that record then goes straight to the files.
void NodeDataSource::MoveToFiles() {
    const std::size_t n = fViews.size();
    std::vector<std::unique_ptr<ObservationsDepot>> files;
    try {
        MakeViewSet();
        for (std::size_t i = 0; i < n; ++i) {
            files.emplace_back(MakeFileDepot(i));
            ObservationsDepot& file = *files.back();
            // The file stays open for writing after the copy, so the rows AddRecord stores next
            // follow the copied ones.
            if (file.OpenWrite() != 0) throw CacheFailure();
            auto& memory = static_cast<MemoryView&>(*fViews[i]->GetObservationDepot());
            // The scratch row already has the shape of template i. Overwriting it is harmless,
            // because AddRecord fills it again before use.
            Observation& o = *fScratch[i];
            memory.OpenRead();
            while (memory.Peek(o) == 0) {
                if (file.Store(o) != 0) throw CacheFailure();
            }
        }
    } catch (...) {
        // The views stay in memory; the view set and its files go.
        files.clear();
        delete fpViewSet;
        fpViewSet = nullptr;
        fViewSetIndices.assign(n, -1);
        throw;
    }
    // Each view takes ownership of its file here and deletes its memory depot.
    for (std::size_t i = 0; i < n; ++i) fViews[i]->SetObservationDepot(files[i].release());
    // Clearing the pointer is what switches the other methods to file storage.
    fpRecords.reset();
}

// Builds a source with the same templates and cloned views. It gets no scratch rows, so AddRecord
// refuses it while it has views; rows arrive through PartitionView or MergeFrom instead.
NodeDataSource::NodeDataSource(std::vector<const ViewTemplate*> templates, const std::vector<NodeDataView*>& views,
                               AkTree_800::EnvironmentSettings& env, bool flag)
    : fTemplates(std::move(templates)), fEnv(env), fFlag(flag) {
    try {
        for (const NodeDataView* v : views) fViews.push_back(v->StubClone());
    } catch (...) {
        // The destructor does not run for a half-built object, so the views cloned so far are
        // freed here.
        for (NodeDataView* v : fViews) delete v;
        throw;
    }
    fViewSetIndices.assign(fViews.size(), -1);
}

NodeDataSource::~NodeDataSource() {
    for (NodeDataView* v : fViews) delete v;
    for (Observation* o : fScratch) delete o;
    // The view set goes before the folder, so that files it still holds are gone by then.
    delete fpViewSet;
    if (!fEnv.HasHostStorage()) RemoveFolder(fEnv.GetTempDirectory());
}

void NodeDataSource::SetTemplates(const std::vector<const ViewTemplate*>& templates) {
    fTemplates = templates;
    // Scratch rows share their index with the templates and views, and are reused for every
    // record.
    for (const ViewTemplate* t : templates) fScratch.push_back(new Observation(*t));
}

// The caller owns the returned sources. A count of 0 or less gives an empty list, and a failure
// part way deletes those already made.
std::vector<NodeDataSource*> NodeDataSource::Split(int n) {
    std::vector<NodeDataSource*> out;
    try {
        for (int i = 0; i < n; ++i) out.push_back(StubClone());
    } catch (...) {
        for (NodeDataSource* s : out) delete s;
        throw;
    }
    return out;
}

// Null means either an index out of range or a view kept in a file, so callers can use it to ask
// where the rows live.
MemoryView* NodeDataSource::GetMemoryView(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= fViews.size()) return nullptr;
    return dynamic_cast<MemoryView*>(fViews[static_cast<std::size_t>(i)]->GetObservationDepot());
}

// Every child is checked before any row moves, so a missing child or one kept in a file returns
// false with nothing changed.
bool NodeDataSource::PartitionView(int i, const signed char* childOf, const std::vector<NodeDataSource*>& children,
                                   bool inPlace) {
    MemoryView* view = GetMemoryView(i);
    if (view == nullptr || children.empty()) return false;
    std::vector<MemoryView*> targets;
    targets.reserve(children.size());
    for (const NodeDataSource* c : children) {
        MemoryView* t = c != nullptr ? c->GetMemoryView(i) : nullptr;
        if (t == nullptr) return false;
        targets.push_back(t);
    }
    return view->Partition(childOf, targets, inPlace);
}

NodeDataSource* NodeDataSource::StubClone() { return new NodeDataSource(fTemplates, fViews, fEnv, fFlag); }

int NodeDataSource::OpenFilesIteration(int i, OpenMode m) {
    NodeDataView* v = fViews[static_cast<std::size_t>(i)];
    return m != kOpenRead ? v->OpenWrite() : v->OpenRead();
}

int NodeDataSource::CloseFilesIteration(int i) { return fViews[static_cast<std::size_t>(i)]->Close(); }

// Goes through all views even after a failure and returns the last nonzero status: 0, 3, 5, 0
// gives 5.
int NodeDataSource::OpenIteration(OpenMode m) {
    int status = 0;
    for (std::size_t i = 0; i < fViews.size(); ++i) {
        const int r = OpenFilesIteration(static_cast<int>(i), m);
        if (r != 0) status = r;
    }
    return status;
}

// One failed close does not stop the others, so the remaining views are still closed.
int NodeDataSource::CloseIteration() {
    int status = 0;
    for (std::size_t i = 0; i < fViews.size(); ++i) {
        const int r = CloseFilesIteration(static_cast<int>(i));
        if (r != 0) status = r;
    }
    return status;
}

bool NodeDataSource::KeepsNextRecordInMemory() const {
    if (fpRecords == nullptr) return false;
    const long long held = static_cast<long long>(fpRecords->GetNumRecords());
    // The test counts the record about to come. At 300 bytes a record and a limit of 1000, the
    // third fits (900) and the fourth does not (1200).
    return (held + 1) * fBytesPerRecord <= GetMemoryLimit() && held < kMaxMemoryRecords;
}

// While the source is in memory, only the first `filled` scratch rows are brought up to date, and
// later ones keep older content. The returned rows are overwritten by the next call.
const std::vector<Observation*>& NodeDataSource::AddRecord(const AkTree_800::TRecord<double>& r, std::size_t filled) {
    // Checked before anything is stored, so a short record leaves the source unchanged.
    if (r.GetSize() < fMinRecordSize || fScratch.size() < fViews.size()) throw CacheFailure();
    if (fpRecords != nullptr) {
        if (!KeepsNextRecordInMemory()) {
            // A file that cannot be made or written is the cache's failure, as a row a store
            // refuses is.
            try {
                MoveToFiles();
            } catch (const std::exception&) {
                throw CacheFailure();
            }
        } else {
            // The record goes into the shared block before any view stores its id, so no view
            // refers to a record that is not there.
            fpRecords->Append(r);
        }
    }
    const double target = r[0];
    const double caseWeight = fCaseWeightColumn >= 0 ? r[static_cast<std::size_t>(fCaseWeightColumn)] : 1.0;
    // Rounds to the nearest whole number, with exact halves going down: 2.5 becomes 2, 2.6 becomes
    // 3 and 0.5 becomes 0.
    const double freqWeight =
        fFreqWeightColumn >= 0 ? std::floor(r[static_cast<std::size_t>(fFreqWeightColumn)] + 0.499999999) : 1.0;
    const int id = static_cast<int>(fRecordCounter);
    // A view in memory stores only the id of a record it holds.
    const std::size_t fill = fpRecords != nullptr ? std::min(filled, fViews.size()) : fViews.size();
    for (std::size_t i = 0; i < fViews.size(); ++i) {
        Observation& o = *fScratch[i];
        const ViewTemplate& t = *fTemplates[i];
        if (i >= fill) {
            // Every view is in memory while the records are (they move to files together).
            if (static_cast<MemoryView*>(fViews[i]->GetObservationDepot())->StoreId(static_cast<std::uint32_t>(id)) != 0) {
                throw CacheFailure();
            }
            continue;
        }
        o.SetID(id);
        o.SetTarget(target);
        o.SetCaseWeight(caseWeight);
        o.SetFreqWeight(freqWeight);
        for (int j = 0; j < t.GetNumPredictors(); ++j) {
            o.SetPredictorByIndex(r[static_cast<std::size_t>(t.GetPredictorPosition(j))], j);
        }
        fViews[i]->AddObservation(o);
    }
    ++fRecordCounter;
    return fScratch;
}

// Call this after the last AddRecord: in memory, the records' values are released at the end.
void NodeDataSource::SortViews(AkTree_800::ProgressListener* listener, statcom_800::TreeProgressReport& report,
                               Canceler* canceler) {
    const std::size_t n = fViews.size();
    if (fpRecords != nullptr) {
        std::vector<MemoryView*> sorted;
        for (std::size_t i = 0; i < n; ++i) {
            if (fTemplates[i]->GetSortColumn() >= 0) sorted.push_back(GetMemoryView(static_cast<int>(i)));
        }
        MemoryView::GatherSortValues(sorted);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (fTemplates[i]->GetSortColumn() < 0) continue;
        // Cancelling takes effect between views. Earlier views are sorted, later ones are not, and
        // the records' values stay held because the return skips the release below.
        if (canceler != nullptr && canceler->CheckCancel()) return;
        // A virtual view is replaced by a plain file depot over its own file before sorting.
        // Resetting the index keeps a later call from replacing it again.
        if (fpViewSet != nullptr && fViewSetIndices[i] >= 0) {
            TempFileStorage* file = fpViewSet->GetFile(fViewSetIndices[i]);
            if (file == nullptr) throw CacheException("Error opening file");
            fViews[i]->SetObservationDepot(new SkFile(*fTemplates[i], fEnv, file));
            fViewSetIndices[i] = -1;
        }
        fViews[i]->Sort();
        if (listener != nullptr) {
            // Progress counts unsorted views too. With 4 views of which the second and fourth are
            // sorted, the reports are 0.5 and 1.0.
            report.SetRootPreprocessingProgress(static_cast<double>(i + 1) / static_cast<double>(n));
            listener->Progress(&report);
        }
    }
    if (fpRecords == nullptr) return;
    // In memory every view now holds its rows, and the records' rows are no longer read.
    // The widest view still reading the records goes last and builds its rows in their block.
    std::size_t last = n;
    for (std::size_t i = 0; i < n; ++i) {
        const MemoryView* view = GetMemoryView(static_cast<int>(i));
        if (view != nullptr && !view->HoldsRows() &&
            (last == n || view->GetTemplate().GetNumColumns() >= fTemplates[last]->GetNumColumns())) {
            last = i;
        }
    }
    // These views still read the records' rows, so they must be built before the last one takes
    // over that block.
    for (std::size_t i = 0; i < n; ++i) {
        MemoryView* view = GetMemoryView(static_cast<int>(i));
        if (view != nullptr && i != last) view->HoldRows();
    }
    if (last < n) GetMemoryView(static_cast<int>(last))->HoldRows(true);
    // Releasing has to wait until every HoldRows call is done, as those calls read the values.
    fpRecords->ReleaseValues();
    fpRecords->ReleaseSortRoom();
}

// This opens, reads and closes views up to the first that has a row, so it must not be called
// while a view is being read or written.
bool NodeDataSource::IsEmpty() const {
    for (NodeDataView* v : fViews) {
        std::unique_ptr<NodeDataViewIterator> it(v->GetObservations());
        const bool any = it->HasMore() == 0;
        it.reset();
        v->Close();
        if (any) return false;
    }
    return true;
}

// Fills this source from others with the same templates in the same order. It returns 1 and
// changes nothing if rows are already here. Sorted views must be sorted in each source, or the
// merged order is wrong.
int NodeDataSource::MergeFrom(const std::vector<NodeDataSource*>& sources) {
    if (!IsEmpty()) return 1;
    for (std::size_t i = 0; i < fViews.size(); ++i) {
        NodeDataView& target = *fViews[i];
        std::vector<std::unique_ptr<NodeDataViewIterator>> its;
        // A failure part way leaves no view open: the target and the source views this round
        // opened are closed before the exception goes on.
        bool targetOpen = false;
        try {
            target.OpenWrite();
            targetOpen = true;
            for (NodeDataSource* s : sources) its.emplace_back(s->fViews[i]->GetObservations());
            // Without a sort column the rows are simply joined in the order of the sources.
            if (fTemplates[i]->GetSortColumn() < 0) {
                for (auto& it : its) {
                    while (it->HasMore() == 0) target.AddObservation(*it->Next());
                }
            } else {
                std::vector<bool> live(its.size());
                // Loads the first row of each source. A source without rows starts as not live and
                // is never compared.
                for (std::size_t s = 0; s < its.size(); ++s) live[s] = its[s]->HasMore() == 0;
                for (;;) {
                    int best = -1;
                    for (std::size_t s = 0; s < its.size(); ++s) {
                        if (!live[s]) continue;
                        // Only a strictly greater row gives way, so ties keep the order of the
                        // sources. With current values 3, 1, 1 the row comes from the second
                        // source.
                        if (best < 0 || its[static_cast<std::size_t>(best)]->Next()->CompareTo(*its[s]->Next()) == 1) {
                            best = static_cast<int>(s);
                        }
                    }
                    if (best < 0) break;
                    target.AddObservation(*its[static_cast<std::size_t>(best)]->Next());
                    // Only the source whose row was taken moves on; the others keep their current
                    // row for the next round.
                    live[static_cast<std::size_t>(best)] = its[static_cast<std::size_t>(best)]->HasMore() == 0;
                }
            }
        } catch (...) {
            // The iterators were added in source order, so their number tells which leading
            // sources have to be closed.
            const std::size_t opened = its.size();
            its.clear();
            for (std::size_t s = 0; s < opened; ++s) sources[s]->fViews[i]->Close();
            if (targetOpen) target.Close();
            throw;
        }
        its.clear();
        for (NodeDataSource* s : sources) s->fViews[i]->Close();
        target.Close();
    }
    return 0;
}

void NodeDataSource::DumpDataTo(std::ostream& out) {
    for (NodeDataView* v : fViews) {
        std::unique_ptr<NodeDataViewIterator> it(v->GetObservations());
        while (it->HasMore() == 0) {
            const Observation* o = it->Next();
            // Rows are written as raw bytes, view after view with no separators, so the output
            // follows the machine's own number layout.
            out.write(reinterpret_cast<const char*>(o->getBuffer()), o->getBufferSize());
        }
        it.reset();
        v->Close();
    }
}

std::string NodeDataSource::ToString() const {
    char buf[64];
    std::string text = "\nobject = NodeDataSource\n";
    std::snprintf(buf, sizeof buf, "address = %ld", reinterpret_cast<long>(this));
    text += buf;
    text += "\nBEGIN List NodeDataViews :\n";
    for (std::size_t i = 0; i < fViews.size(); ++i) {
        std::snprintf(buf, sizeof buf, "NodeDataView %d\n", static_cast<int>(i));
        text += buf;
        text += fViews[i]->ToString();
        text += "\n";
    }
    text += "END List NodeDataViews :\n";
    return text;
}

} // namespace skg_800
