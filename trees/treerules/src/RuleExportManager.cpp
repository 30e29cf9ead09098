/*
 * Turns the splits of a tree node into condition text saying which records go to a given child.
 * BuildAttemptChain gathers a node's first competitor and its surrogates as links of an
 * AttemptChain; the chain's Export then calls back into SplitRule_Export for the links it uses and
 * joins the texts with OR and AND. SplitRule_Export settles whether missing values belong to the
 * child and passes that answer to the writer that suits the predictor. The chain points to the
 * manager, and the manager to the metadata's predictors, so manager and metadata must outlive it.
 */
#include "treerules/RuleExportManager.h"

#include <map>

#include "RuleLiterals.h"
#include "treemeta/MapEncoder.h"
#include "treeutil/SkUtils.h"

namespace TreeOut_800 {

namespace {

constexpr double kLargest = 1.7976931348623157e308;
// One step nearer zero than the negative of kLargest. ExportValue compares with ==, so only these
// exact doubles are replaced in the command syntax; a digit changed here would let the raw value
// through.
constexpr double kLow = -1.7976931348623155e308;
// What the command syntax writes in place of the largest and the low value.
constexpr double kSyntaxLargest = 1.7976931348623158e307;
constexpr double kSyntaxLow = -1.7976931348623158e307;

} // namespace

// Wraps a bare code as one set holding one item, so that NominalSplitRule_Export can run the same
// loops over it as over a decoded code when a predictor has no encoder.
mdt_800::EncodingSets GetEncodingSetList(double code) {
    mdt_800::DiscreteValues values;
    values.AddItem(mdt_800::EncodingItem(mdt_800::Variant(code), false));
    mdt_800::EncodingSets sets;
    sets.AddEncodingSet(values);
    return sets;
}

RuleExportManager::RuleExportManager(const tree_800::TreeAlgorithmBase* algorithm,
                                     const mdt_800::ModelMetadata* metadata)
    : fpAlgorithm(algorithm), fpPredictors(&metadata->GetPredictors()) {}

const mdt_800::Variable* RuleExportManager::Predictor(const tree_800::SplitRuleImp& rule) const {
    const int i = rule.GetPredictorIndex();
    if (i < 0 || static_cast<std::size_t>(i) >= fpPredictors->size()) return nullptr;
    return &(*fpPredictors)[static_cast<std::size_t>(i)];
}

// The caller owns the returned chain. The competitor goes in before the surrogates because Export
// treats the first link as the outermost test and, at a detail level other than 0, uses it alone.
// The biggest child is recorded as the place for records that no link can decide.
AttemptChain* RuleExportManager::BuildAttemptChain(const tree_800::Node& node) const {
    auto* chain = new AttemptChain(this);
    if (node.GetNumCompetitors() > 0) {
        chain->SetDumbRule(node.GetBiggestChildPos());
        chain->AddLink(node.GetCompetitor(0));
    }
    for (unsigned i = 0; i < node.GetNumSurrogates(); ++i) chain->AddLink(node.GetSurrogate(i));
    return chain;
}

bool RuleExportManager::SplitRule_IsValid(const tree_800::SplitRuleImp&) const { return true; }

std::string RuleExportManager::SplitRule_Export(const tree_800::SplitRuleImp& rule, int child, ExportTargetFlag flag,
                                                const RuleExportOptions& options) const {
    const int mapping = rule.GetMissingValueMapping();
    // A split with its own missing-value mapping counts missing values as inside that child
    // whatever the flag. With no mapping (negative), they count only in the second half of a link,
    // where the next link decides, or in the last link when the target is the biggest child. So
    // with mapping -1, kLinkFirstHalf gives false and kLinkSecondHalf true.
    const bool missingInclusive =
        mapping == child || (mapping < 0 && (flag == kLinkSecondHalf || flag == kLastDumbChild));
    const mdt_800::Variable* predictor = Predictor(rule);
    if (predictor == nullptr) return std::string();
    const mdt_800::Variable& p = *predictor;
    // Measurement level is tested before storage, so a nominal predictor stored as numbers is
    // still written category by category.
    if (p.GetMeasurementLevel() == global_800::kNominal)
        return NominalSplitRule_Export(rule, child, flag, options, missingInclusive);
    if (p.GetStorageType() != global_800::kNumericStorage)
        return OrdinalToNominal_Export(rule, child, flag, options, missingInclusive);
    return OrdinalSplitRule_Export(rule, child, flag, options, missingInclusive);
}

std::string RuleExportManager::Variable_Export(const mdt_800::Variable& variable,
                                               const RuleExportOptions& options) const {
    const std::string& name =
        options.useVariableLabels != 0 && !variable.GetLabel().empty() ? variable.GetLabel() : variable.GetName();
    return options.dialect == kDialectSql ? SqlName(name) : name;
}

std::string RuleExportManager::ExportPrefixedName(const mdt_800::Variable& variable, const RuleExportOptions& options,
                                                  PrefixOperator prefix) const {
    const std::string name = Variable_Export(variable, options);
    if (options.dialect != kDialectCommandSyntax) return name;
    const char* word = RulesStr[37];  // VALUE
    // A string variable stands bare under the value prefixes, while a numeric age becomes
    // VALUE(age), or SYSMIS(age) under kPrefixSysmis.
    if (prefix == kPrefixSysmis) {
        word = RulesStr[30];
    } else if (prefix == kPrefixMissing) {
        word = RulesStr[38];
    } else if (prefix <= kPrefixValueToo && variable.GetStorageType() == global_800::kStringStorage) {
        return name;
    }
    return std::string(word) + RulesStr[13] + name + RulesStr[14];
}

std::string RuleExportManager::ExportValue(const mdt_800::Variable& variable, const mdt_800::Variant& value,
                                           const std::string& valueLabel, const RuleExportOptions& options) const {
    const char quote = options.dialect == kDialectSql ? '\'' : '"';
    if (options.useValueLabels != 0 && !valueLabel.empty()) return QuotedLiteral(valueLabel, quote);
    const bool locale = options.localeNumbers == 1;
    switch (value.GetType()) {
    case mdt_800::Variant::kString:
        return QuotedLiteral(static_cast<const std::string&>(value), quote);
    case mdt_800::Variant::kReal: {
        double x = value;
        // The command syntax returns before the date test, so its dates are written as plain
        // numbers.
        if (options.dialect == kDialectCommandSyntax) {
            if (x == kLargest) x = kSyntaxLargest;
            if (x == kLow) x = kSyntaxLow;
            return ExactNumber(x, locale);
        }
        if (variable.IsDate()) {
            const bool asDate = options.dialect == kDialectSql || options.dialect == kDialectGeneric;
            return "'" + skg_800::FormatRulesDate(x, asDate) + "'";
        }
        return ExactNumber(x, locale);
    }
    case mdt_800::Variant::kInteger:
        return skg_800::Format(static_cast<double>(value), false, nullptr);
    default:
        return std::string();
    }
}

std::string RuleExportManager::ExportVariableValuePair(const mdt_800::Variable& variable,
                                                       const RuleExportOptions& options, const std::string& connector,
                                                       const mdt_800::Variant& value, PrefixOperator prefix) const {
    return ExportPrefixedName(variable, options, prefix) + connector +
           ExportValue(variable, value, variable.GetValueLabel(value), options);
}

// Without missing values the condition lists the child's own categories, tested for equality and
// joined by OR. With them it lists the other children's categories, tested for inequality and
// joined by AND, so a value that no child lists also passes. In SQL, with a going to child 0 and b
// and c to child 1, child 0 gives x = 'a', or with missing values (x IS NULL) OR x <> 'b' AND x <>
// 'c'. Detail level 2 keeps the equality form in both cases and writes one comma-separated list.
std::string RuleExportManager::NominalSplitRule_Export(const tree_800::SplitRuleImp& rule, int child,
                                                       ExportTargetFlag, const RuleExportOptions& options,
                                                       bool missingInclusive) const {
    const mdt_800::Variable* predictor = Predictor(rule);
    if (predictor == nullptr) return std::string();
    const mdt_800::Variable& p = *predictor;
    const std::string orText = RuleConnectorOR::Export(options);
    const std::string joiner = missingInclusive ? RuleConnectorAND::Export(options) : orText;
    const std::string comparison = missingInclusive && options.detailLevel != 2 ? RuleConnectorNE::Export(options)
                                                                                : RuleConnectorEQ::Export(options);
    const mdt_800::Encoder* encoder = p.GetEncoding();

    // The missing-value tests that stand first in an inclusive condition.
    std::string missing;
    if (missingInclusive && options.dialect != kDialectGeneric) {
        std::string list;
        const mdt_800::MissingValues* values = encoder != nullptr ? encoder->GetMissingValues() : nullptr;
        if (values != nullptr) {
            for (const mdt_800::EncodingSet* set : values->GetEncodingSets().GetEncodingSetList()) {
                for (const mdt_800::EncodingItem& item : set->GetEncodingItems()) {
                    if (!list.empty()) list += orText;
                    list += ExportVariableValuePair(p, options, RuleConnectorEQ::Export(options), item.GetValue(),
                                                    kPrefixValue);
                }
            }
        }
        if (options.dialect == kDialectCommandSyntax) {
            if (p.GetStorageType() != global_800::kStringStorage) {
                missing = ExportPrefixedName(p, options, kPrefixSysmis);
                if (!list.empty()) missing += orText + list;
            } else {
                missing = list;
            }
        } else if (options.dialect == kDialectSql) {
            missing = RulesStr[13] + Variable_Export(p, options) + RulesStr[31];
            if (!list.empty()) missing += orText + list;
            missing += RulesStr[14];
        }
    }

    // Category code to child; a code listed by two children keeps the later one.
    std::map<int, int> codes;
    for (int i = 0; i < rule.GetNumChildren(); ++i) {
        std::unique_ptr<tree_800::ValueSet> set(rule.GetMappedValues(i));
        const auto* nominal = dynamic_cast<const tree_800::NValueSet*>(set.get());
        if (nominal == nullptr) continue;
        for (int code : nominal->GetCodes()) codes[code] = i;
    }

    const bool pick = missingInclusive && options.detailLevel != 2;
    std::string text;
    bool firstCode = true;
    for (const auto& [code, target] : codes) {
        // Keeps the other children's codes when pick is set and the child's own when it is not:
        // with pick true and child 0, a code mapped to 0 is skipped and one mapped to 1 is
        // written.
        if (pick != (target != child)) continue;
        if (!firstCode && options.detailLevel != 2) text += joiner;
        firstCode = false;
        const mdt_800::EncodingSets sets = encoder != nullptr ? encoder->Decode(code) : GetEncodingSetList(code);
        bool firstValue = true;
        for (const mdt_800::EncodingSet* set : sets.GetEncodingSetList()) {
            for (const mdt_800::EncodingItem& item : set->GetEncodingItems()) {
                const mdt_800::Variant& value = item.GetValue();
                if (options.detailLevel == 2 && !text.empty()) {
                    text += RulesStr[35] + ExportValue(p, value, p.GetValueLabel(value), options);
                } else {
                    if (!firstValue) text += joiner;
                    text += ExportVariableValuePair(p, options, comparison, value, kPrefixValue);
                }
                firstValue = false;
                // Put in front once, with the first value written, then cleared so that later
                // values don't repeat it. AND binds tighter than OR, so the missing tests stay an
                // alternative to the whole run of comparisons.
                if (!missing.empty()) {
                    text = missing + orText + text;
                    missing.clear();
                }
            }
        }
    }
    if (!codes.empty()) ExportUtil::WrapExpression(text, ExportUtil::kParentheses, 1);
    return text;
}

std::string RuleExportManager::OrdinalToNominal_Export(const tree_800::SplitRuleImp& rule, int child,
                                                       ExportTargetFlag flag, const RuleExportOptions& options,
                                                       bool missingInclusive) const {
    const mdt_800::Variable* predictor = Predictor(rule);
    if (predictor == nullptr) return std::string();
    const auto* map = dynamic_cast<const mdt_800::MapEncoder*>(predictor->GetEncoding());
    if (map == nullptr) return OrdinalSplitRule_Export(rule, child, flag, options, missingInclusive);
    // The same split as a category map: each category whose code lies in a child's range goes
    // to that child (a later child wins).
    tree_800::NSplitRule nominal(rule.GetPredictorIndex(), rule.GetNumChildren());
    const std::vector<int> encoded = map->EncodedValues();
    for (int i = 0; i < rule.GetNumChildren(); ++i) {
        std::unique_ptr<tree_800::ValueSet> set(rule.GetMappedValues(i));
        const auto* range = dynamic_cast<const tree_800::OValueSet*>(set.get());
        if (range == nullptr) continue;
        for (int code : encoded)
            if (range->Contains(code)) nominal.SetCatMapping(code, i);
    }
    // The temporary rule is given no missing-value mapping; missingInclusive was already worked
    // out from the original rule. With codes 0 to 3 and child 0 ranging over 0 and 1, it maps 0
    // and 1 to child 0.
    return NominalSplitRule_Export(nominal, child, flag, options, missingInclusive);
}

double RuleExportManager::GetLowValue() { return kLow; }

// Takes ownership at once, so a rule that is turned down is freed here.
void AttemptChain::AddLink(tree_800::SplitRuleImp* rule) {
    std::unique_ptr<tree_800::SplitRuleImp> owned(rule);
    if (owned == nullptr || !fpManager->SplitRule_IsValid(*owned)) return;
    fvLinks.push_back(std::move(owned));
}

// Builds from the last link back to the first, each round putting the previous link's test in
// front of the text so far. Links A and B give ((A1 OR A2 AND B)). When A has no missing-value
// mapping of its own, A1 holds if A places the record in the child, and A2 also admits a missing
// value on A, leaving the decision to B. The parentheses of each round are needed because the next
// round joins the text with AND.
std::string AttemptChain::Export(const RuleExportOptions& options, const mdt_800::ModelMetadata&) const {
    std::size_t n = fvLinks.size();
    if (n > 1 && options.detailLevel != 0) n = 1;
    if (n == 0) return std::string();
    // After the last link there is nothing left to ask, so a record still undecided goes to the
    // biggest child, and the flag lets only that child's test admit it.
    const ExportTargetFlag last = fExportTarget == fDumbRule ? kLastDumbChild : kLastOtherChild;
    std::string text = fpManager->SplitRule_Export(*fvLinks[n - 1], fExportTarget, last, options);
    for (std::size_t i = n - 1; i-- > 0;) {
        const tree_800::SplitRuleImp& link = *fvLinks[i];
        text = fpManager->SplitRule_Export(link, fExportTarget, kLinkFirstHalf, options) +
               RuleConnectorOR::Export(options) +
               fpManager->SplitRule_Export(link, fExportTarget, kLinkSecondHalf, options) +
               RuleConnectorAND::Export(options) + text;
        ExportUtil::WrapExpression(text, ExportUtil::kParentheses, 1);
    }
    if (n >= 2) ExportUtil::WrapExpression(text, ExportUtil::kParentheses, 1);
    return text;
}

} // namespace TreeOut_800
