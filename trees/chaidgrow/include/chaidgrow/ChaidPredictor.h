#ifndef CHAIDGROW_CHAIDPREDICTOR_H
#define CHAIDGROW_CHAIDPREDICTOR_H

#include "chaidgrow/PredictorData.h"
#include "treecache/StatPredictor.h"

namespace chaid_800 {

// The state of one predictor in one CHAID node: what the records reaching the node say about
// the predictor's categories, and the search for its best grouping. Values are category codes;
// a missing value is an observation of the missing category.
class ChaidPredictor : public statcom_800::StatPredictor {
public:
    // At most this many distinct predictor values (missing included) and target classes are
    // kept; the record bringing one more stops the collecting.
    static constexpr size_t kMaxValues = 127;

    ChaidPredictor() { AddState(kProcessesMissing); }

    // The framework's initialisation, then the parent's minimum child size.
    void Init(const statcom_800::StatPredictor* parent) override;
    void SetMinChildSize(double x) { fMinChildSize = x; }
    double GetMinChildSize() const { return fMinChildSize; }

protected:
    // The merge algorithm's competitor for the predictor's data: a forced grouping when the
    // pass was prepared with a rule that has children, merged categories when the predictor's
    // merge flag is set, else the categories as they are. Null when the p-value is missing.
    tree_800::SplitRuleImp* SearchSplit(const PredictorData& data) const;

private:
    double fMinChildSize = 0.0;
};

// A CHAID predictor for a classification target: the tables of target class by category.
class ClsChaidPredictor : public ChaidPredictor {
public:
    struct Data {
        double minimum;
        double maximum;
        ClassificationData table;
        bool collecting = true;
        Data();
    };

    bool GetValueRange(double* low, double* high) const override;
    bool GetNumValues(int* n) const override;
    bool GetValues(double* values, int n) const override;
    bool IsValueInRange(double x) const override;
    bool Update(const skg_800::Observation& o, int arg) override;
    void Compact(const skg_800::ViewTemplate* view) override;
    statcom_800::StatPredictor* ChildClone() const override;
    tree_800::SplitRuleImp* GetBestSplit() override;

    const Data& GetData() const { return fData; }

    // The scores the ordinal tests use, indexed by class code: the settings' scores scaled to 0
    // to 100 over the classes seen (all 0 when those scores are equal); for a nominal target
    // entry c = c for every class seen.
    static void FillTargetScores(const tree_800::ChaidSettings& s, ClassificationData& data);

private:
    Data fData;
};

// A CHAID predictor for a scale target: target statistics per category.
class RegChaidPredictor : public ChaidPredictor {
public:
    struct Data : RegressionData {};

    bool GetValueRange(double* low, double* high) const override;
    bool GetNumValues(int* n) const override;
    bool GetValues(double* values, int n) const override;
    bool IsValueInRange(double x) const override;
    bool InitializeState(const skg_800::ViewTemplate* view, UpdateFlags kind, const tree_800::SplitRuleImp* rule,
                         bool flag) override;
    bool Update(const skg_800::Observation& o, int arg) override;
    void Compact(const skg_800::ViewTemplate* view) override;
    statcom_800::StatPredictor* ChildClone() const override;
    tree_800::SplitRuleImp* GetBestSplit() override;

    const Data& GetData() const { return fData; }

private:
    // With a frequency or a case weight the statistics keep the frequency count.
    bool KeepsFrequencyCount() const;

    Data fData;
};

} // namespace chaid_800

#endif
