#include "statbase/variables/AkContVar.h"

#include "statbase/core/AkMV.h"

#include "DisplayCapture.h"
#include "SaveXMLTestFile.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

namespace ak_cont_var_test {

namespace ax = AkXML_820;
using Var = ax::IAkVariable;

const double kMissing = AkCommon_820::AkMV::kMissing;

const ax::AkContEncoder* Encoder(const ax::AkContVar& v) {
    return dynamic_cast<const ax::AkContEncoder*>(v.GetEncoder());
}

// A variable with every saved field set to something other than its initial value.
ax::AkContVar FullVariable() {
    ax::AkContVar v("income", "Yearly income & \"bonus\"", 0.0, 1e6, Var::InputRole, true, 4);
    v.SetVariableStorage(Var::RealStorage);
    v.SetMean(51234.5678);
    v.SetStdDev(0.1);
    v.SetMissingValueReplacement("n/a");
    v.SetSumFreqWts(1234.5);
    v.SetSumCompWts(1e-20);
    v.GetEncoder()->AddDiscreteUserMissing(-1.0, "refused");
    v.GetEncoder()->SetMissingInterval(9e5, 1e6);
    return v;
}

TEST(AkContVar, Constructors) {
    ax::AkContVar def;
    EXPECT_EQ(def.GetVariableRole(), Var::InputRole);
    EXPECT_EQ(def.GetVariableStorage(), Var::RealStorage);
    EXPECT_EQ(def.GetMin(), -DBL_MAX);
    EXPECT_EQ(def.GetMax(), DBL_MAX);
    EXPECT_EQ(def.GetEncoder(), nullptr);
    EXPECT_EQ(def.GetNumberOfCategories(), -1);
    EXPECT_EQ(def.UpdateNumberOfCategories(), -1);
    EXPECT_EQ(def.GetMean(), kMissing);
    EXPECT_EQ(def.GetStdDev(), kMissing);
    EXPECT_EQ(def.GetVariableName(), "");

    ax::AkContVar named("x", "X", Var::TargetRole);
    EXPECT_EQ(named.GetMeasureLevel(), Var::ContinuousLevel);
    EXPECT_EQ(named.GetVariableRole(), Var::TargetRole);
    EXPECT_EQ(named.GetVariableStorage(), Var::RealStorage);
    EXPECT_EQ(named.GetNBins(), -1);
    ASSERT_NE(Encoder(named), nullptr);
    EXPECT_EQ(Encoder(named)->GetBinningEncoder(), nullptr);
    EXPECT_EQ(named.GetNumberOfCategories(), 1);

    // Equal range: no binning encoder, 1 category, 10 bins until updated, constant.
    ax::AkContVar constant("c", "", 5.0, 5.0, Var::InputRole, true, 10);
    EXPECT_EQ(constant.GetVariableStorage(), Var::UndefinedStorage);
    EXPECT_EQ(Encoder(constant)->GetBinningEncoder(), nullptr);
    EXPECT_EQ(constant.GetNumberOfCategories(), 1);
    EXPECT_EQ(constant.GetNBins(), 10);
    EXPECT_EQ(constant.UpdateNumberOfCategories(), 1);
    EXPECT_EQ(constant.GetNBins(), 1);
    EXPECT_EQ(constant.GetVarStatus(), Var::VarConstant);

    ax::AkContVar unbinned("u", "", 0.0, 1.0, Var::InputRole, false, 10);
    EXPECT_EQ(unbinned.GetNumberOfCategories(), 1);
    ax::AkContVar binned("b", "", 0.0, 1.0, Var::InputRole, true, 10);
    EXPECT_EQ(binned.GetNumberOfCategories(), 10);
    const std::vector<double>& cuts = Encoder(binned)->GetBinningEncoder()->GetBinningCutpoints();
    ASSERT_EQ(cuts.size(), 9u);
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(cuts[i - 1], i * (1.0 / 10) + 0.0);
    ax::AkContVar oneBin("o", "", 0.0, 1.0, Var::InputRole, true, 1);
    EXPECT_EQ(Encoder(oneBin)->GetBinningEncoder(), nullptr);

    ax::AkContVar noCuts("n", "", std::vector<double>{}, true, Var::InputRole);
    EXPECT_EQ(noCuts.GetNBins(), 1);
    EXPECT_EQ(Encoder(noCuts)->GetBinningEncoder(), nullptr);
    ax::AkContVar withCuts("w", "", std::vector<double>{1, 2}, true, Var::InputRole);
    EXPECT_EQ(withCuts.GetNBins(), 3);
    EXPECT_EQ(withCuts.GetMin(), -DBL_MAX);
    EXPECT_EQ(withCuts.GetCutpoints(), (std::vector<double>{1, 2}));
    EXPECT_EQ(withCuts.GetNumberOfCategories(), 3);
    ax::AkContVar cutsNoBinning("w", "", std::vector<double>{1, 2}, false, Var::InputRole);
    EXPECT_EQ(cutsNoBinning.GetNumberOfCategories(), 1);
    EXPECT_EQ(cutsNoBinning.GetCutpoints(), (std::vector<double>{1, 2}));

    ax::AkContVar rangeCuts("r", "", 0.0, 3.0, std::vector<double>{1, 2}, true, Var::InputRole);
    EXPECT_EQ(rangeCuts.GetNumberOfCategories(), 3);
    EXPECT_EQ(rangeCuts.GetMax(), 3.0);
    ax::AkContVar badRange("r", "", 3.0, 0.0, std::vector<double>{1, 2}, true, Var::InputRole);
    EXPECT_EQ(badRange.GetNumberOfCategories(), 1);
    EXPECT_EQ(badRange.GetNBins(), 3);
    EXPECT_EQ(badRange.GetVarStatus(), Var::VarInvalid);
    EXPECT_EQ(rangeCuts.GetVarStatus(), Var::VarOK);
}

TEST(AkContVar, SmallOperations) {
    ax::AkContVar v("x", "X", Var::InputRole);
    EXPECT_EQ(v.GetMissingValueReplacement(), nullptr);
    v.SetMissingValueReplacement("");
    ASSERT_NE(v.GetMissingValueReplacement(), nullptr);
    EXPECT_EQ(*v.GetMissingValueReplacement(), "");
    EXPECT_FALSE(v.SetFlagVariable(true));
    EXPECT_FALSE(v.IsFlagVariable());
    v.SetOutlierHandleMethod(ax::AkContVar::OutliersAsExtremeValues);
    EXPECT_EQ(v.GetOutlierHandleMethod(), ax::AkContVar::OutliersAsExtremeValues);
    v.SetVariableLabel("new");
    EXPECT_EQ(v.GetVariableLabel(), "new");
    v.SetFieldFormatElement(new ax::XMLElement("Format"));
    ax::XMLElement* format = v.GetFieldFormatElement();
    ASSERT_NE(format, nullptr);
    v.SetFieldFormatElement(format);  // the same element again: still owned, still there
    EXPECT_EQ(v.GetFieldFormatElement(), format);
    v.SetFieldFormatElement(new ax::XMLElement("Other"));  // the first is deleted
    EXPECT_NE(v.GetFieldFormatElement(), nullptr);
}

TEST(AkContVar, CopiesAreDeep) {
    ax::AkContVar v = FullVariable();
    v.SetFieldFormatElement(new ax::XMLElement("Format"));
    v.SetOutlierHandleMethod(ax::AkContVar::OutliersAsMissingValues);
    std::unique_ptr<ax::IAkVariable> clone(v.Clone());
    ax::AkContVar assigned("old", "", Var::TargetRole);
    assigned = v;
    ax::AkContVar assignedNoEncoder;
    assignedNoEncoder = v;
    for (const ax::IAkVariable* c :
         std::vector<const ax::IAkVariable*>{clone.get(), &assigned, &assignedNoEncoder}) {
        const auto* cv = dynamic_cast<const ax::AkContVar*>(c);
        ASSERT_NE(cv, nullptr);
        EXPECT_EQ(cv->GetVariableName(), "income");
        EXPECT_EQ(cv->GetMean(), 51234.5678);
        EXPECT_EQ(cv->GetOutlierHandleMethod(), ax::AkContVar::OutliersAsMissingValues);
        EXPECT_NE(cv->GetEncoder(), v.GetEncoder());
        EXPECT_NE(cv->GetFieldFormatElement(), nullptr);
        EXPECT_NE(cv->GetFieldFormatElement(), v.GetFieldFormatElement());
        EXPECT_TRUE(cv->GetEncoder()->IsMissing(-1.0));
        EXPECT_EQ(cv->GetNumberOfCategories(), 4);
    }
    ax::AkContVar none;
    assigned = none;
    EXPECT_EQ(assigned.GetEncoder(), nullptr);
    EXPECT_EQ(assigned.GetFieldFormatElement(), nullptr);
    EXPECT_EQ(assigned.GetVariableName(), "");
}

TEST(AkContVar, SaveXMLRoundTrip) {
    ax::AkContVar v = FullVariable();
    v.SetOutlierHandleMethod(ax::AkContVar::OutliersAsMissingValues);
    v.SetFieldFormatElement(new ax::XMLElement("Format"));
    ax::AkContVar fresh;
    const std::string doc = savexmltest::ExpectRoundTrip(v, fresh);
    EXPECT_EQ(fresh.GetVariableName(), "income");
    EXPECT_EQ(fresh.GetVariableLabel(), "Yearly income & \"bonus\"");
    EXPECT_EQ(fresh.GetVariableRole(), Var::InputRole);
    EXPECT_EQ(fresh.GetVariableStorage(), Var::RealStorage);
    EXPECT_EQ(fresh.GetNBins(), 4);
    EXPECT_EQ(fresh.GetMin(), 0.0);
    EXPECT_EQ(fresh.GetMax(), 1e6);
    EXPECT_EQ(fresh.GetMean(), 51234.5678);
    EXPECT_EQ(fresh.GetStdDev(), 0.1);
    EXPECT_EQ(*fresh.GetMissingValueReplacement(), "n/a");
    EXPECT_EQ(fresh.GetSumFreqWts(), 1234.5);
    EXPECT_EQ(fresh.GetSumCompWts(), 1e-20);
    ASSERT_NE(Encoder(fresh), nullptr);
    EXPECT_EQ(Encoder(fresh)->GetBinningEncoder(), nullptr);
    EXPECT_EQ(fresh.GetNumberOfCategories(), 4);  // the encoder's stored count
    EXPECT_TRUE(fresh.GetEncoder()->IsMissing(-1.0));
    EXPECT_TRUE(fresh.GetEncoder()->IsMissing(9.5e5));
    // Not saved.
    EXPECT_TRUE(fresh.GetCutpoints().empty());
    EXPECT_EQ(fresh.GetOutlierHandleMethod(), ax::AkContVar::OutliersAsIs);
    EXPECT_EQ(fresh.GetFieldFormatElement(), nullptr);

    const std::vector<std::string> lines = savexmltest::Lines(doc);
    EXPECT_EQ(lines[3], "<Obj name=\"AkContVar\">");
    EXPECT_EQ(lines[4], "\t<String value=\"income\"/>");
    EXPECT_EQ(lines[8], "\t<Double value=\"0\"/>");
    EXPECT_EQ(lines[9], "\t<Double value=\"1e+06\"/>");
    EXPECT_EQ(lines[10], "\t<Double value=\"51234.5678\"/>");
    EXPECT_EQ(lines[14], "\t<String value=\"n/a\"/>");
    EXPECT_EQ(lines[17], "\t<Int value=\"1\"/>");
    EXPECT_EQ(lines[18], "\t<Obj name=\"AkContEncoder\">");
    EXPECT_EQ(lines[19], "\t\t<Int value=\"4\"/>");
}

TEST(AkContVar, WithoutEncoderOrReplacement) {
    ax::AkContVar v;
    std::ostringstream out;
    EXPECT_EQ(v.WriteObjectXML(out, 0), 15);
    ax::AkContVar fresh("x", "", Var::TargetRole);
    fresh.SetMissingValueReplacement("kept text");
    const std::string doc = savexmltest::ExpectRoundTrip(v, fresh);
    EXPECT_EQ(fresh.GetEncoder(), nullptr);
    EXPECT_EQ(fresh.GetVariableName(), "");
    EXPECT_EQ(fresh.GetMean(), kMissing);
    EXPECT_EQ(fresh.GetMissingValueReplacement(), nullptr);
    EXPECT_EQ(savexmltest::Lines(doc)[10], "\t<Double value=\"Missing\"/>");
    // An unknown minimum is the system-missing value and restores as it.
    EXPECT_EQ(savexmltest::Lines(doc)[8], "\t<Double value=\"Missing\"/>");
    EXPECT_EQ(savexmltest::Lines(doc)[9], "\t<Double value=\"1.7976931348623157e+308\"/>");
    EXPECT_EQ(fresh.GetMin(), -DBL_MAX);
    EXPECT_EQ(fresh.GetMax(), DBL_MAX);
}

TEST(AkContVar, BadDocumentsThrow) {
    const std::string doc =
        savexmltest::SaveDocument([](std::ostream& out) { FullVariable().WriteObjectXML(out, 0); });
    // Lines 4-17 are the fields (14 the replacement, 17 the encoder type), 18-26 the encoder,
    // 27 the end line.
    ASSERT_EQ(savexmltest::Lines(doc)[27], "</Obj>");
    const std::string varFailure = "Failure reading AkContVar!\n";
    const std::string encoderFailure = "Failure reading AkContEncoder!\n";
    for (const std::string& d : savexmltest::Truncations(doc)) {
        ax::AkContVar target;
        std::string message;
        EXPECT_TRUE(savexmltest::ThrowsIOException(
            d, [&](std::ifstream& in) { return target.ReadObjectXML(in); }, &message))
            << d;
        // A cut inside the nested encoder is reported by the encoder.
        EXPECT_TRUE(message == varFailure || message == encoderFailure) << message;
    }
    std::vector<std::string> bad;
    bad.push_back(savexmltest::WithLine(doc, 3, "<Obj name=\"AkCatVar\">"));
    bad.push_back(savexmltest::WithLine(doc, 7, "\t<Int value=\"4.0\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 10, "\t<Double value=\"51234,5678\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 13, "\t<Int value=\"7\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 6, "\t<Int value=\"99\"/>"));   // no role
    bad.push_back(savexmltest::WithLine(doc, 7, "\t<Int value=\"-7\"/>"));   // bins below the unset -1
    bad.push_back(savexmltest::WithLine(doc, 12, "\t<Int value=\"-3\"/>"));  // no storage
    bad.push_back(savexmltest::WithLine(doc, 12, "\t<Int value=\"7\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 27, "</AkXMLRoot>"));
    for (const std::string& d : bad) {
        ax::AkContVar target;
        std::string message;
        EXPECT_TRUE(savexmltest::ThrowsIOException(
            d, [&](std::ifstream& in) { return target.ReadObjectXML(in); }, &message))
            << d;
        EXPECT_EQ(message, varFailure);
    }

    // A failure inside the encoder is the encoder's.
    ax::AkContVar target;
    std::string message;
    EXPECT_TRUE(savexmltest::ThrowsIOException(
        savexmltest::WithLine(doc, 23, "\t\t<Int value=\"-2\"/>"),
        [&](std::ifstream& in) { return target.ReadObjectXML(in); }, &message));
    EXPECT_EQ(message, encoderFailure);

    // An unknown encoder type is reported on the display stream.
    const std::string shown = displaytest::Captured([&] {
        EXPECT_TRUE(savexmltest::ThrowsIOException(
            savexmltest::WithLine(doc, 17, "\t<Int value=\"2\"/>"),
            [&](std::ifstream& in) { return target.ReadObjectXML(in); }, &message));
    });
    EXPECT_EQ(message, "");
    EXPECT_EQ(shown, "Wrong encoder type in AkContVar!\n");
}

TEST(AkContVar, Display) {
    ax::AkContVar v("x", "X", 0.0, 1.0, Var::InputRole, false, 3);
    v.SetMean(0.1);
    std::string text = displaytest::Captured([&] { v.Display(); });
    EXPECT_EQ(text,
              "\nContinuous variable: name = x"
              "\nLabel = X"
              "\nVariable role = Input"
              "\nVariable storage = Undefined variable storage"
              "\nNumber of bins = 3"
              "\nMin = 0"
              "\nMax = 1"
              "\nMean = 0.10000000000000001"
              "\nStandard deviation = miss"
              "\n\tAkContEncoder: "
              "\nnumber of bins = 1"
              "\nDiscrete user missing values (size = 0)"
              "\n"
              "\nfSumFreqWts = 0"
              "\nfSumCompWts = 0"
              "\nEnd display for Continuous variable  = x");
    ax::AkContVar none;
    EXPECT_NE(displaytest::Captured([&] { none.Display(); }).find("\nEncoder not set\n"),
              std::string::npos);
}

}  // namespace ak_cont_var_test
