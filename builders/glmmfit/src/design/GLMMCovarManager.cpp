/*
 * Maps one flat theta vector onto G, the covariance of the random effects, and R, that of the
 * repeated measures, and answers for their values, derivatives and validity. The constructor makes
 * the builders, gives each theta a descriptor and lays out G; later calls use these tables to find
 * a block's run and hand the arithmetic to its builder. G's thetas come first, then R's, one run
 * per repeated group. Full R matrices are cached by group and parameter, so ResetConceptRMat must
 * follow a change of theta values.
 */
#include "glmmfit/design/GLMMCovarManager.h"

#include "glmmfit/design/GLMMCovBuilderFactory.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <cmath>
#include <cstddef>

namespace GLMMCovar_800 {

using AkGLMM_800::GLMMRandomSpec;
using ReVero_820::AkDiagMatrix;
using ReVero_820::AkSymBlockDiagMatrix;
using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;

namespace {

inline std::size_t At(int i) { return static_cast<std::size_t>(i); }

// out becomes the identity of order n.
bool MakeIdentity(int n, IAkSymMatrix& out) {
    // Only the diagonal is written below, so the zeros elsewhere have to come from this call.
    if (!out.SetNRows(n, true)) return false;
    for (int i = 0; i < n; ++i) out.SetElem(i, i, 1.0);
    return true;
}

} // namespace

// The steps depend on each other: builders need the block sizes, the diagonal test needs the
// builders, and the layout of G needs the result of that test. Pointers into the design's count
// vectors are kept, so the design must outlive this object. A nominal target with 3 categories
// gets 2 copies of G's blocks; other targets get one.
GLMMCovarManager::GLMMCovarManager(std::vector<double>& thetas, const GLMMDesignMatrix& design,
                                   const std::vector<GLMMRandomSpec>& randomSpecs, const GLMMRandomSpec& repeated,
                                   AkCommon_820::AkWarnings& warnings, bool fixedScale)
    : frThetas(thetas), fNRParamsInGroup(0), frDesign(design), frRandomSpecs(randomSpecs), frRepeated(repeated),
      fpvvNRandEffectParams(&design.GetVvNRandEffectParams()), fpvNRandSubjects(&design.GetVNRandSubjects()),
      fpvNRandGroups(&design.GetVNRandGroups()), fpRepeatedBuilder(nullptr),
      fRepeatedDim(design.GetNRepeatedCombinations()), fNRepeatedGroups(design.GetNRepeatedGroups()),
      fbGDiagonal(true), fbFixedScale(fixedScale), fpR(nullptr), fpRFirstDerivDiag(nullptr),
      fpRFirstDerivSym(nullptr), fbFirstDerivDiag(false), fpRSecondDeriv(nullptr), fRGroupKey(-1),
      fFirstDerivGroupKey(-1), fFirstDerivParamKey(-1), fSecondDerivGroupKey(-1), fSecondDerivParamKey1(-1),
      fSecondDerivParamKey2(-1),
      fbNominal(design.GetSettings().GetDistType() == AkConst::DIST_NOMINAL_MULTINOMIAL),
      fNTargetCategories(fbNominal ? design.GetSettings().GetDependentSize() : -1),
      fNBlocks(static_cast<int>(randomSpecs.size())), fNCopies(fbNominal ? fNTargetCategories - 1 : 1),
      frWarnings(warnings) {
    // Keeps at least one copy when a nominal target reports fewer than two categories.
    if (fNCopies < 1) fNCopies = 1;
    fvBlockSizes.reserve(At(fNBlocks));
    for (int b = 0; b < fNBlocks; ++b) {
        int q = 0;
        // A block's order is the sum of its effects' parameter counts: effects of 1 and 3 give 4.
        // A block the design does not list gets 0.
        if (b < static_cast<int>(fpvvNRandEffectParams->size()))
            for (int n : (*fpvvNRandEffectParams)[At(b)]) q += n;
        fvBlockSizes.push_back(q);
    }
    CreateBuilders();
    // One entry that is not diagonal is enough to need dense blocks in G. The loop covers the
    // nominal copies too.
    for (std::size_t e = 0; e < fvpBuilders.size(); ++e)
        if (!IsEntryDiagonal(static_cast<int>(e))) fbGDiagonal = false;
    MakeGSkeleton();
}

// Taking the smaller of the two counts also covers a CreateBuilders that stopped early, with fewer
// builders than blocks.
GLMMCovarManager::~GLMMCovarManager() {
    // The nominal copies repeat the first copy's pointers: only the first copy owns them.
    const std::size_t owned = std::min(fvpBuilders.size(), At(fNBlocks));
    for (std::size_t e = 0; e < owned; ++e) delete fvpBuilders[e];
    delete fpRepeatedBuilder;
    delete fpR;
    delete fpRFirstDerivDiag;
    delete fpRFirstDerivSym;
    delete fpRSecondDeriv;
}

// Only records the error; the calling method still has to return its own failure value.
void GLMMCovarManager::Fail() { fStatus = AkGLMM_800::GLMMStatus::Error(AkGLMM_800::GLMMStatus::kInternalError); }

// Ownership passes to the caller. On nullptr the error is already recorded, so the caller just has
// to stop.
IGLMMCovarBuilder* GLMMCovarManager::CreateCovarObject(GLMMConst_800::CovarType type, int band) {
    IGLMMCovarBuilder* builder = NewCovarBuilder(type, band);
    if (builder == nullptr) Fail();
    return builder;
}

// Such a block has one variance per effect, so it is treated as several sub-blocks. The argument
// is a specification index, not an entry index; entries of nominal copies must go through
// BlockOfEntry first.
bool GLMMCovarManager::IsMultiEffectVC(int block) const {
    return frRandomSpecs[At(block)].GetCovarianceType() == GLMMConst_800::COVAR_VC &&
           frRandomSpecs[At(block)].GetEffects().size() > 1;
}

// A block of order 1 is diagonal whatever its structure, which is why the dense builders also
// offer the diagonal overloads.
bool GLMMCovarManager::IsEntryDiagonal(int entry) const {
    return fvpBuilders[At(entry)]->IsDiagonal() || fvBlockSizes[At(entry)] == 1;
}

// Fills parallel lists with one entry per random block: builder, theta starts, sub-block sizes and
// first rows in G, next to the block sizes set by the constructor. Descriptors are appended in
// theta order, so a theta's index is also its descriptor's index. A failure leaves the lists
// incomplete with the error recorded.
void GLMMCovarManager::CreateBuilders() {
    using namespace GLMMConst_800;
    // t is the next free theta and r the next free row of G.
    int t = 0;
    int r = 0;
    for (int b = 0; b < fNBlocks; ++b) {
        const GLMMRandomSpec& spec = frRandomSpecs[At(b)];
        const int q = fvBlockSizes[At(b)];
        CovarType type = spec.GetCovarianceType();
        int band = 0;
        // At order 1 there is no second row to correlate with, so these structures come down to a
        // single variance. Types not named here keep their own builder even at order 1.
        if (q == 1 && (type == COVAR_AR1 || type == COVAR_ARMA11 || type == COVAR_CS || type == COVAR_TP ||
                       type == COVAR_TPT || type == COVAR_UN)) {
            frWarnings.AddWarning(AkGLMM_800::GLMMStatus::Warning(AkGLMM_800::GLMMStatus::kCovStructureChangedToID),
                                  AkCommon_820::AkWarnings::FIRST_LIST);
            // Changes the local type only; the specification still reports the structure that was
            // asked for.
            type = COVAR_ID;
        } else if (type == COVAR_TPT) {
            band = spec.GetT4TP();
        }
        IGLMMCovarBuilder* builder = CreateCovarObject(type, band);
        if (builder == nullptr) return;
        fvpBuilders.push_back(builder);
        fvvThetaStarts.emplace_back();
        fvvSubBlockSizes.emplace_back();
        fvvGRowOffsets.emplace_back();
        std::vector<int>& starts = fvvThetaStarts.back();
        std::vector<int>& sizes = fvvSubBlockSizes.back();
        const int groups = (*fpvNRandGroups)[At(b)];
        const int subjects = (*fpvNRandSubjects)[At(b)];
        const bool multiVC = IsMultiEffectVC(b);
        const std::vector<int>& effectParams = (*fpvvNRandEffectParams)[At(b)];
        for (int g = 0; g < groups; ++g) {
            // One offset per group, the row where its first subject begins. The derivative methods
            // return it as rowOffset.
            fvvGRowOffsets.back().push_back(r);
            if (!multiVC) {
                // Guards the rule that t equals the number of descriptors; if it broke, theta
                // indexes and descriptors would no longer match.
                if (t != GetNTheta()) { Fail(); return; }
                const std::size_t first = fvThetaDescriptors.size();
                const int p = builder->GetParamDescriptors(q, fvThetaDescriptors);
                if (p < 0) { Fail(); return; }
                for (std::size_t i = first; i < fvThetaDescriptors.size(); ++i) {
                    GLMMThetaDescriptor& d = fvThetaDescriptors[i];
                    d.isRandom = true;
                    d.randomSpecIndex = b;
                    d.randomEffectIndex = 0;
                    d.groupIndex = g;
                    d.builderIndex = b;
                }
                // Subjects of a group share its thetas, so the same start is entered once per
                // subject. With q = 2, 3 subjects, 2 groups and 3 thetas per run, the starts are
                // 0, 0, 0, 3, 3, 3 and the groups begin at rows 0 and 6.
                for (int s = 0; s < subjects; ++s) {
                    starts.push_back(t);
                    sizes.push_back(q);
                }
                t += p;
            } else {
                // The first subject's pass creates the thetas, one per effect. Effects of sizes 2
                // and 3 with 2 subjects give starts 0, 1, 0, 1 and sizes 2, 3, 2, 3 in the first
                // group.
                const int groupStart = t;
                for (std::size_t e = 0; e < effectParams.size(); ++e) {
                    const int n = effectParams[e];
                    starts.push_back(t);
                    sizes.push_back(n);
                    if (t != GetNTheta()) { Fail(); return; }
                    const std::size_t first = fvThetaDescriptors.size();
                    // Exactly one descriptor is required, because t moves by one and the
                    // descriptor at first is edited below.
                    if (builder->GetParamDescriptors(n, fvThetaDescriptors) != 1) { Fail(); return; }
                    GLMMThetaDescriptor& d = fvThetaDescriptors[first];
                    d.isRandom = true;
                    d.randomSpecIndex = b;
                    d.randomEffectIndex = static_cast<int>(e);
                    d.groupIndex = g;
                    d.builderIndex = b;
                    // The builder sees one effect at a time and cannot number them, so the
                    // effect's index is filled in here.
                    d.patternIndex = static_cast<int>(e);
                    d.outputIndex = static_cast<int>(e);
                    ++t;
                }
                // Starts at the second subject, since the first was entered while the thetas were
                // created.
                for (int s = 1; s < subjects; ++s)
                    for (std::size_t e = 0; e < effectParams.size(); ++e) {
                        starts.push_back(groupStart + static_cast<int>(e));
                        sizes.push_back(effectParams[e]);
                    }
            }
            // The group takes q rows for each of its subjects.
            r += q * subjects;
        }
    }

    // Further nominal categories: the whole G run again, shifted.
    if (fbNominal && fNCopies >= 2) {
        for (GLMMThetaDescriptor& d : fvThetaDescriptors) d.targetCategory = 0;
        const std::size_t nFirst = fvThetaDescriptors.size();
        for (int c = 1; c < fNCopies; ++c) {
            // The descriptors made so far give the shift. With 4 thetas in the first copy, the
            // second copy is shifted by 4 and the third by 8.
            const int shift = GetNTheta();
            for (int b = 0; b < fNBlocks; ++b) {
                // The copy uses the same builder object; what sets it apart is the shifted starts.
                fvpBuilders.push_back(fvpBuilders[At(b)]);
                fvBlockSizes.push_back(fvBlockSizes[At(b)]);
                fvvSubBlockSizes.push_back(fvvSubBlockSizes[At(b)]);
                std::vector<int> starts = fvvThetaStarts[At(b)];
                for (int& s : starts) s += shift;
                fvvThetaStarts.push_back(std::move(starts));
                std::vector<int> offsets = fvvGRowOffsets[At(b)];
                // r now holds the number of rows of one whole copy, so copy c begins c · r rows
                // further down.
                for (int& o : offsets) o += c * r;
                fvvGRowOffsets.push_back(std::move(offsets));
            }
            for (std::size_t i = 0; i < nFirst; ++i) {
                // Copied by value: the first copy's descriptor must keep its numbers, and the
                // append may move the vector's storage.
                GLMMThetaDescriptor d = fvThetaDescriptors[i];
                // Both indexes move together, so their difference, the parameter's place within
                // its block, stays the same.
                d.thetaIndex += shift;
                d.blockStartIndex += shift;
                // Points to the copied entry: with 2 blocks, block 1 of copy 1 is entry 3.
                d.builderIndex += c * fNBlocks;
                d.targetCategory = c;
                fvThetaDescriptors.push_back(d);
            }
        }
        // R's thetas must follow those of all copies of G.
        t = GetNTheta();
    }

    CovarType repType = frRepeated.GetCovarianceType();
    // For repeated measures the variance components structure is built as DIAG.
    if (repType == COVAR_VC) repType = COVAR_DIAG;
    fpRepeatedBuilder = CreateCovarObject(repType, repType == COVAR_TPT ? frRepeated.GetT4TP() : 0);
    if (fpRepeatedBuilder == nullptr) return;
    fNRParamsInGroup = 0;
    // With a fixed scale R has no thetas, so fvRThetaStarts stays empty. Methods that index it
    // have to test fbFixedScale or the group first.
    if (fbFixedScale) return;
    // Each repeated group has a run of its own with the same structure and length, so one value of
    // fNRParamsInGroup serves for all of them.
    for (int g = 0; g < fNRepeatedGroups; ++g) {
        fvRThetaStarts.push_back(t);
        if (t != GetNTheta()) { Fail(); return; }
        const std::size_t first = fvThetaDescriptors.size();
        const int p = fpRepeatedBuilder->GetParamDescriptors(fRepeatedDim, fvThetaDescriptors);
        if (p < 0) { Fail(); return; }
        for (std::size_t i = first; i < fvThetaDescriptors.size(); ++i) {
            GLMMThetaDescriptor& d = fvThetaDescriptors[i];
            d.groupIndex = g;
            // -1 marks a theta that belongs to no random specification.
            d.randomSpecIndex = -1;
            d.randomEffectIndex = 0;
            d.isRandom = false;
        }
        t += p;
        fNRParamsInGroup = p;
    }
}

// Decides the blocks of G; GetG walks them in the same order, so the two must change together. A
// DIAG block of order 2 occurring 3 times, followed by a UN block of order 3 occurring twice,
// gives sizes 6, 3, 3, the first one diagonal.
void GLMMCovarManager::MakeGSkeleton() {
    std::vector<int> sizes;
    std::vector<bool> kinds;
    // Without random blocks G keeps no structure, and GetG hands it back untouched.
    if (fvpBuilders.empty()) return;
    if (fbGDiagonal) {
        // A fully diagonal G is a single diagonal block, whatever the number of entries.
        sizes.push_back(frDesign.GetNRandParamsInSS());
        kinds.push_back(true);
    } else {
        for (std::size_t e = 0; e < fvpBuilders.size(); ++e) {
            const int b = BlockOfEntry(static_cast<int>(e));
            const int q = fvBlockSizes[e];
            const int n = (*fpvNRandGroups)[At(b)] * (*fpvNRandSubjects)[At(b)];
            if (IsEntryDiagonal(static_cast<int>(e))) {
                sizes.push_back(n * q);
                kinds.push_back(true);
            } else {
                for (int i = 0; i < n; ++i) {
                    sizes.push_back(q);
                    kinds.push_back(false);
                }
            }
        }
    }
    fG.SetStructure(sizes, ReVero_820::AkBitSet(kinds));
}

// Writes the current thetas into G on each call and returns the member itself, so the next call
// overwrites what an earlier caller still refers to. On failure the partly filled matrix is
// returned, so the status has to be checked.
AkSymBlockDiagMatrix& GLMMCovarManager::GetG() {
    if (fvpBuilders.empty() || fG.GetNBlocks() <= 0) return fG;
    int gBlock = 0;
    std::vector<double>* diag = nullptr;
    // In a fully diagonal G this position runs on through all entries; otherwise it starts again
    // at 0 for each diagonal entry.
    int position = 0;
    if (fbGDiagonal && !fG.GetDiagonalBlock(0, diag)) {
        Fail();
        return fG;
    }
    for (std::size_t e = 0; e < fvpBuilders.size(); ++e) {
        const IGLMMCovarBuilder* builder = fvpBuilders[e];
        const std::vector<int>& starts = fvvThetaStarts[e];
        const std::vector<int>& sizes = fvvSubBlockSizes[e];
        // A mixed G has one diagonal block per diagonal entry, while a dense entry takes one block
        // per sub-block. gBlock counts both kinds.
        if (!fbGDiagonal && IsEntryDiagonal(static_cast<int>(e))) {
            if (!fG.GetDiagonalBlock(gBlock, diag)) { Fail(); return fG; }
            position = 0;
            ++gBlock;
        }
        if (fbGDiagonal || IsEntryDiagonal(static_cast<int>(e))) {
            for (std::size_t s = 0; s < starts.size(); ++s) {
                if (!builder->GetMatrix(sizes[s], frThetas, starts[s], *diag, position)) { Fail(); return fG; }
                position += sizes[s];
            }
        } else {
            for (std::size_t s = 0; s < starts.size(); ++s) {
                AkSymMatrix* dense = nullptr;
                if (!fG.GetDenseBlock(gBlock, dense) || !builder->GetMatrix(sizes[s], frThetas, starts[s], *dense)) {
                    Fail();
                    return fG;
                }
                ++gBlock;
            }
        }
    }
    return fG;
}

// Builds one subject's block of a group; the subjects of a group have equal blocks. block may name
// an entry of a later nominal copy, but the copy that is read is chosen by category. For other
// targets category is ignored.
bool GLMMCovarManager::GetGBlock(int block, int group, AkSymMatrix& out, int category) {
    if (block < 0 || block >= static_cast<int>(fvpBuilders.size())) return false;
    const int b = BlockOfEntry(block);
    const int groups = (*fpvNRandGroups)[At(b)];
    if (group < 0 || group >= groups) return false;
    int entry = block;
    if (fbNominal) {
        if (category < 0 || category >= fNCopies) return false;
        entry = b + category * fNBlocks;
        group = 0;
    }
    if (entry >= static_cast<int>(fvpBuilders.size())) return false;
    const int q = fvBlockSizes[At(entry)];
    const int subjects = (*fpvNRandSubjects)[At(b)];
    const std::vector<int>& starts = fvvThetaStarts[At(entry)];
    if (IsMultiEffectVC(b)) {
        const std::vector<int>& effectParams = (*fpvvNRandEffectParams)[At(b)];
        // Each subject entered one start per effect. With 2 subjects and 2 effects, group 1 begins
        // at index 4.
        const std::size_t first = At(group * subjects) * effectParams.size();
        if (first >= starts.size() || !out.SetNRows(q, true)) return false;
        int row = 0;
        for (std::size_t e = 0; e < effectParams.size(); ++e)
            for (int i = 0; i < effectParams[e]; ++i, ++row)
                out.SetElem(row, row, frThetas[At(starts[first + e])]);
        return true;
    }
    // Here each subject has a single start, so the group's first subject stands at group ·
    // subjects.
    const std::size_t first = At(group * subjects);
    if (first >= starts.size()) return false;
    return fvpBuilders[At(entry)]->GetMatrix(q, frThetas, starts[first], out);
}

// Gives the derivative of one subject's block together with its place. The same matrix applies to
// nSubjects consecutive blocks of that order, beginning at row rowOffset of G. Both outputs are
// set only on success, and a theta of R is refused.
bool GLMMCovarManager::GetGThetaFirstDeriv(int theta, AkSymMatrix& out, int& rowOffset, int& nSubjects) const {
    if (theta < 0 || theta >= static_cast<int>(frThetas.size()) || theta >= GetNTheta()) return false;
    const GLMMThetaDescriptor& d = fvThetaDescriptors[At(theta)];
    if (!d.isRandom || d.builderIndex < 0 || d.builderIndex >= static_cast<int>(fvpBuilders.size())) return false;
    const int b = BlockOfEntry(d.builderIndex);
    const int q = fvBlockSizes[At(d.builderIndex)];
    if (IsMultiEffectVC(b)) {
        // The effect's rows of the block carry 1.
        if (!out.SetNRows(q, true)) return false;
        const std::vector<int>& effectParams = (*fpvvNRandEffectParams)[At(b)];
        int row = 0;
        // Skips the rows of earlier effects: with sizes 2 and 3, effect 1 carries its ones in rows
        // 2, 3 and 4.
        for (int e = 0; e < d.randomEffectIndex; ++e) row += effectParams[At(e)];
        for (int i = 0; i < effectParams[At(d.randomEffectIndex)]; ++i) out.SetElem(row + i, row + i, 1.0);
    } else if (!fvpBuilders[At(d.builderIndex)]->GetFirstDeriv(q, frThetas, d.blockStartIndex,
                                                                d.thetaIndex - d.blockStartIndex, out)) {
        return false;
    }
    rowOffset = fvvGRowOffsets[At(d.builderIndex)][At(d.groupIndex)];
    nSubjects = (*fpvNRandSubjects)[At(b)];
    return true;
}

// Same result as the symmetric overload, kept as a diagonal. It suits blocks that are diagonal by
// structure or have order 1.
bool GLMMCovarManager::GetGThetaFirstDeriv(int theta, AkDiagMatrix& out, int& rowOffset, int& nSubjects) const {
    if (theta < 0 || theta >= static_cast<int>(frThetas.size()) || theta >= GetNTheta()) return false;
    const GLMMThetaDescriptor& d = fvThetaDescriptors[At(theta)];
    if (!d.isRandom || d.builderIndex < 0 || d.builderIndex >= static_cast<int>(fvpBuilders.size())) return false;
    const int b = BlockOfEntry(d.builderIndex);
    const int q = fvBlockSizes[At(d.builderIndex)];
    if (out.GetNRows() != q && !out.Resize(q)) return false;
    std::vector<double>& diag = out.AsVector();
    // The builder may write just one effect's stretch of the diagonal, so values from an earlier
    // call have to be cleared first.
    for (double& v : diag) v = 0.0;
    const IGLMMCovarBuilder* builder = fvpBuilders[At(d.builderIndex)];
    if (IsMultiEffectVC(b)) {
        const std::vector<int>& effectParams = (*fpvvNRandEffectParams)[At(b)];
        int position = 0;
        for (int e = 0; e < d.randomEffectIndex; ++e) position += effectParams[At(e)];
        // The index within the run is 0, because each effect's run consists of its single
        // variance.
        if (!builder->GetFirstDeriv(effectParams[At(d.randomEffectIndex)], frThetas, d.blockStartIndex, 0, diag,
                                    position))
            return false;
    } else if (!builder->GetFirstDeriv(q, frThetas, d.blockStartIndex, d.thetaIndex - d.blockStartIndex, diag, 0)) {
        return false;
    }
    rowOffset = fvvGRowOffsets[At(d.builderIndex)][At(d.groupIndex)];
    nSubjects = (*fpvNRandSubjects)[At(b)];
    return true;
}

// The block, its order and its run are taken from theta1, while theta2 supplies just its index
// within the run. Both must therefore be valid thetas of the same block of G; nothing here checks
// that.
bool GLMMCovarManager::GetGThetaSecondDeriv(int theta1, int theta2, AkSymMatrix& out, int& rowOffset,
                                            int& nSubjects) const {
    const GLMMThetaDescriptor& d1 = fvThetaDescriptors[At(theta1)];
    const GLMMThetaDescriptor& d2 = fvThetaDescriptors[At(theta2)];
    const int q = fvBlockSizes[At(d1.builderIndex)];
    if (!fvpBuilders[At(d1.builderIndex)]->GetSecondDeriv(q, frThetas, d1.blockStartIndex,
                                                          d1.thetaIndex - d1.blockStartIndex,
                                                          d2.thetaIndex - d2.blockStartIndex, out))
        return false;
    rowOffset = fvvGRowOffsets[At(d1.builderIndex)][At(d1.groupIndex)];
    nSubjects = (*fpvNRandSubjects)[At(BlockOfEntry(d1.builderIndex))];
    return true;
}

// Diagonal form of the method above, with the same demands on the two thetas.
bool GLMMCovarManager::GetGThetaSecondDeriv(int theta1, int theta2, AkDiagMatrix& out, int& rowOffset,
                                            int& nSubjects) const {
    const GLMMThetaDescriptor& d1 = fvThetaDescriptors[At(theta1)];
    const GLMMThetaDescriptor& d2 = fvThetaDescriptors[At(theta2)];
    const int q = fvBlockSizes[At(d1.builderIndex)];
    if (out.GetNRows() != q && !out.Resize(q)) return false;
    for (double& v : out.AsVector()) v = 0.0;
    if (!fvpBuilders[At(d1.builderIndex)]->GetSecondDeriv(q, frThetas, d1.blockStartIndex,
                                                          d1.thetaIndex - d1.blockStartIndex,
                                                          d2.thetaIndex - d2.blockStartIndex, out.AsVector(), 0))
        return false;
    rowOffset = fvvGRowOffsets[At(d1.builderIndex)][At(d1.groupIndex)];
    nSubjects = (*fpvNRandSubjects)[At(BlockOfEntry(d1.builderIndex))];
    return true;
}

bool GLMMCovarManager::IsSecondDerivThetaGZero(int theta1, int theta2) const {
    const int nG = GetNRandomCovParams();
    if (theta1 < 0 || theta2 < 0 || theta1 >= nG || theta2 >= nG) return false;
    const GLMMThetaDescriptor& d1 = fvThetaDescriptors[At(theta1)];
    const GLMMThetaDescriptor& d2 = fvThetaDescriptors[At(theta2)];
    // Different nominal category copies are different blocks of G although they share the
    // block and group numbers.
    if (d1.randomSpecIndex != d2.randomSpecIndex || d1.groupIndex != d2.groupIndex ||
        d1.targetCategory != d2.targetCategory)
        return true;
    const IGLMMCovarBuilder* builder = fvpBuilders[At(d1.builderIndex)];
    // Has to come before the general question. With several effects each variance has its own run,
    // so two different variances would both show index 0 within the block.
    if (builder->GetCovType() == GLMMConst_800::COVAR_VC) return true;
    return builder->IsSecondDerivZero(d1.blockSize, d1.thetaIndex - d1.blockStartIndex,
                                      d2.thetaIndex - d2.blockStartIndex);
}

// Goes by the structure alone, so a UNR block of order 1 answers false although IsEntryDiagonal
// accepts it.
bool GLMMCovarManager::IsGBlockDiagonal(int theta) const {
    if (theta < 0 || theta >= static_cast<int>(frThetas.size()) || theta >= GetNTheta()) return false;
    const int entry = fvThetaDescriptors[At(theta)].builderIndex;
    if (entry < 0 || entry >= static_cast<int>(fvpBuilders.size())) return false;
    return fvpBuilders[At(entry)]->IsDiagonal();
}

// G is block diagonal, so it is positive definite exactly when its blocks are. Any code but 0
// counts as a failure, and a model without random blocks passes.
bool GLMMCovarManager::IsGMatPd() const {
    for (std::size_t e = 0; e < fvpBuilders.size(); ++e)
        for (std::size_t s = 0; s < fvvThetaStarts[e].size(); ++s)
            if (fvpBuilders[e]->CheckMatrixPdType(fvvSubBlockSizes[e][s], frThetas, fvvThetaStarts[e][s]) != 0)
                return false;
    return true;
}

// ---- R ----

bool GLMMCovarManager::IsGoodSegment(const std::vector<int>& segment) const {
    // Rows must lie within the repeated dimension. An empty segment passes, and the order of the
    // rows is not tested.
    for (int row : segment)
        if (row < 0 || row >= fRepeatedDim) return false;
    return true;
}

// Builds R for all repeated combinations of one group, from which the callers pick a segment's
// rows. Repeated calls for the same group return the stored matrix; the key says nothing of theta
// values, so these must not change without ResetConceptRMat. A bad group or a fixed scale gives
// nullptr.
const IAkSymMatrix* GLMMCovarManager::FullR(int repGroup) {
    if (fpRepeatedBuilder == nullptr || !IsGoodRepGroup(repGroup) || fbFixedScale) return nullptr;
    if (fpR != nullptr && fRGroupKey == repGroup) return fpR;
    // Cleared before the rebuild, so that a failed build cannot pass for a finished matrix on the
    // next call.
    fRGroupKey = -1;
    const int start = fvRThetaStarts[At(repGroup)];
    bool ok = false;
    if (fpRepeatedBuilder->IsDiagonal()) {
        if (fpR == nullptr) fpR = new AkDiagMatrix();
        // The cast holds on reuse because the same builder's IsDiagonal chose the type at the
        // first allocation.
        AkDiagMatrix& diag = static_cast<AkDiagMatrix&>(*fpR);
        ok = diag.SetNRows(fRepeatedDim, true) &&
             fpRepeatedBuilder->GetMatrix(fRepeatedDim, frThetas, start, diag.AsVector(), 0);
    } else {
        if (fpR == nullptr) fpR = new AkSymMatrix();
        ok = fpRepeatedBuilder->GetMatrix(fRepeatedDim, frThetas, start, static_cast<AkSymMatrix&>(*fpR));
    }
    if (!ok) return nullptr;
    fRGroupKey = repGroup;
    return fpR;
}

// Returns a diagonal element of R. Row and group are tested before the fixed scale is considered,
// so bad arguments give a missing value and an error even when R is the identity.
double GLMMCovarManager::GetRValue(int row, int repGroup) {
    if (row < 0 || row >= fRepeatedDim || !IsGoodRepGroup(repGroup)) {
        Fail();
        return AkCommon_820::AkMV::Missing();
    }
    if (fbFixedScale) return 1.0;
    const IAkSymMatrix* r = FullR(repGroup);
    if (r == nullptr) {
        Fail();
        return AkCommon_820::AkMV::Missing();
    }
    return r->GetElem(row, row);
}

// Meant for structures with correlations: a diagonal builder is refused, and its values come from
// GetRValue. With a fixed scale the result is the identity, whatever the group.
bool GLMMCovarManager::GetRBlock(const std::vector<int>& segment, int repGroup, AkSymMatrix& out) {
    if (fbFixedScale) return MakeIdentity(static_cast<int>(segment.size()), out);
    if (!IsGoodRepGroup(repGroup) || fpRepeatedBuilder == nullptr || fpRepeatedBuilder->IsDiagonal() ||
        !IsGoodSegment(segment)) {
        Fail();
        return false;
    }
    const IAkSymMatrix* r = FullR(repGroup);
    if (r == nullptr) {
        Fail();
        return false;
    }
    // Segment {0, 2} yields the 2 x 2 matrix of rows and columns 0 and 2 of the full R.
    return r->ExtractSubmatrix(segment, out);
}

bool GLMMCovarManager::GetRThetaFirstDeriv(const std::vector<int>& segment, int repGroup, int theta,
                                           IAkSymMatrix& out) {
    if (!IsGoodRepGroup(repGroup) || fbFixedScale || fpRepeatedBuilder == nullptr) {
        Fail();
        return false;
    }
    // This path depends on the segment's size alone, so theta is not tested against the group.
    if (IsDefalutRepeatedSpec()) return MakeIdentity(static_cast<int>(segment.size()), out);
    const int start = fvRThetaStarts[At(repGroup)];
    // theta counts through the whole vector, k within the group's run. With runs of 3 starting at
    // 5 and 8, theta 8 asked for group 0 gives k = 3 and is refused.
    const int k = theta - start;
    if (k < 0 || k >= fNRParamsInGroup || !IsGoodSegment(segment)) {
        Fail();
        return false;
    }
    if (fFirstDerivGroupKey != repGroup || fFirstDerivParamKey != k) {
        // Clearing the group key is enough, since a hit needs both keys to match.
        fFirstDerivGroupKey = -1;
        bool ok = false;
        // The answer can differ from one k to another, so there are two stores, and this flag
        // tells which of them holds the current derivative.
        fbFirstDerivDiag = fpRepeatedBuilder->IsFirstDerivDiagonal(k);
        if (fbFirstDerivDiag) {
            if (fpRFirstDerivDiag == nullptr) fpRFirstDerivDiag = new AkDiagMatrix();
            ok = fpRFirstDerivDiag->SetNRows(fRepeatedDim, true) &&
                 fpRepeatedBuilder->GetFirstDeriv(fRepeatedDim, frThetas, start, k, fpRFirstDerivDiag->AsVector(), 0);
        } else {
            if (fpRFirstDerivSym == nullptr) fpRFirstDerivSym = new AkSymMatrix();
            ok = fpRepeatedBuilder->GetFirstDeriv(fRepeatedDim, frThetas, start, k, *fpRFirstDerivSym);
        }
        if (!ok) {
            Fail();
            return false;
        }
        fFirstDerivGroupKey = repGroup;
        fFirstDerivParamKey = k;
    }
    const IAkSymMatrix& full = fbFirstDerivDiag ? static_cast<const IAkSymMatrix&>(*fpRFirstDerivDiag)
                                                : static_cast<const IAkSymMatrix&>(*fpRFirstDerivSym);
    if (!full.ExtractSubmatrix(segment, out)) {
        Fail();
        return false;
    }
    return true;
}

bool GLMMCovarManager::GetRThetaSecondDeriv(const std::vector<int>& segment, int repGroup, int theta1, int theta2,
                                            IAkSymMatrix& out) {
    const int nG = GetNRandomCovParams();
    if (!IsGoodRepGroup(repGroup) || fbFixedScale || fpRepeatedBuilder == nullptr || theta1 < nG || theta2 < nG ||
        theta1 >= GetNTheta() || theta2 >= GetNTheta() || !IsGoodSegment(segment)) {
        Fail();
        return false;
    }
    const GLMMThetaDescriptor& d1 = fvThetaDescriptors[At(theta1)];
    const GLMMThetaDescriptor& d2 = fvThetaDescriptors[At(theta2)];
    const int k1 = d1.thetaIndex - d1.blockStartIndex;
    const int k2 = d2.thetaIndex - d2.blockStartIndex;
    // A pair with a zero second derivative is an error here, not a zero matrix. Callers have to
    // ask IsSecondDerivThetaRZero first.
    if (d1.groupIndex != d2.groupIndex || fpRepeatedBuilder->IsSecondDerivZero(fRepeatedDim, k1, k2)) {
        Fail();
        return false;
    }
    // The key is an ordered pair: asking for (1, 0) after (0, 1) builds the matrix again.
    if (fSecondDerivGroupKey != repGroup || fSecondDerivParamKey1 != k1 || fSecondDerivParamKey2 != k2) {
        fSecondDerivGroupKey = -1;
        const int start = fvRThetaStarts[At(repGroup)];
        bool ok = false;
        // One store is enough here, unlike for first derivatives, because its type follows the
        // structure and not the parameter.
        if (fpRepeatedBuilder->IsDiagonal()) {
            if (fpRSecondDeriv == nullptr) fpRSecondDeriv = new AkDiagMatrix();
            AkDiagMatrix& diag = static_cast<AkDiagMatrix&>(*fpRSecondDeriv);
            ok = diag.SetNRows(fRepeatedDim, true) &&
                 fpRepeatedBuilder->GetSecondDeriv(fRepeatedDim, frThetas, start, k1, k2, diag.AsVector(), 0);
        } else {
            if (fpRSecondDeriv == nullptr) fpRSecondDeriv = new AkSymMatrix();
            ok = fpRepeatedBuilder->GetSecondDeriv(fRepeatedDim, frThetas, start, k1, k2,
                                                   static_cast<AkSymMatrix&>(*fpRSecondDeriv));
        }
        if (!ok) {
            Fail();
            return false;
        }
        fSecondDerivGroupKey = repGroup;
        fSecondDerivParamKey1 = k1;
        fSecondDerivParamKey2 = k2;
    }
    if (!fpRSecondDeriv->ExtractSubmatrix(segment, out)) {
        Fail();
        return false;
    }
    return true;
}

// The builder works with indexes inside the group's run, hence theta - start. Its false is passed
// on without setting the status, whereas the two methods after this one record an error.
bool GLMMCovarManager::GetRinvRdotRinv(const std::vector<int>& segment, int repGroup, int theta,
                                       const IAkSymMatrix& rInv, const IAkSymMatrix& rDot, IAkSymMatrix& out) {
    if (!IsGoodRepGroup(repGroup) || fbFixedScale || fpRepeatedBuilder == nullptr) {
        Fail();
        return false;
    }
    const int start = fvRThetaStarts[At(repGroup)];
    return fpRepeatedBuilder->ComputeRinvRdotRinv(segment, frThetas, start, theta - start, rInv, rDot, out);
}

bool GLMMCovarManager::GetRinvR2ndDerivRinv(const std::vector<int>& segment, int repGroup, int theta1, int theta2,
                                            const IAkSymMatrix& rInv, const IAkSymMatrix& rDDot,
                                            const std::vector<IAkSymMatrix*>& rInvRdotRinvs, IAkSymMatrix& out) {
    if (!IsGoodRepGroup(repGroup) || fbFixedScale || fpRepeatedBuilder == nullptr) {
        Fail();
        return false;
    }
    const int start = fvRThetaStarts[At(repGroup)];
    if (!fpRepeatedBuilder->ComputeRinvR2ndDerivRinv(segment, frThetas, start, theta1 - start, theta2 - start, rInv,
                                                     rDDot, rInvRdotRinvs, out)) {
        Fail();
        return false;
    }
    return true;
}

bool GLMMCovarManager::GetRinvRdot1RinvRdot2Rinv(const std::vector<int>& segment, int repGroup, int theta1,
                                                 int theta2, const IAkSymMatrix& rInv,
                                                 const std::vector<IAkSymMatrix*>& rDots,
                                                 const std::vector<IAkSymMatrix*>& rInvRdotRinvs, IAkSymMatrix& out) {
    if (!IsGoodRepGroup(repGroup) || fbFixedScale || fpRepeatedBuilder == nullptr) {
        Fail();
        return false;
    }
    const int start = fvRThetaStarts[At(repGroup)];
    if (!fpRepeatedBuilder->ComputeRinvRdot1RinvRdot2Rinv(segment, frThetas, start, theta1 - start, theta2 - start,
                                                          rInv, rDots, rInvRdotRinvs, out)) {
        Fail();
        return false;
    }
    return true;
}

// Tells whether the parameter enters the part of R that the segment covers. Bad arguments also
// answer false, without an error status.
bool GLMMCovarManager::IsThetaParamUsedInRBlock(int theta, const std::vector<int>& segment, int repGroup) const {
    if (!IsGoodRepGroup(repGroup) || segment.empty() || fbFixedScale || fpRepeatedBuilder == nullptr ||
        !IsGoodSegment(segment))
        return false;
    const int k = theta - fvRThetaStarts[At(repGroup)];
    if (k < 0 || k >= fNRParamsInGroup) return false;
    return fpRepeatedBuilder->IsThetaInSegmentMat(segment, k);
}

// Indexes that are not thetas of R count as zero, the reverse of IsSecondDerivThetaGZero, which
// answers false for indexes outside G.
bool GLMMCovarManager::IsSecondDerivThetaRZero(int theta1, int theta2) const {
    const int nG = GetNRandomCovParams();
    if (theta1 < nG || theta2 < nG || theta1 >= GetNTheta() || theta2 >= GetNTheta() ||
        theta1 >= static_cast<int>(frThetas.size()) || theta2 >= static_cast<int>(frThetas.size()))
        return true;
    const GLMMThetaDescriptor& d1 = fvThetaDescriptors[At(theta1)];
    const GLMMThetaDescriptor& d2 = fvThetaDescriptors[At(theta2)];
    // Groups have separate runs and separate matrices, so no element depends on both thetas.
    if (d1.groupIndex != d2.groupIndex) return true;
    return fpRepeatedBuilder->IsSecondDerivZero(fRepeatedDim, d1.thetaIndex - d1.blockStartIndex,
                                                d2.thetaIndex - d2.blockStartIndex);
}

bool GLMMCovarManager::IsRDiagonal() const { return fpRepeatedBuilder != nullptr && fpRepeatedBuilder->IsDiagonal(); }

bool GLMMCovarManager::Is1stDerivRDiagonal(int k) const {
    return fpRepeatedBuilder != nullptr && fpRepeatedBuilder->IsFirstDerivDiagonal(k);
}

// With a fixed scale R is the identity and passes at once. Otherwise one check per group is
// enough, made on the full matrix and not on the segments.
bool GLMMCovarManager::IsRMatPd() const {
    if (fbFixedScale) return true;
    if (fpRepeatedBuilder == nullptr) return false;
    for (int start : fvRThetaStarts)
        if (fpRepeatedBuilder->CheckMatrixPdType(fRepeatedDim, frThetas, start) != 0) return false;
    return true;
}

// Only the keys are dropped; the matrices stay allocated and are refilled on the next request. -1
// matches no valid group or parameter, so the next call has to rebuild.
void GLMMCovarManager::ResetConceptRMat() {
    fRGroupKey = -1;
    fFirstDerivGroupKey = -1;
    fFirstDerivParamKey = -1;
    fSecondDerivGroupKey = -1;
    fSecondDerivParamKey1 = -1;
    fSecondDerivParamKey2 = -1;
}

// ---- both ----

bool GLMMCovarManager::IsValidTheta() const {
    // Asks each builder for its parameter bounds, first for G and then for R. Passing does not
    // mean that the matrices are positive definite; IsGMatPd and IsRMatPd answer that.
    for (std::size_t e = 0; e < fvpBuilders.size(); ++e)
        for (std::size_t s = 0; s < fvvThetaStarts[e].size(); ++s)
            if (!fvpBuilders[e]->IsValidMatrix(fvvSubBlockSizes[e][s], frThetas, fvvThetaStarts[e][s])) return false;
    if (fbFixedScale) return true;
    if (fpRepeatedBuilder == nullptr) return false;
    for (int start : fvRThetaStarts)
        if (!fpRepeatedBuilder->IsValidMatrix(fRepeatedDim, frThetas, start)) return false;
    return true;
}

bool GLMMCovarManager::SetInitThetas(double variance) {
    // Written as a negation so that a NaN is refused along with negative values.
    if (!(variance >= 0.0)) {
        Fail();
        return false;
    }
    frThetas.clear();
    // The variance is split evenly over the random blocks and R: 6 with 2 blocks gives 2 to each
    // part. Nominal copies do not reduce the share.
    const double share = variance / (fNBlocks + 1);
    int count = 0;
    auto append = [&](const IGLMMCovarBuilder* builder, int dim) {
        const int p = builder->GetInitThetas(dim, share, frThetas);
        if (p < 0) return false;
        count += p;
        // Makes sure the builder appended as many values as it reported; otherwise later runs
        // would begin at the wrong place.
        return count == static_cast<int>(frThetas.size());
    };
    // Must follow the order in which CreateBuilders numbered the thetas: entries, then groups,
    // then effects, and R at the end. Subjects need no loop, since they share their group's
    // thetas.
    for (std::size_t e = 0; e < fvpBuilders.size(); ++e) {
        const int b = BlockOfEntry(static_cast<int>(e));
        const int groups = (*fpvNRandGroups)[At(b)];
        for (int g = 0; g < groups; ++g) {
            if (IsMultiEffectVC(b)) {
                for (int n : (*fpvvNRandEffectParams)[At(b)])
                    if (!append(fvpBuilders[e], n)) {
                        Fail();
                        return false;
                    }
            } else if (!append(fvpBuilders[e], fvBlockSizes[e])) {
                Fail();
                return false;
            }
        }
    }
    if (!fbFixedScale) {
        if (fpRepeatedBuilder == nullptr) {
            Fail();
            return false;
        }
        for (int g = 0; g < fNRepeatedGroups; ++g)
            if (!append(fpRepeatedBuilder, fRepeatedDim)) {
                Fail();
                return false;
            }
    }
    // The theta values are new, so R matrices cached from the old ones must not be served again.
    ResetConceptRMat();
    return true;
}

void GLMMCovarManager::Display() const {
    using namespace AkDisplay_820;
    DisplayText(2L, "Start display of GLMMCovarManager");
    DisplayDV("The values of Theta in current iteration", frThetas, false);
    DisplayText(1L, "The design matrix of this object");
    frDesign.Display();
    DisplayI("Total number of covariance builders for G", static_cast<int>(fvpBuilders.size()));
    // Runs over entries, so with nominal copies a shared builder is shown once per copy.
    for (std::size_t e = 0; e < fvpBuilders.size(); ++e) {
        DisplayI("Random spec number", static_cast<int>(e));
        fvpBuilders[e]->Display();
    }
    DisplayText(1L, "The matrix sizes for each random spec");
    for (int q : fvBlockSizes) DisplayI("", q);
    DisplayText(1L, "Info for each G block in each random spec");
    for (std::size_t e = 0; e < fvvThetaStarts.size(); ++e) {
        DisplayI("Specification index", static_cast<int>(e));
        DisplayI(" Number of blocks of this random block in G", static_cast<int>(fvvThetaStarts[e].size()));
        DisplayText(1L, "Start positions in Theta vector");
        for (int s : fvvThetaStarts[e]) DisplayI("", s);
        DisplayText(1L, "Block matrix sizes");
        for (int s : fvvSubBlockSizes[e]) DisplayI("", s);
    }
    DisplayText(1L, "Display G matrix.");
    // Shows G as the last GetG left it; the thetas printed above may be newer.
    fG.Display();
    DisplayText(1L, "Covariance builder for repeated specification");
    if (fpRepeatedBuilder != nullptr) fpRepeatedBuilder->Display();
    DisplayB("Is scale parameter 1?", fbFixedScale);
    DisplayI("Matrix size for repeated specification", fRepeatedDim);
    DisplayI("Number of repeated groups", fNRepeatedGroups);
    DisplayText(1L, "Start positions in Theta vector for blocks of R for each repeated group");
    for (int s : fvRThetaStarts) DisplayI("", s);
    // A matrix without a valid key is left out, as it may be outdated or half built.
    if (fpR != nullptr && fRGroupKey >= 0) {
        DisplayText(1L, "Current conceptual matrix for R");
        DisplayI("Current Repeated group index", fRGroupKey);
        fpR->Display();
    }
    DisplayText(1L, "End display of GLMMCovarManager");
}

} // namespace GLMMCovar_800
