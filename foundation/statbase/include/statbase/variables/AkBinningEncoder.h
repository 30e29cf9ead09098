#ifndef STATBASE_AKBINNINGENCODER_H
#define STATBASE_AKBINNINGENCODER_H

#include <vector>

namespace AkXML_820 {

// Maps a number to the index of its bin between ascending cut points: category k holds the
// values above cut point k - 1 up to and including cut point k, so there is one category more
// than cut points. Can merge empty bins into their neighbours.
//
// -DBL_MAX plays two parts here, kept apart: as a value to encode it is the system-missing
// value (category -1); as a cut point it marks leading empty bins of zero width.
class AkBinningEncoder {
public:
    // 0 categories, no cut points.
    AkBinningEncoder();
    // The cut points copied; categories = cut-point count + 1.
    explicit AkBinningEncoder(const std::vector<double>& cutpoints);
    // count equal-width bins: width = (max - min) / count, cut point i - 1 = i * width + min
    // for i = 1 to count - 1. The caller passes a count of at least 1.
    AkBinningEncoder(double min, double max, int count);

    // The category of a value: the number of cut points below it (a value equal to a cut
    // point falls in the bin that cut point closes, the lowest such bin when cut points
    // repeat); -1 for the system-missing value. A NaN falls in the last category.
    // Logarithmic, allocates nothing.
    double Encode(double x) const;

    const std::vector<double>& GetBinningCutpoints() const { return fvCutpoints; }
    // Replaces the cut points; categories = count + 1.
    void SetBinningCutpoints(const std::vector<double>& cutpoints);
    int GetNumberOfCategories() const { return fNCategories; }

    // Empty-bin merging. counts holds one count (weight) per category; a bin is empty unless
    // its count is greater than 0. out holds the category count - 1 cut points to recompute
    // (this encoder's or a copy) and is overwritten in place, never resized. Leading empty
    // bins get the cut point -DBL_MAX, each run of interior empty bins the middle of the gap
    // it spans, trailing empty bins +DBL_MAX: the empty bins keep their category numbers but
    // get zero width. False, nothing written, when every bin is non-empty, fewer than two
    // are, or counts or out do not have the sizes this encoder needs.
    bool ComputeCutpoints(const std::vector<double>& counts, std::vector<double>& out) const;
    // ComputeCutpoints on the own cut points, then the repeated middles collapsed to one, so
    // interior empty bins disappear (leading and trailing ones stay as zero-width
    // categories). False, nothing changed, when ComputeCutpoints refuses.
    bool AdjustBinning(const std::vector<double>& counts);
    // A new encoder with the recomputed (not collapsed) cut points, or a plain copy when
    // ComputeCutpoints refuses. Owned by the caller.
    AkBinningEncoder* CreateRebinned(const std::vector<double>& counts) const;

    AkBinningEncoder* Clone() const;
    void Display() const;

private:
    int fNCategories;
    std::vector<double> fvCutpoints;
};

} // namespace AkXML_820

#endif
