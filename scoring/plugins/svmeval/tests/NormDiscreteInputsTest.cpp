// Documents whose vector fields are derived fields of the model's LocalTransformations: a
// continuous field scaled by NormContinuous and NormDiscrete indicators of a categorical field
// (the form kernlab exports write), also scaled again by a NormContinuous each, as kernlab
// scales every column of its design (the scaled regression also trains on a scaled target and
// gives the scaling in its Target element). Expected values: the kernel expansion evaluated with numpy
// from the document's own numbers, checked there against scikit-learn
// (tools/refgen/svmeval_normdiscrete.py).
#include "SvmTestSupport.h"

#include "pmmlcore/StringValue.h"

#include <cmath>
#include <locale>

namespace svmtest {
namespace norm_discrete_inputs_test {

// The expansion sums the same terms as numpy, possibly in another order.
constexpr double kDecisionTolerance = 1e-10;

struct Expected {
    std::string document;
    double x1 = 0.0;
    std::string f;
    double decision = 0.0;
    std::string prediction;
};

std::vector<Expected> ReadExpected() {
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/normdiscrete_expected.txt");
    EXPECT_TRUE(in.good());
    std::vector<Expected> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream is(line);
        is.imbue(std::locale::classic());
        Expected e;
        is >> e.document >> e.x1 >> e.f >> e.decision >> e.prediction;
        EXPECT_FALSE(is.fail()) << line;
        rows.push_back(e);
    }
    return rows;
}

std::string ReadDocument(const std::string& name) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR "/data/") + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class NormDiscreteInputs : public SvmPluginTest {};

TEST_F(NormDiscreteInputs, RegressionAndClassificationGiveTheKernelExpansion) {
    const std::vector<Expected> rows = ReadExpected();
    ASSERT_EQ(rows.size(), 160u);
    for (const char* name : {"kernlab_normdiscrete_regression", "kernlab_normdiscrete_classification",
                             "kernlab_scaled_regression", "kernlab_scaled_classification"}) {
        const std::string kind = name;
        SCOPED_TRACE(kind);
        std::unique_ptr<SVMModel> model = BuildModel(ReadDocument(kind + ".xml"));
        ASSERT_NE(model, nullptr);
        const bool classification = kind.find("classification") != std::string::npos;
        ScoreResult* result = nullptr; // reused from record to record, as a score parser does
        int scored = 0;
        for (const Expected& e : rows) {
            if (e.document != kind) continue;
            SCOPED_TRACE("x1 " + std::to_string(e.x1) + " f " + e.f);
            CaseRecord record(2);
            record.Add("x1", new NumericValue(e.x1));
            record.Add("f", new StringValue(e.f));
            ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
            ASSERT_NE(result, nullptr);
            ASSERT_NE(result->GetPrediction(), nullptr);
            if (classification) {
                EXPECT_EQ(result->GetPrediction()->GetString(), e.prediction) << "decision value " << e.decision;
            } else {
                // The scaled form's prediction is the decision value through the Target's rescaling.
                const double expected = std::stod(e.prediction);
                EXPECT_NEAR(result->GetPrediction()->GetDouble(), expected,
                            kDecisionTolerance * std::max(1.0, std::fabs(expected)));
            }
            ++scored;
        }
        EXPECT_EQ(scored, 40);
        delete result;
    }
}

// KNIME writes an empty TransformationDictionary beside the model's LocalTransformations; a
// document dictionary holding a field of its own sits beside them as well. Neither hides the
// local fields: the documents score as the originals.
TEST_F(NormDiscreteInputs, ADocumentDictionaryHidesNoLocalField) {
    const std::vector<Expected> rows = ReadExpected();
    const char* const dictionaries[] = {
        "<TransformationDictionary/>",
        "<TransformationDictionary><DerivedField name=\"unused\" optype=\"continuous\" dataType=\"double\">"
        "<FieldRef field=\"x1\"/></DerivedField></TransformationDictionary>",
    };
    for (const char* name : {"kernlab_normdiscrete_regression", "kernlab_normdiscrete_classification"}) {
        const std::string kind = name;
        for (const char* dictionary : dictionaries) {
            SCOPED_TRACE(kind + " " + dictionary);
            std::string document = ReadDocument(kind + ".xml");
            const size_t end = document.find("</DataDictionary>");
            ASSERT_NE(end, std::string::npos);
            document.insert(end + std::string("</DataDictionary>").size(), dictionary);
            std::unique_ptr<SVMModel> model = BuildModel(document);
            ASSERT_NE(model, nullptr);
            const bool classification = kind.find("classification") != std::string::npos;
            ScoreResult* result = nullptr;
            int scored = 0;
            for (const Expected& e : rows) {
                if (e.document != kind || scored == 8) continue;
                CaseRecord record(2);
                record.Add("x1", new NumericValue(e.x1));
                record.Add("f", new StringValue(e.f));
                ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
                ASSERT_NE(result, nullptr);
                ASSERT_NE(result->GetPrediction(), nullptr);
                if (classification) {
                    EXPECT_EQ(result->GetPrediction()->GetString(), e.prediction);
                } else {
                    const double expected = std::stod(e.prediction);
                    EXPECT_NEAR(result->GetPrediction()->GetDouble(), expected,
                                kDecisionTolerance * std::max(1.0, std::fabs(expected)));
                }
                ++scored;
            }
            EXPECT_EQ(scored, 8);
            delete result;
        }
    }
}

}  // namespace norm_discrete_inputs_test
} // namespace svmtest
