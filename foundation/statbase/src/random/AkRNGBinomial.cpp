#include "statbase/random/AkRNGBinomial.h"

#include "statbase/random/AkRNGBeta.h"

#include "random/AkUniformSource.h"

#include <cmath>
#include <cstdint>

namespace ReVero_820 {

namespace {
// Trial counts are held in 32-bit integers while drawing.
bool ValidParameters(double n, double p) {
    return n >= 0.0 && n <= 2147483647.0 && std::floor(n) == n && p >= 0.0 && p <= 1.0;
}
} // namespace

class AkRNGBinomial::Impl {
public:
    Impl(double n, double p) { SetParameters(n, p); }

    Impl(const Impl& other) : fSource(other.fSource), fBeta(other.fBeta), fN(other.fN), fP(other.fP) {
        if (fSource.HasGenerator())
            fBeta.SetURNGenerator(*fSource.Generator());
    }
    Impl& operator=(const Impl& other) {
        if (this != &other) {
            fSource = other.fSource;
            fBeta = other.fBeta;
            fN = other.fN;
            fP = other.fP;
            if (fSource.HasGenerator())
                fBeta.SetURNGenerator(*fSource.Generator());
        }
        return *this;
    }

    void SetParameters(double n, double p) {
        if (ValidParameters(n, p)) {
            fN = n;
            fP = p;
        } else {
            fN = 0.0;
            fP = 0.0;
        }
    }

    void SetURNGenerator(AkRNGenerator& gen) {
        fSource.Attach(gen);
        fBeta.SetURNGenerator(gen);
    }

    void SetSeed(double seed) {
        Ensure();
        fSource.Generator()->SetSeed(seed);
    }

    double GetNext() { return Draw(fN, fP); }

    double GetNext(double n, double p) { return ValidParameters(n, p) ? Draw(n, p) : 0.0; }

private:
    void Ensure() {
        if (fSource.Ensure())
            fBeta.SetURNGenerator(*fSource.Generator());
    }

    double Draw(double n, double p) {
        if (!(n > 0.0 && p > 0.0))
            return 0.0;
        Ensure();
        // The m remaining trials are uniforms on [low, low + width]; q is the chance that one
        // of them falls at or below p.
        int32_t m = static_cast<int32_t>(n);
        int64_t k = 0;
        double q = p;
        double low = 0.0;
        double width = 1.0;
        while (m > 99) {
            if (m % 2 == 0) {
                if (fSource.Next() <= q)
                    ++k;
                --m;
            }
            // The median of m = 2h - 1 uniforms is beta(h, h).
            const int32_t h = (m + 1) / 2;
            const double x = width * fBeta.GetNext(h, h);
            if (low + x <= p) {
                k += h;
                low += x;
                width -= x;
            } else {
                width = x;
            }
            q = width > 0.0 ? (p - low) / width : (low <= p ? 1.0 : 0.0);
            m = h - 1;
        }
        // Mathematically 0 <= q <= 1; rounding of low and width may step just outside.
        int64_t count = 0;
        if (q >= 1.0) {
            count = m;
        } else if (q > 0.0) {
            for (int32_t i = 0; i < m; ++i) {
                if (fSource.Next() <= q)
                    ++count;
            }
        }
        return static_cast<double>(k + count);
    }

    AkUniformSource fSource;
    AkRNGBeta fBeta;
    double fN = 0.0;
    double fP = 0.0;
};

AkRNGBinomial::AkRNGBinomial(double n, double p) : fpImpl(new Impl(n, p)) {}

AkRNGBinomial::AkRNGBinomial(const AkRNGBinomial& other) : AkRNGenerator(other), fpImpl(new Impl(*other.fpImpl)) {}

AkRNGBinomial& AkRNGBinomial::operator=(const AkRNGBinomial& other) {
    if (this != &other)
        *fpImpl = *other.fpImpl;
    return *this;
}

AkRNGBinomial::~AkRNGBinomial() {
    delete fpImpl;
}

void AkRNGBinomial::SetURNGenerator(AkRNGenerator& gen) {
    fpImpl->SetURNGenerator(gen);
}

void AkRNGBinomial::SetSeed(double seed) {
    fpImpl->SetSeed(seed);
}

void AkRNGBinomial::SetParameters(double n, double p) {
    fpImpl->SetParameters(n, p);
}

double AkRNGBinomial::GetNext() {
    return fpImpl->GetNext();
}

double AkRNGBinomial::GetNext(double n, double p) {
    return fpImpl->GetNext(n, p);
}

} // namespace ReVero_820
