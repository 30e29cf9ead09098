// One document of every model kind the suite scores, through both roads: the scoring core's model
// factory and the front end (factory, framework, score parser). Both give the same values for the
// same records (texts exactly, numbers to 1e-12 relative), or both refuse the document with the
// same code and the same message, which names the element or attribute and the reason.
#include "EndToEndFixture.h"

#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace both_roads_test {

using namespace e2e;
using AkCommon_820::ValueRecord;
using AkVelmoraScore_820::VlmException;

constexpr double kSameCode = 1e-12;

// What one road made of a document: a model, or a refusal with its code and text.
struct Answer {
    bool built = false;
    long code = 0;
    std::string text;
};

Answer CoreAnswer(const std::string& document) {
    Answer answer;
    try {
        std::istringstream in(document);
        std::unique_ptr<AkVelmoraScore_820::ScoreModel> model(
            AkVelmoraScore_820::ModelFactory::MakeModelFromXML(in, ModelElements(), "UTF-8"));
        answer.built = model != nullptr;
    } catch (const VlmException& e) {
        answer.code = e.GetErrorCode();
        answer.text = e.ConstructMessage();
    }
    return answer;
}

Answer FrontEndAnswer(const std::string& document, std::unique_ptr<AkXML_820::IAkScoreComputer>& computer) {
    Answer answer;
    AkXML_820::AkSettings settings;
    AkScoring_820::AkScorerFactory factory;
    std::istringstream in(document);
    computer.reset(factory.CreateAkScoringObject(settings, in));
    answer.built = computer != nullptr;
    if (!answer.built) {
        answer.code = factory.GetStatus().GetErrorCode();
        answer.text = factory.GetMessage();
    }
    return answer;
}

const std::vector<Field> kIris = {{"Sepal.Length"}, {"Sepal.Width"}, {"Petal.Length"}, {"Petal.Width"}};
const std::vector<Field> kIrisBands = {{"Sepal.Length"}, {"Sepal.Width"}, {"Petal.Length"},
                                       {"Petal.Width"},  {"band", false}, {"wide", false}};
// Three iris rows, one of each species.
const std::vector<Row> kIrisRows = {{{"5.1", "3.5", "1.4", "0.2"}, {}},
                                    {{"6.4", "3.2", "4.5", "1.5"}, {}},
                                    {{"6.3", "3.3", "6.0", "2.5"}, {}}};
const std::vector<Field> kAX = {{"a"}, {"x1"}, {"x2"}};
const std::vector<Row> kAXRows = {{{"1", "0.5", "-1.25"}, {}}, {{"2", "3", "0"}, {}}, {{"3", "-2", "7.5"}, {}}};
const std::vector<Row> kIrisBandRows = {{{"5.1", "3.5", "1.4", "0.2", "high", "yes"}, {}},
                                        {{"6.4", "3.2", "4.5", "1.5", "mid", "no"}, {}},
                                        {{"6.3", "3.3", "6.0", "2.5", "low", "yes"}, {}}};

struct Kind {
    const char* label;
    const char* document;  // relative to the project root
    const std::vector<Field>* fields;
    const std::vector<Row>* rows;
    // The target's categories, for a kind whose core answers a category's position.
    const std::vector<std::string>* labels = nullptr;
};

const std::vector<std::string> kSpecies = {"setosa", "versicolor", "virginica"};

// One per model kind that scores records of fields. Left out: the association model, whose
// records are baskets; and, because a fault another change mends makes the roads differ, a
// neural network over NormDiscrete inputs listing fewer indicators than the field's categories
// and documents with Targets rescaling or transformedValue outputs.
const Kind kKinds[] = {
    {"TreeModel", "testdata/pmml/iris_rpart_tree.xml", &kIris, &kIrisRows},
    {"RegressionModel", "testdata/pmml/iris_lm_setosa.xml", &kIris, &kIrisRows},
    {"GeneralRegressionModel", "scoring/plugins/genregeval/tests/data/documents/lm_general.xml", &kAX, &kAXRows},
    {"ClusteringModel", "testdata/pmml/clustering_kmeans_iris.xml", &kIris, &kIrisRows},
    {"NeuralNetwork", "scoring/plugins/neuraleval/tests/data/documents/sk_iris_softmax.xml", &kIrisBands,
     &kIrisBandRows},
    {"NaiveBayesModel", "scoring/plugins/nbeval/tests/data/iris_binned.xml", &kIris, &kIrisRows},
    {"RuleSetModel", "testdata/pmml/iris_rules.xml", &kIris, &kIrisRows},
    {"SupportVectorMachineModel", "scoring/plugins/svmeval/tests/data/e1071_iris_linear.xml", &kIris, &kIrisRows},
    {"NearestNeighborModel", "scoring/plugins/knneval/tests/data/knn_iris_cls_k3_euclidean.xml", &kIris, &kIrisRows,
     &kSpecies},
    {"MiningModel", "scoring/plugins/ensembleeval/tests/data/forest5_iris_ensembleVoting.xml", &kIris, &kIrisRows},
    {"BayesNetModel", "scoring/plugins/bneval/tests/data/iris_net.xml", &kIris, &kIrisRows},
    {"discriminant-model", "scoring/plugins/discrimeval/tests/data/documents/lda_iris.xml", &kIris, &kIrisRows},
};

// A kind whose records are baskets, compared for its refusals only.
const char* const kRefusalOnly[] = {"testdata/pmml/titanic_rules.xml"};

// The front end's outputs of one record against the scoring core's.
void ExpectSameValues(const ValueRecord& out, const CoreScore& core, const std::vector<std::string>* labels,
                      const std::string& where) {
    ASSERT_TRUE(core.ok) << where;
    // A k-means model declares no prediction: its cluster is the k-means cluster id.
    const bool kmeans = out.IndexOf("prediction") < 0;
    const AkCommon_820::Value prediction = out.Get(kmeans ? "clustering-kmeans-clusterid" : "prediction");
    if (core.textPrediction) {
        EXPECT_EQ(prediction.GetString(), core.text) << where;
    } else if (labels != nullptr) {
        // The core answers the category's position; the front end its label.
        ASSERT_GE(core.number, 0.0) << where;
        ASSERT_LT(core.number, static_cast<double>(labels->size())) << where;
        EXPECT_EQ(prediction.GetString(), (*labels)[static_cast<size_t>(core.number)]) << where;
    } else {
        EXPECT_TRUE(Near(prediction.GetReal(), core.number, kSameCode)) << where << " " << prediction.GetReal();
    }
    if (out.IndexOf("probcategory") >= 0) {
        for (const auto& pair : core.percents) {
            EXPECT_TRUE(Near(Member(out, "probcategory", pair.first), pair.second, kSameCode))
                << where << " " << pair.first;
        }
    }
}

// Both roads build the document and score every record of the kind alike.
void ExpectSameScores(const Kind& kind, const std::string& document) {
    std::unique_ptr<AkXML_820::IAkScoreComputer> computer;
    const Answer front = FrontEndAnswer(document, computer);
    ASSERT_TRUE(front.built) << front.code << " " << front.text;
    CoreModel core(document);
    ASSERT_TRUE(core.IsBuilt());
    Block block;
    block.fields = *kind.fields;
    ValueRecord out;
    ASSERT_TRUE(computer->Scorable(out).IsOK());
    for (size_t r = 0; r < kind.rows->size(); ++r) {
        const Row& row = (*kind.rows)[r];
        ValueRecord in = InputRecord(block, row);
        ASSERT_TRUE(computer->Score(in, out, false).IsOK()) << "row " << r;
        ExpectSameValues(out, core.Score(block, row), kind.labels, std::string(kind.label) + " row " + std::to_string(r));
    }
}

// Documents other tools write, with records and answers worked by hand from PMML 4.1
// (data/repro: NAME.xml, in_NAME.csv of the records, exp_NAME.csv of the answers: "pred" the
// prediction, "p:CAT" the probability of category CAT, "o:NAME" the value of Output field NAME;
// an empty input cell is a missing value, "NA" no value: the record has no prediction and its
// fields are missing). Both roads give the worked answer: a front end that leaves out
// probabilities or Output fields the document gives, or declines what the core reads, fails
// here; so does an output that still holds the record before's values after a record without
// a prediction.
struct WorkedDocument {
    const char* name;
    const char* form;
};

const WorkedDocument kWorkedDocuments[] = {
    {"mining_segment_notarget", "segments whose MiningSchema lists no target, as converters write them"},
    {"chain_logit", "a model chain whose second segment reads the first one's OutputField"},
    {"nn_empty_td_local", "a network's LocalTransformations beside an empty TransformationDictionary"},
    {"mining_local_derived", "a segment's MiningField naming a derived field of its MiningModel"},
    {"mining_output_probs", "a majority vote of trees that answer an empty record with nothing"},
    {"regression_simplemax", "simplemax over every table's own value, the last one's included"},
    {"chain_simplemax", "a model chain of logit regressions ending in a simplemax regression"},
    {"grm_441_poisson_target", "a Poisson log-link model of version 4.4.1 with the optional targetVariableName"},
    {"grm_441_logit_target", "a binomial logit model of version 4.4.1 with the optional targetVariableName"},
    {"grm_441_normal", "an identity-link model of version 4.4.1 without targetVariableName"},
    {"tree_lastPrediction_returnNullPrediction", "a tree whose no-true-child strategy gives no prediction"},
    {"tree_nullPrediction_returnLastPrediction", "a tree whose no-true-child strategy gives the last prediction"},
    {"tree_missing_replacement", "a tree over a field with a missing-value replacement"},
    {"tree_nan_aggregate", "a tree aggregating the nodes a missing or NaN input reaches"},
    {"chain_output_in_last_segment", "a model chain whose last segment holds the document's Output fields"},
    {"chain_transformed_value", "a boosting chain adding each tree's value to the sum so far in a transformed value"},
    {"reg_missing_after_scored", "records without a prediction after records that scored, into the same output"},
    {"reg_transformed_output",
     "a model's transformed values over its prediction and a supplementary field, missing or mapped"},
    {"chain_segment_outputs", "a model chain's own Output fields, of the chain and of named segments"},
    {"chain_own_outputs", "a classifying model chain's own Output fields, of the chain and of a named segment"},
    {"nn_fieldref", "network inputs that are FieldRefs of data fields, no transformations"},
    {"nn_normcont3", "a NormContinuous of three points, interpolated between neighbours"},
    {"nn_output_fieldref", "a NeuralOutput that is a FieldRef of the target beside a NormContinuous of it nothing uses"},
    {"nn_td_input_regression", "a regression network whose NeuralInput reads a TransformationDictionary field"},
    {"nb_input_totals", "a BayesInput whose counts of a class sum to less than the BayesOutput's"},
    {"cluster_derived_field", "a ClusteringField naming a DerivedField of the TransformationDictionary"},
    {"cluster_affinity", "clusterAffinity Output fields of the winner and of the other cluster"},
    {"vote_member_without_prediction", "a majority vote in which one tree gives no prediction for a record"},
    {"vote_with_distributions", "a majority vote of trees with ScoreDistributions: the categories' vote shares"},
    {"chain_output_segmentid_fieldref", "a model chain's Output field reading a segment's transformed value through segmentId"},
    {"tree_float_derived", "a float DerivedField split on a single-precision threshold"},
    {"normcont_descending_points", "NormContinuous points given in descending order of orig"},
    {"nn_normcont_two_points", "a network's NormContinuous through two points, the line PMML defines"},
    {"tree_prior_confidence", "ScoreDistribution probabilities from recordCount beside another confidence"},
};

// The cells of a CSV line (no quoting in these files).
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream text(line);
    std::string cell;
    while (std::getline(text, cell, ',')) cells.push_back(cell);
    if (!line.empty() && line.back() == ',') cells.emplace_back();  // a last cell left empty
    return cells;
}

// The header and rows of a CSV file.
std::vector<std::vector<std::string>> CsvRows(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) rows.push_back(Cells(line));
    }
    return rows;
}

bool IsNumber(const std::string& text) {
    char* end = nullptr;
    (void)std::strtod(text.c_str(), &end);
    return !text.empty() && end != nullptr && *end == '\0';
}

// The records of in_NAME.csv: a column of numbers ("NaN" among them) and missing cells (empty
// or "NA"), with at least one number, is numeric; a line ending in a separator ends in an
// empty cell.
Block WorkedRecords(const std::string& path) {
    auto rows = CsvRows(path);
    Block block;
    if (rows.empty()) return block;
    for (auto& row : rows) row.resize(rows[0].size());
    for (size_t c = 0; c < rows[0].size(); ++c) {
        bool numeric = true;
        bool anyNumber = false;
        for (size_t r = 1; r < rows.size(); ++r) {
            const std::string& cell = rows[r][c];
            if (IsMissingCell(cell)) continue;
            anyNumber = true;
            numeric = numeric && IsNumber(cell);
        }
        block.fields.push_back({rows[0][c], numeric && anyNumber});
    }
    for (size_t r = 1; r < rows.size(); ++r) block.rows.push_back({rows[r], {}});
    return block;
}

// An expected prediction of no value: the record has no prediction.
bool IsNoPrediction(const std::string& text) { return text.empty() || text == "NA"; }

// One expected text against a number or a text, by what the text reads as.
void ExpectWorked(const std::string& expected, const AkCommon_820::Value& value, const std::string& where) {
    if (IsNumber(expected))
        EXPECT_TRUE(Near(value.GetReal(), std::stod(expected), kSameCode)) << where << " " << value.GetReal();
    else
        EXPECT_EQ(value.GetString(), expected) << where;
}

// The document of data/repro scored on both roads: every record's answer is the worked one.
void ExpectWorkedAnswers(const WorkedDocument& worked) {
    SCOPED_TRACE(std::string(worked.name) + ": " + worked.form);
    const std::string folder = Source("scoring/parsers/genericscorer/tests/data/repro/");
    const std::string document = ReadFile(folder + worked.name + ".xml");
    ASSERT_FALSE(document.empty());
    const Block block = WorkedRecords(folder + "in_" + worked.name + ".csv");
    const auto expected = CsvRows(folder + "exp_" + worked.name + ".csv");
    ASSERT_FALSE(block.rows.empty());
    ASSERT_EQ(expected.size(), block.rows.size() + 1);
    std::vector<std::vector<std::string>> answers = expected;
    for (auto& answer : answers) answer.resize(expected[0].size());
    const std::vector<std::string>& columns = answers[0];

    const Answer core = CoreAnswer(document);
    ASSERT_TRUE(core.built) << core.code << " " << core.text;
    std::unique_ptr<AkXML_820::IAkScoreComputer> computer;
    const Answer front = FrontEndAnswer(document, computer);
    ASSERT_TRUE(front.built) << front.code << " " << front.text;
    CoreModel model(document);
    ASSERT_TRUE(model.IsBuilt());
    ValueRecord out;
    ASSERT_TRUE(computer->Scorable(out).IsOK());
    for (size_t r = 0; r < block.rows.size(); ++r) {
        const std::string where = "record " + std::to_string(r + 1);
        const std::vector<std::string>& answer = answers[r + 1];
        ValueRecord in = InputRecord(block, block.rows[r]);
        const bool scored = computer->Score(in, out, false).IsOK();
        const CoreScore score = model.Score(block, block.rows[r]);
        const auto predicted = std::find(columns.begin(), columns.end(), "pred");
        if (predicted != columns.end() && IsNoPrediction(answer[static_cast<size_t>(predicted - columns.begin())])) {
            // No prediction: both roads refuse the record, and its outputs are missing on both,
            // whatever the record before it gave.
            EXPECT_FALSE(scored) << where << " front end";
            EXPECT_FALSE(score.ok) << where << " core";
            EXPECT_FALSE(score.hasPrediction) << where << " core prediction";
            for (size_t c = 0; c < columns.size(); ++c) {
                const std::string& column = columns[c];
                EXPECT_TRUE(IsNoPrediction(answer[c])) << where << " " << column << ": a value beside no prediction";
                if (column == "pred") {
                    EXPECT_TRUE(out.Get("prediction").IsMissing()) << where << " front end prediction "
                                                                  << out.Get("prediction").GetString();
                } else if (column.compare(0, 2, "p:") == 0) {
                    const double p = out.IndexOf("probcategory") >= 0 ? Member(out, "probcategory", column.substr(2))
                                                                      : AkCommon_820::Value::SYSMISVALUE;
                    EXPECT_EQ(p, AkCommon_820::Value::SYSMISVALUE) << where << " front end " << column;
                } else if (column.compare(0, 2, "o:") == 0) {
                    const std::string field = column.substr(2);
                    ASSERT_GE(out.IndexOf(field), 0) << where << " front end: no output field " << field;
                    EXPECT_TRUE(out.Get(field).IsMissing()) << where << " front end " << field << " "
                                                           << out.Get(field).GetString();
                    const auto held = score.named.find(field);
                    if (held != score.named.end()) {
                        EXPECT_EQ(held->second, "") << where << " core " << field;
                    }
                }
            }
            continue;
        }
        ASSERT_TRUE(scored) << where;
        ASSERT_TRUE(score.ok) << where << " " << score.code;
        for (size_t c = 0; c < columns.size(); ++c) {
            const std::string& column = columns[c];
            const std::string& value = answer[c];
            if (column == "pred") {
                ExpectWorked(value, out.Get("prediction"), where + " front end prediction");
                if (score.textPrediction) EXPECT_EQ(score.text, value) << where << " core prediction";
                else EXPECT_TRUE(Near(score.number, std::stod(value), kSameCode)) << where << " core " << score.number;
            } else if (column.compare(0, 2, "p:") == 0) {
                const std::string category = column.substr(2);
                ASSERT_GE(out.IndexOf("probcategory"), 0) << where << " front end: no category probabilities";
                EXPECT_TRUE(Near(Member(out, "probcategory", category), std::stod(value), kSameCode))
                    << where << " front end P(" << category << ") " << Member(out, "probcategory", category);
                bool found = false;
                for (const auto& pair : score.percents) {
                    if (pair.first != category) continue;
                    found = true;
                    EXPECT_TRUE(Near(pair.second, std::stod(value), kSameCode)) << where << " core P(" << category << ")";
                }
                EXPECT_TRUE(found) << where << " core: no P(" << category << ")";
            } else if (column.compare(0, 2, "o:") == 0) {
                const std::string field = column.substr(2);
                ASSERT_GE(out.IndexOf(field), 0) << where << " front end: no output field " << field;
                const auto held = score.named.find(field);
                ASSERT_NE(held, score.named.end()) << where << " core: no output field " << field;
                if (IsNoPrediction(value)) {
                    EXPECT_TRUE(out.Get(field).IsMissing()) << where << " front end " << field << " "
                                                           << out.Get(field).GetString();
                    EXPECT_EQ(held->second, "") << where << " core " << field;
                    continue;
                }
                ExpectWorked(value, out.Get(field), where + " front end " + field);
                if (IsNumber(value)) {
                    EXPECT_TRUE(Near(score.namedNumbers.at(field), std::stod(value), kSameCode))
                        << where << " core " << field << " " << held->second;
                } else {
                    EXPECT_EQ(held->second, value) << where << " core " << field;
                }
            } else {
                ADD_FAILURE() << "unknown column " << column;
            }
        }
    }
}

TEST(BothRoads, DocumentsOtherToolsWriteGiveTheWorkedAnswers) {
    for (const WorkedDocument& worked : kWorkedDocuments) ExpectWorkedAnswers(worked);
}

// The document with its root's version text replaced; empty for a root without one.
std::string WithVersion(const std::string& document, const std::string& version) {
    std::string changed = document;
    const size_t root = changed.find("<PMML");
    const size_t versionAt = root == std::string::npos ? root : changed.find("version=\"", root);
    if (versionAt == std::string::npos) return std::string();
    const size_t valueAt = versionAt + 9;
    return changed.replace(valueAt, changed.find('"', valueAt) - valueAt, version);
}

TEST(BothRoads, EveryModelKindScoresTheSameRecordsAlike) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.label);
        const std::string document = ReadFile(Source(kind.document));
        ASSERT_FALSE(document.empty()) << kind.document;
        ExpectSameScores(kind, document);
    }
}

// A version of three parts is a version read as text: a document of PMML 4.1 vocabulary whose
// root says "4.4.1" is read, on both roads, as the same document of "4.1".
TEST(BothRoads, AVersionOfThreePartsIsReadAsText) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.label);
        const std::string document = WithVersion(ReadFile(Source(kind.document)), "4.4.1");
        if (document.empty()) continue;  // the older vocabulary has no PMML root
        ExpectSameScores(kind, document);
    }
}

// The document with its first occurrence of `from` replaced by `to`; empty when it has none.
std::string Replaced(const std::string& document, const std::string& from, const std::string& to) {
    const size_t at = document.find(from);
    if (at == std::string::npos) return std::string();
    std::string changed = document;
    changed.replace(at, from.size(), to);
    return changed;
}

// The document's PMML version set to `version`, and its target's usage written as PMML 4.2 and
// later write it: the field of usage "predicted", or the last MiningField of the first mining
// schema when none says so (a neural network's target is its output's field; the item of an
// association model).
std::string WithTargetUsage(const std::string& document, const std::string& version) {
    std::string changed = WithVersion(document, version);
    if (changed.empty()) return changed;
    const std::string predicted = Replaced(changed, "usageType=\"predicted\"", "usageType=\"target\"");
    if (!predicted.empty()) return predicted;
    const size_t last = changed.rfind("<MiningField ", changed.find("</MiningSchema>"));
    if (last == std::string::npos) return std::string();
    const size_t end = changed.find('>', last);
    const size_t usage = changed.find("usageType=\"", last);
    if (usage == std::string::npos || usage > end) return changed.insert(last + 13, "usageType=\"target\" ");
    const size_t valueStart = usage + 11;
    return changed.replace(valueStart, changed.find('"', valueStart) - valueStart, "target");
}

void ExpectSameRefusal(const std::string& document, long code, const std::string& text) {
    const Answer core = CoreAnswer(document);
    std::unique_ptr<AkXML_820::IAkScoreComputer> computer;
    const Answer front = FrontEndAnswer(document, computer);
    EXPECT_FALSE(core.built);
    EXPECT_EQ(core.code, code);
    EXPECT_EQ(core.text, text);
    EXPECT_FALSE(front.built);
    EXPECT_EQ(front.code, code);
    EXPECT_EQ(front.text, text);
}

// A mining field of usage "target" is vocabulary PMML 4.1 lacks: every plug-in refuses it with
// the one message, naming the version of a later document and the usage of a 4.1 one, whichever
// road reads it. A version of three parts is a version.
TEST(BothRoads, LaterVocabularyGetsTheOneVersionMessageFromEveryKind) {
    const struct {
        const char* version;
        const char* text;
    } versions[] = {
        {"4.3", "Unsupported value '4.3' of attribute 'version'."},
        {"4.4.1", "Unsupported value '4.4.1' of attribute 'version'."},
        {"4.1", "Unsupported value 'target' of attribute 'usageType'."},
    };
    std::vector<std::string> documents;
    for (const Kind& kind : kKinds) documents.push_back(kind.document);
    documents.insert(documents.end(), std::begin(kRefusalOnly), std::end(kRefusalOnly));
    for (const std::string& path : documents) {
        const std::string original = ReadFile(Source(path));
        ASSERT_FALSE(original.empty()) << path;
        if (original.find("<PMML") == std::string::npos) continue;  // the older vocabulary has no usage types
        for (const auto& v : versions) {
            SCOPED_TRACE(path + " " + v.version);
            const std::string document = WithTargetUsage(original, v.version);
            ASSERT_FALSE(document.empty());
            ExpectSameRefusal(document, 260303, v.text);
        }
    }
}

// A general regression document of a version whose vocabulary the suite does not know is
// refused by its version on both roads, with or without its optional target name: never read as
// a general linear model that answers a logit model's linear predictor.
TEST(BothRoads, AGeneralRegressionVersionTheSuiteDoesNotKnowIsNamed) {
    const std::string folder = Source("scoring/parsers/genericscorer/tests/data/repro/");
    for (const char* name : {"grm_441_logit_target", "grm_441_normal"}) {
        const std::string original = ReadFile(folder + name + ".xml");
        ASSERT_FALSE(original.empty()) << name;
        for (const char* version : {"5.0", "4.x", "3.3", "4.4.1.1"}) {
            SCOPED_TRACE(std::string(name) + " " + version);
            ExpectSameRefusal(WithVersion(original, version), 260303,
                              "Unsupported value '" + std::string(version) + "' of attribute 'version'.");
        }
    }
}

// An activation function of a later PMML version in a 4.1 document is refused by its value and
// the version that has it, with one code and one text on both roads.
TEST(BothRoads, ALaterActivationFunctionIsNamedWithItsVersion) {
    const std::string document =
        ReadFile(Source("scoring/parsers/genericscorer/tests/data/repro/nn_rectifier_in_41.xml"));
    ASSERT_FALSE(document.empty());
    ExpectSameRefusal(document, 260179,
                      "Unsupported value 'rectifier' of attribute 'activationFunction' in 'NeuralNetwork, expect "
                      "'an activation function of PMML 4.1 ('rectifier' is of PMML 4.3)'.");
}

const char* const kDictionary = R"(<DataDictionary numberOfFields="2">
    <DataField name="x" optype="continuous" dataType="double"/>
    <DataField name="y" optype="continuous" dataType="double"/>
  </DataDictionary>)";

// Model elements of PMML that no plug-in reads are named, and said to be unsupported; the model
// nested in an anomaly detection model is not taken for the document's model.
TEST(BothRoads, ModelsTheSuiteDoesNotScoreAreNamed) {
    const std::string scorecard = std::string(R"(<PMML xmlns="http://www.dmg.org/PMML-4_4" version="4.4">
  <Header/>
  )") + kDictionary + R"(
  <Scorecard functionName="regression" useReasonCodes="false">
    <MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
    <Characteristics>
      <Characteristic name="cx" baselineScore="0">
        <Attribute partialScore="1"><True/></Attribute>
      </Characteristic>
    </Characteristics>
  </Scorecard>
</PMML>)";
    ExpectSameRefusal(scorecard, 260301, "Unsupported model: 'Scorecard'.");

    const std::string anomaly = std::string(R"(<PMML xmlns="http://www.dmg.org/PMML-4_4" version="4.4">
  <Header/>
  )") + kDictionary + R"(
  <AnomalyDetectionModel functionName="regression" algorithmType="iforest">
    <MiningSchema><MiningField name="x"/></MiningSchema>
    <MiningModel functionName="regression">
      <MiningSchema><MiningField name="x"/></MiningSchema>
      <Segmentation multipleModelMethod="average">
        <Segment id="1"><True/>
          <TreeModel functionName="regression">
            <MiningSchema><MiningField name="x"/></MiningSchema>
            <Node score="1"><True/></Node>
          </TreeModel>
        </Segment>
      </Segmentation>
    </MiningModel>
  </AnomalyDetectionModel>
</PMML>)";
    ExpectSameRefusal(anomaly, 260301, "Unsupported model: 'AnomalyDetectionModel'.");
}

// A boolean target whose values are "true" and "false" cannot be read as numbers: the refusal
// names the field's dataType as what is not supported, and the field it belongs to.
TEST(BothRoads, ABooleanTargetSaysWhyItsValuesCannotBeRead) {
    const std::string document = R"(<PMML xmlns="http://www.dmg.org/PMML-4_1" version="4.1">
  <Header/>
  <DataDictionary numberOfFields="2">
    <DataField name="x" optype="continuous" dataType="double"/>
    <DataField name="y" optype="categorical" dataType="boolean">
      <Value value="true"/>
      <Value value="false"/>
    </DataField>
  </DataDictionary>
  <TreeModel functionName="classification">
    <MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
    <Node score="true"><True/>
      <ScoreDistribution value="true" recordCount="3"/>
      <ScoreDistribution value="false" recordCount="1"/>
    </Node>
  </TreeModel>
</PMML>)";
    ExpectSameRefusal(document, 260221,
                      "Unsupported value 'boolean' of attribute 'dataType'.Error occurred in process 'y'."
                      "Error occurred in process 'DataDictionary'.");
}

// An ensemble the front end cannot read segment by segment goes to the scoring core; where the
// core refuses it too, the refusal is the core's alone, with no segment's message before it.
TEST(BothRoads, AnEnsembleBothRoadsRefuseGetsTheCoresReasonAlone) {
    const std::string voting = ReadFile(Source("scoring/parsers/ensemblescorer/tests/data/voting_iris_soft.xml"));
    const std::string chain = ReadFile(Source("scoring/parsers/genericscorer/tests/data/repro/chain_logit.xml"));
    const struct {
        const char* what;
        std::string document;
        const char* named;  // a text the reason holds
    } cases[] = {
        {"a segment model of a function its kind lacks",
         Replaced(voting, "<RegressionModel functionName=\"classification\"", "<RegressionModel functionName=\"clustering\""),
         "RegressionModel"},
        {"a chain segment reading a field no earlier segment gives",
         Replaced(Replaced(chain, "<MiningField name=\"d\"/>", "<MiningField name=\"d2\"/>"),
                  "<NumericPredictor name=\"d\"", "<NumericPredictor name=\"d2\""),
         "d2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.document.empty());
        const Answer core = CoreAnswer(c.document);
        std::unique_ptr<AkXML_820::IAkScoreComputer> computer;
        const Answer front = FrontEndAnswer(c.document, computer);
        EXPECT_FALSE(core.built);
        EXPECT_FALSE(front.built);
        EXPECT_NE(core.text.find(c.named), std::string::npos) << core.text;
        EXPECT_EQ(front.code, core.code);
        EXPECT_EQ(front.text, core.text);
    }
}

// Whether a field of the host's output holds no value: null or system-missing, and a map or
// an array whose every member holds none.
bool HoldsNoValue(const AkCommon_820::Value& value) {
    if (value.GetType() == AkCommon_820::Value::MAP_TYPE) {
        AkCommon_820::Value map = value;
        for (const std::string& name : value.Names())
            if (!HoldsNoValue(map[name])) return false;
        return true;
    }
    if (value.GetType() == AkCommon_820::Value::ARRAY_TYPE) {
        for (int i = 0; i < value.Size(); ++i)
            if (!HoldsNoValue(value[i])) return false;
        return true;
    }
    if (value.GetType() == AkCommon_820::Value::STRING_TYPE) return value.GetStringRef().empty();
    return value.IsMissing();
}

// Every model kind, with an Output field of its prediction where its vocabulary has one: a
// record that scores, then one whose every input is missing, into the same output. Where the
// second has no prediction (refused, or answered with none), no field of the front end's output
// and no Output field of the core's result holds the first record's values.
void ExpectNoValueOfTheRecordBefore(const Kind& kind, bool& refused) {
    // A clustering model's prediction is its cluster's id.
    const std::string feature = std::string(kind.label) == "ClusteringModel" ? "clusterId" : "predictedValue";
    const std::string output = "<Output><OutputField name=\"o\" feature=\"" + feature + "\"/></Output>";
    std::string document = ReadFile(Source(kind.document));
    ASSERT_FALSE(document.empty()) << kind.document;
    const std::string schemaEnd = "</MiningSchema>";
    const size_t at = document.find(schemaEnd);
    if (at != std::string::npos) document.insert(at + schemaEnd.size(), output);
    std::unique_ptr<AkXML_820::IAkScoreComputer> computer;
    const Answer front = FrontEndAnswer(document, computer);
    ASSERT_TRUE(front.built) << front.code << " " << front.text;
    CoreModel core(document);
    ASSERT_TRUE(core.IsBuilt());
    Block block;
    block.fields = *kind.fields;
    Row missing;
    missing.values.assign(block.fields.size(), std::string());
    ValueRecord out;
    ASSERT_TRUE(computer->Scorable(out).IsOK());
    const Row& first = (*kind.rows)[0];
    ValueRecord in = InputRecord(block, first);
    ASSERT_TRUE(computer->Score(in, out, false).IsOK());
    ASSERT_TRUE(core.Score(block, first).ok);

    ValueRecord none = InputRecord(block, missing);
    const AkCommon_820::AkStatus status = computer->Score(none, out, false);
    const CoreScore after = core.Score(block, missing);
    const char* shown = out.IndexOf("prediction") >= 0 ? "prediction" : "clustering-kmeans-clusterid";
    if (status.IsError() || HoldsNoValue(out.Get(shown))) {
        refused = true;
        for (const std::string& name : out.Names(true))
            EXPECT_TRUE(HoldsNoValue(out.Get(name))) << "front end " << name << " " << out.Get(name).GetString();
    } else {
        // Answered: the front end's values are the core's for this record, none left from the
        // record before.
        ExpectSameValues(out, after, kind.labels, "the record of missing inputs on the front end");
    }
    if (!after.ok) {
        EXPECT_FALSE(after.hasPrediction) << "core prediction";
    }
    if ((!after.ok || !after.hasPrediction) && after.named.count("o") == 1) {
        EXPECT_EQ(after.named.at("o"), "") << "core";
    }
}

TEST(BothRoads, ARecordWithoutAPredictionLeavesNoValueOfTheRecordBefore) {
    size_t refused = 0;
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.label);
        bool kindRefused = false;
        ExpectNoValueOfTheRecordBefore(kind, kindRefused);
        if (kindRefused) ++refused;
    }
    // The tree, regression, general regression, neural network, support vector machine and
    // ensemble documents refuse a record of missing inputs at least.
    EXPECT_GE(refused, 6u);
}

// An ensemble's segment cannot hold a nearest-neighbour model: both roads refuse the document
// with the one message, naming the model and the ensemble, instead of a node said to be missing.
TEST(BothRoads, ASegmentHoldingANearestNeighbourModelIsRefusedNamingIt) {
    const std::string document = R"(<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
 <Header/>
 <DataDictionary numberOfFields="2">
  <DataField name="y" optype="continuous" dataType="double"/>
  <DataField name="x" optype="continuous" dataType="double"/>
 </DataDictionary>
 <MiningModel functionName="regression">
  <MiningSchema><MiningField name="y" usageType="predicted"/><MiningField name="x"/></MiningSchema>
  <Segmentation multipleModelMethod="average">
   <Segment id="1"><True/>
    <RegressionModel functionName="regression">
     <MiningSchema><MiningField name="y" usageType="predicted"/><MiningField name="x"/></MiningSchema>
     <RegressionTable intercept="1"><NumericPredictor name="x" coefficient="2"/></RegressionTable>
    </RegressionModel>
   </Segment>
   <Segment id="2"><True/>
    <NearestNeighborModel functionName="regression" numberOfNeighbors="1">
     <MiningSchema><MiningField name="y" usageType="predicted"/><MiningField name="x"/></MiningSchema>
     <TrainingInstances>
      <InstanceFields><InstanceField field="x" column="x"/><InstanceField field="y" column="y"/></InstanceFields>
      <InlineTable><row><x>0</x><y>1</y></row><row><x>1</x><y>3</y></row></InlineTable>
     </TrainingInstances>
     <ComparisonMeasure kind="distance"><euclidean/></ComparisonMeasure>
     <KNNInputs><KNNInput field="x"/></KNNInputs>
    </NearestNeighborModel>
   </Segment>
  </Segmentation>
 </MiningModel>
</PMML>)";
    ExpectSameRefusal(document, 260302, "Unsupport element 'NearestNeighborModel' in 'MiningModel' model.");
}

// An Output field of a named segment reads that segment's result, which a model chain keeps for
// each of its segments; a segmentation that combines its segments keeps none, and an id that
// names no segment names nothing: both roads refuse either, naming the id.
TEST(BothRoads, AnOutputFieldOfASegmentNoChainKeepsIsRefusedNamingIt) {
    const std::string chain =
        ReadFile(Source("scoring/parsers/genericscorer/tests/data/repro/chain_segment_outputs.xml"));
    ASSERT_FALSE(chain.empty());
    const std::string summed = std::string(R"(<PMML xmlns="http://www.dmg.org/PMML-4_1" version="4.1">
  <Header/>
  )") + kDictionary + R"(
  <MiningModel functionName="regression">
    <MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
    <Output><OutputField name="first" feature="predictedValue" segmentId="a"/></Output>
    <Segmentation multipleModelMethod="sum">
      <Segment id="a"><True/>
        <RegressionModel functionName="regression">
          <MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
          <RegressionTable intercept="1"><NumericPredictor name="x" coefficient="2"/></RegressionTable>
        </RegressionModel>
      </Segment>
      <Segment id="b"><True/>
        <RegressionModel functionName="regression">
          <MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
          <RegressionTable intercept="3"/>
        </RegressionModel>
      </Segment>
    </Segmentation>
  </MiningModel>
</PMML>)";
    ExpectSameRefusal(summed, 260303, "Unsupported value 'a' of attribute 'segmentId'.");
    const std::string unknown = Replaced(chain, "segmentId=\"2\"", "segmentId=\"7\"");
    ASSERT_FALSE(unknown.empty());
    ExpectSameRefusal(unknown, 260153, "Invalid value: '7' of attribute 'segmentId' in 'OutputField'.");
}

} // namespace both_roads_test
