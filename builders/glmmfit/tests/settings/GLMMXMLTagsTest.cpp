// The output vocabulary against the suite's vocabulary table tests/data/xml_tags.csv: every
// constant by name, byte for byte, and the count; the one constant the table gives by its text
// alone is found by that text.
#include "glmmfit/settings/GLMMXMLTags.h"

#include "QuotedCsv.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace glmmxml_tags_test {

namespace Tags = GLMMXMLTags_800;

std::vector<std::pair<std::string, std::string>> CodeTable() {
    return {
#define AK_TAG(name, value) {#name, Tags::name},
#include "glmmfit/settings/GLMMXMLTags.def"
#undef AK_TAG
    };
}

TEST(GLMMXMLTagsTest, EveryConstantEqualsTheReferenceTable) {
    const quotedcsv::CsvTable table =
        quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/xml_tags.csv");
    const int nameColumn = table.Column("name");
    const int valueColumn = table.Column("value");
    const auto code = CodeTable();
    ASSERT_EQ(table.rows.size(), 249u);
    ASSERT_EQ(code.size(), 249u);
    std::map<std::string, std::string> codeByName;
    for (const auto& entry : code)
        EXPECT_TRUE(codeByName.emplace(entry.first, entry.second).second) << "declared twice: " << entry.first;
    std::map<std::string, bool> named;
    for (const quotedcsv::CsvRow& row : table.rows) {
        const std::string& name = row[static_cast<std::size_t>(nameColumn)].text;
        const std::string& value = row[static_cast<std::size_t>(valueColumn)].text;
        if (name.empty()) continue;
        named[name] = true;
        const auto found = codeByName.find(name);
        if (found == codeByName.end()) {
            ADD_FAILURE() << "missing constant " << name;
            continue;
        }
        EXPECT_EQ(found->second, value) << name;
    }
    // Each constant given by its text alone is the one constant outside the named ones.
    for (const quotedcsv::CsvRow& row : table.rows) {
        if (!row[static_cast<std::size_t>(nameColumn)].text.empty()) continue;
        int matches = 0;
        for (const auto& entry : code)
            if (named.count(entry.first) == 0 && entry.second == row[static_cast<std::size_t>(valueColumn)].text)
                ++matches;
        EXPECT_EQ(matches, 1) << row[static_cast<std::size_t>(valueColumn)].text;
    }
}

// Irregular spellings are the names; values are what the documents carry.
TEST(GLMMXMLTagsTest, IrregularNamesAndSharedValues) {
    EXPECT_EQ(Tags::XML_VAL_LOGLIKELIHODDCONVTYPE, "LoglikelihoodConvType");
    EXPECT_EQ(Tags::XML_ATT_DEGRESSGREEDOM, "DegreesFreedom");
    EXPECT_EQ(Tags::XML_VAL_CONSTRASTESTIMATE, "contrastEstimate");
    EXPECT_EQ(Tags::XML_VAL_AR1RH0, "AR1Rho");
    EXPECT_EQ(Tags::XML_VAL_CSDIAG0FFECT, "CSDiagonalOffset");
    EXPECT_EQ(Tags::XML_VAL_EMMEANS_SIMPLECONTRAST, "contrasts");
    EXPECT_EQ(Tags::XML_VAL_EMMEANS_DEVIATIONCONTRAST, Tags::XML_VAL_EMMEANS_SIMPLECONTRAST);
    EXPECT_EQ(Tags::XML_VAL_EMMEANS_PAIRWISECONSTRAST, Tags::XML_VAL_EMMEANS_SIMPLECONTRAST);
    EXPECT_NE(&Tags::XML_VAL_EMMEANS_PAIRWISECONSTRAST, &Tags::XML_VAL_EMMEANS_SIMPLECONTRAST);
}

}  // namespace glmmxml_tags_test
