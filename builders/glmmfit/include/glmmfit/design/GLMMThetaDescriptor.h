#ifndef GLMMFIT_GLMMTHETADESCRIPTOR_H
#define GLMMFIT_GLMMTHETADESCRIPTOR_H

#include "glmmfit/settings/GLMMConst.h"

#include <string>

namespace GLMMCovar_800 {

// What one covariance parameter (theta) is: where it stands in the theta vector, which block,
// structure and replicate it belongs to, its bounds and its label in the output documents.
// A covariance builder fills the structural fields (covType, paramType, bounds, thetaIndex,
// outputIndex, pattern, patternIndex, isRowVariance and the block fields); the covariance
// manager fills the rest and shifts thetaIndex and blockStartIndex when it replicates a block.
// A plain record: the caller reads and writes the fields directly.
class GLMMThetaDescriptor {
public:
    GLMMThetaDescriptor();
    GLMMThetaDescriptor(const GLMMThetaDescriptor& other);
    GLMMThetaDescriptor& operator=(const GLMMThetaDescriptor& other);
    ~GLMMThetaDescriptor();

    // Labelled dump of every field to the diagnostic stream; the target category only when
    // there is one.
    void Display() const;

    bool isRandom;                          // G parameter (true) or R parameter (false)
    GLMMConst_800::CovarType covType;       // structure of the block
    GLMMConst_800::CovarParamType paramType;
    int boundType;                          // 0 >= 0, 1 in [-1, 1], 2 sum with the preceding >= 0, 3 none
    double minValue;
    double maxValue;
    int randomSpecIndex;                    // -1 on the R side
    int randomEffectIndex;                  // effect inside a VC block with several effects
    int groupIndex;                         // replicate (group) of the block
    int builderIndex;                       // builder of the block in the manager; -1 none
    int thetaIndex;                         // position in the theta vector
    int outputIndex;                        // number of the parameter in its block for output
    std::string pattern;                    // output label (GLMMXMLTags_800 pattern constant)
    int patternIndex;                       // number that goes with the label; -1 none
    bool isRowVariance;                     // belongs to one row (level) of the block
    int blockStartIndex;                    // position of the block's first theta
    int nParamsInBlock;
    int blockSize;
    int targetCategory;                     // category of a nominal-target copy; -1 otherwise
};

} // namespace GLMMCovar_800

#endif
