#ifndef SEQCARMAFIT_SEQCEILARRAY_H
#define SEQCARMAFIT_SEQCEILARRAY_H

#include "carmafit/CeilArray.h"

#include <fstream>
#include <istream>
#include <ostream>

namespace SEQUENCE_NAMESPACE_800 {

/// The support ceilings of the customers of the first phase: the association builder's ceiling
/// array (run-length coded, non-increasing chunks; when full, the last two chunks merge), with
/// the ceiling of one customer and the sequence builder's save forms, whose readers throw.
class SeqCeilArray : public ASSOC_NAMESPACE_800::CeilArray {
public:
    explicit SeqCeilArray(int chunks);
    /// Restores the binary form (readObject) into an array of that capacity: a restored array
    /// keeps taking chunks up to the capacity of the settings it is restored with.
    SeqCeilArray(std::fstream& in, int chunks);
    /// Restores the savexml form (readObjectXML).
    SeqCeilArray(std::ifstream& in, int chunks);

    double getAvCeil() const { return getAverage(); }
    int getLength() const { return getTotal(); }
    /// The ceiling of the k-th customer added (0-based) truncated to an int; 0 outside.
    int getItemAt(int k) const;

    /// "CA", the average, the total, the chunks in use and per chunk its index, count and
    /// ceiling; stops at a failed stream. The bytes written: 18 plus 16 per chunk.
    int writeObject(std::ostream& out) const;
    /// Reads the binary form into an empty array; throws a new SeqExceptions::IOException (after
    /// "Failure reading CeilArray!") for another tag, a cut stream, chunks outside 0..capacity,
    /// a wrong index, a count below 1 or a total that is not the sum of the counts.
    int readObject(std::istream& in);
    /// The savexml object "CeilArray" (depth 1); answers 5 plus 3 per chunk.
    int writeObjectXML(std::ostream& out) const;
    /// Throws (after "Failure reading SeqCeilArray!") as readObject does.
    int readObjectXML(std::istream& in);
};

} // namespace SEQUENCE_NAMESPACE_800

#endif
