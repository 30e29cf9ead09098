#ifndef GLMMFIT_TESTS_MODELBUILDERFIXTURE_H
#define GLMMFIT_TESTS_MODELBUILDERFIXTURE_H

// A whole fit through the model builder over rows held in memory: the variable list that gives
// the category counts (one variable per column, categorical where the case names a count), the
// algorithm's validator, cancel state and warnings, and the builder.

#include "DerivFixture.h"

#include "glmmfit/estimation/GLMMModelBuilder.h"
#include "glmmfit/estimation/GLMMRecordValidator.h"
#include "statbase/protocol/ProgressListener.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace buildertest {

using AkGLMM_800::GLMMModelBuilder;
using AkGLMM_800::GLMMRecordValidator;
using AkGLMM_800::GLMMSettings;
using AkXML_820::IAkVariable;

// One variable per column: categorical with its count where nCats names the column, else
// continuous.
inline AkXML_820::AkVarList VarListOf(int nColumns, const std::map<int, int>& nCats) {
    AkXML_820::AkVarList vars;
    for (int i = 0; i < nColumns; ++i) {
        const std::string name = "v" + std::to_string(i);
        const auto it = nCats.find(i);
        const int at = it == nCats.end()
                           ? vars.AddContVar(name, name, IAkVariable::InputRole)
                           : vars.AddCatVar(name, name, it->second, IAkVariable::NumericCategoricalLevel,
                                            IAkVariable::InputRole);
        EXPECT_EQ(at, i);
    }
    return vars;
}

// One column of the data: its name, its categories (none: continuous) and whether it is the
// target.
struct Column {
    std::string name;
    int nCategories = 0;
    bool target = false;
};

// The variable list of the columns as a host sends it: categorical ones with the values
// 0 .. n - 1 (the rows hold the category index, which is also its value), the others
// continuous. The document writers need the categories' values, which VarListOf leaves out.
inline AkXML_820::AkVarList ColumnVarList(const std::vector<Column>& columns) {
    AkXML_820::AkVarList vars;
    for (const Column& c : columns) {
        const auto role = c.target ? IAkVariable::TargetRole : IAkVariable::InputRole;
        std::vector<double> values;
        for (int k = 0; k < c.nCategories; ++k) values.push_back(k);
        const int at = c.nCategories > 0 ? vars.AddCatVar(c.name, "", values, role) : vars.AddContVar(c.name, "", role);
        EXPECT_EQ(at, vars.Size() - 1) << c.name;
    }
    return vars;
}

struct Fit {
    GLMMSettings settings;
    AkXML_820::AkVarList vars;
    GLMMRecordValidator validator;
    ReVero_820::AkCancelInfo cancel;
    AkCommon_820::AkWarnings warnings;
    std::unique_ptr<aktest::VectorRecordSource> source;
    std::unique_ptr<GLMMModelBuilder> builder;
    AkCommon_820::AkStatus status;

    bool HasWarning(long code) const {
        for (const AkCommon_820::AkStatus& w : warnings.GetWarnings(true)) {
            if (w.GetErrorCode() == code) return true;
        }
        return false;
    }
};

// Builds the model of the settings over the rows described by the variable list; the fit keeps
// everything the builder reads. prepare, when given, sees the source before the build (to arm its
// failure hooks).
inline void RunFitOver(Fit& f, const GLMMSettings& settings, const std::vector<std::vector<double>>& rows,
                       AkXML_820::AkVarList vars,
                       const std::function<void(aktest::VectorRecordSource&)>& prepare = nullptr) {
    f.settings = settings;
    f.vars = std::move(vars);
    f.source = std::make_unique<aktest::VectorRecordSource>(rows);
    if (prepare) prepare(*f.source);
    f.builder = std::make_unique<GLMMModelBuilder>(f.settings, f.vars, f.validator, f.cancel, f.warnings);
    f.status = f.builder->BuildModel(*f.source);
}

// The same over the given variable list.
inline void RunFit(Fit& f, const GLMMSettings& settings, const std::vector<std::vector<double>>& rows,
                   const AkXML_820::AkVarList& vars,
                   const std::function<void(aktest::VectorRecordSource&)>& prepare = nullptr) {
    RunFitOver(f, settings, rows, vars, prepare);
}

// The same over the variable list of VarListOf.
inline void RunFit(Fit& f, const GLMMSettings& settings, const std::vector<std::vector<double>>& rows,
                   const std::map<int, int>& nCats,
                   const std::function<void(aktest::VectorRecordSource&)>& prepare = nullptr) {
    RunFitOver(f, settings, rows, VarListOf(rows.empty() ? 0 : static_cast<int>(rows.front().size()), nCats),
               prepare);
}

// Records the build stage of every report, -1 for a report that is not a stage (an iteration's).
class StageListener : public AkCommon_820::ProgressListener {
public:
    int OnProgress(AkCommon_820::ProgressReport* report) override {
        const int stage = report->DiscreteMeasure("BuildStage");
        events.push_back(stage >= 0 ? stage : -1);
        return 0;
    }
    std::vector<int> events;
};

// A fixed part that fits exactly: y = 1 + 2x (0 y, 1 subject of 4, 2 x), with a random
// intercept per subject; the outer loop ends it with the perfect-fit warning.
inline GLMMSettings PerfectFitSettings() {
    const std::vector<int> vars = {2};
    GLMMSettings s;
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetDependent(0));
    EXPECT_GT(s.AddCovariate(2), 0);
    EXPECT_TRUE(s.AddModelEffect(glmmdesigntest::Effect(vars, 0, {}, {2})));
    AkGLMM_800::GLMMRandomSpec block;
    block.AddEffect(ReVero_820::AkModelEffect());
    block.AddSubjectVar(1);
    EXPECT_TRUE(s.AddRandomSpec(block));
    return s;
}

inline std::vector<std::vector<double>> PerfectFitRows() {
    std::vector<std::vector<double>> rows;
    for (int b = 0; b < 4; ++b)
        for (int j = 0; j < 3; ++j) rows.push_back({1.0 + 2.0 * (0.5 * j + b), static_cast<double>(b), 0.5 * j + b});
    return rows;
}

inline const std::map<int, int> kPerfectFitNCats = {{1, 4}};

} // namespace buildertest

#endif
