// Every plug-in reads a document in the encoding its XML declaration names, the same way: a
// field name written with bytes outside ASCII is decoded as the declaration says and handed to
// the caller in the caller's encoding, and bytes that are not text in the declared encoding are
// refused with the same message whichever plug-in would read the document. Each case alters a
// test document of a plug-in of the build's plug-in folder.
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace declared_encoding_test {

using namespace AkVelmoraScore_820;

// A document of each of the fifteen plug-ins, the model names it is read with, whether the
// model's dictionary lists the document's fields (the rule models keep items, not fields), and
// whether it lists them in the caller's encoding: the nearest-neighbour model builds itself
// through files of its own in UTF-8 and hands its names in UTF-8 whatever the caller's encoding.
struct PluginDocument {
    const char* path;  // below the source tree
    std::vector<std::string> names;
    bool listsFields = true;
    bool inCallerEncoding = true;
};

const std::vector<std::string> kPmmlNames = {
    "RegressionModel", "TreeModel",       "NaiveBayesModel",        "SupportVectorMachineModel",
    "NeuralNetwork",   "ClusteringModel", "GeneralRegressionModel", "RuleSetModel",
    "TimeSeriesModel", "AssociationModel", "BayesNetModel",         "MiningModel",
};

const PluginDocument kDocuments[] = {
    {"testdata/pmml/iris_lm_setosa.xml", kPmmlNames},
    {"testdata/pmml/iris_rpart_tree.xml", kPmmlNames},
    {"scoring/plugins/nbeval/tests/data/titanic_t1.xml", kPmmlNames},
    {"scoring/plugins/svmeval/tests/data/linearsvc_iris.xml", kPmmlNames},
    {"scoring/plugins/neuraleval/tests/data/documents/act_tanh.xml", kPmmlNames},
    {"scoring/plugins/clustereval/tests/data/documents/standard_euclidean.xml", kPmmlNames},
    {"scoring/plugins/genregeval/tests/data/documents/polr_ordinal.xml", kPmmlNames},
    {"testdata/pmml/iris_rules_two.xml", kPmmlNames},
    {"scoring/plugins/tseval/tests/data/documents/co2_holtwinters.xml", kPmmlNames},
    {"scoring/plugins/assoceval/tests/data/titanic_rules_same_encoding.xml", kPmmlNames, false},
    {"scoring/plugins/bneval/tests/data/iris_net.xml", kPmmlNames},
    {"scoring/plugins/ensembleeval/tests/data/segments_mtcars.xml", kPmmlNames},
    {"scoring/plugins/knneval/tests/data/knn_iris_cls_k3_euclidean.xml", {"NearestNeighborModel"}, true, false},
    {"scoring/plugins/discrimeval/tests/data/documents/lda_iris.xml", {"discriminant-model"}},
    {"scoring/plugins/assoceval/tests/data/lattice_small_apriori.xml", {"AssociationModelLattice"}, false},
    {"scoring/plugins/seqeval/tests/data/sequence_lattice_ten.xml", {"SeqAssociationLattice"}, false},
};

std::string ReadSource(const std::string& path) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/../../../" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The name of the document's first declared field: a DataField of a PMML document, a variable of
// the other vocabulary, an item field of a lattice.
std::string FirstFieldName(const std::string& doc) {
    size_t at = std::string::npos;
    for (const char* tag : {"<DataField ", "<variable "}) {
        at = std::min(at, doc.find(tag));
    }
    if (at == std::string::npos) return std::string();
    const size_t open = doc.find(" name=\"", at);
    if (open == std::string::npos) return std::string();
    const size_t from = open + 7;
    return doc.substr(from, doc.find('"', from) - from);
}

// The document with its declaration naming `declared` and its first field renamed to the field's
// name followed by the bytes `suffix` wherever the name is written: quoted in an attribute, or as
// the tag of an inline table's column. A lattice of sequences declares no fields (its items are
// numbers): there the header's description gets the bytes, and `field` is left empty.
std::string Altered(std::string doc, const std::string& declared, const std::string& suffix, std::string& field) {
    ReplaceAll(doc, "encoding=\"UTF-8\"", "encoding=\"" + declared + "\"");
    field = FirstFieldName(doc);
    if (field.empty()) {
        const size_t header = doc.find("<Header ");
        const size_t description = header == std::string::npos ? header : doc.find(" description=\"", header);
        if (description == std::string::npos) return std::string();
        doc.insert(doc.find('"', description + 14), suffix);
        return doc;
    }
    ReplaceAll(doc, "\"" + field + "\"", "\"" + field + suffix + "\"");
    ReplaceAll(doc, "<" + field + ">", "<" + field + suffix + ">");
    ReplaceAll(doc, "</" + field + ">", "</" + field + suffix + ">");
    return doc;
}

struct Reading {
    int messageId = 0;                // 0 when the document reads
    std::vector<std::string> names;   // the model's dictionary names when it reads
};

Reading Read(const std::string& text, const std::vector<std::string>& names, const std::string& encoding) {
    Reading reading;
    std::istringstream in(text);
    try {
        std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, names, encoding));
        if (model != nullptr && model->GetDictionary() != nullptr) reading.names = model->GetDictionary()->GetVarNames();
    } catch (const VlmException& e) {
        reading.messageId = e.GetMessages().empty() ? e.GetErrorCode() : e.GetMessages().front().messageId;
        if (reading.messageId == 0) reading.messageId = -1;
    }
    return reading;
}

bool Holds(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names) {
        if (n == name) return true;
    }
    return false;
}

class DeclaredEncoding : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    void TearDown() override { VlmDynamicLoadedLibrary::SetPluginFolder(""); }
};

// The bytes C2 B7 are "·" in UTF-8 and the two letters "Â·" in ISO-8859-1 (both readings may stand in an
// element's name, as a nearest-neighbour document's table columns do); the byte E9 is "é" in
// ISO-8859-1 and no text in UTF-8. The name each plug-in reads is the declaration's reading of
// the bytes, in the caller's encoding.
TEST_F(DeclaredEncoding, EveryPluginReadsTheBytesAsTheDeclarationSays) {
    const struct {
        const char* declared;
        const char* suffix;
        const char* caller;
        const char* read;  // the suffix as the caller is given it
    } cases[] = {
        {"UTF-8", "\xC2\xB7", "UTF-8", "\xC2\xB7"},
        {"ISO-8859-1", "\xC2\xB7", "UTF-8", "\xC3\x82\xC2\xB7"},
        {"ISO-8859-1", "\xE9", "UTF-8", "\xC3\xA9"},
        {"ISO-8859-1", "\xC2\xB7", "ISO-8859-1", "\xC2\xB7"},
        {"UTF-8", "\xC2\xB7", "ISO-8859-1", "\xB7"},
    };
    for (const auto& c : cases) {
        for (const PluginDocument& p : kDocuments) {
            SCOPED_TRACE(std::string(p.path) + " declared " + c.declared + ", caller " + c.caller);
            std::string field;
            const std::string doc = Altered(ReadSource(p.path), c.declared, c.suffix, field);
            ASSERT_FALSE(doc.empty());
            const Reading reading = Read(doc, p.names, c.caller);
            EXPECT_EQ(reading.messageId, 0);
            if (reading.messageId != 0 || field.empty() || !p.listsFields) continue;
            if (!p.inCallerEncoding && std::string(c.caller) != "UTF-8") continue;
            EXPECT_FALSE(reading.names.empty());
            EXPECT_TRUE(Holds(reading.names, field + c.read)) << field;
            EXPECT_FALSE(Holds(reading.names, field));
        }
    }
}

// Bytes that are no text in the declared encoding are refused before any plug-in reads the
// document, with one message for all.
TEST_F(DeclaredEncoding, BytesThatAreNoTextInTheDeclaredEncodingGetOneRefusal) {
    int first = 0;
    for (const PluginDocument& p : kDocuments) {
        SCOPED_TRACE(p.path);
        std::string field;
        const std::string doc = Altered(ReadSource(p.path), "UTF-8", "\xE9", field);
        const Reading reading = Read(doc, p.names, "UTF-8");
        EXPECT_NE(reading.messageId, 0);
        if (first == 0) first = reading.messageId;
        EXPECT_EQ(reading.messageId, first);
    }
}

}  // namespace declared_encoding_test
