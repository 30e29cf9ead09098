#ifndef TREEEVAL_TESTS_TREEFIXTURE_H
#define TREEEVAL_TESTS_TREEFIXTURE_H

// Building tree models by hand, as the tree translators will: a data dictionary and node
// predicates read by the scoring core's readers from small PMML fragments, node statistics,
// nodes joined with Add, and a model given the dictionary, the roles and the predictors.
#include "treeeval/CompositeTreeNode.h"
#include "treeeval/SkTreePMMLModel.h"
#include "treeeval/TreeClsNodeStats.h"
#include "treeeval/TreeRegNodeStats.h"

#include "pmmlcore/BaseTranslator.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLTranslator.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScorePredicate.h"
#include "pmmlcore/SetPredicate.h"
#include "pmmlcore/SimplePredicate.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformationDictionary.h"

#include "xmlparse/AkXDOMUtil.h"

#include "ParsedDocument.h"
#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace treetest {

using namespace AkVelmoraScore_820;

// A DataDictionary element and predicate elements after it, read as a tree translator reads
// them: the dictionary without encoders, then the categorical and ordinal predictors given
// their category encoders, then each predicate against the dictionary.
class TreeDocument {
public:
    // transformations, when given, is a TransformationDictionary element read after the data
    // dictionary; predicates may then test its derived fields.
    TreeDocument(const std::string& dictionary, const std::vector<std::string>& predicates,
                 const std::string& transformations = "")
        : fDocument("<PMML version=\"4.1\">" + dictionary + transformations + "<Predicates>" + Join(predicates) +
                    "</Predicates></PMML>") {
        fpData.reset(fTranslator.ParseDictionary(BaseTranslator::GetChildByTag(fDocument.Root(), "DataDictionary"), false));
        fpDataView = fpData.get();
        if (!transformations.empty()) {
            fpDerived.reset(fTranslator.HandleTransformationDictionary(
                BaseTranslator::GetChildByTag(fDocument.Root(), "TransformationDictionary"), fpData.get()));
            fpDerived->SetUpDerivedCaseRecord();
            fpDerivedView = fpDerived.get();
        }
        for (const std::string& name : fpData->GetVarNames()) PMMLTranslator::SetupCatEncoder(fpData->GetVar(name));
        auto* holder = BaseTranslator::GetChildByTag(fDocument.Root(), "Predicates");
        for (auto* element = BaseTranslator::GetFirstChildElt(holder); element != nullptr;
             element = BaseTranslator::GetNextSiblingElt(element)) {
            fvElements.push_back(static_cast<XERCES_CPP_NAMESPACE::DOMElement*>(element));
        }
    }

    // A new predicate (owned by the caller) read from the i-th fragment.
    ScorePredicate* Predicate(size_t i) {
        try {
            return Read(i);
        } catch (const VlmException& e) {
            ADD_FAILURE() << "fragment " << i << ": " << thrown::MessageText(e);
            throw;
        }
    }

    // The dictionary, also after a model took it.
    ScoreDictionary* Data() { return fpDataView; }
    // Hands the dictionary to a model, which owns it from then on; predicates are still read
    // against it.
    ScoreDictionary* ReleaseData() { return fpData.release(); }
    // The same for the derived fields (null without them).
    TransformationDictionary* ReleaseDerived() { return fpDerived.release(); }

private:
    ScorePredicate* Read(size_t i) {
        auto* element = fvElements.at(i);
        const std::string tag = AkXML_820::ToUTF8(element->getTagName());
        if (tag == "SimplePredicate") return fTranslator.ParsePredicate(element, fpDataView, fpDerivedView, false);
        if (tag == "SimpleSetPredicate") return fTranslator.ParseSetPredicate(element, fpDataView, fpDerivedView);
        return fTranslator.ParseCompoundPredicate(element, fpDataView, fpDerivedView, false);
    }

    static std::string Join(const std::vector<std::string>& parts) {
        std::string out;
        for (const std::string& part : parts) out += part;
        return out;
    }

    ParsedDocument fDocument;
    PMMLTranslator fTranslator{"UTF-8"};
    std::unique_ptr<ScoreDictionary> fpData;
    ScoreDictionary* fpDataView = nullptr;
    std::unique_ptr<TransformationDictionary> fpDerived;
    TransformationDictionary* fpDerivedView = nullptr;
    std::vector<XERCES_CPP_NAMESPACE::DOMElement*> fvElements;
};

inline std::string Simple(const std::string& field, const std::string& op, const std::string& value) {
    return "<SimplePredicate field=\"" + field + "\" operator=\"" + op + "\" value=\"" + value + "\"/>";
}

inline std::string Compound(const std::string& op, const std::vector<std::string>& members) {
    std::string out = "<CompoundPredicate booleanOperator=\"" + op + "\">";
    for (const std::string& member : members) out += member;
    return out + "</CompoundPredicate>";
}

// A category and its proportion in a node.
using Share = std::pair<std::string, double>;

// Classification statistics over a string target: node id, predicted category, the
// (category, proportion) pairs with their record counts (proportion × total), the total; the
// confidence is the node's Laplace confidence unless one is given.
inline TreeClsNodeStats* ClsStats(const std::string& id, const std::string& prediction,
                                   const std::vector<Share>& shares, double total, double confidence = NAN) {
    auto* stats = new TreeClsNodeStats();
    stats->SetNodeID(id);
    stats->SetPrediction(new StringValue(prediction));
    for (const Share& share : shares) {
        stats->AddValuePercent(new StringValue(share.first), share.second);
        stats->AddRecordCount(new StringValue(share.first), share.second * total);
    }
    stats->SetTotalRecord(total);
    if (std::isnan(confidence)) {
        stats->ComputeConfidence();
    } else {
        stats->SetConfidence(confidence);
    }
    return stats;
}

// A node with its statistics and its children, each entered by its predicate.
inline CompositeTreeNode* Node(ScoreNodeStats* stats,
                               const std::vector<std::pair<ScorePredicate*, TreeNode*>>& children = {}) {
    auto* node = new CompositeTreeNode(true);
    node->SetNodeStats(stats);
    std::vector<ScorePredicate*> predicates;
    for (const auto& child : children) {
        predicates.push_back(child.first);
        node->Add(child.second);
    }
    node->SetPredicates(predicates);
    return node;
}

// Gives every classification node below node (inclusive) the target whose categories its
// per-category confidences count.
inline void SetTargets(TreeNode* node, const ScoreDictVar* target) {
    if (node == nullptr) return;
    if (auto* stats = dynamic_cast<TreeClsNodeStats*>(node->GetNodeStats())) stats->SetTargetVar(target);
    for (int i = 0; i < node->GetChildCount(); ++i) SetTargets(node->GetChildAt(i), target);
}

// A model over the document's dictionary with the target and the predictors (in that order
// in the encoded values).
inline std::unique_ptr<SkTreePMMLModel> MakeModel(TreeDocument& document, const std::string& target,
                                                  const std::vector<std::string>& predictors) {
    auto model = std::make_unique<SkTreePMMLModel>();
    model->SetScoreDictionary(document.ReleaseData());
    EXPECT_TRUE(model->SetVarRole(target, ScoreModel::kRoleTarget));
    for (const std::string& name : predictors) {
        EXPECT_TRUE(model->SetVarRole(name, ScoreModel::kRolePredictor));
        model->AddPredictor(model->GetDictionary()->GetVar(name));
    }
    return model;
}

// The prediction's text ("null" without one).
inline std::string PredictionText(const ScoreResult* result) {
    const ScoreValue* prediction = result != nullptr ? result->GetPrediction() : nullptr;
    return prediction != nullptr ? prediction->GetString() : "null";
}

inline std::string NodeIDOf(const ScoreResult* result) {
    const auto* stats = dynamic_cast<const ScoreNodeStats*>(result);
    return stats != nullptr ? stats->GetNodeID() : "none";
}

} // namespace treetest

#endif
