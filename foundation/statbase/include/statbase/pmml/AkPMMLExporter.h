#ifndef STATBASE_AKPMMLEXPORTER_H
#define STATBASE_AKPMMLEXPORTER_H

#include "statbase/xml/AkApplicInfo4XML.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/core/AkStatus.h"
#include "statbase/stats/AkUniStats.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/xml/XMLElement.h"

#include <cstddef>
#include <string>
#include <vector>

namespace AkCommon_820 {

// Builds the parts that every PMML document of the system shares: the PMML root, the Header,
// the DataDictionary of a variable list, Extension elements marked with the system's extender,
// UnivariateStats, and the DataModel element of the statistical-output documents. Each
// operation builds a new element tree and hands it to the caller, who owns it (also when it
// comes with an error status), adds it under the root next to its own model element and
// writes the whole with WriteTree. One exporter serves any number of operations in any order.
//
// Status codes: 101 an index of the field list outside the list (datum 0: the index); 102 no
// variable at an index (datum 0: the index); 1 cancelled; 117 univariate statistics that are
// not valid. All are errors.
class AkPMMLExporter {
public:
    // The exporter polls cancel (may be null: never cancelled; not owned) before each field
    // and once after the last.
    explicit AkPMMLExporter(AkQueryCancel* cancel);
    ~AkPMMLExporter();
    AkPMMLExporter(const AkPMMLExporter&) = delete;
    AkPMMLExporter& operator=(const AkPMMLExporter&) = delete;

    // A new PMML root of version 4.1 with its namespace, the schema-instance namespace and the
    // schema location.
    AkXML_820::XMLElement* ExportPMMLElement() const;
    // The same root, also version 4.1.
    AkXML_820::XMLElement* ExportPMMLElement40() const;

    // A Header: the copyright text of info (the default notice when info is null or its text
    // empty), the description when not empty, an Application with the name and version when
    // either is given, and with timestamp set a Timestamp holding the local time as ctime
    // writes it. Always OK.
    AkStatus ExportHeader(const AkApplicInfo4XML* info, const std::string& description,
                          bool timestamp, AkXML_820::XMLElement*& out);

    // The DataDictionary of the listed variables, in the order given (an index may repeat);
    // an empty list means every variable whose role is not 6 (unused), in list order. A bad
    // index stops the list with 101 or 102 and the fields before it are handed out. When the
    // cancel object answers true, the answer is 1 and out is null.
    //
    // A DataField holds its Extension elements first (flag true value, trailing blanks, the
    // invalid range), then the valid Value elements with their labels, then the missing ones.
    AkStatus ExportDataDictionary(const AkXML_820::AkVarList& list, const std::vector<int>& indices,
                                  AkXML_820::XMLElement*& out);

    // The DataModel element: a copy of the list's field-formats element, then Fields with one
    // Field (name, label, measure, storage, role) per listed variable. An empty list means every
    // variable, unused ones included. Statuses and cancelling as ExportDataDictionary.
    AkStatus ExportDataModel(const AkXML_820::AkVarList& list, const std::vector<int>& indices,
                             AkXML_820::XMLElement*& out);

    // The UnivariateStats of a field: Counts, then DiscrStats with the frequencies of a
    // categorical field, or NumericInfo and the ContStats histogram of a continuous one.
    // 117 and a null out when the statistics are not valid (AkUniStats::IsValid).
    AkStatus ExportUniStats(const AkXML_820::AkUniStats& stats, AkXML_820::XMLElement*& out);

    // An Extension with the name (when not empty), the value and the system's extender. A number
    // that is not finite gives no value attribute, nor does an empty text. Always OK.
    static AkStatus ExportExtension(const std::string& name, double value,
                                    AkXML_820::XMLElement*& out);
    static AkStatus ExportExtension(const std::string& name, const std::string& value,
                                    AkXML_820::XMLElement*& out);

protected:
    // Replaces the element under construction by a new one of that name.
    AkXML_820::XMLElement* Begin(const std::string& name);
    // Hands the element under construction out and forgets it.
    AkXML_820::XMLElement* Release();
    // Deletes the element under construction.
    void Discard();

    AkXML_820::XMLElement* fpElement = nullptr;
    AkQueryCancel* fpCancel;
};

// Adds one text child to the element: the values separated by single blanks, each with 15
// significant digits in the classic locale, the system-missing value as "NaN". Adds nothing for
// a null or empty list.
void AddDoublesList(AkXML_820::XMLElement& element, const double* values, std::size_t count);

// A ContStats element: one Interval per pair of neighbouring cut points (a missing cut point
// leaves its margin out; closure "openClosed" when openLeft is set, else "closedOpen"), then an
// Array of type "real" with the frequencies when there are any. Empty without cut points.
void ExportCutPointsFreqs(const std::vector<double>& cutPoints,
                          const std::vector<double>& frequencies, bool openLeft,
                          AkXML_820::XMLElement*& out);

// An Extension: name when not empty; value the number when numeric is set (left out when not
// finite), else the text when not empty; last the system's extender.
void ExportExtensionImpl(const std::string& name, const std::string& text, double number,
                         bool numeric, AkXML_820::XMLElement*& out);

} // namespace AkCommon_820

#endif
