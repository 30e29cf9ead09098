#ifndef NEURALFIT_SRC_NNENCODERIO_H
#define NEURALFIT_SRC_NNENCODERIO_H

// What the two category encoders share: the value-label rule and the stored label lists.

#include "neuralfit/variables/INNUserMissing.h"

#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace AkNeural_820 {
namespace NNEncoderIO {

/// Extends the labels with empty texts up to the category count, then stores the label when
/// 0 <= code < count.
void SetValueLabel(std::vector<std::string>& labels, int count, int code, const std::string& label);

/// int32 count, then each text; bytes written.
int WriteTexts(std::fstream& out, const std::vector<std::string>& texts);
/// Reads them back into texts (replaced); false when the count or a text length is impossible.
bool ReadTexts(std::fstream& in, std::vector<std::string>& texts, int& bytes);

/// Int count, then a String leaf per text, at the object's depth.
void WriteTextsXML(std::ostream& out, const std::string& objectName, int depth,
                   const std::vector<std::string>& texts);
bool ReadTextsXML(std::ifstream& in, std::vector<std::string>& texts);

/// The rule of every encoder's SetUserMissingInfo: a definition of another data type (or
/// another class) is refused and stays the caller's; otherwise the slot takes it (null
/// removes the definition), deleting a former one that is a different object.
template <typename Definition>
bool TakeUserMissing(std::unique_ptr<Definition>& slot, INNUserMissing* definition, INNUserMissing::DataType type) {
    Definition* taken = nullptr;
    if (definition != nullptr) {
        if (definition->GetDataType() != type) return false;
        taken = dynamic_cast<Definition*>(definition);
        if (taken == nullptr) return false;
    }
    if (taken != slot.get()) slot.reset(taken);
    return true;
}

/// "\n\t\tValue labels:" lines of a dump, when there are labels.
void DisplayLabels(std::ostream& out, const std::vector<std::string>& labels);

} // namespace NNEncoderIO
} // namespace AkNeural_820

#endif
