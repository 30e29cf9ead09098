#include "NNVarIO.h"

#include "neuralfit/common/NNBinaryIO.h"
#include "statbase/xml/SaveXML.h"

namespace AkNeural_820 {
namespace NNVarIO {

using namespace NNBinaryIO;

int WriteNameLabel(std::fstream& out, const std::string& name, const std::string& label) {
    return WriteText(out, name) + WriteText(out, label);
}

bool ReadNameLabel(std::fstream& in, std::string& name, std::string& label, int& bytes) {
    if (!ReadText(in, name) || !ReadText(in, label)) return false;
    bytes += 2 * kIntBytes + static_cast<int>(name.size() + label.size());
    return true;
}

int WriteNameLabelXML(std::ostream& out, const AkXML_820::XMLObj& obj, const std::string& name,
                      const std::string& label) {
    obj.WriteSubElement(out, name);
    obj.WriteSubElement(out, static_cast<int>(label.size()));
    if (label.empty()) return 2;
    obj.WriteSubElement(out, label);
    return 3;
}

bool ReadNameLabelXML(std::ifstream& in, std::string& name, std::string& label, int& lines) {
    int length = 0;
    if (!AkXML_820::ParseValue(in, name) || !AkXML_820::ParseValue(in, length)) return false;
    lines += 2;
    label.clear();
    if (length >= 1) {
        if (!AkXML_820::ParseValue(in, label)) return false;
        ++lines;
    }
    return true;
}

int WriteReplacementXML(std::ostream& out, const AkXML_820::XMLObj& obj, bool has, const std::string& text) {
    obj.WriteSubElement(out, has ? 1 : 0);
    if (!has) return 1;
    obj.WriteSubElement(out, text);
    return 2;
}

bool ReadReplacementXML(std::ifstream& in, bool& has, std::string& text, int& lines) {
    int flag = 0;
    if (!AkXML_820::ParseValue(in, flag)) return false;
    ++lines;
    has = flag == 1;
    text.clear();
    if (has) {
        if (!AkXML_820::ParseValue(in, text)) return false;
        ++lines;
    }
    return true;
}

} // namespace NNVarIO
} // namespace AkNeural_820
