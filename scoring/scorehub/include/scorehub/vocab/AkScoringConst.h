#ifndef SCOREHUB_AKSCORINGCONST_H
#define SCOREHUB_AKSCORINGCONST_H

#include <cstdint>

// Enumerations shared by the scoring framework and the score parsers.
namespace AkScoring_820 {
namespace AkScoringConst {

/// How a scorer treats missing inputs; held by ScoringSettings for the host.
enum MissingValuePolicy : std::int32_t {
    kMissingValuePolicyDefault = 0,
};

/// The kind of model a document holds: 1 to 15 by the model element's name, 16 and 17 assigned
/// by the header pass.
enum ModelType : std::int32_t {
    kUnknownModel = 0,
    kAssociationModel = 1,
    kClusteringModel = 2,
    kGeneralRegressionModel = 3,
    kMiningModel = 4,
    kNaiveBayesModel = 5,
    kNeuralNetwork = 6,
    kRegressionModel = 7,
    kRuleSetModel = 8,
    kSequenceModel = 9,
    kSupportVectorMachineModel = 10,
    kTextModel = 11,
    kTimeSeriesModel = 12,
    kTreeModel = 13,
    kBayesNetModel = 14,
    kNearestNeighborModel = 15,
    kTransformationOnly = 16, ///< a document holding only a transformation dictionary
    kVantrelTimeSeries = 17,  ///< the Vantrel time-series document
};

/// How an ensemble combines its segments' results (the Segmentation's "multipleModelMethod").
enum MultipleModelMethod : std::int32_t {
    kMethodNone = 0,
    kMajorityVote = 1,
    kWeightedMajorityVote = 2,
    kAverage = 3,
    kWeightedAverage = 4,
    kMedian = 5,
    kMax = 6,
    kSum = 7,
    kSelectFirst = 8,
    kSelectAll = 9,
    kWeightedMedian = 10,
};

/// The model type of a PMML model element name; kUnknownModel for any other name.
ModelType ModelTypeOfElement(const char* elementName);

} // namespace AkScoringConst
} // namespace AkScoring_820

#endif
