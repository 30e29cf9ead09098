#ifndef KNNFIT_KNNPMMLTAGS_H
#define KNNFIT_KNNPMMLTAGS_H

#include <string>

// The builder's vocabulary: settings keys and their value words, and the PMML words of its
// document. Constant strings built when the library is loaded; the table is KNNPMMLTags.def.
namespace KNNPMMLTags_800 {

#define KNN_TAG(name, value) extern const std::string name;
#include "knnfit/common/KNNPMMLTags.def"
#undef KNN_TAG

/// The settings key of the field-format text, read by its literal (not one of the table's words).
extern const std::string kFieldFormatKey;
/// The temporary folder when the document names none.
extern const std::string kDefaultTempDir;

} // namespace KNNPMMLTags_800

#endif
