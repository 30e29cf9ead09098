// A name that points at nothing (a support vector's instance, a clustering field, a nearest-
// neighbour input) and a value that an enumerated attribute does not have are refused on both
// roads with the same message, which names the value, the attribute and the element; the
// document they were altered from is built.
#include "EndToEndFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace unresolved_names_test {

using namespace e2e;

// One row of the table: a document that builds, one text edit to it, and the exact refusal the
// edit must cause. The members are plain pointers to string literals or to the path arrays below,
// so a row owns nothing.
struct Alteration {
    const char* document;  // relative to the project root
    // Matched byte for byte, so attribute order, quotes and spacing must be those of the document.
    // It may stop in the middle of a tag, as the DerivedField row does, and the rest of the tag
    // then stays as it was.
    const char* from;      // its first occurrence is replaced
    const char* to;
    // One string serves both roads, so a row passes only when the two readers word the refusal
    // identically.
    const char* refusal;   // "code: message" on both roads
};

// Paths shared by several rows; like the paths spelled out in the table, they are resolved through
// Source().
const char kSvm[] = "scoring/plugins/svmeval/tests/data/e1071_iris_radial.xml";
const char kKMeans[] = "testdata/pmml/clustering_kmeans_iris.xml";
const char kKohonen[] = "scoring/plugins/clustereval/tests/data/documents/kohonen_iris.xml";
const char kKnn[] = "scoring/plugins/knneval/tests/data/knn_iris_cls_k3_euclidean.xml";
const char kNetwork[] = "scoring/plugins/neuraleval/tests/data/documents/nnet_iris_softmax.xml";

// The value named in a refusal need not be the one written by the edit. Renaming the instance sv14
// to zz99 leaves the support vector's reference behind, so the message names sv14; renaming it to
// sv16 instead collides with an existing id and gives the duplicate refusal.
const Alteration kAlterations[] = {
    {"scoring/plugins/svmeval/tests/data/e1071_iris_radial.xml", R"(<SupportVector vectorId="sv14"/>)",
     R"(<SupportVector vectorId="zz99"/>)", "260153: Invalid value: 'zz99' of attribute 'vectorId' in 'SupportVector'."},
    {"scoring/plugins/svmeval/tests/data/e1071_iris_radial.xml", R"(<VectorInstance id="sv14">)",
     R"(<VectorInstance id="zz99">)", "260153: Invalid value: 'sv14' of attribute 'vectorId' in 'SupportVector'."},
    {"testdata/pmml/clustering_kmeans_iris.xml", R"(<DerivedField name="z_Sepal.Length")",
     R"(<DerivedField name="zzz")",
     "260153: Invalid value: 'z_Sepal.Length' of attribute 'field' in 'ClusteringField'."},
    {"scoring/plugins/knneval/tests/data/knn_iris_cls_k3_euclidean.xml", R"(<ComparisonMeasure kind="distance">)",
     R"(<ComparisonMeasure kind="zzz">)", "260153: Invalid value: 'zzz' of attribute 'kind' in 'ComparisonMeasure'."},
    // Found by sweeping the other readers for the same two forms.
    {kSvm, R"(classificationMethod="OneAgainstOne")", R"(classificationMethod="zzz")",
     "260153: Invalid value: 'zzz' of attribute 'classificationMethod' in 'SupportVectorMachineModel'."},
    {kSvm, R"(<VectorInstance id="sv14">)", R"(<VectorInstance id="sv16">)",
     "260203: Duplicate definition of 'id': 'sv16', already in 'VectorDictionary'."},
    {kKMeans, R"(<ComparisonMeasure kind="distance">)", R"(<ComparisonMeasure kind="zzz">)",
     "260153: Invalid value: 'zzz' of attribute 'kind' in 'ComparisonMeasure'."},
    {"testdata/pmml/tree_iris_derived_tdict.xml", R"(<NormContinuous field="Petal.Length">)",
     R"(<NormContinuous field="Petal.Length" outliers="zzz">)",
     "260153: Invalid value: 'zzz' of attribute 'outliers' in 'NormContinuous'."},
    {kKohonen, R"(<ClusteringField field="m_Sepal.Length")", R"(<ClusteringField field="zzz")",
     "260153: Invalid value: 'zzz' of attribute 'field' in 'ClusteringField'."},
    {"testdata/pmml/iris_rpart_tree.xml", R"(functionName="classification")", R"(functionName="zzz")",
     "260153: Invalid value: 'zzz' of attribute 'functionName' in 'TreeModel'."},
    {kKnn, R"(functionName="classification")", R"(functionName="zzz")",
     "260153: Invalid value: 'zzz' of attribute 'functionName' in 'NearestNeighborModel'."},
    {kKnn, R"(<KNNInput field="Sepal.Length"/>)", R"(<KNNInput field="zzz"/>)",
     "260153: Invalid value: 'zzz' of attribute 'field' in 'KNNInput'."},
    {kKnn, R"(<InstanceField field="Sepal.Length" column="Sepal.Length"/>)",
     R"(<InstanceField field="zzz" column="Sepal.Length"/>)",
     "260153: Invalid value: 'zzz' of attribute 'field' in 'InstanceField'."},
    {kKnn, R"(<InstanceField field="Sepal.Length" column="Sepal.Length"/>)",
     R"(<InstanceField field="Sepal.Length" column="zzz"/>)",
     "260153: Invalid value: 'zzz' of attribute 'column' in 'InstanceField'."},
    {kNetwork, R"(functionName="classification")", R"(functionName="zzz")",
     "260153: Invalid value: 'zzz' of attribute 'functionName' in 'NeuralNetwork'."},
    {kNetwork, R"(normalizationMethod="softmax")", R"(normalizationMethod="zzz")",
     "260153: Invalid value: 'zzz' of attribute 'normalizationMethod' in 'NeuralNetwork'."},
    {kNetwork, R"(activationFunction="logistic")", R"(activationFunction="zzz")",
     "260179: Unsupported value 'zzz' of attribute 'activationFunction' in 'NeuralNetwork, expect 'an activation "
     "function of PMML 4.1'."},
    {kNetwork, R"(<NeuralOutput outputNeuron="11">)", R"(<NeuralOutput outputNeuron="zzz">)",
     "260153: Invalid value: 'zzz' of attribute 'outputNeuron' in 'NeuralOutput'."},
    {kNetwork, R"(column="in")", R"(column="zzz")", "260115: Missing node of 'zzz' element  in 'row'."},
};

// The document with the first occurrence of `from` replaced by `to`; empty when it has none.
std::string Replaced(std::string document, const std::string& from, const std::string& to) {
    const size_t at = document.find(from);
    // The empty result is the signal the test asserts on. Without this return, replace() would be
    // called with npos and throw std::out_of_range.
    if (at == std::string::npos) return std::string();
    // The parameter is a copy, so the caller's base text stays as it was read. The two texts may
    // differ in length, as when "distance" becomes "zzz".
    return document.replace(at, from.size(), to);
}

TEST(UnresolvedNames, AreRefusedNamingTheValueTheAttributeAndTheElement) {
    for (const Alteration& a : kAlterations) {
        // Document and replacement together identify a row; the searched text would not, since two
        // rows edit the same VectorInstance and two the same InstanceField.
        SCOPED_TRACE(std::string(a.document) + ": " + a.to);
        const std::string base = ReadFile(Source(a.document));
        // A failed ASSERT leaves the whole test, so later rows are not tried, whereas a failed
        // EXPECT below lets the loop go on.
        ASSERT_FALSE(base.empty());
        // The unaltered document must build on both roads first; otherwise a refusal further down
        // could come from the document and not from the edit.
        EXPECT_EQ(CoreReading(base), "built");
        EXPECT_EQ(FrontEndReading(base), "built");
        const std::string altered = Replaced(base, a.from, a.to);
        // Catches a row whose searched text has gone from the document, for example after the data
        // file was regenerated.
        ASSERT_FALSE(altered.empty()) << "the document holds no " << a.from;
        // The whole string is compared, code, punctuation and spacing included, so rewording a
        // message means changing its rows here.
        EXPECT_EQ(CoreReading(altered), a.refusal);
        EXPECT_EQ(FrontEndReading(altered), a.refusal);
    }
}

}  // namespace unresolved_names_test
