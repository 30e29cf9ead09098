/*
 * Fills settings objects with known values, prints them through the dump functions and compares
 * the text exactly. One test covers a complete C&RT settings object against a stored file, and the
 * other covers single parts and the labels of enumeration values against strings in the code. Any
 * change to a label, a tab or a line break in the dump therefore has to be made in the expected
 * text too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "treecache/SettingsDump.h"

namespace settings_dump_test {

using namespace statcom_800;
using namespace tree_800;

// Binary mode keeps line ends as they are stored. A file that cannot be opened gives an empty
// string, which then fails the comparison.
std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// C&RT classification settings with one predictor of each level, custom priors and a cost
// matrix; the expected text is written by hand from the labels of the dump.
TEST(TreeSettingsDump, CartClassificationGolden) {
    CCartSettings s;
    s.SetMaxCompetitors(3);
    s.SetMaxCategories(50);
    CoreSettings& core = s.GetCoreSettings();
    VariableSettings* target = core.GetTargetSettings();
    target->SetMeasureLevel(global_800::kNominal);
    target->SetMissingValueCode(-1);
    target->SetMergeFlag(false);
    target->SetNumValues(3);
    VariableSettings* p0 = core.AddPredictorSettings();
    p0->SetMeasureLevel(global_800::kNominal);
    p0->SetMissingValueCode(99);
    p0->SetNumValues(4);
    VariableSettings* p1 = core.AddPredictorSettings();
    p1->SetMeasureLevel(global_800::kOrdinal);
    p1->SetNumValues(5);
    VariableSettings* p2 = core.AddPredictorSettings();
    p2->SetMeasureLevel(global_800::kContinuous);
    p2->SetMissingValueCode(-9.5);
    p2->SetMergeFlag(false);
    core.SetFreqWeightFlag(true);
    s.GetValidationSpec().SetValidationType(kValidationCross);
    s.GetValidationSpec().SetNumFolds(10);
    s.GetValidationSpec().SetSeed(20261217);
    s.GetStopRule().SetMinImpurityChange(0.0005);
    s.GetStopRule().SetMaxDepth(7);
    s.SetMaxSurrogates(4);
    s.GetPruningSpec().SetMinRiskFlag(true);
    s.GetPruningSpec().SetSEFactor(1.5);
    s.SetSplitCriteria(kTwoing);
    // The three-class default matrix comes first and then one cell is changed, so that the dump
    // has a custom matrix to print.
    s.GetCost().SetDefault(0, 3);
    s.GetCost().SetCost(0, 1, 2.5);
    s.GetPriors().Resize(3);
    s.GetPriors().SetPriorType(kPriorsCustom);
    s.GetPriors().SetAltered(true);
    // Gives 0.2, 0.3 and 0.4. The vector was resized to three classes above, before the values go
    // in.
    for (int i = 0; i < 3; ++i) s.GetPriors().Set(i, 0.2 + 0.1 * i);

    std::ostringstream out;
    // The returned reference must be the stream passed in, so that calls can be chained.
    EXPECT_EQ(&DumpSettings(s, out), &out);
    EXPECT_EQ(out.str(), ReadFile(AK_SOURCE_TESTS_DIR "/data/ccart_settings_dump.txt"));
}

TEST(TreeSettingsDump, PartsAndUnknownValues) {
    // With nothing set, the dump shows the defaults and no predictor section. The missing value is
    // the lowest double, printed with the stream's usual six digits.
    CoreSettings empty;
    std::ostringstream out;
    DumpCoreSettings(empty, out);
    EXPECT_EQ(out.str(),
              "Target :\n\tMeasurement Level = CONTINUOUS\n\tMissing Value = -1.79769e+308\n"
              "\tMerge Flag = TRUE\n\tNumber of Values = 0\nHas Frequency Weight = FALSE\n"
              "Has Case Weight = FALSE\n");
    // One number is cast to all four enumerations, so each row holds their four labels for it. The
    // values 3 and -1 lie just outside the known range and must print the fallback text.
    struct Case { int value; const char* ml; const char* vt; const char* pt; const char* sc; };
    const Case cases[] = {
        {0, "NOMINAL", "NONE", "EQUAL", "GINI"},
        {1, "ORDINAL", "TEST_SAMPLE", "EMPIRICAL", "TWOING"},
        {2, "CONTINUOUS", "CROSSVALIDATION", "CUSTOM", "ORDERED TWOING"},
        {3, "?unknown?", "?unknown?", "?unknown?", "?unknown?"},
        {-1, "?unknown?", "?unknown?", "?unknown?", "?unknown?"},
    };
    for (const Case& c : cases) {
        std::ostringstream ml, vt, pt, sc;
        MLToStream(static_cast<MeasurementLevel>(c.value), ml);
        VTToStream(static_cast<ValidationType>(c.value), vt);
        PTToStream(static_cast<PriorType>(c.value), pt);
        SCToStream(static_cast<CartSplitCriteria>(c.value), sc);
        EXPECT_EQ(ml.str(), c.ml);
        EXPECT_EQ(vt.str(), c.vt);
        EXPECT_EQ(pt.str(), c.pt);
        EXPECT_EQ(sc.str(), c.sc);
    }
    std::ostringstream cost;
    CostImp equal;
    equal.SetDefault(0, 2);
    DumpCost(equal, cost);
    EXPECT_EQ(cost.str(), "The Misclassification Cost Matrix : \n\tThe type of the cost matrix = Equal for all\n"
                          "\tNumber of target classes = 2\n\tWhether the cost matrix indicates default cost = TRUE\n");
}

}  // namespace settings_dump_test
