#ifndef LSQCORE_AKEMMEANSSTATS_H
#define LSQCORE_AKEMMEANSSTATS_H

#include <vector>

namespace ReVero_820 {

// The result for one marginal-means cell (categories, mean, standard error and bounds) or for
// one pairwise comparison (also significance, degrees of freedom and test statistic). Values not
// computed are the system-missing value. The fields are public data.
class AkEmmeansStats {
public:
    AkEmmeansStats();
    AkEmmeansStats(const AkEmmeansStats& other) = default;
    AkEmmeansStats& operator=(const AkEmmeansStats& other) = default;
    ~AkEmmeansStats() = default;

    // No categories, every number missing.
    void Reset();
    void Display() const;

    std::vector<int> categories;
    double mean;
    double standardError;
    double lower;
    double upper;
    double significance;
    double df;
    double t;
};

} // namespace ReVero_820

#endif
