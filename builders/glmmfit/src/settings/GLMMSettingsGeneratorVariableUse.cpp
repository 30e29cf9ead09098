// The variable-use check of the settings generator: a field that already holds a role (target,
// trials, weights, offset) may not be used where that role excludes it.
#include "glmmfit/settings/GLMMSettingsGenerator.h"

#include "glmmfit/settings/GLMMSettingTags.h"
#include "glmmfit/settings/GLMMStatus.h"

#include <string>

namespace AkGLMM_800 {

using AkCommon_820::AkStatus;
namespace Tags = GLMMSettingTags_800;

namespace {

// The roles a field may already hold, in the order they are compared.
enum Role : int { kTarget = 0, kTrials, kFrequencyWeight, kRegressionWeight, kOffset, kNRoles };
constexpr int kNPlaces = 8;

// What using a field of a role at a place raises: no code (0), or an error code with up to two
// words for the host's message.
struct Conflict {
    long code;
    const std::string* first;
    const std::string* second;
};

const Conflict& ConflictOf(int role, int place) {
    using namespace GLMMStatus;
    static const Conflict kNone{0, nullptr, nullptr};
    static const Conflict kTable[kNRoles][kNPlaces] = {
        // target
        {{kFixedUsesTarget, &Tags::MES_TARGET, nullptr},
         {kRandomUsesTarget, &Tags::MES_TARGET, nullptr},
         {kSubjectIsTarget, &Tags::MES_TARGET, &Tags::MES_SUBJECTS},
         kNone,
         {kSubjectIsTarget, &Tags::MES_TARGET, &Tags::MES_REPEATEDMEASURES},
         {kSubjectIsTarget, &Tags::MES_TARGET, &Tags::MES_SUBJECTS},
         kNone,
         kNone},
        // trials field
        {{kFixedUsesTarget, &Tags::MES_TRIALS, nullptr},
         {kRandomUsesTarget, &Tags::MES_TRIALS, nullptr},
         {kSubjectIsTarget, &Tags::MES_TRIALS, &Tags::MES_SUBJECTS},
         kNone,
         {kSubjectIsTarget, &Tags::MES_TRIALS, &Tags::MES_REPEATEDMEASURES},
         {kSubjectIsTarget, &Tags::MES_TRIALS, &Tags::MES_SUBJECTS},
         kNone,
         kNone},
        // frequency weight: every place, no words
        {{kFreqWeightInTerm, nullptr, nullptr},
         {kFreqWeightInTerm, nullptr, nullptr},
         {kFreqWeightInTerm, nullptr, nullptr},
         {kFreqWeightInTerm, nullptr, nullptr},
         {kFreqWeightInTerm, nullptr, nullptr},
         {kFreqWeightInTerm, nullptr, nullptr},
         {kFreqWeightInTerm, nullptr, nullptr},
         {kFreqWeightInTerm, nullptr, nullptr}},
        // regression (analysis) weight
        {{kFixedUsesWeightOrOffset, &Tags::MES_ANALYSISWEIGHT, nullptr},
         {kRandomUsesWeightOrOffset, &Tags::MES_ANALYSISWEIGHT, nullptr},
         {kWeightAsSubject, &Tags::MES_SUBJECTS, nullptr},
         {kWeightAsSubject, &Tags::MES_GROUPING, nullptr},
         {kWeightAsSubject, &Tags::MES_REPEATEDMEASURES, nullptr},
         {kWeightAsSubject, &Tags::MES_SUBJECTS, nullptr},
         {kWeightAsSubject, &Tags::MES_GROUPING, nullptr},
         kNone},
        // offset
        {{kFixedUsesWeightOrOffset, &Tags::MES_OFFSET, nullptr},
         {kRandomUsesWeightOrOffset, &Tags::MES_OFFSET, nullptr},
         {kOffsetAsSubject, &Tags::MES_SUBJECTS, nullptr},
         {kOffsetAsSubject, &Tags::MES_GROUPING, nullptr},
         {kOffsetAsSubject, &Tags::MES_REPEATEDMEASURES, nullptr},
         {kOffsetAsSubject, &Tags::MES_SUBJECTS, nullptr},
         {kOffsetAsSubject, &Tags::MES_GROUPING, nullptr},
         {kOffsetAsSubject, &Tags::MES_ANALYSISWEIGHT, nullptr}},
    };
    return kTable[role][place];
}

} // namespace

AkStatus GLMMSettingsGenerator::CheckVarHasUsed(const AkXML_820::AkVarList& vars, const GLMMSettings& glmm,
                                                const std::string& field, ParseObject place) {
    const int index = vars.FindVariable(field);
    if (index < 0) return UnknownField(field);
    const int placeIndex = static_cast<int>(place);
    if (placeIndex < 0 || placeIndex >= kNPlaces) return GLMMStatus::Error(GLMMStatus::kInternalError);

    const int roleVariables[kNRoles] = {glmm.GetDependent(), glmm.GetTrials(), glmm.GetFrequencyWeightVar(),
                                        glmm.GetRegrWeightVar(), glmm.GetOffset()};
    // A regression-weight conflict waits while the offset is compared: the offset's answer wins.
    AkStatus held;
    for (int role = 0; role < kNRoles; ++role) {
        if (roleVariables[role] != index) continue;
        const Conflict& conflict = ConflictOf(role, placeIndex);
        if (conflict.code == 0) continue;
        const AkStatus status = GLMMStatus::Error(conflict.code);
        if (conflict.first != nullptr) fWarningMessages.AddParameter(status, *conflict.first);
        if (conflict.second != nullptr) fWarningMessages.AddParameter(status, *conflict.second);
        if (role < kRegressionWeight) return status;
        held = status;
    }
    return held;
}

} // namespace AkGLMM_800
