/*
 * Scores records with a discriminant model. The names of target, predictors, functions and
 * categories come first, then Setup sizes everything by their counts, and only then can the
 * coefficients, centroids, inverse covariances and priors be stored, since their setters check or
 * index against those counts. GetScore turns a record into a row of predictor values, the row into
 * function values, and these into one score per category, from which probabilities and the
 * predicted category follow. The work matrices and score vectors are members that scoring
 * overwrites, so one model object can score only one record at a time.
 */
#include "discrimeval/DAModel.h"

#include "discrimeval/DAResult.h"
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreStatusCodes.h"
#include "pmmlcore/ScoreVarStats.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VORNModelTags.h"
#include "pmmlcore/VlmMessageIds.h"

#include <cmath>
#include <limits>
#include <string>

namespace AkVelmoraScore_820 {

namespace {

namespace Tags = VORNModelTags;
namespace Msg = VlmMessageId;

// The start of the running maxima of the scores and of the probabilities: the most negative
// finite double, replaced only by a greater value.
constexpr double kLowest = -std::numeric_limits<double>::max();
// A category whose score lies this far or further below the best gets probability exactly 0.
constexpr double kNegligibleScore = -46.0;
// The prior answered for a value that names no category.
constexpr double kNoPrior = -1.0;
// Names and entries per line of the diagnostic dump.
constexpr int kDisplayPerLine = 10;

// The policies that end scoring at a missing predictor; policy 0 replaces it by the mean.
bool StopsAtMissing(ScoreModel::MVPolicy policy) { return policy == 1 || policy == 2; }

// Without a target the answer is false, so category names are then kept as texts.
bool IsNumericTarget(const ScoreDictVar* target) {
    return target != nullptr && target->GetVarType() == ScoreDictVar::kNUMERIC_VAR;
}

} // namespace

// The identity is the starting inverse covariance: until SetInvCovs or SetInvCov replaces it, the
// distance to a centroid is the plain sum of squared differences. DAModel::Setup sets the matching
// determinant, 1.
void DAModel::ModelImp::Setup(int predictors, int functions, int categories) {
    fCoefficients = DMatrix(predictors, functions);
    fConstants = DMatrix(1, functions);
    fvFGCs.assign(static_cast<size_t>(categories), DMatrix(1, functions));
    DMatrix identity(functions, functions);
    identity.SetIdentity();
    fvInvCovs.assign(static_cast<size_t>(categories), identity);
}

// Row k becomes a 1 x functions matrix of its own, the shape of fF, so that GetScore can subtract
// it directly.
void DAModel::ModelImp::SetFGCs(const DMatrix& rows, int categories, int functions) {
    for (int k = 0; k < categories; ++k) {
        DMatrix centroid(1, functions);
        rows.CopySubMatrix(k, 0, 1, functions, 0, 0, centroid);
        fvFGCs[k] = centroid;
    }
}

DAModel::DAModel() : fpImp(std::make_unique<ModelImp>()) {}

// The category values belong to the model. Results receive clones of them, so a result may outlive
// the model's values.
DAModel::~DAModel() {
    for (ScoreValue* value : fvCategoryValues) delete value;
}

// The caller owns the returned dictionary and the cloned variables in it; null means that no
// variable has the role. The target is answered from fpTargetVar, the other roles from the role
// recorded for each variable.
ScoreDictionary* DAModel::GetVarsOfRole(VarRole role) const {
    const ScoreDictionary* dictionary = GetDictionary();
    if (dictionary == nullptr) return nullptr;
    auto found = std::make_unique<BaseDictionary>();
    if (role == kRoleTarget) {
        if (fpTargetVar == nullptr) return nullptr;
        ScoreDictVar* copy = fpTargetVar->Clone();
        if (!found->AddVar(fpTargetVar->GetName(), copy)) delete copy;
    } else {
        for (const std::string& name : dictionary->GetVarNames()) {
            const ScoreDictVar* var = dictionary->GetVar(name);
            if (var == nullptr || GetVarRole(var) != role) continue;
            ScoreDictVar* copy = var->Clone();
            if (!found->AddVar(name, copy)) delete copy;
        }
    }
    if (found->Size() == 0) return nullptr;
    return found.release();
}

// Needs the dictionary and all names in place. Calling it again resets coefficients, centroids,
// covariances and priors, which must then be stored anew.
void DAModel::Setup() {
    const ScoreDictionary* dictionary = GetDictionary();
    fFunctionCount = static_cast<int>(fvFunctionNames.size());
    fCategoryCount = static_cast<int>(fvCategoryNames.size());
    // One dictionary variable is the target, so a dictionary of 5 variables gives 4 predictors. An
    // absent or empty dictionary gives 0, and the loop below, which uses the dictionary unchecked,
    // does not run.
    fPredictorCount = dictionary != nullptr && dictionary->Size() > 0 ? dictionary->Size() - 1 : 0;
    fvPredictorNames.resize(static_cast<size_t>(fPredictorCount));
    fvPredictorVars.assign(static_cast<size_t>(fPredictorCount), nullptr);
    for (int i = 0; i < fPredictorCount; ++i) {
        // A name the dictionary lacks leaves no variable: scoring reads that predictor as missing.
        fvPredictorVars[i] = GetDictionary()->GetVar(fvPredictorNames[i]);
    }
    fpImp->Setup(fPredictorCount, fFunctionCount, fCategoryCount);
    // 1 is the determinant of the identity matrices just stored, and its logarithm adds nothing to
    // a score. The two must stay in step whenever a matrix is replaced.
    fvAbsoluteDinv.assign(static_cast<size_t>(fCategoryCount), 1.0);
    fvPriors.assign(static_cast<size_t>(fCategoryCount), 0.0);

    // Sized once here so that GetScore can reuse them for each record: fX has a column per
    // predictor, the others a column per function, and fD2 is the single cell of a distance.
    fX = DMatrix(1, fPredictorCount);
    fF = DMatrix(1, fFunctionCount);
    fD = DMatrix(1, fFunctionCount);
    fDS = DMatrix(1, fFunctionCount);
    fD2 = DMatrix(1, 1);
    fvScores.assign(static_cast<size_t>(fCategoryCount), 0.0);
    fvProbabilities.assign(static_cast<size_t>(fCategoryCount), 0.0);
    // The predictors may have changed, so the next record with a map has its positions looked up
    // again.
    fIndexSetUp = false;
}

// An unknown name leaves the former target in place. Set the target before the category names,
// because its type decides whether SetCategoryNames makes numbers or texts.
bool DAModel::SetTargetVar(const std::string& name) {
    ScoreDictionary* dictionary = GetDictionary();
    ScoreDictVar* var = dictionary != nullptr ? dictionary->GetVar(name) : nullptr;
    if (var == nullptr) return false;
    fpTargetVar = var;
    SetVarRole(name, kRoleTarget);
    return true;
}

// Only the name is taken from the argument; the target becomes this model's own dictionary
// variable of that name.
bool DAModel::SetTargetVar(const ScoreDictVar* var) { return var != nullptr && SetTargetVar(var->GetName()); }

void DAModel::GetTargetVarName(std::string& name) const {
    name = fpTargetVar != nullptr ? fpTargetVar->GetName() : std::string();
}

const std::vector<std::string>& DAModel::GetCategoryNames() const { return fvCategoryNames; }

// Keeps fvCategoryValues parallel to the names: value k is name k as a number or as a text. A
// target set afterwards does not convert the values already made. The vectors sized by the
// category count follow only with the next Setup.
void DAModel::SetCategoryNames(const std::vector<std::string>& names) {
    for (ScoreValue* value : fvCategoryValues) delete value;
    fvCategoryValues.clear();
    fvCategoryNames = names;
    const bool numeric = IsNumericTarget(fpTargetVar);
    fvCategoryValues.reserve(names.size());
    for (const std::string& name : names) {
        fvCategoryValues.push_back(numeric ? static_cast<ScoreValue*>(new NumericValue(name))
                                           : static_cast<ScoreValue*>(new StringValue(name)));
    }
}

void DAModel::RaiseCountMismatch(int count) {
    RaiseMessage(Msg::kUniqueValueCountMismatch, std::to_string(count), Tags::XML_ATT_DM_N_FNS,
                 Tags::XML_ELE_DISCRIM_MODEL, Tags::XML_ATT_COLUMN, Tags::XML_ELE_CELL, Tags::XML_ELE_FN_COEFS);
}

// Rows are predictors in the order of fvPredictorNames and columns are functions, so that the 1 x
// predictors row fX times this matrix gives the 1 x functions row fF.
bool DAModel::SetFunctionCoefficients(const DMatrix& m) {
    if (m.GetNumRow() != fPredictorCount) RaiseMessage(Msg::kWrongPredictorCount);
    if (m.GetNumCol() != fFunctionCount) RaiseCountMismatch(m.GetNumCol());
    fpImp->SetFunctionCoefficients(m);
    return true;
}

void DAModel::SetFunctionConstants(const DMatrix& m) {
    if (m.GetNumRow() != 1) RaiseMessage(Msg::kUnexpectedError);
    if (m.GetNumCol() != fFunctionCount) RaiseCountMismatch(m.GetNumCol());
    fpImp->SetFunctionConstants(m);
}

// Row k must be the centroid of category k in the order of the category names.
void DAModel::SetFGCs(const DMatrix& m) {
    if (m.GetNumRow() != fCategoryCount) RaiseMessage(Msg::kUnexpectedError);
    if (m.GetNumCol() != fFunctionCount) RaiseCountMismatch(m.GetNumCol());
    fpImp->SetFGCs(m, fCategoryCount, fFunctionCount);
}

void DAModel::SetInvCovs(const std::vector<DMatrix>& matrices) {
    // Fewer matrices than categories would leave categories without one; the reader always
    // passes one per category.
    if (matrices.size() < static_cast<size_t>(fCategoryCount)) RaiseMessage(Msg::kUnexpectedError);
    // All shapes are checked in a pass of their own, before the first matrix is stored.
    for (int k = 0; k < fCategoryCount; ++k) {
        if (matrices[k].GetNumRow() != fFunctionCount) RaiseCountMismatch(matrices[k].GetNumRow());
        if (matrices[k].GetNumCol() != fFunctionCount) RaiseCountMismatch(matrices[k].GetNumCol());
    }
    for (int k = 0; k < fCategoryCount; ++k) {
        fpImp->SetInvCov(matrices[k], k);
        // Taken once here because GetScore needs it for every record. For a diagonal matrix with 2
        // and 3 it is 6, which adds 0.5 * log(6), about 0.896, to the category's score.
        fvAbsoluteDinv[k] = std::fabs(matrices[k].Det());
    }
}

// Replaces the centroid of one category after Setup. An unknown category or a wrong shape answers
// false and changes nothing.
bool DAModel::SetFGC(const ScoreValue* category, const DMatrix& m) {
    const int k = Catindex(category);
    if (k < 0 || m.GetNumRow() != 1 || m.GetNumCol() != fFunctionCount) return false;
    fpImp->SetFGC(k, m);
    return true;
}

// Stores matrix and determinant together: a score computed from a new matrix and an old
// determinant would be wrong.
bool DAModel::SetInvCov(const ScoreValue* category, const DMatrix& m) {
    const int k = Catindex(category);
    if (k < 0 || m.GetNumRow() != fFunctionCount || m.GetNumCol() != fFunctionCount) return false;
    fpImp->SetInvCov(m, k);
    fvAbsoluteDinv[k] = std::fabs(m.Det());
    return true;
}

// The priors are stored as given, without scaling them to sum 1. A common factor cancels when the
// probabilities are divided by their sum: priors 1 and 3 score like 0.25 and 0.75.
bool DAModel::SetPriorProbs(const std::vector<double>& priors) {
    if (priors.size() != static_cast<size_t>(fCategoryCount)) return false;
    fvPriors = priors;
    return true;
}

bool DAModel::SetPriorProb(const ScoreValue* category, double prior) {
    const int k = Catindex(category);
    if (k < 0) return false;
    fvPriors[k] = prior;
    return true;
}

double DAModel::GetPriorProb(const ScoreValue* category) const {
    const int k = Catindex(category);
    return k < 0 ? kNoPrior : fvPriors[k];
}

// Answers the position of a category, or -1 for null or no match. The search runs to the end, so
// among equal names the last wins: in a, b, a the text a gives 2. Numbers are compared as doubles,
// so a not-a-number matches nothing.
int DAModel::Catindex(const ScoreValue* value) const {
    if (value == nullptr) return -1;
    int found = -1;
    if (value->GetType() != ScoreValue::NUMERIC) {
        const std::string text = value->GetString();
        for (size_t k = 0; k < fvCategoryNames.size(); ++k) {
            if (fvCategoryNames[k] == text) found = static_cast<int>(k);
        }
    } else {
        // The category values of a numeric target are the names read as numbers.
        const double number = value->GetDouble();
        for (size_t k = 0; k < fvCategoryNames.size(); ++k) {
            // The stored values are numbers only for a numeric target; otherwise each name is
            // converted for the comparison.
            const double category = k < fvCategoryValues.size() && IsNumericTarget(fpTargetVar)
                                        ? fvCategoryValues[k]->GetDouble()
                                        : NumericValue(fvCategoryNames[k]).GetDouble();
            if (category == number) found = static_cast<int>(k);
        }
    }
    return found;
}

// Notes in each predictor's dictionary variable the position its name has in this record, so that
// ReadPredictors can fetch by position instead of by name.
void DAModel::SetUpDictVarIndex(const ScoreCaseRecord* record) {
    for (const std::string& name : fvPredictorNames) {
        ScoreDictVar* var = GetDictionary() != nullptr ? GetDictionary()->GetVar(name) : nullptr;
        if (var != nullptr) var->SetValueIndex(record->GetIndex(name));
    }
    fIndexSetUp = true;
}

// Makes sure that result points to a DAResult. One passed in is reused; a result of another type
// is deleted and replaced, so the caller must own what it passes and must not keep other pointers
// to it. With created true, the result holds no prediction or percents from an earlier record.
DAResult* DAModel::AcquireResult(ScoreResult*& result, bool& created) const {
    created = false;
    if (result != nullptr && result->GetScoreResultType() == ScoreResult::RT_DA) {
        if (auto* reused = dynamic_cast<DAResult*>(result)) return reused;
    }
    delete result;
    auto* fresh = new DAResult(fpTargetVar);
    result = fresh;
    created = true;
    return fresh;
}

// Fills fX in predictor order. False means that a predictor had no usable value and the policy or
// the statistics offer no replacement; fX is then only partly filled and must not be scored.
bool DAModel::ReadPredictors(const ScoreCaseRecord* record) {
    const bool mapped = record->HasMap();
    for (int i = 0; i < fPredictorCount; ++i) {
        const ScoreDictVar* var = fvPredictorVars[i];
        const ScoreValue* value = nullptr;
        // Positions are valid only for a record with a map, after SetUpDictVarIndex; other records
        // are searched by name.
        if (var != nullptr) value = mapped ? record->Get(var->GetValueIndex()) : record->Get(var->GetName());
        if (value != nullptr && !var->IsMissingValue(value)) {
            // A NaN or an infinity is no value the functions can take: missing, as the
            // builders treat it.
            const double x = value->GetDouble();
            if (std::isfinite(x)) {
                fX.SetElement(0, i, x);
                continue;
            }
        }
        const MVPolicy policy = GetMissingValuePolicy();
        if (StopsAtMissing(policy)) return false;
        if (policy == kMVPolicyReplace) {
            const ScoreVarStats* stats = var != nullptr ? var->GetVarStats() : nullptr;
            // A mean that is itself missing cannot stand in for the value, so the record ends here
            // as under the stopping policies.
            if (stats == nullptr || NumericValue::IsSystemMissingValue(stats->GetMean())) return false;
            fX.SetElement(0, i, stats->GetMean());
        } else {
            // Under the remaining policies the predictor counts as 0 and so adds nothing to any
            // function value.
            fX.SetElement(0, i, 0.0);
        }
    }
    return true;
}

// A new result takes ownership of a clone; a reused one has its value overwritten. In both cases
// the category value itself stays with the model.
void DAModel::SetPredictedCategory(DAResult& result, int k, bool created) const {
    const ScoreValue* category = fvCategoryValues[k];
    if (created) {
        result.SetPrediction(category->Clone());
    } else {
        // In place when the prediction has the category's kind; after a record that stopped at
        // a missing predictor a text target's result holds the missing number, which gives way
        // to a text rather than being written through the wrong kind.
        result.SetCategoryPrediction(*category);
    }
}

// A null record is refused before result is touched. A record stopped by a missing predictor also
// returns an error, but result then holds a missing prediction.
AkScore::AkStatus DAModel::GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool /*derivedGiven*/) {
    if (record == nullptr) return ScoreStatus::Error(ScoreStatus::kInvalidRecord);
    // Done once, at the first record with a map. Later records with a map are read at the same
    // positions, so they must share its layout until Setup runs again.
    if (!fIndexSetUp && record->HasMap()) SetUpDictVarIndex(record);

    bool created = false;
    // Acquired before the predictors are read, so that a stopped record has a result to mark as
    // missing.
    DAResult* daResult = AcquireResult(result, created);

    fX.SetZero();
    if (!ReadPredictors(record)) {
        daResult->SetMissingPrediction();
        return ScoreStatus::Error(ScoreStatus::kInvalidRecord);
    }

    // Function values, then the score of every category.
    fF.Mul(fX, fpImp->GetFunctionCoefficients());
    fF.Add(fpImp->GetFunctionConstants());
    const std::vector<DMatrix>& centroids = fpImp->GetFGCs();
    const std::vector<DMatrix>& invCovs = fpImp->GetInvCovs();
    double best = kLowest;
    for (int k = 0; k < fCategoryCount; ++k) {
        // The distance is d * S * d transposed, with d the difference from the centroid and S the
        // inverse covariance. The product d * S goes to fDS because d is needed again as the right
        // factor.
        fD.Sub(fF, centroids[k]);
        fDS.Mul(fD, invCovs[k]);
        fD2.MulTransposeRight(fDS, fD);
        const double distance = fD2.GetElement(0, 0);
        // Log of the normal density, without the constant shared by all categories, plus the log
        // of the prior. With determinant 1 and prior 0.5, distances 2 and 4 give -1.693 and
        // -2.693. A prior of 0 gives minus infinity, which cannot become the best.
        const double score = -0.5 * (distance - std::log(fvAbsoluteDinv[k])) + std::log(fvPriors[k]);
        fvScores[k] = score;
        if (score > best) best = score;
    }

    // Shifted by the best score; a category far below it gets exactly 0.
    double sum = 0.0;
    for (int k = 0; k < fCategoryCount; ++k) {
        // The shift makes the best score 0, so its exponential is 1. Scores of -1000 and -1001
        // would otherwise both underflow to 0 and leave nothing to divide by. The scores -1.693
        // and -2.693 become 0 and -1, with exponentials 1 and 0.368 and probabilities 0.731 and
        // 0.269.
        fvScores[k] -= best;
        fvProbabilities[k] = std::exp(fvScores[k]);
        sum += fvProbabilities[k];
    }
    int predicted = 0;
    double bestProbability = kLowest;
    for (int k = 0; k < fCategoryCount; ++k) {
        // The test uses the shifted score. If all priors are 0, every shifted score is minus
        // infinity, so each probability is set to 0 without dividing by the zero sum.
        fvProbabilities[k] = fvScores[k] > kNegligibleScore ? fvProbabilities[k] / sum : 0.0;
        // Strictly greater, so a tie goes to the earlier category: 0.5 and 0.5 predict category 0.
        if (fvProbabilities[k] > bestProbability) {
            bestProbability = fvProbabilities[k];
            predicted = k;
        }
    }

    if (fCategoryCount > 0) SetPredictedCategory(*daResult, predicted, created);

    if (!fPredictionOnly) {
        // A reused result can still have an empty list, after a record that stopped or one scored
        // for the prediction only. Appending to a filled list would repeat the categories with
        // each record.
        const bool append = created || daResult->GetAllValuePercent().empty();
        for (int k = 0; k < fCategoryCount; ++k) {
            if (append) {
                // A clone, because the result deletes the values in its list.
                daResult->AddValuePercent(fvCategoryValues[k]->Clone(), fvProbabilities[k]);
            } else {
                // The pairs were appended in category order, so position k is where the search is
                // told to look first.
                daResult->SetPercent(fvCategoryValues[k], fvProbabilities[k], static_cast<size_t>(k));
            }
        }
    }
    return AkScore::AkStatus();
}

void DAModel::Display(std::ostream& out) const {
    out << "Start Display Discriminant Model" << "\n\n";
    out << "Number of Canonical discriminant functions: " << fFunctionCount << "\n";
    out << "Canonical Discriminant Function Names:" << "\n";
    for (size_t i = 0; i < fvFunctionNames.size(); ++i) {
        out << fvFunctionNames[i] << "; ";
        // The tenth name ends a line, so 12 names are shown as 10 and 2.
        if ((i + 1) % kDisplayPerLine == 0) out << "\n";
    }
    out << "\n\nNumber of prodictors: " << fPredictorCount << "\n";
    out << "Predictor Names:\n";
    for (size_t i = 0; i < fvPredictorNames.size(); ++i) {
        out << fvPredictorNames[i] << ";  ";
        if ((i + 1) % kDisplayPerLine == 0) out << "\n";
    }
    out << "\n\n";
    out << "Result Categories: " << fCategoryCount << "\n\n";
    out << "Cofficients Matrix: \n\n";
    fpImp->GetFunctionCoefficients().Display(out);
    out << "Discriminant Function Constants Matrix:\n";
    fpImp->GetFunctionConstants().Display(out);
    out << "\nfBar Matrix:\n";
    for (const DMatrix& centroid : fpImp->GetFGCs()) centroid.Display(out);
    out << "\nInverse Covariance Matrices:\n";
    for (const DMatrix& invCov : fpImp->GetInvCovs()) invCov.Display(out);
    out << "\nAbsolute Dinv: \n";
    for (size_t i = 0; i < fvAbsoluteDinv.size(); ++i) {
        out << fvAbsoluteDinv[i] << ";   ";
        if ((i + 1) % kDisplayPerLine == 0) out << "\n";
    }
    out << "\n\n";
    out << "Prior probabilities:\n";
    for (double prior : fvPriors) out << prior << ";  ";
    out << "\n\nTarget Variable Display: \n";
    if (fpTargetVar != nullptr) fpTargetVar->Display(out);
    out << "\nEnd Display Discriminant Model" << "\n\n";
}

} // namespace AkVelmoraScore_820
