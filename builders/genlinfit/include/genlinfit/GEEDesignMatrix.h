#ifndef GENLINFIT_GEEDESIGNMATRIX_H
#define GENLINFIT_GEEDESIGNMATRIX_H

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLDictionary.h"
#include "genlinfit/GZLFactorCounts.h"
#include "genlinfit/GZLSettings.h"

#include <utility>
#include <vector>

namespace GZLM_NAMESPACE_800 {

// One subject handed out by the GEE design matrix: its design rows in source order, each with
// the index of its within-subject level combination (-1 without within-subject variables).
struct GEEDesignMatrixRowGroup {
    // Empties the group.
    void Initialize() { rows.clear(); }

    std::vector<std::pair<int, GZLDesignMatrixRow>> rows;
};

// Counts the subjects of the first pass and the records of each, and notices a subject that
// repeats a within-subject combination or changes its frequency weight. Keys hold one category
// code per variable (GZLCategoryCode), in the variables' order.
class IGEENumSubject {
public:
    explicit IGEENumSubject(const GZLSettings& settings);
    IGEENumSubject(const IGEENumSubject&) = delete;
    IGEENumSubject& operator=(const IGEENumSubject&) = delete;
    virtual ~IGEENumSubject() = default;

    // Adds one accepted record.
    virtual void InputRecord(const AkCommon_820::Record& r) = 0;
    // Brings the subject count and the smallest and largest record counts up to date.
    virtual void Update() = 0;

    int GetNumberOfSubjects() const { return fNSubjects; }
    int GetMinMeasures() const { return fMinMeasures; }
    int GetMaxMeasures() const { return fMaxMeasures; }
    bool IsRepeatedCombination() const { return fbRepeatedCombination; }
    bool IsWeightDiffers() const { return fbWeightDiffers; }

    // GEENumSubjSorted when the settings say the records are sorted by subject and
    // within-subject variables (a table of subjects); GEENumSubjUnSorted otherwise (runs).
    static IGEENumSubject* CreateNumSubject(const GZLSettings& settings);

protected:
    // Loads the subject key, the within-subject key and the frequency weight of the record.
    void LoadRecord(const AkCommon_820::Record& r);
    // Smallest and largest of the counts (left as they were for no count).
    void SetMinMax(const std::vector<int>& counts);

    std::vector<int> fvSubjectVars;
    std::vector<int> fvSubjectVarSizes;
    int fNSubjectVars;
    std::vector<int> fvWSVars;
    std::vector<int> fvWSVarSizes;
    int fNWSVars;
    int fNSubjects;
    int fMinMeasures;
    int fMaxMeasures;
    bool fbUpToDate;
    std::vector<int> fvPreviousSubjectKey;
    std::vector<int> fvSubjectKey;
    std::vector<int> fvWSKey;
    GZLDictionary<int, int> fSubjectWSTable;
    bool fbRepeatedCombination;
    int fFreqWeightVar;
    double fCurrentWeight;
    bool fbWeightDiffers;
};

// Subjects as runs of adjacent records; a within-subject repeat is found within a run.
class GEENumSubjUnSorted : public IGEENumSubject {
public:
    explicit GEENumSubjUnSorted(const GZLSettings& settings);
    void InputRecord(const AkCommon_820::Record& r) override;
    void Update() override;

private:
    std::vector<int> fvRunCounts;
    double fFirstWeight;
};

// Subjects in a table, wherever their records lie.
class GEENumSubjSorted : public IGEENumSubject {
public:
    explicit GEENumSubjSorted(const GZLSettings& settings);
    void InputRecord(const AkCommon_820::Record& r) override;
    void Update() override;

private:
    GZLDictionary<int, int> fSubjectTable;
    GZLDictionary<int, double> fSubjectWeightTable;
    std::vector<int> fvConcatKey;
};

// The design matrix of generalized estimating equations: the GZLM design matrix with the
// records grouped into subjects by the subject variables, each measurement labelled by its
// within-subject level combination. The first pass counts subjects and measurements, learns
// the within-subject combinations and refuses data in which a subject repeats a within-subject
// combination, reappears after other subjects' records, or changes its frequency weight. Later
// passes hand out whole subjects with NextGroup: a group is a maximal run of adjacent valid
// rows with equal subject keys.
//
// The rows may be packed as the GZLM design matrix packs them (GZLDesignMatrix, within the
// memory limit of the settings). Beside every packed row the design matrix then keeps whether
// the row starts a subject (its subject key differs from the previous row's) and, with
// within-subject variables, its within-subject index; passes over the packed rows group them by
// those, and hand out the same groups as the records give.
class GEEDesignMatrix : public GZLDesignMatrix {
public:
    explicit GEEDesignMatrix(const GZLSettings& settings);
    ~GEEDesignMatrix() override;

    // The GZLM first pass, then: error 130054 when a subject repeats a within-subject
    // combination (integer detail 0) or its records are not adjacent (integer detail 1); else
    // error 130077 when a subject's frequency weights differ; either replaces the pass's own
    // result. Without an error the within-subject combinations are numbered in key order.
    AkCommon_820::AkStatus InputData(AkCommon_820::RecordIterator& source);

    AkCommon_820::AkStatus NewRow(const AkCommon_820::Record& r, GZLDesignMatrixRow& row,
                                  bool skipResponse) const override;
    bool NewPass() override;
    AkCommon_820::AkStatus InputRecord(const AkCommon_820::Record& r) override;
    // The GZLM check, then every subject and within-subject variable: within the record, not
    // missing or NaN, a category code in range; warning 130053 otherwise.
    AkCommon_820::AkStatus CheckRecord(const AkCommon_820::Record& r, bool skipResponse) const override;

    // The next subject of the pass; null when the pass is exhausted. Valid until the next call.
    GEEDesignMatrixRowGroup* NextGroup();

    // The within-subject combinations in index order, components in the variables' order.
    std::vector<std::vector<int>> GetWSInfo() const;
    const GZLFactorCounts& GetSubjectCounts() const { return fSubjectCounts; }
    const GZLFactorCounts& GetWSCounts() const { return fWSCounts; }
    int GetNumberOfSubjects();
    int GetMinMeasurePerSubject();
    int GetMaxMeasurePerSubject();
    // With within-subject variables the number of their combinations, else the largest number
    // of records of a subject.
    int GetMaxGroupSize();

protected:
    // Keeps the subject start and the within-subject index of the packed row (the keys of its
    // record were loaded as its row was made).
    void RowPacked(int index) override;

private:
    // Fills the key with the record's codes of the variables (-1 for a value with no code).
    static void LoadKey(const AkCommon_820::Record& r, const std::vector<int>& vars, const std::vector<int>& sizes,
                        std::vector<int>& key);
    int WSIndex(const std::vector<int>& key) const;
    // Appends an entry to the group, its row's effect values in a spare buffer when there is one.
    std::pair<int, GZLDesignMatrixRow>& AppendRow();
    // Appends the current row with that within-subject index to the group.
    void AppendCurrentRow(int wsIndex);
    // Empties the group, keeping its rows' effect-value buffers for the next rows.
    void StartGroup();
    // NextGroup over the packed rows.
    GEEDesignMatrixRowGroup* NextPackedGroup();

    const std::vector<int>& fvSubjectVars;
    const std::vector<int>& fvSubjectVarSizes;
    int fNSubjectVars;
    const std::vector<int>& fvWSVars;
    const std::vector<int>& fvWSVarSizes;
    int fNWSVars;
    std::vector<int> fvGroupSubjectKey;
    mutable std::vector<int> fvRowSubjectKey;
    std::vector<int> fvPendingWSKey;
    mutable std::vector<int> fvRowWSKey;
    GZLFactorCounts fSubjectCounts;
    GZLFactorCounts fWSCounts;
    IGEENumSubject* fpNumSubject;
    GZLDictionary<int, int> fWSTable;
    GZLDictionary<int, int> fClosedSubjects;
    std::vector<int> fvRunSubjectKey;
    bool fbSplitSubject;
    GZLDesignMatrixRow fPendingRow;
    bool fbHasPendingRow;
    GEEDesignMatrixRowGroup fGroup;
    // Effect-value buffers of earlier groups' rows, reused by the rows of the next group.
    std::vector<std::vector<double>> fvSpareValues;
    // Per packed row: 1 when it starts a subject, and (with within-subject variables) its
    // within-subject index. The first pass numbers the combinations in the order it meets them,
    // and renumbers the packed rows' indices once it has sorted the combinations.
    std::vector<unsigned char> fvPackedStartsSubject;
    std::vector<int> fvPackedWSIndex;
    // The subject key of the last packed row that started a subject.
    std::vector<int> fvPackedSubjectKey;
};

} // namespace GZLM_NAMESPACE_800

#endif
