#ifndef TREEEVAL_SKTREEMODELTAGS_H
#define TREEEVAL_SKTREEMODELTAGS_H

#include <string>

// The vocabulary of the tree XML document that the tree plug-in reads: element names,
// attribute names and fixed values, written once in SkTreeModelTags.def and compared exactly
// by the reader. Each entry is a std::string made by the plug-in's static initialiser.
namespace AkVelmoraScore_820 {
namespace SkTreeModelTags {

#define SKTREE_TAG(name, text) extern const std::string name;
#include "treeeval/SkTreeModelTags.def"
#undef SKTREE_TAG

/// The number of entries of the table.
constexpr int kTagCount = 64;

} // namespace SkTreeModelTags
} // namespace AkVelmoraScore_820

#endif
