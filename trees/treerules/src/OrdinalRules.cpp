// Ordinal split conditions: a child's range of codes decoded into predictor values and written
// as comparisons, with the system-missing, discrete user-missing and user-missing range tests.
#include <memory>
#include <typeinfo>

#include "RuleLiterals.h"
#include "treerules/RuleExportManager.h"

namespace TreeOut_800 {

namespace {

// The parts of a condition joined by a connector.
void Append(std::string& text, int pieces, const std::string& joiner, const std::string& part) {
    // pieces tells how much text already holds, so a joiner stands between parts but not before
    // the first.
    if (pieces > 0) text += joiner;
    text += part;
}

// The user-missing range of an encoder: its first set that is exactly an interval.
const mdt_800::EncodingSet* MissingRange(const mdt_800::MissingValues* missing) {
    // Null means no user-missing range, whether the missing values are null or hold no such set.
    // The typeid test also passes over types derived from Interval, which a dynamic_cast would
    // accept. The result is borrowed from the list.
    if (missing == nullptr) return nullptr;
    for (const mdt_800::EncodingSet* set : missing->GetEncodingSets().GetEncodingSetList())
        if (typeid(*set) == typeid(mdt_800::Interval)) return set;
    return nullptr;
}

const mdt_800::MissingValues* MissingOf(const mdt_800::Variable& p) {
    return p.GetEncoding() != nullptr ? p.GetEncoding()->GetMissingValues() : nullptr;
}

} // namespace

// Expects a freshly constructed interval: an end that the child's code range leaves unbounded is
// not written, so whatever the caller passed stays there.
void RuleExportManager::BuildInterval(Interval* interval, const tree_800::SplitRuleImp& rule, int child) const {
    const mdt_800::Variable* p = Predictor(rule);
    // The returned set is owned here and freed on return. A null set or one of another kind makes
    // the cast give null, which leads to the empty interval below.
    std::unique_ptr<tree_800::ValueSet> set(rule.GetMappedValues(child));
    const auto* range = dynamic_cast<const tree_800::OValueSet*>(set.get());
    if (range != nullptr && p != nullptr) {
        DecodeOValueSet(*range, p->GetEncoding(), interval);
        return;
    }
    // No range for that child: an empty one.
    const mdt_800::Value zero(mdt_800::Variant(0L));
    // Both ends at 0 and both open: Contains rejects even 0, and IsEmpty answers true.
    interval->SetLeftEnd(zero);
    interval->SetRightEnd(zero);
    interval->SetOpenLeft(true);
    interval->SetOpenRight(true);
}

// With an encoder, suppose code 2 decodes to the bin 10 to 20 and code 5 to the bin 40 to 50. A
// left-open set from 2 to 5 then takes the right ends of both bins, giving greater than 20 and at
// most 50.
void RuleExportManager::DecodeOValueSet(const tree_800::OValueSet& set, const mdt_800::Encoder* encoder,
                                        Interval* interval) const {
    // One end's value: the code itself without encoder; with one, the decoded bin's end chosen
    // by the set's left-open flag, or the decoded value, or 0.
    const auto decode = [&](double code) {
        const mdt_800::EncodingSets sets = encoder->Decode(code);
        std::unique_ptr<mdt_800::Interval> bin(sets.GetFirstInterval());
        // A bin takes precedence over a single decoded value; the value, marked as not inclusive,
        // is used only when the code has no interval.
        if (bin != nullptr) return DecodeOValueSetValue(*bin, code, set.IsOpenLeft(), false);
        std::unique_ptr<mdt_800::Variant> value(sets.GetFirstValue());
        if (value != nullptr) return mdt_800::EncodingItem(*value, false);
        return mdt_800::EncodingItem(mdt_800::Variant(0.0), false);
    };
    if (set.IsBoundedLeft()) {
        if (encoder == nullptr) {
            interval->SetLeftEnd(mdt_800::Value(mdt_800::Variant(set.GetLower())));
            interval->SetOpenLeft(set.IsOpenLeft());
        } else {
            const mdt_800::EncodingItem item = decode(set.GetLower());
            interval->SetLeftEnd(mdt_800::Value(item.GetValue()));
            // Openness comes from the decoded item and not from the set's flag: a single value or
            // the fallback 0 gives an open left end, a bin's left end keeps the bin's own
            // inclusiveness.
            interval->SetOpenLeft(!item.IsInclusive());
        }
    }
    if (set.IsBoundedRight()) {
        if (encoder == nullptr) {
            interval->SetRightEnd(mdt_800::Value(mdt_800::Variant(set.GetUpper())));
            interval->SetOpenRight(set.IsOpenRight());
        } else {
            interval->SetRightEnd(mdt_800::Value(decode(set.GetUpper()).GetValue()));
            interval->SetOpenRight(false);
        }
    }
}

// The choice depends on open alone: the bin's left end as it stands, or its right end made
// exclusive. An infinite right end keeps its flag.
mdt_800::EncodingItem RuleExportManager::DecodeOValueSetValue(const mdt_800::Interval& decoded, double, bool open,
                                                              bool) const {
    if (!open) return decoded.GetLeftEnd();
    mdt_800::EncodingItem upper = decoded.GetRightEnd();
    if (!upper.IsInfinity()) upper.SetInclusive(false);
    return upper;
}

void RuleExportManager::EncodingSetToInterval(const mdt_800::EncodingSet& set, Interval* interval) const {
    const std::vector<mdt_800::EncodingItem> items = set.GetEncodingItems();
    // An interval is described by two items, lower end first; with another number of items the
    // caller's interval stays unchanged.
    if (items.size() != 2) return;
    interval->SetLeftEnd(mdt_800::Value(items[0].GetValue()));
    interval->SetOpenLeft(!items[0].IsInclusive());
    interval->SetRightEnd(mdt_800::Value(items[1].GetValue()));
    interval->SetOpenRight(!items[1].IsInclusive());
}

// Overwrites text and answers 1 when a test was written; at 0 text is untouched. missingInclusive
// chooses between the test for a missing value and its opposite.
int RuleExportManager::ExportSystemMissing(const tree_800::SplitRuleImp& rule, std::string& text,
                                           const RuleExportOptions& options, bool missingInclusive) const {
    const mdt_800::Variable* p = Predictor(rule);
    if (p == nullptr) return 0;
    const std::string name = Variable_Export(*p, options);
    switch (options.dialect) {
    case kDialectSql:
        text = std::string(missingInclusive ? "" : RulesStr[11]) + RulesStr[13] + name + RulesStr[31] + RulesStr[14];
        return 1;
    case kDialectCommandSyntax:
        // The opposite test is left to OrdinalSplitRule_Export, which adds it only when no range
        // comparison is written.
        if (!missingInclusive) return 0;
        text = ExportPrefixedName(*p, options, kPrefixSysmis);
        return 1;
    case kDialectGeneric:
        if (options.detailLevel == 2) return 0;
        text = name + RulesStr[15] + RulesStr[missingInclusive ? 8 : 9] + RulesStr[15];
        return 1;
    default:
        return 0;
    }
}

// Appends to text, so the caller passes it empty. A value is missing when it equals one of the
// listed values, hence equalities joined by OR; it is not missing when it differs from all of
// them, hence inequalities joined by AND.
int RuleExportManager::ExportDiscreteMissing(const tree_800::SplitRuleImp& rule, std::string& text,
                                             const RuleExportOptions& options, const Interval& child,
                                             bool missingInclusive, ExportTargetFlag flag, bool listAll) const {
    const mdt_800::Variable* p = Predictor(rule);
    if (options.detailLevel == 2 || p == nullptr) return 0;
    const mdt_800::MissingValues* missing = MissingOf(*p);
    if (missing == nullptr) return 0;
    const std::string joiner =
        missingInclusive ? RuleConnectorOR::Export(options) : RuleConnectorAND::Export(options);
    const std::string comparison =
        missingInclusive ? RuleConnectorEQ::Export(options) : RuleConnectorNE::Export(options);
    int count = 0;
    for (const mdt_800::EncodingSet* set : missing->GetEncodingSets().GetEncodingSetList()) {
        if (dynamic_cast<const mdt_800::DiscreteValues*>(set) == nullptr) continue;
        for (const mdt_800::EncodingItem& item : set->GetEncodingItems()) {
            const mdt_800::Variant& value = item.GetValue();
            // The "none" value is no user-missing value to compare with; ExportSystemMissing
            // covers it.
            if (value.GetType() == mdt_800::Variant::kNone) continue;
            // Without listAll, a value is written only where the child's range alone would decide
            // otherwise. For a child above 20 up to 50 and the missing value 99, the inclusive
            // form writes 99 and the exclusive form omits it, since the range already shuts it
            // out.
            if (!listAll && !(flag == kLinkSecondHalf || child.Contains(mdt_800::Value(value)) != missingInclusive))
                continue;
            Append(text, count, joiner, ExportVariableValuePair(*p, options, comparison, value, kPrefixValueToo));
            ++count;
        }
    }
    return count;
}

// Second-half links write the user-missing range only and never read child. The other flags
// combine the child's range with it, depending on whether the two overlap.
int RuleExportManager::ExportIntervals(const tree_800::SplitRuleImp& rule, std::string& text,
                                       const RuleExportOptions& options, const Interval& child,
                                       bool missingInclusive, ExportTargetFlag flag) const {
    const mdt_800::Variable* p = Predictor(rule);
    if (p == nullptr) return 0;
    Interval range;
    const mdt_800::EncodingSet* rangeSet = MissingRange(MissingOf(*p));
    if (rangeSet != nullptr) {
        EncodingSetToInterval(*rangeSet, &range);
        // The missing range is written with both ends bounded and closed.
        range.SetOpenLeft(false);
        range.SetOpenRight(false);
    }
    const std::string orText = RuleConnectorOR::Export(options);
    int count = 0;
    const auto add = [&](const std::string& piece) {
        // A range unbounded on both sides exports as empty text and must not leave a dangling OR.
        if (piece.empty()) return;
        Append(text, count, orText, piece);
        ++count;
    };
    if (flag == kLinkSecondHalf) {
        if (rangeSet == nullptr) return 0;
        add(ExportInterval(*p, options, range, missingInclusive));
    } else {
        // Ends are tested in both directions, so a partial overlap is found as well as one range
        // lying inside the other.
        const bool overlap = rangeSet != nullptr &&
                             (child.Contains(range.GetLeftEnd()) || child.Contains(range.GetRightEnd()) ||
                              range.Contains(child.GetLeftEnd()) || range.Contains(child.GetRightEnd()));
        if (overlap) {
            if (missingInclusive) {
                add(ExportInterval(*p, options, child, missingInclusive));
            } else {
                // The child's range less the missing range: the part below it and the part above.
                Interval below = child;
                // For a child above 20 up to 50 and a missing range 30 to 40, below becomes 20 < x
                // < 30 and above 40 < x <= 50. The cut ends are open because 30 and 40 are
                // themselves missing.
                below.SetRightEnd(range.GetLeftEnd());
                below.SetOpenRight(true);
                Interval above = child;
                above.SetLeftEnd(range.GetRightEnd());
                above.SetOpenLeft(true);
                add(ExportInterval(*p, options, below, missingInclusive) + orText +
                    ExportInterval(*p, options, above, missingInclusive));
                // add counted the joined text once, but it holds two ranges.
                ++count;
            }
        } else {
            if (rangeSet != nullptr && missingInclusive) add(ExportInterval(*p, options, range, missingInclusive));
            if (!child.IsEmpty()) add(ExportInterval(*p, options, child, missingInclusive));
        }
    }
    // The parentheses keep an OR in here from mixing with the AND by which the caller may join
    // this text.
    if (count > 0) ExportUtil::WrapExpression(text, ExportUtil::kParentheses, 1);
    return count;
}

// Writes one comparison per bounded end, joined by AND; with neither end bounded the text is
// empty.
std::string RuleExportManager::ExportInterval(const mdt_800::Variable& variable, const RuleExportOptions& options,
                                              const Interval& interval, bool missingInclusive) const {
    const PrefixOperator prefix = missingInclusive ? kPrefixValueToo : kPrefixValue;
    std::string text;
    if (interval.IsBoundedLeft()) {
        const std::string connector =
            interval.IsOpenLeft() ? RuleConnectorGT::Export(options) : RuleConnectorGE::Export(options);
        text += ExportVariableValuePair(variable, options, connector, interval.GetLeftEnd().GetValue(), prefix);
        if (interval.IsBoundedRight()) text += RuleConnectorAND::Export(options);
    }
    if (interval.IsBoundedRight()) {
        const std::string connector =
            interval.IsOpenRight() ? RuleConnectorLT::Export(options) : RuleConnectorLE::Export(options);
        text += ExportVariableValuePair(variable, options, connector, interval.GetRightEnd().GetValue(), prefix);
    }
    return text;
}

// The missing-value tests come first, then the ranges. With missingInclusive the parts are
// alternatives joined by OR; otherwise all must hold and AND joins them.
std::string RuleExportManager::OrdinalSplitRule_Export(const tree_800::SplitRuleImp& rule, int child,
                                                       ExportTargetFlag flag, const RuleExportOptions& options,
                                                       bool missingInclusive) const {
    const mdt_800::Variable* p = Predictor(rule);
    if (p == nullptr) return std::string();
    Interval range;
    // A second-half link needs no child range: the discrete tests ignore it because listAll is
    // true, and ExportIntervals does not read it for this flag.
    if (flag != kLinkSecondHalf) BuildInterval(&range, rule, child);
    const std::string joiner =
        missingInclusive ? RuleConnectorOR::Export(options) : RuleConnectorAND::Export(options);
    std::string text;
    int pieces = 0;

    std::string part;
    if (ExportSystemMissing(rule, part, options, missingInclusive) > 0) {
        text = part;
        pieces = 1;
    }
    part.clear();
    const int discrete = ExportDiscreteMissing(rule, part, options, range, missingInclusive, flag, true);
    if (discrete > 0) {
        Append(text, pieces, joiner, part);
        // Adds the number of tests, not 1, so that two discrete values without a system-missing
        // test still get parentheses below.
        pieces += discrete;
    }
    // The missing tests become one operand. Resetting pieces to 1 prevents a second pair of
    // parentheses at the end when nothing more is joined: one system test and two values count 3,
    // are wrapped, and then count 1.
    if (pieces > 1) {
        ExportUtil::WrapExpression(text, ExportUtil::kParentheses, 1);
        pieces = 1;
    }
    part.clear();
    // The range text arrives already parenthesised, so it counts as one piece however many ranges
    // it holds.
    if (ExportIntervals(rule, part, options, range, missingInclusive, flag) > 0) {
        Append(text, pieces, joiner, part);
        ++pieces;
    } else if (!missingInclusive && options.dialect == kDialectCommandSyntax) {
        // Nothing of the range: at least the record's value must not be system-missing.
        std::string notMissing = std::string(RulesStr[29]) + RulesStr[13] +
                                 ExportPrefixedName(*p, options, kPrefixSysmis) + RulesStr[14];
        // The test goes in front of the discrete tests; standing alone it leaves pieces at 1 and
        // gets no outer parentheses.
        text = text.empty() ? notMissing : notMissing + RuleConnectorAND::Export(options) + text;
        ++pieces;
    }
    if (pieces > 1) ExportUtil::WrapExpression(text, ExportUtil::kParentheses, 1);
    return text;
}

} // namespace TreeOut_800
