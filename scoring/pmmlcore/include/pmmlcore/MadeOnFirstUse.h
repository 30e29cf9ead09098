#ifndef PMMLCORE_MADEONFIRSTUSE_H
#define PMMLCORE_MADEONFIRSTUSE_H

#include <memory>

namespace AkVelmoraScore_820 {

/// A part of an object made when it is first written to. Until then every reader sees one empty
/// part shared by all, so an object that never holds the part (most of a tree's nodes, results
/// without named values) spends one pointer on it. Once made, the part is kept with its room.
template <class T>
class MadeOnFirstUse {
public:
    /// The part, or the shared empty one while none is made.
    const T& Get() const { return fpPart != nullptr ? *fpPart : kEmpty; }
    /// The part, made when missing.
    T& Own() {
        if (fpPart == nullptr) fpPart = std::make_unique<T>();
        return *fpPart;
    }
    /// The part when it is made; null before.
    T* IfMade() { return fpPart.get(); }
    const T* IfMade() const { return fpPart.get(); }

private:
    static inline const T kEmpty{};
    std::unique_ptr<T> fpPart;
};

} // namespace AkVelmoraScore_820

#endif
