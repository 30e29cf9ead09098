// A small host program for automatic data preparation: reads a CSV file, describes its columns
// to the builder (a column whose every filled cell is a number is continuous, any other column a
// nominal field of its texts; empty cells are missing), builds the preparation through the
// factory with one column as target, prints the processing summary, the statistics of the
// continuous fields and every recommended field with its class, source and predictive power,
// the categories each supervised merge groups together and the cut points of each supervised
// binning, and writes the PMML document of the prepared fields as survey_prep.xml. The settings
// keep every continuous field whose test against the target falls below 0.5, and merge and bin
// at the level 0.5: the survey's fields relate to smoking too weakly for the defaults (0.05) to
// keep any, to keep any two categories apart or to cut any value range. Categorical fields are
// selected at the fixed level 0.05 whatever the setting, so none of them is kept.
//
// Usage: prep_demo <data.csv> [output-directory]
// The target is the column Smoke (testdata/survey.csv, R's MASS::survey as
// tools/refgen/prepfit_demo_survey.R writes it). Exits with 1 when a step fails, saying which on
// standard error.

#include "prepfit/component/ADPComponent.h"
#include "prepfit/fields/ADPVariableHandleList.h"
#include "prepfit/process/ADPSummaries.h"
#include "prepfit/statistics/ADPUnivariate.h"
#include "prepfit/transformation/ADPTransformRules.h"

#include "statbase/core/AkStatus.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"

#include "DemoSupport.h"
#include "VectorRawRecordSource.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using AkXML_820::IAkVariable;

const char* const kTarget = "Smoke";
constexpr double kLevel = 0.5;

struct Table {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> rows;
};

std::vector<std::string> SplitLine(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    std::stringstream in(line);
    while (std::getline(in, cell, ',')) cells.push_back(cell);
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    return cells;
}

bool ReadTable(const std::string& path, Table& table) {
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    table.names = SplitLine(line);
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<std::string> cells = SplitLine(line);
        if (cells.size() != table.names.size()) {
            std::fprintf(stderr, "%s: a row without %zu columns\n", path.c_str(), table.names.size());
            return false;
        }
        table.rows.push_back(std::move(cells));
    }
    return true;
}

// Read in the classic form whatever the locale: under a decimal comma "18.25" would not be a
// number, or be read as 18.
bool IsNumber(const std::string& text) {
    double value = 0.0;
    return demosupport::ParseNumber(text, value);
}

double Number(const std::string& text) {
    double value = 0.0;
    demosupport::ParseNumber(text, value);
    return value;
}

const char* ClassName(int c) {
    static const char* const kNames[] = {"original predictor", "constructed feature", "derived from date and time",
                                         "transformed feature", "target", "transformed target",
                                         "frequency weight", "analysis weight"};
    return c >= 0 && c <= 7 ? kNames[c] : "unknown";
}

// The original field a field comes from.
std::string SourceName(const AkADP_8_0_0::ADPVariableHandleList& fields, int index) {
    const int origin = fields.GetVar(index)->IsDerived() ? fields.GetOriginalVarIndexOfDerivedVar(index) : index;
    return origin >= 0 ? fields.GetVar(origin)->GetVariableName() : std::string("?");
}

// The predictive power against the target with 6 decimals; "." when the build has none.
std::string PowerText(AkADP_8_0_0::ADPVariableHandleInfo& field) {
    double power = 0;
    if (!field.HasPredictivePowerInfo() || field.GetPredictivePowerValue(power).IsError()) return ".";
    return demosupport::Num(power);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: prep_demo <data.csv> [output-directory]\n");
        return 1;
    }
    const std::string outDir = argc > 2 ? argv[2] : ".";
    demosupport::PrintTitle("prep_demo", {argv[1]},
                            "automatic data preparation with Smoke as target: the summary and the fields it recommends");
    Table table;
    if (!ReadTable(argv[1], table)) return 1;
    std::printf("%zu records read\n", table.rows.size());

    // The dictionary: continuous columns with real storage, the others nominal texts.
    const size_t width = table.names.size();
    std::vector<bool> numeric(width, true);
    AkXML_820::AkVarList dictionary;
    bool hasTarget = false;
    for (size_t c = 0; c < width; ++c) {
        std::set<std::string> categories;
        for (const auto& row : table.rows) {
            if (row[c].empty()) continue;
            if (!IsNumber(row[c])) numeric[c] = false;
            categories.insert(row[c]);
        }
        const std::string& name = table.names[c];
        const bool target = name == kTarget;
        hasTarget = hasTarget || target;
        const IAkVariable::VariableRole role = target ? IAkVariable::TargetRole : IAkVariable::InputRole;
        int index = 0;
        if (numeric[c] && !target) {
            index = dictionary.AddContVar(name, name, role);
            dictionary.GetVarAt(index)->SetVariableStorage(IAkVariable::RealStorage);
        } else {
            numeric[c] = false;
            index = dictionary.AddCatVar(name, name, std::vector<std::string>(categories.begin(), categories.end()), role);
            dictionary.GetVarAt(index)->SetVariableStorage(IAkVariable::StringStorage);
        }
    }
    if (!hasTarget) {
        std::fprintf(stderr, "%s has no column %s\n", argv[1], kTarget);
        return 1;
    }
    aktest::VectorRawRecordSource source;
    for (const auto& row : table.rows) {
        aktest::VectorRawRecordSource::Row values;
        for (size_t c = 0; c < width; ++c) {
            const int storage = numeric[c] ? 2 : 3;
            if (row[c].empty()) values.push_back(aktest::RawMissing(storage));
            else if (numeric[c]) values.push_back(aktest::RawReal(Number(row[c])));
            else values.push_back(aktest::RawText(row[c]));
        }
        source.Add(values);
    }

    // The survey's fields relate to smoking only weakly (no test below 0.05, and merging or
    // binning at 0.05 would pool every category and every value), so the demo selects continuous
    // fields, merges and bins at the level 0.5 (categorical selection keeps its fixed 0.05).
    AkXML_820::AkSettings settings;
    settings.AddSetting("featureSelectionPValue", kLevel, true);
    settings.AddSetting("supervisedMergingPValue", kLevel, true);
    settings.AddSetting("homogeneousSubsetsPValue", kLevel, true);
    AkADP_8_0_0::ADPFactory factory;
    std::unique_ptr<AkCommon_820::IAkAlgorithm> algorithm(factory.CreateAkAlgorithm(settings, dictionary));
    if (algorithm == nullptr) {
        demosupport::Report(factory.GetStatus(), "Reading the settings");
        return 1;
    }
    if (!demosupport::Report(algorithm->BuildModel(source, nullptr), "The build")) return 1;
    const auto* preparation = dynamic_cast<const AkADP_8_0_0::ADPAlgorithm*>(algorithm.get());
    if (preparation == nullptr) {
        std::fprintf(stderr, "the factory made an algorithm of another kind\n");
        return 1;
    }
    const AkADP_8_0_0::ADPProcess& process = preparation->GetProcess();
    const AkADP_8_0_0::ADPVariableHandleList& fields = process.GetVariableHandleList();

    const ADPSummary_8_0_0::ADPProcessSummary& summary = process.GetSummary().GetProcessSum();
    std::printf("Processing summary\n");
    std::printf("  target fields: %d\n", summary.GetTargetNumber());
    std::printf("  original inputs: %d\n", summary.GetOriginalInputFieldsNumber());
    std::printf("  recommended inputs: %d (original %d, transformed %d, from dates and times %d, constructed %d)\n",
                summary.GetRecommendedTotalNumber(), summary.GetRecOriginalFieldsNumber(),
                summary.GetRecTransOfOrigFieldsNumber(), summary.GetRecDerivedFromDateTimeNumber(),
                summary.GetRecConstructedNumber());
    std::printf("  recommended targets: %d (transformed %d)\n", summary.GetRecTargetNumber(),
                summary.GetRecTransTargetNumber());
    std::printf("  original inputs not used: %d\n", summary.GetOriginalNotUsedNumber());

    std::printf("Continuous fields\n");
    for (int i = 0; i < fields.Size(); ++i) {
        const AkADP_8_0_0::ADPVariableHandleInfo* f = fields.GetVar(i);
        if (f->IsDerived()) continue;
        const auto* cont = dynamic_cast<const ADPStatistic_8_0_0::ADPUnivarNumeric*>(f->GetUnivariateStatistics());
        if (cont == nullptr || !f->IsScaleVariable()) continue;
        std::printf("  %s: valid %lld, missing %lld, mean %s, SD %s\n", f->GetVariableName().c_str(),
                    cont->GetNumberOfValid(), cont->GetNumberOfMissing(), demosupport::Num(cont->GetMean()).c_str(),
                    demosupport::Num(cont->GetSD()).c_str());
    }

    // Recommended fields are those the build kept; a field the build set aside after judging it
    // (an exclusion action, not a replacement by a derived field) is listed with that action.
    std::printf("Recommended fields\n");
    std::vector<int> setAside;
    for (int i = 0; i < fields.Size(); ++i) {
        AkADP_8_0_0::ADPVariableHandleInfo* f = fields.GetVar(i);
        if (f->IsExcluded()) {
            const std::string action = ADPOperation_8_0_0::GetActionString(f->GetExcludedOperation().GetAction());
            // A trimmed copy of a text without trailing blanks is dropped unjudged.
            if (action.compare(0, 7, "Exclude") == 0 && action != "ExcludeTrimTrailFeature") setAside.push_back(i);
            continue;
        }
        std::printf("  %s: %s, source %s, predictive power %s\n", f->GetVariableName().c_str(),
                    ClassName(fields.GetClassOfField(i)), SourceName(fields, i).c_str(), PowerText(*f).c_str());
    }
    std::printf("Fields set aside\n");
    for (int i : setAside) {
        AkADP_8_0_0::ADPVariableHandleInfo* f = fields.GetVar(i);
        std::printf("  %s: %s, source %s, predictive power %s\n", f->GetVariableName().c_str(),
                    ADPOperation_8_0_0::GetActionString(f->GetExcludedOperation().GetAction()).c_str(),
                    SourceName(fields, i).c_str(), PowerText(*f).c_str());
    }

    // The categories of each supervised merge by new category, and the cut points of each
    // supervised binning (on the scale of the binned field).
    std::printf("Merged categories\n");
    for (int i = 0; i < fields.Size(); ++i) {
        const auto* rule = dynamic_cast<const ADPTransformation_8_0_0::ADPSupervisedMergeMappingRule*>(
            fields.GetVar(i)->GetTransformRule());
        if (rule == nullptr) continue;
        // New categories are numbered 0, 1, ... (texts "0", "1", ... for a text field).
        std::map<long, std::string> groups;
        const auto add = [&groups](long group, const std::string& category) {
            groups[group] += (groups[group].empty() ? "" : " ") + category;
        };
        for (const auto& [category, group] : rule->GetStrMapInfos()) add(std::strtol(group.c_str(), nullptr, 10), category);
        for (const auto& [number, group] : rule->GetNumericMapInfos()) add(std::lround(group), demosupport::Num(number));
        for (const auto& [group, members] : groups)
            std::printf("  %s group %ld: %s\n", fields.GetVar(i)->GetVariableName().c_str(), group, members.c_str());
    }
    std::printf("Cut points\n");
    for (int i = 0; i < fields.Size(); ++i) {
        const auto* rule = dynamic_cast<const ADPTransformation_8_0_0::ADPSupervisedBinningDiscretizationRule*>(
            fields.GetVar(i)->GetTransformRule());
        if (rule == nullptr) continue;
        std::string cuts;
        for (double cut : rule->GetCutPointOfBins()) cuts += " " + demosupport::Num(cut);
        std::printf("  %s:%s\n", fields.GetVar(i)->GetVariableName().c_str(), cuts.empty() ? " none" : cuts.c_str());
    }

    const std::string path = outDir + "/survey_prep.xml";
    if (!demosupport::WriteDocument(path, "Data preparation document",
                                    [&](std::ostream& out) { return algorithm->ExportModel(out, nullptr); }))
        return 1;
    return 0;
}
