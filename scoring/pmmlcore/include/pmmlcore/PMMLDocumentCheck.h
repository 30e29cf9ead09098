#ifndef PMMLCORE_PMMLDOCUMENTCHECK_H
#define PMMLCORE_PMMLDOCUMENTCHECK_H

#include <xercesc/dom/DOMElement.hpp>

#include <memory>
#include <string>

namespace AkVelmoraScore_820 {

/// The checks of a whole PMML document (its root element) that hold whichever plug-in reads
/// it, run by the model factory before the plug-in is loaded, so that one defect gets one
/// refusal everywhere (the association and sequence lattices too). Throws VlmException: 260120
/// for a DataField or MiningField without "name" (or a name of white space only) and for a
/// model element of the PMML schema without "functionName"; 260202 (name, "DataDictionary")
/// for a second DataField of a name; 260125 (name, "DataDictionary",
/// "TransformationDictionary") for a derived field that references a field
/// declared nowhere in its scope (data fields and the TransformationDictionary for that
/// dictionary; for LocalTransformations every data, derived and output field of the
/// document); 260124 (name, "DataDictionary") for a field of a MiningSchema that is none of
/// those; 260162 (field, block) for a derived field that depends on itself, directly or
/// through other fields of its block; for an Array's "n": 260151 when not an integer, 260183
/// when negative, 260241 when larger than the entries its text can hold; 260303 (function,
/// "function") then 260302 ("DefineFunction", model element) for an Apply, outside a
/// DefineFunction and the older ensemble form's combination rule, of a function a
/// DefineFunction defines, which no reader evaluates. Iterative: the depth
/// of the document does not matter. A document without a DataDictionary is left to the
/// readers, which refuse it for that.
void CheckPMMLDocument(const XERCES_CPP_NAMESPACE::DOMElement* root);

/// The checks of CheckMiningFieldUsages and CheckPMMLDocument made on a document while it is
/// parsed, for a reader that takes elements out of the document as they end: each element is
/// checked when it starts (its attributes) and when it ends (an Array's count, a block of
/// derived fields), and what needs every field of the document when the parse is over. It
/// tells only whether the document passes: a call throws VlmException at a defect, which is
/// not necessarily the one the whole-document checks report first, so a caller that meets one
/// checks the whole document to refuse it. The first element started is the root.
class PMMLDocumentStreamCheck {
public:
    PMMLDocumentStreamCheck();
    ~PMMLDocumentStreamCheck();
    PMMLDocumentStreamCheck(const PMMLDocumentStreamCheck&) = delete;
    PMMLDocumentStreamCheck& operator=(const PMMLDocumentStreamCheck&) = delete;

    void ElementStarted(const XERCES_CPP_NAMESPACE::DOMElement* element);
    void ElementEnded(const XERCES_CPP_NAMESPACE::DOMElement* element);
    /// The checks against every field seen so far (the derived field blocks' references and
    /// cycles, the mining schemas' fields): passed at the end of the document, they hold for
    /// it; passed earlier, they hold for the blocks and fields read until then.
    void CheckCollected() const;

    struct Fields;

private:
    std::unique_ptr<Fields> fpFields;
    const XERCES_CPP_NAMESPACE::DOMElement* fpRoot = nullptr;
    std::string fVersion;
};

} // namespace AkVelmoraScore_820

#endif
