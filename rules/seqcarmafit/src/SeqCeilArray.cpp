/*
 * Adapts CeilArray for sequences: values can be looked up by item position, and a base read that
 * returns 0 becomes a thrown IOException.
 */
#include "seqcarmafit/SeqCeilArray.h"

#include "seqbase/SeqExceptions.h"

#include <cmath>

namespace SEQUENCE_NAMESPACE_800 {

SeqCeilArray::SeqCeilArray(int chunks) : CeilArray(chunks, "Failure reading SeqCeilArray!\n") {}

SeqCeilArray::SeqCeilArray(std::fstream& in, int chunks) : SeqCeilArray(chunks) { readObject(in); }

// The stream type picks the format: an ifstream is parsed as XML, an fstream as binary.
SeqCeilArray::SeqCeilArray(std::ifstream& in, int chunks) : SeqCeilArray(chunks) { readObjectXML(in); }

int SeqCeilArray::getItemAt(int k) const {
    if (k < 0 || k >= getTotal()) return 0;
    int first = 0;
    for (int i = 0; i < getChunks(); ++i) {
        // After this line first is the end position of chunk i. With counts 3 and 2, k = 3 fails 3
        // < 3, then passes 3 < 5 and gets chunk 1's value, its fraction dropped.
        first += getCount(i);
        if (k < first) return static_cast<int>(std::trunc(getValue(i)));
    }
    return 0;
}

int SeqCeilArray::writeObject(std::ostream& out) const {
    CeilArray::writeObject(out);
    return 18 + 16 * getChunks();
}

int SeqCeilArray::readObject(std::istream& in) {
    if (CeilArray::readObject(in) == 0) throw new SeqExceptions::IOException();
    return 18 + 16 * getChunks();
}

int SeqCeilArray::writeObjectXML(std::ostream& out) const {
    CeilArray::writeObjectXML(out);
    return 5 + 3 * getChunks();
}

int SeqCeilArray::readObjectXML(std::istream& in) {
    if (CeilArray::readObjectXML(in) == 0) throw new SeqExceptions::IOException();
    return 5 + 3 * getChunks();
}

} // namespace SEQUENCE_NAMESPACE_800
