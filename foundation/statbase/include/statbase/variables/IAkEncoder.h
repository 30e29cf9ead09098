#ifndef STATBASE_IAKENCODER_H
#define STATBASE_IAKENCODER_H

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace AkXML_820 {

/// The value encoder of one field of a variable dictionary: turns the field's raw values into
/// the values a model works with and knows which raw values are user-missing. Implemented by
/// AkContEncoder and AkRoundEncoder (numbers), AkCatNumEncoder and AkStringEncoder
/// (categories). An encoder is owned by its variable and deleted through this interface.
///
/// Encode, EncodeConst and IsMissing run for every field of every record: they allocate
/// nothing, except when a categorical Encode learns a new category.
class IAkEncoder {
public:
    enum EncoderType : int {
        NoEncoder = 0,
        ContEncoderType = 1,     // AkContEncoder
        CatNumEncoderType = 2,   // AkCatNumEncoder
        StringEncoderType = 3,   // AkStringEncoder
        RoundEncoderType = 4,    // AkRoundEncoder
    };

    virtual ~IAkEncoder() = default;

    /// The EncoderType code of the implementation.
    virtual EncoderType GetEncoderType() const = 0;
    /// Categories learned (categorical encoders) or bins (numeric encoders with binning).
    virtual int GetNumberOfCategories() const = 0;
    /// Encoded value of a number: a numeric encoder gives the value (the weight encoder rounds
    /// it by its option; system-missing for a missing value); a categorical encoder gives the
    /// category code, learning a new category for an unknown value, and -1 for a missing value
    /// or a number given to the text encoder.
    virtual double Encode(double value) = 0;
    /// Encoded value of a number without learning: -1 also for an unknown category.
    virtual double EncodeConst(double value) const = 0;
    /// Encoded value of a text: the text encoder's code (learning a new text; -1 for a missing
    /// text); -1 from the numeric-category encoder, system-missing from a numeric encoder.
    virtual double Encode(const std::string& value) = 0;
    /// The same without learning: -1 also for an unknown text.
    virtual double EncodeConst(const std::string& value) const = 0;
    /// The number is system- or user-missing (the weight encoder also counts zero and negative
    /// weights; always true for the text encoder).
    virtual bool IsMissing(double value) const = 0;
    /// The text is user-missing (always true for the numeric encoders).
    virtual bool IsMissing(const std::string& value) const = 0;
    /// Text of a category code; empty for an unknown code.
    virtual std::string Decode(int code) const = 0;
    /// Number of a category code; system-missing for an unknown code.
    virtual double DecodeNum(int code) const = 0;
    /// Deep copy, owned by the caller.
    virtual IAkEncoder* Clone() const = 0;
    /// Replaces the value labels, one per code (ignored by the numeric encoders).
    virtual void SetValueLabels(const std::vector<std::string>& labels) = 0;
    /// Sets the label of a known code, first lengthening the labels to the category count
    /// (ignored by the numeric encoders and for an unknown code).
    virtual void SetValueLabel(int code, const std::string& label) = 0;
    /// Adds a user-missing text with its label; false (nothing added) from a numeric encoder.
    virtual bool AddDiscreteUserMissing(const std::string& value, const std::string& label) = 0;
    /// Adds a user-missing number with its label; false from the text encoder.
    virtual bool AddDiscreteUserMissing(double value, const std::string& label) = 0;
    /// Sets the user-missing interval [low, high]; false (nothing set) unless low < high and no
    /// interval is set yet, and always from the text encoder.
    virtual bool SetMissingInterval(double low, double high) = 0;
    /// Null where the encoder has no such list.
    virtual const std::vector<std::string>* GetValueLabels() const = 0;
    virtual const std::vector<double>* GetDiscreteMissValues() const = 0;
    virtual const std::vector<std::string>* GetDiscreteMissValuesStr() const = 0;
    virtual const std::vector<std::string>* GetMissValueLabels() const = 0;
    /// False (outputs untouched) when no interval is set.
    virtual bool GetMissingInterval(double& low, double& high) const = 0;
    /// The encoder as a savexml object at the given tab depth; the number of lines written.
    virtual int WriteObjectXML(std::ostream& out, int depth) const = 0;
    /// Reads it back; the number of lines read. A document that does not hold the object
    /// throws a new IOException by pointer.
    virtual int ReadObjectXML(std::ifstream& in) = 0;
    /// Diagnostic dump through the display stream.
    virtual void Display() const = 0;
};

/// One display line: a line break, the name and the encoder type's text.
void Display(std::string name, IAkEncoder::EncoderType type);

} // namespace AkXML_820

#endif
