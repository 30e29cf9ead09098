#ifndef LSQCORE_TESTS_MARGINALSFIXTURE_H
#define LSQCORE_TESTS_MARGINALSFIXTURE_H

#include "lsqcore/AkEmmeansSpec.h"
#include "lsqcore/AkLiteDesignMatrix.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkRegSettings.h"
#include "lsqcore/AkRegrParameter.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/core/AkConst.h"
#include "statbase/matrix/AkSymMatrix.h"

#include "TestData.h"

#include <fstream>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace emmtest {

using namespace ReVero_820;

// Variables: 0 A, 1 B (factors), 2 X (covariate), 3 Y (dependent).
constexpr int kA = 0;
constexpr int kB = 1;
constexpr int kX = 2;

using lsqtest::ReadLabelled;

// A request of marginal means over factors with the given compare factors, on the
// default scale or the one given.
inline AkEmmeansSpec Spec(const std::vector<int>& factors, const std::vector<int>& compare = {}) {
    AkEmmeansSpec spec;
    for (int f : factors) spec.AddFactor(f);
    for (int c : compare) spec.AddCompareFactor(c);
    return spec;
}

inline AkEmmeansSpec Spec(const std::vector<int>& factors, const std::vector<int>& compare,
                          AkConst::AkEmmScaleType scale) {
    AkEmmeansSpec spec = Spec(factors, compare);
    spec.SetEmmScaleType(scale);
    return spec;
}

// The model's terms over the variable list [A, B, X].
inline AkModelEffect Term(std::vector<int> factors, bool withX) {
    static const std::vector<int> vars{kA, kB, kX};
    AkModelEffect e(2, 1, &vars);
    for (int f : factors) e.AddNewFactor(f, false);
    if (withX) e.AddCovariate(kX);
    return e;
}

// One parameter of a term with the given categories of its factors.
inline AkRegrParameter Param(const AkModelEffect& term, int index, const std::vector<int>& categories) {
    AkRegrParameter p;
    if (!term.IsIntercept()) p.SetupFromEffect(term, index, 0);
    for (std::size_t i = 0; i < categories.size(); ++i) p.GetCategories()[i] = categories[i];
    return p;
}

// Settings and light design of intercept + A + B [+ A*B] + X with A of nA and B of nB
// categories; `skip` lists A*B cells that have no parameter; `aLevels` the A categories that have
// parameters (all of 0 .. nA-1 by default).
struct Model {
    AkRegSettings settings;
    AkLiteDesignMatrix design;

    Model(bool withAB, int nA = 3, int nB = 2, std::vector<std::pair<int, int>> skip = {},
          std::vector<int> aLevels = {}, bool withX = true)
        : design({kA, kB}, {nA, nB}, withX ? std::vector<int>{kX} : std::vector<int>{}) {
        settings.SetDependent(3);
        settings.AddFactor(kA, nA);
        settings.AddFactor(kB, nB);
        if (withX) settings.AddCovariate(kX);
        if (aLevels.empty())
            for (int a = 0; a < nA; ++a) aLevels.push_back(a);
        const AkModelEffect intercept = Term({}, false);
        design.AddModelEffect(intercept, {AkRegrParameter()});
        std::vector<AkModelEffect> terms{Term({kA}, false), Term({kB}, false)};
        if (withAB) terms.push_back(Term({kA, kB}, false));
        if (withX) terms.push_back(Term({}, true));
        int index = 0;
        for (const AkModelEffect& t : terms) {
            settings.AddModelEffect(t);
            std::vector<AkRegrParameter> params;
            const std::vector<int> f = t.GetFactors();
            if (f.empty()) {
                params.push_back(Param(t, index, {}));
            } else if (f.size() == 1 && f[0] == kA) {
                for (int a : aLevels) params.push_back(Param(t, index, {a}));
            } else if (f.size() == 1) {
                for (int b = 0; b < nB; ++b) params.push_back(Param(t, index, {b}));
            } else {
                for (int a : aLevels)
                    for (int b = 0; b < nB; ++b) {
                        bool skipped = false;
                        for (const auto& s : skip) skipped = skipped || (s.first == a && s.second == b);
                        if (!skipped) params.push_back(Param(t, index, {a, b}));
                    }
            }
            design.AddModelEffect(t, params);
            ++index;
        }
    }
};

// A symmetric matrix from rows "label0", "label1", ... of a golden file.
inline AkSymMatrix Covariance(std::map<std::string, std::vector<double>>& g, const std::string& label, int p) {
    AkSymMatrix v(p, true);
    for (int i = 0; i < p; ++i)
        for (int j = 0; j <= i; ++j) v.SetElem(i, j, g[label + std::to_string(i)][j]);
    return v;
}

// Redundant parameters: those with a zero variance.
inline AkBitSet Redundant(const AkSymMatrix& v) {
    AkBitSet r(v.GetNRows());
    for (int i = 0; i < v.GetNRows(); ++i) r.Set(i, v.GetElem(i, i) == 0.0);
    return r;
}

} // namespace emmtest

#endif
