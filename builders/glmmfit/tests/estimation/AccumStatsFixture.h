#ifndef GLMMFIT_TESTS_ACCUMSTATSFIXTURE_H
#define GLMMFIT_TESTS_ACCUMSTATSFIXTURE_H

// A mixed model set up the way the model builder sets it up for its passes: the design over
// rows held in memory, the covariance manager over a theta vector, and the accumulated
// statistics over both; and a driver of one log-likelihood pass over the rows in their order.

#include "../design/DesignFixture.h"

#include "glmmfit/design/GLMMCovarManager.h"
#include "glmmfit/estimation/GLMMAccumStats.h"
#include "CsvRecordSource.h"
#include "QuotedCsv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace accumtest {

using namespace glmmdesigntest;
using AkGLMM_800::GLMMAccumStats;
using GLMMCovar_800::GLMMCovarManager;

struct Model {
    BuiltDesign b;
    std::vector<double> thetas;
    std::unique_ptr<GLMMCovarManager> manager;
    std::unique_ptr<GLMMAccumStats> acc;
};

// Variables 0 y, 1 x, 2 subject, 3 t (3 levels), 4 w. y ~ 1 + x with regression weight w; a
// random intercept and x by subject (UN) when random; a residual over t by subject of the given
// structure when repeated, else the default.
inline GLMMSettings SyntheticSettings(bool random, bool repeated,
                                     GLMMConst_800::CovarType residual = GLMMConst_800::COVAR_UN) {
    const std::vector<int> vars = {3, 1};
    GLMMSettings s;
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetDependent(0));
    EXPECT_GT(s.AddFactor(3, 3), 0);
    EXPECT_GT(s.AddCovariate(1), 0);
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 1, {}, {1})));
    EXPECT_TRUE(s.SetRegrWeightVar(4));
    if (random) {
        GLMMRandomSpec block;
        block.AddEffect(AkModelEffect());
        block.AddEffect(Effect(vars, 1, {}, {1}));
        block.AddSubjectVar(2);
        block.SetCovarianceType(GLMMConst_800::COVAR_UN);
        EXPECT_TRUE(s.AddRandomSpec(block));
    }
    if (repeated) {
        GLMMRandomSpec r;
        r.AddEffect(Effect(vars, 1, {3}));
        r.AddSubjectVar(2);
        r.SetCovarianceType(residual);
        EXPECT_TRUE(s.SetRepeated(r));
    }
    return s;
}

// Builds the design over the rows, the manager (thetas sized to it, then set to `thetas` when
// given) and the accumulated statistics with the settings' super-subjects, repeated subjects
// and weight variables.
inline void Make(Model& m, const GLMMSettings& s, aktest::VectorRecordSource& rows, const std::map<int, int>& nCats,
                 GLMMConst_800::ThetaEstType type, const std::vector<double>& thetas = {},
                 bool fixedScale = false) {
    Build(m.b, s, rows, nCats);
    ASSERT_TRUE(m.b.status.IsOK());
    const GLMMSettings& settings = m.b.settings;
    m.manager = std::make_unique<GLMMCovarManager>(m.thetas, *m.b.design, settings.GetRandomSpecs(),
                                                   settings.GetRepeated(), m.b.warnings, fixedScale);
    ASSERT_TRUE(m.manager->GetStatus().IsOK());
    m.thetas.assign(static_cast<std::size_t>(m.manager->GetNTheta()), 1.0);
    if (!thetas.empty()) {
        ASSERT_EQ(thetas.size(), m.thetas.size());
        m.thetas = thetas;
    }
    std::vector<int> superSubjects;
    settings.GetSuperSubjects(superSubjects);
    m.acc = std::make_unique<GLMMAccumStats>(m.manager->GetNTheta(), m.thetas, *m.b.design, *m.manager, type, 1e-12,
                                             superSubjects, settings.GetRepeated().GetSubjectVars(),
                                             settings.GetFrequencyWeightVar(), settings.GetRegrWeightVar(),
                                             m.b.warnings, false, false);
}

// One log-likelihood pass of the given kind over the rows; false at the first refusal.
inline bool LLPass(GLMMAccumStats& acc, const std::vector<std::vector<double>>& rows,
                   GLMMAccumStats::UpdateRowTypes kind = GLMMAccumStats::UPDATE_LOGLIKELIHOOD) {
    if (!acc.UpdatePreparation(kind))
        return false;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int result = acc.UpdateRecord(rows[r].data(), kind);
        if (result != GLMMAccumStats::kRowUsed) {
            ADD_FAILURE() << "record " << r << " answered " << result << ", status "
                          << acc.GetStatus().GetErrorCode();
            return false;
        }
    }
    return acc.FinishLLComputations();
}

// One pass of a kind over the rows and its finishing operation (the log-likelihood one for the
// log-likelihood kinds); false at the first refusal, the status telling why.
inline bool PassOfKind(GLMMAccumStats& acc, const std::vector<std::vector<double>>& rows,
                       GLMMAccumStats::UpdateRowTypes kind) {
    if (!acc.UpdatePreparation(kind))
        return false;
    for (const std::vector<double>& r : rows) {
        if (acc.UpdateRecord(r.data(), kind) != GLMMAccumStats::kRowUsed)
            return false;
    }
    switch (kind) {
    case GLMMAccumStats::UPDATE_BETA_GAMMA:
        return acc.FinishComputeGamma();
    case GLMMAccumStats::UPDATE_POST_ESTIMATION:
        return acc.FinishComputePostEst();
    default:
        return acc.FinishLLComputations();
    }
}

// Rows of a CSV file: numbers as they are, the listed text columns coded by the sorted order of
// their texts.
inline std::vector<std::vector<double>> ReadRows(const std::string& path, const std::vector<std::string>& columns,
                                                 const std::set<std::string>& coded) {
    const quotedcsv::CsvTable t = quotedcsv::ReadCsvFile(path);
    std::vector<int> at;
    for (const std::string& c : columns) at.push_back(t.Column(c));
    std::vector<std::vector<std::string>> levels(columns.size());
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (coded.count(columns[k])) levels[k] = aktest::SortedLevels(t, at[k]);
    }
    std::vector<std::vector<double>> rows;
    for (const auto& row : t.rows) {
        std::vector<double> values;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const std::string& s = row[at[k]].text;
            if (levels[k].empty()) {
                values.push_back(quotedcsv::ParseNumber(s));
            } else {
                values.push_back(
                    static_cast<double>(std::lower_bound(levels[k].begin(), levels[k].end(), s) - levels[k].begin()));
            }
        }
        rows.push_back(values);
    }
    return rows;
}

} // namespace accumtest

#endif
