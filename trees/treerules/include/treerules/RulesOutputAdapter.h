#ifndef TREERULES_RULESOUTPUTADAPTER_H
#define TREERULES_RULESOUTPUTADAPTER_H

// The rule export: the conditions that lead to selected nodes of a grown tree, as a SQL
// statement, command syntax or generic IF/THEN text.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "treecommon/AkVersionImp.h"
#include "treemeta/ModelMetadata.h"
#include "treerules/RuleExportManager.h"
#include "treerules/RuleText.h"
#include "treerules/RulesNodeSelection.h"
#include "treesettings/TreeAlgorithm.h"

namespace TreeOut_800 {

// One string, as the export hands it back.
class StringWrapper {
public:
    StringWrapper() = default;
    explicit StringWrapper(std::string text) : fText(std::move(text)) {}
    std::string Str() const { return fText; }

private:
    std::string fText;
};

// Writes the rules of one grown tree. The tree and the metadata are borrowed and must outlive
// the adapter; the chains of the edges are cached on first use, so an adapter belongs to one
// state of the tree and one thread at a time.
class RulesOutputAdapter {
public:
    // The metadata must not be null.
    RulesOutputAdapter(const tree_800::TreeAlgorithmBase* algorithm, const mdt_800::ModelMetadata* metadata);
    RulesOutputAdapter(const RulesOutputAdapter&) = delete;
    RulesOutputAdapter& operator=(const RulesOutputAdapter&) = delete;
    virtual ~RulesOutputAdapter();

    // The rule text of the selected nodes in the options' dialect and form: SQL "SELECT * FROM
    // <TABLE> ..." or "UPDATE <TABLE> ...", command syntax (lines of at most 256 characters),
    // or generic "IF ... THEN ...". The update forms and the generic form need exactly one
    // selected node and otherwise answer an error text. The selection is not changed.
    virtual StringWrapper ExportRules(const RuleExportOptions& options, const RulesNodeSelection& selection) const;

    const AkTree_800::AkVersionImp& GetVersion() const;

    // Steps of the export.
    void ActivatePath(const tree_800::Node* node, std::set<const tree_800::Node*>& active) const;
    std::string ExportActiveSubtree(const RuleExportOptions& options, const tree_800::Node* node,
                                    const std::set<const tree_800::Node*>& active) const;
    std::string ExportEdge(const RuleExportOptions& options, const tree_800::Node& parent, int child) const;
    std::string ExportSQLSelect(const std::string& condition) const;
    std::string ExportSQLUpdate(const RuleExportOptions& options, const RulesNodeSelection& selection,
                                const std::string& condition) const;
    std::string ExportVORNSelect(const std::string& condition) const;
    std::string ExportVORNUpdate(const RuleExportOptions& options, const RulesNodeSelection& selection,
                                 const std::string& condition) const;
    std::string ExportGenericSelect(const RuleExportOptions& options, const RulesNodeSelection& selection,
                                    const std::string& condition) const;
    // The condition unchanged; the export does not use it.
    std::string ExportGenericUpdate(const std::string& condition) const { return condition; }
    // label + " = " + value of the single selected node.
    std::string GenerateNodeId(const RuleExportOptions& options, int value) const;
    std::string GenerateNodePrediction(const RuleExportOptions& options, const tree_800::Node& node) const;
    std::string GenerateNodeConfidence(const RuleExportOptions& options, const tree_800::Node& node) const;
    // The node's prediction as a literal; quote: apostrophes around a date regression prediction.
    std::string GetPredictionAsString(const RuleExportOptions& options, const tree_800::Node& node, bool quote) const;

private:
    const tree_800::TreeAlgorithmBase* fpAlgorithm;
    const mdt_800::ModelMetadata* fpMetadata;
    std::unique_ptr<RuleExportManager> fpManager;
    mutable std::map<const tree_800::Node*, std::unique_ptr<AttemptChain>> fChains;
};

} // namespace TreeOut_800

#endif
