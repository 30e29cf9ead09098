#ifndef CHAIDGROW_PREDICTORSTATS_H
#define CHAIDGROW_PREDICTORSTATS_H

#include <vector>

#include "chaidgrow/ChaidContingencyTable.h"
#include "chaidgrow/PredictorData.h"
#include "treecache/RegTargetStats.h"

namespace chaid_800 {

// The working copy of one predictor's categories while a node merges them: the index map
// (entry i: the category initial category i belongs to, i itself when alone, -1 when absent;
// one more entry for the missing category when the node has missing values) and, per category,
// what the p-value computation needs.
class PredictorStats {
public:
    virtual ~PredictorStats() = default;

    // True when GetPredictorValues(withMissing) holds at least 3 categories.
    virtual bool CanMerge(bool withMissing) const;
    virtual PredictorStats* Clone() const = 0;
    // The same map and missing code with empty statistics for n categories.
    virtual PredictorStats* EmptyClone(unsigned long n) const = 0;
    virtual bool HasMissingStats() const = 0;
    virtual double GetTotalFreqWeight(int category) const = 0;
    virtual double GetUnweightedNumCases(int category) const = 0;
    // Every entry from position b on that holds b now holds a (and the statistics of b join a).
    virtual void MergeCategories(int a, int b);
    // Adds the data of predictor value v (the missing category for the missing code) to
    // category side; false when a table refuses.
    virtual bool PopulateFromData(const PredictorData& data, int value, int side) = 0;
    // Turns category a back into a and b after a split search; two is the winning two-category
    // work copy. mask != 0: nominal (member j of a goes to b when bit k - 1 - j is set);
    // mask == 0: ordinal (every entry from position b on holding a holds b).
    virtual void Split(int a, int b, const PredictorStats& two, unsigned long mask) = 0;
    // The missing category joins category a.
    virtual void MergeMissingStats(int a) = 0;

    // The current categories in index order; with withMissing also the missing code while the
    // missing category stands alone.
    std::vector<int> GetPredictorValues(bool withMissing) const;
    // The initial codes (the missing code for the missing entry) that belong to category c.
    std::vector<int> GetPredictorValuesFor(unsigned c) const;
    // Between 3 and 15 entries of the index map hold c.
    bool CanSplit(unsigned c) const;
    // The larger code joins the smaller and the smaller is answered; the missing category
    // joins the other.
    int MergeBiggerCategory(int a, int b);
    int GetMissingValueMap() const;
    int GetMissingValue() const { return fMissingCode; }
    void SaveIndexMap(std::vector<int>& out) const { out = fIndexMap; }
    const std::vector<int>& GetIndexMap() const { return fIndexMap; }

protected:
    // Reassigns the members of a for a split and answers the side (of two) a keeps.
    int SplitIndexMap(int a, int b, unsigned long mask);
    // Entry i = i for every value seen (others -1), and the missing entry when there are
    // missing values.
    void BuildIndexMap(const std::vector<int>& seen, int size);

    std::vector<int> fIndexMap;
    int fMissingCode = -1;
};

// Replays a saved index map on fresh statistics.
void ApplyMerges(const std::vector<int>& saved, PredictorStats& s);

class ClassificationStats : public PredictorStats {
public:
    ClassificationStats() = default;
    // Copies both tables and the missing code and builds the index map of the values seen.
    void InitFromData(const ClassificationData& data);
    void SetWeightedExpectations(bool on) { fWeighted = on; }
    bool GetWeightedExpectations() const { return fWeighted; }
    const ContingencyTable& GetFreqTable() const { return fFreq; }
    const ContingencyTable& GetWeightTable() const { return fWeight; }

    PredictorStats* Clone() const override;
    PredictorStats* EmptyClone(unsigned long n) const override;
    bool HasMissingStats() const override;
    double GetTotalFreqWeight(int category) const override;
    double GetUnweightedNumCases(int category) const override;
    void MergeCategories(int a, int b) override;
    bool PopulateFromData(const PredictorData& data, int value, int side) override;
    void Split(int a, int b, const PredictorStats& two, unsigned long mask) override;
    void MergeMissingStats(int a) override;

private:
    ContingencyTable fFreq;
    ContingencyTable fWeight;
    bool fWeighted = false;
};

class RegressionStats : public PredictorStats {
public:
    RegressionStats() = default;
    void InitFromData(const RegressionData& data);
    const statcom_800::RegTargetStats& GetCategoryStats(int category) const { return fStats[category]; }
    const statcom_800::RegTargetStats& GetMissingStats() const { return fMissing; }
    size_t GetNumCategoryStats() const { return fStats.size(); }

    PredictorStats* Clone() const override;
    PredictorStats* EmptyClone(unsigned long n) const override;
    bool HasMissingStats() const override;
    double GetTotalFreqWeight(int category) const override;
    double GetUnweightedNumCases(int category) const override;
    void MergeCategories(int a, int b) override;
    bool PopulateFromData(const PredictorData& data, int value, int side) override;
    void Split(int a, int b, const PredictorStats& two, unsigned long mask) override;
    void MergeMissingStats(int a) override;

private:
    const statcom_800::RegTargetStats& StatsOf(int category) const;

    std::vector<statcom_800::RegTargetStats> fStats;
    statcom_800::RegTargetStats fMissing;
};

} // namespace chaid_800

#endif
