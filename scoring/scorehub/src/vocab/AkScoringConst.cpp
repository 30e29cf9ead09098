#include "scorehub/vocab/AkScoringConst.h"

#include <cstring>

namespace AkScoring_820 {
namespace AkScoringConst {

namespace {

// The model element names in the order of their type numbers, starting at 1.
constexpr const char* kModelElements[] = {
    "AssociationModel", "ClusteringModel", "GeneralRegressionModel", "MiningModel",
    "NaiveBayesModel", "NeuralNetwork", "RegressionModel", "RuleSetModel", "SequenceModel",
    "SupportVectorMachineModel", "TextModel", "TimeSeriesModel", "TreeModel", "BayesNetModel",
    "NearestNeighborModel",
};

} // namespace

ModelType ModelTypeOfElement(const char* elementName) {
    if (elementName == nullptr) return kUnknownModel;
    int number = 1;
    for (const char* name : kModelElements) {
        if (std::strcmp(name, elementName) == 0) return static_cast<ModelType>(number);
        ++number;
    }
    return kUnknownModel;
}

} // namespace AkScoringConst
} // namespace AkScoring_820
