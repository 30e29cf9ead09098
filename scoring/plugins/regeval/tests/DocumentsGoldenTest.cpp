// RegressionModel documents written from R fits (tools/refgen/regeval_documents.R: lm, poisson
// glm, binomial glm under four links, nnet::multinom, MASS::polr under five links, and the
// numeric categories 1000001..1000004) built through the model factory and the plug-in; every
// record scores as R's predict() does.

#include "RegEvalDocuments.h"

#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace documents_golden_test {

using namespace regevaltest;

// Sums of a few products in another order than R's matrix product.
constexpr double kTolerance = 1e-12;
// The normal distribution function and the cumulative links' differences (R's pnorm, the
// Gumbel and Cauchy functions against ours): a few ulps of the probabilities more.
constexpr double kLinkTolerance = 1e-10;

// One fitted model from the reference file with its records. A classification row expects one
// probability per category, in the order of categories; a regression row expects a single number,
// and its predicted text stays empty.
struct GoldenDocument {
    std::string name;
    bool classification = false;
    std::vector<std::pair<std::string, bool>> fields;  // name, numeric
    std::vector<std::string> categories;                // in table order
    struct Row {
        // Runs parallel to fields: the entry at position i belongs to the field at position i.
        std::vector<std::string> values;
        std::string predicted;
        std::vector<double> expected;
    };
    std::vector<Row> rows;
};

// Reads with the classic locale, so "0.5" has a decimal point whatever the global locale is. Text
// that does not start with a number gives 0 and raises no error.
double Number(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double x = 0.0;
    in >> x;
    return x;
}

// The first word of a line says what it holds. A "document" line has to come first, because the
// other kinds add to the last document read, and its classification flag decides how "rec" lines
// are split.
std::vector<GoldenDocument> ReadReference() {
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/regeval_reference.txt");
    // The ASSERT macros need a function returning void, so this one only records the failure. With
    // the file absent the list comes back empty, and the caller's count check stops the test.
    EXPECT_TRUE(in.good());
    std::vector<GoldenDocument> docs;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream tokens(line);
        std::string head;
        tokens >> head;
        if (head == "document") {
            GoldenDocument doc;
            std::string kind;
            tokens >> doc.name >> kind;
            doc.classification = kind == "classification";
            docs.push_back(doc);
        } else if (head == "fields") {
            int n = 0;
            tokens >> n;
            for (int i = 0; i < n; ++i) {
                std::string field;
                tokens >> field;
                // The last character tells the type and the last two are cut off the name: "x1:n"
                // gives "x1" and true, while "f:c" gives "f" and false.
                docs.back().fields.emplace_back(field.substr(0, field.size() - 2), field.back() == 'n');
            }
        } else if (head == "categories") {
            int n = 0;
            tokens >> n;
            docs.back().categories.resize(static_cast<size_t>(n));
            for (std::string& c : docs.back().categories) tokens >> c;
        } else if (head == "rec") {
            // For a classification, "rec 0.5 b | yes 0.7 0.3" gives the values {0.5, b}, the
            // prediction "yes" and the expected numbers {0.7, 0.3}.
            GoldenDocument::Row row;
            std::string token;
            while (tokens >> token && token != "|") row.values.push_back(token);
            // Regression rows have no category after the bar; reading one there would swallow the
            // first expected number.
            if (docs.back().classification) tokens >> row.predicted;
            while (tokens >> token) row.expected.push_back(Number(token));
            docs.back().rows.push_back(row);
        }
    }
    return docs;
}

// Binary mode hands the bytes to the parser unchanged. A file that cannot be opened gives an empty
// string, so the failure shows up when the model is built.
std::string ReadFile(const std::string& name) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR "/data/documents/") + name + ".xml", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The tolerance is relative above 1 and absolute below it: at 1e-12 an expected 2000 may be off by
// 2e-9, an expected 0.001 by 1e-12. A NaN compares false and so counts as not near.
bool Near(double actual, double expected, double tolerance) {
    return std::fabs(actual - expected) <= tolerance * std::max(1.0, std::fabs(expected));
}

TEST(RegressionDocuments, EveryRecordScoresAsR) {
    const std::vector<GoldenDocument> docs = ReadReference();
    // Pins the number of documents; otherwise a cut-off or empty reference file would let the loop
    // pass with little or nothing checked.
    ASSERT_EQ(docs.size(), 14U);
    for (const GoldenDocument& doc : docs) {
        SCOPED_TRACE(doc.name);
        std::unique_ptr<ScoreModel> model;
        // Caught here so that the failure shows the model's own error message. FAIL returns from
        // the test, so the documents after this one are not run.
        try {
            model = Build(ReadFile(doc.name));
        } catch (const VlmException& e) {
            FAIL() << e.GetErrorMessage();
        }
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetModelType(), doc.classification ? 37 : 38);
        // Document names steer the checks: "probit" anywhere in the name or "polr" at its start
        // selects the wider tolerance, and "numeric" anywhere selects number categories. Renaming
        // a document can therefore change how it is judged.
        const bool linkTolerance = doc.name.find("probit") != std::string::npos || doc.name.rfind("polr", 0) == 0;
        const double tolerance = linkTolerance ? kLinkTolerance : kTolerance;
        const bool numericTarget = doc.name.find("numeric") != std::string::npos;
        OwnedResult owned;  // one result for all records: reused from the second on
        ASSERT_FALSE(doc.rows.empty());
        for (size_t r = 0; r < doc.rows.size(); ++r) {
            const GoldenDocument::Row& row = doc.rows[r];
            std::vector<Field> fields;
            for (size_t i = 0; i < doc.fields.size(); ++i) {
                const auto& [name, numeric] = doc.fields[i];
                fields.push_back(numeric ? Num(name, Number(row.values[i])) : Text(name, row.values[i]));
            }
            auto record = Record(fields);
            ASSERT_TRUE(model->GetScore(record.get(), owned.result, false).IsOK()) << "row " << r;
            ASSERT_NE(owned.result->GetPrediction(), nullptr);
            if (!doc.classification) {
                EXPECT_TRUE(Near(owned.result->GetPrediction()->GetDouble(), row.expected[0], tolerance))
                    << "row " << r << ": " << owned.result->GetPrediction()->GetDouble() << " vs " << row.expected[0];
                continue;
            }
            auto* cls = dynamic_cast<ScoreClsResult*>(owned.result);
            ASSERT_NE(cls, nullptr);
            // Number categories are compared as numbers, so their spelling in the reference file
            // does not matter. Equality is exact because a prediction is one of the listed
            // categories, not a computed quantity.
            if (numericTarget) {
                EXPECT_EQ(owned.result->GetPrediction()->GetDouble(), Number(row.predicted)) << "row " << r;
            } else {
                EXPECT_EQ(owned.result->GetPrediction()->GetString(), row.predicted) << "row " << r;
            }
            ASSERT_EQ(cls->GetAllValuePercent().size(), doc.categories.size());
            // Each category is looked up by value, since the result's pairs need not follow the
            // table order that row.expected uses. The size check above rules out extra categories,
            // which these lookups would not notice.
            for (size_t k = 0; k < doc.categories.size(); ++k) {
                std::unique_ptr<ScoreValue> category;
                if (numericTarget) {
                    category = std::make_unique<NumericValue>(Number(doc.categories[k]));
                } else {
                    category = std::make_unique<StringValue>(doc.categories[k]);
                }
                EXPECT_TRUE(Near(cls->GetPercent(category.get()), row.expected[k], tolerance))
                    << "row " << r << " category " << doc.categories[k] << ": " << cls->GetPercent(category.get())
                    << " vs " << row.expected[k];
            }
            // The confidence has to be the highest of the row's probabilities, that is, the
            // probability of the predicted category.
            EXPECT_TRUE(Near(cls->GetConfidence(), *std::max_element(row.expected.begin(), row.expected.end()), tolerance));
        }
    }
}

// The pairs come in ascending order of the category texts, whatever the table order (the
// binomial documents list "yes" before "no").
TEST(RegressionDocuments, PairsInAscendingCategoryText) {
    auto model = Build(ReadFile("binomial_logit"));
    OwnedResult owned;
    // Any valid record would do, as only the order of the pairs and their sum are checked.
    auto record = Record({Num("x1", 0.5), Num("x2", 0.25), Text("f", "b")});
    ASSERT_TRUE(model->GetScore(record.get(), owned.result, false).IsOK());
    const auto& pairs = dynamic_cast<ScoreClsResult*>(owned.result)->GetAllValuePercent();
    ASSERT_EQ(pairs.size(), 2U);
    EXPECT_EQ(pairs[0].first->GetString(), "no");
    EXPECT_EQ(pairs[1].first->GetString(), "yes");
    // The bound leaves room for about four rounding steps just above 1, each roughly 2.2e-16.
    EXPECT_NEAR(pairs[0].second + pairs[1].second, 1.0, 1e-15);
}

}  // namespace documents_golden_test
