/*
 * The default settings, the limits that IsValid enforces and the text that Display prints are
 * pinned down here. Every test starts from a default-constructed object, so a changed default can
 * affect all three.
 */
#include "minimizer/AkOptimParams.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace ak_optim_params_test {

using ReVero_820::AkOptimParams;

TEST(AkOptimParams, DefaultsAreValidAndTestOnlyTheParameterCriterion) {
    AkOptimParams p;
    EXPECT_TRUE(p.IsValid());
    // A fatal assertion, because the loop below indexes 16 elements and must not run on a shorter
    // vector.
    ASSERT_EQ(p.criteriaToCheck.size(), 16u);
    // Only the element at index 2 may be true; the comparison yields false for the other fifteen.
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(p.criteriaToCheck[i], i == 2) << i;
    EXPECT_EQ(p.tolParameter, 1e-6);
    EXPECT_EQ(p.maxIterations, 100);
    EXPECT_EQ(p.maxLineSearch, 15);
    EXPECT_EQ(p.estimationMethod, AkConst::EST_ACTIVE_SET);
    EXPECT_EQ(p.searchDirMethod, AkConst::SEARCH_NEWTON);
    EXPECT_EQ(p.lsTermRule, AkConst::LS_WOLFE);
    EXPECT_EQ(p.lsStepComputing, AkConst::LS_CUBIC_INTERPOLATION);
    EXPECT_EQ(p.tolComputation, 1e-12);
}

TEST(AkOptimParams, ValidityTable) {
    // NaN makes every ordered comparison false, so a test such as tol < 0 would let it through;
    // IsValid has to refuse it all the same.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each case changes one field of a valid default object, so a verdict of false can be traced
    // to that field.
    struct Case {
        const char* what;
        std::function<void(AkOptimParams&)> change;
        bool valid;
    };
    // The cases sit on the edges of the ranges. Zero iterations are valid but -1 is not, while
    // maxLineSearch must be at least 1. The backtracking ratio is refused at both 0 and 1. A
    // constrType of 7 is accepted, whereas parameterConvType and lsStepComputing are refused at 0.
    const Case cases[] = {
        {"maxIterations 0", [](AkOptimParams& p) { p.maxIterations = 0; }, true},
        {"progressFrequency 0", [](AkOptimParams& p) { p.progressFrequency = 0; }, true},
        {"constrType 7", [](AkOptimParams& p) { p.constrType = static_cast<AkConst::AkConstrType>(7); }, true},
        {"backtrackingRatio 1", [](AkOptimParams& p) { p.backtrackingRatio = 1.0; }, false},
        {"backtrackingRatio 0", [](AkOptimParams& p) { p.backtrackingRatio = 0.0; }, false},
        {"interpolationFactor 0.5", [](AkOptimParams& p) { p.interpolationFactor = 0.5; }, false},
        {"parameterConvType 0", [](AkOptimParams& p) { p.parameterConvType = static_cast<AkConst::AkConvType>(0); },
         false},
        {"tolObjective NaN", [nan](AkOptimParams& p) { p.tolObjective = nan; }, false},
        {"tolHessian -1", [](AkOptimParams& p) { p.tolHessian = -1.0; }, false},
        {"maxIterations -1", [](AkOptimParams& p) { p.maxIterations = -1; }, false},
        {"maxLineSearch 0", [](AkOptimParams& p) { p.maxLineSearch = 0; }, false},
        {"maxStepHalving 0", [](AkOptimParams& p) { p.maxStepHalving = 0; }, false},
        {"tolComputation 0", [](AkOptimParams& p) { p.tolComputation = 0.0; }, false},
        {"epsilon 0", [](AkOptimParams& p) { p.epsilon = 0.0; }, false},
        {"fisherIterations 0", [](AkOptimParams& p) { p.fisherIterations = 0; }, false},
        {"lsStepComputing 0", [](AkOptimParams& p) { p.lsStepComputing = static_cast<AkConst::AkLSStepComputing>(0); },
         false},
    };
    for (const Case& c : cases) {
        // A new object per case keeps one change from leaking into the next.
        AkOptimParams p;
        c.change(p);
        EXPECT_EQ(p.IsValid(), c.valid) << c.what;
    }
}

TEST(AkOptimParams, DisplayNamesEnumerationsAndLeavesOutUnknownValues) {
    AkOptimParams p;
    // The value 9 has no display name. Display then drops the whole entry, label included, which
    // is why the search for the label below must find nothing.
    p.hessianInvSubstMethod = static_cast<AkConst::AkHessianInvSubstMethod>(9);
    const std::string text = displaytest::Captured([&p] { p.Display(); });
    EXPECT_NE(text.find("AkOptimParams display start"), std::string::npos);
    // The labels are matched letter by letter, so a new wording in Display has to be repeated
    // here. Each search covers the whole text, so the order of the entries is not tested.
    EXPECT_NE(text.find("Maximum number of iterations = 100"), std::string::npos);
    EXPECT_NE(text.find("Active set method"), std::string::npos);
    EXPECT_NE(text.find("Cubic interpolation"), std::string::npos);
    EXPECT_NE(text.find("Wolfe"), std::string::npos);
    EXPECT_NE(text.find("Newton-Ralphson"), std::string::npos);
    EXPECT_EQ(text.find("Hessian inverse substitute"), std::string::npos);
    EXPECT_NE(text.find("AkOptimParams display end"), std::string::npos);
}

}  // namespace ak_optim_params_test
