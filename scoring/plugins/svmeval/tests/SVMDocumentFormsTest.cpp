// Document forms other writers use: a classification target declared without a Value list, its
// categories named by the machines only (as LibSVM-style writers leave it), and mining fields of
// a later PMML version, refused with a message that names the version.
#include "SvmTestSupport.h"
#include "ThrownMessage.h"

#include "pmmlcore/ScoreValue.h"

namespace svmtest {
namespace svm_document_forms_test {

class SVMDocumentForms : public SvmPluginTest {};

// The small document's machine: f = 1 + 0.5 (x1 + 2 x2) - x3 under the linear kernel; a value
// below the threshold 0 selects the target category.
TEST_F(SVMDocumentForms, TargetWithoutValueListTakesTheMachinesCategories) {
    struct Case {
        const char* label;
        const char* target;
        const char* categories;
        const char* below; // the prediction when f < 0
        const char* above;
    };
    const Case cases[] = {
        {"texts", "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\"/>",
         "targetCategory=\"b\" alternateTargetCategory=\"a\"", "b", "a"},
        {"numbers", "<DataField name=\"y\" optype=\"categorical\" dataType=\"integer\"/>",
         "targetCategory=\"1\" alternateTargetCategory=\"-1\"", "1", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SmallDocument doc;
        doc.target = c.target;
        const std::string from = "targetCategory=\"b\" alternateTargetCategory=\"a\"";
        doc.machines.replace(doc.machines.find(from), from.size(), c.categories);
        std::unique_ptr<SVMModel> model;
        ASSERT_EQ(thrown::Outcome([&] { model = BuildModel(doc.Text()); }), "ok");
        ASSERT_NE(model, nullptr);
        ScoreResult* result = nullptr;
        struct Input {
            double x1, x2, x3;
            bool below;
        };
        // f = -2.5 and f = 2.
        for (const Input& in : {Input{1, 1, 5, true}, Input{2, 0, 0, false}}) {
            CaseRecord record(3);
            record.Add("x1", new NumericValue(in.x1));
            record.Add("x2", new NumericValue(in.x2));
            record.Add("x3", new NumericValue(in.x3));
            ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
            ASSERT_NE(result, nullptr);
            ASSERT_NE(result->GetPrediction(), nullptr);
            const ScoreValue* p = result->GetPrediction();
            const std::string text =
                p->GetType() == ScoreValue::NUMERIC ? std::to_string(static_cast<int>(p->GetDouble())) : p->GetString();
            EXPECT_EQ(text, in.below ? c.below : c.above);
        }
        delete result;
    }
}

TEST_F(SVMDocumentForms, UsageTypesOfALaterVersionAreRefusedByVersion) {
    struct Case {
        const char* version;
        const char* usage;
        const char* expected;
    };
    const Case cases[] = {
        {"4.4", "target", "E260303(4.4;version)"},
        {"4.1", "target", "E260303(target;usageType)"},
        {"4.4", "predicted", "ok"},
        {"4.1", "supplementary", "E260221(Targets)"}, // a 4.1 usage: no target remains
    };
    for (const Case& c : cases) {
        SmallDocument doc;
        doc.version = c.version;
        const std::string from = "usageType=\"predicted\"";
        doc.miningSchema.replace(doc.miningSchema.find(from), from.size(), std::string("usageType=\"") + c.usage + "\"");
        EXPECT_EQ(thrown::Outcome([&] {
                      std::unique_ptr<SVMModel> model = BuildModel(doc.Text());
                      if (!model) throw VlmException(nullptr);
                  }),
                  c.expected)
            << c.version << " " << c.usage;
    }
}

}  // namespace svm_document_forms_test
} // namespace svmtest
