#ifndef TREECACHE_NODEDATASOURCE_H
#define TREECACHE_NODEDATASOURCE_H

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "treecache/Canceler.h"
#include "treecache/TreeProgressReport.h"
#include "treecache/ViewTemplate.h"
#include "treecommon/AIterator.h"
#include "treecommon/EnvironmentSettings.h"
#include "treecommon/Progress.h"
#include "treecommon/TRecord.h"

namespace skg_800 {

class MemoryRecords;
class MemoryView;
class NodeDataView;
class SkViewSetManager;

// Reads a view row by row: while HasMore() answers 0, Next() is the row.
class NodeDataViewIterator : public AkTree_800::AIterator<Observation> {
public:
    explicit NodeDataViewIterator(NodeDataView& view);
    int HasMore() const override;
    Observation* Next() override { return &fCurrent; }
    int GetFailReason() const override { return fReason; }

private:
    NodeDataView* fpView;
    mutable Observation fCurrent;
    mutable int fReason = 0;
};

// One view of a node: its template and its store (owned).
class NodeDataView {
public:
    NodeDataView(const ViewTemplate& t, ObservationsDepot* depot) : fpDepot(depot), fpTemplate(&t) {}
    NodeDataView(const NodeDataView&) = delete;
    NodeDataView& operator=(const NodeDataView&) = delete;
    ~NodeDataView() { delete fpDepot; }

    void SetObservationDepot(ObservationsDepot* depot);
    ObservationsDepot* GetObservationDepot() const { return fpDepot; }
    int OpenRead() { return fpDepot->OpenRead(); }
    int OpenWrite() { return fpDepot->OpenWrite(); }
    int Sort() { return fpDepot->Sort(); }
    int Close() { return fpDepot->Close(); }
    const ViewTemplate& GetTemplate() const { return *fpTemplate; }
    // Throws AkTree_800::AkStatus(TreeStatusCodes::kCacheFailure) when the store refuses the row.
    void AddObservation(const Observation& o);
    // Opens the view for reading; the caller deletes the iterator and closes the view.
    NodeDataViewIterator* GetObservations();
    // A view of the same template over an empty store of the same kind.
    NodeDataView* StubClone() const;
    std::string ToString() const;

private:
    ObservationsDepot* fpDepot;
    const ViewTemplate* fpTemplate;
};

enum OpenMode { kOpenRead = 0, kOpenWrite = 1 };

// The cached learning records of one tree node: one view per template. While the root's
// records fit in the memory limit (and the host gives no storage of its own, and every view
// holds the record id) the records are held once in memory and every view of every node is a
// MemoryView (ids while the root loads, the rows themselves once SortViews has run; a split's
// children share their parent's rows through PartitionView); a record that would pass the
// limit moves the views held so far into files, and the load goes on there. File views live in a private cache folder (mode
// 0700) made inside the environment's temporary directory; when the process may keep fewer
// files open than there are views, the sorted views share one buffered view-set file until
// SortViews moves them to files of their own. Both roads give the same rows in the same order.
class NodeDataSource {
public:
    // The root data source. Throws CacheException when the cache folder cannot be made.
    NodeDataSource(std::vector<const ViewTemplate*> templates, int predictors, bool freqWeight, bool caseWeight,
                   AkTree_800::EnvironmentSettings& env);
    // A stub: empty stores of the kinds of the given views.
    NodeDataSource(std::vector<const ViewTemplate*> templates, const std::vector<NodeDataView*>& views,
                   AkTree_800::EnvironmentSettings& env, bool flag);
    NodeDataSource(const NodeDataSource&) = delete;
    NodeDataSource& operator=(const NodeDataSource&) = delete;
    ~NodeDataSource();

    void SetTemplates(const std::vector<const ViewTemplate*>& templates);
    const std::vector<NodeDataView*>& GetNodeDataViews() const { return fViews; }
    // View i's store when it is held in memory, else null.
    MemoryView* GetMemoryView(int i) const;
    // Hands the rows of view i to the same view of the children: the row at position r of the
    // view (in its order) to children[childOf[r]], none for a code outside the children (see
    // MemoryView::Partition). False, nothing changed, when a view is not in memory or a
    // child's view is not empty.
    bool PartitionView(int i, const signed char* childOf, const std::vector<NodeDataSource*>& children, bool inPlace);
    // n new empty data sources (caller owns).
    std::vector<NodeDataSource*> Split(int n);
    NodeDataSource* StubClone();
    // 1 when this data source is not empty (nothing merged), else 0 after merging the sources'
    // views: unsorted views source after source, sorted views by a k-way merge whose ties go to
    // the lowest source.
    int MergeFrom(const std::vector<NodeDataSource*>& sources);
    bool IsEmpty() const;
    int OpenFilesIteration(int i, OpenMode m);
    int CloseFilesIteration(int i);
    int OpenIteration(OpenMode m);
    int CloseIteration();
    // Sorts every view with a sort column; stops at the canceler's check (no more progress). In
    // memory every view then holds its rows and the records' rows are freed.
    void SortViews(AkTree_800::ProgressListener* listener, statcom_800::TreeProgressReport& report,
                   Canceler* canceler);
    // Writes the record to every view (root only) and answers the record as each view's
    // observation. Throws AkStatus(TreeStatusCodes::kCacheFailure) for a record shorter than
    // the columns the views read, a row a store refuses, or views that cannot move from memory
    // to files (they then stay in memory). filled: how many views' observations (the first)
    // the caller reads; while the records stay in memory the others take the record's id only
    // (their rows are built from the records held), and their observations are not filled.
    const std::vector<Observation*>& AddRecord(const AkTree_800::TRecord<double>& record,
                                               std::size_t filled = static_cast<std::size_t>(-1));
    // Whether the next record AddRecord takes stays in memory with the ones before it (false:
    // the views are in files, or move there first).
    bool KeepsNextRecordInMemory() const;
    void DumpDataTo(std::ostream& out);
    std::string ToString() const;

    const AkTree_800::EnvironmentSettings& GetEnvironment() const { return fEnv; }
    bool HasViewSet() const { return fpViewSet != nullptr; }
    // True while the root holds its records in memory.
    bool IsInMemory() const { return fpRecords != nullptr; }

    // The bytes a root may hold in memory: its records (8 bytes a value of the record's first
    // columns up to the last one a view reads, 8 for the target and each weight) and its views
    // (each view's row and 4 bytes for its id while the root loads). 1 GiB by default (C&RT
    // over 20 predictors fits about 1.3 million records); 0 keeps every view in files. Read when
    // a root is made and while it loads; the same limit for every root of the process (a
    // cross-validated tree's own copy of its records counts on its own).
    static constexpr long long kDefaultMemoryLimit = 1LL << 30;
    static void SetMemoryLimit(long long bytes);
    static long long GetMemoryLimit();

    // The open-files limit the root reads when it places its views (GetMaxOpenFiles by
    // default); tests set another one. Null restores the default.
    using OpenFilesLimit = long (*)();
    static void SetOpenFilesLimitHook(OpenFilesLimit hook);

private:
    // The file store of view i (a file of its own or a slot of the view set made by
    // MakeViewSet).
    ObservationsDepot* MakeFileDepot(std::size_t i);
    void MakeViewSet();
    // Moves the in-memory views into file stores open for writing; the records go.
    void MoveToFiles();

    std::vector<NodeDataView*> fViews;
    std::vector<const ViewTemplate*> fTemplates;
    std::vector<Observation*> fScratch;
    long fRecordCounter = 0;
    int fFreqWeightColumn = -1;
    int fCaseWeightColumn = -1;
    AkTree_800::EnvironmentSettings fEnv;
    SkViewSetManager* fpViewSet = nullptr;
    std::vector<int> fViewSetIndices;
    bool fFlag = false;
    // The shortest record AddRecord accepts.
    std::size_t fMinRecordSize = 1;
    // The root's records while its views are in memory.
    std::shared_ptr<MemoryRecords> fpRecords;
    long long fBytesPerRecord = 0;
};

} // namespace skg_800

#endif
