#ifndef GLMMFIT_TESTS_DATAHANDLERFIXTURE_H
#define GLMMFIT_TESTS_DATAHANDLERFIXTURE_H

// A mixed model set up over a record source the way the model builder sets it up: the design
// matrix, the record validator over it, the data handler whose first pass fills the factor
// tables, then the parameters, the covariance manager, the accumulated statistics (handed to the
// handler) and, for generalized models, the response adapter.

#include "AccumStatsFixture.h"

#include "glmmfit/estimation/GLMMDataHandler.h"
#include "glmmfit/estimation/GLMMRecordValidator.h"
#include "glmmfit/estimation/GLMMYWAdapter.h"

#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace handlertest {

using AkCommon_820::AkStatus;
using AkGLMM_800::GLMMAccumStats;
using AkGLMM_800::GLMMDataHandler;
using AkGLMM_800::GLMMRandomSpec;
using AkGLMM_800::GLMMRecordValidator;
using AkGLMM_800::GLMMSettings;
using AkGLMM_800::GLMMYWAdapter;
using GLMMCovar_800::GLMMCovarManager;
using GLMMCovar_800::GLMMDesignMatrix;

struct Rig {
    GLMMSettings settings;
    ReVero_820::AkCancelInfo cancel;
    AkCommon_820::AkWarnings warnings;
    aktest::VectorRecordSource source;
    std::unique_ptr<GLMMDesignMatrix> design;
    GLMMRecordValidator validator;
    std::unique_ptr<GLMMDataHandler> handler;
    AkStatus tablesStatus;
    std::vector<double> thetas;
    std::unique_ptr<GLMMCovarManager> manager;
    std::unique_ptr<GLMMAccumStats> acc;
    std::unique_ptr<GLMMYWAdapter> adapter;
};

// nCats: the number of categories of every subject, group and repeated-measure variable. The
// rig stops after the factor-table pass when that fails (tablesStatus); otherwise the
// statistics are set up at `thetas` (all 1 when empty), with the adapter when asked.
inline void MakeRig(Rig& r, const GLMMSettings& settings, const std::vector<std::vector<double>>& rows,
                    const std::map<int, int>& nCats, GLMMConst_800::ThetaEstType type,
                    const std::vector<double>& thetas = {}, bool withAdapter = false) {
    r.settings = settings;
    r.source.Rows() = rows;
    r.design = std::make_unique<GLMMDesignMatrix>(r.settings, r.cancel, r.warnings);
    GLMMCovar_800::GLMMFactorTables& tables = *r.design->GetFactorTables();
    for (const GLMMRandomSpec& spec : r.settings.GetRandomSpecs()) {
        for (int v : spec.GetSubjectVars()) tables.SetSubjectNCats(v, nCats.at(v));
        for (int v : spec.GetGroupVars()) tables.SetGroupNCats(v, nCats.at(v));
    }
    const GLMMRandomSpec& repeated = r.settings.GetRepeated();
    for (int v : repeated.GetSubjectVars()) tables.SetSubjectNCats(v, nCats.at(v));
    for (const ReVero_820::AkModelEffect& effect : repeated.GetEffects())
        for (int v : effect.GetFactors()) tables.SetRepeatNCats(v, nCats.at(v));
    for (int v : repeated.GetGroupVars()) tables.SetRepGroupNCats(v, nCats.at(v));
    ASSERT_TRUE(tables.SetAllHashtables());

    // The structure variables: the settings' factors, then the other subject and group ones.
    std::vector<int> structureVars = r.settings.GetFactors();
    std::vector<int> structureCounts = r.settings.GetFactorSizes();
    for (const auto& [v, n] : nCats) {
        if (std::find(structureVars.begin(), structureVars.end(), v) == structureVars.end()) {
            structureVars.push_back(v);
            structureCounts.push_back(n);
        }
    }
    r.validator.SetRecordInfo(r.design.get(), r.settings.GetVariableTypes(), structureVars, structureCounts,
                              static_cast<int>(r.settings.GetDependentType()), r.settings.GetDistType(),
                              r.settings.GetDependentSize());
    r.handler = std::make_unique<GLMMDataHandler>(r.source, r.cancel, r.validator, r.warnings);
    r.tablesStatus = r.handler->FillFactorTables(r.design->GetFactorTables());
    if (r.tablesStatus.IsError())
        return;
    ASSERT_TRUE(r.design->CreateParameters().IsOK());
    r.manager = std::make_unique<GLMMCovarManager>(r.thetas, *r.design, r.settings.GetRandomSpecs(),
                                                   r.settings.GetRepeated(), r.warnings, false);
    ASSERT_TRUE(r.manager->GetStatus().IsOK());
    r.thetas.assign(static_cast<std::size_t>(r.manager->GetNTheta()), 1.0);
    if (!thetas.empty()) {
        ASSERT_EQ(thetas.size(), r.thetas.size());
        r.thetas = thetas;
    }
    std::vector<int> superSubjects;
    r.settings.GetSuperSubjects(superSubjects);
    r.acc = std::make_unique<GLMMAccumStats>(r.manager->GetNTheta(), r.thetas, *r.design, *r.manager, type, 1e-12,
                                             superSubjects, r.settings.GetRepeated().GetSubjectVars(),
                                             r.settings.GetFrequencyWeightVar(), r.settings.GetRegrWeightVar(),
                                             r.warnings, false, false);
    ASSERT_TRUE(r.acc->GetStatus().IsOK());
    if (withAdapter) {
        r.adapter = std::make_unique<GLMMYWAdapter>(r.settings, *r.design, r.acc->GetBeta(), r.acc->GetGamma(),
                                                    r.warnings, false);
        r.acc->SetYWAdapter(r.adapter.get());
    }
    r.handler->SetStatsModel(r.acc.get());
    r.handler->ResetAccumStats(AkConst::HESSIAN_NEWTON_RAPHSON, false);
}

// A cancel object that answers true from its n-th look on.
class CancelAfter : public AkCommon_820::AkQueryCancel {
public:
    explicit CancelAfter(long n) : fN(n) {}
    bool GetCancel() override { return CheckCancel(); }
    bool CheckCancel() const override { return ++fLooks >= fN; }
    long Looks() const { return fLooks; }

private:
    long fN;
    mutable long fLooks = 0;
};

} // namespace handlertest

#endif
