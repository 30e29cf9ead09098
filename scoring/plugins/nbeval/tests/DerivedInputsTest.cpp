// Inputs that are derived fields: computed from the record, or given in it.
#include "NbTestSupport.h"
#include "ThrownMessage.h"

#include "pmmlcore/PMMLModelTags.h"

#include <stdexcept>

namespace derived_inputs_test {

using namespace nbtest;

// c as before, and xc: x discretized by the transformation dictionary into "lo" (up to 10) and
// "hi"; the BayesInput of xc is not listed in the MiningSchema.
SmallDocument DerivedDocument() {
    SmallDocument doc;
    doc.transformations =
        "<TransformationDictionary><DerivedField name=\"xc\" optype=\"categorical\" dataType=\"string\">"
        "<Discretize field=\"x\"><DiscretizeBin binValue=\"lo\"><Interval closure=\"openClosed\" rightMargin=\"10\"/>"
        "</DiscretizeBin><DiscretizeBin binValue=\"hi\"><Interval closure=\"openOpen\" leftMargin=\"10\"/>"
        "</DiscretizeBin></Discretize></DerivedField></TransformationDictionary>";
    doc.inputs = "<BayesInputs><BayesInput fieldName=\"c\">" + Pair("u", 3, 1) + Pair("v", 1, 5) +
                 "</BayesInput><BayesInput fieldName=\"xc\">" + Pair("lo", 1, 3) + Pair("hi", 2, 2) +
                 "</BayesInput></BayesInputs>";
    return doc;
}

using NbDerivedInputs = NbPluginTest;

TEST_F(NbDerivedInputs, ComputedFromTheRecordOrGivenInIt) {
    std::unique_ptr<NaiveBayesModel> model = Build<NaiveBayesModel>(DerivedDocument().Text());
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->NeedDerivedPredictor());
    // Target counts 4 and 6: priors 4/10, 6/10; p(u|a) = 3/4, p(u|b) = 1/6; xc's counts of a
    // sum to 3 and of b to 5: p(lo|a) = 1/3, p(lo|b) = 3/5, p(hi|a) = 2/3, p(hi|b) = 2/5 (no
    // count is 0: the threshold plays no part).
    const double a = 4.0 / 10 * 3 / 4;
    const double b = 6.0 / 10 * 1 / 6;
    ScoreResult* result = nullptr;
    auto low = Record({{"c", "u"}, {"x", "#5"}});
    ASSERT_TRUE(model->GetScore(low.get(), result, false).IsOK());
    EXPECT_NEAR(Percents(result)[0], a * 1 / 3 / (a * 1 / 3 + b * 3 / 5), 1e-14);
    auto high = Record({{"c", "u"}, {"x", "#15"}});
    ASSERT_TRUE(model->GetScore(high.get(), result, false).IsOK());
    EXPECT_NEAR(Percents(result)[0], a * 2 / 3 / (a * 2 / 3 + b * 2 / 5), 1e-14);
    delete result;

    // The caller gives the derived value in the record.
    std::unique_ptr<NaiveBayesModel> given = Build<NaiveBayesModel>(DerivedDocument().Text());
    ASSERT_TRUE(given);
    result = nullptr;
    auto record = Record({{"c", "u"}, {"xc", "hi"}});
    ASSERT_TRUE(given->GetScore(record.get(), result, true).IsOK());
    EXPECT_NEAR(Percents(result)[0], a * 2 / 3 / (a * 2 / 3 + b * 2 / 5), 1e-14);
    delete result;
}

TEST_F(NbDerivedInputs, DerivedFieldsExtension) {
    // The vendor's DerivedFields extension lists derived inputs; a name the transformation
    // dictionary does not hold is refused, and without a transformation dictionary the
    // extension is not read.
    const std::string extender = PMMLModelTags::XML_VAL_EXTENSION_EXTENDER;
    auto withExtension = [&](SmallDocument doc, const std::string& fields) {
        doc.miningSchema.insert(doc.miningSchema.find("</MiningSchema>"),
                                "<Extension extender=\"" + extender + "\" name=\"DerivedFields\">" + fields +
                                    "</Extension>");
        return thrown::Outcome([&] {
            if (!Build<NaiveBayesModel>(doc.Text())) throw std::runtime_error("no model");
        });
    };
    EXPECT_EQ(withExtension(DerivedDocument(), "<MiningField name=\"xc\"/>"), "ok");
    EXPECT_EQ(withExtension(DerivedDocument(), "<MiningField name=\"zz\"/>"), "E260124(zz;TransformationDictionary)");
    EXPECT_EQ(withExtension(DerivedDocument(), ""), "E260115(MiningField;DerivedFields)");
    EXPECT_EQ(withExtension(SmallDocument(), "<MiningField name=\"zz\"/>"), "ok");
}

TEST_F(NbDerivedInputs, SelfLearningSubModelWithUnknownValuesScoresItsPrior) {
    const std::string text =
        "<PMML version=\"4.1\"><DataDictionary>"
        "<DataField name=\"c\" optype=\"categorical\" dataType=\"string\"><Value value=\"u\"/><Value value=\"v\"/>"
        "</DataField><DataField name=\"r\" optype=\"categorical\" dataType=\"string\"><Value value=\"n\"/>"
        "<Value value=\"y\"/></DataField></DataDictionary>"
        "<NaiveBayesModel functionName=\"classification\" algorithmName=\"SelfLearning\" modelName=\"A\" threshold=\"1\"><MiningSchema>"
        "<MiningField name=\"c\"/><MiningField name=\"r\" usageType=\"predicted\"/></MiningSchema>"
        "<BayesInputs><BayesInput fieldName=\"c\"><PairCounts value=\"u\"><TargetValueCounts>"
        "<TargetValueCount value=\"n\" count=\"8\"/><TargetValueCount value=\"y\" count=\"1\"/></TargetValueCounts>"
        "</PairCounts><PairCounts value=\"v\"><TargetValueCounts><TargetValueCount value=\"n\" count=\"1\"/>"
        "<TargetValueCount value=\"y\" count=\"8\"/></TargetValueCounts></PairCounts></BayesInput></BayesInputs>"
        "<BayesOutput fieldName=\"r\"><TargetValueCounts><TargetValueCount value=\"n\" count=\"9\"/>"
        "<TargetValueCount value=\"y\" count=\"9\"/></TargetValueCounts></BayesOutput></NaiveBayesModel></PMML>";
    std::unique_ptr<SelfLearningModel> model = Build<SelfLearningModel>(text);
    ASSERT_TRUE(model);
    ScoreResult* result = nullptr;
    auto unknown = Record({{"c", "w"}});
    ASSERT_TRUE(model->GetScore(unknown.get(), result, false).IsOK());
    auto score = [&] {
        return static_cast<const SelfLearningResult::Descriptors*>(result->GetPrediction())->GetElements()[0].fScore;
    };
    EXPECT_DOUBLE_EQ(score(), 0.5);
    auto v = Record({{"c", "v"}});
    ASSERT_TRUE(model->GetScore(v.get(), result, false).IsOK());
    // p(v|n) = 2/11, p(v|y) = 9/11 with equal priors.
    EXPECT_NEAR(score(), 9.0 / 11, 1e-15);
    delete result;
}

}  // namespace derived_inputs_test
