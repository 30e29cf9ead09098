/*
 * Exercises a single named setting and the ordered list that holds many of them, names repeated or
 * not. A setting owns a value of one of four kinds; the list finds settings both by position and
 * by name, and these two views must agree after each change. The tests follow that path: build and
 * copy settings, add, replace and remove them, then read them back through getters that convert
 * between kinds. Later tests cover number parsing, comparison and the dump. Lookups return
 * pointers to the list's own settings, which lets the tests compare identity as well as content.
 */
#include "statbase/core/AkDisplay.h"
#include "statbase/settings/AkSetting.h"
#include "statbase/settings/AkSettings.h"

#include "DisplayCapture.h"
#include "ScopedLocale.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ak_settings_test {

using namespace AkXML_820;

// The undefined marker, which the double getter returns for a vector setting.
const double kSysmis = -1.7976931348623157e308;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

using StrPair = std::pair<std::string, std::string>;

// The names of the list in order.
std::vector<std::string> Names(const AkSettings& s) {
    // GetSettingNames appends, so the helper starts from a fresh vector to return just this list's
    // names.
    std::vector<std::string> names;
    s.GetSettingNames(names);
    return names;
}

// The index agrees with the list: every setting is found by its name at its own position.
void ExpectIndexConsistent(const AkSettings& s) {
    for (unsigned long i = 0; i < s.Size(); ++i) {
        const AkSetting* at = s.GetSettingAt(i);
        // A failed ASSERT leaves only this helper, not the test that called it. It keeps the next
        // line from reading through a null pointer.
        ASSERT_NE(at, nullptr);
        std::vector<AkSetting*> same = s.GetSettingByName(at->GetName());
        int hits = 0;
        for (const AkSetting* p : same)
            hits += p == at;
        // Pointers are compared, not contents, because repeated names may hold equal values. A
        // count of 0 means the name leads to a wrong or outdated position; 2 means the same
        // setting is listed twice.
        EXPECT_EQ(hits, 1) << "setting " << i << " " << at->GetName();
    }
}

using AkSettingsDisplay = displaytest::DisplayToString;

// ---------------------------------------------------------------------------------------------
// AkSetting

TEST(AkSetting, ValuesByConstructor) {
    AkSetting n("n", 2.5);
    EXPECT_EQ(n.GetName(), "n");
    EXPECT_EQ(n.GetType(), "");
    // The kind codes of values are 0 for a number, 1 for a text, 2 for a vector and 3 for a nested
    // list. The cast on the next line is valid only because the code is 0.
    EXPECT_EQ(n.GetValue()->GetType(), 0);
    EXPECT_EQ(static_cast<const AkNumValue*>(n.GetValue())->GetNumValueType(), 1);
    EXPECT_FALSE(n.IsList());
    EXPECT_FALSE(n.HasChild());

    AkSetting t("t", std::string("text"));
    EXPECT_EQ(t.GetValue()->GetType(), 1);
    EXPECT_EQ(t.GetValue()->GetString(), "text");

    AkSettings inner;
    inner.AddSetting("x", 1.0, false);
    AkSetting l("l", inner);
    // The two questions are easy to mix up: HasChild is true for a nested list of settings, IsList
    // for a vector. Neither is true for a plain number.
    EXPECT_TRUE(l.HasChild());
    EXPECT_FALSE(l.IsList());

    AkSetting v("v", std::vector<int>{1, 2});
    EXPECT_TRUE(v.IsList());
    EXPECT_FALSE(v.HasChild());
    ASSERT_NE(dynamic_cast<const AkVecValue<int>*>(v.GetValue()), nullptr);
}

TEST(AkSetting, CopiesAreDeep) {
    AkSetting a("a", 1.0);
    a.SetType("T");
    AkSetting b(a);
    // Different value pointers show that each setting owns its value; sharing one would also mean
    // deleting it twice.
    EXPECT_NE(b.GetValue(), a.GetValue());
    EXPECT_TRUE(a == b);
    b.SetValue(std::string("x"));
    EXPECT_EQ(a.GetValue()->GetDouble(), 1.0);

    AkSetting c("c", std::string("y"));
    // Assignment takes name, type text and value together, and here also changes the kind from
    // text to number.
    c = a;
    EXPECT_EQ(c.GetName(), "a");
    EXPECT_EQ(c.GetType(), "T");
    EXPECT_EQ(c.GetValue()->GetDouble(), 1.0);
    EXPECT_NE(c.GetValue(), a.GetValue());
    // Deleting the old value before copying the source would destroy the source itself in this
    // case.
    c = *&c;  // self-assignment (through *& so that clang does not take it for a slip)
    EXPECT_EQ(c.GetValue()->GetDouble(), 1.0);

    std::unique_ptr<AkSetting> d(a.Clone());
    EXPECT_TRUE(*d == a);
    EXPECT_NE(d->GetValue(), a.GetValue());
}

TEST(AkSetting, AssignFromASettingInsideItsOwnValue) {
    // The source lives inside the value that assignment replaces.
    AkSettings inner;
    inner.AddNewSetting("child", "kept", "C");
    AkSetting parent("parent", inner);
    // Points into the value that parent owns, so it is valid only until that value is replaced.
    const AkSettings* nested = static_cast<const AkSettingListValue*>(parent.GetValue())->GetListValue();
    // The source setting dies with parent's old value. Its name, type text and value must
    // therefore all be copied before the old value is released, and the three checks below cover
    // one part each.
    parent = *nested->GetSettingAt(0);
    EXPECT_EQ(parent.GetName(), "child");
    EXPECT_EQ(parent.GetType(), "C");
    EXPECT_EQ(parent.GetValue()->GetString(), "kept");

    AkSetting again("again", inner);
    // The old pointer can't be used here: the value it pointed into was replaced by the assignment
    // above.
    nested = static_cast<const AkSettingListValue*>(again.GetValue())->GetListValue();
    // The same hazard through SetValue: the new list has to be copied before the old one, which
    // contains it, is released.
    again.SetValue(*nested);
    EXPECT_TRUE(again.HasChild());
    EXPECT_EQ(static_cast<const AkSettingListValue*>(again.GetValue())->GetListValue()->Size(), 1u);
}

TEST(AkSetting, SetValueReplacesTheKind) {
    AkSetting s("s", std::string("a"));
    s.SetValue(3.0);
    EXPECT_EQ(s.GetValue()->GetType(), 0);
    EXPECT_EQ(s.GetValue()->GetInt(), 3);
    AkSettings inner;
    s.SetValue(inner);
    // An empty nested list still counts as a child; HasChild asks for the kind, not for content.
    EXPECT_TRUE(s.HasChild());
    s.SetValue(std::string("b"));
    EXPECT_EQ(s.GetValue()->GetString(), "b");
    s.SetName("r");
    EXPECT_EQ(s.GetName(), "r");
}

TEST(AkSetting, EqualityAndOrder) {
    // Equality looks at name, type text and value, while the order looks at the value alone. So a
    // and b are unequal although neither is less, and !(a < b) && !(b < a) can't stand in for ==.
    AkSetting a("a", 1.0), b("b", 1.0), a2("a", 2.0);
    AkSetting typed("a", 1.0);
    typed.SetType("T");
    EXPECT_FALSE(a == b);      // names differ
    EXPECT_FALSE(a == typed);  // type texts differ
    EXPECT_TRUE(a == AkSetting("a", 1.0));
    // The order looks at the values only.
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(a < a2);
    EXPECT_TRUE(b < a2);
    // A number and a text have no order, so both directions are false even with equal names.
    EXPECT_FALSE(a < AkSetting("a", std::string("z")));
    EXPECT_FALSE(AkSetting("a", std::string("z")) < a);
}

// ---------------------------------------------------------------------------------------------
// Adding, finding and removing

TEST(AkSettings, RepeatedNames) {
    AkSettings s;
    EXPECT_TRUE(s.AddSetting("a", 1.0, false));
    EXPECT_TRUE(s.AddSetting("b", std::string("x"), false));
    // The last argument is the replace flag. With false a repeated name is simply appended and
    // both settings stay.
    EXPECT_TRUE(s.AddSetting("a", 2.0, false));
    ASSERT_EQ(s.Size(), 3u);

    // Lookup by name gives the first setting of that name in list order, and the scalar getters
    // follow the same rule.
    EXPECT_EQ(s.FindSetting("a"), s.GetSettingAt(0));
    double d = 0.0;
    EXPECT_TRUE(s.GetSettingValByName("a", d));
    EXPECT_EQ(d, 1.0);
    std::vector<AkSetting*> both = s.GetSettingByName("a");
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], s.GetSettingAt(0));
    EXPECT_EQ(both[1], s.GetSettingAt(2));
    EXPECT_TRUE(s.GetSettingByName("none").empty());
    EXPECT_EQ(s.FindSetting("none"), nullptr);
    // Position 3 is one past the end of three settings. Such a position gives null and no error.
    EXPECT_EQ(s.GetSettingAt(3), nullptr);

    // With false only the first "a" goes. The list a, b, a becomes b, a, so the second "a" moves
    // from position 2 to 1 and is now the one that lookup returns.
    EXPECT_TRUE(s.RemoveSetting("a", false));
    ASSERT_EQ(s.Size(), 2u);
    EXPECT_EQ(Names(s), (std::vector<std::string>{"b", "a"}));
    ASSERT_NE(s.FindSetting("a"), nullptr);
    EXPECT_EQ(s.FindSetting("a")->GetValue()->GetDouble(), 2.0);
    EXPECT_EQ(s.FindSetting("a"), s.GetSettingAt(1));
    ExpectIndexConsistent(s);
}

TEST(AkSettings, ReplaceRemovesEverySettingOfTheName) {
    AkSettings s;
    s.AddSetting("a", 1.0, false);
    s.AddSetting("b", 5.0, false);
    s.AddSetting("a", 2.0, false);
    s.AddSetting("c", 6.0, false);
    // Replacing removes all settings of the name and appends the new one at the end: a, b, a, c
    // becomes b, c, a. The new setting doesn't take over an old position.
    EXPECT_TRUE(s.AddSetting("a", 3.0, true));
    EXPECT_EQ(Names(s), (std::vector<std::string>{"b", "c", "a"}));
    ASSERT_EQ(s.GetSettingByName("a").size(), 1u);
    EXPECT_EQ(s.FindSetting("a")->GetValue()->GetDouble(), 3.0);
    ExpectIndexConsistent(s);

    // With no setting of the name, replace just appends.
    EXPECT_TRUE(s.AddSetting("d", std::string("t"), true));
    EXPECT_EQ(Names(s), (std::vector<std::string>{"b", "c", "a", "d"}));
    EXPECT_TRUE(s.AddSetting("b", std::string("u"), true));
    // "b" moves from the front to the end, so replacing a value this way changes the order of the
    // list. SetValue on the found setting leaves the order alone.
    EXPECT_EQ(Names(s), (std::vector<std::string>{"c", "a", "d", "b"}));
    EXPECT_EQ(s.FindSetting("b")->GetValue()->GetString(), "u");
    ExpectIndexConsistent(s);
}

TEST(AkSettings, RemovingLowersTheLaterPositions) {
    AkSettings s;
    s.AddSetting("x", 1.0, false);
    s.AddSetting("y", 2.0, false);
    s.AddSetting("z", 3.0, false);
    EXPECT_TRUE(s.RemoveSetting("x", false));
    // Removing position 0 shifts "y" from 1 to 0 and "z" from 2 to 1. A name lookup that kept the
    // old positions would return the wrong setting or run past the end.
    EXPECT_EQ(s.FindSetting("y"), s.GetSettingAt(0));
    EXPECT_EQ(s.FindSetting("z"), s.GetSettingAt(1));
    EXPECT_EQ(s.FindSetting("z")->GetValue()->GetDouble(), 3.0);
    EXPECT_EQ(s.FindSetting("x"), nullptr);
    // A name that is not there gives false whichever flag is passed.
    EXPECT_FALSE(s.RemoveSetting("x", false));
    EXPECT_FALSE(s.RemoveSetting("x", true));
    ExpectIndexConsistent(s);

    // Removing every setting of a name in the middle of others.
    AkSettings m;
    for (const char* n : {"p", "q", "p", "r", "p", "q"})
        m.AddSetting(n, 0.0, false);
    // The matches sit at positions 0, 2 and 4, so each removal shifts the ones still to come. The
    // last "q" goes from position 5 to 2.
    EXPECT_TRUE(m.RemoveSetting("p", true));
    EXPECT_EQ(Names(m), (std::vector<std::string>{"q", "r", "q"}));
    EXPECT_EQ(m.GetSettingByName("q")[1], m.GetSettingAt(2));
    ExpectIndexConsistent(m);

    // The name may be a setting's own name.
    EXPECT_TRUE(m.RemoveSetting(m.GetSettingAt(0)->GetName(), false));
    EXPECT_EQ(Names(m), (std::vector<std::string>{"r", "q"}));
    // With true the search goes on beyond the first match, so the name is still needed after a
    // setting is gone. If the argument refers to text inside that setting, it must be copied or
    // kept alive until the end.
    EXPECT_TRUE(m.RemoveSetting(m.GetSettingAt(1)->GetName(), true));
    EXPECT_EQ(Names(m), (std::vector<std::string>{"r"}));
    ExpectIndexConsistent(m);

    m.Clear();
    EXPECT_EQ(m.Size(), 0u);
    // Clear has to empty the lookup by name as well as the list. A leftover entry would point at a
    // setting that no longer exists.
    EXPECT_EQ(m.FindSetting("r"), nullptr);
    m.AddSetting("r", 1.0, false);
    EXPECT_EQ(m.FindSetting("r"), m.GetSettingAt(0));
}

TEST(AkSettings, AddNewSettingKeepsEarlierSettingsFirst) {
    AkSettings s;
    // Unlike AddSetting, this call has no replace flag: it appends, and its last argument is the
    // type text.
    s.AddNewSetting("a", 1.5, "num");
    s.AddNewSetting("a", "text", "str");
    AkSettings inner;
    inner.AddSetting("i", 1.0, false);
    s.AddNewSetting("a", inner, "list");
    s.AddNewSetting("a", std::vector<double>{1.0}, "vec");
    s.AddNewSetting("p", std::vector<StrPair>{{"k", "v"}}, "pairs");
    s.AddNewSetting("l", std::vector<AkSettings>{inner, inner}, "lists");
    ASSERT_EQ(s.Size(), 6u);
    // Four settings share one name but hold four different kinds of value. They come back in the
    // order they were added.
    std::vector<AkSetting*> a = s.GetSettingByName("a");
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0]->GetType(), "num");
    EXPECT_EQ(a[1]->GetType(), "str");
    EXPECT_EQ(a[2]->GetType(), "list");
    EXPECT_EQ(a[3]->GetType(), "vec");
    EXPECT_TRUE(a[2]->HasChild());
    EXPECT_TRUE(a[3]->IsList());
    EXPECT_EQ(s.FindSetting("a"), a[0]);
    EXPECT_EQ(s.FindSetting("l")->GetValue()->GetInt(), 2);

    // The vector form of AddSetting.
    EXPECT_TRUE(s.AddSetting("a", std::vector<std::string>{"x", "y"}, true));
    // The replace flag removed all four earlier settings named "a", whatever their kind.
    ASSERT_EQ(s.GetSettingByName("a").size(), 1u);
    // AddSetting takes no type text, so the new setting, now last in the list, has an empty one.
    EXPECT_EQ(s.GetSettingAt(s.Size() - 1)->GetType(), "");
    EXPECT_TRUE(s.FindSetting("a")->IsList());
}

TEST(AkSettings, GetSettingNamesAppends) {
    AkSettings s;
    s.AddSetting("b", 1.0, false);
    s.AddSetting("a", 1.0, false);
    s.AddSetting("b", 1.0, false);
    std::vector<std::string> out{"keep"};
    s.GetSettingNames(out);
    // The entry already in the vector stays in front, and a repeated name is listed once for each
    // setting.
    EXPECT_EQ(out, (std::vector<std::string>{"keep", "b", "a", "b"}));
}

// ---------------------------------------------------------------------------------------------
// Copies

TEST(AkSettings, CopiesAreDeep) {
    AkSettings inner;
    inner.AddSetting("i", 1.0, false);
    AkSettings s;
    s.AddSetting("a", 1.0, false);
    s.AddNewSetting("n", inner, "");
    s.AddSetting("a", 2.0, false);

    AkSettings copy(s);
    std::unique_ptr<AkSettings> clone(s.Clone());
    AkSettings assigned;
    // Present only in the target before assignment. It must disappear from both the list and the
    // lookup by name.
    assigned.AddSetting("old", 0.0, false);
    assigned = s;
    for (const AkSettings* c : {&copy, clone.get(), &assigned}) {
        EXPECT_EQ(Names(*c), Names(s));
        // Equality of lists ignores names, which is why the names are compared separately above.
        EXPECT_TRUE(*c == s);
        EXPECT_EQ(c->FindSetting("old"), nullptr);
        ASSERT_EQ(c->GetSettingByName("a").size(), 2u);
        // The lookup inside a copy must lead to the copy's own settings. Had the source's pointers
        // been copied along, this would fail although the contents match.
        EXPECT_EQ(c->GetSettingByName("a")[1], c->GetSettingAt(2));
        for (unsigned long i = 0; i < s.Size(); ++i)
            EXPECT_NE(c->GetSettingAt(i), s.GetSettingAt(i));
        ExpectIndexConsistent(*c);
    }
    copy.FindSetting("a")->SetValue(9.0);
    EXPECT_EQ(s.FindSetting("a")->GetValue()->GetDouble(), 1.0);

    // The list must not be cleared before it is read, since source and target are the same object.
    assigned = *&assigned;  // self-assignment (through *& so that clang does not take it for a slip)
    EXPECT_EQ(assigned.Size(), 3u);
}

TEST(AkSettings, AssignFromAListNestedInside) {
    AkSettings inner;
    inner.AddSetting("deep", 7.0, false);
    AkSettings s;
    s.AddNewSetting("n", inner, "");
    s.AddSetting("other", 1.0, false);
    const AkSettings* nested = static_cast<const AkSettingListValue*>(s.FindSetting("n")->GetValue())->GetListValue();
    // The source lives inside s. Clearing s first would destroy it, so a full copy has to exist
    // before the old settings go.
    s = *nested;
    EXPECT_EQ(Names(s), (std::vector<std::string>{"deep"}));
    EXPECT_EQ(s.FindSetting("deep")->GetValue()->GetDouble(), 7.0);

    // The same through the settings getter reading into the list itself.
    AkSettings t;
    t.AddNewSetting("n", inner, "");
    // The output is also the list being searched, so writing the result destroys the setting it
    // was found in.
    EXPECT_TRUE(t.GetSettingValByName("n", t));
    EXPECT_EQ(Names(t), (std::vector<std::string>{"deep"}));
}

// ---------------------------------------------------------------------------------------------
// Scalar getters

TEST(AkSettings, ScalarGettersConvertWhateverTheKind) {
    AkSettings s;
    s.AddSetting("num", 2.9, false);
    s.AddSetting("neg", -1.0, false);
    s.AddSetting("t", std::string("true"), false);
    s.AddSetting("T", std::string("True"), false);
    s.AddSetting("str", std::string("42abc"), false);
    s.AddSetting("big", std::string("99999999999"), false);
    s.AddNewSetting("list", AkSettings(), "");
    s.AddNewSetting("vec", std::vector<int>{1, 2, 3}, "");
    s.AddSetting("num", 5.0, false);  // a second one, never seen

    int i = 0;
    double d = 0.0;
    std::string t;
    bool b = false;
    long long l = 0;

    EXPECT_TRUE(s.GetSettingValByName("num", i));
    // The getters use the conversions of the stored value. A double truncates, so 2.9 gives 2 as
    // int and long long but stays 2.9 as double and as text.
    EXPECT_EQ(i, 2);
    EXPECT_TRUE(s.GetSettingValByName("num", d));
    EXPECT_EQ(d, 2.9);
    EXPECT_TRUE(s.GetSettingValByName("num", t));
    EXPECT_EQ(t, "2.9");
    EXPECT_TRUE(s.GetSettingValByName("num", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(s.GetSettingValByName("num", l));
    EXPECT_EQ(l, 2);
    EXPECT_TRUE(s.GetSettingValByName("neg", b));
    // Only numbers greater than zero are true, so -1.0 reads as false.
    EXPECT_FALSE(b);

    EXPECT_TRUE(s.GetSettingValByName("t", b));
    EXPECT_TRUE(b);
    // The return value tells that the name was found, not that the text was a proper bool. "True"
    // reads as false because only lower-case "true" counts.
    EXPECT_TRUE(s.GetSettingValByName("T", b));
    EXPECT_FALSE(b);
    EXPECT_TRUE(s.GetSettingValByName("str", i));
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(s.GetSettingValByName("str", d));
    EXPECT_EQ(d, 42.0);
    EXPECT_TRUE(s.GetSettingValByName("big", i));
    // The text saturates as an int, while the long long getter two lines below returns it exactly.
    EXPECT_EQ(i, INT_MAX);
    EXPECT_TRUE(s.GetSettingValByName("big", l));
    EXPECT_EQ(l, 99999999999LL);

    EXPECT_TRUE(s.GetSettingValByName("list", i));
    // A nested list has only fixed scalar forms: INT_MIN, DBL_MIN and an empty text. The getter
    // still returns true, so true doesn't mean that the setting held a scalar.
    EXPECT_EQ(i, INT_MIN);
    EXPECT_TRUE(s.GetSettingValByName("list", d));
    EXPECT_EQ(d, DBL_MIN);
    EXPECT_TRUE(s.GetSettingValByName("list", t));
    EXPECT_EQ(t, "");

    EXPECT_TRUE(s.GetSettingValByName("vec", i));
    // The int form of a vector is its length, here 3, and not its first element.
    EXPECT_EQ(i, 3);
    EXPECT_TRUE(s.GetSettingValByName("vec", t));
    EXPECT_EQ(t, "Vector Value: Length of vector = 3");
    EXPECT_TRUE(s.GetSettingValByName("vec", d));
    EXPECT_EQ(d, kSysmis);

    // An absent name leaves the output alone.
    i = 77;
    t = "kept";
    // The outputs were set to recognisable values just before, so a getter that cleared or
    // defaulted them on a miss would be caught.
    EXPECT_FALSE(s.GetSettingValByName("absent", i));
    EXPECT_FALSE(s.GetSettingValByName("absent", t));
    EXPECT_EQ(i, 77);
    EXPECT_EQ(t, "kept");
}

TEST(AkSettings, SettingsGetter) {
    AkSettings inner;
    inner.AddSetting("x", 1.0, false);
    AkSettings s;
    s.AddSetting("str", std::string("a"), false);
    s.AddNewSetting("list", inner, "");
    AkSettings out;
    out.AddSetting("before", 0.0, false);
    // This getter doesn't convert: a setting that holds no nested list gives false, just as a
    // missing name does, and the output stays as it was.
    EXPECT_FALSE(s.GetSettingValByName("str", out));
    EXPECT_FALSE(s.GetSettingValByName("absent", out));
    EXPECT_EQ(Names(out), (std::vector<std::string>{"before"}));
    EXPECT_TRUE(s.GetSettingValByName("list", out));
    // The output is replaced, not extended: "before" is gone.
    EXPECT_EQ(Names(out), (std::vector<std::string>{"x"}));
    // A deep copy.
    out.FindSetting("x")->SetValue(5.0);
    AkSettings again;
    ASSERT_TRUE(s.GetSettingValByName("list", again));
    EXPECT_EQ(again.FindSetting("x")->GetValue()->GetDouble(), 1.0);
}

// ---------------------------------------------------------------------------------------------
// Vector getters

TEST(AkSettings, IntVectorGetter) {
    AkSettings s;
    s.AddNewSetting("ints", std::vector<int>{4, 5}, "");
    s.AddNewSetting("reals", std::vector<double>{2.9, -2.9, 1e10, -1e10, kNaN}, "");
    s.AddNewSetting("bad", std::vector<std::string>{"1", "2", "x"}, "");
    s.AddNewSetting("good", std::vector<std::string>{" 1", "2.7", "-3e"}, "");
    s.AddNewSetting("none", std::vector<std::string>{}, "");
    s.AddSetting("num", 1.0, false);

    // Outputs start with a 9 throughout this test to show which of three things happens. The
    // getter replaces the output when the element types match, appends when it converts, and
    // clears it when a conversion fails.
    std::vector<int> out{9};
    EXPECT_TRUE(s.GetSettingValByName("ints", out));
    EXPECT_EQ(out, (std::vector<int>{4, 5}));

    out = {9};
    EXPECT_TRUE(s.GetSettingValByName("reals", out));
    // Converted numbers follow the 9. Each is truncated toward zero or saturated: 1e10 gives
    // INT_MAX, -1e10 gives INT_MIN, and NaN gives INT_MIN.
    EXPECT_EQ(out, (std::vector<int>{9, 2, -2, INT_MAX, INT_MIN, INT_MIN}));

    out = {9};
    EXPECT_FALSE(s.GetSettingValByName("bad", out));
    // One unreadable text spoils the whole result. The two good numbers and the 9 that was there
    // before are all dropped.
    EXPECT_TRUE(out.empty());

    out = {9};
    EXPECT_TRUE(s.GetSettingValByName("good", out));
    // Reading stops at the first character that doesn't fit, so "2.7" gives 2 and "-3e" gives -3.
    EXPECT_EQ(out, (std::vector<int>{9, 1, 2, -3}));

    out = {9};
    // An empty vector of texts counts as a failure, not as an empty result, and clears the output
    // too.
    EXPECT_FALSE(s.GetSettingValByName("none", out));
    EXPECT_TRUE(out.empty());

    out = {9};
    // A setting that is no vector gives true and leaves the output alone. Callers can't take true
    // as a sign that something was written; only a missing name gives false here.
    EXPECT_TRUE(s.GetSettingValByName("num", out));
    EXPECT_EQ(out, (std::vector<int>{9}));
    EXPECT_FALSE(s.GetSettingValByName("absent", out));
    EXPECT_EQ(out, (std::vector<int>{9}));
}

TEST(AkSettings, DoubleVectorGetter) {
    AkSettings s;
    s.AddNewSetting("reals", std::vector<double>{0.1, -2.5}, "");
    s.AddNewSetting("ints", std::vector<int>{3, -4}, "");
    s.AddNewSetting("texts", std::vector<std::string>{"0.1", " 1e-3x", "-7"}, "");
    s.AddNewSetting("bad", std::vector<std::string>{"1.5", ""}, "");
    s.AddNewSetting("pairs", std::vector<StrPair>{{"a", "1"}}, "");

    std::vector<double> out{9.0};
    EXPECT_TRUE(s.GetSettingValByName("reals", out));
    EXPECT_EQ(out, (std::vector<double>{0.1, -2.5}));
    out = {9.0};
    EXPECT_TRUE(s.GetSettingValByName("ints", out));
    EXPECT_EQ(out, (std::vector<double>{9.0, 3.0, -4.0}));
    out = {9.0};
    EXPECT_TRUE(s.GetSettingValByName("texts", out));
    // The texts are parsed up to the first character that doesn't fit, so " 1e-3x" yields 0.001,
    // and the results go after the 9.0.
    EXPECT_EQ(out, (std::vector<double>{9.0, 0.1, 1e-3, -7.0}));
    out = {9.0};
    // An empty text is not a number for this getter, so the whole call fails and the 1.5 before it
    // is lost as well.
    EXPECT_FALSE(s.GetSettingValByName("bad", out));
    EXPECT_TRUE(out.empty());
    out = {9.0};
    EXPECT_TRUE(s.GetSettingValByName("pairs", out));  // another vector: left alone, true
    EXPECT_EQ(out, (std::vector<double>{9.0}));
}

TEST(AkSettings, StringVectorGetter) {
    AkSettings s;
    s.AddNewSetting("texts", std::vector<std::string>{"a", ""}, "");
    s.AddNewSetting("reals", std::vector<double>{0.1, 1.0 / 3.0, 1e20, 2.5, -0.0}, "");
    s.AddNewSetting("ints", std::vector<int>{-12, INT_MAX}, "");
    s.AddSetting("str", std::string("x"), false);

    std::vector<std::string> out{"keep"};
    EXPECT_TRUE(s.GetSettingValByName("texts", out));
    // Matching element types replace the output, and the empty string is kept as an element.
    EXPECT_EQ(out, (std::vector<std::string>{"a", ""}));
    out = {"keep"};
    EXPECT_TRUE(s.GetSettingValByName("reals", out));
    // Reals become text with six significant digits, so 1/3 reads "0.333333" and can't be turned
    // back into the same double. Negative zero keeps its sign.
    EXPECT_EQ(out, (std::vector<std::string>{"keep", "0.1", "0.333333", "1e+20", "2.5", "-0"}));
    out = {"keep"};
    EXPECT_TRUE(s.GetSettingValByName("ints", out));
    EXPECT_EQ(out, (std::vector<std::string>{"keep", "-12", "2147483647"}));
    out = {"keep"};
    EXPECT_TRUE(s.GetSettingValByName("str", out));
    EXPECT_EQ(out, (std::vector<std::string>{"keep"}));
}

TEST(AkSettings, SettingsVectorGetter) {
    AkSettings one, two;
    one.AddSetting("a", 1.0, false);
    two.AddSetting("b", std::string("t"), false);
    AkSettings s;
    s.AddNewSetting("lists", std::vector<AkSettings>{one, two}, "");
    s.AddNewSetting("nested", one, "");
    s.AddNewSetting("texts", std::vector<std::string>{"a"}, "");

    // Starts with three empty lists so that replacing (two left) differs from appending (five).
    std::vector<AkSettings> out(3);
    EXPECT_TRUE(s.GetSettingValByName("lists", out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(Names(out[0]), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Names(out[1]), (std::vector<std::string>{"b"}));
    std::vector<AkSettings> untouched(1);
    // One nested list is not treated as a vector of one. On a wrong kind this getter returns
    // false, whereas the int, double and string vector getters return true and leave the output
    // alone.
    EXPECT_FALSE(s.GetSettingValByName("nested", untouched));
    EXPECT_FALSE(s.GetSettingValByName("texts", untouched));
    EXPECT_FALSE(s.GetSettingValByName("absent", untouched));
    EXPECT_EQ(untouched.size(), 1u);
}

TEST(AkSettings, PairVectorGetter) {
    AkSettings s;
    s.AddNewSetting("ss", std::vector<StrPair>{{"a", "x"}}, "");
    s.AddNewSetting("sd", std::vector<std::pair<std::string, double>>{{"a", 0.5}, {"b", 1234567.0}}, "");
    s.AddNewSetting("si", std::vector<std::pair<std::string, int>>{{"c", -3}}, "");
    s.AddNewSetting("texts", std::vector<std::string>{"a"}, "");

    std::vector<StrPair> out{{"k", "v"}};
    EXPECT_TRUE(s.GetSettingValByName("ss", out));
    // Pairs of two texts replace the output. The number pairs below are converted and appended
    // after {"k", "v"} instead.
    EXPECT_EQ(out, (std::vector<StrPair>{{"a", "x"}}));
    out = {{"k", "v"}};
    EXPECT_TRUE(s.GetSettingValByName("sd", out));
    EXPECT_EQ(out, (std::vector<StrPair>{{"k", "v"}, {"a", "0.5"}, {"b", "1.23457e+06"}}));
    out = {{"k", "v"}};
    EXPECT_TRUE(s.GetSettingValByName("si", out));
    EXPECT_EQ(out, (std::vector<StrPair>{{"k", "v"}, {"c", "-3"}}));
    out = {{"k", "v"}};
    // A vector of plain texts holds no pairs, so the getter returns false and keeps the output.
    EXPECT_FALSE(s.GetSettingValByName("texts", out));
    EXPECT_EQ(out, (std::vector<StrPair>{{"k", "v"}}));
}

// ---------------------------------------------------------------------------------------------
// Number text

TEST(AkSettings, Str2IntAndStr2Double) {
    AkSettings s;
    struct IntCase {
        const char* text;
        bool ok;
        int v;
    };
    // Out of range is a failure here: "2147483648" is refused, where the int form of a text value
    // saturates to INT_MAX. Trailing characters are accepted as long as at least one digit was
    // read.
    const IntCase ints[] = {
        {"12", true, 12},  {"  -7x", true, -7}, {"2.9", true, 2},        {"+3", true, 3},
        {"x1", false, 0},  {"", false, 0},      {"2147483647", true, INT_MAX}, {"2147483648", false, 0},
        {"- 1", false, 0},
    };
    for (const IntCase& c : ints) {
        int v = -99;
        EXPECT_EQ(s.Str2Int(c.text, &v), c.ok) << '"' << c.text << '"';
        // The -99 set before the call must survive a failure, so the output is written only on
        // success.
        EXPECT_EQ(v, c.ok ? c.v : -99) << '"' << c.text << '"';
    }
    struct DoubleCase {
        const char* text;
        bool ok;
        double v;
    };
    // Texts without a number fail here, while a text value reads "abc" as 0.0. "1e999" is beyond
    // the range of a double and fails as well, instead of giving infinity.
    const DoubleCase reals[] = {
        {"0.1", true, 0.1}, {" -2.5e3abc", true, -2500.0}, {"1,5", true, 1.0}, {".5", true, 0.5},
        {"abc", false, 0.0}, {"", false, 0.0},              {"1e999", false, 0.0},
    };
    for (const DoubleCase& c : reals) {
        double v = -99.0;
        EXPECT_EQ(s.Str2Double(c.text, &v), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(v, c.ok ? c.v : -99.0) << '"' << c.text << '"';
    }
}

TEST(AkSettings, StrVecConversions) {
    AkSettings s;
    std::vector<int> ints{7};
    // Success appends: the 7 stays in front.
    EXPECT_TRUE(s.StrVec2IntVec({"1", "2"}, ints));
    EXPECT_EQ(ints, (std::vector<int>{7, 1, 2}));
    EXPECT_FALSE(s.StrVec2IntVec({"1", "x", "3"}, ints));
    // Failure on "x" clears the output completely, including the numbers left from the call
    // before.
    EXPECT_TRUE(ints.empty());
    ints = {7};
    // An empty source fails and clears the output. This is why the vector getters refuse an empty
    // vector of texts.
    EXPECT_FALSE(s.StrVec2IntVec({}, ints));
    EXPECT_TRUE(ints.empty());

    std::vector<double> reals{7.0};
    EXPECT_TRUE(s.StrVec2DoubleVec({"0.5", "-1e-3"}, reals));
    EXPECT_EQ(reals, (std::vector<double>{7.0, 0.5, -1e-3}));
    EXPECT_FALSE(s.StrVec2DoubleVec({"0.5", "nope"}, reals));
    EXPECT_TRUE(reals.empty());
    reals = {7.0};
    EXPECT_FALSE(s.StrVec2DoubleVec({}, reals));
    EXPECT_TRUE(reals.empty());
}

TEST(AkSettings, NumberTextIgnoresTheProcessLocale) {
    xmltest::ScopedProcessLocale german("de_DE.UTF-8");
    if (!german.ok()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    std::ostringstream plain;
    plain << 2.5 << ' ' << 1234567;
    // Confirms that the German locale is in effect. Otherwise the checks below would pass without
    // testing anything.
    ASSERT_EQ(plain.str(), "2,5 1.234.567");

    AkSettings s;
    double d = 0.0;
    EXPECT_TRUE(s.Str2Double("2.5", &d));
    EXPECT_EQ(d, 2.5);
    EXPECT_TRUE(s.Str2Double("2,5", &d));
    // The comma ends the number, so "2,5" succeeds with 2.0 even though the locale would read it
    // as two and a half.
    EXPECT_EQ(d, 2.0);
    int i = 0;
    EXPECT_TRUE(s.Str2Int("1.234.567", &i));
    // The point is no digit separator either: reading stops after the 1.
    EXPECT_EQ(i, 1);

    s.AddSetting("num", 1234567.5, false);
    s.AddNewSetting("reals", std::vector<double>{2.5, 1234567.5}, "");
    s.AddNewSetting("ints", std::vector<int>{1234567}, "");
    s.AddNewSetting("texts", std::vector<std::string>{"2.5", "0.125"}, "");
    s.AddNewSetting("pairs", std::vector<std::pair<std::string, double>>{{"a", 0.5}}, "");
    std::string t;
    ASSERT_TRUE(s.GetSettingValByName("num", t));
    EXPECT_EQ(t, "1.23457e+06");
    std::vector<std::string> texts;
    ASSERT_TRUE(s.GetSettingValByName("reals", texts));
    ASSERT_TRUE(s.GetSettingValByName("ints", texts));
    // texts is not reset between the two calls, so the converted int follows the two converted
    // reals.
    EXPECT_EQ(texts, (std::vector<std::string>{"2.5", "1.23457e+06", "1234567"}));
    std::vector<double> reals;
    ASSERT_TRUE(s.GetSettingValByName("texts", reals));
    EXPECT_EQ(reals, (std::vector<double>{2.5, 0.125}));
    std::vector<StrPair> pairs;
    ASSERT_TRUE(s.GetSettingValByName("pairs", pairs));
    EXPECT_EQ(pairs, (std::vector<StrPair>{{"a", "0.5"}}));
}

// ---------------------------------------------------------------------------------------------
// Comparison

TEST(AkSettings, ComparisonLooksAtValuesOnly) {
    // Builds a list from name and number pairs. Replace is off, so the order and any repeated
    // names are kept as written.
    auto make = [](std::initializer_list<std::pair<const char*, double>> items) {
        AkSettings s;
        for (const auto& it : items)
            s.AddSetting(it.first, it.second, false);
        return s;
    };
    const AkSettings a1 = make({{"a", 1.0}});
    const AkSettings b1 = make({{"b", 1.0}});
    const AkSettings a2 = make({{"a", 2.0}});
    const AkSettings a1b5 = make({{"a", 1.0}, {"b", 5.0}});
    const AkSettings empty;

    // Equal although the names differ. A single setting does compare its name, so two lists can be
    // equal while their settings, compared one by one, are not.
    EXPECT_TRUE(a1 == b1);
    EXPECT_EQ(a1.Compare(b1), 0);
    EXPECT_EQ(a1.Compare(a2), -1);
    EXPECT_EQ(a2.Compare(a1), 1);
    EXPECT_TRUE(a1 < a2);
    // a1 is a prefix of a1b5, so the shorter list is less.
    EXPECT_TRUE(a1 < a1b5);
    EXPECT_EQ(a1b5.Compare(a1), 1);
    // The longer list is the lesser one here, because 1.0 against 2.0 decides before length is
    // looked at.
    EXPECT_TRUE(a1b5 < a2);  // decided at position 0
    EXPECT_EQ(a2.Compare(a1b5), 1);
    EXPECT_EQ(empty.Compare(AkSettings()), 0);
    EXPECT_EQ(empty.Compare(a1), -1);
    EXPECT_EQ(a1.Compare(a1), 0);

    // A number against a text counts as neither less nor greater.
    AkSettings text;
    text.AddSetting("a", std::string("1"), false);
    EXPECT_EQ(a1.Compare(text), 0);
    // A Compare result of 0 therefore doesn't prove equal values: number and text tie because
    // neither is less, although the two values themselves are unequal under ==.
    EXPECT_EQ(text.Compare(a1), 0);
    // Type texts play no part.
    AkSettings typed;
    typed.AddNewSetting("z", 1.0, "T");
    EXPECT_TRUE(typed == a1);
}

// ---------------------------------------------------------------------------------------------
// Dump

TEST_F(AkSettingsDisplay, DumpsEverySettingInOrder) {
    AkSettings inner;
    inner.AddSetting("i", 3.0, false);
    AkSettings s;
    s.AddNewSetting("n", 0.5, "num");
    s.AddNewSetting("l", inner, "");
    s.AddNewSetting("v", std::vector<std::string>{"a", "b"}, "vec");
    s.AddSetting("t", std::string("x y"), false);
    s.Display();
    // The nested list "l" writes only its name and type before the dump of its own settings
    // follows, with no value type line. Nothing marks the nesting or its end, so "i" looks like
    // any other setting. An empty type text leaves the blank after the equals sign.
    EXPECT_EQ(out_.str(),
              "\nSetting Name = n\nSetting Type = num\nSetting Value Type = Numeric\nSetting Value = 0.5\n"
              "\nSetting Name = l\nSetting Type = "
              "\nSetting Name = i\nSetting Type = \nSetting Value Type = Numeric\nSetting Value = 3\n"
              "\nSetting Name = v\nSetting Type = vec\nSetting Value Type = Vector"
              "\nTotal number of setting value = 2\n"
              "\nSetting Name = t\nSetting Type = \nSetting Value Type = String\nSetting Value = x y\n");
    // Reading the fixture's stream directly doesn't empty it, so it must be reset by hand before
    // the next dump is checked.
    out_.str("");
    AkSettings().Display();
    EXPECT_EQ(out_.str(), "");
}

}  // namespace ak_settings_test
