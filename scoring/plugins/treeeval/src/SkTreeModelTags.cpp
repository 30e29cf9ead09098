/*
 * Expands one table twice: into string constants, then into a compile-time count checked against
 * kTagCount.
 */
#include "treeeval/SkTreeModelTags.h"

namespace AkVelmoraScore_820 {
namespace SkTreeModelTags {

#define SKTREE_TAG(name, text) const std::string name = text;
#include "treeeval/SkTreeModelTags.def"
#undef SKTREE_TAG

namespace {
// Each entry adds one: three give 0 +1 +1 +1.
#define SKTREE_TAG(name, text) +1
static_assert(0
#include "treeeval/SkTreeModelTags.def"
                  == kTagCount,
              "the table holds every constant of the vocabulary");
#undef SKTREE_TAG
} // namespace

} // namespace SkTreeModelTags
} // namespace AkVelmoraScore_820
