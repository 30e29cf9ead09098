/*
 * Turns a fitted linear model into a PMML document in one of two forms: a GeneralRegressionModel
 * through ExportPMML or a RegressionModel through ExportRegModelPMML. Both check sizes and
 * metadata, let ExportDocumentHead build a new root with header and data dictionary, hang the
 * model element under it and write the finished tree to the stream. fRegrExporter supplies the
 * schema, statistics and parameter elements. fStatus carries the outcome from call to call: an
 * export that finds an error there returns it and writes nothing, until DoValidation is called
 * directly and stores a new result.
 */
#include "autolinfit/output/ALMPMMLExporter.h"

#include "autolinfit/output/ALMPMMLTags.h"
#include "autolinfit/settings/ALMStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/pmml/AkPMMLExporter.h"
#include "statbase/pmml/AkPMMLLiftGraph.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/pmml/AkTabrixUtil.h"
#include "statbase/variables/IAkVariable.h"
#include "statbase/xml/XMLWriter.h"

#include <memory>

namespace AkALM_820 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkXML_820::AkTabrixUtil;
using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;
using AkXML_820::XMLElement;
using ReVero_820::AkBitSet;
using ReVero_820::AkPMMLRegrExporter;
using ReVero_820::AkRegrParameter;
using ReVero_820::AkSymMatrix;
using ReVero_820::LiftInfo;
namespace T = ALMPMMLTags_820;
namespace P = AkPMMLTags;

namespace {

// An optional statistic: left out when missing (the attribute writer also leaves out values
// that are not finite).
void AddUnlessMissing(XMLElement& element, const std::string& name, double value) {
    if (!AkMV::IsMissing(value))
        element.AddAttribute(name, value);
}

} // namespace

// The sizes of the lists are not compared here; a mismatch shows up in DoValidation or in the
// export methods. fRegrExporter gets the same parameters, estimates and indicators as this object,
// so a position means the same parameter in both. A null gains list is allowed and ends as an
// empty gains chart.
ALMPMMLExporter::ALMPMMLExporter(const ALMSettings& settings, const AkVarList& variables,
                                 const AkCommon_820::AkApplicInfo4XML* appInfo,
                                 const std::vector<AkRegrParameter>& parameters, const std::vector<double>& estimates,
                                 const AkBitSet& estimable, const std::vector<double>& covariateMeans,
                                 double totalWeight, const ReVero_820::AkRegANOVA& anova,
                                 const std::vector<double>* importance, const AkBitSet* selectedEffects,
                                 const std::vector<LiftInfo>* gains)
    : fSettings(settings),
      fvModelEffects(settings.GetModelEffects()),
      fVarList(variables),
      fpAppInfo(appInfo),
      fvParameters(parameters),
      fvEstimates(estimates),
      fEstimable(estimable),
      fRegrExporter(settings, variables, parameters, estimates, estimable, selectedEffects),
      fTotalWeight(totalWeight),
      fANOVA(anova),
      fvCovariateMeans(covariateMeans),
      fpImportance(importance),
      fpGains(gains) {}

ALMPMMLExporter::~ALMPMMLExporter() = default;

// ------------------------------------------------------------------ checks

AkStatus ALMPMMLExporter::CheckConsistency() {
    // Looks up each active predictor in the variable list and reports what does not fit its role.
    // On an error, datum 0 of the status holds the index of the variable concerned.
    AkStatus result;
    for (int index : fRegrExporter.GetActiveFactors()) {
        const IAkVariable* v = fVarList.GetVarAt(index);
        // A missing variable does not end the loop, so a later finding replaces an earlier one: if
        // factors 3 and 5 both have no metadata, the status names 5.
        if (v == nullptr) {
            result = ALMStatus::Error(ALMStatus::kNoMetadata);
            result.SetDiscreteDatum(0, index);
            // For a variable that is not found, datum 1 tells the role: 0 for a factor, 1 for a
            // covariate.
            result.SetDiscreteDatum(1, 0);
            continue;
        }
        // A factor needs a level other than continuous and at least one category. The first factor
        // that breaks this ends the loop and is the one reported, even if a missing variable was
        // noted before it.
        if (v->GetMeasureLevel() == IAkVariable::ContinuousLevel || v->GetNumberOfCategories() <= 0) {
            result = ALMStatus::Error(ALMStatus::kInvalidFactorCategories);
            result.SetDiscreteDatum(0, index);
            break;
        }
    }
    // Covariates are looked at after the factors have passed, so a covariate finding cannot
    // replace a factor error.
    if (!result.IsError()) {
        for (int index : fRegrExporter.GetActiveCovariates()) {
            const IAkVariable* v = fVarList.GetVarAt(index);
            if (v == nullptr) {
                result = ALMStatus::Error(ALMStatus::kNoMetadata);
                result.SetDiscreteDatum(0, index);
                result.SetDiscreteDatum(1, 1);
                continue;
            }
            if (v->GetMeasureLevel() != IAkVariable::ContinuousLevel) {
                result = ALMStatus::Error(ALMStatus::kNoMetadata);
                result.SetDiscreteDatum(0, index);
                result.SetDiscreteDatum(1, 0);
                break;
            }
        }
    }
    // The flag is set on success alone: a failed check runs again at the next call, a passed one
    // is not repeated.
    if (!result.IsError())
        fConsistencyChecked = true;
    return result;
}

AkStatus ALMPMMLExporter::DoValidation(const AkSymMatrix* covariance) {
    // Reports the first failing test, in the order of the chain below. The result replaces fStatus
    // whatever it held, so a direct call can also clear an error left by an earlier export.
    AkStatus result;
    if (!fSettings.IsExportRegModel())
        result = ALMStatus::Error(ALMStatus::kRegModelNotRequested);
    else if (!EstimatesMatchParameters())
        result = ALMStatus::Error(ALMStatus::kParameterCountMismatch);
    else if (covariance != nullptr &&
             (fvParameters.empty() || covariance->GetNRows() != static_cast<int>(fvParameters.size())))
        result = ALMStatus::Error(ALMStatus::kCovarianceWrongSize);
    if (!result.IsError() && !fConsistencyChecked)
        result = CheckConsistency();
    // Stored because both export methods start from fStatus: after a failed validation they return
    // this error and write nothing.
    fStatus = result;
    return result;
}

// ------------------------------------------------------------------ the document

AkStatus ALMPMMLExporter::ExportDocumentHead() {
    const AkStatus failed = ALMStatus::Error(ALMStatus::kInternalError);
    AkCommon_820::AkPMMLExporter base(nullptr);
    // Replacing the root drops the tree of an earlier export, so a second export does not append
    // its model to the first one's document.
    fpPMMLRoot.reset(base.ExportPMMLElement40());
    if (!fpPMMLRoot)
        return failed;
    // Whatever the base answers other than OK (a cancel, a bad index) means the part is missing.
    XMLElement* header = nullptr;
    const AkStatus headerStatus = base.ExportHeader(fpAppInfo, std::string(), true, header);
    if (!headerStatus.IsOK() || header == nullptr) {
        // The header is not yet part of the tree at this point, so it has to be deleted here;
        // after AddElement it belongs to the root. Deleting null does nothing.
        delete header;
        return failed;
    }
    fpPMMLRoot->AddElement(header);
    XMLElement* dictionary = nullptr;
    // The shared writer gives a text field whose storage the host left undefined the dataType
    // "string" of its categories.
    const AkStatus dictionaryStatus = base.ExportDataDictionary(fVarList, std::vector<int>(), dictionary);
    if (!dictionaryStatus.IsOK() || dictionary == nullptr) {
        delete dictionary;
        return failed;
    }
    // PMML wants the header first, then the data dictionary, then the model, so the model may be
    // added only after this method has returned OK.
    fpPMMLRoot->AddElement(dictionary);
    return AkStatus();
}

void ALMPMMLExporter::WriteDocument(std::ostream& out) const {
    // The stream is first touched here, once the tree is complete, so an export that fails earlier
    // leaves no partial document behind.
    AkXML_820::WriteTree(out, nullptr, fpPMMLRoot.get(), true);
}

AkStatus ALMPMMLExporter::ExportPMML(std::ostream& out, const AkSymMatrix* covariance) {
    // Starting from the stored status makes errors stick: after a failed export, or a failed
    // DoValidation, this returns the same error again. Unlike DoValidation, it does not ask
    // whether the regression model was requested in the settings.
    AkStatus result = fStatus;
    // The parameter matrix pairs every estimate with a parameter: without one estimate per
    // parameter the document would name betas of parameters it does not list.
    if (!result.IsError() && !EstimatesMatchParameters())
        result = ALMStatus::Error(ALMStatus::kParameterCountMismatch);
    // The matrix is written against the parameter list, so its rows must match the parameters one
    // to one. Null means that the covariance element is left out.
    if (!result.IsError() && covariance != nullptr &&
        covariance->GetNRows() != static_cast<int>(fvParameters.size()))
        result = ALMStatus::Error(ALMStatus::kCovarianceWrongSize);
    if (!result.IsError() && !fConsistencyChecked)
        result = CheckConsistency();
    if (!result.IsError())
        result = ExportDocumentHead();
    if (!result.IsError()) {
        // AddModel returns no status, so whatever should stop the export has to be tested before
        // this call.
        AddModel(covariance, nullptr);
        WriteDocument(out);
    }
    fStatus = result;
    return result;
}

AkStatus ALMPMMLExporter::ExportRegModelPMML(std::ostream& out, const AkSymMatrix* covariance) {
    // The covariance serves only the size test in DoValidation here; AddRegModel ignores it, and
    // the regression form has no element for it.
    AkStatus result = fStatus;
    if (!result.IsError())
        result = DoValidation(covariance);
    if (!result.IsError())
        result = ExportDocumentHead();
    // A failure in here can leave a half-built model under the root. It is not written, because
    // WriteDocument runs only without an error, and the next ExportDocumentHead discards it.
    if (!result.IsError())
        result = AddRegModel(fpPMMLRoot.get(), covariance);
    if (!result.IsError())
        WriteDocument(out);
    fStatus = result;
    return result;
}

XMLElement* ALMPMMLExporter::ModelIdExtension() const {
    // The suite's extender marks the extension as its own; the identifier tells the host's
    // models apart.
    XMLElement* extension = XMLElement::Create(P::XML_ELE_EXTENSION);
    // The callers treat null differently: AddModel goes on without the extension, while
    // AddCommonElemsToRM turns it into an error.
    if (extension == nullptr)
        return nullptr;
    extension->AddAttribute(P::XML_ATT_EXTENDER, P::XML_VAL_VORNCOM);
    extension->AddAttribute(P::XML_ATT_NAME, T::XML_ATT_MODEL_ID);
    extension->AddAttribute(P::XML_ATT_VALUE, static_cast<double>(fSettings.GetModelID()));
    return extension;
}

// ------------------------------------------------------------------ GeneralRegressionModel

void ALMPMMLExporter::AddModel(const AkSymMatrix* covariance, const char* /*unused*/) {
    // Needs the root from ExportDocumentHead; without one nothing is added.
    if (!fpPMMLRoot)
        return;
    // The model joins the root before it is filled, so the tree owns it from the start and there
    // is nothing to free later.
    XMLElement* model = XMLElement::Create(T::XML_ELE_MODEL);
    fpPMMLRoot->AddElement(model);

    model->AddAttribute(T::XML_ATT_MODEL_TYPE, T::XML_VAL_MODEL_TYPE_ALM);
    const std::vector<int>& dependents = fSettings.GetDepVarsIndices();
    // Without a dependent index the target attribute is left out. With an index whose variable is
    // unknown it is written as an empty string, where the regression form stops with an error
    // instead.
    if (!dependents.empty() && dependents.front() >= 0) {
        const IAkVariable* target = fVarList.GetVarAt(dependents.front());
        model->AddAttribute(T::XML_VAL_TARGETVAR_ALM,
                            target != nullptr ? target->GetVariableName() : std::string());
    }
    model->AddAttribute(P::XML_ATT_ALGORITHMNAME, T::XML_VAL_ALGORITHM_NAME_ALM);
    model->AddAttribute(P::XML_ATT_MODELNAME, T::XML_VAL_MODEL_NAME_ALM);
    model->AddAttribute(P::XML_ATT_FUNCTIONNAME, P::XML_VAL_REGRESSION);

    if (XMLElement* extension = ModelIdExtension())
        model->AddElement(extension);
    // From here on the order of the calls is the order of the elements in the document. The PMML
    // schema fixes that sequence for a GeneralRegressionModel, so a new element must go in at its
    // place in it, not simply at the end.
    model->AddElement(fRegrExporter.ExportMiningSchema(-1, -1, fpImportance));
    model->AddElement(fRegrExporter.ExportModelStats(fvCovariateMeans, fTotalWeight, &fANOVA));
    AddModelExplanation(model);
    model->AddElement(fRegrExporter.ExportParameterList());
    // Null from the factor or covariate list means that there is nothing to list, and the element
    // is left out.
    if (XMLElement* factors = fRegrExporter.ExportFactorList())
        model->AddElement(factors);
    if (XMLElement* covariates = fRegrExporter.ExportCovariateList())
        model->AddElement(covariates);
    model->AddElement(fRegrExporter.ExportPPMatrix());
    if (covariance != nullptr)
        model->AddElement(fRegrExporter.ExportPCovMatrix(*covariance, fSettings.GetCovbType(), false, 0));
    model->AddElement(fRegrExporter.ExportParamMatrix(false, 0));
}

void ALMPMMLExporter::AddModelExplanation(XMLElement* model) {
    // Shared by both model forms, which call it after the model statistics, where the schema
    // expects the explanation.
    if (model == nullptr)
        return;
    XMLElement* explanation = XMLElement::Create(P::XML_ELE_MODELEXPLANATION);
    model->AddElement(explanation);
    XMLElement* quality = XMLElement::Create(P::XML_ELE_PREDICTIVEMODEQUALITY);
    explanation->AddElement(quality);

    const IAkVariable* target = fVarList.GetVarAt(fSettings.GetDependent());
    quality->AddAttribute(P::XML_ATT_TARGETFIELD, target != nullptr ? target->GetVariableName() : std::string());
    // fRSquare, fAdjRSquare, fAIC, fAICC and fSelectedEffsNum are not constructor arguments, so
    // they must have their values before an export starts.
    AddUnlessMissing(*quality, P::XML_ATT_RSQUARED, fRSquare);
    AddUnlessMissing(*quality, P::XML_ATT_ADJRSQUARED, fAdjRSquare);
    AddUnlessMissing(*quality, P::XML_ATT_SUMSQUAREDERROR, fANOVA.errorSS);
    AddUnlessMissing(*quality, P::XML_ATT_SUMSQUAREDREGRESSION, fANOVA.modelSS);
    quality->AddAttribute(P::XML_ATT_NUMOFRECORDS, fVarList.GetUnWeightedCount());
    // Without factor tables the builder never counted the weights: the dictionary's count holds.
    if (fSettings.IgnoreFillFactorTable())
        fTotalFreqWeight = fVarList.GetWeightedCount();
    // When the settings skip the factor tables, the member itself has just been overwritten, so
    // the dictionary's count stays in place after this call.
    quality->AddAttribute(P::XML_ATT_NUMOFRECORDSWEIGHTED, fTotalFreqWeight);
    quality->AddAttribute(P::XML_ATT_NUMOFPREDICTORS, static_cast<double>(fSelectedEffsNum));
    AddUnlessMissing(*quality, P::XML_ATT_FSTATISTIC, fANOVA.F);
    AddUnlessMissing(*quality, P::XML_ATT_AIC, fAIC);
    AddUnlessMissing(*quality, P::XML_ATT_AICC, fAICC);

    // The gains chart; without gains rows its four arrays are empty.
    static const std::vector<LiftInfo> kNoGains;
    // The chart builder is given a list, not a pointer, hence the static empty list that stands in
    // when fpGains is null.
    XMLElement* liftData = XMLElement::Create(P::XML_ELE_LIFTDATA);
    quality->AddElement(liftData);
    liftData->AddElement(AkCommon_820::ExportModelLiftGraph(fpGains != nullptr ? *fpGains : kNoGains));
}

void ALMPMMLExporter::BuildArray(XMLElement* parent, const std::vector<int>& values) {
    // The parent is tested before the array is created, since without a parent nobody would own
    // the new element.
    if (parent != nullptr)
        parent->AddElement(AkTabrixUtil::CreateElemArray(values));
}

void ALMPMMLExporter::BuildArray(XMLElement* parent, const std::vector<double>& values) {
    if (parent != nullptr)
        parent->AddElement(AkTabrixUtil::CreateElemArray(values));
}

// ------------------------------------------------------------------ RegressionModel

AkStatus ALMPMMLExporter::AddRegModel(XMLElement* root, const AkSymMatrix* /*covariance*/) {
    // The steps run in document order and the first error ends them. The model is attached to the
    // root before the first step, so an early return leaves nothing to delete.
    if (root == nullptr)
        return ALMStatus::Error(ALMStatus::kNoRegModelElement);
    XMLElement* model = XMLElement::Create(T::XML_ELE_RM);
    root->AddElement(model);
    // The target comes first because a regression model without one is refused, and then none of
    // the other parts need building.
    AkStatus result = AddTargetFieldToRM(model);
    if (!result.IsError()) {
        model->AddAttribute(T::XML_ATT_MODEL_TYPE, T::XML_VAL_RM_MODELTYPE);
        model->AddAttribute(P::XML_ATT_ALGORITHMNAME, T::XML_VAL_ALGORITHM_NAME_ALM);
        model->AddAttribute(P::XML_ATT_MODELNAME, T::XML_VAL_MODEL_NAME_ALM);
        model->AddAttribute(P::XML_ATT_FUNCTIONNAME, P::XML_VAL_REGRESSION);
        model->AddAttribute(P::XML_ATT_NORMALIZATIONMETHOD, T::XML_VAL_RM_NORMALIZATION);
        result = AddCommonElemsToRM(model);
    }
    if (!result.IsError()) {
        // The explanation belongs between the statistics added by AddCommonElemsToRM and the
        // regression table, so these calls cannot be swapped.
        AddModelExplanation(model);
        result = AddRegressionTableToRM(model);
    }
    return result;
}

AkStatus ALMPMMLExporter::AddTargetFieldToRM(XMLElement* model) {
    // The first dependent index is used, and only when it is not negative. An empty list, a
    // negative index and an unknown variable all end in the same error.
    const std::vector<int>& dependents = fSettings.GetDepVarsIndices();
    const IAkVariable* target =
        !dependents.empty() && dependents.front() >= 0 ? fVarList.GetVarAt(dependents.front()) : nullptr;
    if (model == nullptr || target == nullptr)
        return ALMStatus::Error(ALMStatus::kNoRegModelTarget);
    model->AddAttribute(T::XML_VAL_RM_TARGETFIELD, target->GetVariableName());
    return AkStatus();
}

AkStatus ALMPMMLExporter::AddCommonElemsToRM(XMLElement* model) {
    // A null model is folded into the missing extension, so both give the same error. Below, each
    // missing part has its own code; parts already added stay with the model.
    XMLElement* extension = model != nullptr ? ModelIdExtension() : nullptr;
    if (extension == nullptr)
        return ALMStatus::Error(ALMStatus::kNoExtensionElement);
    model->AddElement(extension);
    XMLElement* schema = fRegrExporter.ExportMiningSchema(-1, -1, fpImportance);
    if (schema == nullptr)
        return ALMStatus::Error(ALMStatus::kNoMiningSchema);
    model->AddElement(schema);
    XMLElement* stats = fRegrExporter.ExportModelStats(fvCovariateMeans, fTotalWeight, &fANOVA);
    if (stats == nullptr)
        return ALMStatus::Error(ALMStatus::kNoModelStats);
    model->AddElement(stats);
    return AkStatus();
}

AkStatus ALMPMMLExporter::AddRegressionTableToRM(XMLElement* model) {
    if (model == nullptr)
        return ALMStatus::Error(ALMStatus::kNoRegressionTable);
    XMLElement* table = XMLElement::Create(T::XML_ELE_REGRESSIONTABLE);
    model->AddElement(table);

    const std::vector<AkPMMLRegrExporter::ParamAttribute>& parameters = fRegrExporter.GetParamInfo();
    // Must come before the calls to front() below, which are undefined on an empty list.
    if (parameters.empty())
        return ALMStatus::Error(ALMStatus::kParameterCountMismatch);
    const int n = static_cast<int>(parameters.size());
    // Estimates are read by parameter position, so with lists of different length neither pass
    // runs.
    bool stopped = fvEstimates.size() != parameters.size();

    // A model without intercept states one of 0; the first parameter is then a predictor.
    bool interceptWritten = false;
    if (parameters.front().label != T::XML_VAL_GRM_INTERCEPT)
        interceptWritten = AddInterceptToRT(parameters.front().label, 0, table);

    // Both passes walk the parameters alike; a parameter the table cannot state (one mixing
    // factor and covariate cells, or one without name) ends the table there.
    AkStatus result;
    // Writes the numeric predictors when numeric is true and the categorical ones otherwise. The
    // stop flag, the intercept flag and the result are shared by both passes.
    auto walk = [&](bool numeric) {
        for (int index = 0; index < n && !stopped; ++index) {
            const AkPMMLRegrExporter::ParamAttribute& p = parameters[static_cast<std::size_t>(index)];
            if (p.name.empty() || (!p.factorCells.empty() && !p.covariateCells.empty())) {
                stopped = true;
                break;
            }
            // Reached with the flag unset when the first parameter is the intercept. That
            // parameter is used up here, in the first pass, and is not tried as a predictor.
            if (!interceptWritten) {
                interceptWritten = AddInterceptToRT(p.label, index, table);
            } else if (numeric && !p.covariateCells.empty()) {
                result = AddNumPredElemToRT(p.covariateCells, index, table);
            } else if (!numeric && !p.factorCells.empty()) {
                result = AddCatePredElemToRT(p.factorCells, index, table);
            }
            if (result.IsError())
                stopped = true;
        }
    };
    // Two passes because PMML lists all numeric predictors of a table before the categorical ones.
    // With the parameters intercept, A=1, A=2, x, the first pass writes the intercept and x, the
    // second A=1 and A=2, each with the estimate at its own position.
    walk(true);
    if (!stopped)
        walk(false);
    return result;
}

bool ALMPMMLExporter::AddInterceptToRT(const std::string& label, int index, XMLElement* table) {
    // Only position 0 can be the intercept; false tells the caller that nothing was written.
    if (table == nullptr || index != 0)
        return false;
    // With estimates 2.5 and 0.4, an intercept label writes 2.5. Any other label writes 0, and 2.5
    // remains the coefficient of the first predictor.
    const bool fitted = label == T::XML_VAL_GRM_INTERCEPT;
    if (fitted && fvEstimates.empty())
        return false;
    table->AddAttribute(T::XML_VAL_RT_INTERCEPT, fitted ? fvEstimates.front() : 0.0);
    return true;
}

AkStatus ALMPMMLExporter::AddNumPredElemToRT(
    const std::vector<AkPMMLRegrExporter::ParamAttribute::CovAttr>& cells, int index, XMLElement* table) {
    // The index must have an estimate: with 3 estimates, index 3 is refused. The error makes the
    // walk stop.
    if (cells.empty() || table == nullptr || index < 0 || index >= static_cast<int>(fvEstimates.size()))
        return ALMStatus::Error(ALMStatus::kNumericPredictorFailed);
    XMLElement* predictor = XMLElement::Create(T::XML_ELE_RT_NUMERIC);
    predictor->AddAttribute(P::XML_ATT_NAME, cells.front().predictor);
    // In PMML the term is the coefficient times the field raised to this exponent, so a squared
    // covariate carries 2 here.
    predictor->AddAttribute(T::XML_VAL_RT_EXPONENT, static_cast<double>(cells.front().power));
    predictor->AddAttribute(T::XML_VAL_RT_COEFFICIENT, fvEstimates[static_cast<std::size_t>(index)]);
    table->AddElement(predictor);
    return AkStatus();
}

AkStatus ALMPMMLExporter::AddCatePredElemToRT(
    const std::vector<AkPMMLRegrExporter::ParamAttribute::FacAttr>& cells, int index, XMLElement* table) {
    if (cells.empty() || table == nullptr || index < 0 || index >= static_cast<int>(fvEstimates.size()))
        return ALMStatus::Error(ALMStatus::kCategoricalPredictorFailed);
    XMLElement* predictor = XMLElement::Create(T::XML_ELE_RT_CATEGORICAL);
    predictor->AddAttribute(P::XML_ATT_NAME, cells.front().predictor);
    // In PMML the coefficient counts when the field equals this value, so each factor level needs
    // a predictor element of its own.
    predictor->AddAttribute(P::XML_ATT_VALUE, cells.front().value);
    predictor->AddAttribute(T::XML_VAL_RT_COEFFICIENT, fvEstimates[static_cast<std::size_t>(index)]);
    table->AddElement(predictor);
    return AkStatus();
}

// ------------------------------------------------------------------ display

void ALMPMMLExporter::Display() const {
    using namespace AkDisplay_820;
    // Prints the state as it is and runs no checks. The error code shown is the one the last
    // validation or export stored.
    DisplayText(1L, "ALMPMMLExporter display start");
    DisplayText(1L, "Metadata for PMML:");
    fVarList.Display();
    DisplayText(1L, "Model is ALM");
    DisplayIV("Factors:", fRegrExporter.GetActiveFactors());
    DisplayIV("Covariates:", fRegrExporter.GetActiveCovariates());
    DisplayI("Number of parameters", static_cast<int>(fvParameters.size()));
    DisplayDV("Parameter estimates", fvEstimates, false);
    DisplayText(1L, "Parameter redundancy indicators");
    fEstimable.Display();
    DisplayText(1L, fConsistencyChecked ? "Consistency has been checked" : "Consistency has not been checked");
    DisplayI("Error code in status", static_cast<int>(fStatus.GetErrorCode()));
    DisplayText(1L, "ALMPMMLExporter display end");
}

} // namespace AkALM_820
