/*
 * Answers whether a name belongs to PMML's fixed vocabulary of model elements, mining functions or
 * neural normalizations, by exact, case-sensitive comparison with constant lists. The UTF-16
 * overloads take the parser's strings without converting them and answer false for null; they
 * share their lists with the std::string overloads, so both forms must keep giving the same
 * answer.
 */
#include "pmmlcore/PMMLModelElements.h"

#include "xmlparse/AkXDOMUtil.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>

namespace AkVelmoraScore_820 {

namespace {

// A name longer than 25 characters added here also needs kLongestModelElement changed, or the
// UTF-16 overload rejects what the std::string one accepts.
const char* const kPmmlModelElements[] = {
    "AnomalyDetectionModel", "AssociationModel",     "BaselineModel",          "BayesianNetworkModel",
    "ClusteringModel",       "GaussianProcessModel", "GeneralRegressionModel", "MiningModel",
    "NaiveBayesModel",       "NearestNeighborModel", "NeuralNetwork",          "RegressionModel",
    "RuleSetModel",          "Scorecard",            "SequenceModel",          "SupportVectorMachineModel",
    "TextModel",             "TimeSeriesModel",      "TreeModel",
};

const char* const kPmmlMiningFunctions[] = {"associationRules", "sequences", "classification", "regression",
                                            "clustering",       "timeSeries", "mixed"};

} // namespace

// The longest of the names: a longer text is none of them.
constexpr std::size_t kLongestModelElement = std::char_traits<char>::length("SupportVectorMachineModel");

bool IsPMMLModelElement(const char16_t* name) {
    if (name == nullptr) return false;
    // The document checks ask this of every element: a name is compared in full only with the
    // model elements of its length and first letter.
    std::size_t length = 0;
    while (name[length] != 0) {
        // Stops at the 26th character, so a long tag name is not scanned to its end.
        if (++length > kLongestModelElement) return false;
    }
    return std::any_of(std::begin(kPmmlModelElements), std::end(kPmmlModelElements), [name, length](const char* element) {
        // For "TreeModel", the first letter and length 9 leave only TextModel and TreeModel for
        // the full comparison. An empty name fails on the first letter.
        return static_cast<char16_t>(element[0]) == name[0] && std::char_traits<char>::length(element) == length &&
               AkXML_820::XStrEqualsUTF8Str(name, element);
    });
}

bool IsPMMLModelElement(const std::string& name) {
    return std::any_of(std::begin(kPmmlModelElements), std::end(kPmmlModelElements),
                       [&name](const char* element) { return name == element; });
}

bool IsPMMLMiningFunction(const std::string& name) {
    return std::any_of(std::begin(kPmmlMiningFunctions), std::end(kPmmlMiningFunctions),
                       [&name](const char* function) { return name == function; });
}

bool IsPMMLMiningFunction(const char16_t* name) {
    return name != nullptr &&
           std::any_of(std::begin(kPmmlMiningFunctions), std::end(kPmmlMiningFunctions),
                       [name](const char* function) { return AkXML_820::XStrEqualsUTF8Str(name, function); });
}

// Empty counts as valid, so an omitted method passes like "none".
bool IsPMMLNeuralNormalization(const std::string& method) {
    return method.empty() || method == "none" || method == "softmax" || method == "simplemax";
}

} // namespace AkVelmoraScore_820
