#ifndef PMMLCORE_SCOREENCODER_H
#define PMMLCORE_SCOREENCODER_H

#include "pmmlcore/ScoreValue.h"

#include <ostream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// Turns the values of one field into small integer codes. An interface without data; the
/// virtual slot order is part of the interface. Dictionary variables hold, clone and delete
/// encoders through it.
class ScoreEncoder {
public:
    virtual ~ScoreEncoder() = default;
    /// 1 binning, 2 categorical numeric, 3 categorical string.
    virtual int GetEncoderType() const = 0;
    virtual int GetNumberOfCategories() const = 0;
    /// May add a category.
    virtual int Encode(const std::string& text) = 0;
    /// May add a category.
    virtual int Encode(const ScoreValue* value) = 0;
    /// Never adds; -1 for a value that is not a category.
    virtual int EncodeConst(const ScoreValue* value) const = 0;
    /// Never adds; -1 for a text that is not a category.
    virtual int EncodeConst(const std::string& text) const = 0;
    virtual std::string Decode(int code) const = 0;
    virtual double DecodeNum(int code) const = 0;
    /// A deep copy owned by the caller.
    virtual ScoreEncoder* Clone() const = 0;
    virtual void SetValueLabels(const std::vector<std::string>& labels) = 0;
    virtual void SetValueLabel(int code, const std::string& label) = 0;
    /// The label vector; null for the binning encoder.
    virtual const std::vector<std::string>* GetValueLabels() const = 0;
    virtual std::ostream& Display(std::ostream& out) const = 0;

protected:
    ScoreEncoder() = default;
    ScoreEncoder(const ScoreEncoder&) = default;
    ScoreEncoder& operator=(const ScoreEncoder&) = default;
};

} // namespace AkVelmoraScore_820

#endif
