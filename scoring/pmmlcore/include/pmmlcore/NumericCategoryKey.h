#ifndef PMMLCORE_NUMERICCATEGORYKEY_H
#define PMMLCORE_NUMERICCATEGORYKEY_H

#include <string>

namespace AkVelmoraScore_820 {

/// The text under which a numeric target category or factor level is filed in the category
/// maps of the regression models. The general six-significant-digit text ("1", "0.5",
/// "1e+06") when it reads back as the same double; otherwise the general text with the fewest
/// significant digits (7 to 17) that does, so that distinct numbers never share a key
/// (1000001 gives "1000001", 1000002 gives "1000002"). Written and read in the classic locale.
/// Infinities and not-a-number keep their six-digit texts ("inf", "-inf", "nan").
std::string NumericCategoryKey(double x);

class ScoreValue;

/// The key a target category value is filed under: a number by NumericCategoryKey, any other
/// value by its text.
std::string CategoryKey(const ScoreValue& value);

} // namespace AkVelmoraScore_820

#endif
