// The scoring data pass fed by hand: records with the prediction the algorithm would hand over
// (predicted mean or events for a scale target, predicted category otherwise).

#include "glmmfit/estimation/GLMMGBlock.h"
#include "glmmfit/estimation/GLMMScoringDataPass.h"
#include "glmmfit/settings/GLMMRandomSpec.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "QuotedCsv.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/Record.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace glmm_scoring_data_pass_test {

using AkCommon_820::AkMV;
using AkCommon_820::Record;
using AkGLMM_800::GLMMRandomSpec;
using AkGLMM_800::GLMMScoringDataPass;
using AkGLMM_800::GLMMSettings;
using AkXML_820::IAkVariable;
using ReVero_820::AkModelEffect;

// Columns of every record: 0 target, 1 trials, 2 subject A, 3 frequency weight, 4 regression
// weight, 5 subject B, 6 repeated measure, 7 subject C.
constexpr int kNColumns = 8;
// The one code these tests expect both for a rejected record and for a request that does not suit
// the target.
constexpr long kInternalError = AkGLMM_800::GLMMStatus::kInternalError;

// The parameters follow the column order, so an argument's position is its column index. Both
// weights default to 1, which leaves unweighted counts unchanged in tests that name no weight
// variable.
Record Rec(double y, double trials, double subjectA, double f = 1.0, double r = 1.0, double subjectB = 0.0,
           double measure = 0.0, double subjectC = 0.0) {
    Record record(kNColumns);
    const double values[kNColumns] = {y, trials, subjectA, f, r, subjectB, measure, subjectC};
    for (int i = 0; i < kNColumns; ++i) record[i] = values[i];
    return record;
}

// A continuous target over [low, high]; the other columns continuous inputs.
AkXML_820::AkVarList ScaleVars(double low, double high) {
    // The target is added first so that its index is 0, the column that the settings name as
    // dependent. Its range also fixes the charts' grid: [0, 20] gives histogram bins and scatter
    // cells of width 1, and a value above the range falls into the last bin.
    AkXML_820::AkVarList vars;
    vars.AddContVar("y", "y", low, high, IAkVariable::TargetRole, false, 0);
    for (int i = 1; i < kNColumns; ++i) vars.AddContVar("v" + std::to_string(i), "", IAkVariable::InputRole);
    return vars;
}

// A categorical target with the given values (categories in that order).
AkXML_820::AkVarList CategoricalVars(const std::vector<std::string>& values) {
    // A record holds the position of its category in this list, not its text: with {"low", "mid",
    // "high"} a target of 2.0 means "high".
    AkXML_820::AkVarList vars;
    vars.AddCatVar("y", "y", values, IAkVariable::TargetRole);
    for (int i = 1; i < kNColumns; ++i) vars.AddContVar("v" + std::to_string(i), "", IAkVariable::InputRole);
    return vars;
}

// Settings for a target without trials. The check is EXPECT_TRUE because the ASSERT macros return
// without a value and so cannot be used in a function that returns one.
GLMMSettings Single(AkConst::DistType dist) {
    GLMMSettings s;
    s.SetDistType(dist);
    EXPECT_TRUE(s.SetDependent(0));
    s.IsContinuous(kNColumns - 1); // sizes the kind table over every column
    return s;
}

// A block with one default effect and the given subject columns, added in the caller's order. The
// order matters to the test that passes {5, 2} and expects the columns back sorted.
GLMMRandomSpec Block(const std::vector<int>& subjects) {
    GLMMRandomSpec spec;
    spec.AddEffect(AkModelEffect());
    for (int v : subjects) spec.AddSubjectVar(v);
    return spec;
}

// Returns a copy of the values of the first coordinate set with this feature name. If there is
// none, the test is marked as failed and the result is empty.
std::vector<double> Column(const AkXML_820::AkVariateData& data, const std::string& feature) {
    for (const AkXML_820::AkXMLCoordinates& c : data.fCoordinates)
        if (c.fFeature == feature) return c.fDoubleValues;
    ADD_FAILURE() << "no coordinates " << feature;
    return {};
}

// --- first-subject data ---------------------------------------------------------------------

struct FirstSubjectCase {
    const char* name;
    std::vector<double> subjects; // subject A per record
    // Expected number of stored target values: at most ten, and fewer when another subject comes
    // earlier.
    std::size_t stored;
    // True only if the first subject itself has an eleventh record. A record of another subject
    // ends the collection without setting it.
    bool hadMore;
};

// The target of each record is its own index, so comparing the stored values with 0, 1, 2, ...
// checks which records were kept as well as their order. In {4, 4, 4, 5, 4, 4} the 5 closes the
// collection for good: the two later records of subject 4 are not added, and three remain.
TEST(GLMMScoringDataPass, FirstSubjectStopsAtTenRecordsOrAtTheNextSubject) {
    const std::vector<FirstSubjectCase> cases = {
        {"twelve of one subject", std::vector<double>(12, 4.0), 10, true},
        {"exactly ten", std::vector<double>(10, 4.0), 10, false},
        {"eleven", std::vector<double>(11, 4.0), 10, true},
        {"other subject fourth", {4, 4, 4, 5, 4, 4}, 3, false},
        {"fractional parts equal", {4.2, 4.7, 4.0, 5.1}, 3, false},
        {"one record", {4}, 1, false},
    };
    GLMMSettings settings = Single(AkConst::DIST_NORMAL);
    // Column 2 becomes the subject variable through this random block; without a block that names
    // subjects nothing would be collected.
    ASSERT_TRUE(settings.AddRandomSpec(Block({2})));
    const AkXML_820::AkVarList vars = ScaleVars(0.0, 20.0);
    for (const FirstSubjectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new pass for each case, because the first subject is collected once per pass. The last
        // argument is the expected number of records; it need not match the number actually added.
        GLMMScoringDataPass pass(settings, vars, 50.0);
        for (std::size_t i = 0; i < c.subjects.size(); ++i)
            ASSERT_TRUE(pass.AddRecord(Rec(static_cast<double>(i), 0.0, c.subjects[i]), 1.0).IsOK());
        const AkGLMM_800::GLMMFirstSubjectData& first = pass.GetFirstSubjectData();
        EXPECT_EQ(first.subjectVars, std::vector<int>({2}));
        // Subject values are kept as integers. In the case {4.2, 4.7, 4.0, 5.1} the first three
        // all become 4 and count as one subject, while 5.1 becomes 5 and ends it.
        EXPECT_EQ(first.subjectValues, std::vector<int>({4}));
        ASSERT_EQ(first.targetValues.size(), c.stored);
        for (std::size_t i = 0; i < c.stored; ++i) EXPECT_EQ(first.targetValues[i], static_cast<double>(i));
        // Neither a trials variable nor a repeated effect is set, so these lists stay empty
        // instead of being filled with placeholders for each record.
        EXPECT_TRUE(first.trialsValues.empty());
        EXPECT_TRUE(first.repeatedValues.empty());
        EXPECT_EQ(first.hadMoreRecords, c.hadMore);
    }
}

TEST(GLMMScoringDataPass, SubjectVariablesComeFromTheCovarianceBlocks) {
    const AkXML_820::AkVarList vars = ScaleVars(0.0, 20.0);
    {   // no random block, default repeated block: nothing collected
        const GLMMSettings settings = Single(AkConst::DIST_NORMAL);
        GLMMScoringDataPass pass(settings, vars, 10.0);
        // Twelve records share the value 3 in column 2, enough to exceed the limit of ten, but no
        // block names that column as a subject, so the flag for more records stays false too.
        for (int i = 0; i < 12; ++i) ASSERT_TRUE(pass.AddRecord(Rec(1.0, 0.0, 3.0), 1.0).IsOK());
        EXPECT_TRUE(pass.GetFirstSubjectData().subjectVars.empty());
        EXPECT_TRUE(pass.GetFirstSubjectData().targetValues.empty());
        EXPECT_FALSE(pass.GetFirstSubjectData().hadMoreRecords);
    }
    {   // two blocks {5, 2} and {2, 7}: their union in ascending order; all three compared
        GLMMSettings settings = Single(AkConst::DIST_NORMAL);
        // Column 2 occurs in both blocks and must appear once in the union. The first block lists
        // 5 before 2, so the ascending order cannot come from the order of insertion.
        ASSERT_TRUE(settings.AddRandomSpec(Block({5, 2})));
        ASSERT_TRUE(settings.AddRandomSpec(Block({2, 7})));
        GLMMScoringDataPass pass(settings, vars, 10.0);
        ASSERT_TRUE(pass.AddRecord(Rec(1.0, 0.0, 1.0, 1.0, 1.0, 2.0, 0.0, 3.0), 1.0).IsOK());
        ASSERT_TRUE(pass.AddRecord(Rec(2.0, 0.0, 1.0, 1.0, 1.0, 2.0, 0.0, 3.0), 1.0).IsOK());
        // Only column 7 differs from the records before, 4 instead of 3. That is enough to end the
        // subject, so a comparison limited to the first block's columns 2 and 5 would wrongly keep
        // this record.
        ASSERT_TRUE(pass.AddRecord(Rec(3.0, 0.0, 1.0, 1.0, 1.0, 2.0, 0.0, 4.0), 1.0).IsOK());
        // This record has the first subject's values again but arrives after the collection
        // closed, so its target 4.0 is not stored.
        ASSERT_TRUE(pass.AddRecord(Rec(4.0, 0.0, 1.0, 1.0, 1.0, 2.0, 0.0, 3.0), 1.0).IsOK());
        const AkGLMM_800::GLMMFirstSubjectData& first = pass.GetFirstSubjectData();
        EXPECT_EQ(first.subjectVars, std::vector<int>({2, 5, 7}));
        // The values stand in the order of subjectVars: column 2 holds 1, column 5 holds 2 and
        // column 7 holds 3.
        EXPECT_EQ(first.subjectValues, std::vector<int>({1, 2, 3}));
        EXPECT_EQ(first.targetValues, std::vector<double>({1.0, 2.0}));
    }
    {   // a repeated block: its subjects, and its effect's factors as repeated measures
        GLMMSettings settings = Single(AkConst::DIST_NORMAL);
        ASSERT_GT(settings.AddFactor(6, 3), 0);
        const std::vector<int> factors = {6};
        AkModelEffect effect(1, 0, &factors);
        ASSERT_TRUE(effect.AddNewFactor(6, false));
        GLMMRandomSpec repeated;
        repeated.AddEffect(effect);
        repeated.AddSubjectVar(5);
        repeated.SetCovarianceType(GLMMConst_800::COVAR_UN);
        ASSERT_TRUE(settings.SetRepeated(repeated));
        GLMMScoringDataPass pass(settings, vars, 10.0);
        ASSERT_TRUE(pass.AddRecord(Rec(1.5, 0.0, 0.0, 1.0, 1.0, 9.0, 2.0), 1.0).IsOK());
        ASSERT_TRUE(pass.AddRecord(Rec(2.5, 0.0, 0.0, 1.0, 1.0, 9.0, 0.0), 1.0).IsOK());
        // Subject 8 follows subject 9 in column 5 and ends the collection, so neither this target
        // nor its measure 1 is stored.
        ASSERT_TRUE(pass.AddRecord(Rec(3.5, 0.0, 0.0, 1.0, 1.0, 8.0, 1.0), 1.0).IsOK());
        const AkGLMM_800::GLMMFirstSubjectData& first = pass.GetFirstSubjectData();
        EXPECT_EQ(first.subjectVars, std::vector<int>({5}));
        EXPECT_EQ(first.repeatedVars, std::vector<int>({6}));
        // One inner list per stored record, with one value per repeated variable, parallel to
        // targetValues: the record with target 1.5 has measure 2, the one with 2.5 has measure 0.
        EXPECT_EQ(first.repeatedValues, std::vector<std::vector<int>>({{2}, {0}}));
        EXPECT_EQ(first.targetValues, std::vector<double>({1.5, 2.5}));
    }
}

// --- events and trials ----------------------------------------------------------------------

TEST(GLMMScoringDataPass, EventsAndTrialsFillBarsScatterAndCells) {
    struct Case {
        const char* name;
        bool constantTrials;
    };
    // Both ways of giving the trials must lead to the same counts and charts. The records hold 10
    // in the trials column either way, and the constant is 10 as well, so only the stored trials
    // values differ.
    for (const Case c : {Case{"trials variable", false}, Case{"constant trials", true}}) {
        SCOPED_TRACE(c.name);
        GLMMSettings settings;
        settings.SetDistType(AkConst::DIST_BINOMIAL);
        ASSERT_TRUE(c.constantTrials ? settings.SetEventsConstTrials(0, 10.0) : settings.SetEventsTrials(0, 1));
        ASSERT_TRUE(settings.SetFrequencyWeightVar(3));
        // The first record has regression weight 5, but the expected counts below contain only its
        // frequency weight 2, so a regression weight that slipped into the counting would show.
        ASSERT_TRUE(settings.SetRegrWeightVar(4));
        settings.IsContinuous(kNColumns - 1);
        ASSERT_TRUE(settings.AddRandomSpec(Block({2})));
        const AkXML_820::AkVarList vars = ScaleVars(0.0, 10.0);
        GLMMScoringDataPass pass(settings, vars, 10.0);
        // y = 3 of t = 10 with 6 predicted, weight 2: predicted proportion 0.6 is an event.
        ASSERT_TRUE(pass.AddRecord(Rec(3.0, 10.0, 1.0, 2.0, 5.0), 6.0).IsOK());
        // y = 4 of 10 with 2 predicted, weight 1: predicted non-event.
        ASSERT_TRUE(pass.AddRecord(Rec(4.0, 10.0, 1.0, 1.0, 1.0), 2.0).IsOK());
        // 5 of 10 predicted: 2 * predicted = t counts as an event.
        ASSERT_TRUE(pass.AddRecord(Rec(1.0, 10.0, 1.0, 1.0, 1.0), 5.0).IsOK());

        // Elements are (observed, predicted), with 1 for the event. A record's trials all go to
        // the single predicted column, split by row into events and non-events and multiplied by
        // the frequency weight. The first record, 3 of 10 with weight 2, adds 6 to (1, 1) and 14
        // to (0, 1). The four cells sum to 40, the weighted number of trials.
        const ReVero_820::AkRectMatrix& cells = pass.GetClassification()->GetMatrix();
        EXPECT_EQ(cells.GetElem(1, 1), 3.0 * 2.0 + 1.0);
        EXPECT_EQ(cells.GetElem(0, 1), 7.0 * 2.0 + 9.0);
        EXPECT_EQ(cells.GetElem(1, 0), 4.0);
        EXPECT_EQ(cells.GetElem(0, 0), 6.0);

        const AkXML_820::AkVariateData* bars = pass.GetBarChartOfTarget();
        ASSERT_NE(bars, nullptr);
        // Event 6 + 4 + 1 = 11, non-event 14 + 6 + 9 = 29, shown as proportions of 40.
        EXPECT_DOUBLE_EQ(Column(*bars, "frequency")[0], 11.0 / 40.0);
        // The two bars are proportions of the weighted trials and sum to 1. Their order matches
        // the labels checked next, the event first.
        EXPECT_DOUBLE_EQ(Column(*bars, "frequency")[1], 29.0 / 40.0);
        ASSERT_FALSE(bars->fCoordinates.empty());
        EXPECT_EQ(bars->fCoordinates[0].fStringValues, std::vector<std::string>({"Event", "Non-Event"}));

        // Raw scatter points are the proportions (observed, predicted).
        const AkXML_820::AkVariateData* scatter = pass.GetScatterPlotInfo();
        ASSERT_NE(scatter, nullptr);
        ASSERT_GE(scatter->fCoordinates.size(), 2u);
        // Exact comparison works here: 3.0 / 10.0 is correctly rounded and gives the same double
        // as the literal 0.3, and likewise for the other points. The points follow the order of
        // the records and ignore their weights.
        EXPECT_EQ(scatter->fCoordinates[0].fDoubleValues, std::vector<double>({0.3, 0.4, 0.1}));
        EXPECT_EQ(scatter->fCoordinates[1].fDoubleValues, std::vector<double>({0.6, 0.2, 0.5}));
        EXPECT_EQ(scatter->fCoordinates[0].fField, "y");
        EXPECT_EQ(scatter->fCoordinates[1].fStatistic, "predicted");

        const AkGLMM_800::GLMMFirstSubjectData& first = pass.GetFirstSubjectData();
        // The first subject keeps the raw event counts, not the proportions shown in the scatter
        // plot.
        EXPECT_EQ(first.targetValues, std::vector<double>({3.0, 4.0, 1.0}));
        // A constant number of trials has no column to read, so nothing is stored per record.
        EXPECT_EQ(first.trialsValues,
                  c.constantTrials ? std::vector<double>() : std::vector<double>({10.0, 10.0, 10.0}));
        // Events and trials are shown as bars, so asking for a histogram gives null.
        EXPECT_EQ(pass.GetHistogramOfTarget(1.0), nullptr);
    }
}

TEST(GLMMScoringDataPass, InvalidEventsAndTrialsRecordsStoreAnErrorAndAddNothing) {
    struct Case {
        const char* name;
        double y, t, predicted;
    };
    // Each case breaks one condition for a valid record. Zero trials would make both proportions 0
    // / 0. The NaN prediction needs a check of its own kind: ordered comparisons with NaN are
    // false, so a test that only rejects values below zero or above the trials would let it
    // through.
    const std::vector<Case> cases = {
        {"predicted above trials", 3.0, 10.0, 11.0},
        {"events above trials", 11.0, 10.0, 5.0},
        {"negative events", -1.0, 10.0, 5.0},
        {"negative prediction", 3.0, 10.0, -0.5},
        {"zero trials", 0.0, 0.0, 0.0},
        {"NaN prediction", 3.0, 10.0, std::nan("")},
        {"missing events", AkMV::Missing(), 10.0, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GLMMSettings settings;
        settings.SetDistType(AkConst::DIST_BINOMIAL);
        ASSERT_TRUE(settings.SetEventsTrials(0, 1));
        settings.IsContinuous(kNColumns - 1);
        const AkXML_820::AkVarList vars = ScaleVars(0.0, 10.0);
        // The error stays in a pass once stored, so each case needs a new one to show that its own
        // record caused it.
        GLMMScoringDataPass pass(settings, vars, 10.0);
        const AkCommon_820::AkStatus bad = pass.AddRecord(Rec(c.y, c.t, 0.0), c.predicted);
        EXPECT_TRUE(bad.IsError());
        EXPECT_EQ(bad.GetErrorCode(), kInternalError);
        // The total stays at zero, which shows that the record is checked before its counts are
        // added and leaves no partial sum behind.
        EXPECT_EQ(pass.GetClassification()->GetTotalWeight(), 0.0);
        // A later good record is still counted, and the error is answered again.
        const AkCommon_820::AkStatus later = pass.AddRecord(Rec(3.0, 10.0, 0.0), 6.0);
        // AddRecord() answers with the status of the pass, not of the single record. An error from
        // an earlier record is therefore still seen by a caller that checks only the last call.
        EXPECT_EQ(later.GetErrorCode(), kInternalError);
        EXPECT_EQ(pass.GetStatus().GetErrorCode(), kInternalError);
        // Without a frequency weight the good record adds its trials, 3 events and 7 non-events.
        EXPECT_EQ(pass.GetClassification()->GetTotalWeight(), 10.0);
    }
}

// --- scale target: histogram, weights, scatter binning -----------------------------------------

TEST(GLMMScoringDataPass, ScatterIsBinnedFrom101Records) {
    // The count given to the constructor, not the number of records added, decides between raw
    // points and bins: both runs add the same three records.
    for (const double count : {100.0, 101.0}) {
        SCOPED_TRACE(count);
        const GLMMSettings settings = Single(AkConst::DIST_NORMAL);
        const AkXML_820::AkVarList vars = ScaleVars(0.0, 20.0);
        GLMMScoringDataPass pass(settings, vars, count);
        ASSERT_TRUE(pass.AddRecord(Rec(1.0, 0.0, 0.0), 1.5).IsOK());
        ASSERT_TRUE(pass.AddRecord(Rec(1.2, 0.0, 0.0), 1.6).IsOK());
        ASSERT_TRUE(pass.AddRecord(Rec(15.0, 0.0, 0.0), 14.0).IsOK());
        const AkXML_820::AkVariateData* scatter = pass.GetScatterPlotInfo();
        ASSERT_NE(scatter, nullptr);
        ASSERT_EQ(scatter->fCoordinates.size(), 3u);
        if (count < 101.0) {
            EXPECT_EQ(scatter->fCoordinates[0].fDoubleValues, std::vector<double>({1.0, 1.2, 15.0}));
        } else {
            // Cells of width 1 on [0, 20]: (1, 1) holds two records, (15, 14) one.
            EXPECT_EQ(scatter->fCoordinates[2].fDoubleValues, std::vector<double>({2.0, 1.0}));
            // A bin is drawn at the mean of its records, not at the centre of its cell: (1.0 +
            // 1.2) / 2 = 1.1 observed and (1.5 + 1.6) / 2 = 1.55 predicted, where the cell's
            // centre would be 1.5 on both axes.
            EXPECT_DOUBLE_EQ(scatter->fCoordinates[0].fDoubleValues[0], 1.1);
            EXPECT_DOUBLE_EQ(scatter->fCoordinates[1].fDoubleValues[0], 1.55);
        }
    }
}

TEST(GLMMScoringDataPass, HistogramWeighsByFrequencyTimesRegressionWeight) {
    GLMMSettings settings = Single(AkConst::DIST_NORMAL);
    ASSERT_TRUE(settings.SetFrequencyWeightVar(3));
    ASSERT_TRUE(settings.SetRegrWeightVar(4));
    const AkXML_820::AkVarList vars = ScaleVars(0.0, 20.0);
    GLMMScoringDataPass pass(settings, vars, 10.0);
    ASSERT_TRUE(pass.AddRecord(Rec(2.5, 0.0, 0.0, 2.0, 3.0), 2.0).IsOK());
    ASSERT_TRUE(pass.AddRecord(Rec(2.7, 0.0, 0.0, 1.0, 4.0), 2.0).IsOK());
    ASSERT_TRUE(pass.AddRecord(Rec(30.0, 0.0, 0.0, 1.0, 1.0), 2.0).IsOK()); // clamped to the last bin
    // A missing k does no harm for a normal target, whose statistics are only the mean and the
    // standard deviation.
    const AkXML_820::AkVariateData* hist = pass.GetHistogramOfTarget(AkMV::Missing());
    ASSERT_NE(hist, nullptr);
    // Bins of width 1 on [0, 20]: bin 2 weighs 2 * 3 + 1 * 4, bin 19 one; frequency weights
    // alone give the histogram's heights 3 and 1.
    const std::vector<double> heights = Column(*hist, "frequency");
    // Only bins with weight are returned: two of the twenty.
    ASSERT_EQ(heights.size(), 2u);
    // The first two records give 2 + 1 = 3 and the clamped one gives 1. Weights multiplied by the
    // regression weight would sum to 6 + 4 + 1 = 11 instead.
    EXPECT_EQ(heights[0] + heights[1], 4.0);
    EXPECT_EQ(hist->fStatNames, std::vector<std::string>({"mean", "stdDeviation"}));
    EXPECT_EQ(pass.GetBarChartOfTarget(), nullptr);
    EXPECT_EQ(pass.GetClassification(), nullptr);
}

// The golden file's data and moments (tools/refgen/glmmfit_target_histogram.R).
std::map<std::string, std::vector<double>> ReadTargetHistogramReference() {
    const quotedcsv::CsvTable t =
        quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/target_histogram_r.csv");
    // The table holds one value per row. Rows with the same quantity are appended in file order,
    // so y and f become parallel vectors, while a moment is a vector with one element.
    std::map<std::string, std::vector<double>> ref;
    for (const quotedcsv::CsvRow& r : t.rows)
        ref[r[t.Column("quantity")].text].push_back(quotedcsv::ParseNumber(r[t.Column("value")].text));
    return ref;
}

// Names and values are parallel lists, so the index of the name finds the value. An absent name
// marks the test as failed and returns the missing value.
double Stat(const AkXML_820::AkVariateData& data, const std::string& name) {
    for (std::size_t i = 0; i < data.fStatNames.size(); ++i)
        if (data.fStatNames[i] == name) return data.fStatValues[i];
    ADD_FAILURE() << "no statistic " << name;
    return AkMV::Missing();
}

TEST(GLMMScoringDataPass, HistogramStatisticsMatchR) {
    const auto ref = ReadTargetHistogramReference();
    const std::vector<double>& y = ref.at("y");
    const std::vector<double>& f = ref.at("f");
    const double k = ref.at("k")[0];
    struct Case {
        AkConst::DistType dist;
        std::vector<std::pair<std::string, std::string>> stats; // (name, reference quantity)
    };
    const std::vector<Case> cases = {
        {AkConst::DIST_GAMMA, {{"shape", "gamma_shape"}, {"rate", "gamma_rate"}}},
        {AkConst::DIST_INVERSE_GAUSSIAN, {{"shape", "invgauss_shape"}}},
        {AkConst::DIST_NEGATIVE_BINOMIAL, {{"r", "nb_r"}, {"p", "nb_p"}}},
        {AkConst::DIST_POISSON, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.dist));
        GLMMSettings settings = Single(c.dist);
        ASSERT_TRUE(settings.SetFrequencyWeightVar(3));
        const AkXML_820::AkVarList vars = ScaleVars(0.0, 10.0);
        GLMMScoringDataPass pass(settings, vars, 10.0);
        // The target itself serves as the prediction, since the histogram statistics depend only
        // on the observed values and their weights.
        for (std::size_t i = 0; i < y.size(); ++i) ASSERT_TRUE(pass.AddRecord(Rec(y[i], 0.0, 0.0, f[i]), y[i]).IsOK());
        const AkXML_820::AkVariateData* hist = pass.GetHistogramOfTarget(k);
        ASSERT_NE(hist, nullptr);
        // Running weighted moments against R's two-pass ones: a few ulps of the result.
        constexpr double kTol = 1e-12;
        EXPECT_NEAR(Stat(*hist, "mean"), ref.at("mean")[0], kTol * ref.at("mean")[0]);
        // Negative binomial and Poisson targets report the mean without a standard deviation. The
        // statistics of the distribution thus start at index 1 for these two and at index 2 for
        // the others.
        const bool tracked = c.dist != AkConst::DIST_NEGATIVE_BINOMIAL && c.dist != AkConst::DIST_POISSON;
        if (tracked) {
            EXPECT_NEAR(Stat(*hist, "stdDeviation"), ref.at("stdDeviation")[0], kTol);
        }
        // Checking the size first keeps the indexing below in range and rules out extra entries: 2
        // + 2 for gamma, 2 + 1 for inverse Gaussian, 1 + 2 for negative binomial and 1 for
        // Poisson.
        ASSERT_EQ(hist->fStatNames.size(), (tracked ? 2u : 1u) + c.stats.size());
        for (std::size_t i = 0; i < c.stats.size(); ++i) {
            EXPECT_EQ(hist->fStatNames[(tracked ? 2 : 1) + i], c.stats[i].first);
            const double expected = ref.at(c.stats[i].second)[0];
            EXPECT_NEAR(Stat(*hist, c.stats[i].first), expected, kTol * std::fabs(expected));
        }
        // The statistics are appended once: a second request (with another k) changes nothing.
        const std::vector<std::string> names = hist->fStatNames;
        // The names and values are copied before the second request because it returns the same
        // object; comparing that object with hist afterwards would compare it with itself.
        const std::vector<double> values = hist->fStatValues;
        const AkXML_820::AkVariateData* again = pass.GetHistogramOfTarget(2.0 * k);
        EXPECT_EQ(again, hist);
        EXPECT_EQ(again->fStatNames, names);
        EXPECT_EQ(again->fStatValues, values);
    }
}

TEST(GLMMScoringDataPass, HistogramStatisticsEdgeCases) {
    struct Case {
        const char* name;
        AkConst::DistType dist;
        std::vector<double> y;
        // Given to the histogram request, not to the pass. Only the negative binomial cases depend
        // on it; the normal case passes 0.5 and still gets just the mean and the standard
        // deviation.
        double k;
        std::vector<std::string> names;
        // Parallel to names. The variance divides by n - 1: for 2, 4, 6 it is (4 + 0 + 4) / 2 = 4.
        // The inverse Gaussian shape is m^3 / s^2 = 64 / 4 = 16.
        std::vector<double> values;
    };
    // Gamma with m = 4, s = 2 (data 2, 4, 6: s^2 = 4): shape 4, rate 1; s = 0 gives neither.
    // Negative binomial with m = 2 (data 1, 3): k = 0.5 gives r = 2, p = 0.5; k = 0 only
    // p = 1; a missing k neither; m k + 1 = 0 (k = -0.5) no p.
    const std::vector<Case> cases = {
        {"gamma", AkConst::DIST_GAMMA, {2, 4, 6}, 0.0, {"mean", "stdDeviation", "shape", "rate"}, {4, 2, 4, 1}},
        {"gamma constant", AkConst::DIST_GAMMA, {4, 4, 4}, 0.0, {"mean", "stdDeviation"}, {4, 0}},
        {"inverse Gaussian", AkConst::DIST_INVERSE_GAUSSIAN, {2, 4, 6}, 0.0,
         {"mean", "stdDeviation", "shape"}, {4, 2, 16}},
        {"negative binomial", AkConst::DIST_NEGATIVE_BINOMIAL, {1, 3}, 0.5, {"mean", "r", "p"}, {2, 2, 0.5}},
        {"negative binomial k 0", AkConst::DIST_NEGATIVE_BINOMIAL, {1, 3}, 0.0, {"mean", "p"}, {2, 1}},
        {"negative binomial k missing", AkConst::DIST_NEGATIVE_BINOMIAL, {1, 3}, AkMV::Missing(), {"mean"}, {2}},
        {"negative binomial m k = -1", AkConst::DIST_NEGATIVE_BINOMIAL, {1, 3}, -0.5, {"mean", "r"}, {2, -2}},
        {"normal", AkConst::DIST_NORMAL, {2, 4, 6}, 0.5, {"mean", "stdDeviation"}, {4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GLMMSettings settings = Single(c.dist);
        const AkXML_820::AkVarList vars = ScaleVars(0.0, 10.0);
        GLMMScoringDataPass pass(settings, vars, 10.0);
        for (double v : c.y) ASSERT_TRUE(pass.AddRecord(Rec(v, 0.0, 0.0), v).IsOK());
        const AkXML_820::AkVariateData* hist = pass.GetHistogramOfTarget(c.k);
        ASSERT_NE(hist, nullptr);
        // The whole list is compared because a statistic that cannot be computed must be left out,
        // not listed with a missing value. At k = -0.5, r = 1 / k = -2 is still listed, while p =
        // 1 / (m k + 1) would divide by zero and is absent.
        EXPECT_EQ(hist->fStatNames, c.names);
        ASSERT_EQ(hist->fStatValues.size(), c.values.size());
        for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_NEAR(hist->fStatValues[i], c.values[i], 1e-13);
    }
}

// --- categorical target -----------------------------------------------------------------------

TEST(GLMMScoringDataPass, CategoricalTargetCountsBarsAndCellsByFrequencyWeight) {
    GLMMSettings settings = Single(AkConst::DIST_NOMINAL_MULTINOMIAL);
    ASSERT_TRUE(settings.SetFrequencyWeightVar(3));
    ASSERT_TRUE(settings.SetRegrWeightVar(4));
    const AkXML_820::AkVarList vars = CategoricalVars({"low", "mid", "high"});
    GLMMScoringDataPass pass(settings, vars, 500.0);
    // (observed, predicted, f, r): the regression weight never counts for a category.
    ASSERT_TRUE(pass.AddRecord(Rec(0.0, 0.0, 0.0, 2.0, 7.0), 0.0).IsOK());
    ASSERT_TRUE(pass.AddRecord(Rec(2.0, 0.0, 0.0, 1.0, 7.0), 1.0).IsOK());
    ASSERT_TRUE(pass.AddRecord(Rec(2.0, 0.0, 0.0, 3.0, 1.0), 2.0).IsOK());
    // The weight of zero is no error: the record is accepted but reaches neither the cells nor the
    // bars.
    ASSERT_TRUE(pass.AddRecord(Rec(1.0, 0.0, 0.0, 0.0, 1.0), 1.0).IsOK()); // weight 0: ignored
    const ReVero_820::AkClassificationMatrix* classification = pass.GetClassification();
    ASSERT_NE(classification, nullptr);
    const ReVero_820::AkRectMatrix& cells = classification->GetMatrix();
    EXPECT_EQ(cells.GetElem(0, 0), 2.0);
    EXPECT_EQ(cells.GetElem(2, 1), 1.0);
    EXPECT_EQ(cells.GetElem(2, 2), 3.0);
    // The sum of the frequency weights 2 + 1 + 3. With the regression weights it would be 14 + 7 +
    // 3 = 24.
    EXPECT_EQ(classification->GetTotalWeight(), 6.0);

    const AkXML_820::AkVariateData* bars = pass.GetBarChartOfTarget();
    ASSERT_NE(bars, nullptr);
    // Weights, not proportions; only the bars with weight.
    EXPECT_EQ(Column(*bars, "frequency"), std::vector<double>({2.0, 4.0}));
    // "mid" has no bar because its only record has weight zero. The labels are filtered together
    // with the weights, so both lists stay parallel.
    EXPECT_EQ(bars->fCoordinates[0].fStringValues, std::vector<std::string>({"low", "high"}));

    EXPECT_EQ(pass.GetHistogramOfTarget(1.0), nullptr);
    // This must be checked before the scatter plot is requested. An unsuitable histogram request
    // only returns null, whereas the scatter request below stores an error that stays in the pass.
    EXPECT_TRUE(pass.GetStatus().IsOK());
    // No scatter plot for a categorical target: null and the error stored.
    EXPECT_EQ(pass.GetScatterPlotInfo(), nullptr);
    EXPECT_EQ(pass.GetStatus().GetErrorCode(), kInternalError);
}

// A record the model could not score comes with a missing predicted category: its target still
// counts in the bar chart, but it gets no cell (converting the missing value to a category index
// would be undefined).
TEST(GLMMScoringDataPass, UnscoredRecordGetsNoClassificationCell) {
    GLMMSettings settings = Single(AkConst::DIST_NOMINAL_MULTINOMIAL);
    const AkXML_820::AkVarList vars = CategoricalVars({"low", "mid", "high"});
    GLMMScoringDataPass pass(settings, vars, 500.0);
    // The two huge values are neither missing nor NaN, yet converting a double outside the range
    // of the integer type is undefined in C++. A range check is needed before the conversion, not
    // just a test for missing values. Unlike a NaN prediction for events and trials, such a record
    // is no error.
    for (const double predicted : {AkCommon_820::AkMV::Missing(), std::nan(""), 1e300, -1e300})
        ASSERT_TRUE(pass.AddRecord(Rec(1.0, 0.0, 0.0, 1.0, 1.0), predicted).IsOK());
    ASSERT_TRUE(pass.AddRecord(Rec(1.0, 0.0, 0.0, 1.0, 1.0), 1.0).IsOK());
    const ReVero_820::AkClassificationMatrix* classification = pass.GetClassification();
    ASSERT_NE(classification, nullptr);
    // Only the last record, with a valid prediction, has a cell.
    EXPECT_EQ(classification->GetTotalWeight(), 1.0);
    EXPECT_EQ(classification->GetMatrix().GetElem(1, 1), 1.0);
    // The single bar is "mid" with weight 5: the four unscored records and the scored one.
    EXPECT_EQ(Column(*pass.GetBarChartOfTarget(), "frequency"), std::vector<double>({5.0}));
}

TEST(GLMMScoringDataPass, UnknownTargetFormIsAnErrorFromConstruction) {
    GLMMSettings settings; // no dependent: form 0
    settings.IsContinuous(kNColumns - 1);
    const AkXML_820::AkVarList vars = ScaleVars(0.0, 10.0);
    GLMMScoringDataPass pass(settings, vars, 10.0);
    // A constructor cannot return a status, so the error is stored and read from the pass before
    // the first record is added.
    EXPECT_EQ(pass.GetStatus().GetErrorCode(), kInternalError);
    EXPECT_TRUE(pass.GetStatus().IsError());
    // The record itself is ordinary; the answer is the error stored at construction.
    EXPECT_EQ(pass.AddRecord(Rec(1.0, 0.0, 0.0), 1.0).GetErrorCode(), kInternalError);
    EXPECT_EQ(pass.GetHistogramOfTarget(1.0), nullptr);
    EXPECT_EQ(pass.GetBarChartOfTarget(), nullptr);
    EXPECT_EQ(pass.GetClassification(), nullptr);
}

// --- display and the G block ----------------------------------------------------------------

TEST(GLMMScoringDataPass, DisplayWritesTheSectionsInOrder) {
    std::ostringstream out;
    std::ostream* previous = AkDisplay_820::GetOutStream();
    // Display() takes no stream and writes to the one set here, so the text can be collected and
    // searched.
    AkDisplay_820::SetOutStream(out);
    {
        GLMMSettings settings;
        settings.SetDistType(AkConst::DIST_BINOMIAL);
        ASSERT_TRUE(settings.SetEventsTrials(0, 1));
        settings.IsContinuous(kNColumns - 1);
        ASSERT_TRUE(settings.AddRandomSpec(Block({2})));
        const AkXML_820::AkVarList vars = ScaleVars(0.0, 10.0);
        GLMMScoringDataPass pass(settings, vars, 10.0);
        ASSERT_TRUE(pass.AddRecord(Rec(3.0, 10.0, 1.0), 6.0).IsOK());
        pass.Display();

        AkGLMM_800::GLMMGBlock block;
        block.randomSpecIndex = 1;
        block.groupVars = {4};
        // Each group pairs its category values with its block of G; here the value 2 comes with a
        // matrix of order 2.
        block.groups.push_back({{2}, ReVero_820::AkSymMatrix(2, true)});
        AkGLMM_800::GLMMGBlock copy;
        copy = block;
        // Changing the source after the assignment shows that the copy owns its groups: it must
        // still hold 2, not 9.
        block.groups[0].first[0] = 9;
        EXPECT_EQ(copy.groups[0].first[0], 2);
        // The copy is displayed, not the source, so the block's lines expected below also show
        // that the assigned object can be written out.
        copy.Display();
    }
    AkDisplay_820::SetOutStream(*previous);
    const std::string text = out.str();
    std::size_t at = 0;
    for (const char* line : {"GLMMScoringDataPass display start", "Index of the trials variable",
                             "Begin display of GLMMFirstSubjectData", "Values of the trials variable",
                             "Had more records?", "End display of GLMMFirstSubjectData",
                             "The histogram of observed target", "The bar chart of the observed target",
                             "The scatter plot info for predicted vs observed target",
                             "Classification matrix for categorical target", "GLMMScoringDataPass display end",
                             "Begin display of GLMMBlock", "Index of the random specification",
                             "Number of groups", "Group category values", "Block of G matrix:",
                             "End display of GLMMBlock"}) {
        // The search starts at the previous match, not at the beginning, so a line that occurs
        // only before its predecessor counts as not found. This checks the order of the sections
        // as well as their presence, first for the pass and then for the block.
        const std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found;
    }
}

}  // namespace glmm_scoring_data_pass_test
