/*
 * Checks the tag constants of VORNModelTags as the compiler sees them, both as a whole table and
 * by sample. CompiledTable expands the entries of VORNModelTags.def into records that pair each
 * constant's name with the bytes of its array. The first test walks those records to check
 * uniqueness, termination and the number of names in each prefix family. The second compares
 * chosen constants with literal texts, which the table cannot do because it takes its texts from
 * the constants themselves.
 */
#include "pmmlcore/VORNModelTags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace vorn_model_tags_test {

namespace Tags = AkVelmoraScore_820::VORNModelTags;

struct CompiledTag {
    std::string name;
    std::string text; // every byte of the array but the last
    bool terminated;  // the last byte is the NUL
};

std::vector<CompiledTag> CompiledTable() {
    std::vector<CompiledTag> tags;
// sizeof counts the whole array with its final NUL, so the text is everything before the last
// byte: "NaN" occupies 4 bytes and gives 3 characters. This needs the constants to be arrays; on
// pointers sizeof would give the pointer's size.
#define VORN_TAG(name, text)                                                                                           \
    tags.push_back(                                                                                                    \
        {#name, std::string(Tags::name, sizeof(Tags::name) - 1), Tags::name[sizeof(Tags::name) - 1] == '\0'});
#include "pmmlcore/VORNModelTags.def"
#undef VORN_TAG
    return tags;
}

TEST(VORNModelTags, TableHoldsEightySixDistinctNamesByFamily) {
    const std::vector<CompiledTag> tags = CompiledTable();
    ASSERT_EQ(tags.size(), 86u);
    std::set<std::string> names;
    size_t elements = 0, attributes = 0, values = 0;
    for (const CompiledTag& tag : tags) {
        SCOPED_TRACE(tag.name);
        // insert reports false in second when the name is already in the set.
        EXPECT_TRUE(names.insert(tag.name).second) << "declared twice";
        EXPECT_TRUE(tag.terminated);
        EXPECT_FALSE(tag.text.empty());
        // strlen stops at the first NUL, so a shorter result than size() reveals one in the
        // middle.
        EXPECT_EQ(std::strlen(tag.text.c_str()), tag.text.size()) << "a NUL inside the text";
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (tag.name.rfind("XML_ELE_", 0) == 0) ++elements;
        if (tag.name.rfind("XML_ATT_", 0) == 0) ++attributes;
        if (tag.name.rfind("XML_VAL_", 0) == 0) ++values;
    }
    // A new entry in the table needs its family count and the total of 86 changed together: 31 +
    // 39 + 13 = 83, which leaves 3.
    EXPECT_EQ(elements, 31u);
    EXPECT_EQ(attributes, 39u);
    EXPECT_EQ(values, 13u);
    // The three number texts are the rest.
    EXPECT_EQ(tags.size() - elements - attributes - values, 3u);
}

TEST(VORNModelTags, NamesAndTexts) {
    const struct {
        const char* constant;
        const char* expected;
    } rows[] = {
        {Tags::XML_ELE_VORNML, "vorn-ml"},
        {Tags::XML_ELE_DICTIONARY, "dictionary"},
        {Tags::XML_ELE_INV_COV_MATRICES, "inv-gcov-matrices"},
        {Tags::XML_ELE_FN_COEFS, "function-coefficients"},
        {Tags::XML_ELE_REGRESS_MODEL, "regression-model"},
        {Tags::XML_ATT_VR_STORAGE_TYPE, "storage-type"},
        {Tags::XML_ATT_VERBOSE_MODEL_SPEC, "verbose-model-specification"},
        {Tags::XML_ATT_VS_IQR, "inter-quartile-range"},
        {Tags::XML_ATT_CA_DISPLAY_VALUE, "display-value"},
        {Tags::XML_ATT_PCOV_T_ROW, "t-row"},
        {Tags::XML_VAL_ML_CONTINUOUS, "CONTINUOUS"},
        {Tags::XML_VAL_ST_STRING, "STRING"},
        {Tags::XML_VAL_MT_MLR, "multinomial-logistic"},
        {Tags::XML_NEG_INF, "-INF"},
        {Tags::XML_NAN, "NaN"},
    };
    for (const auto& row : rows) EXPECT_STREQ(row.constant, row.expected);
    // Equal texts under two names stay two arrays of one text.
    EXPECT_STREQ(Tags::XML_ATT_RM_TARGET_VAR, Tags::XML_ATT_DM_TARGET_VAR);
    EXPECT_STREQ(Tags::XML_ATT_TARGET_CAT, Tags::XML_ATT_PC_TARGET_CAT);
    EXPECT_NE(static_cast<const void*>(Tags::XML_ATT_RM_TARGET_VAR),
              static_cast<const void*>(Tags::XML_ATT_DM_TARGET_VAR));
}

}  // namespace vorn_model_tags_test
