#ifndef ASSOCBASE_LOADAHEAD_H
#define ASSOCBASE_LOADAHEAD_H

// The one place where the association core asks the processor to load memory ahead of use.
//
// LoadAhead(p) starts loading the cache line of p for a read soon after; it changes nothing and
// never faults, so any address may be given (a table's lookups give the addresses they will
// read). The portable form, selected by ASSOC_NO_LOAD_AHEAD (CMake: AK_ASSOC_LOAD_AHEAD=OFF)
// or by a compiler without the builtin, loads nothing: every result is the same either way.
//
// The hint must sit in the body of the loop that issues it. GCC takes a function whose only
// effect is a prefetch for a pure one and deletes a call to it whose result is unused, so a
// hint inside a small helper that is not inlined early vanishes without a word: callers
// compute the addresses through the tables' accessors and call LoadAhead themselves, and
// LoadAhead is always inlined.

#if !defined(ASSOC_NO_LOAD_AHEAD) && (defined(__GNUC__) || defined(__clang__))
#define ASSOC_LOAD_AHEAD_BUILTIN 1
#else
#define ASSOC_LOAD_AHEAD_BUILTIN 0
#endif

namespace ASSOC_NAMESPACE_800 {

/// Whether LoadAhead issues hints (false: the portable form, which loads nothing).
constexpr bool kLoadAheadIssued = ASSOC_LOAD_AHEAD_BUILTIN != 0;

#if ASSOC_LOAD_AHEAD_BUILTIN
__attribute__((always_inline)) inline void LoadAhead(const void* p) { __builtin_prefetch(p); }
#else
inline void LoadAhead(const void*) {}
#endif

} // namespace ASSOC_NAMESPACE_800

#undef ASSOC_LOAD_AHEAD_BUILTIN

#endif
