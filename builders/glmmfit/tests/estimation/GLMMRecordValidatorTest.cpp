// Which records the record validator lets into a fit and into scoring: tables of the roles'
// edge cases, the offset and the subject codes, short records and the repeated-subject watch.

#include "../design/DesignFixture.h"
#include "DisplayCapture.h"

#include "glmmfit/estimation/GLMMRecordValidator.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace glmm_record_validator_test {

using namespace glmmdesigntest;
using AkCommon_820::AkStatus;
using AkCommon_820::Record;
using AkGLMM_800::GLMMRecordValidator;
namespace C = GLMMConst_800;
namespace L = ReVero_820::AkLsqStatus;

// The tables try the library's missing marker and a plain NaN as separate inputs, because a record
// can bring either one and both have to be refused.
const double kMiss = AkCommon_820::AkMV::Missing();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The position in the list is the variable index, and the list's length becomes the record's
// length, so leaving off the last value is enough to make a short record.
Record MakeRecord(const std::vector<double>& values) {
    Record r(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) r[static_cast<int>(i)] = values[i];
    return r;
}

// Variables 0 y, 1 x (covariate), 2 subject (4 codes), 3 t (factor, 3 codes), 4 w (regression
// weight), 5 offset, 6 f (frequency weight). y ~ 1 + x + t, a random intercept by subject; with
// `repeated`, a residual over t by subject.
GLMMSettings Settings(bool repeated) {
    // The factor 3 stands before the covariate 1, the same order in which the two are added to the
    // settings below.
    const std::vector<int> vars = {3, 1};
    GLMMSettings s;
    s.SetInterceptUse(true);
    // The checks in here are EXPECT ones because an ASSERT macro returns without a value, which
    // does not compile in a function that returns GLMMSettings.
    EXPECT_TRUE(s.SetDependent(0));
    EXPECT_GT(s.AddFactor(3, 3), 0);
    EXPECT_GT(s.AddCovariate(1), 0);
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 1, {}, {1})));
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 1, {3})));
    EXPECT_TRUE(s.SetRegrWeightVar(4));
    EXPECT_TRUE(s.SetOffset(5));
    EXPECT_TRUE(s.SetFrequencyWeightVar(6));
    GLMMRandomSpec block;
    // An effect built without any variable stands for the intercept, so this block is the random
    // intercept within each code of variable 2.
    block.AddEffect(AkModelEffect());
    block.AddSubjectVar(2);
    EXPECT_TRUE(s.AddRandomSpec(block));
    // Without this block the settings keep their default residual, and the validator then has no
    // repeated levels to watch.
    if (repeated) {
        GLMMRandomSpec r;
        r.AddEffect(Effect(vars, 1, {3}));
        r.AddSubjectVar(2);
        r.SetCovarianceType(C::COVAR_UN);
        EXPECT_TRUE(s.SetRepeated(r));
    }
    return s;
}

// The design over one record per (subject, t) and the validator the model builder would set up
// from it: the settings' factors, then the subject variable.
struct ValidatorSetup {
    // The validator gets a raw pointer to the design held in here. Members are destroyed in
    // reverse order, so declaring the design first keeps it alive for as long as the validator
    // exists.
    BuiltDesign b;
    GLMMRecordValidator validator;
};

// Fills the caller's object in place, so that the design pointer given to the validator stays good
// after the return. It returns void because ASSERT_TRUE needs that.
void MakeSetup(ValidatorSetup& s, bool repeated) {
    aktest::VectorRecordSource rows;
    // Twelve rows, one for each pair of 4 subjects and 3 levels of t, so no level occurs twice
    // within a subject. Subject 2 with t 1, for example, gives y 2.0, x 1.0, both weights 1 and
    // offset 0.
    for (int subject = 0; subject < 4; ++subject)
        for (int t = 0; t < 3; ++t) rows.Add({1.0 + t, 0.5 * subject, double(subject), double(t), 1.0, 0.0, 1.0});
    // Each pair is a variable and its number of codes: the subject variable 2 has four, the factor
    // 3 has three.
    Build(s.b, Settings(repeated), rows, {{2, 4}, {3, 3}});
    ASSERT_TRUE(s.b.status.IsOK());
    // The two lists run in parallel: variable 3 goes with 3 codes and variable 2 with 4.
    // Reordering one without the other would give the factor the subject's range.
    s.validator.SetRecordInfo(s.b.design.get(), s.b.settings.GetVariableTypes(), {3, 2}, {3, 4},
                              AkConst::DEPENDENT_SINGLE, AkConst::DIST_NORMAL, 0);
}

// The starting point of the table cases: y 1.5, x 2.0, subject 1, t 2, regression weight 1, offset
// 0.5, frequency weight 2. Since this record is accepted as it stands, a refusal comes from the
// values a case changes.
const std::vector<double> kValid = {1.5, 2.0, 1.0, 2.0, 1.0, 0.5, 2.0};

// One changed copy of kValid and the answer expected for it. A case that is not valid but has code
// 0 is a quiet refusal: the record is left out and the status stays OK.
struct FitCase {
    const char* name;
    std::vector<std::pair<int, double>> changes;
    bool valid;
    long code;       // 0: the status stays OK
    int datumVar;    // discrete datum 1 of a 316
};

TEST(GLMMRecordValidator, FittingTable) {
    ValidatorSetup s;
    MakeSetup(s, false);
    // A category code has to be whole and lie between 0 and the number of categories less one:
    // with four subject codes 3 passes and 4 is an error. The code -1 is refused quietly as an
    // unknown category, while other bad codes set the status. The value -0.4 is there because
    // cutting off its fraction would give 0, a proper code.
    const std::vector<FitCase> cases = {
        {"valid record", {}, true, 0, 0},
        {"frequency weight 0", {{6, 0.0}}, false, 0, 0},
        {"frequency weight missing", {{6, kMiss}}, false, 0, 0},
        {"regression weight 0", {{4, 0.0}}, false, 0, 0},
        {"regression weight negative", {{4, -2.0}}, false, 0, 0},
        {"regression weight infinite", {{4, kInf}}, false, 0, 0},
        {"covariate missing", {{1, kMiss}}, false, 0, 0},
        {"covariate NaN", {{1, kNaN}}, false, 0, 0},
        {"target missing", {{0, kMiss}}, false, 0, 0},
        {"offset missing", {{5, kMiss}}, false, 0, 0},
        {"offset NaN", {{5, kNaN}}, false, 0, 0},
        {"offset infinite", {{5, -kInf}}, false, 0, 0},
        {"factor -0.4 is not whole", {{3, -0.4}}, false, L::kBadCategory, 3},
        {"factor -1 is an unknown category", {{3, -1.0}}, false, 0, 0},
        {"factor 3 with three categories", {{3, 3.0}}, false, L::kBadCategory, 3},
        {"factor 1.5", {{3, 1.5}}, false, L::kBadCategory, 3},
        {"factor 0", {{3, 0.0}}, true, 0, 0},
        {"subject 4 with four categories", {{2, 4.0}}, false, L::kBadCategory, 2},
        {"subject 0.5", {{2, 0.5}}, false, L::kBadCategory, 2},
        {"subject NaN", {{2, kNaN}}, false, L::kBadCategory, 2},
        {"subject -1", {{2, -1.0}}, false, 0, 0},
        {"subject 3", {{2, 3.0}}, true, 0, 0},
        // Variables are examined in index order: the first refusal decides.
        {"covariate missing before a bad factor", {{1, kMiss}, {3, 1.5}}, false, 0, 0},
        {"bad subject before a bad factor", {{2, 7.0}, {3, 1.5}}, false, L::kBadCategory, 2},
        {"bad factor before a zero weight", {{3, 1.5}, {6, 0.0}}, false, L::kBadCategory, 3},
    };
    for (const FitCase& c : cases) {
        // Each case starts from a fresh copy, so a change made for one case cannot decide the
        // next.
        std::vector<double> values = kValid;
        for (const auto& [var, value] : c.changes) values[var] = value;
        // A new status for each case keeps an error of an earlier record from being read as this
        // one's.
        AkStatus status;
        EXPECT_EQ(s.validator.IsValidRecord(MakeRecord(values), status), c.valid) << c.name;
        EXPECT_EQ(status.GetErrorCode(), c.code) << c.name;
        // A bad category also says where it was found: the discrete datum is the variable's index
        // and the scale datum the value as it stood in the record. For subject 7 beside factor 1.5
        // these are 2 and 7.0, which shows that the check stopped at the subject.
        if (c.code != 0) {
            EXPECT_TRUE(status.IsError()) << c.name;
            EXPECT_EQ(status.GetDiscreteDatum(1), c.datumVar) << c.name;
            const double expected = values[c.datumVar];
            // NaN is unequal even to itself, so the NaN subject needs a test of its own; EXPECT_EQ
            // would fail on the right answer.
            if (std::isnan(expected)) {
                EXPECT_TRUE(std::isnan(status.GetScaleDatum(1))) << c.name;
            } else {
                EXPECT_EQ(status.GetScaleDatum(1), expected) << c.name;
            }
        }
    }
}

TEST(GLMMRecordValidator, ShortRecordsAre315Everywhere) {
    ValidatorSetup s;
    MakeSetup(s, false);
    // Six values, while the highest variable in use is the frequency weight at index 6, so seven
    // are needed. The six present values are those of the valid record, which leaves the length as
    // the one reason to refuse.
    const Record shortRecord = MakeRecord({1.5, 2.0, 1.0, 2.0, 1.0, 0.5});
    AkStatus status;
    EXPECT_FALSE(s.validator.IsValidRecord(shortRecord, status));
    EXPECT_EQ(status.GetErrorCode(), L::kShortRecord);
    EXPECT_TRUE(status.IsError());
    // The status is cleared before the next call, since otherwise the error left by the previous
    // one would satisfy the check.
    status = AkStatus();
    EXPECT_FALSE(s.validator.IsValid4Scoring(shortRecord, C::LINEAR_PQL, status));
    EXPECT_EQ(status.GetErrorCode(), L::kShortRecord);
    status = AkStatus();
    EXPECT_FALSE(s.validator.EventsTrialsOK(shortRecord, status));
    EXPECT_EQ(status.GetErrorCode(), L::kShortRecord);
    // The form without a status has only its return value to tell of the short record.
    EXPECT_FALSE(s.validator.EventsTrialsOK(shortRecord));
    // A longer record is fine: the extra values are not looked at.
    std::vector<double> longer = kValid;
    // The eighth value is NaN because that would be refused in any numeric role, so acceptance
    // shows that index 7 is not read.
    longer.push_back(kNaN);
    status = AkStatus();
    EXPECT_TRUE(s.validator.IsValidRecord(MakeRecord(longer), status));
    EXPECT_TRUE(s.validator.EventsTrialsOK(MakeRecord(longer), status));
    EXPECT_TRUE(status.IsOK());
}

// One record with the answers for both linearizations. The code is the one expected from the PQL
// call; the MQL status is looked at only where MQL accepts the record.
struct ScoringCase {
    const char* name;
    std::vector<std::pair<int, double>> changes;
    bool validPQL;
    bool validMQL;
    long code;
};

TEST(GLMMRecordValidator, ScoringTable) {
    ValidatorSetup s;
    MakeSetup(s, false);
    // PQL scoring uses the subject's random effects and so needs a known subject code, while MQL
    // does without them and accepts the same record. The covariate, the offset and the fixed
    // factor enter both predictions, so a bad value there refuses both.
    const std::vector<ScoringCase> cases = {
        {"valid record", {}, true, true, 0},
        // A subject the encoder does not know comes as -1: its random effects are unknown.
        {"new subject", {{2, -1.0}}, false, true, 0},
        {"subject not whole", {{2, 1.5}}, false, true, L::kBadCategory},
        {"target, weights not looked at", {{0, kMiss}, {4, 0.0}, {6, kMiss}}, true, true, 0},
        {"covariate missing", {{1, kMiss}}, false, false, 0},
        {"offset missing", {{5, kMiss}}, false, false, 0},
        {"fixed factor unknown", {{3, -1.0}}, false, false, 0},
        {"fixed factor out of range", {{3, 3.0}}, false, false, L::kBadCategory},
    };
    for (const ScoringCase& c : cases) {
        std::vector<double> values = kValid;
        for (const auto& [var, value] : c.changes) values[var] = value;
        AkStatus pql;
        EXPECT_EQ(s.validator.IsValid4Scoring(MakeRecord(values), C::LINEAR_PQL, pql), c.validPQL) << c.name;
        EXPECT_EQ(pql.GetErrorCode(), c.code) << c.name;
        // MQL gets its own status: for subject 1.5 the PQL call has just set an error, while the
        // MQL call has to leave its status OK.
        AkStatus mql;
        EXPECT_EQ(s.validator.IsValid4Scoring(MakeRecord(values), C::LINEAR_MQL, mql), c.validMQL) << c.name;
        if (c.validMQL) {
            EXPECT_TRUE(mql.IsOK()) << c.name;
        }
    }
}

// The two answers come from different methods, IsValidRecord and EventsTrialsOK, and can differ
// for one record, so each has its own column.
struct EventsCase {
    const char* name;
    double events;
    double trials;  // the trials field; ignored with constant trials
    bool valid;
    bool eventsTrialsOK;
};

TEST(GLMMRecordValidator, EventsAndConstantTrials) {
    // 0 events, 1 x; ten trials for every record.
    GLMMSettings settings;
    settings.SetDistType(AkConst::DIST_BINOMIAL);
    ASSERT_TRUE(settings.SetEventsConstTrials(0, 10.0));
    ASSERT_GT(settings.AddCovariate(1), 0);
    GLMMRecordValidator validator;
    // This form takes the settings alone: no design is built, and the roles and the constant
    // number of trials come from there.
    validator.SetRecordInfo(settings);
    // The events have to lie between 0 and the constant 10, both ends included: 10 and 0 pass, 11
    // and -1 do not.
    const std::vector<EventsCase> cases = {
        {"10 of 10", 10.0, 0.0, true, true},
        {"11 of 10", 11.0, 0.0, false, true},
        {"0 of 10", 0.0, 0.0, true, true},
        {"negative events", -1.0, 0.0, false, true},
        {"missing events", kMiss, 0.0, false, true},
    };
    for (const EventsCase& c : cases) {
        AkStatus status;
        // Only the events and x go into the record; the table's trials value is not passed on,
        // because the model has no trials field.
        const Record r = MakeRecord({c.events, 1.0});
        EXPECT_EQ(validator.IsValidRecord(r, status), c.valid) << c.name;
        // Events out of range are a quiet refusal, so the status has to be OK for refused records
        // too.
        EXPECT_TRUE(status.IsOK()) << c.name;
        // Without a trials field there is nothing to compare.
        EXPECT_EQ(validator.EventsTrialsOK(r), c.eventsTrialsOK) << c.name;
    }
}

TEST(GLMMRecordValidator, EventsAndTrialsFields) {
    // 0 events, 1 trials, 2 x.
    GLMMSettings settings;
    settings.SetDistType(AkConst::DIST_BINOMIAL);
    ASSERT_TRUE(settings.SetEventsTrials(0, 1));
    ASSERT_GT(settings.AddCovariate(2), 0);
    GLMMRecordValidator validator;
    validator.SetRecordInfo(settings);
    // IsValidRecord wants whole, positive trials, whereas EventsTrialsOK compares the two numbers.
    // That is why 0 of 0 and 1 of 2.5 fail the first and pass the second. A missing number of
    // trials fails both.
    const std::vector<EventsCase> cases = {
        {"3 of 3", 3.0, 3.0, true, true},
        {"4 of 3", 4.0, 3.0, false, false},
        {"0 of 1", 0.0, 1.0, true, true},
        {"trials 0", 0.0, 0.0, false, true},
        {"trials not whole", 1.0, 2.5, false, true},
        {"trials missing", 1.0, kMiss, false, false},
        // The fitting check compares the whole part of the events; the events/trials test the
        // values themselves.
        {"3.5 of 3", 3.5, 3.0, true, false},
    };
    for (const EventsCase& c : cases) {
        AkStatus status;
        const Record r = MakeRecord({c.events, c.trials, 1.0});
        EXPECT_EQ(validator.IsValidRecord(r, status), c.valid) << c.name;
        EXPECT_TRUE(status.IsOK()) << c.name;
        // The status from the fitting check is passed on here, and it has to be OK after both
        // calls: a refused pair is told by the return value alone.
        EXPECT_EQ(validator.EventsTrialsOK(r, status), c.eventsTrialsOK) << c.name;
        EXPECT_TRUE(status.IsOK()) << c.name;
    }
}

TEST(GLMMRecordValidator, CategoricalTargetIsCheckedLikeAFactor) {
    // 0 target with three categories, 1 x; nominal multinomial fitted by the library path.
    GLMMSettings settings;
    settings.SetDistType(AkConst::DIST_NOMINAL_MULTINOMIAL);
    ASSERT_TRUE(settings.SetDependent(0));
    // There is no design to count the target's categories, so the size set here gives the range:
    // codes 0 to 2 are accepted.
    settings.SetDependentSize(3);
    ASSERT_GT(settings.AddCovariate(1), 0);
    GLMMRecordValidator validator;
    validator.SetRecordInfo(settings);
    // One status serves all three calls, so their order matters: the unknown category -1 has to
    // leave it OK before the code 3.0 sets the error.
    AkStatus status;
    EXPECT_TRUE(validator.IsValidRecord(MakeRecord({2.0, 1.0}), status));
    EXPECT_FALSE(validator.IsValidRecord(MakeRecord({-1.0, 1.0}), status));
    EXPECT_TRUE(status.IsOK());
    EXPECT_FALSE(validator.IsValidRecord(MakeRecord({3.0, 1.0}), status));
    EXPECT_EQ(status.GetErrorCode(), L::kBadCategory);
    EXPECT_EQ(status.GetDiscreteDatum(1), 0);
    EXPECT_EQ(status.GetScaleDatum(1), 3.0);
}

// The watch remembers levels from call to call, so one validator takes all the steps and their
// order is part of the test.
TEST(GLMMRecordValidator, RepeatedLevelTwiceInOneSubject) {
    ValidatorSetup s;
    MakeSetup(s, true);
    struct Step {
        double subject, t;
        bool valid;
    };
    // The same level in the next subject is accepted; a level twice within one is 230025 (and
    // the watch goes on).
    const std::vector<Step> steps = {{0, 0, true}, {0, 1, true}, {0, 1, false}, {0, 2, true},
                                     {1, 1, true}, {1, 0, true}, {1, 0, false}, {2, 0, true}};
    for (std::size_t k = 0; k < steps.size(); ++k) {
        std::vector<double> values = kValid;
        values[2] = steps[k].subject;
        values[3] = steps[k].t;
        AkStatus status;
        EXPECT_EQ(s.validator.IsValidRepeatedMeasures(MakeRecord(values), status), steps[k].valid) << "step " << k;
        EXPECT_EQ(status.GetErrorCode(), steps[k].valid ? 0 : AkGLMM_800::GLMMStatus::kDuplicatedRepeatedLevels)
            << "step " << k;
    }
}

TEST(GLMMRecordValidator, RepeatedGroupOpensASubject) {
    // 0 y, 1 t (3 codes), 2 subject (2), 3 g (2): the residual over t by subject in groups of g.
    const std::vector<int> vars = {1};
    GLMMSettings settings;
    settings.SetInterceptUse(true);
    ASSERT_TRUE(settings.SetDependent(0));
    GLMMRandomSpec repeated;
    repeated.AddEffect(Effect(vars, 1, {1}));
    repeated.AddSubjectVar(2);
    repeated.AddGroupVar(3);
    repeated.SetCovarianceType(C::COVAR_UN);
    // The kind table covers the four variables (none of them continuous).
    EXPECT_FALSE(settings.IsContinuous(3));
    ASSERT_TRUE(settings.SetRepeated(repeated));
    aktest::VectorRecordSource rows;
    // Twelve rows, one for each subject, group and level of t, so the design sees each combination
    // once.
    for (int subject = 0; subject < 2; ++subject)
        for (int g = 0; g < 2; ++g)
            for (int t = 0; t < 3; ++t) rows.Add({1.0, double(t), double(subject), double(g)});
    BuiltDesign b;
    Build(b, settings, rows, {{1, 3}, {2, 2}, {3, 2}});
    ASSERT_TRUE(b.status.IsOK());
    // The constructor takes the same arguments as SetRecordInfo. The parallel lists hold the
    // subject variable 2 and the group variable 3, with two codes each.
    GLMMRecordValidator validator(b.design.get(), b.settings.GetVariableTypes(), {2, 3}, {2, 2},
                                  AkConst::DEPENDENT_SINGLE, AkConst::DIST_NORMAL, 0);
    struct Step {
        double t, subject, g;
        bool valid;
    };
    // Step 2 has t 0 and subject 0 like step 0, but the group goes from 0 to 1, which starts a new
    // set of levels. Step 3 repeats step 2 exactly and is refused. Step 4 changes the subject
    // alone and step 5 the group alone, and both are accepted.
    const std::vector<Step> steps = {{0, 0, 0, true}, {1, 0, 0, true},  {0, 0, 1, true},
                                     {0, 0, 1, false}, {0, 1, 1, true}, {0, 1, 0, true}};
    for (std::size_t k = 0; k < steps.size(); ++k) {
        AkStatus status;
        const Record r = MakeRecord({1.0, steps[k].t, steps[k].subject, steps[k].g});
        EXPECT_EQ(validator.IsValidRepeatedMeasures(r, status), steps[k].valid) << "step " << k;
        EXPECT_EQ(status.GetErrorCode(), steps[k].valid ? 0 : AkGLMM_800::GLMMStatus::kDuplicatedRepeatedLevels)
            << "step " << k;
    }
}

TEST(GLMMRecordValidator, DefaultRepeatedBlockHasNoWatch) {
    ValidatorSetup s;
    MakeSetup(s, false);
    AkStatus status;
    // The same subject and level three times over: with a repeated block the second call would
    // already be refused.
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(s.validator.IsValidRepeatedMeasures(MakeRecord(kValid), status));
    EXPECT_TRUE(status.IsOK());
}

TEST(GLMMRecordValidator, StructureVariableWithoutRoleBecomesSubject) {
    ValidatorSetup s;
    MakeSetup(s, false);
    // Variable 2 given without a role: the design's count still bounds its codes.
    std::vector<AkConst::AkVariableType> types = s.b.settings.GetVariableTypes();
    // Only this copy of the types loses the role; the setup's settings keep theirs, and its design
    // is shared with the second validator.
    types[2] = AkConst::VAR_UNSPECIFIED;
    GLMMRecordValidator validator(s.b.design.get(), types, {3, 2}, {3, 4}, AkConst::DEPENDENT_SINGLE,
                                  AkConst::DIST_NORMAL, 0);
    std::vector<double> values = kValid;
    // The subject's codes are 0 to 3, so 4.0 is the first one beyond the range. It can be refused
    // only if the variable is still checked as a category.
    values[2] = 4.0;
    AkStatus status;
    EXPECT_FALSE(validator.IsValidRecord(MakeRecord(values), status));
    EXPECT_EQ(status.GetErrorCode(), L::kBadCategory);
    EXPECT_EQ(status.GetDiscreteDatum(1), 2);
}

TEST(GLMMRecordValidator, DisplayNamesEveryRole) {
    ValidatorSetup s;
    MakeSetup(s, false);
    const std::string text = displaytest::Captured([&] { s.validator.Display(); });
    const std::vector<std::string> expected = {"GLMMRecordValidator display start",
                                               "Variable roles in GLMMRecordValidator",
                                               "Dependent",
                                               "Covariate",
                                               "Subject",
                                               "Factor",
                                               "Regression Weight",
                                               "Offset variable",
                                               "Frequency weight",
                                               "Number of target categories",
                                               "Numbers of factor categories",
                                               "GLMMRecordValidator display end"};
    // Each search starts behind the previous match, so the names have to come in the listed order,
    // and a word already passed cannot serve a later entry.
    std::size_t at = 0;
    for (const std::string& e : expected) {
        const std::size_t found = text.find(e, at);
        // The loop has to stop on a miss: npos plus the length would wrap round to a small
        // position, and the following searches would start again near the front.
        ASSERT_NE(found, std::string::npos) << e << " in order, in\n" << text;
        at = found + e.size();
    }
}

}  // namespace glmm_record_validator_test
