#ifndef GENLINFIT_GZLPMMLEXPORTER_H
#define GENLINFIT_GZLPMMLEXPORTER_H

#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkPMMLRegrExporter.h"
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

namespace GZLM_NAMESPACE_800 {

// Writes a fitted generalized linear model as a PMML 4.1 document: the foundation's root, header
// and data dictionary, then one GeneralRegressionModel with its attributes, the model-ID
// extension, the mining schema, the model explanation (record counts, information criteria,
// confusion matrix and gains charts) and the parameter parts of lsqcore's regression exporter.
//
// The exporter keeps references to the settings, variable list, parameters, estimates and
// redundancy set: they must outlive it and stay unchanged. Once an export fails, every later
// export answers the same error and writes nothing.
class GZLPMMLExporter {
public:
    /// distParameter is the estimated negative binomial or Tweedie parameter (missing when none).
    /// dependCategories, when given for a nominal target, are the target categories in the fit's
    /// block order with the reference last: the document then names the categories the fit used.
    GZLPMMLExporter(const GZLSettings& settings, const AkXML_820::AkVarList& variables,
                    const AkCommon_820::AkApplicInfo4XML* application,
                    const std::vector<ReVero_820::AkRegrParameter>& parameters, const std::vector<double>& estimates,
                    const ReVero_820::AkBitSet& redundancy, double distParameter,
                    const std::vector<int>* dependCategories = nullptr);
    ~GZLPMMLExporter();
    GZLPMMLExporter(const GZLPMMLExporter&) = delete;
    GZLPMMLExporter& operator=(const GZLPMMLExporter&) = delete;

    /// Writes the document to out; a null covariance writes no PCovMatrix. Errors (nothing is
    /// written): the stored error of an earlier export; 130061 when the covariance's row count
    /// is not the number of parameters; the errors of CheckConsistency; 130093 when the root,
    /// header or data dictionary cannot be made. The answer becomes the stored status.
    AkCommon_820::AkStatus ExportPMML(std::ostream& out, const ReVero_820::AkSymMatrix* covariance);
    /// Checks that every active factor and covariate has a variable in the list (130062, data:
    /// the index and 0 for a factor, 1 for a covariate) and that every categorical factor has
    /// categories (130063). OK sets the consistent flag.
    AkCommon_820::AkStatus CheckConsistency();
    /// The result of the last export (OK before the first).
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    const ReVero_820::AkPMMLRegrExporter& GetPMMLRegrExporter() const { return *fpRegrExporter; }

    // The GeneralRegressionModel attributes, each added to the given element (nothing for null).
    void AddModelType(AkXML_820::XMLElement* model) const;
    void AddFunctionName(AkXML_820::XMLElement* model) const;
    void AddTrials(AkXML_820::XMLElement* model) const;
    void AddOffset(AkXML_820::XMLElement* model) const;
    void AddLink(AkXML_820::XMLElement* model) const;
    void AddDistribution(AkXML_820::XMLElement* model) const;
    /// targetReferenceCategory for the multinomial model types (the reference decoded by the
    /// target's encoder), nothing otherwise; the second form names the reference's index.
    void AddTargetRefCategory(AkXML_820::XMLElement* model) const;
    void AddTargetRefCategory(AkXML_820::XMLElement* model, int reference) const;
    /// ModelExplanation into the model element: one PredictiveModelQuality (target, record
    /// counts, predictors, BIC and AICc when set) with the confusion matrix of a classified
    /// target when the table matches its labels, then the gains: the schema allows one LiftData
    /// per quality element, so every further category with gains gets a quality element of its
    /// own with the same attributes.
    void AddModelExplanation(AkXML_820::XMLElement* model) const;
    /// The index of the target's reference category.
    int ReferenceCategory() const;

    /// The parts every model document starts with, into root: the PMML root, the Header (the
    /// application's texts and a timestamp) and the DataDictionary of the listed fields (empty:
    /// every field not marked unused). 130093 when one of them cannot be made; root is then
    /// null and nothing is handed out.
    static AkCommon_820::AkStatus ExportDocumentHead(const AkCommon_820::AkApplicInfo4XML* application,
                                                     const AkXML_820::AkVarList& fields,
                                                     const std::vector<int>& indices,
                                                     std::unique_ptr<AkXML_820::XMLElement>& root);

    void SetTotalWeight(double value) { fTotalWeight = value; }
    void SetSampleSize(double value) { fSampleSize = value; }
    void SetAICCValue(double value) { fAICc = value; }
    void SetBICValue(double value) { fBIC = value; }
    void SetNumOfPredictors(int n) { fNumOfPredictors = n; }
    void SetClassification(const ReVero_820::AkClassificationMatrix& table) { fClassification = table; }
    void SetGainsRegr(const std::vector<ReVero_820::LiftInfo>& gains) { fvGainsRegr = gains; }
    void SetGainCls(const std::vector<std::vector<ReVero_820::LiftInfo>>& gains) { fvGainsCls = gains; }

    /// Appends an Array of the values to the element.
    static void BuildArray(AkXML_820::XMLElement* element, const std::vector<int>& values);
    static void BuildArray(AkXML_820::XMLElement* element, const std::vector<double>& values);
    /// True for a continuous or categorical variable.
    static bool IsUseful(const AkXML_820::IAkVariable& variable);

    void Display() const;

private:
    void AddModel(const ReVero_820::AkSymMatrix* covariance);
    void AddLiftData(AkXML_820::XMLElement* quality, const std::vector<ReVero_820::LiftInfo>& gains) const;
    const AkXML_820::IAkEncoder* TargetEncoder() const;

    const GZLSettings& fSettings;
    const AkXML_820::AkVarList& fVariables;
    const AkCommon_820::AkApplicInfo4XML* fpApplication;
    const std::vector<ReVero_820::AkRegrParameter>& fvParameters;
    const std::vector<double>& fvEstimates;
    const ReVero_820::AkBitSet& fRedundancy;
    bool fbConsistent;
    AkCommon_820::AkStatus fStatus;
    std::unique_ptr<AkXML_820::XMLElement> fpRoot;
    bool fbOrdinal;
    double fDistParameter;
    // A nominal target's categories in the fit's order (reference last), empty otherwise, and
    // the variable list with the target recoded to that order for the parameter parts.
    std::vector<int> fvDependCategories;
    std::unique_ptr<AkXML_820::AkVarList> fpModelVariables;
    // A flag target whose event (the category other than the reference) is not its first
    // category: the variable list with the event listed first, for the data dictionary only
    // (a reader takes a binary target's mean as the probability of its first category). Null
    // otherwise.
    std::unique_ptr<AkXML_820::AkVarList> fpDictionaryVariables;
    std::unique_ptr<ReVero_820::AkPMMLRegrExporter> fpRegrExporter;
    double fTotalWeight;
    double fSampleSize;
    double fAICc;
    double fBIC;
    int fNumOfPredictors;
    ReVero_820::AkClassificationMatrix fClassification;
    std::vector<ReVero_820::LiftInfo> fvGainsRegr;
    std::vector<std::vector<ReVero_820::LiftInfo>> fvGainsCls;
};

} // namespace GZLM_NAMESPACE_800

#endif
