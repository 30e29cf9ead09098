#include "lsqcore/AkModelEffectTest.h"

#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

namespace ReVero_820 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;

AkModelEffectTest::AkModelEffectTest(const AkRegSettings& settings, const std::vector<AkModelEffect>& effects,
                                     const std::vector<double>& estimates, const std::vector<int>& firstParameter,
                                     const std::vector<int>& parameterCount, AkConst::AkEffectAnalysisType analysis,
                                     const AkSymMatrix* covariance, const AkSymMatrix* sscp, const AkBitSet* set1,
                                     AkConst::DistType distribution, int categories, const AkBitSet* set2, double df,
                                     AkSatterthwaite* satterthwaite)
    : fpSettings(&settings),
      fpTypeITestStats(nullptr),
      fpTypeIIITestStats(nullptr),
      fAnalysis(analysis),
      fbHBackTransformed(false) {
    CreateModelEffectTest();
    fpDataImpl = std::make_unique<AkMETDataImpl>(settings, effects, estimates, firstParameter, parameterCount,
                                                 distribution, categories, df);
    if (covariance != nullptr)
        fStatus = fpDataImpl->SetModelTesting(covariance, sscp, set1, set2, satterthwaite);
    else
        fStatus = fpDataImpl->SetupForLMatrix(sscp, set1);
    SetDataImp();
}

AkModelEffectTest::~AkModelEffectTest() = default;

void AkModelEffectTest::CreateModelEffectTest() {
    switch (fAnalysis) {
    case AkConst::ANALYSIS_TYPE_I: fvTests.push_back(std::make_unique<AkModelEffectTestTypeI>()); break;
    case AkConst::ANALYSIS_TYPE_III: fvTests.push_back(std::make_unique<AkModelEffectTestTypeIII>()); break;
    case AkConst::ANALYSIS_TYPE_I_AND_III:
        // Type III first: the type I tests sweep the shared cross-product matrix in place.
        fvTests.push_back(std::make_unique<AkModelEffectTestTypeIII>());
        fvTests.push_back(std::make_unique<AkModelEffectTestTypeI>());
        break;
    default: break;
    }
}

void AkModelEffectTest::SetDataImp() {
    for (auto& test : fvTests) test->SetDataImp(fpDataImpl.get());
}

void AkModelEffectTest::SetTestStats() {
    if (fvTests.empty()) return;
    switch (fAnalysis) {
    case AkConst::ANALYSIS_TYPE_I: fpTypeITestStats = fvTests[0]->GetTestStats(); break;
    case AkConst::ANALYSIS_TYPE_III: fpTypeIIITestStats = fvTests[0]->GetTestStats(); break;
    case AkConst::ANALYSIS_TYPE_I_AND_III:
        fpTypeIIITestStats = fvTests[0]->GetTestStats();
        if (fvTests.size() > 1) fpTypeITestStats = fvTests[1]->GetTestStats();
        break;
    default: break;
    }
}

AkStatus AkModelEffectTest::TestModelEffect() {
    if (fStatus.IsError()) return fStatus;
    for (auto& test : fvTests) fStatus = test->TestModelEffect();
    SetTestStats();
    return fStatus;
}

void AkModelEffectTest::SetScaleValus(const std::vector<double>& centering, const std::vector<double>& scaling) {
    fpDataImpl->SetScaleValus(centering, scaling);
}

AkStatus AkModelEffectTest::GetGeneralEstimableFunction(AkRectMatrix*& out, std::vector<int>& indices) const {
    out = nullptr;
    indices.clear();
    AkMETDataImpl& data = *fpDataImpl;
    if (!data.fpHMatrix || !data.fpLMatrix) return AkStatus(AkLsqStatus::kBadRequest, false);
    if (data.fpHMatrix->GetNCols() < 1) return AkStatus(AkLsqStatus::kNoEstimableParameter, true);
    *data.fpLMatrix = *data.fpHMatrix;
    data.fpLMatrix->Transpose();
    for (int j = 0; j < data.fNonRedundantSet.Size(); ++j)
        if (data.fNonRedundantSet.IsIn(j)) indices.push_back(j + 1);
    out = data.fpLMatrix.get();
    return AkStatus();
}

void AkModelEffectTest::GetInvTransformedA(const AkRectMatrix* t, AkRectMatrix& out) {
    if (t == nullptr) return;
    const int q = t->GetNRows();
    if (out.GetNRows() != q) out.SetNRowsCols(q, q, true);
    for (int i = 0; i < q && i < t->GetNCols(); ++i) {
        const double tii = t->GetElem(i, i);
        if (tii == 0.0) continue;
        out.SetElem(i, i, 1.0 / tii);
        if (i > 0) out.SetElem(0, i, -t->GetElem(0, i) / tii);
    }
}

bool AkModelEffectTest::GetLMatrix(int effect, const AkRectMatrix*& out, AkConst::AkEffectAnalysisType analysis,
                                   const AkRectMatrix* transform) {
    if (analysis == AkConst::ANALYSIS_TYPE_III) {
        if (fpTypeIIITestStats != nullptr) out = fpTypeIIITestStats->GetLMatrix(effect);
        return true;
    }
    if (analysis != AkConst::ANALYSIS_TYPE_I) return false;
    if (fpTypeITestStats != nullptr) out = fpTypeITestStats->GetLMatrix(effect);
    if (transform == nullptr) return true;
    // A transformation needs a matrix to act on.
    if (fpTypeITestStats == nullptr || out == nullptr) return false;

    AkMETDataImpl& data = *fpDataImpl;
    const AkRectMatrix& l = *out;
    const int q = transform->GetNRows();
    const int r = l.GetNRows();
    data.fpTransformedL = std::make_unique<AkRectMatrix>(r, l.GetNCols(), true);
    AkRectMatrix tinv(q, q, true);
    GetInvTransformedA(transform, tinv);

    // Row j of L is scaled by T's diagonal element at the parameter that row was built from;
    // aliased parameters and dropped dependent rows make that differ from the row's position.
    const AkBaseModelEffectTest* typeI = fvTests.back().get();
    const std::vector<int>* parameters = typeI->GetTestedRowParameters(effect);
    AkRectMatrix d(r, r, true);
    for (int j = 0; j < r; ++j) {
        const int param = parameters != nullptr && j < static_cast<int>(parameters->size()) ? (*parameters)[j] : -1;
        const bool inside = param >= 0 && param < q && param < transform->GetNCols();
        d.SetElem(j, j, inside ? transform->GetElem(param, param) : 1.0);
    }
    AkRectMatrix dl;
    if (!d.ComputeMatrixProduct(l, dl) || !dl.ComputeMatrixProduct(tinv, *data.fpTransformedL)) return false;
    out = data.fpTransformedL.get();
    return true;
}

bool AkModelEffectTest::BackTransformHMatrix(const AkRectMatrix* t) {
    if (t == nullptr || fbHBackTransformed) return true;
    AkMETDataImpl& data = *fpDataImpl;
    if (!data.fpHMatrix) return false;
    AkRectMatrix tinv(t->GetNRows(), t->GetNRows(), true);
    GetInvTransformedA(t, tinv);
    AkRectMatrix th, thi;
    if (!t->ComputeMatrixProduct(*data.fpHMatrix, th) || !th.ComputeMatrixProduct(tinv, thi)) return false;
    *data.fpHMatrix = thi;
    fbHBackTransformed = true;
    return true;
}

bool AkModelEffectTest::ComputeModelContrast() const {
    AkMETDataImpl& data = *fpDataImpl;
    if (!data.fpHMatrix || !data.fpLMatrix) return false;
    const AkRectMatrix& h = *data.fpHMatrix;
    const int skip = data.fbInterceptUsed ? 1 : 0;
    const int rows = h.GetNCols() - skip > 0 ? h.GetNCols() - skip : 0;
    data.fpLMatrix->SetNRowsCols(rows, h.GetNRows(), true);
    for (int t = 0; t < rows; ++t) data.fpLMatrix->CopyColToRow(h, skip + t, t);
    return true;
}

void AkModelEffectTest::ExpandLMAtrix() {
    if (fpDataImpl->fpLMatrix) fpDataImpl->ExpandLMatrix(*fpDataImpl->fpLMatrix);
}

const AkModelTestStats* AkModelEffectTest::GetCorrectedModelTestStats(const AkRectMatrix* transform) {
    if (fpCorrectedModel) return fpCorrectedModel.get();
    AkMETDataImpl& data = *fpDataImpl;
    BackTransformHMatrix(transform);
    if (!ComputeModelContrast() || !data.fpModelTests) return nullptr;
    ExpandLMAtrix();
    AkRectMatrix lf;
    std::vector<int> kept;
    if (data.fpLMatrix->GetNRows() > 0)
        data.fpLMatrix->ExtractFullRank(data.fTolerance, lf, kept, true);
    else
        lf = *data.fpLMatrix;
    fpCorrectedModel = std::make_unique<AkModelTestStats>();
    if (data.fpSatterthwaite != nullptr) {
        const double df = data.fpSatterthwaite->ComputeDF4FixedOverall(lf);
        if (!AkMV::IsMissing(df)) data.fpModelTests->SetDF(df);
    }
    const AkStatus s = data.fpModelTests->ComputeModelTest(lf, AkStatus(), *fpCorrectedModel);
    if (s.IsError()) {
        fpCorrectedModel.reset();
        return nullptr;
    }
    return fpCorrectedModel.get();
}

const AkRectMatrix* AkModelEffectTest::ComputeLMatrix(int effect) {
    if (!fStatus.IsOK() || fvTests.empty() ||
        (fAnalysis != AkConst::ANALYSIS_TYPE_III && fAnalysis != AkConst::ANALYSIS_TYPE_I_AND_III))
        return nullptr;
    AkMETDataImpl& data = *fpDataImpl;
    data.fpLMatrix->SetNRowsCols(0, data.fN, true);
    std::vector<int> rowIndices;
    if (fvTests[0]->ComputeEffectContrast(effect, rowIndices).IsError()) return nullptr;
    return data.fpLMatrix.get();
}

void AkModelEffectTest::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkModelEffectTest display start");
    for (std::size_t i = 0; i < fvTests.size(); ++i) {
        DisplayText(1L, "");
        DisplayI("Test of Model Effect index", static_cast<int>(i));
        if (fvTests.size() == 2)
            DisplayText(1L, i == 0 ? "The type III test is displayed" : "The type I test is displayed");
        fvTests[i]->Display();
    }
    if (fpCorrectedModel) {
        DisplayText(1L, "The corrected model is displayed");
        fpCorrectedModel->Display();
        DisplayText(1L, "The corrected model display end");
    }
    DisplayText(1L, "AkModelEffectTest display end");
}

} // namespace ReVero_820
