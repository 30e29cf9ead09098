#ifndef GENLINFIT_SRC_LANES_GZLLANES_H
#define GENLINFIT_SRC_LANES_GZLLANES_H

// The lane kernels of the passes: the loops that work on several values at once in the
// processor's vector registers, behind one interface. Each kernel takes a lane count: 1 is the
// scalar road (plain C++, one value at a time), 2, 4 and 8 vectors of that many doubles. Every
// lane count gives the same bits: each lane does the one-value operations in their order, without
// fused multiply-add. The passes ask RegisterLanes() once and hand the answer to the kernels;
// they hold no vector code of their own. Built with AK_SCALAR_KERNELS (or by a compiler without
// GNU vector types) every kernel takes the scalar road whatever it is asked. The per-record
// checks of the first pass, which must be inlined into it, are in GZLRecordLanes.h, and the
// hash of a factor pattern in GZLHashLanes.h.

#include <cstddef>
#include <vector>

// Whether the kernels compile their vector roads (GCC and clang, unless AK_SCALAR_KERNELS is
// defined), and among them the functions compiled for AVX2 and AVX-512F (on x86-64).
#if defined(__GNUC__) && !defined(AK_SCALAR_KERNELS)
#define AK_GZL_LANES 1
#else
#define AK_GZL_LANES 0
#endif
#if AK_GZL_LANES && defined(__x86_64__)
#define AK_GZL_X86_LANES 1
#else
#define AK_GZL_X86_LANES 0
#endif

#if defined(__GNUC__)
// Inlined whatever the compiler's estimate: the kernels' steps and the passes' per-record checks
// are meant to dissolve into the loop that calls them.
#define AK_GZL_INLINE __attribute__((always_inline)) inline
#else
#define AK_GZL_INLINE inline
#endif

namespace GZLM_NAMESPACE_800 {
namespace GZLInline {

// The widest lanes of doubles the processor's registers hold, which the passes hand to the
// kernels: 8 with 512-bit registers (AVX-512F), 4 with 256-bit ones (AVX2), 2 otherwise; 1 when
// the library is built on the scalar road only. Asked once a process.
int RegisterLanes();

// RegisterLanes(), taken when the library is loaded (0 until then), for UsableLanes.
extern const int gProcessorLanes;

// The lane count a kernel takes when asked for `lanes`: 1 for 1 (or less) and on a scalar-only
// build; 8 for 8 or more, in the processor's 512-bit registers where it has AVX-512F and as pairs
// of narrower operations (the portable eight-lane road, slower, for tests) where it has not; 4
// for 4 to 7 where the processor has AVX2; 2 otherwise. In line: every kernel asks it.
inline int UsableLanes(int lanes) {
#if AK_GZL_LANES
    if (lanes >= 8)
        return 8;
    if (lanes >= 4 && gProcessorLanes >= 4)
        return 4;
    if (lanes >= 2)
        return 2;
#endif
    (void)lanes;
    return 1;
}

// Every lane count the kernels run on this processor and build, the scalar road's 1 first: the
// counts a test compares with the scalar road.
std::vector<int> LaneCountsRun();

// The bytes of a cache line, the step in which memory is asked for.
constexpr std::ptrdiff_t kPrefetchLineBytes = 64;

// Asks memory for the cache line holding p, to be read soon; reads nothing (p need not be
// dereferenceable). Nothing with a compiler that has no such hint. Forced in line: GCC does not
// take a function of the default instruction set in line into one compiled for AVX2 unasked, and
// a call to a function without effects is dropped, hint and all.
AK_GZL_INLINE void Prefetch(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// Prefetch of every cache line of the `bytes` bytes from p, all at once.
AK_GZL_INLINE void PrefetchBytes(const void* p, std::size_t bytes) {
    const char* at = static_cast<const char*>(p);
    for (std::size_t k = 0; p != nullptr && k < bytes; k += kPrefetchLineBytes)
        Prefetch(at + k);
}

// How far past the last row's n values the vector loads and stores of the kernels below reach:
// nowhere (storage of exactly the rows' size will do).
constexpr int kRowProductReach = 0;

// g[0 .. n) += sum_t f[t] x_t over `rows` rows one after another at stride xStride (at least n),
// in UsableLanes(lanes) lanes: every element takes its rows' terms x_t[i] f[t] in the rows' order
// after its value in g, as row-by-row updates give it, to the bit. Only the rows' n values are
// read.
void AddScaledRowsInLanes(int lanes, double* g, int n, const double* x, std::size_t xStride, const double* f,
                          int rows);

// z_t = weights[t] x_t for `rows` rows of n values one after another (x and z both at stride
// n), in UsableLanes(lanes) lanes: nothing past the last row is read or written (a row's last
// vector may reach into the next row's values, which that row then writes). The same bits on
// every lane count.
void WeightRowsInLanes(int lanes, const double* x, const double* weights, int rows, int n, double* z);

// The lower triangle of the packed matrix h (order n) += sum_t z_t x_t' over `rows` rows: x the
// rows one after another at stride xStride, z their weighted values at stride zStride. Every
// element takes its rows' terms z_t[i] x_t[j] in the rows' order after its value in h, so the
// result is that of row-by-row updates to the bit. Only the rows' n values and the matrix's
// lower triangle are read or written. In UsableLanes(lanes) lanes;
// GZLHessianMatrix::AddPackedBlock takes RegisterLanes().
void AddRowProductInLanes(int lanes, double* h, int n, const double* z, std::size_t zStride, const double* x,
                          std::size_t xStride, int rows);

// AddRowProductInLanes and AddScaledRowsInLanes(lanes, g, n, x, xStride, f, rows) together, the
// same bits as the two: with two and four lanes the gradient's sums are a row of the strip of
// the matrix's last rows, which reads each row's values once for both (the scalar road adds
// both from each row); with eight the two separately. g holds n values.
void AddRowProductAndScaledRowsInLanes(int lanes, double* h, int n, const double* z, std::size_t zStride,
                                       const double* x, std::size_t xStride, int rows, double* g, const double* f);

// AddRowProductInLanes of the weighted rows z_t = weights[t] x_t without them: each tile forms
// the weighted values it broadcasts, weights[t] x_t[i], as WeightRowsInLanes forms them, from the
// row it reads anyway, so the same bits as WeightRowsInLanes then AddRowProductInLanes, without
// writing the weighted rows and reading them back. With g, the gradient's sums too, as
// AddRowProductAndScaledRowsInLanes adds them. Two and four lanes and the scalar road (which
// forms each weighted value as the lanes do); false with eight, whose strips read the weighted
// rows (nothing is done then). With prefetch and lanes, the prefetchBytes bytes from it (the next
// block's rows, say) are asked of memory a cache line at a time over the update's first loops, so
// they arrive while it runs; nothing there is read.
bool AddWeightedRowProductInLanes(int lanes, double* h, int n, const double* weights, const double* x,
                                  std::size_t xStride, int rows, double* g = nullptr, const double* f = nullptr,
                                  const void* prefetch = nullptr, std::size_t prefetchBytes = 0);

// y[t] = e^x[t] for n values, each x[t] in [-708, 709] (the range inside which the log and logit
// links take the exponential; values outside are clamped to it, their results to be replaced by
// the caller). The reduction x = k ln 2 + r (ln 2 in two parts, |r| <= ln 2 / 2), a Taylor
// polynomial of degree 13 in r and the scaling by 2^k take plain additions, multiplications and
// integer shifts, element by element, in as many lanes as the processor's registers hold (eight,
// four or two): the results are the same bit for bit on every machine, within 2 units in the last
// place of the correctly rounded e^x (std::exp is within 1). In RegisterLanes() lanes.
void BlockExp(const double* x, double* y, int n);
// The same in UsableLanes(lanes) lanes.
void BlockExpInLanes(int lanes, const double* x, double* y, int n);

// The row step of a Poisson fit with the log link for n rows whose e[t] = e^eta[t] is given,
// response y[t * yStride], frequency weight f[t * fStride] and scale weight w[t * wStride]
// (a stride 0 reads one value for every row). For a plain row, one with eta in [-708, 709], a
// mean e^eta of at least 1e-100 and f w / phiKernel != 0, plain[t] is nonzero and
//   term[t]   = the row's log-likelihood kernel term, f w / phiKernel times (y eta - mu), or
//               -(f w / phiKernel) mu for y = 0,
//   factor[t] = f w (y - mu) / (v g1 phiGradient) with v = mu and g1 = 1 / mu,
//   weight[t] = f w / (phiHessian v g1 g1),
// each with the same operations in the same order as the row-by-row forms, so the same bits.
// Other rows get plain[t] = 0 (and values the caller ignores): they take the row-by-row road.
// In RegisterLanes() lanes; the same results on every lane count.
void BlockPoissonLogStep(const double* eta, const double* e, const double* y, std::size_t yStride,
                         const double* f, std::size_t fStride, const double* w, std::size_t wStride, int n,
                         double phiKernel, double phiGradient, double phiHessian, double* term, double* factor,
                         double* weight, long long* plain);
// The same in UsableLanes(lanes) lanes.
void BlockPoissonLogStepInLanes(int lanes, const double* eta, const double* e, const double* y,
                                std::size_t yStride, const double* f, std::size_t fStride, const double* w,
                                std::size_t wStride, int n, double phiKernel, double phiGradient,
                                double phiHessian, double* term, double* factor, double* weight,
                                long long* plain);

// The row step of a binomial fit with the logit link and a single 0/1 dependent for n rows
// whose e[t] = e^eta[t] is given, event indicator y[t] (0 or 1), frequency weight
// f[t * fStride] and scale weight w[t * wStride] (a stride 0 reads one value for every row). For
// a plain row, one with eta in [-708, 709] and a variance mu (1 - mu) of at least 1e-100 (so
// that the mean lies strictly between 0 and 1 and the link's second derivative is finite),
// plain[t] is nonzero and
//   mu[t]       = e / (1 + e), the fitted probability,
//   observed[t] = the fitted probability of the observed outcome: mu for an event, 1 - mu
//                 otherwise (the kernel term is coef[t] ln observed[t]),
//   coef[t]     = f w / phiKernel,
//   factor[t]   = f w (y - mu) / (v g1 phiGradient) with v = (1 - mu) mu and g1 = 1 / v,
//   weight[t]   = f w / (phiHessian v g1 g1),
// each with the same operations in the same order as the row-by-row forms, so the same bits.
// Other rows get plain[t] = 0 (and values the caller ignores): they take the row-by-row road.
// In RegisterLanes() lanes; the same results on every lane count.
void BlockLogitStep(const double* eta, const double* e, const double* y, const double* f, std::size_t fStride,
                    const double* w, std::size_t wStride, int n, double phiKernel, double phiGradient,
                    double phiHessian, double* mu, double* observed, double* coef, double* factor, double* weight,
                    long long* plain);
// The same in UsableLanes(lanes) lanes.
void BlockLogitStepInLanes(int lanes, const double* eta, const double* e, const double* y, const double* f,
                           std::size_t fStride, const double* w, std::size_t wStride, int n, double phiKernel,
                           double phiGradient, double phiHessian, double* mu, double* observed, double* coef,
                           double* factor, double* weight, long long* plain);

// The event indicators of n stored values y[t * yStride] of a single 0/1 dependent for the two
// usual codes: event[t] = ofOne where the value has the bits of 1, ofZero elsewhere (the answers
// for 0 and 1 asked of the settings by the caller). True when every value has the bits of 0 or
// of 1; otherwise the caller asks the settings for the rows of other values. Four lanes where the
// processor has AVX2 and the values lie one after another.
bool BlockEventIndicators(const double* y, std::size_t yStride, int n, double ofZero, double ofOne, double* event);

// The statistics kernels' columns and values hold room for their n statistics rounded up to a
// multiple of this.
constexpr std::size_t kStatColumnsRoom = 4;

// The running statistics of several variables kept as columns, one array per field, element i
// of each belonging to variable i: what DataStat holds, without the variable.
struct StatColumns {
    double* count;
    double* unweighted;
    double* minimum;
    double* maximum;
    double* mean;
    double* stdDev;
    double* sumOfSquares;
};

// Adds x[i] with weight w to the statistics i < n, as DataStat::Update adds a value (a missing
// x[i] changes nothing), except that the standard deviation is not taken while the weighted
// count is above 1: pending[i] is set instead, and an update that takes the count back to 1 or
// below takes the root owed from the sums before it and clears pending[i]. The columns and x
// hold room for n rounded up to a multiple of kStatColumnsRoom; the lanes update the values in
// the room past n too, which mean nothing (a missing x there only sends the values of its group
// one by one). In RegisterLanes() lanes (at most four: eight take four), with the operations of
// the one-value update in their order, so that every road gives the same bits.
void AddStatLanes(const StatColumns& c, std::size_t n, const double* x, double w, unsigned char* pending);
// The same in UsableLanes(lanes) lanes.
void AddStatLanesInLanes(int lanes, const StatColumns& c, std::size_t n, const double* x, double w,
                         unsigned char* pending);
// AddStatLanes where no x[i] is missing and every count after the update is above 1 with its
// root already owed (so that the flags would not change): the same results, neither looked at.
// Eight lanes take eight statistics at a time while eight are left, then four.
void AddStatLanesOwed(const StatColumns& c, std::size_t n, const double* x, double w);
// AddStatLanesOwed in UsableLanes(lanes) lanes, for a caller that has asked the processor once.
void AddStatLanesOwedInLanes(int lanes, const StatColumns& c, std::size_t n, const double* x, double w);
// AddStatLanesOwed with w = 1 where every count (n rounded up to a multiple of 4) is the same, in
// `lanes` lanes: the road of GZLDataStats::UpdateValid for records of weight 1, which adds the
// count once.
void AddStatLanesUnitWeightInLanes(int lanes, const StatColumns& c, std::size_t n, const double* x);
// AddStatLanesUnitWeightInLanes without the counts: the `room` statistics' values (room a
// multiple of kStatColumnsRoom) take x with the count `before` the update and `after` it, which
// the caller adds itself; the counts and unweighted counts are left alone.
void AddStatLanesUnitValuesInLanes(int lanes, const StatColumns& c, std::size_t room, const double* x,
                                   double before, double after);

// LinearPredictorsInterleaved's results (the same bits) in lanes across rows (GZLBlockExp.cpp),
// each lane one row's sum in column order. Where the processor has 512-bit registers and `lanes`
// allows eight: eight rows at a time, their values read eight columns at a time (never past a
// row's last value) and transposed. Where UsableLanes(lanes) is four: two groups of four rows at a
// time (their chains of additions overlap), their values read four columns at a time, then a
// pair and a single column (never past a row's last value), and transposed. The last rows (fewer
// than the lanes) and processors with two lanes on the scalar road.
void LinearPredictorsInLanes(int lanes, const double* x, int width, int rows, const double* beta,
                             const double* offset, std::size_t offsetStride, double* eta);

// The linear predictors of the packed iteration and statistics passes: `rows` packed rows of
// `width` values each, every row summed in column order as a row-at-a-time loop sums it, in
// RegisterLanes() lanes from kLinearPredictorLaneRows rows.
void LinearPredictorsInRegisterLanes(const double* x, int width, int rows, const double* beta,
                                     const double* offset, std::size_t offsetStride, double* eta);

} // namespace GZLInline
} // namespace GZLM_NAMESPACE_800

#endif
