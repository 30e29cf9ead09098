/*
 * Checks the record that describes one covariance parameter in three respects: the values it
 * starts with, the independence of its copies, and the text it displays. Each test builds its own
 * descriptors, so none depends on another having run. The display test captures the printed output
 * as a string and searches it for labels.
 */
#include "glmmfit/design/GLMMThetaDescriptor.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace glmm_theta_descriptor_test {

using GLMMCovar_800::GLMMThetaDescriptor;

TEST(GLMMThetaDescriptorTest, Defaults) {
    const GLMMThetaDescriptor d;
    EXPECT_TRUE(d.isRandom);
    EXPECT_EQ(GLMMConst_800::COVAR_ID, d.covType);
    EXPECT_EQ(GLMMConst_800::PARAM_VARIANCE, d.paramType);
    EXPECT_EQ(0, d.boundType);
    // The default bounds span all finite doubles. lowest() is the most negative one, whereas min()
    // would be the smallest positive normal value.
    EXPECT_EQ(std::numeric_limits<double>::lowest(), d.minValue);
    EXPECT_EQ(std::numeric_limits<double>::max(), d.maxValue);
    EXPECT_EQ(0, d.randomSpecIndex);
    EXPECT_EQ(0, d.randomEffectIndex);
    EXPECT_EQ(0, d.groupIndex);
    // The fields that start at -1 rather than 0 can be told apart from a real position 0.
    EXPECT_EQ(-1, d.builderIndex);
    EXPECT_EQ(0, d.thetaIndex);
    EXPECT_EQ(-1, d.outputIndex);
    EXPECT_EQ("", d.pattern);
    EXPECT_EQ(0, d.patternIndex);
    EXPECT_FALSE(d.isRowVariance);
    EXPECT_EQ(0, d.blockStartIndex);
    EXPECT_EQ(1, d.nParamsInBlock);
    EXPECT_EQ(2, d.blockSize);
    EXPECT_EQ(-1, d.targetCategory);
}

TEST(GLMMThetaDescriptorTest, CopiesAreIndependentOfTheirSource) {
    GLMMThetaDescriptor source;
    source.pattern = "UN";
    source.thetaIndex = 4;
    source.targetCategory = 2;
    GLMMThetaDescriptor copy(source);
    // Default constructed first, so that the next line runs the assignment operator and not the
    // copy constructor.
    GLMMThetaDescriptor assigned;
    assigned = source;
    // The source changes only after both copies exist; a copy sharing its state would show "Var",
    // 9 and -1 below.
    source.pattern = "Var";
    source.thetaIndex = 9;
    source.targetCategory = -1;
    for (const GLMMThetaDescriptor* d : {&copy, &assigned}) {
        EXPECT_EQ("UN", d->pattern);
        EXPECT_EQ(4, d->thetaIndex);
        EXPECT_EQ(2, d->targetCategory);
    }
}

TEST(GLMMThetaDescriptorTest, DisplayListsTheFieldsInOrder) {
    GLMMThetaDescriptor d;
    d.covType = GLMMConst_800::COVAR_UN;
    d.pattern = "UN";
    d.thetaIndex = 3;
    const std::string without = displaytest::Captured([&] { d.Display(); });
    const char* labels[] = {"Start display of GLMMThetaDescriptor", "Index of this covariance parameter = 3",
                            "Index of this covariance parameter in Stat XML outputs", "Is Random parameter? = true",
                            "Type of covariance matrix = UN", "Type of covariance param = Variance",
                            "Minimum value", "Maximum value", "Random spec index", "Random effect index",
                            "Group index", "Block Start Index", "Covar. params in Block", "Block Size",
                            "Stat XML index", "Pattern index", "Pattern = UN",
                            "End display of GLMMThetaDescriptor"};
    std::size_t at = 0;
    for (const char* label : labels) {
        // Each search starts one character past the start of the previous hit, so a label counts
        // only if it begins later in the text. Other output between two labels is accepted.
        const std::size_t pos = without.find(label, at);
        // Has to end the test: npos + 1 wraps to 0, and the next search would start again from the
        // top.
        ASSERT_NE(std::string::npos, pos) << label;
        at = pos + 1;
    }
    // With the default of -1 no target category line is printed; setting it to 1 makes the line
    // appear.
    EXPECT_EQ(std::string::npos, without.find("Target category"));
    d.targetCategory = 1;
    EXPECT_NE(std::string::npos, displaytest::Captured([&] { d.Display(); }).find("Target category = 1"));
}

}  // namespace glmm_theta_descriptor_test
