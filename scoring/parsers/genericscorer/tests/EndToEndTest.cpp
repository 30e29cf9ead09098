// Documents scored end to end through the front end (factory, framework, generic score parser,
// model plug-in): every record's outputs equal the model plug-in's own scores of the same record
// to 1e-12 relative (texts exactly), and the reference packages' predictions to the tolerances
// of the plug-ins' own tests.
#include "EndToEndFixture.h"

#include "pmmlcore/NumericCategoryKey.h"

#include <gtest/gtest.h>

#include <cmath>

namespace end_to_end_test {

using namespace e2e;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;

// Front end and core are expected to do the same arithmetic on the same record, so this leaves
// room for rounding only. The regression and discriminant comparisons with R further down allow
// 1e-10 instead.
constexpr double kSameCode = 1e-12;

// The empty strings choose the reader in EveryRecord. With no reference the iris rows are used,
// with a reference but no block the file is read as one table of numbers, and with both the named
// block is picked. The label becomes part of the test's name, so googletest needs it to be unique
// and made of letters, digits and underscores.
struct Case {
    const char* label;
    const char* document;  // relative to the project root
    const char* reference; // a block file of the plug-in's tests; empty: the iris CSV
    const char* block;     // the document's block; empty: the reference is a table of numbers
};

// The front end's outputs of one record against the scoring core's.
void ExpectSameAsCore(const ValueRecord& out, const CoreScore& core, const std::string& where) {
    // A fatal assertion leaves only this helper, not the calling test, so EveryRecord still goes
    // on to the next record after a failure here.
    ASSERT_TRUE(core.ok) << where;
    // A k-means model declares no prediction: its cluster is the k-means cluster id.
    const bool kmeans = out.IndexOf("prediction") < 0;
    const Value prediction = out.Get(kmeans ? "clustering-kmeans-clusterid" : "prediction");
    // Category texts must match to the character; only numbers get the tolerance.
    if (core.textPrediction) {
        EXPECT_EQ(prediction.GetString(), core.text) << where;
    } else if (out.IndexOf("prediction") >= 0) {
        EXPECT_TRUE(Near(prediction.GetReal(), core.number, kSameCode)) << where << " " << prediction.GetReal();
    }
    // IndexOf is negative for an output the document does not declare, so each optional output is
    // compared only where it exists. The loop follows the core's categories, and each one names
    // the member of "probcategory" to look up.
    if (out.IndexOf("probcategory") >= 0 && !core.percents.empty()) {
        for (const auto& pair : core.percents) {
            EXPECT_TRUE(Near(Member(out, "probcategory", pair.first), pair.second, kSameCode))
                << where << " " << pair.first;
        }
    }
    // Skipped for lda_iris, for instance, whose discriminant model declares no confidence.
    if (out.IndexOf("confidence") >= 0) {
        EXPECT_TRUE(Near(out.Get("confidence").GetReal(), core.confidence, kSameCode)) << where;
    }
    // Both sides must have a standard deviation: the record by declaring the output, the core by
    // setting hasStdDev for this row.
    if (out.IndexOf("stddev") >= 0 && core.hasStdDev) {
        EXPECT_TRUE(Near(out.Get("stddev").GetReal(), core.stdDev, kSameCode)) << where;
    }
}

// The rows the general linear model documents were fitted on.
const char* const kGzlmFixture = "builders/genlinfit/tests/data/gzlalg_fixture_r.txt";

// Holds no state of its own; every document builds its own settings, computer and core model
// inside the test body.
class SameAsCore : public ::testing::TestWithParam<Case> {};

TEST_P(SameAsCore, EveryRecord) {
    const Case& c = GetParam();
    // An empty text stops the case here under the document's name, before a parser can fail on it
    // less clearly.
    const std::string document = ReadFile(Source(c.document));
    ASSERT_FALSE(document.empty()) << c.document;
    // The reference is tested before the block, since a block name means nothing without a file to
    // find it in.
    const Block block = std::string(c.reference).empty() ? IrisBlock()
                        : std::string(c.block).empty()   ? NumberTable(Source(c.reference))
                                                         : ReadBlocks(Source(c.reference))[c.block];
    // Without rows the loop below would not run once, and the case would pass having compared
    // nothing.
    ASSERT_FALSE(block.rows.empty()) << c.block;

    AkXML_820::AkSettings settings;
    auto computer = Computer(document, settings);
    ASSERT_NE(computer, nullptr);
    // The core builds its own model from the same text, independently of the computer, so the two
    // answers come by separate roads.
    CoreModel core(document);
    ASSERT_TRUE(core.IsBuilt());

    // Scorable shapes the record once with the document's outputs, and Score then refills it for
    // every row. ExpectSameAsCore reads from this shape which outputs there are to compare.
    ValueRecord out;
    ASSERT_TRUE(computer->Scorable(out).IsOK());
    // With true on the right, "greater or equal" holds only if one of the two outputs is declared.
    // ExpectSameAsCore depends on that: it falls back to the cluster id whenever "prediction" is
    // absent.
    ASSERT_GE(out.IndexOf("prediction") >= 0 || out.IndexOf("clustering-kmeans-clusterid") >= 0, true);
    for (size_t r = 0; r < block.rows.size(); ++r) {
        ValueRecord in = InputRecord(block, block.rows[r]);
        // The last argument false means that the inputs are plain values, not category codes. A
        // record that cannot be scored ends the whole case, since out would then hold no answer to
        // compare.
        ASSERT_TRUE(computer->Score(in, out, false).IsOK()) << "row " << r;
        ExpectSameAsCore(out, core.Score(block, block.rows[r]), std::string(c.label) + " row " + std::to_string(r));
    }
}

// The lambda at the end names each instance by its label, giving for example
// Documents/SameAsCore.EveryRecord/lm. The cases with kGzlmFixture leave the block empty, so they
// all take their rows from that one table.
INSTANTIATE_TEST_SUITE_P(
    Documents, SameAsCore,
    ::testing::Values(Case{"iris_rpart_tree", "testdata/pmml/iris_rpart_tree.xml", "", ""},
                      Case{"kmeans_iris", "testdata/pmml/clustering_kmeans_iris.xml", "", ""},
                      Case{"lda_iris", "scoring/plugins/discrimeval/tests/data/documents/lda_iris.xml", "", ""},
                      Case{"lm", "scoring/plugins/regeval/tests/data/documents/lm.xml",
                           "scoring/plugins/regeval/tests/data/regeval_reference.txt", "lm"},
                      Case{"binomial_logit", "scoring/plugins/regeval/tests/data/documents/binomial_logit.xml",
                           "scoring/plugins/regeval/tests/data/regeval_reference.txt", "binomial_logit"},
                      Case{"glm_gaussian", "scoring/plugins/genregeval/tests/data/documents/glm_gaussian.xml",
                           "scoring/plugins/genregeval/tests/data/genreg_documents_r.txt", "glm_gaussian"},
                      Case{"glm_logit", "scoring/plugins/genregeval/tests/data/documents/glm_logit.xml",
                           "scoring/plugins/genregeval/tests/data/genreg_documents_r.txt", "glm_logit"},
                      Case{"gzlm_poisson_offset", "testdata/pmml/gzlm_poisson_offset.xml", kGzlmFixture, ""},
                      Case{"gzlm_poisson_offset_cov", "testdata/pmml/gzlm_poisson_offset_cov.xml", kGzlmFixture, ""},
                      Case{"gzlm_binomial_events_trials", "testdata/pmml/gzlm_binomial_events_trials.xml", kGzlmFixture, ""},
                      Case{"gzlm_binomial_events_trials_cov", "testdata/pmml/gzlm_binomial_events_trials_cov.xml", kGzlmFixture, ""},
                      Case{"gzlm_binomial_flag_probit", "testdata/pmml/gzlm_binomial_flag_probit.xml", kGzlmFixture, ""},
                      Case{"gzlm_binomial_flag_probit_cov", "testdata/pmml/gzlm_binomial_flag_probit_cov.xml", kGzlmFixture, ""},
                      Case{"gzlm_negbin_k0", "testdata/pmml/gzlm_negbin_k0.xml", kGzlmFixture, ""},
                      Case{"gzlm_negbin_k0_cov", "testdata/pmml/gzlm_negbin_k0_cov.xml", kGzlmFixture, ""},
                      Case{"kmeans_iris_transformation_dictionary",
                           "scoring/plugins/clustereval/tests/data/documents/kmeans_iris_tdict.xml", "", ""},
                      Case{"multinom_numeric", "scoring/plugins/regeval/tests/data/documents/multinom_numeric.xml",
                           "scoring/plugins/regeval/tests/data/regeval_reference.txt", "multinom_numeric"},
                      Case{"polr_numeric", "scoring/plugins/regeval/tests/data/documents/polr_numeric.xml",
                           "scoring/plugins/regeval/tests/data/regeval_reference.txt", "polr_numeric"},
                      Case{"genreg_multinom", "scoring/plugins/genregeval/tests/data/documents/multinom.xml",
                           "scoring/plugins/genregeval/tests/data/genreg_documents_r.txt", "multinom"},
                      Case{"polr_ordinal", "scoring/plugins/genregeval/tests/data/documents/polr_ordinal.xml",
                           "scoring/plugins/genregeval/tests/data/genreg_documents_r.txt", "polr_ordinal"},
                      Case{"cox_pmml", "scoring/plugins/genregeval/tests/data/documents/cox_pmml.xml",
                           "scoring/plugins/genregeval/tests/data/genreg_documents_r.txt", "cox_pmml"},
                      Case{"glm_poisson_offset",
                           "scoring/plugins/genregeval/tests/data/documents/glm_poisson_offset.xml",
                           "scoring/plugins/genregeval/tests/data/genreg_documents_r.txt", "glm_poisson_offset"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

// R's rpart on iris: the class of every row and its three class probabilities.
TEST(AgainstR, IrisRpartTree) {
    AkXML_820::AkSettings settings;
    auto tree = Computer(ReadFile(TestData("pmml/iris_rpart_tree.xml")), settings);
    ASSERT_NE(tree, nullptr);
    const Block iris = IrisBlock();
    std::ifstream golden(TestData("pmml/iris_rpart_tree_r.txt"));
    ValueRecord out;
    ASSERT_TRUE(tree->Scorable(out).IsOK());
    std::string word;
    // Counted because the loop below ends silently at the first word other than "row"; a missing
    // file would otherwise look like success.
    int checked = 0;
    // Must stay in the order of the three probability columns of the golden file, since species[k]
    // is compared with p[k].
    const char* species[] = {"setosa", "versicolor", "virginica"};
    while (golden >> word && word == "row") {
        int r;
        std::string cls;
        // The confidence is read only to step over its column; the class and the three
        // probabilities are what is compared.
        double confidence, p[3];
        golden >> r >> cls >> confidence >> p[0] >> p[1] >> p[2];
        // The row number from the file indexes iris.rows unshifted, so it counts from 0, and the
        // golden lines may come in any order.
        ValueRecord in = InputRecord(iris, iris.rows[static_cast<size_t>(r)]);
        ASSERT_TRUE(tree->Score(in, out, false).IsOK());
        EXPECT_EQ(out.Get("prediction").GetString(), cls) << "row " << r;
        // EXPECT_NEAR bounds the absolute difference, which also suits probabilities of exactly 0.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(Member(out, "probcategory", species[k]), p[k], 1e-12) << "row " << r;
        ++checked;
    }
    EXPECT_EQ(checked, 150);
}

// R's predictions of the regression documents: the first number after "|" is the prediction.
TEST(AgainstR, RegressionPredictions) {
    struct Doc { const char* document; const char* reference; const char* block; };
    // These documents are also cases of SameAsCore. There the front end is held against the core,
    // so an error common to both would pass; here the yardstick is R's own number.
    const Doc docs[] = {
        {"scoring/plugins/regeval/tests/data/documents/lm.xml", "scoring/plugins/regeval/tests/data/regeval_reference.txt", "lm"},
        {"scoring/plugins/genregeval/tests/data/documents/glm_gaussian.xml",
         "scoring/plugins/genregeval/tests/data/genreg_documents_r.txt", "glm_gaussian"},
        {"scoring/plugins/genregeval/tests/data/documents/glm_poisson_offset.xml",
         "scoring/plugins/genregeval/tests/data/genreg_documents_r.txt", "glm_poisson_offset"},
    };
    for (const Doc& d : docs) {
        // Taken as a copy, because the collection returned by ReadBlocks is a temporary that is
        // gone after this statement.
        const Block block = ReadBlocks(Source(d.reference))[d.block];
        AkXML_820::AkSettings settings;
        auto computer = Computer(ReadFile(Source(d.document)), settings);
        ASSERT_NE(computer, nullptr) << d.block;
        // Declared inside the loop, as each document shapes the record with outputs of its own.
        ValueRecord out;
        ASSERT_TRUE(computer->Scorable(out).IsOK());
        for (const Row& row : block.rows) {
            ValueRecord in = InputRecord(block, row);
            ASSERT_TRUE(computer->Score(in, out, false).IsOK()) << d.block;
            // The plug-ins' own tests hold these to 1e-10 relative.
            EXPECT_TRUE(Near(out.Get("prediction").GetReal(), Number(row.expected[0]), 1e-10))
                << d.block << " " << out.Get("prediction").GetReal() << " vs " << row.expected[0];
        }
    }
}

// MASS::lda on iris: the class and the posterior probabilities.
TEST(AgainstR, DiscriminantIris) {
    std::ifstream golden(Source("scoring/plugins/discrimeval/tests/data/discrim_iris_r.txt"));
    AkXML_820::AkSettings settings;
    auto computer = Computer(ReadFile(Source("scoring/plugins/discrimeval/tests/data/documents/lda_iris.xml")), settings);
    ASSERT_NE(computer, nullptr);
    ValueRecord out;
    ASSERT_TRUE(computer->Scorable(out).IsOK());
    EXPECT_LT(out.IndexOf("confidence"), 0);  // a discriminant model declares none
    const Block iris = IrisBlock();
    std::string line;
    // Filled from the "categories" line and used by every later "rec" line, whose posteriors stand
    // in the same order.
    std::vector<std::string> categories;
    // The golden file is divided into sections by "document" lines. This flag is true only within
    // the section of lda_iris, so the categories and records of other sections are passed over.
    bool inLda = false;
    int checked = 0;
    while (std::getline(golden, line)) {
        // Each line gets a fresh stream, so words left unread on one line cannot run into the
        // next. A blank line leaves the word empty and matches no branch.
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "document") {
            std::string name;
            words >> name;
            // Assigned rather than only set, so the next section's name switches the flag off
            // again.
            inLda = name == "lda_iris";
        } else if (word == "categories" && inLda) {
            int n;
            words >> n;
            // The count comes first on the line and sizes the vector that the loop then fills with
            // that many names.
            categories.resize(static_cast<size_t>(n));
            for (auto& c : categories) words >> c;
        } else if (word == "rec" && inLda) {
            // A "rec" line holds four measurements, a bar, the class and then one posterior per
            // category. The measurements have to follow the order of iris.fields, because the row
            // carries values without names.
            Row row;
            for (int i = 0; i < 4; ++i) {
                words >> word;
                row.values.push_back(word);
            }
            // The bar is read only to get past it to the class.
            std::string bar, cls;
            words >> bar >> cls;
            ValueRecord in = InputRecord(iris, row);
            ASSERT_TRUE(computer->Score(in, out, false).IsOK());
            EXPECT_EQ(out.Get("prediction").GetString(), cls);
            // Reads one number per category from the same line, so the pairing rests on the order
            // alone.
            for (const std::string& c : categories) {
                double p;
                words >> p;
                EXPECT_TRUE(Near(Member(out, "probcategory", c), p, 1e-10)) << c;
            }
            ++checked;
        }
    }
    // Also catches a golden file that did not open or has no lda_iris section, where the count
    // would stay 0.
    EXPECT_EQ(checked, 150);
}

}  // namespace end_to_end_test
