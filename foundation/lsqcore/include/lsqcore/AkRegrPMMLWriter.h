#ifndef LSQCORE_AKREGRPMMLWRITER_H
#define LSQCORE_AKREGRPMMLWRITER_H

#include "lsqcore/AkPMMLRegrExporter.h"
#include "lsqcore/AkRegSettings.h"
#include "lsqcore/IAkRegOutputStats.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/xml/XMLElement.h"

#include <memory>
#include <ostream>
#include <string>

namespace ReVero_820 {

// Writes a model fitted by the general linear model or the multinomial logistic component as a
// PMML GeneralRegressionModel ("generalLinear" / "regression", or "multinomialLogistic" /
// "classification"), with the parts built by AkPMMLRegrExporter from the component's results.
//
// The results and the exporter's inputs differ in two ways, which this writer bridges:
// - The general linear model's covariance matrix is (X'WX)^-1, not multiplied by the error
//   variance. A PCovMatrix holds the covariance of the estimates, so the writer hands the
//   exporter that matrix times s^2 = RMSE^2 W / df (W the total frequency weight, df the
//   residual degrees of freedom), the residual variance the parameter table uses; with df not
//   above 0 the variance is unknown and no PCovMatrix is written.
// - The multinomial logistic model numbers its parameter blocks over the dependent categories
//   present in the data, the reference last, while the exporter takes block k to be category
//   code k of the dependent's encoder. The exporter therefore gets a copy of the variable list
//   in which the dependent lists its categories in the model's order.
//
// The variable list is the host's dictionary, indexed like the record fields the settings
// name; factor and dependent record values are category codes of those variables' encoders.
// The settings, variables and results must outlive the writer and stay unchanged.
class AkRegrPMMLWriter {
public:
    AkRegrPMMLWriter(const AkRegSettings& settings, const AkXML_820::AkVarList& variables,
                     const IAkRegOutputStats& results);
    ~AkRegrPMMLWriter();
    AkRegrPMMLWriter(const AkRegrPMMLWriter&) = delete;
    AkRegrPMMLWriter& operator=(const AkRegrPMMLWriter&) = delete;

    // OK, or 303 when the results and the variables do not fit together (model types differ, a
    // multinomial dependent that is not categorical or whose model categories the encoder does
    // not know, fewer parameters than estimates); then every export answers null or the status.
    const AkCommon_820::AkStatus& GetStatus() const { return fStatus; }

    // The exporter over the results; null unless the status is OK.
    const AkPMMLRegrExporter* GetExporter() const { return fpExporter.get(); }
    // The covariance matrix of the estimates written to PCovMatrix; null when there is none.
    const AkSymMatrix* GetParameterCovariance() const { return fpCovariance.get(); }
    // The reference category's text of a multinomial model; empty for a linear one.
    const std::string& GetReferenceCategory() const { return fReference; }

    // The GeneralRegressionModel element for the PMML version ("4.1", "4.0" or "3.2"; 3.2 has
    // no targetReferenceCategory): MiningSchema, ModelStats (covariate statistics, when the
    // model has covariates), ParameterList, FactorList, CovariateList, PPMatrix, PCovMatrix,
    // ParamMatrix. Owned by the caller; null unless the status is OK.
    AkXML_820::XMLElement* ExportModel(const std::string& pmmlVersion) const;

    // A PMML 4.1 document: root, Header with the description, the DataDictionary of every
    // variable of the list and the model. The status, or the data dictionary's error; stream
    // errors are left in the stream's state.
    AkCommon_820::AkStatus WriteDocument(std::ostream& out, const std::string& description) const;

private:
    [[maybe_unused]] const AkRegSettings& fSettings;
    const AkXML_820::AkVarList& fVariables;
    const IAkRegOutputStats& fResults;
    AkXML_820::AkVarList fModelVariables;
    std::unique_ptr<AkSymMatrix> fpCovariance;
    std::unique_ptr<AkPMMLRegrExporter> fpExporter;
    std::string fReference;
    AkCommon_820::AkStatus fStatus;
};

} // namespace ReVero_820

#endif
