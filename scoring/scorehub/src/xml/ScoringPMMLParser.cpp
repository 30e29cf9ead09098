// The dictionary side of the scoring road's PMML reader: dictionary sections into variables,
// Parameter lists into settings, and the cut points of a discretized field.
#include "scorehub/xml/ScoringPMMLParser.h"

#include "scorehub/ScoringStatus.h"
#include "scorehub/diag/ScoringMutex.h"
#include "scorehub/diag/ScoringTrace.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkEncoder.h"
#include "statbase/xml/XMLElement.h"
#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXInputSource.h"
#include "xmlparse/AkXPlatformInit.h"
#include "xmlparse/AkXSafeParser.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/XMLException.hpp>

#include <cfloat>
#include <memory>
#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace AkScoring_820 {

using AkCommon_820::AkStatus;
using AkXML_820::AkCatVar;
using AkXML_820::AkVarList;
using AkXML_820::IAkEncoder;
using AkXML_820::IAkVariable;
using AkXML_820::XMLElement;

namespace {

const char* const kTraceFile = "scoring.log";

// What a field's values are read as.
enum class Reading { kNumbers, kTexts };

// The storage and the reading of a field by its attributes; known false for an unknown
// "dataType".
struct StorageChoice {
    IAkVariable::VariableStorage storage;
    Reading reading;
    bool known;
};

// The first rule that matches wins: a recognised storage type, then the data type, then the
// continuous flag when there is no data type. For example, storage type "numeric" with data type
// "string" gives RealStorage read as numbers, while "dateDaysSince[1970]" alone gives DateStorage.
// A storage type other than "string" and "numeric" is passed over.
StorageChoice ChooseStorage(const std::string& storageType, bool hasStorageType, const std::string& dataType,
                            bool hasDataType, bool continuous) {
    if (hasStorageType && storageType == "string") return {IAkVariable::StringStorage, Reading::kTexts, true};
    if (hasStorageType && storageType == "numeric") return {IAkVariable::RealStorage, Reading::kNumbers, true};
    if (!hasDataType) {
        return continuous ? StorageChoice{IAkVariable::RealStorage, Reading::kNumbers, true}
                          : StorageChoice{IAkVariable::StringStorage, Reading::kTexts, true};
    }
    if (dataType == "string") return {IAkVariable::StringStorage, Reading::kTexts, true};
    for (const char* epoch : {"[0]", "[1960]", "[1970]", "[1980]"}) {
        if (dataType == std::string("dateDaysSince") + epoch) return {IAkVariable::DateStorage, Reading::kNumbers, true};
        if (dataType == std::string("dateTimeSecondsSince") + epoch) {
            return {IAkVariable::TimestampStorage, Reading::kNumbers, true};
        }
    }
    if (dataType == "timeSeconds") return {IAkVariable::TimeStorage, Reading::kNumbers, true};
    // The plain date and time names are stored as RealStorage; the names that carry an epoch, and
    // "timeSeconds", were given a date or time storage above.
    for (const char* real : {"double", "float", "date", "time", "dateTime"}) {
        if (dataType == real) return {IAkVariable::RealStorage, Reading::kNumbers, true};
    }
    if (dataType == "integer" || dataType == "boolean") return {IAkVariable::IntegerStorage, Reading::kNumbers, true};
    // ReadField turns known == false into a kBadValueText error, so the storage and reading
    // returned here are mere fillers.
    return {IAkVariable::UndefinedStorage, Reading::kNumbers, false};
}

// What the Extension pairs of a field say.
struct FieldExtensions {
    // The has... members keep an Extension that is present with an empty value apart from one that
    // is absent. When a key is repeated, the last one read stands.
    bool flag = false;
    bool stringStorage = false;
    bool hasTrueValue = false;
    std::string trueValue;
    bool hasFormat = false;
    bool hasWidth = false;
    std::string width;
    bool hasDecimals = false;
    std::string decimals;
};

// The valid and missing values and labels of a field as read.
struct FieldValues {
    // An empty label is not stored, so a label list can be shorter than its value list. ReadField
    // compares the sizes of the valid lists before it pairs them.
    std::vector<double> validNumbers;
    std::vector<double> missingNumbers;
    std::vector<std::string> validTexts;
    std::vector<std::string> missingTexts;
    std::vector<std::string> validLabels;
    std::vector<std::string> missingLabels;
    // The outermost finite doubles stand for a bound that was not given; ReadField tests
    // missingLow and missingHigh against them before it sets a missing interval.
    double minimum = -DBL_MAX;
    double maximum = DBL_MAX;
    double missingLow = -DBL_MAX;
    double missingHigh = DBL_MAX;
};

// The display format element of a field; null when the field has none.
std::unique_ptr<XMLElement> DisplayFormat(IAkVariable::VariableStorage storage, const FieldExtensions& ext) {
    // Date, time and timestamp storage do not count as numeric here, so such fields get null. One
    // of the three number settings is enough: a field with nothing but decimals "2" gets a
    // NumberFormat with decimalPlaces "2" and an empty width.
    const bool numeric = storage == IAkVariable::IntegerStorage || storage == IAkVariable::RealStorage;
    if (numeric && (ext.hasFormat || ext.hasWidth || ext.hasDecimals)) {
        auto element = std::make_unique<XMLElement>("NumberFormat");
        element->AddAttribute("name", "");
        element->AddAttribute("formatType", "standard");
        element->AddAttribute("width", ext.width);
        element->AddAttribute("decimalPlaces", ext.decimals);
        element->AddAttribute("decimalSymbol", "local");
        element->AddAttribute("groupingSymbol", "none");
        return element;
    }
    if (storage == IAkVariable::StringStorage && ext.hasWidth) {
        auto element = std::make_unique<XMLElement>("StringFormat");
        element->AddAttribute("name", "");
        element->AddAttribute("hexadecimal", "false");
        element->AddAttribute("width", ext.width);
        return element;
    }
    return nullptr;
}

} // namespace

template <typename... Texts>
AkStatus ScoringPMMLParser::Fail(long code, const Texts&... texts) const {
    // The message is collected before the status is made, so a reader reports and leaves in one
    // step with "return Fail(...)". The texts are passed on in the order given.
    CollectMsgs(static_cast<int>(code), texts...);
    return ScoringStatus::Error(code);
}

ScoringPMMLParser::ScoringPMMLParser() = default;

ScoringPMMLParser::ScoringPMMLParser(const std::string& encoding) : fEncoding(encoding) { CreateTranscoder(encoding); }

ScoringPMMLParser::~ScoringPMMLParser() {
    // Without a parser there is no running library to stop here: FillVarList releases the platform
    // itself when start-up fails.
    if (fpParser == nullptr) return;
    // The parser goes before the library is stopped; the transcoder (a library object too)
    // goes while it still runs.
    ScoringMutexLock lock(ScoringMutexContainer::GetMutex());
    fpParser.reset();
    FreeTranscoder();
    fpPlatform.reset();
}

std::string ScoringPMMLParser::AttributeText(const DOMElement* element, const std::string& name) const {
    return ToString(GetAttribute(element, name));
}

// The first call starts the XML library and makes the parser; later calls reuse both. A failed
// start stays in fStatus and is returned again without another try, whereas a failed parse is
// forgotten by the next call. The result is kept in fStatus as well as returned.
AkStatus ScoringPMMLParser::FillVarList(AkVarList& list, std::istream& in) {
    fXercesMessage.clear();
    if (fStatus.IsOK() && fpParser == nullptr) {
        ScoringMutexLock lock(ScoringMutexContainer::GetMutex());
        try {
            // The platform has to come first, since a parser can be made and used only while the
            // library runs.
            fpPlatform = std::make_unique<AkXML_820::AkXPlatformInit>();
            if (fpPlatform->IsOK()) fpParser = std::make_unique<AkXML_820::AkXSafeDOMParser>();
        } catch (const XMLException& e) {
            fXercesMessage = ToString(e.getMessage());
        } catch (...) {
        }
        if (fpParser == nullptr) {
            // The destructor returns before taking the lock when there is no parser, so a platform
            // left without one is released here, while the lock is still held.
            fpPlatform.reset();
            logTrace(kTraceFile, 2, "  Exception:Function:%s; Line:%d", "InitXerces", __LINE__);
            fStatus = Fail(ScoringStatus::kXmlStartFailed);
        }
    }
    if (fpParser == nullptr) return fStatus;

    // The section overload returns at once on a bad fStatus, so the error of an earlier document
    // must be dropped before this one is read.
    fStatus = AkStatus();
    DOMDocument* document = nullptr;
    try {
        // The parser owns its documents. Those of earlier calls are released here, so no DOM
        // pointer taken from them may be used after this point.
        fpParser->resetDocumentPool();
        AkXML_820::AkXInputSource source(in);
        fpParser->parse(source);
        // A parse can end without an exception and still have counted errors; the document is then
        // left null and takes the same path as one that threw.
        if (fpParser->getErrorCount() == 0) document = fpParser->getDocument();
    } catch (const XMLException& e) {
        fXercesMessage = ToString(e.getMessage());
    } catch (const SAXException& e) {
        fXercesMessage = ToString(e.getMessage());
    } catch (const DOMException& e) {
        fXercesMessage = ToString(e.getMessage());
    } catch (...) {
    }
    if (document == nullptr) {
        logTrace(kTraceFile, 2, "  Exception:Function:%s; Line:%d", "FillVarList", __LINE__);
        fStatus = Fail(ScoringStatus::kXmlParseFailed);
        return fStatus;
    }
    DOMElement* root = document->getDocumentElement();
    if (root == nullptr) {
        fStatus = Fail(ScoringStatus::kNoRootElement);
        return fStatus;
    }
    DOMElement* dataDictionary = nullptr;
    DOMElement* transDictionary = nullptr;
    DOMElement* localTransformations = nullptr;
    // A whole PMML document and a bare section are both accepted. Under a PMML root an absent
    // dictionary stays null and is skipped, so a document with neither is no error and adds
    // nothing to the list.
    if (TagNameEquals(root, "PMML")) {
        dataDictionary = GetFirstChildElement(root, "DataDictionary");
        transDictionary = GetFirstChildElement(root, "TransformationDictionary");
    } else if (TagNameEquals(root, "DataDictionary")) {
        dataDictionary = root;
    } else if (TagNameEquals(root, "TransformationDictionary")) {
        transDictionary = root;
    } else if (TagNameEquals(root, "LocalTransformations")) {
        localTransformations = root;
    } else {
        fStatus = Fail(ScoringStatus::kUnexpectedRoot, ToString(root->getTagName()));
        return fStatus;
    }
    // Data fields go in before derived ones. The plain assignment loses no error: if the first
    // section fails, the call for the second finds the bad fStatus and hands it back unchanged.
    for (DOMElement* section : {dataDictionary, transDictionary, localTransformations}) {
        if (section != nullptr) fStatus = FillVarList(list, section);
    }
    return fStatus;
}

// Works on a section that is already parsed and returns its status without storing it in fStatus.
// A bad fStatus stops it before the first field; a null section adds nothing.
AkStatus ScoringPMMLParser::FillVarList(AkVarList& list, DOMElement* section) {
    AkStatus status = fStatus;
    if (!status.IsOK() || section == nullptr) return status;
    const bool derived = TagNameEquals(section, "TransformationDictionary") || TagNameEquals(section, "LocalTransformations");
    const std::string fieldTag = derived ? "DerivedField" : "DataField";
    // Reading stops at the first field that fails; the fields before it stay in the list.
    for (DOMElement* field = GetFirstChildElement(section, fieldTag); field != nullptr && status.IsOK();
         field = GetNextSiblingElement(field, fieldTag)) {
        status = ReadField(list, field, fieldTag);
    }
    return status;
}

// Reads one field in a fixed order: attributes, Extensions, values, and last the variable itself.
// Extensions precede values because they can change how values are read. The list is not touched
// until the reading has succeeded, so a field refused on the way leaves no variable behind.
AkStatus ScoringPMMLParser::ReadField(AkVarList& list, DOMElement* field, const std::string& fieldTag) {
    const XMLCh* nameText = GetAttribute(field, "name");
    if (nameText == nullptr) return Fail(ScoringStatus::kAttributeMissing, "name", fieldTag);
    const std::string name = ToString(nameText);
    const XMLCh* displayName = GetAttribute(field, "displayName");
    const std::string label = displayName != nullptr ? ToString(displayName) : name;
    const XMLCh* optypeText = GetAttribute(field, "optype");
    if (optypeText == nullptr) return Fail(ScoringStatus::kAttributeMissing, "optype", fieldTag);
    const std::string optype = ToString(optypeText);
    const bool continuous = optype == "continuous";
    const bool ordinal = optype == "ordinal";

    const XMLCh* storageType = GetAttribute(field, "x-storageType");
    const XMLCh* dataType = GetAttribute(field, "dataType");
    StorageChoice choice =
        ChooseStorage(ToString(storageType), storageType != nullptr, ToString(dataType), dataType != nullptr, continuous);
    AkStatus status;
    // The error is held rather than returned: it keeps the child loop below from starting, and the
    // check after that loop returns before the list is touched.
    if (!choice.known) status = Fail(ScoringStatus::kBadValueText, ToString(dataType), "dataType", fieldTag);

    FieldExtensions ext;
    // One walk of the field finds its Extensions at any depth.
    for (const DOMElement* extension : AkXML_820::ElementsBelow(field, "Extension")) {
        const std::string key = AttributeText(extension, "name");
        const std::string value = AttributeText(extension, "value");
        // Other names are ignored. "width" and "stringLength" fill the same setting, so when 8 is
        // read from one and then 20 from the other, 20 stands.
        if ((key == "measure" || key == "x-measure") && value == "flag") {
            ext.flag = true;
        } else if (key == "storageType" && value == "string") {
            ext.stringStorage = true;
        } else if (key == "flagTypeTrueValue") {
            ext.hasTrueValue = true;
            ext.trueValue = value;
        } else if (key == "format") {
            ext.hasFormat = true;
        } else if (key == "width" || key == "stringLength") {
            ext.hasWidth = true;
            ext.width = value;
        } else if (key == "decimals") {
            ext.hasDecimals = true;
            ext.decimals = value;
        }
    }
    // This has to precede DisplayFormat and the reading of the values, since both go by the
    // choice. A field with data type "integer" and this Extension has its values read as texts.
    if (ext.stringStorage) choice = {IAkVariable::StringStorage, Reading::kTexts, choice.known};
    std::unique_ptr<XMLElement> format = DisplayFormat(choice.storage, ext);

    FieldValues values;
    // Sorts one Value element into the valid or the missing lists. No "property" means valid; a
    // property other than "valid" puts the value among the missing ones.
    auto readValue = [&](const DOMElement* element) {
        if (element->getAttributes() == nullptr || element->getAttributes()->getLength() == 0) return;
        const XMLCh* property = GetAttribute(element, "property");
        const bool valid = property == nullptr || IsEqual(property, "valid");
        const XMLCh* valueText = GetAttribute(element, "value");
        if (choice.reading == Reading::kNumbers) {
            double number = 0.0;
            // A result of 0 means that a number was read; with another result the value is left
            // out.
            if (GetDoubleAttribute(element, "value", number) == 0) {
                (valid ? values.validNumbers : values.missingNumbers).push_back(number);
            }
        } else if (valueText != nullptr) {
            (valid ? values.validTexts : values.missingTexts).push_back(ToString(valueText));
        }
        const XMLCh* displayValue = GetAttribute(element, "displayValue");
        // The value's own text serves as the label when there is no display text, so a field
        // without display texts still gets a label for each value that has text.
        const std::string valueLabel = ToString(displayValue != nullptr ? displayValue : valueText);
        if (!valueLabel.empty()) (valid ? values.validLabels : values.missingLabels).push_back(valueLabel);
    };
    // Direct children only, unlike the Extension walk above, which goes to any depth.
    for (DOMElement* child = GetFirstChildElement(field); child != nullptr && status.IsOK();
         child = GetNextSiblingElement(child)) {
        if (TagNameEquals(child, "Value")) {
            readValue(child);
        } else if (TagNameEquals(child, "Interval")) {
            // Margins are numbers, so a field read as texts passes over its intervals.
            if (choice.reading != Reading::kNumbers) continue;
            double minimum = -DBL_MAX;
            double maximum = DBL_MAX;
            // A result of 1 is refused as unreadable text. A margin that is not given keeps its
            // outermost value: leftMargin 0 alone yields 0 to DBL_MAX. A later Interval replaces
            // the bounds of an earlier one.
            if (GetDoubleAttribute(child, "leftMargin", minimum) == 1) {
                status = Fail(ScoringStatus::kBadValueText, AttributeText(child, "leftMargin"), "leftMargin", "Interval");
            } else if (GetDoubleAttribute(child, "rightMargin", maximum) == 1) {
                status = Fail(ScoringStatus::kBadValueText, AttributeText(child, "rightMargin"), "rightMargin", "Interval");
            } else {
                values.minimum = minimum;
                values.maximum = maximum;
            }
        } else if (TagNameEquals(child, "Extension")) {
            const std::string key = AttributeText(child, "name");
            if (key == "MissingValue") {
                for (DOMElement* value = GetFirstChildElement(child, "Value"); value != nullptr;
                     value = GetNextSiblingElement(value, "Value")) {
                    readValue(value);
                }
            } else if (key == "invalidRangeLower" || key == "invalidRangeUpper") {
                double bound = 0.0;
                // The two bounds come from separate Extensions, so one may be set without the
                // other; a bound that cannot be read leaves its side open.
                if (GetDoubleAttribute(child, "value", bound) == 0) {
                    (key == "invalidRangeLower" ? values.missingLow : values.missingHigh) = bound;
                }
            }
        }
    }
    if (!status.IsOK()) return status;

    int index = -1;
    const bool numbers = choice.reading == Reading::kNumbers;
    if (continuous) {
        index = list.AddContVar(name, label, values.minimum, values.maximum, IAkVariable::UndefinedRole, false, -1);
    } else if (numbers) {
        // Without listed values the field starts with 0 categories and its level has to be named;
        // otherwise the element type of the list tells numbers from texts. Labels go along only
        // when there is one for each value: 3 values with 2 labels are added without labels, since
        // the pairs could not be told.
        if (values.validNumbers.empty()) {
            index = list.AddCatVar(name, label, 0, IAkVariable::NumericCategoricalLevel, IAkVariable::UndefinedRole);
        } else if (values.validNumbers.size() == values.validLabels.size()) {
            index = list.AddCatVar(name, label, values.validNumbers, values.validLabels, IAkVariable::UndefinedRole);
        } else {
            index = list.AddCatVar(name, label, values.validNumbers, IAkVariable::UndefinedRole);
        }
    } else {
        if (values.validTexts.empty()) {
            index = list.AddCatVar(name, label, 0, IAkVariable::StringCategoricalLevel, IAkVariable::UndefinedRole);
        } else if (values.validTexts.size() == values.validLabels.size()) {
            index = list.AddCatVar(name, label, values.validTexts, values.validLabels, IAkVariable::UndefinedRole);
        } else {
            index = list.AddCatVar(name, label, values.validTexts, IAkVariable::UndefinedRole);
        }
    }
    // A negative position means that the list did not take the variable, and the steps below need
    // one to work on.
    if (index < 0) return Fail(ScoringStatus::kVariableListFailed);
    IAkVariable* var = list.GetVarAt(index);
    if (var == nullptr) return Fail(ScoringStatus::kVariableListFailed);

    // Missing values and the missing interval live in the encoder, so a variable without one goes
    // on without them.
    if (IAkEncoder* encoder = var->GetEncoder()) {
        auto missingLabel = [&values](size_t i) {
            // A missing value beyond the end of the labels gets an empty label instead of a read
            // out of range.
            return i < values.missingLabels.size() ? values.missingLabels[i] : std::string();
        };
        if (numbers || continuous) {
            for (size_t i = 0; i < values.missingNumbers.size(); ++i) {
                encoder->AddDiscreteUserMissing(values.missingNumbers[i], missingLabel(i));
            }
            // One given bound is enough. With only invalidRangeLower 100 the interval runs from
            // 100 to DBL_MAX; with neither bound no interval is set, as it would cover the whole
            // range.
            if (values.missingLow != -DBL_MAX || values.missingHigh != DBL_MAX) {
                encoder->SetMissingInterval(values.missingLow, values.missingHigh);
            }
        } else {
            for (size_t i = 0; i < values.missingTexts.size(); ++i) {
                encoder->AddDiscreteUserMissing(values.missingTexts[i], missingLabel(i));
            }
        }
    }
    var->SetVariableStorage(choice.storage);
    var->SetFlagVariable(ext.flag);
    if (auto* categorical = dynamic_cast<AkCatVar*>(var)) {
        const IAkEncoder* encoder = categorical->GetEncoder();
        if (ext.hasTrueValue && encoder != nullptr) {
            double number = 0.0;
            const bool byNumber = encoder->GetEncoderType() == IAkEncoder::CatNumEncoderType;
            // For a numeric encoder the true value must parse as a number before it can be
            // encoded; one that does not parse leaves the binary flag unset and is no error.
            const bool readable = !byNumber || ParseDouble(ext.trueValue, number);
            if (readable) {
                const double code = byNumber ? encoder->EncodeConst(number) : encoder->EncodeConst(ext.trueValue);
                // A negative code stands for a true value that is not among the categories, so the
                // flag is set just for one that was found.
                if (code >= 0) categorical->SetBinaryFlag(true, static_cast<int>(code));
            }
        }
        categorical->SetOrdinalFlag(ordinal);
    }
    // The variable takes over the element here; until then the local owner frees it on each early
    // return.
    if (format != nullptr) var->SetFieldFormatElement(format.release());
    return status;
}

// Adds one setting for each Parameter child and stops at the first one without a name; settings
// added before that stay. As in the section overload, a bad fStatus ends the call before any work
// and the result is not stored.
AkStatus ScoringPMMLParser::FillSettings(AkXML_820::AkSettings& settings, DOMElement* element) {
    AkStatus status = fStatus;
    if (!status.IsOK()) return status;
    for (DOMElement* parameter = GetFirstChildElement(element, "Parameter"); parameter != nullptr && status.IsOK();
         parameter = GetNextSiblingElement(parameter, "Parameter")) {
        const XMLCh* name = GetAttribute(parameter, "name");
        if (name == nullptr) {
            status = Fail(ScoringStatus::kAttributeMissing, "name", "Parameter");
            break;
        }
        // The "value" attribute wins over a ListValue child. A Parameter with neither adds no
        // setting and is no error.
        if (const XMLCh* value = GetAttribute(parameter, "value")) {
            settings.AddSetting(ToString(name), ToString(value), false);
        } else if (DOMElement* listValue = GetFirstChildElement(parameter, "ListValue")) {
            std::vector<std::string> items;
            for (DOMElement* item = GetFirstChildElement(listValue, "Value"); item != nullptr;
                 item = GetNextSiblingElement(item, "Value")) {
                // An item without a "value" attribute is skipped, so the list can be shorter than
                // the number of Value elements, down to an empty list.
                if (const XMLCh* text = GetAttribute(item, "value")) items.push_back(ToString(text));
            }
            settings.AddSetting(ToString(name), items, false);
        }
    }
    return status;
}

// Takes the first Discretize of the given field and turns its bins into names and cut points. Bins
// "a" up to 10, "b" from 10 to 20 and "c" from 20 give bins {a, b, c} and cuts {-DBL_MAX, 10, 20,
// DBL_MAX}. With one interval in each bin there is one cut more than there are bins. On false both
// lists are empty.
bool ScoringPMMLParser::SetBinsFrTransDict(DOMElement* transDict, const std::string& field, std::vector<double>& cuts,
                                           std::vector<std::string>& bins) const {
    cuts.clear();
    bins.clear();
    DOMElement* discretize = nullptr;
    for (DOMElement* derived = GetFirstChildElement(transDict, "DerivedField"); derived != nullptr && discretize == nullptr;
         derived = GetNextSiblingElement(derived, "DerivedField")) {
        for (DOMElement* d = GetFirstChildElement(derived, "Discretize"); d != nullptr;
             d = GetNextSiblingElement(d, "Discretize")) {
            // The separate null test keeps a Discretize without a "field" attribute from matching
            // when the wanted name is empty.
            if (d->getAttributes() != nullptr && d->getAttributes()->getLength() > 0 &&
                AttributeText(d, "field") == field && GetAttribute(d, "field") != nullptr) {
                discretize = d;
                break;
            }
        }
    }
    if (discretize == nullptr) return false;
    // Holds the place of the lowest cut until the first interval supplies its left margin.
    cuts.push_back(0.0);
    bool first = true;
    for (DOMElement* bin = GetFirstChildElement(discretize, "DiscretizeBin"); bin != nullptr;
         bin = GetNextSiblingElement(bin, "DiscretizeBin")) {
        bins.push_back(AttributeText(bin, "binValue"));
        for (DOMElement* interval = GetFirstChildElement(bin, "Interval"); interval != nullptr;
             interval = GetNextSiblingElement(interval, "Interval")) {
            // Only the first interval's left margin is used. Later ones are taken to start where
            // the one before ended, so the bins must be listed in ascending order without gaps for
            // the cuts to describe them.
            if (first) {
                double left = -DBL_MAX;
                // Absent and unreadable margins are treated alike here: the side is open, and no
                // error is reported.
                if (GetDoubleAttribute(interval, "leftMargin", left) != 0) left = -DBL_MAX;
                cuts.front() = left;
                first = false;
            }
            double right = DBL_MAX;
            if (GetDoubleAttribute(interval, "rightMargin", right) != 0) right = DBL_MAX;
            cuts.push_back(right);
        }
    }
    return true;
}

} // namespace AkScoring_820
