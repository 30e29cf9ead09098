#ifndef NEURALFIT_INNUSERMISSING_H
#define NEURALFIT_INNUSERMISSING_H

#include <fstream>
#include <ostream>
#include <vector>

namespace AkXML_820 {
class XMLElement;
}

namespace AkNeural_820 {

/// The values of a field that the host declared missing: discrete numbers with an optional
/// interval (NNNumericUserMissing) or discrete texts (NNStringUserMissing). Owned by the
/// field's encoder, which encodes such values to missing (linear) or to no code (categories).
class INNUserMissing {
public:
    enum DataType : int {
        NumericData = 0,
        StringData = 1,
    };

    virtual ~INNUserMissing() {}

    /// 0 numeric, 1 string.
    virtual DataType GetDataType() const = 0;
    /// Number of discrete missing values.
    virtual int GetNDiscreteValues() const = 0;
    /// Whether an interval is set (always false for texts).
    virtual bool HasInterval() const = 0;
    /// Deep copy, owned by the caller.
    virtual INNUserMissing* Clone() const = 0;
    /// Same data type, the same discrete values in the same order and equal intervals; labels
    /// are not compared; false for null.
    virtual bool IsEqualTo(const INNUserMissing* other) const = 0;
    /// The PMML elements of the definition (interval extensions, then one Value element per
    /// discrete value with property "missing"), new and owned by the caller.
    virtual std::vector<AkXML_820::XMLElement*> ExportXML() const = 0;
    /// The binary record; bytes written.
    virtual int WriteObject(std::fstream& out) const = 0;
    /// Reads it back; bytes read. A wrong tag or an impossible count or text length writes
    /// "Error reading <class>!" to the standard error stream and throws a new IOException.
    virtual int ReadObject(std::fstream& in) = 0;
    /// The savexml object at the given depth; lines written.
    virtual int WriteObjectXML(std::ostream& out, int depth) const = 0;
    /// Reads it back; lines read. Any failure writes "Failure reading <class>!" and throws.
    virtual int ReadObjectXML(std::ifstream& in) = 0;
    /// Diagnostic dump; the stream.
    virtual std::ostream& Display(std::ostream& out) const = 0;
};

} // namespace AkNeural_820

#endif
