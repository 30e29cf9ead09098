#ifndef SVMEVAL_TESTS_SVMTESTSUPPORT_H
#define SVMEVAL_TESTS_SVMTESTSUPPORT_H

// Building support vector machine models from document texts through the model factory and the
// plug-in, and the small documents of the edge-case tables.
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "svmeval/SVMModel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace svmtest {

using namespace AkVelmoraScore_820;

// The plug-in folder of the build, set for each test and cleared after it.
class SvmPluginTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    void TearDown() override { VlmDynamicLoadedLibrary::SetPluginFolder(""); }
};

// The model of a document text; translator failures propagate as VlmException.
inline std::unique_ptr<SVMModel> BuildModel(const std::string& text) {
    std::istringstream in(text);
    std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, {"SupportVectorMachineModel"}, "UTF-8"));
    auto* svm = dynamic_cast<SVMModel*>(model.get());
    if (svm == nullptr) return nullptr;
    model.release();
    return std::unique_ptr<SVMModel>(svm);
}

// The parts of a small document: numeric inputs x1, x2, x3 and a target y.
struct SmallDocument {
    std::string version = "4.1";
    std::string target = "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\">"
                         "<Value value=\"a\"/><Value value=\"b\"/></DataField>";
    std::string transformations;
    std::string modelAttributes = "functionName=\"classification\"";
    std::string miningSchema = "<MiningSchema><MiningField name=\"x1\"/><MiningField name=\"x2\"/>"
                               "<MiningField name=\"x3\"/><MiningField name=\"y\" usageType=\"predicted\"/>"
                               "</MiningSchema>";
    std::string kernel = "<LinearKernelType/>";
    bool withVectorDictionary = true;
    bool withVectorFields = true;
    std::string vectorFields = "<FieldRef field=\"x1\"/><FieldRef field=\"x2\"/><FieldRef field=\"x3\"/>";
    std::string instances = "<VectorInstance id=\"v1\"><REAL-SparseArray n=\"3\"><Indices>1 2</Indices>"
                            "<REAL-Entries>1 2</REAL-Entries></REAL-SparseArray></VectorInstance>"
                            "<VectorInstance id=\"v2\"><REAL-SparseArray n=\"3\"><Indices>3</Indices>"
                            "<REAL-Entries>1</REAL-Entries></REAL-SparseArray></VectorInstance>";
    // f = 1 + 0.5·(x1 + 2 x2) - 1·x3 under the linear kernel.
    std::string machines = "<SupportVectorMachine targetCategory=\"b\" alternateTargetCategory=\"a\">"
                           "<SupportVectors><SupportVector vectorId=\"v1\"/><SupportVector vectorId=\"v2\"/>"
                           "</SupportVectors><Coefficients absoluteValue=\"1\"><Coefficient value=\"0.5\"/>"
                           "<Coefficient value=\"-1\"/></Coefficients></SupportVectorMachine>";

    std::string Text() const {
        return "<PMML version=\"" + version + "\"><DataDictionary>"
               "<DataField name=\"x1\" optype=\"continuous\" dataType=\"double\"/>"
               "<DataField name=\"x2\" optype=\"continuous\" dataType=\"double\"/>"
               "<DataField name=\"x3\" optype=\"continuous\" dataType=\"double\"/>" +
               target + "</DataDictionary>" + transformations + "<SupportVectorMachineModel " + modelAttributes + ">" +
               miningSchema + kernel + VectorDictionary() + machines + "</SupportVectorMachineModel></PMML>";
    }

    std::string VectorDictionary() const {
        if (!withVectorDictionary) return std::string();
        const std::string fields = withVectorFields ? "<VectorFields>" + vectorFields + "</VectorFields>" : "";
        return "<VectorDictionary>" + fields + instances + "</VectorDictionary>";
    }
};

// The target y with the three categories a, b and c.
const std::string kThreeCategories = "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\">"
                                     "<Value value=\"a\"/><Value value=\"b\"/><Value value=\"c\"/></DataField>";

// A machine whose decision value is b whatever the input (its one support vector, v1, weighs 0).
inline std::string BiasMachine(const std::string& attributes, const std::string& b,
                               const std::string& extension = "") {
    return "<SupportVectorMachine " + attributes + ">" + extension +
           "<SupportVectors><SupportVector vectorId=\"v1\"/></SupportVectors><Coefficients absoluteValue=\"" + b +
           "\"><Coefficient value=\"0\"/></Coefficients></SupportVectorMachine>";
}

// A document of the test data folder as text.
inline std::string ReadTestDocument(const std::string& name) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR "/data/") + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A record of the three numeric inputs (a NaN leaves the field out of the record).
inline std::unique_ptr<CaseRecord> Inputs(double x1, double x2, double x3) {
    auto record = std::make_unique<CaseRecord>();
    const double values[] = {x1, x2, x3};
    const char* names[] = {"x1", "x2", "x3"};
    for (int i = 0; i < 3; ++i) {
        if (values[i] == values[i]) record->Add(names[i], new NumericValue(values[i]));
    }
    return record;
}

} // namespace svmtest

#endif
