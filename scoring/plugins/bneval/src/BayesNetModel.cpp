/*
 * Scores records with a Bayesian network whose variables, encoders, arcs and tables were filled in
 * beforehand. GetScore turns the predictors into category codes, multiplies for target category c
 * the ComputeLocalScore of the target by those of its children, and divides by the sum over the
 * categories. The children come from the arcs, while the parents and their order come from the
 * table of parents. Encoders lie parallel to the predictor variables, with the target's encoder
 * after them. Scoring writes to scratch members, so calls on one model must not overlap.
 */
#include "bneval/BayesNetModel.h"

#include "bneval/BayesNetClsResult.h"
#include "nbeval/InputValue.h"
#include "nbeval/ModelHelpers.h"
#include "pmmlcore/ScoreStatusCodes.h"
#include "pmmlcore/ScoringLog.h"

namespace AkVelmoraScore_820 {

namespace {

ScoringLog* Trace() { return ScoringLog::GetInstance(); }

// Codes are whole numbers kept as double: 2.0 becomes 2.5 and is cut back to 2. The missing value
// is no code and must be sorted out before the call.
int Rounded(double code) { return static_cast<int>(code + 0.5); }

} // namespace

BayesNetModel::~BayesNetModel() {
    for (IVlmEncoder* encoder : fvEncoders) delete encoder;
}

// Names and variables grow together, and the position GetIndex finds also selects the encoder and
// the record's code. Encoders must therefore be added in the same order as the predictors.
void BayesNetModel::AddPredictorVar(const std::string& name, const ScoreDictVar* var) {
    fvPredictorNames.push_back(name);
    fvPredictorVars.push_back(var);
}

// The position in fvTargetCategories is the c that GetScore tries and that row keys hold, so this
// order must agree with the codes of the target's encoder.
void BayesNetModel::SetTargetVar(const ScoreDictVar* var) {
    fpTarget = var;
    fvTargetCategories = ModelHelpers::TargetCategoriesOf(var);
}

// A second derived name for the same data field replaces the first in fDataToDerived, while
// fDerivedToData keeps both.
void BayesNetModel::SetDerivedToDataField(const std::string& derivedName, const std::string& dataName) {
    fDerivedToData[derivedName] = dataName;
    fDataToDerived[dataName] = derivedName;
}

std::string BayesNetModel::GetDerivedField(const std::string& dataName) const {
    const auto found = fDataToDerived.find(dataName);
    return found == fDataToDerived.end() ? std::string() : found->second;
}

std::string BayesNetModel::GetDataField(const std::string& derivedName) const {
    const auto found = fDerivedToData.find(derivedName);
    return found == fDerivedToData.end() ? std::string() : found->second;
}

void BayesNetModel::GetChildren(const std::string& name, std::vector<std::string>& children) const {
    children.clear();
    const auto arcs = fArcs.find(name);
    if (arcs == fArcs.end()) return;
    for (const auto& arc : arcs->second) {
        if (arc.second == 0) children.push_back(arc.first);
    }
}

// Reads the parents stored with the tables rather than the arcs, because a row key lists its codes
// in exactly this order. With no entry the vector is left empty, which ComputeLocalScore treats as
// a node without parents.
bool BayesNetModel::GetParents(const std::string& name, std::vector<std::string>& parents) const {
    parents.clear();
    const auto found = fParents.find(name);
    if (found == fParents.end()) return false;
    parents = found->second;
    return true;
}

int BayesNetModel::GetIndex(const std::string& name) const {
    for (size_t i = 0; i < fvPredictorNames.size(); ++i) {
        if (fvPredictorNames[i] == name) return static_cast<int>(i);
    }
    return -1;
}

IVlmEncoder* BayesNetModel::GetEncoder(const std::string& name) const {
    const int index = GetIndex(name);
    if (index >= 0 && static_cast<size_t>(index) < fvEncoders.size() && fvEncoders[static_cast<size_t>(index)]) {
        return fvEncoders[static_cast<size_t>(index)];
    }
    // A target that is no predictor has no index, so its encoder is taken as the last one; nothing
    // may be added after it.
    if (!name.empty() && GetVarRole(name) == kRoleTarget && !fvEncoders.empty()) return fvEncoders.back();
    return nullptr;
}

const BayesNetModel::CPTable* BayesNetModel::GetCPTable(const std::string& name) const {
    const auto found = fCPT.find(name);
    return found == fCPT.end() ? nullptr : &found->second;
}

// Stands in for a table or row that was not found. Under method 1 a node with 4 categories gets
// 0.25; under the other methods the 0 makes the whole product for that target category 0.
double BayesNetModel::Fallback(const std::string& node) const {
    if (fMethod != 1) return 0.0;
    int k = 0;
    if (const IVlmEncoder* encoder = GetEncoder(node)) {
        k = encoder->GetNumberOfCategories();
    } else {
        // A node the data dictionary does not hold (an unlinked derived name) has no categories
        // to spread over: it contributes nothing.
        const ScoreDictionary* data = GetDictionary();
        const ScoreDictVar* var = data == nullptr || node.empty() ? nullptr : data->GetVar(node);
        if (var == nullptr) return 0.0;
        k = var->GetNumberOfCats();
    }
    return 1.0 / (k < 1 ? 1 : k);
}

// Builds the row key from the parents' codes, finds the row and picks the entry at the node's own
// code. A missing own or parent code gives 0, while a missing row goes to Fallback. Overwrites
// fvParentNames and fvKey.
double BayesNetModel::ComputeLocalScore(const std::string& node, const std::vector<double>& codes, int c) const {
    const CPTable* table = GetCPTable(node);
    GetParents(node, fvParentNames);
    // The conditional expression yields a temporary string, which the reference keeps alive to the
    // end of the method.
    const std::string& target = fpTarget != nullptr ? fpTarget->GetName() : std::string();
    const bool isTarget = !target.empty() && node == target;

    double own = NumericValue::GetSysmisValue();
    if (isTarget) {
        own = c;
    } else {
        const int index = GetIndex(node);
        if (index >= 0 && static_cast<size_t>(index) < codes.size()) own = codes[static_cast<size_t>(index)];
    }
    const bool ownMissing = NumericValue::IsSystemMissingValue(own);
    const int ownIndex = ownMissing ? -1 : Rounded(own);
    // The stored row ends with its totalN, which is no probability.
    auto entry = [ownIndex](const std::vector<double>& row) {
        // A row {0.2, 0.5, 0.3, 100} has three probabilities, so code 3 gives 0 and not the 100.
        const int probabilities = static_cast<int>(row.size()) - 1;
        return ownIndex >= 0 && ownIndex < probabilities ? row[static_cast<size_t>(ownIndex)] : 0.0;
    };

    if (fvParentNames.empty()) {
        if (ownMissing) return 0.0;
        if (table == nullptr || table->empty()) return Fallback(node);
        // Without parents the key is the empty vector, so the first row is the one to use.
        return entry(table->begin()->second);
    }
    // For a child whose parents are a predictor with code 2 and the target, trying c = 1 looks up
    // the key {2, 1}.
    fvKey.assign(fvParentNames.size(), 0);
    for (size_t l = 0; l < fvParentNames.size(); ++l) {
        const std::string& parent = fvParentNames[l];
        if (!target.empty() && parent == target) {
            fvKey[l] = c;
            continue;
        }
        const int index = GetIndex(parent);
        if (index < 0 || static_cast<size_t>(index) >= codes.size() ||
            NumericValue::IsSystemMissingValue(codes[static_cast<size_t>(index)])) {
            return 0.0;
        }
        fvKey[l] = Rounded(codes[static_cast<size_t>(index)]);
    }
    if (ownMissing) return 0.0;
    if (table == nullptr) return Fallback(node);
    const auto row = table->find(fvKey);
    if (row == table->end()) return Fallback(node);
    return entry(row->second);
}

void BayesNetModel::SetUpDictVarIndex(const ScoreCaseRecord* record, bool derivedGiven) {
    ModelHelpers::SetUpRecordIndexes(*this, fvPredictorNames, record, derivedGiven);
    fIndexSetUp = true;
}

ScoreDictionary* BayesNetModel::GetVarsOfRole(VarRole role) const {
    Trace()->TraceText(1, "Enter:%s", "GetVarsOfRole");
    ScoreDictionary* dictionary = ModelHelpers::VarsOfRole(*this, fpTarget, role);
    Trace()->TraceText(1, "Exit:%s", "GetVarsOfRole");
    return dictionary;
}

AkScore::AkStatus BayesNetModel::GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) {
    if (record == nullptr) return ScoreStatus::Error(ScoreStatus::kInvalidRecord);
    // Done once, at the first record that has a map, unless a caller has already called
    // SetUpDictVarIndex.
    if (!fIndexSetUp && record->HasMap()) SetUpDictVarIndex(record, derivedGiven);
    auto* answer = ModelHelpers::ReuseResult<BayesNetClsResult>(result, ScoreResult::RT_BAYES_NET_CLS, fpTarget);

    const ScoreCaseRecord* derived = ModelHelpers::DerivedValues(*this, fNeedDerivedPredictor, record, derivedGiven);

    const size_t n = fvPredictorVars.size();
    fvCodes.assign(n, NumericValue::GetSysmisValue());
    size_t valid = 0;
    for (size_t i = 0; i < n; ++i) {
        const ScoreDictVar* var = fvPredictorVars[i];
        // Skipping here leaves valid short of n, so the record fails below.
        if (var == nullptr || i >= fvEncoders.size()) continue;
        const ScoreValue* value = InputValue::Find(record, derived, var, derivedGiven);
        if (!InputValue::Usable(var, value)) continue;
        const int code = fvEncoders[i]->EncodeConst(value);
        if (code < 0) continue;
        fvCodes[i] = code;
        ++valid;
    }

    bool failed = true;
    const int k = static_cast<int>(fvTargetCategories.size());
    // A predictor without a code fails the record even when it is neither the target's parent, its
    // child nor a child's other parent.
    if (valid == n) {
        const std::string target = fpTarget != nullptr ? fpTarget->GetName() : std::string();
        GetChildren(target, fvChildren);
        fvScores.assign(static_cast<size_t>(k), 0.0);
        double sum = 0.0;
        for (int c = 0; c < k; ++c) {
            double p = ComputeLocalScore(target, fvCodes, c);
            for (const std::string& child : fvChildren) p *= ComputeLocalScore(child, fvCodes, c);
            fvScores[static_cast<size_t>(c)] = p;
            sum += p;
        }
        // Written as a negation so that a NaN sum counts as failed too. Without target categories
        // the sum stays 0 and fails as well.
        failed = !(sum > 0.0);
        if (!failed) {
            int best = 0;
            for (int c = 0; c < k; ++c) {
                // Products 0.30 and 0.10 sum to 0.40 and become 0.75 and 0.25. The entry at best
                // is already divided, since best is at most c, and the strict comparison lets the
                // first of equal categories win.
                fvScores[static_cast<size_t>(c)] /= sum;
                if (fvScores[static_cast<size_t>(c)] > fvScores[static_cast<size_t>(best)]) best = c;
            }
            if (!fPredictionOnly) {
                answer->SetConfidence(fvScores[static_cast<size_t>(best)]);
                // One pair per category, written in place in a result this model filled.
                answer->SetValuePercents(fvTargetCategories, fvScores.data());
            }
            ModelHelpers::SetPredictedCategory(answer, fpTarget, fvTargetCategories[static_cast<size_t>(best)]);
            return AkScore::AkStatus();
        }
    }
    if (!fPredictionOnly) {
        // One missing value per category replaces the scores, so that a result used again does not
        // show an earlier record's numbers.
        fvScores.assign(fvTargetCategories.size(), NumericValue::GetSysmisValue());
        answer->SetValuePercents(fvTargetCategories, fvScores.data());
    }
    ModelHelpers::SetPredictedCategory(answer, fpTarget, nullptr);
    return ScoreStatus::Error(failed && valid == n ? ScoreStatus::kMissingInputValue : ScoreStatus::kInvalidRecord);
}

void BayesNetModel::Display(std::ostream& out) const {
    out << "\nBegin Display of BayesNetModel." << std::endl;
    out << "Input variable names: ";
    for (const std::string& name : fvPredictorNames) out << name << " ";
    out << " Only prediction? " << (fPredictionOnly ? "True." : "False.") << std::endl;
    out << "Encoders: " << std::endl;
    out << "Target variable: ";
    if (fpTarget != nullptr) fpTarget->Display(out);
    out << "Target categories: ";
    for (const ScoreValue* category : fvTargetCategories) out << category->GetString();
    out << "Target category counts: " << std::endl;
    out << "Target probabilities: " << std::endl;
    out << "Dict var index set up? " << (fIndexSetUp ? "True" : "False") << std::endl;
    out << "Predictor variables and their stats:";
    for (const ScoreDictVar* var : fvPredictorVars) {
        if (var != nullptr) var->Display(out);
    }
    out << "End of BayesNetModel display." << std::endl;
}

} // namespace AkVelmoraScore_820
