/*
 * Checks which fields may be used again in another part of the model once they have a role such as
 * target, trials, weight or offset. RoleRig supplies a dictionary and a record with every role
 * filled, and CheckVarHasUsed is asked about one field name at one place, numbered 0 to 7. A
 * conflict must give its code and leave explaining words in the generator's messages, where the
 * tests read them through ParameterTexts. These messages build up over the life of a generator, so
 * the table test makes a new one for each case.
 */
#include "glmmfit/settings/GLMMSettingsGenerator.h"

#include "glmmfit/settings/GLMMStatus.h"

#include "GeneratorTestTools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glmm_settings_generator_variable_use_test {

using AkCommon_820::AkStatus;
using AkGLMM_800::GLMMSettings;
using AkGLMM_800::GLMMSettingsGenerator;
using namespace glmmsettingstest;
namespace Status = AkGLMM_800::GLMMStatus;

// Fields: 0 events "y", 1 trials "n", 2 frequency weight "fw", 3 regression weight "w",
// 4 offset "off", 5 "a" without a role.
struct RoleRig {
    AkVarList vars;
    GLMMSettings glmm;
    // The setters take positions, so the numbers below must follow the order of the Add calls.
    // Each result is checked, because a role that was not recorded would make the table cases fail
    // in a misleading way.
    RoleRig() {
        AddCont(vars, "y");
        AddCont(vars, "n");
        AddCont(vars, "fw", IAkVariable::IntegerStorage);
        AddCont(vars, "w");
        AddCont(vars, "off");
        AddNumCat(vars, "a", {1, 2});
        glmm.SetDistType(AkConst::DIST_BINOMIAL);
        EXPECT_TRUE(glmm.SetEventsTrials(0, 1));
        EXPECT_TRUE(glmm.SetFrequencyWeightVar(2));
        EXPECT_TRUE(glmm.SetRegrWeightVar(3));
        EXPECT_TRUE(glmm.SetOffset(4));
    }
};

// Returns the words in the order they were recorded for this code, and an empty list if there are
// none. The parameter is a non-const reference, so it reads the generator's own messages and not a
// copy.
std::vector<std::string> ParameterTexts(AkCommon_820::AkWarnings& warnings, long code) {
    std::vector<std::string> texts;
    for (const auto& p : warnings.GetParameters(Status::Error(code))) texts.push_back(p.ToString());
    return texts;
}

// One question with its answer. The place is a plain int, so that the table and the loops can
// count through the places. The target and trials fields are free at 3, 6 and 7 and the regression
// weight only at 7, while the frequency weight and the offset are refused at all eight.
struct UseCase {
    const char* field;
    int place;
    long code; // 0: OK
    std::vector<std::string> words;
};

// Every role at every place: the conflict's code and the words attached to it.
const std::vector<UseCase> kUseCases = {
    {"y", 0, Status::kFixedUsesTarget, {"target"}},
    {"y", 1, Status::kRandomUsesTarget, {"target"}},
    {"y", 2, Status::kSubjectIsTarget, {"target", "subjects"}},
    {"y", 3, 0, {}},
    {"y", 4, Status::kSubjectIsTarget, {"target", "repeated measures"}},
    {"y", 5, Status::kSubjectIsTarget, {"target", "subjects"}},
    {"y", 6, 0, {}},
    {"y", 7, 0, {}},
    {"n", 0, Status::kFixedUsesTarget, {"trials"}},
    {"n", 1, Status::kRandomUsesTarget, {"trials"}},
    {"n", 2, Status::kSubjectIsTarget, {"trials", "subjects"}},
    {"n", 3, 0, {}},
    {"n", 4, Status::kSubjectIsTarget, {"trials", "repeated measures"}},
    {"n", 5, Status::kSubjectIsTarget, {"trials", "subjects"}},
    {"n", 6, 0, {}},
    {"n", 7, 0, {}},
    {"fw", 0, Status::kFreqWeightInTerm, {}},
    {"fw", 1, Status::kFreqWeightInTerm, {}},
    {"fw", 2, Status::kFreqWeightInTerm, {}},
    {"fw", 3, Status::kFreqWeightInTerm, {}},
    {"fw", 4, Status::kFreqWeightInTerm, {}},
    {"fw", 5, Status::kFreqWeightInTerm, {}},
    {"fw", 6, Status::kFreqWeightInTerm, {}},
    {"fw", 7, Status::kFreqWeightInTerm, {}},
    {"w", 0, Status::kFixedUsesWeightOrOffset, {"analysis weight"}},
    {"w", 1, Status::kRandomUsesWeightOrOffset, {"analysis weight"}},
    {"w", 2, Status::kWeightAsSubject, {"subjects"}},
    {"w", 3, Status::kWeightAsSubject, {"grouping"}},
    {"w", 4, Status::kWeightAsSubject, {"repeated measures"}},
    {"w", 5, Status::kWeightAsSubject, {"subjects"}},
    {"w", 6, Status::kWeightAsSubject, {"grouping"}},
    {"w", 7, 0, {}},
    {"off", 0, Status::kFixedUsesWeightOrOffset, {"offset"}},
    {"off", 1, Status::kRandomUsesWeightOrOffset, {"offset"}},
    {"off", 2, Status::kOffsetAsSubject, {"subjects"}},
    {"off", 3, Status::kOffsetAsSubject, {"grouping"}},
    {"off", 4, Status::kOffsetAsSubject, {"repeated measures"}},
    {"off", 5, Status::kOffsetAsSubject, {"subjects"}},
    {"off", 6, Status::kOffsetAsSubject, {"grouping"}},
    {"off", 7, Status::kOffsetAsSubject, {"analysis weight"}},
};

TEST(GLMMSettingsGeneratorVariableUse, EveryRoleAtEveryPlaceRaisesItsCodeAndWords) {
    RoleRig rig;
    for (const UseCase& c : kUseCases) {
        SCOPED_TRACE(std::string(c.field) + " at place " + std::to_string(c.place));
        AkSettings host;
        // A shared generator would add up the words of cases with the same code. "y" at places 2
        // and 4 both give kSubjectIsTarget, so the second would see "target" and "subjects" before
        // its own words.
        GLMMSettingsGenerator generator(host);
        const AkStatus status = generator.CheckVarHasUsed(
            rig.vars, rig.glmm, c.field, static_cast<GLMMSettingsGenerator::ParseObject>(c.place));
        if (c.code == 0) {
            EXPECT_TRUE(status.IsOK());
            // An accepted use has no code under which words could be looked up, so the checks
            // below do not apply.
            continue;
        }
        EXPECT_TRUE(status.IsError());
        EXPECT_EQ(status.GetErrorCode(), c.code);
        EXPECT_EQ(ParameterTexts(generator.GetWarningMessages(), c.code), c.words);
        // Errors are no warnings: list 0 stays empty.
        EXPECT_TRUE(generator.GetWarnings().empty());
    }
}

TEST(GLMMSettingsGeneratorVariableUse, FreeFieldPassesEverywhereAndUnknownFieldIsNamed) {
    RoleRig rig;
    AkSettings host;
    GLMMSettingsGenerator generator(host);
    // The bound 8 covers the same places 0 to 7 as the table and has to grow with it if a place is
    // added.
    for (int place = 0; place < 8; ++place) {
        EXPECT_TRUE(generator
                        .CheckVarHasUsed(rig.vars, rig.glmm, "a",
                                         static_cast<GLMMSettingsGenerator::ParseObject>(place))
                        .IsOK());
    }
    // The dictionary has "y" but not "Y", so this also shows that names are matched by exact case.
    const AkStatus unknown = generator.CheckVarHasUsed(rig.vars, rig.glmm, "Y", GLMMSettingsGenerator::PARSE_FIXED);
    EXPECT_EQ(unknown, Status::Error(Status::kUnknownField));
    const auto& named = generator.GetWarningMessages().GetParameters(unknown);
    // The size is asserted first because the next line reads element 0, which must not be done on
    // an empty list.
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].ToString(), "Y");
}

// Here one generator is kept on purpose. Both calls raise the same code, and the second adds its
// word after the first instead of replacing it. Code that wants the words of a single failure
// therefore needs a generator that has not yet raised that code.
TEST(GLMMSettingsGeneratorVariableUse, WordsOfOneCodeAccumulateInOrder) {
    RoleRig rig;
    AkSettings host;
    GLMMSettingsGenerator generator(host);
    EXPECT_EQ(generator.CheckVarHasUsed(rig.vars, rig.glmm, "w", GLMMSettingsGenerator::PARSE_FIXED).GetErrorCode(),
              Status::kFixedUsesWeightOrOffset);
    EXPECT_EQ(generator.CheckVarHasUsed(rig.vars, rig.glmm, "off", GLMMSettingsGenerator::PARSE_FIXED).GetErrorCode(),
              Status::kFixedUsesWeightOrOffset);
    EXPECT_EQ(ParameterTexts(generator.GetWarningMessages(), Status::kFixedUsesWeightOrOffset),
              (std::vector<std::string>{"analysis weight", "offset"}));
}

}  // namespace glmm_settings_generator_variable_use_test
