#ifndef TREESETTINGS_TREETYPES_H
#define TREESETTINGS_TREETYPES_H

namespace global_800 {

// Measurement level of a variable; the growers read every level other than 0 and 1 as
// continuous, and the tree metadata uses 3 for a field whose level is not known.
enum MeasurementLevel { kNominal = 0, kOrdinal = 1, kContinuous = 2, kUnknown = 3 };

// Storage of a variable's values: numbers or texts. Other values count as numeric.
enum StorageType { kNumericStorage = 0, kStringStorage = 1 };

} // namespace global_800

namespace tree_800 {

using global_800::MeasurementLevel;

enum AlgorithmType {
    kCartRegression = 0,
    kCartClassification = 1,
    kChaidRegression = 2,
    kChaidClassification = 3,
    kQuest = 4
};

enum ValidationType { kValidationNone = 0, kValidationTestSample = 1, kValidationCross = 2 };

enum DataSample { kLearningSample = 0, kTestSample = 1 };

enum PriorType { kPriorsEqual = 0, kPriorsEmpirical = 1, kPriorsCustom = 2 };

enum CartSplitCriteria { kGini = 0, kTwoing = 1, kOrderedTwoing = 2 };

// The statistics a split rule may carry.
enum StatisticFlag {
    kImprovement = 257,
    kFStatistic = 513,
    kChiSquare = 1025,
    kLeveneF = 2049,
    kAssociation = 4098,
    kPValue = 8194,
    kAdjustedPValue = 16386,
    kDF1 = 32772,
    kDF2 = 65544
};

// Property flags of a split rule.
constexpr int kRuleProperty1 = 1;
constexpr int kRuleCustom = 2;  // a split given by the user

} // namespace tree_800

#endif
