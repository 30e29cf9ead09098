// The model-settings document read into a settings tree, the field lists read back from it and
// their validity check.
#include "hostutil/AkPeerAkSettingsReader.h"
#include "hostutil/AkSettingsFactory.h"
#include "hostutil/AkSettingsTags.h"
#include "hostutil/HostStatus.h"
#include "hostutil/UISettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace settings_test {

using namespace AkTb_820;
using AkCommon_820::AkSettingsFactory;
using AkXML_820::AkSettings;
using Texts = std::vector<std::string>;

// The helper lives only for this call. The returned document has to stay usable after the helper
// is destroyed, because Read works on it afterwards.
TbCppHelperV1::XMLDocument Parse(const std::string& text) {
    std::unique_ptr<TbCppHelperV1::HostHelper> helper(TbCppHelperV1::HostHelper::create(nullptr));
    return helper->createFromContents(text);
}

// The settings of a document; the answer of MakeModelSettings in *result.
AkSettings Read(const std::string& parameters, int* result = nullptr) {
    // The single root element holds the parameters in the order the caller joined them, and the
    // tests rely on that order when they fetch settings by index.
    TbCppHelperV1::XMLDocument document = Parse("<ModelSettings>" + parameters + "</ModelSettings>");
    AkSettings settings;
    // The sentinel has to survive the call in every test that reads a document. MakeModelSettings
    // reports through its return value alone, even when that is 5 for a nameless parameter.
    int error = -9;
    const int answer = AkSettingsFactory::MakeModelSettings(document, settings, &error);
    EXPECT_EQ(error, -9);
    if (result != nullptr) *result = answer;
    return settings;
}

// Names and values go into the markup unescaped, so callers must avoid quotes, ampersands and
// angle brackets. With no values the result is a parameter whose ListValue has no children, which
// is how the empty-list case is built.
std::string List(const std::string& name, const Texts& values) {
    std::string text = "<Parameter Name=\"" + name + "\"><ListValue>";
    for (const std::string& value : values) text += "<Value Value=\"" + value + "\"/>";
    return text + "</ListValue></Parameter>";
}

// An empty value still writes the Value attribute, so a field that is present but empty differs
// from a parameter that is left out.
std::string Text(const std::string& name, const std::string& value) {
    return "<Parameter Name=\"" + name + "\" Value=\"" + value + "\"/>";
}

// Four parameters go in and three settings come out. The one holding an unknown element yields no
// setting, yet the reading goes on and answers 0, unlike a parameter without a name, which stops
// it.
TEST(AkSettingsFactory, TextNestedAndListParametersInOrderWithEmptyTypes) {
    int result = -1;
    AkSettings settings = Read(Text("UseMetaDataRole", "false") +
                                   R"(<Parameter Name="Nested"><StructuredValue>
  <Attribute Name="depth" Value="3"/><Attribute Value="nameless"/>
  <Attribute Name="inner"><ListValue><Value Value="x"/></ListValue></Attribute>
</StructuredValue></Parameter>)" + List("InputFieldList", {"a", "b"}) +
                                   R"(<Parameter Name="Ignored"><Other/></Parameter>)",
                               &result);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(settings.Size(), 3u);
    for (unsigned long i = 0; i < settings.Size(); ++i) EXPECT_EQ(settings.GetSettingAt(i)->GetType(), "");
    EXPECT_EQ(settings.GetSettingAt(0)->GetName(), "UseMetaDataRole");
    // Starts as the opposite of the stored text "false", so the check below proves that the lookup
    // converted the text and wrote the result.
    bool use = true;
    EXPECT_TRUE(settings.GetSettingValByName<bool>("UseMetaDataRole", use));
    EXPECT_FALSE(use);
    AkSettings nested;
    ASSERT_TRUE(settings.GetSettingValByName<AkSettings>("Nested", nested));
    ASSERT_EQ(nested.Size(), 2u);  // the nameless attribute is skipped
    std::string depth;
    EXPECT_TRUE(nested.GetSettingValByName<std::string>("depth", depth));
    EXPECT_EQ(depth, "3");
    // A list inside an attribute of a structured value is read the same way as one directly under
    // a parameter.
    Texts inner;
    EXPECT_TRUE(nested.GetSettingValByName<Texts>("inner", inner));
    EXPECT_EQ(inner, Texts{"x"});
    Texts inputs;
    EXPECT_TRUE(settings.GetSettingValByName<Texts>("InputFieldList", inputs));
    EXPECT_EQ(inputs, (Texts{"a", "b"}));
}

// Both forms of value are present in one parameter, and exactly one setting comes out: the
// attribute is taken and the list adds nothing.
TEST(AkSettingsFactory, AValueAttributeWinsOverAValueElement) {
    AkSettings settings = Read(R"(<Parameter Name="p" Value="text"><ListValue><Value Value="x"/></ListValue></Parameter>)");
    ASSERT_EQ(settings.Size(), 1u);
    EXPECT_EQ(settings.GetSettingAt(0)->GetValue()->GetType(), AkXML_820::IAkSettingValue::STRING_VALUE);
    EXPECT_EQ(settings.GetSettingAt(0)->GetValue()->GetString(), "text");
}

// The structured value stands before the texts in the markup, but the setting made from the texts
// still comes first. Both settings carry the same name, "mixed".
TEST(AkSettingsFactory, AListWithBothKindsGivesTwoSettingsTextsFirst) {
    AkSettings settings = Read(R"(<Parameter Name="mixed"><ListValue>
<StructuredValue><Attribute Name="k" Value="1"/></StructuredValue>
<Value Value="u"/><Value Value="v"/></ListValue></Parameter>)");
    ASSERT_EQ(settings.Size(), 2u);
    Texts texts;
    EXPECT_TRUE(settings.GetSettingValByName<Texts>("mixed", texts));
    EXPECT_EQ(texts, (Texts{"u", "v"}));
    // The second setting is fetched by index because its name is shared with the first one. Its
    // value holds one structured entry, so GetInt answers 1, the same length that GetString spells
    // out.
    const AkXML_820::IAkSettingValue* second = settings.GetSettingAt(1)->GetValue();
    EXPECT_EQ(settings.GetSettingAt(1)->GetName(), "mixed");
    EXPECT_EQ(second->GetType(), AkXML_820::IAkSettingValue::VECTOR_VALUE);
    EXPECT_EQ(second->GetInt(), 1);
    EXPECT_EQ(second->GetString(), "Vector Value: Length of vector = 1");
}

// The third parameter has no name, so the answer is 5 and "four" is never added. The settings
// "one" and "two" stay, so a caller that sees a non-zero answer may still hold a partly filled
// tree.
TEST(AkSettingsFactory, ANamelessParameterEndsTheReadingKeepingEarlierSettings) {
    int result = -1;
    AkSettings settings = Read(Text("one", "1") + Text("two", "2") + "<Parameter Value=\"3\"/>" + Text("four", "4"), &result);
    EXPECT_EQ(result, 5);
    ASSERT_EQ(settings.Size(), 2u);
    EXPECT_EQ(settings.GetSettingAt(1)->GetName(), "two");
}

TEST(AkPeerAkSettingsReader, DefaultsAndFieldLists) {
    AkSettings empty;
    // A reader without settings can still be asked. GetMetaDataRole then answers false but sets
    // the role flag to its default of true, and it accepts a null error pointer.
    AkPeerAkSettingsReader none(nullptr);
    bool use = false;
    EXPECT_FALSE(none.GetMetaDataRole(use, nullptr));
    EXPECT_TRUE(use);
    EXPECT_FALSE(AkPeerAkSettingsReader(empty).IsValidAkSettings());

    // The input list repeats "a" on purpose, while the target, weight and record id are plain
    // texts.
    AkSettings settings = Read(List("InputFieldList", {"a", "b", "a"}) + Text("TargetField", "c") +
                               Text("FrequencyWeightField", "w") + Text("RecordID", "id"));
    AkPeerAkSettingsReader reader(settings);
    int error = -1;
    EXPECT_TRUE(reader.GetMetaDataRole(use, &error));
    EXPECT_TRUE(use);  // absent: the data model's roles
    EXPECT_EQ(error, 0);
    Texts inputs, targets;
    EXPECT_TRUE(reader.GetInputVariables(inputs, &error));
    // The first occurrence of each name is kept and the order is preserved, so a, b, a becomes a,
    // b.
    EXPECT_EQ(inputs, (Texts{"a", "b"}));
    EXPECT_TRUE(reader.GetOutputVariables(targets, &error));
    // A target given as a single text is answered as a list with one entry.
    EXPECT_EQ(targets, Texts{"c"});
    bool found = false;
    // The return value says whether the question could be answered, and the second argument holds
    // the membership itself. For "a" as output the call answers true and sets found to false; an
    // empty name makes the call itself answer false.
    EXPECT_TRUE(reader.IsInputVariable("b", found));
    EXPECT_TRUE(found);
    EXPECT_TRUE(reader.IsOutputVariable("a", found));
    EXPECT_FALSE(found);
    EXPECT_TRUE(reader.IsFreqWeightVariable("w", found));
    EXPECT_TRUE(found);
    EXPECT_TRUE(reader.IsRecordIDVariable("w", found));
    EXPECT_FALSE(found);
    EXPECT_FALSE(reader.IsInputVariable("", found));

    // A target list wins over nothing; repeats removed; an empty list answers false.
    AkSettings listed = Read(List("TargetField", {"t", "u", "t"}));
    // The output vector still holds "c" from the earlier call. It is replaced, not appended to,
    // and t, u, t comes back as t, u.
    EXPECT_TRUE(AkPeerAkSettingsReader(listed).GetOutputVariables(targets, &error));
    EXPECT_EQ(targets, (Texts{"t", "u"}));
    AkSettings emptyText = Read(Text("TargetField", "") + List("InputFieldList", {}));
    // An empty text counts as no target at all, just as a list without entries counts as no
    // inputs.
    EXPECT_FALSE(AkPeerAkSettingsReader(emptyText).GetOutputVariables(targets, &error));
    EXPECT_FALSE(AkPeerAkSettingsReader(emptyText).GetInputVariables(inputs, &error));

    // The filter works in place: x, y, x, x shrinks to x, y, and the flag reports that something
    // was dropped.
    Texts repeated{"x", "y", "x", "x"};
    bool removed = false;
    EXPECT_TRUE(reader.FilterSameVariable(repeated, removed, &error));
    EXPECT_TRUE(removed);
    EXPECT_EQ(repeated, (Texts{"x", "y"}));
    // Set to true beforehand to show that an empty first list makes the call answer false and
    // leave the flag untouched.
    found = true;
    EXPECT_FALSE(reader.HasSameVariable({}, {"x"}, found, &error));
    EXPECT_TRUE(found);
    EXPECT_TRUE(reader.HasSameVariable({"p", "q"}, {"q"}, found, &error));
    EXPECT_TRUE(found);
}

// Several rows contain more than one clash, and only the first in the checking order is reported.
// In "weight is target" the name w is target, weight and record id at once, yet kWeightIsTarget
// wins over both record id codes. Changing the order of the checks in the reader would change
// these codes.
TEST(AkPeerAkSettingsReader, ValidityCodesInTheirOrder) {
    // The first row has "a" as input and target but is valid, because without UseMetaDataRole the
    // data model's roles apply and the lists are not compared. The other rows set it to "false" to
    // switch the checks on.
    struct Case {
        const char* what;
        std::string parameters;
        bool valid;
        int error;
    } cases[] = {
        {"data-model roles, lists not checked", List("InputFieldList", {"a"}) + Text("TargetField", "a"), true, 0},
        {"repeats in the inputs are fine",
         Text("UseMetaDataRole", "false") + List("InputFieldList", {"a", "b", "a"}) + Text("TargetField", "c"), true, 0},
        {"input and target", Text("UseMetaDataRole", "false") + List("InputFieldList", {"a", "w"}) +
                                 List("TargetField", {"a"}) + Text("FrequencyWeightField", "w"),
         false, HostStatus::kInputAndTarget},
        {"weight is input", Text("UseMetaDataRole", "false") + List("InputFieldList", {"a", "w"}) +
                                Text("TargetField", "w2") + Text("FrequencyWeightField", "w") + Text("RecordID", "w"),
         false, HostStatus::kWeightIsInput},
        {"weight is target", Text("UseMetaDataRole", "false") + Text("TargetField", "w") +
                                 Text("FrequencyWeightField", "w") + Text("RecordID", "w"),
         false, HostStatus::kWeightIsTarget},
        {"id is input", Text("UseMetaDataRole", "false") + List("InputFieldList", {"id"}) + Text("TargetField", "t") +
                            Text("RecordID", "id"),
         false, HostStatus::kRecordIdIsInput},
        {"weight before id as target", Text("UseMetaDataRole", "false") + Text("TargetField", "id") + Text("RecordID", "id") +
                             Text("FrequencyWeightField", "id"),
         false, HostStatus::kWeightIsTarget},
        {"id is target only", Text("UseMetaDataRole", "false") + Text("TargetField", "id") + Text("RecordID", "id"),
         false, HostStatus::kRecordIdIsTarget},
        {"id is weight", Text("UseMetaDataRole", "false") + Text("FrequencyWeightField", "k") + Text("RecordID", "k"),
         false, HostStatus::kRecordIdConflict},
        {"empty names take part in nothing",
         Text("UseMetaDataRole", "false") + Text("FrequencyWeightField", "") + Text("RecordID", ""), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AkSettings settings = Read(c.parameters);
        // Starts as the opposite of the expected answer, so a call that never wrote the flag would
        // fail the row.
        bool valid = !c.valid;
        int error = 0;
        EXPECT_EQ(AkPeerAkSettingsReader(settings).IsValidVariables(valid, &error), c.valid);
        EXPECT_EQ(valid, c.valid);
        EXPECT_EQ(error, c.error);
    }
    AkSettings empty;
    bool valid = true;
    // Settings without any parameter are invalid, although the absent role setting alone would not
    // make them so: the first row above leaves it out too and passes. The null error pointer must
    // be accepted.
    EXPECT_FALSE(AkPeerAkSettingsReader(empty).IsValidVariables(valid, nullptr));
    EXPECT_FALSE(valid);
}

TEST(UISettings, HoldsTheChoicesAsCopies) {
    // The derived struct adds nothing; it only gives the test an object of its own to build on
    // UISettings.
    struct Host : UISettings {};
    Host settings;
    EXPECT_EQ(settings.GetSettingsType(), 0);
    EXPECT_EQ(settings.GetExecutionMode(), 0);
    settings.SetInputsFieldName({"a", "b"});
    // Growing the fetched list to three names must leave the stored list at two.
    Texts copy = settings.GetInputsFieldName();
    copy.push_back("c");
    EXPECT_EQ(settings.GetInputsFieldName().size(), 2u);
    settings.SetTargetFieldName("t");
    settings.SetPartition("p");
    settings.SetInputsAlwaysSlectedFieldName({"a"});
    EXPECT_EQ(settings.GetTargetFieldName(), "t");
    EXPECT_EQ(settings.GetPartition(), "p");
    EXPECT_EQ(settings.GetInputsAlwaysSlectedFieldName(), Texts{"a"});
}

}  // namespace settings_test
