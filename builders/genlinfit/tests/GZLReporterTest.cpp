/*
 * Exercises a progress reporter whose setters store the state of a fit and whose getters look it
 * up by name, as a whole number, a real number or a vector pointer. The cases cover the defaults,
 * then one reporter taken through three forms of report and a reset, then the clock. The middle
 * case depends on its order: values a call does not touch carry over from the call before, and
 * elapsed times count from the one start time set at the top.
 */
#include "genlinfit/GZLReporter.h"

#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace gzl_reporter_test {

using AkCommon_820::AkMV;
using GZLM_NAMESPACE_800::GZLReporter;

TEST(GZLReporterTest, FreshReporterAndUnknownNames) {
    GZLReporter r;
    EXPECT_EQ(r.DiscreteMeasure("iterNum"), -1);
    EXPECT_EQ(r.DiscreteMeasure("stepHalving"), -1);
    // The two flags start at 1 and the two counts at 0, not at the -1 used for unset indices.
    EXPECT_EQ(r.DiscreteMeasure("goodCase"), 1);
    EXPECT_EQ(r.DiscreteMeasure("upperBoundary"), 1);
    EXPECT_EQ(r.DiscreteMeasure("paramIndex"), -1);
    EXPECT_EQ(r.DiscreteMeasure("records"), 0);
    EXPECT_EQ(r.DiscreteMeasure("badCases"), 0);
    EXPECT_TRUE(AkMV::IsMissing(r.ScaleMeasure("loglike")));
    EXPECT_TRUE(AkMV::IsMissing(r.ScaleMeasure("scale")));
    EXPECT_TRUE(AkMV::IsMissing(r.ScaleMeasure("distParameter")));
    EXPECT_EQ(r.ScaleMeasure("elapsedTime"), 0.0);
    EXPECT_EQ(r.VectorMeasure("paramEstim"), nullptr);
    // Names are exact and case-sensitive; the base reporter's own names are not answered.
    for (const std::string name : {"", "IterNum", "records ", "loglik", "time", "iteration"}) {
        // An unknown name answers -1 just as an unset iterNum does, so a caller cannot tell the
        // two apart by value.
        EXPECT_EQ(r.DiscreteMeasure(name), -1) << name;
        EXPECT_TRUE(AkMV::IsMissing(r.ScaleMeasure(name))) << name;
        EXPECT_EQ(r.VectorMeasure(name), nullptr) << name;
    }
}

TEST(GZLReporterTest, TheThreeReportsAndReset) {
    // Must outlive its use by the reporter, which hands back this same address.
    const std::vector<double> beta = {1.5, -2.0};
    GZLReporter r;
    r.SetStartTime(1000000.0);
    r.SetInfo(&beta, 2.5, 0.75, 4, 2, -123.5, 3500000.0, 7, 0);
    EXPECT_EQ(r.VectorMeasure("paramEstim"), &beta);
    EXPECT_EQ(r.ScaleMeasure("scale"), 2.5);
    EXPECT_EQ(r.ScaleMeasure("distParameter"), 0.75);
    EXPECT_EQ(r.DiscreteMeasure("iterNum"), 4);
    EXPECT_EQ(r.DiscreteMeasure("stepHalving"), 2);
    EXPECT_EQ(r.ScaleMeasure("loglike"), -123.5);
    // Microseconds in, seconds out: (3500000 - 1000000) / 1e6 = 2.5.
    EXPECT_EQ(r.ScaleMeasure("elapsedTime"), 2.5);
    EXPECT_EQ(r.DiscreteMeasure("badCases"), 7);
    EXPECT_EQ(r.DiscreteMeasure("goodCase"), 0);

    r.SetInfo(&beta, 1.0, 0.5, 6, 2000000.0, 1, 1);  // GEE
    // This shorter form carries no step halving or log-likelihood, so the earlier 2 and -123.5
    // must be cleared.
    EXPECT_EQ(r.DiscreteMeasure("stepHalving"), 0);
    EXPECT_TRUE(AkMV::IsMissing(r.ScaleMeasure("loglike")));
    EXPECT_EQ(r.DiscreteMeasure("iterNum"), 6);
    EXPECT_EQ(r.ScaleMeasure("elapsedTime"), 1.0);

    // Here the fifth argument is the parameter index, not step halving, and the last is the
    // upper-boundary flag.
    r.SetInfo(&beta, 1.0, 0.5, 3, 5, -10.0, 2000000.0, 0, 1, 0);  // profile limit
    EXPECT_EQ(r.DiscreteMeasure("paramIndex"), 5);
    EXPECT_EQ(r.DiscreteMeasure("upperBoundary"), 0);
    EXPECT_EQ(r.DiscreteMeasure("stepHalving"), 0);
    EXPECT_EQ(r.ScaleMeasure("loglike"), -10.0);

    // A name other than records changes no count, yet the time still advances to 3 seconds.
    r.SetValues("iterNum", 99, 4000000.0);
    EXPECT_EQ(r.DiscreteMeasure("records"), 0);
    EXPECT_EQ(r.DiscreteMeasure("iterNum"), 3);
    EXPECT_EQ(r.ScaleMeasure("elapsedTime"), 3.0);
    r.SetValues("records", 250, 5000000.0);
    EXPECT_EQ(r.DiscreteMeasure("records"), 250);
    EXPECT_EQ(r.ScaleMeasure("elapsedTime"), 4.0);

    r.Reset();
    EXPECT_EQ(r.VectorMeasure("paramEstim"), nullptr);
    EXPECT_EQ(r.DiscreteMeasure("iterNum"), -1);
    EXPECT_EQ(r.DiscreteMeasure("paramIndex"), -1);
    EXPECT_EQ(r.DiscreteMeasure("upperBoundary"), 1);
    EXPECT_EQ(r.DiscreteMeasure("records"), 0);
    EXPECT_EQ(r.ScaleMeasure("elapsedTime"), 0.0);
}

TEST(GZLReporterTest, ClockIsProcessorMicroseconds) {
    const double before = static_cast<double>(std::clock()) * 1e6 / CLOCKS_PER_SEC;
    const double t = GZLReporter::ClockMicroseconds();
    const double after = static_cast<double>(std::clock()) * 1e6 / CLOCKS_PER_SEC;
    // Equality is allowed because the clock may not tick between readings.
    EXPECT_LE(before, t);
    EXPECT_LE(t, after);
}

}  // namespace gzl_reporter_test
