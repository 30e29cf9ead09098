#ifndef PMMLCORE_PMMLMODELELEMENTS_H
#define PMMLCORE_PMMLMODELELEMENTS_H

#include <string>

namespace AkVelmoraScore_820 {

/// True for the name of a model element of the PMML schema (versions 4.1 to 4.4: "TreeModel",
/// "Scorecard", "AnomalyDetectionModel", ...), whether or not a plug-in of the suite reads it;
/// false for every other name ("Header", "DataDictionary", "Extension", a misspelt name).
bool IsPMMLModelElement(const std::string& name);
/// The same for a name in the parser's text, compared in place (for a check of every element).
bool IsPMMLModelElement(const char16_t* name);

/// True for a value of a model element's "functionName" in PMML ("classification",
/// "regression", "clustering", "associationRules", "sequences", "timeSeries", "mixed").
bool IsPMMLMiningFunction(const std::string& name);
bool IsPMMLMiningFunction(const char16_t* name);

/// True for a value of a NeuralNetwork's or NeuralLayer's "normalizationMethod" in PMML
/// ("none", "softmax", "simplemax"), or none given (empty).
bool IsPMMLNeuralNormalization(const std::string& method);

} // namespace AkVelmoraScore_820

#endif
