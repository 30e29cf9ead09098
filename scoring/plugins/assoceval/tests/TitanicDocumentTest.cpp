// The Titanic association rules (tools/refgen/assoceval_titanic.R: every item set counted by
// brute force in R) read through the model factory and scored for a table of baskets under
// every option; the rule ids, consequent texts and criterion values are R's selection.
#include "AssocTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace titanic_document_test {

using namespace assoctest;

// One block of the selection file: a "case" line with the options, the basket to score, and the
// rules expected for it in ranking order.
struct Case {
    std::string label;
    std::string basket;
    std::vector<std::pair<std::string, double>> options;
    std::vector<Scored> rules;
};

// Each line is recognised by its leading word. "basket" and "rule" lines belong to the latest
// "case" line, so the file has to begin with a case; lines with other beginnings are skipped.
std::vector<Case> ReadSelection() {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/titanic_selection.txt");
    // A gtest ASSERT needs a void function, so this is an EXPECT. An unreadable file then yields
    // no cases, which the count check in ScoreEveryCase turns into a failure.
    EXPECT_TRUE(in.good());
    std::vector<Case> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("case ", 0) == 0) {
            Case c;
            c.label = line;
            std::istringstream words(line.substr(5));
            std::string number;
            std::string options;
            words >> number >> options;
            // A lone "-" stands for no options. Otherwise the word is split at semicolons, so
            // "a=1;b=2" gives the pairs (a, 1) and (b, 2).
            if (options != "-") {
                std::istringstream parts(options);
                std::string part;
                while (std::getline(parts, part, ';')) {
                    const size_t eq = part.find('=');
                    c.options.emplace_back(part.substr(0, eq), std::strtod(part.c_str() + eq + 1, nullptr));
                }
            }
            cases.push_back(std::move(c));
        } else if (line.rfind("basket ", 0) == 0) {
            // The rest of the line is taken whole, spaces included, because a basket may name
            // several items.
            cases.back().basket = line.substr(7);
        } else if (line.rfind("rule ", 0) == 0) {
            std::istringstream words(line.substr(5));
            Scored s{};
            std::string value;
            // The stream splits at white space, so the consequent has to be a single word such as
            // "Age=Adult".
            words >> s.id >> value >> s.consequent;
            s.value = std::strtod(value.c_str(), nullptr);
            cases.back().rules.push_back(s);
        }
    }
    return cases;
}

// Scores all cases with one model. The function is void so that ASSERT can be used; a failed
// ASSERT leaves this helper, not the test that called it.
void ScoreEveryCase(ScoreModel& model) {
    const std::vector<Case> cases = ReadSelection();
    // Guards against a missing or shortened file, with which the loop would pass without checking
    // much.
    ASSERT_EQ(cases.size(), 170u);
    // GetScore sets this pointer through its reference parameter. The same result goes into every
    // call and is deleted once after the loop.
    ScoreResult* result = nullptr;
    for (const Case& c : cases) {
        const CaseRecord record = Options(&c.basket, c.options);
        ASSERT_FALSE(model.GetScore(&record, result, false).IsError()) << c.label;
        const std::vector<Scored> got = RulesOf(result);
        // The lengths must agree before the loop indexes both lists.
        ASSERT_EQ(got.size(), c.rules.size()) << c.label << " basket " << c.basket;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].id, c.rules[i].id) << c.label << " #" << i;
            EXPECT_EQ(got[i].consequent, c.rules[i].consequent) << c.label << " #" << i;
            // The tolerance is absolute up to a magnitude of 1 and relative above it: 1e-15 for a
            // value of 0.5, 2e-14 for a value of 20. Ids and consequents must match exactly,
            // position by position.
            EXPECT_NEAR(got[i].value, c.rules[i].value, 1e-15 * std::max(1.0, std::fabs(c.rules[i].value)))
                << c.label << " #" << i;
        }
    }
    delete result;
}

std::unique_ptr<ScoreModel> ReadFile(const std::string& path) {
    // Binary mode passes the bytes to the parser without line-end translation.
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return ReadModel(in);
}

TEST(TitanicDocumentTest, EveryBasketAndOptionGivesRsSelection) {
    std::unique_ptr<ScoreModel> model = ReadFile(std::string(AK_TESTDATA_DIR) + "/pmml/titanic_rules.xml");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetModelType(), 13);
    ScoreEveryCase(*model);
}

TEST(TitanicDocumentTest, SameEncodingVariantScoresAlikeAndMapsGroupedFields) {
    std::unique_ptr<ScoreModel> model =
        ReadFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/titanic_rules_same_encoding.xml");
    ASSERT_NE(model, nullptr);
    // The groups widen the field lookup but must leave scoring as it is, so the same expected
    // selection applies.
    ScoreEveryCase(*model);
    // A cast to a reference throws if the factory built another kind of model, which fails the
    // test.
    const auto& rules = dynamic_cast<const AssociationRuleModel&>(*model);
    // Age shares its encoding with Survived, Class with Sex.
    EXPECT_EQ(rules.GetItem("Age", "Adult"), "Age=Adult");
    // A value is found through either field of its group, and the text returned is that of the
    // item itself.
    EXPECT_EQ(rules.GetItem("Survived", "Adult"), "Age=Adult");
    EXPECT_EQ(rules.GetItem("Age", "Yes"), "Survived=Yes");
    EXPECT_EQ(rules.GetItem("Sex", "1st"), "Class=1st");
    EXPECT_EQ(rules.GetItem("Class", "Female"), "Sex=Female");
    // Class and Age are in different groups, so the value does not carry over.
    EXPECT_EQ(rules.GetItem("Class", "Adult"), "");
    EXPECT_EQ(rules.GetItemMap().size(), 10u);
    EXPECT_EQ(rules.GetItemMap().at("Survived=Yes"), 10);

    std::unique_ptr<ScoreModel> plain = ReadFile(std::string(AK_TESTDATA_DIR) + "/pmml/titanic_rules.xml");
    const auto& plainRules = dynamic_cast<const AssociationRuleModel&>(*plain);
    EXPECT_EQ(plainRules.GetItem("Age", "Adult"), "Age=Adult");
    // The document without groups finds no such pair, so the match above does come from the
    // encoding group.
    EXPECT_EQ(plainRules.GetItem("Survived", "Adult"), "");
}

}  // namespace titanic_document_test
