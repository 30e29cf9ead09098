/*
 * Checks how two model records rank against each other and what a record prints about itself. Each
 * table row pairs two records with the answers expected from operator< in both directions, so a
 * tie shows as false both ways. The steps run from criterion value through second value, parameter
 * count and effect scan to the exclusion flags, and a row makes the earlier steps tie to let the
 * next one decide.
 */
#include "autolinfit/estimation/ALMModelInfo.h"

#include "ALMModelRecords.h"
#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace alm_model_info_test {

using AkALM_820::ALMModelInfo;
using almtest::Record;

TEST(ALMModelInfoTest, EachStepOfTheOrderDecidesWhenTheStepsBeforeTie) {
    // Added to 1 it gives a value that is larger yet still ties: in the second-value row an exact
    // comparison would put b first.
    const double kTie = 5e-13; // inside the tolerance of 1e-12
    // Parameter flags: the intercept's first, then one per effect; set = not in the model.
    struct Case {
        const char* what;
        ALMModelInfo a;
        ALMModelInfo b;
        // Both false means a tie; no row expects both true, which a strict order forbids.
        bool aBeforeB;
        bool bBeforeA;
    };
    // Exclusion "00011" leaves three of five parameters in the model, "00111" two. In the wrap row
    // the scan starts at effect 2: "1010" and "0110" agree at 2 and 3, then differ at 0, which a
    // holds, so descending puts a last.
    const Case cases[] = {
        {"criterion decides against every later step", Record(1, "1100", "00011", 9),
         Record(2, "1000", "00111", 0), true, false},
        {"criteria within the tolerance: the second value decides",
         Record(1 + kTie, "1100", "00011", 1), Record(1, "1000", "00111", 2), true, false},
        {"second value decides against the parameter count", Record(1, "1000", "00111", 3),
         Record(1, "1100", "00011", 2), false, true},
        {"ascending: fewer parameters in the model first", Record(1, "1100", "00011"),
         Record(1, "1000", "00111"), false, true},
        {"descending: more parameters in the model first", Record(1, "1100", "00011", 0, false),
         Record(1, "1000", "00111", 0, false), true, false},
        // Redundant parameters count like excluded ones.
        {"a redundant parameter makes the model smaller", Record(1, "1100", "00111"),
         Record(1, "1100", "00011"), true, false},
        // The effect scan: ascending the model that holds the first differing effect comes
        // first, descending last; the exclusion flags would answer the other way.
        {"descending: the holder of the first differing effect is last",
         Record(1, "1000", "00111", 0, false), Record(1, "0100", "01011", 0, false), false, true},
        {"the scan starts at the scan start", Record(1, "1000", "00111", 0, true, 2),
         Record(1, "0001", "01110", 0, true, 2), false, true},
        {"the scan wraps round to the effects before the scan start",
         Record(1, "1010", "00101", 0, false, 2), Record(1, "0110", "01001", 0, false, 2),
         false, true},
        {"without a differing effect the exclusion flags decide", Record(1, "1100", "00101"),
         Record(1, "1100", "00011"), false, true},
        {"equal records: neither first", Record(1, "1100", "00011"),
         Record(1 + kTie, "1100", "00011"), false, false},
    };
    for (const Case& c : cases) {
        // Non-fatal checks let the remaining rows run after a failure, with the row's text naming
        // the one that failed.
        EXPECT_EQ(c.a < c.b, c.aBeforeB) << c.what;
        EXPECT_EQ(c.b < c.a, c.bBeforeA) << c.what;
    }
}

TEST(ALMModelInfoTest, DisplayWritesTheRecordBetweenItsLabels) {
    ALMModelInfo r = Record(0.25, "10", "001", 3.5);
    r.SetRSquare(0.75);
    // One coefficient for each of the two parameters that "001" leaves in the model.
    r.SetCoefficients({1.5, -2.0});
    const std::string text = displaytest::Captured([&] { r.Display(); });
    // The second value, 3.5, prints under the same label as the criterion value, so only the order
    // tells them apart.
    displaytest::ExpectInOrder(text, {"Start display of ALMModelInfo. Included effect flags:",
                                      "AkBitSet display start", "Beta", "1.5", "-2",
                                      "Criterion value = 0.25", "Criterion value = 3.5",
                                      "R Square value = 0.75", "End display of ALMModelInfo"});
}

}  // namespace alm_model_info_test
