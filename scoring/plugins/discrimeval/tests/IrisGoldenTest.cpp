// MASS::lda and MASS::qda fits on iris written as vorn-ml discriminant documents by
// tools/refgen/discrimeval_iris.R, read through the model factory and scored on every iris
// row: the posteriors equal predict()$posterior to 1e-10 and the classes predict()$class
// exactly; the category order is GetCategoryNames'; the absolute determinants of the qda
// inverse covariances equal base::det to 1e-12 relative.
#include "DiscrimDocument.h"

#include "discrimeval/DAResult.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace iris_golden_test {

using namespace AkVelmoraScore_820;
using DiscrimTest::ReadModel;

// Posteriors are normalised exponentials of scores that differ from R's by rounding only.
constexpr double kPosteriorTolerance = 1e-10;
// The determinant by elimination against base::det (LU) of the same 4 × 4 matrices.
constexpr double kDetRelativeTolerance = 1e-12;

// The order must match the values before the bar in a rec line, because value i is stored under
// name i.
const char* const kPredictors[] = {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};

// One reference case. The posteriors follow the order of the block's categories, not the order of
// their size.
struct Row {
    std::vector<double> x;
    std::string predicted;
    std::vector<double> posterior;
};

struct Block {
    std::vector<std::string> categories;
    std::map<std::string, double> dets;
    std::vector<Row> rows;
};

// The classic locale keeps the point as decimal separator whatever the global locale is. Text that
// does not begin with a number gives 0.
double Number(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double x = 0.0;
    in >> x;
    return x;
}

std::map<std::string, Block> ReadReferences() {
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/discrim_iris_r.txt");
    // ASSERT cannot be used in a function that returns a value. If the file does not open, the map
    // stays empty and the callers' at() throws.
    EXPECT_TRUE(in.good());
    std::map<std::string, Block> blocks;
    Block* block = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "document") {
            std::string name;
            words >> name;
            // Pointers to map values stay valid when further names are inserted, and a repeated
            // name would continue its earlier block.
            block = &blocks[name];
        } else if (kind == "categories") {
            int n = 0;
            words >> n;
            block->categories.resize(static_cast<size_t>(n));
            for (std::string& name : block->categories) words >> name;
        } else if (kind == "det") {
            std::string category, value;
            words >> category >> value;
            block->dets[category] = Number(value);
        } else if (kind == "rec") {
            Row row;
            std::string token;
            while (words >> token && token != "|") row.x.push_back(Number(token));
            // The loop above has consumed the bar, so the next word is the class and the words
            // left are posteriors.
            words >> row.predicted;
            while (words >> token) row.posterior.push_back(Number(token));
            block->rows.push_back(row);
        }
    }
    return blocks;
}

// Opened in binary so that the XML reader receives the bytes unchanged, with no line-end
// translation.
std::unique_ptr<DAModel> ReadIrisDocument(const std::string& name) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR "/data/documents/") + name + ".xml", std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return ReadModel(in);
}

class IrisGolden : public DiscrimTest::PluginFolderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(IrisGolden, PosteriorsAndClassesEqualR) {
    const std::map<std::string, Block> references = ReadReferences();
    // Refers into the local map, which must therefore outlive it; an unknown name throws here.
    const Block& block = references.at(GetParam());
    // Guards against an empty or cut reference block, with which the loop below would pass without
    // checking every row.
    ASSERT_EQ(block.rows.size(), 150u);
    std::unique_ptr<DAModel> model = ReadIrisDocument(GetParam());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetCategoryNames(), block.categories);

    // One record and one result for every row, as a host scores.
    CaseRecord record;
    // The zeros only create the fields; each row then overwrites them by name.
    for (const char* name : kPredictors) record.Add(name, new NumericValue(0.0));
    // Null for the first call, then handed back to GetScore for each row, and deleted once after
    // the loop.
    ScoreResult* result = nullptr;
    for (size_t r = 0; r < block.rows.size(); ++r) {
        const Row& row = block.rows[r];
        for (size_t i = 0; i < row.x.size(); ++i) ASSERT_TRUE(record.SetValue(kPredictors[i], row.x[i]));
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK()) << r;
        auto* da = dynamic_cast<DAResult*>(result);
        ASSERT_NE(da, nullptr);
        ASSERT_NE(da->GetPrediction(), nullptr);
        EXPECT_EQ(da->GetPrediction()->GetString(), row.predicted) << "row " << r;
        const auto& pairs = da->GetAllValuePercent();
        // The sizes must agree before the loop indexes both lists by the same position.
        ASSERT_EQ(pairs.size(), block.categories.size());
        for (size_t k = 0; k < pairs.size(); ++k) {
            EXPECT_EQ(pairs[k].first->GetString(), block.categories[k]);
            EXPECT_NEAR(pairs[k].second, row.posterior[k], kPosteriorTolerance) << "row " << r << " " << block.categories[k];
        }
    }
    delete result;
}

// Each name serves twice: as the file name of the document and as the key of its reference block.
INSTANTIATE_TEST_SUITE_P(MassFits, IrisGolden, ::testing::Values("lda_iris", "qda_iris"));

class IrisDocuments : public DiscrimTest::PluginFolderTest {};

TEST_F(IrisDocuments, QdaDeterminantsEqualR) {
    // Copied by value, because the map returned by ReadReferences is gone at the end of this
    // statement.
    const Block block = ReadReferences().at("qda_iris");
    ASSERT_EQ(block.dets.size(), 3u);
    std::unique_ptr<DAModel> model = ReadIrisDocument("qda_iris");
    ASSERT_NE(model, nullptr);
    // The map runs through the categories in alphabetical order, which need not be the model's, so
    // Catindex finds each position.
    for (const auto& [category, det] : block.dets) {
        const StringValue value(category);
        const int k = model->Catindex(&value);
        // A negative index must stop the test before it is used to subscript the vectors below.
        ASSERT_GE(k, 0) << category;
        // The allowed difference scales with the determinant: for 5000 it would be 5e-9. The
        // absolute value keeps it positive when the determinant is negative.
        EXPECT_NEAR(model->GetInvCovs()[k].Det(), det, kDetRelativeTolerance * std::fabs(det)) << category;
        EXPECT_NEAR(model->GetAbsoluteDinv()[k], std::fabs(det), kDetRelativeTolerance * std::fabs(det)) << category;
    }
}

TEST_F(IrisDocuments, LdaDocumentHasIdentityCovariancesAndItsDeclaredShape) {
    std::unique_ptr<DAModel> model = ReadIrisDocument("lda_iris");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetModelType(), 8);
    EXPECT_EQ(model->GetFunctionNames(), (std::vector<std::string>{"LD1", "LD2"}));
    EXPECT_EQ(model->GetPredictorNames(),
              (std::vector<std::string>{"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"}));
    // Two functions make each category's matrix 2 × 2. The comparison is exact, since an identity
    // and its determinant of 1 involve no rounding.
    for (size_t k = 0; k < 3; ++k) {
        DMatrix identity(2, 2);
        identity.SetIdentity();
        EXPECT_TRUE(model->GetInvCovs()[k] == identity);
        EXPECT_EQ(model->GetAbsoluteDinv()[k], 1.0);
    }
    // The three priors all differ, so a mix-up in the category order would show.
    EXPECT_EQ(model->GetPriorProbs(), (std::vector<double>{0.5, 0.3, 0.2}));
}

}  // namespace iris_golden_test
