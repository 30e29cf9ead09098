#ifndef AUTOLINFIT_ALMSUBSETENUMERATION_H
#define AUTOLINFIT_ALMSUBSETENUMERATION_H

#include "autolinfit/estimation/ALMBuilderUtils.h"
#include "autolinfit/estimation/ALMSubsetSearchState.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace AkALM_820 {

/// One Gray-code enumeration of the subsets of a position list on a search state: the serial
/// search and every task of the split search run their steps through it. Each step is the
/// search's step routine (the one StepSubsetSearch runs), so effects are deferred and join
/// alike whatever runs the enumeration.
///
/// The sweeps work on the leading rows of a working copy of R ordered as the positions are
/// toggled: the target, the rows of pending effects outside the list (which join when an
/// effect leaves), then the rows of position 0, 1, ..., then the rest. A step that toggles position q reads and sweeps only the
/// rows up to those of q (position 0 is toggled at every other step, the last position once),
/// and the steps that follow until a higher position is toggled read no row beyond. The rows
/// left behind are brought up to date when a step needs them, from a copy of the block kept
/// when it was last current, swept on the rows whose swept flag has changed since. A step thus
/// costs about as much as the block it toggles instead of the whole matrix. The values agree
/// with sweeps of the whole matrix up to rounding (fewer sweeps reach each model).
///
/// While it runs, the state's matrix holds the current R(p, p) and is otherwise behind; the
/// flag sets, the pending list and the deferred flag are current after every step. Settle
/// (also run by the destructor) brings the matrix up to date. Under the ASE criterion, which
/// reads the coefficients of every model, or when the copies would take more than
/// kMaxCopiedValues values, every step sweeps the whole state's matrix as StepSubsetSearch
/// does.
class ALMSubsetEnumeration {
public:
    /// The most values the copies of the leading blocks may hold (16 MiB of doubles).
    static constexpr std::size_t kMaxCopiedValues = std::size_t(1) << 21;

    /// An enumeration of the listed effects (entry k: the effect of Gray-code position k) on
    /// state, whose matrix R has the target at row p. utilities and state must outlive it.
    ALMSubsetEnumeration(const ALMBuilderUtils& utilities, const std::vector<int>& positions,
                         ALMConst_820::SelectCriterion criterion, ALMSubsetSearchState& state, int p);
    ALMSubsetEnumeration(const ALMSubsetEnumeration&) = delete;
    ALMSubsetEnumeration& operator=(const ALMSubsetEnumeration&) = delete;
    /// Settles the state's matrix.
    ~ALMSubsetEnumeration();

    /// Step t (from 0): the toggle of the effect at position ALMSweepSeqGenerator::
    /// TogglePosition(t). True when a new model was reached (the state describes it), false
    /// when the step made none.
    bool Step(std::uint64_t t);
    /// Brings every row of the state's matrix up to date.
    void Settle();
    /// Whether the steps sweep leading blocks of the working copy (false: the whole matrix).
    bool SweepsLeadingRows() const { return fbLeading; }

private:
    // The rows of the step routine (see ALMSubsetStep.h) over the working copy.
    class LeadingRows;

    // The order of the leading block that holds the rows of the effects up to level q (-1:
    // the target and the rows of pending effects outside the list; the number of positions:
    // all).
    int OrderOf(int level) const { return fvOrders[static_cast<std::size_t>(level + 1)]; }
    // Makes the leading block of the level's order current.
    void Refresh(int level);
    // Keeps a copy of the leading block of the level's order, now current.
    void Keep(int level);
    // Carries out the update a step left pending (see fDeferredOrder).
    void ApplyDeferred();
    // What the step of a position whose effect has one parameter reads: R's row k (-1 for an
    // effect of several), its working row w, level and block order, the packed position of
    // its diagonal and the block's sweep routine (null for a block of more than
    // blocksweep::kFixedOrder rows).
    struct SingleRow {
        int k = -1;
        int w = 0;
        int level = 0;
        int order = 0;
        std::size_t diagonal = 0;
        bool (*routine)(double*, double, const double*, const unsigned char*, bool, double*, double*) = nullptr;
    };
    // The step of such an effect while no effect is pending.
    bool StepSingleRow(const SingleRow& row, int effect);

    const ALMBuilderUtils* fpUtils;
    std::vector<int> fvPositions;
    ALMSubsetSearchState* fpState;
    int fP;
    bool fbLeading = false;

    // Working order: fvRowOf[w] is the row of R at working row w, fvWorking[k] the working row
    // of R's row k; fvLevel[e] the level of effect e (its position, -1 outside the list when
    // pending, the number of positions otherwise).
    std::vector<int> fvRowOf;
    std::vector<int> fvWorking;
    std::vector<int> fvLevel;
    std::vector<int> fvOrders; // by level + 1
    // By position.
    std::vector<SingleRow> fvSingle;
    // The packed position of R(p, p) in the state's matrix; the tolerance.
    std::size_t fTargetAt = 0;
    double fTol = 0.0;
    // The working copy of R in packed storage and its swept flags, one byte per working row.
    std::vector<double> fvWork;
    std::vector<unsigned char> fvWorkSwept;
    // Rows 0 .. fCurrent - 1 of the working copy are up to date (but see fDeferredOrder).
    int fCurrent = 0;
    int fStepLevel = 0;
    // The last sweep of a step that keeps no block forms only the target's residual: the rest
    // of its update waits here (the pivot's working row and the block's order; order 0: none)
    // until the block is read without being refreshed from a kept copy first (in the Gray
    // code's order the next step always refreshes it; only a settle of an enumeration whose
    // position-0 block is the whole matrix reads it). Its values are those of the update made
    // at once.
    int fDeferredOrder = 0;
    int fDeferredPivot = 0;
    // The target's residual after the deferred update.
    double fTargetAfter = 0.0;

    // The kept blocks, by level + 1: the packed block and its swept flags; a block is valid
    // until a block of a higher level is kept after it.
    std::vector<double> fvKept;
    std::vector<std::size_t> fvKeptAt;
    std::vector<unsigned char> fvKeptFlags;
    std::vector<std::size_t> fvKeptFlagsAt;
    std::vector<char> fvKeptValid;

    // Scratch.
    std::vector<double> fvDiagonal;
    std::vector<double> fvScratch; // of the sweeps: a column and its factors
    std::vector<int> fvChanged;    // of Refresh
};

} // namespace AkALM_820

#endif
