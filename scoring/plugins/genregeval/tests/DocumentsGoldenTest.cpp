// Model documents written from R fits (tools/refgen/genregeval_documents.R: lm, glm, multinom,
// polr, coxph and clogit as PMML 4.1, 4.4 and vorn-ml documents) built through the model
// factory and the plug-in, each record scored against R's predict() values.

#include "genregeval/CLRResult.h"
#include "genregeval/CoxRegResult.h"
#include "genregeval/LRResult.h"
#include "genregeval/MLRResult.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace documents_golden_test {

using namespace AkVelmoraScore_820;

// Means, probabilities and shares of the closed-form models: R and the model sum the same few
// terms in another order.
constexpr double kMeanTolerance = 1e-12;
// Standard errors: a square root of a quadratic form in the covariance, which R forms by QR.
constexpr double kStdErrTolerance = 1e-9;
// Interval bounds of the generalized linear models (the normal quantile is exact on both sides).
constexpr double kBoundTolerance = 1e-10;
// Interval bounds of the linear models, in standard errors: the model's t quantile is tabled.
constexpr double kTabledTInSe = 5e-7;
// Ordinal probabilities and Cox hazards: differences of inverse links and a lookup times exp(eta).
constexpr double kOrdinalCoxTolerance = 1e-10;

// One document of the reference file with its records.
struct Document {
    struct Field {
        std::string name;
        bool numeric = true;
    };
    struct Record {
        std::vector<std::string> values;   // in field order
        std::vector<std::string> expected; // as the result kind lays them out
    };
    std::string name;
    std::string result; // linear, glm, class, cox, share
    std::vector<Field> fields;
    std::string event;  // cox: the event text of a new result, "-" for none
    std::vector<Record> records;
};

double Number(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double v = 0.0;
    in >> v;
    EXPECT_FALSE(in.fail()) << text;
    return v;
}

std::vector<Document> ReadDocuments() {
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/genreg_documents_r.txt");
    EXPECT_TRUE(in.good());
    std::vector<Document> docs;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream is(line);
        std::string key;
        is >> key;
        if (key == "document") {
            docs.emplace_back();
            is >> docs.back().name >> docs.back().result;
            continue;
        }
        if (docs.empty() || key == "end") continue;
        Document& doc = docs.back();
        if (key == "fields") {
            size_t n = 0;
            is >> n;
            for (size_t i = 0; i < n; ++i) {
                std::string token;
                is >> token;
                const size_t colon = token.rfind(':');
                doc.fields.push_back({token.substr(0, colon), token.substr(colon + 1) == "n"});
            }
        } else if (key == "event") {
            is >> doc.event;
        } else if (key == "rec") {
            Document::Record record;
            std::string token;
            bool outcome = false;
            while (is >> token) {
                if (token == "|") {
                    outcome = true;
                } else {
                    (outcome ? record.expected : record.values).push_back(token);
                }
            }
            EXPECT_EQ(record.values.size(), doc.fields.size()) << doc.name << ": " << line;
            doc.records.push_back(std::move(record));
        }
    }
    return docs;
}

// The document's text with its root's version 4.1 (and the namespace of 4.1) given as version;
// the same text when version is empty.
std::string DocumentText(const std::string& name, const std::string& version) {
    std::ifstream file(std::string(AK_SOURCE_TESTS_DIR "/data/documents/") + name + ".xml", std::ios::binary);
    EXPECT_TRUE(file.good()) << name;
    std::ostringstream text;
    text << file.rdbuf();
    std::string document = text.str();
    if (version.empty()) return document;
    const std::string root = "version=\"4.1\"";
    const std::string space = "PMML-4_1";
    const size_t at = document.find(root);
    EXPECT_NE(at, std::string::npos) << name;
    if (at != std::string::npos) document.replace(at, root.size(), "version=\"" + version + "\"");
    const size_t ns = document.find(space);
    std::string versionSpace = "PMML-" + version;
    std::replace(versionSpace.begin(), versionSpace.end(), '.', '_');
    if (ns != std::string::npos) document.replace(ns, space.size(), versionSpace);
    return document;
}

std::unique_ptr<ScoreModel> BuildDocument(const std::string& name, std::string& failure,
                                          const std::string& version = std::string()) {
    std::istringstream in(DocumentText(name, version));
    try {
        return std::unique_ptr<ScoreModel>(
            ModelFactory::MakeModelFromXML(in, {"GeneralRegressionModel"}, "UTF-8"));
    } catch (const VlmException& e) {
        failure = std::to_string(e.GetErrorCode()) + " " + e.GetErrorMessage();
    }
    return nullptr;
}

std::unique_ptr<CaseRecord> MakeRecord(const Document& doc, const Document::Record& r) {
    auto record = std::make_unique<CaseRecord>();
    for (size_t i = 0; i < doc.fields.size() && i < r.values.size(); ++i) {
        const Document::Field& f = doc.fields[i];
        if (f.numeric) {
            record->Add(f.name, new NumericValue(Number(r.values[i])));
        } else {
            record->Add(f.name, new StringValue(r.values[i]));
        }
    }
    return record;
}

// actual within tolerance * |expected| (relative) or tolerance (absolute).
void ExpectClose(double actual, double expected, double tolerance, bool relative, const std::string& what) {
    const double bound = relative ? tolerance * std::max(std::fabs(expected), 1e-300) : tolerance;
    EXPECT_NEAR(actual, expected, bound) << what;
}

// A category text of the file against a result value: numbers by number, texts byte for byte.
bool SameCategory(const ScoreValue* value, const std::string& text) {
    if (value == nullptr) return false;
    if (value->GetType() == ScoreValue::NUMERIC) return value->GetDouble() == Number(text);
    return value->GetString() == text;
}

// Probabilities: relative for a generalized linear model's binary target (its mean), absolute
// otherwise.
struct ClassTolerance {
    double tolerance;
    bool relative;
};
ClassTolerance ClassToleranceOf(const std::string& name) {
    if (name.rfind("glm_", 0) == 0) return {kMeanTolerance, true};
    if (name.rfind("polr_", 0) == 0) return {kOrdinalCoxTolerance, false};
    return {kMeanTolerance, false};
}

void CheckRecord(const Document& doc, const Document::Record& r, ScoreResult* result) {
    const std::vector<std::string>& e = r.expected;
    ASSERT_NE(result, nullptr);
    if (doc.result == "linear" || doc.result == "glm") {
        ASSERT_EQ(e.size(), 4u);
        auto* lr = dynamic_cast<LRResult*>(result);
        ASSERT_NE(lr, nullptr) << "result type " << result->GetScoreResultType();
        ASSERT_NE(lr->GetPrediction(), nullptr);
        const double mean = Number(e[0]);
        const double se = Number(e[1]);
        ExpectClose(lr->GetPrediction()->GetDouble(), mean, kMeanTolerance, true, "mean");
        if (doc.result == "linear") {
            // The interval uses the model's tabled t quantile.
            EXPECT_NEAR(lr->GetStdDev(), se, kStdErrTolerance) << "standard error";
            EXPECT_NEAR(lr->GetCIBottom(), Number(e[2]), kTabledTInSe * se) << "lower";
            EXPECT_NEAR(lr->GetCITop(), Number(e[3]), kTabledTInSe * se) << "upper";
        } else {
            ExpectClose(lr->GetStdDev(), se, kStdErrTolerance, true, "standard error of eta");
            ExpectClose(lr->GetCIBottom(), Number(e[2]), kBoundTolerance, true, "lower");
            ExpectClose(lr->GetCITop(), Number(e[3]), kBoundTolerance, true, "upper");
        }
    } else if (doc.result == "class") {
        auto* mlr = dynamic_cast<MLRResult*>(result);
        ASSERT_NE(mlr, nullptr) << "result type " << result->GetScoreResultType();
        ASSERT_GE(e.size(), 2u);
        const size_t n = static_cast<size_t>(Number(e[1]));
        ASSERT_EQ(e.size(), 2 + 2 * n);
        const auto& pairs = mlr->GetAllValuePercent();
        ASSERT_EQ(pairs.size(), n);
        const ClassTolerance tol = ClassToleranceOf(doc.name);
        for (size_t c = 0; c < n; ++c) {
            const std::string& category = e[2 + 2 * c];
            const auto it = std::find_if(pairs.begin(), pairs.end(),
                                         [&](const auto& pair) { return SameCategory(pair.first, category); });
            ASSERT_NE(it, pairs.end()) << "category " << category;
            ExpectClose(it->second, Number(e[3 + 2 * c]), tol.tolerance, tol.relative, "probability of " + category);
        }
        EXPECT_TRUE(SameCategory(mlr->GetPrediction(), e[0]))
            << "predicted " << (mlr->GetPrediction() ? mlr->GetPrediction()->GetString() : "none") << ", R " << e[0];
    } else if (doc.result == "cox") {
        ASSERT_EQ(e.size(), 1u);
        auto* cox = dynamic_cast<CoxRegResult*>(result);
        ASSERT_NE(cox, nullptr) << "result type " << result->GetScoreResultType();
        const double expected = Number(e[0]);
        EXPECT_NEAR(cox->GetCumHazardValue(), expected, kOrdinalCoxTolerance * std::max(1.0, std::fabs(expected))) << "cumulative hazard";
        ASSERT_NE(cox->GetPrediction(), nullptr);
        EXPECT_NEAR(cox->GetPrediction()->GetDouble(), std::exp(-expected), kOrdinalCoxTolerance) << "survival";
        if (doc.event != "-") {
            EXPECT_EQ(cox->GetDeadString(), doc.event);
        }
    } else if (doc.result == "share") {
        ASSERT_EQ(e.size(), 1u);
        auto* clr = dynamic_cast<CLRResult*>(result);
        ASSERT_NE(clr, nullptr) << "result type " << result->GetScoreResultType();
        ASSERT_NE(clr->GetPrediction(), nullptr);
        ExpectClose(clr->GetPrediction()->GetDouble(), Number(e[0]), kMeanTolerance, true, "share");
    } else {
        ADD_FAILURE() << "unknown result kind " << doc.result;
    }
}

// Model type of each document's model.
int ExpectedModelType(const std::string& name) {
    struct Entry {
        const char* name;
        int type;
    };
    static const Entry kTypes[] = {
        {"lm_general", 5},        {"lm_regression", 3},     {"glm_gaussian", 6},       {"glm_logit", 6},
        {"glm_logit_mlr", 6},     {"glm_logit_v44", 6},     {"glm_poisson_offset", 6}, {"glm_gamma_log", 6},
        {"glm_poisson_power", 6}, {"multinom", 1},          {"vorn_multinomial", 1},   {"vorn_regression", 3},
        {"binary_sum", 4},        {"binary_treatment", 4},  {"polr_gzlm", 7},          {"polr_ordinal", 7},
        {"cox_vendor", 26},       {"cox_pmml", 26},         {"cox_pmml_plain", 26},    {"cox_strata_vendor", 26},
        {"cox_strata_pmml", 26},  {"clogit", 2},            {"vorn_conditional", 2},
    };
    for (const Entry& entry : kTypes) {
        if (name == entry.name) return entry.type;
    }
    return -1;
}

class DocumentsGoldenTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    void TearDown() override { VlmDynamicLoadedLibrary::SetPluginFolder(""); }
};

TEST_F(DocumentsGoldenTest, EveryDocumentScoresRsPredictions) {
    const std::vector<Document> docs = ReadDocuments();
    ASSERT_EQ(docs.size(), 23u);
    for (const Document& doc : docs) {
        SCOPED_TRACE(doc.name);
        ASSERT_FALSE(doc.records.empty());
        std::string failure;
        std::unique_ptr<ScoreModel> model = BuildDocument(doc.name, failure);
        ASSERT_NE(model, nullptr) << failure;
        EXPECT_EQ(model->GetModelType(), ExpectedModelType(doc.name));
        ScoreResult* result = nullptr; // reused from record to record, as a score parser does
        for (size_t i = 0; i < doc.records.size(); ++i) {
            SCOPED_TRACE("record " + std::to_string(i));
            std::unique_ptr<CaseRecord> record = MakeRecord(doc, doc.records[i]);
            const AkScore::AkStatus status = model->GetScore(record.get(), result, false);
            ASSERT_TRUE(status.IsOK()) << status.GetErrorCode();
            CheckRecord(doc, doc.records[i], result);
        }
        delete result;
    }
}

// The general linear model and the multinomial logit written as PMML 3.0 documents (their
// vocabulary is 3.0's: no generalized linear attributes) score R's predictions as their 4.1
// forms do.
TEST_F(DocumentsGoldenTest, VersionThreeZeroDocumentsScoreRsPredictions) {
    const std::vector<Document> docs = ReadDocuments();
    for (const char* name : {"lm_general", "multinom"}) {
        SCOPED_TRACE(name);
        const auto doc = std::find_if(docs.begin(), docs.end(), [&](const Document& d) { return d.name == name; });
        ASSERT_NE(doc, docs.end());
        std::string failure;
        std::unique_ptr<ScoreModel> model = BuildDocument(name, failure, "3.0");
        ASSERT_NE(model, nullptr) << failure;
        EXPECT_EQ(model->GetModelType(), ExpectedModelType(name));
        ScoreResult* result = nullptr;
        for (size_t i = 0; i < doc->records.size(); ++i) {
            SCOPED_TRACE("record " + std::to_string(i));
            std::unique_ptr<CaseRecord> record = MakeRecord(*doc, doc->records[i]);
            const AkScore::AkStatus status = model->GetScore(record.get(), result, false);
            ASSERT_TRUE(status.IsOK()) << status.GetErrorCode();
            CheckRecord(*doc, doc->records[i], result);
        }
        delete result;
    }
}

// The vendor and PMML 4.1 forms of one Cox fit, and the fit with and without base points, give
// the same hazards record by record.
TEST_F(DocumentsGoldenTest, BaselineFormsOfOneCoxFitAgree) {
    const std::vector<Document> docs = ReadDocuments();
    const auto find = [&docs](const std::string& name) -> const Document* {
        for (const Document& d : docs) {
            if (d.name == name) return &d;
        }
        return nullptr;
    };
    const std::vector<std::vector<std::string>> groups = {
        {"cox_vendor", "cox_pmml", "cox_pmml_plain"}, {"cox_strata_vendor", "cox_strata_pmml"}};
    for (const auto& group : groups) {
        std::vector<std::unique_ptr<ScoreModel>> models;
        for (const std::string& name : group) {
            std::string failure;
            models.push_back(BuildDocument(name, failure));
            ASSERT_NE(models.back(), nullptr) << name << ": " << failure;
        }
        const Document* doc = find(group.front());
        ASSERT_NE(doc, nullptr);
        std::vector<ScoreResult*> results(models.size(), nullptr);
        for (const Document::Record& r : doc->records) {
            std::unique_ptr<CaseRecord> record = MakeRecord(*doc, r);
            for (size_t m = 0; m < models.size(); ++m) {
                ASSERT_TRUE(models[m]->GetScore(record.get(), results[m], false).IsOK());
            }
            const double first = static_cast<CoxRegResult*>(results[0])->GetCumHazardValue();
            for (size_t m = 1; m < models.size(); ++m) {
                EXPECT_NEAR(static_cast<CoxRegResult*>(results[m])->GetCumHazardValue(), first,
                            kMeanTolerance * std::max(1.0, std::fabs(first)))
                    << group[m] << " against " << group.front();
            }
        }
        for (ScoreResult* result : results) delete result;
    }
}

}  // namespace documents_golden_test
