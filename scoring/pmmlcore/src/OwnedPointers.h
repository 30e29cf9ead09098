#ifndef PMMLCORE_SRC_OWNEDPOINTERS_H
#define PMMLCORE_SRC_OWNEDPOINTERS_H

// Helpers for the raw owning pointers of the data model's classes.

namespace AkVelmoraScore_820 {

// Takes ownership of p in slot; what the slot held is deleted unless it is p itself, so a
// caller may hand back the object the getter returned.
template <typename T>
void ReplaceOwned(T*& slot, T* p) {
    if (slot != p) delete slot;
    slot = p;
}

// As ReplaceOwned, except that null only releases what slot held, without deleting it: the
// way to hand back an object that another owner deletes.
template <typename T>
void ReplaceOrDetach(T*& slot, T* p) {
    if (p != nullptr) ReplaceOwned(slot, p);
    slot = p;
}

// A clone of p (Clone answers a base-class pointer to a new T), or null for null.
template <typename T>
T* CloneOrNull(const T* p) {
    return p != nullptr ? static_cast<T*>(p->Clone()) : nullptr;
}

// Deletes what slot owns and nulls it.
template <typename T>
void DeleteAndNull(T*& slot) {
    delete slot;
    slot = nullptr;
}

} // namespace AkVelmoraScore_820

#endif
