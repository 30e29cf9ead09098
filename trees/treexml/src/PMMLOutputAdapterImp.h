#ifndef TREEXML_PMMLOUTPUTADAPTERIMP_H
#define TREEXML_PMMLOUTPUTADAPTERIMP_H

#include "treecommon/RefCount.h"
#include "treemeta/ModelMetadata.h"
#include "treemeta/Variant.h"
#include "treesettings/AlgSettings.h"
#include "treesettings/NodeImp.h"
#include "treesettings/SplitRuleImp.h"
#include "treesettings/TreeAlgorithm.h"
#include "xmlwrite/XMLWrite.h"

#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace TreeOut_800 {

using RuleList = std::vector<std::shared_ptr<const tree_800::SplitRuleImp>>;

// The PMML TreeModel and statistical-output writers behind PMMLOutputAdapter.
class PMMLOutputAdapterImp {
public:
    PMMLOutputAdapterImp() = default;
    virtual ~PMMLOutputAdapterImp();
    // fpSettings is a raw owning pointer, so a copied object would delete the same settings a
    // second time.
    PMMLOutputAdapterImp(const PMMLOutputAdapterImp&) = delete;
    PMMLOutputAdapterImp& operator=(const PMMLOutputAdapterImp&) = delete;

    virtual void GeneratePMML(std::ostream& out, const tree_800::TreeAlgorithmBase& tree,
                              const mdt_800::ModelMetadata* meta, tree_800::DataSample sample);
    virtual void GenerateTabrix(std::ostream& out, const tree_800::TreeAlgorithmBase& tree,
                                const mdt_800::ModelMetadata* meta,
                                const std::map<std::string, std::string>& buildSettings);

    // The flag is kept beside the number because any long can be an identifier, so no value is
    // left over to mean that none was set.
    void SetRandomNumber(long id) {
        fIdentifier = id;
        fIdentifierSet = true;
    }
    // The transcoder is borrowed and must outlive the output calls that follow; passing null goes
    // back to writing the text unconverted.
    void UseTranscoder(AkTree_800::Transcoder* transcoder) { fpTranscoder = transcoder; }
    void SetAlgorithmName(const std::string& s) { fAlgorithmName = s; }
    void SetApplicationName(const std::string& s) { fApplicationName = s; }
    void SetApplicationVersion(const std::string& s) { fApplicationVersion = s; }
    void SetCopyRight(const std::string& s) {
        fCopyRight = s;
        fCopyRightSet = true;
    }
    const std::string& GetAlgorithmName() const { return fAlgorithmName; }
    const std::string& GetApplicationName() const { return fApplicationName; }
    const std::string& GetApplicationVersion() const { return fApplicationVersion; }
    // Returns what SetCopyRight stored, so it is empty before that call even though the PMML
    // header then carries a default notice.
    const std::string& GetCopyRight() const { return fCopyRight; }

private:
    using Element = xmlu_800::XMLElement;

    // Document frame.
    void SetAttributes_PMML(Element* root);
    void AddHeader(Element* root);
    void AddApplication(Element* header);
    void AddTreeModel(Element* root, tree_800::DataSample sample);
    void AddModelIDExtension(Element* model);
    void AddMiningSchema(Element* model);
    void addIndex(int predictor);
    void AddMiningField(Element* schema, const std::string& name, const std::string& usage);
    void AddModelStats(Element* model);
    void AddUnivariateStats(Element* stats, int predictor);
    void AddCounts(Element* univariate);
    void AddNumericInfo(Element* univariate, int predictor);
    void AddXTreeModel(Element* model);
    void AddPredictorImportanceList(Element* xTree);
    void AddPredictorImportance(Element* list, int predictor, double importance);
    void AddXPriors(Element* xTree);
    void AddXPriorValue(Element* priors, int targetClass, double value);
    void Serialise(std::ostream& out, const Element& root);

    // Data dictionary.
    void AddDataDictionary(Element* root);
    void AddDataField(const mdt_800::Variable& v, int index, Element* dictionary, bool target);
    bool IsHasTrimingSpaceValue(int index, const mdt_800::Variable& v) const;
    void HandleCategories(int index, const mdt_800::Variable& v, Element* field);
    void HandleMissingValues(const mdt_800::MissingValues& missing, const mdt_800::Variable& v, Element* field);
    void HandleMissingValueRange(const mdt_800::MissingValues& missing, const mdt_800::Variable& v, Element* field);
    void AddValue(const mdt_800::Variable& v, const mdt_800::Variant& value, bool missing, Element* field);
    void AddInterval(const mdt_800::Interval& interval, Element* parent);
    // The values a field lists as valid: its codes decoded (an ordinal map encoder: all its
    // categories once one is used); fills nothing for a field that lists none.
    std::vector<mdt_800::Variant> ValidValues(int index, const mdt_800::Variable& v) const;
    const std::set<double>* CodesOf(int index) const;

    // Nodes and predicates.
    void AddNode(const tree_800::Node& node, Element* parent, tree_800::DataSample sample);
    // For a node reached through a split: the rule and position say which branch leads here, while
    // AddTreeModel writes the root through the shorter overload. The surrogate list is passed by
    // value, but its copies share the rules and do not clone them.
    void AddNode(const tree_800::Node& node, const tree_800::SplitRuleImp& rule, int position, RuleList surrogates,
                 bool defaultChild, Element* parent, tree_800::DataSample sample);
    void AddChildren(const tree_800::Node& node, Element* element, tree_800::DataSample sample);
    void AddScoreAttribute(const tree_800::Node& node, Element* element, tree_800::DataSample sample);
    void AddNodeExtension(const tree_800::Node& node, Element* element, tree_800::DataSample sample);
    void AddXRegInfo(const tree_800::RegInfoImp& info, Element* parent);
    void AddXNodeStats(const tree_800::SplitRuleImp& rule, Element* parent);
    void AddCompoundPredicate(const tree_800::SplitRuleImp& rule, int position, const RuleList& surrogates,
                              bool defaultChild, Element* node);
    Element* buildCompoundPredicate(const tree_800::ValueSet* values, const std::string& field, bool ordered,
                                    const mdt_800::Variable& v, bool missingHere);
    void AddPredicate(const std::string& field, const std::string& op, const std::string& value, Element* parent);
    void AddTrue(Element* parent);
    void AddFalse(Element* parent);
    void AddScoreDistribution(const mdt_800::Variable& target, const tree_800::Node& node, Element* element,
                              tree_800::DataSample sample);
    void AddClsDistribution(const mdt_800::Variable& target, const tree_800::ClsInfoImp& info, Element* element);
    void AddRegDistribution(const mdt_800::Variable& target, const tree_800::RegInfoImp& info, Element* element);
    std::string DecodeFirstValue(const mdt_800::Variable& v, double code) const;
    void IncreaseCountOfNodes(int& counter, const tree_800::Node& node) const;

    // Texts of numbers under the document's switch.
    std::string Statistic(double x) const;
    std::string ValueOf(const mdt_800::Variant& value) const;
    bool IsOrdered(int predictor) const;
    const mdt_800::Variable& Predictor(int index) const;
    Element* VendorExtension(const std::string& name, const std::string& value) const;

    // Borrowed from the caller of GeneratePMML and left as it is afterwards, so it may be used
    // only while that call runs.
    const tree_800::TreeAlgorithmBase* fpTree = nullptr;
    // Owned: replaced by each GeneratePMML call and deleted by the destructor.
    tree_800::AlgSettings* fpSettings = nullptr;
    const mdt_800::ModelMetadata* fpMeta = nullptr;
    // Positions in the metadata's predictor list, without duplicates, in the order the tree first
    // uses them. It is cleared at the start of a PMML document and kept after it, because
    // GenerateTabrix reports its size; before the first document that size is 0.
    std::vector<int> fvUsedPredictors;
    // One set of codes for each predictor, found by its index, with the target's set last.
    // ExploreTree fills it anew for each PMML document.
    std::vector<std::set<double>> fvValueSets;
    AkTree_800::Transcoder* fpTranscoder = nullptr;
    bool fIdentifierSet = false;
    // The initial value serves as the model ID in the statistical output until another one is set.
    long fIdentifier = 12345;
    std::string fAlgorithmName;
    std::string fApplicationVersion;
    std::string fApplicationName;
    std::string fCopyRight;
    // Tells a notice that was set to empty text from one that was never set, which the text alone
    // could not.
    bool fCopyRightSet = false;
};

// The identifier's decimal text, its first comma (a grouping locale's) made a full stop.
template <class T>
std::string cvt_tostring(T value);

} // namespace TreeOut_800

#endif
