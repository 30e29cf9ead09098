#include "seqbase/SeqXMLTags.h"

namespace SeqXMLTags {

namespace {
// The application name the sequence documents carry.
constexpr char kSeqApplicationName[] = "AkSuite Sequence Rules";
} // namespace

#define AK_TAG(name, value) const std::string name = value;
#include "seqbase/SeqXMLTags.def"
#undef AK_TAG

} // namespace SeqXMLTags
