/*
 * Turns the SAX events of a nearest-neighbour PMML document into two temporary files, a settings
 * document and a text file of training rows. startElement and endElement keep flags that tell
 * where in the document the parser stands, and these decide whether text is copied, collected or
 * dropped. Text to keep goes through one XMLFormatter whose target is this same object, so it
 * comes back transcoded in writeChars, which picks the destination. The settings file is closed
 * when the training data begins, so everything meant for it must be written before that point.
 */
#include "knneval/KnnParserHandlers.h"

#include "knneval/KNNScoreError.h"
#include "knneval/KNNTempFile.h"

#include "pmmlcore/BaseTranslator.h"
#include "pmmlcore/MiningFieldUsage.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/PMMLVersion.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/VlmMessageIds.h"

#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/xml/XMLUtil.h"
#include "xmlparse/AkXDOMUtil.h"

#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/util/XMLString.hpp>

#include <cstdlib>

XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {

namespace {

// Widens byte by byte, so the argument must be plain ASCII: the bytes of a longer UTF-8 sequence
// would each become a character of their own.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::string Text(const XMLCh* text) { return AkXML_820::ToUTF8(text); }

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// Strips blanks, tabs and line ends from both ends and keeps those inside. A text made of nothing
// else gives an empty string.
std::string TrimLayout(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The name here has to agree with kIndexField, which endElement puts at the front of the variable
// names, since both describe the first value of each numbered row.
constexpr const char kIndexLine[] =
    "    <DataField name=\"$CNT_Index\" displayName=\"$CNT_Index\" optype=\"continuous\" dataType=\"integer\"/>";

} // namespace

// Throws KNNScoreError when either file cannot be created. An empty encoding means UTF-8, and the
// same name is used for the formatter and for the XML declaration, so the two cannot disagree.
KnnParserHandlers::KnnParserHandlers(const std::string& encoding, XMLFormatter::UnRepFlags unRep,
                                     const std::string& prefix) {
    const std::string outEncoding = encoding.empty() ? std::string("UTF-8") : encoding;
    fpFormatter.reset(new XMLFormatter(outEncoding.c_str(), this, XMLFormatter::NoEscapes, unRep));
    fpSettings = KNNMakeTempFile(prefix, "knn", "xml", fSettingsName);
    if (fpSettings != nullptr) fpData = KNNMakeTempFile(prefix, "knn", "dat", fDataName);
    // The destructor does not run when a constructor throws, so a settings file that was already
    // created is closed and removed here by hand.
    if (fpSettings == nullptr || fpData == nullptr) {
        if (fpSettings != nullptr) std::fclose(fpSettings);
        KNNRemoveTempFile(fSettingsName);
        fpSettings = nullptr;
        fSettingsName.clear();
        throw KNNScoreError("Could not create a temporary file.", 4);
    }
    Format("<?xml version=\"1.0\" encoding=\"" + outEncoding + "\"?>\n");
}

// Closes what is still open but leaves both files on disk under their names. Rows of an
// InlineTable are flushed only here, because no handler closes the data file on that path, so the
// file must be read after this object is gone.
KnnParserHandlers::~KnnParserHandlers() {
    if (fpSettings != nullptr) std::fclose(fpSettings);
    if (fpData != nullptr) std::fclose(fpData);
}

bool KnnParserHandlers::Is(const XMLCh* name, const char* literal) const { return BaseTranslator::IsEqual(name, literal); }

void KnnParserHandlers::Format(const XMLCh* text, XMLFormatter::EscapeFlags flags) {
    if (text == nullptr) return;
    fpFormatter->formatBuf(text, XMLString::stringLen(text), flags);
}

// For literals and other ASCII text only, because of Wide. NoEscapes lets the markup characters
// through as they are.
void KnnParserHandlers::Format(const std::string& ascii) {
    const std::u16string wide = Wide(ascii);
    fpFormatter->formatBuf(reinterpret_cast<const XMLCh*>(wide.c_str()), wide.size(), XMLFormatter::NoEscapes);
}

// The files are read only once the handlers have closed them, so the writes stay in the stream's
// buffer: a flush per piece of text made a system call of every attribute of the document.
void KnnParserHandlers::WriteSettings(const std::string& text) {
    if (fpSettings == nullptr) return;
    std::fwrite(text.data(), 1, text.size(), fpSettings);
}

// Does nothing once the data file has been closed, so rows that come after the end of the raw-data
// table are ignored.
void KnnParserHandlers::WriteData(const std::string& text) {
    if (fpData == nullptr) return;
    std::fwrite(text.data(), 1, text.size(), fpData);
}

// Can be called again without effect: the pointer is null after the first call, and WriteSettings
// then writes nothing. The PMML end tag is written here and nowhere else, so a document without
// training data that is read leaves the settings without it.
void KnnParserHandlers::CloseSettings() {
    WriteSettings("\n</PMML>");
    if (fpSettings != nullptr) std::fclose(fpSettings);
    fpSettings = nullptr;
}

// A column called ID is left out only when the data dictionary has no field of that name; a
// declared ID field is ordinary data.
bool KnnParserHandlers::IdDropped(const std::string& value) const {
    return value == "ID" && fDataFieldNames.find("ID") == fDataFieldNames.end();
}

// The parser has already resolved the entities in attribute values, so they are escaped again: a
// value read as a&b goes out as a&amp;b. With raiseFieldCount the number of fields grows by one to
// count the index field, for example from 3 to 4. An empty element is also written as a start tag,
// and endElement adds its end tag.
void KnnParserHandlers::WriteStartTag(const XMLCh* qname, const Attributes& attrs, bool raiseFieldCount) {
    Format("<");
    Format(qname, XMLFormatter::NoEscapes);
    for (XMLSize_t i = 0; i < attrs.getLength(); ++i) {
        Format(" ");
        Format(attrs.getQName(i), XMLFormatter::NoEscapes);
        Format("=\"");
        if (raiseFieldCount && Is(attrs.getQName(i), PMMLModelTags::XML_ATT_DATADICT_NUMBEROFFIELDS)) {
            Format(std::to_string(BaseTranslator::VerifyInt(attrs.getValue(i)) + 1));
        } else {
            Format(attrs.getValue(i), XMLFormatter::AttrEscapes);
        }
        Format("\"");
    }
    Format(">");
}

// Writes directly to the settings file and not through the formatter. It runs when the Header
// element starts, before the parser reaches the dictionary or the mining schema, so the target,
// the inputs, K, the metric and the prediction function must have been set before parsing starts.
void KnnParserHandlers::WriteBuildTask() {
    using AkXML_820::XMLUtil;
    auto line = [this](int blanks, const std::string& text) { WriteSettings(std::string(blanks, ' ') + text + "\n"); };
    // Values are escaped because field names come from the document: a quote inside one must not
    // end the attribute.
    auto parameter = [&line](const char* name, const char* type, const std::string& value) {
        line(13, std::string("<Parameter name=\"") + name + "\" type=\"" + type + "\" value=\"" + XMLUtil::Escape(value) +
                     "\" />");
    };
    line(1, "<MiningBuildTask>");
    line(5, std::string("<Extension extender=\"") + XMLUtil::Escape(PMMLModelTags::XML_VAL_EXTENSION_EXTENDER) +
                "\" name=\"VORN Model Settings\">");
    line(9, "<Parameters>");
    parameter("CaseIDVar", "fieldName", fCaseIDVar);
    parameter("FocalVar", "fieldName", fFocalVar);
    parameter("RescaleMethod", "enum", "true");
    parameter("DistMetric", "enum", fDistMetric);
    parameter("ComputePredValFunc", "enum", fPredValFunc);
    parameter("use_caselabels", "boolean", "false");
    parameter("IsFeatureImportance", "boolean", "false");
    parameter("IsFeatureSelection", "boolean", "false");
    parameter("IsAutoFeatureSelection", "boolean", "false");
    parameter("IsFeatureWeight", "boolean", "false");
    parameter("IsAutoKSelection", "boolean", "false");
    parameter("NSpecifiedFeatures", "integer", "0");
    parameter("SpecifiedK", "integer", std::to_string(fSpecifiedK));
    parameter("VFoldValue", "integer", "10");
    parameter("SpecifiedErrRange", "double", "0.01");
    parameter("TempFileDir", "string", ".\\temp");
    line(13, "<Parameter name=\"target\">");
    line(17, "<ListValue>");
    // A model without target names none: the builder refuses an empty field name.
    if (!fTarget.empty()) line(21, "<Value value=\"" + XMLUtil::Escape(fTarget) + "\" />");
    line(17, "</ListValue>");
    line(13, "</Parameter>");
    line(13, "<Parameter name=\"inputs\">");
    line(17, "<ListValue>");
    for (const std::string& input : fvInputs) line(21, "<Value value=\"" + XMLUtil::Escape(input) + "\"/>");
    line(17, "</ListValue>");
    line(13, "</Parameter>");
    line(9, "</Parameters>");
    line(5, "</Extension>");
    line(1, "</MiningBuildTask>");
}

// The branches form one chain, so an element takes the first that fits and their order matters.
// The copying below the chain then works with the flags already updated.
void KnnParserHandlers::startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                                     const Attributes& attrs) {
    // Compares the depth before raising it, so only the outermost element counts as the root;
    // endElement lowers the depth first and then compares.
    const bool root = fDepth++ == 0;
    if (root && Is(qname, "PMML")) {
        fInPMML = true;
        for (XMLSize_t i = 0; i < attrs.getLength(); ++i) {
            if (Is(attrs.getQName(i), "version")) {
                fIs41 = IsVersionAtLeast41(Text(attrs.getValue(i)));
                break;
            }
        }
        using namespace AkPMMLTags;
        // The root tag is built from constants and not copied, so the version and namespaces of
        // the source do not reach the settings document.
        Format(std::string("<") + XML_ELE_PMMLMODEL + " " + XML_ATT_VERSION + "=\"" + XML_VAL_PMMLVERSION + "\" " +
               XML_ATT_XMLNS + "=\"" + XML_VAL_PMMLNAMESPACE + "\" " + XML_ATT_XMLNSXSI + "=\"" +
               XML_VAL_SCHEMAINSTANCE + "\" " + XML_ATT_SCHEMALOC + "=\"" + XML_VAL_SCHEMAFILE + "\">\n");
    } else if (Is(qname, "Header")) {
        using namespace AkPMMLTags;
        Format(std::string("<") + XML_ELE_HEADER + " " + XML_ATT_HEADRIGHT + "=\"" +
               AkXML_820::XMLUtil::Escape(XML_VAL_HEADRIGHT) + "\"/>\n");
        if (fIs41 && GeneratedTask()) WriteBuildTask();
    } else if (fInPMML && Is(qname, "MiningBuildTask")) {
        fInBuildTask = true;
    } else if (fInPMML && Is(qname, "DataDictionary")) {
        fInDataDict = true;
    } else if (fInPMML && Is(qname, "TransformationDictionary")) {
        fInTransDict = true;
    } else if (fInPMML && !fInBuildTask && Is(qname, "Extension")) {
        fInTopExtension = true;
    } else if (fInPMML && fIs41 && Is(qname, "NearestNeighborModel")) {
        fInModel = true;
        ++fModelCounter;
    } else if (fInModel && Is(qname, "TrainingInstances")) {
        fInTrainingInstances = true;
        // Nothing after this point belongs in the settings. For a second model the call has no
        // effect.
        CloseSettings();
    } else if (fInTrainingInstances && Is(qname, "InstanceFields")) {
        fInInstanceFields = true;
    } else if (fInTrainingInstances && Is(qname, "InlineTable")) {
        fInInlineTable = true;
    } else if (fInInlineTable && Is(qname, "row")) {
        fInRow = true;
        // A row's values start missing: a column without an element in this row is missing,
        // never the previous row's value.
        for (auto& column : fColumnValues) column.second.clear();
    } else if (fInTopExtension && Is(qname, "NearestNeighborModels")) {
        fInModelsList = true;
    } else if (fInModelsList && Is(qname, "SimpleTable")) {
        fInSimpleTable = true;
    } else if (fRawDataTable && !fInColumnNames && !fColumnNamesDone && Is(qname, "ColumnNames")) {
        fInColumnNames = true;
        fColumnNamesText.clear();
    } else if ((fInModelsList || fInModel) && Is(qname, "MiningSchema")) {
        fInMiningSchema = true;
    } else if (fInMiningSchema && Is(qname, "MiningField")) {
        // The widened name is a temporary that lives until the end of the full expression, which
        // is long enough for the lookup.
        const XMLCh* name = attrs.getValue(reinterpret_cast<const XMLCh*>(Wide("name").c_str()));
        const XMLCh* usage = attrs.getValue(reinterpret_cast<const XMLCh*>(Wide("usageType").c_str()));
        if (name != nullptr) {
            // Only active fields are inputs: a supplementary field (or one of any other use)
            // takes no part in the distances.
            if (usage != nullptr && Is(usage, "predicted")) {
                fPredicted = Text(name);
            } else if (usage == nullptr || *usage == 0 || Is(usage, "active")) {
                fvPredictors.push_back(Text(name));
            }
        }
    } else if (fInModel && !fInTrainingInstances && Is(qname, "Target")) {
        std::vector<std::pair<std::string, std::string>> target;
        for (XMLSize_t i = 0; i < attrs.getLength(); ++i) target.emplace_back(Text(attrs.getQName(i)), Text(attrs.getValue(i)));
        // Keeps the attributes of one Target as name and value pairs in document order.
        fvTargets.push_back(std::move(target));
    } else if (fRawDataTable && !fInOldRow && Is(qname, "Row")) {
        // Stays set from the first Row to the end of the table, also between rows, so the settings
        // are closed once and the layout between rows never goes there.
        fInOldRow = true;
        CloseSettings();
    }

    // Runs for each Row and throws away the layout collected since the previous one.
    if (fRawDataTable && fInOldRow && Is(qname, "Row")) fOldRowText.clear();

    // The start tag of a copied element.
    if (fIs41) {
        // In a 4.1 document the tags of a build task that is being replaced are dropped, and only
        // the two dictionaries are copied. A build task that is kept goes to the other branch and
        // is copied whole.
        if (!fInBuildTask || fCreateBuildTask) {
            if (fInDataDict) {
                if (GeneratedTask()) {
                    // The index line waits for the first element inside the dictionary.
                    // DataDictionary itself is written first and sets the flag; the next start
                    // tag, the first DataField, then finds it set and puts the index line before
                    // itself.
                    if (fPendingIndexField) {
                        WriteSettings(std::string(kIndexLine) + "\n");
                        fPendingIndexField = false;
                    }
                    if (Is(qname, "DataDictionary")) fPendingIndexField = true;
                }
                WriteStartTag(qname, attrs, GeneratedTask() && fNumDataFields != 0);
            } else if (fInTransDict) {
                WriteStartTag(qname, attrs, false);
            }
        } else {
            WriteStartTag(qname, attrs, false);
        }
    } else if (fInBuildTask || fInTransDict || fInDataDict) {
        WriteStartTag(qname, attrs, false);
    }

    // Must come after the chain above, because it tests flags that this same element may just have
    // set, such as the one for SimpleTable.
    AttributeSteps(Text(qname), attrs);
}

void KnnParserHandlers::AttributeSteps(const std::string& name, const Attributes& attrs) {
    if (fInSimpleTable && attrs.getLength() == 1 && Is(attrs.getQName(XMLSize_t{0}), "name") &&
        Is(attrs.getValue(XMLSize_t{0}), "originalData")) {
        fRawDataTable = true;
    }
    if (fInInstanceFields) {
        for (XMLSize_t i = 0; i < attrs.getLength(); ++i) {
            const std::string value = Text(attrs.getValue(i));
            if (Is(attrs.getQName(i), "field")) {
                // Leaving the loop drops the rest of the element too, so an InstanceField with
                // field and column both ID adds neither a variable nor a column.
                if (IdDropped(value)) break;
                bool known = false;
                // A second model repeats the fields of the first; each name is kept once.
                for (const std::string& v : fvVarNames) known = known || v == value;
                if (!known) fvVarNames.push_back(value);
            } else if (Is(attrs.getQName(i), "column")) {
                if (IdDropped(value)) break;
                // Creates the map entry that writeChars looks for later. The vector beside it
                // keeps the document's column order, which EndRow follows.
                fColumnValues[value].clear();
                fvColumnNames.push_back(value);
            }
        }
    }
    // Inside a row the element name is the column name. When a column occurs twice in a row, the
    // last occurrence counts.
    if (fInRow && name != "row") {
        fCurrentColumn = name;
        auto found = fColumnValues.find(name);
        if (found != fColumnValues.end()) found->second.clear();
    }
}

// Builds one line in InstanceField order. Values a;b\c, nothing and c in the third row give
// a\;b\\c;.;c, and with a generated task the row counter goes in front, 3;a\;b\\c;.;c.
void KnnParserHandlers::EndRow() {
    std::string line;
    for (const std::string& column : fvColumnNames) {
        const std::string& value = fColumnValues[column];
        // One line of the data file is one case, so a line break inside a value would split the
        // case in two.
        if (HasLineBreak(value)) RaiseMessage(VlmMessageId::kInvalidContent, value, column);
        line += value.empty() ? std::string(".") : EscapeField(value);
        line += ';';
    }
    if (!line.empty()) line.pop_back();
    // Rows of later models are still checked for line breaks but not written.
    if (fModelCounter != 1) return;
    if (GeneratedTask()) {
        WriteData(std::to_string(fRowCounter) + ";" + line + "\n");
        ++fRowCounter;
    } else {
        WriteData(line + "\n");
    }
}

// For example 2;3;4;c\;d\\e is written as 3;4;c\;d\\e.
void KnnParserHandlers::EndOldRow() {
    // The row's text comes already escaped by the builder; the case identifier before the
    // first ";" is left out. A row without data is skipped.
    const std::string text = TrimLayout(fOldRowText);
    fOldRowText.clear();
    const size_t separator = text.find(';');
    if (separator == std::string::npos) return;
    const std::string rest = text.substr(separator + 1);
    if (HasLineBreak(rest)) RaiseMessage(VlmMessageId::kInvalidContent, rest, "Row");
    WriteData(rest + "\n");
}

void KnnParserHandlers::endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname) {
    const bool copiedTask = fIs41 ? (fInBuildTask && !fCreateBuildTask) : fInBuildTask;
    // Tested before the flags are cleared below, so the end tag of the section itself is still
    // copied.
    if (copiedTask || fInDataDict || fInTransDict) {
        Format("</");
        Format(qname, XMLFormatter::NoEscapes);
        Format(">");
    }

    // From here to the next column element, the layout between columns is not added to any value.
    if (fInRow && !fCurrentColumn.empty() && Is(qname, fCurrentColumn.c_str())) fCurrentColumn.clear();

    const bool root = --fDepth == 0;
    if (root && Is(qname, "PMML")) {
        fInPMML = false;
    } else if (fInPMML && Is(qname, "MiningBuildTask")) {
        fInBuildTask = false;
    } else if (fInBuildTask && (Is(qname, "Extension") || Is(qname, "Parameters"))) {
    } else if (fInPMML && Is(qname, "DataDictionary")) {
        fInDataDict = false;
    } else if (fInPMML && Is(qname, "TransformationDictionary")) {
        fInTransDict = false;
    } else if (fInPMML && !fInBuildTask && Is(qname, "Extension")) {
        fInTopExtension = false;
    } else if (fInTopExtension && Is(qname, "NearestNeighborModels")) {
        fInModelsList = false;
    } else if (fInColumnNames && Is(qname, "ColumnNames")) {
        fInColumnNames = false;
        fColumnNamesDone = true;
        std::vector<std::string> names;
        // The text "ID;x;y;s" followed by tabs gives x, y and s: split at the semicolons, trimmed,
        // and without the leading ID, to match the rows, from which EndOldRow removes the first
        // value.
        GetData(fColumnNamesText, names);
        for (std::string& n : names) n = TrimLayout(n);
        if (!names.empty() && names.front() == "ID") names.erase(names.begin());
        fvVarNames.insert(fvVarNames.end(), names.begin(), names.end());
        fVarNum = static_cast<int>(fvVarNames.size());
    } else if (fInOldRow && Is(qname, "Row")) {
        EndOldRow();
    } else if (fInOldRow && Is(qname, "SimpleTable")) {
        fRawDataTable = false;
        fInOldRow = false;
        if (fpData != nullptr) std::fclose(fpData);
        fpData = nullptr;
    } else if (fInInstanceFields && Is(qname, "InstanceFields")) {
        fInInstanceFields = false;
        // Added only after all InstanceField elements are read, and at the front, because EndRow
        // writes the row counter as the first value.
        if (GeneratedTask()) fvVarNames.insert(fvVarNames.begin(), kIndexField);
        fVarNum = static_cast<int>(fvVarNames.size());
    } else if (fInRow && Is(qname, "row")) {
        fInRow = false;
        fCurrentColumn.clear();
        EndRow();
    } else if (fInInlineTable && Is(qname, "InlineTable")) {
        fInInlineTable = false;
    } else if (fInTrainingInstances && Is(qname, "TrainingInstances")) {
        fInTrainingInstances = false;
    }
}

// Text copied into XML is escaped again, while text for the data file is not XML and keeps its
// plain characters. Text in other places is dropped.
void KnnParserHandlers::characters(const XMLCh* const chars, const XMLSize_t length) {
    if (CopyingText()) {
        fpFormatter->formatBuf(chars, length, XMLFormatter::CharEscapes);
    } else if (fInOldRow || fInColumnNames || fInRow) {
        fpFormatter->formatBuf(chars, length, XMLFormatter::NoEscapes);
    }
}

void KnnParserHandlers::ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length) {
    if (CopyingText()) fpFormatter->formatBuf(chars, length, XMLFormatter::NoEscapes);
}

void KnnParserHandlers::processingInstruction(const XMLCh* const target, const XMLCh* const data) {
    if (!CopyingText()) return;
    Format("<?");
    Format(target, XMLFormatter::NoEscapes);
    if (data != nullptr && *data != 0) {
        Format(" ");
        Format(data, XMLFormatter::NoEscapes);
    }
    Format("?>");
}

// Receives the output of the formatter, already in the output encoding. A column that was not
// registered, such as a dropped ID, loses its text here.
void KnnParserHandlers::writeChars(const XMLByte* const toWrite, const XMLSize_t count, XMLFormatter* const) {
    const std::string bytes(reinterpret_cast<const char*>(toWrite), count);
    if (fInRow && !fCurrentColumn.empty()) {
        // Text arrives in pieces: accumulate until the element ends.
        auto found = fColumnValues.find(fCurrentColumn);
        if (found != fColumnValues.end()) found->second += bytes;
    } else if (fInColumnNames) {
        fColumnNamesText += bytes;
    } else if (!fInOldRow) {
        // Layout between the columns of a row also ends up here, but the settings file was closed
        // when TrainingInstances began, so nothing is written.
        WriteSettings(bytes);
    } else {
        fOldRowText += bytes;
    }
}

std::string KnnParserHandlers::Report(const char* kind, const SAXParseException& e) const {
    return std::string("\n") + kind + " at file " + Text(e.getSystemId()) + ", line " +
           std::to_string(e.getLineNumber()) + ", char " + std::to_string(e.getColumnNumber()) + "\n  Message: " +
           Text(e.getMessage()) + "\n";
}

// Errors and fatal errors keep their report in fLastMessage and stop the parse by throwing; a
// warning only keeps its report, and parsing goes on.
void KnnParserHandlers::error(const SAXParseException& e) {
    fLastMessage = Report("Error", e);
    throw KNNScoreError(fLastMessage, 4);
}

void KnnParserHandlers::fatalError(const SAXParseException& e) {
    fLastMessage = Report("Fatal Error", e);
    throw KNNScoreError(fLastMessage, 3);
}

void KnnParserHandlers::warning(const SAXParseException& e) { fLastMessage = Report("Warning", e); }

// Splits at every semicolon, knows no backslash escapes and skips empty parts, so a;;b gives a and
// b. Results are appended to out, and the return value is always true.
bool KnnParserHandlers::GetData(const std::string& text, std::vector<std::string>& out) {
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find(';', start);
        const std::string token = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!token.empty()) out.push_back(token);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

// Puts a backslash before each semicolon and backslash, so that a separator inside a value can be
// told from one between values.
std::string KnnParserHandlers::EscapeField(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == '\\' || c == ';') out += '\\';
        out += c;
    }
    return out;
}

} // namespace AkVelmoraScore_820
