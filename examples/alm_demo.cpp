// A small host program for automatic linear modeling: reads the mtcars CSV file, describes its
// fields in a dictionary as a host would (mpg the target, cyl and gear numeric categorical, the
// other numeric columns continuous inputs, the car's name a record identifier), builds mpg twice
// through the automatic linear modeling factory (forward stepwise under the F statistic, then
// best subsets under the corrected AIC keeping the five best subsets), prints each model and
// writes its PMML and statistical-output (Tabrix) documents.
//
// Usage: alm_demo <mtcars.csv> [output-directory]
// The output directory (default: the current directory) must exist; the documents are written
// there as alm_stepwise_model.xml and alm_stepwise_tabrix.xml, alm_subsets_model.xml and
// alm_subsets_tabrix.xml. What is printed per build: the selected effects, the coefficients,
// R-square, adjusted R-square and the corrected AIC (AICC) of the selected model and, for best
// subsets, the subsets kept with their AICC, best first. Every number is printed to 4
// significant digits. Exits with 1 when a step fails, saying which on standard error.

#include "autolinfit/component/ALMAlgorithm.h"
#include "autolinfit/component/ALMFactory.h"
#include "autolinfit/estimation/ALMCollectStats.h"
#include "autolinfit/estimation/ALMModelBuilder.h"
#include "autolinfit/estimation/ALMModelInfo.h"
#include "autolinfit/estimation/ALMModelManager.h"
#include "autolinfit/output/ALMOutputStats.h"
#include "lsqcore/AkRegrParameter.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkEncoder.h"
#include "statbase/variables/IAkVariable.h"
#include "statbase/xml/AkApplicInfo4XML.h"

#include "DemoSupport.h"
#include "VectorRecordSource.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

using AkALM_820::ALMAlgorithm;
using AkALM_820::ALMFactory;
using AkALM_820::ALMOutputStats;
using AkCommon_820::AkMV;
using AkXML_820::IAkVariable;

namespace {

using demosupport::G4;
using demosupport::Report;
using demosupport::WriteDocument;

// The CSV file's columns the demo reads, in dictionary (and record) order.
const char* const kModelField = "model";
const char* const kTargetField = "mpg";
const std::vector<std::string> kInputFields{"cyl", "disp", "hp", "drat", "wt", "qsec", "vs", "am", "gear", "carb"};
const std::set<std::string> kCategoricalFields{"cyl", "gear"};

// The cells of one line; a cell in double quotes loses them (the file's cells hold no commas
// or quotes of their own).
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells(1);
    for (char ch : line) {
        if (ch == ',')
            cells.emplace_back();
        else if (ch != '\r' && ch != '"')
            cells.back() += ch;
    }
    return cells;
}

// The file's cells: the header, then the rows (each as wide as the header). False (with the
// reason) for a file that cannot be read, holds no records or has a row of another width.
bool ReadCells(const std::string& path, std::vector<std::string>& header, std::vector<std::vector<std::string>>& rows,
               std::string& error) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) {
        error = "cannot read " + path;
        return false;
    }
    header = Cells(line);
    while (std::getline(in, line)) {
        if (line.empty() || line == "\r") continue;
        rows.push_back(Cells(line));
        if (rows.back().size() != header.size()) {
            error = path + ": a row of " + std::to_string(rows.back().size()) + " fields, the header has " +
                    std::to_string(header.size());
            return false;
        }
    }
    if (rows.empty()) {
        error = path + ": no records";
        return false;
    }
    return true;
}

// The dictionary a host sends for the file and the records encoded as it encodes them: the
// car's name a text identifier (its categories the names, sorted), mpg the continuous target,
// cyl and gear numeric categorical (categories the values, ascending), the other inputs
// continuous over their observed range; a categorical cell as its category code, any other
// numeric cell as written. False (with the reason) for a missing column or a cell that is not
// a number.
bool MakeDictionary(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& cells,
                    AkXML_820::AkVarList& vars, std::vector<std::vector<double>>& rows, std::string& error) {
    std::vector<std::string> fields{kModelField, kTargetField};
    fields.insert(fields.end(), kInputFields.begin(), kInputFields.end());
    std::vector<std::size_t> at;
    for (const std::string& name : fields) {
        const auto c = std::find(header.begin(), header.end(), name);
        if (c == header.end()) {
            error = "the file has no column " + name;
            return false;
        }
        at.push_back(static_cast<std::size_t>(c - header.begin()));
    }
    rows.assign(cells.size(), std::vector<double>(fields.size(), AkMV::Missing()));
    for (std::size_t f = 0; f < fields.size(); ++f) {
        const std::string& name = fields[f];
        if (name == kModelField) {
            std::set<std::string> names;
            for (const auto& row : cells) names.insert(row[at[f]]);
            vars.AddCatVar(name, name, std::vector<std::string>(names.begin(), names.end()), IAkVariable::RecordIDRole);
            for (std::size_t r = 0; r < cells.size(); ++r)
                rows[r][f] = vars.GetEncoderAt(static_cast<int>(f))->EncodeConst(cells[r][at[f]]);
            continue;
        }
        std::vector<double> values(cells.size());
        for (std::size_t r = 0; r < cells.size(); ++r)
            if (!demosupport::ParseNumber(cells[r][at[f]], values[r])) {
                error = "not a number in column " + name + ": " + cells[r][at[f]];
                return false;
            }
        if (kCategoricalFields.count(name) > 0) {
            const std::set<double> levels(values.begin(), values.end());
            vars.AddCatVar(name, name, std::vector<double>(levels.begin(), levels.end()), IAkVariable::InputRole);
            for (std::size_t r = 0; r < cells.size(); ++r)
                rows[r][f] = vars.GetEncoderAt(static_cast<int>(f))->EncodeConst(values[r]);
            continue;
        }
        const auto range = std::minmax_element(values.begin(), values.end());
        vars.AddContVar(name, name, *range.first, *range.second,
                        name == kTargetField ? IAkVariable::TargetResponseRole : IAkVariable::InputRole, false, 0);
        for (std::size_t r = 0; r < cells.size(); ++r) rows[r][f] = values[r];
    }
    vars.SetUnWeightedCount(static_cast<double>(cells.size()));
    vars.SetWeightedCount(static_cast<double>(cells.size()));
    return true;
}

// "Intercept", a covariate's name, "[factor=value]", joined by "*".
std::string ParameterLabel(const ReVero_820::AkRegrParameter& p, const AkXML_820::AkVarList& vars) {
    std::string label;
    for (int f = 0; f < p.GetNFactors(); ++f) {
        if (!label.empty()) label += "*";
        const int var = p.GetFactors()[f];
        label += "[" + vars.GetVarAt(var)->GetVariableName() + "=" +
                 G4(vars.GetEncoderAt(var)->DecodeNum(p.GetCategories()[f])) + "]";
    }
    for (int c = 0; c < p.GetNCovariates(); ++c) {
        if (!label.empty()) label += "*";
        label += vars.GetVarAt(p.GetCovariates()[c])->GetVariableName();
    }
    return label.empty() ? "Intercept" : label;
}

// The labels of the effects flagged in the set, in effect order, separated by blanks.
std::string EffectList(const ReVero_820::AkBitSet& effects, const AkALM_820::ALMModelBuilder& builder) {
    std::string list;
    for (int e = 0; e < effects.Size(); ++e)
        if (effects.IsIn(e)) list += (list.empty() ? "" : " ") + builder.GetEffectLabel(e);
    return list.empty() ? "(none)" : list;
}

// One build: the settings a host sends for the selection, the build over the records, the
// printed model and its two documents named after stem.
struct Build {
    const char* title;
    const char* stem;
    const char* method;       // "VarSelectionMethod"
    const char* criterionKey; // the method's criterion setting
    const char* criterion;
    int topN;                 // "NumOfTopN"; 0 leaves it unset
};

bool RunBuild(const Build& build, AkXML_820::AkVarList& vars, const std::vector<std::vector<double>>& rows,
              const std::filesystem::path& dir) {
    std::printf("\n%s (criterion %s)\n", build.title, build.criterion);
    AkXML_820::AkSettings tree;
    tree.AddSetting("TargetField", std::string(kTargetField), true);
    tree.AddSetting("InputFieldList", kInputFields, true);
    tree.AddSetting("Intercept", 1.0, true);
    tree.AddSetting("VarSelectionMethod", std::string(build.method), true);
    tree.AddSetting(build.criterionKey, std::string(build.criterion), true);
    if (build.topN > 0) tree.AddSetting("NumOfTopN", static_cast<double>(build.topN), true);

    ALMFactory factory;
    std::unique_ptr<AkCommon_820::IAkAlgorithm> made(factory.CreateAkAlgorithm(tree, vars));
    auto* algorithm = dynamic_cast<ALMAlgorithm*>(made.get());
    if (algorithm == nullptr) {
        if (Report(factory.GetStatus(), "factory")) std::fprintf(stderr, "factory: no automatic linear modeling\n");
        return false;
    }
    for (const AkCommon_820::AkStatus& w : factory.GetWarnings())
        std::printf("settings warning: status %ld\n", static_cast<long>(w.GetErrorCode()));
    aktest::VectorRecordSource source(rows);
    if (!Report(algorithm->BuildModel(source, nullptr), "build")) return false;
    for (const AkCommon_820::AkStatus& w : algorithm->GetWarnings())
        std::printf("warning: status %ld\n", static_cast<long>(w.GetErrorCode()));

    const AkALM_820::ALMModelBuilder& builder = algorithm->GetModel();
    const ALMOutputStats* stats = builder.GetOutputStats();
    const AkALM_820::ALMCollectStats* selected = stats != nullptr ? stats->GetSelectedModelCollectStats() : nullptr;
    if (selected == nullptr) {
        std::fprintf(stderr, "build: no selected model\n");
        return false;
    }
    std::printf("Selected effects: %s\n", EffectList(selected->GetSelectedEffects(), builder).c_str());
    std::printf("%-16s %10s\n", "Parameter", "Estimate");
    const auto& params = stats->GetParameters();
    const auto& estimates = stats->GetParamEstimates();
    const ReVero_820::AkBitSet& excluded = stats->GetRedundancyIndicators();
    for (std::size_t i = 0; i < params.size() && i < estimates.size(); ++i)
        if (!excluded.IsIn(static_cast<int>(i)))
            std::printf("%-16s %10s\n", ParameterLabel(params[i], vars).c_str(), G4(estimates[i]).c_str());
    std::printf("%-20s %10s\n", "R-square", G4(selected->GetModelSummaryStats().rSquare).c_str());
    std::printf("%-20s %10s\n", "Adjusted R-square", G4(selected->GetModelSummaryStats().adjRSquare).c_str());
    std::printf("%-20s %10s\n", "AICC", G4(selected->GetModelInfoCriteria().aicc).c_str());

    // Best subsets keeps the best subsets ranked; stepwise keeps its path, which is not printed.
    const AkALM_820::ALMModelManager& models = builder.GetModelManager();
    if (models.IsTopN()) {
        std::printf("Best subsets by AICC\n");
        std::printf("%4s %10s  %s\n", "Rank", "AICC", "Effects");
        for (int k = 0; k < models.GetNModels(); ++k) {
            const AkALM_820::ALMModelInfo* model = models.GetModelInfo(k);
            std::printf("%4d %10s  %s\n", k + 1, G4(model->GetCriterionValue()).c_str(),
                        EffectList(model->GetEffects(), builder).c_str());
        }
    }

    AkCommon_820::AkApplicInfo4XML application;
    application.fAppName = "alm_demo";
    const std::string stem = build.stem;
    const bool pmml = WriteDocument((dir / (stem + "_model.xml")).string(), "PMML 4.1 document",
                                    [&](std::ostream& out) { return algorithm->ExportModel(out, &application); });
    const bool tabrix = WriteDocument((dir / (stem + "_tabrix.xml")).string(), "Tabrix document",
                                      [&](std::ostream& out) { return algorithm->ExportTabrix(out); });
    return pmml && tabrix;
}

int Run(const std::string& dataPath, const std::string& outDir) {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> cells;
    std::string error;
    AkXML_820::AkVarList vars;
    std::vector<std::vector<double>> rows;
    if (!ReadCells(dataPath, header, cells, error) || !MakeDictionary(header, cells, vars, rows, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%zu records read\n", rows.size());

    const Build builds[] = {
        {"Forward stepwise", "alm_stepwise", "forwardStepwise", "CriteriaForForwardStepwise", "FStatistics", 0},
        {"Best subsets", "alm_subsets", "bestSubsets", "CriteriaForBestSubsets", "AICC", 5},
    };
    const std::filesystem::path dir(outDir);
    bool ok = true;
    for (const Build& build : builds) ok = RunBuild(build, vars, rows, dir) && ok;
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <mtcars.csv> [output-directory]\n", argv[0]);
        return 1;
    }
    demosupport::PrintTitle("alm_demo", {argv[1]},
                            "automatic linear modeling by forward stepwise and by best subsets, PMML and Tabrix");
    return Run(argv[1], argc == 3 ? argv[2] : ".");
}
