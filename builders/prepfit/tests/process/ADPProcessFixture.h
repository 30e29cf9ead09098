#ifndef PREPFIT_TESTS_ADPPROCESSFIXTURE_H
#define PREPFIT_TESTS_ADPPROCESSFIXTURE_H

// Typed raw records for whole builds: two weights, two text fields (one with trailing spaces and
// tabs and a user-missing text), a date, a time and a timestamp field, a continuous field with a
// user-missing range and a categorical target. Rows 2, 3 and 4 carry the frequency weights 0.4,
// -1.6 and NaN and are not usable; row 1's 2.5 counts 3; row 5's analysis weight is 0.001.

#include "prepfit/settings/ADPDate.h"
#include "prepfit/settings/ADPSettings.h"
#include "prepfit/settings/ADPTime.h"

#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/protocol/ProgressListener.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkEncoder.h"

#include "VectorRawRecordSource.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace adptest {

// Positions of the build fixture's fields.
enum BuildField : int { kBFw = 0, kBAw, kBName, kBCode, kBBorn, kBClock, kBStamp, kBX, kBT, kBFieldCount };

// Day count of 2000-01-01, the reference date.
constexpr double kReferenceDay = 10957;

inline AkXML_820::AkVarList BuildDictionary() {
    using AkXML_820::IAkVariable;
    AkXML_820::AkVarList fields;
    const IAkVariable::VariableRole input = IAkVariable::InputRole;
    EXPECT_EQ(fields.SetWeightVar("fw", "Frequency", IAkVariable::TruncateWeight), kBFw);
    EXPECT_EQ(fields.AddContVar("aw", "Analysis weight", input), kBAw);
    EXPECT_EQ(fields.AddCatVar("name", "Name", std::vector<std::string>{"ann", "bob"}, input), kBName);
    EXPECT_EQ(fields.AddCatVar("code", "Code", std::vector<std::string>{"x", "y"}, input), kBCode);
    EXPECT_EQ(fields.AddContVar("born", "Born", input), kBBorn);
    EXPECT_EQ(fields.AddContVar("clock", "Clock", input), kBClock);
    EXPECT_EQ(fields.AddContVar("stamp", "Stamp", input), kBStamp);
    EXPECT_EQ(fields.AddContVar("x", "X", input), kBX);
    EXPECT_EQ(fields.AddCatVar("t", "Target", std::vector<double>{1, 2}, IAkVariable::TargetRole), kBT);
    const IAkVariable::VariableStorage storage[] = {
        IAkVariable::RealStorage, IAkVariable::RealStorage, IAkVariable::StringStorage, IAkVariable::StringStorage,
        IAkVariable::DateStorage, IAkVariable::TimeStorage, IAkVariable::TimestampStorage, IAkVariable::RealStorage,
        IAkVariable::IntegerStorage};
    for (int i = 0; i < kBFieldCount; ++i) fields.GetVarAt(i)->SetVariableStorage(storage[i]);
    EXPECT_TRUE(fields.GetVarAt(kBName)->GetEncoder()->AddDiscreteUserMissing(std::string("n/a"), "not known"));
    EXPECT_TRUE(fields.GetVarAt(kBX)->GetEncoder()->SetMissingInterval(90, 99));
    return fields;
}

inline std::vector<aktest::VectorRawRecordSource::Row> BuildRows() {
    using aktest::RawInteger;
    using aktest::RawReal;
    using aktest::RawText;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Values {
        double fw, aw;
        const char* name;
        const char* code;
        double born, clock, stamp, x;
        int64_t t;
    };
    const Values values[] = {
        {1, 1, "ann ", "x", 10960, 100, 1e9, 1.5, 1},     {2.5, 1, "bob\t", "y", 11000, 200, 1e9, 2.5, 2},
        {0.4, 1, "cy", "x", 11050, 3000, 1e9, 95, 1},     {-1.6, 1, "n/a", "y", 11100, 45, 1e9, 4, 2},
        {nan, 1, "dee", "x", 11138, 600, 1e9, 5.5, 1},    {1, 0.001, "ann", "y", 10990, 1200, 1e9, 6, 2},
        {2, 2, "eve  ", "x", 11020, 1800, 1e9, 7, 1},      {1, 1, "n/a", "y", 11080, 2400, 1e9, 99, 2},
    };
    std::vector<aktest::VectorRawRecordSource::Row> rows;
    for (const Values& v : values) {
        rows.push_back({RawReal(v.fw), RawReal(v.aw), RawText(v.name), RawText(v.code), RawReal(v.born, 4),
                        RawReal(v.clock, 5), RawReal(v.stamp, 6), RawReal(v.x), RawInteger(v.t)});
    }
    return rows;
}

// Default settings but for the weights, the reference date and time, the year of dates, and no
// measure-level checks, outlier handling, supervised merging, binning or construction (the
// fixture is too small for them).
inline std::unique_ptr<AkADP_8_0_0::ADPSettings> BuildSettings() {
    auto settings = std::make_unique<AkADP_8_0_0::ADPSettings>();
    settings->SetFrequencyWeightFeatureIndex(kBFw);
    settings->SetAnalysisWeightFeatureIndex(kBAw);
    settings->SetComputeDurationReferenceDate(AkADP_8_0_0::ADPDate::FromDayCount(kReferenceDay));
    settings->SetComputeDurationReferenceTime(AkADP_8_0_0::ADPTime(0));
    settings->SetExtractYear(true);
    settings->SetCheckMeasureLevelForFeature(false);
    settings->SetCheckMeasureLevelForTarget(false);
    settings->SetDetectOutlierForFeature(false);
    settings->SetSupervisedMerge(false);
    settings->SetSupervisedBinning(false);
    settings->SetFeatureConstruction(false);
    return settings;
}

// A progress listener that keeps the build stage of every report.
class StageListener : public AkCommon_820::ProgressListener {
public:
    int OnProgress(AkCommon_820::ProgressReport* report) override {
        stages.push_back(report->DiscreteMeasure("BuildStage"));
        return 0;
    }
    std::vector<int> stages;
};

// A host cancel object that answers true from its n-th poll on.
class CancelAtPoll : public AkCommon_820::AkQueryCancel {
public:
    explicit CancelAtPoll(int n) : fAt(n) {}
    bool GetCancel() override { return ++fPolls >= fAt; }
    bool CheckCancel() const override { return fPolls >= fAt; }

private:
    int fAt;
    int fPolls = 0;
};

} // namespace adptest

#endif
