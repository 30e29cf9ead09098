/*
 * Brings stored settings in line with the number of target classes n found in the data. Each
 * function compares the size it holds with n, resizes or fills in defaults, and reports through
 * its result whether something had to change or still fits. Priors are also rescaled against the
 * case counts per class, with ValidatePriors choosing the routine by prior type.
 */
#include "treecache/SettingsValidation.h"

#include <cmath>

#include "treecache/MathUtils.h"
#include "treecommon/TreeStatusCodes.h"

namespace statcom_800 {

using namespace tree_800;
namespace codes = AkTree_800::TreeStatusCodes;

bool ValidateTargetClasses(AlgSettings* s, int n, bool adopt) {
    VariableSettings* target = s->GetCoreSettings().GetTargetSettings();
    const int held = target->GetNumValues();
    if (held != n && adopt) target->SetNumValues(n);
    // A target that held no count is no mismatch: 0 against 4 answers false, 3 against 4 answers
    // true, whether or not n was adopted.
    return held > 0 && held != n;
}

bool ValidateCost(CostImp* c, int n, bool) {
    const int held = c->GetNumClasses();
    if (held == 0) {
        c->SetDefault(0, n);
        return true;
    }
    if (held == n) return true;
    c->Resize(n);
    // Growing from 3 to 4 classes answers true, shrinking from 4 to 3 answers false; the matrix is
    // resized in both cases.
    return n > held;
}

bool ValidateScores(Scores* s, int n, bool) {
    const int held = s->GetNumScores();
    if (held == 0) {
        s->Resize(n);
        s->SetDefault();
        return true;
    }
    if (held == n) return true;
    s->Resize(n);
    return false;
}

long ValidateEqualPriors(PriorsImp* p, int, int nWithCases, int k, const double* counts) {
    // Counts 5, 0, 3 with nWithCases = 2 give 0.5, 0, 0.5. The priors add up to 1 only if
    // nWithCases equals the number of positive counts.
    for (int i = 0; i < k; ++i) {
        p->Set(i, counts[i] > 0 && nWithCases > 0 ? 1.0 / nWithCases : 0.0, 0);
    }
    return 0;
}

long ValidateEmpiricalPriors(PriorsImp* p, int, int k, const double* counts, const double* counts2) {
    double sum = 0;
    for (int i = 0; i < k; ++i) {
        if (counts[i] > 0) sum += counts[i];
    }
    // Classes without cases skip the division, so a sum of 0 is never a divisor.
    for (int i = 0; i < k; ++i) p->Set(i, counts[i] > 0 ? counts[i] / sum : 0.0, 0);
    if (counts2 != nullptr) {
        double sum2 = 0;
        for (int i = 0; i < k; ++i) {
            if (counts2[i] > 0) sum2 += counts2[i];
        }
        for (int i = 0; i < k; ++i) p->Set(i, counts2[i] > 0 ? counts2[i] / sum2 : 0.0, 2);
    }
    return 0;
}

long ValidateCustomPriors(PriorsImp* p, int n, int nWithCases, int k, const double* counts) {
    double sum = 0;
    for (int i = 0; i < k; ++i) {
        if (counts[i] > 0) {
            sum += p->Get(i, 0);
        } else {
            p->Set(i, 0.0, 0);
        }
    }
    // Priors 0.5, 0.3, 0.2 with no cases in the last class sum to 0.8 and become 0.625, 0.375, 0.
    // If nothing is left to scale, equal priors take over and the type changes with them.
    if (sum <= MathUtils::TOLERANCE) {
        p->Resize(n);
        p->SetPriorType(kPriorsEqual);
        ValidateEqualPriors(p, n, nWithCases, p->GetNumClasses(), counts);
        return codes::kPriorsAdjusted;
    }
    if (std::fabs(sum - 1) <= MathUtils::TOLERANCE) return 0;
    for (int i = 0; i < k; ++i) {
        if (counts[i] > 0) p->Set(i, p->Get(i, 0) / sum, 0);
    }
    return codes::kPriorsAdjusted;
}

long ValidatePriors(PriorsImp* p, int n, int nWithCases, bool resize, const double* counts,
                    const double* counts2) {
    bool resized = false;
    if (resize) {
        const int held = p->GetNumClasses();
        if (p->Resize(n) && held != 0) resized = true;
    }
    const int k = p->GetNumClasses();
    long r = 0;
    switch (p->GetPriorType()) {
    case kPriorsCustom: r = ValidateCustomPriors(p, n, nWithCases, k, counts); break;
    case kPriorsEqual: ValidateEqualPriors(p, n, nWithCases, k, counts); break;
    case kPriorsEmpirical: ValidateEmpiricalPriors(p, n, k, counts, counts2); break;
    default: break;
    }
    // A changed class count outranks adjusted priors in the answer. Priors that held no classes
    // before are sized without being reported.
    return resized ? codes::kClassesAdjusted : r;
}

} // namespace statcom_800
