#ifndef NEURALFIT_NNNUMERICINTERVAL_H
#define NEURALFIT_NNNUMERICINTERVAL_H

#include <fstream>
#include <ostream>

namespace AkNeural_820 {

/// A user-missing interval; both ends belong to it. An open left end is stored as the most
/// negative finite double (the system-missing value), an open right end as the largest.
class NNNumericInterval {
public:
    /// Bytes of the binary record: the 8-byte tag and the two ends.
    static constexpr int kRecordBytes = 24;

    /// Left 0, right -1: an empty interval.
    NNNumericInterval();
    /// A missing end becomes an open end.
    NNNumericInterval(double left, double right);

    bool Contains(double value) const { return fLeftEnd <= value && value <= fRightEnd; }
    /// A missing end becomes open; answers whether left <= right afterwards.
    bool SetLeftEnd(double left);
    bool SetRightEnd(double right);
    /// The end, or the system-missing value for an open end.
    double GetLeftEnd() const;
    double GetRightEnd() const;
    bool IsLeftOpen() const;
    bool IsRightOpen() const;
    bool IsEmpty() const { return fLeftEnd > fRightEnd; }
    bool operator==(const NNNumericInterval& other) const {
        return fLeftEnd == other.fLeftEnd && fRightEnd == other.fRightEnd;
    }

    /// "NNNumInt", left, right (open ends as stored); 24.
    int WriteObject(std::fstream& out) const;
    /// A wrong tag writes "Error reading NNNumericInterval!" and throws IOException.
    int ReadObject(std::fstream& in);
    /// Object "NNNumericInterval": the ends, the missing value for an open end.
    int WriteObjectXML(std::ostream& out, int depth) const;
    int ReadObjectXML(std::ifstream& in);
    std::ostream& Display(std::ostream& out) const;

private:
    double fLeftEnd;
    double fRightEnd;
};

} // namespace AkNeural_820

#endif
