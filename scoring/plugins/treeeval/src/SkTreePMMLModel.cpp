// The tree model: construction, settings, the first-call set-up, result objects, dispatch of
// GetScore to the walks, costs and the dump. The walks live in SkTreePMMLModelWalk.cpp,
// SkTreePMMLModelSplitWalk.cpp and SkTreePMMLModelRuleSet.cpp.
#include "treeeval/SkTreePMMLModel.h"

#include "TreeModelParts.h"

#include "treeeval/CompositeTreeNode.h"
#include "treeeval/TreeClsResult.h"
#include "treeeval/TreeRegResult.h"

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/FieldPrecision.h"
#include "pmmlcore/NumericCategoryKey.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ResultVar.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/SharedFieldValues.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VlmMessageIds.h"

#include <algorithm>
#include <limits>
#include <typeinfo>

namespace AkVelmoraScore_820 {

namespace {

// The trace level of the error statuses the model returns.
constexpr int kTraceLevelErrors = 1;

// Takes the pointer by reference, so the member or vector entry itself ends null.
void DeleteTree(TreeNode*& root) {
    delete root;
    root = nullptr;
}

} // namespace

SkTreePMMLModel::SkTreePMMLModel() = default;

SkTreePMMLModel::SkTreePMMLModel(TreeNode* root) : fRoot(root) {
    fDefaultPrediction = TreeParts::PredictionOf(root);
    fTargetVar = GetTargetVar();
    // With false, a categorical target without a value list passes silently, whereas SetRoot has a
    // message raised for it.
    if (fTargetVar != nullptr) SetUpCategories(false);
}

// The model owns the main tree and the additional ones. They are deleted in the body, while
// fvNodeValues, a member, still exists.
SkTreePMMLModel::~SkTreePMMLModel() {
    DeleteTree(fRoot);
    for (TreeNode*& root : fMultipleNodes) DeleteTree(root);
}

// Takes ownership of the new root and deletes the old tree, unless the same root is given again.
// The target is looked up anew before the categories, which are derived from it.
void SkTreePMMLModel::SetRoot(TreeNode* root) {
    if (root != fRoot) delete fRoot;
    fRoot = root;
    fTargetVar = GetTargetVar();
    SetUpCategories(true);
    // The flat copy points into the tree it was made of.
    if (fIndexSetUp) {
        // Once the first-call set-up has run, it is not repeated by GetScore, so the flat copy has
        // to be rebuilt here. Before that, clearing is enough, because SetUpFirstCall builds it.
        BuildFlatTree();
    } else {
        fvFlatNodes.clear();
        fvFlatTests.clear();
    }
}

// Fills fCategories by position from the target's value labels. A missing, continuous or other
// non-categorical target leaves the list empty, which makes the category lookups answer -1.
void SkTreePMMLModel::SetUpCategories(bool checked) {
    fCategories.clear();
    fNumCategories = 0;
    if (fTargetVar == nullptr) return;
    const ScoreDictVar::MeasureLevel level = fTargetVar->GetMLevel();
    if (level != ScoreDictVar::ORDINAL && level != ScoreDictVar::NOMINAL) return;
    fDefaultPrediction = TreeParts::PredictionOf(fRoot);
    const ScoreValueLabelSet* labels = fTargetVar->GetValueLabels();
    if (labels == nullptr) {
        if (checked) RaiseMessage(VlmMessageId::kRequiredValueList, fTargetVar->GetName());
        return;
    }
    fNumCategories = fTargetVar->GetNumberOfCats();
    // The size comes from the category count, not from the label list: a count of 3 with 2 labels
    // leaves a null third entry, and surplus labels are ignored. Code that dereferences an entry
    // must test it first.
    fCategories.assign(static_cast<size_t>(std::max(fNumCategories, 0)), nullptr);
    const std::vector<ScoreValueLabel*>& all = labels->GetAllValueLabels();
    for (size_t i = 0; i < fCategories.size() && i < all.size(); ++i) {
        fCategories[i] = all[i] != nullptr ? all[i]->GetValue() : nullptr;
    }
}

// Adds one further tree per call and takes ownership of it. SetUpFirstCall prepares the trees
// present at that time, so they should be added before the first GetScore.
void SkTreePMMLModel::SetMultipleNodes(TreeNode* root) {
    fMultipleNodes.push_back(root);
    fMultiTree = true;
}

// Takes ownership and hands back a plain pointer. It stays valid as fvNodeValues grows, because
// growth moves the unique_ptrs and not the values they hold.
ScoreValue* SkTreePMMLModel::KeepNodeValue(std::unique_ptr<ScoreValue> value) {
    if (value == nullptr) return nullptr;
    fvNodeValues.push_back(std::move(value));
    return fvNodeValues.back().get();
}

void SkTreePMMLModel::AddPredictor(ScoreDictVar* predictor) { fPredictors.push_back(predictor); }

// Records the pair only; SetUpFirstCall matches it to a predictor by address. If a predictor is
// given twice, the later value wins there.
void SkTreePMMLModel::SetMissingValueReplacement(const ScoreDictVar* predictor, std::unique_ptr<ScoreValue> value) {
    if (predictor == nullptr || value == nullptr) return;
    fvGivenReplacements.emplace_back(predictor, std::move(value));
}

// Builds a row-major square matrix over fCategories, so the categories must be set up before this
// call. The row is the category to be predicted, the column the one the record may really have.
// Pairs that the given map does not name cost 1.0, and a right prediction costs 0.0 even if the
// map says otherwise.
void SkTreePMMLModel::SetMisclassificationCost(const std::map<std::string, std::map<std::string, double>>& costs) {
    fMisclassificationCost = costs;
    const size_t count = fCategories.size();
    fCostCategories = count;
    fvCostMatrix.assign(count * count, 1.0);
    for (size_t i = 0; i < count; ++i) {
        fvCostMatrix[i * count + i] = 0.0;
        if (fCategories[i] == nullptr) continue;
        const auto row = fMisclassificationCost.find(CategoryKey(*fCategories[i]));
        if (row == fMisclassificationCost.end()) continue;
        for (size_t j = 0; j < count; ++j) {
            if (j == i || fCategories[j] == nullptr) continue;
            const auto cell = row->second.find(CategoryKey(*fCategories[j]));
            if (cell != row->second.end()) fvCostMatrix[i * count + j] = cell->second;
        }
    }
}

// Returns the category with the lowest expected cost, or -1 when the inputs or the matrix are too
// small. With probabilities {0.7, 0.3}, a cost of 5 in row 0 and of 1 in row 1, category 0 costs
// 0.3 * 5 = 1.5 and category 1 costs 0.7 * 1 = 0.7, so 1 is chosen although 0 is more probable.
int SkTreePMMLModel::ComputeMisclassificationScore(const std::vector<double>& probabilities) const {
    const size_t count = fCategories.size();
    if (count == 0 || probabilities.size() < count || fCostCategories < count) return -1;
    int best = -1;
    double bestCost = std::numeric_limits<double>::max();
    for (size_t i = 0; i < count; ++i) {
        // The stride is the width the matrix was built with, which may exceed the present category
        // count.
        const double* costRow = fvCostMatrix.data() + i * fCostCategories;
        double cost = 0.0;
        for (size_t j = 0; j < count; ++j) {
            if (j != i) cost += probabilities[j] * costRow[j];
        }
        // The strict comparison leaves a tie with the lower index.
        if (cost < bestCost) {
            bestCost = cost;
            best = static_cast<int>(i);
        }
    }
    return best;
}

int SkTreePMMLModel::GetIndexOf(const ScoreValue* value) const {
    if (value == nullptr) return -1;
    for (size_t k = 0; k < fCategories.size(); ++k) {
        if (fCategories[k] != nullptr && *fCategories[k] == *value) return static_cast<int>(k);
    }
    return -1;
}

// A score must exceed the floor, and the first of equal scores wins: {0.2, 0.5, 0.5} gives 1 with
// a floor of 0.0 and -1 with a floor of 0.5. Scores beyond the category list are ignored.
int SkTreePMMLModel::ChooseCategory(const std::vector<double>& scores, double floor) const {
    int best = -1;
    double bestScore = floor;
    for (size_t k = 0; k < scores.size() && k < fCategories.size(); ++k) {
        if (scores[k] > bestScore) {
            bestScore = scores[k];
            best = static_cast<int>(k);
        }
    }
    return best;
}

// Returns a new dictionary of clones that the caller has to delete. The target comes from
// fTargetVar and the other roles from the data dictionary. When no field has the role the answer
// is null, not an empty dictionary.
ScoreDictionary* SkTreePMMLModel::GetVarsOfRole(VarRole role) const {
    if (role == kRoleTarget) {
        if (fTargetVar == nullptr) return nullptr;
        auto* targets = new BaseDictionary();
        targets->AddVar(fTargetVar->GetName(), fTargetVar->Clone());
        return targets;
    }
    const ScoreDictionary* data = GetDictionary();
    if (data == nullptr) return nullptr;
    BaseDictionary* fields = nullptr;
    for (const std::string& name : data->GetVarNames()) {
        const ScoreDictVar* var = data->GetVar(name);
        if (var == nullptr || GetVarRole(name) != role) continue;
        if (fields == nullptr) fields = new BaseDictionary();
        fields->AddVar(name, var->Clone());
    }
    return fields;
}

// Several trees take precedence over a rule set, so a model that is both reports kMultiTreeModel.
int SkTreePMMLModel::GetModelType() const {
    if (fMultiTree) return kMultiTreeModel;
    return fRuleSetMode == kNotRuleSet ? kSingleTreeModel : kRuleSetModel;
}

// A model without a target counts as classification, and AcquireResult then makes a TreeClsResult
// for it.
bool SkTreePMMLModel::IsClassification() const {
    return fTargetVar == nullptr || fTargetVar->GetMLevel() != ScoreDictVar::CONTINUOUS;
}

// Returns the status unchanged, so a return statement can wrap its value in this call; successes
// are not traced.
AkScore::AkStatus SkTreePMMLModel::Traced(AkScore::AkStatus status) const {
    if (status.IsError()) ScoringLog::GetInstance()->TraceText(kTraceLevelErrors, "AkStatus error code is :%ld", status.GetErrorCode());
    return status;
}

// Stores each field's position in the dictionary variable itself. The positions come from this one
// record, so records read through them later must lay out their fields alike.
void SkTreePMMLModel::SetUpDictVarIndex(const ScoreCaseRecord* record, bool derivedGiven) {
    if (const ScoreDictionary* data = GetDictionary()) {
        for (ScoreDictVar* var : data->GetScoreDictVars()) var->SetValueIndex(record->GetIndex(var->GetName()));
    }
    const TransformationDictionary* derived = GetTransformationDictionary();
    if (derivedGiven && derived != nullptr) {
        for (ScoreDictVar* var : derived->GetScoreDictVars()) var->SetValueIndex(record->GetIndex(var->GetName()));
    }
}

// Prepares what scoring needs once per model. The order matters: SetUpSharedReads reads the
// replacements and the value indices set before it, and the walk buffers need the height that
// PrepareTree finds.
void SkTreePMMLModel::SetUpFirstCall(const ScoreCaseRecord* record, bool derivedGiven) {
    fEncodedValues.resize(fPredictors.size(), -1.0);
    fCategoricalPredictor.resize(fPredictors.size(), false);
    fvReplacements.assign(fPredictors.size(), nullptr);
    fvAllReads.clear();
    for (size_t i = 0; i < fPredictors.size(); ++i) {
        ScoreDictVar* predictor = fPredictors[i];
        if (predictor == nullptr) continue;
        fvAllReads.push_back(i);
        for (const auto& [field, value] : fvGivenReplacements) {
            if (field == predictor) fvReplacements[i] = value.get();
        }
        // The predictor's place in fPredictors becomes its slot in fEncodedValues.
        predictor->SetEncodedValueIndex(static_cast<int>(i));
        const ScoreDictVar::MeasureLevel level = predictor->GetMLevel();
        if (level == ScoreDictVar::NOMINAL || level == ScoreDictVar::ORDINAL) fCategoricalPredictor[i] = true;
    }
    if (record->HasMap()) SetUpDictVarIndex(record, derivedGiven);
    SetUpSharedReads();

    fvOutputFields.clear();
    // The document's Output element names the result dictionary's fields when it has one.
    const ScoreDictionary* outputs = fOutputFieldSet.IsEmpty() ? GetResultDictionary() : nullptr;
    if (outputs != nullptr) {
        for (const ScoreDictVar* var : outputs->GetScoreDictVars()) {
            if (const auto* field = dynamic_cast<const ResultVar*>(var)) fvOutputFields.push_back({field, field->GetFeature()});
        }
    }
    // The node statistics never change once the tree is built: their per-category confidences
    // are computed here once, and the buffers of the walks are sized for the deepest tree.
    const size_t categories = fCategories.size();
    fvSums.assign(categories, 0.0);
    fvTreeVotes.assign(categories, 0.0);
    size_t height = 0;
    // Starts at the category count and is passed through every tree, so the final value serves all
    // of them when AcquireResult reserves space.
    fMaxPercentPairs = categories;
    TreeParts::PrepareTree(fRoot, 0, height, fMaxPercentPairs);
    for (TreeNode* root : fMultipleNodes) TreeParts::PrepareTree(root, 0, height, fMaxPercentPairs);
    // One buffer per level, the root's included: a height of 3 gives 4 buffers.
    fvC5Distributions.assign(height + 1, std::vector<double>(categories, 0.0));
    fIndexSetUp = true;
    BuildFlatTree();
}

// Splits the predictors between values shared with other readers and values the model reads
// itself. If only predictor 1 of 0, 1 and 2 qualifies, fvSharedReads holds 1 with its shared slot
// and fvOwnReads holds 0 and 2.
void SkTreePMMLModel::SetUpSharedReads() {
    fvSharedReads.clear();
    fvOwnReads.clear();
    SharedFieldValues* shared = GetSharedFieldValues();
    if (shared == nullptr) return;
    for (size_t i = 0; i < fPredictors.size(); ++i) {
        const ScoreDictVar* predictor = fPredictors[i];
        if (predictor == nullptr) continue;
        // Read the plain way, a predictor's encoded value is the shared number exactly: a
        // continuous number of the record (never a derived field), the system-missing value
        // when the value is absent or system-missing, and no missing-value ranges or other
        // class of field that could answer otherwise; a predictor with a missing-value
        // replacement is read by the model itself, which replaces, and so is a float field,
        // whose numbers the model rounds to single precision.
        const bool plain = typeid(*predictor) == typeid(DictVar) && !predictor->IsDerivedVariable() &&
                           predictor->GetMLevel() == ScoreDictVar::CONTINUOUS &&
                           predictor->GetVarType() == ScoreDictVar::kNUMERIC_VAR && !HoldsSinglePrecision(*predictor) &&
                           predictor->GetMissingValues() == nullptr && fvReplacements[i] == nullptr;
        // The typeid test above demands exactly DictVar; a dynamic_cast would also let derived
        // classes through.
        if (plain) {
            fvSharedReads.push_back({i, shared->Add(predictor->GetName(), predictor->GetValueIndex())});
        } else {
            fvOwnReads.push_back(i);
        }
    }
    // With nothing shared, both lists end empty; fvAllReads already names every predictor that is
    // not null.
    if (fvSharedReads.empty()) fvOwnReads.clear();
}

// Reuses the caller's result when its class fits the target and otherwise deletes and replaces it,
// so a result passed in must come from new. The caller keeps the pointer between records.
ScoreResult* SkTreePMMLModel::AcquireResult(ScoreResult*& result) const {
    const bool classification = IsClassification();
    if (result != nullptr) {
        const bool fits = classification ? TreeParts::CastTo<TreeClsResult>(result) != nullptr
                                         : TreeParts::CastTo<TreeRegResult>(result) != nullptr;
        if (fits) return result;
        delete result;
        // Nulled before the allocation below, so the caller holds no dangling pointer if that
        // throws.
        result = nullptr;
    }
    if (classification) {
        auto* created = new TreeClsResult(fTargetVar);
        created->ReserveValuePercents(fMaxPercentPairs);
        result = created;
    } else {
        result = new TreeRegResult(fTargetVar);
    }
    return result;
}

// Runs the lazy set-up, scores through ScoreByKind, then rescales and fills the Output fields. A
// null record returns before the result is touched. With derivedGiven the derived fields are not
// computed here.
AkScore::AkStatus SkTreePMMLModel::GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) {
    if (record == nullptr) return Traced(TreeStatus::Error(TreeStatus::kInvalidRecord));
    const ScoreCaseRecord* derived = nullptr;
    TransformationDictionary* transformations = GetTransformationDictionary();
    if (fNeedDerivedPredictor && transformations != nullptr && !derivedGiven) {
        derived = transformations->GetValuesForDerivedVars(record, GetDictionary());
    }
    // Must precede AcquireResult, which reserves space from fMaxPercentPairs.
    if (!fIndexSetUp) SetUpFirstCall(record, derivedGiven);
    AcquireResult(result);
    const bool rescaled = !fTargetRescale.IsIdentity();
    // A walk that sets no prediction must not leave the last record's rescaled value behind.
    if (rescaled && result->GetPrediction() == &fRescaledPrediction) result->SetPrediction(nullptr);
    const AkScore::AkStatus status = ScoreByKind(record, result, derived);
    if (!status.IsError()) {
        const ScoreValue* prediction = result->GetPrediction();
        if (rescaled && prediction != nullptr && prediction->GetType() == ScoreValue::NUMERIC) {
            // The result then points at a member of the model, which the next rescaled record
            // overwrites; read the value before scoring again. Predictions that are not numeric
            // stay as they are.
            fRescaledPrediction.SetDoubleValue(fTargetRescale.Apply(prediction->GetDouble()));
            result->SetPrediction(&fRescaledPrediction);
        }
        // Comes after the rescaling, so the Output fields see the rescaled prediction.
        FillOutputFieldSet(record, result);
    } else if (!fOutputFieldSet.IsEmpty()) {
        // A failed record's Output fields are missing, not the values of the record before.
        if (auto* fields = dynamic_cast<ScoreResultField*>(result)) fOutputFieldSet.FillMissing(*fields);
    }
    return status;
}

// Without a rule set, fOldTree is tested first and wins over fMultiTree. With one, several trees
// go to the multi-tree walk and a single tree to the rule-set walk.
AkScore::AkStatus SkTreePMMLModel::ScoreByKind(const ScoreCaseRecord* record, ScoreResult*& result,
                                               const ScoreCaseRecord* derived) {
    if (fRuleSetMode == kNotRuleSet) {
        if (fOldTree) return GetOldTreeScore(fRoot, record, result, derived);
        if (!fMultiTree) return GetTreeScore(fRoot, record, result, derived);
        return GetMultiTreeScore(record, result, derived);
    }
    if (fMultiTree) return GetMultiTreeScore(record, result, derived);
    return GetRuleSetScore(fRoot, record, result, derived);
}

void SkTreePMMLModel::FillOutputFieldSet(const ScoreCaseRecord* record, ScoreResult* result) const {
    if (fOutputFieldSet.IsEmpty() || result == nullptr) return;
    auto* fields = dynamic_cast<ScoreResultField*>(result);
    if (fields == nullptr) return;
    // The entity is the node the record reached; a record that reached none has none.
    const ScoreValue* id = nullptr;
    if (const auto* stats = dynamic_cast<const ScoreNodeStats*>(result)) {
        if (!stats->GetNodeID().empty() && stats->GetNodeID() != TreeParts::NoNodeID()) {
            // The text is held in a member because Fill takes the entity as a ScoreValue pointer.
            fEntityId.SetString(stats->GetNodeID());
            id = &fEntityId;
        }
    }
    OutputFieldSet::Entities entities;
    // Passes the address of the local pointer as an array of one, valid for the Fill call below.
    entities.ids = &id;
    entities.count = id != nullptr ? 1 : 0;
    fOutputFieldSet.Fill(record, *result, &entities, *fields);
}

// Gives the answer for a record without a prediction. The result may be reused from an earlier
// record, so its prediction, category percentages and node identifier are reset before the
// kNoPrediction status is returned. A null result is accepted.
AkScore::AkStatus SkTreePMMLModel::NullAnswer(ScoreResult* result, bool traced) const {
    if (result != nullptr) {
        result->SetPrediction(nullptr);
        if (auto* cls = dynamic_cast<TreeClsResult*>(result)) cls->RemoveValuePercent();
        if (auto* stats = dynamic_cast<ScoreNodeStats*>(result)) stats->SetNodeID(TreeParts::NoNodeID());
    }
    const AkScore::AkStatus status = TreeStatus::Error(TreeStatus::kNoPrediction);
    return traced ? Traced(status) : status;
}

void SkTreePMMLModel::Display(std::ostream& out) const {
    out << "Start Display SkTreePMMLModel: \n\n";
    if (fRoot != nullptr) {
        fRoot->Display(out);
        Traverse(fRoot, out);
    }
    if (fMultiTree) {
        // The total includes fRoot, while the loop numbers the further trees from 1: two of them
        // print a total of 3. A null tree still gets its heading.
        out << "There are " << fMultipleNodes.size() + 1 << " TreeModels:\n\n";
        for (size_t i = 0; i < fMultipleNodes.size(); ++i) {
            out << " ********  " << i + 1 << "th Tree *******\n";
            if (fMultipleNodes[i] == nullptr) continue;
            fMultipleNodes[i]->Display(out);
            Traverse(fMultipleNodes[i], out);
        }
    }
    out << "End of SkTreePMMLModel.\n\n";
}

} // namespace AkVelmoraScore_820
