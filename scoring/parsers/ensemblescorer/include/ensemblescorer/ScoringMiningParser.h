#ifndef ENSEMBLESCORER_SCORINGMININGPARSER_H
#define ENSEMBLESCORER_SCORINGMININGPARSER_H

#include "scorehub/diag/MessageCollector.h"
#include "scorehub/xml/ScoringSAX2Handler.h"

#include "statbase/core/AkStatus.h"
#include "statbase/protocol/IAkScoreParser.h"

#include <istream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace AkScoring_820 {

class ScoringMiningScorer;

/// The one SAX pass over a segmented MiningModel document. It cuts the document into one
/// self-contained PMML document per segment model (and one for a reference model after the
/// MiningModel): the root start tag with only "version" and a line feed, the MiningBuildTask,
/// DataDictionary and TransformationDictionary copied whole, the model, the root end tag. Beside
/// each it keeps the segment's predicate as a document without root. Copies track element
/// depth, so a predicate nesting its own kind and a nested MiningModel are copied whole; a
/// Segment whose model element is not accepted is dropped whole, predicate included, so model
/// i always pairs with predicate i. Everything found goes to the scorer.
class ScoringMiningSAX2Handler : public ScoringSAX2Handler {
public:
    /// What ends a pass besides the base's values: a MiningModel that is not scorable.
    static constexpr std::int32_t kNotScorable = 0;

    /// `modelNames` (the accepted model element names) and `scorer` are the caller's and must
    /// outlive the handler.
    ScoringMiningSAX2Handler(ScoringMiningScorer& scorer, const std::vector<std::string>& modelNames,
                             const std::string& encoding);
    ~ScoringMiningSAX2Handler() override;

    void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                      const XERCES_CPP_NAMESPACE::Attributes& attrs) override;
    void endElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname) override;
    void characters(const XMLCh* const chars, const XMLSize_t length) override;
    void writeChars(const XMLByte* const toWrite, const XMLSize_t count,
                    XERCES_CPP_NAMESPACE::XMLFormatter* const formatter) override;

    /// True, with `id` = the "value" attribute, for an Extension of this system's extender whose
    /// "name" is "modelID".
    bool GetModelID(const XERCES_CPP_NAMESPACE::Attributes& attrs, std::string& id) const;
    /// Copies the common text (root start tag and dictionaries) into the current model stream.
    void WritePMML();

private:
    bool IsOwnExtension(const XERCES_CPP_NAMESPACE::Attributes& attrs, const char* name) const;
    bool IsAccepted(const std::string& name) const;
    std::ostream* CurrentStream();
    void WriteRootStart(const XMLCh* version);
    void WriteRootEnd();
    void StartModelCopy(const std::string& name, bool reference);

    const std::vector<std::string>* fpModelNames;
    ScoringMiningScorer* fpScorer;
    std::string fModelName;
    int fBaseModelIndex = -1;
    std::stringstream fCommon;
    std::stringstream* fpModelStream = nullptr;
    double fSegmentWeight = 0.0;
    std::unique_ptr<std::stringstream> fpPendingPredicate;
    std::string fPredicateName;
    int fDepth = 0;       ///< element depth inside the predicate or model being copied or skipped
    int fSkipDepth = 0;   ///< element depth inside a segment model that is not accepted
};

/// The score parser of segmented MiningModel documents: it cuts the document into segment
/// documents, asks the scoring framework for a scorer per segment (by the segment model's
/// element name) and a predicate per segment, and hands them to a ScoringMiningScorer.
class ScoringMiningParser : public AkCommon_820::IAkScoreParser, public MessageCollector {
public:
    ScoringMiningParser() = default;
    ~ScoringMiningParser() override = default;

    /// A new ensemble scorer owned by the caller, or null: when the document is not scorable
    /// (error 260003, message 260003), when the document gives no segment (the status then tells
    /// whether the pass finished), and, declined with an OK status, when the document needs the
    /// scoring core (the MiningModel's own Output, LocalTransformations or Target rescaling) or a
    /// segment or the reference model gives no scorer here. Leaves "scoring_version" and
    /// "scoring_modelType" of the last model handled in `settings` when it restores a scorer;
    /// a declined document leaves `settings` and `varList` as they were.
    AkCommon_820::IAkScore* RestoreScorer(AkXML_820::AkSettings& settings, AkXML_820::AkVarList& varList,
                                          std::istream& stream) override;
    /// Null: this parser reads documents from their stream only.
    AkCommon_820::IAkScore* RestoreScorer(AkXML_820::AkSettings& settings, AkXML_820::AkVarList& varList,
                                          xercesc::DOMDocument* document, xercesc::DOMElement* element) override;
    AkCommon_820::AkStatus GetStatus() const override { return fStatus; }
    void SetContext(ScoreContext::Context* context) override { MessageCollector::SetContext(context); }

    /// The SAX pass into `scorer`: OK when the root closed; error 260003 (and its message) for a
    /// document that is not scorable; warning 260003 when the document does not parse or ends early.
    AkCommon_820::AkStatus GetModelAttr(std::istream& pmml, ScoringMiningScorer& scorer,
                                        const std::vector<std::string>& modelNames, const std::string& encoding);

private:
    AkCommon_820::AkStatus fStatus;
};

} // namespace AkScoring_820

#endif
