// What the model receives from small accepted ClusteringModel documents read through the model
// factory: the model kind, cluster labels, the encodings of indicator groups and MapValues
// groups (numeric categories under their exact keys), the standard model's per-field settings
// and comparison matrix.
#include "FactoryRead.h"

#include "clustereval/ClusteringResult.h"
#include "clustereval/KMeansModel.h"
#include "clustereval/StandardClusteringModel.h"
#include "clustereval/TwoStepClusterModel.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace translator_readings_test {

using namespace AkVelmoraScore_820;

// The tests assert that the result is not null before casting it to the class they expect.
std::unique_ptr<ScoreModel> Read(const std::string& document) { return clustertest::ReadText(document); }

// A model over x and y with two clusters; {MODEL}, {MEASURE} and {CLUSTER_ATTRIBUTES} vary.
std::string Standard(const std::string& model, const std::string& measure, const std::string& a = "",
                     const std::string& b = "", const std::string& extra = "") {
    // The defaults are part of what is tested: x has neither weight nor compare function, while y
    // has weight 4 and gaussSim. The extra text goes between the ClusteringFields and the
    // clusters, which is where a Comparisons element is inserted. An empty model argument leaves
    // algorithmName out altogether.
    return R"(<PMML version="4.1"><DataDictionary>
<DataField name="x" optype="continuous" dataType="double"/>
<DataField name="y" optype="continuous" dataType="double"/>
</DataDictionary>
<ClusteringModel functionName="clustering" numberOfClusters="2" )" +
           model + R"(>
<MiningSchema><MiningField name="x"/><MiningField name="y"/></MiningSchema>
<ComparisonMeasure kind="distance">)" +
           measure + R"(</ComparisonMeasure>
<ClusteringField field="x"/><ClusteringField field="y" fieldWeight="4" compareFunction="gaussSim"/>)" +
           extra + "<Cluster " + a + R"(><Array n="2" type="real">0 0</Array></Cluster>
<Cluster )" + b + R"(><Array n="2" type="real">10 10</Array></Cluster>
</ClusteringModel></PMML>)";
}

// Every cluster with the variances a two-step model needs.
std::string WithVariances(std::string document) {
    // Matches the end of a cluster whose last child is its Array, as Standard writes it.
    const std::string end = "</Array></Cluster>";
    const std::string with = R"(</Array><Covariances><Matrix><Array n="2" type="real">1 1</Array></Matrix></Covariances></Cluster>)";
    // The search goes on behind the text just inserted, so each cluster is extended once. Two
    // variances are added because the model has two continuous fields, x and y.
    for (size_t at = document.find(end); at != std::string::npos; at = document.find(end, at + with.size()))
        document.replace(at, end.size(), with);
    return document;
}

// The document is taken by value and edited as a copy, so the calls can be nested with
// WithVariances in either order.
std::string MeasureAttribute(std::string document, const std::string& attribute) {
    const std::string tag = R"(<ComparisonMeasure kind="distance")";
    // The tag is matched without its closing bracket, so the attribute lands inside the element.
    // The tag must be present: otherwise find gives npos and replace throws std::out_of_range.
    return document.replace(document.find(tag), tag.size(), tag + " " + attribute);
}

// The cases expected to be two-step carry sizes and variances, which that model needs, while the
// standard ones do without. In the last case the Extension has the value "other" and is taken in
// place of the x-measure attribute, so loglikelihood never counts and a standard model results.
TEST(TranslatorReadings, ModelKindByAlgorithmNameThenMeasure) {
    struct Case {
        const char* what;
        std::string document;
        bool twoStep;
    } cases[] = {
        {"no algorithm name", Standard("", "<euclidean/>"), false},
        {"lower-case kmeans is no K-means", Standard(R"(algorithmName="kmeans")", "<euclidean/>"), false},
        {"x-measure without Extension",
         MeasureAttribute(WithVariances(Standard("", "<euclidean/>", R"(size="3")", R"(size="4")")), R"(x-measure="loglikelihood")"),
         true},
        {"Extension of the measure",
         WithVariances(Standard("", R"(<Extension value="loglikelihood"/>)", R"(size="3")", R"(size="4")")),
         true},
        {"an Extension hides x-measure",
         MeasureAttribute(Standard("", R"(<euclidean/><Extension value="other"/>)"), R"(x-measure="loglikelihood")"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = Read(c.document);
        ASSERT_NE(model, nullptr);
        // Both casts are checked so that a third kind of model, for example K-means for the
        // lower-case name, fails too instead of passing merely as "not two-step".
        EXPECT_EQ(dynamic_cast<TwoStepClusterModel*>(model.get()) != nullptr, c.twoStep);
        EXPECT_EQ(dynamic_cast<StandardClusteringModel*>(model.get()) != nullptr, !c.twoStep);
    }
}

// Clusters are predicted as their "id", else their 1-based position; the cluster-ID field made
// for a model without a predicted field carries their display values.
TEST(TranslatorReadings, ClusterLabelsAndTheClusterIdField) {
    // The first cluster has an id and the second neither id nor name, so the expected labels are
    // "first" and "2", the latter being its position counted from 1.
    auto model = Read(Standard("", "<euclidean/>", R"(id="first")", ""));
    ASSERT_NE(model, nullptr);
    auto* clustering = dynamic_cast<ClusteringModel*>(model.get());
    EXPECT_EQ(clustering->GetTargetCategoryNames(), (std::vector<std::string>{"first", "2"}));
    const ScoreDictVar* target = model->GetTargetVar();
    // The document declares no predicted field, so a target variable exists only if the reader
    // made one; the checks that follow dereference it.
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetName(), "VelmoraScoreClusterID");
    EXPECT_EQ(target->GetVarType(), ScoreDictVar::STRING_VAR);
    EXPECT_EQ(model->GetVarRole("VelmoraScoreClusterID"), 1);
}

// The standard model's lists follow the ClusteringFields; the measure's own compare function
// does not last; a sparse matrix takes its defaults and its cells.
TEST(TranslatorReadings, StandardModelFieldSettingsAndMatrix) {
    // The matrix starts from 1 on the diagonal and 0.5 elsewhere, and its single cell then
    // overrides row 1, column 2.
    auto model = Read(Standard("", R"(<minkowski p-parameter="3"/>)", "", "",
                               R"(<Comparisons><Matrix nbRows="2" nbCols="2" diagDefault="1" offDiagDefault="0.5"><MatCell row="1" col="2">0</MatCell></Matrix></Comparisons>)"));
    ASSERT_NE(model, nullptr);
    auto* standard = dynamic_cast<StandardClusteringModel*>(model.get());
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->GetComparisonType(), StandardClusteringModel::kMinkowski);
    EXPECT_EQ(standard->GetParameterForMinkowski(), 3);
    EXPECT_EQ(standard->GetFieldWeight(), (std::vector<double>{1.0, 4.0}));
    // The document gives no similarityScale, yet the expected scales equal the field weights: 1
    // for x by default and 4 for y.
    EXPECT_EQ(standard->GetsimilarityScale(), (std::vector<double>{1.0, 4.0}));
    // x names no compare function and gets absDiff; y keeps the gaussSim of its own
    // ClusteringField.
    EXPECT_EQ(standard->GetCompareFunctionType(),
              (std::vector<StandardClusteringModel::CompareFunctionType>{StandardClusteringModel::kAbsDiff,
                                                                         StandardClusteringModel::kGaussSim}));
    // Cells are numbered from 1 in the document and from 0 in the vectors, so the cell at row 1,
    // column 2 is element [0][1] and becomes 0. Its mirror [1][0] keeps 0.5: the matrix is not
    // made symmetric.
    EXPECT_EQ(standard->GetMatrix(), (std::vector<std::vector<double>>{{1.0, 0.0}, {0.5, 1.0}}));
}

// A K-means model over a categorical field given as indicator fields: a run of NormDiscrete
// fields of one field encodes its values in run order; a single indicator of a two-category
// field maps its value to 1 and makes the field a flag; a later run of the same field keeps the
// first run's encoding.
TEST(TranslatorReadings, IndicatorGroupsBecomeEncodings) {
    // The ClusteringFields name just nx and c_blue, but the centre has five values: nx, then blue,
    // red, green, then ok_yes. The rest of the indicators are found by following the derived
    // fields from c_blue on. c_red2 comes after the run of ok and adds no sixth value.
    const std::string document = R"(<PMML version="4.1"><DataDictionary>
<DataField name="x" optype="continuous" dataType="double"/>
<DataField name="colour" optype="categorical" dataType="string"><Value value="red"/><Value value="green"/><Value value="blue"/></DataField>
<DataField name="ok" optype="categorical" dataType="string"><Value value="no"/><Value value="yes"/></DataField>
</DataDictionary>
<TransformationDictionary>
<DerivedField name="nx" optype="continuous" dataType="double"><NormContinuous field="x"><LinearNorm orig="0" norm="0"/><LinearNorm orig="10" norm="1"/></NormContinuous></DerivedField>
<DerivedField name="c_blue" optype="continuous" dataType="double"><NormDiscrete field="colour" value="blue"/></DerivedField>
<DerivedField name="c_red" optype="continuous" dataType="double"><NormDiscrete field="colour" value="red"/></DerivedField>
<DerivedField name="c_green" optype="continuous" dataType="double"><NormDiscrete field="colour" value="green"/></DerivedField>
<DerivedField name="ok_yes" optype="continuous" dataType="double"><NormDiscrete field="ok" value="yes"/></DerivedField>
<DerivedField name="c_red2" optype="continuous" dataType="double"><NormDiscrete field="colour" value="red"/></DerivedField>
</TransformationDictionary>
<ClusteringModel functionName="clustering" algorithmName="KMeans" numberOfClusters="1">
<MiningSchema><MiningField name="x"/><MiningField name="colour"/><MiningField name="ok"/></MiningSchema>
<ComparisonMeasure kind="distance"><squaredEuclidean/></ComparisonMeasure>
<ClusteringField field="nx" isCenterField="true"/><ClusteringField field="c_blue" isCenterField="TRUE"/>
<Cluster name="only"><Array n="5" type="real">0.5 0 0 0.7071067811865476 1</Array></Cluster>
</ClusteringModel></PMML>)";
    auto model = Read(document);
    ASSERT_NE(model, nullptr);
    auto* kmeans = dynamic_cast<KMeansModel*>(model.get());
    ASSERT_NE(kmeans, nullptr);
    const ClusteringModel::EncodingMap& encodings = kmeans->GetEncodingMap();
    // The codes follow the order of the indicators, blue, red, green, and not that of the data
    // dictionary, which starts with red. Were c_red2 to start a new encoding, red would lose its
    // code 1.
    EXPECT_EQ(encodings.at("colour"), (ClusteringModel::CategoryCodes{{"blue", 0}, {"red", 1}, {"green", 2}}));
    // The category "no" has no entry, as it has no indicator.
    EXPECT_EQ(encodings.at("ok"), (ClusteringModel::CategoryCodes{{"yes", 1}}));
    EXPECT_TRUE(model->GetDictionary()->GetVar("ok")->IsFlagVariable());
    EXPECT_FALSE(model->GetDictionary()->GetVar("colour")->IsFlagVariable());
    // Compared exactly, without tolerance: the value is the nonzero indicator entry of the centre,
    // √½ to double precision.
    EXPECT_EQ(kmeans->GetSetEncValue(), 0.7071067811865476);
    // Indicators add no normalisation entry, so x is the only one. The size is asserted because
    // the next line indexes the list.
    ASSERT_EQ(kmeans->GetNormSlopes().size(), 1u);
    // The line from (0, 0) to (10, 1) is one segment of slope 1/10 = 0.1.
    EXPECT_EQ(kmeans->GetNormSlopes()[0], std::vector<double>{0.1});
}

// Numeric categories of a MapValues group are filed under their exact keys: 1000001 and 1000002
// stay two categories, and a case of either finds its own cluster.
TEST(TranslatorReadings, NumericCategoriesKeepDistinctKeys) {
    // The two codes differ in the seventh digit on purpose: printed with the six significant
    // digits of a default stream both would read 1e+06 and fall together into one category. Each
    // MapValues has a one-row table that gives 1 for its own code and the default 0 for the other,
    // so it acts as an indicator.
    const std::string document = R"(<PMML version="4.1"><DataDictionary>
<DataField name="x" optype="continuous" dataType="double"/>
<DataField name="code" optype="categorical" dataType="integer"><Value value="1000001"/><Value value="1000002"/></DataField>
</DataDictionary>
<ClusteringModel functionName="clustering" algorithmName="KMeans" numberOfClusters="2">
<MiningSchema><MiningField name="x"/><MiningField name="code"/></MiningSchema>
<LocalTransformations>
<DerivedField name="nx" optype="continuous" dataType="double"><NormContinuous field="x"><LinearNorm orig="0" norm="0"/><LinearNorm orig="10" norm="1"/></NormContinuous></DerivedField>
<DerivedField name="code1" optype="continuous" dataType="double"><MapValues outputColumn="out" defaultValue="0"><FieldColumnPair field="code" column="in"/><InlineTable><row><in>1000001</in><out>1</out></row></InlineTable></MapValues></DerivedField>
<DerivedField name="code2" optype="continuous" dataType="double"><MapValues outputColumn="out" defaultValue="0"><FieldColumnPair field="code" column="in"/><InlineTable><row><in>1000002</in><out>1</out></row></InlineTable></MapValues></DerivedField>
</LocalTransformations>
<ComparisonMeasure kind="distance"><squaredEuclidean/></ComparisonMeasure>
<ClusteringField field="nx" isCenterField="true"/><ClusteringField field="code1" isCenterField="true"/><ClusteringField field="code2" isCenterField="true"/>
<Cluster name="one"><Array n="3" type="real">0.5 1 0</Array></Cluster>
<Cluster name="two"><Array n="3" type="real">0.5 0 1</Array></Cluster>
</ClusteringModel></PMML>)";
    auto model = Read(document);
    ASSERT_NE(model, nullptr);
    auto* kmeans = dynamic_cast<KMeansModel*>(model.get());
    ASSERT_NE(kmeans, nullptr);
    // The keys are the full digits as text, though the field is an integer one, and the codes
    // follow the order of code1 and code2.
    EXPECT_EQ(kmeans->GetEncodingMap().at("code"), (ClusteringModel::CategoryCodes{{"1000001", 0}, {"1000002", 1}}));
    // One pointer serves both calls of GetScore and is deleted once after the loop.
    ScoreResult* result = nullptr;
    // The expected clusters are positions, since the clusters have names but no ids. x is 5 in
    // both cases, which normalises to 0.5 and equals both centres, so the code alone decides the
    // winner.
    for (const auto& [code, cluster] : {std::make_pair(1000001.0, "1"), std::make_pair(1000002.0, "2")}) {
        CaseRecord record;
        record.Add("x", new NumericValue(5.0));
        record.Add("code", new NumericValue(code));
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        EXPECT_EQ(result->GetPrediction()->GetString(), cluster);
    }
    delete result;
}

}  // namespace translator_readings_test
