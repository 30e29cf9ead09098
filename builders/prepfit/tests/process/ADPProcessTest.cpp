// Whole builds through the process: the plan of seven passes, the derived fields with their
// working and final names, the exclusions, the summaries, cancels and the record-source faults.
#include "prepfit/component/ADPCancelInfo.h"
#include "prepfit/component/ADPStatus.h"
#include "prepfit/component/ADPWarning.h"
#include "prepfit/process/ADPProcess.h"
#include "prepfit/transformation/ADPTransformRule.h"
#include "prepfit/transformation/ADPTransformRules.h"

#include "process/ADPEveryOptionFixture.h"
#include "process/ADPProcessFixture.h"
#include "statistics/ADPStatisticsFixture.h"

#include "QuotedCsv.h"

#include "statbase/protocol/ProgressListener.h"
#include "statbase/variables/AkCatVar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace adp_process_test {

using namespace AkADP_8_0_0;
using namespace ADPOperation_8_0_0;
using adptest::BuildDictionary;
using adptest::BuildRows;
using adptest::BuildSettings;
using adptest::BuildsR;
using adptest::EveryOption;
using adptest::EveryOptionBuild;
using ADPTransformation_8_0_0::ADPTransformRule;
namespace Status = AkADP_8_0_0::ADPStatus;

std::string Op(const ADPOperationInfo& o) { return std::to_string(o.GetStep()) + "," + std::to_string(o.GetAction()); }

std::string Numbers(const std::vector<double>& v) {
    std::ostringstream out;
    for (double x : v) out << ' ' << x;
    return out.str();
}

// Every field (name, origin, class, exclusion), then the summaries.
std::string Dump(const ADPProcess& process) {
    std::ostringstream out;
    const ADPVariableHandleList& fields = process.GetVariableHandleList();
    for (int i = 0; i < fields.Size(); ++i) {
        const ADPVariableHandleInfo* f = fields.GetVar(i);
        out << i << ' ' << f->GetVariableName() << " class " << fields.GetClassOfField(i);
        if (f->IsDerived()) out << " from " << f->GetTransformRule()->GetRefVarIndex(0) << " by " << Op(f->GetTransformRule()->GetOperationInfo());
        if (f->IsExcluded()) out << " excluded " << Op(f->GetExcludedOperation());
        out << '\n';
    }
    const ADPSummary_8_0_0::ADPSummaries& s = process.GetSummary();
    for (const auto* step : s.GetStepSum().GetStepSumInfos()) {
        if (step == nullptr) continue;
        out << "step " << step->GetStep() << " in " << step->GetNumOfInputFeatures() << " out " << step->GetNumOfOutputFeatures();
        for (const auto* a : step->GetActionInfos()) out << " [" << a->GetActionStep() << Numbers(a->GetNumericParam()) << ']';
        out << '\n';
    }
    out << "counts";
    for (int a = 0; a <= kMaxAction; ++a) {
        if (s.GetStepSum().GetNumOfEachAction()[a] != 0) out << ' ' << a << ':' << s.GetStepSum().GetNumOfEachAction()[a];
    }
    const auto& p = s.GetProcessSum();
    out << "\nprocess " << p.GetTargetNumber() << ' ' << p.GetOriginalInputFieldsNumber() << ' ' << p.GetRecommendedTotalNumber() << ' '
        << p.GetRecOriginalFieldsNumber() << ' ' << p.GetRecTransOfOrigFieldsNumber() << ' ' << p.GetRecDerivedFromDateTimeNumber()
        << ' ' << p.GetRecConstructedNumber() << ' ' << p.GetRecTargetNumber() << ' ' << p.GetRecTransTargetNumber() << ' '
        << p.GetOriginalNotUsedNumber() << '\n';
    const auto& chains = s.GetVariableSum();
    for (size_t i = 0; i < chains.size(); ++i) {
        if (chains[i] == nullptr) continue;
        out << "chain " << i << ':';
        for (const auto* a : chains[i]->GetVarActionSum()) out << " (" << Op(a->GetOperation()) << Numbers(a->GetNumericParam()) << ')';
        for (const std::string& name : chains[i]->GetOriginalField()) out << ' ' << name;
        out << '\n';
    }
    return out.str();
}

TEST(ADPProcessTest, BuildWithTextDateAndTimeFields) {
    const auto settings = BuildSettings();
    const auto dictionary = BuildDictionary();
    ADPCancelInfo cancel;
    ADPWarning warnings;
    ADPProcess process(*settings, dictionary, cancel);
    process.SetWarningCollector(&warnings);
    aktest::VectorRawRecordSource source(BuildRows());
    const AkCommon_820::AkStatus status = process.HandleData(source);
    // Every pass rewinds the source, the skipped outlier pass and the last one included.
    EXPECT_EQ(source.PassCount(), 7);
    EXPECT_EQ(process.GetDataPasses().size(), 7u);
    // Unsupervised merging is on by default although the build has a target.
    EXPECT_EQ(status, Status::Warning(Status::kUnsupervisedWithTarget));
    // The latest usable born day is 11080, 123 days after the reference: months are kept. The
    // latest usable clock is 2400 seconds: minutes are kept. Only name has trailing blanks.
    const std::string expected =
        "0 fw class 6\n"
        "1 aw class 7\n"
        "2 name class 0 excluded 1,1\n"
        "3 code class 0 excluded 9,37\n"
        "4 born class 0 excluded 2,15\n"
        "5 clock class 0 excluded 2,15\n"
        "6 stamp class 0 excluded 2,15\n"
        "7 x class 0 excluded 7,30\n"
        "8 t class 4\n"
        "9 name_TrimString class 3 from 2 by 1,1 excluded 7,31\n"
        "10 code_TrimString class 3 from 3 by 1,1 excluded 1,2\n"
        "11 born_Year class 2 from 4 by 2,6 excluded 3,19\n"
        "12 born_DurationYears class 2 from 4 by 2,3 excluded 2,16\n"
        "13 born_DurationMonths class 2 from 4 by 2,4 excluded 10,39\n"
        "14 born_DurationDays class 2 from 4 by 2,5 excluded 2,16\n"
        "15 clock_DurationHours class 2 from 5 by 2,9 excluded 2,17\n"
        "16 clock_DurationMinutes class 2 from 5 by 2,10 excluded 10,39\n"
        "17 clock_DurationSeconds class 2 from 5 by 2,11 excluded 2,17\n"
        // Every usable born day lies in 2000: the year is constant and screened out. x
        // (user-missing 99 in row 7) and the trimmed name ("n/a" in row 7) have missing values.
        "18 x_ReplaceMissingCont class 3 from 7 by 7,30 excluded 10,39\n"
        "19 name_TrimString_ReplaceMissingNominal class 3 from 9 by 7,31 excluded 9,37\n"
        "20 born_months class 2 from 13 by 10,39\n"
        "21 clock_minutes class 2 from 16 by 10,39\n"
        "22 x_transformed class 3 from 18 by 10,39\n"
        // The nominal features are reordered in the first bivariate pass.
        "23 code_transformed class 3 from 3 by 9,37\n"
        "24 name_transformed class 3 from 19 by 9,37\n"
        // Counts leave out the target: 6 fields before trimming, 8 after it, 15 with the date
        // and time fields, 13 after the choice of twins, 6 after the choice of durations.
        "step 1 in 6 out 13 [1]\n"
        "step 2 in 8 out 6 [6] [4 10957] [10 0]\n"
        "step 3 in 6 out 5 [19]\n"
        "step 4 in 5 out 5\n"
        "step 7 in 5 out 5 [30] [31]\n"
        "step 9 in 5 out 5 [37]\n"
        "step 10 in 5 out 5 [39 0 1]\n"
        "counts 1:1 4:1 6:1 10:1 19:1 30:1 31:1 37:2 39:3\n"
        "process 1 6 5 0 3 2 0 1 0 6\n"
        "chain 20: (10,39) (2,4 10957) born\n"
        "chain 21: (10,39) (2,10 0) clock\n"
        // The mean of x over the usable rows 0, 1, 5, 6 with weights fw aw:
        // (1.5 + 2.5 * 3 + 6 * 0.001 + 7 * 4) / 8.001 = 4.62517...
        "chain 22: (10,39) (7,30 4.62517) x\n"
        "chain 23: (9,37) code\n"
        "chain 24: (9,37) (7,31) (1,1) name\n";
    EXPECT_EQ(Dump(process), expected);
    // The first bivariate pass planned its operations from the fields then valid.
    const std::vector<ADPOperationInfo> bivariate = {ADPOperationInfo(kHandleCategoricalFeatures, kReorderCatFeature),
                                                     ADPOperationInfo(kHandleCategoricalFeatures, kExcludeCatFeature)};
    EXPECT_EQ(process.GetDataPasses()[4]->GetOperations(), bivariate);
    // Rows 2, 3 and 4 are dropped for their frequency weights (0.4 rounds to 0, -1.6, NaN) and
    // counted once, although every pass drops them.
    AkCommon_820::AkStatus dropped = Status::Warning(Status::kRecordsDroppedForWeight);
    dropped.SetDiscreteDatum(0, 3);
    const std::vector<AkCommon_820::AkStatus> expectedWarnings = {dropped,
                                                                  Status::Warning(Status::kUnsupervisedWithTarget)};
    EXPECT_EQ(warnings.GetWarning(), expectedWarnings);
}

// A build of the fixture with a cancel object, a listener, or a source with a fault.
struct Build {
    std::unique_ptr<ADPSettings> settings = BuildSettings();
    AkXML_820::AkVarList dictionary = BuildDictionary();
    ADPCancelInfo cancel;
    ADPWarning warnings;
    aktest::VectorRawRecordSource source{BuildRows()};
    std::unique_ptr<ADPProcess> process;

    AkCommon_820::AkStatus Run() {
        process = std::make_unique<ADPProcess>(*settings, dictionary, cancel);
        process->SetWarningCollector(&warnings);
        return process->HandleData(source);
    }
    std::string Name(int index) const { return process->GetVariableHandleList().GetVar(index)->GetVariableName(); }
};

// A build of the fixture's settings and dictionary over other rows.
struct BuildOver {
    explicit BuildOver(const std::vector<aktest::VectorRawRecordSource::Row>& rows) : source(rows) {}
    // The build's status; dump gets the process's dump.
    AkCommon_820::AkStatus Run(std::string& dump) {
        const auto settings = BuildSettings();
        const auto dictionary = BuildDictionary();
        ADPCancelInfo cancel;
        ADPProcess process(*settings, dictionary, cancel);
        process.SetWarningCollector(&warnings);
        const AkCommon_820::AkStatus status = process.HandleData(source);
        dump = Dump(process);
        return status;
    }
    aktest::VectorRawRecordSource source;
    ADPWarning warnings;
};

// A NaN or infinite value of a numeric field is a missing value of that field: a build with one
// such x, or with every x such, ends and dumps exactly as the build with the user-missing 99 in
// the same rows.
TEST(ADPProcessTest, NonFiniteValuesAreMissingValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* label;
        double value;
        bool everyRow;
    };
    const Case cases[] = {{"one NaN", nan, false},  {"one +inf", inf, false}, {"one -inf", -inf, false},
                          {"every NaN", nan, true}, {"every +inf", inf, true}};
    const auto run = [](double value, bool everyRow, std::string& dump) {
        std::vector<aktest::VectorRawRecordSource::Row> rows = BuildRows();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (everyRow || r == 0) rows[r][adptest::kBX] = aktest::RawReal(value);
        }
        return BuildOver(rows).Run(dump);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string userMissing;
        std::string nonFinite;
        const AkCommon_820::AkStatus expected = run(99.0, c.everyRow, userMissing);
        const AkCommon_820::AkStatus status = run(c.value, c.everyRow, nonFinite);
        EXPECT_FALSE(status.IsError()) << status.GetErrorCode();
        EXPECT_EQ(status, expected);
        EXPECT_EQ(nonFinite, userMissing);
    }
    // Without row 0's x the mean that replaces a missing x is (2.5 * 3 + 6 * 0.001 + 7 * 4) / 7.001.
    std::string dump;
    run(nan, false, dump);
    EXPECT_NE(dump.find("(7,30 5.07156) x"), std::string::npos) << dump;
}

// An analysis weight of 0, infinity or NaN drops its record too, and the record joins the count.
TEST(ADPProcessTest, RecordsDroppedForAnalysisWeightsAreCounted) {
    const double values[] = {0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (const double value : values) {
        SCOPED_TRACE(value);
        std::vector<aktest::VectorRawRecordSource::Row> rows = BuildRows();
        rows[6][adptest::kBAw] = aktest::RawReal(value);
        BuildOver build(rows);
        std::string dump;
        const AkCommon_820::AkStatus status = build.Run(dump);
        EXPECT_FALSE(status.IsError()) << status.GetErrorCode();
        AkCommon_820::AkStatus dropped = Status::Warning(Status::kRecordsDroppedForWeight);
        dropped.SetDiscreteDatum(0, 4);  // rows 2, 3, 4 for their frequency weights, row 6 for this
        ASSERT_FALSE(build.warnings.GetWarning().empty());
        EXPECT_EQ(build.warnings.GetWarning().front(), dropped);
    }
}

TEST(ADPProcessTest, Cancels) {
    // Seen inside the first pass (before its third record): the pass's error, nothing after it.
    {
        Build b;
        adptest::CancelAtPoll host(3);
        b.cancel.SetCancelPtr(&host);
        EXPECT_EQ(b.Run(), Status::Error(Status::kCancelled));
        EXPECT_EQ(b.source.PassCount(), 0);
        EXPECT_EQ(b.Name(9), "name_TrimString");
        EXPECT_EQ(b.process->GetSummary().GetProcessSum().GetTargetNumber(), 0);
    }
    // Seen right after the first pass ended (eight records, eight polls): the derived fields
    // are renamed, the summaries are not computed.
    {
        Build b;
        adptest::CancelAtPoll host(9);
        b.cancel.SetCancelPtr(&host);
        EXPECT_EQ(b.Run(), Status::Error(Status::kCancelled));
        EXPECT_EQ(b.source.PassCount(), 0);
        EXPECT_EQ(b.Name(9), "name_transformed");
        EXPECT_EQ(b.Name(13), "born_months");
        EXPECT_EQ(b.process->GetSummary().GetProcessSum().GetTargetNumber(), 0);
        EXPECT_EQ(b.process->GetSummary().GetVariableSum().size(), 0u);
        ASSERT_NE(b.process->GetSummary().GetStepSum().GetStepSumInfos()[kDateTimeHandle], nullptr);
    }
}

TEST(ADPProcessTest, RecordSourceFaults) {
    struct Case {
        const char* what;
        void (*arrange)(Build&);
        long code;
    };
    const Case cases[] = {
        {"no record", [](Build& b) { b.source = aktest::VectorRawRecordSource(); }, Status::kNoRecords},
        // The source reports more records but hands a null one.
        {"null record", [](Build& b) { b.source.NullRecordAt(2); }, Status::kNoRecords},
        // A record narrower than the dictionary is never read past its end.
        {"narrow record",
         [](Build& b) {
             auto rows = BuildRows();
             rows[3].pop_back();
             b.source = aktest::VectorRawRecordSource(rows);
         },
         Status::kUnusableValueType},
        // No field at all: the rule generation of the first pass fails.
        {"empty dictionary",
         [](Build& b) {
             b.dictionary = AkXML_820::AkVarList();
             b.settings->SetFrequencyWeightFeatureIndex(-1);
             b.settings->SetAnalysisWeightFeatureIndex(-1);
             b.settings->SetTrimBlank(false);
             b.settings->SetComputeDateDuration(false);
             b.settings->SetComputeTimeDuration(false);
             b.settings->SetExtractYear(false);
             b.source = aktest::VectorRawRecordSource({{}, {}});
         },
         Status::kNoRecords},
    };
    for (const Case& c : cases) {
        Build b;
        c.arrange(b);
        EXPECT_EQ(b.Run(), Status::Error(c.code)) << c.what;
        EXPECT_EQ(b.source.PassCount(), 0) << c.what;
    }
}

TEST(ADPProcessTest, CheckPointEndsABuildWithoutInputs) {
    // A lone timestamp field is excluded by the date and time step: the check point of the
    // first pass finds no input left.
    Build b;
    b.dictionary = AkXML_820::AkVarList();
    b.dictionary.AddContVar("stamp", "Stamp", AkXML_820::IAkVariable::InputRole);
    b.dictionary.GetVarAt(0)->SetVariableStorage(AkXML_820::IAkVariable::TimestampStorage);
    b.settings->SetFrequencyWeightFeatureIndex(-1);
    b.settings->SetAnalysisWeightFeatureIndex(-1);
    b.source = aktest::VectorRawRecordSource({{aktest::RawReal(1e9, 6)}, {aktest::RawReal(2e9, 6)}});
    EXPECT_EQ(b.Run(), Status::Error(Status::kNoInputLeft));
    EXPECT_EQ(b.source.PassCount(), 0);
    EXPECT_TRUE(b.warnings.GetWarning().empty());
}

using adptest::StageListener;

TEST(ADPProcessTest, ProgressOfEveryPassThatRan) {
    Build b;
    StageListener listener;
    b.settings->SetProgressListener(&listener);
    EXPECT_FALSE(b.Run().IsError());
    // Planned, six passes (the outlier pass is skipped as a whole), passes done.
    EXPECT_EQ(listener.stages, (std::vector<int>{0, 1, 1, 1, 1, 1, 1, 2}));
}

TEST(ADPProcessTest, FinalNames) {
    const auto settings = BuildSettings();
    settings->SetTargetNameExtension("_T");
    settings->SetFeatureNameExtension("_F");
    const auto dictionary = BuildDictionary();
    ADPCancelInfo cancel;
    ADPProcess process(*settings, dictionary, cancel);
    ADPVariableHandleList& list = const_cast<ADPVariableHandleList&>(process.GetVariableHandleList());
    for (int i = 0; i < dictionary.Size(); ++i) ASSERT_EQ(list.AddVar(dictionary.GetVarAt(i)), i);
    const auto add = [&list](const char* name, bool target, ADPOperationInfo operation, int source) {
        const int index = list.AddVar(name, name, ADPVariableHandleInfo::MeasureScale, target, AkXML_820::IAkVariable::RealStorage, operation);
        list.GetVar(index)->GetTransformRule()->AddFieldRef(list.GetVar(source)->GetVariableName(), source);
        return index;
    };
    const int t1 = add("t_a", true, ADPOperationInfo(kHandleMissingValue, kReplaceMissingNominalTarget), adptest::kBT);
    const int t2 = add("t_b", true, ADPOperationInfo(kCheckType, kTypeOrdinalToScale), t1);
    const int x1 = add("x_a", false, ADPOperationInfo(kHandleMissingValue, kReplaceMissingScaleFeature), adptest::kBX);
    const int x2 = add("x_b", false, ADPOperationInfo(kHandleContinuousFeatures, kZscoreContFeature), x1);
    const int d1 = add("born_d", false, ADPOperationInfo(kDateTimeHandle, kDateDurationsDay), adptest::kBBorn);
    const int d2 = add("born_d_z", false, ADPOperationInfo(kHandleContinuousFeatures, kZscoreContFeature), d1);
    const int pc = add("feature_1", false, ADPOperationInfo(kHandleContinuousFeatures, kConstructContFeature), x2);
    const int gone = add("x_c", false, ADPOperationInfo(kHandleContinuousFeatures, kMinMaxContFeature), x1);
    for (int i : {int(adptest::kBT), t1, x1, d1}) list.GetVar(i)->ExcludeThisVariable(ADPOperationInfo(kFeatureScreening, kScreenConstantFeature), true);
    list.GetVar(gone)->ExcludeThisVariable(ADPOperationInfo(kFeatureScreening, kScreenConstantFeature), true);
    process.ChangeTransformedVariablesName(list);
    EXPECT_EQ(list.GetVar(t2)->GetVariableName(), "t_T");
    EXPECT_EQ(list.GetVar(t1)->GetVariableName(), "t_a");
    EXPECT_EQ(list.GetVar(x2)->GetVariableName(), "x_F");
    EXPECT_EQ(list.GetVar(d2)->GetVariableName(), "born_days");
    EXPECT_EQ(list.GetVar(pc)->GetVariableName(), "feature_1");
    EXPECT_EQ(list.GetVar(gone)->GetVariableName(), "x_c");
    EXPECT_EQ(list.GetVar(adptest::kBX)->GetVariableName(), "x");
    EXPECT_EQ(ADPProcess::FindDateTimeTransformationToOriginalVar(list, d2), d1);
    EXPECT_EQ(ADPProcess::FindDateTimeTransformationToOriginalVar(list, x2), -1);
    EXPECT_EQ(ADPProcess::GetHandleDateTimeExtensionName(*settings, ADPOperationInfo(kDateTimeHandle, kTimeElementSecond)), "_second");
    EXPECT_EQ(ADPProcess::GetHandleDateTimeExtensionName(*settings, ADPOperationInfo(kDateTimeHandle, kSelectDateBestDuration)), "");
}

// Every option on, over generated rows with a categorical and with a continuous target: the
// build ends without error after seven rewinds, every kept derived field computes from fields
// before it, and the summaries count the kept fields by their class.
TEST(ADPProcessTest, EveryOptionOn) {
    for (const bool continuousTarget : {false, true}) {
        const ADPSettings settings = EveryOption();
        AkXML_820::AkVarList dictionary;
        using AkXML_820::IAkVariable;
        for (int j = 0; j < 4; ++j) dictionary.AddContVar("x" + std::to_string(j), "X", IAkVariable::InputRole);
        dictionary.AddContVar("d", "D", IAkVariable::InputRole);
        dictionary.AddCatVar("s", "S", std::vector<std::string>{"a"}, IAkVariable::InputRole);
        const AkXML_820::AkCatVar ordinal("o", "O", 5, IAkVariable::NumericCategoricalLevel, IAkVariable::InputRole, true);
        dictionary.AddNewVar(&ordinal);
        if (continuousTarget) dictionary.AddContVar("t", "T", IAkVariable::TargetRole);
        else dictionary.AddCatVar("t", "T", std::vector<std::string>{"p"}, IAkVariable::TargetRole);
        const IAkVariable::VariableStorage storage[] = {IAkVariable::RealStorage, IAkVariable::RealStorage, IAkVariable::RealStorage,
                                                        IAkVariable::RealStorage, IAkVariable::DateStorage, IAkVariable::StringStorage,
                                                        IAkVariable::IntegerStorage,
                                                        continuousTarget ? IAkVariable::RealStorage : IAkVariable::StringStorage};
        for (int j = 0; j < 8; ++j) dictionary.GetVarAt(j)->SetVariableStorage(storage[j]);
        aktest::VectorRawRecordSource source;
        const char* const texts[] = {"red", "green", "blue", "grey", "pink", "teal"};
        for (int i = 0; i < 300; ++i) {
            const double u = std::sin(i * 12.9898) * 43758.5453;
            const double r = u - std::floor(u);
            const int k = i % 3;
            const double x0 = std::cos(i * 0.37) * 3 + k;
            aktest::VectorRawRecordSource::Row row = {
                aktest::RawReal(x0), aktest::RawReal(-x0 * 1.1 + r * 0.2), aktest::RawReal(r * 10),
                i % 50 == 7 ? aktest::RawMissing(2) : aktest::RawReal(std::sin(i * 0.11) * 2 + (i == 5 ? 80 : 0)),
                aktest::RawReal(10957 + (i * 37) % 900, 4), aktest::RawText(texts[(i * 7 + (r < 0.5 ? 0 : 1)) % (i % 10 == 0 ? 6 : 3)]),
                aktest::RawInteger(1 + (i * 3 + k) % 5),
                continuousTarget ? aktest::RawReal(5 + k * 2 + r + x0 * 0.5 + 3) : aktest::RawText(texts[k])};
            if (i % 40 == 3) row[7] = aktest::RawMissing(continuousTarget ? 2 : 3);
            source.Add(row);
        }
        ADPCancelInfo cancel;
        ADPWarning warnings;
        ADPProcess process(settings, dictionary, cancel);
        process.SetWarningCollector(&warnings);
        const AkCommon_820::AkStatus status = process.HandleData(source);
        ASSERT_FALSE(status.IsError()) << continuousTarget << " " << status.GetErrorCode();
        EXPECT_EQ(source.PassCount(), 7);
        const ADPVariableHandleList& list = process.GetVariableHandleList();
        int byClass[8] = {};
        for (int i = 0; i < list.Size(); ++i) {
            const ADPVariableHandleInfo* field = list.GetVar(i);
            if (field->IsDerived()) {
                const auto* rule = field->GetTransformRule();
                ASSERT_NE(rule, nullptr);
                for (int r = 0; r < rule->GetFieldRefsCount(); ++r) EXPECT_LT(rule->GetRefVarIndex(r), i) << field->GetVariableName();
            }
            if (!field->IsExcluded()) ++byClass[list.GetClassOfField(i)];
        }
        const auto& p = process.GetSummary().GetProcessSum();
        EXPECT_EQ(p.GetRecOriginalFieldsNumber(), byClass[kClassOriginalPredictor]);
        EXPECT_EQ(p.GetRecConstructedNumber(), byClass[kClassConstructedFeature]);
        EXPECT_EQ(p.GetRecDerivedFromDateTimeNumber(), byClass[kClassDerivedFromDateTime]);
        EXPECT_EQ(p.GetRecTransOfOrigFieldsNumber(), byClass[kClassTransformedFeature]);
        EXPECT_EQ(p.GetRecTargetNumber() + p.GetRecTransTargetNumber(), 1);
        // The target was replaced (missing values, then Box-Cox or reordering): it carries the
        // target suffix.
        const ADPVariableHandleInfo* target = list.GetVar(list.GetValidTargetVarIndex());
        ASSERT_NE(target, nullptr);
        EXPECT_TRUE(target->IsDerived());
        EXPECT_EQ(target->GetVariableName(), "t_transformed");
        // With a continuous target, x0 and x1 move together (after their outlier treatment): a
        // field is constructed from them, both excluded by (10, 44). A categorical target bins
        // continuous inputs instead.
        int constructed = 0;
        for (int i = 0; i < list.Size(); ++i) {
            const auto* rule = list.GetVar(i)->GetTransformRule();
            if (rule == nullptr || rule->GetOperationInfo().GetAction() != kConstructContFeature) continue;
            ++constructed;
            EXPECT_EQ(list.GetOriginalVarIndexOfDerivedVar(rule->GetRefVarIndex(0)) + list.GetOriginalVarIndexOfDerivedVar(rule->GetRefVarIndex(1)), 1);
            EXPECT_EQ(list.GetVar(rule->GetRefVarIndex(0))->GetExcludedOperation().GetAction(), kExcludeContFeatureOfConstruct);
        }
        EXPECT_EQ(constructed, continuousTarget ? 1 : 0);
    }
}

// A number as the dump prints it.
std::string G(double x) {
    std::ostringstream out;
    out << x;
    return out.str();
}

// The nominal fixture: x in three clusters by target category with two missing values, z
// unrelated to the target, s whose categories 1 and 2 occur only with target category 1. No value
// lies outside R's robust band (nominal.*.outside is 0), so the outlier fields keep every value.
TEST(ADPProcessTest, EveryOptionNominalTargetEqualsRules) {
    const BuildsR r;
    ASSERT_EQ(r.nominal.size(), 60u);
    ASSERT_EQ(r["nominal.x.outside"] + r["nominal.z.outside"], 0);
    const EveryOptionBuild build(r.nominal, false);
    const std::string expected =
        // Every continuous input gets its outlier field (6, 45); only x has missing values (7, 30);
        // the target is reordered (8, 33); both continuous fields are rescaled (10, 39) and binned
        // (10, 41); s is reordered (9, 37), kept by the categorical selection (R's p-value
        // nominal.s.selection.p is 1.6e-23) and merged (9, 38): the pair (1, 2) has p-value 1.
        // The rescaled z has category means within the critical range (R: nominal.z.range 0.10
        // against nominal.z.critical 0.81): one bin, excluded by the post screen (10, 49).
        "0 x class 0 excluded 6,45\n"
        "1 z class 0 excluded 6,45\n"
        "2 s class 0 excluded 9,37\n"
        "3 t class 4 excluded 8,33\n"
        "4 x_Outlier class 3 from 0 by 6,45 excluded 7,30\n"
        "5 z_Outlier class 3 from 1 by 6,45 excluded 10,39\n"
        "6 x_Outlier_ReplaceMissingCont class 3 from 4 by 7,30 excluded 10,39\n"
        "7 t_transformed class 5 from 3 by 8,33\n"
        "8 z_Outlier_RescaleScaleFeature class 3 from 5 by 10,39 excluded 10,41\n"
        "9 x_Outlier_ReplaceMissingCont_RescaleScaleFeature class 3 from 6 by 10,39 excluded 10,41\n"
        "10 s_RearrangeNominal class 3 from 2 by 9,37 excluded 9,38\n"
        "11 s_transformed class 3 from 10 by 9,38\n"
        "12 z_Outlier_RescaleScaleFeature_CreateOrdinalFeatureCont class 3 from 8 by 10,41 excluded 10,49\n"
        "13 x_transformed class 3 from 9 by 10,41\n"
        // Inputs leave out the target: x, z, s in every step; s_transformed and x_transformed out
        // of the last. One record per action and step, in field order, with the parameters of
        // the settings (cutoff 3, z-score 0 and 1); the binning exclusion (41) is not counted.
        "step 1 in 3 out 3\n"
        "step 2 in 3 out 3\n"
        "step 3 in 3 out 3\n"
        "step 4 in 3 out 3\n"
        "step 5 in 3 out 3\n"
        "step 6 in 3 out 3 [45 3]\n"
        "step 7 in 3 out 3 [30]\n"
        "step 8 in 3 out 3 [33]\n"
        "step 9 in 3 out 3 [37] [38]\n"
        "step 10 in 3 out 2 [39 0 1] [41] [49]\n"
        "counts 30:1 33:1 37:1 38:1 39:2 41:2 45:2 49:1\n"
        "process 1 3 2 0 2 0 0 0 1 3\n"
        "chain 7: (8,33) t\n"
        "chain 11: (9,38) (9,37) s\n"
        // The outlier rule's parameters: no weight fields, R's robust mean and SD, the cutoff.
        "chain 13: (10,41) (10,39) (7,30 " + G(r["nominal.x.mean"]) + ") (6,45 -1 -1 " + G(r["nominal.x.robust.mean"]) + " " +
        G(r["nominal.x.robust.sd"]) + " 3) x\n";
    EXPECT_EQ(Dump(*build.process), expected);
    // Rescaling with a nominal target warns; so does unsupervised merging with a target.
    EXPECT_EQ(build.WarningCodes(), (std::vector<long>{Status::kNoContTargetToRescale, Status::kUnsupervisedWithTarget}));
    // The replacement's mean, the cut points of the rescaled x against qf and the pooling, and the
    // merge of s's categories 1 and 2 (3 and 4 apart: R's largest p-value after the merge is 2e-9).
    EXPECT_TRUE(adptest::Near(build.Rule(6)->GetDoubleParameter(0), r["nominal.x.mean"], 1e-12));
    const auto* bins = dynamic_cast<const ADPTransformation_8_0_0::ADPSupervisedBinningDiscretizationRule*>(build.Rule(13));
    ASSERT_NE(bins, nullptr);
    const std::vector<double>& cuts = r.numbers.at("nominal.x.cut");
    ASSERT_EQ(bins->GetCutPointOfBins().size(), cuts.size());
    for (size_t q = 0; q < cuts.size(); ++q) EXPECT_NEAR(bins->GetCutPointOfBins()[q], cuts[q], 1e-12) << q;
    const auto* merge = dynamic_cast<const ADPTransformation_8_0_0::ADPSupervisedMergeMappingRule*>(build.Rule(11));
    ASSERT_NE(merge, nullptr);
    const std::map<double, double>& groups = merge->GetNumericMapInfos();
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups.at(1), groups.at(2));
    EXPECT_NE(groups.at(3), groups.at(1));
    EXPECT_NE(groups.at(4), groups.at(1));
    EXPECT_NE(groups.at(3), groups.at(4));
    // The merge rule looks a value up without inserting it: a category no merge saw is missing and
    // the table keeps its four rows.
    ADPTransformRule* lookup = build.process->GetVariableHandleList().GetVar(11)->GetTransformRule();
    std::vector<AkCommon_820::RawData> record(14, aktest::RawMissing(1));
    record[10] = aktest::RawInteger(9);
    EXPECT_TRUE(lookup->TransformData(adptest::RecordOf(record))->missing);
    EXPECT_EQ(merge->GetNumericMapInfos().size(), 4u);
    // The categorical selection compares with the fixed 0.05, not with the level of the
    // settings: at 1e-30 s (R's p-value 1.6e-23) is still kept and merged, and the build is the
    // same.
    const EveryOptionBuild strict(r.nominal, false, 1e-30);
    EXPECT_EQ(Dump(*strict.process), expected);
    EXPECT_EQ(strict.process->GetSummary().GetProcessSum().GetRecommendedTotalNumber(), 2);
}

// The continuous fixture: u and v move together (R's correlation -0.996), w is unrelated to the
// target (R's one-sided p-value 0.46), y is positive and skewed (R's Box-Cox exponent 0).
TEST(ADPProcessTest, EveryOptionContinuousTargetEqualsRules) {
    const BuildsR r;
    ASSERT_EQ(r.continuous.size(), 60u);
    for (const char* f : {"u", "v", "w", "y"}) ASSERT_EQ(r[std::string("continuous.") + f + ".outside"], 0) << f;
    const EveryOptionBuild build(r.continuous, true);
    const std::string expected =
        // Outlier fields for the inputs and the target (detection for the target is on); the
        // target's goes through Box-Cox (8, 34); the inputs are rescaled (10, 39); w fails the
        // continuous selection (10, 42); u and v make feature1 (10, 43, the later candidate
        // first), both excluded by (10, 44); no candidate is left for a selection after it.
        "0 u class 0 excluded 6,45\n"
        "1 v class 0 excluded 6,45\n"
        "2 w class 0 excluded 6,45\n"
        "3 y class 4 excluded 6,45\n"
        "4 u_Outlier class 3 from 0 by 6,45 excluded 10,39\n"
        "5 v_Outlier class 3 from 1 by 6,45 excluded 10,39\n"
        "6 w_Outlier class 3 from 2 by 6,45 excluded 10,39\n"
        "7 y_Outlier class 5 from 3 by 6,45 excluded 8,34\n"
        "8 u_Outlier_RescaleScaleFeature class 3 from 4 by 10,39 excluded 10,44\n"
        "9 v_Outlier_RescaleScaleFeature class 3 from 5 by 10,39 excluded 10,44\n"
        "10 w_Outlier_RescaleScaleFeature class 3 from 6 by 10,39 excluded 10,42\n"
        "11 y_transformed class 5 from 7 by 8,34\n"
        "12 feature1 class 1 from 9 by 10,43\n"
        "step 1 in 3 out 3\n"
        "step 2 in 3 out 3\n"
        "step 3 in 3 out 3\n"
        "step 4 in 3 out 3\n"
        "step 5 in 3 out 3\n"
        "step 6 in 3 out 3 [45 3]\n"
        "step 7 in 3 out 3\n"
        // The target's mean and SD of the settings, then R's exponent.
        "step 8 in 3 out 3 [34 0 1 " + G(r["continuous.y.lambda"]) + "]\n"
        // Supervised merging is planned with any target and runs over no categorical feature.
        "step 9 in 3 out 3\n"
        // Records in field order: the rescaling, the members' exclusion, the selection, the
        // construction.
        "step 10 in 3 out 1 [39 0 1] [44] [42] [43]\n"
        "counts 34:1 39:3 42:1 43:1 44:2 45:4\n"
        "process 1 3 1 0 0 0 1 0 1 3\n"
        // The members' chains are filled for the constructed field although they are excluded.
        "chain 8: (10,39) (6,45 -1 -1 " + G(r["continuous.u.robust.mean"]) + " " + G(r["continuous.u.robust.sd"]) + " 3) u\n"
        "chain 9: (10,39) (6,45 -1 -1 " + G(r["continuous.v.robust.mean"]) + " " + G(r["continuous.v.robust.sd"]) + " 3) v\n"
        "chain 11: (8,34) (6,45 -1 -1 " + G(r["continuous.y.robust.mean"]) + " " + G(r["continuous.y.robust.sd"]) + " 3) y\n"
        "chain 12: (10,43 " + G(r["continuous.feature.weight.v"]) + " " + G(r["continuous.feature.weight.u"]) +
        ") v_Outlier_RescaleScaleFeature u_Outlier_RescaleScaleFeature\n";
    EXPECT_EQ(Dump(*build.process), expected);
    EXPECT_EQ(build.WarningCodes(), (std::vector<long>{Status::kNoNominalTargetToReorder, Status::kNoNominalFeatureToReorder,
                                                       Status::kUnsupervisedWithTarget, Status::kNoCatTargetForBinning,
                                                       Status::kNoCatFeatureForMerging}));
    // The weights against eigen(cov) of the z-scores, and the transformed target's mean and SD.
    const ADPTransformRule* feature = build.Rule(12);
    EXPECT_TRUE(adptest::Near(feature->GetDoubleParameter(0), r["continuous.feature.weight.v"], 1e-10));
    EXPECT_TRUE(adptest::Near(feature->GetDoubleParameter(1), r["continuous.feature.weight.u"], 1e-10));
    ADPTransformRule* target = build.process->GetVariableHandleList().GetVar(11)->GetTransformRule();
    ADPTransformRule* outlier = build.process->GetVariableHandleList().GetVar(7)->GetTransformRule();
    std::vector<double> values;
    for (const auto& row : r.continuous) {
        std::vector<AkCommon_820::RawData> record(row.begin(), row.end());
        record.resize(12, aktest::RawMissing(2));
        record[7] = *outlier->TransformData(adptest::RecordOf(record));
        values.push_back(target->TransformData(adptest::RecordOf(record))->realValue);
    }
    double mean = 0;
    for (double v : values) mean += v / static_cast<double>(values.size());
    double squares = 0;
    for (double v : values) squares += (v - mean) * (v - mean);
    EXPECT_NEAR(mean, 0, 1e-12);
    EXPECT_TRUE(adptest::Near(std::sqrt(squares / static_cast<double>(values.size() - 1)), 1, 1e-12));
}

}  // namespace adp_process_test
