#ifndef TREERULES_RECORDCLASSIFIER_H
#define TREERULES_RECORDCLASSIFIER_H

// Applies a tree's rules to host records: whether a record falls into one of the selected
// nodes, and the node in which it ends.
#include <vector>

#include "treecommon/TRecord.h"
#include "treemeta/Encoder.h"
#include "treemeta/ModelMetadata.h"
#include "treemeta/Variant.h"
#include "treerules/RulesNodeSelection.h"
#include "treesettings/NodeImp.h"
#include "treesettings/TreeAlgorithm.h"

namespace TreeOut_800 {

// A host record: element 0 the target (never read), element i + 1 the value of the metadata's
// predictor i.
using VariantRecord = AkTree_800::TRecord<mdt_800::Variant>;

class RecordClassifier {
public:
    virtual ~RecordClassifier() = default;
    // 0 when the record reaches one of the selected nodes; 1 when it reaches none, when nothing
    // is selected, or when the record does not hold one value more than there are predictors.
    virtual int Classify(const VariantRecord& record) const = 0;
    // The node in which the record ends; null for a record of the wrong size or a tree
    // without root.
    virtual const tree_800::NodeImp* Score(const VariantRecord& record) const = 0;
};

// The classifier over a root and the metadata (both borrowed) and the selected nodes.
class RecordClassifierImp : public RecordClassifier {
public:
    RecordClassifierImp(const tree_800::NodeImp* root, const mdt_800::ModelMetadata* metadata,
                        const RulesNodeSelection* selection);

    int Classify(const VariantRecord& record) const override;
    const tree_800::NodeImp* Score(const VariantRecord& record) const override;
    // The record's predictors encoded into the classifier's buffer (one value per predictor);
    // null for a record of the wrong size.
    const double* GetDoubleRecord(const VariantRecord& record) const;

private:
    const tree_800::NodeImp* fpRoot;
    const mdt_800::ModelMetadata* fpMetadata;
    mutable std::vector<double> fvBuffer;
    std::vector<const tree_800::NodeImp*> fvSelected;
};

class RuleFactory {
public:
    // Synchronises the caller's selection with the algorithm and makes a classifier over its
    // resolved nodes. The caller owns the classifier.
    static RecordClassifier* CreateRecordClassifier(const tree_800::TreeAlgorithmBase* algorithm,
                                                    const mdt_800::ModelMetadata* metadata,
                                                    RulesNodeSelection& selection);
    // A classifier without selection: Classify answers 1 for every record.
    static RecordClassifier* CreateRecordClassifier(const tree_800::TreeAlgorithmBase* algorithm,
                                                    const mdt_800::ModelMetadata* metadata);
};

// The code the tree reads for a value: the encoder's code, where a missing value (the "none"
// value, a user-missing value or the encoder's missing code) becomes the system-missing value
// that the tree's splits route as missing; without encoder the system-missing value for
// "none", else the value as a number.
double GetEncodedValue(const mdt_800::Variant& value, const mdt_800::Encoder* encoder);

} // namespace TreeOut_800

#endif
