// A small host program: reads CSV files and fits models to them through the libraries'
// factories, prints their tables and writes each fitted model as a PMML 4.1 document.
//
// Usage: regression_demo <data.csv>... [output-directory]
// Every argument ending in ".csv" is a data file; the documents go into the output directory
// (default: the current directory), which must exist. The job a file gets depends on its columns:
// - the classic iris data (Sepal.Length, Sepal.Width, Petal.Length, Petal.Width, Species), fitted
//   through the regression factory and written as iris_glm.xml and iris_mnlogit.xml:
//     general linear model:  Sepal.Length ~ Species + Petal.Width + Species * Petal.Width
//     multinomial logistic:  Species ~ Sepal.Length (reference category: the last species)
// - the warp breaks data (breaks, wool, tension), fitted through the GZLM factory and written as
//   warpbreaks_gzlm.xml:
//     Poisson log-linear:    breaks ~ wool + tension + wool * tension (scale fixed at 1)
// Each document written is then read back through the scoring core's model factory (with the
// general regression plug-in) and every record is scored by both, the fit's own record scoring
// and the model read from the document: a line counts the records on which they agree, and three
// records a third of the file apart are printed side by side.

#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLConst.h"
#include "genlinfit/GZLFactory.h"
#include "genlinfit/GZLGoodnessOfFit.h"
#include "genlinfit/GZLInference.h"
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkLogRegSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkModelTestStats.h"
#include "lsqcore/AkRegFactory.h"
#include "lsqcore/AkRegrPMMLWriter.h"
#include "lsqcore/AkRegSettings.h"
#include "lsqcore/AkRegrParameter.h"
#include "lsqcore/AkRegrParameterStats.h"
#include "lsqcore/AkTestStats.h"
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
#include "statbase/xml/AkApplicInfo4XML.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmException.h"
#include "genlinfit/GZLScore.h"
#include "genlinfit/GZLScoreStats.h"
#include "statbase/core/Record.h"

#include "DemoSupport.h"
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
#include <unordered_map>
#include <vector>

using AkCommon_820::AkApplicInfo4XML;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using GZLM_NAMESPACE_800::GZLAlgorithm;
using GZLM_NAMESPACE_800::GZLFactory;
using GZLM_NAMESPACE_800::GZLGoodnessOfFit;
using GZLM_NAMESPACE_800::GZLInference;
using GZLM_NAMESPACE_800::GZLSettings;
using GZLM_NAMESPACE_800::IGZLAlgorithm;
using namespace ReVero_820;

namespace {

// The data as records: every numeric column as it stands, every text column as the index of
// its value among the column's distinct values in the order they first appear (R's order of
// the levels for both data sets the example reads, so the last level, which the fits take as
// the reference, is R's last level too).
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
    std::vector<std::vector<double>> codes(cells.size(), std::vector<double>(k, 0.0));
    for (size_t c = 0; c < k; ++c) {
        double v;
        bool numeric = true;
        for (const auto& row : cells)
            if (!ParseNumber(row[c], v)) {
                numeric = false;
                break;
            }
        if (numeric) continue;
        // Each level's index by its text, so that a column of many levels reads in linear time.
        std::unordered_map<std::string, double> index;
        for (const auto& row : cells) {
            if (index.emplace(row[c], static_cast<double>(table.levels[c].size())).second)
                table.levels[c].push_back(row[c]);
        }
        for (size_t r = 0; r < cells.size(); ++r) codes[r][c] = index.at(cells[r][c]);
    }
    for (size_t r = 0; r < cells.size(); ++r) {
        std::vector<double> values(k);
        for (size_t c = 0; c < k; ++c) {
            if (table.levels[c].empty()) {
                ParseNumber(cells[r][c], values[c]);
            } else {
                values[c] = codes[r][c];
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

using demosupport::Num;
using demosupport::Sig;

using demosupport::Report;

// The variable dictionary of the table, indexed like its columns: a categorical variable of the
// column's levels for a text column (the records hold the value's index), a continuous one with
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

// How many records are scored back after each document is written.
// Records printed of a round trip: three, a third of the file apart (one of each iris species,
// three wool and tension cells of the warp breaks).
constexpr std::size_t kShown = 3;
// The builder and the plug-in agree on a number when they differ by at most this share of it.
constexpr double kAgreement = 1e-9;

// The builder's prediction of one record: a number (the mean, or the linear predictor of the
// general linear model), or a category with its probability.
struct BuilderPrediction {
    std::string text;
    double value = 0.0;         // the number (numeric models only)
    double probability = -1.0;  // categorical models only
};

// NaN or the system-missing value: a score that gives no number.
bool NoNumber(double v) { return std::isnan(v) || AkMV::IsMissing(v); }

std::string Category(const Table& table, int column, double code) {
    const auto& lv = table.levels[static_cast<std::size_t>(column)];
    if (AkMV::IsMissing(code) || code < 0 || code >= static_cast<double>(lv.size())) return ".";
    return lv[static_cast<std::size_t>(code)];
}

// Reads the document at path through the model factory, scores every record of the table with
// it, counts the records on which it agrees with the builder's predictions and prints a few
// beside them. False when the document is refused, a record fails or a prediction differs.
bool ScoreBack(const std::string& path, const Table& table, const std::vector<BuilderPrediction>& builder) {
    using namespace AkVelmoraScore_820;
    std::unique_ptr<ScoreModel> model;
    try {
        std::ifstream in(path, std::ios::binary);
        model.reset(ModelFactory::MakeModelFromXML(in, {"GeneralRegressionModel"}, "UTF-8"));
    } catch (const VlmException& e) {
        std::fprintf(stderr, "%s read back: message %d: %s\n", path.c_str(), e.GetErrorCode(),
                     e.GetErrorMessage().c_str());
        return false;
    }
    if (!model) {
        std::fprintf(stderr, "%s read back: no model\n", path.c_str());
        return false;
    }
    const bool categorical = !builder.empty() && builder.front().probability >= 0.0;
    const std::size_t n = std::min(builder.size(), table.rows.size());
    std::vector<std::string> lines;
    std::size_t agree = 0;
    double largest = 0.0;
    ScoreResult* result = nullptr;
    bool ok = true;
    for (std::size_t r = 0; r < n; ++r) {
        CaseRecord record;
        for (std::size_t c = 0; c < table.names.size(); ++c) {
            const double v = table.rows[r][c];
            if (table.levels[c].empty())
                record.Add(table.names[c], new NumericValue(v));
            else
                record.Add(table.names[c], new StringValue(Category(table, static_cast<int>(c), v)));
        }
        const AkScore::AkStatus status = model->GetScore(&record, result, false);
        // A record the builder scores to no number (a NaN among its values) is one the plug-in
        // refuses as having a missing input: that is agreement, not a failure.
        const double builderNumber = categorical ? builder[r].probability : builder[r].value;
        if (status.IsError() && NoNumber(builderNumber)) {
            ++agree;
            continue;
        }
        if (!status.IsOK() || result == nullptr || result->GetPrediction() == nullptr) {
            std::fprintf(stderr, "%s: record %zu scored with status %ld\n", path.c_str(), r + 1,
                         static_cast<long>(status.GetErrorCode()));
            ok = false;
            break;
        }
        const ScoreValue* predicted = result->GetPrediction();
        const double ours = builderNumber;
        const double theirs = categorical ? result->GetConfidence() : predicted->GetDouble();
        const double difference = std::fabs(ours - theirs);
        // A NaN among the record's values leaves both sides without a number (NaN, or the
        // system-missing value): that is agreement, not a difference.
        const bool noNumber = NoNumber(ours) && NoNumber(theirs);
        const bool same = (!categorical || predicted->GetString() == builder[r].text) &&
                          (noNumber || difference <= kAgreement * std::max(1.0, std::fabs(ours)));
        if (same) ++agree;
        if (!noNumber) largest = std::max(largest, difference);
        if (r % (n / kShown > 0 ? n / kShown : 1) != 0 || lines.size() == kShown) continue;
        char line[160];
        if (categorical) {
            std::snprintf(line, sizeof line, "%-8zu %14s %12s %14s %12s", r + 1, builder[r].text.c_str(),
                          Num(builder[r].probability).c_str(), predicted->GetString().c_str(),
                          Num(result->GetConfidence()).c_str());
        } else {
            std::snprintf(line, sizeof line, "%-8zu %14s %14s", r + 1, builder[r].text.c_str(),
                          Num(predicted->GetDouble()).c_str());
        }
        lines.push_back(line);
    }
    delete result;
    if (!ok) return false;
    std::printf("Scored back through the model factory: %s\n", std::filesystem::path(path).filename().c_str());
    std::printf("%zu of %zu records agree with the builder, largest difference %.1e\n", agree, n, largest);
    if (categorical)
        std::printf("%-8s %14s %12s %14s %12s\n", "Record", "Builder", "Probability", "Plug-in", "Probability");
    else
        std::printf("%-8s %14s %14s\n", "Record", "Builder", "Plug-in");
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    std::printf("\n");
    if (agree != n) std::fprintf(stderr, "%s: %zu records differ from the builder\n", path.c_str(), n - agree);
    return agree == n;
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
    if (!WritePmml(settings, vars, *stats, pmmlPath)) return false;

    // The component's own scoring of every record: the linear predictor of the general linear
    // model, the most probable category with its probability of the logistic model.
    std::vector<BuilderPrediction> own;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        AkCommon_820::Record record(static_cast<int>(table.names.size()));
        for (std::size_t c = 0; c < table.names.size(); ++c) record[static_cast<int>(c)] = table.rows[r][c];
        double predicted = AkMV::Missing();
        std::vector<double> probabilities;
        if (!Report(component->Score(record, predicted, probabilities), "record scoring")) return false;
        BuilderPrediction p;
        if (linear) {
            p.text = Num(predicted);
            p.value = predicted;
        } else {
            p.text = Category(table, settings.GetDependent(), predicted);
            // No category (a negative or missing prediction) has no probability.
            const bool known = predicted >= 0 && predicted < static_cast<double>(probabilities.size());
            p.probability = known ? probabilities[static_cast<std::size_t>(predicted)] : AkMV::Missing();
        }
        own.push_back(p);
    }
    return ScoreBack(pmmlPath, table, own);
}

// Writes the GZLM fit as a PMML 4.1 document (with the covariance of the estimates) at path.
bool WriteGzlmPmml(GZLAlgorithm& algorithm, const AkXML_820::AkVarList& vars, const std::string& path) {
    std::ostringstream document;
    AkApplicInfo4XML application;
    application.fAppName = "regression_demo";
    // The document is written to the file only once the export succeeded.
    if (!Report(algorithm.ExportPMML(vars, document, true, &application), "GZLM PMML export")) {
        std::fprintf(stderr, "%s not written\n", path.c_str());
        return false;
    }
    if (!demosupport::WriteFile(path, document.str())) return false;
    std::printf("PMML 4.1 document written to %s\n\n", path.c_str());
    return true;
}

// Fits the Poisson log-linear model breaks ~ wool + tension + wool*tension through the GZLM
// factory (the scale fixed at 1, Type III Wald chi-square tests), prints the parameter table,
// the Type III tests and the goodness of fit, and writes the model as PMML to pmmlPath.
bool FitGzlm(const Table& table, const AkXML_820::AkVarList& vars, const std::string& pmmlPath) {
    const int breaks = Column(table, "breaks");
    const int wool = Column(table, "wool");
    const int tension = Column(table, "tension");
    GZLSettings settings;
    settings.SetDependent(breaks);
    settings.AddFactor(wool, static_cast<int>(table.levels[wool].size()));
    settings.AddFactor(tension, static_cast<int>(table.levels[tension].size()));
    settings.SetDistType(AkConst::DIST_POISSON);
    settings.SetLinkType(AkConst::LINK_LOG);
    settings.SetScaleType(GZLConst_800::SCALE_FIXED);
    settings.SetInterceptUse(true);
    settings.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_WALD);
    settings.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_III);
    settings.SetTestType(AkConst::TEST_CHI_SQUARE);
    // Converged far below the printed digits, so that the table does not depend on the
    // compiler's rounding of the last iterations.
    settings.SetParamEstConCriterion(1e-12);
    // Effects are stated over the factor slots wool, tension.
    const std::vector<int> slots = {wool, tension};
    AkModelEffect w(2, 0, &slots), t(2, 0, &slots), wt(2, 0, &slots);
    w.AddNewFactor(wool, false);
    t.AddNewFactor(tension, false);
    wt.AddNewFactor(wool, false);
    wt.AddNewFactor(tension, false);
    settings.AddModelEffect(w);
    settings.AddModelEffect(t);
    settings.AddModelEffect(wt);

    GZLFactory factory;
    std::unique_ptr<IGZLAlgorithm> created(factory.CreateAlgorithm(settings, false));
    auto* algorithm = dynamic_cast<GZLAlgorithm*>(created.get());
    if (algorithm == nullptr) {
        std::fprintf(stderr, "GZLM settings check failed\n");
        return false;
    }
    // The document reports the two predictors, wool and tension.
    algorithm->SetNumOfPredictors(static_cast<int>(slots.size()));
    aktest::VectorRecordSource source(table.rows);
    if (!Report(algorithm->BuildModel(source), "GZLM fit")) return false;
    for (const AkStatus& warning : *algorithm->GetBuildModelWarnings())
        std::printf("warning: status %ld\n", warning.GetErrorCode());
    for (const AkStatus& warning : *algorithm->GetEffectAnalysisWarnings())
        std::printf("warning: status %ld\n", warning.GetErrorCode());
    const GZLInference* inference = algorithm->GetInference();
    if (inference == nullptr) {
        std::fprintf(stderr, "GZLM fit made no inference\n");
        return false;
    }

    std::printf("Generalized linear model: breaks ~ wool + tension + wool*tension, Poisson, log link\n\n");
    std::printf("%-36s %12s %12s %12s %7s\n", "Parameter", "B", "Std. Error", "Wald", "Sig.");
    const std::vector<AkRegrParameter>& params = *algorithm->GetParameters();
    const std::vector<AkRegrParameterStats>& stats = inference->GetParamStats();
    for (size_t j = 0; j < params.size() && j < stats.size(); ++j) {
        const std::string label = ParameterLabel(params[j], table);
        const AkRegrParameterStats& s = stats[j];
        if (s.redundant) {
            std::printf("%-36s %12s %12s %12s %7s\n", label.c_str(), "0 (aliased)", ".", ".", ".");
            continue;
        }
        std::printf("%-36s %12s %12s %12s %7s\n", label.c_str(), Num(s.estimate).c_str(), Num(s.stdError).c_str(),
                    Num(s.waldChiSquare).c_str(), Sig(s.sig).c_str());
    }

    // Test 0 is the intercept's, then one per model effect in the settings' order.
    std::printf("\nType III tests of model effects\n");
    std::printf("%-36s %12s %4s %7s\n", "Source", "Wald", "df", "Sig.");
    const AkModelTestStats* typeIII = inference->GetTypeIIITestStats();
    const char* const sources[] = {"Intercept", "wool", "tension", "wool*tension"};
    for (int i = 0; typeIII != nullptr && i < typeIII->GetNTests() && i < 4; ++i) {
        const AkTestStats* test = typeIII->GetTestStats(i);
        std::printf("%-36s %12s %4g %7s\n", sources[i], Num(test->GetWald()).c_str(), test->GetDF(),
                    Sig(test->GetSig()).c_str());
    }

    const GZLGoodnessOfFit& fit = inference->GetGoodnessOfFit();
    std::printf("\nGoodness of fit%21s %12s %4s %12s\n", "", "Value", "df", "Value/df");
    std::printf("%-36s %12s %4g %12s\n", "Deviance", Num(fit.GetDevianceValue()).c_str(), fit.GetDF(),
                Num(fit.GetDevianceDividedByDF()).c_str());
    std::printf("%-36s %12s %4g\n", "Scaled Deviance", Num(fit.GetScaledDevianceValue()).c_str(), fit.GetDF());
    std::printf("%-36s %12s %4g %12s\n", "Pearson Chi-Square", Num(fit.GetPearsonValue()).c_str(), fit.GetDF(),
                Num(fit.GetPearsonDividedByDF()).c_str());
    std::printf("%-36s %12s %4g\n", "Scaled Pearson Chi-Square", Num(fit.GetScaledPearsonValue()).c_str(), fit.GetDF());
    std::printf("%-36s %12s\n", "Log Likelihood", Num(fit.GetLogLikelihood()).c_str());
    std::printf("%-36s %12s\n", "AIC", Num(fit.GetAICValue()).c_str());
    std::printf("%-36s %12s\n", "AICC", Num(fit.GetAICCValue()).c_str());
    std::printf("%-36s %12s\n", "BIC", Num(fit.GetBICValue()).c_str());
    std::printf("%-36s %12s\n\n", "CAIC", Num(fit.GetCAICValue()).c_str());
    if (!WriteGzlmPmml(*algorithm, vars, pmmlPath)) return false;

    // The fit's own record scoring of every record: the mean.
    std::vector<BuilderPrediction> own;
    GZLM_NAMESPACE_800::GZLScoreStats scored(GZLConst_800::MODEL_GZLM);
    const long types = GZLM_NAMESPACE_800::GZLScore::kMEANPRED;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        AkCommon_820::Record record(static_cast<int>(table.names.size()));
        for (std::size_t c = 0; c < table.names.size(); ++c) record[static_cast<int>(c)] = table.rows[r][c];
        if (!Report(algorithm->Score(record, scored, &types), "GZLM record scoring")) return false;
        own.push_back({Num(scored.GetMEANPRED()), scored.GetMEANPRED()});
    }
    return ScoreBack(pmmlPath, table, own);
}

// The iris job: the general linear model and the multinomial logistic regression, written as
// iris_glm.xml and iris_mnlogit.xml into outDir.
bool FitIris(const Table& table, const AkXML_820::AkVarList& vars, const std::filesystem::path& outDir) {
    const int sepalLength = Column(table, "Sepal.Length");
    const int petalWidth = Column(table, "Petal.Width");
    const int species = Column(table, "Species");
    const int nSpecies = static_cast<int>(table.levels[species].size());
    aktest::VectorRecordSource source(table.rows);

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
        if (!FitAndPrint(glm, table, source, vars, (outDir / "iris_glm.xml").string())) return false;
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
        if (!FitAndPrint(logit, table, source, vars, (outDir / "iris_mnlogit.xml").string())) return false;
    }
    return true;
}

} // namespace

// Every argument ending in ".csv" is a data file; a last argument that does not is the output
// directory. The job a file gets is chosen by its columns.
int main(int argc, char** argv) {
    std::vector<std::string> files;
    std::filesystem::path outDir = ".";
    bool usage = false;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg.size() > 4 && arg.compare(arg.size() - 4, 4, ".csv") == 0)
            files.push_back(arg);
        else if (a == argc - 1)
            outDir = arg;
        else
            usage = true;
    }
    if (usage || files.empty()) {
        std::fprintf(stderr, "usage: %s <iris.csv | warpbreaks.csv>... [output-directory]\n", argv[0]);
        return 2;
    }
    demosupport::PrintTitle("regression_demo", files,
                            "regression models fitted, their tables, each written as PMML and scored back");
    std::printf("\n");
    bool ok = true;
    for (const std::string& file : files) {
        Table table;
        std::string error;
        if (!ReadCsv(file, table, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            ok = false;
            continue;
        }
        const bool iris = Column(table, "Sepal.Length") >= 0 && Column(table, "Petal.Width") >= 0 &&
                          Column(table, "Species") >= 0 && table.levels[Column(table, "Species")].size() >= 2;
        const bool warpbreaks = Column(table, "breaks") >= 0 && Column(table, "wool") >= 0 &&
                                Column(table, "tension") >= 0 && table.levels[Column(table, "breaks")].empty() &&
                                table.levels[Column(table, "wool")].size() >= 2 &&
                                table.levels[Column(table, "tension")].size() >= 2;
        if (!iris && !warpbreaks) {
            std::fprintf(stderr,
                         "%s needs the columns Sepal.Length, Petal.Width and Species, or breaks, wool and tension\n",
                         file.c_str());
            ok = false;
            continue;
        }
        const AkXML_820::AkVarList vars = Dictionary(table);
        std::printf("%zu records read from %s\n\n", table.rows.size(), file.c_str());
        if (iris)
            ok = FitIris(table, vars, outDir) && ok;
        else
            ok = FitGzlm(table, vars, (outDir / "warpbreaks_gzlm.xml").string()) && ok;
    }
    return ok ? 0 : 1;
}
