/*
 * Sets the default state of a covariance-parameter descriptor, leaves copying and destruction to
 * the compiler, and writes the descriptor to the diagnostic display. The object is a plain record
 * with no logic of its own. The accumulated statistics read its bound and parameter kinds once,
 * while they are constructed, so changing a descriptor afterwards does not change the constraints
 * they hold.
 */
#include "glmmfit/design/GLMMThetaDescriptor.h"

#include "statbase/core/AkDisplay.h"

#include <limits>

namespace GLMMCovar_800 {

// boundType starts at 0, the bound of the default variance parameter; builderIndex at -1 (no
// builder) until the covariance manager sets it.
GLMMThetaDescriptor::GLMMThetaDescriptor()
    : isRandom(true), covType(GLMMConst_800::COVAR_ID), paramType(GLMMConst_800::PARAM_VARIANCE), boundType(0),
      minValue(std::numeric_limits<double>::lowest()), maxValue(std::numeric_limits<double>::max()),
      randomSpecIndex(0), randomEffectIndex(0), groupIndex(0), builderIndex(-1), thetaIndex(0), outputIndex(-1),
      patternIndex(0), isRowVariance(false), blockStartIndex(0), nParamsInBlock(1), blockSize(2),
      targetCategory(-1) {}

// Copies are memberwise. The builder is named by index, so a copied descriptor still refers to the
// same one.
GLMMThetaDescriptor::GLMMThetaDescriptor(const GLMMThetaDescriptor& other) = default;
GLMMThetaDescriptor& GLMMThetaDescriptor::operator=(const GLMMThetaDescriptor& other) = default;
GLMMThetaDescriptor::~GLMMThetaDescriptor() = default;

// boundType, builderIndex and isRowVariance are not printed, so the dump does not show which bound
// applies.
void GLMMThetaDescriptor::Display() const {
    using namespace AkDisplay_820;
    DisplayText(2L, "Start display of GLMMThetaDescriptor");
    DisplayI("Index of this covariance parameter", thetaIndex);
    DisplayI("Index of this covariance parameter in Stat XML outputs", outputIndex);
    DisplayB("Is Random parameter?", isRandom);
    DisplayS("Type of covariance matrix", GLMMConst_800::DisplayText(covType));
    DisplayS("Type of covariance param", GLMMConst_800::DisplayText(paramType));
    DisplayD("Minimum value", minValue);
    DisplayD("Maximum value", maxValue);
    DisplayI("Random spec index", randomSpecIndex);
    DisplayI("Random effect index", randomEffectIndex);
    DisplayI("Group index", groupIndex);
    DisplayI("Block Start Index", blockStartIndex);
    DisplayI("Covar. params in Block", nParamsInBlock);
    DisplayI("Block Size", blockSize);
    DisplayI("Stat XML index", outputIndex);
    DisplayI("Pattern index", patternIndex);
    DisplayS("Pattern", pattern);
    // Category 0 is printed; the default of -1 means no category and is skipped.
    if (targetCategory >= 0)
        DisplayI("Target category", targetCategory);
    DisplayText(2L, "End display of GLMMThetaDescriptor");
}

} // namespace GLMMCovar_800
