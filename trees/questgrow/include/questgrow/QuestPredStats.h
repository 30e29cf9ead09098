#ifndef QUESTGROW_QUESTPREDSTATS_H
#define QUESTGROW_QUESTPREDSTATS_H

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "treecache/ContingencyTable.h"

namespace quest_800 {

// What a QUEST predictor accumulates during a competitor pass: the distinct target values and
// (for nominal and ordinal predictors) the distinct predictor values seen.
class QuestPredStats {
public:
    virtual ~QuestPredStats() = default;
    // Union of both value sets into this object.
    virtual void Merge(const QuestPredStats& other);

    const std::set<double>& GetTargetValues() const { return fTargetValues; }
    const std::set<double>& GetPredictorValues() const { return fPredictorValues; }

    std::set<double> fTargetValues;
    std::set<double> fPredictorValues;
};

// A nominal predictor's class-by-category table of frequency-weighted counts.
class QuestNominalPredStats : public QuestPredStats {
public:
    // Also adds every cell of other's table when other is nominal.
    void Merge(const QuestPredStats& other) override;

    const statcom_800::ContingencyTable& GetTable() const { return fTable; }

    statcom_800::ContingencyTable fTable;
};

// An ordered predictor's running per-class weights, means and means of squares, indexed by
// class code, and the range of its values.
class QuestOrdinalPredStats : public QuestPredStats {
public:
    explicit QuestOrdinalPredStats(unsigned long unused = 0);

    // Merges values, weights, means and squares; the range is not merged.
    void Merge(const QuestPredStats& other) override;
    // Grows the vectors with zeros to k + 1 entries; never shrinks.
    void Resize(unsigned long k);
    unsigned long GetSize() const { return static_cast<unsigned long>(fWeights.size()); }
    double GetTotalWeight() const;

    std::vector<double> fWeights;
    std::vector<double> fMeans;
    std::vector<double> fSquares;
    double fMinimum;
    double fMaximum;
};

// The largest class code the statistics accept; a target that is negative, fractional, not
// finite or above it names no class and updates nothing.
constexpr double kMaxClassCode = 65535.0;
// True when target is a whole class code in [0, kMaxClassCode].
inline bool IsValidClassCode(double target) {
    return target >= 0.0 && target <= kMaxClassCode && std::floor(target) == target;
}

// Inserts a value into one of the value sets of the statistics, looking a whole value in
// [0, kMaxClassCode] (every class code, most category codes) up in a table of the values already
// inserted instead of the set. The set only grows, so a value the table holds is in it.
class SeenValues {
public:
    void Insert(std::set<double>& values, double x) {
        if (!IsValidClassCode(x)) {
            values.insert(x);
            return;
        }
        const auto k = static_cast<std::size_t>(x);
        if (k < fvSeen.size() && fvSeen[k] != 0) return;
        if (k >= fvSeen.size()) fvSeen.resize(k + 1, 0);
        values.insert(x);
        fvSeen[k] = 1;
    }

private:
    std::vector<char> fvSeen;
};

// Updates a nominal predictor's statistics and computes its chi-square.
class VolatileNomStats {
public:
    explicit VolatileNomStats(QuestNominalPredStats* stats) : fpStats(stats) {}

    // Records the pair; false when either value set then holds more than 127 values (the
    // table is not touched) or the table refuses the update.
    bool Update(double target, double value, double w);
    // Pearson's chi-square of the table.
    double GetChiSquared() const;
    // (distinct targets - 1) x (distinct predictor values - 1).
    double GetDegreeOfFreedom() const;
    QuestNominalPredStats* GetPredStats() const { return fpStats; }

private:
    QuestNominalPredStats* fpStats;
    SeenValues fTargets;
    SeenValues fValues;
};

// One class's running weight, mean and mean of squares of an ordered predictor.
struct AnovaSums {
    double weight = 0.0;
    double mean = 0.0;
    double square = 0.0;
};

// Adds a record of value x and weight w to a class's running weight, mean and mean of squares.
inline void AddAnovaRecord(double& weight, double& mean, double& square, double x, double w) {
    weight += w;
    if (weight == 0.0) return;
    mean += (x - mean) * w / weight;
    square += (x * x - square) * w / weight;
}

// Updates an ordered predictor's statistics and computes its ANOVA and Levene F statistics.
class VolatileOrdStats {
public:
    explicit VolatileOrdStats(QuestOrdinalPredStats* stats) : fpStats(stats) {}

    void UpdateANOVAFStats(double target, double x, double w, bool ordinal);
    // Whether the statistics have seen no record yet (so that SetAnovaSums may set them).
    bool IsEmpty() const { return fpStats->GetSize() == 0 && fpStats->fTargetValues.empty(); }
    // The statistics of a continuous predictor's pass that began empty, from sums counted
    // elsewhere record by record with AddAnovaRecord, as UpdateANOVAFStats counts them: sums[k]
    // for the classes k < n, seen[k] when class k had a record; low and high the range of the
    // values of those records, as UpdateANOVAFStats keeps it.
    void SetAnovaSums(const AnovaSums* sums, const char* seen, std::size_t n, double low, double high);
    // The Levene pass: deviations from the class means of the first pass, weighted by the
    // class's final weight from that pass.
    void UpdateLevineFStats(double target, double x, double w);
    double GetANOVAFstatistic() const;
    double GetLevineFstatistic() const;
    double GetFirstDegreeOfFreedom() const;
    double GetSecondDegreeOfFreedom() const;
    QuestOrdinalPredStats* GetPredStats() const { return fpStats; }

    // The one-way F of the per-class means m and means of squares s weighted by the class
    // weights: system-missing when undefined, infinity when only the within part is 0.
    double CalculateFstatistic(const std::vector<double>& m, const std::vector<double>& s) const;

private:
    QuestOrdinalPredStats* fpStats;
    SeenValues fTargets;
    std::vector<double> fAbsDev;
    std::vector<double> fSqDev;
};

// One node's records of a nominal predictor in a pass, counted by code: the targets and values of
// the records that are not missing (each distinct one once, as first seen), the table's cells
// (class code, category code, summed weight) in the order their pairs were first seen, among the
// records before the first that made either set pass 127 values; whether such a record came,
// whether a record was missing, the result VolatileNomStats::Update gave the last record (false
// for a missing one), and whether there was any record.
struct NominalCounts {
    struct Cell {
        int target;
        int value;
        double weight;
    };
    std::vector<double> targets;
    std::vector<double> values;
    std::vector<Cell> cells;
    bool tooMany = false;
    bool missing = false;
    bool last = false;
    bool any = false;
};

// Counts a nominal predictor's records of a pass for every node at once, in the records' order:
// record i belongs to node slots[i] (none when it is not below the number of nodes or the node
// is not included), with target targets[i], value x[i], weight weights[i] (1 when null), missing
// when x[i] is the node's missing value. A node whose records are not all whole class and
// category codes in [0, 65535] (the missing ones aside) is marked in byRecord and not counted;
// false, with every node marked, when the codes are too many to count in tables.
bool CountNominalColumn(const std::uint32_t* slots, const double* targets, const double* x,
                        const double* weights, std::size_t n, const std::vector<double>& missing,
                        const std::vector<char>& included, std::vector<char>& byRecord,
                        std::vector<NominalCounts>& counts);

// Sets empty statistics to what VolatileNomStats::Update leaves after the records counted.
void ApplyNominalCounts(QuestNominalPredStats& stats, const NominalCounts& counts);

} // namespace quest_800

// The expected frequency of a cell: a x b / n.
double GetCellFrequency(double a, double b, double n);

#endif
