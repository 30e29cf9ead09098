#ifndef TREEXML_XMLOUTPUTADAPTER_H
#define TREEXML_XMLOUTPUTADAPTER_H

#include "treecommon/AkVersionImp.h"
#include "treemeta/ModelMetadata.h"
#include "treesettings/AlgSettings.h"
#include "treesettings/NodeImp.h"
#include "treesettings/SplitRuleImp.h"
#include "treesettings/TreeAlgorithm.h"
#include "treexml/TreeOutput.h"
#include "xmlwrite/XMLWrite.h"

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace TreeOut_800 {

#define TREEXML_NAME(name, value) extern const char* const name;
#include "treexml/TreeXMLNames.def"
#undef TREEXML_NAME

// One child of an ordered split while its ScaleSplit is written: the child's interval and
// position.
struct IntervalInfo {
    tree_800::OValueSet fInterval;
    int fPosition;
    // Ascending by the lower end (an unbounded one first), then by the upper end.
    bool operator<(const IntervalInfo& other) const;
};

// Writes a grown tree and the metadata it was grown from as the tree XML document (root "Tree",
// document type "Tree" with system identifier "Tree.dtd"): the dictionary of the variables with
// the categories the tree uses, and the nodes with their predictions and splits in decoded
// values. The tree and the metadata are only read, and only during the call.
class XMLOutputAdapter {
public:
    XMLOutputAdapter() = default;
    virtual ~XMLOutputAdapter();
    XMLOutputAdapter(const XMLOutputAdapter&) = delete;
    XMLOutputAdapter& operator=(const XMLOutputAdapter&) = delete;

    virtual void GenerateXML(std::ostream& out, const tree_800::TreeAlgorithmBase& tree, const mdt_800::ModelMetadata* meta);
    // 0.9.0, build 411.
    virtual const AkTree_800::AkVersionImp& GetVersion() const;

private:
    using Element = xmlu_800::XMLElement;

    void SetAttributes_Tree(Element* root);
    void AddVersionInfo(Element* root);
    void AddDictionary(Element* root);
    void AddVariable(const mdt_800::Variable& v, int index, Element* dictionary);
    void AddFormatSpec(Element* variable);
    void AddCategories(const mdt_800::Variable& v, int index, Element* variable);
    void AddCategory(const mdt_800::Variable& v, const mdt_800::Variant& value, Element* parent);
    void AddMissingValues(const mdt_800::Variable& v, const mdt_800::MissingValues& missing, Element* variable);
    void AddRange(const mdt_800::Variable& v, const mdt_800::Variant& low, const mdt_800::Variant& high, Element* parent);
    void AddTree(Element* root);
    void AddClsTree(Element* root);
    void AddRegTree(Element* root);
    void AddClsNode(const tree_800::Node& node, Element* parent);
    void AddRegNode(const tree_800::Node& node, Element* parent);
    void AddValuePercentage(int classIndex, double percent, Element* node);
    void AddSplits(const tree_800::Node& node, Element* element);
    void AddScaleSplit(const tree_800::SplitRuleImp& rule, Element* node);
    void AddMappedOrdinalValue(const IntervalInfo& interval, const mdt_800::Variable& v, Element* split);
    void AddDiscreteSplit(const tree_800::SplitRuleImp& rule, Element* node);
    void AddOrderedCategorySplit(const tree_800::SplitRuleImp& rule, Element* node);
    void AddMappedDiscreteValues(const std::vector<int>& codes, const mdt_800::Variable& v, Element* split);
    void AddValue(const std::string& text, Element* parent);
    void AddLabel(const std::string& text, Element* parent);
    std::string GetAlgorithmName() const;
    std::string DecodeFirstValue(const mdt_800::Variable& v, double code) const;
    std::string CategoryText(const mdt_800::Variant& value) const;
    std::string Number(double x) const;

    const tree_800::TreeAlgorithmBase* fpTree = nullptr;
    tree_800::AlgSettings* fpSettings = nullptr;
    const mdt_800::ModelMetadata* fpMeta = nullptr;
    std::vector<std::set<double>> fvCodeSets;
};

} // namespace TreeOut_800

#endif
