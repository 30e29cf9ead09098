// The networks of tools/refgen/bneval_networks.R against the script's enumeration of the full
// joint distribution.
#include "BnTestSupport.h"

#include "pmmlcore/ScoreVersionInfo.h"

#include <cmath>
#include <cstdlib>

namespace enumeration_test {

using namespace bntest;

constexpr double kTolerance = 1e-12;

struct Line {
    std::string document;
    std::vector<std::string> inputs;
    std::vector<std::string> posteriors;
    std::string cls;
};

std::vector<Line> ReadGolden() {
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/bn_enumeration.txt");
    EXPECT_TRUE(in.good());
    std::vector<Line> lines;
    for (std::string text; std::getline(in, text);) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream tokens(text);
        Line line;
        tokens >> line.document;
        int group = 0;
        for (std::string t; tokens >> t;) {
            if (t == "|") {
                ++group;
            } else if (group == 0) {
                line.inputs.push_back(t);
            } else if (group == 1) {
                line.posteriors.push_back(t);
            } else {
                line.cls = t;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

using BnEnumeration = BnPluginTest;

TEST_F(BnEnumeration, PosteriorsEqualTheFullJoint) {
    const char* documents[] = {"titanic_net", "iris_net", "iris_net_adjusted"};
    int checked = 0;
    for (const char* name : documents) {
        SCOPED_TRACE(name);
        std::unique_ptr<BayesNetModel> model = Build(ReadTestDocument(std::string(name) + ".xml"));
        ASSERT_TRUE(model);
        const bool titanic = std::string(name) == "titanic_net";
        EXPECT_EQ(model->GetParamLearnMethod(), std::string(name) == "iris_net_adjusted" ? 1 : 0);
        ScoreResult* result = nullptr;
        for (const Line& line : ReadGolden()) {
            if (line.document != name) continue;
            SCOPED_TRACE(line.inputs[0] + " " + line.inputs[1]);
            CaseRecord record;
            if (titanic) {
                record.Add("Class", new StringValue(line.inputs[0]));
                record.Add("Sex", new StringValue(line.inputs[1]));
                record.Add("Age", new StringValue(line.inputs[2]));
            } else {
                record.Add("Petal.Length", new NumericValue(std::strtod(line.inputs[0].c_str(), nullptr)));
                record.Add("Petal.Width", new NumericValue(std::strtod(line.inputs[1].c_str(), nullptr)));
            }
            const AkScore::AkStatus status = model->GetScore(&record, result, false);
            const std::vector<double> p = Percents(result);
            ASSERT_EQ(p.size(), line.posteriors.size());
            if (line.cls == "-") {
                EXPECT_EQ(status.GetErrorCode(), 90021);
                for (double x : p) EXPECT_TRUE(NumericValue::IsSystemMissingValue(x));
                EXPECT_EQ(result->GetPrediction()->GetString(), "");
            } else {
                EXPECT_TRUE(status.IsOK());
                for (size_t j = 0; j < p.size(); ++j) {
                    EXPECT_NEAR(p[j], std::strtod(line.posteriors[j].c_str(), nullptr), kTolerance);
                }
                EXPECT_EQ(result->GetPrediction()->GetString(), line.cls);
            }
            ++checked;
        }
        delete result;
    }
    EXPECT_EQ(checked, 16 + 9 + 9);
}

TEST_F(BnEnumeration, TheNetworkIsReadAsWritten) {
    std::unique_ptr<BayesNetModel> model = Build(ReadTestDocument("iris_net.xml"));
    ASSERT_TRUE(model);
    std::vector<std::string> list;
    model->GetChildren("Species", list);
    EXPECT_EQ(list, (std::vector<std::string>{"Petal.Length", "Petal.Width"}));
    ASSERT_TRUE(model->GetParents("Petal.Width", list));
    EXPECT_EQ(list, (std::vector<std::string>{"Species", "Petal.Length"}));
    EXPECT_FALSE(model->GetParents("Nothing", list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(model->GetDerivedField("Petal.Length"), "PL");
    EXPECT_EQ(model->GetDataField("PW"), "Petal.Width");
    EXPECT_EQ(model->GetEncoder("Petal.Length")->GetEncoderType(), 1);
    EXPECT_EQ(model->GetEncoder("Species")->GetEncoderType(), 3);
    EXPECT_EQ(model->GetEncoder("Other"), nullptr);
    EXPECT_EQ(model->GetVersionInfo()->GetVersionInfo(), "3.1");
    EXPECT_EQ(model->GetModelType(), 28);
    // The bin key of a row: "1 mid" is bin 1.
    const BayesNetModel::CPTable* table = model->GetCPTable("Petal.Width");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count({1, 1}), 1u);
}

}  // namespace enumeration_test
