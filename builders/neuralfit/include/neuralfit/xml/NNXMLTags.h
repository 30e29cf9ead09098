#ifndef NEURALFIT_NNXMLTAGS_H
#define NEURALFIT_NNXMLTAGS_H

#include <string>

// The vocabulary of the neural builder's PMML and Tabrix documents. Each member is a constant
// text built when the library is loaded; the generic PMML names come from AkPMMLTags.
namespace NNXMLTags_820 {

#define NN_TAG(name, value) extern const std::string name;
#include "neuralfit/xml/NNXMLTags.def"
#undef NN_TAG

} // namespace NNXMLTags_820

#endif
