#ifndef ASSOCBASE_XMLTAGSC_H
#define ASSOCBASE_XMLTAGSC_H

#include <string>

namespace ASSOC_NAMESPACE_800 {

/// Element names, attribute names, fixed values and document type identifiers of the
/// association lattice document and the PMML AssociationModel document. Each is a constant
/// std::string built when the library is loaded; the association scoring plug-in reads the
/// documents with the same names.
namespace XMLTagsC {

#define AK_TAG(name, value) extern const std::string name;
#include "assocbase/XMLTagsC.def"
#undef AK_TAG

} // namespace XMLTagsC
} // namespace ASSOC_NAMESPACE_800

#endif
