#include "statbase/dist/AkDistFun.h"

#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatusCodes.h"

#include <algorithm>
#include <cmath>

// Discrete distributions: the binomial distribution function, point probability and quantile,
// the hypergeometric distribution function (in the manner of AS 152 with its revision AS R77)
// and the log binomial coefficient beneath them; percentiles of grouped data and the
// distribution-free confidence interval of a median.

namespace ReVero_820 {

using AkCommon_820::AkMV;
namespace AkStatusCodes = AkCommon_820::AkStatusCodes;

namespace {

constexpr double kMinExp = -708.0;
constexpr double kMaxExp = 709.0;

double Missing() { return AkMV::Missing(); }

bool IsWhole(double v) { return std::floor(v) == v; }

} // namespace

// ---------------------------------------------------------------------------------------
// Log binomial coefficient
// ---------------------------------------------------------------------------------------

double AkDistFun::dnlbnc(const double& n, const double& k, int64_t& status) {
    status = 0;
    if (!(n >= 0.0) || !(k >= 0.0) || n < k) {
        status = AkStatusCodes::kDistDomain;
        return Missing();
    }
    if (k == 0.0 || k == n)
        return 0.0;
    if (n <= 33.0 && IsWhole(n) && IsWhole(k)) {
        const double kk = std::min(k, n - k);
        double product = 1.0;
        for (double j = 0.0; j < kk; j += 1.0)
            product *= (n - j) / (kk - j);
        return std::log(product);
    }
    const double r = dnlgam(n + 1.0) - dnlgam(k + 1.0) - dnlgam(n - k + 1.0);
    return r < 0.0 ? 0.0 : r;
}

// ---------------------------------------------------------------------------------------
// Binomial
// ---------------------------------------------------------------------------------------

namespace {

// Domain checks and the cases that need no summation, shared by both tails. True when the
// lower-tail probability P(X <= x) is settled in `lower` (or the status is set); otherwise k
// is floor(x) with 0 <= k < n and 0 < p < 1.
bool BinomialTrivial(double x, double n, double p, int64_t& status, double& lower, double& k) {
    status = 0;
    if (!IsWhole(n)) {  // NaN and infinities included
        status = AkStatusCodes::kDistNotWhole;
        lower = Missing();
        return true;
    }
    if (n < 1.0 || !(p >= 0.0 && p <= 1.0)) {
        status = AkStatusCodes::kDistDomain;
        lower = Missing();
        return true;
    }
    k = std::floor(x);
    if (p == 0.0) {
        lower = k >= 0.0 ? 1.0 : 0.0;
        return true;
    }
    if (p == 1.0) {
        lower = k >= n ? 1.0 : 0.0;
        return true;
    }
    if (!(k >= 0.0)) {  // x not a number included
        lower = 0.0;
        return true;
    }
    if (k >= n) {
        lower = 1.0;
        return true;
    }
    return false;
}

} // namespace

// Both tails come from the regularized incomplete beta, each evaluated on its own side:
// P(X <= k) = I_{1-p}(n - k, k + 1) and P(X > k) = I_p(k + 1, n - k). A tail far below 1
// keeps its relative precision however large n is, and a tail close to 1 comes out as 1 minus
// the other tail's digits (summing point probabilities formed from ln Gamma differences near
// ln Gamma(1e6) loses about 1e-9 relative).
double AkDistFun::CdfBin(double x, double n, double p, int64_t& status) {
    double lower = 0.0;
    double k = 0.0;
    if (BinomialTrivial(x, n, p, status, lower, k))
        return lower;
    const double r = IncBeta(1.0 - p, p, n - k, k + 1.0, status);
    if (status != 0) {
        status = AkStatusCodes::kDistNoResult;
        return Missing();
    }
    return r;
}

double AkDistFun::SigBin(double x, double n, double p, int64_t& status) {
    double lower = 0.0;
    double k = 0.0;
    if (BinomialTrivial(x, n, p, status, lower, k))
        return status == 0 ? 1.0 - lower : lower;
    const double r = IncBeta(p, 1.0 - p, k + 1.0, n - k, status);
    if (status != 0) {
        status = AkStatusCodes::kDistNoResult;
        return Missing();
    }
    return r;
}

double AkDistFun::PdfBin(double x, double n, double p, int64_t& status) {
    status = 0;
    if (!(p >= 0.0 && p <= 1.0) || !(n >= 1.0)) {
        status = AkStatusCodes::kDistDomain;
        return Missing();
    }
    if (!(x == std::floor(x + 0.5)) || x < 0.0 || x > n)
        return 0.0;
    if (p == 0.0)
        return x == 0.0 ? 1.0 : 0.0;
    if (p == 1.0)
        return x == n ? 1.0 : 0.0;
    if (x == n)
        return std::pow(p, n);
    if (x == 0.0)
        return std::pow(1.0 - p, n);
    int64_t st = 0;
    const double l = dnlbnc(n, x, st) + x * std::log(p) + (n - x) * std::log(1.0 - p);
    if (l > kMaxExp) {
        status = AkStatusCodes::kDistNoResult;
        return Missing();
    }
    return l < kMinExp ? 0.0 : std::exp(l);
}

double AkDistFun::IdfBin(double p, double n, double prob, int64_t& status) {
    status = 0;
    if (!IsWhole(n)) {
        status = AkStatusCodes::kDistDomain;
        return Missing();
    }
    if (n < 1.0 || !(prob >= 0.0 && prob <= 1.0) || !(p >= 0.0 && p <= 1.0)) {
        status = AkStatusCodes::kDistNoResult;
        return Missing();
    }
    if (p == 0.0)
        return prob < 1.0 ? -1.0 : n - 1.0;
    if (p == 1.0)
        return prob <= 0.0 ? 0.0 : n;
    if (prob == 1.0)
        return n - 1.0;  // P(X <= n - 1) = 0 <= p < 1 = P(X <= n)

    double x = std::floor(probit(p) * std::sqrt(n * prob * (1.0 - prob)) + n * prob - 0.5);
    x = std::max(0.0, std::min(x, n));
    int64_t st = 0;
    double c = CdfBin(x, n, prob, st);
    if (std::fabs(c - p) < 2.842170943040401e-14)
        return x;
    double f = PdfBin(x, n, prob, st);
    if (c <= p) {
        const double ratio = prob / (1.0 - prob);
        while (x < n) {
            f *= ratio * (n - x) / (x + 1.0);
            if (!(c + f <= p))
                break;
            c += f;
            x += 1.0;
        }
        return x;
    }
    const double ratio = (1.0 - prob) / prob;
    while (c > p && x > 0.0) {
        c -= f;
        f *= ratio * x / (n - x + 1.0);
        x -= 1.0;
    }
    return x;
}

// ---------------------------------------------------------------------------------------
// Hypergeometric
// ---------------------------------------------------------------------------------------

double AkDistFun::CDFHyper(double xIn, double N, double m, double k, int32_t& status) {
    status = 0;
    if (!(N <= 9.223372036854776e18) || !IsWhole(N) || !IsWhole(m) || !IsWhole(k) || !(std::min(m, k) >= 1.0) ||
        std::max(m, k) > N || std::isnan(xIn)) {
        status = AkStatusCodes::kDistDomain;
        return Missing();
    }
    // x truncated toward zero to a 64-bit integer (arguments beyond its range are clamped).
    double x = std::trunc(xIn);
    x = std::max(-9.2e18, std::min(x, 9.2e18));

    if (x < std::max(0.0, m + k - N))
        return 0.0;
    if (x >= std::min(m, k))
        return 1.0;

    if (N > 10000.0 && k < N) {
        const double r = k / (N - k);
        if (std::min(m, N - m) > 16.0 * std::max(r, 1.0 / r)) {
            const double mu = m * k / N;
            const double z = (x - mu + 0.5) / std::sqrt(((N - k) / N) * mu * ((N - m) / (N - 1.0)));
            return prbnrm(z);
        }
    }

    // Exact: K belongs to the count whose min(c, N - c) is smaller; the other is Nn.
    const double bigM = N + 1.0;
    double bigK, nn;
    if (std::min(m, N - m) <= std::min(k, N - k)) {
        bigK = m + 1.0;
        nn = k + 1.0;
    } else {
        bigK = k + 1.0;
        nn = m + 1.0;
    }
    double l = x + 1.0;
    bool forward = true;
    if (bigK - 1.0 > bigM - bigK) {
        forward = false;
        l = nn - x;
        bigK = bigM - bigK + 1.0;
    }

    // Point probability.
    auto logPoint = [&]() {
        int64_t st = 0;
        return dnlbnc(k, x, st) + dnlbnc(N - k, m - x, st) - dnlbnc(N, m, st);
    };
    double point;
    double lnP = 0.0;
    bool haveLnP = false;
    if (N <= 1000.0) {
        point = 1.0;
        for (double i = 1.0; i < l; i += 1.0)
            point *= (bigK - i) * (nn - i) / ((l - i) * (bigM - i));
        for (double i = l; i < bigK; i += 1.0)
            point *= (bigM - nn + l - i) / (bigM - i);
    } else {
        lnP = logPoint();
        haveLnP = true;
        point = lnP >= kMinExp ? std::exp(lnP) : 0.0;
    }

    // The summation runs on terms scaled by 10^35.
    static const double kScale = 1e35;
    static const double kLnScale = 80.5904782547916;
    double s;
    if (point != 0.0) {
        s = point * kScale;
    } else {
        if (!haveLnP)
            lnP = logPoint();
        const double e = lnP + kLnScale;
        if (e < kMinExp)
            return x * (N + 2.0) > m * k + m + k + 1.0 ? 1.0 : 0.0;
        s = std::exp(e);
    }

    const double nl = nn - l;
    const double kl = bigK - l;
    const double mnkl = bigM - nn - kl + 1.0;
    double t = 0.0;
    if ((nn - 1.0) * (bigK - 1.0) / N <= l - 1.0) {
        forward = !forward;
        for (double j = 0.0; j < kl; j += 1.0) {
            s *= (nl - j) * (kl - j) / ((l + j) * (mnkl + j));
            if (s <= 0.0)
                break;
            t += s;
        }
    } else {
        for (double i = 1.0; i < l; i += 1.0) {
            s *= (l - i) * (mnkl - i) / ((nl + i) * (kl + i));
            if (s <= 0.0)
                break;
            t += s;
        }
    }
    return forward ? point + t / kScale : 1.0 - t / kScale;
}

// ---------------------------------------------------------------------------------------
// Grouped data
// ---------------------------------------------------------------------------------------

void AkDistFun::GPTile(int count, double percent, const std::vector<double>& values, const std::vector<double>& freqs,
                       const std::vector<double>& bounds, int nbounds, double& result, int& flag) {
    result = Missing();
    flag = -1;
    if (count < 2 || values.size() < static_cast<std::size_t>(count) || freqs.size() < static_cast<std::size_t>(count) ||
        (nbounds > 0 && bounds.size() < static_cast<std::size_t>(nbounds)))
        return;
    flag = 0;
    double total = 0.0;
    for (int i = 0; i < count; ++i)
        total += freqs[i];
    const double target = total * percent / 100.0;

    if (nbounds <= 0) {
        // Cumulative frequency at the midpoint of each group: the earlier groups plus half of
        // its own.
        double prevMid = freqs[0] / 2.0;  // first group
        double allButLast = 0.0;
        for (int i = 0; i < count - 1; ++i)
            allButLast += freqs[i];
        const double lastMid = allButLast + freqs[count - 1] / 2.0;
        if (target < prevMid) {
            flag = 1;
            return;
        }
        if (target > lastMid) {
            flag = 2;
            return;
        }
        double before = freqs[0];
        for (int i = 1; i < count; ++i) {
            const double mid = before + freqs[i] / 2.0;
            if (prevMid == target && mid == target)
                return;  // two groups at the target: no single value
            if (prevMid <= target && target < mid) {
                const double u = (target - prevMid) / (mid - prevMid);
                result = u == 0.0 ? values[i - 1] : values[i - 1] + u * (values[i] - values[i - 1]);
                return;
            }
            before += freqs[i];
            prevMid = mid;
        }
        if (target == lastMid)
            result = values[count - 1];
        return;
    }

    if (nbounds == 1) {
        // Groups of constant width w centred on their values.
        const double half = bounds[0] / 2.0;
        double cumBefore = 0.0;
        for (int i = 0; i < count; ++i) {
            const double cum = cumBefore + freqs[i];
            if (freqs[i] == 0.0 && target == cumBefore) {
                if (i > 0)
                    result = values[i - 1] + half;
                return;
            }
            if (cumBefore <= target && target < cum) {
                result = values[i] - half + (target - cumBefore) / freqs[i] * bounds[0];
                return;
            }
            cumBefore = cum;
        }
        if (target == cumBefore)
            result = values[count - 1] + half;
        return;
    }

    // Explicit boundaries: class c (0-based) spans [b[c], b[c + 1]); the last class starts at
    // b[nb - 1] and ends at 2v - b[nb - 1], v the first value above that boundary.
    const int nb = nbounds;
    double lastEnd = Missing();
    for (int i = 0; i < count; ++i) {
        if (values[i] > bounds[nb - 1]) {
            lastEnd = 2.0 * values[i] - bounds[nb - 1];
            break;
        }
    }
    auto classEnd = [&](int c) { return c + 1 < nb ? bounds[c + 1] : lastEnd; };
    // Cumulative frequency of the values below the end of class c; values are ascending.
    int next = 0;
    double cumBelow = 0.0;
    auto cumulativeTo = [&](double end) {
        while (next < count && values[next] < end)
            cumBelow += freqs[next++];
        return cumBelow;
    };
    double cumPrev = 0.0;  // cum(0)
    for (int c = 0; c < nb; ++c) {
        const double end = classEnd(c);
        const bool endMissing = AkMV::IsMissing(end);
        const double cum = endMissing ? total : cumulativeTo(end);
        if (c == 0 && target == 0.0 && cum == 0.0) {
            result = bounds[0];
            return;
        }
        if (cumPrev <= target && target <= cum) {
            if (target == cumPrev && target == cum) {
                result = bounds[c];  // the previous class's upper end
                return;
            }
            if (endMissing)
                return;
            const double u = (target - cumPrev) / (cum - cumPrev);
            result = bounds[c] + u * (end - bounds[c]);
            return;
        }
        if (endMissing)
            return;
        cumPrev = cum;
    }
}

void AkDistFun::Mednci(int count, const std::vector<double>& values, const std::vector<double>& freqs, double n,
                       double conf, bool computeLevel, double& lower, double& upper, double& level) {
    lower = upper = level = Missing();
    if (count < 1 || values.size() < static_cast<std::size_t>(count) || freqs.size() < static_cast<std::size_t>(count) ||
        !(n >= 2.0))
        return;
    if (n == 2.0) {
        lower = values[0];
        upper = values[count - 1];
        level = 100.0;
        return;
    }
    int64_t status = 0;
    const double r = IdfBin(0.5 - conf / 200.0, n, 0.5, status);
    if (status != 0)
        return;
    if (r < 0.0) {
        lower = values[0];
        upper = values[count - 1];
        level = 100.0;
        return;
    }
    double a = r + 1.0;
    if (a >= n) {
        lower = values[count - 1];
        a = n;
    } else {
        double cum = 0.0;
        for (int i = 0; i < count; ++i) {
            cum += freqs[i];
            if (cum >= a) {
                lower = values[i];
                break;
            }
        }
    }
    double b = n - r;
    if (b <= 1.0) {
        upper = values[0];
        b = 1.0;
    } else {
        double remainder = n;
        for (int i = count - 1; i >= 0; --i) {
            remainder -= freqs[i];
            if (remainder < b) {
                upper = values[i];
                break;
            }
        }
    }
    if (computeLevel) {
        const double ib = cdfbet(0.5, a, b, status);
        if (status == 0) {
            const double l = 200.0 * (ib - 0.5);
            level = l < 0.0 ? 0.0 : l;
        }
    }
}

} // namespace ReVero_820
