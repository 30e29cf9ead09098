#ifndef KNNFIT_KNNPMMLPREDICTION_H
#define KNNFIT_KNNPMMLPREDICTION_H

#include "knnfit/model/KNNPredictionFactory.h"

#include "statbase/xml/XMLElement.h"

#include <string>
#include <vector>

namespace KNN_800 {

/// The pass that writes the document's neighbour tables: every training case is predicted
/// from its neighbours (the case left out) and one row goes to each covered model's
/// "neighborsDistances" table and, for a categorical response, its "predictionProbability"
/// table. Model t of the pass uses the first K_t neighbours of the search for its columns, its
/// probabilities, its accumulated error and its confusion matrix.
class KNNPMMLPrediction : public KNNPredictionFactory {
public:
    KNNPMMLPrediction(const std::vector<KNNPredictionSummary*>& summaries,
                      const std::vector<const double*>& trainingRows, KNNCancelInfo& cancel);

    /// The models the next pass covers: their K, whether each has no categorical response,
    /// the category texts of the categorical ones (in model order), the tables (borrowed; a
    /// null probability table for a model without categorical response). Writes the column
    /// names of every table; the row number starts again at 1.
    void Reset(bool noTarget, const std::vector<int>& kList, int caseIdField, const std::string& caseIdName,
               const std::vector<bool>& continuousList, const std::vector<std::vector<std::string>>& categoryTexts,
               const std::vector<AkXML_820::XMLElement*>& neighbourTables,
               const std::vector<AkXML_820::XMLElement*>& probabilityTables);

    std::vector<double> GetPredError() override { return fvSavedErrors; }
    void Display() const override {}
    /// Predicts for every number of neighbours up to each model's own K and accumulates the
    /// error of its K; stops at the first error status.
    AkCommon_820::AkStatus DoPrediction(KNNMinKValues& neighbours, const double* row) override;
    /// One row per covered table; the row number goes up by one.
    void DoSave(KNNMinKValues& neighbours, const double* row) override;
    /// Appends the final error of every summary of the pass.
    void SavePredError();

private:
    const std::vector<const double*>* fpRows;
    std::vector<int> fvK;
    int fCaseIdField;
    std::vector<bool> fvContinuous;
    bool fNoTarget;
    int fRowNumber;
    std::vector<AkXML_820::XMLElement*> fvNeighbourTables;
    std::vector<AkXML_820::XMLElement*> fvProbabilityTables;
    std::vector<std::vector<double>> fvPredictions;
    std::vector<int> fvCategoryCounts;
    std::vector<double> fvSavedErrors;
};

} // namespace KNN_800

#endif
