/*
 * Writes the neighbour and probability tables of a model export, one row per case, where each
 * table belongs to one entry of a list of K values. Reset must come first: it stores the tables,
 * names their columns and restarts the row number. For each case, DoPrediction runs every summary
 * on its own number of nearest neighbours and keeps the predictions, and DoSave then turns the
 * same neighbour list and those kept predictions into semicolon-separated rows. DoSave computes no
 * predictions itself, so it must follow DoPrediction for the same row. SavePredError turns the
 * errors accumulated over the cases into final ones.
 */
#include "knnfit/pmml/KNNPMMLPrediction.h"

#include "knnfit/model/KNNPredictionSummary.h"
#include "knnfit/pmml/KNNPMMLHelper.h"

#include <algorithm>
#include <cmath>

namespace KNN_800 {

using AkCommon_820::AkStatus;

namespace {

// A stored case identifier as the tables write it: truncated to an integer.
std::string CaseId(double value) {
    // NaN and infinities have no integer form and become "0". The two limits are tested before the
    // cast because converting an out-of-range double to int is undefined. So 12.9 gives "12", -3.7
    // gives "-3" and 3e9 gives "2147483647".
    if (!std::isfinite(value)) return "0";
    const double truncated = std::trunc(value);
    if (truncated >= 2147483647.0) return "2147483647";
    if (truncated <= -2147483648.0) return "-2147483648";
    return std::to_string(static_cast<int>(truncated));
}

} // namespace

// Only the address of trainingRows is kept, so that vector must outlive this object. The case
// identifier column stays -1 until Reset supplies a real one, and DoSave indexes rows with it.
KNNPMMLPrediction::KNNPMMLPrediction(const std::vector<KNNPredictionSummary*>& summaries,
                                     const std::vector<const double*>& trainingRows, KNNCancelInfo& cancel)
    : KNNPredictionFactory(summaries, cancel, true),
      fpRows(&trainingRows),
      fCaseIdField(-1),
      fNoTarget(true),
      fRowNumber(1) {}

void KNNPMMLPrediction::Reset(bool noTarget, const std::vector<int>& kList, int caseIdField,
                              const std::string& caseIdName, const std::vector<bool>& continuousList,
                              const std::vector<std::vector<std::string>>& categoryTexts,
                              const std::vector<AkXML_820::XMLElement*>& neighbourTables,
                              const std::vector<AkXML_820::XMLElement*>& probabilityTables) {
    fNoTarget = noTarget;
    fvK = kList;
    fCaseIdField = caseIdField;
    fvContinuous = continuousList;
    fvNeighbourTables = neighbourTables;
    fvProbabilityTables = probabilityTables;
    fRowNumber = 1;
    fvPredictions.assign(fvK.size(), std::vector<double>());
    fvCategoryCounts.assign(fvK.size(), 0);
    // Counts the categorical targets met so far: categoryTexts has entries for those alone, while
    // the other lists are indexed by table.
    size_t categorical = 0;
    for (size_t t = 0; t < fvK.size(); ++t) {
        // For K = 2 with a target the names run ID, case name, neighbor1, neighbor2, distance1,
        // distance2, prediction1, prediction2. DoSave writes its values in this same order, so the
        // two must change together.
        std::string columns = "ID;" + caseIdName;
        for (int j = 1; j <= fvK[t]; ++j) columns += ";neighbor" + std::to_string(j);
        for (int j = 1; j <= fvK[t]; ++j) columns += ";distance" + std::to_string(j);
        if (!fNoTarget)
            for (int j = 1; j <= fvK[t]; ++j) columns += ";prediction" + std::to_string(j);
        KNNPMMLHelper::BuildRowColumnNames(fvNeighbourTables[t], columns);
        if (!fNoTarget && !fvContinuous[t] && categorical < categoryTexts.size()) {
            const std::vector<std::string>& texts = categoryTexts[categorical++];
            fvCategoryCounts[t] = static_cast<int>(texts.size());
            std::string probabilityColumns = "ID";
            for (const std::string& text : texts) probabilityColumns += ";probability-" + text;
            if (fvProbabilityTables[t] != nullptr)
                KNNPMMLHelper::BuildRowColumnNames(fvProbabilityTables[t], probabilityColumns);
        }
    }
}

AkStatus KNNPMMLPrediction::DoPrediction(KNNMinKValues& neighbours, const double* row) {
    AkStatus result;
    const int found = neighbours.GetActiveNum();
    for (size_t s = 0; s < fvSummaries.size() && result.IsOK(); ++s) {
        // Each model predicts from its own K nearest (the search found the largest K when the
        // models share it), so its probabilities, error and confusion matrix describe it.
        const int k = s < fvK.size() ? std::min(fvK[s], found) : found;
        // The list is shortened in place, not copied. With K values 3 and 5 and five neighbours
        // found, the first summary sees 3 and the second 5, because k is taken from found and not
        // from the previous, shorter count.
        neighbours.SetActiveNum(k);
        const std::vector<double>* predictions = fvSummaries[s]->PredictForEachK(row, neighbours);
        if (s < fvPredictions.size()) fvPredictions[s] = *predictions;
        result = fvSummaries[s]->AccumulateError(row, *predictions, fvErrors[s]);
    }
    // Reached after an error too, since the loop ends instead of returning. DoSave reads this
    // count and would otherwise drop neighbours of the larger K values.
    neighbours.SetActiveNum(found);
    return result;
}

void KNNPMMLPrediction::DoSave(KNNMinKValues& neighbours, const double* row) {
    const std::vector<KNNMKnode>& nodes = neighbours.GetNodes();
    const int found = neighbours.GetActiveNum();
    const std::string number = std::to_string(fRowNumber);
    for (size_t t = 0; t < fvK.size(); ++t) {
        const int k = std::min(fvK[t], found);
        std::string ids;
        std::string distances;
        for (int j = 0; j < k; ++j) {
            ids += ';';
            ids += CaseId((*fpRows)[static_cast<size_t>(nodes[static_cast<size_t>(j)].row)][fCaseIdField]);
            distances += ';';
            distances += KNNPMMLHelper::Real(nodes[static_cast<size_t>(j)].distance);
        }
        std::string text = number + ";" + CaseId(row[fCaseIdField]) + ids + distances;
        if (!fNoTarget && t < fvPredictions.size()) {
            const std::vector<double>& predictions = fvPredictions[t];
            // For a categorical target the vector starts with one probability per category,
            // followed by the predictions for 1 to k neighbours. With 3 categories and k = 2,
            // entries 0 to 2 are probabilities and 3 to 4 predictions.
            const size_t first = fvContinuous[t] ? 0 : static_cast<size_t>(fvCategoryCounts[t]);
            if (k > 0) text += ";" + KNNPMMLHelper::ToString(predictions, first, first + static_cast<size_t>(k));
            if (!fvContinuous[t] && fvProbabilityTables[t] != nullptr)
                KNNPMMLHelper::BuildRow(fvProbabilityTables[t],
                                        number + ";" + KNNPMMLHelper::ToString(predictions, 0, first));
        }
        KNNPMMLHelper::BuildRow(fvNeighbourTables[t], text);
    }
    // Advanced once per case, after all tables, so the rows of one case carry the same ID in each
    // of them.
    ++fRowNumber;
}

void KNNPMMLPrediction::SavePredError() {
    // Null summaries are skipped, so fvSavedErrors can receive fewer entries than there are
    // summaries.
    for (size_t s = 0; s < fvSummaries.size(); ++s)
        if (fvSummaries[s] != nullptr) fvSavedErrors.push_back(fvSummaries[s]->GetFinalError(fvErrors[s]));
}

} // namespace KNN_800
