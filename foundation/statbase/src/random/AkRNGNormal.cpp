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

AkRNGNormal::AkRNGNormal(double mean, double sd) : fImpl(new Impl(mean, sd)) {}

AkRNGNormal::AkRNGNormal(const AkRNGNormal& other) : AkRNGenerator(other), fImpl(new Impl(*other.fImpl)) {}

AkRNGNormal& AkRNGNormal::operator=(const AkRNGNormal& other) {
    if (this != &other)
        *fImpl = *other.fImpl;
    return *this;
}

AkRNGNormal::~AkRNGNormal() {
    delete fImpl;
}

void AkRNGNormal::SetURNGenerator(AkRNGenerator& gen) {
    fImpl->SetURNGenerator(gen);
}

void AkRNGNormal::SetSeed(double seed) {
    fImpl->SetSeed(seed);
}

void AkRNGNormal::SetParameters(double mean, double sd) {
    fImpl->SetParameters(mean, sd);
}

double AkRNGNormal::GetNext() {
    return fImpl->GetNext();
}

double AkRNGNormal::GetNext(double mean, double sd) {
    return fImpl->GetNext(mean, sd);
}

} // namespace ReVero_820
