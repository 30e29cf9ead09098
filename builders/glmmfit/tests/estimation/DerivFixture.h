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
    bool fixedScale = false;  // R = I without parameters
};

// sleepstudy: 0 Reaction, 1 Days, 2 Subject; Reaction ~ 1 + Days, (1 + Days | Subject) UN,
// residual the default scaled identity. The random intercept is stated over the model's
// variables, as the settings generator states it.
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
    block.AddEffect(Effect(vars, 0, {}));
    block.AddEffect(Effect(vars, 0, {}, {1}));
    block.AddSubjectVar(2);
    block.SetCovarianceType(C::COVAR_UN);
    EXPECT_TRUE(c.settings.AddRandomSpec(block));
    c.nCats = {{2, 18}};
    c.thetas = thetas;
    return c;
}

// Options of the Orthodont models beyond the covariance structures.
struct OrthodontOptions {
    bool random = true;             // the random intercept and age by Subject
    bool frequencyWeights = false;  // column 4 as the frequency weight
    bool regressionWeights = false; // column 6 as the regression weight
    bool dropSomeAges = false;      // leave out age 14 of every third subject and age 10 of every fifth
    bool groupBySex = false;        // the repeated block grouped by Sex (its thetas per group)
};

// Orthodont: 0 distance, 1 age, 2 Subject, 3 Sex, 4 a frequency weight 1 + (row mod 3), 5 the
// age's index 0..3 (the repeated measure), 6 a regression weight 0.6 + 0.2 (row mod 5).
// distance ~ 1 + Sex + age with full indicator coding of Sex (one aliased column); random
// intercept and age by Subject of the given structure; a repeated block over the age index by
// Subject of the given structure, or none (the default scaled identity).
inline Case Orthodont(C::CovarType random, bool repeated, C::CovarType residual, const OrthodontOptions& o,
                      const std::vector<double>& thetas) {
    Case c;
    const std::vector<std::vector<double>> all = ReadRows(
        std::string(AK_TESTDATA_DIR) + "/Orthodont.csv", {"distance", "age", "Subject", "Sex"}, {"Subject", "Sex"});
    int subject = -1;
    for (std::size_t r = 0; r < all.size(); ++r) {
        if (r == 0 || all[r][2] != all[r - 1][2]) ++subject;
        std::vector<double> row = all[r];
        row.push_back(1.0 + static_cast<double>(r % 3));
        row.push_back((row[1] - 8.0) / 2.0);
        row.push_back(0.6 + 0.2 * static_cast<double>(r % 5));
        if (o.dropSomeAges && ((subject % 3 == 0 && row[5] == 3.0) || (subject % 5 == 0 && row[5] == 1.0)))
            continue;
        c.rows.push_back(row);
    }
    const std::vector<int> vars = {3, 5, 1};
    c.settings.SetInterceptUse(true);
    EXPECT_TRUE(c.settings.SetDependent(0));
    EXPECT_GT(c.settings.AddFactor(3, 2), 0);
    EXPECT_GT(c.settings.AddFactor(5, 4), 0);
    EXPECT_GT(c.settings.AddCovariate(1), 0);
    EXPECT_TRUE(c.settings.AddModelEffect(Effect(vars, 2, {3})));
    EXPECT_TRUE(c.settings.AddModelEffect(Effect(vars, 2, {}, {1})));
    if (o.frequencyWeights) {
        EXPECT_TRUE(c.settings.SetFrequencyWeightVar(4));
    }
    if (o.regressionWeights) {
        EXPECT_TRUE(c.settings.SetRegrWeightVar(6));
    }
    if (o.random) {
        GLMMRandomSpec block;
        block.AddEffect(AkModelEffect());
        block.AddEffect(Effect(vars, 2, {}, {1}));
        block.AddSubjectVar(2);
        block.SetCovarianceType(random);
        EXPECT_TRUE(c.settings.AddRandomSpec(block));
    }
    if (repeated) {
        GLMMRandomSpec rep;
        rep.AddEffect(Effect(vars, 2, {5}));
        rep.AddSubjectVar(2);
        if (o.groupBySex) rep.AddGroupVar(3);
        rep.SetCovarianceType(residual);
        EXPECT_TRUE(c.settings.SetRepeated(rep));
    }
    c.nCats = {{2, 27}, {3, 2}, {5, 4}};
    c.thetas = thetas;
    c.label = "Orthodont";
    return c;
}

inline Case Orthodont(C::CovarType random, bool repeated, C::CovarType residual, bool frequencyWeights,
                      const std::vector<double>& thetas) {
    OrthodontOptions o;
    o.frequencyWeights = frequencyWeights;
    return Orthodont(random, repeated, residual, o, thetas);
}

// sleepstudy with a repeated block over the day: 0 Reaction, 1 Days, 2 Subject, 3 the day's
// index 0..9 (the repeated measure), 4 the regression weight w of sleepstudy_weighted.csv (1 and
// unused when not weighted). Reaction ~ 1 + Days, (1 + Days | Subject) UN; the residual of the
// given structure over the day within Subject.
inline Case SleepstudyRepeated(C::CovarType residual, bool weighted, const std::vector<double>& thetas) {
    Case c;
    c.label = "sleepstudy UN random, repeated over Days";
    const std::vector<std::vector<double>> all =
        weighted ? ReadRows(std::string(AK_TESTDATA_DIR) + "/sleepstudy_weighted.csv",
                            {"Reaction", "Days", "Subject", "w"}, {"Subject"})
                 : ReadRows(std::string(AK_TESTDATA_DIR) + "/sleepstudy.csv", {"Reaction", "Days", "Subject"},
                            {"Subject"});
    for (const std::vector<double>& r : all) c.rows.push_back({r[0], r[1], r[2], r[1], weighted ? r[3] : 1.0});
    const std::vector<int> vars = {3, 1};
    c.settings.SetInterceptUse(true);
    EXPECT_TRUE(c.settings.SetDependent(0));
    EXPECT_GT(c.settings.AddFactor(3, 10), 0);
    EXPECT_GT(c.settings.AddCovariate(1), 0);
    EXPECT_TRUE(c.settings.AddModelEffect(Effect(vars, 1, {}, {1})));
    if (weighted) {
        EXPECT_TRUE(c.settings.SetRegrWeightVar(4));
    }
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddEffect(Effect(vars, 1, {}, {1}));
    block.AddSubjectVar(2);
    block.SetCovarianceType(C::COVAR_UN);
    EXPECT_TRUE(c.settings.AddRandomSpec(block));
    GLMMRandomSpec rep;
    rep.AddEffect(Effect(vars, 1, {3}));
    rep.AddSubjectVar(2);
    rep.SetCovarianceType(residual);
    EXPECT_TRUE(c.settings.SetRepeated(rep));
    c.nCats = {{2, 18}, {3, 10}};
    c.thetas = thetas;
    return c;
}

// Orthodont_freq.csv: 0 distance, 1 age, 2 Subject, 3 Sex, 4 the frequency weight f, 5 the age's
// index 0..3 (the repeated measure). distance ~ age * Sex in full indicator coding (design
// columns intercept, age, SexFemale, SexMale, age:SexFemale, age:SexMale; SexMale and
// age:SexMale aliased); random intercept and age by Subject of the given structure; a repeated
// block over the age index by Subject of the given structure, or none (the scaled identity).
// Without frequency weights the data are those of Orthodont.csv. The records come subject by
// subject M01 .. M16, then F01 .. F11: not in the layout's (sorted) order.
inline Case OrthodontAgeBySex(C::CovarType random, bool repeated, C::CovarType residual, bool frequencyWeights,
                              const std::vector<double>& thetas) {
    Case c;
    c.label = "Orthodont age * Sex";
    for (std::vector<double> r : ReadRows(std::string(AK_TESTDATA_DIR) + "/Orthodont_freq.csv",
                                          {"distance", "age", "Subject", "Sex", "f"}, {"Subject", "Sex"})) {
        r.push_back((r[1] - 8.0) / 2.0);
        c.rows.push_back(r);
    }
    const std::vector<int> vars = {3, 5, 1};
    c.settings.SetInterceptUse(true);
    EXPECT_TRUE(c.settings.SetDependent(0));
    EXPECT_GT(c.settings.AddFactor(3, 2), 0);
    EXPECT_GT(c.settings.AddFactor(5, 4), 0);
    EXPECT_GT(c.settings.AddCovariate(1), 0);
    EXPECT_TRUE(c.settings.AddModelEffect(Effect(vars, 2, {}, {1})));
    EXPECT_TRUE(c.settings.AddModelEffect(Effect(vars, 2, {3})));
    EXPECT_TRUE(c.settings.AddModelEffect(Effect(vars, 2, {3}, {1})));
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
    c.nCats = {{2, 27}, {3, 2}, {5, 4}};
    c.thetas = thetas;
    return c;
}

// Orthodont: 0 distance, 1 age, 2 Subject, 3 Sex (Female 0, Male 1), 4 the age's index 0..3.
// distance ~ age * Sex in full indicator coding (columns intercept, age, SexFemale, SexMale,
// age:SexFemale, age:SexMale); no random block; the repeated block of the structure over the
// age's index within Subject.
inline Case OrthodontRepeated(C::CovarType residual) {
    Case c;
    c.label = "Orthodont repeated";
    for (std::vector<double> r : ReadRows(std::string(AK_TESTDATA_DIR) + "/Orthodont.csv",
                                          {"distance", "age", "Subject", "Sex"}, {"Subject", "Sex"})) {
        r.push_back((r[1] - 8.0) / 2.0);
        c.rows.push_back(r);
    }
    const std::vector<int> vars = {3, 4, 1};
    GLMMSettings& s = c.settings;
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetDependent(0));
    EXPECT_GT(s.AddFactor(3, 2), 0);
    EXPECT_GT(s.AddFactor(4, 4), 0);
    EXPECT_GT(s.AddCovariate(1), 0);
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 2, {}, {1})));
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 2, {3})));
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 2, {3}, {1})));
    GLMMRandomSpec rep;
    rep.AddEffect(Effect(vars, 2, {4}));
    rep.AddSubjectVar(2);
    rep.SetCovarianceType(residual);
    EXPECT_TRUE(s.SetRepeated(rep));
    c.nCats = {{2, 27}, {3, 2}, {4, 4}};
    return c;
}

// Dyestuff: 0 Yield, 1 Batch; Yield ~ 1, random intercept by Batch (one variance), residual the
// scaled identity.
inline Case Dyestuff(const std::vector<double>& thetas) {
    Case c;
    c.label = "Dyestuff";
    c.rows = ReadRows(std::string(AK_TESTDATA_DIR) + "/Dyestuff.csv", {"Yield", "Batch"}, {"Batch"});
    c.settings.SetInterceptUse(true);
    EXPECT_TRUE(c.settings.SetDependent(0));
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddSubjectVar(1);
    EXPECT_TRUE(c.settings.AddRandomSpec(block));
    c.nCats = {{1, 6}};
    c.thetas = thetas;
    return c;
}

// Random intercepts by variables 1 and 2 as variance components, the default residual.
inline void AddCrossedRandomIntercepts(GLMMSettings& settings) {
    for (int subject : {1, 2}) {
        GLMMRandomSpec block;
        block.AddEffect(AkModelEffect());
        block.AddSubjectVar(subject);
        EXPECT_TRUE(settings.AddRandomSpec(block));
    }
}

// Two crossed random intercepts: 524 records of InstEval (0 y, 1 s, 2 d; 48 students, 80
// lecturers, tests/data/insteval_crossed.csv), y ~ 1, (1 | s) and (1 | d) as variance
// components, residual the scaled identity; every record in one super-subject, whose random
// block (128 levels) the derivative passes read from its swept leading rows.
inline Case Crossed(const std::vector<double>& thetas) {
    Case c;
    c.label = "InstEval crossed";
    c.rows = ReadRows(std::string(AK_SOURCE_TESTS_DIR) + "/data/insteval_crossed.csv", {"y", "s", "d"}, {"s", "d"});
    c.settings.SetInterceptUse(true);
    EXPECT_TRUE(c.settings.SetDependent(0));
    AddCrossedRandomIntercepts(c.settings);
    c.nCats = {{1, 48}, {2, 80}};
    c.thetas = thetas;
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
