// The PMML AssociationModel document that the association core writes, read back through the
// model factory: the Titanic dictionary (brute-force counts of every set at support 0.005)
// writes its rules, and the rule model holds exactly the generated rules and scores baskets.
#include "AssocTestSupport.h"
#include "TitanicDictionary.h"

#include "assocbase/SetDictionary.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

namespace generated_document_test {

using namespace assoctest;
using namespace ASSOC_NAMESPACE_800;

using Items = std::vector<int>;
using Measures = std::tuple<double, double, double>;

// The number as the document holds it: 15 significant digits.
double Written(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", x);
    return std::strtod(text, nullptr);
}

Items ItemsOf(const ItemSet& s) { return Items(s.getItems(), s.getItems() + s.getSize()); }

// The rules of the model by item values: the document's item ids mapped back through the texts.
std::map<std::pair<Items, Items>, Measures> ModelRules(const AssociationRuleModel& model) {
    std::map<int, int> valueOf;
    for (const auto& [text, id] : model.GetItemMap()) valueOf[id] = std::stoi(text);
    auto values = [&](const ItemSet& s) {
        Items out;
        for (int i = 0; i < s.getSize(); ++i) out.push_back(valueOf.at(s.getItemAt(i)));
        std::sort(out.begin(), out.end());
        return out;
    };
    std::map<std::pair<Items, Items>, Measures> out;
    const auto& table = model.GetImpl().GetTable();
    for (auto it = table.begin(); it != table.end(); ++it) {
        const auto* record = static_cast<const RuleSetDescriptor*>((*it).counter);
        for (const RuleDescriptor& r : record->GetRules())
            out[{values(*(*it).set), values(*r.consequent)}] = Measures(r.support, r.confidence, r.lift);
    }
    return out;
}

TEST(GeneratedDocumentTest, TitanicRulesReadBackThroughTheFactory) {
    for (const auto& [support, confidence, nonredundant] :
         {std::make_tuple(0.005, 0.5, false), std::make_tuple(0.01, 0.8, true), std::make_tuple(0.1, 0.95, false)}) {
        DictionarySettings settings;
        auto d = TitanicDictionary(settings);
        std::vector<AssociationRule> rules;
        ASSERT_EQ(d->CreateNgetRules(support, confidence, rules, nullptr, nonredundant), d->GetOkStatus());
        std::stringstream document;
        ASSERT_EQ(d->ExportRulesXML(document, support, confidence, nonredundant, nullptr), d->GetOkStatus());

        std::unique_ptr<ScoreModel> model = ReadModel(document);
        ASSERT_NE(model, nullptr);
        const auto read = ModelRules(dynamic_cast<const AssociationRuleModel&>(*model));
        ASSERT_EQ(read.size(), rules.size()) << support << " " << confidence;
        for (const AssociationRule& rule : rules) {
            const auto found = read.find({ItemsOf(rule.getAntecedent()), ItemsOf(rule.getConsequent())});
            ASSERT_NE(found, read.end());
            const auto& [s, c, l] = found->second;
            // Support and confidence are written with 15 significant digits and read back as
            // that text; the lift, which the document leaves out, comes from two such numbers.
            EXPECT_NEAR(s, Written(rule.getSupport()), 1e-15 * s);
            EXPECT_NEAR(c, Written(rule.getConfidence()), 1e-15 * c);
            EXPECT_NEAR(l, rule.getLift(), 1e-14 * rule.getLift());
        }
    }
}

TEST(GeneratedDocumentTest, TitanicDocumentScoresBaskets) {
    DictionarySettings settings;
    auto d = TitanicDictionary(settings);
    std::stringstream document;
    ASSERT_EQ(d->ExportRulesXML(document, 0.01, 0.5, false, nullptr), d->GetOkStatus());
    std::unique_ptr<ScoreModel> model = ReadModel(document);
    ASSERT_NE(model, nullptr);
    // Crew (4) and male (5): the rules whose antecedent lies in the basket, best confidence first.
    const std::string basket = "4 5";
    const CaseRecord record = Options(&basket, {{"maxNumResult", 3}});
    ScoreResult* result = nullptr;
    ASSERT_FALSE(model->GetScore(&record, result, false).IsError());
    std::unique_ptr<ScoreResult> owned(result);
    const std::vector<Scored> scored = RulesOf(result);
    ASSERT_FALSE(scored.empty());
    EXPECT_LE(scored.size(), 3u);
    for (size_t i = 1; i < scored.size(); ++i) EXPECT_GE(scored[i - 1].value, scored[i].value);
}

}  // namespace generated_document_test
