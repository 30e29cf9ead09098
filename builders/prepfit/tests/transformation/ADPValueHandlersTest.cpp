// Missing values, the Box-Cox target and the check point: the replacement fields and their
// adjusted statistics (the continuous case against R, tests/data/missing_r.csv written by
// tools/refgen/prepfit_missing.R), the transformed target, and the check point's table.
#include "prepfit/component/ADPStatus.h"
#include "prepfit/component/ADPWarning.h"
#include "prepfit/statistics/ADPOutlierBoxCox.h"
#include "prepfit/statistics/ADPUnivariate.h"
#include "prepfit/transformation/ADPRecordGenerator.h"
#include "prepfit/transformation/ADPTransformRules.h"
#include "prepfit/transformation/ADPValueHandlers.h"

#include "transformation/ADPHandlerFixture.h"

#include "QuotedCsv.h"
#include "VectorRawRecordSource.h"

#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace adp_value_handlers_test {

using namespace AkADP_8_0_0;
using namespace ADPOperation_8_0_0;
using namespace ADPTransformation_8_0_0;
using namespace ADPStatistic_8_0_0;
using AkCommon_820::RawData;
using AkCommon_820::RawRecord;
using AkXML_820::IAkVariable;
using aktest::RawInteger;
using aktest::RawMissing;
using aktest::RawReal;
using aktest::RawText;
using adptest::Near;
namespace Status = AkADP_8_0_0::ADPStatus;
using adptest::ListOf;
using adptest::Rows;
using adptest::RunHandler;
using adptest::RunPass;

// Gives the fields in list order with "!" after an excluded one, so a single comparison checks
// which fields were derived, where they were placed and which sources were switched off.
std::vector<std::string> Names(const ADPVariableHandleList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.Size(); ++i) names.push_back(list.GetVar(i)->GetVariableName() + (list.GetVar(i)->IsExcluded() ? "!" : ""));
    return names;
}

// One pass gathers the source statistics, then the handler derives the new field without seeing
// the records again. Its SD and skewness must therefore come out of the source's statistics, and
// the reference file holds the expected values both before and after the replacement.
TEST(ADPValueHandlersTest, ContinuousReplacementEqualsR) {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/missing_r.csv");
    Rows rows;
    std::map<std::string, double> golden;
    for (const quotedcsv::CsvRow& row : table.rows) {
        // A row starting with "x" is a data value, with an empty cell meaning missing; another row
        // names a reference statistic. The argument of RawMissing is the storage code of the cell,
        // here 2 for real.
        if (row[0].text == "x") rows.push_back({row[1].text.empty() ? RawMissing(2) : RawReal(std::stod(row[1].text))});
        else golden[row[0].text] = std::stod(row[1].text);
    }
    // Stops on a short or misread file, since the count of 30 valid values expected after the
    // replacement depends on it.
    ASSERT_EQ(rows.size(), 30u);
    ADPSettings settings;
    AkXML_820::AkVarList dictionary;
    dictionary.AddContVar("x", "X", IAkVariable::InputRole);
    // Integer storage is declared on purpose, so that the real storage expected of the derived
    // field cannot simply be inherited from the source.
    dictionary.GetVarAt(0)->SetVariableStorage(IAkVariable::IntegerStorage);
    const auto list = ListOf(settings, dictionary);
    // Has to run before the handler, which takes the mean and the other moments from what this
    // pass collects.
    RunPass(*list, rows);
    const auto* source = dynamic_cast<const ADPUnivarCont*>(list->GetVar(0)->GetUnivariateStatistics());
    EXPECT_TRUE(Near(source->GetSD(), golden["sd"], 1e-12));
    EXPECT_TRUE(Near(source->GetSkewness(), golden["skewness"], 1e-12));
    ASSERT_TRUE(RunHandler(ADPMissingValueHandler(ADPOperationInfo(kHandleMissingValue, kUnknownAction), *list, nullptr)).IsOK());
    // The source field stays in the list, only excluded, and the replacement is appended after it.
    // Indexes of existing fields therefore do not shift.
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"x!", "x_ReplaceMissingCont"}));
    const ADPVariableHandleInfo* derived = list->GetVar(1);
    EXPECT_EQ(derived->GetTransformRule()->GetOperationInfo(), ADPOperationInfo(kHandleMissingValue, kReplaceMissingScaleFeature));
    // A continuous field is stored as a real, whatever the host's storage.
    EXPECT_EQ(derived->GetVariableStorage(), IAkVariable::RealStorage);
    const auto* stats = dynamic_cast<const ADPUnivarCont*>(derived->GetUnivariateStatistics());
    ASSERT_NE(stats, nullptr);
    // Filling with the mean adds nothing to the sum of squares but raises the count, so the SD
    // shrinks: 2 and 4 have SD 1.41, while 2, 4 and a filled-in 3 have SD 1.
    EXPECT_TRUE(Near(stats->GetSD(), golden["sd_imputed"], 1e-12));
    EXPECT_TRUE(Near(stats->GetSkewness(), golden["skewness_imputed"], 1e-12));
    EXPECT_EQ(stats->GetNumberOfValid(), 30);
    EXPECT_EQ(stats->GetNumberOfMissing(), 0);
    // Compared exactly, because values filled in at the mean leave it where it was: 2 and 4
    // average 3, and so do 2, 4 and 3.
    EXPECT_EQ(stats->GetMean(), source->GetMean());
    // An integer value that is missing becomes the exact mean, as a real.
    const RawData* out = derived->GetTransformRule()->TransformData(adptest::RecordOf({RawMissing(1)}));
    EXPECT_EQ(out->storageType, 2);
    EXPECT_EQ(out->realValue, source->GetMean());
}

TEST(ADPValueHandlersTest, ReplacementsByRoleAndLevel) {
    // A nominal numeric feature with mode 3 and 5 of 100 missing; an ordinal feature by its
    // median; a field without missing values is left alone; a string target only by the target
    // setting.
    struct Case {
        bool nominalTarget;
        // Expected result of Names: the four sources first, then the derived fields in the order
        // of their sources.
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {false, {"nom!", "ord!", "full", "t", "nom_ReplaceMissingNominal", "ord_ReplaceMissingOrdinal"}},
        {true, {"nom!", "ord!", "full", "t!", "nom_ReplaceMissingNominal", "ord_ReplaceMissingOrdinal", "t_ReplaceMissingNominal"}},
    };
    for (const Case& c : cases) {
        ADPSettings settings;
        // Only the target's switch varies. The replacement of input fields stays at its default,
        // and both cases expect it to happen.
        settings.SetReplaceMissingNominalTarget(c.nominalTarget);
        AkXML_820::AkVarList dictionary;
        dictionary.AddCatVar("nom", "Nom", std::vector<double>{1, 2, 3}, IAkVariable::InputRole);
        const AkXML_820::AkCatVar ordinal("ord", "Ord", 5, IAkVariable::NumericCategoricalLevel, IAkVariable::InputRole, true);
        dictionary.AddNewVar(&ordinal);
        dictionary.AddContVar("full", "Full", IAkVariable::InputRole);
        dictionary.AddCatVar("t", "T", std::vector<std::string>{"a", "b"}, IAkVariable::TargetRole);
        const IAkVariable::VariableStorage storage[] = {IAkVariable::IntegerStorage, IAkVariable::IntegerStorage,
                                                        IAkVariable::RealStorage, IAkVariable::StringStorage};
        for (int i = 0; i < 4; ++i) dictionary.GetVarAt(i)->SetVariableStorage(storage[i]);
        const auto list = ListOf(settings, dictionary);
        Rows rows;
        for (int i = 0; i < 100; ++i) {
            // Records 0 to 4 are missing, 5 to 59 hold 3 (55 records), and the last 40 split
            // evenly between 1 and 2, which makes 3 the mode.
            const RawData nom = i < 5 ? RawMissing(1) : RawInteger(i < 60 ? 3 : 1 + i % 2);
            // Ordinal values 1 (10 records), 2 (40), 5 (45) and 5 missing: median 5, mode 5;
            // with 1 (10), 2 (45), 5 (40): median 2 (first to reach half of 95 valid).
            const RawData ord = i >= 95 ? RawMissing(1) : RawInteger(i < 10 ? 1 : i < 55 ? 2 : 5);
            // The target is missing in the 10 records whose index is a multiple of 10. Of the
            // other 90, the 30 divisible by 3 hold "b" and 60 hold "a", so "a" is the mode.
            rows.push_back({nom, ord, RawReal(i), i % 10 == 0 ? RawMissing(3) : RawText(i % 3 ? "a" : "b")});
        }
        RunPass(*list, rows);
        const AkCommon_820::AkStatus status =
            RunHandler(ADPMissingValueHandler(ADPOperationInfo(kHandleMissingValue, kUnknownAction), *list, nullptr));
        ASSERT_TRUE(status.IsOK()) << status.GetErrorCode();
        EXPECT_EQ(Names(*list), c.names);
        const auto* nom = dynamic_cast<const ADPUnivarNumericCat*>(list->GetVar(4)->GetUnivariateStatistics());
        EXPECT_EQ(list->GetVar(4)->GetTransformRule()->GetDoubleParameter(0), 3);
        // The five missing records are added to the count of the mode's category, and the other
        // categories keep theirs.
        EXPECT_EQ(nom->GetNumberOfEachCat(3.0), 55 + 5);
        EXPECT_EQ(nom->GetNumberOfValid(), 100);
        EXPECT_EQ(nom->GetNumberOfMissing(), 0);
        EXPECT_EQ(list->GetVar(5)->GetTransformRule()->GetDoubleParameter(0), 2);
        EXPECT_EQ(list->GetVar(5)->GetTransformRule()->GetOperationInfo().GetAction(), kReplaceMissingOrdinalFeature);
        // Index 6 exists only when the target was replaced, so these checks must stay behind the
        // condition.
        if (c.nominalTarget) {
            const ADPVariableHandleInfo* t = list->GetVar(6);
            EXPECT_TRUE(t->IsTargetVariable());
            EXPECT_EQ(t->GetTransformRule()->GetStringParameter(0), "a");
            EXPECT_EQ(t->GetTransformRule()->GetOperationInfo().GetAction(), kReplaceMissingNominalTarget);
            EXPECT_EQ(dynamic_cast<const ADPUnivarStringCat*>(t->GetUnivariateStatistics())->GetNumberOfValid(), 100u);
            // The original target at index 3 is now excluded, so the list has to answer with the
            // derived one.
            EXPECT_EQ(list->GetValidTargetVarIndex(), 6);
        }
    }
}

TEST(ADPValueHandlersTest, BoxCoxTarget) {
    ADPSettings settings;
    settings.SetRescaleContTarget(true);
    settings.SetRescaleContTargetMean(10);
    settings.SetRescaleContTargetSD(2);
    AkXML_820::AkVarList dictionary;
    dictionary.AddContVar("x", "X", IAkVariable::InputRole);
    dictionary.AddContVar("y", "Y", IAkVariable::TargetRole);
    dictionary.GetVarAt(1)->SetVariableStorage(IAkVariable::IntegerStorage);
    const auto list = ListOf(settings, dictionary);
    Rows rows;
    // The target values lie between 4 and 39, for example 7 * 7 % 37 + 3 = 15. They must stay
    // positive, as a Box-Cox transformation takes logarithms or powers of them.
    for (int i = 1; i <= 25; ++i) rows.push_back({RawReal(i), RawInteger(i * i % 37 + 3)});
    RunPass(*list, rows);
    // The Box-Cox statistics are created between two passes over the same records: the second pass
    // feeds them, and the handler needs the resulting lambda.
    ASSERT_FALSE(list->GetVar(1)->CreateBoxCoxStatistics(1).IsError());
    RunPass(*list, rows);
    ADPWarning warnings;
    ASSERT_TRUE(RunHandler(ADPTargetHandler(ADPOperationInfo(kHandleTarget, kRescaleScaleTarget), *list, &warnings)).IsOK());
    EXPECT_TRUE(warnings.GetWarning().empty());
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"x", "y!", "y_AdjustScaleCont"}));
    const ADPVariableHandleInfo* derived = list->GetVar(2);
    EXPECT_TRUE(derived->IsTargetVariable());
    const auto* rule = dynamic_cast<const ADPBoxCoxFunctionRule*>(derived->GetTransformRule());
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->GetLambda(), list->GetVar(1)->GetBoxCoxStatistics()->GetLambda());
    // The transformed integer target has the requested mean and SD.
    double sum = 0;
    double sumSquares = 0;
    std::vector<double> values;
    // Applies the derived rule to whole records, as in real use, so the mean and SD below are
    // measured on its output and not read from stored statistics.
    for (const auto& row : rows) values.push_back(derived->GetTransformRule()->TransformData(adptest::RecordOf(row))->realValue);
    for (double v : values) sum += v;
    const double mean = sum / values.size();
    for (double v : values) sumSquares += (v - mean) * (v - mean);
    EXPECT_TRUE(Near(mean, 10, 1e-12));
    // Divides by n - 1, here 24, so the requested SD is a sample SD.
    EXPECT_TRUE(Near(std::sqrt(sumSquares / (values.size() - 1)), 2, 1e-12));
    // A nominal target: the warning and nothing derived.
    AkXML_820::AkVarList nominal;
    nominal.AddCatVar("t", "T", std::vector<std::string>{"a"}, IAkVariable::TargetRole);
    // The settings still ask for rescaling, but this list has no continuous target. The handler
    // must stay OK and report that through the warnings alone.
    const auto other = ListOf(settings, nominal);
    ADPWarning warned;
    ASSERT_TRUE(RunHandler(ADPTargetHandler(ADPOperationInfo(kHandleTarget, kRescaleScaleTarget), *other, &warned)).IsOK());
    ASSERT_EQ(warned.GetWarning().size(), 1u);
    EXPECT_EQ(warned.GetWarning()[0], Status::Warning(Status::kNoContTargetToRescale));
    EXPECT_EQ(other->Size(), 1);
}

// No records are passed here: the outcome depends on the roles and exclusion flags of the fields
// alone.
TEST(ADPValueHandlersTest, CheckPoint) {
    struct Case {
        bool target;
        bool targetExcluded;
        bool inputExcluded;
        long code;
    };
    // Having no target at all is accepted, while having one that is excluded is an error. A row
    // that sets targetExcluded must also set target, because the loop then reaches for index 2.
    const Case cases[] = {
        {false, false, false, 0},
        {true, true, false, Status::kAllTargetsExcluded},
        {true, false, true, Status::kNoInputLeft},
        {false, false, true, Status::kNoInputLeft},
        {true, false, false, 0},
    };
    for (const Case& c : cases) {
        ADPSettings settings;
        // The weight takes index 0, which puts x at 1 and y at 2. It is never excluded, yet it
        // does not count as an input: excluding x alone already gives kNoInputLeft.
        settings.SetFrequencyWeightFeatureIndex(0);
        AkXML_820::AkVarList dictionary;
        dictionary.SetWeightVar("w", "W", IAkVariable::TruncateWeight);
        dictionary.AddContVar("x", "X", IAkVariable::InputRole);
        if (c.target) dictionary.AddContVar("y", "Y", IAkVariable::TargetRole);
        const auto list = ListOf(settings, dictionary);
        const ADPOperationInfo screen(kFeatureScreening, kScreenConstantFeature);
        if (c.inputExcluded) list->GetVar(1)->ExcludeThisVariable(screen, true);
        if (c.targetExcluded) list->GetVar(2)->ExcludeThisVariable(screen, true);
        const AkCommon_820::AkStatus status = RunHandler(ADPCheckPointHandler(ADPOperationInfo(kCheckPoint, kUnknownAction), *list, nullptr));
        // Code 0 stands for a default status. On failure the three flags are printed as digits, so
        // 101 means a target is present and the input is excluded.
        EXPECT_EQ(status, c.code == 0 ? AkCommon_820::AkStatus() : Status::Error(c.code)) << c.target << c.targetExcluded << c.inputExcluded;
    }
    ADPSettings settings;
    ADPVariableHandleList empty(settings);
    EXPECT_EQ(RunHandler(ADPCheckPointHandler(ADPOperationInfo(kCheckPoint, kUnknownAction), empty, nullptr)), Status::Error(Status::kNoInputLeft));
    // The list is still empty, which alone would give kNoInputLeft, so this also shows that the
    // operation is checked before the fields.
    EXPECT_EQ(RunHandler(ADPCheckPointHandler(ADPOperationInfo(kCheckType, kUnknownAction), empty, nullptr)), Status::Error(Status::kWrongOperation));
}

}  // namespace adp_value_handlers_test
