#ifndef GLMMFIT_TESTS_DERIVFIXTURE_H
#define GLMMFIT_TESTS_DERIVFIXTURE_H

// Models of the derivative-pass tests over the sleepstudy and Orthodont data, and the drivers
// of a log-likelihood pass followed by a derivative pass at the same thetas.

#include "AccumStatsFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace derivtest {

using namespace accumtest;
namespace C = GLMMConst_800;

struct Case {
    std::string label;
    GLMMSettings settings;
    std::map<int, int> nCats;
    std::vector<std::vector<double>> rows;
    std::vector<double> thetas;
};

// sleepstudy: 0 Reaction, 1 Days, 2 Subject; Reaction ~ 1 + Days, (1 + Days | Subject) UN,
// residual the default scaled identity.
inline Case Sleepstudy(const std::vector<double>& thetas) {
    Case c;
    c.label = "sleepstudy UN";
    c.rows = ReadRows(std::string(AK_TESTDATA_DIR) + "/sleepstudy.csv", {"Reaction", "Days", "Subject"}, {"Subject"});
    const std::vector<int> vars = {1};
    c.settings.SetInterceptUse(true);
    EXPECT_TRUE(c.settings.SetDependent(0));
    EXPECT_GT(c.settings.AddCovariate(1), 0);
    EXPECT_TRUE(c.settings.AddModelEffect(Effect(vars, 0, {}, {1})));
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddEffect(Effect(vars, 0, {}, {1}));
    block.AddSubjectVar(2);
    block.SetCovarianceType(C::COVAR_UN);
    EXPECT_TRUE(c.settings.AddRandomSpec(block));
    c.nCats = {{2, 18}};
    c.thetas = thetas;
    return c;
}

// Orthodont: 0 distance, 1 age, 2 Subject, 3 Sex, 4 a frequency weight 1 + (row mod 3), 5 the
// age's index 0..3 (the repeated measure). distance ~ 1 + Sex + age with full indicator coding
// of Sex (one aliased column); random intercept and age by Subject of the given structure; a
// repeated block over the age index by Subject of the given structure, or none (the default
// scaled identity).
inline Case Orthodont(C::CovarType random, bool repeated, C::CovarType residual, bool frequencyWeights,
                      const std::vector<double>& thetas) {
    Case c;
    c.rows = ReadRows(std::string(AK_TESTDATA_DIR) + "/Orthodont.csv", {"distance", "age", "Subject", "Sex"},
                      {"Subject", "Sex"});
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
        c.rows[r].push_back(1.0 + static_cast<double>(r % 3));
        c.rows[r].push_back((c.rows[r][1] - 8.0) / 2.0);
    }
    const std::vector<int> vars = {3, 5, 1};
    c.settings.SetInterceptUse(true);
    EXPECT_TRUE(c.settings.SetDependent(0));
    EXPECT_GT(c.settings.AddFactor(3, 2), 0);
    EXPECT_GT(c.settings.AddFactor(5, 4), 0);
    EXPECT_GT(c.settings.AddCovariate(1), 0);
    EXPECT_TRUE(c.settings.AddModelEffect(Effect(vars, 2, {3})));
    EXPECT_TRUE(c.settings.AddModelEffect(Effect(vars, 2, {}, {1})));
    if (frequencyWeights) {
        EXPECT_TRUE(c.settings.SetFrequencyWeightVar(4));
    }
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddEffect(Effect(vars, 2, {}, {1}));
    block.AddSubjectVar(2);
    block.SetCovarianceType(random);
    EXPECT_TRUE(c.settings.AddRandomSpec(block));
    if (repeated) {
        GLMMRandomSpec rep;
        rep.AddEffect(Effect(vars, 2, {5}));
        rep.AddSubjectVar(2);
        rep.SetCovarianceType(residual);
        EXPECT_TRUE(c.settings.SetRepeated(rep));
    }
    c.nCats = {{2, 27}, {5, 4}};
    c.thetas = thetas;
    c.label = "Orthodont";
    return c;
}

// A log-likelihood pass at the model's thetas; the objective.
inline double Objective(Model& m, const std::vector<std::vector<double>>& rows) {
    EXPECT_TRUE(LLPass(*m.acc, rows));
    return m.acc->GetObjective();
}

// A log-likelihood pass then a derivative pass of the kind at the same thetas.
inline bool DerivPass(Model& m, const std::vector<std::vector<double>>& rows, GLMMAccumStats::UpdateRowTypes kind,
                      AkConst::AkHessianCompMethod method) {
    m.acc->Reset(method, false);
    if (!LLPass(*m.acc, rows, GLMMAccumStats::UPDATE_LOGLIKELIHOOD_KEEP))
        return false;
    if (!m.acc->UpdatePreparation(kind))
        return false;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (m.acc->UpdateRecord(rows[r].data(), kind) != GLMMAccumStats::kRowUsed) {
            ADD_FAILURE() << "record " << r << " status " << m.acc->GetStatus().GetErrorCode();
            return false;
        }
    }
    const bool ok = m.acc->FinishComputeDeriv();
    EXPECT_TRUE(ok) << "status " << m.acc->GetStatus().GetErrorCode();
    return ok;
}

} // namespace derivtest

#endif
