/*
 * Builds sample objects with fixed contents and turns any of them into its saved text. Each
 * builder constructs a new object, adds such things as labels, missing values or a replacement,
 * and returns it by value, so a test may change its object without affecting others. Saved works
 * with any type whose WriteObjectXML accepts a stream and a depth.
 */
#ifndef STATBASE_TESTS_SAVEXMLSAMPLES_H
#define STATBASE_TESTS_SAVEXMLSAMPLES_H

// One sample object, in a non-default state, of every class that restores from a saved-state
// document, and an object's saved form; shared by the restore tests and the restore fuzz
// targets.

#include "statbase/random/AkURandom.h"
#include "statbase/variables/AkCatNumEncoder.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkContEncoder.h"
#include "statbase/variables/AkContVar.h"
#include "statbase/variables/AkRoundEncoder.h"
#include "statbase/variables/AkStringEncoder.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/AkWeightVar.h"

#include <sstream>
#include <string>
#include <vector>

namespace savexmlsamples {

namespace ax = AkXML_820;
using Var = ax::IAkVariable;
using Reals = std::vector<double>;
using Texts = std::vector<std::string>;

// The object's saved form at depth 0.
template <typename T>
std::string Saved(const T& object) {
    std::ostringstream out;
    // The returned line count is dropped; only the text matters here.
    object.WriteObjectXML(out, 0);
    return out.str();
}

// Continuous, numeric and text categorical fields with user-missing values, a replacement, a
// weight and a response.
inline ax::AkVarList FullList() {
    // The fields are addressed by position, in the order they are added: age is 0, grade 1 and
    // colour 2. Inserting a field before one of them means renumbering the GetEncoderAt and
    // SetMissingValueReplacement calls below.
    ax::AkVarList list;
    list.AddContVar("age", "Age in years", 0.0, 120.0, Var::InputRole, true, 4);
    list.GetEncoderAt(0)->AddDiscreteUserMissing(-1.0, "refused");
    list.GetEncoderAt(0)->SetMissingInterval(900.0, 999.0);
    list.AddCatVar("grade", "Grade", Reals{1, 2, 3}, Texts{"low", "mid", "high"}, Var::InputRole);
    list.GetEncoderAt(1)->AddDiscreteUserMissing(9.0, "not graded");
    list.AddCatVar("colour", "Colour", Texts{"red", "blue"}, Reals{10, 20}, Texts{"Red", "Blue"},
                   Var::TargetRole);
    // This field's categories are text, so its missing value is passed as a string, not as a
    // number like those of the two fields above.
    list.GetEncoderAt(2)->AddDiscreteUserMissing(std::string("?"), "no answer");
    list.SetMissingValueReplacement(2, "red");
    list.SetWeightVar("w", "Case weight", Var::RoundWeight);
    list.AddContVar("y1", "First response", Var::TargetResponseRole);
    return list;
}

inline ax::AkCatVar TextVariable() {
    ax::AkCatVar v("colour", "Colour", 3, Var::StringCategoricalLevel, Var::TargetRole, true);
    // Encode is called for its effect on the encoder and its result is ignored. The labels set
    // next follow the order of these three texts.
    for (const char* t : {"red", "green", "blue"}) v.GetEncoder()->Encode(std::string(t));
    v.GetEncoder()->SetValueLabels({"Red", "Green", "Blue"});
    v.GetEncoder()->AddDiscreteUserMissing(std::string("?"), "unknown");
    v.SetBinaryFlag(true, 1);
    v.SetMissingValueReplacement("red");
    v.SetVariableStorage(Var::StringStorage);
    return v;
}

// Covers what TextVariable does not: numeric categories, a missing interval in place of a single
// value, and no value labels.
inline ax::AkCatVar NumberVariable() {
    ax::AkCatVar v("grade", "", 2, Var::NumericCategoricalLevel, Var::InputRole, false);
    v.GetEncoder()->Encode(7.0);
    v.GetEncoder()->Encode(8.5);
    v.GetEncoder()->SetMissingInterval(-9.0, -1.0);
    return v;
}

inline ax::AkContVar Continuous() {
    ax::AkContVar v("age", "Age", 0.0, 120.0, Var::InputRole, true, 4);
    v.GetEncoder()->AddDiscreteUserMissing(-1.0, "refused");
    // 37.25 is an exact binary fraction, so writing it as decimal text need not round it.
    v.SetMean(37.25);
    // The replacement is passed as text even though the variable is continuous.
    v.SetMissingValueReplacement("40");
    return v;
}

inline ax::AkWeightVar Weight() {
    ax::AkWeightVar v("w", "Weight", Var::RoundWeight);
    v.GetEncoder()->AddDiscreteUserMissing(0.0, "none");
    return v;
}

inline ax::AkCatNumEncoder NumberCategories() {
    // The values are not in ascending order, and the labels follow the same order, "three"
    // belonging to 3.0; the two lists must be changed together.
    ax::AkCatNumEncoder e(Reals{3.0, 1.0, 2.0});
    e.SetValueLabels({"three", "one", "two"});
    e.AddDiscreteUserMissing(99.0, "n/a");
    e.SetMissingInterval(-5.0, -1.0);
    return e;
}

inline ax::AkStringEncoder TextCategories() {
    ax::AkStringEncoder e(Texts{"b", "a", "c"});
    // Two labels for three categories: this sample covers a label list shorter than the category
    // list.
    e.SetValueLabels({"B", "A"});
    e.AddDiscreteUserMissing(std::string("-"), "dash");
    return e;
}

inline ax::AkContEncoder Bins() {
    ax::AkContEncoder e(0.0, 10.0, 5);
    // The single missing value and the interval both lie outside the 0 to 10 given to the
    // constructor, so neither overlaps it.
    e.AddDiscreteUserMissing(-1.0, "refused");
    e.SetMissingInterval(100.0, 200.0);
    return e;
}

inline ax::AkRoundEncoder Rounding() {
    ax::AkRoundEncoder e(Var::TruncateWeight);
    e.AddDiscreteUserMissing(-1.0, "none");
    return e;
}

// Returned as constructed, with no number drawn from it first.
inline ReVero_820::AkURandom Random() { return ReVero_820::AkURandom(12345, true, false, nullptr); }

} // namespace savexmlsamples

#endif
