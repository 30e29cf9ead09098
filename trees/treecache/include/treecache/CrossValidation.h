#ifndef TREECACHE_CROSSVALIDATION_H
#define TREECACHE_CROSSVALIDATION_H

#include <vector>

#include "treecache/ViewTemplate.h"
#include "treecommon/AIterator.h"
#include "treecommon/TRecord.h"
#include "treesettings/TreeAlgorithm.h"
#include "treesettings/TreeTypes.h"
#include "treeutil/Randomizer.h"

namespace statcom_800 {

// Draws the fold of every weight unit of the records, in record order.
class CVSampler {
public:
    virtual ~CVSampler() = default;
    // The record's units in the held-out fold (test sample) or in the other folds (learning).
    virtual double Sample(double weight, int position, tree_800::DataSample sample) = 0;
    // The same answer from the stored draw of that record.
    virtual double ReplicateSample(double weight, int position, tree_800::DataSample sample) = 0;
};

class CVSamplerImp : public CVSampler {
public:
    // total: the root's weighted size; records: its record count. Quotas floor(total / folds),
    // one more for the first total - folds * q folds.
    CVSamplerImp(double total, int records, long seed, int folds, int fold, bool store, bool asDoubles);
    double Sample(double weight, int position, tree_800::DataSample sample) override;
    double ReplicateSample(double weight, int position, tree_800::DataSample sample) override;
    double GetQuota(int fold) const { return fQuotas[static_cast<std::size_t>(fold)]; }

private:
    [[maybe_unused]] double fTotal;
    skg_800::Randomizer fGenerator;
    int fRecords;
    int fFolds;
    int fFold;
    std::vector<double> fStoredDoubles;
    std::vector<unsigned char> fStoredBytes;
    std::vector<double> fQuotas;
};

// The cached rows of a view as tree records (target, predictors, [frequency], [case]); with a
// sampler only the rows with units in the sample, their frequency weight the units drawn.
class RecViewIterator : public AkTree_800::AIterator<AkTree_800::TRecord<double>> {
public:
    RecViewIterator(AkTree_800::AIterator<skg_800::Observation>& source, int predictors, bool withFrequency,
                    bool withCase, const char* unused, CVSampler* sampler, tree_800::DataSample sample);
    int HasMore() const override { return fpSource->HasMore(); }
    AkTree_800::TRecord<double>* Next() override;
    int GetFailReason() const override { return fpSource->GetFailReason(); }
    void ObsToInternalRecord(const skg_800::Observation& o);

private:
    AkTree_800::AIterator<skg_800::Observation>* fpSource;
    std::vector<double> fValues;
    AkTree_800::TRecord<double> fRecord;
    int fPosition = -1;
    CVSampler* fpSampler;
    tree_800::DataSample fSample;
    int fPredictors;
    bool fWithFrequency;
    bool fWithCase;
};

// Adds the tree's test misclassification counts: matrix[a * n + b] += records of class b
// predicted a.
void AddMissclassificationMatrix(const tree_800::TreeAlgorithmBase* tree, double* matrix, int n);

} // namespace statcom_800

#endif
