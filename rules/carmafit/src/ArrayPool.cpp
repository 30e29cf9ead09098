/*
 * Keeps freed int arrays on a stack per length, so that a request for a common length is usually a
 * pop from a vector instead of a heap allocation. The pool picks the stack by the length given,
 * and lengths beyond its last stack go straight to new and delete. An array must come back with
 * the length it was asked for, because that length chooses the stack that hands it out again.
 */
#include "carmafit/ArrayPool.h"

#include <cstddef>

using std::size_t;

namespace ASSOC_NAMESPACE_800 {

namespace {

// Arrays preallocated for each length: sized for the sets of up to four items that dominate.
int Preallocated(int length) {
    static const int kByLength[] = {1, 3000, 4000, 4000, 4000, 3000, 2000, 1000, 200, 100};
    return length < 10 ? kByLength[length] : 10;
}

} // namespace

// Length 0 is stored as 1, so the stack for the empty set still hands out real one-element arrays.
ArrayStack::ArrayStack(int capacity, int length) : fCapacity(capacity), fLength(length < 1 ? 1 : length) {
    fvArrays.reserve(static_cast<size_t>(capacity));
    for (int i = 0; i < capacity; ++i) fvArrays.push_back(new int[static_cast<size_t>(fLength)]);
}

ArrayStack::~ArrayStack() {
    for (int* a : fvArrays) delete[] a;
}

// A reused array still holds its last user's values; the caller has to fill it.
int* ArrayStack::getArray() {
    if (fvArrays.empty()) return new int[static_cast<size_t>(fLength)];
    int* a = fvArrays.back();
    fvArrays.pop_back();
    return a;
}

// Takes ownership either way, so the caller must not touch the array afterwards.
void ArrayStack::save(int* a) {
    if (static_cast<int>(fvArrays.size()) < fCapacity) {
        fvArrays.push_back(a);
    } else {
        delete[] a;
    }
}

ArrayPool::ArrayPool(int n) {
    const int top = n < 1 ? 1 : n;
    for (int length = 0; length <= top; ++length) fvStacks.push_back(new ArrayStack(Preallocated(length), length));
}

ArrayPool::~ArrayPool() {
    for (ArrayStack* s : fvStacks) delete s;
}

int* ArrayPool::getArray(int length) {
    if (length >= 0 && length < static_cast<int>(fvStacks.size())) return fvStacks[static_cast<size_t>(length)]->getArray();
    return new int[static_cast<size_t>(length < 1 ? 1 : length)];
}

void ArrayPool::saveArray(int* a, int length) {
    if (length >= 0 && length < static_cast<int>(fvStacks.size())) {
        fvStacks[static_cast<size_t>(length)]->save(a);
    } else {
        delete[] a;
    }
}

int ArrayPool::held(int length) const {
    if (length < 0 || length >= static_cast<int>(fvStacks.size())) return -1;
    return fvStacks[static_cast<size_t>(length)]->held();
}

} // namespace ASSOC_NAMESPACE_800
