// Small ClusteringModel documents read through the model factory: every refusal gives its
// message id and arguments and no model (LeakSanitizer checks that the partly built model and
// its dictionaries are gone), and the repaired readings of cluster counts, normalisation lists,
// comparison matrices, target labels and numeric category keys.
#include "clustereval/ClusteringResult.h"
#include "clustereval/KMeansModel.h"
#include "clustereval/StandardClusteringModel.h"
#include "clustereval/ClusteringTranslator.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"

#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace translator_refusals_test {

using namespace AkVelmoraScore_820;

// A K-means model over x and y normalised to [0, 1] by centre fields in LocalTransformations.
const char kKMeans[] = R"(<PMML version="4.1"><DataDictionary>
<DataField name="x" optype="continuous" dataType="double"/>
<DataField name="y" optype="continuous" dataType="double"/>
</DataDictionary>
<ClusteringModel functionName="clustering" algorithmName="KMeans" numberOfClusters="2">
<MiningSchema><MiningField name="x"/><MiningField name="y"/></MiningSchema>
<LocalTransformations>
<DerivedField name="nx" optype="continuous" dataType="double"><NormContinuous field="x"><LinearNorm orig="0" norm="0"/><LinearNorm orig="10" norm="1"/></NormContinuous></DerivedField>
<DerivedField name="ny" optype="continuous" dataType="double"><NormContinuous field="y"><LinearNorm orig="0" norm="0"/><LinearNorm orig="10" norm="1"/></NormContinuous></DerivedField>
</LocalTransformations>
<ComparisonMeasure kind="distance"><squaredEuclidean/></ComparisonMeasure>
<ClusteringField field="nx" isCenterField="true"/><ClusteringField field="ny" isCenterField="true"/>
<Cluster name="a"><Array n="2" type="real">0 0</Array></Cluster>
<Cluster name="b"><Array n="2" type="real">1 1</Array></Cluster>
</ClusteringModel></PMML>)";

// A standard model comparing raw x and y.
const char kStandard[] = R"(<PMML version="4.1"><DataDictionary>
<DataField name="x" optype="continuous" dataType="double"/>
<DataField name="y" optype="continuous" dataType="double"/>
</DataDictionary>
<ClusteringModel functionName="clustering" numberOfClusters="2">
<MiningSchema><MiningField name="x"/><MiningField name="y"/></MiningSchema>
<ComparisonMeasure kind="distance"><euclidean/></ComparisonMeasure>
<ClusteringField field="x"/><ClusteringField field="y"/>
<Cluster name="a"><Array n="2" type="real">0 0</Array></Cluster>
<Cluster name="b"><Array n="2" type="real">10 10</Array></Cluster>
</ClusteringModel></PMML>)";

// Edits the first occurrence only and works on a copy, so the template passed in stays as it was.
// The search is case-sensitive and exact, line breaks included. When the pattern is absent, the
// test is marked failed with the pattern as its text and the document comes back unedited. That
// way a pattern that no longer fits its template shows up by itself and not just as an odd message
// id from the reader.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // The guard is needed as well as the expectation above, because EXPECT_NE does not leave the
    // function and std::string::replace throws std::out_of_range when its position is npos.
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The factory gives back a raw pointer, and the unique_ptr takes it over at once, so the caller
// deletes the model however it leaves its scope. The result may be null, which callers have to
// test for. An exception from the factory passes straight through, since nothing is caught here.
std::unique_ptr<ScoreModel> Read(const std::string& document) {
    // Set on every read, ahead of the factory call, so a test gives the same answer when it is run
    // alone or in another order.
    EXPECT_TRUE(VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR));
    std::istringstream in(document);
    return std::unique_ptr<ScoreModel>(ModelFactory::MakeModelFromXML(in, {"ClusteringModel"}, "UTF-8"));
}

// Turns one read into a string that can be compared: "ok" when the lambda ends normally, otherwise
// the message id with its arguments in brackets. The model lives inside the lambda, so a
// successful read is destroyed again before the string is returned and no model carries over into
// the next case.
std::string Outcome(const std::string& document) {
    return thrown::Outcome([&] {
        std::unique_ptr<ScoreModel> model = Read(document);
        // A null model without an exception would otherwise end the lambda normally and count as
        // "ok". Throwing here gives it a text of its own, which matches neither "ok" nor an
        // expected message id.
        if (!model) throw std::runtime_error("no model and no message");
    });
}

// One row of a refusal table. The document is held by value because Replace returns a temporary,
// while the label and the expected text are string literals that live as long as the program.
struct Refusal {
    const char* what;
    std::string document;
    // The id, then the arguments in brackets with semicolons between them, and empty brackets when
    // there are none, as in E260134(). The whole string is compared, so the order and the exact
    // spelling of the arguments count: a count written as 2.5 has to come back as 2.5.
    const char* expected;
};

// A row makes the smallest change that leads to its message, so the refusal can be put down to
// that change. The count rows show the order of arguments: both templates hold two Cluster
// elements, so declaring 1, 0 or 3 gives the declared number first and the 2 elements found after
// it.
TEST(TranslatorRefusals, EveryRefusalGivesItsMessageAndNoModel) {
    const std::string k = kKMeans, s = kStandard;
    // The standard document with a Comparisons matrix of the given attributes and one cell.
    const auto withMatrix = [&s](const std::string& matrix, const std::string& cell) {
        // The start tag of cluster a is replaced by the matrix followed by that same tag, so both
        // clusters stay in the document and the matrix stands before them. The matrix holds just
        // the one cell, with value 1, whatever size its attributes declare.
        return Replace(s, "<Cluster name=\"a\">",
                       "<Comparisons><Matrix " + matrix + "><MatCell " + cell + ">1</MatCell></Matrix></Comparisons>"
                       "<Cluster name=\"a\">");
    };
    // The matrix rows test limits and spelling separately. Row 2147483648 is one more than the
    // largest 32-bit int, 2147483647. Rows 1e0 and column 2.0 are whole numbers inside a 2 by 2
    // matrix and are still refused, so the written form matters and not only the value. In the
    // 100000 by 100000 matrix each size fits an int, but the product is 10000000000 cells, which
    // does not; the message names nbRows.
    const Refusal cases[] = {
        {"no version", Replace(k, R"(<PMML version="4.1">)", "<PMML>"), "E260120(version;PMML)"},
        {"not scorable, any case", Replace(k, "numberOfClusters=\"2\">", "numberOfClusters=\"2\" isScorable=\"FaLsE\">"),
         "E260281(isScorable;PMML)"},
        {"no mining schema", Replace(k, R"(<MiningSchema><MiningField name="x"/><MiningField name="y"/></MiningSchema>)", ""),
         "E260114(MiningSchema)"},
        {"no active field",
         Replace(k, R"(<MiningField name="x"/><MiningField name="y"/>)",
                 R"(<MiningField name="x" usageType="supplementary"/>)"),
         "E260134()"},
        {"unknown mining field", Replace(k, R"(<MiningField name="x"/>)", R"(<MiningField name="z"/>)"),
         "E260124(z;DataDictionary)"},
        {"cluster count not an integer", Replace(k, R"(numberOfClusters="2")", R"(numberOfClusters="2.5")"),
         "E260151(2.5;integer)"},
        {"empty cluster count", Replace(k, R"(numberOfClusters="2")", R"(numberOfClusters="")"),
         "E260120(numberOfClusters;ClusteringModel)"},
        // More Cluster elements than declared: counted before any list is filled.
        {"more clusters than declared", Replace(k, R"(numberOfClusters="2")", R"(numberOfClusters="1")"),
         "E260242(1;numberOfClusters;2;Cluster;ClusteringModel)"},
        {"no cluster declared", Replace(k, R"(numberOfClusters="2")", R"(numberOfClusters="0")"),
         "E260242(0;numberOfClusters;2;Cluster;ClusteringModel)"},
        {"fewer clusters than declared", Replace(k, R"(numberOfClusters="2")", R"(numberOfClusters="3")"),
         "E260242(3;numberOfClusters;2;Cluster;ClusteringModel)"},
        {"integer centre array", Replace(k, R"(<Array n="2" type="real">0 0)", R"(<Array n="2" type="int">0 0)"),
         "E260179(int;type;Cluster;real)"},
        {"centre of another length", Replace(k, R"(<Array n="2" type="real">0 0)", R"(<Array n="3" type="real">0 0 0)"),
         "E260248(3;numberOfClusters;2)"},
        {"one LinearNorm", Replace(k, R"(<LinearNorm orig="10" norm="1"/></NormContinuous></DerivedField>
<DerivedField name="ny")",
                                   R"(</NormContinuous></DerivedField>
<DerivedField name="ny")"),
         "E260176(LinearNorm;NormContinuous)"},
        {"K-means without centre fields",
         Replace(k, R"(<ClusteringField field="nx" isCenterField="true"/><ClusteringField field="ny" isCenterField="true"/>)",
                 ""),
         "E260115(CenterFields;PMML)"},
        // More normalising fields than continuous fields: refused before the lists are written.
        {"more normalisations than fields",
         Replace(Replace(k, "</LocalTransformations>",
                         R"(<DerivedField name="nz" optype="continuous" dataType="double"><NormContinuous field="x"><LinearNorm orig="0" norm="0"/><LinearNorm orig="5" norm="1"/></NormContinuous></DerivedField></LocalTransformations>)"),
                 "</ComparisonMeasure>", R"(</ComparisonMeasure><ClusteringField field="nz" isCenterField="true"/>)"),
         "E260251(3;DerivedField;LocalTransformations;2;MiningField;MiningSchema)"},
        {"unknown measure", Replace(s, "<euclidean/>", "<Extension/><euclidean/>"), "E260152(Extension;ComparisonMeasure)"},
        {"minkowski p not an integer", Replace(s, "<euclidean/>", R"(<minkowski p-parameter="2.0"/>)"),
         "E260151(2.0;integer)"},
        {"minkowski without p", Replace(s, "<euclidean/>", R"(<minkowski p-parameter=""/>)"),
         "E260120(p-parameter;minkowski)"},
        {"unknown compare function", Replace(s, R"(<ClusteringField field="x"/>)", R"(<ClusteringField field="x" compareFunction="near"/>)"),
         "E260153(near;compareFunction;field)"},
        {"zero field weight", Replace(s, R"(<ClusteringField field="x"/>)", R"(<ClusteringField field="x" fieldWeight="0"/>)"),
         "E260182(0;fieldWeight)"},
        // A matrix cell outside the declared matrix (rows and columns count from 1).
        {"matrix cell below the matrix",
         withMatrix(R"(nbRows="2" nbCols="2")", R"(row="3" col="1")"),
         "E260153(3;row;MatCell)"},
        {"matrix cell in column 0",
         withMatrix(R"(nbRows="2" nbCols="2")", R"(row="1" col="0")"),
         "E260153(0;col;MatCell)"},
        // Indices and sizes beyond every int are checked before they are cast.
        {"matrix cell in row 2^31",
         withMatrix(R"(nbRows="2" nbCols="2")", R"(row="2147483648" col="1")"),
         "E260153(2147483648;row;MatCell)"},
        {"matrix cell in row -5",
         withMatrix(R"(nbRows="2" nbCols="2")", R"(row="-5" col="1")"),
         "E260153(-5;row;MatCell)"},
        {"matrix cell in row 1.5",
         withMatrix(R"(nbRows="2" nbCols="2")", R"(row="1.5" col="1")"),
         "E260153(1.5;row;MatCell)"},
        {"matrix cell in row 1e0",
         withMatrix(R"(nbRows="2" nbCols="2")", R"(row="1e0" col="1")"),
         "E260153(1e0;row;MatCell)"},
        {"matrix cell in column 2.0",
         withMatrix(R"(nbRows="2" nbCols="2")", R"(row="1" col="2.0")"),
         "E260153(2.0;col;MatCell)"},
        {"matrix cell in row 10^40",
         withMatrix(R"(nbRows="2" nbCols="2")", R"(row="10000000000000000000000000000000000000000" col="1")"),
         "E260153(10000000000000000000000000000000000000000;row;MatCell)"},
        {"matrix of 2e0 rows",
         withMatrix(R"(nbRows="2e0" nbCols="2")", R"(row="1" col="1")"),
         "E260153(2e0;nbRows;Matrix)"},
        {"matrix of 1e10 rows",
         withMatrix(R"(nbRows="1e10" nbCols="2")", R"(row="1" col="1")"),
         "E260153(1e10;nbRows;Matrix)"},
        {"matrix of 100000 by 100000",
         withMatrix(R"(nbRows="100000" nbCols="100000")", R"(row="1" col="1")"),
         "E260153(100000;nbRows;Matrix)"},
        // A predicted field with fewer labels than clusters would be indexed past its end.
        {"target with fewer labels than clusters",
         Replace(Replace(s, "</DataDictionary>",
                         R"(<DataField name="cl" optype="categorical" dataType="string"><Value value="a"/></DataField></DataDictionary>)"),
                 "</MiningSchema>", R"(<MiningField name="cl" usageType="predicted"/></MiningSchema>)"),
         "E260260(1;cl;2;Cluster)"},
        {"two-step cluster without size",
         Replace(Replace(s, "numberOfClusters=\"2\"", "algorithmName=\"TwoStep\" numberOfClusters=\"2\""),
                 "<Cluster name=\"b\">", "<Cluster name=\"b\" size=\"3\">"),
         "E260285(size;ModelStats)"},
        {"negative size", Replace(s, "<Cluster name=\"a\">", "<Cluster name=\"a\" size=\"-1\">"), "E260182(-1;size)"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every row that differs,
    // each under its label. Outcome returns a std::string, so the expected pointer is compared by
    // its characters and not by its address.
    for (const Refusal& c : cases) EXPECT_EQ(Outcome(c.document), c.expected) << c.what;
}

// Returns the whole file as one string for Replace to edit. Binary mode keeps the line ends as
// they are stored, which matters because patterns are matched byte for byte. A file that cannot be
// opened fails the test under its name and yields an empty string, after which the edits of that
// document fail too.
std::string DocumentFile(const std::string& name) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/documents/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    // Stream buffer iterators do not skip white space, unlike istream_iterator, so blanks and line
    // breaks of the document are kept.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The translator's remaining codes, each from the smallest change of a document that reads.
// Three codes no document reaches: 260181 (a flag field has two categories, and a mapping of
// another count is refused before as a count mismatch), 260247 (every cluster of a two-step or
// anomaly model gives its size or is refused) and 260294 (raised inside the reader of derived
// fields, which reads a document it cannot take without its derived fields).
TEST(TranslatorRefusals, EveryCodeOfTheTranslatorHasItsDocument) {
    const std::string k = kKMeans;
    // The documents from files are loaded once and every row edits its own copy. Patterns quote
    // them literally, down to numbers such as 1.6000000000000001, so writing a document again with
    // another number format or attribute order means changing the patterns here as well.
    const std::string t = DocumentFile("twostep_0.xml");
    const std::string a = DocumentFile("anomaly.xml");
    const std::string n = DocumentFile("kmeans_mixed_normdiscrete.xml");
    // K-means with a categorical field c beside x and y.
    const std::string kc =
        Replace(Replace(k, "</DataDictionary>",
                        R"(<DataField name="c" optype="categorical" dataType="string"><Value value="a"/><Value value="b"/></DataField></DataDictionary>)"),
                R"(<MiningField name="y"/>)", R"(<MiningField name="y"/><MiningField name="c"/>)");
    // A derived field m that maps one input value to 1, with FIELD and IN as places to fill. It
    // ends with the closing LocalTransformations tag because it is put in place of that tag. The
    // capital letters matter: Replace takes the first match, and neither FieldColumnPair,
    // InlineTable nor the in element matches FIELD or IN.
    const std::string mapValues = R"(<DerivedField name="m" optype="continuous" dataType="double"><MapValues outputColumn="out">)"
                                  R"(<FieldColumnPair field="FIELD" column="in"/><InlineTable><row><in>IN</in><out>1</out></row>)"
                                  R"(</InlineTable></MapValues></DerivedField></LocalTransformations>)";
    // Adds the mapped field m in two places, as a derived field and as a third centre field. The
    // centres keep two values for what are now three fields, yet the expected messages are those
    // of the mapping. Field x is in the dictionary but continuous, so mapping it is refused as
    // E260124(x;DataDictionary); field c has the categories a and b, so the input z gives
    // E260127(z;c).
    auto withMap = [&](const std::string& field, const std::string& in) {
        std::string derived = Replace(Replace(mapValues, "FIELD", field), "IN", in);
        return Replace(Replace(kc, "</LocalTransformations>", derived), R"(<ClusteringField field="ny" isCenterField="true"/>)",
                       R"(<ClusteringField field="ny" isCenterField="true"/><ClusteringField field="m" isCenterField="true"/>)");
    };
    // The counts of the three categories of c1 in one cluster. Together with the two of c2 a
    // cluster needs 3 + 2 = 5 counts; with this element cut out 2 are left, which gives
    // E260250(2;Array;5). The other clusters keep theirs, since Replace changes one place.
    const std::string c1Stats = R"(<PartitionFieldStats field="c1"><Array n="3" type="int">10 6 4</Array></PartitionFieldStats>)";
    // Some rows need several edits for one message. The mean cluster distance is removed from all
    // four clusters, one Replace for each value, so that none is left in the model. In the row on
    // statistics, c2 loses its ClusteringField but keeps its statistics, and the message names c2
    // as the field that has no partner.
    const Refusal cases[] = {
        {"a centre field without expression",
         Replace(k, R"(<DerivedField name="ny" optype="continuous" dataType="double"><NormContinuous field="y"><LinearNorm orig="0" norm="0"/><LinearNorm orig="10" norm="1"/></NormContinuous></DerivedField>)",
                 R"(<DerivedField name="ny" optype="continuous" dataType="double"/>)"),
         "E260283(TransformationDictionary)"},
        {"a normalisation of a categorical field", Replace(kc, R"(<NormContinuous field="x">)", R"(<NormContinuous field="c">)"),
         "E260180(continuous;optype;c)"},
        {"a mapped centre field that is not categorical", withMap("x", "1"), "E260124(x;DataDictionary)"},
        {"a mapped value that is no category", withMap("c", "z"), "E260127(z;c)"},
        {"an indicator named as a data field",
         Replace(n, R"(<DerivedField name="is_setosa")", R"(<DerivedField name="Sepal.Length")"), "E260202(Sepal.Length;DataDictionary)"},
        // Refused by the document check every plug-in shares, before the translator reads it.
        {"an indicator of a field that is not there",
         Replace(n, R"(<NormDiscrete field="Species" value="setosa"/>)", R"(<NormDiscrete field="Kind" value="setosa"/>)"),
         "E260125(Kind;DataDictionary;TransformationDictionary)"},
        {"an indicator of a value that is no category",
         Replace(n, R"(<NormDiscrete field="Species" value="setosa"/>)", R"(<NormDiscrete field="Species" value="rosa"/>)"),
         "E260127(rosa;Species)"},
        {"a categorical field without values",
         Replace(t, R"(<DataField name="c2" optype="categorical" dataType="string"><Value value="p"/><Value value="q"/></DataField>)",
                 R"(<DataField name="c2" optype="categorical" dataType="string"/>)"),
         "E260126(c2)"},
        {"cluster statistics that miss a field's counts", Replace(t, c1Stats, ""), "E260250(2;Array;5)"},
        {"statistics of a field that is no clustering field",
         Replace(Replace(t, "</DataDictionary>",
                         R"(</DataDictionary><TransformationDictionary><DerivedField name="d" optype="continuous" dataType="double"><FieldRef field="x1"/></DerivedField></TransformationDictionary>)"),
                 R"(<ClusteringField field="c2"/>)", ""),
         "E260122(c2;ClusteringField)"},
        {"an anomaly model without mean cluster distances",
         Replace(Replace(Replace(Replace(a, R"(<Extension name="meanClusterDistance" value="1.6000000000000001"/>)", ""),
                                 R"(<Extension name="meanClusterDistance" value="2.1000000000000001"/>)", ""),
                         R"(<Extension name="meanClusterDistance" value="0"/>)", ""),
                 R"(<Extension name="meanClusterDistance" value="1.8999999999999999"/>)", ""),
         "E260121(value;meanClusterDistance;AnomalyDetection)"},
        {"a derived field with two expressions",
         Replace(t, "</DataDictionary>",
                 R"(</DataDictionary><TransformationDictionary><DerivedField name="d" optype="continuous" dataType="double"><FieldRef field="x1"/><FieldRef field="x2"/></DerivedField></TransformationDictionary>)"),
         "E260274(DerivedField)"},
    };
    // The documents are all built when the table is initialised, before this loop starts. A
    // pattern that was not found is therefore reported earlier and under its own text, without the
    // label of the row it belongs to.
    for (const Refusal& c : cases) EXPECT_EQ(Outcome(c.document), c.expected) << c.what;
}

// Sanity of the two templates: both are read and score.
TEST(TranslatorRefusals, TemplatesAreRead) {
    // Here "ok" means that the factory returned a model and threw nothing. It is the basis for
    // both tables: the unedited template reads, so a message in a row comes from the edit.
    EXPECT_EQ(Outcome(kKMeans), "ok");
    EXPECT_EQ(Outcome(kStandard), "ok");
}

}  // namespace translator_refusals_test
