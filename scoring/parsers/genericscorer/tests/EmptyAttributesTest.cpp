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
#include <vector>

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

// Required attributes whose empty value has a refusal of its own (a null name), so that only
// their white-space forms are compared with the empty one.
const Required kRequiredNotEmpty[] = {
    {"testdata/pmml/clustering_kmeans_iris.xml", "DerivedField", "name"},
    {"testdata/pmml/clustering_kmeans_iris.xml", "ClusteringField", "field"},
    {"scoring/plugins/knneval/tests/data/knn_iris_cls_k3_euclidean.xml", "ComparisonMeasure", "kind"},
    {"scoring/plugins/knneval/tests/data/knn_iris_cls_k3_euclidean.xml", "MiningField", "name"},
    {"scoring/plugins/knneval/tests/data/knn_iris_cls_k3_euclidean.xml", "DataField", "name"},
    {"testdata/pmml/iris_rpart_tree.xml", "DataField", "optype"},
    {"testdata/pmml/iris_rpart_tree.xml", "TreeModel", "functionName"},
    {"testdata/pmml/output_fields_tree.xml", "OutputField", "name"},
    {"scoring/plugins/genregeval/tests/data/documents/glm_gaussian.xml", "PPCell", "parameterName"},
};

// The document with the attribute of the first such element removed, or its value made empty
// (or `value` when given); empty text when no element carries it.
std::string Altered(const std::string& doc, const Required& r, bool remove, const std::string& value = "") {
    const std::string open = std::string("<") + r.element + " ";
    const std::string attribute = std::string(" ") + r.attribute + "=\"";
    for (size_t at = doc.find(open); at != std::string::npos; at = doc.find(open, at + 1)) {
        const size_t end = doc.find('>', at);
        const size_t name = doc.find(attribute, at);
        if (name == std::string::npos || name > end) continue;
        const size_t valueEnd = doc.find('"', name + attribute.size());
        std::string altered = doc;
        if (remove) altered.erase(name, valueEnd + 1 - name);
        else altered.replace(name + attribute.size(), valueEnd - name - attribute.size(), value);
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

// The code of a reading "code: message"; the whole reading when it is no refusal.
std::string Code(const std::string& reading) { return reading.substr(0, reading.find(':')); }

// A required value of white space only (spaces, a tab, a line feed) names nothing and is no
// value: each road refuses it as it refuses the empty value, with the same code, and with the
// same message where that is the missing or null attribute's (where the empty text is refused
// as the value it is, a name or number that is none, the message quotes the text as written).
TEST(EmptyAttributes, AWhiteSpaceRequiredAttributeIsRefusedAsAnEmptyOne) {
    std::vector<Required> rows(std::begin(kRequired), std::end(kRequired));
    rows.insert(rows.end(), std::begin(kRequiredNotEmpty), std::end(kRequiredNotEmpty));
    for (const Required& r : rows) {
        SCOPED_TRACE(std::string(r.document) + ": " + r.element + " " + r.attribute);
        const std::string doc = ReadFile(Source(r.document));
        ASSERT_FALSE(doc.empty());
        const std::string empty = Altered(doc, r, false);
        ASSERT_FALSE(empty.empty()) << "no such element with the attribute";
        const std::string core = CoreReading(empty);
        const std::string front = FrontEndReading(empty);
        EXPECT_NE(core, "built");
        for (const char* blank : {" ", "   ", "&#9;", " &#10; &#13;"}) {
            SCOPED_TRACE(std::string("value \"") + blank + "\"");
            const std::string altered = Altered(doc, r, false, blank);
            const std::string coreBlank = CoreReading(altered);
            const std::string frontBlank = FrontEndReading(altered);
            EXPECT_EQ(Code(coreBlank), Code(core)) << coreBlank;
            EXPECT_EQ(Code(frontBlank), Code(front)) << frontBlank;
            if (Code(core) == "260120" || Code(core) == "260285") {
                EXPECT_EQ(coreBlank, core);
                EXPECT_EQ(frontBlank, front);
            }
        }
    }
}

}  // namespace empty_attributes_test
