#include "statbase/dist/AkDistFun.h"

#include "statbase/core/AkMV.h"
#include "statbase/core/AkPower.h"
#include "statbase/core/AkStatusCodes.h"

#include <cfloat>
#include <cmath>
#include <utility>

// Distribution functions: log gamma and the error functions (the double-precision routines of
// Ooura's gamma and error function package), the normal distribution function, the
// incomplete gamma function in the manner of AS 239, the incomplete beta function (power
// series, continued fraction and a Peizer-Pratt fallback) and the t, chi-square, F, beta and
// gamma distribution functions built on them.

namespace ReVero_820 {

using AkCommon_820::AkMV;
namespace AkStatusCodes = AkCommon_820::AkStatusCodes;

namespace {

// Exponent limit of the distribution routines: below it the exponential is taken as 0.
constexpr double kMinExp = -708.0;

// ---- Coefficient tables of the log-gamma and error functions ----
// ln Gamma: kLgA (x < 0.5, two rows of 11), kLgB (0.5 < x < 3.5, seven rows of 14),
// kLgC (3.5 <= x < 8, five rows of 13), kLgD (Stirling series, x >= 8).
// erf: kErfA (|x| < 2.2, rows of 13 in x^2), kErfB (2.2 <= |x| < 6.9, rows of 13);
// erfc: kErfcP, the expansion about 3.97886080735226 (lowest order first).
const double kLgA[22] = {
    0.00009967270908702825, -0.00019831672170162227, -0.00117085315349625822,
    0.00722012810948319552, -0.00962213009367802970, -0.04219772092994235254,
    0.16653861065243609743, -0.04200263501129018037, -0.65587807152061930091,
    0.57721566490153514421, 0.99999999999999999764, 0.00004672097259011420,
    -0.00006812300803992063, -0.00132531159076610073, 0.00733521178107202770,
    -0.00968095666383935949, -0.04217642811873540280, 0.16653313644244428256,
    -0.04200165481709274859, -0.65587818792782740945, 0.57721567315209190522,
    0.99999999973565236061,
};

const double kLgB[98] = {
    -0.00000000004587497028, 0.00000000019023633960, 0.00000000086377323367,
    0.00000001155136788610, -0.00000002556403058605, -0.00000015236723372486,
    -0.00000316805106385740, 0.00000122903704923381, 0.00002334372474572637,
    0.00111544038088797696, 0.00344717051723468982, 0.03198287045148788384,
    -0.32705333652955399526, 0.40120442440953927615, -0.00000000005184290387,
    -0.00000000083355121068, -0.00000000256167239813, 0.00000001455875381397,
    0.00000013512178394703, 0.00000029898826810905, -0.00000358107254612779,
    -0.00002445260816156224, -0.00004417127762011821, 0.00112859455189416567,
    0.00804694454346728197, 0.04919775747126691372, -0.24818372840948854178,
    0.11071780856646862561, 0.00000000030279161576, 0.00000000160742167357,
    -0.00000000405596009522, -0.00000005089259920266, -0.00000002029496209743,
    0.00000135130272477793, 0.00000391430041115376, -0.00002871505678061895,
    -0.00023052137536922035, 0.00045534656385400747, 0.01153444585593040046,
    0.07924014651650476036, -0.12152192626936502982, -0.07916438300260539592,
    -0.00000000050919149580, -0.00000000115274986907, 0.00000001237873512188,
    0.00000002937383549209, -0.00000030621450667958, -0.00000077409414949954,
    0.00000816753874325579, 0.00002412433382517375, -0.00026061217606063700,
    -0.00091000087658659231, 0.01068093850598380797, 0.11395654404408482305,
    0.07209569059984075595, -0.10971041451764266684, 0.00000000040119897187,
    -0.00000000013224526679, -0.00000001002723190355, 0.00000002569249716518,
    0.00000020336011868466, -0.00000118097682726060, -0.00000300660303810663,
    0.00004402212897757763, -0.00001462405876235375, -0.00164873795596001280,
    0.00513927520866443706, 0.13843580753590579416, 0.32730190978254056722,
    0.08588339725978624973, -0.00000000015413428348, 0.00000000064905779353,
    0.00000000160702811151, -0.00000002655645793815, 0.00000007619544277956,
    0.00000047604380765353, -0.00000490748870866195, 0.00000821513040821212,
    0.00014804944070262948, -0.00122152255762163238, -0.00087425289205498532,
    0.14438703699657968310, 0.61315889733595543766, 0.55513708159976477557,
    0.00000000001049740243, -0.00000000025832017855, 0.00000000139591845075,
    -0.00000000021177278325, -0.00000005082950464905, 0.00000037801785193343,
    -0.00000073982266659145, -0.00001088918441519888, 0.00012491810452478905,
    -0.00049171790705139895, -0.00425707089448266460, 0.13595080378472757216,
    0.89518356003149514744, 1.31073912535196238583,
};

const double kLgC[65] = {
    0.0000000116333640008, -0.0000000833156123568, 0.0000003832869977018,
    -0.0000015814047847688, 0.0000065010672324100, -0.0000274514060128677,
    0.0001209015360925566, -0.0005666333178228163, 0.0029294103665559733,
    -0.0180340086069185819, 0.1651788780501166204, 1.1031566406452431944,
    1.2009736023470742248, 0.0000000013842760642, -0.0000000069417501176,
    0.0000000342976459827, -0.0000001785317236779, 0.0000009525947257118,
    -0.0000052483007560905, 0.0000302364659535708, -0.0001858396115473822,
    0.0012634378559425382, -0.0102594702201954322, 0.1243625515195050218,
    1.3888709263595291174, 2.4537365708424422209, 0.0000000001298977078,
    -0.0000000008029574890, 0.0000000049454846150, -0.0000000317563534834,
    0.0000002092136698089, -0.0000014252023958462, 0.0000101652510114008,
    -0.0000774550502862323, 0.0006537746948291078, -0.0066014912535521830,
    0.0996711934948138193, 1.6110931485817511402, 3.9578139676187162939,
    0.0000000000183995642, -0.0000000001353537034, 0.0000000009984676809,
    -0.0000000076346363974, 0.0000000599311464148, -0.0000004868554120177,
    0.0000041441957716669, -0.0000377160856623282, 0.0003805693126824884,
    -0.0045979851178130194, 0.0831422678749791178, 1.7929113303999329439,
    5.6625620598571415285, 0.0000000000034858778, -0.0000000000297587783,
    0.0000000002557677575, -0.0000000022705728282, 0.0000000207024992450,
    -0.0000001954426390917, 0.0000019343161886722, -0.0000204790249102570,
    0.0002405181940241215, -0.0033842087561074799, 0.0713079483483518997,
    1.9467574842460867884, 7.5343642367587329552,
};

const double kLgD[7] = {
    -0.00163312359200500807, 0.00083644533703385956, -0.00059518947575728181,
    0.00079365057505415415, -0.00277777777735463043, 0.08333333333333309869,
    0.91893853320467274178,
};

const double kErfA[65] = {
    0.00000000005958930743, -0.00000000113739022964, 0.00000001466005199839,
    -0.00000016350354461960, 0.00000164610044809620, -0.00001492559551950604,
    0.00012055331122299265, -0.00085483269811296660, 0.00522397762482322257,
    -0.02686617064507733420, 0.11283791670954881569, -0.37612638903183748117,
    1.12837916709551257377, 0.00000000002372510631, -0.00000000045493253732,
    0.00000000590362766598, -0.00000006642090827576, 0.00000067595634268133,
    -0.00000621188515924000, 0.00005103883009709690, -0.00037015410692956173,
    0.00233307631218880978, -0.01254988477182192210, 0.05657061146827041994,
    -0.21379664776456006580, 0.84270079294971486929, 0.00000000000949905026,
    -0.00000000018310229805, 0.00000000239463074000, -0.00000002721444369609,
    0.00000028045522331686, -0.00000261830022482897, 0.00002195455056768781,
    -0.00016358986921372656, 0.00107052153564110318, -0.00608284718113590151,
    0.02986978465246258244, -0.13055593046562267625, 0.67493323603965504676,
    0.00000000000382722073, -0.00000000007421598602, 0.00000000097930574080,
    -0.00000001126008898854, 0.00000011775134830784, -0.00000111992758382650,
    0.00000962023443095201, -0.00007404402135070773, 0.00050689993654144881,
    -0.00307553051439272889, 0.01668977892553165586, -0.08548534594781312114,
    0.56909076642393639985, 0.00000000000155296588, -0.00000000003032205868,
    0.00000000040424830707, -0.00000000471135111493, 0.00000005011915876293,
    -0.00000048722516178974, 0.00000430683284629395, -0.00003445026145385764,
    0.00024879276133931664, -0.00162940941748079288, 0.00988786373932350462,
    -0.05962426839442303805, 0.49766113250947636708,
};

const double kErfB[65] = {
    -0.00000000029734388465, 0.00000000269776334046, -0.00000000640788827665,
    -0.00000001667820132100, -0.00000021854388148686, 0.00000266246030457984,
    0.00001612722157047886, -0.00025616361025506629, 0.00015380842432375365,
    0.00815533022524927908, -0.01402283663896319337, -0.19746892495383021487,
    0.71511720328842845913, -0.00000000001951073787, -0.00000000032302692214,
    0.00000000522461866919, 0.00000000342940918551, -0.00000035772874310272,
    0.00000019999935792654, 0.00002687044575042908, -0.00011843240273775776,
    -0.00080991728956032271, 0.00661062970502241174, 0.00909530922354827295,
    -0.20160072778491013140, 0.51169696718727644908, 0.00000000003147682272,
    -0.00000000048465972408, 0.00000000063675740242, 0.00000003377623323271,
    -0.00000015451139637086, -0.00000203340624738438, 0.00001947204525295057,
    0.00002854147231653228, -0.00101565063152200272, 0.00271187003520095655,
    0.02328095035422810727, -0.16725021123116877197, 0.32490054966649436974,
    0.00000000002319363370, -0.00000000006303206648, -0.00000000264888267434,
    0.00000002050708040581, 0.00000011371857327578, -0.00000211211337219663,
    0.00000368797328322935, 0.00009823686253424796, -0.00065860243990455368,
    -0.00075285814895230877, 0.02585434424202960464, -0.11637092784486193258,
    0.18267336775296612024, -0.00000000000367789363, 0.00000000020876046746,
    -0.00000000193319027226, -0.00000000435953392472, 0.00000018006992266137,
    -0.00000078441223763969, -0.00000675407647949153, 0.00008428418334440096,
    -0.00017604388937031815, -0.00239729611435071610, 0.02064129023876022970,
    -0.06905562880005864105, 0.09084526782065478489,
};

const double kErfcP[23] = {
    2.75374741597376782e-01, 4.90165080585318424e-01, 7.74368199119538609e-01,
    1.07925515155856677e+00, 1.31314653831023098e+00, 1.37040217682338167e+00,
    1.18902982909273333e+00, 8.05276408752910567e-01, 3.57524274449531043e-01,
    1.66207924969367356e-02, -1.19463959964325415e-01, -8.38864557023001992e-02,
    2.49367200053503304e-03, 3.90976845588484035e-02, 1.61315329733252248e-02,
    -1.33823644533460069e-02, -1.27223813782122755e-02, 3.83335126264887303e-03,
    7.73672528313526668e-03, -8.70779635317295828e-04, -3.96385097360513500e-03,
    1.19314022838340944e-04, 1.27109764952614092e-03,
};

constexpr double kErfcPivot = 3.97886080735226;

double Missing() { return AkMV::Missing(); }

// The Stirling-series part of ln Gamma(x) beyond (x - 1/2) ln x - x + ln sqrt(2 pi), for x >= 8,
// with the coefficients dnlgam uses there.
double StirlingCorrection(double x) {
    const double v = 1.0 / x;
    const double t = v * v;
    const double* d = kLgD;
    return (((((d[0] * t + d[1]) * t + d[2]) * t + d[3]) * t + d[4]) * t + d[5]) * v;
}

// ln Gamma(v + h) - ln Gamma(v) for v >= 8 and v + h >= 8: the Stirling form of dnlgam with
// the large terms (x - 1/2) ln x - x of both arguments cancelled algebraically, so that a
// difference of order h ln v keeps its precision when v is large (the two log-gamma values
// are then near v ln v and their difference would lose about log10(v ln v) digits).
double LnGammaShift(double v, double h) {
    const double u = v + h;
    return (v - 0.5) * std::log1p(h / v) + h * (std::log(u) - 1.0) +
           (StirlingCorrection(u) - StirlingCorrection(v));
}

// e - ln(1 + e) for e > -1, without the cancellation of the two terms when e is small:
// with r = e / (2 + e), ln(1 + e) = 2 atanh(r) and e - 2r = r e, so
// e - ln(1 + e) = r e - 2 (r^3/3 + r^5/5 + ...).
double LogOnePlusDeficit(double e) {
    if (std::fabs(e) >= 0.5)
        return e - std::log1p(e);
    const double r = e / (2.0 + e);
    const double r2 = r * r;
    double term = r * r2;
    double sum = 0.0;
    for (int k = 1; k < 60; ++k) {
        const double add = term / (2.0 * k + 1.0);
        sum += add;
        if (std::fabs(add) <= 1e-17 * std::fabs(sum))
            break;
        term *= r2;
    }
    return r * e - 2.0 * sum;
}

// a ln x - x - ln Gamma(a) for a >= 8, the logarithm of the incomplete gamma prefactor, in the
// Stirling form a ln(x/a) - (x - a) + ln(a)/2 - ln sqrt(2 pi) - corr(a): the terms a ln x, x and
// ln Gamma(a) are each near a ln a and, taken directly, leave an absolute error of about
// 1e-16 a ln a. Near the mean a ln(x/a) - (x - a) = -a (e - ln(1 + e)) with e = (x - a)/a.
double GammaLogPrefix(double x, double a) {
    const double e = (x - a) / a;
    double main;
    if (std::fabs(e) < 0.5) {
        main = -a * LogOnePlusDeficit(e);
    } else {
        const double ratio = x / a;
        main = a * (ratio >= DBL_MIN ? std::log(ratio) : std::log(x) - std::log(a)) - (x - a);
    }
    return main + 0.5 * std::log(a) - kLgD[6] - StirlingCorrection(a);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Special functions
// ---------------------------------------------------------------------------------------

double AkDistFun::dnlgam(const double& x) {
    if (std::isnan(x) || x <= 0.0 || std::isinf(x))
        return Missing();
    if (x >= 8.0) {
        const double v = 1.0 / x;
        const double t = v * v;
        const double* d = kLgD;
        const double y = (((((d[0] * t + d[1]) * t + d[2]) * t + d[3]) * t + d[4]) * t + d[5]) * v + d[6];
        const double r = y + ((x - 0.5) * std::log(x) - x);
        // Above about 2.5e305 the value passes the largest double.
        return std::isinf(r) ? Missing() : r;
    }
    if (x >= 3.5) {
        const double fl = std::floor(x);
        const int k = static_cast<int>(fl) - 3;
        const double t = x - fl - 0.5;
        const double* c = kLgC + 13 * k;
        double y = c[0];
        for (int i = 1; i < 13; ++i)
            y = y * t + c[i];
        return y;
    }
    if (x == 1.0 || x == 2.0)
        return 0.0;
    if (x > 0.5) {
        double t = x - 4.5 / (x + 0.5);
        const int k = static_cast<int>(std::floor(t + 4.0));
        t -= k - 3.5;
        const double* b = kLgB + 14 * k;
        double y = b[0];
        for (int i = 1; i < 14; ++i)
            y = y * t + b[i];
        return y;
    }
    if (x == 0.5)
        return 0.5723649429247001;
    const double* a = kLgA + (x < 0.25 ? 0 : 11);
    double y = a[0];
    for (int i = 1; i < 11; ++i)
        y = y * x + a[i];
    y *= x;
    if (y > 0.0)
        return -std::log(y);
    return Missing();
}

double AkDistFun::vorndnlgam(const double& x) {
    return dnlgam(x);
}

double AkDistFun::derf(const double& x) {
    if (std::isnan(x))
        return Missing();
    if (x == 0.0)
        return 0.0;
    const double w = std::fabs(x);
    double y;
    if (w < 2.2) {
        double t = w * w;
        const int k = static_cast<int>(std::floor(t));
        t -= k;
        const double* a = kErfA + 13 * k;
        y = a[0];
        for (int i = 1; i < 13; ++i)
            y = y * t + a[i];
        y *= w;
    } else if (w < 6.9) {
        const int k = static_cast<int>(std::floor(w));
        const double t = w - k;
        const double* b = kErfB + 13 * (k - 2);
        y = b[0];
        for (int i = 1; i < 13; ++i)
            y = y * t + b[i];
        y *= y;
        y *= y;
        y *= y;
        y = 1.0 - y * y;
    } else {
        y = 1.0;
    }
    return x < 0.0 ? -y : y;
}

double AkDistFun::derfc(const double& x) {
    if (std::isnan(x))
        return Missing();
    if (x == 0.0)
        return 1.0;
    const double t = kErfcPivot / (std::fabs(x) + kErfcPivot);
    const double u = t - 0.5;
    double y = kErfcP[22];
    for (int i = 21; i >= 0; --i)
        y = y * u + kErfcP[i];
    y *= t;
    double r = 0.0;
    if (y > 0.0) {
        const double e = std::log(y) - x * x;
        if (e >= kMinExp)
            r = std::exp(e);
    }
    return x < 0.0 ? 2.0 - r : r;
}

double AkDistFun::prbnrm(const double& z) {
    static const double kSqrt2 = 1.4142135623730951;
    if (std::isnan(z))
        return Missing();
    if (z > 0.0)
        return (1.0 + derf(z / kSqrt2)) / 2.0;
    if (z < 0.0)
        return derfc(-z / kSqrt2) / 2.0;
    return 0.5;
}

double AkDistFun::cbtaux(const double& x) {
    static const double kOverflowGuard = 1.3407807929942596e154;  // 2^512
    if (std::isnan(x) || x < 0.0)
        return Missing();
    if (x == 0.0)
        return 1.0;
    if (x == 1.0)
        return 0.0;
    if (x > kOverflowGuard)
        return -1.0;
    const double d = 1.0 - x;
    return (1.0 - x * x + 2.0 * x * std::log(x)) / (d * d);
}

// ---------------------------------------------------------------------------------------
// Incomplete gamma
// ---------------------------------------------------------------------------------------

namespace {

// Normal approximations of the incomplete gamma function: Wilson-Hilferty for the lower tail
// and for small shapes, a Peizer-Pratt type deviate for the upper tail otherwise.
double GammaNormalApprox(double x, double a, bool lower) {
    double z;
    if (lower || a < 0.5) {
        if (x == a) {
            z = 1.0 / (3.0 * std::sqrt(a));
        } else {
            const double e = std::log(x / a) / 3.0;
            const double cubeRoot = e < kMinExp ? 0.0 : std::exp(e);
            z = 3.0 * std::sqrt(a) * (cubeRoot + 1.0 / (9.0 * a) - 1.0);
        }
        return lower ? AkDistFun::prbnrm(z) : AkDistFun::prbnrm(-z);
    }
    const double o = (a - 0.5) / x;
    double r;
    if (o == 0.0)
        r = std::sqrt(2.0 / x);
    else if (o == 1.0)
        r = std::sqrt(1.0 / x);
    else
        r = std::sqrt(2.0 * (o * std::log(o) + 1.0 - o) / x) / std::fabs(1.0 - o);
    z = (a - x - 1.0 / 3.0 + 0.022 / a) * r;
    return AkDistFun::prbnrm(z);
}

} // namespace

double AkDistFun::gammad(const double& x, const double& a, const bool& lower, int64_t& status) {
    status = 0;
    if (std::isnan(x) || std::isnan(a) || !(a > 0.0) || std::isinf(a)) {
        status = AkStatusCodes::kDistDomain;
        return Missing();
    }
    if (x <= 0.0)
        return lower ? 0.0 : 1.0;
    if (std::isinf(x))
        return lower ? 1.0 : 0.0;
    if (a == 1.0) {
        if (x > 708.0)
            return lower ? 1.0 : 0.0;
        return lower ? -std::expm1(-x) : std::exp(-x);
    }

    enum Method { kSeries, kFraction, kNormal } method;
    if (x <= 1.0 || x <= a) {
        method = kNormal;
        const double m = std::log10(x / (a + 1.0));
        if (m != 0.0) {
            const double n = 2.0 * std::sqrt(-14.0 / m) + 10.0;
            if (n * n < 2147483647.0)
                method = kSeries;
        }
    } else {
        method = 4.0 * std::log(x) < 709.0 ? kFraction : kNormal;
    }

    if (method == kSeries) {
        const double lg = dnlgam(a + 1.0);
        if (AkMV::IsMissing(lg)) {
            method = kNormal;
        } else {
            // ln Gamma(a + 1) = ln Gamma(a) + ln a.
            double arg = a >= 8.0 ? GammaLogPrefix(x, a) - std::log(a) : a * std::log(x) - x - lg;
            double c = 1.0;
            double s = 1.0;
            long j = 1;
            do {
                if (j > kGammaSeriesCap) {
                    status = AkStatusCodes::kDistNoResult;
                    return Missing();
                }
                c = c * x / (a + static_cast<double>(j));
                s += c;
                ++j;
            } while (c >= 1e-14);
            arg += std::log(s);
            if (arg > 0.0) {
                method = kNormal;
            } else if (arg < kMinExp) {
                return lower ? 0.0 : 1.0;
            } else {
                const double p = std::exp(arg);
                return lower ? p : 1.0 - p;
            }
        }
    } else if (method == kFraction) {
        const double lg = dnlgam(a);
        if (AkMV::IsMissing(lg)) {
            method = kNormal;
        } else {
            static const double kScale = 1.34e154;
            double arg = a >= 8.0 ? GammaLogPrefix(x, a) : a * std::log(x) - x - lg;
            double A = 1.0 - a;
            double B = A + x + 1.0;
            double term = 0.0;
            double pn1 = 1.0, pn2 = x, pn3 = x + 1.0, pn4 = x * B;
            double gamma = pn3 / pn4;
            for (long it = 0;; ++it) {
                if (it >= kGammaFractionCap) {
                    status = AkStatusCodes::kDistNoResult;
                    return Missing();
                }
                A += 1.0;
                B += 2.0;
                term += 1.0;
                const double an = A * term;
                const double pn5 = B * pn3 - an * pn1;
                const double pn6 = B * pn4 - an * pn2;
                if (pn6 != 0.0) {
                    const double r = pn5 / pn6;
                    const double tol = std::fmin(1e-14, 1e-14 * r);
                    if (std::fabs(gamma - r) <= tol)
                        break;
                    gamma = r;
                }
                pn1 = pn3;
                pn2 = pn4;
                pn3 = pn5;
                pn4 = pn6;
                if (std::fabs(pn5) >= kScale) {
                    pn1 /= kScale;
                    pn2 /= kScale;
                    pn3 /= kScale;
                    pn4 /= kScale;
                }
            }
            arg += std::log(gamma);
            if (arg > 0.0) {
                method = kNormal;
            } else if (arg < kMinExp) {
                return lower ? 1.0 : 0.0;
            } else {
                const double q = std::exp(arg);
                return lower ? 1.0 - q : q;
            }
        }
    }

    const double result = GammaNormalApprox(x, a, lower);
    if (AkMV::IsMissing(result)) {
        status = AkStatusCodes::kDistNoResult;
        return Missing();
    }
    return result;
}

double AkDistFun::cdfexp(const double& x, const double& rate, int64_t& status) {
    status = 0;
    if (std::isnan(x) || std::isnan(rate) || !(rate > 0.0)) {
        status = AkStatusCodes::kDistDomain;
        return Missing();
    }
    if (x <= 0.0)
        return 0.0;
    double e = 0.0;
    if (AkPower::Exponent(-rate * x, e) == 1)
        return 1.0;
    // 1 - e^(-rate x), through expm1 so that small arguments keep their precision.
    return -std::expm1(-rate * x);
}

double AkDistFun::CdfChi(double x, double df) {
    if (std::isnan(x) || std::isnan(df) || !(df > 0.0))
        return Missing();
    if (x <= 0.0)
        return 0.0;
    int64_t status = 0;
    const double r = gammad(x / 2.0, df / 2.0, true, status);
    return status == 0 ? r : Missing();
}

double AkDistFun::SigChi(double x, double df) {
    if (std::isnan(x) || std::isnan(df) || !(df > 0.0))
        return Missing();
    if (x <= 0.0)
        return 1.0;
    int64_t status = 0;
    const double r = gammad(x / 2.0, df / 2.0, false, status);
    return status == 0 ? r : Missing();
}

double AkDistFun::CdfGam(double x, double shape, double rate) {
    if (std::isnan(x) || std::isnan(shape) || std::isnan(rate) || !(shape > 0.0) || !(rate > 0.0))
        return Missing();
    if (x <= 0.0)
        return 0.0;
    int64_t status = 0;
    const double r = shape == 1.0 ? cdfexp(x, rate, status) : gammad(rate * x, shape, true, status);
    return status == 0 ? r : Missing();
}

// ---------------------------------------------------------------------------------------
// Normal distribution
// ---------------------------------------------------------------------------------------

double AkDistFun::CdfStdNorm(double x) {
    return prbnrm(x);
}

double AkDistFun::SigStdNorm(double x) {
    return std::isnan(x) ? Missing() : prbnrm(-x);
}

double AkDistFun::SigNorm(double x, double mean, double sd) {
    if (!(sd > 0.0))
        return Missing();
    const double z = (x - mean) / sd;
    if (std::isnan(z))
        return Missing();
    return prbnrm(-z);
}

double AkDistFun::CdfNorm(double x, double mean, double sd) {
    if (!(sd > 0.0))
        return Missing();
    const double z = (x - mean) / sd;
    if (std::isnan(z))
        return Missing();
    return prbnrm(z);
}

// ---------------------------------------------------------------------------------------
// Incomplete beta
// ---------------------------------------------------------------------------------------

double AkDistFun::lnbeta(const double& a, const double& b) {
    const double big = a > b ? a : b;
    const double small = a > b ? b : a;
    // ln B = ln Gamma(small) - (ln Gamma(big + small) - ln Gamma(big)), the difference taken
    // without cancellation once the larger shape is in the Stirling range.
    if (big >= 8.0)
        return dnlgam(small) - LnGammaShift(big, small);
    return dnlgam(a) + dnlgam(b) - dnlgam(a + b);
}

namespace {

// ln Gamma(p + q) - ln Gamma(p + 1) - ln Gamma(q), the log-gamma part of the incomplete beta
// prefactor. When p + 1 or q is large, the sum p + q is paired with the larger of the two so
// that the difference of the two large log-gamma values keeps its precision.
double BetaLogGammaPart(double p, double q) {
    const double s = p + q;
    if (q >= p + 1.0 && q >= 8.0)
        return LnGammaShift(q, p) - AkDistFun::dnlgam(p + 1.0);
    if (p + 1.0 >= 8.0 && s >= 8.0)
        return LnGammaShift(p + 1.0, q - 1.0) - AkDistFun::dnlgam(q);
    return AkDistFun::dnlgam(s) - AkDistFun::dnlgam(p + 1.0) - AkDistFun::dnlgam(q);
}

// ln Gamma(p + q) - ln Gamma(p + 1) - ln Gamma(q) + p ln y + q ln(1 - y) for p, q >= 8, the whole
// logarithm of the incomplete beta prefactor. Each of the five terms is of the order of
// (p + q) ln(p + q) while near the mean their sum is of order 1, so they are combined in the
// Stirling form: with s = p + q,
//   -ln p - ln sqrt(2 pi) + ln(p q / s)/2 + p ln(s y / p) + q ln(s (1 - y) / q)
//   + corr(s) - corr(p) - corr(q).
// Near the mean, with e = (s y - p)/p and e' = (s (1 - y) - q)/q (p e + q e' = 0), the two
// logarithms are -p (e - ln(1 + e)) - q (e' - ln(1 + e')); s y - p = q y - p (1 - y) is formed
// from the pair without cancelling s y against p. Away from the mean they are taken directly.
double BetaLogPrefixLarge(double p, double q, double y, double yc, double lnY, double lnYc) {
    const double s = p + q;
    const double dev = q * y - p * yc;
    const double e = dev / p;
    const double ec = -dev / q;
    const double logs = std::fabs(e) < 0.5 && std::fabs(ec) < 0.5
                            ? -p * LogOnePlusDeficit(e) - q * LogOnePlusDeficit(ec)
                            : p * (lnY + std::log1p(q / p)) + q * (lnYc + std::log1p(p / q));
    return -std::log(p) - kLgD[6] + 0.5 * std::log(p / s * q) + logs +
           (StirlingCorrection(s) - StirlingCorrection(p) - StirlingCorrection(q));
}

// Tolerance factor of the continued fraction once its own test (10 (a + b) machine epsilons)
// has been met: ten machine epsilons, the factor it uses for a + b < 1.
constexpr double kFractionSharpK = 10.0;

} // namespace

double AkDistFun::cdfbet(const double& x, const double& a, const double& b, int64_t& status) {
    return IncBeta(x, 1.0 - x, a, b, status);
}

double AkDistFun::IncBeta(const double& x, const double& xc, const double& a, const double& b, int64_t& status) {
    status = 0;
    if (std::isnan(x) || std::isnan(xc) || std::isnan(a) || std::isnan(b) || !(a > 0.0) || !(b > 0.0) ||
        std::isinf(a) || std::isinf(b)) {
        status = AkStatusCodes::kDistDomain;
        return Missing();
    }
    if (x <= 0.0)
        return 0.0;
    if (xc <= 0.0)
        return 1.0;
    // ln x and ln(1 - x), each from the smaller of the pair, which carries the full precision.
    const double lnX = x <= 0.5 ? std::log(x) : std::log1p(-xc);
    const double lnXc = x <= 0.5 ? std::log1p(-x) : std::log(xc);
    if (a == 1.0 && b == 1.0)
        return x;
    if (b == 1.0) {
        const double e = a * lnX;
        return e < kMinExp ? 0.0 : std::exp(e);
    }
    if (a == 1.0) {
        // 1 - (1 - x)^b through expm1 so that small x keeps its precision.
        const double e = b * lnXc;
        return e < kMinExp ? 1.0 : -std::expm1(e);
    }

    // (y, p, q) are the working argument and shapes; yc = 1 - y and the two logarithms travel
    // with them, so that taking the complement loses no precision near 0 or 1.
    const double s = a + b;
    double y = x, yc = xc, lnY = lnX, lnYc = lnXc, p = a, q = b;
    bool complement = false;
    bool series = true;
    // The sum runs on the side whose terms shrink fastest. It is needed when a <= 1 or b <= 1 and
    // is taken on the complement, I_x(a, b) = 1 - I_(1-x)(b, a), when a <= 1, directly otherwise;
    // but a sum whose terms shrink by only about its argument each takes thousands of terms when
    // the argument is close to 1, and their rounding errors add up (1e-13 relative at
    // a = b = 0.1, x = 0.005). So a side whose argument is at most 1/2 and whose first ratio
    // (a + b) y / (p + 1) is at most 1 (every later ratio lies between it and the argument) is
    // taken first.
    if (a <= 1.0 || b <= 1.0) {
        const bool directFast = x <= 0.5 && s * x <= a + 1.0;
        const bool complementFast = xc <= 0.5 && s * xc <= b + 1.0;
        complement = directFast ? false : complementFast ? true : a <= 1.0;
    } else {
        series = false;
    }
    if (complement) {
        y = xc;
        yc = x;
        lnY = lnXc;
        lnYc = lnX;
        p = b;
        q = a;
    }

    // I_y(p, q) from the hypergeometric sum (or the continued fraction's value in its place).
    auto finish = [&](double sum) {
        double v = 0.0;
        if (sum > 0.0) {
            const double pre = p >= 8.0 && q >= 8.0 ? BetaLogPrefixLarge(p, q, y, yc, lnY, lnYc)
                                                    : BetaLogGammaPart(p, q) + q * lnYc + p * lnY;
            const double L = pre + std::log(sum);
            v = L < kMinExp ? 0.0 : std::exp(L);
        }
        return complement ? 1.0 - v : v;
    };

    if (series) {
        double t = 1.0;
        double sum = 1.0;
        for (int i = 0; i <= 10000; ++i) {
            t = t * (i + s) / (p + 1.0 + i) * y;
            sum += t;
            if (std::fabs(t) < 1e-15)
                return finish(sum);
        }
    }

    // Continued fraction, on the side of the mean where it converges fast.
    const double k = s >= 1.0 ? 10.0 * s : 10.0;
    if (y >= (p + 1.0) / (s + 2.0)) {
        std::swap(y, yc);
        std::swap(lnY, lnYc);
        std::swap(p, q);
        complement = !complement;
    }
    // Near the mean the convergents of a fraction with large shapes approach their limit in
    // steps far smaller than their distance from it, so two of them agreeing to 10 (a + b)
    // machine epsilons does not give the value that precision (at a + b = 5e5 it can be 2e-9
    // off, at 5e7 4e-8). Once that test holds the fraction is accepted, and it goes on, within
    // the same step limit, until two convergents agree to ten machine epsilons.
    bool accepted = false;
    // B1 = 1 - s y/(p + 1) = (1 - q + s (1 - y))/(p + 1): the form whose terms are smaller is the
    // one that loses fewer digits when they cancel (s y close to p + 1 near the mean).
    double B1 = std::fabs(1.0 - q) + s * yc < p + 1.0 ? (1.0 - q + s * yc) / (p + 1.0)
                                                      : 1.0 - s * y / (p + 1.0);
    double A0 = 1.0, B0 = 1.0, A1 = 1.0;
    double c = 1.0 / B1;
    for (int j = 1; j <= 10000; ++j) {
        const double dj = static_cast<double>(j);
        const double d2 = dj * (q - dj) * y / ((p + 2.0 * dj - 1.0) * (p + 2.0 * dj));
        double A2 = A1 + d2 * A0;
        double B2 = B1 + d2 * B0;
        const double den3 = (p + 2.0 * dj) * (p + 2.0 * dj + 1.0);
        const double num3 = (p + dj) * (s + dj);
        const double d3 = -num3 * y / den3;
        double A3, B3;
        // 1 + d(2j+1) = (den - num + num (1 - y))/den, den - num = p (2j + 1 - q) + j (3j + 2 - q).
        // Near y = 1 it is the small difference of 1 and about -d(2j+1); formed from 1 - y it
        // keeps its digits, and then A(2j+1) = (1 + d(2j+1)) A(2j-1) + d(2j) A(2j-2), which is the
        // same recurrence since A(2j) - A(2j-1) = d(2j) A(2j-2).
        const double gap = p * (2.0 * dj + 1.0 - q) + dj * (3.0 * dj + 2.0 - q);
        if (std::fabs(gap) + num3 * yc < den3) {
            const double e3 = (gap + num3 * yc) / den3;
            A3 = e3 * A1 + d2 * A0;
            B3 = e3 * B1 + d2 * B0;
        } else {
            A3 = A2 + d3 * A1;
            B3 = B2 + d3 * B1;
        }
        if (B3 != 0.0) {
            const double cn = A3 / B3;
            if (!accepted)
                accepted = AkPower::AlmostEqual(cn, c, k);
            if (accepted && AkPower::AlmostEqual(cn, c, kFractionSharpK))
                return finish(cn);
            A2 /= B3;
            B2 /= B3;
            A3 = cn;
            B3 = 1.0;
            c = cn;
        }
        A0 = A2;
        B0 = B2;
        A1 = A3;
        B1 = B3;
    }
    if (accepted)
        return finish(c);

    // No convergence: Peizer-Pratt normal approximation.
    const double D = s - 1.0;
    const double G =
        (cbtaux((q - 0.5) / D) * yc + cbtaux((p - 0.5) / D) * y + 1.0) / ((D + 1.0 / 6.0) * y * yc);
    double z = 0.0;
    if (G > 0.0)
        z = ((y - p / D) * D + (y + 1.0) / 3.0 + (y / q - yc / p + (y - 0.5) / s) / 50.0) * std::sqrt(G);
    if (complement)
        z = -z;
    const double r = prbnrm(z);
    if (AkMV::IsMissing(r)) {
        status = AkStatusCodes::kDistNoResult;
        return Missing();
    }
    return r;
}

double AkDistFun::CdfBeta(double x, double a, double b) {
    int64_t status = 0;
    const double r = cdfbet(x, a, b, status);
    return status == 0 ? r : Missing();
}

// ---------------------------------------------------------------------------------------
// Student t and F
// ---------------------------------------------------------------------------------------

namespace {

// The Student t distribution with one degree of freedom (Cauchy) on the lower or upper tail.
// Beyond |t| = 1 the far tail is atan(1/|t|)/pi, which is 1/2 - atan(|t|)/pi without the
// cancellation that loses the digits of a small tail.
constexpr double kPi = 3.141592653589793;

double CauchyCdf(double t, bool lower) {
    const double u = lower ? t : -t;  // the lower tail of -t is the upper tail of t
    if (u < -1.0)
        return std::atan(-1.0 / u) / kPi;
    if (u > 1.0)
        return 1.0 - std::atan(1.0 / u) / kPi;
    return std::atan(u) / kPi + 0.5;
}

} // namespace

double AkDistFun::vorncdft(const double& t, const double& df, int64_t& status) {
    status = 0;
    if (std::isnan(t) || std::isnan(df) || !(df > 0.0)) {
        status = AkStatusCodes::kDistDomain;
        return Missing();
    }
    if (df > 1e8) {
        const double r = CdfNorm(t, 0.0, 1.0);
        if (AkMV::IsMissing(r))
            status = AkStatusCodes::kDistNoResult;
        return r;
    }
    if (t == 0.0)
        return 0.5;
    if (df == 1.0)
        return CauchyCdf(t, true);
    // y = t^2/(t^2 + df) and its complement df/(t^2 + df), each formed as its own ratio so
    // that neither is 1 minus the other (which loses the digits of the small one).
    const double at = std::fabs(t);
    const double ratio = df / at;
    const double ySq = std::isinf(at) ? 1.0 : at / (at + ratio);
    const double yDf = ratio / (at + ratio);
    double I;
    if (at <= 1.0) {
        I = IncBeta(ySq, yDf, 0.5, df / 2.0, status);
        if (status != 0)
            return Missing();
        return t > 0.0 ? 0.5 + I / 2.0 : 0.5 - I / 2.0;
    }
    I = IncBeta(yDf, ySq, df / 2.0, 0.5, status);
    if (status != 0)
        return Missing();
    return t < -1.0 ? I / 2.0 : 1.0 - I / 2.0;
}

double AkDistFun::CdfT(double t, double df) {
    int64_t status = 0;
    const double r = vorncdft(t, df, status);
    return status == 0 ? r : Missing();
}

double AkDistFun::SigT(double t, double df) {
    if (std::isnan(t) || std::isnan(df) || !(df > 0.0))
        return Missing();
    if (t == 0.0)
        return 0.5;
    if (df == 1.0)
        return CauchyCdf(t, false);
    const double at = std::fabs(t);
    const double ratio = df / at;
    const double ySq = std::isinf(at) ? 1.0 : at / (at + ratio);
    const double yDf = ratio / (at + ratio);
    int64_t status = 0;
    if (at > 1.0) {
        const double I = IncBeta(yDf, ySq, df / 2.0, 0.5, status);
        if (status != 0)
            return Missing();
        return t > 1.0 ? I / 2.0 : 1.0 - I / 2.0;
    }
    const double I = IncBeta(ySq, yDf, 0.5, df / 2.0, status);
    if (status != 0)
        return Missing();
    return t > 0.0 ? 0.5 - I / 2.0 : 0.5 + I / 2.0;
}

// P(-t <= T <= t) for t > 0: the normal form above 1e8 degrees of freedom, the Cauchy form at
// one, else the incomplete beta on the side that keeps the small quantity's digits.
double AkDistFun::TwoSidedTCentral(double t, double df, int64_t& status) {
    status = 0;
    if (df > 1e8)
        return derf(t / 1.4142135623730951);
    if (df == 1.0)
        return t > 1.0 ? 1.0 - 2.0 * std::atan(1.0 / t) / kPi : 2.0 * std::atan(t) / kPi;
    const double ratio = df / t;
    const double ySq = std::isinf(t) ? 1.0 : t / (t + ratio);
    const double yDf = ratio / (t + ratio);
    if (t <= 1.0) {
        const double I = IncBeta(ySq, yDf, 0.5, df / 2.0, status);
        return status == 0 ? I : Missing();
    }
    const double I = IncBeta(yDf, ySq, df / 2.0, 0.5, status);
    return status == 0 ? 1.0 - I : Missing();
}

double AkDistFun::vorncdff(const double& x, const double& df1, const double& df2, int64_t& status) {
    status = 0;
    if (std::isnan(x) || std::isnan(df1) || std::isnan(df2) || !(df1 > 0.0) || !(df2 > 0.0)) {
        status = AkStatusCodes::kDistDomain;
        return Missing();
    }
    if (x <= 0.0)
        return 0.0;
    double r;
    if (df1 == 1.0) {
        // P(|T| <= sqrt(x)) for Student t with df2 degrees of freedom, formed directly: the
        // identity 2 P(T <= sqrt(x)) - 1 loses the digits of a small probability.
        r = TwoSidedTCentral(std::sqrt(x), df2, status);
        if (status != 0)
            return Missing();
    } else {
        // r/(x + r) and x/(x + r) are complements, each formed as its own ratio.
        const double ratio = df2 / df1;
        const double yR = ratio / (x + ratio);
        const double yX = std::isinf(x) ? 1.0 : x / (ratio + x);
        if (x >= 1.0) {
            r = IncBeta(yR, yX, df2 / 2.0, df1 / 2.0, status);
            if (status != 0)
                return Missing();
            r = 1.0 - r;
        } else {
            r = IncBeta(yX, yR, df1 / 2.0, df2 / 2.0, status);
            if (status != 0)
                return Missing();
        }
    }
    if (AkMV::IsMissing(r)) {
        status = AkStatusCodes::kDistNoResult;
        return Missing();
    }
    return r;
}

double AkDistFun::CdfF(double x, double df1, double df2) {
    int64_t status = 0;
    const double r = vorncdff(x, df1, df2, status);
    return status == 0 ? r : Missing();
}

double AkDistFun::SigF(double x, double df1, double df2) {
    if (std::isnan(x) || std::isnan(df1) || std::isnan(df2) || !(df1 > 0.0) || !(df2 > 0.0))
        return Missing();
    if (x <= 0.0)
        return 1.0;
    const double ratio = df2 / df1;
    const double yR = ratio / (x + ratio);
    const double yX = std::isinf(x) ? 1.0 : x / (ratio + x);
    int64_t status = 0;
    double r;
    if (x >= 1.0) {
        r = IncBeta(yR, yX, df2 / 2.0, df1 / 2.0, status);
    } else {
        r = IncBeta(yX, yR, df1 / 2.0, df2 / 2.0, status);
        if (status == 0)
            r = 1.0 - r;
    }
    return status == 0 ? r : Missing();
}

} // namespace ReVero_820
