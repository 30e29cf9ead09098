// The self-learning ranking: the settings it reads, the reliability pull toward one half, the
// draws (one per answer even without randomisation, one per name no answer carries), user
// weights, mandatory models and the two-stage sort; randomised rankings against a numpy
// evaluation over RandomState(seed) (tools/refgen/pmmlscorer_selflearning_ranking.py).
#include "pmmlscorer/SelfLearningRanking.h"

#include "statbase/random/AkRandomTwister.h"
#include "statbase/settings/AkSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace self_learning_ranking_test {

using AkScoring_820::SelfLearningRanking;
using AkXML_820::AkSettings;

using Answers = std::vector<SelfLearningRanking::Answer>;
using Ranked = std::vector<SelfLearningRanking::Entry>;

SelfLearningRanking Ranking(AkSettings settings) {
    SelfLearningRanking ranking;
    ranking.ReadSettings(settings);
    return ranking;
}

TEST(SelfLearningRanking, ReadsItsSettingsInTriplesAndKeepsDefaults) {
    SelfLearningRanking plain = Ranking(AkSettings());
    EXPECT_EQ(plain.GetMaxPredictions(), 3);
    EXPECT_EQ(plain.GetRandomization(), 0.0);
    EXPECT_EQ(plain.GetSeed(), 876547);
    EXPECT_TRUE(plain.IsDescending());
    EXPECT_TRUE(plain.IsReliability());

    AkSettings settings;
    settings.AddSetting("selflearningTargetFields", std::vector<std::string>{"A", "2", "true", "B", "0.5", "false", "C", "4"},
                        true);
    settings.AddSetting("selflearningSort", std::string("sideways"), true);
    SelfLearningRanking read = Ranking(settings);
    ASSERT_EQ(read.GetUserWeights().size(), 2u);  // the incomplete last triple is ignored
    EXPECT_EQ(read.GetUserWeights()[0], std::make_pair(std::string("A"), 2.0));
    EXPECT_EQ(read.GetUserWeights()[1], std::make_pair(std::string("B"), 0.5));
    EXPECT_TRUE(read.GetMandatoryFlags()[0].second);
    EXPECT_FALSE(read.GetMandatoryFlags()[1].second);
    EXPECT_TRUE(read.IsDescending());  // an unknown sort text leaves it on

    settings.AddSetting("selflearningSort", std::string("ascending"), true);
    EXPECT_FALSE(Ranking(settings).IsDescending());
}

// r = 0: the score is the reliability-adjusted one, (a w + 250) / (w + 500), and the generator
// still moves on by one draw per answer and per name no answer carries.
TEST(SelfLearningRanking, AdjustsByReliabilityAndDrawsEvenWithoutRandomisation) {
    struct Case {
        double a, w;
        bool reliability;
        double expected;
    };
    const Case cases[] = {
        {0.9, 100.0, true, (0.9 * 100.0 + 250.0) / 600.0},
        {0.9, 0.0, true, 0.5},
        {0.1, 0.0, true, 0.5},
        {0.9, 100.0, false, 0.9},
    };
    for (const Case& c : cases) {
        AkSettings settings;
        settings.AddSetting("selflearningReliability", c.reliability ? 1.0 : 0.0, true);
        SelfLearningRanking ranking = Ranking(settings);
        Ranked ranked;
        ranking.Rank(Answers{{"m", c.a, c.w}}, {}, ranked);
        ASSERT_EQ(ranked.size(), 1u);
        EXPECT_NEAR(ranked[0].first, c.expected, 1e-15) << c.a << " " << c.w;
    }
    EXPECT_NEAR((0.9 * 100.0 + 250.0) / 600.0, 0.5667, 5e-5);

    // r = 1: the score is the draw alone; two answers and one uncarried name draw three times.
    AkSettings settings;
    settings.AddSetting("selflearningRandomization", 1.0, true);
    settings.AddSetting("selflearningRandomSeed", 99.0, true);
    SelfLearningRanking ranking = Ranking(settings);
    ReVero_820::AkRandomTwister twin;
    twin.Initialize(99);
    const double extra = twin.GetRealClosed(), u1 = twin.GetRealClosed(), u2 = twin.GetRealClosed();
    (void)extra;
    Ranked ranked;
    ranking.Rank(Answers{{"p", 0.2, 10.0}, {"q", 0.7, 10.0}}, {"p", "q", "other"}, ranked);
    ASSERT_EQ(ranked.size(), 2u);
    EXPECT_EQ(ranked[0].first, std::max(u1, u2));
    EXPECT_EQ(ranked[1].first, std::min(u1, u2));
    EXPECT_EQ(ranked[0].second, u1 > u2 ? "p" : "q");
}

// Mandatory models come first and are kept at score 0; with fewer mandatory models than k the
// first k entries are sorted again. Without reliability the scores are the answers themselves.
TEST(SelfLearningRanking, KeepsMandatoryModelsAndSortsTheHeadAgain) {
    AkSettings settings;
    settings.AddSetting("selflearningReliability", 0.0, true);
    settings.AddSetting("selflearningTargetFields",
                        std::vector<std::string>{"m1", "1", "true", "m2", "1", "true", "zero", "1", "false"}, true);
    SelfLearningRanking ranking = Ranking(settings);
    Ranked ranked;
    ranking.Rank(Answers{{"m1", 0.1, 0}, {"m2", 0.2, 0}, {"a", 0.9, 0}, {"b", 0.8, 0}, {"c", 0.7, 0}, {"zero", 0.0, 0},
                         {"", 0.95, 0}},
                 {}, ranked);
    const Ranked expected = {{0.9, "a"}, {0.2, "m2"}, {0.1, "m1"}, {0.8, "b"}, {0.7, "c"}};
    EXPECT_EQ(ranked, expected);

    // A mandatory model scoring 0 is listed; equal scores order by the name's bytes.
    settings.AddSetting("selflearningTargetFields", std::vector<std::string>{"zero", "1", "true"}, true);
    settings.AddSetting("selflearningSort", std::string("ascending"), true);
    SelfLearningRanking ascending = Ranking(settings);
    ascending.Rank(Answers{{"zero", 0.0, 0}, {"B", 0.5, 0}, {"A", 0.5, 0}, {"low", 1e-17, 0}}, {}, ranked);
    const Ranked ascendingExpected = {{0.0, "zero"}, {0.5, "A"}, {0.5, "B"}};
    EXPECT_EQ(ranked, ascendingExpected);

    // User weights multiply; a weighted score at or below 2^-52 drops the model.
    settings.AddSetting("selflearningTargetFields", std::vector<std::string>{"A", "2", "true", "B", "1e-20", "false"}, true);
    settings.AddSetting("selflearningSort", std::string("descending"), true);
    SelfLearningRanking weighted = Ranking(settings);
    weighted.Rank(Answers{{"A", 0.3, 0}, {"B", 0.5, 0}}, {}, ranked);
    const Ranked weightedExpected = {{0.6, "A"}};
    EXPECT_EQ(ranked, weightedExpected);

    weighted.Rank(Answers{}, {"A"}, ranked);
    EXPECT_TRUE(ranked.empty());
}

TEST(SelfLearningRanking, RandomisedRankingsEqualTheNumpyEvaluation) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/selflearning_ranking.txt");
    ASSERT_TRUE(in.good());
    std::string line, word;
    AkSettings settings;
    std::vector<std::string> names, fields;
    std::vector<Answers> records;
    std::vector<Ranked> expected;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        row >> word;
        if (word == "seed" || word == "randomization" || word == "k") {
            double x;
            row >> x;
            settings.AddSetting(word == "seed" ? "selflearningRandomSeed"
                                : word == "k"  ? "maxPredictions"
                                               : "selflearningRandomization",
                                x, true);
        } else if (word == "names") {
            while (row >> word) names.push_back(word);
        } else if (word == "fields") {
            while (row >> word) fields.push_back(word);
        } else if (word == "answers") {
            int index;
            row >> index;
            Answers answers;
            SelfLearningRanking::Answer answer;
            while (row >> answer.name >> answer.score >> answer.weight) answers.push_back(answer);
            records.push_back(answers);
        } else if (word == "record") {
            expected.emplace_back();
        } else {
            double s;
            row >> s;
            expected.back().emplace_back(s, word);
        }
    }
    settings.AddSetting("selflearningTargetFields", fields, true);
    ASSERT_EQ(records.size(), 12u);
    ASSERT_EQ(expected.size(), records.size());

    SelfLearningRanking ranking = Ranking(settings);
    Ranked ranked;
    for (size_t r = 0; r < records.size(); ++r) {
        ranking.Rank(records[r], names, ranked);
        ASSERT_EQ(ranked.size(), expected[r].size()) << "record " << r;
        for (size_t i = 0; i < ranked.size(); ++i) {
            EXPECT_EQ(ranked[i].second, expected[r][i].second) << "record " << r;
            EXPECT_NEAR(ranked[i].first, expected[r][i].first, 1e-15) << "record " << r;
        }
    }
}

}  // namespace self_learning_ranking_test
