#include "pmmlcore/PMMLModelElements.h"

#include "xmlparse/AkXDOMUtil.h"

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

} // namespace

bool IsPMMLModelElement(const char16_t* name) {
    return name != nullptr && std::any_of(std::begin(kPmmlModelElements), std::end(kPmmlModelElements),
                                          [name](const char* element) { return AkXML_820::XStrEqualsUTF8Str(name, element); });
}

bool IsPMMLModelElement(const std::string& name) {
    return std::any_of(std::begin(kPmmlModelElements), std::end(kPmmlModelElements),
                       [&name](const char* element) { return name == element; });
}

} // namespace AkVelmoraScore_820
