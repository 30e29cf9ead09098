#ifndef NEURALFIT_INNENCODER_H
#define NEURALFIT_INNENCODER_H

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace AkNeural_820 {

class INNUserMissing;

/// The encoder of one field of the neural field list: relates field values to the values of
/// the network's units. A continuous field has an NNLinearEncoder (one unit value), a
/// categorical one an NNCatNumEncoder or NNStringEncoder (code k is the field's unit k, codes
/// given in order of first appearance). An encoder owns its user-missing definition.
class INNEncoder {
public:
    /// The number the stored forms of the fields hold (0 meaning no encoder).
    enum EncoderType : int {
        NoEncoder = 0,
        LinearEncoderType = 1,
        CatNumEncoderType = 2,
        StringEncoderType = 3,
    };

    virtual ~INNEncoder() {}

    /// 1 linear, 2 numeric categories, 3 string categories.
    virtual EncoderType GetEncoderType() const = 0;
    /// 1 for the linear encoder; the number of codes given for a category encoder.
    virtual int GetNumberOfCategories() const = 0;
    /// Replaces the value labels as given (ignored by the linear encoder).
    virtual void SetValueLabels(const std::vector<std::string>& labels) = 0;
    /// Extends the labels with empty texts up to the number of categories, then stores the
    /// label when the code is a category's (ignored by the linear encoder).
    virtual void SetValueLabel(int code, const std::string& label) = 0;
    /// The value labels by code; null for the linear encoder.
    virtual const std::vector<std::string>* GetValueLabels() const = 0;
    /// Takes the definition (null removes it) and answers true; a definition of the wrong
    /// data type is refused (false) and stays the caller's.
    virtual bool SetUserMissingInfo(INNUserMissing* definition) = 0;
    /// The definition, or null.
    virtual const INNUserMissing* GetUserMissingInfo() const = 0;
    virtual INNUserMissing* GetUserMissingInfo() = 0;
    /// Deep copy, owned by the caller.
    virtual INNEncoder* Clone() const = 0;
    /// The binary record; bytes written.
    virtual int WriteObject(std::fstream& out) const = 0;
    /// Reads it back; bytes read. A wrong tag or an impossible count or text length writes
    /// "Error reading <class>!" to the standard error stream and throws a new IOException.
    virtual int ReadObject(std::fstream& in) = 0;
    /// The savexml object at the given depth, the definition one level deeper; lines written.
    virtual int WriteObjectXML(std::ostream& out, int depth) const = 0;
    /// Reads it back; lines read. Any failure writes "Failure reading <class>!" and throws.
    virtual int ReadObjectXML(std::ifstream& in) = 0;
    /// Diagnostic dump; the stream.
    virtual std::ostream& Display(std::ostream& out) const = 0;
};

} // namespace AkNeural_820

#endif
