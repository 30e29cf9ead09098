#ifndef REGEVAL_REGTABLE_H
#define REGEVAL_REGTABLE_H

#include "regeval/RegTablePredictor.h"

#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// One regression table: a linear predictor (intercept plus its predictors' contributions) and
/// the target category it stands for. The predictors are held numeric first, then categorical,
/// then terms, each group in document order; the table owns them.
class RegTable {
public:
    /// A table built in code; takes the predictors (in the order given).
    RegTable(const std::string& targetCategory, double intercept, const std::vector<RegTablePredictor*>& predictors);
    /// Reads a "RegressionTable" element: "intercept" (required number: 260120, 260151),
    /// "targetCategory" (optional) and every NumericPredictor, then CategoricalPredictor, then
    /// PredictorTerm below it (at any depth). A failure throws the reader's VlmException and
    /// keeps nothing.
    RegTable(PMMLTranslator* translator, VelmoraTranscoder* transcoder, XERCES_CPP_NAMESPACE::DOMElement* element);
    RegTable(const RegTable&) = delete;
    RegTable& operator=(const RegTable&) = delete;
    /// Deletes the predictors.
    ~RegTable();

    const std::string& GetTargetCategory() const { return fTargetCategory; }
    /// Replaces the category; an empty text leaves it unchanged.
    void SetTargetCategory(const std::string& category);
    double GetIntercept() const { return fIntercept; }
    const std::vector<RegTablePredictor*>& GetAllPredictors() const { return fvPredictors; }
    /// Writes nothing.
    void OutputRegTable() const {}

private:
    void DeletePredictors();

    std::string fTargetCategory;
    double fIntercept = 0.0;
    std::vector<RegTablePredictor*> fvPredictors;
};

} // namespace AkVelmoraScore_820

#endif
