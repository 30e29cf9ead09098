/*
 * Turns scored answers into a ranked list that mixes the given score, a random share and user
 * preferences. ReadSettings seeds the generator and loads the weights and mandatory flags that
 * Rank applies. Rank blends each score with a draw, parts mandatory entries from the rest, sorts
 * both groups, joins them and may sort the leading part again. The generator lives in the object,
 * so successive calls of Rank continue one random sequence.
 */
#include "pmmlscorer/SelfLearningRanking.h"

#include "statbase/core/Value.h"
#include "statbase/settings/AkSettings.h"

#include <algorithm>
#include <cmath>

namespace AkScoring_820 {

namespace {

// 2^-52: a score at or below it counts as none.
constexpr double kNoScore = 2.220446049250313e-16;

// Strict order of the entries by (score, name), a score that is no number below every other.
bool Less(const SelfLearningRanking::Entry& a, const SelfLearningRanking::Entry& b) {
    const bool aNan = std::isnan(a.first), bNan = std::isnan(b.first);
    if (aNan != bNan) return aNan;
    // Two scores that are both NaN skip this test and go to the names, which keeps the strict weak
    // order std::sort requires.
    if (!aNan && a.first != b.first) return a.first < b.first;
    return a.second < b.second;
}

} // namespace

void SelfLearningRanking::ReadSettings(const AkXML_820::AkSettings& settings) {
    settings.GetSettingValByName<int>("maxPredictions", fMaxPredictions);
    settings.GetSettingValByName<double>("selflearningRandomization", fRandomization);
    settings.GetSettingValByName<int>("selflearningRandomSeed", fSeed);
    // The step through unsigned int gives a negative seed the same value whatever the width of
    // long: -1 becomes 4294967295.
    fGenerator.Initialize(static_cast<unsigned long>(static_cast<unsigned int>(fSeed)));
    std::string sort;
    if (settings.GetSettingValByName<std::string>("selflearningSort", sort)) {
        if (sort == "descending") fDescending = true;
        else if (sort == "ascending") fDescending = false;
    }
    std::vector<std::string> fields;
    if (settings.GetSettingValByName<std::vector<std::string>>("selflearningTargetFields", fields)) {
        // Consecutive triples (name, weight, mandatory); an incomplete last triple is ignored.
        for (size_t i = 0; i + 2 < fields.size(); i += 3) {
            fvUserWeights.emplace_back(fields[i], AkCommon_820::Value(fields[i + 1]).GetReal());
            fvMandatory.emplace_back(fields[i], fields[i + 2] == "true");
        }
    }
    settings.GetSettingValByName<bool>("selflearningReliability", fReliability);
}

void SelfLearningRanking::Sort(std::vector<Entry>::iterator first, std::vector<Entry>::iterator last) const {
    if (fDescending)
        std::sort(first, last, [](const Entry& a, const Entry& b) { return Less(b, a); });
    else
        std::sort(first, last, Less);
}

void SelfLearningRanking::Rank(const std::vector<Answer>& answers, const std::vector<std::string>& allNames,
                               std::vector<Entry>& ranked) {
    ranked.clear();
    fvNormal.clear();
    const size_t n = answers.size();
    // Returns before any draw, so an empty call leaves the generator where it was.
    if (n == 0) return;
    // The names no answer carries each take one draw; their stand-in answers come after the
    // first n and are never ranked, but the draws move the generator on.
    for (const std::string& name : allNames) {
        bool carried = false;
        for (const Answer& answer : answers)
            if (answer.name == name) {
                carried = true;
                break;
            }
        if (!carried) (void)fGenerator.GetRealClosed();
    }
    for (const Answer& answer : answers) {
        const double w = answer.weight;
        // Pulls scores with little weight towards 0.5: a score of 0.9 gives 0.7 at w = 500 and 0.5
        // at w = 0.
        const double adjusted = fReliability ? answer.score * w / (w + 500.0) + 250.0 / (w + 500.0) : answer.score;
        // Drawn before the empty-name test and even at randomization 0, so the sequence advances
        // once per answer.
        const double u = fGenerator.GetRealClosed();
        double s = (1.0 - fRandomization) * adjusted + fRandomization * u;
        if (answer.name.empty()) continue;
        for (const auto& weight : fvUserWeights)
            if (weight.first == answer.name) {
                s *= weight.second;
                break;
            }
        bool mandatory = false;
        for (const auto& flag : fvMandatory)
            if (flag.first == answer.name) {
                mandatory = flag.second;
                break;
            }
        // Mandatory entries skip the threshold; for the others a NaN score fails the comparison
        // and is dropped.
        if (mandatory)
            ranked.emplace_back(s, answer.name);
        else if (s > kNoScore)
            fvNormal.emplace_back(s, answer.name);
    }
    const size_t mandatoryCount = ranked.size();
    Sort(ranked.begin(), ranked.end());
    Sort(fvNormal.begin(), fvNormal.end());
    ranked.insert(ranked.end(), fvNormal.begin(), fvNormal.end());
    // Lets mandatory entries compete by score inside the head without losing their place in it.
    // With a maximum of 3, descending, mandatory 0.1 and others 0.9, 0.5, 0.4 end as 0.9, 0.5,
    // 0.1, 0.4. Nothing is cut off here.
    if (fMaxPredictions >= 0 && mandatoryCount < static_cast<size_t>(fMaxPredictions)) {
        const size_t head = std::min(static_cast<size_t>(fMaxPredictions), ranked.size());
        Sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(head));
    }
}

} // namespace AkScoring_820
