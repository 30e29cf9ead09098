#ifndef TREERULES_RULEEXPORTMANAGER_H
#define TREERULES_RULEEXPORTMANAGER_H

// Split conditions: the text under which a split sends a record to one child, and the attempt
// chain of a node's primary and surrogate splits that makes one edge of the tree.
#include <memory>
#include <string>
#include <vector>

#include "treemeta/EncodingSets.h"
#include "treemeta/ModelMetadata.h"
#include "treemeta/Variable.h"
#include "treerules/Interval.h"
#include "treerules/RuleText.h"
#include "treesettings/NodeImp.h"
#include "treesettings/SplitRuleImp.h"
#include "treesettings/TreeAlgorithm.h"

namespace TreeOut_800 {

class AttemptChain;

// Which part of a chain a link is written for, and so how missing values are treated.
enum ExportTargetFlag {
    kLinkFirstHalf = 0,   // a link before the last: missing values only when mapped to the child
    kLinkSecondHalf = 1,  // a link before the last: the missing-value tests that pass the record on
    kLastDumbChild = 2,   // the last link, the target being the default (biggest) child
    kLastOtherChild = 3   // the last link, another target
};

// How the command syntax writes a predictor's name (the other dialects write the plain name).
enum PrefixOperator {
    kPrefixValue = 0,    // VALUE(name) for a non-string predictor, else the plain name
    kPrefixSysmis = 1,   // SYSMIS(name)
    kPrefixMissing = 2,  // MISSING(name)
    kPrefixValueToo = 3  // as 0
};

// A value set holding one code as a real value: the decoding of a predictor without encoder.
mdt_800::EncodingSets GetEncodingSetList(double code);

// Writes split conditions of one tree over its metadata's predictors (a split names its
// predictor by index into that list). Texts are returned by value; nothing reports errors.
class RuleExportManager {
public:
    RuleExportManager(const tree_800::TreeAlgorithmBase* algorithm, const mdt_800::ModelMetadata* metadata);

    // The node's chain: its chosen split (with the biggest child as the default child), then
    // its surrogates in order. The caller owns it.
    AttemptChain* BuildAttemptChain(const tree_800::Node& node) const;
    bool SplitRule_IsValid(const tree_800::SplitRuleImp& rule) const;
    // The condition of the rule for the child.
    std::string SplitRule_Export(const tree_800::SplitRuleImp& rule, int child, ExportTargetFlag flag,
                                 const RuleExportOptions& options) const;
    std::string NominalSplitRule_Export(const tree_800::SplitRuleImp& rule, int child, ExportTargetFlag flag,
                                        const RuleExportOptions& options, bool missingInclusive) const;
    // An ordered split of a predictor whose storage is not numeric, written as a nominal one.
    std::string OrdinalToNominal_Export(const tree_800::SplitRuleImp& rule, int child, ExportTargetFlag flag,
                                        const RuleExportOptions& options, bool missingInclusive) const;
    std::string OrdinalSplitRule_Export(const tree_800::SplitRuleImp& rule, int child, ExportTargetFlag flag,
                                        const RuleExportOptions& options, bool missingInclusive) const;

    // The name (or label) of a variable; in SQL a name that is not a plain identifier is put in
    // double quotes.
    std::string Variable_Export(const mdt_800::Variable& variable, const RuleExportOptions& options) const;
    std::string ExportPrefixedName(const mdt_800::Variable& variable, const RuleExportOptions& options,
                                   PrefixOperator prefix) const;
    // One value as a literal of the dialect (a string's quote characters doubled).
    std::string ExportValue(const mdt_800::Variable& variable, const mdt_800::Variant& value,
                            const std::string& valueLabel, const RuleExportOptions& options) const;
    // name + connector + value.
    std::string ExportVariableValuePair(const mdt_800::Variable& variable, const RuleExportOptions& options,
                                        const std::string& connector, const mdt_800::Variant& value,
                                        PrefixOperator prefix) const;

    // Ordinal splits.
    void BuildInterval(Interval* interval, const tree_800::SplitRuleImp& rule, int child) const;
    void DecodeOValueSet(const tree_800::OValueSet& set, const mdt_800::Encoder* encoder, Interval* interval) const;
    mdt_800::EncodingItem DecodeOValueSetValue(const mdt_800::Interval& decoded, double code, bool open,
                                               bool unused) const;
    void EncodingSetToInterval(const mdt_800::EncodingSet& set, Interval* interval) const;
    int ExportSystemMissing(const tree_800::SplitRuleImp& rule, std::string& text, const RuleExportOptions& options,
                            bool missingInclusive) const;
    int ExportDiscreteMissing(const tree_800::SplitRuleImp& rule, std::string& text, const RuleExportOptions& options,
                              const Interval& child, bool missingInclusive, ExportTargetFlag flag,
                              bool listAll) const;
    int ExportIntervals(const tree_800::SplitRuleImp& rule, std::string& text, const RuleExportOptions& options,
                        const Interval& child, bool missingInclusive, ExportTargetFlag flag) const;
    std::string ExportInterval(const mdt_800::Variable& variable, const RuleExportOptions& options,
                               const Interval& interval, bool missingInclusive) const;
    // The low end the command syntax replaces: -1.7976931348623155e308.
    static double GetLowValue();

private:
    // The rule's predictor; null when its index lies outside the metadata's list, which writes
    // nothing for the rule.
    const mdt_800::Variable* Predictor(const tree_800::SplitRuleImp& rule) const;

    const tree_800::TreeAlgorithmBase* fpAlgorithm;
    const std::vector<mdt_800::Variable>* fpPredictors;
};

// A node's primary split and its surrogates, combined into the condition of one edge: the
// record goes to the target child when the primary sends it there, or when the primary cannot
// decide and the next link sends it there, and so on.
class AttemptChain {
public:
    explicit AttemptChain(const RuleExportManager* manager) : fpManager(manager) {}
    AttemptChain(const AttemptChain&) = delete;
    AttemptChain& operator=(const AttemptChain&) = delete;

    // Takes the rule over, unless it is null or refused.
    void AddLink(tree_800::SplitRuleImp* rule);
    void SetDumbRule(int child) { fDumbRule = child; }
    int GetDumbRule() const { return fDumbRule; }
    void SetExportTarget(int child) const { fExportTarget = child; }
    // The condition of the edge to the export target (the metadata is not read).
    std::string Export(const RuleExportOptions& options, const mdt_800::ModelMetadata& metadata) const;

private:
    std::vector<std::unique_ptr<tree_800::SplitRuleImp>> fvLinks;
    int fDumbRule = -1;
    mutable int fExportTarget = -1;
    const RuleExportManager* fpManager;
};

} // namespace TreeOut_800

#endif
