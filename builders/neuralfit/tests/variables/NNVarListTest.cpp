#include "DisplayCapture.h"
#include "NNRecordBytes.h"
#include "NNTestSupport.h"

#include "neuralfit/variables/NNCatNumEncoder.h"
#include "neuralfit/variables/NNCatVar.h"
#include "neuralfit/variables/NNContVar.h"
#include "neuralfit/variables/NNNumericUserMissing.h"
#include "neuralfit/variables/NNStringUserMissing.h"
#include "neuralfit/variables/NNVarList.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace nn_var_list_test {

using namespace AkNeural_820;
using AkCommon_820::AkMV;
using V = INNVariable;

TEST(NNVarList, AddingRulesTable) {
    NNVarList list;
    ASSERT_EQ(list.AddContVar("a", "", 0, 1, 0.5, 0.1, V::InputRole, V::RealStorage, 0), 0);
    struct Case {
        const char* what;
        std::function<int()> add;
        int expected;
    };
    const Case cases[] = {
        {"empty name", [&] { return list.AddContVar("", "", 0, 1, 0, 1, V::InputRole, V::RealStorage, 0); }, -1},
        {"taken name", [&] { return list.AddCatVar("a", "", 2, V::NumericCategoricalLevel, V::InputRole, V::IntegerStorage); }, -1},
        {"negative variance", [&] { return list.AddContVar("b", "", 0, 1, 0, -1e-12, V::InputRole, V::RealStorage, 0); }, -1},
        {"numbers", [&] { return list.AddCatVar("n", "", std::vector<double>{5, 3, 5}, V::OutputRole, V::IntegerStorage); }, 1},
        {"texts", [&] { return list.AddCatVar("s", "", std::vector<std::string>{"x", "y"}, std::vector<std::string>{"ex"}, V::InputRole, V::StringStorage); }, 2},
        {"texts again", [&] { return list.AddCatVar("s", "", std::vector<std::string>{"z"}, V::InputRole, V::StringStorage); }, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.add(), c.expected) << c.what;
    EXPECT_EQ(list.Size(), 3);
    EXPECT_EQ(list.GetNumContVar(), 1);
    EXPECT_EQ(list.GetNumCatVar(), 2);

    // Numbers 5, 3, 5: three categories counted, codes 0 and 1 given.
    INNVariable* n = list.GetVarAt(1);
    EXPECT_EQ(n->GetNumberOfCategories(), 3);
    const NNCatNumEncoder* enc = static_cast<const NNCatNumEncoder*>(n->GetEncoder());
    EXPECT_EQ(enc->EncodeConst(5), 0);
    EXPECT_EQ(enc->EncodeConst(3), 1);
    EXPECT_EQ(n->GetVarStatus(), V::VarUsable);
    EXPECT_EQ(n->UpdateNumberOfCategories(), 3);
    EXPECT_EQ(*list.GetEncoderAt(2)->GetValueLabels(), std::vector<std::string>{"ex"});

    // A field counted with 4 categories whose encoder then learned 6 values is raised to 6.
    const int c = list.AddCatVar("c", "", 4, V::NumericCategoricalLevel, V::InputRole, V::IntegerStorage);
    EXPECT_EQ(list.GetVarAt(c)->GetNumberOfCategories(), 4);
    NNCatNumEncoder* counted = static_cast<NNCatNumEncoder*>(list.GetEncoderAt(c));
    for (double v : {1, 2, 3, 4, 5, 6}) counted->Encode(v);
    EXPECT_EQ(list.GetVarAt(c)->GetVarStatus(), V::VarUsable);
    EXPECT_EQ(list.GetVarAt(c)->GetNumberOfCategories(), 6);
    EXPECT_EQ(list.GetNumInputs(), 1 + 2 + 6);
    EXPECT_EQ(list.GetNInputCats(), (std::vector<int>{1, 2, 6}));
    EXPECT_EQ(list.GetNOutputCats(), (std::vector<int>{3}));

    EXPECT_EQ(list.GetVarAt(-1), nullptr);
    EXPECT_EQ(list.GetVarAt(4), nullptr);
    EXPECT_EQ(list.GetVariableRole(9), V::UndefinedRole);
    EXPECT_FALSE(list.SetMissingValueReplacement(9, "x"));
    EXPECT_FALSE(list.AddDiscreteUserMissing(0, std::string("x"), ""));
    EXPECT_FALSE(list.AddDiscreteUserMissing(2, 1.0, ""));
    EXPECT_FALSE(list.SetMissingInterval(2, 0, 1));
    EXPECT_TRUE(list.AddDiscreteUserMissing(2, std::string("?"), ""));
    EXPECT_TRUE(list.AddDiscreteUserMissing(2, std::string("!"), "bang"));
    EXPECT_EQ(list.GetVarAt(2)->GetUserMissingInfo()->GetNDiscreteValues(), 2);

    EXPECT_FALSE(list.RemoveVar("nothing"));
    EXPECT_TRUE(list.RemoveVar("a"));
    EXPECT_EQ(list.GetNumContVar(), 0);
    EXPECT_EQ(list.FindVariable("n"), 0);
}

TEST(NNVarList, ValidityTable) {
    struct Case {
        const char* what;
        std::function<void(NNVarList&)> fill;
        bool valid;
        std::vector<int> constant;
        std::vector<int> invalid;
    };
    auto input = [](NNVarList& l) { l.AddContVar("in", "", 0, 1, 0.5, 0.1, V::InputRole, V::RealStorage, 0); };
    auto output = [](NNVarList& l) { l.AddContVar("out", "", 0, 1, 0.5, 0.1, V::OutputRole, V::RealStorage, 0); };
    const Case cases[] = {
        {"empty", [](NNVarList&) {}, false, {}, {}},
        {"inputs only", input, false, {}, {}},
        {"outputs only", output, false, {}, {}},
        {"one of each", [&](NNVarList& l) { input(l); output(l); }, true, {}, {}},
        {"constant input by variance", [&](NNVarList& l) { l.AddContVar("k", "", 0, 1, 0, 0, V::InputRole, V::RealStorage, 0); input(l); output(l); }, false, {0}, {}},
        {"constant input by range", [&](NNVarList& l) { input(l); l.AddContVar("k", "", 2, 2, 2, 1, V::InputRole, V::RealStorage, 0); output(l); }, false, {1}, {}},
        {"categorical output without category", [&](NNVarList& l) { input(l); l.AddCatVar("t", "", 0, V::StringCategoricalLevel, V::OutputRole, V::StringStorage); }, false, {}, {1}},
        {"constant unused field", [&](NNVarList& l) { input(l); l.AddContVar("k", "", 2, 2, 2, 0, V::UnusedRole, V::RealStorage, 0); output(l); }, true, {}, {}},
        {"invalid undefined-role field", [&](NNVarList& l) { input(l); l.AddCatVar("u", "", 0, V::StringCategoricalLevel, V::UndefinedRole, V::StringStorage); output(l); }, true, {}, {}},
    };
    for (const Case& c : cases) {
        NNVarList list;
        c.fill(list);
        std::vector<int> constant = {99};
        std::vector<int> invalid = {99};
        EXPECT_EQ(list.IsValidList(constant, invalid), c.valid) << c.what;
        EXPECT_EQ(constant, c.constant) << c.what;
        EXPECT_EQ(invalid, c.invalid) << c.what;
    }
}

TEST(NNVarList, ContinuousEncodersAndCounts) {
    NNVarList list;
    list.AddContVar("flat", "", 3, 3, 3, 0, V::InputRole, V::RealStorage, 0);
    list.AddContVar("x", "", 0, 10, 4, 4, V::InputRole, V::RealStorage, 0);
    list.AddCatVar("c", "", std::vector<double>{1, 2}, V::InputRole, V::IntegerStorage);
    list.AddContVar("y", "", 5, 5, 5, 0, V::OutputRole, V::RealStorage, 0);
    // z-score inputs: the flat input is refused and keeps its identity encoder; range outputs:
    // the output with min = max is refused.
    EXPECT_EQ(list.SetupContEncoders(AkNNCommon_820::StandZScore, AkNNCommon_820::StandRange), 1);
    std::vector<double> mins;
    std::vector<double> maxs;
    EXPECT_EQ(list.GetInpContMinMax(mins, maxs), 2);
    EXPECT_EQ(mins, (std::vector<double>{3, -2}));
    EXPECT_EQ(maxs, (std::vector<double>{3, 3}));
    // Values not changed: rebuilt for both fields that qualify, the output with min = max too.
    EXPECT_EQ(list.SetupContEncoders(AkNNCommon_820::StandNone, AkNNCommon_820::StandNone), 3);
    // The user-missing definition survives a rebuild.
    ASSERT_TRUE(list.AddDiscreteUserMissing(1, 99.0, ""));
    EXPECT_EQ(list.SetupContEncoders(AkNNCommon_820::StandRange, AkNNCommon_820::StandNone), 2);
    EXPECT_EQ(static_cast<const NNLinearEncoder*>(list.GetEncoderAt(1))->Normalize(99), AkMV::kMissing);
    EXPECT_EQ(static_cast<const NNLinearEncoder*>(list.GetEncoderAt(1))->Normalize(5), 0.5);

    list.SetWeightedCount(12.5);
    for (double bad : {0.0, -5.0, std::nan("")}) list.SetWeightedCount(bad);
    EXPECT_EQ(list.GetWeightedCount(), 12.5);
}

// A list with every kind of field and definition, replacements and flags.
NNVarList SampleList() {
    NNVarList list;
    list.AddContVar("age", "Age in years", 18, 90, 41.5, 144, V::InputRole, V::IntegerStorage, 0);
    list.AddDiscreteUserMissing(0, 999.0, "not asked");
    list.SetMissingInterval(0, AkMV::kMissing, -1);
    list.AddCatVar("grade", "", std::vector<double>{3, 1, 2}, std::vector<std::string>{"three", "one"}, V::InputRole, V::IntegerStorage);
    list.AddDiscreteUserMissing(1, 0.0, "");
    list.AddCatVar("colour", "Favourite \"colour\"", std::vector<std::string>{"red", "green", ""}, V::OutputRole, V::StringStorage);
    list.AddDiscreteUserMissing(2, std::string("?"), "unknown");
    list.AddContVar("income", "", 0, 1e5, 5e4, 1e8, V::OutputRole, V::RealStorage, 0.5);
    list.SetMissingValueReplacement(1, "2");
    list.SetMissingValueReplacement(3, "0");
    static_cast<NNCatVar*>(list.GetVarAt(2))->SetBinaryFlag(true, 1);
    static_cast<NNCatVar*>(list.GetVarAt(1))->SetOrdinalFlag(true);
    list.SetWeightedCount(200);
    return list;
}

void ExpectSameFields(const NNVarList& a, const NNVarList& b, bool withReplacementsAndFlags) {
    ASSERT_EQ(a.Size(), b.Size());
    EXPECT_EQ(a.GetNumContVar(), b.GetNumContVar());
    EXPECT_EQ(a.GetNumCatVar(), b.GetNumCatVar());
    for (int i = 0; i < a.Size(); ++i) {
        const INNVariable* x = a.GetVarAt(i);
        const INNVariable* y = b.GetVarAt(i);
        EXPECT_EQ(x->GetVariableName(), y->GetVariableName());
        EXPECT_EQ(x->GetVariableLabel(), y->GetVariableLabel());
        EXPECT_EQ(x->GetMeasureLevel(), y->GetMeasureLevel());
        EXPECT_EQ(x->GetVariableRole(), y->GetVariableRole());
        EXPECT_EQ(x->GetVariableStorage(), y->GetVariableStorage());
        EXPECT_EQ(x->GetNumberOfCategories(), y->GetNumberOfCategories());
        ASSERT_EQ(x->GetUserMissingInfo() == nullptr, y->GetUserMissingInfo() == nullptr) << i;
        if (x->GetUserMissingInfo() != nullptr) {
            EXPECT_TRUE(x->GetUserMissingInfo()->IsEqualTo(y->GetUserMissingInfo())) << i;
        }
        if (x->GetMeasureLevel() == V::ContinuousLevel) {
            const NNContVar* cx = static_cast<const NNContVar*>(x);
            const NNContVar* cy = static_cast<const NNContVar*>(y);
            EXPECT_EQ(cx->GetMean(), cy->GetMean());
            EXPECT_EQ(cx->GetVariance(), cy->GetVariance());
            EXPECT_EQ(cx->GetMin(), cy->GetMin());
            EXPECT_EQ(cx->GetMax(), cy->GetMax());
            EXPECT_EQ(cx->GetCorrection(), cy->GetCorrection());
            EXPECT_EQ(static_cast<const NNLinearEncoder*>(cx->GetEncoder())->GetLinearNormData(),
                      static_cast<const NNLinearEncoder*>(cy->GetEncoder())->GetLinearNormData());
        } else {
            EXPECT_EQ(x->GetEncoder()->GetNumberOfCategories(), y->GetEncoder()->GetNumberOfCategories());
            EXPECT_EQ(*x->GetEncoder()->GetValueLabels(), *y->GetEncoder()->GetValueLabels());
            bool fx = false;
            bool fy = false;
            int tx = 0;
            int ty = 0;
            static_cast<const NNCatVar*>(x)->GetBinaryFlag(fx, tx);
            static_cast<const NNCatVar*>(y)->GetBinaryFlag(fy, ty);
            const bool ox = static_cast<const NNCatVar*>(x)->GetOrdinalFlag();
            const bool oy = static_cast<const NNCatVar*>(y)->GetOrdinalFlag();
            if (withReplacementsAndFlags) {
                EXPECT_EQ(fx, fy);
                EXPECT_EQ(tx, ty);
                EXPECT_EQ(ox, oy);
            } else {
                EXPECT_FALSE(fy);
                EXPECT_EQ(ty, -1);
                EXPECT_FALSE(oy);
            }
        }
        const std::string* rx = x->GetMissingValueReplacement();
        const std::string* ry = y->GetMissingValueReplacement();
        if (withReplacementsAndFlags) {
            ASSERT_EQ(rx == nullptr, ry == nullptr) << i;
            if (rx != nullptr) {
                EXPECT_EQ(*rx, *ry);
            }
        } else {
            EXPECT_EQ(ry, nullptr) << i;
        }
    }
}

TEST(NNVarListPersistence, BinaryRoundTrip) {
    const NNVarList list = SampleList();
    int written = 0;
    const std::string record = nntest::BinaryRecord([&](std::fstream& out) { return list.WriteObject(out); }, &written);
    EXPECT_EQ(static_cast<std::size_t>(written), record.size());
    NNVarList back;
    back.SetWeightedCount(7);
    const nntest::BinaryReadResult r = nntest::ReadBinary(record, [&](std::fstream& in) { return back.ReadObject(in); });
    EXPECT_EQ(r.bytes, written);
    EXPECT_TRUE(r.atEnd);
    ExpectSameFields(list, back, false);
    EXPECT_EQ(back.GetWeightedCount(), 7.0);
    // The codes come back as they were.
    EXPECT_EQ(static_cast<const NNCatNumEncoder*>(back.GetEncoderAt(1))->EncodeConst(1), 1);
}

TEST(NNVarListPersistence, SaveXMLRoundTrip) {
    const NNVarList list = SampleList();
    const std::string document = nntest::SaveDocument([&](std::ostream& out) { list.WriteObjectXML(out, 0); });
    NNVarList back;
    const nntest::XMLReadResult r = nntest::ReadDocument(document, [&](std::ifstream& in) { return back.ReadObjectXML(in); });
    EXPECT_TRUE(r.atEnd);
    ExpectSameFields(list, back, true);
    EXPECT_EQ(back.GetWeightedCount(), 0.0);
}

TEST(NNVarListPersistence, DamagedRecordsLeaveTheListAsItWas) {
    using nntest::Bytes;
    NNVarList one;
    one.AddContVar("x", "", 0, 1, 0.5, 0.1, V::InputRole, V::RealStorage, 0);
    const std::string good = nntest::BinaryRecord([&](std::fstream& out) { return one.WriteObject(out); });
    // The same record with its two closing counts replaced.
    auto withCounts = [&](int cont, int cat) { return Bytes().Append(good.substr(0, good.size() - 8)).Int(cont).Int(cat).Str(); };
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"wrong tag", Bytes().Tag("VARX").Int(0).Int(0).Int(0).Str(), "Error reading NNVarList!\n"},
        {"negative field count", Bytes().Tag("VARL").Int(-1).Int(0).Int(0).Str(), "Error reading NNVarList!\n"},
        {"huge field count", Bytes().Tag("VARL").Int(100000000).Int(1).Tag("COVR").Str(), "Error reading NNVarList!\n"},
        {"counts against the fields", withCounts(5, 0), "Error reading NNVarList!\n"},
        {"counts summing right but wrong kind", withCounts(0, 1), "Error reading NNVarList!\n"},
        {"name past the end", Bytes().Tag("VARL").Int(1).Int(1).Tag("COVR").Int(1 << 30).Int(0).Int(0).Int(0).Int(0).Double(0).Double(0).Str(),
         "Error reading NNContVar!\n"},
        {"negative label length", Bytes().Tag("VARL").Int(1).Int(2).Tag("CAVR").Int(0).Int(-3).Int(0).Int(0).Int(0).Int(0).Int(0).Str(),
         "Error reading NNCatVar!\n"},
        {"categorical without encoder", Bytes().Tag("VARL").Int(1).Int(2).Tag("CAVR").Text("c").Text("").Int(1).Int(1).Int(2).Int(2).Int(0).Int(0).Int(1).Str(),
         "Error reading NNCatVar!\n"},
    };
    for (const Case& c : cases) {
        NNVarList list = SampleList();
        std::string message;
        EXPECT_TRUE(nntest::BinaryReadThrows(c.bytes, [&](std::fstream& in) { return list.ReadObject(in); }, &message)) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_EQ(list.Size(), 4) << c.what;
        EXPECT_EQ(list.GetNumContVar(), 2) << c.what;
    }
    EXPECT_EQ(withCounts(1, 0), good);

    const std::string document = nntest::SaveDocument([&](std::ostream& out) { one.WriteObjectXML(out, 0); });
    const std::string counts = "<Int value=\"1\"/>\n\t<Int value=\"0\"/>\n</Obj>";
    for (const std::string& damaged : {nntest::Replaced(document, counts, "<Int value=\"1\"/>\n\t<Int value=\"1\"/>\n</Obj>"),
                                       nntest::Replaced(document, "<Obj name=\"NNVarList\">\n\t<Int value=\"1\"/>",
                                                        "<Obj name=\"NNVarList\">\n\t<Int value=\"-1\"/>")}) {
        NNVarList list;
        std::string message;
        EXPECT_TRUE(nntest::DocumentReadThrows(damaged, [&](std::ifstream& in) { return list.ReadObjectXML(in); }, &message));
        EXPECT_EQ(message, "Failure reading NNVarList!\n");
        EXPECT_EQ(list.Size(), 0);
    }
}

TEST(NNVarListPersistence, ContinuousRecordWithoutOrWithWrongEncoder) {
    using nntest::Bytes;
    auto record = [](int type) {
        return Bytes().Tag("COVR").Text("x").Text("").Int(1).Int(2).Double(1).Double(2).Double(0).Double(3).Double(0).Int(type).Str();
    };
    NNContVar field("y", "", 0, 1, 0, 1, V::InputRole, V::RealStorage, 0);
    const nntest::BinaryReadResult r = nntest::ReadBinary(record(0), [&](std::fstream& in) { return field.ReadObject(in); });
    EXPECT_EQ(r.bytes, 64 + 1);
    EXPECT_TRUE(r.atEnd);
    EXPECT_EQ(field.GetEncoder(), nullptr);
    std::ostringstream dump;
    field.Display(dump);
    const std::string text = dump.str();
    EXPECT_EQ(text.substr(text.size() - 18), "\tEncoder not set.\n");

    std::string message;
    const std::string shown = displaytest::Captured([&] {
        EXPECT_TRUE(
            nntest::BinaryReadThrows(record(3), [&](std::fstream& in) { return field.ReadObject(in); }, &message));
    });
    EXPECT_EQ(shown, "Wrong encoder type in NNContVar!\n");
    EXPECT_EQ(field.GetEncoder(), nullptr);
}

TEST(NNVarList, CopiesOwnTheirFields) {
    NNVarList list = SampleList();
    list.SetFieldFormatsElement(AkXML_820::XMLElement::Create("Formats"));
    NNVarList copy(list);
    NNVarList assigned;
    assigned.AddContVar("gone", "", 0, 1, 0, 1, V::InputRole, V::RealStorage, 0);
    assigned = list;
    list.RemoveVar("age");
    static_cast<NNCatNumEncoder*>(list.GetEncoderAt(0))->Encode(42);
    for (const NNVarList* c : {&copy, &assigned}) {
        ASSERT_EQ(c->Size(), 4);
        EXPECT_EQ(c->GetVarAt(0)->GetVariableName(), "age");
        EXPECT_EQ(c->GetEncoderAt(1)->GetNumberOfCategories(), 3);
        EXPECT_EQ(c->GetWeightedCount(), 200.0);
        ASSERT_NE(c->GetFieldFormatsElement(), nullptr);
        EXPECT_NE(c->GetFieldFormatsElement(), list.GetFieldFormatsElement());
        bool flag = false;
        int trueIndex = -1;
        static_cast<const NNCatVar*>(c->GetVarAt(2))->GetBinaryFlag(flag, trueIndex);
        EXPECT_TRUE(flag);
        EXPECT_EQ(trueIndex, 1);
        EXPECT_EQ(c->FindVariable("gone"), -1);
    }
}

}  // namespace nn_var_list_test
