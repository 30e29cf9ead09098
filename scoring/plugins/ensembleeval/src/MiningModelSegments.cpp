// Scoring of the segmented form: the segments whose predicates hold score the record and are
// combined by the segmentation's method, the first of them answers (select first), or they
// answer in turn, each one's outputs read by those after it (model chain).
#include "ensembleeval/MiningModel.h"

#include "ensembleeval/EnsembleStatus.h"
#include "ensembleeval/MiningModelResults.h"

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreResultField.h"
#include "pmmlcore/ScorePredicate.h"
#include "pmmlcore/ScoreValue.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformationDictionary.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace AkVelmoraScore_820 {

namespace {

using Method = MiningModel::SegmentMethod;

bool IsClassMethod(Method method) {
    return method == Method::kMajorityVote || method == Method::kWeightedMajorityVote || method == Method::kAverage ||
           method == Method::kWeightedAverage || method == Method::kMedian || method == Method::kMax;
}

bool Weighted(Method method) { return method == Method::kWeightedMajorityVote || method == Method::kWeightedAverage; }

// The median of the first n numbers of values, which are sorted in place.
double Median(std::vector<double>& values, std::size_t n) {
    std::sort(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
    if (n % 2 == 1) return values[n / 2];
    return (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// *category == value. Two texts of the same bytes are equal without the comparison's virtual
// calls and trimming of trailing blanks; every other pair is compared by the category.
bool SameCategory(const ScoreValue& category, const ScoreValue& value) {
    if (typeid(category) == typeid(StringValue) && typeid(value) == typeid(StringValue) &&
        static_cast<const StringValue&>(category).Text() == static_cast<const StringValue&>(value).Text()) {
        return true;
    }
    return category == value;
}

// Whether value is a text value of the bytes of text (a category's text; null for a category
// of another kind), which SameCategory answers as equal too.
bool IsCategoryText(const std::string* text, const ScoreValue* value) {
    return text != nullptr && value != nullptr && typeid(*value) == typeid(StringValue) &&
           static_cast<const StringValue*>(value)->Text() == *text;
}

} // namespace

void MiningModel::AddSegment(ScorePredicate* predicate, double weight, ScoreModel* model) {
    fvSegmentPredicates.push_back(predicate);
    fvSegmentWeights.push_back(weight);
    fvSegmentModels.push_back(model);
    fvSegmentOutputs.emplace_back();
    if (predicate != nullptr && predicate->IsDerivedPredictor()) fSegmentsNeedDerived = true;
    // Members of any kind may take the numbers read once; a nested MiningModel that writes
    // into the record turns the sharing off, as the segments after it read what it wrote.
    if (auto* nested = dynamic_cast<const MiningModel*>(model)) {
        if (nested->WritesIntoRecord()) fSegmentsShareValues = false;
    } else if (auto* base = dynamic_cast<BaseModel*>(model)) {
        base->SetSharedFieldValues(&fSharedValues);
    }
}

bool MiningModel::WritesIntoRecord() const {
    if (fSegmentMethod == SegmentMethod::kModelChain) return true;
    if (fSegmentMethod != SegmentMethod::kNone) return false;
    return !fOldEnsemble;
}

void MiningModel::AddSegmentOutput(std::size_t i, const std::string& name, OutputFeature feature, ScoreValue* category) {
    if (i >= fvSegmentOutputs.size()) {
        delete category;
        return;
    }
    fvSegmentOutputs[i].push_back({name, feature, category});
}

void MiningModel::WriteSegmentOutputs(ScoreCaseRecord* record, std::size_t i, const ScoreResult* memberResult) const {
    const ScoreValue* prediction = memberResult->GetPrediction();
    for (const SegmentOutput& output : fvSegmentOutputs[i]) {
        ScoreValue* held = record->Get(output.name);
        if (output.feature == OutputFeature::kSegmentField) {
            // The value the segment's model wrote under the field's name: a number, a text, or
            // the missing value of the field's kind when it wrote none.
            const auto* named = dynamic_cast<const ScoreResultField*>(memberResult);
            const ScoreValue* value = named != nullptr ? named->GetResultValue(output.name) : nullptr;
            const bool text = value != nullptr ? value->GetType() == ScoreValue::STRING
                                               : held != nullptr && held->GetType() == ScoreValue::STRING;
            if (held == nullptr) {
                record->Add(output.name, text ? static_cast<ScoreValue*>(new StringValue(value != nullptr ? value->GetString() : std::string()))
                                              : new NumericValue(value != nullptr ? value->GetDouble() : NumericValue::GetSysmisValue()));
            } else if (text) {
                record->SetValue(output.name, value != nullptr ? value->GetString() : std::string());
            } else {
                record->SetValue(output.name, value != nullptr ? value->GetDouble() : NumericValue::GetSysmisValue());
            }
            continue;
        }
        if (output.feature == OutputFeature::kProbability) {
            const auto* classes = dynamic_cast<const ScoreClsResult*>(memberResult);
            double p = NumericValue::GetSysmisValue();
            if (output.category == nullptr) {
                p = memberResult->GetConfidence();
            } else if (classes != nullptr) {
                const double percent = classes->GetPercent(output.category);
                if (percent >= 0.0) p = percent;
            }
            if (held == nullptr) {
                record->Add(output.name, new NumericValue(p));
            } else {
                record->SetValue(output.name, p);
            }
            continue;
        }
        const bool text = output.feature == OutputFeature::kPredictedDisplayValue ||
                          (prediction != nullptr && prediction->GetType() == ScoreValue::STRING);
        if (prediction == nullptr) {
            // No prediction: the field holds the missing value of its kind.
            if (held == nullptr) {
                record->Add(output.name, text ? static_cast<ScoreValue*>(new StringValue(std::string()))
                                              : new NumericValue(NumericValue::GetSysmisValue()));
            } else if (text) {
                record->SetValue(output.name, std::string());
            } else {
                record->SetValue(output.name, NumericValue::GetSysmisValue());
            }
        } else if (held == nullptr) {
            record->Add(output.name, text ? static_cast<ScoreValue*>(new StringValue(prediction->GetString()))
                                          : prediction->Clone());
        } else if (text) {
            record->SetValue(output.name, prediction->GetString());
        } else {
            record->SetValue(output.name, prediction->GetDouble());
        }
    }
}

AkScore::AkStatus MiningModel::GetChainScore(const ScoreCaseRecord* record, const ScoreCaseRecord* derived,
                                             ScoreResult*& result, bool derivedGiven) {
    // Each true segment scores into a result of its own kept for the next record; the last
    // one's result is handed to the caller in exchange for the caller's object.
    const std::size_t segments = fvSegmentModels.size();
    if (fvChainResults.size() < segments) fvChainResults.resize(segments, nullptr);
    auto* writable = const_cast<ScoreCaseRecord*>(record);
    const bool ownOutputs = !fOutputFields.IsEmpty();
    if (ownOutputs) fvSegmentAnswers.assign(segments, nullptr);
    std::size_t last = segments;
    for (std::size_t i = 0; i < segments; ++i) {
        if (!SegmentSelected(i, record, derived)) continue;
        AkScore::AkStatus status = fvSegmentModels[i]->GetScore(record, fvChainResults[i], derivedGiven);
        if (!status.IsOK()) return status;
        if (fvChainResults[i] == nullptr) return EnsembleStatus::Error(EnsembleStatus::kNoAnswer);
        WriteSegmentOutputs(writable, i, fvChainResults[i]);
        if (ownOutputs) fvSegmentAnswers[i] = fvChainResults[i];
        last = i;
    }
    if (last == segments) return EnsembleStatus::Error(EnsembleStatus::kNoAnswer);
    // Under a rescaling Target the last segment's result stays here and its value is rescaled.
    if (Rescales()) return WriteRescaledAnswer(fvChainResults[last], result);
    // The chain's own Output fields are held in a result of the ensemble's kind; every
    // segment's result stays here for the fields of a named segment.
    if (ownOutputs) return WriteOwnAnswer(fvChainResults[last], result);
    std::swap(result, fvChainResults[last]);
    return AkScore::AkStatus();
}

bool MiningModel::SegmentSelected(std::size_t i, const ScoreCaseRecord* record, const ScoreCaseRecord* derived) const {
    const ScorePredicate* predicate = fvSegmentPredicates[i];
    if (predicate == nullptr) return true;
    // An unknown answer (a missing value) leaves the segment out, as false does.
    const ScorePredicate::PredicateResult answer = predicate->Evaluate(record, derived);
    return answer == ScorePredicate::kPredTrue || answer == ScorePredicate::kPredSurrogateTrue;
}

int MiningModel::CategoryIndex(const ScoreValue* value, std::size_t hint) const {
    if (value == nullptr) return -1;
    if (hint < fCategories.size() && SameCategory(*fCategories[hint], *value)) return static_cast<int>(hint);
    for (std::size_t k = 0; k < fCategories.size(); ++k) {
        if (SameCategory(*fCategories[k], *value)) return static_cast<int>(k);
    }
    return -1;
}

AkScore::AkStatus MiningModel::AddMemberClasses(std::size_t segment, double weight, std::size_t voters) {
    const ScoreValue* prediction = fpMemberResult->GetPrediction();
    const bool vote = fSegmentMethod == Method::kMajorityVote || fSegmentMethod == Method::kWeightedMajorityVote;
    const ScoreClsResult* classes =
        IsValuePercentKind(fpMemberResult->GetScoreResultType()) ? fMemberClasses(fpMemberResult) : nullptr;
    const std::size_t categories = fCategories.size();
    // A member answers a probability per category; one that lists none gives its predicted
    // category probability 1, and a vote counts the predicted category only.
    if (vote || classes == nullptr || classes->GetAllValuePercent().empty()) {
        const int k = CategoryIndex(prediction, 0);
        if (k < 0) return EnsembleStatus::Error(EnsembleStatus::kNoAnswer);
        if (fSegmentMethod == Method::kMedian) {
            for (std::size_t c = 0; c < categories; ++c) fvMemberScores[c][voters] = c == static_cast<std::size_t>(k) ? 1.0 : 0.0;
        } else if (fSegmentMethod == Method::kMax) {
            fvScores[static_cast<std::size_t>(k)] = std::max(fvScores[static_cast<std::size_t>(k)], 1.0);
        } else {
            fvScores[static_cast<std::size_t>(k)] += weight;
        }
        return AkScore::AkStatus();
    }
    const std::vector<ScoreClsResult::ValuePercent>& pairs = classes->GetAllValuePercent();
    std::vector<std::size_t>& hints = fvPairHints[segment];
    if (hints.size() < pairs.size()) hints.resize(pairs.size(), 0);
    if (fSegmentMethod == Method::kMedian) {
        for (std::size_t c = 0; c < categories; ++c) fvMemberScores[c][voters] = 0.0;
    }
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        // The category of the pair's position in the member's last answer, most often.
        const std::size_t hint = hints[p];
        const std::string* text = hint < fvCategoryTexts.size() ? fvCategoryTexts[hint] : nullptr;
        const int k = IsCategoryText(text, pairs[p].first) ? static_cast<int>(hint) : CategoryIndex(pairs[p].first, hint);
        // A probability of a category the target does not know cannot be combined.
        if (k < 0) return EnsembleStatus::Error(EnsembleStatus::kNoAnswer);
        hints[p] = static_cast<std::size_t>(k);
        const double probability = pairs[p].second;
        double& cell = fvScores[static_cast<std::size_t>(k)];
        if (fSegmentMethod == Method::kMedian) {
            fvMemberScores[static_cast<std::size_t>(k)][voters] = probability;
        } else if (fSegmentMethod == Method::kMax) {
            cell = std::max(cell, probability);
        } else {
            cell += weight * probability;
        }
    }
    return AkScore::AkStatus();
}

AkScore::AkStatus MiningModel::CombineSegments(const ScoreCaseRecord* record, const ScoreCaseRecord* derived,
                                               bool derivedGiven, int& best, double& value) {
    const bool classification = IsClassMethod(fSegmentMethod) && GetModelType() != kTypeRegression;
    const std::size_t segments = fvSegmentModels.size();
    const std::size_t categories = fCategories.size();
    if (classification) {
        fvScores.assign(categories, 0.0);
        if (fSegmentMethod == Method::kMedian) {
            fvMemberScores.resize(categories);
            for (std::vector<double>& row : fvMemberScores) row.resize(segments, 0.0);
        }
        if (fvPairHints.size() < segments) fvPairHints.resize(segments);
    } else {
        fvSortBuffer.resize(segments);
    }
    std::size_t voters = 0;
    double weightSum = 0.0;
    value = 0.0;
    // A member without a prediction for the record (a tree without a true child, a member that
    // cannot score it) casts no vote and adds nothing to an average, a median or a maximum;
    // only a sum needs every term. The first such member's status is the record's when no
    // member answers.
    const bool everyMember = fSegmentMethod == Method::kSum;
    AkScore::AkStatus unanswered = EnsembleStatus::Error(EnsembleStatus::kNoAnswer);
    bool unansweredKept = false;
    // The record does not change while its segments score: they share one reading of it.
    const SharedFieldScope sharing(fSegmentsShareValues ? &fSharedValues : nullptr, record);
    for (std::size_t i = 0; i < segments; ++i) {
        if (!SegmentSelected(i, record, derived)) continue;
        AkScore::AkStatus status = fvSegmentModels[i]->GetScore(record, fpMemberResult, derivedGiven);
        const bool answered = !status.IsError() && fpMemberResult != nullptr && fpMemberResult->GetPrediction() != nullptr;
        if (!answered && !everyMember) {
            if (status.IsError() && !unansweredKept) {
                unanswered = status;
                unansweredKept = true;
            }
            continue;
        }
        if (!status.IsOK()) return status;
        if (fpMemberResult == nullptr) return EnsembleStatus::Error(EnsembleStatus::kNoAnswer);
        const double weight = Weighted(fSegmentMethod) ? fvSegmentWeights[i] : 1.0;
        if (classification) {
            status = AddMemberClasses(i, weight, voters);
            if (!status.IsOK()) return status;
        } else {
            const ScoreValue* prediction = fpMemberResult->GetPrediction();
            if (prediction == nullptr) return EnsembleStatus::Error(EnsembleStatus::kNoAnswer);
            const double y = prediction->GetDouble();
            if (!std::isfinite(y)) return EnsembleStatus::Error(EnsembleStatus::kNoAnswer);
            fvSortBuffer[voters] = y;
            if (fSegmentMethod == Method::kMax) {
                value = voters == 0 ? y : std::max(value, y);
            } else if (fSegmentMethod != Method::kMedian) {
                value += weight * y;
            }
        }
        weightSum += weight;
        ++voters;
    }
    if (voters == 0) return unanswered;
    if (weightSum <= 0.0) return EnsembleStatus::Error(EnsembleStatus::kNoAnswer);
    if (!classification) {
        if (fSegmentMethod == Method::kMedian) {
            value = Median(fvSortBuffer, voters);
        } else if (fSegmentMethod == Method::kAverage || fSegmentMethod == Method::kWeightedAverage) {
            value /= weightSum;
        }
        return AkScore::AkStatus();
    }
    best = 0;
    double bestScore = -1.0;
    for (std::size_t k = 0; k < categories; ++k) {
        double& score = fvScores[k];
        if (fSegmentMethod == Method::kMedian) {
            score = Median(fvMemberScores[k], voters);
        } else if (fSegmentMethod != Method::kMax) {
            // Vote shares and (weighted) mean probabilities.
            score /= weightSum;
        }
        // Ties go to the first category in the target's order.
        if (score > bestScore) {
            bestScore = score;
            best = static_cast<int>(k);
        }
    }
    return AkScore::AkStatus();
}

AkScore::AkStatus MiningModel::GetSegmentedScore(const ScoreCaseRecord* record, ScoreResult*& result,
                                                 bool derivedGiven) {
    if (record == nullptr) return EnsembleStatus::Error(EnsembleStatus::kInvalidRecord);
    const ScoreCaseRecord* derived = nullptr;
    TransformationDictionary* transformations = GetTransformationDictionary();
    if (fSegmentsNeedDerived && transformations != nullptr && !derivedGiven) {
        derived = transformations->GetValuesForDerivedVars(record, GetDictionary());
    }
    const std::size_t segments = fvSegmentModels.size();
    if (fSegmentMethod == Method::kSelectFirst) {
        for (std::size_t i = 0; i < segments; ++i) {
            if (!SegmentSelected(i, record, derived)) continue;
            if (!Rescales()) return fvSegmentModels[i]->GetScore(record, result, derivedGiven);
            const AkScore::AkStatus status = fvSegmentModels[i]->GetScore(record, fpAnswerSource, derivedGiven);
            if (status.IsError()) return status;
            const AkScore::AkStatus written = WriteRescaledAnswer(fpAnswerSource, result);
            return written.IsError() ? written : status;
        }
        return EnsembleStatus::Error(EnsembleStatus::kNoAnswer);
    }
    if (fSegmentMethod == Method::kModelChain) return GetChainScore(record, derived, result, derivedGiven);

    const bool regression = GetModelType() == kTypeRegression;
    const int ownKind = regression ? ScoreResult::RT_MINING_REG : ScoreResult::RT_MINING_CLS;
    int best = 0;
    double value = 0.0;
    AkScore::AkStatus status = CombineSegments(record, derived, derivedGiven, best, value);
    if (!status.IsOK()) return status;
    const bool fresh = result == nullptr || result->GetScoreResultType() != ownKind;
    if (fresh) {
        delete result;
        result = CreateMiningScoreResult();
    }
    if (regression) {
        WriteValue(result, value);
    } else {
        WriteClasses(result, fresh, best);
    }
    return status;
}

} // namespace AkVelmoraScore_820
