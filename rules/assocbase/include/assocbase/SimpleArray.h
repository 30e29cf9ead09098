#ifndef ASSOCBASE_SIMPLEARRAY_H
#define ASSOCBASE_SIMPLEARRAY_H

namespace ASSOC_NAMESPACE_800 {

/// A growable array of ints: `count` elements held in an array of `capacity`, grown by `growBy`
/// when full. Element access is unchecked: the caller keeps indexes below the count. The
/// builders pass transactions and candidate item lists in these; the virtual slot order is part
/// of the interface.
class SimpleArray {
public:
    /// An array of capacity ints (none for 0 or less), count 0; a growBy of 0 or less is 2.
    SimpleArray(int capacity, int growBy);
    SimpleArray(const SimpleArray& other);
    /// Takes a new array of the other's capacity when its own is smaller than the other's count;
    /// then copies the growth step, the elements and the count.
    SimpleArray& operator=(const SimpleArray& other);
    virtual ~SimpleArray();

    /// Appends v, first replacing a full array by one growBy longer.
    virtual void add(const int& v);
    /// Moves the last element into position i and drops the last (order not kept).
    virtual void removeAt(int i);
    /// removeAt of the first element equal to v (linear search); true when found.
    virtual bool removeItem(const int& v);
    /// Shrinks the array to exactly count elements.
    virtual void trim();
    /// The capacity becomes the larger of n and count.
    virtual void resize(int n);
    /// Count 0; the array is kept.
    virtual void clear() { fCount = 0; }

    int& operator[](int i) { return fpData[i]; }
    const int& operator[](int i) const { return fpData[i]; }
    int getAt(int i) const { return fpData[i]; }
    int getSize() const { return fCount; }
    int getCapacity() const { return fCapacity; }
    int getGrowBy() const { return fGrowBy; }
    /// The elements, count of them.
    const int* getData() const { return fpData; }

    /// Copies n ints (nothing when n <= 0).
    static void copy(int* dst, const int* src, int n);
    /// Every element followed by a blank, then a line end, to the diagnostic stream.
    void display() const;

protected:
    // Replaces the array by one of newCapacity elements, keeping the first count.
    void Reallocate(int newCapacity);

    int* fpData = nullptr;
    int fCount = 0;
    int fCapacity = 0;
    int fGrowBy = 2;
};

/// A SimpleArray whose elements stay ascending: add inserts at the place after the equal
/// elements, removals shift the later elements left.
class OrderedArray : public SimpleArray {
public:
    OrderedArray(int capacity, int growBy) : SimpleArray(capacity, growBy) {}
    OrderedArray(const OrderedArray&) = default;
    OrderedArray& operator=(const OrderedArray&) = default;
    ~OrderedArray() override = default;

    /// Appends v, then moves it left past every larger element.
    void add(const int& v) override;
    /// Removes element i, keeping the order.
    void removeAt(int i) override;
    /// Removes the first element equal to v (linear search), keeping the order; true when found.
    bool removeItem(const int& v) override;
};

} // namespace ASSOC_NAMESPACE_800

#endif
