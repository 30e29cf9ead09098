/*
 * Scores a record with each segment of an ensemble and combines the answers into one. The parser
 * fills the object first, and the object owns the streams, scorers and predicates it was given.
 * Scorable lays out the output entries, and Score later fills those it finds there. Score runs
 * each segment whose predicate holds into one reused work record, KeepSegment saves what is needed
 * in fvResults, and the two combine methods work on the first fScored slots according to fMethod.
 * Settings switches choose between ensemble, base-model and reference answers; with either of the
 * last two on, entries become maps keyed by model ID.
 */
#include "ensemblescorer/ScoringMiningScorer.h"

#include "scorehub/ScoringStatus.h"
#include "scorehub/predicate/ScoringPredicate.h"
#include "scorehub/vocab/AkScoreTags.h"
#include "scorehub/vocab/AkScoringTags.h"
#include "scorehub/xml/ScoringPMMLParser.h"

#include <algorithm>
#include <cctype>

using AkCommon_820::AkStatus;
using AkCommon_820::IAkScore;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;

namespace AkScoring_820 {

namespace {

namespace Method = AkScoringConst;

// The five entries a segment may fill, in the order they are kept for the base-model output.
enum Entry { kPrediction = 0, kProbability = 1, kConfidence = 2, kProbCategory = 3, kStdDev = 4, kEntryCount = 5 };

const char* EntryName(int entry) {
    switch (entry) {
    case kPrediction: return AkScoreTags::AkSCORE_PREDICTION.c_str();
    case kProbability: return AkScoreTags::AkSCORE_PROBABILITY.c_str();
    case kConfidence: return AkScoreTags::AkSCORE_CONFIDENCE.c_str();
    case kProbCategory: return AkScoreTags::AkSCORE_PROBCATEGORY.c_str();
    default: return AkScoreTags::AkSCORE_STDDEV.c_str();
    }
}

// The fallback is returned when the setting cannot be read, whatever the failed call left in
// value.
bool ReadSwitch(const AkSettings& settings, const char* key, bool fallback) {
    bool value = fallback;
    return settings.GetSettingValByName<bool>(key, value) ? value : fallback;
}

// The median of the values (sorted in place): the middle one, or the mean of the two middle
// ones for an even count.
double Median(std::vector<double>& values) {
    std::sort(values.begin(), values.end());
    // There must be at least one value, as an empty list would index before its start; Score
    // returns before combining when no segment answered. For 3, 1, 2, 10 the sorted middle pair is
    // 2 and 3, giving 2.5.
    const size_t n = values.size();
    if (n % 2 == 1) return values[n / 2];
    return (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// The first index of the largest score; -1 when no score is above 0.
int FirstLargestPositive(const std::vector<double>& scores) {
    // The strict comparison keeps the earlier category on equal scores: 0.4 and 0.4 give index 0.
    int best = -1;
    for (size_t c = 0; c < scores.size(); ++c)
        if (scores[c] > 0.0 && (best < 0 || scores[c] > scores[static_cast<size_t>(best)])) best = static_cast<int>(c);
    return best;
}

} // namespace

ScoringMiningScorer::ScoringMiningScorer(AkSettings& settings, AkVarList& varList) : ScoringBaseScorer(settings, varList) {}

// The object owns all these pointers, whether they came from the handler or from RestoreScorer, so
// none may be deleted elsewhere once handed over.
ScoringMiningScorer::~ScoringMiningScorer() {
    for (std::stringstream* stream : fvBaseModels) delete stream;
    delete fpRefModel;
    for (IAkScore* scorer : fvScorers) delete scorer;
    delete fpRefScorer;
    for (std::stringstream* stream : fvPredicateStreams) delete stream;
    for (ScoringPredicate* predicate : fvPredicates) delete predicate;
}

void ScoringMiningScorer::SetVarList(const AkVarList& variables) {
    ScoringBaseScorer::SetVarList(variables);
    // The cached target points into the replaced variable list, so it has to be looked up again.
    // Emptying the work records makes Score lay them out anew, since the new target may be
    // continuous where the old one was not.
    fPrepared = false;
    fpTarget = nullptr;
    fWork.Clear();
    fRefWork.Clear();
}

bool ScoringMiningScorer::IsReady() { return !fvScorers.empty(); }

// The ensemble reports the type of its first segment, whatever the others are.
std::string ScoringMiningScorer::GetType() {
    if (IsReady() && fvScorers.front() != nullptr) return fvScorers.front()->GetType();
    return "UNKNOWN";
}

int ScoringMiningScorer::AddBaseModel(std::stringstream* stream, const std::string& name) {
    fvBaseModels.push_back(stream);
    fvBaseModelNames.push_back(name);
    // The index ties the model to its ID and weight, which arrive through separate calls.
    return static_cast<int>(fvBaseModels.size()) - 1;
}

void ScoringMiningScorer::SetBaseModelID(int index, const std::string& id) {
    if (index < 0) return;
    // IDs may be set with gaps: a first ID for index 2 gives three entries, the first two empty.
    // Models after the last ID have no entry at all, so Score checks the size before it reads.
    if (fvBaseModelIDs.size() < static_cast<size_t>(index) + 1) fvBaseModelIDs.resize(static_cast<size_t>(index) + 1);
    fvBaseModelIDs[static_cast<size_t>(index)] = id;
}

void ScoringMiningScorer::SetBaseModelWeight(int index, double weight) {
    if (index < 0) return;
    // Gaps are filled with 0, so a model never given a weight counts for nothing in the weighted
    // methods.
    if (fvBaseModelWeights.size() < static_cast<size_t>(index) + 1)
        fvBaseModelWeights.resize(static_cast<size_t>(index) + 1, 0.0);
    fvBaseModelWeights[static_cast<size_t>(index)] = weight;
}

void ScoringMiningScorer::SetRefModel(std::stringstream* stream) {
    // Passing the stream that is already held must not delete it.
    if (stream != fpRefModel) delete fpRefModel;
    fpRefModel = stream;
}

void ScoringMiningScorer::SetScorer(const std::vector<IAkScore*>& scorers) {
    // The first filled list wins. A later call changes nothing and does not take over the objects
    // passed to it.
    if (fvScorers.empty()) fvScorers = scorers;
}

void ScoringMiningScorer::SetRefScorer(IAkScore* scorer) {
    if (scorer != fpRefScorer) delete fpRefScorer;
    fpRefScorer = scorer;
}

int ScoringMiningScorer::AddPredicateStream(std::stringstream* stream) {
    fvPredicateStreams.push_back(stream);
    return static_cast<int>(fvPredicateStreams.size()) - 1;
}

void ScoringMiningScorer::SetPredicates(const std::vector<ScoringPredicate*>& predicates) {
    // The same rule as in SetScorer. Position i must belong to scorer i, because Score pairs the
    // two lists by index.
    if (fvPredicates.empty()) fvPredicates = predicates;
}

void ScoringMiningScorer::CheckRandomForest(const std::string& text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Both words may stand anywhere and in any order, so MyRandomForest1 matches. The flag is set
    // but not cleared here, so checks of several texts add up.
    if (lower.find("random") != std::string::npos && lower.find("forest") != std::string::npos) fRandomForest = true;
}

// The bare index expressions are there for their effect: each makes the key exist in the map
// before scores are written.
void ScoringMiningScorer::AddOutputResult(Value& v, bool ensemble, bool base, bool reference) const {
    if (ensemble) v[fMiningModelID];
    if (base)
        for (const std::string& id : fvBaseModelIDs) v[id];
    if (reference) v[fRefModelID];
}

// Read in Scorable and again on each Score call. Both need the same values, because these decide
// whether entries are plain or keyed.
ScoringMiningScorer::Switches ScoringMiningScorer::ReadSwitches() const {
    Switches switches;
    switches.ensemble = ReadSwitch(*fpSettings, AkScoringTags::SCORING_ATT_ISENSEMBLE, true);
    switches.base = ReadSwitch(*fpSettings, AkScoringTags::SCORING_ATT_ISBASEMODELS, false);
    switches.reference = ReadSwitch(*fpSettings, AkScoringTags::SCORING_ATT_ISREFERENCEMODEL, false);
    return switches;
}

// Prefers the first variable from the parser's target list, then the variable list's own target
// index. Null tells the callers to report kNoPredictedField.
const IAkVariable* ScoringMiningScorer::TargetVar() const {
    const std::vector<const IAkVariable*> targets = ScoringPMMLParser::GetTargetVars(fVarList);
    if (!targets.empty()) return targets.front();
    const int index = fVarList.GetTargetVarIndex();
    return index >= 0 ? fVarList.GetVarAt(index) : nullptr;
}

// Needs a target that is not null. A continuous target leaves the category lists empty, so the
// probability vectors below have no elements either.
void ScoringMiningScorer::PrepareCategories(const IAkVariable* target) {
    fvCategories.clear();
    fvCategoryTexts.clear();
    if (target->GetMeasureLevel() != IAkVariable::ContinuousLevel) {
        fvCategories = ScoringPMMLParser::GetValues(target);
        // Kept as text once, so that the map lookups for each record need no conversion.
        for (const Value& category : fvCategories) fvCategoryTexts.push_back(category.GetString());
    }
    // One slot per scorer is enough, since a segment fills at most one slot per record. Sizing the
    // buffers here lets Score reuse them.
    fvResults.assign(fvScorers.size(), SegmentResult());
    for (SegmentResult& result : fvResults) result.probs.assign(fvCategories.size(), 0.0);
    fvCombined.assign(fvCategories.size(), 0.0);
    fvSorted.reserve(fvScorers.size());
    fvColumn.reserve(fvScorers.size());
}

// The order is a contract with KeepSegment, which reads by position: 0 is the prediction, then 1
// the standard deviation for a continuous target, or 1 to 3 probability, confidence and category
// map. Reordering needs a change there too.
void ScoringMiningScorer::PrepareWorkRecord(ValueRecord& record, bool continuous) const {
    record.Clear();
    record.Add(AkScoreTags::AkSCORE_PREDICTION, Value());
    if (continuous) {
        record.Add(AkScoreTags::AkSCORE_STDDEV, Value());
    } else {
        record.Add(AkScoreTags::AkSCORE_PROBABILITY, Value());
        record.Add(AkScoreTags::AkSCORE_CONFIDENCE, Value());
        record.Add(AkScoreTags::AkSCORE_PROBCATEGORY, Value());
    }
}

AkStatus ScoringMiningScorer::Scorable(ValueRecord& output) {
    const IAkVariable* target = TargetVar();
    if (target == nullptr) return ScoringStatus::Error(ScoringStatus::kNoPredictedField);
    const Switches sw = ReadSwitches();
    const bool continuous = target->GetMeasureLevel() == IAkVariable::ContinuousLevel;
    const std::vector<Value> categories = continuous ? std::vector<Value>() : ScoringPMMLParser::GetValues(target);
    // With base or reference answers on, the ensemble's answer also moves under its own ID instead
    // of standing as a plain value.
    const bool keyed = sw.base || sw.reference;

    // Whether the first segment scorer offers a standard deviation (select first/all only).
    bool offersStdDev = false;
    if (continuous && (fMethod == Method::kSelectFirst || fMethod == Method::kSelectAll) && !fvScorers.empty() &&
        fvScorers.front() != nullptr) {
        // A scratch record shows which entries the segment would declare without touching the
        // caller's output.
        ValueRecord probe;
        (void)fvScorers.front()->Scorable(probe);
        offersStdDev = probe.IndexOf(AkScoreTags::AkSCORE_STDDEV) >= 0;
    }

    auto declare = [&](const std::string& name) {
        // An entry the caller has already added is kept, so declaring it again adds no second one.
        if (output.IndexOf(name) < 0) output.Add(name, Value());
        if (keyed) AddOutputResult(output[name], sw.ensemble, sw.base, sw.reference);
    };
    declare(AkScoreTags::AkSCORE_PREDICTION);
    if (!continuous) {
        declare(AkScoreTags::AkSCORE_PROBABILITY);
        declare(AkScoreTags::AkSCORE_CONFIDENCE);
        // Handled apart from the other entries because its values are maps themselves: category to
        // probability when plain, model ID to such a map when keyed.
        if (output.IndexOf(AkScoreTags::AkSCORE_PROBCATEGORY) < 0) output.Add(AkScoreTags::AkSCORE_PROBCATEGORY, Value());
        Value& members = output[AkScoreTags::AkSCORE_PROBCATEGORY];
        auto fill = [&](Value& map) {
            for (const Value& category : categories) map[category.GetString()];
        };
        if (!keyed) {
            if (sw.ensemble) fill(members);
        } else {
            if (sw.ensemble) fill(members[fMiningModelID]);
            if (sw.base)
                for (const std::string& id : fvBaseModelIDs) fill(members[id]);
            if (sw.reference) fill(members[fRefModelID]);
        }
    } else if (offersStdDev) {
        declare(AkScoreTags::AkSCORE_STDDEV);
    }
    return AkStatus();
}

void ScoringMiningScorer::KeepSegment(SegmentResult& result, const ValueRecord& work, bool continuous,
                                      bool keepEntries) {
    // A category's text is copied only where it is written out again (select first or all, the
    // base-model entries); the other methods need its position among the categories alone.
    const bool select = fMethod == Method::kSelectFirst || fMethod == Method::kSelectAll;
    if (continuous || select || keepEntries) result.prediction = work[0];
    // Slots are reused from record to record, so both fields must be reset, or a segment without a
    // matching category would keep the vote of an earlier record.
    result.predicted = -1;
    result.predictedProbMissing = false;
    if (continuous) {
        result.stddev = work[1];
    } else {
        // SYSMISVALUE carries a missing number through a plain double, so it can be written out
        // later as it came.
        result.probability = work[1].IsMissing() ? Value::SYSMISVALUE : work[1].GetReal();
        result.confidence = work[2].IsMissing() ? Value::SYSMISVALUE : work[2].GetReal();
        const Value& members = work[3];
        const bool isMap = members.GetType() == Value::MAP_TYPE;
        for (size_t c = 0; c < fvCategories.size(); ++c) {
            // The first category equal to the prediction is taken. A prediction outside the list
            // stays at -1 and casts no vote, though its probabilities still enter averages and
            // medians.
            if (result.predicted < 0 && work[0] == fvCategories[c]) result.predicted = static_cast<int>(c);
            double p = 0.0;
            bool missing = true;
            if (isMap && members.Contains(fvCategoryTexts[c])) {
                // The index operator needs a non-const map. The Contains test before it makes sure
                // that the lookup finds an existing key.
                const Value& member = const_cast<Value&>(members)[fvCategoryTexts[c]];
                missing = member.IsMissing();
                if (!missing) p = member.GetReal();
            }
            // A missing probability is stored as 0. The flag below remembers this for the
            // predicted category, where a 0 would distort the tie-break of the majority vote.
            result.probs[c] = p;
            if (static_cast<int>(c) == result.predicted) result.predictedProbMissing = missing;
        }
    }
    if (keepEntries) {
        for (int e = 0; e < kEntryCount; ++e) {
            // Found by name, as the layout depends on the target. An entry the layout lacks is
            // kept as an empty value.
            const int at = work.IndexOf(EntryName(e));
            result.entries[e] = at >= 0 ? work[at] : Value();
        }
    }
}

// Leaves the scores in fvCombined and the chosen category's position in winner. False means no
// answer. Only the first fScored slots are read, as later ones may hold another record's data.
bool ScoringMiningScorer::CombineCategorical(int& winner) {
    const size_t nc = fvCategories.size();
    const int n = fScored;
    std::vector<double>& m = fvCombined;
    std::fill(m.begin(), m.end(), 0.0);
    winner = -1;
    switch (fMethod) {
    case Method::kMajorityVote:
    case Method::kWeightedMajorityVote: {
        // A category's probability is its share of the votes cast: each voting segment counts
        // once, or with its weight under the weighted vote.
        const bool weighted = fMethod == Method::kWeightedMajorityVote;
        std::vector<double>& votes = m;
        double cast = 0.0;
        // Starting at true for a random forest turns the tie-break off, so equal votes go to the
        // first category.
        bool missingProb = fRandomForest;
        for (int j = 0; j < n; ++j) {
            const SegmentResult& r = fvResults[static_cast<size_t>(j)];
            // Not counted in cast either, so the shares refer to segments that did vote.
            if (r.predicted < 0) continue;
            const double vote = weighted ? r.weight : 1.0;
            votes[static_cast<size_t>(r.predicted)] += vote;
            cast += vote;
            if (r.predictedProbMissing) missingProb = true;
        }
        winner = FirstLargestPositive(votes);
        if (winner < 0) return false;
        // Needs real probabilities from all voters, and weighted votes skip it. With two votes
        // each, voters at 0.6 and 0.7 average 0.65 and lose to voters at 0.9 and 0.5, which
        // average 0.7. The reported probability stays the vote share, here 0.5.
        if (!weighted && !missingProb) {
            // Equal votes: the higher mean probability of its own voters wins, the first on
            // equal means.
            const double most = votes[static_cast<size_t>(winner)];
            auto meanOwn = [&](size_t c) {
                double sum = 0.0;
                int count = 0;
                for (int j = 0; j < n; ++j) {
                    const SegmentResult& r = fvResults[static_cast<size_t>(j)];
                    if (r.predicted == static_cast<int>(c)) {
                        sum += r.probs[c];
                        ++count;
                    }
                }
                return count > 0 ? sum / count : 0.0;
            };
            double bestMean = meanOwn(static_cast<size_t>(winner));
            // The current winner is the first category with the most votes, so a tie can only lie
            // after it.
            for (size_t c = static_cast<size_t>(winner) + 1; c < nc; ++c) {
                // An exact comparison works because unweighted votes are small whole numbers.
                if (votes[c] != most) continue;
                const double mean = meanOwn(c);
                if (mean > bestMean) {
                    bestMean = mean;
                    winner = static_cast<int>(c);
                }
            }
        }
        // votes is another name for m, so the shares replace the counts in place: 2 and 1 of 3
        // votes become 0.667 and 0.333.
        for (size_t c = 0; c < nc; ++c) m[c] = votes[c] / cast;
        return true;
    }
    case Method::kAverage:
    case Method::kWeightedAverage: {
        double total = 0.0;
        // Covers only the segments that answered, so the weight of a skipped one does not lower
        // the result.
        for (int j = 0; j < n; ++j) total += fvResults[static_cast<size_t>(j)].weight;
        for (int j = 0; j < n; ++j) {
            const SegmentResult& r = fvResults[static_cast<size_t>(j)];
            double w = 1.0;
            // Weights 2 and 1 with probabilities 0.9 and 0.3 give 0.6 + 0.1 = 0.7. If all weights
            // are 0 the scores stay 0 and no winner is found.
            if (fMethod == Method::kWeightedAverage) w = total != 0.0 ? r.weight / total : r.weight;
            for (size_t c = 0; c < nc; ++c) m[c] += fMethod == Method::kWeightedAverage ? w * r.probs[c] : r.probs[c];
        }
        if (fMethod == Method::kAverage)
            for (size_t c = 0; c < nc; ++c) m[c] /= n;
        winner = FirstLargestPositive(m);
        return winner >= 0;
    }
    case Method::kMedian: {
        for (size_t c = 0; c < nc; ++c) {
            // Refilled for each category, because Median sorts the column in place.
            fvColumn.resize(static_cast<size_t>(n));
            for (int j = 0; j < n; ++j) fvColumn[static_cast<size_t>(j)] = fvResults[static_cast<size_t>(j)].probs[c];
            // Each category gets its own median, so with three or more categories the results need
            // not add up to 1.
            m[c] = Median(fvColumn);
        }
        winner = FirstLargestPositive(m);
        return winner >= 0;
    }
    case Method::kMax: {
        // max_element on an empty vector returns its end, which must not be dereferenced.
        if (nc == 0) return false;
        for (size_t c = 0; c < nc; ++c)
            for (int j = 0; j < n; ++j) m[c] = std::max(m[c], fvResults[static_cast<size_t>(j)].probs[c]);
        const double largest = *std::max_element(m.begin(), m.end());
        int bestCount = -1;
        for (size_t c = 0; c < nc; ++c) {
            // Among categories that reach the largest value, the one reached by more segments
            // wins, then the earlier one. If A has 0.9 once and B has it twice, B wins. Unlike the
            // averages, this finds a winner even when all probabilities are 0.
            if (m[c] != largest) continue;
            int count = 0;
            for (int j = 0; j < n; ++j)
                if (fvResults[static_cast<size_t>(j)].probs[c] == largest) ++count;
            if (count > bestCount) {
                bestCount = count;
                winner = static_cast<int>(c);
            }
        }
        return winner >= 0;
    }
    case Method::kSelectFirst:
    case Method::kSelectAll: {
        // Both selecting methods answer with the first segment whose predicate held and which gave
        // a score, not simply with segment 0.
        const SegmentResult& first = fvResults.front();
        for (size_t c = 0; c < nc; ++c) m[c] = first.probs[c];
        winner = first.predicted;  // may be -1: the segment's own prediction is written as it is
        return true;
    }
    // Sums and the weighted median have no meaning for categories and end here, as does
    // kMethodNone.
    default: return false;
    }
}

bool ScoringMiningScorer::CombineContinuous(double& combined, bool& hasStdDev, Value& stddev) {
    // At least one scored segment is required, as the cases below divide by n or read slot 0.
    // Score returns before this call when there is none.
    const int n = fScored;
    hasStdDev = false;
    auto prediction = [&](int j) { return fvResults[static_cast<size_t>(j)].prediction.GetReal(); };
    switch (fMethod) {
    case Method::kAverage:
    case Method::kSum: {
        double sum = 0.0;
        for (int j = 0; j < n; ++j) sum += prediction(j);
        combined = fMethod == Method::kAverage ? sum / n : sum;
        return true;
    }
    case Method::kWeightedAverage: {
        // The weighted mean of the predictions.
        double sum = 0.0;
        double total = 0.0;
        for (int j = 0; j < n; ++j) {
            const double w = fvResults[static_cast<size_t>(j)].weight;
            sum += w * prediction(j);
            total += w;
        }
        // Weights that add up to 0 give no answer instead of a division by zero. Otherwise
        // predictions 10 and 20 with weights 1 and 3 give 70 / 4 = 17.5.
        if (total == 0.0) return false;
        combined = sum / total;
        return true;
    }
    case Method::kMedian: {
        fvColumn.resize(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j) fvColumn[static_cast<size_t>(j)] = prediction(j);
        combined = Median(fvColumn);
        return true;
    }
    case Method::kMax: {
        // The largest prediction.
        combined = prediction(0);
        for (int j = 1; j < n; ++j) combined = std::max(combined, prediction(j));
        return true;
    }
    case Method::kSelectFirst:
    case Method::kSelectAll:
        combined = prediction(0);
        stddev = fvResults.front().stddev;
        // Set even if the segment's deviation is missing. WriteEntry drops the value when Scorable
        // declared no such entry.
        hasStdDev = true;
        return true;
    case Method::kWeightedMedian: {
        fvSorted.clear();
        double total = 0.0;
        for (int j = 0; j < n; ++j) {
            fvSorted.emplace_back(prediction(j), fvResults[static_cast<size_t>(j)].weight);
            total += fvResults[static_cast<size_t>(j)].weight;
        }
        std::stable_sort(fvSorted.begin(), fvSorted.end(),
                         [](const std::pair<double, double>& a, const std::pair<double, double>& b) { return a.first < b.first; });
        double running = 0.0;
        // The largest prediction stands in if the loop never meets its condition.
        combined = fvSorted.back().first;
        for (const auto& entry : fvSorted) {
            running += entry.second;
            // Predictions 1, 2 and 10 with weights 1, 1 and 3 have a half of 2.5, and the running
            // sums 1, 2, 5 pick 10. When the half is hit exactly, the lower prediction is taken;
            // unlike Median, no mean is formed.
            if (running >= total / 2.0) {
                combined = entry.first;
                break;
            }
        }
        return true;
    }
    // The voting methods need categories, so they give no answer for a continuous target.
    default: return false;
    }
}

void ScoringMiningScorer::WriteEntry(ValueRecord& output, const char* name, const std::string& id, bool keyed,
                                     const Value& value) const {
    const int at = output.IndexOf(name);
    // An entry that is not in the output record is skipped silently, so the caller's layout
    // decides what gets written.
    if (at < 0) return;
    if (keyed) output[at][id] = value;
    else output[at] = value;
}

AkStatus ScoringMiningScorer::Score(const ValueRecord& input, ValueRecord& output) {
    // Done once per variable list. If no target is found, that result is kept too, and each call
    // fails until SetVarList is called again.
    if (!fPrepared) {
        fpTarget = TargetVar();
        if (fpTarget != nullptr) PrepareCategories(fpTarget);
        fPrepared = true;
    }
    if (fpTarget == nullptr) return ScoringStatus::Error(ScoringStatus::kNoPredictedField);
    const bool continuous = fpTarget->GetMeasureLevel() == IAkVariable::ContinuousLevel;
    const Switches sw = ReadSwitches();
    const bool keyed = sw.base || sw.reference;
    // The test for an empty ID matters: with neither ID set, two empty strings would match and the
    // reference model would wrongly replace the ensemble.
    const bool activeIsRef = fpRefScorer != nullptr && !fActiveModelID.empty() && fActiveModelID == fRefModelID;
    AkStatus status;

    // The reference model.
    if (fpRefScorer != nullptr && (sw.reference || (sw.ensemble && activeIsRef))) {
        ValueRecord& work = fRefWork;
        // Laid out on first use, or after SetVarList has emptied it. Later records just have their
        // values cleared.
        if (work.Size() == 0) PrepareWorkRecord(work, continuous);
        work.ClearValues();
        // A failure here does not end the call. The segments are still scored, and this status is
        // returned at the end unless an error of their own comes first.
        status = fpRefScorer->Score(input, work);
        if (status.IsOK()) {
            for (int e = 0; e < kEntryCount; ++e) {
                const int from = work.IndexOf(EntryName(e));
                if (from < 0) continue;
                // One score can be written twice: under the reference model's own ID, and as the
                // ensemble's answer when it is the active model.
                if (sw.reference) WriteEntry(output, EntryName(e), fRefModelID, true, work[from]);
                if (sw.ensemble && activeIsRef) WriteEntry(output, EntryName(e), fMiningModelID, keyed, work[from]);
            }
        }
    }

    // The segments, each into the working record cleared of the previous segment's values.
    fScored = 0;
    if (sw.base || (sw.ensemble && !activeIsRef)) {
        if (fWork.Size() == 0) PrepareWorkRecord(fWork, continuous);
        for (size_t i = 0; i < fvScorers.size(); ++i) {
            IAkScore* scorer = fvScorers[i];
            ScoringPredicate* predicate = i < fvPredicates.size() ? fvPredicates[i] : nullptr;
            // Without a predicate a segment is never used; it does not count as one that holds for
            // all records.
            if (scorer == nullptr || predicate == nullptr) continue;
            // Any result other than true leaves the segment out.
            if (predicate->Evaluate(input) != ScoringPredicate::kPredTrue) continue;
            fWork.ClearValues();
            if (!scorer->Score(input, fWork).IsOK()) {
                // A segment without an answer casts no vote and adds nothing to an average; a
                // sum without one of its terms is no sum.
                if (fMethod == Method::kSum && sw.ensemble && !activeIsRef)
                    return ScoringStatus::Error(ScoringStatus::kInputMissing);
                continue;
            }
            // Slots are filled without gaps: if segment 1 of three is skipped, slots 0 and 1 hold
            // segments 0 and 2. The stored index leads back to the right ID.
            SegmentResult& result = fvResults[static_cast<size_t>(fScored)];
            result.index = static_cast<int>(i);
            result.weight = i < fvBaseModelWeights.size() ? fvBaseModelWeights[i] : 0.0;
            KeepSegment(result, fWork, continuous, sw.base);
            // Counted after the slot is complete, so a failed segment leaves no trace among the
            // results.
            ++fScored;
        }
    }

    if (sw.base) {
        // Segments that were skipped write nothing, so their declared entries stay as the caller
        // passed them.
        for (int j = 0; j < fScored; ++j) {
            const SegmentResult& r = fvResults[static_cast<size_t>(j)];
            const size_t index = static_cast<size_t>(r.index);
            const std::string id = index < fvBaseModelIDs.size() ? fvBaseModelIDs[index] : std::string();
            for (int e = 0; e < kEntryCount; ++e)
                if (fWork.IndexOf(EntryName(e)) >= 0) WriteEntry(output, EntryName(e), id, true, r.entries[e]);
        }
    }

    if (!sw.ensemble || activeIsRef) return status;
    // Base-model and reference entries may already be in the output at this point, even though the
    // call reports an error.
    if (fScored == 0) return ScoringStatus::Error(ScoringStatus::kInputMissing);

    if (continuous) {
        double combined = 0.0;
        bool hasStdDev = false;
        Value stddev;
        if (!CombineContinuous(combined, hasStdDev, stddev)) return ScoringStatus::Error(ScoringStatus::kInputMissing);
        WriteEntry(output, EntryName(kPrediction), fMiningModelID, keyed, Value(combined));
        if (hasStdDev) WriteEntry(output, EntryName(kStdDev), fMiningModelID, keyed, stddev);
        return status;
    }

    int winner = -1;
    const bool select = fMethod == Method::kSelectFirst || fMethod == Method::kSelectAll;
    // The selecting methods may go on with -1, because they write the segment's own prediction and
    // do not index the categories with it.
    if (!CombineCategorical(winner) || (winner < 0 && !select)) return ScoringStatus::Error(ScoringStatus::kInputMissing);
    const SegmentResult& first = fvResults.front();
    if (select) {
        WriteEntry(output, EntryName(kPrediction), fMiningModelID, keyed, first.prediction);
        WriteEntry(output, EntryName(kProbability), fMiningModelID, keyed, Value(first.probability));
        WriteEntry(output, EntryName(kConfidence), fMiningModelID, keyed, Value(first.confidence));
    } else {
        const size_t d = static_cast<size_t>(winner);
        // Here winner is a valid position, and the combined score serves as both probability and
        // confidence.
        WriteEntry(output, EntryName(kPrediction), fMiningModelID, keyed, fvCategories[d]);
        WriteEntry(output, EntryName(kProbability), fMiningModelID, keyed, Value(fvCombined[d]));
        WriteEntry(output, EntryName(kConfidence), fMiningModelID, keyed, Value(fvCombined[d]));
    }
    const int at = output.IndexOf(AkScoreTags::AkSCORE_PROBCATEGORY);
    if (at >= 0) {
        Value& members = keyed ? output[at][fMiningModelID] : output[at];
        // Positions agree because texts and scores were sized from the same category list.
        for (size_t c = 0; c < fvCategories.size(); ++c) members[fvCategoryTexts[c]] = fvCombined[c];
    }
    return status;
}

} // namespace AkScoring_820
