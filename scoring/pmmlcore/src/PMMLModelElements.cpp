#include "pmmlcore/PMMLModelElements.h"

#include <algorithm>
#include <iterator>

namespace AkVelmoraScore_820 {

namespace {

const char* const kPmmlModelElements[] = {
    "AnomalyDetectionModel", "AssociationModel",     "BaselineModel",          "BayesianNetworkModel",
    "ClusteringModel",       "GaussianProcessModel", "GeneralRegressionModel", "MiningModel",
    "NaiveBayesModel",       "NearestNeighborModel", "NeuralNetwork",          "RegressionModel",
    "RuleSetModel",          "Scorecard",            "SequenceModel",          "SupportVectorMachineModel",
    "TextModel",             "TimeSeriesModel",      "TreeModel",
};

// Whether the text equals the ASCII name.
bool Equals(const char16_t* text, const char* name) {
    while (*name != '\0' && static_cast<char16_t>(static_cast<unsigned char>(*name)) == *text) {
        ++name;
        ++text;
    }
    return *name == '\0' && *text == u'\0';
}

} // namespace

bool IsPMMLModelElement(const char16_t* name) {
    return name != nullptr && std::any_of(std::begin(kPmmlModelElements), std::end(kPmmlModelElements),
                                          [name](const char* element) { return Equals(name, element); });
}

bool IsPMMLModelElement(const std::string& name) {
    return std::any_of(std::begin(kPmmlModelElements), std::end(kPmmlModelElements),
                       [&name](const char* element) { return name == element; });
}

} // namespace AkVelmoraScore_820
