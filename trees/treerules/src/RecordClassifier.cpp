#include "treerules/RecordClassifier.h"

#include "treecommon/SystemMissing.h"

namespace TreeOut_800 {

double GetEncodedValue(const mdt_800::Variant& value, const mdt_800::Encoder* encoder) {
    if (encoder == nullptr) {
        return value.GetType() == mdt_800::Variant::kNone ? systemMissingValue() : static_cast<double>(value);
    }
    // The growers read a map or bin encoder's missing code (-1) as missing through their
    // variable settings, while the tree's splits route only the system-missing value to the
    // missing-value child: the missing code is handed on as system-missing.
    const double code = encoder->Encode(value);
    if (code == encoder->EncodeMissingValues() || value.GetType() == mdt_800::Variant::kNone) return systemMissingValue();
    const mdt_800::MissingValues* missing = encoder->GetMissingValues();
    if (missing != nullptr && missing->IsMissing(value)) return systemMissingValue();
    return code;
}

RecordClassifierImp::RecordClassifierImp(const tree_800::NodeImp* root, const mdt_800::ModelMetadata* metadata,
                                         const RulesNodeSelection* selection)
    : fpRoot(root), fpMetadata(metadata), fvBuffer(metadata->GetPredictors().size(), 0.0) {
    if (selection == nullptr) return;
    for (const auto& entry : selection->GetResolvedNodes()) fvSelected.push_back(entry.first);
}

const double* RecordClassifierImp::GetDoubleRecord(const VariantRecord& record) const {
    const std::vector<mdt_800::Variable>& predictors = fpMetadata->GetPredictors();
    if (record.GetSize() != predictors.size() + 1) return nullptr;
    for (std::size_t i = 0; i < predictors.size(); ++i)
        fvBuffer[i] = GetEncodedValue(record[i + 1], predictors[i].GetEncoding());
    return fvBuffer.data();
}

int RecordClassifierImp::Classify(const VariantRecord& record) const {
    const double* values = GetDoubleRecord(record);
    if (values == nullptr || fpRoot == nullptr) return 1;
    for (const tree_800::NodeImp* node : fvSelected) {
        // A node the tree no longer has is reached by no record (a null target would answer
        // the record's leaf).
        if (node != nullptr && fpRoot->DropObservationThroughTree(values, node) != nullptr) return 0;
    }
    return 1;
}

const tree_800::NodeImp* RecordClassifierImp::Score(const VariantRecord& record) const {
    const double* values = GetDoubleRecord(record);
    if (values == nullptr || fpRoot == nullptr) return nullptr;
    return fpRoot->DropObservationThroughTree(values, nullptr);
}

RecordClassifier* RuleFactory::CreateRecordClassifier(const tree_800::TreeAlgorithmBase* algorithm,
                                                      const mdt_800::ModelMetadata* metadata,
                                                      RulesNodeSelection& selection) {
    selection.Synchronize(algorithm);
    return new RecordClassifierImp(algorithm->GetRoot(), metadata, &selection);
}

RecordClassifier* RuleFactory::CreateRecordClassifier(const tree_800::TreeAlgorithmBase* algorithm,
                                                      const mdt_800::ModelMetadata* metadata) {
    return new RecordClassifierImp(algorithm->GetRoot(), metadata, nullptr);
}

} // namespace TreeOut_800
