// The input adapter over the fake host: field selection, roles from the data model or the
// settings, the variable list, the three record forms, and the record iterators' skip rules.
#include "hostutil/AkPeerIterator.h"
#include "hostutil/AkSettingsFactory.h"
#include "hostutil/HostStatus.h"
#include "hostutil/InputAdapter.h"

#include "hostservices/FakeHost.h"

#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace input_adapter_test {

using namespace AkTb_820;
using AkXML_820::IAkVariable;
using Rows = std::vector<std::vector<std::string>>;

// The arguments are joined into the XML as they are, without escaping, so names and values must
// not contain quotes, ampersands or angle brackets. Child elements such as the category values go
// in through the last argument.
std::string Field(const std::string& name, const std::string& storage, const std::string& measure,
                  const std::string& role, const std::string& inside = "") {
    return "<Field name=\"" + name + "\" storage=\"" + storage + "\" measure=\"" + measure + "\" role=\"" + role +
           "\">" + inside + "</Field>";
}

// The order matters: "a" is category 0 and "b" is category 1, which the record tests expect for
// field g.
const std::string kCategoriesAB = "<Values><Value Value=\"a\"/><Value Value=\"b\"/></Values>";

// x, y, g, w, id, d, p: the fields of the usual data model, in host order.
std::string UsualFields() {
    // Each field's position here is its column in kRows, so a field added or moved needs the same
    // change in every row.
    return Field("x", "real", "continuous", "input") + Field("y", "real", "continuous", "target") +
           Field("g", "string", "nominal", "input", kCategoriesAB) + Field("w", "real", "continuous", "freqWeight") +
           Field("id", "integer", "continuous", "recordId") + Field("d", "date", "continuous", "input") +
           Field("p", "string", "nominal", "partition", kCategoriesAB);
}

// The empty cell for y in the second row is the only missing value in the table. The missing flags
// and the iterator's skip counts below all rest on it, so filling it or emptying another cell
// changes those expectations.
const Rows kRows = {{"1.5", "10", "a", "2", "7", "100", "a"},
                    {"2.5", "", "b", "1", "8", "200", "b"},
                    {"-3", "30", "b", "3", "9", "300", "a"}};

// Counts are placed before the fields. With the default empty text the document has no count
// element.
std::string Model(const std::string& fields, const std::string& counts = "") {
    return "<DataModel>" + counts + "<Fields>" + fields + "</Fields></DataModel>";
}

// The fake host with one data model and one record source, the model read and a helper over
// the records.
class HostData {
public:
    // A constructor cannot use gtest's fatal assertions, so the parser's result is kept in fRead,
    // where 0 means the model was read, and a test can check it. The rows need as many cells as
    // the model has fields.
    HostData(const std::string& model, const Rows& rows) {
        std::unique_ptr<TbCppHelperV1::HostHelper> helper(TbCppHelperV1::HostHelper::create(nullptr));
        int status = 0;
        fRead = fReader.ParseDataModel(helper->createFromContents(model), &status, true);
        TbIterator* iterator = nullptr;
        fHost.Context()->inputIterator(fHost.Context()->handle, fHost.AddRecordSource(rows), &iterator, nullptr);
        fData = std::make_unique<TbCppHelperV1::DataHelper>(iterator);
    }
    // Declared before fData so that the host is destroyed after the helper, whose iterator comes
    // from it.
    TbCppHelperV1::FakeHost fHost;
    DataModelParser fReader;
    int fRead = -1;
    std::unique_ptr<TbCppHelperV1::DataHelper> fData;
};

// Passes the parameters through the real settings factory instead of filling the settings by hand,
// so the tests depend on the same parsing as the program. An empty text gives a root element
// without parameters.
AkXML_820::AkSettings Settings(const std::string& parameters) {
    std::unique_ptr<TbCppHelperV1::HostHelper> helper(TbCppHelperV1::HostHelper::create(nullptr));
    TbCppHelperV1::XMLDocument document = helper->createFromContents("<S>" + parameters + "</S>");
    AkXML_820::AkSettings settings;
    AkCommon_820::AkSettingsFactory::MakeModelSettings(document, settings, nullptr);
    return settings;
}

// Makes a parameter with a single value held in an attribute. Like Field it does no escaping.
std::string P(const std::string& name, const std::string& value) {
    return "<Parameter Name=\"" + name + "\" Value=\"" + value + "\"/>";
}

// Makes a parameter whose values are listed in child elements. Field lists are accepted in either
// form: the cases below give TargetField once as a list and elsewhere as a single value, with the
// same meaning.
std::string L(const std::string& name, const std::vector<std::string>& values) {
    std::string text = "<Parameter Name=\"" + name + "\"><ListValue>";
    for (const std::string& v : values) text += "<Value Value=\"" + v + "\"/>";
    return text + "</ListValue></Parameter>";
}

// Makes the settings' own field lists decide the roles. Without this parameter the lists are
// ignored and the data model's roles stand, as the second case of ChangeFieldDirectionCaseByCase
// shows.
const std::string kNoMetaData = P("UseMetaDataRole", "false");

// Gives the names in the adapter's selection order, which is also the order of the missing flags
// that GetValues fills.
std::vector<std::string> SelectedNames(const InputAdapter& adapter) {
    std::vector<std::string> names;
    for (const FieldInfo* f : adapter.GetSelectedFields()) names.push_back(f->GetName());
    return names;
}

TEST(InputAdapter, DataModelRolesTheWeightAndTheCounts) {
    HostData data(Model(UsualFields(), "<RecordCounts UnweightedCount=\"3\" WeightedCount=\"6\"/>"), kRows);
    ASSERT_EQ(data.fRead, 0);
    InputAdapter adapter(data.fData.get(), data.fReader, true, false, false, false, false);
    int error = 0;
    ASSERT_TRUE(adapter.BuildVarlist(&error));
    // Two of the seven fields are left out: d because dates are not accepted here, and p because
    // it is the partition field. The partition's name can still be asked for, as checked further
    // down.
    EXPECT_EQ(SelectedNames(adapter), (std::vector<std::string>{"x", "y", "g", "w", "id"}));
    EXPECT_EQ(adapter.GetFrequencyWeightName(), "w");
    EXPECT_EQ(adapter.GetFrequencyWeightRounding(), IAkVariable::AsIsWeight);
    const AkXML_820::AkVarList& list = adapter.GetVarList();
    EXPECT_EQ(list.GetVariableRole(list.FindVariable("x")), IAkVariable::InputRole);
    EXPECT_EQ(list.GetVariableRole(list.FindVariable("y")), IAkVariable::TargetRole);
    EXPECT_EQ(list.GetVariableRole(list.FindVariable("id")), IAkVariable::RecordIDRole);
    EXPECT_EQ(list.GetWeightVarIndex(), list.FindVariable("w"));
    // The counts come from the document and not from counting rows, so the weighted 6 is simply
    // the attribute's value.
    EXPECT_EQ(list.GetUnWeightedCount(), 3.0);
    EXPECT_EQ(list.GetWeightedCount(), 6.0);
    EXPECT_EQ(list.GetDroppedCount(), 0.0);  // absent from the document: the reader's 0

    std::string partition;
    EXPECT_TRUE(adapter.GetPartitionFieldName(partition));
    EXPECT_EQ(partition, "p");

    // Dates are taken when accepted; without the role filter the partition field too.
    InputAdapter dates(data.fData.get(), data.fReader, true, false, false, true, false);
    ASSERT_TRUE(dates.BuildVarlist(&error));
    // The accepted date comes after id because the selection follows the host's field order.
    EXPECT_EQ(SelectedNames(dates), (std::vector<std::string>{"x", "y", "g", "w", "id", "d"}));
}

TEST(InputAdapter, TheThreeRecordFormsEqualTheRows) {
    HostData data(Model(UsualFields()), kRows);
    InputAdapter adapter(data.fData.get(), data.fReader, true, false, false, false, false);
    int error = 0;
    ASSERT_TRUE(adapter.BuildVarlist(&error));
    const AkXML_820::AkVarList& list = adapter.GetVarList();
    // Slots are looked up by name so that the checks do not assume that a variable's place in the
    // list equals its column in the row.
    const int x = list.FindVariable("x"), y = list.FindVariable("y"), g = list.FindVariable("g"),
              w = list.FindVariable("w"), id = list.FindVariable("id");
    const int n = list.Size();
    ASSERT_EQ(n, 5);
    for (size_t r = 0; r < kRows.size(); ++r) {
        SCOPED_TRACE(r);
        // One step per row: all three record forms below read the same current row, since reading
        // values does not advance the helper.
        ASSERT_TRUE(data.fData->nextRecord());
        AkCommon_820::Record record(n);
        std::vector<bool> missing;
        adapter.GetValues(record, missing);
        ASSERT_EQ(missing.size(), 5u);
        EXPECT_EQ(record[x], std::stod(kRows[r][0]));
        EXPECT_EQ(record[g], kRows[r][2] == "a" ? 0.0 : 1.0);
        EXPECT_EQ(record[w], std::stod(kRows[r][3]));
        EXPECT_EQ(record[id], std::stod(kRows[r][4]));
        // The flags are indexed by position in the selection, where y is second, while the record
        // is indexed by variable slot. The two numberings are separate and can differ once score
        // inputs are set.
        EXPECT_EQ(missing[1], kRows[r][1].empty());
        // The cell is converted only when it holds text, because std::stod throws on an empty
        // string; for the empty cell the slot must hold the missing value instead.
        if (!kRows[r][1].empty()) EXPECT_EQ(record[y], std::stod(kRows[r][1]));
        else EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(record[y]));

        AkCommon_820::ValueRecord values(n);
        // The entries have to exist, one for each variable in list order, before GetValues can
        // fill them.
        for (int i = 0; i < n; ++i) values.Add(list.GetVarAt(i)->GetVariableName(), AkCommon_820::Value());
        adapter.GetValues(values, missing);
        EXPECT_EQ(values[x].GetReal(), std::stod(kRows[r][0]));
        EXPECT_EQ(values[g].GetString(), kRows[r][2]);
        // Integer storage keeps the id as an integer in this form, whereas the plain record above
        // holds it as a real number.
        EXPECT_EQ(values[id].GetInteger(), std::stoll(kRows[r][4]));
        EXPECT_EQ(missing[1], kRows[r][1].empty());

        AkCommon_820::RawRecord raw(n);
        adapter.GetRawValues(raw, missing);
        EXPECT_EQ(raw[x].realValue, std::stod(kRows[r][0]));
        EXPECT_EQ(raw[x].storageType, 2);
        EXPECT_EQ(raw[g].text, kRows[r][2]);
        EXPECT_EQ(raw[g].storageType, 3);
        EXPECT_EQ(raw[id].intValue, std::stoll(kRows[r][4]));
        EXPECT_EQ(raw[id].storageType, 1);
        // The raw form carries the missing mark in the slot itself, so it is checked by the slot y
        // and not by the selection position.
        EXPECT_EQ(raw[y].missing, kRows[r][1].empty());
    }
}

TEST(InputAdapter, ChangeFieldDirectionCaseByCase) {
    HostData data(Model(UsualFields()), kRows);
    using D = FieldInfo::Direction;
    const FieldInfo::Storage real = FieldInfo::REAL, text = FieldInfo::STRING;
    // An answer of 0 means the direction was settled, possibly to NONE. An answer of 5 means a
    // refusal: the direction stays as given and the error says why. When several rules are broken
    // one code wins: a weight listed as both target and record id reports the record id conflict,
    // not the role conflict.
    struct Case {
        const char* what;
        std::string settings;
        D given;
        FieldInfo::Storage storage;
        int answer;
        D settled;
        int error;
    } cases[] = {
        {"no settings", "", D::OUT, real, 0, D::OUT, 0},
        {"data-model roles", L("InputFieldList", {"f"}), D::OUT, real, 0, D::OUT, 0},
        {"weight listed as input", kNoMetaData + L("InputFieldList", {"f"}), D::FREQWEIGHT, real, 5, D::FREQWEIGHT,
         HostStatus::kWeightIsInput},
        {"weight listed as target", kNoMetaData + P("TargetField", "f"), D::FREQWEIGHT, real, 5, D::FREQWEIGHT,
         HostStatus::kRoleConflict},
        {"weight listed as target and id", kNoMetaData + P("TargetField", "f") + P("RecordID", "f"), D::FREQWEIGHT,
         real, 5, D::FREQWEIGHT, HostStatus::kRecordIdConflict},
        {"weight listed as id", kNoMetaData + P("RecordID", "f"), D::FREQWEIGHT, real, 5, D::FREQWEIGHT,
         HostStatus::kRecordIdConflict},
        {"weight listed nowhere stays", kNoMetaData, D::FREQWEIGHT, real, 0, D::FREQWEIGHT, 0},
        {"id listed as input", kNoMetaData + L("InputFieldList", {"f"}), D::RECORDID, real, 5, D::RECORDID,
         HostStatus::kRecordIdIsInput},
        {"id listed as target", kNoMetaData + P("TargetField", "f"), D::RECORDID, real, 5, D::RECORDID,
         HostStatus::kRoleConflict},
        {"id listed as weight", kNoMetaData + P("FrequencyWeightField", "f"), D::RECORDID, real, 5, D::RECORDID,
         HostStatus::kRecordIdConflict},
        {"id listed nowhere stays", kNoMetaData, D::RECORDID, real, 0, D::RECORDID, 0},
        {"target listed as input", kNoMetaData + L("InputFieldList", {"f"}), D::OUT, real, 0, D::IN, 0},
        {"partition listed as input", kNoMetaData + L("InputFieldList", {"f"}), D::PARTITION, text, 0, D::IN, 0},
        {"input listed as input", kNoMetaData + L("InputFieldList", {"f"}), D::IN, real, 0, D::IN, 0},
        {"input listed as target", kNoMetaData + P("TargetField", "f"), D::IN, text, 0, D::OUT, 0},
        {"target listed as target keeps it", kNoMetaData + L("TargetField", {"f"}), D::OUT, real, 0, D::OUT, 0},
        {"numeric listed as weight", kNoMetaData + P("FrequencyWeightField", "f"), D::IN, real, 0, D::FREQWEIGHT, 0},
        {"text listed as weight", kNoMetaData + P("FrequencyWeightField", "f"), D::IN, text, 5, D::IN,
         HostStatus::kRoleConflict},
        {"numeric listed as id", kNoMetaData + P("RecordID", "f"), D::NONE, real, 0, D::RECORDID, 0},
        {"text listed as id", kNoMetaData + P("RecordID", "f"), D::IN, text, 5, D::IN, HostStatus::kRoleConflict},
        {"listed nowhere", kNoMetaData + L("InputFieldList", {"other"}), D::IN, real, 0, D::NONE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new adapter for each case, so settings from one row cannot carry over. The name "f" is
        // not in the data model; the call works from the name, storage and direction it is given,
        // so BuildVarlist is not needed first.
        InputAdapter adapter(data.fData.get(), data.fReader, true, false, false, false, false);
        const AkXML_820::AkSettings settings = Settings(c.settings);
        adapter.SetAkSettings(settings);
        D direction = c.given;
        int error = 0;
        EXPECT_EQ(adapter.ChangeFieldDirection("f", c.storage, direction, &error), c.answer);
        EXPECT_EQ(direction, c.settled);
        EXPECT_EQ(error, c.error);
    }
    // An empty name is never looked up.
    InputAdapter adapter(data.fData.get(), data.fReader, true, false, false, false, false);
    // With these settings a name listed nowhere would be turned to NONE, so the IN that remains
    // below shows that the empty name left the direction untouched. This call also passes no error
    // pointer.
    const AkXML_820::AkSettings settings = Settings(kNoMetaData);
    adapter.SetAkSettings(settings);
    D direction = D::IN;
    EXPECT_EQ(adapter.ChangeFieldDirection("", text, direction, nullptr), 0);
    EXPECT_EQ(direction, D::IN);
}

TEST(InputAdapter, SettingsRolesInTheVariableList) {
    HostData data(Model(UsualFields()), kRows);
    InputAdapter adapter(data.fData.get(), data.fReader, true, false, false, false, false);
    // Contradicts the data model on purpose: x is an input there and becomes the target, while y,
    // the model's target, appears in neither list.
    const AkXML_820::AkSettings settings = Settings(kNoMetaData + P("TargetField", "x") + L("InputFieldList", {"g"}));
    // The answer matches the three parameters given; empty settings, at the end of this test, give
    // 0.
    EXPECT_EQ(adapter.SetAkSettings(settings), 3);
    int error = 0;
    ASSERT_TRUE(adapter.BuildVarlist(&error));
    const AkXML_820::AkVarList& list = adapter.GetVarList();
    EXPECT_EQ(list.GetVariableRole(list.FindVariable("x")), IAkVariable::TargetRole);
    EXPECT_EQ(list.GetVariableRole(list.FindVariable("g")), IAkVariable::InputRole);
    // y is listed nowhere: no role; the unlisted weight stays the weight.
    EXPECT_EQ(list.GetVariableRole(list.FindVariable("y")), IAkVariable::UndefinedRole);
    EXPECT_EQ(list.GetWeightVarIndex(), list.FindVariable("w"));

    // The same weight named as the record id too fails.
    InputAdapter conflicting(data.fData.get(), data.fReader, true, false, false, false, false);
    // The field w is the weight by its data-model role, and the settings also name it as record
    // id. The conflict appears only when the field's direction is settled during BuildVarlist, so
    // SetAkSettings itself is not where the failure shows.
    const AkXML_820::AkSettings both = Settings(kNoMetaData + P("TargetField", "x") + P("RecordID", "w"));
    conflicting.SetAkSettings(both);
    EXPECT_FALSE(conflicting.BuildVarlist(&error));
    EXPECT_EQ(error, HostStatus::kRecordIdConflict);

    // Lists that contradict each other fail before anything is selected.
    InputAdapter invalid(data.fData.get(), data.fReader, true, false, false, false, false);
    const AkXML_820::AkSettings clash = Settings(kNoMetaData + P("TargetField", "x") + L("InputFieldList", {"x"}));
    invalid.SetAkSettings(clash);
    EXPECT_FALSE(invalid.BuildVarlist(&error));
    EXPECT_EQ(error, HostStatus::kInputAndTarget);
    // The size of 0 confirms that the contradiction was found before any field was taken, unlike a
    // conflict that depends on a single field's role.
    EXPECT_EQ(invalid.GetSize(), 0);

    // Empty settings are not kept.
    AkXML_820::AkSettings none;
    EXPECT_EQ(InputAdapter(data.fData.get(), data.fReader, true, false, false, false, false).SetAkSettings(none), 0);
}

TEST(InputAdapter, WeightAndListFailures) {
    // An empty weightName means that SetFrequencyWeightVar is not called and the weight can come
    // only from a field's role. The expected codes are not all about weights: a name that matches
    // no field ends as kNoCategories, and a repeated or empty field name as kFieldNotAdded.
    struct Case {
        const char* what;
        std::string fields;
        std::string weightName;
        int error;
    } cases[] = {
        {"a text weight", Field("x", "real", "continuous", "input") +
                              Field("w", "string", "nominal", "freqWeight", kCategoriesAB),
         "", HostStatus::kWeightNotContinuous},
        {"a weight name naming no field", Field("x", "real", "continuous", "input"), "nothing", HostStatus::kNoCategories},
        {"a categorical weight outside the selection", Field("x", "real", "continuous", "input") +
                                                           Field("w", "real", "nominal", "none", "<Values><Value Value=\"1\"/></Values>"),
         "w", HostStatus::kWeightNotContinuous},
        {"a repeated field name", Field("x", "real", "continuous", "input") + Field("x", "real", "continuous", "input"),
         "", HostStatus::kFieldNotAdded},
        {"an empty field name", Field("", "real", "continuous", "input"), "", HostStatus::kFieldNotAdded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cell contents do not matter here, since each case has to fail while the list is
        // being built and no record is read.
        HostData data(Model(c.fields), {{"1", "1"}});
        InputAdapter adapter(data.fData.get(), data.fReader, true, false, false, false, false);
        // Must come before BuildVarlist, which looks the name up while it selects the fields.
        if (!c.weightName.empty()) adapter.SetFrequencyWeightVar(c.weightName, IAkVariable::RoundWeight);
        int error = 0;
        EXPECT_FALSE(adapter.BuildVarlist(&error));
        EXPECT_EQ(error, c.error);
    }
    // A continuous weight outside the selection is added to it.
    HostData data(Model(Field("x", "real", "continuous", "input") + Field("w", "real", "continuous", "none")), {{"1", "2"}});
    InputAdapter adapter(data.fData.get(), data.fReader, true, false, false, false, false);
    adapter.SetFrequencyWeightVar("w", IAkVariable::RoundWeight);
    int error = 0;
    ASSERT_TRUE(adapter.BuildVarlist(&error));
    EXPECT_EQ(SelectedNames(adapter), (std::vector<std::string>{"x", "w"}));
    EXPECT_EQ(adapter.GetVarList().GetWeightVarIndex(), adapter.GetVarList().FindVariable("w"));

    // A cancelled reader stops the building.
    HostData cancelled(Model(Field("x", "real", "continuous", "input")), {{"1"}});
    // Cancelled after the model has been read, so the failure below comes from the reader's
    // cancelled state and not from an unread model.
    cancelled.fReader.Cancel();
    InputAdapter stopped(cancelled.fData.get(), cancelled.fReader, true, false, false, false, false);
    EXPECT_FALSE(stopped.BuildVarlist(&error));
    EXPECT_EQ(error, 1);
}

TEST(InputAdapter, ScoreInputsAreCheckedAndNothingIsWrittenOutsideTheRecord) {
    HostData data(Model(UsualFields()), kRows);
    InputAdapter adapter(data.fData.get(), data.fReader, true, false, false, false, false);
    int error = 0;
    ASSERT_TRUE(adapter.BuildVarlist(&error));
    // Three refusals: fewer slots than names, a negative slot, and one slot used twice. The size
    // check after them shows that a refused call leaves the selection of five fields as it was.
    EXPECT_FALSE(adapter.SetScoreInputs({"x", "y"}, {0}));
    EXPECT_FALSE(adapter.SetScoreInputs({"x", "y"}, {0, -1}));
    EXPECT_FALSE(adapter.SetScoreInputs({"x", "y"}, {1, 1}));
    EXPECT_EQ(adapter.GetSize(), 5);
    // The selection shrinks to the named fields but keeps its own order: x comes before y although
    // the call names y first. Slot 5 is accepted at this point, since no record size is known yet.
    ASSERT_TRUE(adapter.SetScoreInputs({"y", "x"}, {5, 0}));
    EXPECT_EQ(SelectedNames(adapter), (std::vector<std::string>{"x", "y"}));

    ASSERT_TRUE(data.fData->nextRecord());
    AkCommon_820::Record record(2);
    // A marker value in the one slot that no field is mapped to; it must come through GetValues
    // unchanged.
    record[1] = 42.0;
    std::vector<bool> missing;
    adapter.GetValues(record, missing);
    EXPECT_EQ(record[0], 1.5);
    EXPECT_EQ(record[1], 42.0);  // y's slot 5 lies outside: nothing written
    // The first row does hold 10 for y, yet y is flagged as missing because its value has no place
    // in a record of two slots. The flags follow the selection, so x is first and y second.
    EXPECT_EQ(missing, (std::vector<bool>{false, true}));
    AkCommon_820::RawRecord raw(2);
    adapter.GetRawValues(raw, missing);
    EXPECT_EQ(missing, (std::vector<bool>{false, true}));
}

TEST(AkPeerIterator, SkipRulesPassesAndRebinding) {
    HostData data(Model(UsualFields()), kRows);
    InputAdapter adapter(data.fData.get(), data.fReader, true, false, false, false, false);
    int error = 0;
    ASSERT_TRUE(adapter.BuildVarlist(&error));
    const int x = adapter.GetVarList().FindVariable("x");
    // Runs an iterator to its end and copies x out of each record before asking for the next one.
    // It takes the base type and leaves the iterator exhausted, so a new pass or a rewind has to
    // come before the next use.
    const auto firsts = [&](AkCommon_820::MultiPassRecordIter& it) {
        std::vector<double> out;
        while (AkCommon_820::Record* r = it.Next()) out.push_back((*r)[x]);
        return out;
    };
    {
        // The last argument makes one missing field enough to skip the whole record. The second
        // row lacks y and drops out, so three records are read and two delivered.
        AkPeerIterator listwise(data.fData.get(), &adapter, true);
        EXPECT_EQ(firsts(listwise), (std::vector<double>{1.5, -3}));
        EXPECT_EQ(listwise.GetRecordsRead(), 3);
        EXPECT_EQ(listwise.GetRecordsDelivered(), 2);
        EXPECT_FALSE(listwise.HasMore());
        EXPECT_EQ(listwise.GetFailReason(), 1);
        EXPECT_EQ(listwise.Next(), nullptr);
        // A new pass after the end starts at the first record again.
        EXPECT_EQ(listwise.NewPass(), 0);
        // The delivered count belongs to a single pass and starts again from 0.
        EXPECT_EQ(listwise.GetRecordsDelivered(), 0);
        EXPECT_EQ(firsts(listwise), (std::vector<double>{1.5, -3}));
        // One flag too many is refused and the uniform rule stays.
        EXPECT_FALSE(listwise.SetSkipMissingVector(std::vector<bool>(6, false)));
        listwise.NewPass();
        EXPECT_EQ(firsts(listwise), (std::vector<double>{1.5, -3}));
        // y's flag cleared: record 2 is kept.
        EXPECT_TRUE(listwise.SetSkipMissingVector({true, false, true, true, true}));
        listwise.NewPass();
        EXPECT_EQ(firsts(listwise), (std::vector<double>{1.5, 2.5, -3}));
    }
    // The helper is shared and the iterator above has left it at the end, so it has to be rewound
    // before another iterator can start from the first record.
    data.fData->rewind();
    AkPeerIterator all(data.fData.get(), &adapter, false);
    EXPECT_EQ(firsts(all), (std::vector<double>{1.5, 2.5, -3}));

    // The raw iterator over a second source with the same fields.
    TbIterator* second = nullptr;
    data.fHost.Context()->inputIterator(data.fHost.Context()->handle,
                                        data.fHost.AddRecordSource({{"9", "9", "a", "1", "1", "1", "a"}}), &second, nullptr);
    TbCppHelperV1::DataHelper secondData(second);
    data.fData->rewind();
    // The record read next comes from the first source, which lets the checks after rebinding tell
    // a continued count from a restarted one.
    AkPeerRawRecIterator raw(data.fData.get(), &adapter, true);
    ASSERT_NE(raw.NextRawRecord(), nullptr);
    // Both objects hold the helper, the adapter for reading cells and the iterator for moving
    // through the rows, so both have to be pointed at the second source.
    adapter.Rebind(&secondData);
    EXPECT_EQ(raw.RebindDataHelper(&secondData), 0);
    // Rebinding does not reset the count: the one record read from the first source is still
    // included.
    EXPECT_EQ(raw.GetRecordsRead(), 1);
    AkCommon_820::RawRecord* record = raw.NextRawRecord();
    ASSERT_NE(record, nullptr);
    // The value 9 occurs only in the second source, so it proves that the record was read from
    // there.
    EXPECT_EQ((*record)[x].realValue, 9.0);
    // The second source has a single row, so the next request finds the end, and both ways of
    // asking give null.
    EXPECT_EQ(raw.NextRawRecord(), nullptr);
    EXPECT_EQ(raw.Next(), nullptr);
}

TEST(AkPeerIterator, OutputRecordText) {
    const std::string path = ::testing::TempDir() + "/akpeer_output_record.txt";
    {
        std::ofstream out(path);
        AkCommon_820::Record record(2);
        record[0] = 1.5;
        record[1] = -2;
        AkPeerIterator::OutputRecord(out, record, 7);
        AkCommon_820::RawRecord raw(4);
        // The four slots cover the storage types: 1 writes the integer, 3 the text, 4 the real
        // value, and 0 writes nothing.
        raw[0].storageType = 1;
        raw[0].intValue = 12;
        raw[1].storageType = 3;
        raw[1].text = "txt";
        raw[2].storageType = 4;
        raw[2].realValue = 0.25;
        raw[3].storageType = 0;
        AkPeerRawRecIterator::OutputRawRecord(out, raw, 8);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // Each record starts with a line break instead of ending with one, and each written value is
    // followed by a semicolon. The raw slot of type 0 leaves no trace, not even its semicolon, so
    // four slots give three values.
    EXPECT_EQ(text.str(), "\nNum=7; Values=1.5;-2;\nNum=8; Values=12;txt;0.25;");
    std::remove(path.c_str());
}

}  // namespace input_adapter_test
