#ifndef GLMMFIT_TESTS_DESIGNFIXTURE_H
#define GLMMFIT_TESTS_DESIGNFIXTURE_H

// Builds a design matrix over rows held in memory the way the model builder does: registers the
// subject, group and repeated variables, feeds one pass to the factor tables and creates the
// parameters.

#include "glmmfit/design/GLMMDesignMatrix.h"

#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace glmmdesigntest {

using AkGLMM_800::GLMMRandomSpec;
using AkGLMM_800::GLMMSettings;
using GLMMCovar_800::GLMMDesignMatrix;
using ReVero_820::AkModelEffect;

// An effect over the model's variable list `vars` (factor slots first).
inline AkModelEffect Effect(const std::vector<int>& vars, int nFactors, const std::vector<int>& factors,
                            const std::vector<int>& covariates = {}) {
    AkModelEffect effect(nFactors, static_cast<int>(vars.size()) - nFactors, &vars);
    for (int f : factors) EXPECT_TRUE(effect.AddNewFactor(f, false));
    for (int c : covariates) EXPECT_GT(effect.AddCovariate(c), 0);
    return effect;
}

// Holds its own copy of the settings, which the design matrix reads by reference.
struct BuiltDesign {
    GLMMSettings settings;
    ReVero_820::AkCancelInfo cancel;
    AkCommon_820::AkWarnings warnings;
    std::unique_ptr<GLMMDesignMatrix> design;
    AkCommon_820::AkStatus status;
};

// nCats: the number of categories of every subject, group and repeated variable.
inline void Build(BuiltDesign& built, const GLMMSettings& settingsIn, aktest::VectorRecordSource& source,
                  const std::map<int, int>& nCats) {
    built.settings = settingsIn;
    const GLMMSettings& settings = built.settings;
    built.design = std::make_unique<GLMMDesignMatrix>(built.settings, built.cancel, built.warnings);
    GLMMCovar_800::GLMMFactorTables& tables = *built.design->GetFactorTables();
    for (const GLMMRandomSpec& spec : settings.GetRandomSpecs()) {
        for (int v : spec.GetSubjectVars()) tables.SetSubjectNCats(v, nCats.at(v));
        for (int v : spec.GetGroupVars()) tables.SetGroupNCats(v, nCats.at(v));
    }
    const GLMMRandomSpec& repeated = settings.GetRepeated();
    for (int v : repeated.GetSubjectVars()) tables.SetSubjectNCats(v, nCats.at(v));
    for (const AkModelEffect& effect : repeated.GetEffects())
        for (int v : effect.GetFactors()) tables.SetRepeatNCats(v, nCats.at(v));
    for (int v : repeated.GetGroupVars()) tables.SetRepGroupNCats(v, nCats.at(v));
    EXPECT_TRUE(tables.SetAllHashtables());
    EXPECT_EQ(source.NewPass(), 0);
    while (source.HasMore()) tables.UpdateAll(*source.Next());
    built.status = built.design->CreateParameters();
}

} // namespace glmmdesigntest

#endif
