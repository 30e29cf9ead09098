#ifndef GLMMFIT_GLMMPMMLEXPORTER_H
#define GLMMFIT_GLMMPMMLEXPORTER_H

#include "genlinfit/GZLPMMLExporter.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "lsqcore/AkRegrParameter.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/stats/AkClassificationMatrix.h"
#include "statbase/stats/GainsChart.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/xml/AkApplicInfo4XML.h"
#include "statbase/xml/XMLElement.h"

#include <memory>
#include <ostream>
#include <vector>

namespace AkGLMM_800 {

/// Writes the fixed part of a fitted generalized linear mixed model as a PMML 4.1 document: the
/// root, header and data dictionary (every field but the artificial ones), then one
/// GeneralRegressionModel with algorithm name "GLMM": its attributes, the model-ID extension,
/// the mining schema, the covariate statistics when an effect uses a covariate, the model
/// explanation (record counts, information criteria, confusion matrix and one quality element
/// per category with gains), the parameter, factor and covariate lists and the predictor,
/// covariance and parameter matrices. Random effects and covariance parameters are not written.
///
/// A thin layer over the generalized linear model writer, which it embeds and whose attribute
/// writers, model explanation and regression exporter make most of the model element. The
/// settings, variable list, application information, estimates and redundancy indicators belong
/// to the caller and must outlive the writer. Once an export fails, every later export answers
/// the same error and writes nothing.
class GLMMPMMLExporter {
public:
    /// Copies the parameters; for a nominal target with C categories (the settings' dependent
    /// size) the copy holds C - 1 blocks of them, block c with target category c. distParam is the negative binomial or
    /// Tweedie parameter (missing when none).
    GLMMPMMLExporter(const GLMMSettings& settings, const AkXML_820::AkVarList& variables,
                     const AkCommon_820::AkApplicInfo4XML* appInfo,
                     const std::vector<ReVero_820::AkRegrParameter>& parameters, const std::vector<double>& estimates,
                     const ReVero_820::AkBitSet& redundancy, double distParam);
    ~GLMMPMMLExporter();
    GLMMPMMLExporter(const GLMMPMMLExporter&) = delete;
    GLMMPMMLExporter& operator=(const GLMMPMMLExporter&) = delete;

    /// Covariate means (indexed like the settings' covariates) and record count of ModelStats.
    void SetCovariateMeans(std::vector<double> means) { fvCovariateMeans = std::move(means); }
    void SetCaseCount(double count) { fCaseCount = count; }
    // The model explanation's values, kept by the embedded writer that writes them.
    void SetTotalWeight(double weight) { fGZLExporter.SetTotalWeight(weight); }
    void SetSampleSize(double size) { fGZLExporter.SetSampleSize(size); }
    void SetAICCValue(double value) { fGZLExporter.SetAICCValue(value); }
    void SetBICValue(double value) { fGZLExporter.SetBICValue(value); }
    void SetNumOfPredictors(int n) { fGZLExporter.SetNumOfPredictors(n); }
    void SetClassification(const ReVero_820::AkClassificationMatrix& table) { fGZLExporter.SetClassification(table); }
    void SetGainsRegr(const std::vector<ReVero_820::LiftInfo>& gains) { fGZLExporter.SetGainsRegr(gains); }
    void SetGainCls(const std::vector<std::vector<ReVero_820::LiftInfo>>& gains) { fGZLExporter.SetGainCls(gains); }

    /// The embedded writer's check: 130062 when a model factor or covariate is not in the
    /// variable list, 130063 when a categorical factor has no categories. OK marks the writer
    /// as checked; the check is not repeated after that.
    AkCommon_820::AkStatus CheckConsistency();
    /// Builds the document and writes it to out; covariance (null: no PCovMatrix) is the
    /// covariance of the parameters after the per-category copies. Errors, with nothing written
    /// and the stream untouched: the stored error of an earlier export; 130061 when the
    /// covariance's dimension is not the number of parameters; the errors of CheckConsistency;
    /// 130093 when the root, header or data dictionary cannot be made. The answer is stored.
    AkCommon_820::AkStatus ExportPMML(std::ostream& out, const ReVero_820::AkSymMatrix* covariance);
    /// ModelStats of the covariate means and the case count, without an analysis of variance;
    /// the caller owns it.
    AkXML_820::XMLElement* ExportModelStats() const;
    /// Appends an Array of type "int" or "real" of the values to parent (nothing for null).
    static void BuildArray(AkXML_820::XMLElement* parent, const std::vector<int>& values);
    static void BuildArray(AkXML_820::XMLElement* parent, const std::vector<double>& values);

    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    /// The parameters with the per-category copies of a nominal target.
    const std::vector<ReVero_820::AkRegrParameter>& GetParameters() const { return fvParameters; }
    /// The estimates the ParamMatrix holds: an ordinal target's effects with their signs changed
    /// (the document adds what the fit subtracts from the thresholds), else the fit's.
    static std::vector<double> DocumentEstimates(const GLMMSettings& settings,
                                                 const std::vector<ReVero_820::AkRegrParameter>& parameters,
                                                 const std::vector<double>& estimates);
    /// Diagnostic dump to the display stream.
    void Display() const;

private:
    /// Appends the GeneralRegressionModel element to the root.
    void AddModel(const ReVero_820::AkSymMatrix* covariance);
    /// Appends ModelExplanation to the model element.
    void AddModelExplanation(AkXML_820::XMLElement* model) const;
    /// Every field of the variable list but the artificial ones, ascending; empty when the
    /// settings have none (the base writer then lists every field not marked unused).
    std::vector<int> DictionaryFields() const;
    /// The target's categories as the fit counts them (the settings' dependent size, else the
    /// target variable's categories).
    int NumberOfTargetCategories() const;
    /// The target category the fit takes as reference: for a flag target 0 when the settings
    /// name 0, else 1; for a multinomial target the last category.
    int ReferenceCategory() const;

    const GLMMSettings& fSettings;
    const AkXML_820::AkVarList& fVarList;
    const AkCommon_820::AkApplicInfo4XML* fpAppInfo;
    std::vector<ReVero_820::AkRegrParameter> fvParameters;
    const std::vector<double>* fpEstimates;
    const ReVero_820::AkBitSet* fpRedundancy;
    bool fConsistencyChecked = false;
    AkCommon_820::AkStatus fStatus;
    std::unique_ptr<AkXML_820::XMLElement> fpPMMLRoot;
    // The estimates as the document states them: an ordinal fit's linear predictor is the
    // threshold minus the effects, the document's the threshold plus them, so every estimate but
    // the thresholds changes sign; the caller's estimates otherwise.
    std::vector<double> fvDocumentEstimates;
    GZLM_NAMESPACE_800::GZLPMMLExporter fGZLExporter;
    std::vector<double> fvCovariateMeans;
    double fCaseCount = 0.0;
};

} // namespace AkGLMM_800

#endif
