// The Cox survival scorer at future times over the general regression plug-in's coxph documents,
// against survival::survfit (tools/refgen/pmmlscorer_cox_survival.R): "Intervals" and "Fields",
// with and without strata and a survived past time; the warnings, the predicted value, the
// group layouts and the settings it refuses.
#include "pmmlscorer/CoxScorer.h"
#include "pmmlscorer/ScoringVelmoraParser.h"

#include "scorehub/model/ScoringScorerFactory.h"
#include "scorehub/vocab/AkScoringTags.h"
#include "scorehub/xml/ScoringModelAttr.h"

#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"
#include "xmlparse/AkXPlatformInit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace cox_scorer_test {

using namespace AkScoring_820;
using AkCommon_820::IAkScore;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;

// Stands in for the message formatter and keeps the ids it is asked to format, in order, so a test
// can check which error was raised without any message texts. The other methods are stubs that
// satisfy the interface.
class Formater : public ScoreContext::IErrorFormater {
public:
    std::string VFormatN(int, int, va_list) override { return {}; }
    std::string FormatN(int, int, ...) override { return {}; }
    std::string Format(int id, const std::vector<std::string>&) override {
        fIds.push_back(id);
        return "formatted";
    }
    int GetParameterNumber(int) override { return 3; }
    bool LoadMessages(int, const ScoreContext::MessageItem*) override { return false; }
    std::vector<int> fIds;
};

// The extension is added here, so callers pass the bare name, which also serves as the key into
// the reference rows. A document that cannot be opened gives an empty string.
std::string Document(const std::string& name) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/../../../plugins/genregeval/tests/data/documents/" + name +
                     ".xml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One row of the R reference: covariates, stratum, past time P, future time t, S and H.
struct Reference {
    double a, x;
    // Kept as text, and turned into a number by Input only for the stratified model, so the column
    // need not be numeric in the other rows.
    std::string g;
    double past, t, s, h;
};

// Returns the rows by model name. A "model" line sets the name for the "case" lines after it, and
// lines starting with any other word are skipped. The rows keep their file order, which the
// survfit test relies on when it steps through them in fives. If the file is absent the map is
// empty and the at() calls of the tests throw.
std::map<std::string, std::vector<Reference>> ReadReference() {
    std::map<std::string, std::vector<Reference>> models;
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/cox_survival_r.txt");
    std::string line, model;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "model") {
            words >> model;
        } else if (word == "case") {
            Reference r;
            words >> r.a >> r.x >> r.g >> r.past >> r.t >> r.s >> r.h;
            models[model].push_back(r);
        }
    }
    return models;
}

// A Cox scorer restored as the framework does it: the header pass's variable list, then the
// generic parser with the caller's settings.
struct Restored {
    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The platform therefore exists before and after everything else, and the context and
    // its formatter outlive the scorer.
    AkXML_820::AkXPlatformInit platform;
    AkSettings settings;
    AkVarList list;
    Formater formater;
    ScoreContext::Context context{&formater};
    std::unique_ptr<IAkScore> scorer;
    AkCommon_820::AkStatus status;

    // Reads the document in two passes, the header for the variable list and then the whole for
    // the scorer. A constructor cannot use ASSERT, so failures are left in scorer and status for
    // the test to check.
    Restored(const std::string& document, const std::vector<std::pair<std::string, std::string>>& entries) {
        AkSettings names;
        for (const char* e : {"GeneralRegressionModel"}) names.AddNewSetting(e, e, std::string());
        settings.AddNewSetting(AkScoringTags::SCORING_ATT_MODELDLL, names, std::string());
        for (const auto& e : entries) settings.AddSetting(e.first, e.second, false);
        ScoringModelAttr record;
        // Each pass gets its own stream, because the header pass moves the read position of the
        // one it uses.
        std::istringstream header(document);
        EXPECT_TRUE(ScoringScorerFactory::GetModelAttr(nullptr, header, {"GeneralRegressionModel"}, record, "UTF-8").IsOK());
        (void)ScoringScorerFactory::ParseVarList(nullptr, list, &record);
        ScoringVelmoraParser parser;
        // Set before restoring, so that errors raised by the restore reach the formatter.
        parser.SetContext(&context);
        std::istringstream in(document);
        scorer.reset(parser.RestoreScorer(settings, list, in));
        // The parser ends with the constructor, so its status is copied out for the tests.
        status = parser.GetStatus();
    }
    // Null both when no scorer was restored and when it is of another type, so one check by the
    // caller covers the two.
    CoxScorer* Cox() const { return dynamic_cast<CoxScorer*>(scorer.get()); }
};

// Builds the record for one reference row. The time starts at 0 and the stratum is added only on
// request; tests that need another value overwrite it by name. The extra values carry the past and
// future time fields.
ValueRecord Input(const Reference& r, bool strata, const std::map<std::string, double>& extra = {}) {
    ValueRecord in;
    in.Add("time", Value(0.0));
    in.Add("a", Value(r.a));
    in.Add("x", Value(r.x));
    if (strata) in.Add("g", Value(std::stod(r.g)));
    for (const auto& e : extra) in.Add(e.first, Value(e.second));
    return in;
}

// In the future time modes "cox-cumhazard" is an array with one element per future time. Scorable
// must have declared it in the record first, and the reference points into that record.
const Value& Group(const ValueRecord& out, int i) { return out[out.IndexOf("cox-cumhazard")][i]; }
double Entry(const ValueRecord& out, int i, const char* name) {
    // The lookup by name is made on a non-const Value, hence the cast; the value is only read.
    return const_cast<Value&>(Group(out, i))[name].GetReal();
}

TEST(CoxScorer, IntervalsAndFieldsEqualSurvfitWithAndWithoutStrataAndPastTimes) {
    const auto reference = ReadReference();
    for (const std::string model : {"cox_pmml", "cox_strata_pmml"}) {
        const bool strata = model == "cox_strata_pmml";
        const std::string document = Document(model);
        const std::vector<Reference>& rows = reference.at(model);
        ASSERT_FALSE(rows.empty());
        for (const double past : {0.0, 2.0}) {
            std::vector<std::pair<std::string, std::string>> common;
            // For past time 0 the settings are left out altogether, so this pass covers a scorer
            // that knows of no past time field, although the record still carries "P".
            if (past > 0) common = {{"past_survival_time", "P"}, {"PastSurStorage", "real"}};
            // "Intervals": 1.5, 3, 4.5, 6 with both flags (S, 1 - S and H in every group).
            auto intervals = common;
            intervals.insert(intervals.end(), {{"future_time_as", "Intervals"}, {"time_interval", "1.5"},
                                               {"num_future_times", "4"}, {"all_probabilities", "true"},
                                               {"cumulative_hazard", "true"}});
            Restored in(document, intervals);
            ASSERT_NE(in.Cox(), nullptr) << model;
            // "Fields": the record's own time 2.75, cumulative hazard only.
            auto fields = common;
            fields.insert(fields.end(), {{"future_time_as", "Fields"}, {"time_field", "ft"}, {"futuretimeStorage", "real"},
                                         {"cumulative_hazard", "true"}});
            Restored fi(document, fields);
            ASSERT_NE(fi.Cox(), nullptr) << model;
            ValueRecord out, outFields;
            ASSERT_TRUE(in.scorer->Scorable(out).IsOK());
            ASSERT_TRUE(fi.scorer->Scorable(outFields).IsOK());
            int checked = 0;
            // Steps by whole blocks of five rows, so the first row of a block stands for the
            // record and its past time. The file must hold complete blocks in this order, since
            // the code reads up to row k + 4.
            for (size_t k = 0; k < rows.size(); k += 5) {
                // Five rows per record and past time: 1.5, 3, 4.5, 6 and 2.75.
                if (rows[k].past != past) continue;
                // One record serves both scorers: it holds the past time and the "ft" field that
                // only the "Fields" scorer is told about.
                ValueRecord input = Input(rows[k], strata, {{"P", past}, {"ft", 2.75}});
                ASSERT_TRUE(in.scorer->Score(input, out).IsOK());
                ASSERT_TRUE(fi.scorer->Score(input, outFields).IsOK());
                for (int i = 0; i < 4; ++i) {
                    const Reference& r = rows[k + static_cast<size_t>(i)];
                    // Makes sure group i is paired with the row of the same time. The multiples of
                    // 1.5 are exact in binary, so comparing for equality is sound.
                    ASSERT_EQ(r.t, 1.5 * (i + 1));
                    const std::string where = model + " P=" + std::to_string(past) + " t=" + std::to_string(r.t);
                    EXPECT_NEAR(Entry(out, i, "Probability_0"), r.s, 1e-10) << where;
                    EXPECT_NEAR(Entry(out, i, "Probability_1"), 1.0 - r.s, 1e-10) << where;
                    EXPECT_NEAR(Entry(out, i, "Probability_2"), r.h, 1e-10) << where;
                    // "Probability" is that of the likelier outcome: S = 0.3 gives 0.7.
                    EXPECT_NEAR(Entry(out, i, "Probability"), std::max(r.s, 1.0 - r.s), 1e-10) << where;
                    ++checked;
                }
                const Reference& r = rows[k + 4];
                ASSERT_EQ(r.t, 2.75);
                // With only the hazard flag set, "Probability_0" holds H. In the "Intervals"
                // scorer, where both flags are set, the same name holds S and H moves to
                // "Probability_2".
                EXPECT_NEAR(Entry(outFields, 0, "Probability_0"), r.h, 1e-10) << model << " fields";
                EXPECT_NEAR(Entry(outFields, 0, "Probability"), std::max(r.s, 1.0 - r.s), 1e-10) << model << " fields";
            }
            // Four groups for each of 6 records, or 12 with strata. The count guards against a
            // past time that matches no row, which would leave the loop with nothing checked.
            EXPECT_EQ(checked, strata ? 48 : 24);
            EXPECT_TRUE(in.Cox()->GetWarningCodes().empty());
            EXPECT_FALSE(in.Cox()->IsAllScoreCasesInvalid());
        }
    }
}

// Without any future time setting the output is a single number, not an array of groups, and it is
// taken at the record's own "time".
TEST(CoxScorer, PlainModeGivesTheCumulativeHazardAtTheRecordsOwnTime) {
    const auto reference = ReadReference();
    Restored plain(Document("cox_pmml"), {});
    ASSERT_NE(plain.Cox(), nullptr);
    EXPECT_FALSE(plain.Cox()->IsFutureTimeMode());
    ValueRecord out;
    ASSERT_TRUE(plain.scorer->Scorable(out).IsOK());
    const Reference& r = reference.at("cox_pmml").front();
    ValueRecord input = Input(r, false);
    // Replaces the 0 that Input puts in, since in this mode the field decides the time at which
    // the hazard is read.
    input["time"] = r.t;
    ASSERT_TRUE(plain.scorer->Score(input, out).IsOK());
    EXPECT_NEAR(out.Get("cox-cumhazard").GetReal(), r.h, 1e-10);
}

TEST(CoxScorer, OutOfRangeTimesAreMissingAndEachWarningIsListedOnce) {
    // Worked limits: steps of 13.25 give 13.25, 26.5 and 39.75 against 26.5, so the third is out;
    // steps of 5.7 give 5.7, 11.4 and 17.1 against 11.4. A past time counts towards the limit: 23
    // + 2 = 25 is inside 26.5, but 23 + 4 = 27 is not.
    struct Case {
        const char* what;
        std::string model;
        std::vector<std::pair<std::string, std::string>> settings;
        std::map<std::string, double> extra;
        // Used only with the stratified document. The value 7 is a stratum that document does not
        // have, so every time above 0 is refused.
        double g;
        // Its length is also the expected number of groups: a count of 0 or -3 must give an empty
        // array, still with a scorer and without a warning.
        std::vector<bool> scored;  // per group
        // Compared in order. The first code depends on the cause, and 11006 follows it even when
        // some groups were scored. The past time of an unread storage leaves its group missing
        // with no warning at all.
        std::vector<std::int32_t> warnings;
    };
    // The unstratified document's largest time is 26.5; stratum 1 of the other ends at 11.4.
    const std::vector<Case> cases = {
        {"a time equal to the allowed time is inside", "cox_pmml",
         {{"future_time_as", "Intervals"}, {"time_interval", "13.25"}, {"num_future_times", "3"}}, {}, 1, {true, true, false},
         {11000, 11006}},
        {"strata", "cox_strata_pmml",
         {{"future_time_as", "Intervals"}, {"time_interval", "5.7"}, {"num_future_times", "3"}}, {}, 1, {true, true, false},
         {11001, 11006}},
        {"an unknown stratum allows no time above 0", "cox_strata_pmml",
         {{"future_time_as", "Intervals"}, {"time_interval", "1"}, {"num_future_times", "2"}}, {}, 7, {false, false},
         {11001, 11006}},
        {"fields", "cox_pmml", {{"future_time_as", "Fields"}, {"time_field", "ft"}, {"futuretimeStorage", "real"}},
         {{"ft", 30.0}}, 1, {false}, {11002, 11006}},
        {"fields with strata", "cox_strata_pmml",
         {{"future_time_as", "Fields"}, {"time_field", "ft"}, {"futuretimeStorage", "real"}}, {{"ft", -1.0}}, 1, {false},
         {11002, 11006}},
        {"a negative past time", "cox_pmml",
         {{"future_time_as", "Intervals"}, {"time_interval", "1"}, {"num_future_times", "1"},
          {"past_survival_time", "P"}, {"PastSurStorage", "real"}},
         {{"P", -1.0}}, 1, {false}, {11005, 11006}},
        {"past plus future beyond the allowed time", "cox_pmml",
         {{"future_time_as", "Intervals"}, {"time_interval", "2"}, {"num_future_times", "2"},
          {"past_survival_time", "P"}, {"PastSurStorage", "real"}},
         {{"P", 23.0}}, 1, {true, false}, {11007, 11006}},
        {"a past time of a storage not read", "cox_pmml",
         {{"future_time_as", "Intervals"}, {"time_interval", "2"}, {"num_future_times", "1"},
          {"past_survival_time", "P"}, {"PastSurStorage", "string"}},
         {{"P", 1.0}}, 1, {false}, {}},
        {"no future times for 0", "cox_pmml", {{"future_time_as", "Intervals"}, {"time_interval", "2"}, {"num_future_times", "0"}},
         {}, 1, {}, {}},
        {"no future times for a negative count", "cox_pmml",
         {{"future_time_as", "Intervals"}, {"time_interval", "2"}, {"num_future_times", "-3"}}, {}, 1, {}, {}},
    };
    for (const Case& c : cases) {
        Restored cox(Document(c.model), c.settings);
        ASSERT_NE(cox.Cox(), nullptr) << c.what;
        ValueRecord out;
        ASSERT_TRUE(cox.scorer->Scorable(out).IsOK());
        // The array has its full size after Scorable, before any record is scored.
        ASSERT_EQ(out.Get("cox-cumhazard").Size(), static_cast<int>(c.scored.size())) << c.what;
        ValueRecord input = Input({2, 0.5, "1", 0, 0, 0, 0}, c.model == "cox_strata_pmml", c.extra);
        if (c.model == "cox_strata_pmml") input["g"] = c.g;
        // Three records: the warnings stay listed once.
        for (int record = 0; record < 3; ++record) ASSERT_TRUE(cox.scorer->Score(input, out).IsOK());
        for (size_t i = 0; i < c.scored.size(); ++i) {
            // A missing probability is the number SYSMISVALUE, not an absent entry, and Score
            // still reports success; so the test compares against that value.
            const double p = Entry(out, static_cast<int>(i), "Probability");
            EXPECT_EQ(p != Value::SYSMISVALUE, c.scored[i]) << c.what << " group " << i;
        }
        EXPECT_EQ(cox.Cox()->GetWarningCodes(), c.warnings) << c.what;
    }
}

// Checks the layout that Scorable declares for each set of flags, then calls the export step
// directly with a chosen S. This reaches S = 0.5 exactly, without a record that happens to score
// so. No record is scored here.
TEST(CoxScorer, PredictedValueAndGroupLayouts) {
    // The data model names the flag values; a value the caller set first wins.
    const std::string dataModel =
        "<DataModel><Fields><Field name=\"status\"><Values><Value value=\"1\" flagValue=\"true\"/>"
        "<Value value=\"0\" flagValue=\"false\"/></Values></Field></Fields></DataModel>";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> settings;
        double s;
        bool ok;
        long long predicted;  // -1: missing
        std::vector<std::string> entries;
    };
    // At S = 0.5 the tie goes to the true value 1, and 0.8 gives the false value 0. With 0.2 the
    // caller's "7" is used, because "trueValue1" stands before the data model. The last two cases
    // have no data model, so there is no flag value to predict and the entry is missing.
    const std::vector<Case> cases = {
        {"S 0.5 predicts the true value", {{"InputDataModelForCox", dataModel}}, 0.5, true, 1, {"PredictedValue", "Probability"}},
        {"S above 0.5 the false value", {{"InputDataModelForCox", dataModel}}, 0.8, true, 0, {"PredictedValue", "Probability"}},
        {"the caller's true value wins", {{"trueValue1", "7"}, {"InputDataModelForCox", dataModel}}, 0.2, true, 7,
         {"PredictedValue", "Probability"}},
        {"not scored", {{"InputDataModelForCox", dataModel}}, 0.2, false, -1, {"PredictedValue", "Probability"}},
        {"hazard only", {{"cumulative_hazard", "true"}}, 0.3, true, -1, {"PredictedValue", "Probability", "Probability_0"}},
        {"all probabilities", {{"all_probabilities", "true"}}, 0.3, true, -1,
         {"PredictedValue", "Probability", "Probability_0", "Probability_1"}},
    };
    for (const Case& c : cases) {
        auto settings = c.settings;
        // The future time settings go to the front, which keeps the case's own settings in their
        // order; the case of the caller's true value depends on that order. One interval gives one
        // group, element 0.
        settings.insert(settings.begin(), {{"future_time_as", "Intervals"}, {"time_interval", "1"}, {"num_future_times", "1"}});
        Restored cox(Document("cox_pmml"), settings);
        ASSERT_NE(cox.Cox(), nullptr) << c.what;
        ValueRecord out;
        ASSERT_TRUE(cox.scorer->Scorable(out).IsOK());
        // A reference into the output record, so the export below writes into the declared entries
        // themselves.
        Value& element = out[out.IndexOf("cox-cumhazard")][0];
        // Names() without an argument is expected in alphabetical order, so a sorted copy of the
        // case's entries is compared.
        EXPECT_EQ(element.Names(), [&] {
            std::vector<std::string> sorted = c.entries;
            std::sort(sorted.begin(), sorted.end());
            return sorted;
        }()) << c.what;
        // The arguments are the group, S, the hazard 0.25 and whether scoring succeeded. With the
        // last one false both the predicted value and the probability must be missing, even though
        // an S was given.
        cox.Cox()->ExportScoreValue(0, c.s, 0.25, c.ok, element, cox.Cox()->GetTargetTrueValue(),
                                    cox.Cox()->GetTargetFalseValue());
        const Value& predicted = element["PredictedValue"];
        if (c.predicted < 0) {
            EXPECT_TRUE(predicted.IsMissing()) << c.what;
        } else {
            EXPECT_EQ(predicted.GetType(), Value::INTEGER_TYPE) << c.what;
            EXPECT_EQ(predicted.GetInteger(), c.predicted) << c.what;
        }
        const double probability = element["Probability"].GetReal();
        EXPECT_EQ(probability, c.ok ? std::max(c.s, 1.0 - c.s) : Value::SYSMISVALUE) << c.what;
        // Three entries mean the hazard flag alone, where "Probability_0" is the hazard, 0.25.
        if (c.entries.size() == 3) {
            EXPECT_EQ(element["Probability_0"].GetReal(), 0.25) << c.what;
        }
        // Four entries mean all probabilities, where the same name holds S: 0.3, with 0.7 in
        // "Probability_1".
        if (c.entries.size() == 4) {
            EXPECT_EQ(element["Probability_0"].GetReal(), c.s) << c.what;
            EXPECT_EQ(element["Probability_1"].GetReal(), 1.0 - c.s) << c.what;
        }
    }
}

// An empty field name and an absent setting, for which nullptr stands, must be refused alike. The
// casts give the list a single element type, without which it would not compile.
TEST(CoxScorer, FieldsWithoutATimeFieldGivesNoScorer) {
    for (const char* field : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
        std::vector<std::pair<std::string, std::string>> settings = {{"future_time_as", "Fields"}};
        if (field != nullptr) settings.emplace_back("time_field", field);
        Restored cox(Document("cox_pmml"), settings);
        EXPECT_EQ(cox.scorer, nullptr);
        EXPECT_TRUE(cox.status.IsError());
        EXPECT_EQ(cox.status.GetErrorCode(), 260003);
        // The error is formatted exactly once, under the same id as the status code.
        EXPECT_EQ(cox.formater.fIds, std::vector<int>{260003});
    }
}

TEST(CoxScorer, NumbersAreReadInTheClassicLocale) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Reading skips leading space and stops at the first character that cannot belong to the
    // number: " 3e1x" gives 30 and "2,5" gives 2, where a German reading would take the comma as
    // decimal point and give 2.5. Text without a leading number fails.
    const std::vector<Case> cases = {{"2.5", true, 2.5}, {"2,5", true, 2.0}, {" 3e1x", true, 30.0}, {"x2", false, 0.0},
                                     {"", false, 0.0}};
    // Starts as a copy of the current global locale. If the German one cannot be made, the
    // exception comes before the global locale is changed, and the restore at the end puts back
    // the same one.
    std::locale previous;
    try {
        previous = std::locale::global(std::locale("de_DE.UTF-8"));
    } catch (const std::runtime_error&) {
        // Without the German locale the classic reading is checked as it is.
    }
    for (const Case& c : cases) {
        double x = 0.0;
        EXPECT_EQ(CoxScorer::Str2Double(c.text, x), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(x, c.value) << c.text;
        }
    }
    int n = 0;
    EXPECT_TRUE(CoxScorer::Str2Int("-3", n));
    EXPECT_EQ(n, -3);
    // An integer is read up to the decimal point, so "12.7" is accepted as 12, not rounded to 13.
    EXPECT_TRUE(CoxScorer::Str2Int("12.7", n));
    EXPECT_EQ(n, 12);
    EXPECT_FALSE(CoxScorer::Str2Int("many", n));
    // Reached even after failed checks, because they are all EXPECTs. An ASSERT above would return
    // early and leave the German locale in place for the tests that follow.
    std::locale::global(previous);
}

TEST(CoxScorer, RealStrataAreKeyedAsTheModelKeysThem) {
    // Stratum values that six significant digits cannot tell apart: each record must find its
    // own stratum's largest time (11.4 and 26.5), so 20 is inside only for the second.
    std::string document = Document("cox_strata_pmml");
    // Replaces the first occurrence only. The ASSERT leaves just this lambda, so after a text that
    // is not found the test goes on with the document unchanged and a failure recorded.
    auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = document.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        document.replace(at, from.size(), to);
    };
    // The line breaks and indentation are part of the text searched for, so reformatting the
    // document would break this step. The type has to become double along with the values.
    replace("<DataField name=\"g\" optype=\"categorical\" dataType=\"integer\">\n      <Value value=\"1\"/>\n      <Value value=\"2\"/>",
            "<DataField name=\"g\" optype=\"categorical\" dataType=\"double\">\n      <Value value=\"1.0000001\"/>\n"
            "      <Value value=\"1.0000002\"/>");
    // The baseline strata must get the same new values as the field, or the records would find no
    // stratum of their own.
    replace("<BaselineStratum value=\"1\"", "<BaselineStratum value=\"1.0000001\"");
    replace("<BaselineStratum value=\"2\"", "<BaselineStratum value=\"1.0000002\"");
    Restored cox(document, {{"future_time_as", "Intervals"}, {"time_interval", "20"}, {"num_future_times", "1"}});
    ASSERT_NE(cox.Cox(), nullptr);
    ValueRecord out;
    ASSERT_TRUE(cox.scorer->Scorable(out).IsOK());
    for (const auto& [g, scored] : std::vector<std::pair<double, bool>>{{1.0000001, false}, {1.0000002, true}}) {
        ValueRecord input = Input({1, 0.5, "1", 0, 0, 0, 0}, true);
        // Overwrites the "1" from Input with the full double; printed with six digits, both strata
        // would read "1".
        input["g"] = g;
        ASSERT_TRUE(cox.scorer->Score(input, out).IsOK());
        EXPECT_EQ(Entry(out, 0, "Probability") != Value::SYSMISVALUE, scored) << g;
        // The limit belongs to the stratum of the record scored last, so it is read after Score in
        // each pass.
        EXPECT_EQ(cox.Cox()->GetMaxAllowedValueForTime(), scored ? 26.5 : 11.4) << g;
    }
}

TEST(CoxScorer, TheModelsFlagValueComesBeforeTheDataModels) {
    // The status field marked as a flag whose true value is 1; the data model says 0.
    std::string document = Document("cox_pmml");
    const std::string field = "<DataField name=\"status\" optype=\"categorical\" dataType=\"integer\">";
    // The position is checked before use, as the insert adds the length of the tag to it. The
    // extensions then land directly after the opening tag, as the field's first children.
    const size_t at = document.find(field);
    ASSERT_NE(at, std::string::npos);
    document.insert(at + field.size(), "<Extension name=\"measure\" value=\"flag\"/>"
                                       "<Extension name=\"flagTypeTrueValue\" value=\"1\"/>");
    const std::string dataModel = "<DataModel><Fields><Field name=\"status\"><Values><Value value=\"0\" flagValue=\"true\"/>"
                                  "<Value value=\"1\" flagValue=\"false\"/></Values></Field></Fields></DataModel>";
    Restored cox(document, {{"future_time_as", "Intervals"}, {"time_interval", "1"}, {"num_future_times", "1"},
                            {"InputDataModelForCox", dataModel}});
    ASSERT_NE(cox.Cox(), nullptr);
    EXPECT_EQ(cox.Cox()->GetTargetTrueValue(), "1");
    // The extension names only the true value. The false value must come out as "0" and not as the
    // "1" that the data model marks as false.
    EXPECT_EQ(cox.Cox()->GetTargetFalseValue(), "0");
    // A data model that does not parse leaves the values as they were.
    Restored broken(Document("cox_pmml"), {{"future_time_as", "Intervals"}, {"time_interval", "1"},
                                           {"num_future_times", "1"}, {"InputDataModelForCox", "<DataModel><Fields>"}});
    // An unreadable data model must not keep the scorer from being restored.
    ASSERT_NE(broken.Cox(), nullptr);
    EXPECT_EQ(broken.Cox()->GetTargetTrueValue(), "");
}

}  // namespace cox_scorer_test
