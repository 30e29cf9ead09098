#include "xmlparse/AkPMMLParser.h"

#include "AkXErrorCollector.h"
#include "AkXParseStream.h"
#include "AkXReadStatus.h"
#include "AkXReadTags.h"
#include "AkXUniStatsReader.h"
#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXSafeParser.h"

#include "statbase/stats/AkUniStats.h"

#include <cfloat>

namespace AkXML_820 {

using AkCommon_820::AkStatus;
XERCES_CPP_NAMESPACE_USE
namespace T = AkXReadTags;
using namespace AkXReadStatus;

AkPMMLParser::AkPMMLParser()
    : m_platform(),
      m_status(),
      m_errors(new AkXErrorCollector()),
      m_parser(),
      m_message(),
      m_document(nullptr),
      m_root(nullptr),
      m_dataDictionary(nullptr),
      m_transDictionary(nullptr),
      m_modelElement(nullptr) {
    if (!m_platform.IsOK()) {
        m_status = AkStatus(kSetupFailed, false);
        return;
    }
    try {
        m_parser.reset(new AkXSafeDOMParser());
    } catch (...) {
        m_parser.reset();
        m_status = AkStatus(kSetupFailed, false);
    }
}

AkPMMLParser::~AkPMMLParser() {
    ClearDocument();
    m_parser.reset();
}

void AkPMMLParser::ClearDocument() {
    m_document = nullptr;
    m_root = nullptr;
    m_dataDictionary = nullptr;
    m_transDictionary = nullptr;
    m_modelElement = nullptr;
}

AkStatus AkPMMLParser::ParseToDOM(std::istream& stream) {
    m_message.clear();
    ClearDocument();
    if (m_parser) {
        m_status = AkStatus();
        // Earlier documents are released here; their elements are invalid from now on.
        try {
            m_parser->resetDocumentPool();
        } catch (...) {
        }
        m_document = ParseStream(*m_parser, *m_errors, stream, m_message);
        if (m_document == nullptr) m_status = AkStatus(kParseFailed, false);
    }
    if (m_status.IsOK()) {
        m_root = m_document->getDocumentElement();
        if (m_root == nullptr || !TagNameEquals(m_root, T::kPMML)) m_status = AkStatus(kNotPMML, false);
    }
    if (m_status.IsOK()) {
        m_dataDictionary = GetFirstChildElmt(m_root, T::kDataDictionary);
        if (m_dataDictionary == nullptr) m_status = AkStatus(kNoDataDictionary, false);
        m_transDictionary = GetFirstChildElmt(m_root, T::kTransformationDictionary);
    }
    if (!m_status.IsOK()) ClearDocument();
    return m_status;
}

bool AkPMMLParser::SetBinsFrTransDict(const std::string& field, std::vector<double>& cuts,
                                      std::vector<std::string>& binValues) const {
    cuts.clear();
    binValues.clear();
    if (m_transDictionary == nullptr) return false;
    const DOMElement* discretize = nullptr;
    for (const DOMElement* derived = GetFirstChildElmt(m_transDictionary, T::kDerivedField);
         derived != nullptr && discretize == nullptr; derived = GetNextSiblingElmt(derived, T::kDerivedField)) {
        for (const DOMElement* d = GetFirstChildElmt(derived, T::kDiscretize); d != nullptr;
             d = GetNextSiblingElmt(d, T::kDiscretize)) {
            if (d->hasAttributes() && XStrEqualsUTF8Str(GetAttribute(d, T::kField), field.c_str())) {
                discretize = d;
                break;
            }
        }
    }
    if (discretize == nullptr) return false;

    cuts.push_back(-DBL_MAX);  // placeholder for the first left margin
    bool first = true;
    for (const DOMElement* bin = GetFirstChildElmt(discretize, T::kDiscretizeBin); bin != nullptr;
         bin = GetNextSiblingElmt(bin, T::kDiscretizeBin)) {
        if (const XMLCh* binValue = GetAttribute(bin, T::kBinValue)) binValues.push_back(ToUTF8(binValue));
        for (const DOMElement* interval = GetFirstChildElmt(bin, T::kInterval); interval != nullptr;
             interval = GetNextSiblingElmt(interval, T::kInterval)) {
            if (first) {
                double left = -DBL_MAX;
                if (GetDoubleAttribute(interval, T::kLeftMargin, left) != 0) left = -DBL_MAX;
                cuts[0] = left;
                first = false;
            }
            double right = DBL_MAX;
            if (GetDoubleAttribute(interval, T::kRightMargin, right) != 0) right = DBL_MAX;
            cuts.push_back(right);
        }
    }
    return true;
}

bool AkPMMLParser::SetModelElmt(DOMElement* modelElement) {
    if (!m_status.IsOK() || m_document == nullptr) return false;
    m_modelElement = modelElement;
    return true;
}

AkStatus AkPMMLParser::FillUniStats(AkUniStats& record, DOMElement*& cursor) const {
    if (!m_status.IsOK()) return m_status;
    if (m_document == nullptr) return AkStatus(kNoDocument, false);
    if (m_modelElement == nullptr) return AkStatus(kNoModelElement, false);

    AkXUniStatsData data;
    bool entryRead = false;
    const AkStatus status = ReadNextUniStats(m_modelElement, cursor, data, entryRead);
    if (!status.IsOK() || !entryRead) return status;

    if (data.categorical) {
        record = AkUniStats(data.name, data.totalFreq, data.frequencies);
    } else {
        const AkUniStats::SummStats summary(data.summary[0], data.summary[1], data.summary[2], data.summary[3]);
        record = AkUniStats(data.name, data.totalFreq, summary, data.cutPoints, data.frequencies);
        record.SetIntervalsOpenLeft(data.openLeft);
    }
    if (!record.IsValid()) return AkStatus(kBadStatistics, false);
    return AkStatus();
}

} // namespace AkXML_820
