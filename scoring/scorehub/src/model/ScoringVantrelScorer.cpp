/*
 * Reads a model document once, during construction, and takes from it the application name, the
 * version and the name of the forecast field. The first two go into the caller's attribute record;
 * the field joins the variable list as a continuous target unless it is already there. Nothing of
 * the parsed document is kept. Afterwards Scorable announces four output names with null values,
 * while Score answers with an error status.
 */
#include "scorehub/model/ScoringVantrelScorer.h"

#include "scorehub/ScoringStatus.h"
#include "scorehub/vocab/AkScoreTags.h"
#include "scorehub/xml/ScoringBaseParser.h"
#include "scorehub/xml/ScoringModelAttr.h"
#include "xmlparse/AkXInputSource.h"
#include "xmlparse/AkXSafeParser.h"

#include <xercesc/dom/DOM.hpp>

namespace AkScoring_820 {

using AkCommon_820::AkStatus;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
XERCES_CPP_NAMESPACE_USE

namespace {

// The first element of that name anywhere below the element; null when none.
DOMElement* FirstBelow(DOMElement* element, const char* name) {
    // The search covers all descendants in document order, not just direct children, so a nested
    // match counts too.
    DOMNodeList* list = ScoringBaseParser::GetElementsByTagName(element, name);
    if (list == nullptr || list->getLength() == 0) return nullptr;
    return ScoringBaseParser::AsElement(list->item(0));
}

// The attribute's text in the library's default conversion; empty when absent.
std::string AttributeText(ScoringBaseParser& reader, DOMElement* element, const char* name) {
    return reader.ToString(ScoringBaseParser::GetAttribute(element, name));
}

// ToString needs an object because it depends on the reader's transcoder; with none created it
// falls back to the library's default conversion.
class DefaultReader : public ScoringBaseParser {};

} // namespace

ScoringVantrelScorer::ScoringVantrelScorer(AkXML_820::AkSettings& settings, AkXML_820::AkVarList& variables,
                                           const std::string& modelName, std::istream& document,
                                           ScoringModelAttr& record)
    : ScoringBaseScorer(settings, variables), fVantrelSettings(settings), fVantrelVarList(variables),
      fModelName(modelName) {
    // An earlier read may have left the end and fail flags set, and seekg does nothing while the
    // fail flag stands. Clearing comes first so that parsing starts at byte 0; a stream marked bad
    // is left as it is.
    if (!document.bad()) {
        document.clear();
        document.seekg(0);
    }
    std::string forecastField;
    try {
        AkXML_820::AkXSafeDOMParser parser;
        AkXML_820::AkXInputSource source(document);
        parser.parse(source);
        // A document with parse errors is treated like one without a root: no attributes are read
        // and no field is added.
        DOMDocument* dom = parser.getErrorCount() == 0 ? parser.getDocument() : nullptr;
        DOMElement* root = dom != nullptr ? dom->getDocumentElement() : nullptr;
        if (root != nullptr && ScoringBaseParser::TagNameEquals(root, "Vantrel")) {
            DefaultReader reader;
            DOMElement* model = nullptr;
            // The order of this list decides, not the order in the document: if both an ARIMAModel
            // and a CrostonModel exist, the ARIMAModel is used.
            for (const char* name : {"ExpSmoothingModel", "ARIMAModel", "CrostonModel"}) {
                model = FirstBelow(root, name);
                if (model != nullptr) break;
            }
            if (DOMElement* header = FirstBelow(root, "Header")) {
                if (DOMElement* application = FirstBelow(header, "Application")) {
                    const std::string name = AttributeText(reader, application, "name");
                    // An absent or empty attribute leaves the record's present value alone.
                    if (!name.empty()) record.SetAppName(name);
                    const std::string version = AttributeText(reader, application, "version");
                    if (!version.empty()) record.SetAppVersion(version);
                }
            }
            if (model != nullptr) forecastField = AttributeText(reader, model, "variableID");
        }
    } catch (...) {
        // A failure does not escape the constructor; the scorer exists without a forecast field.
        // Attributes already put into the record stay there.
        forecastField.clear();
    }
    // A negative index means the list has no such variable. The test keeps an existing entry and
    // its role from being joined by a second one of the same name.
    if (!forecastField.empty() && fVantrelVarList.FindVariable(forecastField) < 0)
        fVantrelVarList.AddContVar(forecastField, forecastField, AkXML_820::IAkVariable::TargetResponseRole);
}

ScoringVantrelScorer::~ScoringVantrelScorer() = default;

bool ScoringVantrelScorer::IsReady() { return true; }

AkStatus ScoringVantrelScorer::Score(const ValueRecord&, ValueRecord&) {
    return ScoringStatus::Error(ScoringStatus::kNotProvided);
}

AkStatus ScoringVantrelScorer::Scorable(ValueRecord& output) {
    // The list holds addresses because a braced list of strings would copy each of them.
    for (const std::string* name : {&AkScoreTags::AkSCORE_PREDICTION, &AkScoreTags::AkSCORE_TIMESERIES_LOWERCONFIDENCE,
                                    &AkScoreTags::AkSCORE_TIMESERIES_UPPERCONFIDENCE,
                                    &AkScoreTags::AkSCORE_TIMESERIES_NOISERESIDUALS})
        output.Add(*name, Value());
    return AkStatus();
}

std::string ScoringVantrelScorer::GetType() { return "Vantrel_XML"; }

} // namespace AkScoring_820
