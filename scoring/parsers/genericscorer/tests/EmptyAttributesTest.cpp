// A required attribute written empty (name="") counts as absent on both roads: both roads refuse
// the document without the attribute, and the document with it empty gets the same
// answer on each road, in every plug-in; an empty text is never read as a name, an id or a
// number of its own.
#include "EndToEndFixture.h"

#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace empty_attributes_test {

using namespace e2e;

// One required attribute: the first element `element` of the document that carries it.
struct Required {
    const char* document;  // relative to the project root
    const char* element;
    const char* attribute;
};

const Required kRequired[] = {
    {"scoring/plugins/regeval/tests/data/documents/multinom.xml", "FieldRef", "field"},
    {"scoring/plugins/regeval/tests/data/documents/multinom.xml", "NumericPredictor", "name"},
    {"scoring/plugins/regeval/tests/data/documents/multinom.xml", "NumericPredictor", "coefficient"},
    {"scoring/plugins/regeval/tests/data/documents/multinom.xml", "CategoricalPredictor", "name"},
    {"testdata/pmml/iris_rpart_tree.xml", "SimplePredicate", "field"},
    {"testdata/pmml/iris_rpart_tree.xml", "SimplePredicate", "operator"},
    {"testdata/pmml/iris_rpart_tree.xml", "ScoreDistribution", "recordCount"},
    {"testdata/pmml/iris_rpart_tree.xml", "MiningField", "name"},
    {"scoring/plugins/svmeval/tests/data/e1071_iris_linear.xml", "VectorInstance", "id"},
    {"scoring/plugins/svmeval/tests/data/e1071_iris_linear.xml", "SupportVector", "vectorId"},
    {"scoring/plugins/svmeval/tests/data/e1071_iris_linear.xml", "FieldRef", "field"},
    {"scoring/plugins/nbeval/tests/data/iris_binned.xml", "BayesInput", "fieldName"},
    {"scoring/plugins/nbeval/tests/data/iris_binned.xml", "TargetValueCount", "count"},
    {"scoring/plugins/neuraleval/tests/data/documents/act_tanh.xml", "NeuralInput", "id"},
    {"scoring/plugins/neuraleval/tests/data/documents/act_tanh.xml", "Con", "from"},
    {"scoring/plugins/neuraleval/tests/data/documents/act_tanh.xml", "Con", "weight"},
    {"scoring/plugins/neuraleval/tests/data/documents/act_tanh.xml", "NormContinuous", "field"},
    {"scoring/plugins/neuraleval/tests/data/documents/act_tanh.xml", "LinearNorm", "orig"},
    {"scoring/plugins/genregeval/tests/data/documents/glm_gaussian.xml", "Parameter", "name"},
    {"scoring/plugins/genregeval/tests/data/documents/glm_gaussian.xml", "PCell", "parameterName"},
    {"scoring/plugins/genregeval/tests/data/documents/glm_gaussian.xml", "PCell", "beta"},
    {"scoring/plugins/genregeval/tests/data/documents/glm_gaussian.xml", "PPCell", "predictorName"},
    {"testdata/pmml/iris_rules.xml", "SimplePredicate", "field"},
    {"scoring/plugins/ensembleeval/tests/data/segments_iris.xml", "SimplePredicate", "field"},
    {"scoring/plugins/bneval/tests/data/iris_net.xml", "DataField", "name"},
};

// The document with the attribute of the first such element removed, or its value made empty;
// empty text when no element carries it.
std::string Altered(const std::string& doc, const Required& r, bool remove) {
    const std::string open = std::string("<") + r.element + " ";
    const std::string attribute = std::string(" ") + r.attribute + "=\"";
    for (size_t at = doc.find(open); at != std::string::npos; at = doc.find(open, at + 1)) {
        const size_t end = doc.find('>', at);
        const size_t name = doc.find(attribute, at);
        if (name == std::string::npos || name > end) continue;
        const size_t valueEnd = doc.find('"', name + attribute.size());
        std::string altered = doc;
        if (remove) altered.erase(name, valueEnd + 1 - name);
        else altered.erase(name + attribute.size(), valueEnd - name - attribute.size());
        return altered;
    }
    return std::string();
}

TEST(EmptyAttributes, AnEmptyRequiredAttributeIsRefusedAsAnAbsentOne) {
    for (const Required& r : kRequired) {
        SCOPED_TRACE(std::string(r.document) + ": " + r.element + " " + r.attribute);
        const std::string doc = ReadFile(Source(r.document));
        ASSERT_FALSE(doc.empty());
        const std::string absent = Altered(doc, r, true);
        const std::string empty = Altered(doc, r, false);
        ASSERT_FALSE(absent.empty()) << "no such element with the attribute";
        const std::string core = CoreReading(absent);
        const std::string front = FrontEndReading(absent);
        EXPECT_NE(core, "built");
        EXPECT_NE(front, "built");
        EXPECT_EQ(CoreReading(empty), core);
        EXPECT_EQ(FrontEndReading(empty), front);
    }
}

}  // namespace empty_attributes_test
