#ifndef TREESETTINGS_TREESTATISTICS_H
#define TREESETTINGS_TREESTATISTICS_H

#include <memory>
#include <vector>

#include "treesettings/NodeImp.h"
#include "treesettings/TreeTypes.h"

namespace tree_800 {

// The risk of a tree with its standard error and, for a classification tree, the
// misclassification counts (predicted i, actual j).
class TreeStatistics {
public:
    virtual ~TreeStatistics() = default;
    double GetRisk() const { return fRisk; }
    double GetStdError() const { return fStdError; }
    ValidationType GetValidationType() const { return fType; }
    int GetNumClasses() const { return fNumClasses; }
    // The weighted count of records of class `actual` predicted as `predicted`; system-missing
    // for cross-validation, which has no such table.
    double GetMisclassification(int predicted, int actual) const;

protected:
    double fRisk = 0;
    double fStdError = 0;
    ValidationType fType = kValidationNone;
    int fNumClasses = 0;
    std::vector<double> fCounts;  // predicted * classes + actual
};

// Built from a tree: the counts come from the leaves' class counts of the learning sample
// (validation none or cross-validation) or of the test sample.
class TreeStatisticsImp : public TreeStatistics {
public:
    TreeStatisticsImp(const Node* root, double risk, double stdError, ValidationType type);
};

// Revenues and expenses per target class for gains tables.
class GainsSettings {
public:
    explicit GainsSettings(int numClasses = 0)
        : fRevenue(static_cast<std::size_t>(numClasses), 0.0), fExpense(static_cast<std::size_t>(numClasses), 0.0) {}
    int GetNumClasses() const { return static_cast<int>(fRevenue.size()); }
    double GetRevenue(int i) const { return fRevenue[static_cast<std::size_t>(i)]; }
    void SetRevenue(int i, double x) { fRevenue[static_cast<std::size_t>(i)] = x; }
    double GetExpense(int i) const { return fExpense[static_cast<std::size_t>(i)]; }
    void SetExpense(int i, double x) { fExpense[static_cast<std::size_t>(i)] = x; }
    // revenue - expense
    double GetProfit(int i) const { return GetRevenue(i) - GetExpense(i); }
    int GetTargetCategory() const { return fTarget; }
    void SetTargetCategory(int i) { fTarget = i; }
    DataSample GetSortSample() const { return fSortSample; }
    void SetSortSample(DataSample s) { fSortSample = s; }
    // The sample the table describes.
    DataSample GetDataSample() const { return fDataSample; }
    void SetDataSample(DataSample s) { fDataSample = s; }
    // 0 ascending, anything else descending.
    int GetSortOrder() const { return fSortOrder; }
    void SetSortOrder(int order) { fSortOrder = order; }
    bool GetAverageStatistics() const { return fAverage; }
    void SetAverageStatistics(bool on) { fAverage = on; }
    bool GetCumulativeStatistics() const { return fCumulative; }
    void SetCumulativeStatistics(bool on) { fCumulative = on; }
    bool GetPercentileStatistics() const { return fPercentile; }
    void SetPercentileStatistics(bool on) { fPercentile = on; }
    // In percent.
    int GetPercentileIncrement() const { return fIncrement; }
    void SetPercentileIncrement(int percent) { fIncrement = percent; }

private:
    std::vector<double> fRevenue;
    std::vector<double> fExpense;
    int fTarget = 0;
    DataSample fSortSample = kLearningSample;
    DataSample fDataSample = kLearningSample;
    int fSortOrder = 1;
    bool fAverage = false;
    bool fCumulative = false;
    bool fPercentile = false;
    int fIncrement = 10;
};

// A gains table as the host reads it: cells by row and column code, the nodes behind a row.
class GainsIntf {
public:
    virtual ~GainsIntf() = default;
    virtual int GetNumRows() const = 0;
    virtual int GetNumNodes(int row) const = 0;
    virtual const Node* GetNode(int row, int i) const = 0;
    virtual bool HasColumn(int code) const = 0;
    virtual double GetValue(int row, int code) const = 0;
    virtual GainsIntf* Clone() const = 0;
};

// One row of a gains table per terminal node.
struct GainsRow {
    unsigned fNodeId = 0;
    double fNodeSize = 0;
    double fGain = 0;
    double fResponse = 0;
    double fIndex = 0;
};

class Gains {
public:
    std::vector<GainsRow>& Rows() { return fRows; }
    const std::vector<GainsRow>& Rows() const { return fRows; }
    // The table behind the gains (taken over); null when none was built.
    void SetTable(GainsIntf* table) { fpTable.reset(table); }
    const GainsIntf* GetTable() const { return fpTable.get(); }

private:
    std::vector<GainsRow> fRows;
    std::shared_ptr<GainsIntf> fpTable;
};

} // namespace tree_800

#endif
