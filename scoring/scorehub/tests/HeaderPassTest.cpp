// The header pass over small documents: each record, dumped field by field with its streams,
// equals a reviewed golden dump (tests/data/header/<name>.dump); each data-dictionary stream,
// read by xmlparse's PMML dictionary reader, gives the variables of the original document.
#include "scorehub/ScoringStatus.h"
#include "scorehub/scorer/ScoringOutputField.h"
#include "scorehub/xml/ScoringModelAttr.h"
#include "scorehub/xml/ScoringPMMLSAX2Handler.h"

#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkVariable.h"
#include "xmlparse/AkPMMLParser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace header_pass_test {

using namespace AkScoring_820;

namespace fs = std::filesystem;

const std::vector<std::string> kModelNames = {
    "AssociationModel", "ClusteringModel", "GeneralRegressionModel", "MiningModel", "NaiveBayesModel",
    "NeuralNetwork", "RegressionModel", "RuleSetModel", "SequenceModel", "SupportVectorMachineModel",
    "TextModel", "TimeSeriesModel", "TreeModel", "BayesNetModel", "NearestNeighborModel",
};

// Binary mode keeps line ends as they are, because the dumps are compared byte for byte. A file
// that cannot be opened reads as an empty text, so a missing golden dump shows up as a difference.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The items "a" and "b" give "a|b"; an empty list gives an empty text.
std::string Join(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& item : list) text += (text.empty() ? "" : "|") + item;
    return text;
}

// Every field of the record, one per line, then the two streams.
std::string Dump(const AkCommon_820::AkStatus& status, ScoringModelAttr& record) {
    std::ostringstream out;
    // The error code is printed only when the status is not OK, so the line reads "OK", "warning"
    // with a code or "error" with a code. Labels and line order are part of the golden format:
    // changing either means renewing every dump.
    out << "status: " << (status.IsOK() ? "OK" : status.IsWarning() ? "warning " : "error ")
        << (status.IsOK() ? "" : std::to_string(status.GetErrorCode())) << "\n"
        << "model type: " << record.GetModelType() << "\n"
        << "encoding: " << record.GetEncoding() << "\n"
        << "version: " << record.GetVersion() << "\n"
        << "model: " << record.GetModel() << "\n"
        << "model name: " << record.GetModelName() << "\n"
        << "function name: " << record.GetFunctionName() << "\n"
        << "algorithm name: " << record.GetAlgorithmName() << "\n"
        << "application: " << record.GetAppName() << " / " << record.GetAppVersion() << "\n"
        << "model id: " << record.GetModelID() << "\n"
        << "multiple-model method: " << record.GetMultipleModelMethod() << "\n"
        << "has transformation dictionary: " << record.HasTransDict() << "\n"
        << "data fields: " << Join(record.GetDataFields()) << "\n"
        << "transformation derived fields: " << Join(record.GetTransDerivedFields()) << "\n"
        << "predictors: " << Join(record.GetPredictors()) << "\n"
        << "targets: " << Join(record.GetTargets()) << "\n"
        << "derived fields: " << Join(record.GetDerivedFields()) << "\n";
    for (const ScoringOutputField* field : record.GetOutputFields())
        out << "output field: " << field->GetName() << " feature=" << field->GetFeature()
            << " value=" << field->GetValue() << " target=" << field->GetTargetField() << "\n";
    out << "data dictionary stream:\n" << record.GetDataDict()->str() << "\n";
    // This stream can be null. The "none" line keeps a record without the stream distinct from one
    // whose stream is empty.
    if (record.GetAdjustedPropensity() != nullptr)
        out << "adjusted propensity stream:\n" << record.GetAdjustedPropensity()->str() << "\n";
    else
        out << "adjusted propensity stream: none\n";
    return out.str();
}

// The two tests share these cases: the first dumps each document, the second takes only those
// marked as having a dictionary.
struct PassCase {
    const char* name;     // the golden dump's base name
    fs::path document;
    bool dictionary;      // the data-dictionary stream holds a DataDictionary to compare
};

fs::path HeaderData(const char* file) { return fs::path(AK_SCOREHUB_TESTDATA) / "header" / file; }

// Documents of the scoring plug-ins' reference sets: a general regression model written by the
// generalized linear model builder's exporter layout and a neural network.
fs::path PluginDocument(const char* plugin, const char* file) {
    // The path climbs out of the common test data directory into the plug-ins' source tree, so
    // moving those directories breaks the first two cases.
    return fs::path(AK_TESTDATA_DIR) / ".." / "scoring" / "plugins" / plugin / "tests" / "data" / "documents" / file;
}

// The list is built anew at each call. A new case also needs a golden dump under its name in the
// header data directory.
std::vector<PassCase> Cases() {
    return {
        {"gzlm_polr", PluginDocument("genregeval", "polr_gzlm.xml"), true},
        {"neural_square", PluginDocument("neuraleval", "act_square.xml"), true},
        {"segmented", HeaderData("segmented.xml"), true},
        {"transformation_only", HeaderData("transformation_only.xml"), true},
        {"vantrel", HeaderData("vantrel.xml"), false},
        {"no_dictionary", HeaderData("no_dictionary.xml"), false},
        {"prefixed", HeaderData("prefixed.xml"), true},
        {"prefixed_root", HeaderData("prefixed_root.xml"), false},
        {"association", HeaderData("association.xml"), true},
        {"truncated", HeaderData("truncated.xml"), false},
    };
}

// The variables of a PMML document's DataDictionary as the dictionary reader gives them: name,
// measurement level and categories.
std::string Variables(std::istream& document) {
    AkXML_820::AkPMMLParser parser;
    const AkCommon_820::AkStatus parsed = parser.ParseToDOM(document);
    // A failure is returned as text, so that it shows in the comparison. Such a text contains no
    // colon, while every variable line does, and the caller uses that to tell them apart.
    if (!parsed.IsOK()) return "parse status " + std::to_string(parsed.GetErrorCode());
    AkXML_820::AkVarList list;
    const AkCommon_820::AkStatus filled = parser.FillVarList(list, {}, false);
    if (!filled.IsOK()) return "fill status " + std::to_string(filled.GetErrorCode());
    std::string text;
    for (int i = 0; i < list.Size(); ++i) {
        const AkXML_820::IAkVariable* variable = list.GetVarAt(i);
        // One line per variable, in list order, so reordered variables count as a difference.
        // Categories enter by their number and not by their values.
        text += variable->GetVariableName() + ":" + std::to_string(variable->GetMeasureLevel()) + ":" +
                std::to_string(variable->GetNumberOfCategories()) + "\n";
    }
    return text;
}

TEST(ScoringHeaderPass, RecordsEqualTheReviewedDumps) {
    for (const PassCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::ifstream document(c.document, std::ios::binary);
        // A document that cannot be opened ends the whole test, not just its own case.
        ASSERT_TRUE(document.is_open()) << c.document;
        ScoringModelAttr record;
        const AkCommon_820::AkStatus status = RunHeaderPass(document, kModelNames, record, "UTF-8");
        const std::string dump = Dump(status, record);
        const fs::path golden = HeaderData((std::string(c.name) + ".dump").c_str());
        // An expectation and not an assertion, so that the code below can still write out the
        // differing dump and the later cases still run.
        EXPECT_EQ(dump, ReadText(golden));
        if (dump != ReadText(golden)) {
            // For review: the dump as it came out, beside the test's temporary files.
            const char* tmp = std::getenv("TMPDIR");
            // An unset or empty TMPDIR falls back to /tmp. The directory must be created before
            // the write, because opening an output file does not create its parent directories.
            const fs::path out = fs::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") / "scorehub_dumps";
            fs::create_directories(out);
            std::ofstream(out / (std::string(c.name) + ".dump"), std::ios::binary) << dump;
        }
    }
}

TEST(ScoringHeaderPass, DataDictionaryStreamGivesTheOriginalsVariables) {
    for (const PassCase& c : Cases()) {
        if (!c.dictionary) continue;
        SCOPED_TRACE(c.name);
        std::ifstream document(c.document, std::ios::binary);
        ScoringModelAttr record;
        RunHeaderPass(document, kModelNames, record, "UTF-8");
        // The pass has consumed the first stream, so the original is opened again for the
        // reference reading.
        std::ifstream original(c.document, std::ios::binary);
        const std::string expected = Variables(original);
        // If both readings failed with the same code, their texts would be equal and the
        // comparison below would pass. Requiring a colon makes sure that the original gave at
        // least one variable.
        EXPECT_NE(expected.find(':'), std::string::npos) << expected;
        // The stream's text is parsed by itself, so it has to be a complete, well-formed document
        // and not a loose fragment.
        std::istringstream copy(record.GetDataDict()->str());
        EXPECT_EQ(Variables(copy), expected) << record.GetDataDict()->str();
    }
}

TEST(ScoringHeaderPass, RecordCopiesAndOutputFields) {
    std::ifstream document(HeaderData("segmented.xml"), std::ios::binary);
    ScoringModelAttr record;
    ASSERT_TRUE(RunHeaderPass(document, kModelNames, record, "UTF-8").IsOK());
    const ScoringModelAttr copy(record);
    ASSERT_NE(copy.GetAdjustedPropensity(), nullptr);
    // Different pointers with equal contents show that a copied record has its own stream; the
    // output fields are checked in the same way below. Changing or destroying one record therefore
    // leaves the other intact.
    EXPECT_NE(copy.GetAdjustedPropensity(), record.GetAdjustedPropensity());
    EXPECT_EQ(copy.GetAdjustedPropensity()->str(), record.GetAdjustedPropensity()->str());
    EXPECT_EQ(copy.GetDataDict()->str(), record.GetDataDict()->str());
    ASSERT_EQ(copy.GetOutputFields().size(), record.GetOutputFields().size());
    EXPECT_NE(copy.GetOutputFields()[0], record.GetOutputFields()[0]);
    ScoringModelAttr assigned;
    // Assigned from the copy and not from the original, so the model id must have survived both
    // the copy constructor and the assignment.
    assigned = copy;
    EXPECT_EQ(assigned.GetModelID(), "m-17");

    auto* duplicate = new ScoringOutputField();
    duplicate->SetName("Pred");
    // A field whose name the record already holds is refused. Ownership then stays with the
    // caller, which is why the test deletes the field itself.
    EXPECT_FALSE(assigned.AddOutputField(duplicate));
    delete duplicate;
    EXPECT_FALSE(assigned.AddOutputField(nullptr));
    // The record already held two fields from the assignment, so a size of 2 and not 4 shows that
    // the call replaces the list instead of adding to it.
    assigned.SetAllOutputFields(record.GetOutputFields());
    EXPECT_EQ(assigned.GetOutputFields().size(), 2u);
    assigned.ResetOutputFields();
    EXPECT_TRUE(assigned.GetOutputFields().empty());

    // The type follows the model element's name, or the transformation dictionary alone.
    ScoringModelAttr bare;
    EXPECT_EQ(bare.GetModelType(), AkScoringConst::kUnknownModel);
    // The type follows the record's current state: the same object reports a different type once
    // the flag is set.
    bare.SetHasTransDict(true);
    EXPECT_EQ(bare.GetModelType(), AkScoringConst::kTransformationOnly);
    ScoringModelAttr named;
    named.SetModel("TreeModel");
    // With both a model name and a transformation dictionary present, the model name decides.
    named.SetHasTransDict(true);
    EXPECT_EQ(named.GetModelType(), AkScoringConst::kTreeModel);
}

}  // namespace header_pass_test
