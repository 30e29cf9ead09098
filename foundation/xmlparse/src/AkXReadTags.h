/*
 * Holds string constants only, with no code or state. Readers pass them to the DOM helpers as the
 * element or attribute to look for, or compare an attribute's value with them. A changed spelling
 * still compiles, but the lookup then no longer matches the documents. Some are also used outside
 * the group they stand in.
 */
#ifndef XMLPARSE_SRC_AKXREADTAGS_H
#define XMLPARSE_SRC_AKXREADTAGS_H

// The element, attribute and value names that the document readers of this library look for,
// as they are spelled in the documents (exact and case-sensitive).
namespace AkXML_820 {
namespace AkXReadTags {

// PMML structure and field dictionaries.
constexpr char kPMML[] = "PMML";
constexpr char kDataDictionary[] = "DataDictionary";
constexpr char kTransformationDictionary[] = "TransformationDictionary";
constexpr char kDataField[] = "DataField";
constexpr char kDerivedField[] = "DerivedField";
constexpr char kValue[] = "Value";
constexpr char kInterval[] = "Interval";
constexpr char kExtension[] = "Extension";
constexpr char kDiscretize[] = "Discretize";
constexpr char kDiscretizeBin[] = "DiscretizeBin";

constexpr char kName[] = "name";
constexpr char kDisplayName[] = "displayName";
constexpr char kDataType[] = "dataType";
constexpr char kOptype[] = "optype";
// Differs from kValue in case alone: this is the attribute, kValue the element.
constexpr char kValueAttr[] = "value";
constexpr char kProperty[] = "property";
constexpr char kDisplayValue[] = "displayValue";
// The statistics reader uses the margins and the closure too, for the intervals of a histogram.
constexpr char kLeftMargin[] = "leftMargin";
constexpr char kRightMargin[] = "rightMargin";
constexpr char kClosure[] = "closure";
constexpr char kField[] = "field";
constexpr char kBinValue[] = "binValue";

constexpr char kValid[] = "valid";
constexpr char kContinuous[] = "continuous";
constexpr char kInvalidRangeLower[] = "invalidRangeLower";
constexpr char kInvalidRangeUpper[] = "invalidRangeUpper";

// Build-settings parameters.
constexpr char kMiningBuildTask[] = "MiningBuildTask";
constexpr char kParameters[] = "Parameters";
constexpr char kParameter[] = "Parameter";
constexpr char kListValue[] = "ListValue";
// Correcting the text to match the constant's name would make the lookup miss these elements.
constexpr char kMatrixParameter[] = "MatrixParmeter";  // spelled so in the documents
constexpr char kArrayParameter[] = "ArrayParameter";
constexpr char kComplexParameter[] = "ComplexParameter";
// Also read from a statistics Array, to check its number type.
constexpr char kType[] = "type";
constexpr char kIsList[] = "isList";
constexpr char kTrue[] = "true";
constexpr char kFalse[] = "false";

// Univariate statistics.
constexpr char kModelStats[] = "ModelStats";
constexpr char kUnivariateStats[] = "UnivariateStats";
constexpr char kCounts[] = "Counts";
constexpr char kTotalFreq[] = "totalFreq";
constexpr char kNumericInfo[] = "NumericInfo";
constexpr char kMinimum[] = "minimum";
constexpr char kMaximum[] = "maximum";
constexpr char kMean[] = "mean";
constexpr char kStandardDeviation[] = "standardDeviation";
constexpr char kContStats[] = "ContStats";
constexpr char kDiscrStats[] = "DiscrStats";
constexpr char kArray[] = "Array";
// The two array types accepted for frequencies; either way the numbers are read as doubles.
constexpr char kReal[] = "real";
constexpr char kInt[] = "int";
// The two closures that leave the left end of an interval open.
constexpr char kOpenOpen[] = "openOpen";
constexpr char kOpenClosed[] = "openClosed";

} // namespace AkXReadTags
} // namespace AkXML_820

#endif
