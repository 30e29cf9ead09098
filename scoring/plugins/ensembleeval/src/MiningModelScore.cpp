// Scoring of the ensemble: the chained form and the ensemble form with its combination rules.
#include "ensembleeval/MiningModel.h"

#include "ensembleeval/MiningModelResults.h"

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreResultField.h"
#include "ensembleeval/EnsembleStatus.h"
#include "pmmlcore/StringValue.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace AkVelmoraScore_820 {

using namespace PMMLModelTags;

namespace {

// Result kinds that give one value each (the others with pairs fill the matrix).
bool IsSingleValueKind(int type) {
    // Members of these kinds add a prediction but fill no column of the probability matrix.
    switch (type) {
    case ScoreResult::RT_TREE_REG:
    case ScoreResult::RT_LR:
    case ScoreResult::RT_NNET_REG:
    case ScoreResult::RT_SVM_REG:
    case ScoreResult::RT_KNN_REG:
    case ScoreResult::RT_MINING_REG:
    case ScoreResult::RT_REG_MODEL_REG: return true;
    default: return false;
    }
}

bool IsVotingRule(const std::string& rule) {
    return rule == XML_ATT_VAL_MAJORITY || rule == XML_ATT_VAL_WEIGHTED_MAJORITY;
}

// The median of the first n numbers of values, which are sorted in place.
double SortedMedian(std::vector<double>& values, std::size_t n) {
    // Only the first n entries are sorted, and n must be at least 1 because an even n reads index
    // n / 2 - 1. With three values 0.2, 0.9, 0.5 the answer is 0.5; with 0.1, 0.4, 0.6, 0.9 it is
    // (0.4 + 0.6) / 2 = 0.5.
    std::sort(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
    if (n % 2 == 1) return values[n / 2];
    return (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// A null on either side never matches, not even another null, so an unknown category collects no
// votes.
bool Equal(const ScoreValue* a, const ScoreValue* b) { return a != nullptr && b != nullptr && *a == *b; }

} // namespace

// Scores first, then clears a stale answer, then fills the Output fields. The result may be reused
// from the record before, so on an error the old answer has to be wiped before the caller sees it.
// The status of the scoring is returned unchanged.
AkScore::AkStatus MiningModel::GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) {
    const AkScore::AkStatus status = ScoreByKind(record, result, derivedGiven);
    if (status.IsError() && result != nullptr) ForgetAnswer(*result);
    if (!fOutputFields.IsEmpty() && result != nullptr) {
        // A failed record's Output fields are missing, not the values of the record before.
        if (auto* fields = dynamic_cast<ScoreResultField*>(result)) {
            if (status.IsError()) fOutputFields.FillMissing(*fields);
            else fOutputFields.Fill(record, *result, nullptr, *fields, fvSegmentAnswers.data(), fvSegmentAnswers.size());
        }
    }
    return status;
}

// Segmentation takes precedence over the ensemble form, and the chained form is what remains when
// neither is set.
AkScore::AkStatus MiningModel::ScoreByKind(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) {
    if (fSegmentMethod != SegmentMethod::kNone) return GetSegmentedScore(record, result, derivedGiven);
    if (fOldEnsemble) return GetOldEnsembleScore(record, result, derivedGiven);
    return GetStandardScore(record, result, derivedGiven);
}

// Copies a member's output fields into the record so that the next member of the chain can read
// them as inputs. A field the record lacks is added as a clone; one it already has is overwritten,
// as a string or as a number by the type of the new value. A member without output fields changes
// nothing.
void MiningModel::WriteOutputs(ScoreCaseRecord* record, const ScoreResult* memberResult) {
    const auto* outputs = dynamic_cast<const ScoreResultField*>(memberResult);
    if (outputs == nullptr || record == nullptr) return;
    for (const auto& [name, value] : outputs->GetMapResultValue()) {
        if (value == nullptr) continue;
        if (record->Get(name) == nullptr) {
            record->Add(name, value->Clone());
        } else if (value->GetType() == ScoreValue::STRING) {
            record->SetValue(name, value->GetString());
        } else {
            record->SetValue(name, value->GetDouble());
        }
    }
}

// Runs the members in order, each seeing the outputs written by those before it, and answers with
// the last one. For a rescaled regression the last member's result is kept apart and its value is
// then written, rescaled, into the caller's result.
AkScore::AkStatus MiningModel::GetStandardScore(const ScoreCaseRecord* record, ScoreResult*& result,
                                                bool derivedGiven) {
    // A chain without members has nothing to answer with.
    if (fBaseModels.empty()) return EnsembleStatus::Error(EnsembleStatus::kNoAnswer);
    AkScore::AkStatus status;
    // Every member but the last scores into a result of its own kept for the next record; the
    // last one scores into the caller's result, which it reuses or replaces.
    if (fvChainResults.size() < fBaseModels.size() - 1) fvChainResults.resize(fBaseModels.size() - 1, nullptr);
    // The const is cast away because the chain passes values on through the record itself: after
    // this call the caller's record also holds the members' output fields.
    auto* writable = const_cast<ScoreCaseRecord*>(record);
    const bool rescaled = Rescales();
    for (std::size_t i = 0; i < fBaseModels.size(); ++i) {
        const bool last = i + 1 == fBaseModels.size();
        // With three members and no rescaling, members 0 and 1 use fvChainResults[0] and [1] and
        // member 2 uses the caller's result. With rescaling member 2 uses fpAnswerSource, so that
        // the raw value is not mixed up with the rescaled one in a reused result.
        ScoreResult*& memberResult = last ? (rescaled ? fpAnswerSource : result) : fvChainResults[i];
        status = fBaseModels[i]->GetScore(record, memberResult, derivedGiven);
        // A failed member ends the chain: the members after it would score without its outputs.
        if (status.IsError()) return status;
        WriteOutputs(writable, memberResult);
    }
    if (rescaled) {
        const AkScore::AkStatus written = WriteRescaledAnswer(fpAnswerSource, result);
        if (written.IsError()) return written;
    }
    return status;
}

// Prepares a result of the right kind, polls the voters into the shared matrix and prediction
// list, then combines them by the model's function. Initialize has to come before the polling,
// since it sets the number of voters and removes the cells of the record before.
AkScore::AkStatus MiningModel::GetOldEnsembleScore(const ScoreCaseRecord* record, ScoreResult*& result,
                                                   bool derivedGiven) {
    if (record == nullptr) return EnsembleStatus::Error(EnsembleStatus::kInvalidRecord);
    // A result of the kind this model answers is reused; any other is replaced, since the
    // combination writes through the interface of its own kind.
    const int ownKind = GetModelType() == kTypeRegression ? ScoreResult::RT_MINING_REG : ScoreResult::RT_MINING_CLS;
    // Remembered because WriteClasses must append the categories to a new result but can update
    // those of a reused one.
    const bool fresh = result == nullptr || result->GetScoreResultType() != ownKind;
    if (fresh) {
        delete result;
        result = CreateMiningScoreResult();
    }
    Initialize();
    AkScore::AkStatus status = FillProbMatrixPredVec(record, derivedGiven);
    if (!status.IsOK()) return status;
    switch (GetModelType()) {
    case kTypeClassification: return ScoreCls(result, fresh);
    case kTypeRegression: return ScoreReg(result);
    // Without a known function there is no combination to answer with.
    default: return EnsembleStatus::Error(EnsembleStatus::kNoAnswer);
    }
}

void MiningModel::Initialize() {
    const ScoreDictVar* target = GetTargetVar();
    fNumCategories = target != nullptr ? target->GetNumberOfCats() : 0;
    // The last member is not a voter: with five members the first four are polled, and with one
    // member there is no voter and FillProbMatrixPredVec reports an error.
    fNumVoters = static_cast<int>(fBaseModels.size()) - 1;
    const std::size_t rows = static_cast<std::size_t>(std::max(fNumCategories, 0));
    const std::size_t columns = static_cast<std::size_t>(std::max(fNumVoters, 0));
    fProbMatrix.resize(rows);
    // The matrix has a row per target category and a column per voter. Resetting to -1.0 marks
    // cells that no member has filled; without it a member with fewer categories would leave
    // probabilities of the previous record in place.
    for (std::vector<double>& row : fProbMatrix) row.assign(columns, -1.0);
    // Only the count is reset. The values stay in fMemberPredictions so that CollectPrediction can
    // overwrite them without a new allocation, and entries at or beyond the count are stale.
    fNumPredictions = 0;
}

// Checked before any member is scored. Regression accepts just the average and the median; the
// maximum, the weighted average and the votes need classes.
bool MiningModel::RuleAllowed() const {
    const std::string& rule = fCombinerType;
    switch (GetModelType()) {
    case kTypeClassification:
        return rule == XML_ATT_VAL_AVERAGE || rule == XML_ATT_VAL_MAXIMUM || rule == XML_ATT_VAL_MEDIAN ||
               rule == XML_ATT_VAL_WEIGHTED_AVERAGE || IsVotingRule(rule);
    case kTypeRegression: return rule == XML_ATT_VAL_AVERAGE || rule == XML_ATT_VAL_MEDIAN;
    default: return true;
    }
}

// Stores a copy of the prediction in the next slot, in place when the slot already holds a value
// of the same type. A null prediction is not counted, so the count then falls short of the number
// of voters and the voting rules and ScoreReg refuse to answer.
void MiningModel::CollectPrediction(const ScoreValue* prediction) {
    if (prediction == nullptr) return;
    if (fNumPredictions < fMemberPredictions.size()) {
        ScoreValue*& slot = fMemberPredictions[fNumPredictions];
        auto* number = dynamic_cast<NumericValue*>(slot);
        auto* text = dynamic_cast<StringValue*>(slot);
        if (number != nullptr && prediction->GetType() == ScoreValue::NUMERIC) {
            number->SetDoubleValue(prediction->GetDouble());
        } else if (text != nullptr && prediction->GetType() == ScoreValue::STRING) {
            text->SetString(prediction->GetString());
        } else {
            // The slot holds another type, for instance a number where a string is now needed, so
            // it is freed and replaced by a clone.
            delete slot;
            slot = prediction->Clone();
        }
    } else {
        fMemberPredictions.push_back(prediction->Clone());
    }
    ++fNumPredictions;
}

// Scores the voters one after another through the single fpMemberResult, so whatever is needed
// from a member must be copied out before the next one runs. The first status that is not OK ends
// the polling.
AkScore::AkStatus MiningModel::FillProbMatrixPredVec(const ScoreCaseRecord* record, bool derivedGiven) {
    if (!RuleAllowed()) return EnsembleStatus::Error(EnsembleStatus::kRuleNotAllowed);
    if (fNumVoters <= 0) return EnsembleStatus::Error(EnsembleStatus::kNoAnswer);
    const bool voting = IsVotingRule(fCombinerType);
    // Advances only when a member fills a column, so it can lag behind j.
    std::size_t column = 0;
    for (int j = 0; j < fNumVoters; ++j) {
        AkScore::AkStatus status = fBaseModels[j]->GetScore(record, fpMemberResult, derivedGiven);
        if (!status.IsOK()) return status;
        if (fpMemberResult == nullptr) continue;
        const int type = fpMemberResult->GetScoreResultType();
        if (IsValuePercentKind(type)) {
            const ScoreClsResult* classes = fMemberClasses(fpMemberResult);
            if (classes == nullptr) continue;
            const std::vector<ScoreClsResult::ValuePercent>& pairs = classes->GetAllValuePercent();
            // A member with more categories than the target cannot be placed in the matrix.
            if (pairs.size() > fProbMatrix.size()) return EnsembleStatus::Error(EnsembleStatus::kNoAnswer);
            // Pairs are placed by position, not by category value: row k takes the member's k-th
            // pair. Members must therefore list their categories in the order of the target for a
            // row to match fCategories.
            for (std::size_t k = 0; k < pairs.size(); ++k) fProbMatrix[k][column] = pairs[k].second;
            ++column;
            // Only the votes need the predicted class; the other rules work from the matrix alone.
            if (voting) CollectPrediction(fpMemberResult->GetPrediction());
        } else if (IsSingleValueKind(type)) {
            CollectPrediction(fpMemberResult->GetPrediction());
        }
    }
    return AkScore::AkStatus();
}

// Turns accuracies into vote shares by log10(w / (1 - w)), cut off at 0, divided by the sum.
// Weights 0.9, 0.5 and 0.3 give about 0.954, 0 and 0 (the last is negative before the cut), hence
// shares 1, 0 and 0. DoClsScore has already refused a weight of 1 or more, for which the ratio has
// no usable logarithm.
void MiningModel::VotingWeights(std::vector<double>& v) const {
    v.assign(static_cast<std::size_t>(fNumVoters), 0.0);
    double sum = 0.0;
    for (double w : fWeights) sum += std::max(std::log10(w / (1.0 - w)), 0.0);
    for (std::size_t j = 0; j < v.size() && j < fWeights.size(); ++j) {
        const double w = fWeights[j];
        const double share = std::max(std::log10(w / (1.0 - w)), 0.0) / sum;
        // When no weight exceeds 0.5 the sum is 0 and 0 / 0 gives NaN; the share then becomes 0.
        v[j] = std::isnan(share) ? 0.0 : share;
    }
}

// Fills one score per category and sets best to the index of the winner. The non-voting rules
// reduce each matrix row to a number and take the largest; the voting rules first elect a category
// from the predictions and then score that category alone.
AkScore::AkStatus MiningModel::DoClsScore(std::vector<double>& scores, int& best) {
    const std::string& rule = fCombinerType;
    const std::size_t rows = static_cast<std::size_t>(fNumCategories);
    const std::size_t voters = static_cast<std::size_t>(fNumVoters);
    best = 0;
    // The winner is indexed among the categories: a target whose categories are not all known
    // by value cannot be scored.
    if (rows == 0 || fCategories.size() < rows) return EnsembleStatus::Error(EnsembleStatus::kNoAnswer);
    double weightSum = 0.0;
    for (double w : fWeights) weightSum += w;
    const bool weighted = rule == XML_ATT_VAL_WEIGHTED_AVERAGE || rule == XML_ATT_VAL_WEIGHTED_MAJORITY;
    // The weighted average divides by this sum, so a sum of zero cannot be used.
    if (weighted && weightSum == 0.0) return EnsembleStatus::Error(EnsembleStatus::kNoAnswer);
    if (rule == XML_ATT_VAL_WEIGHTED_MAJORITY &&
        std::any_of(fWeights.begin(), fWeights.end(), [](double w) { return w >= 1.0; })) {
        return EnsembleStatus::Error(EnsembleStatus::kNoAnswer);
    }

    if (!IsVotingRule(rule)) {
        scores.assign(rows, 0.0);
        // Lies below any probability, so a first row scoring 0 can still win. The comparison is
        // strict: on a tie the earlier category stays the winner.
        double bestScore = -1.0;
        for (std::size_t i = 0; i < rows; ++i) {
            const std::vector<double>& row = fProbMatrix[i];
            double score = 0.0;
            if (rule == XML_ATT_VAL_AVERAGE) {
                for (double cell : row) score += cell;
                score /= static_cast<double>(voters);
            } else if (rule == XML_ATT_VAL_MAXIMUM) {
                // Starting from 0, the maximum ignores cells still at -1.0.
                for (double cell : row) score = std::max(score, cell);
            } else if (rule == XML_ATT_VAL_MEDIAN) {
                // Sorting a copy keeps the matrix columns in voter order.
                fvSortBuffer.assign(row.begin(), row.end());
                score = SortedMedian(fvSortBuffer, voters);
            } else if (rule == XML_ATT_VAL_WEIGHTED_AVERAGE) {
                // Weights 1 and 3 with probabilities 0.2 and 0.6 give 0.25 * 0.2 + 0.75 * 0.6 =
                // 0.5. A voter without a weight adds nothing.
                for (std::size_t j = 0; j < voters && j < fWeights.size(); ++j) score += fWeights[j] / weightSum * row[j];
            } else {
                return EnsembleStatus::Error(EnsembleStatus::kRuleNotAllowed);
            }
            scores[i] = score;
            if (score > bestScore) {
                bestScore = score;
                best = static_cast<int>(i);
            }
        }
        return AkScore::AkStatus();
    }

    // The voting rules count one prediction per voter.
    if (fNumPredictions != voters) return EnsembleStatus::Error(EnsembleStatus::kNoAnswer);
    const bool weightedVote = rule == XML_ATT_VAL_WEIGHTED_MAJORITY;
    if (weightedVote) VotingWeights(fvVoteWeights);
    // A category needs more than 0 votes to take the lead, and a tie goes to the earlier one. If
    // nothing matches, best stays 0.
    double bestScore = 0.0;
    for (std::size_t i = 0; i < rows; ++i) {
        double votes = 0.0;
        for (std::size_t j = 0; j < voters; ++j) {
            if (Equal(fMemberPredictions[j], fCategories[i])) votes += weightedVote ? fvVoteWeights[j] : 1.0;
        }
        if (votes > bestScore) {
            bestScore = votes;
            best = static_cast<int>(i);
        }
    }
    // The winner's score is the mean probability given to it by the voters who chose it. If three
    // voters predict A, B, A and give A 0.7, 0.4 and 0.9, the score of A is (0.7 + 0.9) / 2 = 0.8
    // and B keeps 0, although it had a vote.
    scores.assign(rows, 0.0);
    const std::vector<double>& row = fProbMatrix[static_cast<std::size_t>(best)];
    const ScoreValue* winner = fCategories[static_cast<std::size_t>(best)];
    double sum = 0.0;
    double divisor = 0.0;
    for (std::size_t j = 0; j < voters; ++j) {
        if (!Equal(fMemberPredictions[j], winner)) continue;
        const double weight = weightedVote ? fvVoteWeights[j] : 1.0;
        sum += weight * row[j];
        divisor += weight;
    }
    // Reached when no vote carried weight; the score is then 0 instead of NaN.
    if (divisor == 0.0) divisor = 1.0;
    scores[static_cast<std::size_t>(best)] = sum / divisor;
    return AkScore::AkStatus();
}

AkScore::AkStatus MiningModel::ScoreCls(ScoreResult* result, bool fresh) {
    int best = 0;
    AkScore::AkStatus status = DoClsScore(fvScores, best);
    if (!status.IsOK()) return status;
    WriteClasses(result, fresh, best);
    return status;
}

// Writes the winner, its score as confidence and a probability per category. The static_cast
// relies on GetOldEnsembleScore having replaced any result of another kind.
void MiningModel::WriteClasses(ScoreResult* result, bool fresh, int best) {
    auto* answer = static_cast<MiningClsResult*>(result);
    const ScoreValue* winner = fCategories[static_cast<std::size_t>(best)];
    ScoreValue* prediction = answer->GetPrediction();
    // A reused result may hold no prediction (a failed call left none) or one of another
    // kind: it then receives a copy of the winner instead of an in-place update.
    auto* text = dynamic_cast<StringValue*>(prediction);
    auto* number = dynamic_cast<NumericValue*>(prediction);
    const bool textTarget = fTargetVar != nullptr && fTargetVar->GetVarType() != ScoreDictVar::kNUMERIC_VAR;
    if (!fresh && textTarget && text != nullptr) {
        text->SetString(winner->GetString());
    } else if (!fresh && !textTarget && number != nullptr) {
        number->SetDoubleValue(winner->GetDouble());
    } else {
        answer->SetPrediction(winner->Clone());
    }
    // In this mode the confidence and probabilities are not touched.
    if (fPredictionOnly) return;
    answer->SetConfidence(fvScores[static_cast<std::size_t>(best)]);
    // ForgetAnswer empties the list after a failure, so a reused result may need its categories
    // appended again.
    const bool append = fresh || answer->GetAllValuePercent().empty();
    for (std::size_t i = 0; i < fvScores.size(); ++i) {
        if (append) {
            // The result deletes its categories, so it must get clones and not the model's own
            // pointers.
            answer->AddValuePercent(fCategories[i]->Clone(), fvScores[i]);
        } else {
            answer->SetPercent(fCategories[i], fvScores[i], i);
        }
    }
}

// Needs one prediction from every voter; a partial set is an error, not an average over fewer
// members.
AkScore::AkStatus MiningModel::ScoreReg(ScoreResult* result) {
    const std::size_t n = fNumPredictions;
    if (n == 0 || n != static_cast<std::size_t>(fNumVoters)) {
        return EnsembleStatus::Error(EnsembleStatus::kNoAnswer);
    }
    double value = 0.0;
    if (fCombinerType == XML_ATT_VAL_AVERAGE) {
        for (std::size_t j = 0; j < n; ++j) value += fMemberPredictions[j]->GetDouble();
        value /= static_cast<double>(n);
    } else if (fCombinerType == XML_ATT_VAL_MEDIAN) {
        fvSortBuffer.resize(n);
        for (std::size_t j = 0; j < n; ++j) fvSortBuffer[j] = fMemberPredictions[j]->GetDouble();
        value = SortedMedian(fvSortBuffer, n);
    } else {
        return EnsembleStatus::Error(EnsembleStatus::kRuleNotAllowed);
    }
    WriteValue(result, value);
    return AkScore::AkStatus();
}

// Classification answers are never rescaled, whatever the target's settings.
bool MiningModel::Rescales() const { return !fTargetRescale.IsIdentity() && GetModelType() == kTypeRegression; }

// Takes the member's numeric prediction and writes it through WriteValue, which does the
// rescaling. A missing or non-numeric prediction is an error, raised before the caller's result is
// replaced.
AkScore::AkStatus MiningModel::WriteRescaledAnswer(const ScoreResult* member, ScoreResult*& result) const {
    const ScoreValue* prediction = member != nullptr ? member->GetPrediction() : nullptr;
    if (prediction == nullptr || prediction->GetType() != ScoreValue::NUMERIC) {
        return EnsembleStatus::Error(EnsembleStatus::kNoAnswer);
    }
    if (result == nullptr || result->GetScoreResultType() != ScoreResult::RT_MINING_REG) {
        delete result;
        result = CreateMiningScoreResult();
    }
    WriteValue(result, prediction->GetDouble());
    return AkScore::AkStatus();
}

// Leaves the result reusable but without an answer: a regression gets the system-missing number, a
// classification a null prediction, confidence -1.0 and no pairs.
void MiningModel::ForgetAnswer(ScoreResult& result) {
    // A result of another kind is a segment's, which its own model answered for.
    if (result.GetScoreResultType() == ScoreResult::RT_MINING_REG) {
        auto* number = dynamic_cast<NumericValue*>(result.GetPrediction());
        if (number != nullptr) number->SetDoubleValue(NumericValue::gSysmisValue);
        else result.SetPrediction(new NumericValue(NumericValue::gSysmisValue));
    } else if (result.GetScoreResultType() == ScoreResult::RT_MINING_CLS) {
        auto& answer = static_cast<MiningClsResult&>(result);
        answer.SetPrediction(nullptr);
        answer.SetConfidence(-1.0);
        // The category copies belong to the result, so they are freed before the pairs that point
        // to them are dropped.
        for (const ScoreClsResult::ValuePercent& pair : answer.GetAllValuePercent()) delete pair.first;
        answer.RemoveValuePercent();
    }
}

// Copies a member's answer into a result of this model's own kind, so that the caller's result
// shares no values with the member. Regression goes through the rescaling path; classification
// copies prediction, confidence and probabilities.
AkScore::AkStatus MiningModel::WriteOwnAnswer(const ScoreResult* member, ScoreResult*& result) {
    if (GetModelType() == kTypeRegression) return WriteRescaledAnswer(member, result);
    const ScoreValue* prediction = member != nullptr ? member->GetPrediction() : nullptr;
    if (prediction == nullptr) return EnsembleStatus::Error(EnsembleStatus::kNoAnswer);
    if (result == nullptr || result->GetScoreResultType() != ScoreResult::RT_MINING_CLS) {
        delete result;
        result = CreateMiningScoreResult();
    }
    auto* answer = static_cast<MiningClsResult*>(result);
    // The prediction in place when it is of the same kind, else a copy.
    ScoreValue* held = answer->GetPrediction();
    if (held != nullptr && typeid(*held) == typeid(StringValue) && prediction->GetType() == ScoreValue::STRING) {
        static_cast<StringValue*>(held)->SetString(prediction->GetString());
    } else if (held != nullptr && typeid(*held) == typeid(NumericValue) && prediction->GetType() == ScoreValue::NUMERIC) {
        static_cast<NumericValue*>(held)->SetDoubleValue(prediction->GetDouble());
    } else {
        answer->SetPrediction(prediction->Clone());
    }
    answer->SetConfidence(member->GetConfidence());
    // The probabilities in place while the member lists the same categories in the same order.
    static const std::vector<ScoreClsResult::ValuePercent> kNone;
    // A member without class probabilities is treated as having an empty list, which clears any
    // pairs left in the answer.
    const ScoreClsResult* classes = fChainClasses(member);
    const std::vector<ScoreClsResult::ValuePercent>& from = classes != nullptr ? classes->GetAllValuePercent() : kNone;
    const std::vector<ScoreClsResult::ValuePercent>& to = answer->GetAllValuePercent();
    // Order matters as well as content: a member listing A, B against an answer holding B, A has
    // its pairs rebuilt, since the update below copies by position.
    bool same = from.size() == to.size();
    for (std::size_t i = 0; i < from.size() && same; ++i) {
        same = from[i].first != nullptr && to[i].first != nullptr && *from[i].first == *to[i].first;
    }
    if (same) {
        for (std::size_t i = 0; i < from.size(); ++i) answer->SetPercent(to[i].first, from[i].second, i);
        return AkScore::AkStatus();
    }
    for (const ScoreClsResult::ValuePercent& pair : to) delete pair.first;
    answer->RemoveValuePercent();
    for (const ScoreClsResult::ValuePercent& pair : from) {
        if (pair.first != nullptr) answer->AddValuePercent(pair.first->Clone(), pair.second);
    }
    return AkScore::AkStatus();
}

// The one place where the target's rescaling is applied, for the combined value of ScoreReg as
// well as for a member's. Callers must pass the raw value, or it would be rescaled twice.
void MiningModel::WriteValue(ScoreResult* result, double raw) const {
    const double value = fTargetRescale.Apply(raw);
    auto* number = dynamic_cast<NumericValue*>(result->GetPrediction());
    if (number != nullptr) {
        number->SetDoubleValue(value);
    } else {
        result->SetPrediction(new NumericValue(value));
    }
}

} // namespace AkVelmoraScore_820
