// The settings vocabulary against the suite's vocabulary table tests/data/setting_tags.csv:
// every constant by name, byte for byte, and the count; plus the two constants that live beside
// it and the texts that occur under two names.
#include "glmmfit/estimation/GLMMReporter.h"
#include "glmmfit/settings/GLMMConst.h"
#include "glmmfit/settings/GLMMSettingTags.h"

#include "QuotedCsv.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace glmm_setting_tags_test {

namespace Tags = GLMMSettingTags_800;

// Every constant of the vocabulary as (name, value), in the order of the table.
std::vector<std::pair<std::string, std::string>> CodeTable() {
    return {
#define AK_TAG(name, value) {#name, Tags::name},
#include "glmmfit/settings/GLMMSettingTags.def"
#undef AK_TAG
    };
}

std::vector<std::pair<std::string, std::string>> GoldenTable() {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/setting_tags.csv");
    const int nameColumn = table.Column("name");
    const int valueColumn = table.Column("value");
    std::vector<std::pair<std::string, std::string>> rows;
    for (const quotedcsv::CsvRow& row : table.rows) {
        EXPECT_TRUE(row[static_cast<std::size_t>(valueColumn)].quoted);
        rows.emplace_back(row[static_cast<std::size_t>(nameColumn)].text, row[static_cast<std::size_t>(valueColumn)].text);
    }
    return rows;
}

TEST(GLMMSettingTagsTest, EveryConstantEqualsTheReferenceTable) {
    const auto golden = GoldenTable();
    const auto code = CodeTable();
    ASSERT_EQ(golden.size(), 250u);
    ASSERT_EQ(code.size(), 250u);
    std::map<std::string, std::string> codeByName;
    for (const auto& entry : code)
        EXPECT_TRUE(codeByName.emplace(entry.first, entry.second).second) << "declared twice: " << entry.first;
    for (const auto& entry : golden) {
        const auto found = codeByName.find(entry.first);
        if (found == codeByName.end()) {
            ADD_FAILURE() << "missing constant " << entry.first;
            continue;
        }
        EXPECT_EQ(found->second, entry.second) << entry.first;
        EXPECT_EQ(found->second.size(), entry.second.size()) << entry.first;
    }
}

TEST(GLMMSettingTagsTest, ConstantsBesideTheVocabulary) {
    EXPECT_EQ(std::string(GLMMReporterConst_800::kStageMeasureName), "BuildStage");
    EXPECT_EQ(std::string(GLMMConst_800::kPrefixString), "@#$ordinal@#$_");
}

// "Intercept" and "Value" each name two different things; the constants are distinct objects
// with equal texts, so a reader must compare by value.
TEST(GLMMSettingTagsTest, TextsUnderTwoNames) {
    EXPECT_EQ(Tags::PARA_INTERCEPT, "Intercept");
    EXPECT_EQ(Tags::ATTR_INTERCEPT, Tags::PARA_INTERCEPT);
    EXPECT_NE(&Tags::ATTR_INTERCEPT, &Tags::PARA_INTERCEPT);
    EXPECT_EQ(Tags::ATTR_EMMEANSCOVARIATES_VALUE, "Value");
    EXPECT_EQ(Tags::ENUM_REFERENCETYPE_VALUE, Tags::ATTR_EMMEANSCOVARIATES_VALUE);
    // Among the keys and message words only "Intercept" repeats; keyword values may coincide
    // with keys and with each other ("Newton", "Fisher", "None", "Value", ...).
    std::map<std::string, int> uses;
    for (const auto& entry : CodeTable())
        if (entry.first.rfind("ENUM_", 0) != 0)
            ++uses[entry.second];
    for (const auto& use : uses) {
        if (use.first == "Intercept")
            EXPECT_EQ(use.second, 2);
        else
            EXPECT_EQ(use.second, 1) << use.first;
    }
}

}  // namespace glmm_setting_tags_test
