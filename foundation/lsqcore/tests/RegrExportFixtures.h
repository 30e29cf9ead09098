#ifndef LSQCORE_TESTS_REGREXPORTFIXTURES_H
#define LSQCORE_TESTS_REGREXPORTFIXTURES_H

// Hand-built fitted models for the PMML and Tabrix writers: variable list, settings, parameter
// records, estimates, estimable set and covariance, without any estimator behind them.

#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkRegANOVA.h"
#include "lsqcore/AkRegSettings.h"
#include "lsqcore/AkRegrParameter.h"
#include "lsqcore/AkRegrParameterStats.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/xml/ExportFormat.h"
#include "statbase/xml/XMLElement.h"

#include "SchemaLint.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace regrtest {

using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;
using AkXML_820::XMLElement;
using ReVero_820::AkBitSet;
using ReVero_820::AkModelEffect;
using ReVero_820::AkRegrParameter;
using ReVero_820::AkRegSettings;
using ReVero_820::AkSymMatrix;

// Settings that answer a chosen model type (the logistic and ordinal settings of the estimators
// answer 1 and 2).
class TypedSettings : public AkRegSettings {
public:
    explicit TypedSettings(int type) : fType(type) {}
    int GetModelType() const override { return fType; }

private:
    int fType;
};

// An effect over the given slots (factor variables first, then covariate variables) with the
// factors (each at level 0, added in order) and covariate powers, specified in `specified`.
inline AkModelEffect Effect(const std::vector<int>& slots, int nFactorSlots, const std::vector<int>& factors,
                            const std::vector<int>& covariates, const std::vector<int>& specified) {
    AkModelEffect e(nFactorSlots, static_cast<int>(slots.size()) - nFactorSlots, &slots);
    for (int f : factors)
        e.AddNewFactor(f, false);
    for (int c : covariates)
        e.AddCovariate(c);
    e.SetVarsIndicesForTheEffectInSetting(specified);
    return e;
}

// A parameter of effect `index` with the categories of its factors (in stored order).
inline AkRegrParameter Param(const AkModelEffect& effect, int index, const std::vector<int>& categories,
                             int target = -1) {
    AkRegrParameter p;
    p.SetupFromEffect(effect, index, 0);
    p.GetCategories() = categories;
    p.SetTargetCategory(target);
    return p;
}

inline AkRegrParameter Intercept(int target = -1) {
    AkRegrParameter p;
    p.SetTargetCategory(target);
    return p;
}

inline AkBitSet EstimableExcept(int n, const std::vector<int>& redundant) {
    AkBitSet set(n);
    set.SetRange(0, n - 1, true);
    for (int r : redundant)
        set.Set(r, false);
    return set;
}

// A parameter of the label tables: the factors at their categories and nesting levels, the
// covariates at their powers, of the model effect at effectIndex.
inline AkRegrParameter LabelParam(const std::vector<int>& factors, const std::vector<int>& categories,
                                  const std::vector<int>& levels, const std::vector<int>& covariates,
                                  const std::vector<int>& powers, int effectIndex) {
    AkRegrParameter p;
    for (std::size_t k = 0; k < factors.size(); ++k)
        p.AddFactor(factors[k], categories[k], levels[k]);
    for (std::size_t k = 0; k < covariates.size(); ++k)
        p.AddCovariate(covariates[k], powers[k]);
    p.SetEffectIndex(effectIndex);
    return p;
}

// The variables of the label tables: 0 y (target), 1 A and 2 B (categories a1, a2 and b1, b2),
// 3 x and 4 z (continuous).
inline void AddLabelVariables(AkVarList& vars) {
    vars.AddContVar("y", "", IAkVariable::TargetRole);
    vars.AddCatVar("A", "", std::vector<std::string>{"a1", "a2"}, IAkVariable::InputRole);
    vars.AddCatVar("B", "", std::vector<std::string>{"b1", "b2"}, IAkVariable::InputRole);
    vars.AddContVar("x", "", IAkVariable::InputRole);
    vars.AddContVar("z", "", IAkVariable::InputRole);
}

// (a) A linear model y = A + B + x + B*A with an intercept. Variables: 0 y, 1 A (a1 a2 a3),
// 2 B (b1 b2), 3 x. Thirteen parameters; the last level of every factor is redundant:
//   0 Intercept, 1 [A=a1], 2 [A=a2], 3 [A=a3]*, 4 [B=b1], 5 [B=b2]*, 6 x,
//   7 a1 b1, 8 a1 b2*, 9 a2 b1, 10 a2 b2*, 11 a3 b1*, 12 a3 b2*.
// The interaction was specified as B*A, so the Tabrix labels list B first.
struct LinearModel {
    AkVarList vars;
    AkRegSettings settings;
    std::vector<AkRegrParameter> params;
    std::vector<double> estimates;
    AkBitSet estimable;
    AkSymMatrix covariance;
    ReVero_820::AkRegANOVA anova;
    std::vector<double> covariateMeans;

    LinearModel() {
        vars.AddContVar("y", "Response", -5.0, 30.0, IAkVariable::TargetRole, false, 0);
        vars.AddCatVar("A", "", std::vector<std::string>{"a1", "a2", "a3"}, IAkVariable::InputRole);
        vars.AddCatVar("B", "", std::vector<std::string>{"b1", "b2"}, IAkVariable::InputRole);
        vars.AddContVar("x", "", 0.0, 10.0, IAkVariable::InputRole, false, 0);

        settings.SetDependent(0);
        settings.AddFactor(1, 3);
        settings.AddFactor(2, 2);
        settings.AddCovariate(3);
        const std::vector<int> slots{1, 2, 3};
        settings.AddModelEffect(Effect(slots, 2, {1}, {}, {1}));
        settings.AddModelEffect(Effect(slots, 2, {2}, {}, {2}));
        settings.AddModelEffect(Effect(slots, 2, {}, {3}, {3}));
        settings.AddModelEffect(Effect(slots, 2, {1, 2}, {}, {2, 1}));
        const std::vector<AkModelEffect>& e = settings.GetModelEffects();

        params.push_back(Intercept());
        for (int a = 0; a < 3; ++a)
            params.push_back(Param(e[0], 0, {a}));
        for (int b = 0; b < 2; ++b)
            params.push_back(Param(e[1], 1, {b}));
        params.push_back(Param(e[2], 2, {}));
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 2; ++b)
                params.push_back(Param(e[3], 3, {a, b}));

        estimates = {12.5, -1.25, 0.75, 0.0, 2.125, 0.0, 0.3718, -0.0625, 0.0, 1.0 / 3.0, 0.0, 0.0, 0.0};
        estimable = EstimableExcept(13, {3, 5, 8, 10, 11, 12});

        covariance = AkSymMatrix(13, true);
        for (int i : {0, 1, 2, 4, 6, 7, 9})
            covariance.SetElem(i, i, 0.01 * (i + 1));
        covariance.SetElem(1, 0, -0.004);
        covariance.SetElem(6, 0, -0.0021);
        covariance.SetElem(9, 7, 0.00125);

        anova.modelSS = 250.5;
        anova.modelDF = 6;
        anova.modelMS = 41.75;
        anova.F = 8.35;
        anova.pValue = 0.000123;
        anova.errorSS = 65;
        anova.errorDF = 13;
        anova.errorMS = 5;
        anova.totalSS = 315.5;
        anova.totalDF = 19;
        covariateMeans = {4.5};
    }
};

// (b) A multinomial logistic model of y (low mid high; reference high) on A (a1 a2) and z.
// Variables: 0 y, 1 A, 2 z. One block of four parameters per non-reference category:
//   Intercept, [A=a1], [A=a2]*, z   (low: estimates 0-3, mid: estimates 4-7).
// The model of a categorical target: 0 y on the factor 1 A (2 categories) and the covariate 2 z,
// the effects A and z in that order.
inline void SetUpFactorAndCovariate(AkRegSettings& settings) {
    settings.SetDependent(0);
    settings.AddFactor(1, 2);
    settings.AddCovariate(2);
    const std::vector<int> slots{1, 2};
    settings.AddModelEffect(Effect(slots, 1, {1}, {}, {1}));
    settings.AddModelEffect(Effect(slots, 1, {}, {2}, {2}));
}

struct MultinomialModel {
    AkVarList vars;
    TypedSettings settings{1};
    std::vector<AkRegrParameter> params;
    std::vector<double> estimates;
    AkBitSet estimable;
    AkSymMatrix covariance;

    MultinomialModel() {
        vars.AddCatVar("y", "", std::vector<std::string>{"low", "mid", "high"}, IAkVariable::TargetRole);
        vars.AddCatVar("A", "", std::vector<std::string>{"a1", "a2"}, IAkVariable::InputRole);
        vars.AddContVar("z", "", -1.0, 1.0, IAkVariable::InputRole, false, 0);

        SetUpFactorAndCovariate(settings);
        const std::vector<AkModelEffect>& e = settings.GetModelEffects();
        for (int target = 0; target < 2; ++target) {
            params.push_back(Intercept(target));
            params.push_back(Param(e[0], 0, {0}, target));
            params.push_back(Param(e[0], 0, {1}, target));
            params.push_back(Param(e[1], 1, {}, target));
        }
        estimates = {0.5, -1.5, 0.0, 0.25, -0.75, 2.0, 0.0, 1.125};
        estimable = EstimableExcept(8, {2, 6});

        covariance = AkSymMatrix(8, true);
        for (int i : {0, 1, 3, 4, 5, 7})
            covariance.SetElem(i, i, 0.5 / (i + 1));
        covariance.SetElem(1, 0, -0.02);
        covariance.SetElem(4, 0, 0.015);
        covariance.SetElem(7, 5, -0.0035);
    }
};

// The element's text without line feeds; the element is deleted.
inline std::string Flat(XMLElement* e) {
    std::unique_ptr<XMLElement> owned(e);
    if (!owned)
        return "<null>";
    AkXML_820::ExportFormat format;
    format.SetFormat(false);
    std::string out;
    owned->ToString(out, format);
    return out;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

using aktest::FindXmllint;
using aktest::LintResult;
using aktest::Validate;

// The PMML schemas, shared with statbase's tests.
const std::string kSchemas = AK_SOURCE_TESTS_DIR "/../../statbase/tests/data/schemas/";

} // namespace regrtest

#endif
