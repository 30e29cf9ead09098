// No plug-in answers a record it was given with status OK and an empty result. For each plug-in
// family, every test document of the family (testdata/pmml and the plug-in's tests/data) that the
// model factory reads is given three records: an ordinary one, one whose every field is missing,
// and one whose categorical fields hold categories the document does not know. Each answer must
// be an error status or a result with a prediction (not a missing one, for the kinds that
// predict). Documents the factory refuses are left out (their refusals are the plug-ins' own
// tests); each family must read at least one, and answer an ordinary record of at least one.
//
// The records come from the document's DataDictionary: an ordinary record gives a categorical
// field its first valid value and a continuous one the middle of its first Interval (1 without
// one); a CSV file of testdata/ may give the ordinary values of its columns by name. The
// association models are asked about baskets, queries and sequences of the document's items.
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"

#include "DataTable.h"
#include "ScopedLocale.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace no_empty_result_test {

namespace Score = AkVelmoraScore_820;

// The model elements the plug-ins serve, the association lattices under their own element names.
const std::vector<std::string> kElements = {"AssociationModelLattice",
                                            "SeqAssociationLattice",
                                            "AssociationModel",
                                            "BayesNetModel",
                                            "ClusteringModel",
                                            "discriminant-model",
                                            "MiningModel",
                                            "GeneralRegressionModel",
                                            "NearestNeighborModel",
                                            "NaiveBayesModel",
                                            "NeuralNetwork",
                                            "RegressionModel",
                                            "RuleSetModel",
                                            "SupportVectorMachineModel",
                                            "TimeSeriesModel",
                                            "TreeModel"};

struct Family {
    const char* name;                        // the plug-in's folder under scoring/plugins
    std::vector<std::string> elements;       // the model elements of its documents
    std::map<std::string, std::string> data; // document file name -> CSV of testdata/ with ordinary values
};

const Family kFamilies[] = {
    {"assoceval", {"AssociationModel", "AssociationModelLattice"}, {}},
    {"bneval", {"BayesNetModel"}, {{"iris_net.xml", "iris.csv"}, {"iris_net_adjusted.xml", "iris.csv"}}},
    {"clustereval",
     {"ClusteringModel"},
     {{"clustering_kmeans_iris.xml", "iris.csv"}, {"kmeans_iris_tdict.xml", "iris.csv"}}},
    {"discrimeval", {"discriminant-model"}, {{"lda_iris.xml", "iris.csv"}, {"qda_iris.xml", "iris.csv"}}},
    {"ensembleeval",
     {"MiningModel"},
     {{"forest_iris_sklearn.xml", "iris.csv"},
      {"forest_mtcars_randomforest.xml", "mtcars.csv"},
      {"segments_iris.xml", "iris.csv"},
      {"segments_mtcars.xml", "mtcars.csv"}}},
    {"genregeval", {"GeneralRegressionModel"}, {{"glmm_sleepstudy.xml", "sleepstudy.csv"}}},
    {"knneval", {"NearestNeighborModel"}, {}},
    {"nbeval", {"NaiveBayesModel"}, {}},
    {"neuraleval",
     {"NeuralNetwork"},
     {{"nnet_iris_softmax.xml", "iris.csv"}, {"nnet_mtcars_linout.xml", "mtcars.csv"}}},
    {"regeval", {"RegressionModel"}, {{"iris_lm_setosa.xml", "iris.csv"}}},
    {"ruleeval", {"RuleSetModel"}, {{"iris_rules.xml", "iris.csv"}}},
    {"seqeval", {"SeqAssociationLattice"}, {}},
    {"svmeval", {"SupportVectorMachineModel"}, {}},
    {"treeeval", {"TreeModel"}, {{"iris_rpart_tree.xml", "iris.csv"}, {"tree_mtcars_sklearn.xml", "mtcars.csv"}}},
    {"tseval", {"TimeSeriesModel"}, {{"co2_holtwinters.xml", "co2_horizons.csv"}}},
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The position of the first tag <name ...> of the text from from; npos when there is none.
std::size_t FindTag(const std::string& text, const std::string& name, std::size_t from = 0) {
    const std::string open = "<" + name;
    for (std::size_t at = text.find(open, from); at != std::string::npos; at = text.find(open, at + 1)) {
        const std::size_t next = at + open.size();
        if (next < text.size() && std::string(" \t\r\n>/").find(text[next]) != std::string::npos) return at;
    }
    return std::string::npos;
}

// The first model element of the document; empty when it holds none of kElements.
std::string ModelElement(const std::string& document) {
    std::size_t best = std::string::npos;
    std::string element;
    for (const std::string& e : kElements) {
        const std::size_t at = FindTag(document, e);
        if (at < best) {
            best = at;
            element = e;
        }
    }
    return element;
}

// One field of a record: a number, a text, or missing.
struct Value {
    enum Kind { kNumber, kText, kMissing } kind = kMissing;
    double x = 0.0;
    std::string s;
};

struct DataField {
    std::string name;
    bool categorical = false;
    bool numeric = false; // its values are numbers
    std::vector<std::string> values;
    double low = 1.0, high = 1.0;
};

// The value of the attribute in the tag's text; empty when it has none.
std::string Attribute(const std::string& tag, const std::string& name) {
    for (std::size_t at = tag.find(name); at != std::string::npos; at = tag.find(name, at + 1)) {
        if (at == 0 || std::string(" \t\r\n").find(tag[at - 1]) == std::string::npos) continue;
        std::size_t i = at + name.size();
        while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\r' || tag[i] == '\n')) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\r' || tag[i] == '\n')) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        const std::size_t end = tag.find(tag[i], i + 1);
        if (end == std::string::npos) return std::string();
        return tag.substr(i + 1, end - i - 1);
    }
    return std::string();
}

// The tags <name ...> of the text, each as its text up to its ">".
std::vector<std::string> Tags(const std::string& text, const std::string& name) {
    std::vector<std::string> tags;
    for (std::size_t at = FindTag(text, name); at != std::string::npos; at = FindTag(text, name, at + 1)) {
        const std::size_t end = text.find('>', at);
        if (end == std::string::npos) break;
        tags.push_back(text.substr(at, end - at));
    }
    return tags;
}

// The DataFields of the document's DataDictionary.
std::vector<DataField> DataFields(const std::string& document) {
    std::vector<DataField> fields;
    const std::size_t begin = FindTag(document, "DataDictionary");
    const std::size_t end = document.find("</DataDictionary>");
    if (begin == std::string::npos || end == std::string::npos || end < begin) return fields;
    const std::string dictionary = document.substr(begin, end - begin);
    for (std::size_t at = FindTag(dictionary, "DataField"); at != std::string::npos;) {
        const std::size_t next = FindTag(dictionary, "DataField", at + 1);
        const std::string text = dictionary.substr(at, next == std::string::npos ? std::string::npos : next - at);
        const std::string tag = text.substr(0, text.find('>'));
        DataField f;
        f.name = Attribute(tag, "name");
        const std::string optype = Attribute(tag, "optype");
        const std::string type = Attribute(tag, "dataType");
        f.categorical = optype == "categorical" || optype == "ordinal";
        f.numeric = type != "string" && type != "boolean";
        for (const std::string& value : Tags(text, "Value")) {
            const std::string property = Attribute(value, "property");
            if (property.empty() || property == "valid") f.values.push_back(Attribute(value, "value"));
        }
        const std::vector<std::string> intervals = Tags(text, "Interval");
        if (!intervals.empty()) {
            double lo = 0.0, hi = 0.0;
            const bool hasLow = roundtrip::ParseNumber(Attribute(intervals.front(), "leftMargin"), lo);
            const bool hasHigh = roundtrip::ParseNumber(Attribute(intervals.front(), "rightMargin"), hi);
            f.low = hasLow ? lo : (hasHigh ? hi : 1.0);
            f.high = hasHigh ? hi : f.low;
        }
        if (!f.name.empty()) fields.push_back(f);
        at = next;
    }
    return fields;
}

using Record = std::vector<std::pair<std::string, Value>>;

Value Number(double x) { return {Value::kNumber, x, std::string()}; }
Value Text(const std::string& s) { return {Value::kText, 0.0, s}; }
Value Missing() { return {}; }

// A field's ordinary value, from the CSV's first row when it has the column.
Value Ordinary(const DataField& f, const roundtrip::DataTable* table) {
    if (table != nullptr && !table->raw.empty()) {
        const int c = table->Column(f.name);
        if (c >= 0) {
            const std::size_t k = static_cast<std::size_t>(c);
            if (table->IsText(k)) return Text(table->levels[k][static_cast<std::size_t>(table->raw[0][k])]);
            return f.numeric ? Number(table->raw[0][k])
                             : Text(AkVelmoraScore_820::NumericValue(table->raw[0][k]).GetString());
        }
    }
    if (f.categorical && !f.values.empty()) {
        double x = 0.0;
        if (f.numeric && roundtrip::ParseNumber(f.values.front(), x)) return Number(x);
        return Text(f.values.front());
    }
    if (!f.numeric) return Text("a");
    return Number((f.low + f.high) / 2.0);
}

// A category none of the field's values is.
Value Unknown(const DataField& f) {
    if (!f.numeric) return Text("no such category");
    double largest = 0.0;
    for (const std::string& v : f.values) {
        double x = 0.0;
        if (roundtrip::ParseNumber(v, x)) largest = std::max(largest, x);
    }
    return Number(largest + 12345.0);
}

// The three records of a document: ordinary, every field missing, unknown categories.
std::vector<std::pair<std::string, Record>> Records(const std::string& element, const std::string& document,
                                                    const roundtrip::DataTable* table) {
    std::vector<std::pair<std::string, Record>> records;
    if (element == "AssociationModel") {
        // A basket of the document's first two items.
        std::string basket;
        const std::vector<std::string> items = Tags(document, "Item");
        for (std::size_t i = 0; i < items.size() && i < 2; ++i)
            basket += (basket.empty() ? "" : " ") + Attribute(items[i], "value");
        records.push_back({"ordinary", {{"Basket", Text(basket)}}});
        records.push_back({"all missing", {{"Basket", Missing()}}});
        records.push_back({"unknown categories", {{"Basket", Text("no-such-item")}}});
        return records;
    }
    if (element == "AssociationModelLattice") {
        records.push_back({"ordinary", {{"returnType", Text("rules")}, {"antIn", Text("1")}}});
        records.push_back({"all missing", {{"returnType", Missing()}, {"antIn", Missing()}}});
        records.push_back({"unknown categories", {{"returnType", Text("rules")}, {"antIn", Text("999999")}}});
        return records;
    }
    if (element == "SeqAssociationLattice") {
        records.push_back({"ordinary", {{"sequence", Text("(1)")}}});
        records.push_back({"all missing", {{"sequence", Missing()}}});
        records.push_back({"unknown categories", {{"sequence", Text("(999999)")}}});
        return records;
    }
    const std::vector<DataField> fields = DataFields(document);
    Record ordinary, missing, unknown;
    for (const DataField& f : fields) {
        ordinary.emplace_back(f.name, Ordinary(f, table));
        missing.emplace_back(f.name, Missing());
        unknown.emplace_back(f.name, f.categorical ? Unknown(f) : Ordinary(f, table));
    }
    // Columns of the CSV that the dictionary does not name (a forecast's horizon).
    if (table != nullptr && !table->raw.empty()) {
        for (std::size_t c = 0; c < table->names.size(); ++c) {
            bool named = false;
            for (const DataField& f : fields) named = named || f.name == table->names[c];
            if (named || table->IsText(c)) continue;
            ordinary.emplace_back(table->names[c], Number(table->raw[0][c]));
            missing.emplace_back(table->names[c], Missing());
            unknown.emplace_back(table->names[c], Number(table->raw[0][c]));
        }
    }
    records.push_back({"ordinary", ordinary});
    records.push_back({"all missing", missing});
    records.push_back({"unknown categories", unknown});
    return records;
}

std::unique_ptr<Score::CaseRecord> MakeCaseRecord(const Record& fields) {
    auto record = std::make_unique<Score::CaseRecord>();
    for (const auto& [name, value] : fields) {
        switch (value.kind) {
        case Value::kNumber: record->Add(name, new Score::NumericValue(value.x)); break;
        case Value::kText: record->Add(name, new Score::StringValue(value.s)); break;
        case Value::kMissing: record->Add(name, new Score::NumericValue(Score::NumericValue::GetSysmisValue())); break;
        }
    }
    return record;
}

// The documents of the family: every .xml file of testdata/pmml and of the plug-in's tests/data
// (and its documents/ folder) whose model element the family serves.
std::vector<std::filesystem::path> Documents(const Family& family) {
    const std::filesystem::path root = std::filesystem::path(AK_TESTDATA_DIR).parent_path();
    const std::filesystem::path plugin = root / "scoring" / "plugins" / family.name / "tests" / "data";
    std::vector<std::filesystem::path> found;
    for (const std::filesystem::path& folder : {root / "testdata" / "pmml", plugin, plugin / "documents"}) {
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) continue;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".xml") files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const std::filesystem::path& file : files) {
            const std::string element = ModelElement(ReadFile(file.string()));
            if (std::find(family.elements.begin(), family.elements.end(), element) != family.elements.end())
                found.push_back(file);
        }
    }
    return found;
}

// Whether a result of the kind carries a prediction: every kind but those that hold only their
// own result (neighbours without a target, map units, rules, sequences, anomalies, ...).
bool Predicts(int kind) {
    switch (kind) {
    case Score::ScoreResult::RT_NN_KOHONEN:
    case Score::ScoreResult::RT_ASSOCIATION:
    case Score::ScoreResult::RT_ASSOCIATION_RULE:
    case Score::ScoreResult::RT_SEQUENTIAL:
    case Score::ScoreResult::RT_ANOMALY_DETECTION:
    case Score::ScoreResult::RT_SELF_LEARNING:
    case Score::ScoreResult::RT_COX_REGRESSION:
    case Score::ScoreResult::RT_KNN_NO_RES: return false;
    default: return true;
    }
}

// The family's name in the test's output.
void PrintTo(const Family& family, std::ostream* out) { *out << family.name; }

class NoEmptyResult : public ::testing::TestWithParam<Family> {
protected:
    void SetUp() override { ASSERT_TRUE(Score::VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    void TearDown() override { Score::VlmDynamicLoadedLibrary::SetPluginFolder(""); }
};

TEST_P(NoEmptyResult, EveryRecordGetsAResultOrAnError) {
    const Family& family = GetParam();
    const std::vector<std::filesystem::path> documents = Documents(family);
    ASSERT_FALSE(documents.empty());
    int read = 0;
    int ordinaryAnswers = 0;
    std::string refused;
    std::vector<std::string> empty;
    for (const std::filesystem::path& path : documents) {
        const std::string document = ReadFile(path.string());
        const std::string element = ModelElement(document);
        std::unique_ptr<Score::ScoreModel> model;
        try {
            std::istringstream in(document);
            // The document's element first, the others for the models a segmentation nests.
            std::vector<std::string> names = {element};
            for (const std::string& e : kElements)
                if (e != element) names.push_back(e);
            model.reset(Score::ModelFactory::MakeModelFromXML(in, names, "UTF-8"));
        } catch (const Score::VlmException& e) {
            refused +=
                "\n  " + path.filename().string() + ": " + std::to_string(e.GetErrorCode()) + " " + e.GetErrorMessage();
            continue; // refused at load; the plug-in's own tests judge its refusals
        }
        if (model == nullptr) continue;
        ++read;
        const auto csv = family.data.find(path.filename().string());
        std::unique_ptr<roundtrip::DataTable> table;
        if (csv != family.data.end())
            table = std::make_unique<roundtrip::DataTable>(
                roundtrip::ReadTable(std::string(AK_TESTDATA_DIR) + "/" + csv->second));
        for (const auto& [kind, fields] : Records(element, document, table.get())) {
            const std::unique_ptr<Score::CaseRecord> record = MakeCaseRecord(fields);
            Score::ScoreResult* result = nullptr;
            AkScore::AkStatus status;
            try {
                status = model->GetScore(record.get(), result, false);
            } catch (const Score::VlmException&) {
                delete result;
                continue; // refused with a numbered message
            }
            const std::unique_ptr<Score::ScoreResult> owned(result);
            if (!status.IsOK()) continue;
            std::string what;
            if (result == nullptr)
                what = "no result";
            else if (result->GetPrediction() == nullptr)
                what = "a result without prediction";
            else if (result->GetPrediction()->IsSystemMissingValue() && Predicts(result->GetScoreResultType()))
                what = "a missing prediction";
            if (what.empty()) {
                if (kind == "ordinary") ++ordinaryAnswers;
                continue;
            }
            empty.push_back(path.filename().string() + " (" + element + "), " + kind + " record: status OK, " + what);
        }
    }
    EXPECT_GT(read, 0) << "the factory read none of the family's documents:" << refused;
    // The ordinary records are answered by at least one document: the records are ones the
    // family's plug-in scores.
    EXPECT_GT(ordinaryAnswers, 0);
    std::string list;
    for (const std::string& e : empty) list += "\n  " + e;
    EXPECT_TRUE(empty.empty()) << "answers with status OK and no result:" << list;
}

INSTANTIATE_TEST_SUITE_P(PluginFamilies, NoEmptyResult, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

// --- the same answers whatever the process locale ------------------------------------------------

// The shortest text that reads back as the same double, written without the C library.
std::string Exact(double x) {
    char buffer[64];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, x);
    return std::string(buffer, r.ptr);
}

// What the factory and the plug-in make of each of the family's documents and their three records:
// the refusal (code and message), or per record the status with the result's kind, its prediction
// as text and as a number, and the class shares when it has them.
std::string Transcript(const Family& family) {
    std::string out;
    for (const std::filesystem::path& path : Documents(family)) {
        const std::string document = ReadFile(path.string());
        const std::string element = ModelElement(document);
        out += path.filename().string() + ":";
        std::unique_ptr<Score::ScoreModel> model;
        try {
            std::istringstream in(document);
            std::vector<std::string> names = {element};
            for (const std::string& e : kElements)
                if (e != element) names.push_back(e);
            model.reset(Score::ModelFactory::MakeModelFromXML(in, names, "UTF-8"));
        } catch (const Score::VlmException& e) {
            out += " refused " + std::to_string(e.GetErrorCode()) + " " + e.GetErrorMessage() + "\n";
            continue;
        }
        if (model == nullptr) {
            out += " no model\n";
            continue;
        }
        const auto csv = family.data.find(path.filename().string());
        std::unique_ptr<roundtrip::DataTable> table;
        if (csv != family.data.end())
            table = std::make_unique<roundtrip::DataTable>(
                roundtrip::ReadTable(std::string(AK_TESTDATA_DIR) + "/" + csv->second));
        for (const auto& [kind, fields] : Records(element, document, table.get())) {
            out += "\n  " + kind + ": ";
            const std::unique_ptr<Score::CaseRecord> record = MakeCaseRecord(fields);
            Score::ScoreResult* result = nullptr;
            AkScore::AkStatus status;
            try {
                status = model->GetScore(record.get(), result, false);
            } catch (const Score::VlmException& e) {
                delete result;
                out += "refused " + std::to_string(e.GetErrorCode()) + " " + e.GetErrorMessage();
                continue;
            }
            const std::unique_ptr<Score::ScoreResult> owned(result);
            out += "status " + std::to_string(status.GetErrorCode());
            if (result == nullptr) continue;
            out += " kind " + std::to_string(result->GetScoreResultType());
            if (const Score::ScoreValue* prediction = result->GetPrediction())
                out += " prediction '" + prediction->GetString() + "' " + Exact(prediction->GetDouble());
            if (const auto* cls = dynamic_cast<const Score::ScoreClsResult*>(result))
                for (const auto& [value, percent] : cls->GetAllValuePercent())
                    out += " " + (value != nullptr ? value->GetString() : std::string("?")) + "=" + Exact(percent);
        }
        out += "\n";
    }
    return out;
}

class SameAnswersInEveryLocale : public ::testing::TestWithParam<Family> {
protected:
    void SetUp() override { ASSERT_TRUE(Score::VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    void TearDown() override { Score::VlmDynamicLoadedLibrary::SetPluginFolder(""); }
};

// A host that runs in a locale whose decimal separator is a comma reads every document as one in
// the C locale: numbers in documents and in the plug-ins' own temporary files are classic-locale
// text.
TEST_P(SameAnswersInEveryLocale, DecimalCommaLocaleAnswersAsTheCLocale) {
    const Family& family = GetParam();
    std::string inC;
    {
        xmltest::ScopedProcessLocale c("C");
        ASSERT_TRUE(c.ok());
        inC = Transcript(family);
    }
    xmltest::ScopedProcessLocale german("de_DE.UTF-8");
    if (!german.ok()) GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (scripts/setup-deps.sh makes it)";
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    EXPECT_EQ(Transcript(family), inC);
}

INSTANTIATE_TEST_SUITE_P(PluginFamilies, SameAnswersInEveryLocale, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

}  // namespace no_empty_result_test
