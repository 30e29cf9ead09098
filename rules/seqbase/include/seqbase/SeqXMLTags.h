#ifndef SEQBASE_SEQXMLTAGS_H
#define SEQBASE_SEQXMLTAGS_H

#include <string>

// Element names, attribute names, fixed values and document type identifiers of the sequence
// lattice and PMML SequenceModel documents. Each is a constant std::string built when the
// library is loaded; the sequence scoring plug-in reads the lattice with the same names.
namespace SeqXMLTags {

#define AK_TAG(name, value) extern const std::string name;
#include "seqbase/SeqXMLTags.def"
#undef AK_TAG

} // namespace SeqXMLTags

#endif
