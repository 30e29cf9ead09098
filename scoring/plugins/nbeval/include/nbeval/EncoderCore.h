#ifndef NBEVAL_ENCODERCORE_H
#define NBEVAL_ENCODERCORE_H

// The three category encodings shared by the naive Bayes and the Bayesian network plug-ins:
// binning by ascending cut points, numeric categories and text categories, each with dense codes
// in order of first appearance. Header-only so that both plug-ins compile this one
// implementation; their encoder classes wrap it behind their own interfaces.
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreValue.h"

#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {
namespace EncoderCore {

/// The bin of x among the cut points (n categories = cut points + 1): a value equal to a cut
/// point belongs to the lower bin, everything above the last cut point to the last bin. NaN has
/// no bin: -1.
inline int BinOf(const std::vector<double>& cuts, int categories, double x) {
    if (std::isnan(x)) return -1;
    int lo = 0;
    int hi = categories - 2;
    int mid = 0;
    double a = 0.0;
    while (lo <= hi) {
        mid = (lo + hi) / 2;
        a = cuts[static_cast<size_t>(mid)];
        if (x == a) return mid;
        if (x < a) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return x < a ? mid : mid + 1;
}

/// The bin that owns a value equal to cut point k, which ends bin k and starts bin k + 1, from
/// the closures of the two intervals as PMML reads them: bin k when its interval holds its right
/// end, else bin k + 1 when its interval holds its left end, else no bin (-1: both ends open).
inline int BinAtCut(int k, bool lowerHoldsCut, bool upperHoldsCut) {
    if (lowerHoldsCut) return k;
    return upperHoldsCut ? k + 1 : -1;
}

/// A text read as a number the way the scoring core reads one: unreadable text is the
/// system-missing value.
inline double TextNumber(const std::string& text) { return NumericValue(text).GetDouble(); }

/// Binning by cut points, in the order given (neither sorted nor checked).
struct Binning {
    std::vector<double> fvCutpoints;
    int fNumberOfCategories = 0;

    /// The bin of a value equal to cut point k (BinAtCut); empty: the lower bin, at every cut.
    std::vector<int> fvBinAtCut;

    Binning() = default;
    explicit Binning(const std::vector<double>& cutpoints)
        : fvCutpoints(cutpoints), fNumberOfCategories(static_cast<int>(cutpoints.size()) + 1) {}
    Binning(const std::vector<double>& cutpoints, const std::vector<int>& binAtCut)
        : fvCutpoints(cutpoints), fNumberOfCategories(static_cast<int>(cutpoints.size()) + 1),
          fvBinAtCut(binAtCut) {}

    void SetCutpoints(const std::vector<double>& cutpoints) {
        fvCutpoints = cutpoints;
        fvBinAtCut.clear();
        fNumberOfCategories = static_cast<int>(cutpoints.size()) + 1;
    }
    int Encode(double x) const {
        const int bin = BinOf(fvCutpoints, fNumberOfCategories, x);
        // BinOf gives a value on cut point k the lower bin k; the closures may say otherwise.
        if (bin >= 0 && static_cast<size_t>(bin) < fvBinAtCut.size() && x == fvCutpoints[static_cast<size_t>(bin)]) {
            return fvBinAtCut[static_cast<size_t>(bin)];
        }
        return bin;
    }
    int Encode(const std::string& text) const { return Encode(TextNumber(text)); }
    /// -1 for a value that is not numeric (kind 0) and for null.
    int Encode(const ScoreValue* value) const {
        if (value == nullptr || value->GetType() != ScoreValue::NUMERIC) return -1;
        return Encode(value->GetDouble());
    }
    void Display(std::ostream& out, const char* className) const {
        out << "\t" << className << ": number of bins = " << fNumberOfCategories << std::endl;
        out << "\t\tCutpoints: ";
        for (double c : fvCutpoints) out << c << " ";
        out << std::endl;
    }
};

/// Numeric categories keyed by exact value; NaN is never a category.
struct CatNumeric {
    std::map<double, int> fValueMap;
    std::vector<double> fvValues;
    int fLastCode = -1;

    CatNumeric() = default;
    explicit CatNumeric(int capacity) { fvValues.reserve(capacity > 0 ? static_cast<size_t>(capacity) : 0); }

    int Encode(double x) {
        if (std::isnan(x)) return -1;
        const auto found = fValueMap.find(x);
        if (found != fValueMap.end()) return found->second;
        ++fLastCode;
        fValueMap.emplace(x, fLastCode);
        fvValues.push_back(x);
        return fLastCode;
    }
    int EncodeConst(double x) const {
        if (std::isnan(x)) return -1;
        const auto found = fValueMap.find(x);
        return found == fValueMap.end() ? -1 : found->second;
    }
    int Encode(const std::string& text) { return Encode(TextNumber(text)); }
    int EncodeConst(const std::string& text) const { return EncodeConst(TextNumber(text)); }
    int Encode(const ScoreValue* value) { return value == nullptr ? -1 : Encode(value->GetDouble()); }
    int EncodeConst(const ScoreValue* value) const {
        return value == nullptr ? -1 : EncodeConst(value->GetDouble());
    }
    int Size() const { return static_cast<int>(fValueMap.size()); }
    /// The value of a code; the system-missing value out of range.
    double ValueOf(int code) const {
        if (code < 0 || code >= Size() || static_cast<size_t>(code) >= fvValues.size()) {
            return NumericValue::GetSysmisValue();
        }
        return fvValues[static_cast<size_t>(code)];
    }
    void Display(std::ostream& out, const char* className) const {
        out << "\t" << className << ": " << "Last code = " << fLastCode << std::endl;
        out << "\t\tNumeric values of categories: ";
        for (size_t i = 0; i < fvValues.size(); ++i) {
            out << fvValues[i] << " ";
            if ((i + 1) % 7 == 0) out << std::endl;
        }
        out << std::endl;
    }
};

/// Text categories keyed by exact, case-sensitive text, with an index from code to text.
struct CatString {
    std::map<std::string, int> fTextMap;
    std::vector<const std::string*> fvCodeIndex;
    int fLastCode = -1;

    CatString() = default;
    explicit CatString(int capacity) { fvCodeIndex.reserve(capacity > 0 ? static_cast<size_t>(capacity) : 0); }
    CatString(const CatString& other) : fTextMap(other.fTextMap), fLastCode(other.fLastCode) { CreateLinks(); }
    CatString& operator=(const CatString& other) {
        if (this != &other) {
            fTextMap = other.fTextMap;
            fLastCode = other.fLastCode;
            CreateLinks();
        }
        return *this;
    }

    /// One empty slot per code from 0 to the last code, then every map entry linked into the
    /// slot of its code.
    void CreateLinks() {
        fvCodeIndex.assign(fLastCode >= 0 ? static_cast<size_t>(fLastCode) + 1 : 0, nullptr);
        for (const auto& entry : fTextMap) {
            if (entry.second >= 0 && entry.second <= fLastCode) {
                fvCodeIndex[static_cast<size_t>(entry.second)] = &entry.first;
            }
        }
    }
    int Encode(const std::string& text) {
        const auto found = fTextMap.find(text);
        if (found != fTextMap.end()) return found->second;
        ++fLastCode;
        const auto inserted = fTextMap.emplace(text, fLastCode).first;
        if (fvCodeIndex.size() <= static_cast<size_t>(fLastCode))
            fvCodeIndex.resize(static_cast<size_t>(fLastCode) + 1);
        fvCodeIndex[static_cast<size_t>(fLastCode)] = &inserted->first;
        return fLastCode;
    }
    int EncodeConst(const std::string& text) const {
        const auto found = fTextMap.find(text);
        return found == fTextMap.end() ? -1 : found->second;
    }
    /// A numeric NaN has no category text.
    static bool IsNaN(const ScoreValue* value) {
        return value->GetType() == ScoreValue::NUMERIC && std::isnan(value->GetDouble());
    }
    int Encode(const ScoreValue* value) {
        return value == nullptr || IsNaN(value) ? -1 : Encode(value->GetString());
    }
    int EncodeConst(const ScoreValue* value) const {
        return value == nullptr || IsNaN(value) ? -1 : EncodeConst(value->GetString());
    }
    int Size() const { return fLastCode + 1; }
    /// The text of a code; empty out of range or when no text is linked.
    std::string TextOf(int code) const {
        if (code < 0 || code > fLastCode || static_cast<size_t>(code) >= fvCodeIndex.size()) return std::string();
        const std::string* text = fvCodeIndex[static_cast<size_t>(code)];
        return text == nullptr ? std::string() : *text;
    }
    void Display(std::ostream& out, const char* className) const {
        out << "\t" << className << " object:  " << "Last code = " << fLastCode << std::endl;
        for (int i = 0; i <= fLastCode; ++i) {
            out << "\t\t" << i << "\t\t";
            const std::string* text =
                static_cast<size_t>(i) < fvCodeIndex.size() ? fvCodeIndex[static_cast<size_t>(i)] : nullptr;
            if (text == nullptr) {
                out << "ERROR\n";
            } else {
                out << *text << std::endl;
            }
        }
    }
};

/// The operations both encoder interfaces share, over one of the three encodings: each plug-in's
/// encoder class derives from these with its own interface, adding its copy and display (and,
/// for the Bayesian network encoders, labels and decoding).
template <typename Interface>
class BinningEncoderBase : public Interface {
public:
    BinningEncoderBase() = default;
    explicit BinningEncoderBase(const std::vector<double>& cutpoints) : fCore(cutpoints) {}
    /// binAtCut[k]: the bin of a value equal to cut point k (BinAtCut).
    BinningEncoderBase(const std::vector<double>& cutpoints, const std::vector<int>& binAtCut)
        : fCore(cutpoints, binAtCut) {}

    int GetEncoderType() const override { return 1; }
    int GetNumberOfCategories() const override { return fCore.fNumberOfCategories; }
    // Binning never adds a category: the writing forms are the reading forms.
    int Encode(const std::string& text) override { return fCore.Encode(text); }
    int Encode(const ScoreValue* value) override { return fCore.Encode(value); }
    int EncodeConst(const ScoreValue* value) const override { return fCore.Encode(value); }
    int EncodeConst(const std::string& text) const override { return fCore.Encode(text); }

    /// The bin of x; NaN gives -1.
    int Encode(double x) const { return fCore.Encode(x); }
    const std::vector<double>& GetBinningCutpoints() const { return fCore.fvCutpoints; }
    void SetBinningCutpoints(const std::vector<double>& cutpoints) { fCore.SetCutpoints(cutpoints); }

protected:
    Binning fCore;
};

template <typename Interface>
class CatNumericEncoderBase : public Interface {
public:
    explicit CatNumericEncoderBase(int capacity) : fCore(capacity) {}
    /// The values encoded in order: duplicates collapse onto their first code.
    explicit CatNumericEncoderBase(const std::vector<double>& values) {
        for (double x : values) fCore.Encode(x);
    }

    int GetEncoderType() const override { return 2; }
    int GetNumberOfCategories() const override { return fCore.Size(); }
    int Encode(const std::string& text) override { return fCore.Encode(text); }
    int Encode(const ScoreValue* value) override { return fCore.Encode(value); }
    int EncodeConst(const ScoreValue* value) const override { return fCore.EncodeConst(value); }
    int EncodeConst(const std::string& text) const override { return fCore.EncodeConst(text); }

    int Encode(double x) { return fCore.Encode(x); }
    int EncodeConst(double x) const { return fCore.EncodeConst(x); }
    int GetLastCode() const { return fCore.fLastCode; }

protected:
    CatNumeric fCore;
};

template <typename Interface>
class CatStringEncoderBase : public Interface {
public:
    explicit CatStringEncoderBase(int capacity) : fCore(capacity) {}
    /// The texts encoded in order.
    explicit CatStringEncoderBase(const std::vector<std::string>& texts) {
        for (const std::string& t : texts) fCore.Encode(t);
    }

    int GetEncoderType() const override { return 3; }
    int GetNumberOfCategories() const override { return fCore.Size(); }
    int Encode(const std::string& text) override { return fCore.Encode(text); }
    int Encode(const ScoreValue* value) override { return fCore.Encode(value); }
    int EncodeConst(const ScoreValue* value) const override { return fCore.EncodeConst(value); }
    int EncodeConst(const std::string& text) const override { return fCore.EncodeConst(text); }

    /// Rebuilds the index from code to text.
    void CreateLinks() { fCore.CreateLinks(); }
    int GetLastCode() const { return fCore.fLastCode; }

protected:
    CatString fCore;
};

} // namespace EncoderCore
} // namespace AkVelmoraScore_820

#endif
