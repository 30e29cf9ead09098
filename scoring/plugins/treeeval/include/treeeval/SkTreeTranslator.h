#ifndef TREEEVAL_SKTREETRANSLATOR_H
#define TREEEVAL_SKTREETRANSLATOR_H

#include "pmmlcore/BaseTranslator.h"

#include <memory>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class BaseDictionary;
class CompositeTreeNode;
class DictVar;
class ScoreSplitVar;
class SkTreePMMLModel;
class TreeClsNodeStats;
class TreeNode;

/// The reader of the tree XML document (root element "Tree"): its own field dictionary, the
/// target, the version and one classification or regression tree of nodes with their
/// statistics and splits, into an SkTreePMMLModel scored as an old-format tree (by its splits).
/// One translator serves one ParseFromTree call.
class SkTreeTranslator : public BaseTranslator {
public:
    /// An empty model and an empty dictionary.
    SkTreeTranslator();
    /// Deletes the model and the dictionary unless ParseFromTree handed them over.
    ~SkTreeTranslator() override;

    /// The model of the document, owned by the caller. Failures throw VlmException: 260114 for
    /// a missing Dictionary ("Variable"), Tree, VersionInfo or tree node; 260120 for a missing
    /// required attribute (an empty Name of a Variable too); 260202 for a second Variable of a
    /// name ("Dictionary"); 260124 for a target or split field not in the dictionary
    /// ("Dictionary"); 260159 for an unknown child of a Variable; 260178 for an unknown child
    /// of a split; 260151 for a number that is no number; 260126 for a categorical target
    /// without categories; 260221 for nodes nested deeper than
    /// SkTreePMMLTranslator::kMaxNodeDepth. Nothing built is left behind on failure.
    ScoreModel* ParseFromTree(DOMDocument* document, const std::string& encoding) override;
    using BaseTranslator::ParseFromTree;

private:
    void HandleDictNodes(DOMElement* dictionary);
    DictVar* SetVariable(DOMElement* variable);
    void SetTreeVersionInfo(DOMDocument* document);
    TreeNode* BuildClsTree(DOMElement* tree);
    TreeNode* BuildRegTree(DOMElement* tree);
    // Nodes nest at most SkTreePMMLTranslator::kMaxNodeDepth deep (260221 naming the node's
    // element); each node's own part is read by BeginClsNode or BeginRegNode (a new node owning
    // its statistics and splits, owned by the caller).
    CompositeTreeNode* InsertClsTreeNode(DOMElement* element, TreeNode* parent);
    CompositeTreeNode* InsertRegTreeNode(DOMElement* element, TreeNode* parent);
    CompositeTreeNode* BeginClsNode(DOMElement* element, TreeClsNodeStats*& stats);
    CompositeTreeNode* BeginRegNode(DOMElement* element);
    [[noreturn]] void RaiseTooDeep(const DOMElement* element) const;
    ScoreValue* MakeTargetValue(const std::string& text) const;
    void SetNodeValuePercent(TreeClsNodeStats* stats, DOMElement* element);
    ScoreSplitVar* SetNodeDiscreteSplit(DOMElement* element);
    ScoreSplitVar* SetNodeScaleSplit(DOMElement* element);
    // Adds the split of a DiscreteSplit or ScaleSplit element to the node's list.
    void AddSplit(CompositeTreeNode* node, std::vector<ScoreSplitVar*>& splits, DOMElement* element);
    const ScoreDictVar* SplitField(DOMElement* element, const std::string& nameAttribute) const;
    std::string TextOf(const DOMNode* node) const;

    TreeNode* fRoot = nullptr;
    std::unique_ptr<SkTreePMMLModel> fModel;
    std::unique_ptr<BaseDictionary> fDictionary;
    const ScoreDictVar* fTargetVar = nullptr;
    std::vector<std::string> fVarNames;
    // The nesting of the nodes being read.
    int fNodeDepth = 0;
};

} // namespace AkVelmoraScore_820

#endif
