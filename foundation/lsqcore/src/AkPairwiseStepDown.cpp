#include "lsqcore/AkPairwiseStepDown.h"

#include "statbase/core/AkMV.h"
#include "statbase/core/AkPower.h"

#include <algorithm>
#include <cmath>

namespace ReVero_820 {

using AkCommon_820::AkMV;

namespace {

double Clamp01(double a) {
    return a < 0.0 ? 0.0 : (a > 1.0 ? 1.0 : a);
}

} // namespace

double AkPairwiseAdjustedLevel(AkConst::AkPAdjustMethod method, int m, double confidenceLevel) {
    switch (method) {
    case AkConst::PADJ_LSD:
        return confidenceLevel * 0.5 + 0.5;
    case AkConst::PADJ_BONFERRONI:
        return 1.0 - (1.0 - confidenceLevel) / (2.0 * m);
    case AkConst::PADJ_SIDAK: {
        double root = 0.0;
        AkPower::Power(confidenceLevel, 1.0 / m, root);
        return AkMV::IsMissing(root) ? AkMV::Missing() : root * 0.5 + 0.5;
    }
    default:
        return AkMV::Missing();
    }
}

void AkPairwiseRecordFromTest(const AkTestStats& test, AkConst::AkPAdjustMethod method, AkEmmeansStats& stats) {
    stats.mean = test.GetContrastEstimate();
    stats.standardError = test.GetStandardError();
    stats.df = test.GetDF2();
    stats.t = test.GetWald();
    stats.lower = test.GetLowerConfidenceInterval();
    stats.upper = test.GetUpperConfidenceInterval();
    stats.significance =
        method == AkConst::PADJ_SEQ_BONFERRONI || method == AkConst::PADJ_SEQ_SIDAK ? test.GetSig() : test.GetAdjSig();
}

void AkPairwiseStepDown(std::vector<AkEmmeansStats>& stats, int k, int comparisons, AkConst::AkPAdjustMethod method,
                        AkConst::AkTestType testType, double confidenceLevel, const AkCriticalValueFunc& critical) {
    if (method != AkConst::PADJ_SEQ_BONFERRONI && method != AkConst::PADJ_SEQ_SIDAK)
        return;
    const int n = static_cast<int>(stats.size());
    if (k < 2 || n < k * (k - 1))
        return;
    const bool bonferroni = method == AkConst::PADJ_SEQ_BONFERRONI;
    const double conf = confidenceLevel;
    const double alpha = 1.0 - conf;

    std::vector<int> order;
    for (int u = 0; u < n; ++u) {
        if (u / (k - 1) <= u % (k - 1) && !AkMV::IsMissing(stats[u].significance))
            order.push_back(u);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return stats[a].significance < stats[b].significance; });
    double c = comparisons;
    double previous = 0.0;
    for (std::size_t pos = 0; pos < order.size(); ++pos, c -= 1.0) {
        AkEmmeansStats& s = stats[order[pos]];
        const double p = s.significance;
        double a, q;
        if (bonferroni) {
            a = c * p;
            q = 1.0 - alpha / (2.0 * c);
        } else {
            double keep = 0.0, root = 0.0;
            AkPower::Power(1.0 - p, c, keep);
            AkPower::Power(conf, 1.0 / c, root);
            a = AkMV::IsMissing(keep) ? 1.0 : 1.0 - keep;
            q = AkMV::IsMissing(root) ? AkMV::Missing() : root * 0.5 + 0.5;
        }
        a = Clamp01(a);
        if (pos > 0 && a <= previous) {
            a = previous;
            if (bonferroni) {
                if (p > 0.0)
                    q = 1.0 - alpha * p / (2.0 * a);
            } else if (p > 0.0 && p < 1.0 && a < 1.0) {
                const double e = std::log(1.0 - p) / std::log(1.0 - a);
                if (testType == AkConst::TEST_WALD_F) {
                    double pw = 0.0;
                    AkPower::Power(conf, e, pw);
                    q = AkMV::IsMissing(pw) ? AkMV::Missing() : pw * 0.5 + 0.5;
                } else if (testType == AkConst::TEST_CHI_SQUARE) {
                    q = 1.0 - 0.5 * e * alpha;
                }
            }
        }
        s.significance = a;
        const double cq = AkMV::IsMissing(q) ? AkMV::Missing() : critical(q, s.df);
        if (!AkMV::IsMissing(s.standardError) && !AkMV::IsMissing(cq)) {
            s.lower = s.mean - cq * s.standardError;
            s.upper = s.mean + cq * s.standardError;
        }
        previous = a;
    }
    // Each comparison's mirror shares its significance and takes the negated bounds.
    for (int u = 0; u < n; ++u) {
        const int i = u / (k - 1);
        const int r = u % (k - 1);
        const int j = r >= i ? r + 1 : r;
        if (i >= j)
            continue;
        const int mirror = j * (k - 1) + i;
        const AkEmmeansStats& s = stats[u];
        AkEmmeansStats& t = stats[mirror];
        t.significance = s.significance;
        t.lower = AkMV::IsMissing(s.upper) ? AkMV::Missing() : -s.upper;
        t.upper = AkMV::IsMissing(s.lower) ? AkMV::Missing() : -s.lower;
    }
}

} // namespace ReVero_820
