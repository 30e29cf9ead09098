/*
 * Holds plain settings for how a tree is validated, when splitting stops and how it is pruned. The
 * three classes are independent of each other, and a new object starts with a default in every
 * field. Setters store their argument unchecked, so ranges and agreement between fields are up to
 * the caller.
 */
#ifndef TREESETTINGS_SPECS_H
#define TREESETTINGS_SPECS_H

#include <cstdint>

#include "treesettings/TreeTypes.h"

namespace tree_800 {

// How a tree is validated.
class ValidationSpec {
public:
    ValidationType GetValidationType() const { return fType; }
    void SetValidationType(ValidationType type) { fType = type; }
    int GetNumFolds() const { return fFolds; }
    // Does not touch the type: after SetNumFolds(5) on a new object, GetValidationType still
    // answers kValidationNone.
    void SetNumFolds(int folds) { fFolds = folds; }
    std::int64_t GetSeed() const { return fSeed; }
    void SetSeed(std::int64_t seed) { fSeed = seed; }

private:
    ValidationType fType = kValidationNone;
    int fFolds = 10;
    std::int64_t fSeed = 1;
};

// When a node is not split further.
class StopRule {
public:
    double GetMinImpurityChange() const { return fMinImpurityChange; }
    void SetMinImpurityChange(double x) { fMinImpurityChange = x; }
    int GetMinParentSize() const { return fMinParentSize; }
    void SetMinParentSize(int n) { fMinParentSize = n; }
    double GetMinParentPercent() const { return fMinParentPercent; }
    void SetMinParentPercent(double x) { fMinParentPercent = x; }
    int GetMinChildSize() const { return fMinChildSize; }
    void SetMinChildSize(int n) { fMinChildSize = n; }
    double GetMinChildPercent() const { return fMinChildPercent; }
    void SetMinChildPercent(double x) { fMinChildPercent = x; }
    int GetMaxDepth() const { return fMaxDepth; }
    void SetMaxDepth(int n) { fMaxDepth = n; }

private:
    double fMinImpurityChange = 0.0001;
    int fMinParentSize = 100;
    double fMinParentPercent = 2;
    // Half of fMinParentSize by default (50 of 100), but nothing keeps that ratio: changing one
    // limit leaves the other as it was.
    int fMinChildSize = 50;
    double fMinChildPercent = 1;
    int fMaxDepth = 5;
};

// How a grown tree is pruned.
class PruningSpec {
public:
    bool GetMinRiskFlag() const { return fMinRisk; }
    void SetMinRiskFlag(bool on) { fMinRisk = on; }
    double GetSEFactor() const { return fSEFactor; }
    // Stored whatever the minimum-risk flag is; setting a factor does not turn the flag on.
    void SetSEFactor(double x) { fSEFactor = x; }

private:
    bool fMinRisk = false;
    double fSEFactor = 1;
};

} // namespace tree_800

#endif
