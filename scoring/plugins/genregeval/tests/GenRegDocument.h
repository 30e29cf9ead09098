#ifndef GENREGEVAL_TESTS_GENREGDOCUMENT_H
#define GENREGEVAL_TESTS_GENREGDOCUMENT_H

// A small GeneralRegressionModel document assembled from parts, for translator tests: each
// test replaces the part it is about and keeps the rest valid.

#include "ParsedDocument.h"
#include "ThrownMessage.h"
#include "genregeval/GeneralRegressionTranslator.h"
#include "pmmlcore/ScoreModel.h"

#include <memory>
#include <string>

namespace genregdoc {

// y continuous, x1 and x2 continuous, f categorical with three values, c a two-valued
// categorical, g categorical with three values.
inline const char* kDictionary =
    "<DataDictionary numberOfFields=\"6\">"
    "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"x1\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"x2\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"f\" optype=\"categorical\" dataType=\"string\">"
    "<Value value=\"a\"/><Value value=\"b\"/><Value value=\"c\"/></DataField>"
    "<DataField name=\"c\" optype=\"categorical\" dataType=\"string\"><Value value=\"no\"/><Value value=\"yes\"/>"
    "</DataField>"
    "<DataField name=\"g\" optype=\"categorical\" dataType=\"string\">"
    "<Value value=\"u\"/><Value value=\"v\"/><Value value=\"w\"/></DataField>"
    "</DataDictionary>";

struct Document {
    std::string version = "4.1";
    std::string rootAttributes;  // replaces version="..." when set (to drop it)
    std::string modelAttributes = "modelType=\"regression\" targetVariableName=\"y\"";
    std::string dictionary = kDictionary;
    std::string transformations;  // a TransformationDictionary element, when wanted
    std::string schema = "<MiningSchema><MiningField name=\"y\" usageType=\"predicted\"/>"
                         "<MiningField name=\"x1\"/></MiningSchema>";
    std::string parameters = "<ParameterList><Parameter name=\"p0\" label=\"x1\"/>"
                             "<Parameter name=\"(Constant)\"/></ParameterList>";
    std::string predictors = "<CovariateList><Predictor name=\"x1\"/></CovariateList>";
    std::string matrices = "<PPMatrix><PPCell value=\"1\" predictorName=\"x1\" parameterName=\"p0\"/></PPMatrix>"
                           "<ParamMatrix><PCell parameterName=\"p0\" beta=\"2\" df=\"1\"/>"
                           "<PCell parameterName=\"(Constant)\" beta=\"1\" df=\"1\"/></ParamMatrix>";
    std::string modelBody;  // replaces schema + parameters + predictors + matrices when set

    std::string Text() const {
        std::string root = rootAttributes.empty() ? "version=\"" + version + "\"" : rootAttributes;
        std::string body = modelBody.empty() ? schema + parameters + predictors + matrices : modelBody;
        return "<PMML " + root + ">" + "<Header/>" + dictionary + transformations +
               "<GeneralRegressionModel " + modelAttributes + ">" + body + "</GeneralRegressionModel></PMML>";
    }
};

// The model the translator builds from the text (null with a failed test when it throws).
inline std::unique_ptr<AkVelmoraScore_820::ScoreModel> Translate(const std::string& xml) {
    ParsedDocument document(xml);
    AkVelmoraScore_820::GeneralRegressionTranslator translator;
    return std::unique_ptr<AkVelmoraScore_820::ScoreModel>(translator.ParseFromTree(document.Get(), "UTF-8"));
}

// "ok" or the thrown message as thrown::MessageText gives it.
inline std::string Outcome(const std::string& xml) {
    return thrown::Outcome([&] { Translate(xml); });
}

} // namespace genregdoc

#endif
