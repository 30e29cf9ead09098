#ifndef ENSEMBLEEVAL_TESTS_ENSEMBLEDOCUMENTS_H
#define ENSEMBLEEVAL_TESTS_ENSEMBLEDOCUMENTS_H

// Small MiningModel documents read through the scoring core's model factory, which loads this
// plug-in and, for the members, the tree and regression plug-ins from the build's plug-in folder.
#include "ensembleeval/MiningModel.h"

#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ensembletest {

class FactoryReading : public ::testing::Test {
protected:
    // The factory's names list, which member builds use too: the ensemble and its members' plug-ins.
    inline static const std::vector<std::string> kModelNames{"MiningModel", "TreeModel", "RegressionModel"};

    void SetUp() override { ASSERT_TRUE(AkVelmoraScore_820::VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    void TearDown() override { AkVelmoraScore_820::VlmDynamicLoadedLibrary::SetPluginFolder(""); }

    // The ensemble of a document (null, and a test failure naming the message, when reading
    // fails; null when the factory answers another kind of model).
    static std::unique_ptr<AkVelmoraScore_820::MiningModel> Read(const std::string& text) {
        std::istringstream in(text);
        try {
            std::unique_ptr<AkVelmoraScore_820::ScoreModel> model(
                AkVelmoraScore_820::ModelFactory::MakeModelFromXML(in, kModelNames, "UTF-8"));
            return std::unique_ptr<AkVelmoraScore_820::MiningModel>(
                dynamic_cast<AkVelmoraScore_820::MiningModel*>(model.release()));
        } catch (const AkVelmoraScore_820::VlmException& error) {
            ADD_FAILURE() << error.GetErrorCode() << ": " << error.GetErrorMessage() << error.GetDetail();
            return nullptr;
        }
    }

    // The failure of reading a document that must fail: its code and formatted text.
    static std::pair<int, std::string> ReadFailure(const std::string& text) {
        std::istringstream in(text);
        try {
            std::unique_ptr<AkVelmoraScore_820::ScoreModel> model(
                AkVelmoraScore_820::ModelFactory::MakeModelFromXML(in, kModelNames, "UTF-8"));
        } catch (const AkVelmoraScore_820::VlmException& error) {
            return {error.GetErrorCode(), error.GetErrorMessage()};
        }
        return {0, ""};
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path);
        EXPECT_TRUE(in.good()) << path;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// A one-node classification tree over categories A and B answering probability a for A.
inline std::string ConstantTree(double a) {
    std::ostringstream out;
    out << "<DecisionTree functionName=\"classification\"><Node score=\"" << (a >= 0.5 ? "A" : "B")
        << "\" recordCount=\"10\"><True/>"
        << "<ScoreDistribution value=\"A\" recordCount=\"" << 10 * a << "\" probability=\"" << a << "\"/>"
        << "<ScoreDistribution value=\"B\" recordCount=\"" << 10 * (1 - a) << "\" probability=\"" << 1 - a
        << "\"/></Node></DecisionTree>";
    return out.str();
}

// A one-node regression tree answering value.
inline std::string ConstantRegTree(double value) {
    std::ostringstream out;
    out << "<DecisionTree functionName=\"regression\"><Node score=\"" << value
        << "\" recordCount=\"10\"><True/></Node></DecisionTree>";
    return out.str();
}

// The Regression element that carries the combination rule.
inline std::string Combiner(const std::string& function, const std::string& rule) {
    return "<Regression functionName=\"" + function +
           "\"><LocalTransformations><DerivedField name=\"combined\" optype=\"continuous\" dataType=\"double\">"
           "<Apply function=\"" + rule + "\"/></DerivedField></LocalTransformations>"
           "<RegressionTable intercept=\"0\"/></Regression>";
}

// A weight function named rule with the given weights, for the document's TransformationDictionary.
inline std::string WeightFunction(const std::string& rule, const std::vector<double>& weights) {
    std::ostringstream out;
    out << "<DefineFunction name=\"" << rule << "\" optype=\"continuous\" dataType=\"double\">"
        << "<ParameterField name=\"p\"/><Apply function=\"+\">";
    for (double w : weights) out << "<Apply function=\"*\"><Constant>" << w << "</Constant><FieldRef field=\"p\"/></Apply>";
    out << "</Apply></DefineFunction>";
    return out.str();
}

// A MiningModel document with field x, target y (A, B for classification), the given
// document-level transformations, mining schema and members.
inline std::string Document(const std::string& function, const std::string& modelName, const std::string& members,
                            const std::string& transformations = "", const std::string& schema = "") {
    const bool classes = function == "classification";
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\">"
        "<Header/><DataDictionary numberOfFields=\"3\">"
        "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
        "<DataField name=\"z\" optype=\"continuous\" dataType=\"double\"/>";
    text += classes ? "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\"><Value value=\"A\"/>"
                      "<Value value=\"B\"/></DataField>"
                    : "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/>";
    text += "</DataDictionary>" + transformations + "<MiningModel functionName=\"" + function + "\" modelName=\"" +
            modelName + "\"><MiningSchema>";
    text += schema.empty() ? "<MiningField name=\"x\"/><MiningField name=\"y\" usageType=\"predicted\"/>" : schema;
    text += "</MiningSchema>" + members + "</MiningModel></PMML>\n";
    return text;
}

} // namespace ensembletest

#endif
