#ifndef AUTOLINFIT_ALMPMMLEXPORTER_H
#define AUTOLINFIT_ALMPMMLEXPORTER_H

#include "autolinfit/settings/ALMSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkPMMLRegrExporter.h"
#include "lsqcore/AkRegANOVA.h"
#include "lsqcore/AkRegrParameter.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/stats/GainsChart.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/xml/AkApplicInfo4XML.h"
#include "statbase/xml/XMLElement.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace AkALM_820 {

/// Writes a built automatic linear model as a PMML 4.1 document: the root, the Header (with a
/// timestamp) and the DataDictionary of the foundation's PMML exporter, then either a
/// GeneralRegressionModel (ExportPMML) or a RegressionModel with one RegressionTable
/// (ExportRegModelPMML). The parts every regression document shares (mining schema, model
/// statistics, parameter, factor and covariate lists, the predictor-to-parameter, covariance and
/// parameter matrices) come from lsqcore's regression exporter, which this writer holds; this
/// class adds the model's identifying attributes, the model-identifier Extension, the
/// ModelExplanation with the fit statistics and the gains chart, and the RegressionTable.
///
/// The settings, variable list, application information, parameters, estimates, estimable set,
/// analysis of variance, covariate means, importance, selected-effects set and gains rows belong
/// to the caller and must outlive the writer unchanged. One writer serves one export call; once
/// an export fails, every later export answers the same error and writes nothing.
///
/// Statuses (all errors, nothing written to the stream): 250013 and 250014 from
/// CheckConsistency; 250033 when the root, header or data dictionary cannot be made; 250036 a
/// covariance matrix that does not match the parameters; 250059 to 250068 from the
/// RegressionModel form; 250066 also from ExportPMML when the numbers of estimates and
/// parameters differ.
class ALMPMMLExporter {
public:
    /// importance (may be null) holds one value per active factor and then per active
    /// covariate; selectedEffects (may be null: every effect) selects the settings' effects the
    /// model uses; gains (not null, may be empty) are the rows of the regression gains chart.
    ALMPMMLExporter(const ALMSettings& settings, const AkXML_820::AkVarList& variables,
                    const AkCommon_820::AkApplicInfo4XML* appInfo,
                    const std::vector<ReVero_820::AkRegrParameter>& parameters,
                    const std::vector<double>& estimates, const ReVero_820::AkBitSet& estimable,
                    const std::vector<double>& covariateMeans, double totalWeight,
                    const ReVero_820::AkRegANOVA& anova, const std::vector<double>* importance,
                    const ReVero_820::AkBitSet* selectedEffects,
                    const std::vector<ReVero_820::LiftInfo>* gains);
    ~ALMPMMLExporter();
    ALMPMMLExporter(const ALMPMMLExporter&) = delete;
    ALMPMMLExporter& operator=(const ALMPMMLExporter&) = delete;

    // The values the ModelExplanation writes; the double setters answer the stored value.
    double SetRSquare(double value) { return fRSquare = value; }
    double SetAdjRSquare(double value) { return fAdjRSquare = value; }
    double SetTotalFreqWeight(double value) { return fTotalFreqWeight = value; }
    void SetSelectedEffsNum(int n) { fSelectedEffsNum = n; }
    double SetAIC(double value) { return fAIC = value; }
    double SetAICC(double value) { return fAICC = value; }

    /// Writes the document with a GeneralRegressionModel to out; a null covariance writes no
    /// PCovMatrix. Errors (nothing written): the stored error of an earlier export; 250066 when
    /// the numbers of estimates and parameters differ; 250036 when the covariance's dimension is
    /// not the number of parameters; the errors of CheckConsistency; 250033 when the root,
    /// header or data dictionary cannot be made. The answer becomes the stored status.
    AkCommon_820::AkStatus ExportPMML(std::ostream& out, const ReVero_820::AkSymMatrix* covariance);
    /// Writes the document with a RegressionModel to out (the covariance is only checked).
    /// Errors (nothing written): the stored error of an earlier export; those of DoValidation;
    /// 250033 as ExportPMML; 250060 to 250068 from the model element's parts. The answer
    /// becomes the stored status.
    AkCommon_820::AkStatus ExportRegModelPMML(std::ostream& out, const ReVero_820::AkSymMatrix* covariance);

    /// The checks before a RegressionModel, first failure wins: 250059 when the settings do not
    /// ask for a RegressionModel; 250066 when the numbers of estimates and parameters differ;
    /// 250036 when a covariance is given and there are no parameters or its dimension is not
    /// their number; then CheckConsistency unless it has passed. The answer becomes the stored
    /// status.
    AkCommon_820::AkStatus DoValidation(const ReVero_820::AkSymMatrix* covariance);
    /// Checks the active predictors against the variable list: 250013 for a variable missing
    /// from the list (datum 0 the index, datum 1 0 for a factor, 1 for a covariate; the walk
    /// goes on) or a covariate that is not continuous (datum 0 the index; the walk ends); 250014
    /// for a factor that is continuous or has no categories (datum 0 the index; the factors'
    /// walk ends). OK marks the writer as checked, and the check is not repeated.
    AkCommon_820::AkStatus CheckConsistency();

    /// Appends the GeneralRegressionModel to the root (nothing without a root); the text is
    /// not used.
    void AddModel(const ReVero_820::AkSymMatrix* covariance, const char* unused);
    /// Appends the RegressionModel and its parts to root. 250060 without root; then the
    /// statuses of AddTargetFieldToRM, AddCommonElemsToRM and AddRegressionTableToRM. The
    /// covariance is not used.
    AkCommon_820::AkStatus AddRegModel(AkXML_820::XMLElement* root, const ReVero_820::AkSymMatrix* covariance);
    /// targetFieldName = the first dependent's name; 250061 without model element, dependent
    /// or variable.
    AkCommon_820::AkStatus AddTargetFieldToRM(AkXML_820::XMLElement* model);
    /// The model-identifier Extension (250062 without model element), the MiningSchema
    /// (250063) and the ModelStats (250064), in that order.
    AkCommon_820::AkStatus AddCommonElemsToRM(AkXML_820::XMLElement* model);
    /// The RegressionTable: intercept, then every parameter with only covariate cells as a
    /// NumericPredictor, then every parameter with only factor cells as a CategoricalPredictor,
    /// each group in parameter order. A parameter with both kinds of cells (or without name)
    /// ends the table there, without categorical predictors, and the answer stays OK. 250065
    /// without model element; 250066 without parameters; else the last predictor's status.
    AkCommon_820::AkStatus AddRegressionTableToRM(AkXML_820::XMLElement* model);
    /// A NumericPredictor of the first cell (name, exponent = power) with coefficient
    /// estimate[index]. 250067 without cells or table, or for an index without estimate.
    AkCommon_820::AkStatus AddNumPredElemToRT(
        const std::vector<ReVero_820::AkPMMLRegrExporter::ParamAttribute::CovAttr>& cells, int index,
        AkXML_820::XMLElement* table);
    /// A CategoricalPredictor of the first cell (name, value) with coefficient estimate[index].
    /// 250068 without cells or table, or for an index without estimate.
    AkCommon_820::AkStatus AddCatePredElemToRT(
        const std::vector<ReVero_820::AkPMMLRegrExporter::ParamAttribute::FacAttr>& cells, int index,
        AkXML_820::XMLElement* table);
    /// Only for index 0 and a table: intercept = the first estimate when label is "Intercept",
    /// else 0, and true. False, nothing written, otherwise (also without any estimate).
    bool AddInterceptToRT(const std::string& label, int index, AkXML_820::XMLElement* table);
    /// Appends ModelExplanation to the model element (nothing for null): one
    /// PredictiveModelQuality with the fit statistics holding the gains chart. When the settings
    /// ignore the factor table, the variable list's weighted count replaces the stored total
    /// frequency weight.
    void AddModelExplanation(AkXML_820::XMLElement* model);

    /// Appends an Array of type "int" or "real" of the values to parent (nothing for null).
    static void BuildArray(AkXML_820::XMLElement* parent, const std::vector<int>& values);
    static void BuildArray(AkXML_820::XMLElement* parent, const std::vector<double>& values);

    /// The result of the last export or validation (OK before the first).
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    const ReVero_820::AkPMMLRegrExporter& GetPMMLRegrExporter() const { return fRegrExporter; }
    /// Diagnostic dump to the display stream.
    void Display() const;

private:
    /// The root, Header and DataDictionary into a new root (the previous tree is deleted).
    /// 250033 when one of them cannot be made.
    AkCommon_820::AkStatus ExportDocumentHead();
    /// The model-identifier Extension; null when it cannot be made.
    AkXML_820::XMLElement* ModelIdExtension() const;
    /// Writes the finished tree.
    void WriteDocument(std::ostream& out) const;
    bool EstimatesMatchParameters() const { return fvEstimates.size() == fvParameters.size(); }

    const ALMSettings& fSettings;
    const std::vector<ReVero_820::AkModelEffect>& fvModelEffects;
    const AkXML_820::AkVarList& fVarList;
    const AkCommon_820::AkApplicInfo4XML* fpAppInfo;
    const std::vector<ReVero_820::AkRegrParameter>& fvParameters;
    const std::vector<double>& fvEstimates;
    const ReVero_820::AkBitSet& fEstimable;
    bool fConsistencyChecked = false;
    AkCommon_820::AkStatus fStatus;
    std::unique_ptr<AkXML_820::XMLElement> fpPMMLRoot;
    ReVero_820::AkPMMLRegrExporter fRegrExporter;
    double fTotalWeight;
    const ReVero_820::AkRegANOVA& fANOVA;
    const std::vector<double>& fvCovariateMeans;
    const std::vector<double>* fpImportance;
    const std::vector<ReVero_820::LiftInfo>* fpGains;
    double fRSquare = 0.0;
    double fAdjRSquare = 0.0;
    double fTotalFreqWeight = 0.0;
    int fSelectedEffsNum = 0;
    double fAIC = 0.0;
    double fAICC = 0.0;
};

} // namespace AkALM_820

#endif
