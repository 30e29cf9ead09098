/*
 * Scores a record against a set of binary naive Bayes submodels and returns one descriptor per
 * submodel. Setup calls fill parallel vectors that share the submodel index, so SetNumOfModels has
 * to come before the setters that take an index, and SetTargetVar before SetPredCounts. GetScore
 * then finishes the setup on first use, indexing the fields and computing the priors, and runs
 * GetScoreFromModel for each submodel. The flags fIndexSetUp and fPriorsComputed keep that work
 * from being repeated for later records.
 */
#include "nbeval/SelfLearningModel.h"

#include "nbeval/ModelHelpers.h"
#include "pmmlcore/ScoreStatusCodes.h"

namespace AkVelmoraScore_820 {

// Resizing starts over: names and performance figures go back to their defaults and the submodels
// are replaced by new ones, so anything set by index before this call is lost.
void SelfLearningModel::SetNumOfModels(int n) {
    // A negative n becomes 0 here, because the cast to size_t below would turn it into a huge
    // count.
    fNumOfModels = n > 0 ? n : 0;
    const size_t count = static_cast<size_t>(fNumOfModels);
    fvModelNames.assign(count, std::string());
    fvMeanPerformances.assign(count, NumericValue::GetSysmisValue());
    fvStdDevPerformances.assign(count, NumericValue::GetSysmisValue());
    fvModels.clear();
    for (size_t i = 0; i < count; ++i) fvModels.emplace_back(new NBSubModel());
    // Thresholds may arrive before the submodels exist. Those kept in fvThresholds are applied
    // here, and SetThreshold covers the opposite order.
    for (size_t i = 0; i < count && i < fvThresholds.size(); ++i) fvModels[i]->fThreshold = fvThresholds[i];
}

void SelfLearningModel::SetModelName(int i, const std::string& name) {
    if (Valid(i)) fvModelNames[static_cast<size_t>(i)] = name;
}

void SelfLearningModel::SetAssessmentMeanValues(int i, double x) {
    if (Valid(i)) fvMeanPerformances[static_cast<size_t>(i)] = x;
}

void SelfLearningModel::SetAssessmentStdDevValues(int i, double x) {
    if (Valid(i)) fvStdDevPerformances[static_cast<size_t>(i)] = x;
}

void SelfLearningModel::AddPredictorVar(int i, const std::string& name, const ScoreDictVar* field) {
    if (Valid(i)) fvModels[static_cast<size_t>(i)]->AddPredictorVar(name, field);
}

// The caller gives up the encoder in either case. With an index that fails Valid no submodel takes
// it, so it is deleted here instead of leaking.
void SelfLearningModel::AddEncoder(int i, INBVlmEncoder* encoder) {
    if (Valid(i)) {
        fvModels[static_cast<size_t>(i)]->AddEncoder(encoder);
    } else {
        delete encoder;
    }
}

void SelfLearningModel::SetPredCounts(int i, const std::vector<std::vector<double>>& table) {
    // The table is read with the current number of target categories, so the target must be set
    // first; otherwise that number is 0.
    if (Valid(i)) fvModels[static_cast<size_t>(i)]->AddPredCounts(table, static_cast<int>(fvTargetCategories.size()));
}

// Takes no index: the nth call belongs to submodel n - 1, so the order of calls matters.
void SelfLearningModel::SetThreshold(double threshold) {
    fvThresholds.push_back(threshold);
    const size_t i = fvThresholds.size() - 1;
    if (i < fvModels.size()) fvModels[i]->fThreshold = threshold;
}

// Matched to submodels by order of arrival, like the thresholds. The counts must be in before the
// first GetScore, which turns them into priors once.
void SelfLearningModel::SetTargetCounts(const std::vector<double>& counts) { fvTargetCounts.push_back(counts); }

void SelfLearningModel::SetTargetVar(const ScoreDictVar* field) {
    fpTarget = field;
    // A target without value labels leaves the categories as they were.
    if (field != nullptr && field->GetValueLabels() != nullptr) {
        fvTargetCategories = ModelHelpers::TargetCategoriesOf(field);
    }
}

// Returns false, adding nothing, when the dictionary, the field or its labels are absent. A label
// without a value still adds an empty name, which keeps positions in step with the labels.
bool SelfLearningModel::SetAllModelNames(const std::string& field) {
    const ScoreDictionary* data = GetDictionary();
    const ScoreDictVar* var = data == nullptr ? nullptr : data->GetVar(field);
    if (var == nullptr || var->GetValueLabels() == nullptr) return false;
    for (const ScoreValueLabel* label : var->GetValueLabels()->GetAllValueLabels()) {
        fvAllModelNames.push_back(label->GetValue() != nullptr ? label->GetValue()->GetString() : std::string());
    }
    return true;
}

void SelfLearningModel::ComputeTargetProbabilities() {
    const int k = static_cast<int>(fvTargetCategories.size());
    for (size_t i = 0; i < fvModels.size(); ++i) {
        // A submodel with no counts of its own is passed over, and GetScoreFromModel then relies
        // on its check of the priors' size.
        if (i < fvTargetCounts.size()) fvModels[i]->SetTargetCounts(fvTargetCounts[i], k);
    }
    fPriorsComputed = true;
}

double SelfLearningModel::ComputePXYPY(int i, const std::vector<double>& codes, int j) const {
    // The submodel receives a bare pointer and cannot check its length, so a vector with fewer
    // codes than inputs is turned away with 0.
    if (!Valid(i) || codes.size() < fvModels[static_cast<size_t>(i)]->fvInputs.size()) return 0.0;
    return fvModels[static_cast<size_t>(i)]->ComputePXYPY(codes.data(), j);
}

void SelfLearningModel::SetUpDictVarIndex(const ScoreCaseRecord* record, bool derivedGiven) {
    ModelHelpers::SetUpRecordIndexes(*this, fvAllPredictorNames, record, derivedGiven);
    fIndexSetUp = true;
}

ScoreDictionary* SelfLearningModel::GetVarsOfRole(VarRole role) const {
    return ModelHelpers::VarsOfRole(*this, fpTarget, role);
}

// Gives the share of the second target category. The score stays system-missing for an invalid
// index or fewer than two categories or priors, and falls back to the prior when the inputs tell
// nothing.
void SelfLearningModel::GetScoreFromModel(const ScoreCaseRecord* record, const ScoreCaseRecord* derived,
                                          bool derivedGiven, double& score, int i) {
    score = NumericValue::GetSysmisValue();
    if (!Valid(i)) return;
    const NBSubModel& model = *fvModels[static_cast<size_t>(i)];
    if (fvTargetCategories.size() < 2 || model.fvPriors.size() < 2) return;
    const double p0 = model.fvPriors[0];
    const double p1 = model.fvPriors[1];
    // From here on the prior is the answer unless evidence replaces it. With a prior of 0 on
    // either side the inputs could not change the outcome, so encoding is skipped.
    score = p1;
    if (p0 == 0.0 || p1 == 0.0) return;
    fvCodes.resize(model.fvPredictorVars.size());
    // A return of 0 keeps the prior: with target counts 9 and 9 and an unknown input value, the
    // score is 0.5.
    if (model.EncodeInputs(record, derived, derivedGiven, fvCodes.data()) == 0) return;
    double posterior[2];
    model.Posteriors(fvCodes.data(), 2, posterior);
    const double sum = posterior[0] + posterior[1];
    // Dividing by the sum makes the two shares add up to 1. At equal priors, likelihoods 2/11 and
    // 9/11 give 9/11. A sum of 0 or NaN fails the test and yields system-missing.
    score = sum > 0.0 ? posterior[1] / sum : NumericValue::GetSysmisValue();
}

AkScore::AkStatus SelfLearningModel::GetScore(const ScoreCaseRecord* record, ScoreResult*& result,
                                              bool derivedGiven) {
    if (record == nullptr) return ScoreStatus::Error(ScoreStatus::kInvalidRecord);
    // Indexes are set up once, from the first record that has a map, so later records are expected
    // to share its layout.
    if (!fIndexSetUp && record->HasMap()) SetUpDictVarIndex(record, derivedGiven);
    if (!fPriorsComputed) ComputeTargetProbabilities();
    ModelHelpers::ReuseResult<SelfLearningResult>(result, ScoreResult::RT_SELF_LEARNING, fpTarget);
    const ScoreCaseRecord* derived = ModelHelpers::DerivedValues(*this, fNeedDerivedPredictor, record, derivedGiven);

    // The descriptors are a buffer kept in the model; each call overwrites every element, so
    // nothing from the previous record survives.
    fvDescriptors.resize(static_cast<size_t>(fNumOfModels));
    for (int i = 0; i < fNumOfModels; ++i) {
        SelfLearningResult::ModelDescriptor& d = fvDescriptors[static_cast<size_t>(i)];
        GetScoreFromModel(record, derived, derivedGiven, d.fScore, i);
        d.fModelName = fvModelNames[static_cast<size_t>(i)];
        d.fMeanPerformance = fvMeanPerformances[static_cast<size_t>(i)];
        d.fStdDevPerformance = fvStdDevPerformances[static_cast<size_t>(i)];
    }
    // A result passed in again already holds descriptors, which are refilled in place; a new
    // prediction object is allocated only when there is none.
    auto* held = dynamic_cast<SelfLearningResult::Descriptors*>(result->GetPrediction());
    if (held != nullptr) {
        held->GetElements() = fvDescriptors;
    } else if (result->GetPrediction() == nullptr) {
        result->SetPrediction(new SelfLearningResult::Descriptors(fvDescriptors));
    }
    return AkScore::AkStatus();
}

void SelfLearningModel::Display(std::ostream& out) const {
    out << "\nBegin Display of SelfLearningModel." << std::endl;
    out << "Input variable names: ";
    for (const std::string& name : fvAllPredictorNames) out << name << " ";
    out << (fPredictionOnly ? "True." : "False.") << std::endl;
    out << "Target variable: ";
    if (fpTarget != nullptr) fpTarget->Display(out);
    out << "Target categories: ";
    for (const ScoreValue* category : fvTargetCategories) out << category->GetString();
    out << "Dict var index set up? " << (fIndexSetUp ? "True" : "False") << std::endl;
    for (size_t i = 0; i < fvModels.size(); ++i) {
        const NBSubModel& model = *fvModels[i];
        out << std::endl;
        out << "Threshold value = " << model.fThreshold << " Only prediction? ";
        out << "Encoders: " << std::endl;
        model.DisplayEncoders(out);
        out << "Target category counts: ";
        if (i < fvTargetCounts.size()) {
            for (double n : fvTargetCounts[i]) out << n << " ";
        }
        out << "Predictor variables and their stats:";
        model.DisplayInputs(out);
    }
    out << "End of SelfLearningModel display." << std::endl;
}

} // namespace AkVelmoraScore_820
