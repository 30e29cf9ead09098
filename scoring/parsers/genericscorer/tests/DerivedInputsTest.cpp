// Models whose inputs are derived fields, through the front end and through the scoring core:
// - a RegressionModel over derived fields of the TransformationDictionary (NormContinuous of
//   x, NormDiscrete indicators of f) besides a plain field, with the hand-computed prediction
//   y = 1.5 + 2 (x / 10) + 3 [f = b] - 4 [f = c] + 0.5 w;
// - support vector machines over NormContinuous and NormDiscrete fields of their
//   LocalTransformations (the kernlab form, tools/refgen/svmeval_normdiscrete.py), against the
//   kernel expansion evaluated with numpy.
#include "EndToEndFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <locale>

namespace derived_inputs_test {

using namespace e2e;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;

// Four terms summed in double precision.
constexpr double kTolerance = 1e-14;

// Both roads are checked against the same hand-computed number rather than against each other, so
// an error they share still fails.
TEST(DerivedInputs, FrontEndScoresRegressionOverDerivedFieldsAsTheCore) {
    const std::string document = ReadFile(TestData("pmml/regression_derived_inputs.xml"));
    ASSERT_FALSE(document.empty());
    Block block;
    block.name = "regression_derived_inputs";
    block.fields = {{"x", true}, {"f", false}, {"w", true}};
    struct Case {
        std::vector<std::string> values;
        double expected;
    };
    // Row 1 is 1.5 + 2 * 0.5 + 3 + 0.5 * 2 = 6.5. Row 3 is 1.5 + 2 * 2.5 - 4 + 0.5 * 4 = 4.5, so x
    // = 25 has to stay on the line: held at 1 it would give 1.5. Category a matches neither
    // indicator and adds nothing.
    const std::vector<Case> cases = {
        {{"5", "b", "2"}, 6.5}, {{"-10", "a", "0"}, -0.5}, {{"25", "c", "4"}, 4.5},
        {{"0", "a", "1"}, 2.0}, {{"3", "c", "-2"}, -2.9},
    };
    // Values stand in the order of block.fields, because the record builders pair them by index.
    // The expected numbers stay in cases, under the same row index.
    for (const Case& c : cases) block.rows.push_back({c.values, {}});

    AkXML_820::AkSettings settings;
    auto computer = Computer(document, settings);
    ASSERT_NE(computer, nullptr);
    CoreModel core(document);
    ASSERT_TRUE(core.IsBuilt());
    ValueRecord out;
    ASSERT_TRUE(computer->Scorable(out).IsOK());
    ASSERT_GE(out.IndexOf("prediction"), 0);
    for (size_t r = 0; r < cases.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        const CoreScore own = core.Score(block, block.rows[r]);
        // Checked before the number is read: a failed CoreScore leaves it at 0.0, which could pass
        // for a prediction.
        ASSERT_TRUE(own.ok);
        EXPECT_NEAR(own.number, cases[r].expected, kTolerance);
        ValueRecord in = InputRecord(block, block.rows[r]);
        const AkCommon_820::AkStatus status = computer->Score(in, out, false);
        ASSERT_TRUE(status.IsOK()) << status.GetErrorCode();
        EXPECT_NEAR(out.Get("prediction").GetReal(), cases[r].expected, kTolerance);
    }
}

// The kernel expansion sums the same terms as numpy, possibly in another order.
constexpr double kDecisionTolerance = 1e-10;

// Runs in two passes: the lines are first grouped by document, then each document is built once
// per road and scores all its rows.
TEST(DerivedInputs, FrontEndScoresSupportVectorMachinesOverDerivedFields) {
    std::ifstream in(Source("scoring/plugins/svmeval/tests/data/normdiscrete_expected.txt"));
    ASSERT_TRUE(in.good());
    // Both maps share the document name as key and grow together, so row r of a block belongs to
    // entry r of its expected list.
    std::map<std::string, Block> blocks;
    std::map<std::string, std::vector<std::pair<double, std::string>>> expected;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream is(line);
        // Keeps the point as decimal separator for the decision value, whatever the global locale
        // is.
        is.imbue(std::locale::classic());
        std::string document, x, f, prediction;
        double decision = 0.0;
        is >> document >> x >> f >> decision >> prediction;
        // Catches a line with too few words or a decision value that is no number; reaching the
        // end of the line after the last word does not set the fail state.
        ASSERT_FALSE(is.fail()) << line;
        Block& block = blocks[document];
        block.name = document;
        block.fields = {{"x1", true}, {"f", false}};
        block.rows.push_back({{x, f}, {}});
        expected[document].emplace_back(decision, prediction);
    }
    // Without this count an empty or shortened reference file would pass with fewer checks, or
    // none.
    ASSERT_EQ(blocks.size(), 4u);
    for (const auto& [name, block] : blocks) {
        SCOPED_TRACE(name);
        // The document's name selects how the prediction column is read: a category text, or a
        // number for std::stod.
        const bool classification = name.find("classification") != std::string::npos;
        const std::string document = ReadFile(Source("scoring/plugins/svmeval/tests/data/" + name + ".xml"));
        ASSERT_FALSE(document.empty());
        AkXML_820::AkSettings settings;
        auto computer = Computer(document, settings);
        ASSERT_NE(computer, nullptr);
        CoreModel core(document);
        ASSERT_TRUE(core.IsBuilt());
        ValueRecord out;
        ASSERT_TRUE(computer->Scorable(out).IsOK());
        ASSERT_GE(out.IndexOf("prediction"), 0);
        for (size_t r = 0; r < block.rows.size(); ++r) {
            SCOPED_TRACE("row " + std::to_string(r));
            const auto& [decision, prediction] = expected[name][r];
            const CoreScore own = core.Score(block, block.rows[r]);
            ASSERT_TRUE(own.ok);
            ValueRecord input = InputRecord(block, block.rows[r]);
            const AkCommon_820::AkStatus status = computer->Score(input, out, false);
            ASSERT_TRUE(status.IsOK()) << status.GetErrorCode();
            if (classification) {
                // The decision value is not compared, only printed to help explain a wrong
                // category.
                EXPECT_EQ(own.text, prediction) << "decision value " << decision;
                EXPECT_EQ(out.Get("prediction").GetString(), prediction) << "decision value " << decision;
            } else {
                const double value = std::stod(prediction);
                // Relative bound with a floor: a value of 250 allows 2.5e-8, a value of 0.2 still
                // 1e-10.
                const double bound = kDecisionTolerance * std::max(1.0, std::fabs(value));
                EXPECT_NEAR(own.number, value, bound);
                EXPECT_NEAR(out.Get("prediction").GetReal(), value, bound);
            }
        }
    }
}

}  // namespace derived_inputs_test
