#ifndef CHAIDGROW_MERGEALG_H
#define CHAIDGROW_MERGEALG_H

#include <memory>
#include <vector>

#include "chaidgrow/AllStatistics.h"
#include "chaidgrow/PValueMethods.h"
#include "chaidgrow/PredictorData.h"
#include "chaidgrow/PredictorStats.h"
#include "treecache/CacheData.h"
#include "treesettings/AlgSettings.h"
#include "treesettings/SplitRuleImp.h"

namespace chaid_800 {

// -1, 0 or 1, where 1 means a is the less significant result: by p-value, then statistic
// (smaller is less significant), then degrees of freedom.
int CompareStatistics(const AllStatistics& a, const AllStatistics& b);
inline bool operator>(const AllStatistics& a, const AllStatistics& b) { return CompareStatistics(a, b) == 1; }
// a's p-value is the greater; on equal p-values a's statistic is the smaller; on equal
// statistics too, a's first degrees of freedom are the greater.
bool IsMoreSignificantThan(const AllStatistics& a, const AllStatistics& b);

// Two categories of a pair, the later one first.
struct Coordinates {
    int first;
    int second;
};

// A cache of test results for the pairs of a list of categories.
class TriangularMatrix {
public:
    explicit TriangularMatrix(const std::vector<int>& categories);
    AllStatistics& At(const Coordinates& c);
    // Empties every cell of a pair that contains category c.
    void ResetStatsCat(int c);
    void ResetStats();
    size_t GetNumCells() const { return fCells.size(); }

private:
    statcom_800::IncrementMap fCoder;
    std::vector<AllStatistics> fCells;
    size_t fN;
};

// Position a(a - 1)/2 + b of the pair with codes a > b after coding both categories.
size_t ComputeVectPosT(size_t n, const Coordinates& c, const statcom_800::IncrementMap& map);
size_t ComputeVectPosT(size_t n, const Coordinates& c);
// True when (a, b) names a cell of a triangular matrix of n cells: 0 <= b < a < k.
bool ValidatePositionT(size_t n, const Coordinates& c);
// True when no code occurs twice in the list.
bool HasDistinctValues(const std::vector<int>& list);

// The pairs of a category list: all pairs (type 0) in the order (c1, c0), (c2, c0), ...,
// (c2, c1), ..., or adjacent pairs (type 1) (c1, c0), (c2, c1), .... One walk at a time: the
// cursors live in this object.
class Combinations {
public:
    class ConstIterator {
    public:
        ConstIterator(const int* first, const int* second, Combinations* owner)
            : fpFirst(first), fpSecond(second), fpOwner(owner) {}
        int First() const { return *fpFirst; }
        int Second() const { return *fpSecond; }
        ConstIterator& operator++();
        bool operator==(const ConstIterator& o) const { return fpFirst == o.fpFirst && fpSecond == o.fpSecond; }
        bool operator!=(const ConstIterator& o) const { return !(*this == o); }

    private:
        const int* fpFirst;
        const int* fpSecond;
        Combinations* fpOwner;
    };

    Combinations(const std::vector<int>& list, int type) : fList(list), fType(type) {}
    ConstIterator Begin();
    ConstIterator End() { return ConstIterator(nullptr, nullptr, this); }

private:
    friend class ConstIterator;
    void Advance(ConstIterator& it);

    std::vector<int> fList;
    int fType;
    size_t fI = 1;  // position of the first (later) category
    size_t fJ = 0;  // position of the second category
};

// The grouping of one predictor's categories in one node.
class MergeAlg {
public:
    virtual ~MergeAlg() = default;
    virtual void MergeCategories(double minChildSize) = 0;
    virtual void ComputeStats() = 0;
    // The competitor split rule of the result (caller owns), null when there is none.
    virtual tree_800::SplitRuleImp* GetCompetitor() const = 0;
    virtual void ForceSplit(const tree_800::SplitRuleImp& rule) = 0;
    virtual double GetPValue() const = 0;
};

class MergeAlgImp : public MergeAlg {
public:
    MergeAlgImp(const tree_800::ChaidSettings& s, unsigned predictor, const PredictorData& data);

    void ComputeStats() override;
    tree_800::SplitRuleImp* GetCompetitor() const override;
    void ForceSplit(const tree_800::SplitRuleImp& rule) override;
    double GetPValue() const override { return fResult.pValue; }

    virtual double AdjustPValue(global_800::MeasurementLevel level, bool floating, unsigned long r,
                                unsigned long c, double p) = 0;
    virtual bool IsMissingValidCategory() const = 0;

    // The most similar pair of the current categories (all pairs of a nominal predictor with
    // the missing category, adjacent pairs of an ordered one); false when no pair is taken.
    bool FindMergeCategories(int& first, int& second, double& p, TriangularMatrix& cache, const PredictorStats& s,
                             PValueCompMethod& method) const;
    const AllStatistics& GetResult() const { return fResult; }
    const PredictorStats* GetStats() const { return fpStats.get(); }

protected:
    global_800::MeasurementLevel PredictorLevel() const;
    bool PredictorNominal() const { return PredictorLevel() == global_800::kNominal; }
    // At most this many categories for a re-split to be tried.
    size_t SplitLimit() const { return PredictorNominal() ? 30 : 64; }
    void CreateStats();
    std::unique_ptr<PValueCompMethod> CreateMethod(const PredictorStats& s) const;
    // Applies the Bonferroni adjustment to the result when the settings ask for it.
    void Adjust(size_t r);
    // The final test of the groups with the missing category: a result only with two groups
    // or more and the smallest of at least minChildSize cases.
    void FinalTest(double minChildSize);

    const tree_800::ChaidSettings* fpSettings;
    unsigned fPredictor;
    const PredictorData* fpData;
    std::unique_ptr<PredictorStats> fpStats;
    AllStatistics fResult;
};

// CHAID: merge while the most similar pair is not significant at the merge level.
class KassMergeAlg : public MergeAlgImp {
public:
    using MergeAlgImp::MergeAlgImp;
    void MergeCategories(double minChildSize) override;
    double AdjustPValue(global_800::MeasurementLevel level, bool floating, unsigned long r, unsigned long c,
                        double p) override;
    bool IsMissingValidCategory() const override { return PredictorNominal(); }
};

// Exhaustive CHAID: merge down to two groups and keep the most significant stage.
class BiggsMergeAlg : public MergeAlgImp {
public:
    using MergeAlgImp::MergeAlgImp;
    void MergeCategories(double minChildSize) override;
    double AdjustPValue(global_800::MeasurementLevel level, bool floating, unsigned long r, unsigned long c,
                        double p) override;
    bool IsMissingValidCategory() const override { return true; }
};

// A BiggsMergeAlg when the split-merge method is not 0, else a KassMergeAlg (caller owns).
MergeAlg* CreateMergeAlgorithm(const tree_800::ChaidSettings& s, unsigned predictor, const PredictorData& data);

} // namespace chaid_800

#endif
