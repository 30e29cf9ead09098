#ifndef TREEINPUT_METADATAUTILS_H
#define TREEINPUT_METADATAUTILS_H

#include <string>

#include "treemeta/ModelMetadata.h"

namespace tia {

// The column numbering of a tree model: the target, the predictors in order, the frequency
// weight when there is one, the case weight when there is one.
class MetadataUtils {
public:
    static int GetNumColumns(const mdt_800::ModelMetadata& metadata);
    // 0 the target, 1..p the predictors, p + 1 the frequency weight when there is one, any other
    // index the case weight (null when there is none).
    static const mdt_800::Variable* FindVariable(const mdt_800::ModelMetadata& metadata, int column);
    // The first variable of that exact name in the order target, frequency weight, case weight,
    // predictors; null when none.
    static const mdt_800::Variable* FindVariable(const mdt_800::ModelMetadata& metadata, const std::string& name);
    // The column of that name; -1 when none.
    static int FindVariablePos(const mdt_800::ModelMetadata& metadata, const std::string& name);
    // The variable of a column of metadata the caller owns, for giving it its encoder.
    static mdt_800::Variable* FindMutableVariable(mdt_800::ModelMetadata& metadata, int column);
};

} // namespace tia

#endif
