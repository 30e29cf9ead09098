// Growable int arrays, plain and ascending.
#include "assocbase/SimpleArray.h"

#include "statbase/core/AkDisplay.h"

#include <ostream>

namespace ASSOC_NAMESPACE_800 {

namespace {
// The growth step taken for a step of 0 or less.
constexpr int kDefaultGrowBy = 2;
} // namespace

// A step of at least 1 matters because add reallocates by it to gain a free slot; a capacity of 0
// or less allocates no buffer until then.
SimpleArray::SimpleArray(int capacity, int growBy)
    : fCapacity(capacity > 0 ? capacity : 0), fGrowBy(growBy > 0 ? growBy : kDefaultGrowBy) {
    if (fCapacity > 0) fpData = new int[fCapacity];
}

SimpleArray::SimpleArray(const SimpleArray& other)
    : fCount(other.fCount), fCapacity(other.fCapacity), fGrowBy(other.fGrowBy) {
    if (fCapacity > 0) fpData = new int[fCapacity];
    copy(fpData, other.fpData, fCount);
}

SimpleArray& SimpleArray::operator=(const SimpleArray& other) {
    if (this == &other) return *this;
    // The present buffer is kept when the elements fit: a capacity of 10 taking 4 elements from an
    // array of capacity 20 stays at 10.
    if (fCapacity < other.fCount) {
        delete[] fpData;
        fpData = new int[other.fCapacity];
        fCapacity = other.fCapacity;
    }
    fGrowBy = other.fGrowBy;
    copy(fpData, other.fpData, other.fCount);
    fCount = other.fCount;
    return *this;
}

SimpleArray::~SimpleArray() { delete[] fpData; }

// fCount is left alone, so newCapacity must not be below it; add, trim and resize all respect
// that.
void SimpleArray::Reallocate(int newCapacity) {
    int* data = newCapacity > 0 ? new int[newCapacity] : nullptr;
    copy(data, fpData, fCount < newCapacity ? fCount : newCapacity);
    delete[] fpData;
    fpData = data;
    fCapacity = newCapacity;
}

void SimpleArray::add(const int& v) {
    const int value = v; // v may be an element of this array
    if (fCount == fCapacity) Reallocate(fCapacity + fGrowBy);
    fpData[fCount++] = value;
}

// The last element fills the gap, so order is lost: removing index 0 from 5 7 9 leaves 9 7. The
// index must lie in 0..fCount-1.
void SimpleArray::removeAt(int i) {
    fpData[i] = fpData[fCount - 1];
    --fCount;
}

bool SimpleArray::removeItem(const int& v) {
    for (int i = 0; i < fCount; ++i) {
        if (fpData[i] == v) {
            removeAt(i);
            return true;
        }
    }
    return false;
}

void SimpleArray::trim() {
    if (fCount < fCapacity) Reallocate(fCount);
}

// Changes room, not the element count. Asking for 3 with 5 elements stored gives a capacity of 5,
// so nothing is cut off.
void SimpleArray::resize(int n) {
    const int capacity = n > fCount ? n : fCount;
    if (capacity != fCapacity) Reallocate(capacity);
}

void SimpleArray::copy(int* dst, const int* src, int n) {
    for (int i = 0; i < n; ++i) dst[i] = src[i];
}

void SimpleArray::display() const {
    std::ostream& out = *AkDisplay_820::GetOutStream();
    for (int i = 0; i < fCount; ++i) out << fpData[i] << ' ';
    out << '\n';
    out.flush();
}

void OrderedArray::add(const int& v) {
    const int value = v;
    SimpleArray::add(value);
    int i = fCount - 1;
    // Larger elements shift right until the value fits, after any equals: adding 4 to 2 5 9 moves
    // 9, then 5, and gives 2 4 5 9.
    while (i > 0 && fpData[i - 1] > value) {
        fpData[i] = fpData[i - 1];
        --i;
    }
    fpData[i] = value;
}

// Shifts the tail left instead of moving the last element in, which keeps the ascending order that
// add relies on.
void OrderedArray::removeAt(int i) {
    for (int j = i + 1; j < fCount; ++j) fpData[j - 1] = fpData[j];
    --fCount;
}

// The linear search of the base, whose removal is this class's order-keeping removeAt.
bool OrderedArray::removeItem(const int& v) { return SimpleArray::removeItem(v); }

} // namespace ASSOC_NAMESPACE_800
