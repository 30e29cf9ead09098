#ifndef SCOREHUB_SCORINGSCORERFACTORY_H
#define SCOREHUB_SCORINGSCORERFACTORY_H

#include "scorehub/diag/MessageCollector.h"
#include "scorehub/scorer/IAkScore.h"
#include "scorehub/vocab/AkScoringConst.h"
#include "statbase/core/AkStatus.h"
#include "statbase/loading/AkDynamicLoadedLibrary.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"

#include <xercesc/util/XercesDefs.hpp>

#include <istream>
#include <map>
#include <string>
#include <vector>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
class XercesDOMParser;
XERCES_CPP_NAMESPACE_END

namespace AkTransformNS_8_0_0 {
class AkTransformation;
}

namespace AkScoring_820 {

class ScoringModelAttr;
class ScoringPredicate;

/// The decorated file name of a score-parser library: "lib" + name + the platform suffix, for a
/// bare base name (letters, digits, "_" and "-"); empty for anything else, which is never
/// loaded. Libraries are only ever opened from the plug-in folder.
std::string ScoringDecorateLibraryName(const std::string& name);

/// Loads a score-parser library by its bare base name from the plug-in folder (statbase's
/// loader, which decorates the name itself) and looks symbols up in it. Every symbol is bound
/// when the library opens, so a library missing one fails to load instead of failing later.
/// The library stays loaded for the life of the process.
class ScoringDynamicLoadedLibrary {
public:
    /// `mode` is kept for callers; binding is always immediate and local.
    ScoringDynamicLoadedLibrary(const std::string& baseName, int mode);
    ~ScoringDynamicLoadedLibrary();
    static std::string AkDecorateDynamicPathName(const std::string& name) { return ScoringDecorateLibraryName(name); }
    /// 0 when loaded (or already loaded), -1 on failure.
    int LoadLibraryNow() { return fLibrary.LoadLibraryNow(); }
    /// The address of the symbol, null when the library or the symbol is missing.
    void* GetSymbolAddress(const std::string& symbol) { return fLibrary.GetSymbolAddress(symbol); }
    const std::string& GetErrorText() const { return fLibrary.GetErrorText(); }

private:
    AkCommon_820::AkDynamicLoadedLibrary fLibrary;
};

/// The static services of the scoring road: choosing and loading a score parser, the two name
/// lists of the settings, the header pass, the variable list, the model type numbers, the
/// transformation and stand-alone predicates. "context" may be null (then nothing is sent).
class ScoringScorerFactory {
public:
    /// The scoring names' library for the settings' model type when its version is supported,
    /// else the "VelmoraScore" library; the stream restore first, then the DOM restore on the
    /// rewound stream. When a routed library restores nothing and its parser reports no error
    /// (or the library is missing), the "VelmoraScore" library is tried on the rewound stream.
    /// Null when no scorer results.
    static AkCommon_820::IAkScore* GetScorer(ScoreContext::Context* context, AkXML_820::AkSettings& settings,
                                             AkXML_820::AkVarList& varList, std::istream& stream);
    /// The same; `refusal` receives the error status of the last score parser that refused the
    /// document (the scoring core's message code for the generic parser), OK when none did.
    static AkCommon_820::IAkScore* GetScorer(ScoreContext::Context* context, AkXML_820::AkSettings& settings,
                                             AkXML_820::AkVarList& varList, std::istream& stream,
                                             AkCommon_820::AkStatus& refusal);
    static AkCommon_820::IAkScore* GetScorer(ScoreContext::Context* context, const std::string& library,
                                             AkXML_820::AkSettings& settings, AkXML_820::AkVarList& varList,
                                             std::istream& stream);
    static AkCommon_820::IAkScore* GetScorer(ScoreContext::Context* context, const std::string& library,
                                             AkXML_820::AkSettings& settings, AkXML_820::AkVarList& varList,
                                             XERCES_CPP_NAMESPACE::DOMDocument* document,
                                             XERCES_CPP_NAMESPACE::DOMElement* element);
    /// "scoringDll" entries: key -> library base name. 260007 when missing.
    static AkCommon_820::AkStatus GetScoringNames(ScoreContext::Context* context, std::map<std::string, std::string>& names,
                                                  const AkXML_820::AkSettings& settings);
    /// "modelDll" entry names in settings order. 260007 when missing.
    static AkCommon_820::AkStatus GetModelNames(ScoreContext::Context* context, std::vector<std::string>& names,
                                                const AkXML_820::AkSettings& settings);
    /// Both read by the scoring core's reading of a PMML version (two or three dotted whole
    /// numbers, "4.4.1"), compared part by part; true when version is supported or later (never
    /// for a text that is no version).
    static bool IsSupportedVersion(const std::string& version, const std::string& supported);
    /// Parses the rewound stream and finds the first element of the first model name present
    /// below a "PMML" root. 260021 (name found, no element) or 260022 otherwise.
    static AkCommon_820::AkStatus GetDOMDocument(ScoreContext::Context* context, const std::vector<std::string>& modelNames,
                                                 std::istream& stream, XERCES_CPP_NAMESPACE::XercesDOMParser& parser,
                                                 XERCES_CPP_NAMESPACE::DOMDocument*& document,
                                                 XERCES_CPP_NAMESPACE::DOMElement*& element);
    /// The header pass: OK when it ran to its stop signal, else warning 260003.
    static AkCommon_820::AkStatus GetModelAttr(ScoreContext::Context* context, std::istream& stream,
                                               const std::vector<std::string>& modelNames, ScoringModelAttr& record,
                                               const std::string& encoding);
    static AkScoringConst::ModelType GetModelType(const std::string& modelElement);
    /// The variable list from the record's dictionaries, with roles; errors come back as warnings.
    static AkCommon_820::AkStatus ParseVarList(ScoreContext::Context* context, AkXML_820::AkVarList& varList,
                                               ScoringModelAttr* record);
    /// The record's transformation, owned by the caller; null on failure.
    static AkTransformNS_8_0_0::AkTransformation* GetTransformation(ScoreContext::Context* context, ScoringModelAttr* record);
    /// A predicate document's predicate, owned by the caller; null on any failure.
    static ScoringPredicate* GetPredicate(ScoreContext::Context* context, const AkXML_820::AkSettings& settings,
                                          const AkXML_820::AkVarList& varList, std::istream& stream);
};

} // namespace AkScoring_820

#endif
