#ifndef SCOREHUB_SCORINGPMMLSAX2HANDLER_H
#define SCOREHUB_SCORINGPMMLSAX2HANDLER_H

#include "scorehub/xml/ScoringSAX2Handler.h"

#include "statbase/core/AkStatus.h"

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace AkScoring_820 {

class ScoringModelAttr;

/// The header pass over a PMML document: a state machine that collects the header record (see
/// ScoringModelAttr) and copies the MiningBuildTask, DataDictionary and TransformationDictionary
/// into the record's data-dictionary stream and the adjusted-propensity Extension into its own
/// stream. Model elements are recognised only after the DataDictionary (or the
/// TransformationDictionary following it) at the top level, so segments never match; element
/// names are qualified names compared exactly. The pass ends by throwing kWantedPartRead at the
/// end of the "PMML" root, or at once for a Vantrel document.
class ScoringPMMLSAX2Handler : public ScoringSAX2Handler {
public:
    /// `modelNames` (the accepted model element names, in the order they are tried) and
    /// `record` are the caller's and must outlive the handler.
    ScoringPMMLSAX2Handler(const std::vector<std::string>& modelNames, const std::string& encoding,
                           ScoringModelAttr* record);

    void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                      const XERCES_CPP_NAMESPACE::Attributes& attrs) override;
    void endElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname) override;
    void characters(const XMLCh* const chars, const XMLSize_t length) override;
    /// Appends the formatter's output to the stream of the current state.
    void writeChars(const XMLByte* const toWrite, const XMLSize_t count,
                    XERCES_CPP_NAMESPACE::XMLFormatter* const formatter) override;

    /// The caller's record.
    ScoringModelAttr* GetModelAttr() const { return fpRecord; }

private:
    bool StartInModel(const XMLCh* qname, const XERCES_CPP_NAMESPACE::Attributes& attrs);
    void StartModelElement(const std::string& name, const XERCES_CPP_NAMESPACE::Attributes& attrs);
    void ReadMiningField(const XERCES_CPP_NAMESPACE::Attributes& attrs);
    void ReadOutputField(const XERCES_CPP_NAMESPACE::Attributes& attrs);
    bool IsOwnExtension(const XERCES_CPP_NAMESPACE::Attributes& attrs) const;
    std::ostream* CurrentStream() const;

    std::string fModelElement;
    const std::vector<std::string>* fpModelNames;
    ScoringModelAttr* fpRecord;
    std::ostream* fpPropensityStream = nullptr;
};

/// Runs the header pass over `pmml` (read from its current position; nothing outside the
/// stream is opened, entities and nesting are bounded by xmlparse's safe reader) into `record`.
/// OK when the pass ended with its stop value; warning 260003 when the parser reported an error
/// or the document ended without closing a "PMML" root (another root, a truncated document),
/// the record keeping what was collected; error 260008 when the XML library did not start.
AkCommon_820::AkStatus RunHeaderPass(std::istream& pmml, const std::vector<std::string>& modelNames,
                                     ScoringModelAttr& record, const std::string& encoding);

} // namespace AkScoring_820

#endif
