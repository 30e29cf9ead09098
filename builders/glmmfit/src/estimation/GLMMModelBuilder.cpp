#include "glmmfit/estimation/GLMMModelBuilder.h"

#include "glmmfit/estimation/GLMMOuterLoop.h"
#include "glmmfit/estimation/GLMMReporter.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/variables/AkCatVar.h"

namespace AkGLMM_800 {

using AkCommon_820::AkStatus;
using AkXML_820::IAkVariable;

namespace {

bool IsCategorical(const IAkVariable* v) {
    return v != nullptr && (v->GetMeasureLevel() == IAkVariable::NumericCategoricalLevel ||
                            v->GetMeasureLevel() == IAkVariable::StringCategoricalLevel);
}

} // namespace

GLMMModelBuilder::GLMMModelBuilder(const GLMMSettings& settings, const AkXML_820::AkVarList& varList,
                                   GLMMRecordValidator& validator, ReVero_820::AkCancelInfo& cancelInfo,
                                   AkCommon_820::AkWarnings& warnings)
    : frSettings(settings),
      frVarList(varList),
      fbTransformFixedEffects(settings.GetTransformEffects()),
      fbTransformDependent(settings.GetTransformEffects() && settings.GetInterceptUse() &&
                           settings.GetDistType() == AkConst::DIST_NORMAL &&
                           settings.GetLinkType() == AkConst::LINK_IDENTITY),
      frValidator(validator),
      frCancelInfo(cancelInfo),
      frWarnings(warnings) {}

GLMMModelBuilder::~GLMMModelBuilder() {
    // The statistics read the covariance manager and the design matrix, the manager reads the
    // design matrix and theta: release the readers first.
    fpAccumStats.reset();
    fpDataHandler.reset();
    fpCovManager.reset();
    fpDesignMatrix.reset();
}

int GLMMModelBuilder::NCategoriesOf(int var) const {
    const IAkVariable* v = frVarList.GetVarAt(var);
    return v != nullptr ? v->GetNumberOfCategories() : 0;
}

int GLMMModelBuilder::GetTrueIndexForFlagTarget() const {
    const IAkVariable* v = frVarList.GetVarAt(frSettings.GetDependent());
    if (!IsCategorical(v)) return -1;
    const auto* cat = dynamic_cast<const AkXML_820::AkCatVar*>(v);
    return cat != nullptr ? cat->GetBinaryFlagTrueIndex() : -1;
}

bool GLMMModelBuilder::IsTargetAFlag() const {
    const IAkVariable* v = frVarList.GetVarAt(frSettings.GetDependent());
    if (!IsCategorical(v)) return false;
    const auto* cat = dynamic_cast<const AkXML_820::AkCatVar*>(v);
    return cat != nullptr && cat->GetBinaryFlag();
}

bool GLMMModelBuilder::IsFixedScale() const {
    if (!frSettings.GetRepeated().IsDefault() || frSettings.GetScaleType() != GZLConst_800::SCALE_FIXED) return false;
    switch (frSettings.GetDistType()) {
    case AkConst::DIST_BINOMIAL:
    case AkConst::DIST_NEGATIVE_BINOMIAL:
    case AkConst::DIST_POISSON:
    case AkConst::DIST_ORDINAL_MULTINOMIAL:
    case AkConst::DIST_NOMINAL_MULTINOMIAL: return true;
    default: return false;
    }
}

AkStatus GLMMModelBuilder::SetupAllStructures() {
    fpDesignMatrix = std::make_unique<GLMMCovar_800::GLMMDesignMatrix>(frSettings, frCancelInfo, frWarnings);
    fvStructureVars = frSettings.GetFactors();
    fvStructureNCats = frSettings.GetFactorSizes();
    GLMMCovar_800::GLMMFactorTables& tables = *fpDesignMatrix->GetFactorTables();
    std::vector<int> superSubjects;
    frSettings.GetSuperSubjects(superSubjects);
    tables.SetSuperSubjects(superSubjects);
    auto add = [this](int var, int n) {
        fvStructureVars.push_back(var);
        fvStructureNCats.push_back(n);
    };
    for (const GLMMRandomSpec& spec : frSettings.GetRandomSpecs()) {
        for (int s : spec.GetSubjectVars()) {
            const int n = NCategoriesOf(s);
            tables.SetSubjectNCats(s, n);
            add(s, n);
        }
        for (int g : spec.GetGroupVars()) {
            const int n = NCategoriesOf(g);
            tables.SetGroupNCats(g, n);
            add(g, n);
        }
    }
    const GLMMRandomSpec& repeated = frSettings.GetRepeated();
    if (!repeated.IsDefault()) {
        if (!repeated.GetEffects().empty()) {
            for (int f : repeated.GetEffects().front().GetFactors()) tables.SetRepeatNCats(f, NCategoriesOf(f));
        }
        for (int s : repeated.GetSubjectVars()) {
            const int n = NCategoriesOf(s);
            if (frSettings.GetRandomSpecs().empty()) tables.SetSubjectNCats(s, n);
            add(s, n);
        }
        for (int g : repeated.GetGroupVars()) {
            const int n = NCategoriesOf(g);
            tables.SetRepGroupNCats(g, n);
            add(g, n);
        }
    }
    tables.SetAllHashtables();
    frValidator.SetRecordInfo(fpDesignMatrix.get(), frSettings.GetVariableTypes(), fvStructureVars, fvStructureNCats,
                              frSettings.GetDependentType(), frSettings.GetDistType(),
                              frSettings.GetDependentNCategs());
    return fStatus;
}

AkStatus GLMMModelBuilder::BuildModel(AkCommon_820::MultiPassRecordIter& training) {
    if (fStatus.IsError()) return fStatus;
    // One build per builder: the objects of the fit read each other, so a second build would
    // pull the design from under the statistics. It is a call out of order and changes nothing.
    if (fpDesignMatrix != nullptr) return ReVero_820::AkLsqStatus::Error(ReVero_820::AkLsqStatus::kBadRequest);
    fStatus = SetupAllStructures();
    if (fStatus.IsError()) return fStatus;

    fpDataHandler = std::make_unique<GLMMDataHandler>(training, frCancelInfo, frValidator, frWarnings);
    fStatus = fpDataHandler->FillFactorTables(fpDesignMatrix->GetFactorTables());
    if (fStatus.IsError()) return fStatus;

    const GLMMRandomSpec& repeated = frSettings.GetRepeated();
    const GLMMCovar_800::GLMMFactorTables& tables = *fpDesignMatrix->GetFactorTables();
    if (!repeated.IsDefault() && tables.GetTotalWeight() > tables.GetSampleSize() &&
        repeated.GetCovarianceType() != GLMMConst_800::COVAR_ID) {
        fStatus = GLMMStatus::Error(GLMMStatus::kDuplicatedRepeatedLevelForCaseWeight);
        return fStatus;
    }

    fStatus = fpDesignMatrix->CreateParameters();
    if (fStatus.IsError()) return fStatus;
    if ((frSettings.GetEffectAnalysisType() == AkConst::ANALYSIS_TYPE_III ||
         frSettings.GetEffectAnalysisType() == AkConst::ANALYSIS_TYPE_I_AND_III) &&
        fbTransformFixedEffects)
        fpDesignMatrix->ComputeScaleValues4Transformation();

    fpCovManager = std::make_unique<GLMMCovar_800::GLMMCovarManager>(
        fvTheta, *fpDesignMatrix, frSettings.GetRandomSpecs(), repeated, frWarnings, IsFixedScale());
    if (fpCovManager->GetStatus().IsError()) {
        fStatus = fpCovManager->GetStatus();
        return fStatus;
    }
    fvTheta.assign(static_cast<std::size_t>(fpCovManager->GetNTheta()), 0.0);

    std::vector<int> superSubjects;
    frSettings.GetSuperSubjects(superSubjects);
    fpAccumStats = std::make_unique<GLMMAccumStats>(
        fpCovManager->GetNTheta(), fvTheta, *fpDesignMatrix, *fpCovManager, frSettings.GetThetaEstType(),
        frSettings.GetTolerance(), superSubjects, repeated.GetSubjectVars(), frSettings.GetFrequencyWeightVar(),
        frSettings.GetRegrWeightVar(), frWarnings, fbTransformFixedEffects, fbTransformDependent);
    fStatus = fpAccumStats->GetStatus();
    if (fStatus.IsError()) return fStatus;
    fpDataHandler->SetStatsModel(fpAccumStats.get());

    GLMMOuterLoop loop(frSettings, *fpDataHandler, fvTheta, frCancelInfo, frWarnings);
    fStatus = loop.Estimate();
    if (fStatus.IsError() || fStatus.GetErrorCode() == GLMMStatus::kPerfectFit) return fStatus;

    fvGamma = loop.GetGamma();
    fThetaRedundancy = loop.GetThetaRedundancy();
    fBetaRedundancy = loop.GetBetaRedundancy();
    if (AkCommon_820::ProgressListener* listener = frSettings.GetProgressListener()) {
        GLMMReporter reporter;
        reporter.SetValues(GLMMReporterConst_800::STAGE_ESTIMATION_DONE);
        listener->OnProgress(&reporter);
    }
    // The inference statistics, which recompute beta on their scale, come later; until then the
    // fixed effects are the loop's.
    fvBeta = loop.GetBeta();
    fbModelBuilt = true;
    return fStatus;
}

void GLMMModelBuilder::Display() const {
    using namespace AkDisplay_820;
    DisplayText(2, "GLMMModelBuilder display begin.");
    if (fpCovManager != nullptr) fpCovManager->Display();
    if (fpAccumStats != nullptr) fpAccumStats->Display(false);
    DisplayB("Model Built?", fbModelBuilt);
    DisplayB("Fixed effects transformed?", fbTransformFixedEffects);
    DisplayB("Dependent variable transformed?", fbTransformDependent);
    DisplayDV("Theta", fvTheta, false);
    DisplayDV("Beta", fvBeta, false);
    DisplayDV("Gamma", fvGamma, false);
    DisplayText(1, "GLMMModelBuilder display end.");
}

} // namespace AkGLMM_800
