/*
 * Turns a fitted mixed model into a PMML document, leaving most elements to an embedded
 * fGZLExporter and its regression exporter. The constructor prepares what the document needs
 * beyond the raw fit: one parameter block per non-reference category of a nominal target, and a
 * sign-adjusted copy of the estimates for an ordinal one. ExportPMML is the driver: it checks
 * sizes and consistency, builds the head, lets AddModel fill the model element and then writes the
 * tree. An error met there is kept in fStatus, and later calls of ExportPMML return it without
 * writing.
 */
#include "glmmfit/estimation/GLMMPMMLExporter.h"

#include "genlinfit/GZLPMMLTags.h"
#include "genlinfit/GZLStatus.h"
#include "glmmfit/estimation/GLMMPMMLTags.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/pmml/AkPMMLExporter.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/variables/IAkVariable.h"
#include "statbase/xml/XMLWriter.h"

#include <algorithm>

namespace AkGLMM_800 {

using AkCommon_820::AkStatus;
using AkXML_820::AkVarList;
using AkXML_820::XMLElement;
using ReVero_820::AkBitSet;
using ReVero_820::AkRegrParameter;
using ReVero_820::AkSymMatrix;
namespace GZLStatus = GZLM_NAMESPACE_800::GZLStatus;

// The estimates and the redundancy flags are kept by address, so the caller's objects must outlive
// the exporter. Members are initialised in declaration order, so fvDocumentEstimates has to be
// declared before fGZLExporter, which receives it. That exporter gets the caller's parameter list,
// not the one expanded below.
GLMMPMMLExporter::GLMMPMMLExporter(const GLMMSettings& settings, const AkVarList& variables,
                                   const AkCommon_820::AkApplicInfo4XML* appInfo,
                                   const std::vector<AkRegrParameter>& parameters,
                                   const std::vector<double>& estimates, const AkBitSet& redundancy, double distParam)
    : fSettings(settings),
      fVarList(variables),
      fpAppInfo(appInfo),
      fvParameters(parameters),
      fpEstimates(&estimates),
      fpRedundancy(&redundancy),
      fvDocumentEstimates(DocumentEstimates(settings, parameters, estimates)),
      fGZLExporter(settings, variables, appInfo, parameters, fvDocumentEstimates, redundancy, distParam) {
    // A nominal target has one block of parameters per non-reference category.
    if (settings.GetDistType() == AkConst::DIST_NOMINAL_MULTINOMIAL && !parameters.empty()) {
        const int nCategories = NumberOfTargetCategories();
        // With 5 parameters and 4 categories this reserves 15 entries. The lower bound of 1
        // matters when the count is unknown: 0 - 1 cast to size_t would ask for an enormous block.
        fvParameters.reserve(parameters.size() * static_cast<std::size_t>(std::max(nCategories - 1, 1)));
        for (AkRegrParameter& p : fvParameters)
            p.SetTargetCategory(0);
        // The existing entries serve as block 0, so blocks 1 to nCategories - 2 remain: for 4
        // categories, c takes 1 and 2. The last category is the reference and gets no block.
        for (int c = 1; c <= nCategories - 2; ++c) {
            // Copies come from the argument, not from fvParameters, which grows inside this loop
            // and would invalidate its own iterators.
            for (AkRegrParameter p : parameters) {
                p.SetTargetCategory(c);
                fvParameters.push_back(p);
            }
        }
    }
}

GLMMPMMLExporter::~GLMMPMMLExporter() = default;

// Only an ordinal target changes the values: estimates of non-intercept parameters change sign and
// the thresholds stay. Thresholds -1.2 and 0.7 with a slope of 0.5 become -1.2, 0.7 and -0.5.
// Zeros are skipped so that no negative zero arises, and estimates beyond the parameter list are
// copied unchanged.
std::vector<double> GLMMPMMLExporter::DocumentEstimates(const GLMMSettings& settings,
                                                        const std::vector<AkRegrParameter>& parameters,
                                                        const std::vector<double>& estimates) {
    std::vector<double> out = estimates;
    if (settings.GetDistType() != AkConst::DIST_ORDINAL_MULTINOMIAL)
        return out;
    // The thresholds are the intercept's parameters, one per category but the last.
    for (std::size_t i = 0; i < out.size() && i < parameters.size(); ++i)
        if (!parameters[i].IsIntercept() && out[i] != 0.0)
            out[i] = -out[i];
    return out;
}

// A count in the settings wins over the target variable's own; 0 means that neither source gives
// one.
int GLMMPMMLExporter::NumberOfTargetCategories() const {
    if (fSettings.GetDependentSize() > 0)
        return fSettings.GetDependentSize();
    const AkXML_820::IAkVariable* target = fVarList.GetVarAt(fSettings.GetDependent());
    return target != nullptr ? target->GetNumberOfCategories() : 0;
}

// For a flag target any reference other than 0 becomes 1. Otherwise the result is the last index,
// 3 for 4 categories, or -1 when the count is 0.
int GLMMPMMLExporter::ReferenceCategory() const {
    // A flag target's event is category 1 when the reference is 0, else category 0 (as the
    // fit codes the response); a multinomial fit takes the last category as reference.
    if (fSettings.IsSingleDependentForBinomial())
        return fSettings.GetDependentRefCateg() == 0 ? 0 : 1;
    return NumberOfTargetCategories() - 1;
}

// The flag is set only on success, so a failed check runs again at the next call. The error is
// returned but not stored in fStatus here; ExportPMML does that.
AkStatus GLMMPMMLExporter::CheckConsistency() {
    const AkStatus result = fGZLExporter.CheckConsistency();
    if (!result.IsError())
        fConsistencyChecked = true;
    return result;
}

// Without artificial variables the list is empty, not a full list of indices. With 5 variables of
// which 3 is artificial it is 0, 1, 2, 4.
std::vector<int> GLMMPMMLExporter::DictionaryFields() const {
    std::vector<int> fields;
    const std::vector<int>& artificial = fSettings.GetArtificialVars();
    if (artificial.empty())
        return fields;
    for (int i = 0; i < fVarList.Size(); ++i)
        if (std::find(artificial.begin(), artificial.end(), i) == artificial.end())
            fields.push_back(i);
    return fields;
}

AkStatus GLMMPMMLExporter::ExportPMML(std::ostream& out, const AkSymMatrix* covariance) {
    AkStatus result = fStatus;
    // The matrix must match the expanded parameter list: 5 parameters of a 4-category nominal
    // target need 15 rows. A null covariance is allowed and just leaves its element out.
    if (!result.IsError() && covariance != nullptr &&
        covariance->GetNRows() != static_cast<int>(fvParameters.size()))
        result = GZLStatus::Error(GZLStatus::kInvalidCovarianceMatrix);
    if (!result.IsError() && !fConsistencyChecked)
        result = CheckConsistency();
    if (!result.IsError()) {
        // AddModel dereferences fpPMMLRoot, so it may run only after the head has been built
        // without error. Output also waits until then, so a failure up to this point writes
        // nothing to the stream.
        result = GZLM_NAMESPACE_800::GZLPMMLExporter::ExportDocumentHead(fpAppInfo, fVarList, DictionaryFields(),
                                                                         fpPMMLRoot);
        if (!result.IsError()) {
            AddModel(covariance);
            AkXML_820::WriteTree(out, nullptr, fpPMMLRoot.get(), true);
        }
    }
    fStatus = result;
    return result;
}

// PMML prescribes the order of a model's child elements, so the AddElement calls below must keep
// their sequence.
void GLMMPMMLExporter::AddModel(const AkSymMatrix* covariance) {
    namespace T = GZLPMMLTags_800;
    XMLElement* model = XMLElement::Create(T::XML_ELE_MODEL);
    fpPMMLRoot->AddElement(model);

    fGZLExporter.AddModelType(model);
    model->AddAttribute(GLMMPMMLTags_800::XML_ATT_ALGORITHM_NAME, GLMMPMMLTags_800::XML_VAL_ALGORITHM_NAME_GLMM);
    fGZLExporter.AddTargetRefCategory(model, ReferenceCategory());
    fGZLExporter.AddFunctionName(model);
    fGZLExporter.AddTrials(model);
    fGZLExporter.AddOffset(model);
    fGZLExporter.AddLink(model);
    fGZLExporter.AddDistribution(model);

    XMLElement* extension = nullptr;
    AkCommon_820::AkPMMLExporter::ExportExtension(AkPMMLTags::XML_ATT_MODELID,
                                                  static_cast<double>(fSettings.GetModelID()), extension);
    if (extension != nullptr)
        model->AddElement(extension);

    const ReVero_820::AkPMMLRegrExporter& regression = fGZLExporter.GetPMMLRegrExporter();
    // Only an offset or a trials count that is read from a variable has a field index to pass on;
    // -1 stands for none, which covers constants too.
    const int offset = fSettings.GetOffsetType() == AkConst::OFFSET_VARIABLE ? fSettings.GetOffset() : -1;
    const int trials = fSettings.GetDependentType() == AkConst::DEPENDENT_EVENTS_TRIALS ? fSettings.GetTrials() : -1;
    model->AddElement(regression.ExportMiningSchema(offset, trials, nullptr));
    // The active covariates are those the model's effects use.
    if (!fvCovariateMeans.empty() && !regression.GetActiveCovariates().empty())
        model->AddElement(ExportModelStats());
    AddModelExplanation(model);

    model->AddElement(regression.ExportParameterList());
    // The factor and covariate lists may come back null, in which case the element is left out.
    if (XMLElement* factors = regression.ExportFactorList())
        model->AddElement(factors);
    if (XMLElement* covariates = regression.ExportCovariateList())
        model->AddElement(covariates);
    model->AddElement(regression.ExportPPMatrix());

    // The target category the betas of a flag target describe is the one other than the
    // reference; the multinomial targets take their categories from the parameter blocks.
    const int reference = ReferenceCategory();
    const bool flagTarget = fSettings.IsSingleDependentForBinomial();
    if (covariance != nullptr)
        model->AddElement(regression.ExportPCovMatrix(*covariance, fSettings.GetCovbType(), flagTarget, reference));
    model->AddElement(regression.ExportParamMatrix(flagTarget, reference));
}

void GLMMPMMLExporter::AddModelExplanation(XMLElement* model) const { fGZLExporter.AddModelExplanation(model); }

XMLElement* GLMMPMMLExporter::ExportModelStats() const {
    return fGZLExporter.GetPMMLRegrExporter().ExportModelStats(fvCovariateMeans, fCaseCount, nullptr);
}

void GLMMPMMLExporter::BuildArray(XMLElement* parent, const std::vector<int>& values) {
    GZLM_NAMESPACE_800::GZLPMMLExporter::BuildArray(parent, values);
}

void GLMMPMMLExporter::BuildArray(XMLElement* parent, const std::vector<double>& values) {
    GZLM_NAMESPACE_800::GZLPMMLExporter::BuildArray(parent, values);
}

void GLMMPMMLExporter::Display() const {
    using namespace AkDisplay_820;
    const ReVero_820::AkPMMLRegrExporter& regression = fGZLExporter.GetPMMLRegrExporter();
    DisplayText(1L, " ");
    DisplayText(1L, "GLMMPMMLExporter display start");
    DisplayText(1L, "Metadata for PMML:");
    fVarList.Display();
    DisplayText(1L, "Model is GLMM");
    DisplayIV("Factors:", regression.GetActiveFactors());
    DisplayIV("Covariates:", regression.GetActiveCovariates());
    DisplayDV("Covariate means", fvCovariateMeans, false);
    DisplayD("Case count", fCaseCount);
    // This is the expanded count, so for a nominal target it can exceed the number of estimates
    // the model has per category.
    DisplayI("Number of parameters", static_cast<int>(fvParameters.size()));
    // These are the caller's estimates, before the sign change that DocumentEstimates makes for an
    // ordinal target.
    DisplayDV("Parameter estimates", *fpEstimates, false);
    DisplayText(1L, "Parameter redundancy indicators");
    fpRedundancy->Display();
    DisplayText(1L, fConsistencyChecked ? "Consistency has been checked" : "Consistency has not been checked");
    DisplayI("Error code in status", static_cast<int>(fStatus.GetErrorCode()));
    DisplayText(1L, "GLMMPMMLExporter display end");
}

} // namespace AkGLMM_800
