// A small host program for the mixed-model builder: reads a CSV file and a build-settings
// document, turns the document into a mixed-model record with the settings generator, fits the
// model through the mixed-model factory, prints its tables and writes the fitted model's PMML
// and statistical-output (Tabrix) documents.
//
// Usage: glmm_demo <data.csv> <settings.xml> [output-directory]
// The document's DataDictionary names the fields; each must be a column of the CSV file (a
// categorical field's cells are its category values). The output directory (default: the current
// directory) must exist; the documents are written there as glmm_model.xml (PMML 4.1) and
// glmm_tabrix.xml. What is printed: the record count, the fixed effects (estimate, standard
// error, degrees of freedom, t and its two-sided p), the covariance parameters, minus twice the
// (restricted) log-likelihood, AIC and BIC. Every number is printed to 4 significant digits.
// Exits with 1 when a step fails, saying which on standard error.

#include "glmmfit/design/GLMMThetaDescriptor.h"
#include "glmmfit/estimation/GLMMAlgorithm.h"
#include "glmmfit/estimation/GLMMFactory.h"
#include "glmmfit/estimation/GLMMOutputStats.h"
#include "glmmfit/estimation/GLMMInference.h"
#include "glmmfit/estimation/GLMMModelBuilder.h"
#include "glmmfit/settings/GLMMConst.h"
#include "glmmfit/settings/GLMMSettingsGenerator.h"
#include "lsqcore/AkModelTestStats.h"
#include "lsqcore/AkRegrParameter.h"
#include "lsqcore/AkRegrParameterStats.h"
#include "lsqcore/AkTestStats.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatus.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkEncoder.h"
#include "statbase/variables/IAkVariable.h"
#include "statbase/xml/AkApplicInfo4XML.h"

#include "BuildSettingsDocument.h"
#include "DemoSupport.h"
#include "VarListCsvRecords.h"
#include "VectorRecordSource.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkGLMM_800::GLMMAlgorithm;
using AkGLMM_800::GLMMFactory;
using AkGLMM_800::GLMMOutputStats;
using AkGLMM_800::GLMMSettingsGenerator;

namespace {

using demosupport::G4;
using demosupport::Report;
using demosupport::WriteDocument;

// "Intercept", a covariate's name, "[factor=code]", joined by "*".
std::string ParameterLabel(const ReVero_820::AkRegrParameter& p, const AkXML_820::AkVarList& vars) {
    std::string label;
    for (int f = 0; f < p.GetNFactors(); ++f) {
        if (!label.empty()) label += "*";
        label += "[" + vars.GetVarAt(p.GetFactors()[f])->GetVariableName() + "=" +
                 std::to_string(p.GetCategories()[f]) + "]";
    }
    for (int c = 0; c < p.GetNCovariates(); ++c) {
        if (!label.empty()) label += "*";
        label += vars.GetVarAt(p.GetCovariates()[c])->GetVariableName();
    }
    return label.empty() ? "Intercept" : label;
}

// The degrees of freedom of a fixed parameter. The fixed-parameter statistics keep the
// numerator df 1 in their df field (and t in the chi-square field); the parameter's own df is
// the denominator df of its effect's Type III test when that effect has one degree of freedom
// (the tests list the intercept first when the model has one). Missing otherwise.
double ParameterDF(const ReVero_820::AkRegrParameter& p, const GLMMOutputStats& stats, bool intercept) {
    const ReVero_820::AkModelTestStats* tests = stats.GetTypeIIITestStats();
    const int k = p.GetEffectIndex() + (intercept ? 1 : 0);
    if (tests == nullptr || k < 0 || k >= tests->GetNTests() || tests->GetTestStats(k) == nullptr)
        return AkMV::Missing();
    const ReVero_820::AkTestStats& test = *tests->GetTestStats(k);
    return test.GetDF() == 1.0 ? test.GetDF2() : AkMV::Missing();
}

// A random block's parameter: the subject fields and the structure, for an unstructured block
// with the (row, column) of the packed G; the residual variance as "Residual".
std::string ThetaLabel(const GLMMCovar_800::GLMMThetaDescriptor& d, const AkGLMM_800::GLMMSettings& settings,
                       const AkXML_820::AkVarList& vars) {
    if (!d.isRandom)
        return d.nParamsInBlock == 1 ? std::string("Residual") : "Residual " + std::to_string(d.outputIndex + 1);
    std::string label;
    for (int s : settings.GetRandomSpecs()[static_cast<std::size_t>(d.randomSpecIndex)].GetSubjectVars())
        label += (label.empty() ? "" : "*") + vars.GetVarAt(s)->GetVariableName();
    label += std::string(" ") + GLMMConst_800::DisplayText(d.covType);
    const int k = d.thetaIndex - d.blockStartIndex;
    if (d.covType == GLMMConst_800::COVAR_UN) {
        int row = 0;
        while ((row + 1) * (row + 2) / 2 <= k) ++row;
        return label + "(" + std::to_string(row + 1) + "," + std::to_string(k - row * (row + 1) / 2 + 1) + ")";
    }
    return label + " " + std::to_string(k + 1);
}

int Run(const std::string& dataPath, const std::string& settingsPath, const std::string& outDir) {
    settingsdocument::SettingsDocument doc = settingsdocument::ReadSettingsDocumentFile(settingsPath);
    for (const std::string& e : doc.errors) std::fprintf(stderr, "%s\n", e.c_str());
    if (!doc.errors.empty()) return 1;

    // The host's steps: the required fields from the full list, then the model's list (here the
    // full list with the record count), then the record.
    GLMMSettingsGenerator generator(doc.settings);
    if (!Report(generator.ParseRequiredVars(doc.vars), "settings")) return 1;
    if (!generator.GetRenamedVars().empty()) {
        std::fprintf(stderr, "settings: the demo does not supply renamed repeated-measures fields\n");
        return 1;
    }
    std::vector<std::vector<double>> rows;
    std::string error;
    if (!varlistcsv::ReadRecords(dataPath, doc.vars, rows, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%zu records read\n", rows.size());
    AkXML_820::AkVarList vars(doc.vars);
    vars.SetUnWeightedCount(static_cast<double>(rows.size()));
    const AkStatus generated = generator.GenerateGLMMSettings(vars);
    if (!Report(generated, "settings")) {
        // The names the status carries: the key, keyword or field the settings got wrong.
        for (const auto& word : generator.GetWarningMessages().GetParameters(generated))
            std::fprintf(stderr, "settings: %s\n", word.ToString().c_str());
        return 1;
    }
    for (const AkStatus& w : generator.GetWarnings())
        std::printf("settings warning: status %ld\n", static_cast<long>(w.GetErrorCode()));

    AkGLMM_800::GLMMSettings settings = generator.GetGLMMSettings();
    GLMMFactory factory;
    std::unique_ptr<AkCommon_820::IAkAlgorithm> made(factory.CreateAkAlgorithm(settings, vars));
    auto* algorithm = dynamic_cast<GLMMAlgorithm*>(made.get());
    if (algorithm == nullptr) {
        if (Report(factory.GetStatus(), "factory")) std::fprintf(stderr, "factory: no mixed-model algorithm\n");
        return 1;
    }
    aktest::VectorRecordSource source(std::move(rows));
    if (!Report(algorithm->BuildModel(source, nullptr), "fit")) return 1;
    for (const AkStatus& w : algorithm->GetWarnings())
        std::printf("warning: status %ld\n", static_cast<long>(w.GetErrorCode()));
    const GLMMOutputStats* stats = algorithm->GetOutputStats();
    if (stats == nullptr) {
        std::fprintf(stderr, "fit: no output statistics\n");
        return 1;
    }
    const AkGLMM_800::GLMMSettings& fitted = algorithm->GetSettings();
    const bool restricted = fitted.GetThetaEstType() == GLMMConst_800::THETA_REPL;

    std::printf("\nFixed effects (%s degrees of freedom)\n",
                fitted.GetDegreesFreedomType() == GLMMConst_800::DF_SATTERTHWAITE ? "Satterthwaite" : "residual");
    std::printf("%-16s %10s %10s %10s %10s %10s\n", "Parameter", "Estimate", "Std.Error", "df", "t", "p");
    const auto& params = stats->GetBetaParameters();
    const auto& beta = stats->GetBetaParamStats();
    for (std::size_t i = 0; i < params.size() && i < beta.size(); ++i)
        std::printf("%-16s %10s %10s %10s %10s %10s\n", ParameterLabel(params[i], vars).c_str(),
                    G4(beta[i].estimate).c_str(), G4(beta[i].stdError).c_str(),
                    G4(ParameterDF(params[i], *stats, fitted.GetInterceptUse())).c_str(),
                    G4(beta[i].waldChiSquare).c_str(), G4(beta[i].sig).c_str());

    std::printf("\nCovariance parameters\n");
    const auto& thetas = stats->GetThetaParameters();
    const auto& estimates = stats->GetThetaParamEtimates();
    for (std::size_t k = 0; k < thetas.size() && k < estimates.size(); ++k)
        std::printf("%-24s %10s\n", ThetaLabel(thetas[k], fitted, vars).c_str(), G4(estimates[k]).c_str());

    // AIC is not among the output statistics; the builder's goodness of fit has it.
    const AkGLMM_800::GLMMModelBuilder* builder = algorithm->GetModelBuilder();
    const AkGLMM_800::GLMMInference* inference = builder != nullptr ? builder->GetInference() : nullptr;
    const double aic = inference != nullptr ? inference->GetGoodnessOfFit().GetAICValue() : AkMV::Missing();
    std::printf("\n%-30s %10s\n", restricted ? "-2 restricted log-likelihood" : "-2 log-likelihood",
                G4(stats->GetLogLikehood()).c_str());
    std::printf("%-30s %10s\n", "AIC", G4(aic).c_str());
    std::printf("%-30s %10s\n\n", "BIC", G4(stats->GetBIC()).c_str());

    const std::filesystem::path dir(outDir);
    AkCommon_820::AkApplicInfo4XML application;
    application.fAppName = "glmm_demo";
    const bool pmml = WriteDocument((dir / "glmm_model.xml").string(), "PMML 4.1 document",
                                    [&](std::ostream& out) { return algorithm->ExportModel(out, &application); });
    const bool tabrix = WriteDocument((dir / "glmm_tabrix.xml").string(), "Tabrix document",
                                      [&](std::ostream& out) { return algorithm->ExportTabrix(out); });
    return pmml && tabrix ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s <data.csv> <settings.xml> [output-directory]\n", argv[0]);
        return 1;
    }
    demosupport::PrintTitle("glmm_demo", {argv[1], argv[2]},
                            "a linear mixed model fitted from a build-settings document, its tables, PMML and Tabrix");
    return Run(argv[1], argv[2], argc == 4 ? argv[3] : ".");
}
