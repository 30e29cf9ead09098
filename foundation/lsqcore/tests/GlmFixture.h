#ifndef LSQCORE_TESTS_GLMFIXTURE_H
#define LSQCORE_TESTS_GLMFIXTURE_H

// The general linear model fixture tests/data/glm_fixture.csv (tools/refgen/lsqcore_glm_fit.R).
// Record layout: 0 A (3 levels), 1 B (2 levels), 2 x, 3 z (aliased: 2x + 1), 4 f (frequency
// weight), 5 r (regression weight), 6 y. Model y ~ A + B + A*B + x + z + A*x.

#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkRegSettings.h"

#include <vector>

namespace lsqtest {

// Fills settings with the fixture's variables and effects; false when one of them is refused.
inline bool SetUpGlmFixture(ReVero_820::AkRegSettings& s, bool intercept) {
    using ReVero_820::AkModelEffect;
    bool ok = s.SetDependent(6) && s.AddFactor(0, 3) > 0 && s.AddFactor(1, 2) > 0 && s.AddCovariate(2) > 0 &&
              s.AddCovariate(3) > 0 && s.SetFrequencyWeightVar(4) && s.SetRegrWeightVar(5);
    s.SetInterceptUse(intercept);
    const std::vector<int> slots = {0, 1, 2, 3};
    AkModelEffect a(2, 2, &slots);
    a.AddNewFactor(0, false);
    AkModelEffect b(2, 2, &slots);
    b.AddNewFactor(1, false);
    AkModelEffect ab = a;
    ab.AddNewFactor(1, false);
    AkModelEffect x(2, 2, &slots);
    x.AddCovariate(2);
    AkModelEffect z(2, 2, &slots);
    z.AddCovariate(3);
    AkModelEffect ax = a;
    ax.AddCovariate(2);
    for (const AkModelEffect* e : {&a, &b, &ab, &x, &z, &ax})
        ok = s.AddModelEffect(*e) && ok;
    return ok;
}

} // namespace lsqtest

#endif
