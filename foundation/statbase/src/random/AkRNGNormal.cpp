#include "statbase/random/AkRNGNormal.h"

#include "random/AkKindermanRamage.h"
#include "random/AkUniformSource.h"

namespace ReVero_820 {

class AkRNGNormal::Impl {
public:
    Impl(double mean, double sd) { SetParameters(mean, sd); }

    void SetParameters(double mean, double sd) {
        if (sd >= 0.0) {
            fMean = mean;
            fSd = sd;
        } else {
            fMean = 0.0;
            fSd = 1.0;
        }
    }

    void SetURNGenerator(AkRNGenerator& gen) { fSource.Attach(gen); }

    void SetSeed(double seed) {
        fSource.Ensure();
        fSource.Generator()->SetSeed(seed);
    }

    double Draw(double mean, double sd) {
        fSource.Ensure();
        const double z = kinderman::StandardNormal([this] { return fSource.Next(); });
        return mean + sd * z;
    }

    double GetNext() { return Draw(fMean, fSd); }

    double GetNext(double mean, double sd) { return sd >= 0.0 ? Draw(mean, sd) : Draw(0.0, 1.0); }

private:
    AkUniformSource fSource;
    double fMean = 0.0;
    double fSd = 1.0;
};

AkRNGNormal::AkRNGNormal(double mean, double sd) : fpImpl(new Impl(mean, sd)) {}

AkRNGNormal::AkRNGNormal(const AkRNGNormal& other) : AkRNGenerator(other), fpImpl(new Impl(*other.fpImpl)) {}

AkRNGNormal& AkRNGNormal::operator=(const AkRNGNormal& other) {
    if (this != &other)
        *fpImpl = *other.fpImpl;
    return *this;
}

AkRNGNormal::~AkRNGNormal() {
    delete fpImpl;
}

void AkRNGNormal::SetURNGenerator(AkRNGenerator& gen) {
    fpImpl->SetURNGenerator(gen);
}

void AkRNGNormal::SetSeed(double seed) {
    fpImpl->SetSeed(seed);
}

void AkRNGNormal::SetParameters(double mean, double sd) {
    fpImpl->SetParameters(mean, sd);
}

double AkRNGNormal::GetNext() {
    return fpImpl->GetNext();
}

double AkRNGNormal::GetNext(double mean, double sd) {
    return fpImpl->GetNext(mean, sd);
}

} // namespace ReVero_820
