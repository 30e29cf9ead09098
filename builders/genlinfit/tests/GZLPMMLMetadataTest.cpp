// The field descriptions for PMML documents: what Setup accepts and how the metadata list maps
// variable indices.

#include "genlinfit/GZLPMMLMetadata.h"

#include <gtest/gtest.h>

namespace gzlpmml_metadata_test {

using GZLM_NAMESPACE_800::GZLPMMLMetadata;
using GZLM_NAMESPACE_800::GZLPMMLVariable;

TEST(GZLPMMLVariableTest, SetupRejectsStringsForContinuousFieldsAndKeepsTheType) {
    GZLPMMLVariable v;
    ASSERT_TRUE(v.Setup(2, "colour", "Colour", GZLPMMLVariable::LEVEL_NOMINAL, GZLPMMLVariable::TYPE_STRING));
    EXPECT_TRUE(v == v);
    GZLPMMLVariable w;
    ASSERT_TRUE(w.Setup(1, "x", "", GZLPMMLVariable::LEVEL_NOMINAL, GZLPMMLVariable::TYPE_STRING));
    // A refused Setup does not roll back: the level is already continuous afterwards, while the
    // type is still the string of the earlier call. The return value therefore has to be checked
    // before the description is used.
    EXPECT_FALSE(w.Setup(1, "x", "", GZLPMMLVariable::LEVEL_CONTINUOUS, GZLPMMLVariable::TYPE_STRING));
    EXPECT_EQ(w.GetDataType(), GZLPMMLVariable::TYPE_STRING);
    EXPECT_EQ(w.GetMeasLevel(), GZLPMMLVariable::LEVEL_CONTINUOUS);
    // Without an index, a name or a level the description is not usable.
    GZLPMMLVariable u;
    EXPECT_FALSE(u.Setup(-1, "y", "", GZLPMMLVariable::LEVEL_CONTINUOUS, GZLPMMLVariable::TYPE_NUMERIC));
    EXPECT_EQ(u.GetVarIndex(), -1);
    // Index 0 is valid, so here it is the empty name that is refused, and in the next call the
    // unknown level.
    EXPECT_FALSE(u.Setup(0, "", "", GZLPMMLVariable::LEVEL_CONTINUOUS, GZLPMMLVariable::TYPE_NUMERIC));
    EXPECT_FALSE(u.Setup(0, "y", "", GZLPMMLVariable::LEVEL_UNKNOWN, GZLPMMLVariable::TYPE_NUMERIC));
}

TEST(GZLPMMLVariableTest, ValidValuesOnlyForCategoricalLevelsAndEqualLists) {
    GZLPMMLVariable v;
    ASSERT_TRUE(v.Setup(0, "y", "", GZLPMMLVariable::LEVEL_CONTINUOUS, GZLPMMLVariable::TYPE_NUMERIC));
    // The lists are equally long; the continuous level alone causes the refusal.
    EXPECT_FALSE(v.SetValidValues({"1"}, {"one"}));
    ASSERT_TRUE(v.Setup(0, "y", "", GZLPMMLVariable::LEVEL_ORDINAL, GZLPMMLVariable::TYPE_NUMERIC));
    // Two values against one label: the lists are read in pairs and must have the same length.
    EXPECT_FALSE(v.SetValidValues({"1", "2"}, {"one"}));
    EXPECT_TRUE(v.SetValidValues({"1", "2"}, {"one", "two"}));
    EXPECT_EQ(v.GetNValidValues(), 2);
    std::string low = "unchanged", high;
    // Without an interval the output arguments stay untouched, so a caller may preset them.
    EXPECT_FALSE(v.GetMissingInterval(low, high));
    EXPECT_EQ(low, "unchanged");
    v.SetMissingInterval("-9", "-1");
    ASSERT_TRUE(v.GetMissingInterval(low, high));
    EXPECT_EQ(low + " " + high, "-9 -1");
    // Returns the object to its unset state: index -1, no values and no missing interval.
    v.Reset();
    EXPECT_EQ(v.GetVarIndex(), -1);
    EXPECT_EQ(v.GetNValidValues(), 0);
    EXPECT_FALSE(v.GetMissingInterval(low, high));
}

TEST(GZLPMMLMetadataTest, VariablesAreMappedByIndexOnceAndByNameOnce) {
    GZLPMMLMetadata m;
    GZLPMMLVariable a, b, sameIndex, sameName;
    ASSERT_TRUE(a.Setup(3, "a", "", GZLPMMLVariable::LEVEL_CONTINUOUS, GZLPMMLVariable::TYPE_NUMERIC));
    ASSERT_TRUE(b.Setup(0, "b", "", GZLPMMLVariable::LEVEL_NOMINAL, GZLPMMLVariable::TYPE_STRING));
    ASSERT_TRUE(sameIndex.Setup(3, "c", "", GZLPMMLVariable::LEVEL_CONTINUOUS, GZLPMMLVariable::TYPE_NUMERIC));
    ASSERT_TRUE(sameName.Setup(5, "a", "", GZLPMMLVariable::LEVEL_CONTINUOUS, GZLPMMLVariable::TYPE_NUMERIC));
    EXPECT_TRUE(m.AddVariableInfo(a));
    EXPECT_TRUE(m.AddVariableInfo(b));
    // A new name does not help when index 3 is taken; the next call shows the reverse, a free
    // index 5 with the name "a" already in use.
    EXPECT_FALSE(m.AddVariableInfo(sameIndex));
    EXPECT_FALSE(m.AddVariableInfo(sameName));
    // A description that was never set up has index -1 and is refused.
    EXPECT_FALSE(m.AddVariableInfo(GZLPMMLVariable()));
    EXPECT_EQ(m.GetNVariables(), 2);
    // Lookup goes by variable index and not by order of adding: a came first but answers to 3, b
    // came second and answers to 0.
    ASSERT_NE(m.GetVariable(3), nullptr);
    EXPECT_EQ(m.GetVariable(3)->GetVarName(), "a");
    EXPECT_EQ(m.GetVariable(0)->GetVarName(), "b");
    // Gaps between known indices, negative indices and the index of a refused description all give
    // null.
    EXPECT_EQ(m.GetVariable(1), nullptr);
    EXPECT_EQ(m.GetVariable(-1), nullptr);
    EXPECT_EQ(m.GetVariable(5), nullptr);
    // The initial setting, as nothing here has changed it.
    EXPECT_TRUE(m.NeedUTF8Recoding());
}

}  // namespace gzlpmml_metadata_test
