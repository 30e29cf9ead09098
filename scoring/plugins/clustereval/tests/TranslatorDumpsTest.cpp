// What the translator hands the models for small edge-case ClusteringModel documents, as a dump
// of the model read through the model factory: its kind, field names, category encodings,
// normalisation entries, cluster labels and the sizes and statistics of the two-step and
// anomaly detection clusters. Each expected dump is worked out from its document by hand.
#include "FactoryRead.h"

#include "clustereval/AnomalyDetectionModel.h"
#include "clustereval/KMeansModel.h"
#include "clustereval/KohonenModel.h"
#include "clustereval/StandardClusteringModel.h"
#include "clustereval/TwoStepClusterModel.h"
#include "clustereval/VlmClusterStats.h"

#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreVarStats.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace translator_dumps_test {

using namespace AkVelmoraScore_820;

// Each test checks the returned pointer for null before it uses the model, so a failed read shows
// up as a failed assertion rather than a crash.
std::unique_ptr<ScoreModel> Read(const std::string& document) { return clustertest::ReadText(document); }

// The casts are tried from top to bottom and the first that fits gives the name, so a class added
// here that derives from one of the others must come before its base. A model that fits none gives
// "?", which matches no expected dump.
std::string Kind(const ScoreModel& model) {
    if (dynamic_cast<const KMeansModel*>(&model) != nullptr) return "KMeans";
    if (dynamic_cast<const KohonenModel*>(&model) != nullptr) return "Kohonen";
    if (dynamic_cast<const TwoStepClusterModel*>(&model) != nullptr) return "TwoStep";
    if (dynamic_cast<const AnomalyDetectionModel*>(&model) != nullptr) return "AnomalyDetection";
    if (dynamic_cast<const StandardClusteringModel*>(&model) != nullptr) return "Standard";
    return "?";
}

// Values are joined by single spaces with none at the end, and an empty vector gives an empty
// string; that is why a field without normalisation is expected as "slopes ; intercepts ; breaks "
// with nothing in between. Numbers go through a default stream, which keeps six significant
// digits: 6/7 comes out as 0.857143, so the expected dumps carry rounded values.
template <typename T>
std::string List(const std::vector<T>& values) {
    std::ostringstream out;
    for (size_t i = 0; i < values.size(); ++i) out << (i > 0 ? " " : "") << values[i];
    return out.str();
}

// The statistics of the two-step and anomaly detection clusters by field position: size, then
// mean and variance of a continuous field (the variance as the model keeps it, the document's
// times (N - 1) / N), the counts of a categorical one.
void DumpClusters(std::ostream& out, const std::vector<VlmClusterStats>& clusters, const std::vector<bool>& continuous) {
    for (const VlmClusterStats& stats : clusters) {
        out << "cluster " << stats.GetId() << " size " << stats.GetCaseCount();
        // The position in the flag list is the position the cluster statistics are asked for, so
        // the flags must be in the order of the model's field names and hold one entry per field.
        for (size_t i = 0; i < continuous.size(); ++i) {
            const int position = static_cast<int>(i);
            // The variance printed is not the one in the document: with size 10 a document value
            // of 0.5 becomes 0.5 * 9 / 10 = 0.45. A wrong cluster size therefore shows up twice in
            // a dump, in the size and in each variance.
            if (continuous[i]) out << " | " << stats.GetMeanOfContVar(position) << " " << stats.GetVarianceOfContVar(position);
            else out << " | " << List(stats.GetCountsOfCatVar(position));
        }
        out << "\n";
    }
}

// Builds the text in a fixed order: kind, fields, encodings, normalisation, labels, then the
// two-step or anomaly detection parts. The expected strings are compared character by character,
// so a change to a separator or to the order here means changing the expected dumps as well.
std::string Dump(const ScoreModel& read) {
    // The cast is to a reference, so a model that is no ClusteringModel throws std::bad_cast and
    // fails the test instead of giving a partial dump.
    const auto& model = dynamic_cast<const ClusteringModel&>(read);
    std::ostringstream out;
    out << "kind " << Kind(model) << "\n";
    out << "fields " << List(model.GetFieldNames()) << "\n";
    // Categories come out in the order of the map, by name and not by code: codes red 0, green 1,
    // blue 2 print as "blue=2 green=1 red=0". Read the number, not the place in the line, to see
    // the encoding.
    for (const auto& [field, codes] : model.GetEncodingMap()) {
        out << "encoding " << field << ":";
        for (const auto& [category, code] : codes) out << " " << category << "=" << code;
        out << "\n";
    }
    // The slopes decide how many entries are printed; intercepts and break points are read at the
    // same index, so the three lists must run in parallel. n segments have n slopes and n
    // intercepts but n + 1 breaks, while a plain linear field has one slope and no breaks.
    for (size_t i = 0; i < model.GetNormSlopes().size(); ++i)
        out << "norm " << i << ": slopes " << List(model.GetNormSlopes()[i]) << "; intercepts "
            << List(model.GetNormIntercepts()[i]) << "; breaks " << List(model.GetNormBreakPoints()[i]) << "\n";
    out << "labels " << List(model.GetTargetCategoryNames()) << "\n";
    const auto* twoStep = dynamic_cast<const TwoStepClusterModel*>(&model);
    // One flag per field name in the same order, filled by the loop below and then handed to
    // DumpClusters, which picks mean and variance or counts by it.
    std::vector<bool> continuous;
    for (const std::string& name : model.GetFieldNames()) {
        const ScoreDictVar* var = model.GetDictionary()->GetVar(name);
        // A name without a dictionary variable counts as not continuous, so the null check has to
        // come before the measurement level is read.
        continuous.push_back(var != nullptr && var->GetMLevel() == ScoreDictVar::CONTINUOUS);
        // The sd lines are written while the flags are being collected, so they stand before the
        // cluster lines. The flag just pushed is true only for a non-null variable, which makes
        // the use of var here valid.
        if (twoStep != nullptr && continuous.back() && var->GetVarStats() != nullptr)
            out << "sd " << name << " " << var->GetVarStats()->GetStddev() << "\n";
    }
    if (twoStep != nullptr) DumpClusters(out, twoStep->GetClusters(), continuous);
    // The missing-proportion field is printed by name because it is absent from the field names;
    // its variance still appears in the overall list. In the test document the fields x and y have
    // fieldWeight 2 and 0.5, y being the missing proportion, and the list reads "2 0.5".
    if (const auto* anomaly = dynamic_cast<const AnomalyDetectionModel*>(&model)) {
        out << "missing proportion " << anomaly->GetMissPropVarName() << "; overall variances "
            << List(anomaly->GetOverallVariances()) << "\n";
        DumpClusters(out, anomaly->GetClusters(), continuous);
    }
    return out.str();
}

// The order of the Value elements matters: a two-step model numbers the categories by it (red 0,
// green 1, blue 2; no 0, yes 1), and the counts in a Partition are given in the same order.
// Reordering them changes the expected encodings.
const char* const kDictionary = R"(<DataDictionary>
<DataField name="x" optype="continuous" dataType="double"/>
<DataField name="y" optype="continuous" dataType="double"/>
<DataField name="colour" optype="categorical" dataType="string"><Value value="red"/><Value value="green"/><Value value="blue"/></DataField>
<DataField name="ok" optype="categorical" dataType="string"><Value value="no"/><Value value="yes"/></DataField>
</DataDictionary>)";

// The body follows the dictionary directly, so a case that needs a TransformationDictionary puts
// it in the body ahead of its ClusteringModel. The version is a parameter because some cases
// depend on it.
std::string Document(const std::string& version, const std::string& body) {
    return "<PMML version=\"" + version + "\">" + kDictionary + body + "</PMML>";
}

// The description is used as the trace message, which is how a failure inside the loop is tied to
// its document. The dump is the whole expected text, including the final newline.
struct Case {
    const char* what;
    std::string document;
    const char* dump;
};

// A K-means model of one centre over x normalised through the LinearNorm points given.
std::string KMeansOverNormalisation(const std::string& points) {
    // The cluster has a name but no id, so its expected label is its position, "1".
    return Document("4.1", R"(<ClusteringModel functionName="clustering" algorithmName="KMeans" numberOfClusters="1">
<MiningSchema><MiningField name="x"/></MiningSchema>
<LocalTransformations>
<DerivedField name="nx" optype="continuous" dataType="double"><NormContinuous field="x">)" + points +
                               R"(</NormContinuous></DerivedField>
</LocalTransformations>
<ComparisonMeasure kind="distance"><euclidean/></ComparisonMeasure>
<ClusteringField field="nx" isCenterField="true"/>
<Cluster name="only"><Array n="1" type="real">0</Array></Cluster>
</ClusteringModel>)");
}

// The normalisation dumps come from the lines through neighbouring points. For (0, 0), (10, 1),
// (20, 3) the first slope is 1/10 = 0.1 with intercept 0, the second (3 - 1)/10 = 0.2 with
// intercept 1 - 0.2 * 10 = -1. The points (5, 1), (0, 0) are sorted first, giving slope 0.2 and
// breaks 0 5.
TEST(TranslatorDumps, EdgeCaseDocuments) {
    // In the two-step case the sizes are 10 from the attribute, 25 from the Extension and 7 from
    // the Partition, so the variances are scaled by 9/10, 24/25 and 6/7: 2 becomes 1.92 and 3
    // becomes 2.88. For anomaly detection 0.5 * 3/4 = 0.375 and 1 * 5/6 = 0.833333. The 3.0
    // document gives 0.25 * 2/3 = 0.166667. In the indicator case two ClusteringFields stand for
    // four centre values, since c_red brings in the whole run of colour.
    const Case cases[] = {
        {"K-means: a three-point NormContinuous gives two segments, the centre-field reader keeps "
         "nothing for a FieldRef, clusters predicted as their id, else their 1-based position (a name is a display value only)",
         Document("4.1", R"(<ClusteringModel functionName="clustering" algorithmName="KMeans" numberOfClusters="3">
<MiningSchema><MiningField name="x"/><MiningField name="y"/></MiningSchema>
<LocalTransformations>
<DerivedField name="nx" optype="continuous" dataType="double"><NormContinuous field="x"><LinearNorm orig="0" norm="0"/><LinearNorm orig="10" norm="1"/><LinearNorm orig="20" norm="3"/></NormContinuous></DerivedField>
<DerivedField name="ry" optype="continuous" dataType="double"><FieldRef field="y"/></DerivedField>
</LocalTransformations>
<ComparisonMeasure kind="distance"><squaredEuclidean/></ComparisonMeasure>
<ClusteringField field="nx" isCenterField="true"/><ClusteringField field="ry" isCenterField="true"/>
<Cluster id="A"><Array n="2" type="real">0 0</Array></Cluster>
<Cluster><Array n="2" type="real">1 1</Array></Cluster>
<Cluster name="named" id="B"><Array n="2" type="real">2 2</Array></Cluster>
</ClusteringModel>)"),
         "kind KMeans\nfields x y\n"
         "norm 0: slopes 0.1 0.2; intercepts 0 -1; breaks 0 10 20\n"
         "norm 1: slopes ; intercepts ; breaks \n"
         "labels A 2 B\n"},
        {"K-means with indicator fields reads its centre fields linearly: a FieldRef gives slope 1, "
         "intercept 0 and no breaks; the indicator run encodes in run order",
         Document("4.1", R"(<TransformationDictionary>
<DerivedField name="rx" optype="continuous" dataType="double"><FieldRef field="x"/></DerivedField>
<DerivedField name="c_red" optype="continuous" dataType="double"><NormDiscrete field="colour" value="red"/></DerivedField>
<DerivedField name="c_blue" optype="continuous" dataType="double"><NormDiscrete field="colour" value="blue"/></DerivedField>
<DerivedField name="c_green" optype="continuous" dataType="double"><NormDiscrete field="colour" value="green"/></DerivedField>
</TransformationDictionary>
<ClusteringModel functionName="clustering" algorithmName="KMeans" numberOfClusters="1">
<MiningSchema><MiningField name="x"/><MiningField name="colour"/></MiningSchema>
<ComparisonMeasure kind="distance"><squaredEuclidean/></ComparisonMeasure>
<ClusteringField field="rx" isCenterField="true"/><ClusteringField field="c_red"/>
<Cluster name="only"><Array n="4" type="real">0 1 0 0</Array></Cluster>
</ClusteringModel>)"),
         "kind KMeans\nfields x colour\nencoding colour: blue=1 green=2 red=0\n"
         "norm 0: slopes 1; intercepts 0; breaks \nlabels 1\n"},
        {"K-means: points in descending order of orig are the line in ascending order (slope 0.2)",
         KMeansOverNormalisation(R"(<LinearNorm orig="5" norm="1"/><LinearNorm orig="0" norm="0"/>)"),
         "kind KMeans\nfields x\nnorm 0: slopes 0.2; intercepts 0; breaks 0 5\nlabels 1\n"},
        {"two-step: sizes from size, an N Extension and the Partition; fieldWeight absent is sd 1, 4 "
         "is sd 2; Partition counts in category order",
         Document("4.1", R"(<ClusteringModel functionName="clustering" algorithmName="TwoStep" numberOfClusters="3">
<MiningSchema><MiningField name="x"/><MiningField name="y"/><MiningField name="colour"/><MiningField name="ok"/></MiningSchema>
<ComparisonMeasure kind="distance"><Extension value="loglikelihood"/><euclidean/></ComparisonMeasure>
<ClusteringField field="x"/><ClusteringField field="y" fieldWeight="4"/><ClusteringField field="colour"/><ClusteringField field="ok"/>
<Cluster name="s" size="10"><Array n="2" type="real">1 2</Array>
<Partition name="p"><PartitionFieldStats field="colour"><Array n="3" type="int">5 3 2</Array></PartitionFieldStats><PartitionFieldStats field="ok"><Array n="2" type="int">4 6</Array></PartitionFieldStats></Partition>
<Covariances><Matrix><Array n="2" type="real">0.5 1.5</Array></Matrix></Covariances></Cluster>
<Cluster name="n"><Extension name="N" value="25"/><Array n="2" type="real">3 4</Array>
<Partition name="p"><PartitionFieldStats field="colour"><Array n="3" type="int">0 20 5</Array></PartitionFieldStats><PartitionFieldStats field="ok"><Array n="2" type="int">25 0</Array></PartitionFieldStats></Partition>
<Covariances><Matrix><Array n="2" type="real">2 3</Array></Matrix></Covariances></Cluster>
<Cluster name="q"><Array n="2" type="real">5 6</Array>
<Partition name="p" size="7"><PartitionFieldStats field="colour"><Array n="3" type="int">1 1 5</Array></PartitionFieldStats><PartitionFieldStats field="ok"><Array n="2" type="int">3 4</Array></PartitionFieldStats></Partition>
<Covariances><Matrix><Array n="2" type="real">1 1</Array></Matrix></Covariances></Cluster>
</ClusteringModel>)"),
         "kind TwoStep\nfields x y colour ok\n"
         "encoding colour: blue=2 green=1 red=0\nencoding ok: no=0 yes=1\n"
         "labels s n q\nsd x 1\nsd y 2\n"
         "cluster 0 size 10 | 1 0.45 | 2 1.35 | 5 3 2 | 4 6\n"
         "cluster 1 size 25 | 3 1.92 | 4 2.88 | 0 20 5 | 25 0\n"
         "cluster 2 size 7 | 5 0.857143 | 6 0.857143 | 1 1 5 | 3 4\n"},
        {"anomaly detection: the missing-proportion field is neither a field nor continuous, its "
         "variance is among the overall ones",
         Document("4.1", R"(<ClusteringModel functionName="clustering" algorithmName="AnomalyDetection" numberOfClusters="2">
<MiningSchema><MiningField name="x"/><MiningField name="ok"/><MiningField name="y"><Extension name="missingPropVar"/></MiningField></MiningSchema>
<ComparisonMeasure kind="distance"><euclidean/></ComparisonMeasure>
<ClusteringField field="x" fieldWeight="2"/><ClusteringField field="ok"/><ClusteringField field="y" fieldWeight="0.5"/>
<Cluster name="a" size="4"><Extension name="meanClusterDistance" value="1"/><Array n="2" type="real">1 0.25</Array>
<Partition name="p"><PartitionFieldStats field="ok"><Array n="2" type="int">1 3</Array></PartitionFieldStats></Partition>
<Covariances><Matrix><Array n="2" type="real">0.5 0.125</Array></Matrix></Covariances></Cluster>
<Cluster name="b" size="6"><Extension name="meanClusterDistance" value="2"/><Array n="2" type="real">3 0</Array>
<Partition name="p"><PartitionFieldStats field="ok"><Array n="2" type="int">6 0</Array></PartitionFieldStats></Partition>
<Covariances><Matrix><Array n="2" type="real">1 0</Array></Matrix></Covariances></Cluster>
</ClusteringModel>)"),
         "kind AnomalyDetection\nfields x ok\nencoding ok: no=0 yes=1\nlabels a b\n"
         "missing proportion y; overall variances 2 0.5\n"
         "cluster 0 size 4 | 1 0.375 | 1 3\n"
         "cluster 1 size 6 | 3 0.833333 | 6 0\n"},
        {"a 3.0 two-step document without ClusteringField elements: the field keeps sd 1",
         Document("3.0", R"(<ClusteringModel functionName="clustering" algorithmName="TwoStep" numberOfClusters="1">
<MiningSchema><MiningField name="x"/></MiningSchema>
<ComparisonMeasure kind="distance"><squaredEuclidean/></ComparisonMeasure>
<Cluster name="one" size="3"><Array n="1" type="real">2</Array><Covariances><Matrix><Array n="1" type="real">0.25</Array></Matrix></Covariances></Cluster>
</ClusteringModel>)"),
         "kind TwoStep\nfields x\nlabels one\nsd x 1\ncluster 0 size 3 | 2 0.166667\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ScoreModel> model = Read(c.document);
        // A null model ends the whole test, because Dump would dereference it; a differing dump is
        // only recorded and the next case still runs.
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(Dump(*model), c.dump);
    }
}

// Two LinearNorm points at one orig make no line: the document is refused naming the field.
TEST(TranslatorDumps, NormalisationPointsAtOneOrigAreRefused) {
    // The slope would be (1 - 0)/(5 - 5), a division by zero, so there is no line to hand to the
    // model.
    const std::string document =
        KMeansOverNormalisation(R"(<LinearNorm orig="5" norm="0"/><LinearNorm orig="5" norm="1"/>)");
    // The factory is called directly here instead of through Read, so the plugin folder has to be
    // set first and the exception can be examined in the test.
    ASSERT_TRUE(VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR));
    std::istringstream in(document);
    try {
        std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, {"ClusteringModel"}, "UTF-8"));
        // Reached only if the factory returned without throwing, which is itself the failure. An
        // exception of another type is not caught below and is reported by the test framework.
        ADD_FAILURE() << "read";
    } catch (const VlmException& e) {
        EXPECT_EQ(e.GetErrorCode(), 260157);
        // The message is expected to name the raw field x, not the derived field nx that holds the
        // points.
        EXPECT_EQ(e.ConstructMessage(), "Invalid value range of variable: 'x'.");
    }
}

// A later 4 version and its revisions are the 4.x vocabulary: a two-step model takes its fields
// in the order of its ClusteringFields (here not the mining schema's), as in 4.1.
TEST(TranslatorDumps, LaterFourVersionsReadAsFourOne) {
    // The cluster arrays follow the ClusteringFields, so in cluster s the mean 1 and variance 0.5
    // belong to y and the mean 2 and variance 1.5 to x. Following the mining schema instead would
    // swap them, and the fieldWeight of 4 goes with y.
    const std::string body = R"(<ClusteringModel functionName="clustering" algorithmName="TwoStep" numberOfClusters="2">
<MiningSchema><MiningField name="x"/><MiningField name="y"/><MiningField name="ok"/></MiningSchema>
<ComparisonMeasure kind="distance"><Extension value="loglikelihood"/><euclidean/></ComparisonMeasure>
<ClusteringField field="y" fieldWeight="4"/><ClusteringField field="x"/><ClusteringField field="ok"/>
<Cluster name="s" size="10"><Array n="2" type="real">1 2</Array>
<Partition name="p"><PartitionFieldStats field="ok"><Array n="2" type="int">4 6</Array></PartitionFieldStats></Partition>
<Covariances><Matrix><Array n="2" type="real">0.5 1.5</Array></Matrix></Covariances></Cluster>
<Cluster name="n" size="25"><Array n="2" type="real">3 4</Array>
<Partition name="p"><PartitionFieldStats field="ok"><Array n="2" type="int">25 0</Array></PartitionFieldStats></Partition>
<Covariances><Matrix><Array n="2" type="real">2 3</Array></Matrix></Covariances></Cluster>
</ClusteringModel>)";
    std::unique_ptr<ScoreModel> reference = Read(Document("4.1", body));
    ASSERT_NE(reference, nullptr);
    const std::string expected = Dump(*reference);
    // rfind with position 0 can match only at the start, so this is a prefix check. It pins the
    // field order in the reference itself; without it, all versions could agree on a wrong order
    // and the comparison below would still hold.
    ASSERT_EQ(expected.rfind("kind TwoStep\nfields y x ok\n", 0), 0u) << expected;
    // The list covers versions before and after 4.1 and some with a third number; each must give
    // the very dump of the 4.1 document.
    for (const char* version : {"4.0", "4.2", "4.4", "4.4.1", "4.1.2"}) {
        SCOPED_TRACE(version);
        std::unique_ptr<ScoreModel> model = Read(Document(version, body));
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(Dump(*model), expected);
    }
}

}  // namespace translator_dumps_test
