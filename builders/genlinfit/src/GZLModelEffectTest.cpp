#include "genlinfit/GZLModelEffectTest.h"

#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkDisplay.h"

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkStatus;
using ReVero_820::AkModelTestStats;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymMatrix;

namespace {

// Rank tolerance of the corrected-model L.
constexpr double kModelRankTolerance = 1e-12;

} // namespace

// The tests are created before the data exists, so SetDataImp has to come last. A failure to
// prepare the data is kept in fStatus and reported by TestModelEffect.
GZLModelEffectTest::GZLModelEffectTest(const GZLSettings& settings, const GZLOptimizer& optimizer,
                                       const AkSymMatrix* covariance, double residualDF)
    : fSettings(settings), fpTypeIStats(nullptr), fpTypeIIIStats(nullptr) {
    CreateModelEffectTest();
    fpData = std::make_unique<GZLDataImpl>(settings, optimizer, residualDF);
    fStatus = fpData->SetModelTesting(covariance);
    SetDataImp();
}

GZLModelEffectTest::~GZLModelEffectTest() = default;

void GZLModelEffectTest::CreateModelEffectTest() {
    switch (fSettings.GetEffectAnalysisType()) {
    case AkConst::ANALYSIS_TYPE_I:
        fTests.push_back(std::make_unique<GZLModelEffectTestTypeI>());
        break;
    case AkConst::ANALYSIS_TYPE_III:
        fTests.push_back(std::make_unique<GZLModelEffectTestTypeIII>());
        break;
    case AkConst::ANALYSIS_TYPE_I_AND_III:
        // Type III first: the Type I analysis sweeps the shared X'WX in place.
        fTests.push_back(std::make_unique<GZLModelEffectTestTypeIII>());
        fTests.push_back(std::make_unique<GZLModelEffectTestTypeI>());
        break;
    // Other analysis types get no test object; TestModelEffect then has nothing to run and both
    // statistics pointers stay null.
    default:
        break;
    }
}

void GZLModelEffectTest::SetDataImp() {
    for (auto& test : fTests)
        test->SetDataImp(fpData.get());
}

// The positions must match the order in which CreateModelEffectTest fills the list: with both
// types, index 0 is Type III and index 1 is Type I.
void GZLModelEffectTest::SetTestStats() {
    switch (fSettings.GetEffectAnalysisType()) {
    case AkConst::ANALYSIS_TYPE_I:
        fpTypeIStats = fTests[0]->GetTestStats();
        break;
    case AkConst::ANALYSIS_TYPE_III:
        fpTypeIIIStats = fTests[0]->GetTestStats();
        break;
    case AkConst::ANALYSIS_TYPE_I_AND_III:
        fpTypeIIIStats = fTests[0]->GetTestStats();
        fpTypeIStats = fTests[1]->GetTestStats();
        break;
    default:
        break;
    }
}

// A test that fails does not stop the next one, and the statistics are picked up in either case.
// The status returned is the last one that was not OK.
AkStatus GZLModelEffectTest::TestModelEffect() {
    if (fStatus.IsError())
        return fStatus;
    AkStatus result;
    for (auto& test : fTests) {
        const AkStatus s = test->TestModelEffect();
        if (!s.IsOK())
            result = s;
    }
    SetTestStats();
    return result;
}

// Delivers the transpose of H, with the numbers of the non-redundant parameters. The matrix
// belongs to the shared data: the caller must not delete it, and a later
// GetCorrectedModelTestStats may overwrite it.
AkStatus GZLModelEffectTest::GetGeneralEstimableFunction(AkRectMatrix*& gef, std::vector<int>& indices) const {
    if (!fSettings.GetGEFTest())
        return GZLStatus::Error(GZLStatus::kInternalError);
    gef = nullptr;
    indices.clear();
    const GZLDataImpl& data = *fpData;
    if (!data.fpHMatrix || !data.fpLMatrix)
        return GZLStatus::Error(GZLStatus::kInternalError);
    if (data.fpHMatrix->GetNCols() < 1)
        return GZLStatus::Error(GZLStatus::kGEFMatrixEmpty);
    AkRectMatrix& l = *data.fpLMatrix;
    // The transpose is made on a copy, since H is still needed for the corrected-model contrast.
    l = *data.fpHMatrix;
    l.Transpose();
    for (int j = 0; j < data.fNEffParams; ++j)
        if (data.fNonRedundantSet.IsIn(j))
            indices.push_back(j + 1);
    // Parameter numbers start at 1: non-redundant parameters at 0 and 2 are listed as 1 and 3.
    gef = &l;
    return AkStatus();
}

// Inverts a matrix that has entries only in its first row and on its diagonal, with 1 in the
// corner. For first row 1, 4 and second row 0, 2 the inverse has rows 1, -2 and 0, 0.5.
void GZLModelEffectTest::GetInvTransformedA(const AkRectMatrix* a, AkRectMatrix& inverse) {
    if (a == nullptr)
        return;
    const int n = a->GetNRows();
    // A matrix that already has n rows keeps the elements not written below, so the caller passes
    // a fresh one.
    if (inverse.GetNRows() != n)
        inverse.SetNRowsCols(n, n, true);
    for (int i = 0; i < n && i < a->GetNCols() && i < inverse.GetNCols(); ++i) {
        const double aii = a->GetElem(i, i);
        // A zero on the diagonal would divide by zero; its column is left as it was.
        if (aii == 0.0)
            continue;
        inverse.SetElem(i, i, 1.0 / aii);
        if (i > 0)
            inverse.SetElem(0, i, -a->GetElem(0, i) / aii);
    }
}

// Replaces H by A * H * inverse(A), where A is the scale matrix. The change is made in place, so
// whatever reads H afterwards sees the transformed values.
bool GZLModelEffectTest::BackTransformHMatrix(const AkRectMatrix* scaleMatrix) {
    GZLDataImpl& data = *fpData;
    if (scaleMatrix == nullptr || !data.fpHMatrix)
        return false;
    AkRectMatrix& h = *data.fpHMatrix;
    const int c = data.fNEffParams;
    AkRectMatrix inverse(c, c, true);
    GetInvTransformedA(scaleMatrix, inverse);
    // H widened to c columns: column j goes to the j-th non-aliased parameter.
    AkRectMatrix wide(h.GetNRows(), c, true);
    // H has columns only for the non-aliased parameters, while the product needs all c. With c = 4
    // and parameter 2 aliased, columns 0, 1, 2 of H go to 0, 1, 3 and column 2 stays zero.
    std::vector<int> columns;
    for (int p = 0; p < c && static_cast<int>(columns.size()) < h.GetNCols(); ++p)
        if (data.fNonRedundantSet.IsIn(p))
            columns.push_back(p);
    for (std::size_t j = 0; j < columns.size(); ++j)
        for (int i = 0; i < h.GetNRows(); ++i)
            wide.SetElem(i, columns[j], h.GetElem(i, static_cast<int>(j)));
    AkRectMatrix ah;
    AkRectMatrix aha;
    if (!scaleMatrix->ComputeMatrixProduct(wide, ah) || !ah.ComputeMatrixProduct(inverse, aha))
        return false;
    if (aha.GetNRows() != h.GetNRows())
        return false;
    // Only the columns that came from H are copied back, so H keeps its shape.
    for (std::size_t j = 0; j < columns.size(); ++j)
        for (int i = 0; i < h.GetNRows(); ++i)
            h.SetElem(i, static_cast<int>(j), aha.GetElem(i, columns[j]));
    return true;
}

// Turns each column of H except the intercept's into a row of L. Four columns with an intercept
// give three rows; an intercept-only model gives none.
bool GZLModelEffectTest::ComputeModelContrast() const {
    const GZLDataImpl& data = *fpData;
    if (!data.fpHMatrix || !data.fpLMatrix)
        return false;
    const AkRectMatrix& h = *data.fpHMatrix;
    const int skip = data.fbIntercept ? 1 : 0;
    const int rows = h.GetNCols() - skip > 0 ? h.GetNCols() - skip : 0;
    AkRectMatrix& l = *data.fpLMatrix;
    l.SetNRowsCols(rows, data.fNEffParams, true);
    for (int j = 0; j < rows; ++j)
        l.CopyColToRow(h, j + skip, j);
    return true;
}

// Has to follow ComputeModelContrast, which sizes L to fNEffParams columns; the rank reduction
// takes its column count from the expanded matrix.
void GZLModelEffectTest::ExpandLMAtrix() {
    if (fpData->fpLMatrix)
        fpData->ExpandToParameters(*fpData->fpLMatrix);
}

// The first result is kept and returned by later calls, whatever scale matrix they pass. The
// object keeps ownership of the statistics, and null means that they could not be computed.
AkModelTestStats* GZLModelEffectTest::GetCorrectedModelTestStats(const AkRectMatrix* scaleMatrix) {
    if (fpCorrectedModelStats)
        return fpCorrectedModelStats.get();
    if (scaleMatrix != nullptr && !BackTransformHMatrix(scaleMatrix))
        return nullptr;
    if (!ComputeModelContrast() || !fpData->fpModelTests)
        return nullptr;
    ExpandLMAtrix();
    const AkRectMatrix& l = *fpData->fpLMatrix;
    // Linearly dependent rows must not count towards the test. If L has no rows or the reduction
    // fails, the test gets a matrix without rows but with the right number of columns.
    AkRectMatrix reduced(0, l.GetNCols(), true);
    std::vector<int> kept;
    if (l.GetNRows() > 0 && l.ExtractFullRank(kModelRankTolerance, reduced, kept, true) < 0)
        reduced.SetNRowsCols(0, l.GetNCols(), true);
    auto stats = std::make_unique<AkModelTestStats>();
    const AkStatus s = fpData->fpModelTests->ComputeModelTest(reduced, AkStatus(), *stats);
    if (s.IsError())
        return nullptr;
    // Stored only when the test gave no error, so a failed attempt is not cached; a warning does
    // not prevent it.
    fpCorrectedModelStats = std::move(stats);
    return fpCorrectedModelStats.get();
}

void GZLModelEffectTest::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLModelEffectTest display start");
    for (std::size_t i = 0; i < fTests.size(); ++i) {
        DisplayI("Effect index", static_cast<int>(i));
        // The labels rely on Type III standing first when there are two tests.
        if (fTests.size() == 2)
            DisplayText(1L, i == 0 ? "The type III test is displayed" : "The type I test is displayed");
        const GZLDefaultModelEffectTest* test = fTests[i].get();
        if (const auto* typeIII = dynamic_cast<const GZLModelEffectTestTypeIII*>(test))
            typeIII->Display();
        else if (const auto* typeI = dynamic_cast<const GZLModelEffectTestTypeI*>(test))
            typeI->Display();
        else
            test->Display();
    }
    DisplayText(1L, "GZLModelEffectTest display end");
}

} // namespace GZLM_NAMESPACE_800
