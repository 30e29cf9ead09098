#ifndef LSQCORE_AKROWPATTERNS_H
#define LSQCORE_AKROWPATTERNS_H

#include <vector>

namespace ReVero_820 {

// The compact records that share one covariate pattern, stored one after another in a single
// vector (each record's values in the extractor's order, its dependent value replaced by the
// dependent-category index). Filled by the covariate-pattern tabulator.
class AkRowPatterns {
public:
    AkRowPatterns() = default;
    ~AkRowPatterns() = default;

    std::vector<double>& GetAllRecords() { return fRecordData; }
    const std::vector<double>& GetAllRecords() const { return fRecordData; }

    void Display() const;

private:
    std::vector<double> fRecordData;
};

} // namespace ReVero_820

#endif
