#include "statbase/stats/AkMeansXProdData.h"

#include "stats/AkMergeList.h"

#include "statbase/core/AkDisplay.h"

#include <cstddef>

namespace ReVero_820 {

AkMeansXProdData::AkMeansXProdData() : fNVars(0), fIntercept(true), fW(0.0), fXProds(0, true) {}

AkMeansXProdData::AkMeansXProdData(int n, bool intercept)
    : fNVars(n < 0 ? 0 : n), fIntercept(intercept), fW(0.0), fvMeans(static_cast<std::size_t>(fNVars), 0.0),
      fXProds(fNVars, true) {}

AkMeansXProdData::~AkMeansXProdData() = default;

void AkMeansXProdData::Clear() {
    fW = 0.0;
    fvMeans.assign(static_cast<std::size_t>(fNVars), 0.0);
    if (fXProds.GetNRows() == fNVars)
        fXProds.Clear();
    else
        fXProds.SetNRows(fNVars, true);
}

bool AkMeansXProdData::SetNVars(int n) {
    if (n < 0)
        return false;
    fNVars = n;
    Clear();
    return true;
}

void AkMeansXProdData::UpdateXX(const std::vector<double>& x, double c) {
    const int n = fNVars;
    const double* xv = x.data();
    const double* m = fvMeans.data();
    double* s = fXProds.AsVector().data();
    std::size_t pos = 0;
    if (fIntercept) {
        for (int i = 0; i < n; ++i) {
            const double cdi = c * (xv[i] - m[i]);
            for (int j = 0; j <= i; ++j)
                s[pos + j] += cdi * (xv[j] - m[j]);
            pos += static_cast<std::size_t>(i) + 1;
        }
    } else {
        for (int i = 0; i < n; ++i) {
            const double cdi = c * xv[i];
            for (int j = 0; j <= i; ++j)
                s[pos + j] += cdi * xv[j];
            pos += static_cast<std::size_t>(i) + 1;
        }
    }
}

bool AkMeansXProdData::AddCase(const std::vector<double>& x, double w) {
    if (x.size() < static_cast<std::size_t>(fNVars))
        return false;
    const double wNew = fW + w;
    // A case that would leave no positive total would divide by a zero or negative weight.
    if (!(wNew > 0.0))
        return false;
    UpdateXX(x, fIntercept ? fW * w / wNew : w);
    const double f = w / wNew;
    for (int i = 0; i < fNVars; ++i)
        fvMeans[i] += f * (x[i] - fvMeans[i]);
    fW = wNew;
    return true;
}

bool AkMeansXProdData::DeleteCase(const std::vector<double>& x, double w) {
    if (x.size() < static_cast<std::size_t>(fNVars))
        return false;
    const double wNew = fW - w;
    if (!(wNew > 0.0))
        return false;
    const double a = fW / wNew;
    const double b = w / wNew;
    for (int i = 0; i < fNVars; ++i)
        fvMeans[i] = a * fvMeans[i] - b * x[i];
    UpdateXX(x, fIntercept ? -w * wNew / fW : -w);
    fW = wNew;
    return true;
}

void AkMeansXProdData::CopyStats(const AkMeansXProdData& other) {
    fW = other.fW;
    fvMeans = other.fvMeans;
    fXProds.SetData(other.fXProds);
}

bool AkMeansXProdData::Merge(const AkMeansXProdData& other) {
    if (fNVars == 0) {
        fNVars = other.fNVars;
        fIntercept = other.fIntercept;
        Clear();
    }
    if (fNVars != other.fNVars || fIntercept != other.fIntercept)
        return false;
    if (!(other.fW > 0.0))
        return true;  // an empty operand adds nothing
    if (!(fW > 0.0)) {
        if (&other != this)
            CopyStats(other);
        return true;
    }
    const int n = fNVars;
    const double w1 = fW;
    const double w2 = other.fW;
    const double w = w1 + w2;
    const double f2 = w2 / w;
    // d1 = m - m1 and d2 = m - m2 for the pooled means m.
    std::vector<double> d1(static_cast<std::size_t>(n));
    std::vector<double> d2(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double m = fvMeans[i] + f2 * (other.fvMeans[i] - fvMeans[i]);
        d1[i] = m - fvMeans[i];
        d2[i] = m - other.fvMeans[i];
    }
    double* s = fXProds.AsVector().data();
    const double* s2 = other.fXProds.AsVectorConst().data();
    std::size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j <= i; ++j) {
            double v = s[pos + j] + s2[pos + j];
            if (fIntercept)
                v += w1 * d1[i] * d1[j] + w2 * d2[i] * d2[j];
            s[pos + j] = v;
        }
        pos += static_cast<std::size_t>(i) + 1;
    }
    for (int i = 0; i < n; ++i)
        fvMeans[i] += d1[i];
    fW = w;
    return true;
}

template <typename P>
bool AkMeansXProdData::MergeList(const std::vector<P>& list) {
    return detail::MergeNonNullList(*this, list, [this](const AkMeansXProdData& first) {
        // An empty object takes the shape of the first one merged.
        if (fNVars == 0) {
            fNVars = first.fNVars;
            fIntercept = first.fIntercept;
            Clear();
        }
    });
}

bool AkMeansXProdData::Merge(const std::vector<AkMeansXProdData*>& list) {
    return MergeList(list);
}

bool AkMeansXProdData::Merge(const std::vector<const AkMeansXProdData*>& list) {
    return MergeList(list);
}

void AkMeansXProdData::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1, "AkMeansXProdData display start");
    DisplayI("Number of variables", fNVars);
    DisplayB("Intercept indicator", fIntercept);
    DisplayD("Weighted number of cases", fW);
    DisplayDV("Vector of means", fvMeans, false);
    DisplayText(1, "Matrix of cross-products:");
    fXProds.Display();
    DisplayText(1, "AkMeansXProdData display end");
}

} // namespace ReVero_820
