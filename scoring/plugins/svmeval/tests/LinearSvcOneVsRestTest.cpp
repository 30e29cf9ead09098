// scikit-learn's LinearSVC (one-vs-rest) on iris written as one-against-all machines
// (tools/refgen/svmeval_sklearn.py): the smallest decision value picks predict()'s class.
#include "SvmTestSupport.h"

#include "svmeval/SVMClsResult.h"

#include <fstream>

namespace linear_svc_one_vs_rest_test {

using namespace svmtest;

TEST_F(SvmPluginTest, LinearSvcOneVsRestClassesEqualScikitLearn) {
    std::unique_ptr<SVMModel> model = BuildModel(ReadTestDocument("linearsvc_iris.xml"));
    ASSERT_TRUE(model);
    // The exact 1.0 and 0.0 shares expected below rest on one-against-all voting, so the
    // document's method is checked before any row is scored.
    ASSERT_TRUE(model->GetSupportVectorMachineModel()->IsClassOneAgainstAll());
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/linearsvc_iris.txt");
    // Starts null and is passed to GetScore again for each row; the single delete follows the
    // loop.
    ScoreResult* result = nullptr;
    int rows = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream tokens(line);
        double x[4];
        std::string expected;
        // Column order must match names[] below, since values and names are paired by index. The
        // label is read with >>, so it can't contain spaces.
        tokens >> x[0] >> x[1] >> x[2] >> x[3] >> expected;
        CaseRecord record;
        const char* names[] = {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};
        for (int i = 0; i < 4; ++i) record.Add(names[i], new NumericValue(x[i]));
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK()) << line;
        EXPECT_EQ(result->GetPrediction()->GetString(), expected) << line;
        // One against all: the winning machine's whole vote, 1 for the predicted class.
        EXPECT_EQ(result->GetConfidence(), 1.0);
        // The cast is unchecked and relies on this model producing an SVMClsResult.
        const auto& pairs = static_cast<SVMClsResult*>(result)->GetAllValuePercent();
        ASSERT_EQ(pairs.size(), 3u);
        for (const auto& pair : pairs) EXPECT_EQ(pair.second, pair.first->GetString() == expected ? 1.0 : 0.0) << line;
        ++rows;
    }
    // A data file that fails to open yields no lines, so without this count the test would pass
    // having scored nothing.
    EXPECT_EQ(rows, 150);
    delete result;
}

}  // namespace linear_svc_one_vs_rest_test
