/*
 * Reads the univariate statistics of a model one field at a time, with the caller's cursor as the
 * only state kept between calls. Each call moves the cursor to the next entry, checks it and fills
 * a local record, joining histogram intervals into one list of cut points on the way. Results
 * reach the caller only when the whole entry has been accepted.
 */
#include "AkXUniStatsReader.h"

#include "AkXReadTags.h"
#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXReadStatus.h"

namespace AkXML_820 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
XERCES_CPP_NAMESPACE_USE
namespace T = AkXReadTags;
using namespace AkXReadStatus;

namespace {

// A missing margin stands for an end without a bound.
struct Interval {
    double left = AkMV::kMissing;
    double right = AkMV::kMissing;
    bool openLeft = false;
};

// One margin may be absent, but not both. GetDoubleAttribute answers 0 for a value read, less for
// an absent attribute and more for an unreadable one.
AkStatus ReadInterval(const DOMElement* element, Interval& interval) {
    const int left = GetDoubleAttribute(element, T::kLeftMargin, interval.left);
    if (left > 0) return Error(kMalformed);
    if (left < 0) interval.left = AkMV::kMissing;
    const int right = GetDoubleAttribute(element, T::kRightMargin, interval.right);
    if (right > 0) return Error(kMalformed);
    if (right < 0) {
        if (left < 0) return Error(kAttributeAbsent);
        interval.right = AkMV::kMissing;
    }
    // Margins of 5 and 5 are refused as well as 5 and 3: an interval must have some width.
    if (left == 0 && right == 0 && !(interval.left < interval.right)) return Error(kMalformed);
    const XMLCh* closure = GetAttribute(element, T::kClosure);
    if (closure == nullptr) return Error(kAttributeAbsent);
    interval.openLeft = XStrEqualsUTF8Str(closure, T::kOpenOpen) || XStrEqualsUTF8Str(closure, T::kOpenClosed);
    return AkStatus();
}

AkStatus ReadFrequencies(const DOMElement* array, std::vector<double>& frequencies) {
    const XMLCh* type = GetAttribute(array, T::kType);
    if (type == nullptr) return Error(kAttributeAbsent);
    if (!XStrEqualsUTF8Str(type, T::kReal) && !XStrEqualsUTF8Str(type, T::kInt)) return Error(kMalformed);
    std::vector<double> values;
    if (!AssembleDoublesList(array, values)) return Error(kBadFrequencies);
    for (double v : values) {
        // The not-a-number literal reads as the (negative) system-missing value.
        if (!(v >= 0.0)) return Error(kBadFrequencies);
    }
    frequencies.swap(values);
    return AkStatus();
}

} // namespace

// Intervals 0 to 10, 10 to 20 and 30 to 40 give the cut points 0, 10, 20, 30, 40, so the array
// must hold four frequencies, one of them for the gap from 20 to 30. Without intervals the array
// is not looked for, and both lists come back empty with openLeft true.
AkStatus ReadCutPointsFreqs(const DOMElement* contStats, std::vector<double>& cutPoints,
                            std::vector<double>& frequencies, bool& openLeft) {
    std::vector<double> cuts;
    std::vector<double> freqs;
    bool open = true;
    bool first = true;
    for (const DOMElement* element = GetFirstChildElmt(contStats, T::kInterval); element != nullptr;
         element = GetNextSiblingElmt(element, T::kInterval)) {
        // Must precede the comparisons below: the missing value is a negative number, so a
        // following interval would look like one after a gap.
        if (!first && AkMV::IsMissing(cuts.back())) return Error(kBadHistogram);  // after an open right end
        Interval interval;
        const AkStatus status = ReadInterval(element, interval);
        if (!status.IsOK()) return status;
        if (first) {
            open = interval.openLeft;
            cuts.push_back(interval.left);
            first = false;
        } else {
            // One flag describes the whole histogram, so the intervals must agree on it.
            if (interval.openLeft != open) return Error(kBadHistogram);
            if (AkMV::IsMissing(interval.left)) return Error(kBadHistogram);
            if (interval.left < cuts.back()) return Error(kBadHistogram);   // overlap
            if (interval.left > cuts.back()) cuts.push_back(interval.left);  // a gap is a bin of its own
        }
        cuts.push_back(interval.right);
    }
    if (!cuts.empty()) {
        const DOMElement* array = GetFirstChildElmt(contStats, T::kArray);
        if (array == nullptr) return Error(kElementAbsent);
        const AkStatus status = ReadFrequencies(array, freqs);
        if (!status.IsOK()) return status;
        if (freqs.size() + 1 != cuts.size()) return Error(kBadHistogram);
    }
    // Swapped only here, so a failure above leaves the caller's lists as they were.
    cutPoints.swap(cuts);
    frequencies.swap(freqs);
    openLeft = open;
    return AkStatus();
}

// Start with a null cursor and call again while entryRead is true. At the end the status is OK,
// entryRead is false and the cursor is null, so a further call would begin again at the first
// entry. On an error the cursor already stands on the refused entry.
AkStatus ReadNextUniStats(const DOMElement* modelElement, DOMElement*& cursor, AkXUniStatsData& data,
                          bool& entryRead) {
    entryRead = false;
    if (cursor == nullptr) {
        cursor = GetFirstChildElmt(GetFirstChildElmt(modelElement, T::kModelStats), T::kUnivariateStats);
    } else {
        cursor = GetNextSiblingElmt(cursor, T::kUnivariateStats);
    }
    if (cursor == nullptr) return AkStatus();

    AkXUniStatsData read;
    const XMLCh* field = GetAttribute(cursor, T::kField);
    if (field == nullptr) return Error(kAttributeAbsent);
    read.name = ToUTF8(field);
    const DOMElement* counts = GetFirstChildElmt(cursor, T::kCounts);
    if (counts == nullptr) return Error(kElementAbsent);
    const int total = GetDoubleAttribute(counts, T::kTotalFreq, read.totalFreq);
    if (total < 0) return Error(kAttributeAbsent);
    if (total > 0 || !(read.totalFreq >= 0.0)) return Error(kMalformed);

    // The presence of NumericInfo alone decides the kind of field; DiscrStats is then not looked
    // at.
    if (const DOMElement* numeric = GetFirstChildElmt(cursor, T::kNumericInfo)) {
        read.categorical = false;
        const char* const names[4] = {T::kMinimum, T::kMaximum, T::kMean, T::kStandardDeviation};
        for (int i = 0; i < 4; ++i) {
            // An absent summary value is accepted; only an unreadable one is an error.
            if (GetDoubleAttribute(numeric, names[i], read.summary[i]) > 0) return Error(kMalformed);
        }
        const double sd = read.summary[3];
        // The missing value is itself negative, so it has to be ruled out before the sign is
        // tested.
        if (!AkMV::IsMissing(sd) && sd < 0.0) return Error(kBadStatistics);
        // Without a histogram the record still carries the name, the count and the summary.
        if (const DOMElement* contStats = GetFirstChildElmt(cursor, T::kContStats)) {
            const AkStatus status = ReadCutPointsFreqs(contStats, read.cutPoints, read.frequencies, read.openLeft);
            if (!status.IsOK()) return status;
        }
    } else {
        const DOMElement* discrete = GetFirstChildElmt(cursor, T::kDiscrStats);
        if (discrete == nullptr) return Error(kElementAbsent);
        const DOMElement* array = GetFirstChildElmt(discrete, T::kArray);
        if (array == nullptr) return Error(kElementAbsent);
        // A categorical field has frequencies but no cut points to match them against.
        const AkStatus status = ReadFrequencies(array, read.frequencies);
        if (!status.IsOK()) return status;
    }
    data = read;
    entryRead = true;
    return AkStatus();
}

} // namespace AkXML_820
