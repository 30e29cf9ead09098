#ifndef PMMLCORE_REMEMBEREDCAST_H
#define PMMLCORE_REMEMBEREDCAST_H

#include <cstddef>
#include <typeinfo>

namespace AkVelmoraScore_820 {

/// dynamic_cast<T*>(object), answering an object of exactly class Usual (T or a class derived
/// from it) by one comparison of type identities: the scoring roads meet their own value,
/// result and statistics classes on every record, where the general cast searches the class
/// hierarchy and compares type names across libraries.
template <class T, class Usual = T, class From>
T* CastTo(From* object) {
    if (object != nullptr && typeid(*object) == typeid(Usual)) return static_cast<Usual*>(object);
    return dynamic_cast<T*>(object);
}

/// dynamic_cast<const To*> of const From pointers, remembered for the class of the last object
/// cast. A cast depends only on the object's class and on which From part of it the pointer
/// names, so an object like the last one is answered by one comparison of type identities and
/// one of offsets; any other object is cast in full and becomes the one remembered. The members
/// of an ensemble and the results a model is handed answer in objects of one class record after
/// record, where the full cast searches the class hierarchy and compares type names across
/// libraries.
template <class To, class From>
class RememberedCast {
public:
    /// The cast of object; null for null or where dynamic_cast answers null.
    const To* operator()(const From* object) {
        if (object == nullptr) return nullptr;
        const auto* whole = static_cast<const char*>(dynamic_cast<const void*>(object));
        const std::ptrdiff_t from = reinterpret_cast<const char*>(object) - whole;
        const std::type_info& type = typeid(*object);
        if (fpClass == nullptr || from != fFrom || type != *fpClass) {
            const To* cast = dynamic_cast<const To*>(object);
            fpClass = &type;
            fFrom = from;
            fFound = cast != nullptr;
            fTo = fFound ? reinterpret_cast<const char*>(cast) - whole : 0;
            return cast;
        }
        return fFound ? reinterpret_cast<const To*>(whole + fTo) : nullptr;
    }
    /// The same for an object that is not const.
    To* operator()(From* object) { return const_cast<To*>((*this)(static_cast<const From*>(object))); }

private:
    const std::type_info* fpClass = nullptr;
    std::ptrdiff_t fFrom = 0;
    std::ptrdiff_t fTo = 0;
    bool fFound = false;
};

} // namespace AkVelmoraScore_820

#endif
