#ifndef PREPFIT_TESTS_ADPSTATISTICSFIXTURE_H
#define PREPFIT_TESTS_ADPSTATISTICSFIXTURE_H

// The 40-record fixture of the statistics (testdata/prepfit_fixture.csv) as raw records, the R
// references of tools/refgen/prepfit_statistics.R by name, and the feeding of a statistic.

#include "prepfit/settings/ADPSettings.h"
#include "prepfit/statistics/ADPStatistics.h"

#include "QuotedCsv.h"
#include "VectorRawRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace adptest {

// Field positions in the fixture's records.
constexpr int kFw = 0;
constexpr int kAw = 1;
constexpr int kS = 2;      // text
constexpr int kNom = 3;    // numeric nominal (integer storage)
constexpr int kOrd = 4;    // ordinal (integer storage)
constexpr int kX1 = 5;     // continuous
constexpr int kX2 = 6;     // continuous
constexpr int kTcat = 7;   // categorical target (text)
constexpr int kTcont = 8;  // continuous target
constexpr int kFixtureFields = 9;

inline std::vector<AkCommon_820::RawRecord> FixtureRecords() {
    const quotedcsv::CsvTable table =
        quotedcsv::ReadCsvFile(std::string(AK_TESTDATA_DIR) + "/prepfit_fixture.csv");
    EXPECT_EQ(table.header.size(), static_cast<size_t>(kFixtureFields));
    std::vector<AkCommon_820::RawRecord> records;
    for (const quotedcsv::CsvRow& row : table.rows) {
        AkCommon_820::RawRecord r(kFixtureFields);
        for (int c = 0; c < kFixtureFields; ++c) {
            const bool text = c == kS || c == kTcat;
            const bool integer = c == kNom || c == kOrd;
            if (row[c].IsBlank()) {
                r[c] = aktest::RawMissing(text ? 3 : integer ? 1 : 2);
            } else if (text) {
                r[c] = aktest::RawText(row[c].text);
            } else if (integer) {
                r[c] = aktest::RawInteger(static_cast<int64_t>(quotedcsv::ParseNumber(row[c].text)));
            } else {
                r[c] = aktest::RawReal(quotedcsv::ParseNumber(row[c].text));
            }
        }
        records.push_back(r);
    }
    EXPECT_EQ(records.size(), 40u);
    return records;
}

// The references by name ("unit.x1.mean", ...).
class Golden {
public:
    Golden() {
        const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(
            std::string(AK_SOURCE_TESTS_DIR) + "/data/statistics_r.csv");
        for (const quotedcsv::CsvRow& row : table.rows) fValues[row[0].text] = quotedcsv::ParseNumber(row[1].text);
    }
    bool Has(const std::string& name) const { return fValues.count(name) != 0; }
    double operator()(const std::string& name) const {
        const auto it = fValues.find(name);
        EXPECT_NE(it, fValues.end()) << "no reference " << name;
        return it == fValues.end() ? std::nan("") : it->second;
    }
    const std::map<std::string, double>& All() const { return fValues; }

private:
    std::map<std::string, double> fValues;
};

// Settings with the fixture's weight fields (weighted) or none (unit), and the count checks off
// so that continuous fields keep every distinct value.
inline std::unique_ptr<AkADP_8_0_0::ADPSettings> FixtureSettings(bool weighted) {
    auto settings = std::make_unique<AkADP_8_0_0::ADPSettings>();
    settings->SetFrequencyWeightFeatureIndex(weighted ? kFw : -1);
    settings->SetAnalysisWeightFeatureIndex(weighted ? kAw : -1);
    settings->SetCheckMeasureLevelForFeature(false);
    settings->SetCheckMeasureLevelForTarget(false);
    return settings;
}

// Feeds every record and collects; expects no error on the way.
inline void Feed(ADPStatistic_8_0_0::ADPStatistics& statistic, const std::vector<AkCommon_820::RawRecord>& records) {
    for (const AkCommon_820::RawRecord& r : records) ASSERT_FALSE(statistic.DoStatistics(r).IsError());
    ASSERT_FALSE(statistic.CollectStatisticInfo().IsError());
}

// Relative closeness, absolute near 0.
inline ::testing::AssertionResult Near(double actual, double expected, double tolerance) {
    const double scale = std::max(1.0, std::fabs(expected));
    if (std::fabs(actual - expected) <= tolerance * scale) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " vs " << expected;
}

// One raw record of the given values at positions 0, 1, ...
inline AkCommon_820::RawRecord RecordOf(const std::vector<AkCommon_820::RawData>& values) {
    AkCommon_820::RawRecord r(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) r[static_cast<int>(i)] = values[i];
    return r;
}

} // namespace adptest

#endif
