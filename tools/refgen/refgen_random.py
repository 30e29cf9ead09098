"""The splitmix64 generator with which reference scripts draw values that a test regenerates
(testsupport/SplitMix64.h is the tests' side). Not a reference script itself."""

MASK = (1 << 64) - 1


def splitmix64(state):
    """Advances state; answers the new state and the next 64-bit draw."""
    state = (state + 0x9E3779B97F4A7C15) & MASK
    z = state
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
    return state, z ^ (z >> 31)
