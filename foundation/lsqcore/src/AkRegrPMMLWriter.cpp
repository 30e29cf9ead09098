/*
 * Turns the results of a general linear or multinomial logistic fit into a PMML
 * GeneralRegressionModel, alone or inside a full document. The constructor does all the checking
 * and preparation: it puts the categories of a logistic dependent in model order, prepares the
 * covariance matrix and creates the exporter last. A missing exporter therefore marks a failed
 * construction, and both output methods test for it before doing anything else. The model is built
 * from the prepared variable list, while the data dictionary of a document comes from the list the
 * caller passed in.
 */
#include "lsqcore/AkRegrPMMLWriter.h"

#include "lsqcore/AkLogOutputStats.h"
#include "lsqcore/AkLsqStatus.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/core/AkMV.h"
#include "statbase/pmml/AkPMMLExporter.h"
#include "statbase/variables/IAkEncoder.h"
#include "statbase/variables/IAkVariable.h"
#include "statbase/xml/XMLWriter.h"

#include <cmath>
#include <vector>

namespace ReVero_820 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;
using AkXML_820::XMLElement;

namespace {

// The encoder is part of the test because the constructor goes on to read category counts and
// texts through it.
bool IsCategorical(const IAkVariable* v) {
    return v != nullptr && v->GetEncoder() != nullptr &&
           (v->GetMeasureLevel() == IAkVariable::NumericCategoricalLevel ||
            v->GetMeasureLevel() == IAkVariable::StringCategoricalLevel);
}

// The residual variance of a general linear model: RMSE^2 is the weighted residual sum of
// squares over the total frequency weight. Missing when it cannot be formed.
double ResidualVariance(const IAkRegOutputStats& results) {
    const double rmse = results.GetModelFitStat(AkConst::FIT_ROOT_MEAN_SQUARE_ERROR);
    const double w = results.GetTotalFreqWeight();
    const double df = results.GetNDegFreedom();
    // Writing the test as !(df > 0.0) also catches NaN. With an RMSE of 2, a total weight of 50
    // and 40 degrees of freedom, the result is 4 * 50 / 40 = 5.
    if (AkMV::IsMissing(rmse) || AkMV::IsMissing(w) || AkMV::IsMissing(df) || !(df > 0.0) || !std::isfinite(rmse))
        return AkMV::Missing();
    return rmse * rmse * w / df;
}

} // namespace

AkRegrPMMLWriter::AkRegrPMMLWriter(const AkRegSettings& settings, const AkVarList& variables,
                                   const IAkRegOutputStats& results)
    : fSettings(settings), fVariables(variables), fResults(results), fModelVariables(variables) {
    const int modelType = results.GetModelType();
    const std::vector<double>& estimates = results.GetParamEstimates();
    const std::size_t n = estimates.size();
    const AkSymMatrix* covariance = results.GetCovarianceMatrix();
    const bool knownType = modelType == REG_MODEL_GENERAL_LINEAR || modelType == REG_MODEL_MULTINOMIAL_LOGISTIC;
    // Parameters, estimates and redundancy flags are read in parallel, so their sizes must agree
    // before anything uses them. The dependent has to be a valid position because it is passed to
    // GetVarAt below.
    if (settings.GetModelType() != modelType || !knownType || results.GetParameters().size() != n || n == 0 ||
        results.GetRedundancyIndicators().Size() < static_cast<int>(n) ||
        settings.GetDependent() < 0 || settings.GetDependent() >= variables.Size()) {
        fStatus = AkStatus(AkLsqStatus::kBadRequest, false);
        return;
    }

    if (modelType == REG_MODEL_MULTINOMIAL_LOGISTIC) {
        // The dependent's categories in the model's block order, the reference last.
        const auto* logistic = dynamic_cast<const AkLogOutputStats*>(&results);
        const int dependent = settings.GetDependent();
        const IAkVariable* variable = variables.GetVarAt(dependent);
        // The cast yields null when the results claim the logistic type but are not
        // AkLogOutputStats, in which case there are no dependent categories to read.
        if (logistic == nullptr || !IsCategorical(variable)) {
            fStatus = AkStatus(AkLsqStatus::kBadRequest, false);
            return;
        }
        const std::vector<int>& categories = logistic->GetDependCategories();
        const int known = variable->GetEncoder()->GetNumberOfCategories();
        std::vector<std::string> texts;
        for (int c : categories) {
            // The range check has to come before Decode, which is given only codes the encoder
            // knows.
            if (c < 0 || c >= known) {
                fStatus = AkStatus(AkLsqStatus::kBadRequest, false);
                return;
            }
            texts.push_back(variable->GetEncoder()->Decode(c));
        }
        // The estimates form one equal block for each category except the reference. With 3
        // categories, 8 estimates make 2 blocks of 4, while 7 are refused. Testing for fewer than
        // 2 texts first keeps the divisor from being zero.
        if (texts.size() < 2 || n % (texts.size() - 1) != 0) {
            fStatus = AkStatus(AkLsqStatus::kBadRequest, false);
            return;
        }
        fReference = texts.back();
        // Rebuild the list with the reordered dependent in its place; every other entry is a
        // copy of the host's.
        AkVarList reordered;
        for (int i = 0; i < variables.Size(); ++i) {
            const IAkVariable* v = variables.GetVarAt(i);
            const int added = i == dependent ? reordered.AddCatVar(v->GetVariableName(), v->GetVariableLabel(), texts,
                                                                   v->GetVariableRole())
                                             : reordered.AddNewVar(v);
            // Settings and parameters refer to variables by position, so each entry must land at
            // the index it had in the caller's list.
            if (added != i) {
                fStatus = AkStatus(AkLsqStatus::kBadRequest, false);
                return;
            }
            // AddCatVar receives only name, label, texts and role, so the storage is carried over
            // separately.
            if (i == dependent)
                reordered.GetVarAt(i)->SetVariableStorage(v->GetVariableStorage());
        }
        fModelVariables = reordered;
    }

    // A linear covariance matrix is multiplied by the residual variance, and a logistic one is
    // taken as it stands. If the variance is missing, fpCovariance stays null and ExportModel
    // leaves the matrix out.
    if (covariance != nullptr && covariance->GetNRows() >= static_cast<int>(n)) {
        if (modelType == REG_MODEL_GENERAL_LINEAR) {
            const double variance = ResidualVariance(results);
            if (!AkMV::IsMissing(variance)) {
                // Scaling works on a copy, which leaves the matrix held by the results unchanged.
                fpCovariance = std::make_unique<AkSymMatrix>(*covariance);
                fpCovariance->MultiplyByNumber(variance);
            }
        } else {
            fpCovariance = std::make_unique<AkSymMatrix>(*covariance);
        }
    }

    // This runs after every early return, so a non-null exporter means that all checks passed.
    fpExporter = std::make_unique<AkPMMLRegrExporter>(settings, fModelVariables, results.GetParameters(), estimates,
                                                      results.GetRedundancyIndicators(), nullptr);
}

AkRegrPMMLWriter::~AkRegrPMMLWriter() = default;

// Returns null after a failed construction. Otherwise the caller receives a new element tree,
// which WriteDocument attaches to its root.
XMLElement* AkRegrPMMLWriter::ExportModel(const std::string& pmmlVersion) const {
    if (!fpExporter)
        return nullptr;
    const bool linear = fResults.GetModelType() == REG_MODEL_GENERAL_LINEAR;
    XMLElement* model = XMLElement::Create("GeneralRegressionModel");
    model->AddAttribute("modelType", linear ? "generalLinear" : "multinomialLogistic");
    model->AddAttribute("functionName", linear ? "regression" : "classification");
    // The version is compared as exact text, and only "3.2" drops the reference category from a
    // logistic model.
    if (!linear && pmmlVersion != "3.2")
        model->AddAttribute("targetReferenceCategory", fReference);

    // PMML defines the children of this element as a sequence, so the order of the calls from here
    // on matters. Optional parts are skipped when empty.
    model->AddElement(fpExporter->ExportMiningSchema(-1, -1, nullptr));
    if (!fpExporter->GetActiveCovariates().empty())
        model->AddElement(
            fpExporter->ExportModelStats(fResults.GetMeanValues(), fResults.GetTotalFreqWeight(), nullptr));
    model->AddElement(fpExporter->ExportParameterList());
    if (XMLElement* factors = fpExporter->ExportFactorList())
        model->AddElement(factors);
    if (XMLElement* covariates = fpExporter->ExportCovariateList())
        model->AddElement(covariates);
    model->AddElement(fpExporter->ExportPPMatrix());
    if (fpCovariance)
        model->AddElement(fpExporter->ExportPCovMatrix(*fpCovariance, AkConst::COVB_MODEL, false, 0));
    model->AddElement(fpExporter->ExportParamMatrix(false, 0));
    return model;
}

AkStatus AkRegrPMMLWriter::WriteDocument(std::ostream& out, const std::string& description) const {
    if (!fpExporter)
        return fStatus;
    AkCommon_820::AkPMMLExporter base(nullptr);
    // The smart pointer releases the whole tree on every return path, including the header once it
    // is attached.
    std::unique_ptr<XMLElement> root(base.ExportPMMLElement());
    XMLElement* header = nullptr;
    base.ExportHeader(nullptr, description, false, header);  // always OK
    root->AddElement(header);
    XMLElement* dictionary = nullptr;
    const AkStatus status = base.ExportDataDictionary(fVariables, {}, dictionary);
    if (status.IsError()) {
        // The dictionary has not been attached to the root at this point, so the root would not
        // release it.
        delete dictionary;
        return status;
    }
    root->AddElement(dictionary);
    root->AddElement(ExportModel("4.1"));
    AkXML_820::WriteTree(out, nullptr, root.get(), true);
    return AkStatus();
}

} // namespace ReVero_820
