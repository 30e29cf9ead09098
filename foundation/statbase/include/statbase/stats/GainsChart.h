#ifndef STATBASE_GAINSCHART_H
#define STATBASE_GAINSCHART_H

#include <vector>

namespace ReVero_820 {

// One scored record of a continuous target.
struct RegDataInfo {
    double score;   // the predicted value
    double target;  // the observed value
    double weight;  // the frequency weight
};

// One scored record for one category of a categorical target.
struct ClassDataInfo {
    double score;   // the predicted probability of the category
    bool hit;       // the record counts as a response
    double weight;  // the frequency weight
};

// One segment of a gains chart.
struct LiftInfo {
    int cumulativeCount;  // sum of the truncated weights of this and all earlier segments
    double response;      // the segment's response (not cumulative)
    double lowestScore;   // the lowest score in the segment
    double meanScore;     // sum of score x weight over the segment's count
};

// Gains charts: records ordered by score, highest first (unstable, no second key), cut by
// position into segments; by default 20, plus a leading segment of the top 1 % when
// N x 0.01 > 0.5, and one segment per record when there are fewer records than segments.
// A segment without records, or whose truncated weights sum to 0, has the missing value as
// its lowest and mean score.
class GainsChart {
public:
    GainsChart() = default;
    virtual ~GainsChart();
    // Sets the number of segments; a value of 0 or less is ignored.
    virtual void SetCountOfSegment(int n);
    int GetCountOfSegment() const { return fNSegments; }

protected:
    int fNSegments = 20;
};

// The gains chart of a continuous target: a segment's response is the sum of target x weight.
class RegGainsChart : public GainsChart {
public:
    // Sorts the records in place (highest score first) and returns one entry per segment;
    // empty for no records.
    std::vector<LiftInfo> CalculateGains(std::vector<RegDataInfo>& records) const;
};

// The gains charts of a categorical target, one per category: a segment's response is the
// sum of the truncated weights of its hits; a segment holding a record with a missing score
// has the missing value as its lowest and mean score.
class ClassGainsChart : public GainsChart {
public:
    // Sorts each category's records in place and returns one chart per category, in order
    // (an empty chart for a category without records).
    std::vector<std::vector<LiftInfo>> CalculateGains(std::vector<std::vector<ClassDataInfo>>& categories) const;
};

} // namespace ReVero_820

#endif
