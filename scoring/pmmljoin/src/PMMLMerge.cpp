#include "pmmljoin/PMMLMerge.h"

#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXSafeParser.h"

#include <xercesc/dom/DOMConfiguration.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSException.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace PMMLMerge_810 {

XERCES_CPP_NAMESPACE_USE
using AkXML_820::AsElement;
using AkXML_820::GetFirstChildElmt;
using AkXML_820::GetNextSiblingElmt;
using AkXML_820::TagNameEquals;
using AkXML_820::XStrEqualsUTF8Str;

namespace {

using XText = std::basic_string<XMLCh>;

// Element and attribute names of the checks and the assembly.
const char kPMML[] = "PMML";
const char kVersion[] = "version";
const char kHeader[] = "Header";
const char kMiningBuildTask[] = "MiningBuildTask";
const char kDataDictionary[] = "DataDictionary";
const char kTransformationDictionary[] = "TransformationDictionary";
const char kExtension[] = "Extension";
const char kMiningSchema[] = "MiningSchema";
const char kMiningModel[] = "MiningModel";
const char kName[] = "name";
const char* const kAcceptedVersions[] = {"4.1", "4.0", "3.2", "3.1"};
const char* const kModelElements[] = {"AssociationModel", "ClusteringModel", "GeneralRegressionModel",
                                      "MiningModel", "NaiveBayesModel", "NeuralNetwork",
                                      "RegressionModel", "RuleSetModel", "SequenceModel",
                                      "SupportVectorMachineModel", "TextModel", "TreeModel"};

// Names of the mining-schema rewrite and the value copy.
const char kMiningField[] = "MiningField";
const char kUsageType[] = "usageType";
const char kPredicted[] = "predicted";
const char kDerivedFields[] = "DerivedFields";
const char* const kReferringElements[] = {"FieldRef", "Discretize", "FieldColumnPair", "NormContinuous"};
const char kField[] = "field";
const char kValue[] = "Value";
const char kProperty[] = "property";
const char kMissing[] = "missing";
const char kOptype[] = "optype";
const char kMissingValues[] = "MissingValues";
const char kInterval[] = "Interval";
const char kVariableInterval[] = "VariableInterval";
const char kInvalidRangeLower[] = "invalidRangeLower";
const char kInvalidRangeUpper[] = "invalidRangeUpper";
const char kValueAttribute[] = "value";
const char kClosure[] = "closure";
const char kClosedClosed[] = "closedClosed";
const char kLeftMargin[] = "leftMargin";
const char kRightMargin[] = "rightMargin";

const char kDerivedField[] = "DerivedField";
const char kMiningFieldPath[] = "MiningField/@name=";

// The writer's encoding declaration for a 16-bit string and its UTF-8 replacement.
const char kUTF16Declaration[] = " encoding=\"UTF-16\" ";
const char kUTF8Declaration[] = " encoding=\"UTF-8\" ";

// Input streams are read in chunks of this many bytes.
constexpr std::streamsize kReadChunk = 1023;

// A UTF-8 name as a zero-terminated parser string.
class XName {
public:
    explicit XName(const char* text) : fText(AkXML_820::ToUTF16(text)) {}
    explicit XName(const std::string& text) : fText(AkXML_820::ToUTF16(text)) {}
    const XMLCh* Get() const { return fText.data(); }

private:
    std::vector<XMLCh> fText;
};

bool IsElement(const DOMNode* node, const char* tag) { return AsElement(node, tag) != nullptr; }

// The attribute's text, empty when absent.
const XMLCh* Attribute(const DOMElement* element, const char* name) {
    return element->getAttribute(XName(name).Get());
}

bool AttributeIs(const DOMElement* element, const char* name, const char* text) {
    return XStrEqualsUTF8Str(Attribute(element, name), text);
}

// The "name" attribute as a parser string, for the comparisons that run once per pair of fields.
const XMLCh kNameX[] = u"name";

XMLCh AsciiLower(XMLCh c) { return c >= u'A' && c <= u'Z' ? static_cast<XMLCh>(c + (u'a' - u'A')) : c; }

// Two texts equal ignoring case, as XMLString::compareIString decides. Case folding maps each
// character to one of the same length, so texts of different lengths, or with two ASCII
// characters at one position that differ in more than case, are unequal; a cheap scan rules
// those out before the library's comparison, which the merge makes once per pair of fields.
bool EqualIgnoringCase(const XMLCh* a, const XMLCh* b) {
    const XMLCh* p = a;
    const XMLCh* q = b;
    for (; *p != 0 && *q != 0; ++p, ++q) {
        if (*p < 0x80 && *q < 0x80 && AsciiLower(*p) != AsciiLower(*q)) return false;
    }
    if (*p != 0 || *q != 0) return false;
    return XMLString::compareIString(a, b) == 0;
}

bool SameName(const DOMElement* a, const DOMElement* b) {
    return EqualIgnoringCase(a->getAttribute(kNameX), b->getAttribute(kNameX));
}

bool IsModelElement(const DOMElement* element) {
    for (const char* model : kModelElements)
        if (TagNameEquals(element, model)) return true;
    return false;
}

DOMElement* NextElement(const DOMNode* node) { return GetNextSiblingElmt(node, nullptr); }

// Inserts the node as the parent's first child.
void InsertFirst(DOMNode* parent, DOMNode* node) { parent->insertBefore(node, parent->getFirstChild()); }

DOMElement* NewExtension(DOMDocument* document, const char* name) {
    DOMElement* extension = AkXML_820::CreateExtension(document, name);
    if (extension == nullptr) throw std::runtime_error(std::string("cannot create the extension ") + name);
    return extension;
}

DOMElement* NewElement(DOMDocument* document, const char* tag) {
    return document->createElement(XName(tag).Get());
}

// Releases a document on every way out of a scope.
class DocumentHolder {
public:
    explicit DocumentHolder(DOMDocument* document) : fpDocument(document) {}
    ~DocumentHolder() {
        if (fpDocument != nullptr) fpDocument->release();
    }
    DocumentHolder(const DocumentHolder&) = delete;
    DocumentHolder& operator=(const DocumentHolder&) = delete;
    DOMDocument* Get() const { return fpDocument; }

private:
    DOMDocument* fpDocument;
};

// Reads the stream to its end in chunks, keeping each chunk up to its first zero byte. A stream
// that throws ends the reading with what was read.
std::string ReadText(std::istream& in) {
    std::string text;
    char chunk[kReadChunk];
    try {
        while (in) {
            in.read(chunk, kReadChunk);
            const std::streamsize got = in.gcount();
            if (got <= 0) break;
            const void* zero = std::memchr(chunk, 0, static_cast<std::size_t>(got));
            const std::size_t keep = zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - chunk)
                                                     : static_cast<std::size_t>(got);
            text.append(chunk, keep);
        }
    } catch (const std::exception&) {
    }
    return text;
}

// Parses the text (up to its first zero byte) with the safe parser; false when the parser
// reports an error or throws. The parser keeps the document.
bool ParseText(AkXML_820::AkXSafeDOMParser& parser, const std::string& text) {
    const char* bytes = text.c_str();
    try {
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes), std::strlen(bytes), "", false);
        parser.parse(source);
        return parser.getErrorCount() == 0;
    } catch (const XMLException&) {
    } catch (const SAXException&) {
    } catch (const DOMException&) {
    } catch (const OutOfMemoryException&) {
    } catch (const std::exception&) {
    }
    return false;
}

// The message of the exception being handled (call only from a handler): the standard
// library's and the parser library's exceptions; any other exception passes on.
std::string HandledExceptionText(PMMLMerge& merge) {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (const DOMLSException& e) {
        return merge.transcode(e.getMessage());
    } catch (const DOMException& e) {
        return merge.transcode(e.getMessage());
    } catch (const XMLException& e) {
        return merge.transcode(e.getMessage());
    } catch (const OutOfMemoryException& e) {
        return merge.transcode(e.getMessage());
    }
}

} // namespace

class PMMLMerge::NameIndex {
public:
    void Add(DOMElement* element) { fBuckets[Key(element->getAttribute(kNameX))].push_back(element); }
    // The element and its following sibling elements.
    void AddFrom(DOMElement* first) {
        for (DOMElement* element = first; element != nullptr; element = NextElement(element)) Add(element);
    }
    DOMElement* Find(const XMLCh* name) const {
        const auto bucket = fBuckets.find(Key(name));
        if (bucket == fBuckets.end()) return nullptr;
        for (DOMElement* element : bucket->second)
            if (EqualIgnoringCase(element->getAttribute(kNameX), name)) return element;
        return nullptr;
    }
    DOMElement* Find(const std::string& name) const { return Find(XName(name).Get()); }

private:
    // Names equal ignoring case share their key: case folding keeps the length, ASCII letters
    // go to lower case, and the letters that have a case partner outside ASCII (i, k, s) and
    // every other character outside ASCII become one wildcard.
    static std::u16string Key(const XMLCh* name) {
        std::u16string key;
        for (const XMLCh* p = name; *p != 0; ++p) {
            XMLCh c = *p < 0x80 ? AsciiLower(*p) : kWildcard;
            if (c == u'i' || c == u'k' || c == u's') c = kWildcard;
            key.push_back(c);
        }
        return key;
    }
    static constexpr XMLCh kWildcard = 0xFFFF;

    std::unordered_map<std::u16string, std::vector<DOMElement*>> fBuckets;
};

PMMLMerge::PMMLMerge() = default;

PMMLMerge::PMMLMerge(const PMMLMerge&) : fPlatform() {}

PMMLMerge::~PMMLMerge() = default;

std::string PMMLMerge::transcode(const XMLCh* text) { return AkXML_820::ToUTF8(text); }

// ---------------------------------------------------------------------------------------------
// Entries

int PMMLMerge::mergePMML(std::istream& transformation, std::istream& model, std::ostream& merged, std::string& error) {
    const std::string transformationText = ReadText(transformation);
    const std::string modelText = ReadText(model);
    if (transformationText.empty()) return PMMLMergeResult::kBadTransformation;
    if (modelText.empty()) return PMMLMergeResult::kBadModel;
    std::string text;
    const int code = mergePMML(transformationText, modelText, text, error);
    if (code == PMMLMergeResult::kMerged) merged << text;
    return code;
}

int PMMLMerge::mergePMML(std::string transformation, std::string model, std::string& merged, std::string& error) {
    if (!fPlatform.IsOK()) {
        error = PMMLMergeResult::kNoDomText;
        return PMMLMergeResult::kDomFailure;
    }
    AkXML_820::AkXSafeDOMParser transformationParser;
    if (!ParseText(transformationParser, transformation)) return PMMLMergeResult::kBadTransformation;
    AkXML_820::AkXSafeDOMParser modelParser;
    if (!ParseText(modelParser, model)) return PMMLMergeResult::kBadModel;

    DOMDocument* document = nullptr;
    int code = mergePMML(transformationParser.getDocument(), modelParser.getDocument(), document, error);
    if (code != PMMLMergeResult::kMerged) return code;
    const DocumentHolder holder(document);
    std::string text;
    code = Serialise(document, text, error);
    if (code == PMMLMergeResult::kMerged) merged = std::move(text);
    return code;
}

int PMMLMerge::mergePMML(DOMDocument* transformation, DOMDocument* model, DOMDocument*& merged, std::string& error) {
    if (!checkTransPMML(transformation)) return PMMLMergeResult::kBadTransformation;
    if (!checkModelPMML(model)) return PMMLMergeResult::kBadModel;
    const std::string prefix = PMMLMergeResult::kExceptionPrefix;
    try {
        return Assemble(transformation, model, merged, error);
    } catch (...) {
        error = prefix + HandledExceptionText(*this);
    }
    return PMMLMergeResult::kDomFailure;
}

int PMMLMerge::Serialise(DOMDocument* document, std::string& text, std::string& error) {
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(XName("Core").Get());
    if (implementation == nullptr) {
        error = PMMLMergeResult::kNoDomText;
        return PMMLMergeResult::kDomFailure;
    }
    const std::string prefix = PMMLMergeResult::kExceptionPrefix;
    DOMLSSerializer* writer = nullptr;
    XMLCh* written = nullptr;
    try {
        writer = implementation->createLSSerializer();
        DOMConfiguration* config = writer->getDomConfig();
        if (config->canSetParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true))
            config->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true);
        if (config->canSetParameter(XMLUni::fgDOMWRTBOM, false)) config->setParameter(XMLUni::fgDOMWRTBOM, false);
        written = writer->writeToString(document);
        if (written != nullptr) text = transcode(written);
        if (text.empty()) throw std::runtime_error("the merged document could not be written");
    } catch (...) {
        error = prefix + HandledExceptionText(*this);
    }
    if (written != nullptr) XMLString::release(&written);
    if (writer != nullptr) writer->release();
    if (text.empty()) return PMMLMergeResult::kDomFailure;
    const std::size_t at = text.find(kUTF16Declaration);
    if (at != std::string::npos) text.replace(at, sizeof kUTF16Declaration - 1, kUTF8Declaration);
    return PMMLMergeResult::kMerged;
}

// ---------------------------------------------------------------------------------------------
// Shape checks

bool PMMLMerge::checkTransPMML(DOMDocument* document) {
    if (document == nullptr) return false;
    const DOMElement* root = document->getDocumentElement();
    if (!TagNameEquals(root, kPMML)) return false;
    const DOMElement* element = GetFirstChildElmt(root, nullptr);
    if (!TagNameEquals(element, kHeader)) return false;
    element = NextElement(element);
    if (!TagNameEquals(element, kDataDictionary)) return false;
    element = NextElement(element);
    if (element == nullptr) return false;
    if (TagNameEquals(element, kMiningBuildTask)) element = NextElement(element);
    return TagNameEquals(element, kTransformationDictionary);
}

bool PMMLMerge::checkModelPMML(DOMDocument* document) {
    if (document == nullptr) return false;
    const DOMElement* root = document->getDocumentElement();
    if (!TagNameEquals(root, kPMML)) return false;
    bool versionAccepted = false;
    for (const char* version : kAcceptedVersions)
        versionAccepted = versionAccepted || AttributeIs(root, kVersion, version);
    if (!versionAccepted) return false;

    const DOMElement* element = GetFirstChildElmt(root, nullptr);
    if (!TagNameEquals(element, kHeader)) return false;
    element = NextElement(element);
    // Each dictionary or optional element that is present must be followed by another element.
    if (TagNameEquals(element, kMiningBuildTask)) element = NextElement(element);
    if (!TagNameEquals(element, kDataDictionary)) return false;
    element = NextElement(element);
    if (element == nullptr) return false;
    if (TagNameEquals(element, kMiningBuildTask)) {
        element = NextElement(element);
        if (element == nullptr) return false;
    }
    if (TagNameEquals(element, kTransformationDictionary)) {
        element = NextElement(element);
        if (element == nullptr) return false;
    }
    if (TagNameEquals(element, kExtension)) return true;

    while (element != nullptr) {
        if (!IsModelElement(element)) return false;
        const DOMElement* child = GetFirstChildElmt(element, nullptr);
        if (child == nullptr) return false;
        while (TagNameEquals(child, kExtension)) child = NextElement(child);
        if (!TagNameEquals(child, kMiningSchema)) return false;
        element = NextElement(element);
        while (TagNameEquals(element, kExtension)) element = NextElement(element);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Assembly

int PMMLMerge::Assemble(DOMDocument* transformation, DOMDocument* model, DOMDocument*& merged, std::string& error) {
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(XName("Core").Get());
    if (implementation == nullptr) {
        error = PMMLMergeResult::kNoDomText;
        return PMMLMergeResult::kDomFailure;
    }
    const DocumentHolder holder(implementation->createDocument());
    DOMDocument* document = holder.Get();

    DOMElement* root = static_cast<DOMElement*>(document->importNode(model->getDocumentElement(), false));
    document->appendChild(root);

    DOMElement* header = getTheElement(model, "PMML/Header", 0);
    if (header == nullptr) return PMMLMergeResult::kBadModel;
    root->appendChild(importElement(document, header));
    if (DOMElement* task = getTheElement(model, "PMML/MiningBuildTask", 0))
        root->appendChild(importElement(document, task));

    DOMElement* dataDictionary = NewElement(document, kDataDictionary);
    root->appendChild(dataDictionary);
    DOMElement* transformations = NewElement(document, kTransformationDictionary);
    root->appendChild(transformations);

    // Derived fields: the transformation document's first, then the model's own; the first of
    // two namesakes wins.
    // The two merged dictionaries only grow, so an index of each answers as findElement would.
    NameIndex derivedIndex;
    NameIndex dataIndex;
    auto copyInto = [&](DOMElement* dictionary, NameIndex& index, DOMElement* child) {
        DOMElement* copy = importElement(document, child);
        dictionary->appendChild(copy);
        index.Add(copy);
    };
    DOMElement* derivedSource = getTheElement(transformation, "PMML/TransformationDictionary", 0);
    if (derivedSource == nullptr) return PMMLMergeResult::kBadTransformation;
    for (DOMElement* child = GetFirstChildElmt(derivedSource, nullptr); child != nullptr; child = NextElement(child))
        if (derivedIndex.Find(child->getAttribute(kNameX)) == nullptr) copyInto(transformations, derivedIndex, child);
    if (DOMElement* modelDerived = getTheElement(model, "PMML/TransformationDictionary", 0)) {
        for (DOMElement* child = GetFirstChildElmt(modelDerived, nullptr); child != nullptr; child = NextElement(child))
            if (derivedIndex.Find(child->getAttribute(kNameX)) == nullptr)
                copyInto(transformations, derivedIndex, child);
    }

    // Data fields of the model; one that is a derived field hands its information to it.
    DOMElement* modelData = getTheElement(model, "PMML/DataDictionary", 0);
    if (modelData == nullptr) return PMMLMergeResult::kBadModel;
    for (DOMElement* child = GetFirstChildElmt(modelData, nullptr); child != nullptr; child = NextElement(child)) {
        const XMLCh* name = child->getAttribute(kNameX);
        DOMElement* derived = derivedIndex.Find(name);
        const bool inData = dataIndex.Find(name) != nullptr;
        if (derived == nullptr && !inData) {
            copyInto(dataDictionary, dataIndex, child);
        } else if (derived != nullptr && !inData) {
            clearValues(derived);
            copyValues(child, derived);
        }
    }

    // The raw fields of the transformation document that the model does not have.
    DOMElement* transformationData = getTheElement(transformation, "PMML/DataDictionary", 0);
    if (transformationData == nullptr) return PMMLMergeResult::kBadTransformation;
    for (DOMElement* child = GetFirstChildElmt(transformationData, nullptr); child != nullptr;
         child = NextElement(child))
        if (dataIndex.Find(child->getAttribute(kNameX)) == nullptr) copyInto(dataDictionary, dataIndex, child);

    // Extensions and models after the model's DataDictionary, each model's schemas rewritten.
    for (DOMElement* element = NextElement(modelData); element != nullptr; element = NextElement(element)) {
        if (TagNameEquals(element, kExtension)) {
            root->appendChild(importElement(document, element));
            continue;
        }
        if (getTheElement(element, kMiningSchema, 0) == nullptr) continue;
        DOMElement* copy = importElement(document, element);
        int code = RewriteMiningSchema(getTheElement(copy, kMiningSchema, 0), transformations, error);
        if (code != PMMLMergeResult::kMerged) return code;
        root->appendChild(copy);
        if (!TagNameEquals(element, kMiningModel)) continue;
        DOMElement* segmentation = getTheElement(copy, "Segmentation", 0);
        if (segmentation == nullptr) continue;
        for (int i = 0;; ++i) {
            DOMElement* segment = getTheElement(segmentation, "Segment", i);
            if (segment == nullptr) break;
            DOMElement* schema = getTheElement(segment, "GeneralRegressionModel/MiningSchema", 0);
            if (schema == nullptr) break;
            code = RewriteMiningSchema(schema, transformations, error);
            if (code != PMMLMergeResult::kMerged) return code;
        }
    }

    merged = static_cast<DOMDocument*>(document->cloneNode(true));
    return PMMLMergeResult::kMerged;
}

// ---------------------------------------------------------------------------------------------
// Finder and copier

DOMElement* PMMLMerge::getTheElement(DOMNode* node, std::string path, int index) {
    DOMNode* current = node;
    std::size_t position = 0;
    while (current != nullptr) {
        std::string step;
        bool last;
        if (position < path.size() && path[position] == '@') {
            // An attribute step holds a value that may itself contain "/": it ends the path.
            step = path.substr(position);
            last = true;
        } else {
            const std::size_t slash = path.find('/', position);
            last = slash == std::string::npos;
            step = path.substr(position, last ? std::string::npos : slash - position);
            position = last ? path.size() : slash + 1;
        }
        int wanted = last ? index : 0;
        DOMElement* found = nullptr;
        if (!step.empty() && step[0] == '@') {
            const std::size_t equals = step.find('=');
            const XName attribute(step.substr(1, equals == std::string::npos ? std::string::npos : equals - 1));
            const XName value(equals == std::string::npos ? std::string() : step.substr(equals + 1));
            for (DOMElement* element = AsElement(current, nullptr); element != nullptr; element = NextElement(element)) {
                if (EqualIgnoringCase(element->getAttribute(attribute.Get()), value.Get()) &&
                    wanted-- == 0) {
                    found = element;
                    break;
                }
            }
        } else if (current->getNodeType() == DOMNode::DOCUMENT_NODE) {
            DOMElement* root = static_cast<DOMDocument*>(current)->getDocumentElement();
            if (TagNameEquals(root, step.c_str()) && wanted == 0) found = root;
        } else {
            for (DOMElement* child = GetFirstChildElmt(current, step.c_str()); child != nullptr;
                 child = GetNextSiblingElmt(child, step.c_str())) {
                if (wanted-- == 0) {
                    found = child;
                    break;
                }
            }
        }
        if (found == nullptr || last) return found;
        current = found;
    }
    return nullptr;
}

DOMElement* PMMLMerge::findElement(DOMElement* parent, DOMElement* field) {
    if (parent == nullptr || field == nullptr) return nullptr;
    for (DOMElement* child = GetFirstChildElmt(parent, nullptr); child != nullptr; child = NextElement(child))
        if (SameName(child, field)) return child;
    return nullptr;
}

DOMElement* PMMLMerge::importElement(DOMDocument* document, DOMElement* element) {
    DOMElement* copy = static_cast<DOMElement*>(document->importNode(element, false));
    // Pairs of a source element and its copy whose children are still to be copied; a stack
    // instead of recursion, so that a deep document cannot exhaust the call stack.
    std::vector<std::pair<DOMElement*, DOMElement*>> pending{{element, copy}};
    while (!pending.empty()) {
        const auto [source, target] = pending.back();
        pending.pop_back();
        for (DOMNode* child = source->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            const DOMNode::NodeType type = child->getNodeType();
            if (type == DOMNode::ELEMENT_NODE) {
                DOMElement* childCopy = static_cast<DOMElement*>(document->importNode(child, false));
                target->appendChild(childCopy);
                pending.emplace_back(static_cast<DOMElement*>(child), childCopy);
            } else if (type == DOMNode::TEXT_NODE) {
                target->appendChild(document->importNode(child, false));
            }
        }
    }
    return copy;
}

// ---------------------------------------------------------------------------------------------
// Mining schema and field updates

bool PMMLMerge::processMiningSchema(DOMElement* schema, DOMElement* transformations, std::string& error) {
    return RewriteMiningSchema(schema, transformations, error) == PMMLMergeResult::kMerged;
}

int PMMLMerge::RewriteMiningSchema(DOMElement* schema, DOMElement* transformations, std::string& error) {
    if (schema == nullptr || transformations == nullptr || schema->getFirstChild() == nullptr)
        return PMMLMergeResult::kMerged;
    // Only the schema's own children are walked. The fields appended on the way are those no
    // DerivedField was found for; should another element of the dictionary carry such a name
    // (an Extension before the first DerivedField), walking them would move and add them again
    // without end.
    const DOMNode* lastOwn = schema->getLastChild();
    DOMElement* extension = nullptr;
    std::vector<std::string> names;
    // The dictionary does not change while the schema is rewritten: index its elements once,
    // all of them (for the schema's fields) and from the first DerivedField on (for the fields
    // that derived fields read).
    NameIndex children;
    children.AddFrom(GetFirstChildElmt(transformations, nullptr));
    NameIndex derivedFields;
    derivedFields.AddFrom(GetFirstChildElmt(transformations, kDerivedField));
    bool walked = false;
    for (DOMNode* child = schema->getFirstChild(); child != nullptr && !walked;) {
        DOMNode* next = child->getNextSibling();
        walked = child == lastOwn;
        DOMElement* field = AsElement(child, nullptr);
        DOMElement* derived = field != nullptr ? children.Find(field->getAttribute(kNameX)) : nullptr;
        if (derived != nullptr) {
            const bool predicted = AttributeIs(field, kUsageType, kPredicted);
            names.clear();
            getRelativeVars(derived, names);
            if (!OriginalVars(names, derivedFields)) return PMMLMergeResult::kBadTransformation;
            if (extension == nullptr) {
                extension = NewExtension(schema->getOwnerDocument(), kDerivedFields);
                extension->appendChild(schema->removeChild(field));
                InsertFirst(schema, extension);
            } else {
                extension->appendChild(field);
            }
            if (!predicted && !addMiningFields(schema, names, error)) return PMMLMergeResult::kSchemaNotRewritten;
        }
        child = next;
    }
    return PMMLMergeResult::kMerged;
}

bool PMMLMerge::getRelativeVars(DOMElement* element, std::vector<std::string>& names) {
    if (element == nullptr) return true;
    const XName fieldName(kField);
    // Depth first in document order; the stack holds the siblings to come back to.
    std::vector<DOMNode*> resume;
    DOMNode* node = element->getFirstChild();
    for (;;) {
        if (node == nullptr) {
            if (resume.empty()) break;
            node = resume.back();
            resume.pop_back();
            continue;
        }
        DOMNode* next = node->getNextSibling();
        DOMElement* child = AsElement(node, nullptr);
        if (child == nullptr) {
            node = next;
            continue;
        }
        bool refers = false;
        for (const char* tag : kReferringElements) refers = refers || TagNameEquals(child, tag);
        if (refers) {
            const std::string field = transcode(child->getAttribute(fieldName.Get()));
            if (!field.empty() && std::find(names.begin(), names.end(), field) == names.end()) names.push_back(field);
            node = next;
        } else {
            resume.push_back(next);
            node = child->getFirstChild();
        }
    }
    return true;
}

bool PMMLMerge::getOriginalVars(DOMElement* transformations, std::vector<std::string>& names) {
    // The lookup of "DerivedField/@name=" + name: the first DerivedField child and its
    // following siblings.
    NameIndex derivedFields;
    if (transformations != nullptr) derivedFields.AddFrom(GetFirstChildElmt(transformations, kDerivedField));
    return OriginalVars(names, derivedFields);
}

bool PMMLMerge::OriginalVars(std::vector<std::string>& names, const NameIndex& derivedFields) {
    auto derivedField = [&](const std::string& name) { return derivedFields.Find(name); };

    // A derived field that depends on itself would be expanded forever: look for a cycle first,
    // depth first over the derived fields that the list reaches.
    struct Frame {
        const DOMElement* field;
        std::vector<std::string> references;
        std::size_t next;
    };
    std::unordered_set<const DOMElement*> onPath;
    std::unordered_set<const DOMElement*> finished;
    std::vector<Frame> path;
    auto enter = [&](DOMElement* field) {
        Frame frame{field, {}, 0};
        getRelativeVars(field, frame.references);
        onPath.insert(field);
        path.push_back(std::move(frame));
    };
    for (const std::string& name : names) {
        DOMElement* start = derivedField(name);
        if (start == nullptr || finished.count(start) != 0) continue;
        enter(start);
        while (!path.empty()) {
            Frame& top = path.back();
            if (top.next == top.references.size()) {
                onPath.erase(top.field);
                finished.insert(top.field);
                path.pop_back();
                continue;
            }
            DOMElement* reference = derivedField(top.references[top.next++]);
            if (reference == nullptr || finished.count(reference) != 0) continue;
            if (onPath.count(reference) != 0) return false;
            enter(reference);
        }
    }

    // Replace each derived field by its references until only raw fields are left. A derived
    // field met a second time adds nothing new (its raw fields are already listed), so it is
    // only removed.
    std::unordered_set<const DOMElement*> expanded;
    std::size_t i = 0;
    while (i < names.size()) {
        DOMElement* field = derivedField(names[i]);
        if (field == nullptr) {
            ++i;
            continue;
        }
        names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
        if (expanded.insert(field).second) getRelativeVars(field, names);
    }
    return true;
}

bool PMMLMerge::addMiningFields(DOMElement* schema, std::vector<std::string>& names, std::string& error) {
    for (const std::string& name : names) {
        DOMElement* field = getTheElement(schema, kMiningFieldPath + name, 0);
        if (field != nullptr) {
            if (AttributeIs(field, kUsageType, kPredicted)) {
                error = name;
                return false;
            }
            continue;
        }
        DOMElement* added = NewElement(schema->getOwnerDocument(), kMiningField);
        added->setAttribute(XName(kName).Get(), XName(name).Get());
        schema->appendChild(added);
    }
    return true;
}

void PMMLMerge::clearValues(DOMElement* derivedField) {
    if (derivedField == nullptr) return;
    DOMNode* child = derivedField->getFirstChild();
    while (child != nullptr) {
        DOMNode* next = child->getNextSibling();
        if (IsElement(child, kValue)) derivedField->removeChild(child)->release();
        child = next;
    }
}

void PMMLMerge::copyValues(DOMElement* dataField, DOMElement* derivedField) {
    if (dataField == nullptr || derivedField == nullptr) return;
    DOMDocument* document = derivedField->getOwnerDocument();
    DOMElement* missing = NewExtension(document, kMissingValues);
    derivedField->setAttribute(XName(kOptype).Get(), Attribute(dataField, kOptype));

    // An invalid range comes as two extensions, one bound each, possibly apart; the first one
    // seen waits here for the other.
    bool boundPending = false;
    XText pendingBound;
    for (DOMElement* child = GetFirstChildElmt(dataField, nullptr); child != nullptr; child = NextElement(child)) {
        if (TagNameEquals(child, kValue)) {
            DOMElement* copy = importElement(document, child);
            if (AttributeIs(child, kProperty, kMissing))
                missing->appendChild(copy);
            else
                derivedField->appendChild(copy);
        } else if (TagNameEquals(child, kInterval)) {
            DOMElement* holder = NewExtension(document, kVariableInterval);
            holder->appendChild(importElement(document, child));
            InsertFirst(derivedField, holder);
        } else if (TagNameEquals(child, kExtension)) {
            const bool lower = AttributeIs(child, kName, kInvalidRangeLower);
            const bool upper = AttributeIs(child, kName, kInvalidRangeUpper);
            if (!lower && !upper) {
                InsertFirst(derivedField, importElement(document, child));
                continue;
            }
            const XText bound = Attribute(child, kValueAttribute);
            if (!boundPending) {
                boundPending = !bound.empty();
                pendingBound = bound;
                continue;
            }
            // This bound completes the pair: its own value is the bound its name says, the
            // pending value the other one.
            const XText& lowerBound = lower ? bound : pendingBound;
            const XText& upperBound = lower ? pendingBound : bound;
            if (!lowerBound.empty() && !upperBound.empty()) {
                DOMElement* interval = NewElement(document, kInterval);
                interval->setAttribute(XName(kClosure).Get(), XName(kClosedClosed).Get());
                interval->setAttribute(XName(kLeftMargin).Get(), lowerBound.c_str());
                interval->setAttribute(XName(kRightMargin).Get(), upperBound.c_str());
                missing->appendChild(interval);
            }
            boundPending = false;
            pendingBound.clear();
        }
    }
    if (missing->getFirstChild() != nullptr)
        InsertFirst(derivedField, missing);
    else
        missing->release();
}

} // namespace PMMLMerge_810
