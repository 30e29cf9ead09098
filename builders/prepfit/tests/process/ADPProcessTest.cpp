// Whole builds through the process: the plan of seven passes, the derived fields with their
// working and final names, the exclusions, the summaries, cancels and the record-source faults.
#include "prepfit/component/ADPCancelInfo.h"
#include "prepfit/component/ADPStatus.h"
#include "prepfit/component/ADPWarning.h"
#include "prepfit/process/ADPProcess.h"
#include "prepfit/transformation/ADPTransformRule.h"

#include "process/ADPProcessFixture.h"

#include "statbase/protocol/ProgressListener.h"
#include "statbase/variables/AkCatVar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace AkADP_8_0_0;
using namespace ADPOperation_8_0_0;
using adptest::BuildDictionary;
using adptest::BuildRows;
using adptest::BuildSettings;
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
    EXPECT_EQ(warnings.GetWarning().size(), 1u);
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

class StageListener : public AkCommon_820::ProgressListener {
public:
    int OnProgress(AkCommon_820::ProgressReport* report) override {
        stages.push_back(report->DiscreteMeasure("BuildStage"));
        return 0;
    }
    std::vector<int> stages;
};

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

} // namespace

namespace {

// Every option on, over generated rows with a categorical and with a continuous target: the
// build ends without error after seven rewinds, every kept derived field computes from fields
// before it, and the summaries count the kept fields by their class.
TEST(ADPProcessTest, EveryOptionOn) {
    for (const bool continuousTarget : {false, true}) {
        ADPSettings settings;
        settings.SetExtractYear(true);
        settings.SetExtractMonth(true);
        settings.SetExtractDay(true);
        settings.SetDetectOutlierForTarget(true);
        settings.SetReplaceMissingScaleTarget(true);
        settings.SetReplaceMissingNominalTarget(true);
        settings.SetReplaceMissingOrdinalTarget(true);
        settings.SetReorderCatsOfNominalTarget(true);
        settings.SetRescaleContTarget(true);
        settings.SetScreeningCatFeature(true);
        settings.SetComputeDurationReferenceDate(ADPDate::FromDayCount(10957));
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

} // namespace
