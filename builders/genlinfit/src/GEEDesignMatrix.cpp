/*
 * Turns records into design rows grouped by subject and checks that the subjects are laid out in a
 * usable way. The first pass, InputData, feeds the accepted records to a subject counter and to a
 * table of within-subject combinations, then sorts that table so that a combination's index is
 * final. Later passes call NextGroup until it returns null, and each group pairs a row with its
 * combination index. Rows come either from the records or from the packed store, where RowPacked
 * has kept a subject-start flag and a combination number beside them. The key members for the
 * current row are shared by loading, packing and grouping, so they must be set before those steps
 * compare them.
 */
#include "genlinfit/GEEDesignMatrix.h"

#include "genlinfit/GZLCategoryCode.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkMV.h"

#include <algorithm>
#include <cmath>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkCommon_820::Record;

namespace {

// A variable index outside the record gives the code -1, the kind of negative code that
// CheckRecord refuses. A variable with no entry in sizes is coded with size 0. The key always ends
// up as long as vars, so keys of one kind can be compared directly.
void LoadCodes(const Record& r, const std::vector<int>& vars, const std::vector<int>& sizes, std::vector<int>& key) {
    key.resize(vars.size());
    for (std::size_t i = 0; i < vars.size(); ++i) {
        const int var = vars[i];
        const int size = i < sizes.size() ? sizes[i] : 0;
        key[i] = var >= 0 && var < r.Size() ? GZLCategoryCode(r[var], size) : -1;
    }
}

} // namespace

// ---- subject counters

IGEENumSubject::IGEENumSubject(const GZLSettings& settings)
    : fvSubjectVars(settings.GetGEESubjectVars()),
      fvSubjectVarSizes(settings.GetGEESubjectVarSizes()),
      fNSubjectVars(settings.GetNumGEESubjectVars()),
      fvWSVars(settings.GetGEEWSVars()),
      fvWSVarSizes(settings.GetGEEWSVarSizes()),
      fNWSVars(settings.GetNumWSVars()),
      fNSubjects(0),
      fMinMeasures(0),
      fMaxMeasures(0),
      fbUpToDate(false),
      fbRepeatedCombination(false),
      fFreqWeightVar(settings.GetFrequencyWeightVar()),
      fCurrentWeight(AkMV::Missing()),
      fbWeightDiffers(false) {}

// The caller owns the returned counter; GEEDesignMatrix deletes it in its destructor.
IGEENumSubject* IGEENumSubject::CreateNumSubject(const GZLSettings& settings) {
    if (settings.IsGEESortBySubjectWS())
        return new GEENumSubjSorted(settings);
    return new GEENumSubjUnSorted(settings);
}

void IGEENumSubject::LoadRecord(const Record& r) {
    LoadCodes(r, fvSubjectVars, fvSubjectVarSizes, fvSubjectKey);
    LoadCodes(r, fvWSVars, fvWSVarSizes, fvWSKey);
    // Without a usable weight column each record weighs 1.0, so the weight comparison can never
    // report a difference.
    fCurrentWeight = fFreqWeightVar >= 0 && fFreqWeightVar < r.Size() ? r[fFreqWeightVar] : 1.0;
    // Forces the next Update to recount, since this record changes the counts.
    fbUpToDate = false;
}

void IGEENumSubject::SetMinMax(const std::vector<int>& counts) {
    // With no subjects the minimum and maximum keep their earlier values, which start at 0.
    if (counts.empty())
        return;
    fMinMeasures = *std::min_element(counts.begin(), counts.end());
    fMaxMeasures = *std::max_element(counts.begin(), counts.end());
}

GEENumSubjUnSorted::GEENumSubjUnSorted(const GZLSettings& settings)
    : IGEENumSubject(settings), fFirstWeight(AkMV::Missing()) {}

// Counts runs of adjacent records with equal subject keys: subjects 1, 1, 2 give run counts 2 and
// 1, hence two subjects. A key that comes back after another subject starts a new run here.
void GEENumSubjUnSorted::InputRecord(const Record& r) {
    LoadRecord(r);
    // The emptiness test must come first: the very first record has no run to extend, even if its
    // key equals the still empty previous key.
    if (!fvRunCounts.empty() && fvSubjectKey == fvPreviousSubjectKey) {
        ++fvRunCounts.back();
        // Written as a negated equality so that a NaN weight counts as different.
        if (!(fCurrentWeight == fFirstWeight))
            fbWeightDiffers = true;
    } else {
        fvRunCounts.push_back(1);
        fvPreviousSubjectKey = fvSubjectKey;
        // Combinations need to be unique only within a run, so the table restarts with each one.
        fSubjectWSTable.Clear();
        fFirstWeight = fCurrentWeight;
    }
    // Insert answers false for a combination already in the table, which means that this subject
    // has it twice.
    if (fNWSVars > 0 && !fSubjectWSTable.Insert(fvWSKey, 0))
        fbRepeatedCombination = true;
}

void GEENumSubjUnSorted::Update() {
    if (fbUpToDate)
        return;
    fNSubjects = static_cast<int>(fvRunCounts.size());
    SetMinMax(fvRunCounts);
    fbUpToDate = true;
}

GEENumSubjSorted::GEENumSubjSorted(const GZLSettings& settings) : IGEENumSubject(settings) {}

// Counts by looking the subject up in a table, so a subject's records add up to one count even
// when other subjects come between them.
void GEENumSubjSorted::InputRecord(const Record& r) {
    LoadRecord(r);
    if (int* count = fSubjectTable.Find(fvSubjectKey.data(), static_cast<int>(fvSubjectKey.size())))
        ++*count;
    else
        fSubjectTable.Insert(fvSubjectKey, 1);
    if (const double* weight = fSubjectWeightTable.Find(fvSubjectKey.data(), static_cast<int>(fvSubjectKey.size()))) {
        // A NaN weight differs from everything.
        if (!(fCurrentWeight == *weight))
            fbWeightDiffers = true;
    } else {
        // The first weight seen for a subject is the one its later records are compared with.
        fSubjectWeightTable.Insert(fvSubjectKey, fCurrentWeight);
    }
    if (fNWSVars > 0) {
        // Subject and within-subject codes are joined into one key: subject (3) with combination
        // (1, 2) becomes (3, 1, 2). Both parts have a fixed length, so two different pairs cannot
        // give the same key.
        fvConcatKey.assign(fvSubjectKey.begin(), fvSubjectKey.end());
        fvConcatKey.insert(fvConcatKey.end(), fvWSKey.begin(), fvWSKey.end());
        if (!fSubjectWSTable.Insert(fvConcatKey, 0))
            fbRepeatedCombination = true;
    }
}

void GEENumSubjSorted::Update() {
    if (fbUpToDate)
        return;
    fNSubjects = fSubjectTable.GetNKeys();
    std::vector<int> counts;
    for (int i = 0; i < fNSubjects; ++i)
        counts.push_back(*fSubjectTable[i]);
    SetMinMax(counts);
    fbUpToDate = true;
}

// ---- design matrix

GEEDesignMatrix::GEEDesignMatrix(const GZLSettings& settings)
    : GZLDesignMatrix(settings),
      fvSubjectVars(settings.GetGEESubjectVars()),
      fvSubjectVarSizes(settings.GetGEESubjectVarSizes()),
      fNSubjectVars(settings.GetNumGEESubjectVars()),
      fvWSVars(settings.GetGEEWSVars()),
      fvWSVarSizes(settings.GetGEEWSVarSizes()),
      fNWSVars(settings.GetNumWSVars()),
      fSubjectCounts(settings.GetGEESubjectVars(), settings.GetGEESubjectVarSizes(), settings.GetFrequencyWeightVar(),
                     -1, 0, -1, 0.0, AkConst::OFFSET_NONE),
      fWSCounts(settings.GetGEEWSVars(), settings.GetGEEWSVarSizes(), settings.GetFrequencyWeightVar(), -1, 0, -1,
                0.0, AkConst::OFFSET_NONE),
      fpNumSubject(IGEENumSubject::CreateNumSubject(settings)),
      fbSplitSubject(false),
      fbHasPendingRow(false) {
    fPendingRow.Initialize(0);
    // Memory that a packed row needs beside itself: one byte for the subject-start flag and, with
    // within-subject variables, an int for the combination number. It must match what RowPacked
    // stores.
    fPackedRowExtraBytes = static_cast<int>(sizeof(unsigned char) + (fNWSVars > 0 ? sizeof(int) : 0));
}

GEEDesignMatrix::~GEEDesignMatrix() {
    delete fpNumSubject;
}

void GEEDesignMatrix::LoadKey(const Record& r, const std::vector<int>& vars, const std::vector<int>& sizes,
                              std::vector<int>& key) {
    LoadCodes(r, vars, sizes, key);
}

// The value -1 means that there are no within-subject variables at all, or that the table does not
// hold the key.
int GEEDesignMatrix::WSIndex(const std::vector<int>& key) const {
    return fNWSVars > 0 ? fWSTable.GetIndex(key) : -1;
}

// The base checks come first, and their answer stands unless it is OK. After that a negative code
// in one subject or within-subject variable is enough to make the record invalid.
AkStatus GEEDesignMatrix::CheckRecord(const Record& r, bool skipResponse) const {
    const AkStatus base = GZLDesignMatrix::CheckRecord(r, skipResponse);
    if (!base.IsOK())
        return base;
    for (int i = 0; i < fNSubjectVars; ++i) {
        const int var = fvSubjectVars[i];
        if (var < 0 || var >= r.Size() || GZLCategoryCode(r[var], fvSubjectVarSizes[i]) < 0)
            return GZLStatus::Warning(GZLStatus::kInvalidRecords);
    }
    for (int i = 0; i < fNWSVars; ++i) {
        const int var = fvWSVars[i];
        if (var < 0 || var >= r.Size() || GZLCategoryCode(r[var], fvWSVarSizes[i]) < 0)
            return GZLStatus::Warning(GZLStatus::kInvalidRecords);
    }
    return AkStatus();
}

AkStatus GEEDesignMatrix::InputRecord(const Record& r) {
    // The keys are loaded first: the GZLM work may pack the record's row, and RowPacked reads them.
    LoadKey(r, fvSubjectVars, fvSubjectVarSizes, fvRowSubjectKey);
    LoadKey(r, fvWSVars, fvWSVarSizes, fvRowWSKey);
    const AkStatus status = GZLDesignMatrix::InputRecord(r);
    if (!status.IsOK())
        return status;
    // Reached only for records the base class accepted, so a rejected record adds no combination,
    // run or count.
    if (fNWSVars > 0)
        fWSTable.Insert(fvRowWSKey, 0);
    // A subject's records must be adjacent: a key that starts a new run after its own run was
    // closed would be handed out later as a second, separate cluster.
    if (fvRunSubjectKey != fvRowSubjectKey) {
        // The old run is closed before the new key is looked up. For subjects 1, 2, 1 the second
        // record closes 1, and the third then finds 1 among the closed ones and marks the data as
        // split. The run key is empty before the first record, so nothing is closed then.
        if (!fvRunSubjectKey.empty())
            fClosedSubjects.Insert(fvRunSubjectKey, 0);
        if (fClosedSubjects.GetIndex(fvRowSubjectKey) >= 0)
            fbSplitSubject = true;
        fvRunSubjectKey = fvRowSubjectKey;
    }
    fpNumSubject->InputRecord(r);
    fSubjectCounts.Update(r);
    fWSCounts.Update(r);
    return AkStatus();
}

AkStatus GEEDesignMatrix::InputData(AkCommon_820::RecordIterator& source) {
    AkStatus result = GZLDesignMatrix::InputData(source);
    // The layout errors replace whatever the base pass returned, and only one is reported: a
    // repeated combination first, then a split subject, then differing weights.
    if (fpNumSubject->IsRepeatedCombination()) {
        result = GZLStatus::Error(GZLStatus::kCasesWithSameSubjWS);
    } else if (fbSplitSubject) {
        result = GZLStatus::Error(GZLStatus::kCasesWithSameSubjWS);
        // The split case shares its error code with the repeated combination; this datum tells the
        // two apart.
        result.SetDiscreteDatum(0, 1);
    } else if (fpNumSubject->IsWeightDiffers()) {
        result = GZLStatus::Error(GZLStatus::kCasesWithDiffFW);
    }
    if (!result.IsError()) {
        // Rows packed by the first pass carry the combinations' numbers in the order met.
        std::vector<std::vector<int>> met;
        if (HasPackedRows() && fNWSVars > 0)
            fWSTable.ExportKeys(met, true);
        // Sorting changes the index of a combination, so the keys had to be exported before it.
        fWSTable.Sort();
        if (!met.empty()) {
            std::vector<int> sortedIndex(met.size());
            // Maps old numbers to new ones. If 3, 1, 2 were met in that order and sort to 1, 2, 3,
            // sortedIndex is 2, 0, 1, and a packed row numbered 0 becomes 2.
            for (std::size_t i = 0; i < met.size(); ++i)
                sortedIndex[i] = fWSTable.GetIndex(met[i]);
            for (int& index : fvPackedWSIndex)
                index = sortedIndex[static_cast<std::size_t>(index)];
        }
    }
    return result;
}

AkStatus GEEDesignMatrix::NewRow(const Record& r, GZLDesignMatrixRow& row, bool skipResponse) const {
    const AkStatus status = GZLDesignMatrix::NewRow(r, row, skipResponse);
    if (!status.IsError()) {
        // Leaves the keys of the row just built in the members that RowPacked and NextGroup read.
        // After an error they still hold an earlier row's keys.
        LoadKey(r, fvSubjectVars, fvSubjectVarSizes, fvRowSubjectKey);
        LoadKey(r, fvWSVars, fvWSVarSizes, fvRowWSKey);
    }
    return status;
}

void GEEDesignMatrix::RowPacked(int index) {
    // Row 0 marks the start of a new packing, so flags and numbers from an earlier one are
    // dropped.
    if (index == 0) {
        fvPackedStartsSubject.clear();
        fvPackedWSIndex.clear();
        // A later pass packs the rows the first pass counted; the first pass's arrays grow with
        // its rows, as the packed rows' flags do.
        if (!fbFirstPassFill) {
            fvPackedStartsSubject.reserve(static_cast<std::size_t>(fPackedCapacity));
            if (fNWSVars > 0)
                fvPackedWSIndex.reserve(static_cast<std::size_t>(fPackedCapacity));
        }
    }
    // Subject keys 5, 5, 7 give the flags 1, 0, 1, from which NextPackedGroup finds the groups
    // without the keys.
    const bool startsSubject = index == 0 || fvRowSubjectKey != fvPackedSubjectKey;
    if (startsSubject)
        fvPackedSubjectKey = fvRowSubjectKey;
    fvPackedStartsSubject.push_back(startsSubject ? 1 : 0);
    if (fNWSVars > 0) {
        // The first pass packs the row before it has counted the record's combination.
        if (fbFirstPassFill)
            fWSTable.Insert(fvRowWSKey, 0);
        // During the first pass this number follows the order met and is provisional until
        // InputData renumbers it.
        fvPackedWSIndex.push_back(WSIndex(fvRowWSKey));
    }
}

bool GEEDesignMatrix::NewPass() {
    if (!GZLDesignMatrix::NewPass())
        return false;
    // Rows that were not kept leave nothing beside them.
    if (fPackState == PackState::kOff && fvPackedStartsSubject.capacity() > 0) {
        // Swapping with an empty vector releases the memory, which clear() would keep.
        std::vector<unsigned char>().swap(fvPackedStartsSubject);
        std::vector<int>().swap(fvPackedWSIndex);
    }
    // A pass may have been left with a row held back. Without this reset that row would open the
    // first group of the new pass.
    fvGroupSubjectKey.clear();
    fvPendingWSKey.clear();
    fPendingRow.Initialize(0);
    fbHasPendingRow = false;
    return true;
}

// A subject's end shows only when the next subject's first row has been read, so that row is held
// back for the next call. For subjects 1, 1, 2 the first call reads three rows and returns two,
// the second returns the held row, and the third returns null. The result points to a member that
// the next call overwrites.
GEEDesignMatrixRowGroup* GEEDesignMatrix::NextGroup() {
    // A pass that fills the packed rows ends on the records; the passes after it read the rows.
    if (HasPackedRows() && !fbHasPendingRow)
        return NextPackedGroup();
    if (fbHasPendingRow) {
        fCurrentRow = fPendingRow;
        fvRowWSKey = fvPendingWSKey;
        fbHasPendingRow = false;
    } else {
        if (Next() == nullptr)
            return nullptr;
        fvGroupSubjectKey = fvRowSubjectKey;
    }
    StartGroup();
    AppendCurrentRow(WSIndex(fvRowWSKey));
    for (;;) {
        // The data ended inside this group, so it is returned with no row held back.
        if (Next() == nullptr)
            return &fGroup;
        if (fvRowSubjectKey == fvGroupSubjectKey) {
            AppendCurrentRow(WSIndex(fvRowWSKey));
            continue;
        }
        fPendingRow = fCurrentRow;
        // Set now because the next call starts from the held row and does not set the group key
        // itself.
        fvGroupSubjectKey = fvRowSubjectKey;
        fvPendingWSKey = fvRowWSKey;
        fbHasPendingRow = true;
        return &fGroup;
    }
}

// The first row is taken without looking at its flag, so a group is never empty; the loop then
// runs up to the next row flagged as a start. Flags 1, 0, 1 give rows 0 and 1, then row 2.
GEEDesignMatrixRowGroup* GEEDesignMatrix::NextPackedGroup() {
    if (fPackedCursor >= fPackedRows)
        return nullptr;
    StartGroup();
    // Each row is loaded straight into its place in the group.
    do {
        const int index = fPackedCursor++;
        AppendRow().first = fNWSVars > 0 ? fvPackedWSIndex[static_cast<std::size_t>(index)] : -1;
        LoadPackedRow(index, fGroup.rows.back().second);
    } while (fPackedCursor < fPackedRows && fvPackedStartsSubject[static_cast<std::size_t>(fPackedCursor)] == 0);
    return &fGroup;
}

void GEEDesignMatrix::StartGroup() {
    // The effect-value buffers of the last group's rows are kept, so that once the largest
    // subject has been seen a pass allocates nothing.
    for (auto& entry : fGroup.rows)
        fvSpareValues.push_back(std::move(entry.second.effectValues));
    fGroup.Initialize();
}

std::pair<int, GZLDesignMatrixRow>& GEEDesignMatrix::AppendRow() {
    fGroup.rows.emplace_back();
    auto& entry = fGroup.rows.back();
    if (!fvSpareValues.empty()) {
        entry.second.effectValues.swap(fvSpareValues.back());
        fvSpareValues.pop_back();
    }
    return entry;
}

// Copies the row, because fCurrentRow is filled again by the following Next.
void GEEDesignMatrix::AppendCurrentRow(int wsIndex) {
    auto& entry = AppendRow();
    entry.first = wsIndex;
    entry.second = fCurrentRow;
}

std::vector<std::vector<int>> GEEDesignMatrix::GetWSInfo() const {
    std::vector<std::vector<int>> keys;
    fWSTable.ExportKeys(keys, true);
    return keys;
}

int GEEDesignMatrix::GetNumberOfSubjects() {
    // The counters are brought up to date on demand; Update returns at once if no record has
    // arrived since the last call.
    fpNumSubject->Update();
    return fpNumSubject->GetNumberOfSubjects();
}

int GEEDesignMatrix::GetMinMeasurePerSubject() {
    fpNumSubject->Update();
    return fpNumSubject->GetMinMeasures();
}

int GEEDesignMatrix::GetMaxMeasurePerSubject() {
    fpNumSubject->Update();
    return fpNumSubject->GetMaxMeasures();
}

// With within-subject variables this is the number of distinct combinations over all subjects, not
// the largest subject. If one subject has weeks 1 and 2 and another weeks 2 and 3, the answer is
// 3, although each has two records.
int GEEDesignMatrix::GetMaxGroupSize() {
    if (fNWSVars > 0)
        return fWSTable.GetNKeys();
    fpNumSubject->Update();
    return fpNumSubject->GetMaxMeasures();
}

} // namespace GZLM_NAMESPACE_800
