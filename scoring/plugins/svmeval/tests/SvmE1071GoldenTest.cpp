// The e1071 (libsvm) fits of tools/refgen/svmeval_e1071.R: four kernels on iris, a two-class
// subset and an eps-regression, written as PMML 4.1 documents, read through the model factory
// and scored on every iris record against e1071's predictions.
#include "SchemaLint.h"
#include "SvmTestSupport.h"

#include "pmmlcore/StringValue.h"
#include "svmeval/SVMClsResult.h"
#include "svmeval/SVMConst.h"
#include "svmeval/SVMRegResult.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>

namespace svm_e1071_golden_test {

using namespace svmtest;

// Decision values and regression predictions: libsvm sums the same kernel terms in another order.
constexpr double kDecisionTolerance = 1e-10;
// Probabilities against the script's own coupling and libsvm's two-class probabilities.
constexpr double kProbabilityTolerance = 1e-12;
// Probabilities against libsvm's coupling, whose loop tests convergence before each sweep.
constexpr double kLibsvmCouplingTolerance = 1e-2;

// One "rec" line of the reference file. The inputs are in the order of the document's fields and
// are matched to them by position only.
struct Record {
    std::vector<double> inputs;
    // For a classifier, group 0 holds the voted class, the class by probability and then one
    // decision value per machine; group 1 holds libsvm's probabilities and group 2 the script's
    // own. For the regression, group 0 holds the prediction and sigma.
    std::vector<std::vector<std::string>> answers; // the groups between '|'
};

// One fitted model with its reference answers. The name also selects the PMML document: two_class
// stands for e1071_two_class.xml.
struct Document {
    std::string name;
    bool classification = false;
    int categories = 0;
    std::vector<std::string> fields;
    // The categories in the order in which the model must list its probabilities; the probability
    // columns of the records follow the same order.
    std::vector<std::string> classes;
    std::vector<Record> records;
};

std::vector<std::string> Tokens(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> tokens;
    for (std::string t; in >> t;) tokens.push_back(t);
    return tokens;
}

// Text that is not a number gives 0 without an error, so a damaged reference file shows up as a
// failed comparison and not here.
double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Reads line by line, with the first word deciding what a line means. A "document" line opens a
// new entry and the other kinds add to the last one, so it must come before them.
std::vector<Document> ReadGolden() {
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/svm_e1071_r.txt");
    // An EXPECT is used because the fatal assertions need a function that returns void. If the
    // file cannot be opened, the list comes back empty and the count of documents fails as well.
    EXPECT_TRUE(in.good());
    std::vector<Document> docs;
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> t = Tokens(line);
        if (t.empty() || t[0][0] == '#') continue;
        if (t[0] == "document") {
            docs.emplace_back();
            docs.back().name = t[1];
            docs.back().classification = t[2] == "classification";
            docs.back().categories = std::atoi(t[3].c_str());
        } else if (t[0] == "fields") {
            docs.back().fields.assign(t.begin() + 1, t.end());
        } else if (t[0] == "categories") {
            docs.back().classes.assign(t.begin() + 1, t.end());
        } else if (t[0] == "rec") {
            Record r;
            size_t i = 1;
            for (; i < t.size() && t[i] != "|"; ++i) r.inputs.push_back(Number(t[i]));
            // This loop starts at the first "|", so a group exists before any answer is added. For
            // example, "rec 5 3 | a b 0.2 | 0.9 0.1" gives two inputs and groups of three and two
            // answers.
            for (; i < t.size(); ++i) {
                if (t[i] == "|") {
                    r.answers.emplace_back();
                } else {
                    r.answers.back().push_back(t[i]);
                }
            }
            docs.back().records.push_back(std::move(r));
        }
    }
    return docs;
}

std::string ReadDocument(const std::string& name) { return ReadTestDocument("e1071_" + name + ".xml"); }

// The document without the vendor probability extension: its machines vote one against one.
std::string WithoutExtension(const std::string& text) {
    // The match stops at the nearest closing tag, so text between two extensions survives. The dot
    // does not match a line break, so an extension has to stand on one line to be removed.
    static const std::regex extension("<Extension extender=\"[^\"]*\">.*?</Extension>");
    return std::regex_replace(text, extension, "");
}

CaseRecord MakeRecord(const Document& doc, const Record& r) {
    CaseRecord record;
    for (size_t i = 0; i < doc.fields.size(); ++i) record.Add(doc.fields[i], new NumericValue(r.inputs[i]));
    return record;
}

class SvmE1071Golden : public SvmPluginTest {
protected:
    // Filled when the fixture is constructed, which happens anew for each test, so no test sees
    // data changed by another.
    std::vector<Document> fDocs = ReadGolden();
};

TEST_F(SvmE1071Golden, EveryDocumentIsRead) {
    // Four iris kernels, the two-class subset and the regression. The other tests loop over this
    // list and would pass without checking anything if it were empty, so the counts are checked
    // here.
    ASSERT_EQ(fDocs.size(), 6u);
    for (const Document& doc : fDocs) EXPECT_EQ(doc.records.size(), doc.name == "two_class" ? 100u : 150u) << doc.name;
}

TEST_F(SvmE1071Golden, ClassifiersGiveLibsvmDecisionValuesProbabilitiesAndClasses) {
    for (const Document& doc : fDocs) {
        if (!doc.classification) continue;
        SCOPED_TRACE(doc.name);
        const std::string text = ReadDocument(doc.name);
        std::unique_ptr<SVMModel> model = BuildModel(text);
        // The same fit is built a second time without the extension, so one pass over the records
        // checks both ways of choosing a class: by probability and by votes.
        std::unique_ptr<SVMModel> voting = BuildModel(WithoutExtension(text));
        ASSERT_TRUE(model && voting);
        ASSERT_EQ(model->GetModelType(), SVMConst::kModelTypeClassification);
        ASSERT_TRUE(model->GetSupportVectorMachineModel()->IsVORNExtension());
        ASSERT_FALSE(voting->GetSupportVectorMachineModel()->IsVORNExtension());
        const size_t k = static_cast<size_t>(doc.categories);
        // Both pointers start as null, are passed in again for every record and are deleted once
        // after the loop.
        ScoreResult* result = nullptr;
        ScoreResult* voted = nullptr;
        int row = 0;
        for (const Record& r : doc.records) {
            SCOPED_TRACE(row++);
            const CaseRecord record = MakeRecord(doc, r);
            ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
            ASSERT_TRUE(voting->GetScore(&record, voted, false).IsOK());
            const std::vector<std::string>& classes = r.answers[0];
            // The vote and the probabilities may favour different classes, so the file gives an
            // answer for each: classes[0] here and classes[1] for the model with the extension.
            EXPECT_EQ(voted->GetPrediction()->GetString(), classes[0]);
            // The voted probabilities are the vote shares: they sum to 1 (k (k - 1) / 2 votes, a
            // whole number each, exact in binary for these k) and the predicted class holds the
            // largest, the confidence.
            const auto& shares = static_cast<SVMClsResult*>(voted)->GetAllValuePercent();
            ASSERT_EQ(shares.size(), k);
            double total = 0.0;
            double most = 0.0;
            for (const auto& share : shares) {
                total += share.second;
                most = std::max(most, share.second);
                if (share.first->GetString() == classes[0]) {
                    EXPECT_EQ(share.second, voted->GetConfidence());
                }
            }
            EXPECT_NEAR(total, 1.0, 1e-15);
            EXPECT_EQ(voted->GetConfidence(), most);
            EXPECT_EQ(result->GetPrediction()->GetString(), classes[1]);
            const std::vector<double>& decisions = model->GetDecisionValues();
            // One machine per pair of categories: 3 * 2 / 2 = 3 for iris and 1 for the two-class
            // subset. The size is asserted first because the loop indexes the reference values by
            // machine.
            ASSERT_EQ(decisions.size(), k * (k - 1) / 2);
            for (size_t m = 0; m < decisions.size(); ++m) {
                EXPECT_NEAR(decisions[m], Number(classes[2 + m]), kDecisionTolerance) << "machine " << m;
            }
            const auto& pairs = static_cast<SVMClsResult*>(result)->GetAllValuePercent();
            ASSERT_EQ(pairs.size(), k);
            double largest = 0.0;
            for (size_t c = 0; c < k; ++c) {
                EXPECT_EQ(pairs[c].first->GetString(), doc.classes[c]);
                EXPECT_NEAR(pairs[c].second, Number(r.answers[2][c]), kProbabilityTolerance) << doc.classes[c];
                // With two categories there is a single pair and nothing to couple iteratively, so
                // libsvm's values must agree closely; with three, only the wide tolerance applies.
                EXPECT_NEAR(pairs[c].second, Number(r.answers[1][c]),
                            k == 2 ? kProbabilityTolerance : kLibsvmCouplingTolerance) << doc.classes[c];
                largest = std::max(largest, pairs[c].second);
            }
            EXPECT_EQ(result->GetConfidence(), largest);
        }
        delete result;
        delete voted;
    }
}

TEST_F(SvmE1071Golden, RegressionGivesLibsvmPredictionAndLaplaceInterval) {
    for (const Document& doc : fDocs) {
        if (doc.classification) continue;
        std::unique_ptr<SVMModel> model = BuildModel(ReadDocument(doc.name));
        ASSERT_TRUE(model);
        ASSERT_EQ(model->GetModelType(), SVMConst::kModelTypeRegression);
        ScoreResult* result = nullptr;
        for (const Record& r : doc.records) {
            const CaseRecord record = MakeRecord(doc, r);
            ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
            // The cast is unchecked and relies on the model type asserted before the loop.
            auto* reg = static_cast<SVMRegResult*>(result);
            const double prediction = reg->GetPrediction()->GetDouble();
            const double sigma = Number(r.answers[0][1]);
            EXPECT_NEAR(prediction, Number(r.answers[0][0]), kDecisionTolerance);
            // Sigma is compared exactly, while the prediction, a sum of kernel terms, gets a
            // tolerance.
            EXPECT_EQ(reg->GetStdDev(), sigma);
            double low = 0.0;
            double high = 0.0;
            reg->GetCI(low, high);
            // The interval is symmetric around the model's own prediction, not the reference one,
            // so the bounds can be compared exactly. A prediction of 5 with sigma 0.1 gives about
            // 4.70 to 5.30.
            EXPECT_EQ(low, prediction - 2.99573227355399 * sigma);
            EXPECT_EQ(high, prediction + 2.99573227355399 * sigma);
        }
        delete result;
    }
}

// The committed reference documents are PMML 4.1 as the schema has it.
TEST(SvmReferenceDocuments, ValidateAgainstThePmml41Schema) {
    const std::string xmllint = aktest::FindXmllint();
    // Without the tool the test is skipped and not failed, so a skipped result says nothing about
    // the documents.
    if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed";
    const std::string schema =
        std::string(AK_TESTDATA_DIR) + "/../foundation/statbase/tests/data/schemas/pmml-4-1.xsd";
    // The names are listed by hand, so a new reference document must be added here to be
    // validated. The last one has no answers in the e1071 file and is not scored by the tests
    // above.
    for (const char* name : {"e1071_iris_linear.xml", "e1071_iris_polynomial.xml", "e1071_iris_radial.xml",
                             "e1071_iris_sigmoid.xml", "e1071_two_class.xml", "e1071_regression.xml",
                             "linearsvc_iris.xml"}) {
        const aktest::LintResult lint = aktest::Validate(xmllint, schema, svmtest::ReadTestDocument(name));
        EXPECT_EQ(lint.exitCode, 0) << name << ": " << lint.output;
    }
}

}  // namespace svm_e1071_golden_test
