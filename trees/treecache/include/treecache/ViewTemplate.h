#ifndef TREECACHE_VIEWTEMPLATE_H
#define TREECACHE_VIEWTEMPLATE_H

#include <string>
#include <vector>

namespace skg_800 {

// Which columns a cached view holds and by which column it is sorted. Column codes: 0 the
// target, -1 the record id, -2 the frequency weight, -3 the case weight, any other value a
// predictor (predictor k of the core settings has code k + 1, its index in the input record).
// Every column is one double.
class ViewTemplate {
public:
    static constexpr int kTarget = 0;
    static constexpr int kRecordId = -1;
    static constexpr int kFreqWeight = -2;
    static constexpr int kCaseWeight = -3;

    ViewTemplate(const std::vector<int>& codes, int sortColumn, int index);

    int GetIndex() const { return fIndex; }
    void SetIndex(int index) { fIndex = index; }
    int GetIDPosition() const { return fIdPos; }
    int GetTargetPosition() const { return fTargetPos; }
    int GetCaseWeightPosition() const { return fCaseWeightPos; }
    int GetFreqWeightPosition() const { return fFreqWeightPos; }
    int GetSortColumn() const { return fSortColumn; }
    int GetNumColumns() const { return fNumColumns; }
    int GetNumPredictors() const { return fNumPredictors; }
    // The code of the i-th predictor: its index in the input record.
    int GetPredictorPosition(int i) const { return fPredictorCodes[static_cast<std::size_t>(i)]; }
    // The column of the i-th predictor in this view.
    int GetPredictorLocalIndex(int i) const { return fPredictorPositions[static_cast<std::size_t>(i)]; }
    const std::vector<int>& GetColumnCodes() const { return fCodes; }
    const std::vector<int>& GetPredictorPositions() const { return fPredictorPositions; }
    bool HasId() const { return fIdPos >= 0; }
    // Bytes of a row.
    int GetDataSize() const { return 8 * fNumColumns; }
    // False for a sort column beyond the columns; else true when the special columns present
    // and the predictors account for every column.
    bool checkConsistency() const;

private:
    int fIndex = -1;
    int fSortColumn;
    int fTargetPos = -1;
    int fIdPos = -1;
    int fFreqWeightPos = -1;
    int fCaseWeightPos = -1;
    int fNumColumns = 0;
    int fNumPredictors = 0;
    std::vector<int> fCodes;
    std::vector<int> fPredictorCodes;
    std::vector<int> fPredictorPositions;
};

// One row of a view in memory: one double per column of its template (which outlives it).
class Observation {
public:
    explicit Observation(const ViewTemplate& t);
    Observation(const Observation& other);
    Observation& operator=(const Observation& other);
    ~Observation();

    // Copies the other's values; both have the same layout.
    void CopyDataFrom(const Observation& other);

    const ViewTemplate& GetViewTemplate() const { return *fpTemplate; }
    double* getBuffer() { return fpValues; }
    const double* getBuffer() const { return fpValues; }
    int getBufferSize() const { return fpTemplate->GetDataSize(); }
    int GetNumPredictors() const { return static_cast<int>(fPositions.size()); }

    // The id truncated to int; -1 without an id column. SetID is ignored there.
    int GetID() const {
        const int pos = fpTemplate->GetIDPosition();
        return pos >= 0 ? static_cast<int>(fpValues[pos]) : -1;
    }
    void SetID(int id);
    double GetTarget() const { return fpValues[fpTemplate->GetTargetPosition()]; }
    void SetTarget(double v) { fpValues[fpTemplate->GetTargetPosition()] = v; }
    double GetPredictorByIndex(int i) const { return fpValues[fPositions[static_cast<std::size_t>(i)]]; }
    void SetPredictorByIndex(double v, int i) { fpValues[fPositions[static_cast<std::size_t>(i)]] = v; }
    // 1 without the column; the setters are ignored there.
    double GetCaseWeight() const {
        const int pos = fpTemplate->GetCaseWeightPosition();
        return pos >= 0 ? fpValues[pos] : 1.0;
    }
    double GetFreqWeight() const {
        const int pos = fpTemplate->GetFreqWeightPosition();
        return pos >= 0 ? fpValues[pos] : 1.0;
    }
    void SetCaseWeight(double w);
    void SetFreqWeight(double w);
    // The first predictor value: directly after the target (column 0, or 1 with an id).
    const double* GetPredictorValues() const { return fpValues + (fpTemplate->HasId() ? 2 : 1); }

    // By the sort column: -1 when this value is less than the other's, 1 when they differ or
    // either is NaN, 0 when equal.
    int CompareTo(const Observation& other) const;
    bool operator<(const Observation& other) const { return CompareTo(other) < 0; }
    static int double_compare(double a, double b);

    std::string ToString() const;

private:
    const ViewTemplate* fpTemplate;
    double* fpValues;
    std::vector<int> fPositions;
};

} // namespace skg_800

// The store behind one view: a temporary file of its own or a slot of a shared view-set file.
class ObservationsDepot {
public:
    virtual ~ObservationsDepot() = default;
    // A new, empty store of the same kind for the same template (caller owns).
    virtual ObservationsDepot* Clone() = 0;
    // 0 on success, the store positioned at its first row.
    virtual int OpenRead() = 0;
    // 0 on success, -1 on failure; later Store calls append.
    virtual int OpenWrite() = 0;
    virtual int Close() = 0;
    // 0 when the next row was read into the observation, -1 when none is left.
    virtual int Peek(skg_800::Observation& o) = 0;
    // 0 when the row was appended, -1 on failure.
    virtual int Store(const skg_800::Observation& o) = 0;
    // Sorts the store by its template's sort column; 0.
    virtual int Sort() = 0;
};

#endif
