// A document that holds only a transformation dictionary (the derived-field fixture of the
// scoring core) through the front end: the transformation computer describes and computes the
// derived fields, against the golden values of tools/refgen/fieldxform_derived_fields.py.
#include "EndToEndFixture.h"

// The fixture's files, named from the transformation component's test folder.
#undef AK_SOURCE_TESTS_DIR
#define AK_SOURCE_TESTS_DIR AK_PROJECT_DIR "/scoring/fieldxform/tests"
#define AK_PMMLCORE_TEST_DATA_DIR AK_PROJECT_DIR "/scoring/pmmlcore/tests/data"
#include "FieldxformFixture.h"

#include "statbase/variables/AkVarList.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace transform_scorer_test {

using AkCommon_820::ValueRecord;

// The fixture document holds a data dictionary and a transformation dictionary, no model.
std::string TransformationOnly() { return fxfixture::ReadFile(fxfixture::kDocumentPath); }

TEST(TransformScorer, DerivedFieldsAgainstGolden) {
    fxfixture::Fixture fx;
    AkXML_820::AkSettings settings;
    const size_t before = settings.Size();
    auto computer = e2e::Computer(TransformationOnly(), settings);
    ASSERT_NE(computer, nullptr);
    EXPECT_GE(settings.Size(), before + 3);  // the three routing settings stay in the caller's object
    EXPECT_EQ(computer->GetType(), 16);
    EXPECT_EQ(computer->GetModelType(), "Transformation");
    EXPECT_EQ(computer->GetSettings(), nullptr);
    EXPECT_TRUE(computer->HasDerivedPredictor());
    EXPECT_EQ(computer->Clone(), nullptr);

    std::vector<std::string> derived = fx.DerivedNames();
    std::vector<std::string> sorted = derived;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(computer->GetDerivedFields(), sorted);

    AkXML_820::AkVarList outputs;
    std::vector<AkXML_820::AkScoringResult> results;
    (void)computer->GetOutputInfo(outputs, results);
    ASSERT_EQ(results.size(), derived.size());
    ASSERT_EQ(results.size(), static_cast<size_t>(outputs.Size()));
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].fType, AkXML_820::kScoreResultDerived);
        EXPECT_EQ(results[i].fName, "DERIVED");
        EXPECT_EQ(results[i].fTarget, outputs.GetVarAt(static_cast<int>(i))->GetVariableName());
    }

    ValueRecord output;
    ASSERT_TRUE(computer->Scorable(output).IsOK());
    ASSERT_EQ(output.Size(), static_cast<int>(derived.size()));
    ValueRecord input;
    for (size_t row = 0; row < fx.input.rows.size(); ++row) {
        SCOPED_TRACE("row " + fx.Id(row));
        fx.FillValues(row, input);
        ASSERT_TRUE(computer->Score(input, output, false).IsOK());
        for (size_t c = 0; c < derived.size(); ++c) {
            SCOPED_TRACE(derived[c]);
            fxfixture::ExpectGoldenValue(output.Get(derived[c]), fx.values.rows[row][c + 1]);
        }
    }
}

}  // namespace transform_scorer_test

#undef AK_PMMLCORE_TEST_DATA_DIR
