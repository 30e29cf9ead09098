// Naive Bayes documents whose answer depends on PMML 4.1's reading of the model, through both
// roads: the front end (factory, framework, score parser) and the scoring core's model factory.
// Each gives the value worked out by hand.
#include "EndToEndFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace naive_bayes_rules_test {

using namespace e2e;
using AkCommon_820::ValueRecord;

constexpr double kHand = 1e-12;

struct Expected {
    std::string value;
    const char* prediction;
    double pA;
};

struct Document {
    const char* label;
    const char* path;  // relative to the project root
    Field field;
    std::vector<Expected> records;
};

// nb_closure.xml: bins [0,1) low and [1,inf) high (closedOpen); age 1 is high, P(B) = 9/10.
// nb_threshold.xml: threshold 0.01 in place of the zero count of (m, A): L(A) = 50·0.01,
// L(B) = 100·50/100, P(A) = 0.5/50.5; for f, L(A) = L(B) = 50, and the tie goes to B, the
// category of the larger training count.
std::vector<Document> Documents() {
    return {
        {"closure", "scoring/plugins/nbeval/tests/data/nb_closure.xml", {"age", true},
         {{"1", "B", 0.1}, {"0.5", "A", 0.9}}},
        {"threshold", "scoring/plugins/nbeval/tests/data/nb_threshold.xml", {"g", false},
         {{"m", "B", 0.5 / 50.5}, {"f", "B", 0.5}}},
    };
}

TEST(NaiveBayesRules, BothRoadsGiveTheWorkedAnswers) {
    for (const Document& doc : Documents()) {
        SCOPED_TRACE(doc.label);
        const std::string text = ReadFile(Source(doc.path));
        ASSERT_FALSE(text.empty());
        AkXML_820::AkSettings settings;
        std::unique_ptr<AkXML_820::IAkScoreComputer> computer = Computer(text, settings);
        ASSERT_NE(computer, nullptr);
        CoreModel core(text);
        ASSERT_TRUE(core.IsBuilt());
        Block block;
        block.fields = {doc.field};
        ValueRecord out;
        ASSERT_TRUE(computer->Scorable(out).IsOK());
        for (const Expected& e : doc.records) {
            SCOPED_TRACE(e.value);
            const Row row{{e.value}, {}};
            ValueRecord in = InputRecord(block, row);
            ASSERT_TRUE(computer->Score(in, out, false).IsOK());
            EXPECT_EQ(out.Get("prediction").GetString(), e.prediction);
            EXPECT_TRUE(Near(Member(out, "probcategory", "A"), e.pA, kHand)) << Member(out, "probcategory", "A");
            EXPECT_TRUE(Near(Member(out, "probcategory", "B"), 1.0 - e.pA, kHand));

            const CoreScore score = core.Score(block, row);
            ASSERT_TRUE(score.ok);
            EXPECT_EQ(score.text, e.prediction);
            ASSERT_EQ(score.percents.size(), 2u);
            EXPECT_TRUE(Near(score.percents[0].second, e.pA, kHand)) << score.percents[0].second;
        }
    }
}

} // namespace naive_bayes_rules_test
