#ifndef STATBASE_AKMEANSXPRODDATA_H
#define STATBASE_AKMEANSXPRODDATA_H

#include "statbase/matrix/AkSymMatrix.h"

#include <vector>

namespace ReVero_820 {

// The sufficient statistics of a linear regression over n variables: the weighted number of
// cases W, the means and the cross-products in a packed lower triangle. With the intercept
// indicator set the cross-products are the weighted sums of products of deviations from the
// current means; without it, the weighted raw sums of products. Means are updated
// provisionally, case by case, and partial results are pooled with the exact two-sample
// correction terms.
//
// A total weight that is not above 0 is an empty accumulator: no operation leaves one
// holding a non-positive total with means or cross-products in it, and pooling skips an
// empty operand.
class AkMeansXProdData {
public:
    AkMeansXProdData();
    AkMeansXProdData(int n, bool intercept);
    AkMeansXProdData(const AkMeansXProdData& other) = default;
    AkMeansXProdData& operator=(const AkMeansXProdData& other) = default;
    virtual ~AkMeansXProdData();

    // W = 0, n zero means, a zeroed n by n matrix.
    void Clear();
    // False for a negative n; otherwise sets n and clears.
    bool SetNVars(int n);
    void SetIntercept(bool intercept) { fIntercept = intercept; }

    int GetNVars() const { return fNVars; }
    bool IsIntercept() const { return fIntercept; }
    double GetNCases() const { return fW; }
    const std::vector<double>& GetMeans() const { return fvMeans; }
    const AkSymMatrix& GetXProds() const { return fXProds; }

    // One weighted case in: x holds at least n values. False, with nothing changed, when x
    // is too short or when the total weight would not be above 0 afterwards (an empty
    // accumulator stays empty). A weight of 0 on a filled accumulator changes nothing.
    bool AddCase(const std::vector<double>& x, double w);
    // One weighted case out, the exact inverse of AddCase. False, with nothing changed, when
    // x is too short or when the total weight left would not be above 0.
    bool DeleteCase(const std::vector<double>& x, double w);
    // Adds c times the outer product of x (centred about the current means with the
    // intercept indicator set) to the lower triangle. x holds at least n values.
    void UpdateXX(const std::vector<double>& x, double c);

    // Pools another accumulator into this one. An accumulator without variables first adopts
    // the other's n and intercept indicator. False, with nothing changed, when the numbers of
    // variables or the intercept indicators differ. An empty operand (total weight not above
    // 0) is skipped; an empty accumulator pooled with a filled one becomes a copy of it.
    bool Merge(const AkMeansXProdData& other);
    // Pools every non-null entry in order; the first entry fixes n and the intercept
    // indicator. False for an empty list, a list of nulls, a first n not above 0, an n that
    // differs from this accumulator's, or at the first merge that fails (the entries merged
    // before it stay merged).
    bool Merge(const std::vector<AkMeansXProdData*>& list);
    bool Merge(const std::vector<const AkMeansXProdData*>& list);

    virtual void Display() const;

protected:
    // Copies the statistics (not n or the intercept indicator) of another accumulator of
    // the same shape.
    void CopyStats(const AkMeansXProdData& other);

    int fNVars;
    bool fIntercept;
    double fW;
    std::vector<double> fvMeans;
    AkSymMatrix fXProds;

private:
    template <typename P>
    bool MergeList(const std::vector<P>& list);
};

} // namespace ReVero_820

#endif
