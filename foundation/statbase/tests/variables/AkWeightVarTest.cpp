/*
 * Checks a frequency weight variable from construction through copying, saving, restoring and
 * printing. The rounding option passed to the constructor ends up in the variable's encoder, so
 * the tests judge a copied or restored variable largely by what that encoder returns for sample
 * values. Restore tests first save a good document, then damage single lines of it and expect an
 * exception with a specific message.
 */
#include "statbase/variables/AkWeightVar.h"

#include "statbase/core/AkMV.h"

#include "DisplayCapture.h"
#include "SaveXMLTestFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ak_weight_var_test {

namespace ax = AkXML_820;
using Var = ax::IAkVariable;

TEST(AkWeightVar, AlwaysAFrequencyWeight) {
    ax::AkWeightVar w("wt", "Weight", Var::RoundWeight);
    EXPECT_EQ(w.GetMeasureLevel(), Var::FrequencyWeightLevel);
    EXPECT_EQ(w.GetVariableRole(), Var::FrequencyWeightRole);
    // The setter is accepted but has no effect: level and role stay fixed whatever a caller asks
    // for.
    w.SetVariableRole(Var::InputRole);
    EXPECT_EQ(w.GetVariableRole(), Var::FrequencyWeightRole);
    EXPECT_EQ(w.GetNumberOfCategories(), 0);
    EXPECT_EQ(w.UpdateNumberOfCategories(), 0);
    EXPECT_EQ(w.GetVarStatus(), Var::VarOK);
    EXPECT_EQ(w.GetVariableStorage(), Var::UndefinedStorage);
    w.SetMissingValueReplacement("x");
    EXPECT_EQ(w.GetMissingValueReplacement(), nullptr);
    EXPECT_FALSE(w.SetFlagVariable(true));
    EXPECT_FALSE(w.IsFlagVariable());
    ASSERT_EQ(w.GetEncoder()->GetEncoderType(), ax::IAkEncoder::RoundEncoderType);
    // Halves round up, so 2.5 gives 3. A weight of 0.2 rounds to 0, which comes back as the
    // missing value, not as a zero weight.
    EXPECT_EQ(w.GetEncoder()->Encode(2.5), 3.0);
    EXPECT_EQ(w.GetEncoder()->Encode(0.2), AkCommon_820::AkMV::kMissing);
}

TEST(AkWeightVar, CopiesAreDeep) {
    ax::AkWeightVar w("wt", "Weight", Var::TruncateWeight);
    w.SetVariableStorage(Var::IntegerStorage);
    // The copies need a non-null element to duplicate; otherwise the pointer comparisons in the
    // loop would prove nothing.
    w.SetFieldFormatElement(new ax::XMLElement("Format"));
    w.GetEncoder()->AddDiscreteUserMissing(99.0, "");
    std::unique_ptr<ax::IAkVariable> clone(w.Clone());
    // Starts with a different name and rounding option, so 5.9 encoding to 5 after the assignment
    // shows that the truncate option was carried over.
    ax::AkWeightVar assigned("x", "", Var::AsIsWeight);
    assigned = w;
    w.GetEncoder()->AddDiscreteUserMissing(5.0, "");
    for (const ax::IAkVariable* c : std::vector<const ax::IAkVariable*>{clone.get(), &assigned}) {
        EXPECT_EQ(c->GetVariableName(), "wt");
        EXPECT_EQ(c->GetVariableStorage(), Var::IntegerStorage);
        EXPECT_NE(c->GetEncoder(), w.GetEncoder());
        EXPECT_EQ(c->GetEncoder()->EncodeConst(5.9), 5.0);
        EXPECT_EQ(c->GetEncoder()->EncodeConst(99.0), AkCommon_820::AkMV::kMissing);
        EXPECT_NE(c->GetFieldFormatElement(), nullptr);
        EXPECT_NE(c->GetFieldFormatElement(), w.GetFieldFormatElement());
    }
}

TEST(AkWeightVar, SaveXMLRoundTripAndFailures) {
    ax::AkWeightVar w("wt", "Weight \"per case\"", Var::RoundWeight);
    w.SetVariableStorage(Var::RealStorage);
    w.GetEncoder()->SetMissingInterval(1000.0, 2000.0);
    std::ostringstream out;
    // Five lines belong to the variable (opening tag, name, label, storage, closing tag) and seven
    // to the nested encoder.
    EXPECT_EQ(w.WriteObjectXML(out, 2), 5 + 7);
    ax::AkWeightVar fresh("", "", Var::AsIsWeight);
    const std::string doc = savexmltest::ExpectRoundTrip(w, fresh);
    EXPECT_EQ(fresh.GetVariableName(), "wt");
    EXPECT_EQ(fresh.GetVariableLabel(), "Weight \"per case\"");
    EXPECT_EQ(fresh.GetVariableStorage(), Var::RealStorage);
    EXPECT_EQ(fresh.GetEncoder()->Encode(2.5), 3.0);
    EXPECT_TRUE(fresh.GetEncoder()->IsMissing(1500.0));
    // Indexes count from 0 over the whole document: 3 opens the variable, 6 is its storage, 7 to
    // 13 are the encoder and 14 closes the variable. Adding a saved field shifts them and the
    // damaged documents below.
    const std::vector<std::string> lines = savexmltest::Lines(doc);
    EXPECT_EQ(lines[3], "<Obj name=\"AkWeightVar\">");
    EXPECT_EQ(lines[7], "\t<Obj name=\"AkRoundEncoder\">");  // no encoder type before it
    EXPECT_EQ(lines[14], "</Obj>");

    const std::string bad[] = {
        savexmltest::WithLine(doc, 3, "<Obj name=\"AkCatVar\">"),
        savexmltest::WithLine(doc, 6, "\t<Int value=\"real\"/>"),
        savexmltest::WithLine(doc, 6, "\t<Int value=\"-3\"/>"),  // no storage
        savexmltest::WithLine(doc, 14, ""),
        doc.substr(0, doc.find("\n\t<Int")),  // cut before the storage
    };
    for (const std::string& d : bad) {
        ax::AkWeightVar target("", "", Var::AsIsWeight);
        std::string message;
        EXPECT_TRUE(savexmltest::ThrowsIOException(
            d, [&](std::ifstream& in) { return target.ReadObjectXML(in); }, &message))
            << d;
        EXPECT_EQ(message, "Failure reading AkWeightVar!\n");
    }
    ax::AkWeightVar target("", "", Var::AsIsWeight);
    std::string message;
    EXPECT_TRUE(savexmltest::ThrowsIOException(
        savexmltest::WithLine(doc, 8, "\t\t<Int value=\"-1\"/>"),
        [&](std::ifstream& in) { return target.ReadObjectXML(in); }, &message));
    EXPECT_EQ(message, "Failure reading AkRoundEncoder from XML!\n");
}

TEST(AkWeightVar, Display) {
    ax::AkWeightVar w("wt", "W", Var::TruncateWeight);
    // Storage was never set, so it prints as undefined, and the encoder's own display follows
    // after an empty line.
    EXPECT_EQ(displaytest::Captured([&] { w.Display(); }),
              "\nFrequency weight variable: name = wt"
              "\nLabel = W"
              "\nVariable storage = Undefined variable storage"
              "\n"
              "\nAkRoundEncoder: option = Truncate to smaller int"
              "\nDiscrete user missing values (size = 0)"
              "\n");
}

}  // namespace ak_weight_var_test
