#include "statbase/random/AkRNGBeta.h"

#include "statbase/dist/AkDistFun.h"
#include "statbase/random/AkRNGNormal.h"

#include "random/AkUniformSource.h"

#include <cmath>

namespace ReVero_820 {

namespace {
constexpr int kMaxTrials = 5000;
// A power whose logarithm falls below this is taken as 0.
constexpr double kMinExp = -708.0;

// u^(1/a), 0 when u <= 0 or the logarithm of the power falls below the limit.
double Root(double u, double a) {
    if (!(u > 0.0))
        return 0.0;
    const double e = std::log(u) / a;
    return e < kMinExp ? 0.0 : std::exp(e);
}
} // namespace

class AkRNGBeta::Impl {
public:
    Impl(double a, double b) { SetParameters(a, b); }

    // The copy's inner normal generator draws from the copy's own uniform generator.
    Impl(const Impl& other) : fSource(other.fSource), fNormal(other.fNormal), fA(other.fA), fB(other.fB) {
        if (fSource.HasGenerator())
            fNormal.SetURNGenerator(*fSource.Generator());
    }
    Impl& operator=(const Impl& other) {
        if (this != &other) {
            fSource = other.fSource;
            fNormal = other.fNormal;
            fA = other.fA;
            fB = other.fB;
            if (fSource.HasGenerator())
                fNormal.SetURNGenerator(*fSource.Generator());
        }
        return *this;
    }

    void SetParameters(double a, double b) {
        if (a > 0.0 && b > 0.0) {
            fA = a;
            fB = b;
        } else {
            fA = 1.0;
            fB = 1.0;
        }
    }

    void SetURNGenerator(AkRNGenerator& gen) {
        fSource.Attach(gen);
        fNormal.SetURNGenerator(gen);
    }

    void SetSeed(double seed) {
        Ensure();
        fSource.Generator()->SetSeed(seed);
    }

    double GetNext() { return Draw(fA, fB); }

    double GetNext(double a, double b) { return a > 0.0 && b > 0.0 ? Draw(a, b) : -1.0; }

private:
    void Ensure() {
        if (fSource.Ensure())
            fNormal.SetURNGenerator(*fSource.Generator());
    }

    // A draw above 0 (repeated while the generator answers 0 or less).
    double Positive() {
        double u;
        do {
            u = fSource.Next();
        } while (!(u > 0.0));
        return u;
    }

    double Draw(double a, double b) {
        Ensure();
        if (a > 1.0 && b > 1.0) {
            // Rejection from the normal with the beta's mode and variance bound.
            const double alpha = a - 1.0;
            const double beta = b - 1.0;
            const double s = alpha + beta;
            const double scale = 0.5 / std::sqrt(s);
            const double mode = alpha / s;
            const double logMax = s * std::log(s);
            for (int trial = 0; trial < kMaxTrials; ++trial) {
                double z, t;
                do {
                    z = fNormal.GetNext(0.0, 1.0);
                    t = scale * z + mode;
                } while (!(t >= 0.0 && t <= 1.0));
                const double u = Positive();
                if (std::log(u) <= z * z / 2.0 + alpha * std::log(t / alpha) + beta * std::log((1.0 - t) / beta) + logMax)
                    return t;
            }
        } else if (a == 1.0 || b == 1.0) {
            const double u = fSource.Next();
            if (a == 1.0 && b == 1.0)
                return u;
            if (b == 1.0)
                return Root(u, a);
            return 1.0 - Root(u, b);
        } else {
            // Johnk's method.
            for (int trial = 0; trial < kMaxTrials; ++trial) {
                const double x = Root(Positive(), a);
                const double y = Root(Positive(), b);
                const double sum = x + y;
                if (sum > 0.0 && sum <= 1.0)
                    return x / sum;
            }
        }
        return AkDistFun::IdfBeta(fSource.Next(), a, b);
    }

    AkUniformSource fSource;
    AkRNGNormal fNormal;
    double fA = 1.0;
    double fB = 1.0;
};

AkRNGBeta::AkRNGBeta(double a, double b) : fpImpl(new Impl(a, b)) {}

AkRNGBeta::AkRNGBeta(const AkRNGBeta& other) : AkRNGenerator(other), fpImpl(new Impl(*other.fpImpl)) {}

AkRNGBeta& AkRNGBeta::operator=(const AkRNGBeta& other) {
    if (this != &other)
        *fpImpl = *other.fpImpl;
    return *this;
}

AkRNGBeta::~AkRNGBeta() {
    delete fpImpl;
}

void AkRNGBeta::SetURNGenerator(AkRNGenerator& gen) {
    fpImpl->SetURNGenerator(gen);
}

void AkRNGBeta::SetSeed(double seed) {
    fpImpl->SetSeed(seed);
}

void AkRNGBeta::SetParameters(double a, double b) {
    fpImpl->SetParameters(a, b);
}

double AkRNGBeta::GetNext() {
    return fpImpl->GetNext();
}

double AkRNGBeta::GetNext(double a, double b) {
    return fpImpl->GetNext(a, b);
}

} // namespace ReVero_820
