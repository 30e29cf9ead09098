/*
 * Writes the path to the selected tree nodes as an SQL, command syntax or generic statement.
 * ExportRules resolves the selection, marks each selected node and its ancestors as active, and
 * walks the active part of the tree from the root to build one condition, which a writer for the
 * dialect places in its statement. The update writers and the generic one also add the node's id,
 * prediction and, for classification, confidence; they need exactly one selected node and
 * otherwise return an error text. Attempt chains are cached by parent node, so the tree must not
 * change while an adapter is in use.
 */
#include "treerules/RulesOutputAdapter.h"

#include "RuleLiterals.h"
#include "treerules/WrapString.h"
#include "treeutil/SkUtils.h"

namespace TreeOut_800 {

namespace {

// Returned in place of the statement, so a caller gets text here rather than an exception or a
// null.
const char* const kSqlUpdateError = "\nExportSQLlUpdate ERROR: >1 nodes to update\n";
const char* const kSyntaxUpdateError = "\nExportVORNUpdate ERROR: >1 nodes to update\n";
const char* const kGenericError = "\nExportGenericUpdate ERROR: >1 nodes to update\n";
const char* const kConfidenceError = "\nGenerateNodeConfidence ERROR: not a classification tree.\n";

// The command syntax's line width.
constexpr unsigned long kSyntaxWidth = 256;

// The single selected node of an update; null when the selection holds none, several, or one
// that is not in the tree.
const RulesNodeSelection::ResolvedNode* SingleNode(const RulesNodeSelection& selection) {
    const auto& nodes = selection.GetResolvedNodes();
    if (nodes.size() != 1 || nodes.front().first == nullptr) return nullptr;
    return &nodes.front();
}

bool IsClassificationNode(const tree_800::Node& node) { return node.GetClsInfo(tree_800::kLearningSample) != nullptr; }

} // namespace

RulesOutputAdapter::RulesOutputAdapter(const tree_800::TreeAlgorithmBase* algorithm,
                                       const mdt_800::ModelMetadata* metadata)
    : fpAlgorithm(algorithm), fpMetadata(metadata), fpManager(std::make_unique<RuleExportManager>(algorithm, metadata)) {}

RulesOutputAdapter::~RulesOutputAdapter() = default;

const AkTree_800::AkVersionImp& RulesOutputAdapter::GetVersion() const {
    static const AkTree_800::AkVersionImp kVersion(0, 9, 0, 411, "Dec 18 2026");
    return kVersion;
}

StringWrapper RulesOutputAdapter::ExportRules(const RuleExportOptions& options,
                                              const RulesNodeSelection& selection) const {
    // Synchronize changes the selection, which is const here, so a copy is resolved against this
    // adapter's own tree.
    RulesNodeSelection current = selection;
    current.Synchronize(fpAlgorithm);
    std::set<const tree_800::Node*> active;
    for (const auto& entry : current.GetResolvedNodes()) ActivatePath(entry.first, active);
    const tree_800::Node* root = fpAlgorithm != nullptr ? fpAlgorithm->GetRoot() : nullptr;
    // The condition is also empty when the root itself is selected, since no edge leads to it; the
    // writers then make the statement apply to every record.
    const std::string condition = root != nullptr ? ExportActiveSubtree(options, root, active) : std::string();

    const bool update = options.updateStatements != 0;
    switch (options.dialect) {
    case kDialectSql:
        return StringWrapper(update ? ExportSQLUpdate(options, current, condition) : ExportSQLSelect(condition));
    case kDialectCommandSyntax:
        return StringWrapper(WrapString(
            update ? ExportVORNUpdate(options, current, condition) : ExportVORNSelect(condition), kSyntaxWidth));
    case kDialectGeneric:
        // updateStatements has no effect here: the generic dialect has one form, with the
        // assignments in it.
        return StringWrapper(ExportGenericSelect(options, current, condition));
    default:
        return StringWrapper();
    }
}

void RulesOutputAdapter::ActivatePath(const tree_800::Node* node, std::set<const tree_800::Node*>& active) const {
    // The climb includes the node itself and stops after the root; a null entry, for a node the
    // tree no longer has, activates nothing.
    for (; node != nullptr; node = node->GetParent()) active.insert(node);
}

// Joins each active edge to the text below it with AND, and sibling branches with OR.
// RulesNodeSelection keeps no entry below another, so a selected node has no active children: the
// recursion ends there with an empty text, and the path so far covers its whole subtree. With A
// selected, and C selected under A's sibling B, the result is (A OR B AND C). The parentheses are
// needed because the level above joins this text with AND.
std::string RulesOutputAdapter::ExportActiveSubtree(const RuleExportOptions& options, const tree_800::Node* node,
                                                    const std::set<const tree_800::Node*>& active) const {
    std::string text;
    int written = 0;
    for (unsigned i = 0; i < node->GetNumChildren(); ++i) {
        const tree_800::Node* child = node->GetChild(i);
        if (active.count(child) == 0) continue;
        if (written > 0) text += RuleConnectorOR::Export(options);
        text += ExportEdge(options, *node, static_cast<int>(i));
        const std::string below = ExportActiveSubtree(options, child, active);
        if (!below.empty()) text += RuleConnectorAND::Export(options) + below;
        ++written;
    }
    if (written > 1) ExportUtil::WrapExpression(text, ExportUtil::kParentheses, 1);
    return text;
}

std::string RulesOutputAdapter::ExportEdge(const RuleExportOptions& options, const tree_800::Node& parent,
                                           int child) const {
    // Built once for each parent and shared by its children, so the target child must be set
    // before every Export.
    std::unique_ptr<AttemptChain>& chain = fChains[&parent];
    if (chain == nullptr) chain.reset(fpManager->BuildAttemptChain(parent));
    chain->SetExportTarget(child);
    return chain->Export(options, *fpMetadata);
}

std::string RulesOutputAdapter::ExportSQLSelect(const std::string& condition) const {
    std::string text = "SELECT * FROM <TABLE>";
    if (!condition.empty()) text += "\nWHERE " + condition;
    return text + ";";
}

std::string RulesOutputAdapter::ExportSQLUpdate(const RuleExportOptions& options, const RulesNodeSelection& selection,
                                                const std::string& condition) const {
    const RulesNodeSelection::ResolvedNode* single = SingleNode(selection);
    if (single == nullptr) return kSqlUpdateError;
    const tree_800::Node& node = *single->first;
    // The number written is the value stored with the selection entry, which may differ from the
    // node's own id.
    std::string text = "UPDATE <TABLE>\n\tSET " + GenerateNodeId(options, single->second);
    text += ",\t" + GenerateNodePrediction(options, node);
    // Regression nodes have no class information, so this test keeps the error text of
    // GenerateNodeConfidence out of the statement.
    if (IsClassificationNode(node)) text += ",\t" + GenerateNodeConfidence(options, node);
    if (!condition.empty()) text += "\nWHERE " + condition;
    return text + ";";
}

std::string RulesOutputAdapter::ExportVORNSelect(const std::string& condition) const {
    // An empty condition becomes the constant 1, so the filter keeps every record.
    return "COMPUTE filter_$ = (" + (condition.empty() ? std::string("1") : condition) +
           ").\nFILTER BY filter_$.\nEXECUTE.\n";
}

std::string RulesOutputAdapter::ExportVORNUpdate(const RuleExportOptions& options,
                                                 const RulesNodeSelection& selection,
                                                 const std::string& condition) const {
    const RulesNodeSelection::ResolvedNode* single = SingleNode(selection);
    if (single == nullptr) return kSyntaxUpdateError;
    const tree_800::Node& node = *single->first;
    // DO IF needs an expression even when the condition is empty, so the constant (1) stands there
    // and the block runs for every record.
    std::string text = "DO IF " + (condition.empty() ? std::string("(1)") : condition) + ".\n";
    text += "COMPUTE " + GenerateNodeId(options, single->second) + ".\n";
    text += "COMPUTE " + GenerateNodePrediction(options, node) + ".\n";
    if (IsClassificationNode(node)) text += "COMPUTE " + GenerateNodeConfidence(options, node) + ".\n";
    return text + "END IF.\nEXECUTE.\n";
}

std::string RulesOutputAdapter::ExportGenericSelect(const RuleExportOptions& options,
                                                    const RulesNodeSelection& selection,
                                                    const std::string& condition) const {
    const RulesNodeSelection::ResolvedNode* single = SingleNode(selection);
    if (single == nullptr) return kGenericError;
    const tree_800::Node& node = *single->first;
    std::string text = "IF " + (condition.empty() ? std::string("(1)") : condition) + "\nTHEN\n";
    text += "\t" + GenerateNodeId(options, single->second) + "\n";
    text += "\t" + GenerateNodePrediction(options, node) + "\n";
    if (IsClassificationNode(node)) text += "\t" + GenerateNodeConfidence(options, node) + "\n";
    return text;
}

std::string RulesOutputAdapter::GenerateNodeId(const RuleExportOptions& options, int value) const {
    const char* label = options.dialect == kDialectGeneric ? "Node" : "nod_001";
    return std::string(label) + " = " + skg_800::Format(static_cast<double>(value), false, nullptr);
}

std::string RulesOutputAdapter::GenerateNodePrediction(const RuleExportOptions& options,
                                                       const tree_800::Node& node) const {
    const char* label = options.dialect == kDialectGeneric ? "Prediction" : "pre_001";
    // The command syntax alone passes false, and so gets a regression date without quotes.
    return std::string(label) + " = " + GetPredictionAsString(options, node, options.dialect != kDialectCommandSyntax);
}

std::string RulesOutputAdapter::GenerateNodeConfidence(const RuleExportOptions& options,
                                                       const tree_800::Node& node) const {
    const tree_800::ClsInfo* info = node.GetClsInfo(tree_800::kLearningSample);
    if (info == nullptr) return kConfidenceError;
    const char* label = options.dialect == kDialectGeneric ? "Probability" : "prb_001";
    // The class's share of the node, as a percentage.
    const double percent = 100.0 * info->GetClassPercent(info->GetPrediction());
    return std::string(label) + " = " + skg_800::Format(percent, false, "%f");
}

// A regression node gives its predicted number, or a date when the target is one. A classification
// node gives its predicted code decoded through the target's encoder, or the bare code when there
// is none. A node without learning-sample information of either kind gives an empty text.
std::string RulesOutputAdapter::GetPredictionAsString(const RuleExportOptions& options, const tree_800::Node& node,
                                                      bool quote) const {
    const mdt_800::Variable& target = fpMetadata->GetTarget();
    if (const tree_800::RegInfo* reg = node.GetRegInfo(tree_800::kLearningSample)) {
        const double p = reg->GetPrediction();
        if (target.IsDate()) {
            const std::string q = quote ? "'" : "";
            return q + skg_800::FormatRulesDate(p, quote) + q;
        }
        return skg_800::Format(p, false, nullptr);
    }
    const tree_800::ClsInfo* cls = node.GetClsInfo(tree_800::kLearningSample);
    if (cls == nullptr) return std::string();
    const int code = cls->GetPrediction();
    const mdt_800::Encoder* encoder = target.GetEncoding();
    if (encoder == nullptr) return skg_800::Format(static_cast<double>(code), false, nullptr);
    const mdt_800::EncodingSets sets = encoder->Decode(code);
    const auto& list = sets.GetEncodingSetList();
    // The code must decode to exactly one value; a code standing for two categories has no single
    // literal, so the text is empty.
    if (list.size() != 1) return std::string();
    const std::vector<mdt_800::EncodingItem> items = list.front()->GetEncodingItems();
    if (items.size() != 1) return std::string();
    const mdt_800::Variant& value = items.front().GetValue();
    switch (value.GetType()) {
    case mdt_800::Variant::kString:
        // Strings are quoted even when quote is false, as that flag bears on dates only: it's
        // becomes 'it''s'.
        return QuotedLiteral(static_cast<const std::string&>(value), '\'');
    case mdt_800::Variant::kReal:
        if (target.IsDate()) return "'" + skg_800::FormatRulesDate(value, quote) + "'";
        // The current locale only when the caller asks for it, as in conditions: a decimal
        // comma would make two values of one SQL literal.
        return skg_800::Format(value, options.localeNumbers == 1, nullptr);
    case mdt_800::Variant::kInteger:
        return skg_800::Format(static_cast<double>(value), false, nullptr);
    default:
        return std::string();
    }
}

} // namespace TreeOut_800
