#include "glmmfit/estimation/GLMMModelBuilder.h"

#include "glmmfit/estimation/GLMMOuterLoop.h"
#include "glmmfit/estimation/GLMMPMMLExporter.h"
#include "glmmfit/estimation/GLMMReporter.h"
#include "glmmfit/estimation/GLMMUtils.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/variables/AkCatVar.h"

#include <algorithm>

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
    // The scorer reads the inference, the calculator and the statistics; the calculator reads
    // the inference's covariance and the statistics' Hessian inverse; the statistics read the
    // covariance manager and the design matrix, the manager reads the design matrix and theta:
    // release the readers first.
    fpScorer.reset();
    fpSatterthwaite.reset();
    fpInference.reset();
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
    return GLMMUtils::IsFixedScaleDistribution(frSettings.GetDistType());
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

AkStatus GLMMModelBuilder::CheckSubjectLevels(const GLMMCovar_800::GLMMFactorTables& tables) {
    const std::vector<GLMMRandomSpec>& blocks = frSettings.GetRandomSpecs();
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const int block = static_cast<int>(b);
        const std::vector<int>& subjects = blocks[b].GetSubjectVars();
        // The block's subjects are its levels within a super-subject times the super-subjects:
        // one of each is one subject, whose effects the residual cannot be told from.
        std::vector<int> grouping = subjects;
        if (subjects.empty()) {
            // A block without subjects is one subject per super-subject, and the levels of its
            // factors are its random effects: factors of a single level in one super-subject
            // leave one draw of each effect, whose variance cannot be told from the residual
            // either (the one-level grouping written as a factor).
            bool oneLevel = tables.GetNSuperSubjects() == 1;
            const std::vector<ReVero_820::AkModelEffect>& effects = blocks[b].GetEffects();
            for (std::size_t e = 0; e < effects.size() && oneLevel; ++e) {
                const std::vector<int> factors = effects[e].GetFactors();
                if (factors.empty()) continue;
                oneLevel = tables.GetNBasicRandomEffectParams(static_cast<int>(e), block) == 1;
                for (int f : factors)
                    if (std::find(grouping.begin(), grouping.end(), f) == grouping.end()) grouping.push_back(f);
            }
            if (!oneLevel || grouping.empty()) continue;
        } else if (tables.GetNSuperSubjects() * tables.GetNRandomSubjects(block) != 1) {
            continue;
        }
        AkStatus status = GLMMStatus::Error(GLMMStatus::kOneSubjectLevel);
        status.SetDiscreteDatum(0, static_cast<long>(tables.GetSampleSize()));
        status.SetDiscreteDatum(1, static_cast<long>(b));
        std::string names;
        for (int s : grouping) {
            const IAkVariable* v = frVarList.GetVarAt(s);
            names += (names.empty() ? "" : "*") + (v != nullptr ? v->GetVariableName() : std::to_string(s));
        }
        frWarnings.AddParameter(status, names);
        return status;
    }
    return AkStatus();
}

AkStatus GLMMModelBuilder::BuildModel(AkCommon_820::MultiPassRecordIter& training) {
    const AkStatus status = Fit(training);
    // The X'X pass was the last to read the records: the records kept for the passes go back.
    if (fpDataHandler != nullptr) fpDataHandler->ReleaseKeptRecords();
    return status;
}

AkStatus GLMMModelBuilder::Fit(AkCommon_820::MultiPassRecordIter& training) {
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

    // A block with a single subject is refused after the estimation: a fit that comes out
    // perfect (one record, say) is refused for its records by the caller, which says more.
    const AkStatus subjectLevels = CheckSubjectLevels(tables);
    GLMMOuterLoop loop(frSettings, *fpDataHandler, fvTheta, frCancelInfo, frWarnings);
    fStatus = loop.Estimate();
    if (!fStatus.IsError() && fStatus.GetErrorCode() == GLMMStatus::kPerfectFit) return fStatus;
    if (subjectLevels.IsError()) fStatus = subjectLevels;
    if (fStatus.IsError()) return fStatus;

    fvGamma = loop.GetGamma();
    fThetaRedundancy = loop.GetThetaRedundancy();
    fBetaRedundancy = loop.GetBetaRedundancy();
    if (AkCommon_820::ProgressListener* listener = frSettings.GetProgressListener()) {
        GLMMReporter reporter;
        reporter.SetValues(GLMMReporterConst_800::STAGE_ESTIMATION_DONE);
        listener->OnProgress(&reporter);
    }
    fStatus = ComputeInference(loop);
    if (fStatus.IsError()) return fStatus;
    CreateScorer();
    fbModelBuilt = true;
    return fStatus;
}

AkStatus GLMMModelBuilder::ComputeInference(const GLMMOuterLoop& loop) {
    fpInference = std::make_unique<GLMMInference>(frSettings, loop.GetBeta(), fvGamma, *fpAccumStats, *fpCovManager);
    AkStatus status = fpInference->ComputePECovar();
    if (status.IsError()) return status;
    // The estimates on the predictors' scale; the calculator and the scorer keep references to
    // them, so they do not change from here on.
    fvBeta = fpInference->GetBeta();

    if (frSettings.GetDegreesFreedomType() == GLMMConst_800::DF_SATTERTHWAITE) {
        const ReVero_820::AkSymMatrix* hessianInverse = loop.GetHessianInv();
        if (hessianInverse == nullptr) hessianInverse = &fpAccumStats->GetHessianInv();
        fvDerivC11.clear();
        for (const auto& d : fpAccumStats->GetVecDerivC11()) fvDerivC11.push_back(d.get());
        fpSatterthwaite = std::make_unique<ReVero_820::AkSatterthwaite>(
            *hessianInverse, *fpInference->GetFixedPEMatrix(), fvBeta, fvDerivC11, fpInference->GetDF());
        // The eliminated equations hold only where V is linear in the thetas (G = sum theta_k G_k,
        // R = sigma^2 W^-1): there the residual variance's derivative of a fixed row follows from
        // the row's variance and the G terms, which keep digits that its cross products lose on
        // near-collinear fixed columns. A fixed scale (R = W^-1) has no residual variance to take
        // that part, and a block held by its entries (a structure not linear in its parameters)
        // leaves V not linear in the thetas.
        if (fpAccumStats->WasLastPassEliminated() && fpAccumStats->WasLastPassLinearInThetas() &&
            fpCovManager->GetNRepeatedCovParams() == 1)
            fpSatterthwaite->SetLinearCovariance(fvTheta);
        fpInference->SetSatterthWaite(fpSatterthwaite.get());
    }

    // The two tables keep their own statuses (a theta interval that cannot be formed is a
    // warning of the table, not of the fit).
    if (!fvTheta.empty()) fpInference->FillThetaParamStats(fThetaRedundancy);
    if (!fvBeta.empty()) {
        fpInference->FillBetaParamStats();
        // X'X is a data pass of its own: a cancel or a source that cannot restart leaves it
        // incomplete, and the tests over it would be wrong.
        status = fpDataHandler->FillXPrimeX(true);
        if (status.IsError()) return status;
        status = fpInference->SetModelTesting(fpAccumStats->GetXPrimeX());
        if (status.IsError()) return status;
        status = fpInference->TestModelEffect();
    }
    return status;
}

void GLMMModelBuilder::CreateScorer() {
    if (fvScoringTypes.empty()) fvScoringTypes = frSettings.GetScoringTypes();
    fpScorer = std::make_unique<GLMMScorer>(fvBeta, fvGamma, fvTheta, frSettings, fpDesignMatrix.get(),
                                            fpInference.get(), fpAccumStats.get(), GetTrueIndexForFlagTarget(),
                                            fvScoringTypes, fbTransformFixedEffects, fbTransformDependent);
    if (frSettings.GetDegreesFreedomType() == GLMMConst_800::DF_SATTERTHWAITE)
        fpScorer->SetSatterthwaite(fpSatterthwaite.get());
    else
        fpScorer->SetNDfByResidualMethod(fpInference->GetDF());
}

void GLMMModelBuilder::SetScoringTypes(const std::vector<GLMMConst_800::ScoreType>& types) {
    fvScoringTypes = types;
    if (fpScorer != nullptr) fpScorer->SetScoreTypes(fvScoringTypes);
}

AkStatus GLMMModelBuilder::Score(const AkCommon_820::Record& record, GLMMScoreStats& stats) {
    // The scorer reads the inference and the estimates of a finished fit: without one there is
    // nothing to score with.
    if (!fbModelBuilt)
        return fStatus.IsError() ? fStatus : GLMMStatus::Error(GLMMStatus::kModelNotBuilt);
    if (fpScorer == nullptr) CreateScorer();
    stats.Reset();
    return fpScorer->Score(record, stats);
}

AkStatus GLMMModelBuilder::ExportModel(std::ostream& out, AkCommon_820::AkApplicInfo4XML* appInfo) const {
    if (fStatus.IsError())
        return fStatus;
    if (!fbModelBuilt)
        return GLMMStatus::Error(GLMMStatus::kModelNotBuilt);
    if (!out.good())
        return GLMMStatus::Error(GLMMStatus::kBadOutputStream);
    GLMMPMMLExporter exporter(frSettings, frVarList, appInfo, fpDesignMatrix->GetFixedParameters(), fvBeta,
                              fBetaRedundancy, frSettings.GetDistParam());
    const GLMMCovar_800::GLMMFactorTables& tables = *fpDesignMatrix->GetFactorTables();
    exporter.SetCovariateMeans(tables.GetCovariateMeans());
    exporter.SetCaseCount(tables.GetSampleSize());
    exporter.SetTotalWeight(tables.GetTotalWeight());
    exporter.SetSampleSize(tables.GetSampleSize());
    const double none = AkCommon_820::AkMV::Missing();
    exporter.SetAICCValue(fpInference != nullptr ? fpInference->GetGoodnessOfFit().GetAICCValue() : none);
    exporter.SetBICValue(fpInference != nullptr ? fpInference->GetGoodnessOfFit().GetBICValue() : none);
    exporter.SetNumOfPredictors(fNumOfPredictors);
    const AkConst::DistType dist = frSettings.GetDistType();
    if (dist == AkConst::DIST_ORDINAL_MULTINOMIAL || dist == AkConst::DIST_NOMINAL_MULTINOMIAL ||
        dist == AkConst::DIST_BINOMIAL)
        exporter.SetClassification(fClassification);
    const IAkVariable* target = frVarList.GetVarAt(frSettings.GetDependent());
    if (target != nullptr && target->GetMeasureLevel() == IAkVariable::ContinuousLevel)
        exporter.SetGainsRegr(fvGainsRegr);
    else
        exporter.SetGainCls(fvGainsCls);
    return exporter.ExportPMML(out, nullptr);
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
