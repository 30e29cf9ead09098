#include "statbase/variables/AkCatVar.h"

#include "statbase/variables/AkCatNumEncoder.h"
#include "statbase/variables/AkContEncoder.h"
#include "statbase/variables/AkStringEncoder.h"

#include "DisplayCapture.h"
#include "SaveXMLTestFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ak_cat_var_test {

namespace ax = AkXML_820;
using Var = ax::IAkVariable;

ax::AkCatVar TextVariable() {
    ax::AkCatVar v("colour", "Favourite colour", std::vector<double>{3.0, 1.5}, 1,
                   Var::StringCategoricalLevel, Var::TargetRole, true);
    v.GetEncoder()->Encode(std::string("red"));
    v.GetEncoder()->Encode(std::string("a&\"b  c"));
    v.GetEncoder()->SetValueLabels({"Red", "odd"});
    v.GetEncoder()->AddDiscreteUserMissing(std::string("?"), "unknown");
    v.UpdateNumberOfCategories();
    v.SetVariableStorage(Var::StringStorage);
    v.SetBinaryFlag(true, 1);
    v.SetMissingValueReplacement("red");
    v.SetFlagVariable(true);
    return v;
}

TEST(AkCatVar, ConstructionAndCounts) {
    ax::AkCatVar num("n", "N", 1, Var::NumericCategoricalLevel, Var::InputRole, false);
    EXPECT_EQ(num.GetMeasureLevel(), Var::NumericCategoricalLevel);
    EXPECT_EQ(num.GetEncoder()->GetEncoderType(), ax::IAkEncoder::CatNumEncoderType);
    EXPECT_EQ(num.GetEncoder()->GetNumberOfCategories(), 0);
    EXPECT_EQ(num.GetVariableStorage(), Var::UndefinedStorage);
    EXPECT_FALSE(num.GetOrdinalFlag());
    EXPECT_FALSE(num.GetBinaryFlag());
    EXPECT_EQ(num.GetBinaryFlagTrueIndex(), -1);
    std::vector<double> weights = {9.0};
    EXPECT_FALSE(num.GetSumFreqWts(weights));
    EXPECT_EQ(weights, std::vector<double>{9.0});

    // The stored count follows the encoder only when asked, and only upwards.
    for (double x : {4.0, 5.0, 6.0, 7.0}) num.GetEncoder()->Encode(x);
    EXPECT_EQ(num.GetNumberOfCategories(), 1);
    EXPECT_EQ(num.UpdateNumberOfCategories(), 4);
    EXPECT_EQ(num.GetVarStatus(), Var::VarOK);
    num.SetNumberOfCategories(9);
    EXPECT_EQ(num.UpdateNumberOfCategories(), 9);

    ax::AkCatVar lazy("l", "", 1, Var::StringCategoricalLevel, Var::InputRole, true);
    EXPECT_EQ(lazy.GetEncoder()->GetEncoderType(), ax::IAkEncoder::StringEncoderType);
    for (const char* t : {"a", "b", "c", "d"}) lazy.GetEncoder()->Encode(std::string(t));
    EXPECT_EQ(lazy.GetNumberOfCategories(), 1);
    EXPECT_EQ(lazy.GetVarStatus(), Var::VarOK);
    EXPECT_EQ(lazy.GetNumberOfCategories(), 4);

    ax::AkCatVar none("z", "", 0, Var::StringCategoricalLevel, Var::InputRole, false);
    EXPECT_EQ(none.GetVarStatus(), Var::VarInvalid);
    none.GetEncoder()->Encode(std::string("only"));
    EXPECT_EQ(none.GetVarStatus(), Var::VarConstant);

    ax::AkCatVar weighted("w", "", {2.0, 3.5}, 2, Var::NumericCategoricalLevel, Var::InputRole,
                          false);
    EXPECT_TRUE(weighted.GetSumFreqWts(weights));
    EXPECT_EQ(weights, (std::vector<double>{2.0, 3.5}));
}

TEST(AkCatVar, Markers) {
    ax::AkCatVar v("b", "", 2, Var::NumericCategoricalLevel, Var::InputRole, false);
    v.SetBinaryFlag(true, 2);
    EXPECT_FALSE(v.GetBinaryFlag());
    EXPECT_EQ(v.GetBinaryFlagTrueIndex(), -1);
    v.SetBinaryFlag(true, 1);
    EXPECT_TRUE(v.GetBinaryFlag());
    EXPECT_EQ(v.GetBinaryFlagTrueIndex(), 1);
    v.SetBinaryFlag(true, 7);
    EXPECT_FALSE(v.GetBinaryFlag());
    EXPECT_EQ(v.GetBinaryFlagTrueIndex(), 1);
    v.SetBinaryFlag(false, 0);
    EXPECT_FALSE(v.GetBinaryFlag());
    EXPECT_EQ(v.GetBinaryFlagTrueIndex(), 1);

    EXPECT_TRUE(v.SetFlagVariable(true));
    EXPECT_TRUE(v.IsFlagVariable());
    ax::AkCatVar odd("o", "", 2, Var::ContinuousLevel, Var::InputRole, false);
    EXPECT_FALSE(odd.SetFlagVariable(true));
    EXPECT_FALSE(odd.IsFlagVariable());

    v.SetOrdinalFlag(true);
    EXPECT_TRUE(v.GetOrdinalFlag());
    EXPECT_EQ(v.GetMissingValueReplacement(), nullptr);
    v.SetMissingValueReplacement("x");
    EXPECT_EQ(*v.GetMissingValueReplacement(), "x");
    v.SetVariableRole(Var::UnusedRole);
    EXPECT_EQ(v.GetVariableRole(), Var::UnusedRole);
}

TEST(AkCatVar, ChangeEncoder) {
    ax::AkCatVar v("c", "", 1, Var::NumericCategoricalLevel, Var::TargetRole, false);
    auto* encoder = new ax::AkCatNumEncoder(std::vector<double>{1, 2, 3});
    v.ChangeEncoder(encoder);
    EXPECT_EQ(v.GetEncoder(), encoder);
    EXPECT_EQ(v.GetNumberOfCategories(), 3);
    v.ChangeEncoder(new ax::AkCatNumEncoder(std::vector<double>{1}));
    EXPECT_EQ(v.GetNumberOfCategories(), 1);  // changing the encoder may lower the count
    v.ChangeEncoder(nullptr);
    EXPECT_NE(v.GetEncoder(), nullptr);
    EXPECT_EQ(v.GetMeasureLevel(), Var::NumericCategoricalLevel);
}

TEST(AkCatVar, CopiesAreDeep) {
    ax::AkCatVar v = TextVariable();
    v.SetFieldFormatElement(new ax::XMLElement("Format"));
    std::unique_ptr<ax::IAkVariable> clone(v.Clone());
    ax::AkCatVar assigned("x", "", 1, Var::NumericCategoricalLevel, Var::InputRole, false);
    assigned.SetFieldFormatElement(new ax::XMLElement("Old"));
    assigned = v;
    v.GetEncoder()->Encode(std::string("green"));
    for (const ax::IAkVariable* c : std::vector<const ax::IAkVariable*>{clone.get(), &assigned}) {
        const auto* cv = dynamic_cast<const ax::AkCatVar*>(c);
        ASSERT_NE(cv, nullptr);
        EXPECT_EQ(cv->GetEncoder()->GetNumberOfCategories(), 2);
        EXPECT_EQ(cv->GetEncoder()->Decode(1), "a&\"b  c");
        EXPECT_NE(cv->GetFieldFormatElement(), v.GetFieldFormatElement());
        EXPECT_NE(cv->GetFieldFormatElement(), nullptr);
        EXPECT_TRUE(cv->IsFlagVariable());
        std::vector<double> weights;
        EXPECT_TRUE(cv->GetSumFreqWts(weights));
        EXPECT_EQ(weights, (std::vector<double>{3.0, 1.5}));
    }
}

TEST(AkCatVar, SaveXMLRoundTrip) {
    ax::AkCatVar v = TextVariable();
    // As the variable list reads: a fresh placeholder of the level with 0 categories.
    ax::AkCatVar fresh("", "", 0, Var::StringCategoricalLevel, Var::InputRole, false);
    const std::string doc = savexmltest::ExpectRoundTrip(v, fresh);
    EXPECT_EQ(fresh.GetVariableName(), "colour");
    EXPECT_EQ(fresh.GetVariableLabel(), "Favourite colour");
    EXPECT_EQ(fresh.GetVariableRole(), Var::TargetRole);
    EXPECT_EQ(fresh.GetVariableStorage(), Var::StringStorage);
    EXPECT_EQ(fresh.GetNumberOfCategories(), 2);
    EXPECT_EQ(fresh.GetMeasureLevel(), Var::StringCategoricalLevel);
    EXPECT_TRUE(fresh.GetOrdinalFlag());
    EXPECT_TRUE(fresh.GetBinaryFlag());
    EXPECT_EQ(fresh.GetBinaryFlagTrueIndex(), 1);
    EXPECT_EQ(*fresh.GetMissingValueReplacement(), "red");
    ASSERT_EQ(fresh.GetEncoder()->GetEncoderType(), ax::IAkEncoder::StringEncoderType);
    EXPECT_EQ(fresh.GetEncoder()->EncodeConst(std::string("a&\"b  c")), 1.0);
    EXPECT_EQ(fresh.GetEncoder()->EncodeConst(std::string("?")), -1.0);
    EXPECT_EQ(*fresh.GetEncoder()->GetValueLabels(), (std::vector<std::string>{"Red", "odd"}));
    // Not saved.
    EXPECT_FALSE(fresh.IsFlagVariable());
    std::vector<double> weights;
    EXPECT_FALSE(fresh.GetSumFreqWts(weights));

    const std::vector<std::string> lines = savexmltest::Lines(doc);
    EXPECT_EQ(lines[3], "<Obj name=\"AkCatVar\">");
    EXPECT_EQ(lines[8], "\t<Int value=\"2\"/>");   // categories
    EXPECT_EQ(lines[9], "\t<Int value=\"3\"/>");   // level
    EXPECT_EQ(lines[15], "\t<Int value=\"3\"/>");  // encoder type
    EXPECT_EQ(lines[16], "\t<Obj name=\"AkStringEncoder\">");

    // A numeric one.
    ax::AkCatVar num("n", "", 1, Var::NumericCategoricalLevel, Var::InputRole, false);
    num.GetEncoder()->Encode(0.25);
    num.GetEncoder()->AddDiscreteUserMissing(99.0, "dk");
    ax::AkCatVar numFresh("", "", 0, Var::NumericCategoricalLevel, Var::InputRole, false);
    savexmltest::ExpectRoundTrip(num, numFresh);
    EXPECT_EQ(numFresh.GetEncoder()->GetEncoderType(), ax::IAkEncoder::CatNumEncoderType);
    EXPECT_EQ(numFresh.GetEncoder()->EncodeConst(0.25), 0.0);
    EXPECT_EQ(numFresh.GetMissingValueReplacement(), nullptr);
}

TEST(AkCatVar, BadDocumentsThrow) {
    const std::string doc =
        savexmltest::SaveDocument([](std::ostream& out) { TextVariable().WriteObjectXML(out, 0); });
    // Lines 4-15 are the fields (14 the replacement, 15 the encoder type), 16-26 the
    // encoder, 27 the end line.
    ASSERT_EQ(savexmltest::Lines(doc)[27], "</Obj>");
    const std::string varFailure = "Failure reading AkCatVar!\n";
    for (const std::string& d : savexmltest::Truncations(doc)) {
        ax::AkCatVar target("", "", 0, Var::StringCategoricalLevel, Var::InputRole, false);
        std::string message;
        EXPECT_TRUE(savexmltest::ThrowsIOException(
            d, [&](std::ifstream& in) { return target.ReadObjectXML(in); }, &message))
            << d;
        EXPECT_TRUE(message == varFailure || message == "Failure reading AkStringEncoder!\n");
        EXPECT_NE(target.GetEncoder(), nullptr);
    }
    const std::string bad[] = {
        savexmltest::WithLine(doc, 3, "<Obj name=\"AkContVar\">"),
        savexmltest::WithLine(doc, 6, "\t<Int value=\"99\"/>"),   // no role
        savexmltest::WithLine(doc, 6, "\t<Int value=\"-1\"/>"),
        savexmltest::WithLine(doc, 7, "\t<Int value=\"-3\"/>"),   // no storage
        savexmltest::WithLine(doc, 7, "\t<Int value=\"7\"/>"),
        savexmltest::WithLine(doc, 9, "\t<Int value=\"1\"/>"),    // not a categorical level
        savexmltest::WithLine(doc, 10, "\t<Int value=\"2\"/>"),   // a bool
        savexmltest::WithLine(doc, 15, "\t<Int value=\"0\"/>"),   // no encoder
        savexmltest::WithLine(doc, 15, "\t<Int value=\"1\"/>"),   // a continuous encoder
        savexmltest::WithLine(doc, 15, "\t<Int value=\"9\"/>"),
        savexmltest::WithLine(doc, 27, "</AkXMLRoot>"),
    };
    for (const std::string& d : bad) {
        ax::AkCatVar target("", "", 0, Var::StringCategoricalLevel, Var::InputRole, false);
        std::string message;
        EXPECT_TRUE(savexmltest::ThrowsIOException(
            d, [&](std::ifstream& in) { return target.ReadObjectXML(in); }, &message))
            << d;
        EXPECT_EQ(message, varFailure);
        EXPECT_NE(target.GetEncoder(), nullptr);
    }
}

TEST(AkCatVar, Display) {
    ax::AkCatVar v = TextVariable();
    EXPECT_EQ(displaytest::Captured([&] { v.Display(); }),
              "\nCategorical variable: name = colour"
              "\nLabel = Favourite colour"
              "\nVariable role = Target"
              "\nVariable storage = String"
              "\nMeasurement Level = String Categorical"
              "\nNumber of categories = 2"
              "\nOrdinal variable indicator = true"
              "\nBinary Flag variable indicator = true"
              "\nIndex of Binary Flag's true value = true"
              "\nMissing value replacement = red");
}

}  // namespace ak_cat_var_test
