/*
 * Checks a list of variables, each with an optional encoder, that also tracks the indexes of the
 * target, the weight and the responses, counts by kind, and lookup by name. Adding, removing or
 * changing the role of an entry must keep all of these in step, since a removal shifts the indexes
 * behind it. FullList builds a varied sample and Describe turns a list's answers into text, which
 * the copy, restore and failure tests compare before and after. The restore tests also edit the
 * saved document line by line, so they depend on its exact layout.
 */
#include "statbase/variables/AkVarList.h"

#include "statbase/variables/AkCatNumEncoder.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkContEncoder.h"
#include "statbase/variables/AkContVar.h"
#include "statbase/core/AkMV.h"
#include "statbase/variables/AkStringEncoder.h"
#include "statbase/variables/AkWeightVar.h"

#include "DisplayCapture.h"
#include "SaveXMLTestFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ak_var_list_test {

namespace ax = AkXML_820;
using Var = ax::IAkVariable;

using Ints = std::vector<int>;
using Texts = std::vector<std::string>;
using Reals = std::vector<double>;

// The list of the round-trip test: a binned continuous input with discrete missing values, a
// numeric and a text categorical field with labels and missing values, a frequency weight, a
// categorical target and two responses.
ax::AkVarList FullList() {
    // The order of the calls fixes the indexes that other tests name: age 0, grade 1, colour 2
    // (the target), w 3, y1 4 and y2 5. Moving or adding a field here changes those expectations
    // and the saved lines.
    ax::AkVarList list;
    list.AddContVar("age", "Age in years", 0.0, 120.0, Var::InputRole, true, 4);
    // GetEncoderAt and GetVarAt give access to the list's own objects, so these calls change the
    // entry in place.
    list.GetEncoderAt(0)->AddDiscreteUserMissing(-1.0, "refused");
    list.GetEncoderAt(0)->AddDiscreteUserMissing(999.0, "unknown");
    list.GetVarAt(0)->SetVariableStorage(Var::IntegerStorage);
    dynamic_cast<ax::AkContVar*>(list.GetVarAt(0))->SetMean(37.25);
    // Needs all 17 significant digits to come back as the same double.
    dynamic_cast<ax::AkContVar*>(list.GetVarAt(0))->SetStdDev(0.1 + 0.2);
    list.AddCatVar("grade", "Grade", Reals{1, 2, 3}, Texts{"low", "mid", "high"}, Var::InputRole);
    list.GetEncoderAt(1)->AddDiscreteUserMissing(9.0, "not graded");
    // The second text has characters that XML must escape and two blanks in a row, and the third
    // starts with a blank; each must survive saving unchanged.
    list.AddCatVar("colour", "Colour & shade", Texts{"red", "a&\"b  c", " blue"},
                   Reals{10, 20, 30}, Texts{"Red", "Odd", "Blue"}, Var::TargetRole);
    list.GetEncoderAt(2)->AddDiscreteUserMissing(std::string("?"), "no answer");
    list.SetMissingValueReplacement(2, "red");
    // The weight sits between the inputs and the responses, so the restored indexes behind it are
    // tested as well.
    list.SetWeightVar("w", "Case weight", Var::RoundWeight);
    list.AddContVar("y1", "First response", Var::TargetResponseRole);
    list.AddCatVar("y2", "Second response", Texts{"yes", "no"}, Var::TargetResponseRole);
    return list;
}

// Everything a list answers, as text, so that two lists can be compared query by query.
std::string Describe(const ax::AkVarList& list) {
    std::ostringstream d;
    // Seventeen significant digits are enough to tell any two different doubles apart, so equal
    // text means equal values. With the default of six, 0.1 + 0.2 would look like 0.3.
    d.precision(17);
    d << "size " << list.Size() << " cont " << list.GetNumContVar() << " cat "
      << list.GetNumCatVar() << " target " << list.GetTargetVarIndex() << " response "
      << list.GetResponseVarIndex() << " weight " << list.GetWeightVarIndex() << " inputs "
      << list.GetNumInputVars() << " possible " << list.GetNumPossibleInputVars() << "\n";
    d << "responses";
    for (int r : list.GetResponseVarIndices()) d << ' ' << r;
    d << "\ninput categories";
    for (int c : list.GetNInputCats()) d << ' ' << c;
    Texts inputs;
    Texts responses;
    list.GetVarNames(inputs, responses);
    d << "\nnames";
    for (const std::string& s : inputs) d << " [" << s << "]";
    d << " /";
    for (const std::string& s : responses) d << " [" << s << "]";
    d << "\n";
    // The probes include values that are missing for age (-1, 999) and grade (9), the category
    // values 1 to 3, and values near the ends of the ranges, so a lost missing value or bin limit
    // changes the text.
    const Reals probes = {-1, 0, 1, 2, 3, 9, 10, 37.25, 999, 1000, AkCommon_820::AkMV::kMissing};
    // "blue" beside " blue" shows whether the leading blank was kept, and "?" is the missing text
    // of colour.
    const Texts textProbes = {"red", "a&\"b  c", " blue", "?", "yes", "no", "", "blue"};
    for (int i = 0; i < list.Size(); ++i) {
        const Var* v = list.GetVarAt(i);
        d << i << ": [" << v->GetVariableName() << "] [" << v->GetVariableLabel() << "] level "
          << v->GetMeasureLevel() << " role " << v->GetVariableRole() << " storage "
          << v->GetVariableStorage() << " categories " << v->GetNumberOfCategories()
          << " replacement "
          << (v->GetMissingValueReplacement() ? *v->GetMissingValueReplacement() : "<none>")
          << "\n";
        if (const auto* c = dynamic_cast<const ax::AkContVar*>(v)) {
            d << "  range " << c->GetMin() << " " << c->GetMax() << " bins " << c->GetNBins()
              << " mean " << c->GetMean() << " sd " << c->GetStdDev() << "\n";
        }
        if (const auto* c = dynamic_cast<const ax::AkCatVar*>(v)) {
            d << "  ordinal " << c->GetOrdinalFlag() << " binary " << c->GetBinaryFlag() << " "
              << c->GetBinaryFlagTrueIndex() << "\n";
        }
        const ax::IAkEncoder* e = list.GetEncoderAt(i);
        d << "  encoder " << (e ? e->GetEncoderType() : -1);
        // An entry may have no encoder, and everything below needs one.
        if (e == nullptr) continue;
        d << " categories " << e->GetNumberOfCategories() << "\n  codes";
        // The loop goes one code past each end, from -1 to the count itself, so the answers for
        // codes out of range are compared too.
        for (int code = -1; code <= e->GetNumberOfCategories(); ++code) {
            d << " [" << e->Decode(code) << "|" << e->DecodeNum(code) << "]";
        }
        d << "\n  encode";
        // EncodeConst is used because Encode on a text encoder would add an unseen probe as a
        // category and so change the list being described.
        for (double x : probes) d << ' ' << e->EncodeConst(x) << (e->IsMissing(x) ? "m" : "");
        for (const std::string& t : textProbes) {
            d << ' ' << e->EncodeConst(t) << (e->IsMissing(t) ? "m" : "");
        }
        d << "\n  labels";
        // These lists may be null, depending on the encoder. A null list and an empty one print
        // the same, so Describe does not tell them apart.
        if (e->GetValueLabels()) {
            for (const std::string& s : *e->GetValueLabels()) d << " [" << s << "]";
        }
        d << "\n  missing";
        if (e->GetDiscreteMissValues()) {
            for (double x : *e->GetDiscreteMissValues()) d << ' ' << x;
        }
        if (e->GetDiscreteMissValuesStr()) {
            for (const std::string& s : *e->GetDiscreteMissValuesStr()) d << " [" << s << "]";
        }
        if (e->GetMissValueLabels()) {
            for (const std::string& s : *e->GetMissValueLabels()) d << " {" << s << "}";
        }
        double low = 0.0;
        double high = 0.0;
        // The limits are printed only when the encoder says it has an interval; otherwise low and
        // high carry no answer.
        if (e->GetMissingInterval(low, high)) d << " interval " << low << " " << high;
        d << "\n";
    }
    return d.str();
}

TEST(AkVarList, AddingAndLookingUp) {
    ax::AkVarList list;
    EXPECT_EQ(list.AddContVar("x", "", Var::InputRole), 0);
    // Names are unique over the whole list, whatever the kind of variable, and may not be empty. A
    // refused add returns -1 and leaves the size as it was. Case counts, so "X" is free while "x"
    // is taken.
    EXPECT_EQ(list.AddContVar("x", "", Var::InputRole), -1);
    EXPECT_EQ(list.AddCatVar("x", "", 2, Var::NumericCategoricalLevel, Var::InputRole), -1);
    EXPECT_EQ(list.AddContVar("", "", Var::InputRole), -1);
    EXPECT_EQ(list.AddCatVar("X", "", Texts{"a"}, Var::PossibleInputRole), 1);
    EXPECT_EQ(list.FindVariable("X"), 1);
    EXPECT_EQ(list.FindVariable("x"), 0);
    EXPECT_EQ(list.FindVariable("y"), -1);
    EXPECT_EQ(list.Size(), 2);
    EXPECT_EQ(list.GetNumContVar(), 1);
    EXPECT_EQ(list.GetNumCatVar(), 1);
    // Indexes out of range give a null pointer or an undefined role, not an exception. With two
    // entries, index 2 is the first one outside.
    EXPECT_EQ(list.GetVarAt(2), nullptr);
    EXPECT_EQ(list.GetVarAt(-1), nullptr);
    EXPECT_EQ(list.GetEncoderAt(5), nullptr);
    EXPECT_EQ(list.GetVariable("nope"), nullptr);
    EXPECT_EQ(list.GetVariable("X"), list.GetVarAt(1));
    EXPECT_EQ(list.GetVariableRole(1), Var::PossibleInputRole);
    EXPECT_EQ(list.GetVariableRole(7), Var::UndefinedRole);
    // Inputs and possible inputs are counted apart: x is the one input and X the one possible
    // input.
    EXPECT_EQ(list.GetNumInputVars(), 1);
    EXPECT_EQ(list.GetNumPossibleInputVars(), 1);
    EXPECT_FALSE(list.SetMissingValueReplacement(2, "r"));
    EXPECT_TRUE(list.SetMissingValueReplacement(0, "r"));

    EXPECT_EQ(list.AddContVar("b", "", 0.0, 1.0, Var::InputRole, true, 10), 2);
    EXPECT_EQ(list.AddContVar("c", "", Reals{1, 2}, true, Var::InputRole), 3);
    EXPECT_EQ(list.AddContVar("d", "", 0.0, 5.0, Reals{1, 2, 3}, true, Var::InputRole), 4);
    // X is left out, being only a possible input. Ten bins were asked for b, two cut points split
    // c into three intervals, and three cut points split d into four. The update below covers all
    // fields and so adds the one category of X: 1 + 1 + 10 + 3 + 4 = 19.
    EXPECT_EQ(list.GetNInputCats(), (Ints{1, 10, 3, 4}));
    // x's number of bins becomes its encoder's count, 1.
    EXPECT_EQ(list.UpdateNumbersOfCategories(), 1 + 1 + 10 + 3 + 4);

    ax::AkVarList cats;
    // The repeated 3 gets no second code, so the encoder has two categories although three values
    // were given.
    EXPECT_EQ(cats.AddCatVar("n", "", Reals{3, 1, 3}, Var::InputRole), 0);
    EXPECT_EQ(cats.GetVarAt(0)->GetNumberOfCategories(), 3);  // the values given
    EXPECT_EQ(cats.GetEncoderAt(0)->GetNumberOfCategories(), 2);
    EXPECT_EQ(cats.GetVarAt(0)->GetMeasureLevel(), Var::NumericCategoricalLevel);
    EXPECT_EQ(cats.AddCatVar("nw", "", Reals{1, 2}, Reals{5, 6}, Var::InputRole), 1);
    Reals weights;
    EXPECT_TRUE(dynamic_cast<ax::AkCatVar*>(cats.GetVarAt(1))->GetSumFreqWts(weights));
    EXPECT_EQ(weights, (Reals{5, 6}));
    // Fewer labels than texts are accepted, and the label list keeps its length of 1.
    EXPECT_EQ(cats.AddCatVar("t", "", Texts{"b", "a"}, Texts{"B"}, Var::InputRole), 2);
    EXPECT_EQ(cats.GetVarAt(2)->GetMeasureLevel(), Var::StringCategoricalLevel);
    EXPECT_EQ(cats.GetEncoderAt(2)->Decode(1), "a");
    EXPECT_EQ(*cats.GetEncoderAt(2)->GetValueLabels(), Texts{"B"});
    EXPECT_EQ(cats.AddCatVar("tw", "", Texts{"b"}, Reals{2}, Texts{"B"}, Var::InputRole), 3);
    EXPECT_EQ(cats.AddCatVar("nl", "", Reals{7}, Texts{"seven"}, Var::InputRole), 4);
    EXPECT_EQ(cats.AddCatVar("nwl", "", Reals{7}, Reals{1}, Texts{"seven"}, Var::InputRole), 5);
    EXPECT_EQ(*cats.GetEncoderAt(5)->GetValueLabels(), Texts{"seven"});
    // The taken name is refused even though the data match the first "nl", and no index is used
    // up: the next field gets 6.
    EXPECT_EQ(cats.AddCatVar("nl", "", Reals{7}, Texts{"seven"}, Var::InputRole), -1);
    EXPECT_EQ(cats.AddCatVar("tl", "", Texts{"x"}, Texts{"X"}, Var::InputRole), 6);
    EXPECT_EQ(cats.GetNumCatVar(), 7);
    // Given only a number of categories, the field gets an encoder that knows no texts yet, so its
    // count is 0 while the variable was told 1.
    EXPECT_EQ(cats.AddCatVar("e", "", 1, Var::StringCategoricalLevel, Var::InputRole), 7);
    EXPECT_EQ(cats.GetEncoderAt(7)->GetNumberOfCategories(), 0);
}

TEST(AkVarList, TargetAndResponses) {
    ax::AkVarList list;
    // A response must refer to an existing entry, and an empty list has none.
    EXPECT_FALSE(list.AddResponseVariable(0));
    EXPECT_EQ(list.AddContVar("in", "", Var::InputRole), 0);
    EXPECT_EQ(list.AddContVar("r", "", Var::TargetResponseRole), 1);
    EXPECT_EQ(list.GetResponseVarIndices(), Ints{1});
    EXPECT_EQ(list.GetResponseVarIndex(), 1);
    // Removing a field before the only response moves the response down.
    EXPECT_TRUE(list.RemoveVar(0));
    EXPECT_EQ(list.GetResponseVarIndices(), Ints{0});
    EXPECT_EQ(list.GetResponseVarIndex(), 0);
    // Removing the last field empties the response list too.
    EXPECT_TRUE(list.RemoveVar(0));
    EXPECT_EQ(list.Size(), 0);
    EXPECT_TRUE(list.GetResponseVarIndices().empty());
    EXPECT_EQ(list.GetResponseVarIndex(), -1);
    EXPECT_EQ(list.GetNumContVar(), 0);

    ax::AkVarList two;
    two.AddContVar("c", "", Var::TargetResponseRole);
    two.AddCatVar("k", "", Texts{"a"}, Var::TargetResponseRole);
    EXPECT_EQ(two.GetResponseVarIndices(), (Ints{0, 1}));
    EXPECT_EQ(two.GetResponseVarIndex(), 0);
    // The entry for field 0 leaves the response list, and the other one, 1, moves down to 0 with
    // its field.
    EXPECT_TRUE(two.RemoveVar(0));
    EXPECT_EQ(two.GetResponseVarIndices(), Ints{0});
    EXPECT_EQ(two.GetResponseVarIndex(), 0);
    EXPECT_EQ(two.GetVarAt(0)->GetVariableName(), "k");
    EXPECT_EQ(two.GetNumContVar(), 0);
    EXPECT_EQ(two.GetNumCatVar(), 1);

    ax::AkVarList roles;
    roles.AddContVar("a", "", Var::TargetRole);
    roles.AddCatVar("b", "", Texts{"x", "y"}, Var::InputRole);
    roles.AddContVar("c", "", Var::InputRole);
    EXPECT_EQ(roles.GetTargetVarIndex(), 0);
    // The target index stays at the first target while that one keeps its role, even though field
    // 1 now has the target role too.
    EXPECT_TRUE(roles.SetVariableRole(1, Var::TargetRole));
    EXPECT_EQ(roles.GetVariableRole(1), Var::TargetRole);
    EXPECT_EQ(roles.GetTargetVarIndex(), 0);
    // Taking the role from the target clears the index to -1. The list does not search for another
    // field with that role, so b does not take over.
    EXPECT_TRUE(roles.SetVariableRole(0, Var::InputRole));
    EXPECT_EQ(roles.GetTargetVarIndex(), -1);
    EXPECT_FALSE(roles.SetVariableRole(3, Var::InputRole));
    EXPECT_FALSE(roles.SetVariableRole(-1, Var::InputRole));
    // Response role through the list, then away again.
    EXPECT_TRUE(roles.SetVariableRole(2, Var::TargetResponseRole));
    // Responses are kept in the order they were added, not by index, and GetResponseVarIndex gives
    // the front entry: 2 here, then 0 once field 2 has left.
    EXPECT_TRUE(roles.SetVariableRole(0, Var::TargetResponseRole));
    EXPECT_EQ(roles.GetResponseVarIndices(), (Ints{2, 0}));
    EXPECT_EQ(roles.GetResponseVarIndex(), 2);
    EXPECT_TRUE(roles.SetVariableRole(2, Var::InputRole));
    EXPECT_EQ(roles.GetResponseVarIndices(), Ints{0});
    EXPECT_EQ(roles.GetResponseVarIndex(), 0);
    // This call only adds an index to the response list or takes it out. Unlike SetVariableRole,
    // it does not touch the role stored in the variable, which matters for GetVarNames at the end
    // of this test.
    EXPECT_FALSE(roles.ChangeVariableRole(true, 0));  // always false, no duplicate
    EXPECT_EQ(roles.GetResponseVarIndices(), Ints{0});
    EXPECT_FALSE(roles.ChangeVariableRole(false, 0));
    EXPECT_TRUE(roles.GetResponseVarIndices().empty());
    EXPECT_EQ(roles.GetResponseVarIndex(), -1);

    // RemoveResponseVariable does the bookkeeping of a removed entry; i = Size() is allowed.
    EXPECT_TRUE(roles.AddResponseVariable(2));
    EXPECT_TRUE(roles.AddResponseVariable(2));  // no duplicate check
    // Entries equal to the argument are dropped and larger ones go down by one. Index 3 is above
    // both entries, so {2, 2} stays.
    EXPECT_TRUE(roles.RemoveResponseVariable(3));
    EXPECT_EQ(roles.GetResponseVarIndices(), (Ints{2, 2}));
    // The list has three fields, so 3 is the highest index accepted and 4 is refused.
    EXPECT_FALSE(roles.RemoveResponseVariable(4));
    EXPECT_FALSE(roles.RemoveResponseVariable(-1));
    // Both entries lie above 1 and each goes down by one, from 2 to 1. No field is removed from
    // the list itself.
    EXPECT_TRUE(roles.RemoveResponseVariable(1));
    EXPECT_EQ(roles.GetResponseVarIndices(), (Ints{1, 1}));
    EXPECT_EQ(roles.GetResponseVarIndex(), 1);

    Texts inputs = {"old"};
    Texts responses = {"old"};
    // Both output lists are replaced, not appended to, so "old" must be gone. Field b has the
    // target role and appears in neither.
    roles.GetVarNames(inputs, responses);
    EXPECT_EQ(inputs, (Texts{"c"}));
    // By role: ChangeVariableRole left a's role as it was.
    EXPECT_EQ(responses, (Texts{"a"}));
}

TEST(AkVarList, RemovingKeepsCountsAndIndexes) {
    ax::AkVarList list;
    list.AddContVar("c0", "", Var::InputRole);
    list.AddCatVar("target", "", Texts{"a", "b"}, Var::TargetRole);
    list.SetWeightVar("w", "", Var::AsIsWeight);
    list.AddCatVar("k", "", Reals{1}, Var::InputRole);
    // The weight at index 2 counts as neither continuous nor categorical, so only the target and k
    // are counted here.
    EXPECT_EQ(list.GetNumCatVar(), 2);
    EXPECT_EQ(list.GetWeightVarIndex(), 2);
    // A categorical target counts like any categorical field.
    EXPECT_TRUE(list.RemoveVar(std::string("target")));
    // Removing index 1 takes one from the categorical count, clears the target index and moves the
    // weight from 2 to 1.
    EXPECT_EQ(list.GetNumCatVar(), 1);
    EXPECT_EQ(list.GetTargetVarIndex(), -1);
    EXPECT_EQ(list.GetWeightVarIndex(), 1);
    EXPECT_FALSE(list.RemoveVar(std::string("target")));
    // Three entries are left, so index 3 is just outside.
    EXPECT_FALSE(list.RemoveVar(3));
    // Removing the weight variable leaves both counts alone.
    EXPECT_TRUE(list.RemoveVar(1));
    EXPECT_EQ(list.GetWeightVarIndex(), -1);
    EXPECT_EQ(list.GetNumCatVar(), 1);
    EXPECT_EQ(list.GetNumContVar(), 1);
    // A target after the removed field moves down.
    list.AddContVar("t", "", Var::TargetRole);
    EXPECT_EQ(list.GetTargetVarIndex(), 2);
    EXPECT_TRUE(list.RemoveVar(0));
    // c0 was at index 0, so t moves from 2 to 1. The continuous count went from 2 back to 1.
    EXPECT_EQ(list.GetTargetVarIndex(), 1);
    EXPECT_EQ(list.GetNumContVar(), 1);
}

TEST(AkVarList, WeightVariable) {
    ax::AkVarList list;
    list.AddContVar("x", "", Var::InputRole);
    EXPECT_EQ(list.SetWeightVar("w1", "", Var::RoundWeight), 1);
    list.AddContVar("y", "", Var::InputRole);
    // A list holds one weight at most: a new one takes the place and index of the old, so y stays
    // at index 2 and the size stays 3.
    EXPECT_EQ(list.SetWeightVar("w2", "", Var::TruncateWeight), 1);
    EXPECT_EQ(list.Size(), 3);
    EXPECT_EQ(list.GetVarAt(1)->GetVariableName(), "w2");
    EXPECT_EQ(list.GetNumContVar(), 2);
    EXPECT_EQ(list.GetNumCatVar(), 0);

    ax::AkWeightVar other("w3", "", Var::AsIsWeight);
    // AddNewVar follows the same rule for a weight variable. It stores a copy, as the different
    // address below shows, so the caller keeps its own object.
    EXPECT_EQ(list.AddNewVar(&other), 1);
    EXPECT_EQ(list.GetVarAt(1)->GetVariableName(), "w3");
    EXPECT_NE(list.GetVarAt(1), &other);
    EXPECT_EQ(list.AddNewVar(&other), -1);  // the name is taken now
    EXPECT_EQ(list.Size(), 3);
}

TEST(AkVarList, AddNewVar) {
    ax::AkVarList list;
    // A null variable is refused with -1.
    EXPECT_EQ(list.AddNewVar(nullptr), -1);
    ax::AkContVar unnamed;
    EXPECT_EQ(list.AddNewVar(&unnamed), 0);  // an empty name is accepted here
    ax::AkCatVar target("t", "", 2, Var::StringCategoricalLevel, Var::TargetRole, false);
    EXPECT_EQ(list.AddNewVar(&target), 1);
    EXPECT_EQ(list.GetTargetVarIndex(), 1);
    // The list must hold a copy, because target is a local object that it could not own.
    EXPECT_NE(list.GetVarAt(1), &target);
    ax::AkContVar response("r", "", Var::TargetResponseRole);
    EXPECT_EQ(list.AddNewVar(&response), 2);
    EXPECT_EQ(list.GetResponseVarIndices(), Ints{2});
    EXPECT_EQ(list.AddNewVar(&response), -1);
    // A measure level of 7 is unknown, so the variable is refused and neither count changes. The
    // counts below are the unnamed field and r, and then t.
    ax::AkCatVar odd("o", "", 2, Var::MeasureLevel(7), Var::InputRole, false);
    EXPECT_EQ(list.AddNewVar(&odd), -1);
    EXPECT_EQ(list.GetNumContVar(), 2);
    EXPECT_EQ(list.GetNumCatVar(), 1);
}

TEST(AkVarList, ChangeTargetEncoder) {
    ax::AkVarList list;
    list.AddContVar("c", "", Var::InputRole);
    // Refused calls leave the encoder with the caller, so the unique_ptr keeps it until one call
    // succeeds.
    auto encoder = std::make_unique<ax::AkStringEncoder>(Texts{"a", "b", "c"});
    EXPECT_FALSE(list.ChangeTargetEncoder(encoder.get()));  // no target
    list.AddCatVar("t", "", 1, Var::StringCategoricalLevel, Var::TargetRole);
    ax::AkContEncoder cont;
    // A refused encoder must not be taken over: this one and the next are local objects, which the
    // list could not delete.
    EXPECT_FALSE(list.ChangeTargetEncoder(&cont));
    ax::AkStringEncoder empty(2);
    EXPECT_FALSE(list.ChangeTargetEncoder(&empty));
    EXPECT_FALSE(list.ChangeTargetEncoder(nullptr));
    // None of the refusals may change the variable, whose count is still the 1 it was created
    // with.
    EXPECT_EQ(list.GetVarAt(1)->GetNumberOfCategories(), 1);
    EXPECT_TRUE(list.ChangeTargetEncoder(encoder.get()));
    // After success the list holds this very pointer, so it is released here. Keeping it in the
    // unique_ptr would free it twice, and releasing it before success would leak it on a refusal.
    EXPECT_EQ(list.GetEncoderAt(1), encoder.release());
    EXPECT_EQ(list.GetVarAt(1)->GetNumberOfCategories(), 3);

    ax::AkVarList contTarget;
    contTarget.AddContVar("t", "", Var::TargetRole);
    ax::AkCatNumEncoder num(Reals{1});
    // The target is continuous, so a categorical encoder cannot replace its encoder.
    EXPECT_FALSE(contTarget.ChangeTargetEncoder(&num));
}

TEST(AkVarList, CopiesAreDeep) {
    ax::AkVarList list = FullList();
    list.SetFieldFormatsElement(new ax::XMLElement("Formats"));
    list.SetListwiseDeletion(true);
    list.SetUnWeightedCount(10);
    list.SetWeightedCount(11);
    list.SetDroppedCount(1);
    list.SetBadWeightCount(2);
    list.SetWeightedDroppedCount(3);
    // Taken before the source changes, as the state both copies must keep.
    const std::string before = Describe(list);
    ax::AkVarList copy(list);
    ax::AkVarList assigned;
    // This entry must vanish in the assignment; if it stayed, the description would differ.
    assigned.AddContVar("gone", "", Var::InputRole);
    assigned = list;
    // The source learns a new text and loses a field after the copies are made. A shared encoder
    // or variable would show the change in the copies too.
    list.GetEncoderAt(2)->Encode(std::string("green"));
    list.RemoveVar(0);
    for (const ax::AkVarList* c : {&copy, &assigned}) {
        EXPECT_EQ(Describe(*c), before);
        EXPECT_NE(c->GetFieldFormatsElement(), nullptr);
        // The copy must have its own element, not the source's pointer.
        EXPECT_NE(c->GetFieldFormatsElement(), list.GetFieldFormatsElement());
        EXPECT_TRUE(c->GetListwiseDeletion());
        // One sum stands for the five counts: 10 + 11 + 1 + 2 + 3 = 27. A count lost in copying
        // would lower it.
        EXPECT_EQ(c->GetUnWeightedCount() + c->GetWeightedCount() + c->GetDroppedCount() +
                      c->GetBadWeightCount() + c->GetWeightedDroppedCount(),
                  27.0);
    }
}

TEST(AkVarList, SaveRestoreSaveIsByteIdentical) {
    const ax::AkVarList list = FullList();
    ASSERT_EQ(list.GetTargetVarIndex(), 2);
    ASSERT_EQ(list.GetWeightVarIndex(), 3);
    ASSERT_EQ(list.GetResponseVarIndices(), (Ints{4, 5}));
    ax::AkVarList fresh;
    const std::string doc = savexmltest::ExpectRoundTrip(list, fresh);
    // Equal bytes alone would not show a value that is neither written nor read, so the answers of
    // both lists are compared as well.
    EXPECT_EQ(Describe(fresh), Describe(list));
    EXPECT_EQ(fresh.GetResponseVarIndices(), (Ints{4, 5}));
    EXPECT_EQ(fresh.GetResponseVarIndex(), 4);
    EXPECT_EQ(fresh.GetWeightVarIndex(), 3);

    const std::vector<std::string> lines = savexmltest::Lines(doc);
    EXPECT_EQ(lines[3], "<Obj name=\"AkVarList\">");
    EXPECT_EQ(lines[4], "\t<Int value=\"6\"/>");
    EXPECT_EQ(lines[5], "\t<Int value=\"1\"/>");
    EXPECT_EQ(lines[6], "\t<Obj name=\"AkContVar\">");
    EXPECT_EQ(lines[7], "\t\t<String value=\"age\"/>");
    // After the entries follow four numbers. The counts are age and y1 as continuous, and grade,
    // colour and y2 as categorical; the weight is in neither, so they add up to 5 and not 6.
    EXPECT_EQ(lines[lines.size() - 6], "\t<Int value=\"2\"/>");  // continuous count
    EXPECT_EQ(lines[lines.size() - 5], "\t<Int value=\"3\"/>");  // categorical count
    EXPECT_EQ(lines[lines.size() - 4], "\t<Int value=\"2\"/>");  // target
    EXPECT_EQ(lines[lines.size() - 3], "\t<Int value=\"4\"/>");  // first response
    EXPECT_EQ(lines[lines.size() - 2], "</Obj>");
    EXPECT_NE(doc.find("\t\t\t<String value=\"a&amp;&quot;b &#32;c\"/>"), std::string::npos);

    std::ostringstream empty;
    // The return value is the number of lines written. An empty list has a start line, the entry
    // count, the four closing numbers and an end line: 1 + 1 + 4 + 1 = 7.
    EXPECT_EQ(ax::AkVarList().WriteObjectXML(empty, 0), 7);
}

TEST(AkVarList, RestoreRebuildsResponsesInOrderOfTheFirst) {
    ax::AkVarList list;
    list.AddContVar("a", "", Var::InputRole);
    list.AddContVar("b", "", Var::InputRole);
    list.AddContVar("c", "", Var::InputRole);
    list.SetVariableRole(2, Var::TargetResponseRole);
    list.SetVariableRole(0, Var::TargetResponseRole);
    // The first response lies behind the second, so a restore that only walked the fields in order
    // would give {0, 2}.
    ASSERT_EQ(list.GetResponseVarIndices(), (Ints{2, 0}));
    ax::AkVarList fresh;
    savexmltest::ExpectRoundTrip(list, fresh);
    EXPECT_EQ(fresh.GetResponseVarIndex(), 2);
    // The document stores the index of the first response only. It goes to the front, and the
    // other one is found again by its role.
    EXPECT_EQ(fresh.GetResponseVarIndices(), (Ints{2, 0}));
    EXPECT_EQ(fresh.GetVarAt(2)->GetVariableRole(), Var::TargetResponseRole);
}

TEST(AkVarList, RestoreAndTheWeightVariable) {
    ax::AkVarList withWeight;
    withWeight.AddContVar("x", "", Var::InputRole);
    withWeight.SetWeightVar("w", "W", Var::TruncateWeight);
    const std::string weightDoc =
        savexmltest::SaveDocument([&](std::ostream& out) { withWeight.WriteObjectXML(out, 0); });
    ax::AkVarList plain;
    plain.AddContVar("y", "", Var::InputRole);
    const std::string plainDoc =
        savexmltest::SaveDocument([&](std::ostream& out) { plain.WriteObjectXML(out, 0); });

    // Into a list that has a weight variable at another index: the document's entry reuses
    // it, with its format element.
    ax::AkVarList target;
    // The old weight is at index 0, while the document has its weight at index 1.
    target.SetWeightVar("old", "", Var::AsIsWeight);
    target.AddContVar("z", "", Var::InputRole);
    // The document was saved from a weight without a format element, so finding one after the read
    // proves that the old object was reused.
    target.GetVarAt(0)->SetFieldFormatElement(new ax::XMLElement("Format"));
    // The returned reader refers to the list and does not copy it, so the list must outlive the
    // reader.
    auto readInto = [](ax::AkVarList& list) {
        return [&list](std::ifstream& in) { return list.ReadObjectXML(in); };
    };
    savexmltest::LoadDocument(weightDoc, readInto(target));
    EXPECT_EQ(target.GetWeightVarIndex(), 1);
    ASSERT_NE(target.GetVarAt(1), nullptr);
    EXPECT_EQ(target.GetVarAt(1)->GetVariableName(), "w");
    EXPECT_NE(target.GetVarAt(1)->GetFieldFormatElement(), nullptr);
    // The encoder follows the document: truncation gives 2, where the old AsIsWeight would have
    // given 2.9.
    EXPECT_EQ(target.GetEncoderAt(1)->Encode(2.9), 2.0);

    // From a document without one: no weight variable afterwards.
    savexmltest::LoadDocument(plainDoc, readInto(target));
    // A reused weight must not linger: the target now holds only the entry of the second document.
    EXPECT_EQ(target.GetWeightVarIndex(), -1);
    EXPECT_EQ(target.Size(), 1);
    EXPECT_EQ(target.GetVarAt(0)->GetVariableName(), "y");

    // Into a list without one: a new weight variable.
    ax::AkVarList fresh;
    savexmltest::LoadDocument(weightDoc, readInto(fresh));
    EXPECT_EQ(fresh.GetWeightVarIndex(), 1);
    EXPECT_EQ(fresh.GetVarAt(1)->GetMeasureLevel(), Var::FrequencyWeightLevel);
}

TEST(AkVarList, BadDocumentsThrowAndLeaveTheListAlone) {
    const ax::AkVarList list = FullList();
    const std::string doc =
        savexmltest::SaveDocument([&](std::ostream& out) { list.WriteObjectXML(out, 0); });
    const std::vector<std::string> lines = savexmltest::Lines(doc);
    // The very last line lies outside the list's element, so the end line of the list is the one
    // before it. Positions further back are counted from here: last - 1 is the first response,
    // last - 2 the target and last - 4 the continuous count.
    const std::size_t last = lines.size() - 2;  // the list's end line
    // The line of a Double value inside an entry, and the level line of the weight entry.
    std::size_t doubleLine = 0;
    std::size_t weightLevel = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (doubleLine == 0 && lines[i].find("<Double") != std::string::npos) doubleLine = i;
        // The number 4 may stand in other lines too, so the line after it must open the weight
        // entry. That line is read only if the first comparison holds.
        if (lines[i] == "\t<Int value=\"4\"/>" && lines[i + 1] == "\t<Obj name=\"AkWeightVar\">") {
            weightLevel = i;
        }
    }
    // Zero means not found. Without this check a change of the layout would make the edits below
    // hit the wrong line.
    ASSERT_NE(doubleLine, 0u);
    ASSERT_NE(weightLevel, 0u);

    struct Bad {
        std::string document;
        const char* what;
    };
    std::vector<Bad> bad;
    for (const std::string& cut : savexmltest::Truncations(doc)) bad.push_back({cut, "cut"});
    bad.push_back({savexmltest::WithLine(doc, 4, "\t<Int value=\"-1\"/>"), "negative count"});
    bad.push_back({savexmltest::WithLine(doc, 4, "\t<Int value=\"1099511627776\"/>"), "2^40"});
    bad.push_back({savexmltest::WithLine(doc, 4, "\t<Int value=\"2000000000\"/>"), "huge"});
    bad.push_back({savexmltest::WithLine(doc, doubleLine, "\t\t<Double value=\"zero\"/>"),
                   "non-number in a Double line"});
    bad.push_back({savexmltest::WithLine(doc, 5, "\t<Int value=\"5\"/>"), "unknown level"});
    bad.push_back({savexmltest::WithLine(doc, 5, "\t<Int value=\"2\"/>"), "level mismatch"});
    bad.push_back({savexmltest::WithLine(doc, weightLevel, "\t<Int value=\"3\"/>"),
                   "weight entry under another level"});
    // With six entries the highest valid target is 5, so 6 is just outside.
    bad.push_back({savexmltest::WithLine(doc, last - 2, "\t<Int value=\"6\"/>"),
                   "target out of range"});
    // -1 stands for no response, so -2 is the nearest number that is invalid below.
    bad.push_back({savexmltest::WithLine(doc, last - 1, "\t<Int value=\"-2\"/>"),
                   "response out of range"});
    // Seven continuous fields cannot be among six entries.
    bad.push_back({savexmltest::WithLine(doc, last - 4, "\t<Int value=\"7\"/>"),
                   "count above the entries"});
    bad.push_back({savexmltest::WithLine(doc, last, "\t<Obj>"), "no end line"});
    {
        // Two weight entries: the document's weight entry written twice.
        ax::AkVarList twoWeights;
        twoWeights.SetWeightVar("w", "", Var::AsIsWeight);
        std::string d = savexmltest::SaveDocument(
            [&](std::ostream& out) { twoWeights.WriteObjectXML(out, 0); });
        std::vector<std::string> l = savexmltest::Lines(d);
        // The count is raised to match the doubled entry, so the second weight is the fault and
        // not the number of entries.
        l[4] = "\t<Int value=\"2\"/>";
        std::vector<std::string> entry(l.begin() + 5, l.end() - 6);
        l.insert(l.begin() + 5, entry.begin(), entry.end());
        bad.push_back({savexmltest::Join(l), "two weight variables"});
    }

    const std::string before = Describe(list);
    for (const Bad& b : bad) {
        // Each target starts as a full copy, so entries dropped or replaced before the failure
        // would show in its description. The read has to finish and check everything before it
        // changes the list.
        ax::AkVarList target(list);
        std::string message;
        EXPECT_TRUE(savexmltest::ThrowsIOException(
            b.document, [&](std::ifstream& in) { return target.ReadObjectXML(in); }, &message))
            << b.what << "\n" << b.document;
        // Only the start of the message is compared here, since the class it names can depend on
        // where the read fails.
        EXPECT_NE(message.find("Failure reading "), std::string::npos) << b.what;
        EXPECT_EQ(Describe(target), before) << b.what;
    }
    // The list's own failures are reported under its name.
    ax::AkVarList target;
    std::string message;
    EXPECT_TRUE(savexmltest::ThrowsIOException(
        savexmltest::WithLine(doc, 5, "\t<Int value=\"5\"/>"),
        [&](std::ifstream& in) { return target.ReadObjectXML(in); }, &message));
    EXPECT_EQ(message, "Failure reading AkVarList!\n");
}

TEST(AkVarList, Display) {
    ax::AkVarList list;
    // The weight alone makes a total of 1 with both counts at 0, since it belongs to neither kind.
    list.SetWeightVar("w", "", Var::AsIsWeight);
    EXPECT_EQ(displaytest::Captured([&] { list.Display(); }),
              "\nBegin display of AkVarList object."
              "\nTotal variables = 1"
              "\nNumber of Continuous Variables = 0"
              "\nNumber of Categorical Variables = 0"
              "\n\nVariable 0"
              "\nFrequency weight variable: name = w"
              "\nLabel = "
              "\nVariable storage = Undefined variable storage"
              "\n"
              "\nAkRoundEncoder: option = As is - no change"
              "\nDiscrete user missing values (size = 0)"
              "\n"
              "\nEnd of display for AkVarList object.");
}

// Lookups by name stay right through every change of the list (removals shift indexes, a new
// weight replaces the old one, assignment and restore replace every entry), and adding many
// fields, each checked for a taken name, takes linear time.
TEST(AkVarList, NameLookupsFollowEveryChange) {
    ax::AkVarList list;
    const int n = 100000;
    // ASSERT stops at the first wrong index instead of reporting up to 100000 failures. If each
    // add searched all earlier names, this loop would need about n * n / 2 = 5000000000
    // comparisons.
    for (int i = 0; i < n; ++i) ASSERT_EQ(list.AddContVar("f" + std::to_string(i), "", Var::InputRole), i);
    // The refused add must not point the name at a new index or use one up.
    EXPECT_EQ(list.AddContVar("f17", "", Var::InputRole), -1);
    EXPECT_EQ(list.FindVariable("f99999"), n - 1);
    // Field f10 was at index 10, so f11 moves to 10 and the last field from 99999 to 99998. Stored
    // indexes behind a removed field all have to follow.
    EXPECT_TRUE(list.RemoveVar(std::string("f10")));
    EXPECT_EQ(list.FindVariable("f10"), -1);
    EXPECT_EQ(list.FindVariable("f11"), 10);
    EXPECT_EQ(list.FindVariable("f99999"), n - 2);
    // A removed name is free again, and the new field goes to the end, not into its old place.
    EXPECT_EQ(list.AddContVar("f10", "", Var::InputRole), n - 1);

    EXPECT_EQ(list.SetWeightVar("w1", "", Var::RoundWeight), n);
    EXPECT_EQ(list.FindVariable("w1"), n);
    // The second weight takes index n from the first, so the name "w1" must be forgotten and "w2"
    // found there.
    EXPECT_EQ(list.SetWeightVar("w2", "", Var::RoundWeight), n);
    EXPECT_EQ(list.FindVariable("w1"), -1);
    EXPECT_EQ(list.FindVariable("w2"), n);

    ax::AkVarList other;
    other.AddContVar("only", "", Var::InputRole);
    // Assignment must drop the old names too; a leftover "f11" would give an index that a list of
    // one entry does not have.
    list = other;
    EXPECT_EQ(list.FindVariable("f11"), -1);
    EXPECT_EQ(list.FindVariable("only"), 0);
    ax::AkVarList copy(list);
    EXPECT_EQ(copy.FindVariable("only"), 0);
    // The copy must also know its names when adding, or the list could hold "only" twice.
    EXPECT_EQ(copy.AddContVar("only", "", Var::InputRole), -1);
}

}  // namespace ak_var_list_test
