#ifndef CARMAFIT_CEILARRAY_H
#define CARMAFIT_CEILARRAY_H

#include <istream>
#include <ostream>
#include <vector>

namespace ASSOC_NAMESPACE_800 {

/// The support ceilings of the transactions read so far: the ceiling of transaction t is the
/// largest support asked for at t or later. Kept run-length coded in non-increasing chunks
/// (equal neighbours are not merged), with the average over all transactions.
class CeilArray {
public:
    explicit CeilArray(int capacity);

    /// One more transaction with support x. When the chunks are full, the last two are merged
    /// (the larger ceiling, counts summed) to make room.
    void addValue(double x);

    double getAverage() const { return fAverage; }
    int getTotal() const { return fTotal; }
    int getChunks() const { return fChunks; }
    int getCapacity() const { return static_cast<int>(fvCounts.size()); }
    int getCount(int i) const { return fvCounts[static_cast<size_t>(i)]; }
    double getValue(int i) const { return fvValues[static_cast<size_t>(i)]; }

    /// "CA", the average, total, chunks in use and per chunk its index, count and value; stops
    /// at a failed stream. The number of fields written.
    long writeObject(std::ostream& out) const;
    /// Reads the binary form into an empty array; 0 (after "Failure reading CeilArray!") for
    /// another tag, a cut stream, chunks outside 0..capacity, a wrong index, a count below 1 or a
    /// total that is not the sum of the counts. Nothing changes on failure.
    long readObject(std::istream& in);
    /// The savexml object "CeilArray" (depth 1).
    long writeObjectXML(std::ostream& out) const;
    long readObjectXML(std::istream& in);

protected:
    /// The same array with its own message for a savexml object that does not read.
    CeilArray(int capacity, const char* xmlReadMessage);

private:
    // Whether the chunks read are a valid content: 0 <= c <= capacity, counts >= 1, total their
    // sum, values non-increasing. Stores them when valid.
    bool Accept(double average, int total, const std::vector<int>& counts, const std::vector<double>& values);
    double Sum() const;

    std::vector<int> fvCounts;
    std::vector<double> fvValues;
    double fAverage = 0.0;
    int fTotal = 0;
    int fChunks = 0;
    const char* fpXmlReadMessage;
};

} // namespace ASSOC_NAMESPACE_800

#endif
