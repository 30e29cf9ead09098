// Helpers of the association plug-in tests: documents read through the model factory, records
// of options, and the rules a result holds.
#ifndef ASSOCEVAL_TESTS_ASSOCTESTSUPPORT_H
#define ASSOCEVAL_TESTS_ASSOCTESTSUPPORT_H

#include "assoceval/AssocRuleDescriptor.h"
#include "assoceval/AssociationRuleModel.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <istream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace assoctest {

using namespace AkVelmoraScore_820;

// Builds the model of a document stream through the factory; a refusal propagates.
inline std::unique_ptr<ScoreModel> ReadModel(std::istream& in) {
    VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR);
    return std::unique_ptr<ScoreModel>(ModelFactory::MakeModelFromXML(in, {"AssociationModel"}, "UTF-8"));
}

// A record of the basket text and numeric options.
inline CaseRecord Options(const std::string* basket, const std::vector<std::pair<std::string, double>>& numbers) {
    CaseRecord record;
    if (basket != nullptr) record.Add("Basket", new StringValue(*basket));
    for (const auto& [name, value] : numbers) record.Add(name, new NumericValue(value));
    return record;
}

// (rule id, criterion value, consequent texts joined by ",") of each rule of a result.
struct Scored {
    int id;
    double value;
    std::string consequent;
};

inline std::vector<Scored> RulesOf(const ScoreResult* result) {
    std::vector<Scored> out;
    const auto* rules = dynamic_cast<const AssociationRuleResult*>(result);
    if (rules == nullptr || rules->GetRules() == nullptr) return out;
    for (const AssocRuleDescriptor& d : *rules->GetRules()) {
        std::string texts;
        for (int i = 0; i < d.GetConsLength(); ++i) texts += (i > 0 ? "," : "") + d.GetItemAt(i);
        out.push_back({d.GetRuleId(), d.GetCriterionValue(), texts});
    }
    return out;
}

inline std::vector<int> IdsOf(const ScoreResult* result) {
    std::vector<int> ids;
    for (const Scored& s : RulesOf(result)) ids.push_back(s.id);
    return ids;
}

} // namespace assoctest

#endif
