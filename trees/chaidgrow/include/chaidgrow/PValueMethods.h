#ifndef CHAIDGROW_PVALUEMETHODS_H
#define CHAIDGROW_PVALUEMETHODS_H

#include <memory>
#include <vector>

#include "chaidgrow/AllStatistics.h"
#include "chaidgrow/CellFrequencies.h"
#include "chaidgrow/PredictorStats.h"
#include "treesettings/AlgSettings.h"

namespace chaid_800 {

// The significance of the association between the target and a list of predictor categories
// of a node. A method reads the statistics it was created on at the moment of the call.
class PValueCompMethod {
public:
    virtual ~PValueCompMethod() = default;
    virtual void UsePredictorValues(const std::vector<int>& categories) = 0;
    virtual void UseAllCategories() = 0;
    virtual double GetPValue() const = 0;
    virtual double GetTestStatistics() const = 0;
    virtual AllStatistics GetStatistics() const = 0;
    void UsePredCatsIndexes(int a, int b) { UsePredictorValues({a, b}); }
};

// X^2 = sum (n - e)^2 / e over the cells with e != 0 and e != n: the rows are the target values
// of T ascending, the columns the listed categories; e from the expected table when given,
// else row total over the list x column total / N.
double ComputePearsonChiSquare(const ContingencyTable& t, const std::vector<int>& list,
                               const LightContingencyTable* expected);
// G^2 = 2 sum o log(o / e), o the fitted table's cell when given, else the count; only cells
// with e != 0, o != 0 and o != e count.
double ComputeLRChiSquare(const ContingencyTable& t, const std::vector<int>& list,
                          const LightContingencyTable* expected, const LightContingencyTable* fitted);

class ChiSquareComp {
public:
    virtual ~ChiSquareComp() = default;
    virtual double GetChiSquare() const = 0;
};

class PearsonChiSquareComp : public ChiSquareComp {
public:
    PearsonChiSquareComp(const ContingencyTable& t, const std::vector<int>& list, const LightContingencyTable* expected)
        : fChi(ComputePearsonChiSquare(t, list, expected)) {}
    double GetChiSquare() const override { return fChi; }

private:
    double fChi;
};

class LikelihoodRatioComp : public ChiSquareComp {
public:
    LikelihoodRatioComp(const ContingencyTable& t, const std::vector<int>& list, const LightContingencyTable* expected,
                        const LightContingencyTable* fitted = nullptr)
        : fChi(ComputeLRChiSquare(t, list, expected, fitted)) {}
    double GetChiSquare() const override { return fChi; }

private:
    double fChi;
};

// Nominal target: Pearson or likelihood-ratio chi-square of independence, with expected counts
// fitted to the weighted independence model when the records carry case weights.
class NominalMethod : public PValueCompMethod {
public:
    struct Data {
        const ClassificationStats* stats;
        const tree_800::ChaidSettings* settings;
        bool computed = false;
        double statistic = 0.0;
        double pValue = 0.0;
        double df = 0.0;
    };

    NominalMethod(const ClassificationStats& stats, const tree_800::ChaidSettings& settings);
    void UsePredictorValues(const std::vector<int>& categories) override;
    void UseAllCategories() override;
    double GetPValue() const override { return fpData->pValue; }
    double GetTestStatistics() const override { return fpData->statistic; }
    AllStatistics GetStatistics() const override;
    int GetDegreeOfFreedom() const { return static_cast<int>(fpData->df); }

private:
    std::unique_ptr<Data> fpData;
};

// Ordinal target: the likelihood ratio of the row-effects model against weighted independence.
class OrdinalMethod : public PValueCompMethod {
public:
    struct Data {
        const ClassificationStats* stats;
        const std::vector<double>* scores;
        const tree_800::ChaidSettings* settings;
        bool computed = false;
        double statistic = 0.0;
        double pValue = 0.0;
        double df = 0.0;
    };

    // scores: indexed by target class code.
    OrdinalMethod(const ClassificationStats& stats, const std::vector<double>& scores,
                  const tree_800::ChaidSettings& settings);
    void UsePredictorValues(const std::vector<int>& categories) override;
    void UseAllCategories() override;
    double GetPValue() const override { return fpData->pValue; }
    double GetTestStatistics() const override { return fpData->statistic; }
    AllStatistics GetStatistics() const override;
    int GetDegreeOfFreedom() const { return static_cast<int>(fpData->df); }

private:
    std::unique_ptr<Data> fpData;
};

// Scale target: the one-way analysis-of-variance F test of the listed categories.
class RegressionMethod : public PValueCompMethod {
public:
    struct Data {
        const RegressionStats* stats;
        bool computed = false;
        double f = 0.0;
        double pValue = 0.0;
        double df1 = 0.0;
        double df2 = 0.0;
    };

    explicit RegressionMethod(const RegressionStats& stats);
    void UsePredictorValues(const std::vector<int>& categories) override;
    void UseAllCategories() override;
    double GetPValue() const override { return fpData->pValue; }
    double GetTestStatistics() const override { return fpData->f; }
    AllStatistics GetStatistics() const override;
    int GetFirstDegreeOfFreedom() const { return static_cast<int>(fpData->df1); }
    int GetSecondDegreeOfFreedom() const { return static_cast<int>(fpData->df2); }

private:
    std::unique_ptr<Data> fpData;
};

} // namespace chaid_800

#endif
