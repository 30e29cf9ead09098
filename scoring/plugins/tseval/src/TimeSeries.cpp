/*
 * Dumps a time series and its nested parts as indented text and extracts its plain values for the
 * forecaster. TimeSeries::Display prints its own fields and then calls Display on the anchor, the
 * exceptions and the values; the anchor does the same for its cycles and exceptions. The output
 * borrows PMML tag names but has no closing tags, so it is for reading, not for parsing back.
 */
#include "tseval/TimeSeries.h"

#include "pmmlcore/PMMLModelTags.h"

namespace AkVelmoraScore_820 {

using namespace PMMLModelTags;

namespace {

constexpr char kIndent2[] = "  ";
constexpr char kIndent4[] = "    ";
constexpr char kIndent6[] = "      ";
// The lead of a line of array values.
constexpr char kArrayLead[] = "\t\t  ";

void Open(std::ostream& out, const char* indent, const char* tag) { out << indent << "<" << tag << ">" << std::endl; }

template <typename T>
void Field(std::ostream& out, const char* indent, const char* name, const T& value) {
    out << indent << name << " = " << value << std::endl;
}

// An empty list still prints the lead and a line end.
void Values(std::ostream& out, const std::vector<int>& values) {
    out << kArrayLead;
    for (int v : values) out << v << ' ';
    out << std::endl;
}

} // namespace

void TimeSeries::TS_TIMEVALUE::Display(std::ostream& out) const {
    Open(out, kIndent4, XML_ELE_TIMEVALUE);
    out << kIndent6 << XML_ATT_INDEX << " = " << index << ' ' << XML_VAL_TIME << " = " << time << ' ' << XML_ATT_VALUE
        << " = " << value << ' ' << XML_ATT_VAL_MINING_STANDARDERROR << " = " << standardError << ' '
        << XML_ELE_TIMESTAMP << " = " << timestamp << std::endl;
}

void TimeSeries::TS_TIMECYCLE::Display(std::ostream& out) const {
    Open(out, kIndent4, XML_ELE_TIMECYCLE);
    Field(out, kIndent6, XML_VORN_TRANFUNC_LENGTH, length);
    Field(out, kIndent6, XML_ATT_TYPE, type);
    Field(out, kIndent6, XML_ATT_DATAFIELD_DISPLAYNAME, displayName);
    out << kIndent6 << XML_ELE_ARRAY << std::endl;
    Values(out, values);
}

// Unlike a cycle, an exception prints its values without an array heading line.
void TimeSeries::TS_TIMEEXCPTION::Display(std::ostream& out) const {
    Open(out, kIndent4, XML_ELE_TIMEEXCEPTION);
    Field(out, kIndent6, XML_ATT_TYPE, type);
    Field(out, kIndent6, XML_ATT_COUNT, count);
    Values(out, values);
}

void TimeSeries::TS_TIMEANCHOR::Display(std::ostream& out) const {
    Open(out, kIndent4, XML_ELE_TIMEANCHOR);
    Field(out, kIndent6, XML_ATT_TYPE, type);
    Field(out, kIndent6, XML_ATT_OFFSET, offset);
    Field(out, kIndent6, XML_ATT_STEPSIZE, stepsize);
    Field(out, kIndent6, XML_ATT_DATAFIELD_DISPLAYNAME, displayName);
    for (const TS_TIMECYCLE& c : cycles) c.Display(out);
    for (const TS_TIMEEXCPTION& e : exceptions) e.Display(out);
}

// Takes values in stored order; the index, time and timestamp of an entry play no part, so entries
// must already be in time order if the receiver expects that.
void TimeSeries::GetTimeValues(std::valarray<double>& values) const {
    values.resize(fvValues.size());
    for (std::size_t i = 0; i < fvValues.size(); ++i) values[i] = fvValues[i].value;
}

void TimeSeries::Display(std::ostream& out) const {
    Open(out, kIndent2, XML_ELE_TIMESERIES);
    Field(out, kIndent4, XML_ATT_USAGE, fUsage);
    Field(out, kIndent4, XML_ATT_STARTTIME, fStartTime);
    Field(out, kIndent4, XML_ATT_ENDTIME, fEndTime);
    Field(out, kIndent4, XML_ATT_INTERPOLATIONMETHOD, fInterpolation.method);
    fAnchor.Display(out);
    // These are the exceptions held by the series itself; those of the anchor were printed by the
    // call above.
    for (const TS_TIMEEXCPTION& e : fvExceptions) e.Display(out);
    for (const TS_TIMEVALUE& v : fvValues) v.Display(out);
}

} // namespace AkVelmoraScore_820
