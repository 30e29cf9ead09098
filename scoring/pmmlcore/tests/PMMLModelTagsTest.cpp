#include "pmmlcore/PMMLModelElements.h"
#include "pmmlcore/PMMLModelTags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace pmml_model_tags_test {

namespace Tags = AkVelmoraScore_820::PMMLModelTags;

// One compiled entry: its name, its text as the array holds it (all bytes but the final NUL),
// and whether the array is NUL-terminated right there.
struct CompiledTag {
    std::string name;
    std::string text;
    bool terminated;
    bool extender;
};

std::vector<CompiledTag> CompiledTable() {
    std::vector<CompiledTag> tags;
#define PMML_TAG(name, text)                                                                   \
    tags.push_back({#name, std::string(Tags::name, sizeof(Tags::name) - 1),                    \
                    Tags::name[sizeof(Tags::name) - 1] == '\0', false});
#define PMML_TAG_EXTENDER(name) tags.push_back({#name, Tags::name, true, true});
#include "pmmlcore/PMMLModelTags.def"
#undef PMML_TAG_EXTENDER
#undef PMML_TAG
    return tags;
}

struct GoldenTag {
    std::string name;
    std::string text;
    bool hasText;
};

// Rows of the golden file: "name TAB text", or the name alone for the vendor's extender.
std::vector<GoldenTag> GoldenTable() {
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/pmml_vocabulary.txt", std::ios::binary);
    std::vector<GoldenTag> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos)
            rows.push_back({line, std::string(), false});
        else
            rows.push_back({line.substr(0, tab), line.substr(tab + 1), true});
    }
    return rows;
}

TEST(PMMLModelTags, EveryConstantEqualsTheGoldenTableByteForByte) {
    const std::vector<CompiledTag> compiled = CompiledTable();
    const std::vector<GoldenTag> golden = GoldenTable();
    ASSERT_EQ(golden.size(), 778u); // the design table's 735 and the plug-in rows
    ASSERT_EQ(compiled.size(), golden.size());
    for (size_t i = 0; i < golden.size(); ++i) {
        SCOPED_TRACE(golden[i].name);
        EXPECT_EQ(compiled[i].name, golden[i].name) << "declaration order, row " << i;
        EXPECT_EQ(compiled[i].extender, !golden[i].hasText);
        if (golden[i].hasText) {
            // Bytes compared with the array's full size: a stray byte or a missing one fails.
            EXPECT_EQ(compiled[i].text, golden[i].text);
            EXPECT_TRUE(compiled[i].terminated);
            EXPECT_EQ(std::strlen(compiled[i].text.c_str()), compiled[i].text.size());
        }
    }
}

TEST(PMMLModelTags, FamiliesHoldTheirCounts) {
    const std::vector<CompiledTag> compiled = CompiledTable();
    const struct {
        const char* prefix;
        size_t count;
    } families[] = {// the core's own rows, and the plug-in rows: 3 elements, 16 attributes and
                    // 24 values
                    {"XML_ELE_", 174 + 3}, {"XML_ATT_", 281 + 16}, {"XML_VAL_", 182 + 24}, {"XML_VORN_", 72},
                    {"XML_EXT_", 21},  {"XML_ELM_", 3},   {"XML_MSTAT_", 2}};
    size_t total = 0;
    for (const auto& family : families) {
        size_t found = 0;
        for (const CompiledTag& tag : compiled)
            if (tag.name.compare(0, std::strlen(family.prefix), family.prefix) == 0) ++found;
        EXPECT_EQ(found, family.count) << family.prefix;
        total += found;
    }
    EXPECT_EQ(total, compiled.size());
}

TEST(PMMLModelTags, ExtenderIsStatbasesConstantItself) {
    // The same object, not an equal copy: writers and readers share one value.
    EXPECT_EQ(&Tags::XML_VAL_EXTENSION_EXTENDER, &AkPMMLTags::XML_VAL_VORNCOM);
    EXPECT_FALSE(Tags::XML_VAL_EXTENSION_EXTENDER.empty());
    EXPECT_STREQ(Tags::XML_ATT_EXTENSION_EXTENDER, "extender");
}

TEST(PMMLModelTags, NamesThatReadersConfuse) {
    EXPECT_STREQ(Tags::XML_ELE_DECISIONTREE, "DecisionTree");
    EXPECT_STREQ(Tags::XML_ELE_TREEMODEL, "TreeModel");
    EXPECT_STREQ(Tags::XML_ATT_EXTENSION_USAGETYPE, "UsageType");
    EXPECT_STREQ(Tags::XML_ATT_MININGFIELD_USAGETYPE, "usageType");
    EXPECT_STREQ(Tags::XML_ELE_MISCLASSIFICATIONCOST, "X-MisclassificationCost");
    EXPECT_STREQ(Tags::XML_ELE_MISCLASSIFICATIONCOST_OLD, "X-MisclassificatonCost");
    EXPECT_STREQ(Tags::XML_VAL_SVM_SEPARATORS, " ");
    EXPECT_EQ(sizeof(Tags::XML_VAL_SVM_SEPARATORS), 2u);
}

// The model elements of the schema, and names a few letters from one: each of the two forms of
// the test answers alike, the parser text's compared in place.
TEST(PMMLModelTags, ModelElementsAndNamesNextToThem) {
    using AkVelmoraScore_820::IsPMMLModelElement;
    const std::vector<std::string> models = {
        "AnomalyDetectionModel", "AssociationModel",     "BaselineModel",          "BayesianNetworkModel",
        "ClusteringModel",       "GaussianProcessModel", "GeneralRegressionModel", "MiningModel",
        "NaiveBayesModel",       "NearestNeighborModel", "NeuralNetwork",          "RegressionModel",
        "RuleSetModel",          "Scorecard",            "SequenceModel",          "SupportVectorMachineModel",
        "TextModel",             "TimeSeriesModel",      "TreeModel"};
    const std::vector<std::string> others = {
        "",           "Node",        "TreeMode",         "TreeModels",   "treeModel",    "TreeModel ", " TreeModel",
        "Model",      "Segment",     "DataDictionary",   "MiningField",  "Scorecards",   "SupportVectorMachineModelX",
        "TextModeL",  "DecisionTree", "Regression",      "MiningSchema", "NeuralNetworks"};
    auto parserText = [](const std::string& name) { return std::u16string(name.begin(), name.end()); };
    for (const std::string& name : models) {
        EXPECT_TRUE(IsPMMLModelElement(name)) << name;
        EXPECT_TRUE(IsPMMLModelElement(parserText(name).c_str())) << name;
    }
    for (const std::string& name : others) {
        EXPECT_FALSE(IsPMMLModelElement(name)) << name;
        EXPECT_FALSE(IsPMMLModelElement(parserText(name).c_str())) << name;
    }
    EXPECT_FALSE(IsPMMLModelElement(static_cast<const char16_t*>(nullptr)));
}

}  // namespace pmml_model_tags_test
