#ifndef CARMAFIT_ARRAYPOOL_H
#define CARMAFIT_ARRAYPOOL_H

#include <vector>

namespace ASSOC_NAMESPACE_800 {

/// A stack of preallocated int arrays of one length; an empty stack allocates, a full one frees.
class ArrayStack {
public:
    ArrayStack(int capacity, int length);
    ArrayStack(const ArrayStack&) = delete;
    ArrayStack& operator=(const ArrayStack&) = delete;
    ~ArrayStack();
    int* getArray();
    void save(int* a);
    int held() const { return static_cast<int>(fvArrays.size()); }

private:
    std::vector<int*> fvArrays;
    int fCapacity;
    int fLength;
};

/// Int arrays by length 0..n from preallocated stacks; longer arrays are allocated and freed.
class ArrayPool {
public:
    explicit ArrayPool(int n);
    ArrayPool(const ArrayPool&) = delete;
    ArrayPool& operator=(const ArrayPool&) = delete;
    ~ArrayPool();
    int* getArray(int length);
    void saveArray(int* a, int length);
    /// The arrays held by the stack of a length; -1 for a length without a stack.
    int held(int length) const;

private:
    std::vector<ArrayStack*> fvStacks;
};

} // namespace ASSOC_NAMESPACE_800

#endif
