#ifndef NEURALFIT_SRC_NNVARIO_H
#define NEURALFIT_SRC_NNVARIO_H

// What the stored forms of the two field kinds share: name and label, and in the savexml form
// the label length before the label and the replacement behind its flag.

#include <fstream>
#include <ostream>
#include <string>

namespace AkXML_820 {
class XMLObj;
}

namespace AkNeural_820 {
namespace NNVarIO {

/// The name and label texts; bytes written.
int WriteNameLabel(std::fstream& out, const std::string& name, const std::string& label);
/// Reads them; false when a text length is impossible.
bool ReadNameLabel(std::fstream& in, std::string& name, std::string& label, int& bytes);

/// String name, Int label length, String label when the length is 1 or more; lines written.
int WriteNameLabelXML(std::ostream& out, const AkXML_820::XMLObj& obj, const std::string& name,
                      const std::string& label);
bool ReadNameLabelXML(std::ifstream& in, std::string& name, std::string& label, int& lines);

/// Int has replacement, String replacement when it is 1; lines written.
int WriteReplacementXML(std::ostream& out, const AkXML_820::XMLObj& obj, bool has, const std::string& text);
bool ReadReplacementXML(std::ifstream& in, bool& has, std::string& text, int& lines);

} // namespace NNVarIO
} // namespace AkNeural_820

#endif
