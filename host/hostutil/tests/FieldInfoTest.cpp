// Field descriptors: made from the data model's texts, added to a variable list for every kind,
// and reading the fake host's rows into the three record forms.
#include "hostutil/FieldInfo.h"
#include "hostutil/HostStatus.h"

#include "hostservices/DataHelper.h"
#include "hostservices/FakeHost.h"

#include "statbase/core/AkMV.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkContVar.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace field_info_test {

using namespace AkTb_820;
using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;

// The largest finite double. A continuous field with neither a range nor statistics gets -kHuge to
// kHuge as its ends, so the checks below compare exactly against it.
constexpr double kHuge = 1.7976931348623157e308;

// Takes ownership of what CreateFieldInfo returns. The result is null when the storage text is
// refused, so a caller that passes a doubtful storage must test it before use. The label is
// derived from the name, "f" giving "f label", which lets the tests tell the two apart.
std::unique_ptr<FieldInfo> Make(const std::string& storage, const std::string& measure, const std::string& role,
                                int hostIndex = 0, const std::string& name = "f") {
    return std::unique_ptr<FieldInfo>(FieldInfo::CreateFieldInfo(name, name + " label", storage, measure, role, hostIndex));
}

TEST(FieldInfo, DescriptorsFromTheDataModelTexts) {
    // When made is false no descriptor exists, and the values after it in that row are not
    // compared. The rows show that unknown texts are treated differently: the measure "interval"
    // falls back to TYPELESS and the role "output" to NONE, while an unknown storage refuses the
    // whole field. The storage match is case-sensitive, so "Real" is refused where "real" is
    // accepted.
    struct Case {
        const char* storage;
        const char* measure;
        const char* role;
        bool made, text;
        FieldInfo::Storage storageValue;
        FieldInfo::Type type;
        FieldInfo::Direction direction;
    } cases[] = {
        {"integer", "continuous", "input", true, false, FieldInfo::INTEGER, FieldInfo::RANGE, FieldInfo::IN},
        {"real", "discrete", "target", true, false, FieldInfo::REAL, FieldInfo::DISCRETE, FieldInfo::OUT},
        {"string", "nominal", "both", true, true, FieldInfo::STRING, FieldInfo::SET, FieldInfo::BOTH},
        {"date", "ordinal", "partition", true, false, FieldInfo::DATE, FieldInfo::ORDEREDSET, FieldInfo::PARTITION},
        {"time", "flag", "split", true, false, FieldInfo::TIME, FieldInfo::FLAG, FieldInfo::SPLIT},
        {"timestamp", "auto", "recordId", true, false, FieldInfo::TIMESTAMP, FieldInfo::AUTO, FieldInfo::RECORDID},
        {"real", "typeless", "none", true, false, FieldInfo::REAL, FieldInfo::TYPELESS, FieldInfo::NONE},
        {"real", "interval", "output", true, false, FieldInfo::REAL, FieldInfo::TYPELESS, FieldInfo::NONE},
        // a frequency weight of non-string storage is made continuous; a text one is not
        {"integer", "nominal", "freqWeight", true, false, FieldInfo::INTEGER, FieldInfo::RANGE, FieldInfo::FREQWEIGHT},
        {"string", "nominal", "freqWeight", true, true, FieldInfo::STRING, FieldInfo::SET, FieldInfo::FREQWEIGHT},
        {"unknown", "continuous", "input", false, false, FieldInfo::STORAGE_UNKNOWN_ID, FieldInfo::RANGE, FieldInfo::IN},
        {"Real", "continuous", "input", false, false, FieldInfo::STORAGE_UNKNOWN_ID, FieldInfo::RANGE, FieldInfo::IN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.storage) + " " + c.measure + " " + c.role);
        // Host index 3 differs from the default of 0, so the index check below fails if the value
        // is not passed through.
        std::unique_ptr<FieldInfo> field = Make(c.storage, c.measure, c.role, 3);
        // Fatal on purpose: if a field is missing where one is expected, the calls below would go
        // through a null pointer. The refused rows leave the loop body at the next line.
        ASSERT_EQ(field != nullptr, c.made);
        if (!field) continue;
        EXPECT_EQ(dynamic_cast<StrFieldInfo*>(field.get()) != nullptr, c.text);
        EXPECT_EQ(field->GetStorage(), c.storageValue);
        EXPECT_EQ(field->GetType(), c.type);
        EXPECT_EQ(field->GetDirection(), c.direction);
        EXPECT_EQ(field->GetHostIndex(), 3);
        EXPECT_EQ(field->GetName(), "f");
        EXPECT_EQ(field->GetLabel(), "f label");
    }
}

TEST(FieldInfo, SettersKeepTheirRules) {
    std::unique_ptr<FieldInfo> field = Make("real", "nominal", "input");
    std::vector<std::string> values;
    std::vector<bool> marks;
    // A partition needs exactly three values. Two are refused as a whole, not padded out, so the
    // getter still gives the three empty texts and three false marks of a new field.
    field->SetPartitionValue({"a", "b"}, {true, true});
    field->GetPartitionValue(values, marks);
    EXPECT_EQ(values, (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(marks, (std::vector<bool>{false, false, false}));
    field->SetPartitionValue({"a", "b", "c"}, {true, false, true});
    field->GetPartitionValue(values, marks);
    EXPECT_EQ(values, (std::vector<std::string>{"a", "b", "c"}));
    // Only an accepted value replaces the initial -1, which stands for no flag value: 2 is refused
    // and leaves -1, then 0 is taken.
    field->SetBinaryFlagValue(2);
    EXPECT_EQ(field->GetBinaryFlagValue(), -1);
    field->SetBinaryFlagValue(0);
    EXPECT_EQ(field->GetBinaryFlagValue(), 0);
    EXPECT_FALSE(field->SetBaseField(nullptr));
    // An accepted base field belongs to the descriptor from here on, which is why nothing in the
    // test deletes it.
    EXPECT_TRUE(field->SetBaseField(FieldInfo::CreateFieldInfo("b", "b", "real", "continuous", "input", 0)));
    // Kept in a variable because the field already has a base field and refuses a second one.
    // Ownership of a refused pointer stays with the caller, so the test has to delete it.
    FieldInfo* second = FieldInfo::CreateFieldInfo("c", "c", "real", "continuous", "input", 0);
    EXPECT_FALSE(field->SetBaseField(second));
    delete second;
    // The last text decides the kind of model output, here confidence and therefore not
    // probability. The fourth is the target's storage and is read with the same words as a field's
    // own storage.
    field->SetModelField("g", "Residual", "t", "real", "v", "confidence");
    EXPECT_TRUE(field->GetModelField().IsConfidence());
    EXPECT_FALSE(field->GetModelField().IsProbability());
    EXPECT_EQ(field->GetModelField().GetTargetFieldStorage(), FieldInfo::REAL);
    // A text field refuses the weight option; a continuous numeric one takes it.
    EXPECT_FALSE(Make("string", "nominal", "input")->SetFrequencyRoundingOption(IAkVariable::RoundWeight));
    EXPECT_FALSE(Make("real", "nominal", "input")->SetFrequencyRoundingOption(IAkVariable::RoundWeight));
    EXPECT_TRUE(Make("real", "continuous", "input")->SetFrequencyRoundingOption(IAkVariable::RoundWeight));
}

TEST(FieldInfo, CategoriesValidityAndSubsets) {
    // A nominal field without categories is not valid, and the reason comes back through the error
    // pointer. The same field as a record id passes, since that role needs no categories.
    std::unique_ptr<FieldInfo> numeric = Make("integer", "nominal", "input");
    int error = 0;
    EXPECT_FALSE(numeric->IsValidVariable(&error));
    EXPECT_EQ(error, HostStatus::kNoCategories);
    EXPECT_TRUE(Make("integer", "nominal", "recordId")->IsValidVariable(&error));
    // The second argument sends a value to the missing list instead of the ordinary one. Numeric
    // text is converted on the way in, so the three ordinary values become 1, 2.5 and 0 in the
    // order of the calls.
    numeric->AddCategoryValue("1", false, 0, "one");
    numeric->AddCategoryValue("2.5kg", false, 0, "two");  // the leading number
    numeric->AddCategoryValue("none", false, 0, "zero");  // no number: 0
    numeric->AddCategoryValue("-1", true, 0, "refused");
    // The cast is unchecked and holds only because "integer" storage gives a numeric descriptor;
    // with "string" storage the object would be a StrFieldInfo.
    const auto* n = static_cast<NumericFieldInfo*>(numeric.get());
    EXPECT_EQ(n->GetValues(), (std::vector<double>{1.0, 2.5, 0.0}));
    EXPECT_EQ(n->GetMissingValues(), (std::vector<double>{-1.0}));
    // This mark follows the latest call only, here the one for -1. AddToVarList consults it later,
    // so the order in which categories are added matters.
    EXPECT_TRUE(numeric->GetLastAddedWasMissing());
    EXPECT_TRUE(numeric->IsValidVariable(&error));
    // Error is reset before each group of checks so that a code left by an earlier call cannot
    // satisfy the next comparison.
    error = 0;
    // Numeric categories are compared as numbers, not as text, and in any order: "1.0" matches the
    // category added as "1".
    EXPECT_TRUE(numeric->IsSubsetCategories({"2.5", "1.0"}, &error));
    EXPECT_FALSE(numeric->IsSubsetCategories({"3"}, &error));
    EXPECT_EQ(error, HostStatus::kNotSubsetOfCategories);
    error = 0;
    // Four entries cannot be a subset of three categories, so the list is refused although each
    // entry alone names an existing category.
    EXPECT_FALSE(numeric->IsSubsetCategories({"1", "1", "1", "1"}, &error));
    EXPECT_EQ(error, HostStatus::kNotSubsetOfCategories);

    std::unique_ptr<FieldInfo> text = Make("string", "nominal", "input");
    text->AddCategoryValue("a", false, 0, "A");
    text->AddCategoryValue("b", false, 0, "B");
    EXPECT_TRUE(text->IsSubsetCategories({"b"}, &error));
    // Text categories are matched by value and not by label: "B" is the label of "b" and does not
    // count as a category.
    EXPECT_FALSE(text->IsSubsetCategories({"B"}, &error));
    EXPECT_EQ(text->GetNumbersOfCategories(), 2);
    text->ClearCatValues();
    EXPECT_EQ(text->GetNumbersOfCategories(), 0);
}

// Every kind of field added to one list. Each variable checked against what the list's
// adding steps give it.
TEST(FieldInfo, AddToVarListForEveryKind) {
    // One list is shared by all the blocks below, so their order is part of the test: the expected
    // indices 0, 1 and 2, the refusal of a repeated name and the displayed text at the end all
    // depend on it. The three flags of AddToVarList are, in order: take a target as input, add a
    // placeholder, and keep the field as given.
    AkVarList list;

    // continuous without a range, not kept as given: the whole finite range, then the
    // statistics' ends replace it; mean and sd handed over; the format copied.
    std::unique_ptr<FieldInfo> wide = Make("real", "continuous", "input", 0, "wide");
    FieldInfo::ST_CTUSDATA stats;
    stats.Minimum = 0;
    stats.Maximum = 10;
    stats.SumFreqWts = 25;
    wide->SetContinuousStatField(stats);
    wide->SetMean(4.5);
    wide->SetStdDev(1.5);
    wide->SetFieldFormatXML(AkXML_820::XMLElement::Create("FieldFormat"));
    // The return value is the variable's index in the list, 0 for the first one added; a refusal
    // gives -1.
    EXPECT_EQ(wide->AddToVarList(list, FieldInfo::IN, false, false, false), 0);
    // The list stores variables by their base type, so the cast also checks that a continuous
    // field became a continuous variable. The null check that follows has to be fatal because the
    // next lines read through the pointer.
    auto* w = dynamic_cast<AkXML_820::AkContVar*>(list.GetVarAt(0));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetMin(), 0.0);
    EXPECT_EQ(w->GetMax(), 10.0);
    EXPECT_EQ(w->GetMean(), 4.5);
    EXPECT_EQ(w->GetStdDev(), 1.5);
    EXPECT_EQ(w->GetSumFreqWts(), 25.0);
    EXPECT_EQ(w->GetVariableStorage(), IAkVariable::RealStorage);
    EXPECT_NE(w->GetFieldFormatElement(), nullptr);
    EXPECT_EQ(w->GetVariableRole(), IAkVariable::InputRole);

    // the same without statistics: the whole finite range
    std::unique_ptr<FieldInfo> bare = Make("integer", "continuous", "target", 1, "bare");
    EXPECT_EQ(bare->AddToVarList(list, FieldInfo::OUT, false, false, false), 1);
    auto* b = dynamic_cast<AkXML_820::AkContVar*>(list.GetVarAt(1));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetMin(), -kHuge);
    EXPECT_EQ(b->GetMax(), kHuge);
    EXPECT_EQ(b->GetVariableRole(), IAkVariable::TargetRole);
    EXPECT_EQ(b->GetVariableStorage(), IAkVariable::IntegerStorage);

    // a target taken as input
    std::unique_ptr<FieldInfo> asInput = Make("real", "continuous", "target", 2, "asInput");
    asInput->SetMinMax(1, 2, false);
    // The direction passed is still OUT; the flag after it alone turns the variable's role into
    // input.
    EXPECT_EQ(asInput->AddToVarList(list, FieldInfo::OUT, true, false, false), 2);
    EXPECT_EQ(list.GetVarAt(2)->GetVariableRole(), IAkVariable::InputRole);

    // the frequency weight
    std::unique_ptr<FieldInfo> weight = Make("real", "continuous", "freqWeight", 3, "weight");
    // The rounding option is set on the descriptor before the field is added, and it is accepted
    // because a real field of continuous measure allows it.
    ASSERT_TRUE(weight->SetFrequencyRoundingOption(IAkVariable::RoundWeight));
    const int wi = weight->AddToVarList(list, FieldInfo::FREQWEIGHT, false, false, false);
    EXPECT_EQ(wi, list.GetWeightVarIndex());
    // The weight loses its continuous measure level in the list and gets a level of its own, while
    // its storage stays real.
    EXPECT_EQ(list.GetVarAt(wi)->GetMeasureLevel(), IAkVariable::FrequencyWeightLevel);
    EXPECT_EQ(list.GetVarAt(wi)->GetVariableStorage(), IAkVariable::RealStorage);

    // a numeric ordinal field with categories, category numbers and labels; its missing
    // categories declared because the labels match in number and the last addition was missing
    std::unique_ptr<FieldInfo> ordinal = Make("integer", "ordinal", "input", 4, "ordinal");
    ordinal->AddCategoryValue("1", false, 5, "");
    ordinal->AddCategoryValue("2", false, 7, "");
    ordinal->SetFieldLabel({"low", "high"});
    // Has to stay the last addition. It sets the mark for a missing value, and with two labels for
    // two ordinary categories both conditions for declaring 9 as missing are met. An ordinary
    // category added after it would clear the mark, as the flag field below shows.
    ordinal->AddCategoryValue("9", true, 0, "refused");
    const int oi = ordinal->AddToVarList(list, FieldInfo::IN, false, false, false);
    auto* o = dynamic_cast<AkXML_820::AkCatVar*>(list.GetVarAt(oi));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetMeasureLevel(), IAkVariable::NumericCategoricalLevel);
    EXPECT_EQ(o->GetNumberOfCategories(), 2);
    EXPECT_TRUE(o->GetOrdinalFlag());
    EXPECT_TRUE(o->GetEncoder()->IsMissing(9.0));
    // The encoder gives the category's position counted from 0, not the category number handed
    // over with it: 2 is the second category, so it encodes to 1 although its number is 7.
    EXPECT_EQ(o->GetEncoder()->EncodeConst(2.0), 1.0);

    // a text flag with binary flag value 0; a missing category not declared when the last
    // addition was not missing
    std::unique_ptr<FieldInfo> flag = Make("string", "flag", "input", 5, "flag");
    // Added first, so the two ordinary additions after it clear the last-added-missing mark and
    // "x" is not declared to the encoder.
    flag->AddCategoryValue("x", true, 0, "gone");
    flag->AddCategoryValue("T", false, 0, "");
    flag->AddCategoryValue("F", false, 0, "");
    flag->SetBinaryFlagValue(0);
    const int fi = flag->AddToVarList(list, FieldInfo::IN, false, false, false);
    auto* f = dynamic_cast<AkXML_820::AkCatVar*>(list.GetVarAt(fi));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetMeasureLevel(), IAkVariable::StringCategoricalLevel);
    EXPECT_TRUE(f->GetBinaryFlag());
    // Flag value 0 selects the first ordinary category, "T", as the true one. The missing "x" was
    // added earlier but takes no position among them.
    EXPECT_EQ(f->GetBinaryFlagTrueIndex(), 0);
    EXPECT_FALSE(f->GetEncoder()->IsMissing(std::string("x")));
    EXPECT_EQ(f->GetVariableStorage(), IAkVariable::StringStorage);

    // placeholders: asked for, a field without categories, a record id kept as given
    std::unique_ptr<FieldInfo> asked = Make("string", "nominal", "input", 6, "asked");
    asked->AddCategoryValue("a", false, 0, "");
    asked->AddCategoryValue("b", false, 0, "");
    std::unique_ptr<FieldInfo> empty = Make("real", "nominal", "input", 7, "empty");
    std::unique_ptr<FieldInfo> id = Make("integer", "nominal", "recordId", 8, "id");
    id->AddCategoryValue("4", false, 0, "");
    id->AddCategoryValue("5", false, 0, "");
    // Each of the three reaches the placeholder by another way: by the fourth argument, by having
    // no categories, and by being a record id with the last argument set. The first and third own
    // two categories each, so a count of 1 shows that their own categories were not used.
    for (auto* p : {asked.get(), empty.get(), id.get()}) {
        SCOPED_TRACE(p->GetName());
        const bool keep = p == id.get();
        const int i = p->AddToVarList(list, p->GetDirection(), false, p == asked.get(), keep);
        ASSERT_GE(i, 0);
        EXPECT_EQ(list.GetVarAt(i)->GetNumberOfCategories(), 1);
    }
    // AddToVarList also stores the index in the descriptor, so the variable can be found again
    // without keeping the return value.
    EXPECT_EQ(list.GetVarAt(id->GetIndexInVarList())->GetVariableRole(), IAkVariable::RecordIDRole);

    // a name the list already holds is refused
    std::unique_ptr<FieldInfo> again = Make("real", "continuous", "input", 9, "wide");
    EXPECT_EQ(again->AddToVarList(list, FieldInfo::IN, false, false, false), -1);

    // the whole list as the foundation displays it
    // The whole list as the foundation displays it (tests/data/every_kind_varlist.txt, checked
    // line by line against the adding rules above).
    std::ifstream golden(std::string(AK_SOURCE_TESTS_DIR) + "/data/every_kind_varlist.txt");
    std::stringstream expected;
    expected << golden.rdbuf();
    // Displayed after the refused second "wide", so the stored text describes the list as it
    // stands after that attempt.
    EXPECT_EQ(displaytest::Captured([&list] { list.Display(); }), expected.str());
}

class FakeRows : public ::testing::Test {
protected:
    // rows: code (integer categories -1, 0, 1), amount (real), colour (text)
    void SetUp() override {
        // Empty cells are the host's missing values, so the second row is missing throughout.
        // "mauve" is present but belongs to no category, which separates an unseen text from a
        // missing one.
        const int source = fHost.AddRecordSource({{"-1", "2.5", "red"}, {"", "", ""}, {"1", "-3", "mauve"}});
        TbIterator* iterator = nullptr;
        ASSERT_EQ(fHost.Context()->inputIterator(fHost.Context()->handle, source, &iterator, nullptr), 0);
        fData = std::make_unique<TbCppHelperV1::DataHelper>(iterator);
        fCode = Make("integer", "nominal", "input", 0, "code");
        for (const char* v : {"-1", "0", "1"}) fCode->AddCategoryValue(v, false, 0, "");
        fAmount = Make("real", "continuous", "input", 1, "amount");
        fColour = Make("string", "nominal", "input", 2, "colour");
        // The positions of these categories are what records hold: red is 0, green is 1, and a
        // newly learnt text comes next as 2.
        for (const char* v : {"red", "green"}) fColour->AddCategoryValue(v, false, 0, "");
        // The order of the three steps matters: PrepareEncoder takes the list that AddToVarList
        // has just filled, and both must be done before values are read through the helper. Adding
        // in this sequence gives code, amount and colour the slots 0, 1 and 2 that the tests use
        // directly.
        for (FieldInfo* f : {fCode.get(), fAmount.get(), fColour.get()}) {
            ASSERT_GE(f->AddToVarList(fList, FieldInfo::IN, false, false, false), 0);
            f->PrepareEncoder(fList);
            f->PrepareDataHelper(fData.get());
        }
    }
    // Members are destroyed in reverse order of declaration, so the fields go before the list and
    // the helper, and the helper goes before the host that supplied its iterator.
    TbCppHelperV1::FakeHost fHost;
    std::unique_ptr<TbCppHelperV1::DataHelper> fData;
    AkVarList fList;
    std::unique_ptr<FieldInfo> fCode, fAmount, fColour;
};

// Into a Record: category -1 is a value (not missing), a missing cell is missing with the
// slot's start value, an unseen text is -1 and missing unless categories are learnt.
TEST_F(FakeRows, RecordOfReals) {
    AkCommon_820::Record record(3);
    bool missing = false;
    // Moves the helper to the next row; the GetValue calls then read cells of that row without
    // advancing, so they can be repeated or made in another order.
    ASSERT_TRUE(fData->nextRecord());
    fCode->GetValue(record, missing, false);
    EXPECT_FALSE(missing);
    EXPECT_EQ(record[0], -1.0);
    fAmount->GetValue(record, missing, false);
    EXPECT_FALSE(missing);
    EXPECT_EQ(record[1], 2.5);
    fColour->GetValue(record, missing, false);
    EXPECT_FALSE(missing);
    EXPECT_EQ(record[2], 0.0);

    ASSERT_TRUE(fData->nextRecord());
    fCode->GetValue(record, missing, false);
    EXPECT_TRUE(missing);
    // The missing cell leaves the same -1 as the genuine category -1 in the first row. Only the
    // missing flag tells the two apart, so a reader of this record must not judge by the number.
    EXPECT_EQ(record[0], -1.0);
    fAmount->GetValue(record, missing, false);
    EXPECT_TRUE(missing);
    EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(record[1]));
    fColour->GetValue(record, missing, false);
    EXPECT_TRUE(missing);
    EXPECT_EQ(record[2], -1.0);

    ASSERT_TRUE(fData->nextRecord());
    fColour->GetValue(record, missing, false);
    EXPECT_TRUE(missing);
    EXPECT_EQ(record[2], -1.0);
    // The same cell read again with learning switched on: "mauve" becomes the third category, so
    // the slot changes from -1 to 2 and the value no longer counts as missing.
    fColour->GetValue(record, missing, true);
    EXPECT_FALSE(missing);
    EXPECT_EQ(record[2], 2.0);
    fAmount->GetValue(record, missing, false);
    EXPECT_EQ(record[1], -3.0);
}

TEST_F(FakeRows, ValueAndRawRecords) {
    AkCommon_820::ValueRecord values(3);
    // GetValue writes into existing slots, so the record is filled with empty values first, in the
    // same order as the variable list.
    for (const char* n : {"code", "amount", "colour"}) values.Add(n, AkCommon_820::Value());
    AkCommon_820::RawRecord raw(3);
    bool missing = false;
    ASSERT_TRUE(fData->nextRecord());
    fCode->GetValue(values, missing);
    EXPECT_EQ(values.Get(0).GetType(), 2);  // integer storage gives an integer value
    EXPECT_EQ(values.Get(0).GetInteger(), -1);
    fAmount->GetValue(values, missing);
    EXPECT_EQ(values.Get(1).GetReal(), 2.5);
    fColour->GetValue(values, missing);
    // The value form keeps the text itself, where the record of reals holds only the category's
    // position.
    EXPECT_EQ(values.Get(2).GetString(), "red");
    fCode->GetRawValue(raw, missing);
    EXPECT_FALSE(raw[0].missing);
    // The storage type tells which member of the raw slot carries the value: 1 for intValue, 2 for
    // realValue and 3 for text. The checks read only the member that belongs to the type.
    EXPECT_EQ(raw[0].storageType, 1);
    EXPECT_EQ(raw[0].intValue, -1);
    fAmount->GetRawValue(raw, missing);
    EXPECT_EQ(raw[1].storageType, 2);
    EXPECT_EQ(raw[1].realValue, 2.5);
    fColour->GetRawValue(raw, missing);
    EXPECT_EQ(raw[2].storageType, 3);
    EXPECT_EQ(raw[2].text, "red");

    ASSERT_TRUE(fData->nextRecord());
    fCode->GetValue(values, missing);
    EXPECT_TRUE(missing);
    EXPECT_TRUE(values.Get(0).IsMissing());
    fColour->GetValue(values, missing);
    EXPECT_TRUE(missing);
    EXPECT_TRUE(values.Get(2).IsMissing());
    for (FieldInfo* f : {fCode.get(), fAmount.get(), fColour.get()}) {
        f->GetRawValue(raw, missing);
        EXPECT_TRUE(missing);
        EXPECT_TRUE(raw[f->GetIndexInVarList()].missing);
    }
}

// A text field without an encoder reads nothing and reports nothing missing.
TEST(FieldInfo, TextFieldWithoutEncoderReadsNothing) {
    std::unique_ptr<FieldInfo> text = Make("string", "nominal", "input");
    AkCommon_820::Record record(1);
    // A recognisable starting value, with the missing flag preset to true. Afterwards 7 shows that
    // the slot was left alone, and false shows that the flag was written rather than merely left
    // over.
    record[0] = 7.0;
    bool missing = true;
    text->GetValue(record, missing, false);
    EXPECT_FALSE(missing);
    EXPECT_EQ(record[0], 7.0);
}

}  // namespace field_info_test
