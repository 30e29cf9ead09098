// A small host program: reads a CSV file, fits a general linear model and a multinomial
// logistic regression through the regression factory, prints both parameter tables and writes
// each fitted model as a PMML 4.1 document.
//
// Usage: regression_demo <iris.csv> [output-directory]
// The documents are iris_glm.xml and iris_mnlogit.xml in the output directory (default: the
// current directory), which must exist.
// The file is the classic iris data (columns Sepal.Length, Sepal.Width, Petal.Length,
// Petal.Width, Species). The models:
//   general linear model:  Sepal.Length ~ Species + Petal.Width + Species * Petal.Width
//   multinomial logistic:  Species ~ Sepal.Length (reference category: the last species)

#include "lsqcore/AkLogRegSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkRegFactory.h"
#include "lsqcore/AkRegrPMMLWriter.h"
#include "lsqcore/AkRegSettings.h"
#include "lsqcore/AkRegrParameter.h"
#include "lsqcore/IAkRegComponent.h"
#include "lsqcore/IAkRegOutputStats.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/core/AkConst.h"
#include "statbase/dist/AkDistFun.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkVariable.h"

#include "VectorRecordSource.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using namespace ReVero_820;

namespace {

// The data as records: every numeric column as it stands, every text column as the index of
// its value among the column's sorted distinct values.
struct Table {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> levels;  // per column; empty for a numeric column
    std::vector<std::vector<double>> rows;
};

std::vector<std::string> SplitCsvLine(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, ','))
        cells.push_back(cell);
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    for (std::string& c : cells)
        if (!c.empty() && c.back() == '\r') c.pop_back();
    return cells;
}

bool ParseNumber(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

bool ReadCsv(const std::string& path, Table& table, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::string line;
    if (!std::getline(in, line)) {
        error = path + " is empty";
        return false;
    }
    table.names = SplitCsvLine(line);
    const size_t k = table.names.size();
    std::vector<std::vector<std::string>> cells;
    while (std::getline(in, line)) {
        if (line.empty() || line == "\r") continue;
        cells.push_back(SplitCsvLine(line));
        if (cells.back().size() != k) {
            error = "line " + std::to_string(cells.size() + 1) + " has " + std::to_string(cells.back().size()) +
                    " fields, the header " + std::to_string(k);
            return false;
        }
    }
    table.levels.assign(k, {});
    for (size_t c = 0; c < k; ++c) {
        double v;
        bool numeric = true;
        for (const auto& row : cells)
            if (!ParseNumber(row[c], v)) {
                numeric = false;
                break;
            }
        if (numeric) continue;
        for (const auto& row : cells) table.levels[c].push_back(row[c]);
        std::sort(table.levels[c].begin(), table.levels[c].end());
        table.levels[c].erase(std::unique(table.levels[c].begin(), table.levels[c].end()), table.levels[c].end());
    }
    for (const auto& row : cells) {
        std::vector<double> values(k);
        for (size_t c = 0; c < k; ++c) {
            if (table.levels[c].empty()) {
                ParseNumber(row[c], values[c]);
            } else {
                const auto& lv = table.levels[c];
                values[c] = static_cast<double>(std::lower_bound(lv.begin(), lv.end(), row[c]) - lv.begin());
            }
        }
        table.rows.push_back(std::move(values));
    }
    return true;
}

int Column(const Table& table, const std::string& name) {
    for (size_t c = 0; c < table.names.size(); ++c)
        if (table.names[c] == name) return static_cast<int>(c);
    return -1;
}

// "Intercept", "[Species=setosa]", "Petal.Width", "[Species=setosa]*Petal.Width".
std::string ParameterLabel(const AkRegrParameter& p, const Table& table) {
    std::string label;
    for (int f = 0; f < p.GetNFactors(); ++f) {
        const int var = p.GetFactors()[f];
        const int cat = p.GetCategories()[f];
        if (!label.empty()) label += "*";
        const auto& lv = table.levels[var];
        label += "[" + table.names[var] + "=" +
                 (cat >= 0 && cat < static_cast<int>(lv.size()) ? lv[cat] : std::to_string(cat)) + "]";
    }
    for (int c = 0; c < p.GetNCovariates(); ++c) {
        const int var = p.GetCovariates()[c];
        const int power = p.GetCovariateMultiplicities()[c];
        if (!label.empty()) label += "*";
        label += table.names[var];
        if (power > 1) label += "**" + std::to_string(power);
    }
    return label.empty() ? "Intercept" : label;
}

std::string Num(double v) {
    if (AkMV::IsMissing(v) || !std::isfinite(v)) return ".";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

std::string Sig(double p) {
    if (AkMV::IsMissing(p) || !std::isfinite(p)) return ".";
    if (p < 0.0005) return "<.001";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.3f", p);
    return buf;
}

bool Report(const AkStatus& status, const char* step) {
    if (!status.IsError()) return true;
    std::fprintf(stderr, "%s failed with status %ld\n", step, status.GetErrorCode());
    return false;
}

// The variable dictionary of the table, indexed like its columns: a categorical variable of the
// sorted values for a text column (the records hold the value's index), a continuous one with
// the observed range for a numeric column.
AkXML_820::AkVarList Dictionary(const Table& table) {
    using AkXML_820::IAkVariable;
    AkXML_820::AkVarList vars;
    for (size_t c = 0; c < table.names.size(); ++c) {
        if (!table.levels[c].empty()) {
            const int i = vars.AddCatVar(table.names[c], "", table.levels[c], IAkVariable::InputRole);
            if (i >= 0) vars.GetVarAt(i)->SetVariableStorage(IAkVariable::StringStorage);
            continue;
        }
        double lo = 0.0, hi = 0.0;
        for (size_t r = 0; r < table.rows.size(); ++r) {
            const double v = table.rows[r][c];
            lo = r == 0 ? v : std::min(lo, v);
            hi = r == 0 ? v : std::max(hi, v);
        }
        vars.AddContVar(table.names[c], "", lo, hi, IAkVariable::InputRole, false, 0);
    }
    return vars;
}

// Writes the fitted model as a PMML 4.1 document at path.
bool WritePmml(const AkRegSettings& settings, const AkXML_820::AkVarList& vars, const IAkRegOutputStats& stats,
               const std::string& path) {
    const AkRegrPMMLWriter writer(settings, vars, stats);
    if (!Report(writer.GetStatus(), "PMML export")) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    if (!Report(writer.WriteDocument(out, "regression_demo on the iris data"), "PMML export")) return false;
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("PMML 4.1 document written to %s\n\n", path.c_str());
    return true;
}

// Fits the component on the source, prints its parameter table and writes the model as PMML to
// pmmlPath. For the general linear model the covariance is scaled by the residual variance and
// the test is t; for the multinomial logistic model the covariance is the inverse information
// and the test Wald's chi-square.
bool FitAndPrint(AkRegSettings& settings, const Table& table, aktest::VectorRecordSource& source,
                 const AkXML_820::AkVarList& vars, const std::string& pmmlPath) {
    AkRegFactory factory;
    std::unique_ptr<IAkRegComponent> component(factory.CreateRegAlgorithm(settings));
    if (!component) return Report(factory.GetStatus(), "settings check"), false;
    // The components expect the source at its first record.
    source.NewPass();
    if (!Report(component->BuildModel(source), "fit")) return false;
    IAkRegOutputStats* stats = nullptr;
    if (!Report(component->GetOutputStats(stats), "results") || stats == nullptr) return false;
    for (const AkStatus& w : component->GetWarnings())
        std::printf("warning: status %ld\n", w.GetErrorCode());

    const bool linear = stats->GetModelType() == 0;
    const auto& params = stats->GetParameters();
    const auto& b = stats->GetParamEstimates();
    const AkSymMatrix* cov = stats->GetCovarianceMatrix();
    const AkBitSet& kept = stats->GetRedundancyIndicators();
    const double df = stats->GetNDegFreedom();
    double scale = 1.0;
    if (linear) {
        // RMSE is sqrt(sum w e^2 / W): the residual variance is RMSE^2 W / df.
        const double rmse = stats->GetModelFitStat(AkConst::AkModelFitStat(0));
        scale = rmse * rmse * stats->GetTotalFreqWeight() / df;
        std::printf("General linear model: %s ~ Species + Petal.Width + Species*Petal.Width\n",
                    table.names[settings.GetDependent()].c_str());
        std::printf("R-square %s, RMSE %s, residual df %g\n\n",
                    Num(stats->GetModelFitStat(AkConst::AkModelFitStat(1))).c_str(), Num(rmse).c_str(), df);
        std::printf("%-36s %12s %12s %10s %7s\n", "Parameter", "B", "Std. Error", "t", "Sig.");
    } else {
        std::printf("Multinomial logistic regression: %s ~ Sepal.Length (reference: %s)\n",
                    table.names[settings.GetDependent()].c_str(),
                    table.levels[settings.GetDependent()].back().c_str());
        std::printf("Pseudo R-square: Cox and Snell %s, Nagelkerke %s, McFadden %s\n\n",
                    Num(stats->GetModelFitStat(AkConst::AkModelFitStat(2))).c_str(),
                    Num(stats->GetModelFitStat(AkConst::AkModelFitStat(3))).c_str(),
                    Num(stats->GetModelFitStat(AkConst::AkModelFitStat(4))).c_str());
        std::printf("%-36s %12s %12s %10s %7s\n", "Parameter", "B", "Std. Error", "Wald", "Sig.");
    }
    const auto& depLevels = table.levels[settings.GetDependent()];
    for (size_t j = 0; j < params.size(); ++j) {
        std::string label = ParameterLabel(params[j], table);
        const int target = params[j].GetTargetCategory();
        if (!linear && target >= 0 && target < static_cast<int>(depLevels.size()))
            label = depLevels[target] + ": " + label;
        if (!kept.IsIn(static_cast<int>(j))) {
            std::printf("%-36s %12s %12s %10s %7s\n", label.c_str(), "0 (aliased)", ".", ".", ".");
            continue;
        }
        const double se = cov ? std::sqrt(cov->GetElem(static_cast<int>(j), static_cast<int>(j)) * scale) : 0.0;
        const double z = se > 0.0 ? b[j] / se : AkMV::Missing();
        const double stat = linear ? z : (AkMV::IsMissing(z) ? z : z * z);
        const double p = AkMV::IsMissing(z) ? AkMV::Missing()
                         : linear             ? 2.0 * AkDistFun::SigT(std::fabs(z), df)
                                              : AkDistFun::SigChi(stat, 1.0);
        std::printf("%-36s %12s %12s %10s %7s\n", label.c_str(), Num(b[j]).c_str(), Num(se).c_str(),
                    Num(stat).c_str(), Sig(p).c_str());
    }
    std::printf("\n");
    return WritePmml(settings, vars, *stats, pmmlPath);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <iris.csv> [output-directory]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path outDir = argc == 3 ? argv[2] : ".";
    Table table;
    std::string error;
    if (!ReadCsv(argv[1], table, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const int sepalLength = Column(table, "Sepal.Length");
    const int petalWidth = Column(table, "Petal.Width");
    const int species = Column(table, "Species");
    if (sepalLength < 0 || petalWidth < 0 || species < 0 || table.levels[species].size() < 2) {
        std::fprintf(stderr, "%s needs the columns Sepal.Length, Petal.Width and Species\n", argv[1]);
        return 1;
    }
    const int nSpecies = static_cast<int>(table.levels[species].size());
    aktest::VectorRecordSource source(table.rows);
    const AkXML_820::AkVarList vars = Dictionary(table);
    std::printf("%zu records read from %s\n\n", table.rows.size(), argv[1]);

    // Effects are stated over the model's variable list: factor slots, then covariate slots.
    {
        AkRegSettings glm;
        glm.SetDependent(sepalLength);
        glm.AddFactor(species, nSpecies);
        glm.AddCovariate(petalWidth);
        const std::vector<int> slots = {species, petalWidth};
        AkModelEffect s(1, 1, &slots), w(1, 1, &slots), sw(1, 1, &slots);
        s.AddNewFactor(species, false);
        w.AddCovariate(petalWidth);
        sw.AddNewFactor(species, false);
        sw.AddCovariate(petalWidth);
        glm.AddModelEffect(s);
        glm.AddModelEffect(w);
        glm.AddModelEffect(sw);
        if (!FitAndPrint(glm, table, source, vars, (outDir / "iris_glm.xml").string())) return 1;
    }
    {
        AkLogRegSettings logit;
        logit.SetDependent(species);
        logit.SetDependentRefCat(-1, nSpecies);
        logit.AddCovariate(sepalLength);
        const std::vector<int> slots = {sepalLength};
        AkModelEffect x(0, 1, &slots);
        x.AddCovariate(sepalLength);
        logit.AddModelEffect(x);
        if (!FitAndPrint(logit, table, source, vars, (outDir / "iris_mnlogit.xml").string())) return 1;
    }
    return 0;
}
