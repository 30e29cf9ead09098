#ifndef GENREGEVAL_TESTS_MATRIXREADINGFIXTURE_H
#define GENREGEVAL_TESTS_MATRIXREADINGFIXTURE_H

// A model of a given kind in the state the translator's matrix readers find it in: a
// dictionary read from a small DataDictionary text, the target, parameters and predictors with
// their roles, and the reading state pointing at the model element of the same document.
#include "ParsedDocument.h"

#include "genregeval/GeneralRegressionTranslator.h"
#include "genregeval/RegressionModel.h"
#include "pmmlcore/BaseTranslator.h"
#include "pmmlcore/ScoreDictionary.h"

#include <xercesc/dom/DOMNodeList.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace matrixreading {

using namespace AkVelmoraScore_820;

// y: numeric target 0, 1, 2 (trimmed by the tests that need two); s: string factor a, b, c;
// n: numeric factor 1, 2, 3; e: string factor declared without values; x, z: covariates.
inline std::string Dictionary(const std::string& targetValues = "<Value value=\"0\"/><Value value=\"1\"/>") {
    return "<DataDictionary>"
           "<DataField name=\"y\" optype=\"categorical\" dataType=\"double\">" +
           targetValues +
           "</DataField>"
           "<DataField name=\"s\" optype=\"categorical\" dataType=\"string\">"
           "<Value value=\"a\"/><Value value=\"b\"/><Value value=\"c\"/></DataField>"
           "<DataField name=\"n\" optype=\"categorical\" dataType=\"double\">"
           "<Value value=\"1\"/><Value value=\"2\"/><Value value=\"3\"/></DataField>"
           "<DataField name=\"e\" optype=\"categorical\" dataType=\"string\"/>"
           "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
           "<DataField name=\"z\" optype=\"continuous\" dataType=\"double\"/>"
           "</DataDictionary>";
}

struct ModelSpec {
    int kind = kGenRegBinaryLogistic;
    std::string modelType = "binaryLogistic"; // the "modelType" text for messages
    bool continuousTarget = false;
    std::string targetValues = "<Value value=\"0\"/><Value value=\"1\"/>";
    std::vector<std::string> parameters;
    std::vector<std::pair<std::string, int>> predictors; // name, role
};

// One document, one translator, one model; Setup is the test's to call.
class MatrixReading {
public:
    MatrixReading(RegressionModel* model, const ModelSpec& spec, const std::string& modelBody)
        : fDoc("<PMML version=\"4.1\">" + Dictionary(spec.targetValues) +
               "<GeneralRegressionModel modelType=\"" + spec.modelType + "\">" + modelBody +
               "</GeneralRegressionModel></PMML>"),
          fpModel(model) {
        fTranslator.CreateTranscoder("UTF-8");
        ScoreDictionary* data =
            fTranslator.ParseDictionary(BaseTranslator::GetChildByTag(fDoc.Root(), "DataDictionary"), true);
        fpModel->SetScoreDictionary(data);
        EXPECT_TRUE(fpModel->SetTargetVar("y"));
        for (const std::string& p : spec.parameters) fpModel->AddParameter(p, p);
        for (const auto& p : spec.predictors) {
            fpModel->AddPredictor(p.first);
            fpModel->SetVarRole(p.first, p.second);
        }
        fReading.model = fpModel.get();
        fReading.dataDict = data;
        fReading.modelElement = BaseTranslator::GetChildByTag(fDoc.Root(), "GeneralRegressionModel");
        fReading.modelKind = spec.kind;
        fReading.continuousTarget = spec.continuousTarget;
        fReading.modelTypeText = spec.modelType;
        fReading.targetName = "y";
    }

    GeneralRegressionTranslator& Translator() { return fTranslator; }
    GenRegReading& Reading() { return fReading; }
    RegressionModel* Model() { return fpModel.get(); }
    ScoreDictVar* Var(const std::string& name) { return fReading.dataDict->GetVar(name); }
    XERCES_CPP_NAMESPACE::DOMElement* ModelElement() { return fReading.modelElement; }
    // The n-th (0-based) element of that tag inside the model element.
    XERCES_CPP_NAMESPACE::DOMElement* Element(const std::string& tag, size_t n = 0) {
        auto* list = BaseTranslator::GetElementsByTagName(fReading.modelElement, tag);
        return n < list->getLength() ? static_cast<XERCES_CPP_NAMESPACE::DOMElement*>(list->item(n)) : nullptr;
    }

private:
    ParsedDocument fDoc;
    GeneralRegressionTranslator fTranslator;
    std::unique_ptr<RegressionModel> fpModel;
    GenRegReading fReading;
};

} // namespace matrixreading

#endif
