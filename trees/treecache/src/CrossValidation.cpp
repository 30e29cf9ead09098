/*
 * Splits weighted records into cross-validation folds, feeds the chosen part to a consumer as flat
 * records, and sums misclassification counts over trees. The sampler deals each unit of weight to
 * a random fold with quota left; units outside its own fold form the learning part, the rest the
 * test part. Sample uses up quotas and random numbers, so a second pass over the same records has
 * to go through ReplicateSample, which reads the stored counts. RecViewIterator asks the sampler
 * about each source record and passes on those that keep at least one unit.
 */
#include "treecache/CrossValidation.h"

#include <cmath>

namespace statcom_800 {

CVSamplerImp::CVSamplerImp(double total, int records, long seed, int folds, int fold, bool store, bool asDoubles)
    : fTotal(total), fGenerator(seed, 1.0, true), fRecords(records), fFolds(folds), fFold(fold) {
    if (store) {
        if (asDoubles) {
            fStoredDoubles.assign(static_cast<std::size_t>(std::max(records, 0)), 0.0);
        } else {
            fStoredBytes.assign(static_cast<std::size_t>(std::max(records, 0)), 0);
        }
    }
    // Deals the total out as evenly as possible, the first folds taking the remainder: 10 over 3
    // folds gives 4, 3, 3. A fractional total is rounded up, so 10.5 gives 4, 4, 3.
    const double q = std::floor(total / folds);
    const double extra = total - folds * q;
    for (int i = 0; i < folds; ++i) fQuotas.push_back(i < extra ? q + 1 : q);
}

double CVSamplerImp::Sample(double weight, int position, tree_800::DataSample sample) {
    double e = 0;
    for (double units = 0; units < weight; units += 1) {
        double u = fGenerator.GetUniformRand();
        // Keeps u in [0, 1), so that f stays a valid fold index; a draw of exactly 1 becomes 0.
        if (u < 0) u = 0;
        if (u >= 1) u -= std::floor(u);
        int f = static_cast<int>(fFolds * u);
        // Every quota used up (more units than the root's size): the unit stays unassigned.
        int tries = 0;
        // A fold without quota passes the unit to the next one, wrapping at the end. With 3 folds,
        // u = 0.7 picks fold 2, and if that is used up, fold 0.
        while (fQuotas[static_cast<std::size_t>(f)] <= 0 && tries < fFolds) {
            f = (f + 1) % fFolds;
            ++tries;
        }
        if (tries == fFolds) break;
        fQuotas[static_cast<std::size_t>(f)] -= 1;
        if (f != fFold) e += 1;
    }
    // The learning count is stored whichever sample was asked for, so ReplicateSample can answer
    // for both parts.
    if (position >= 0 && position < fRecords) {
        if (!fStoredDoubles.empty()) fStoredDoubles[static_cast<std::size_t>(position)] = e;
        if (!fStoredBytes.empty()) fStoredBytes[static_cast<std::size_t>(position)] = static_cast<unsigned char>(e);
    }
    return sample == tree_800::kTestSample ? weight - e : e;
}

double CVSamplerImp::ReplicateSample(double weight, int position, tree_800::DataSample sample) {
    double e = 0;
    if (position >= 0 && position < fRecords) {
        if (!fStoredDoubles.empty()) e = fStoredDoubles[static_cast<std::size_t>(position)];
        if (!fStoredBytes.empty()) e = fStoredBytes[static_cast<std::size_t>(position)];
    }
    return sample == tree_800::kTestSample ? weight - e : e;
}

RecViewIterator::RecViewIterator(AkTree_800::AIterator<skg_800::Observation>& source, int predictors,
                                 bool withFrequency, bool withCase, const char*, CVSampler* sampler,
                                 tree_800::DataSample sample)
    : fpSource(&source),
      fValues(static_cast<std::size_t>(predictors + 1 + (withFrequency ? 1 : 0) + (withCase ? 1 : 0)), 0.0),
      fpSampler(sampler), fSample(sample), fPredictors(predictors), fWithFrequency(withFrequency),
      fWithCase(withCase) {
    // The record works on the memory of fValues, so that vector must keep its size. Each Next
    // overwrites the record handed out before; callers that need it longer must copy it.
    fRecord.Borrow(fValues.data(), fValues.size());
}

// The slot order is target, predictors, then frequency and case weight if wanted. Next relies on
// the frequency standing at index fPredictors + 1.
void RecViewIterator::ObsToInternalRecord(const skg_800::Observation& o) {
    std::size_t at = 0;
    fValues[at++] = o.GetTarget();
    for (int i = 0; i < fPredictors; ++i) fValues[at++] = o.GetPredictorByIndex(i);
    if (fWithFrequency) fValues[at++] = o.GetFreqWeight();
    if (fWithCase) fValues[at++] = o.GetCaseWeight();
}

AkTree_800::TRecord<double>* RecViewIterator::Next() {
    for (;;) {
        // Counts skipped records too, so the position matches the source record and a later replay
        // finds the same stored count.
        ++fPosition;
        const skg_800::Observation* o = fpSource->Next();
        if (o == nullptr) return nullptr;
        if (fpSampler == nullptr) {
            ObsToInternalRecord(*o);
            return &fRecord;
        }
        const double w = o->GetFreqWeight();
        const double k = fpSampler->Sample(w, fPosition, fSample);
        if (k >= 1) {
            ObsToInternalRecord(*o);
            // The consumer must see the sampled units, not the full weight: of weight 5 with 4
            // units kept, slot fPredictors + 1 gets 4.
            if (k != w && fWithFrequency) fValues[static_cast<std::size_t>(fPredictors) + 1] = k;
            return &fRecord;
        }
        if (fpSource->HasMore() != 0) return nullptr;
    }
}

// Adds to what matrix already holds, row by row with n entries each, so the caller clears it once
// and can then sum several trees. If the statistics are not available the matrix stays unchanged,
// and classes from n on are left out.
void AddMissclassificationMatrix(const tree_800::TreeAlgorithmBase* tree, double* matrix, int n) {
    tree_800::TreeStatistics stats;
    if (tree->GetTreeStatistics(tree_800::kValidationTestSample, &stats).GetErrorCode() != 0) return;
    for (int a = 0; a < n && a < stats.GetNumClasses(); ++a) {
        for (int b = 0; b < n && b < stats.GetNumClasses(); ++b) matrix[a * n + b] += stats.GetMisclassification(a, b);
    }
}

} // namespace statcom_800
