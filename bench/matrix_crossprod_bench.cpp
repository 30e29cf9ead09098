// Record-by-record accumulation of the cross-product matrix X'WX from sparse design rows
// (AkSymMatrix::UpdateXXSparse: each record touches only the pairs of its non-zero columns)
// against the dense accumulation a builder would do with the reference BLAS (Debian's
// libblas3): dsyrk over blocks of 100 weighted dense rows, and dspr, the packed rank-one
// update, once per record. 10,000 records with 5 non-zeros each, 50 and 200 columns. Each
// timed iteration starts from a cleared matrix; the dense rows (scaled by the square root of
// the weight) are prepared once, outside the timing, which favours the reference.
//
// The buffered accumulator (AkCrossProductAccumulator) is timed on the same sparse records and
// on records shaped like a general linear model's: an intercept, the indicators of two factors
// (one level of each set), covariates and the dependent as the last column. "glm/29" has
// factors of 4 and 5 levels and 18 covariates (22 of 29 columns non-zero in each record),
// "glm/120" factors of 10 and 20 levels and 88 covariates, "glm/250" factors of 30 and 50
// levels and 168 covariates; 200,000 records each. Beside it: the record-by-record rank-one
// update (AkSymMatrix::UpdateXX), dsyrk over blocks of 100 records and dspr per record.
//
// Build: cmake --preset release -DAK_BUILD_BENCH=ON && cmake --build build/release --target matrix_crossprod_bench
// Run:   build/release/bin/matrix_crossprod_bench
// After the usual table it prints the largest difference between the results and our time
// divided by each reference's.

#include "statbase/matrix/AkCrossProductAccumulator.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

extern "C" {
// Fortran interfaces; trailing arguments are the hidden lengths of the character arguments.
void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha, const double* a,
            const int* lda, const double* beta, double* c, const int* ldc, std::size_t uploLen, std::size_t transLen);
void dspr_(const char* uplo, const int* n, const double* alpha, const double* x, const int* incx, double* ap,
           std::size_t uploLen);
}

using ReVero_820::AkCrossProductAccumulator;
using ReVero_820::AkSymMatrix;

namespace {

constexpr int kRecords = 10000;
constexpr int kNonZeros = 5;
constexpr int kChunk = 100;

struct Design {
    std::vector<std::vector<int>> idx;
    std::vector<std::vector<double>> val;
    std::vector<double> w;
    std::vector<double> dense;  // kRecords x p, row-major, each row scaled by sqrt(w)
    std::vector<double> plain;  // the same rows unscaled, for the rank-one updates
};

const Design& DesignFor(int p) {
    static std::map<int, Design> cache;
    auto it = cache.find(p);
    if (it != cache.end())
        return it->second;
    Design d;
    std::mt19937_64 gen(777u + static_cast<unsigned>(p));
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<int> cols(static_cast<std::size_t>(p));
    for (int c = 0; c < p; ++c)
        cols[static_cast<std::size_t>(c)] = c;
    d.dense.assign(static_cast<std::size_t>(kRecords) * p, 0.0);
    d.plain.assign(static_cast<std::size_t>(kRecords) * p, 0.0);
    for (int r = 0; r < kRecords; ++r) {
        std::shuffle(cols.begin(), cols.end(), gen);
        std::vector<int> idx(cols.begin(), cols.begin() + kNonZeros);
        std::sort(idx.begin(), idx.end());
        std::vector<double> val(kNonZeros);
        for (double& x : val)
            x = u(gen);
        const double w = 1.0 + 0.5 * u(gen);
        for (int t = 0; t < kNonZeros; ++t) {
            const std::size_t at = static_cast<std::size_t>(r) * p + static_cast<std::size_t>(idx[t]);
            d.plain[at] = val[t];
            d.dense[at] = val[t] * std::sqrt(w);
        }
        d.idx.push_back(idx);
        d.val.push_back(val);
        d.w.push_back(w);
    }
    return cache.emplace(p, std::move(d)).first->second;
}

void Ours(benchmark::State& state, int p) {
    const Design& d = DesignFor(p);
    AkSymMatrix s(p, true);
    for (auto _ : state) {
        s.Clear();
        for (int r = 0; r < kRecords; ++r)
            s.UpdateXXSparse(kNonZeros, d.idx[static_cast<std::size_t>(r)], d.val[static_cast<std::size_t>(r)],
                             d.w[static_cast<std::size_t>(r)]);
        benchmark::ClobberMemory();
    }
}

void Accumulator(benchmark::State& state, int p) {
    const Design& d = DesignFor(p);
    AkSymMatrix s(p, true);
    for (auto _ : state) {
        s.Clear();
        {
            AkCrossProductAccumulator acc(s);
            for (int r = 0; r < kRecords; ++r)
                acc.AddSparseRow(d.idx[static_cast<std::size_t>(r)].data(), d.val[static_cast<std::size_t>(r)].data(),
                                 kNonZeros, d.w[static_cast<std::size_t>(r)]);
        }
        benchmark::ClobberMemory();
    }
}

void Syrk(benchmark::State& state, int p) {
    const Design& d = DesignFor(p);
    std::vector<double> c(static_cast<std::size_t>(p) * p);
    const double one = 1.0;
    const int k = kChunk;
    for (auto _ : state) {
        std::fill(c.begin(), c.end(), 0.0);
        // The row-major rows are the columns of a p x records matrix A: C += A A'.
        for (int r = 0; r < kRecords; r += kChunk)
            dsyrk_("L", "N", &p, &k, &one, d.dense.data() + static_cast<std::size_t>(r) * p, &p, &one, c.data(), &p,
                   1, 1);
        benchmark::ClobberMemory();
    }
}

void Spr(benchmark::State& state, int p) {
    const Design& d = DesignFor(p);
    std::vector<double> ap(AkSymMatrix::PackedSize(p));
    const int inc = 1;
    for (auto _ : state) {
        std::fill(ap.begin(), ap.end(), 0.0);
        for (int r = 0; r < kRecords; ++r)
            dspr_("U", &p, &d.w[static_cast<std::size_t>(r)], d.plain.data() + static_cast<std::size_t>(r) * p, &inc,
                  ap.data(), 1);
        benchmark::ClobberMemory();
    }
}

// Records of a general linear model: intercept, the indicators of two factors, covariates and
// the dependent; dense rows (row-major), weights, and the rows scaled by sqrt(w) for dsyrk.
constexpr int kGlmRecords = 200000;

struct GlmShape {
    int levelsA, levelsB, covariates;
    int Order() const { return 1 + levelsA + levelsB + covariates + 1; }
};

struct GlmDesign {
    int p = 0;
    std::vector<double> rows;
    std::vector<double> scaled;
    std::vector<double> w;
    std::vector<std::vector<double>> asVectors; // the same rows, as UpdateXX takes them
};

const GlmDesign& GlmFor(const GlmShape& shape) {
    static std::map<int, GlmDesign> cache;
    const int p = shape.Order();
    auto it = cache.find(p);
    if (it != cache.end())
        return it->second;
    GlmDesign d;
    d.p = p;
    std::mt19937_64 gen(4242u + static_cast<unsigned>(p));
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_int_distribution<int> la(0, shape.levelsA - 1), lb(0, shape.levelsB - 1);
    d.rows.assign(static_cast<std::size_t>(kGlmRecords) * p, 0.0);
    d.scaled.assign(d.rows.size(), 0.0);
    d.w.resize(kGlmRecords);
    for (int r = 0; r < kGlmRecords; ++r) {
        double* x = d.rows.data() + static_cast<std::size_t>(r) * p;
        x[0] = 1.0;
        x[1 + la(gen)] = 1.0;
        x[1 + shape.levelsA + lb(gen)] = 1.0;
        for (int c = 1 + shape.levelsA + shape.levelsB; c < p; ++c)
            x[c] = u(gen);
        const double w = 1.0 + 0.5 * u(gen);
        d.w[static_cast<std::size_t>(r)] = w;
        for (int c = 0; c < p; ++c)
            d.scaled[static_cast<std::size_t>(r) * p + static_cast<std::size_t>(c)] = x[c] * std::sqrt(w);
        d.asVectors.emplace_back(x, x + p);
    }
    return cache.emplace(p, std::move(d)).first->second;
}

void GlmUpdateXX(benchmark::State& state, GlmShape shape) {
    const GlmDesign& d = GlmFor(shape);
    AkSymMatrix s(d.p, true);
    for (auto _ : state) {
        s.Clear();
        for (int r = 0; r < kGlmRecords; ++r)
            s.UpdateXX(d.asVectors[static_cast<std::size_t>(r)], d.w[static_cast<std::size_t>(r)]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGlmRecords);
}

void GlmAccumulator(benchmark::State& state, GlmShape shape, int blockRows) {
    const GlmDesign& d = GlmFor(shape);
    AkSymMatrix s(d.p, true);
    for (auto _ : state) {
        s.Clear();
        {
            AkCrossProductAccumulator acc(s, blockRows);
            for (int r = 0; r < kGlmRecords; ++r)
                acc.AddRow(d.rows.data() + static_cast<std::size_t>(r) * d.p, d.p, d.w[static_cast<std::size_t>(r)]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGlmRecords);
}

void GlmSyrk(benchmark::State& state, GlmShape shape) {
    const GlmDesign& d = GlmFor(shape);
    int p = d.p;
    std::vector<double> c(static_cast<std::size_t>(p) * p);
    const double one = 1.0;
    const int k = kChunk;
    for (auto _ : state) {
        std::fill(c.begin(), c.end(), 0.0);
        for (int r = 0; r < kGlmRecords; r += kChunk)
            dsyrk_("L", "N", &p, &k, &one, d.scaled.data() + static_cast<std::size_t>(r) * p, &p, &one, c.data(), &p,
                   1, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGlmRecords);
}

void GlmSpr(benchmark::State& state, GlmShape shape) {
    const GlmDesign& d = GlmFor(shape);
    int p = d.p;
    std::vector<double> ap(AkSymMatrix::PackedSize(p));
    const int inc = 1;
    for (auto _ : state) {
        std::fill(ap.begin(), ap.end(), 0.0);
        for (int r = 0; r < kGlmRecords; ++r)
            dspr_("U", &p, &d.w[static_cast<std::size_t>(r)], d.rows.data() + static_cast<std::size_t>(r) * p, &inc,
                  ap.data(), 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGlmRecords);
}

// Largest difference between the accumulator's matrix and the record-by-record one, relative
// to the largest element.
double GlmDifference(const GlmShape& shape) {
    const GlmDesign& d = GlmFor(shape);
    AkSymMatrix a(d.p, true), b(d.p, true);
    {
        AkCrossProductAccumulator acc(a);
        for (int r = 0; r < kGlmRecords; ++r)
            acc.AddRow(d.rows.data() + static_cast<std::size_t>(r) * d.p, d.p, d.w[static_cast<std::size_t>(r)]);
    }
    for (int r = 0; r < kGlmRecords; ++r)
        b.UpdateXX(d.asVectors[static_cast<std::size_t>(r)], d.w[static_cast<std::size_t>(r)]);
    double diff = 0.0, scale = 0.0;
    for (std::size_t k = 0; k < a.AsVectorConst().size(); ++k) {
        diff = std::max(diff, std::fabs(a.AsVectorConst()[k] - b.AsVectorConst()[k]));
        scale = std::max(scale, std::fabs(b.AsVectorConst()[k]));
    }
    return diff / scale;
}

// Largest difference between our matrix and dsyrk's (its lower triangle, column-major, is
// the same elements as our packed rows).
double Difference(int p) {
    const Design& d = DesignFor(p);
    AkSymMatrix s(p, true);
    for (int r = 0; r < kRecords; ++r)
        s.UpdateXXSparse(kNonZeros, d.idx[static_cast<std::size_t>(r)], d.val[static_cast<std::size_t>(r)],
                         d.w[static_cast<std::size_t>(r)]);
    std::vector<double> c(static_cast<std::size_t>(p) * p, 0.0);
    const double one = 1.0;
    const int k = kChunk;
    for (int r = 0; r < kRecords; r += kChunk)
        dsyrk_("L", "N", &p, &k, &one, d.dense.data() + static_cast<std::size_t>(r) * p, &p, &one, c.data(), &p, 1, 1);
    double diff = 0.0;
    for (int i = 0; i < p; ++i)
        for (int j = 0; j <= i; ++j)
            diff = std::max(diff, std::fabs(s.GetElem(i, j) - c[static_cast<std::size_t>(j) * p + i]));
    return diff;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                times[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
        }
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    const std::vector<int> widths{50, 200};
    for (int p : widths) {
        const std::string suffix = "/" + std::to_string(p);
        benchmark::RegisterBenchmark(("CrossProduct/sparse" + suffix).c_str(), Ours, p)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("CrossProduct/accumulator" + suffix).c_str(), Accumulator, p)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("CrossProduct/dsyrk" + suffix).c_str(), Syrk, p)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("CrossProduct/dspr" + suffix).c_str(), Spr, p)->Unit(benchmark::kMillisecond);
    }
    const std::vector<GlmShape> shapes{{4, 5, 18}, {10, 20, 88}, {30, 50, 168}};
    const std::vector<int> blockRows{64, 128, 256};
    for (const GlmShape& g : shapes) {
        const std::string suffix = "/" + std::to_string(g.Order());
        benchmark::RegisterBenchmark(("Glm/UpdateXX" + suffix).c_str(), GlmUpdateXX, g)->Unit(benchmark::kMillisecond);
        for (int b : blockRows)
            benchmark::RegisterBenchmark(("Glm/accumulator" + std::to_string(b) + suffix).c_str(), GlmAccumulator, g,
                                         b)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Glm/dsyrk" + suffix).c_str(), GlmSyrk, g)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Glm/dspr" + suffix).c_str(), GlmSpr, g)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nResult check, largest |sparse - dsyrk|:");
    for (int p : widths)
        std::printf("  p=%d %.3g", p, Difference(p));
    std::printf("\nResult check, largest |accumulator - UpdateXX| / largest element:");
    for (const GlmShape& g : shapes)
        std::printf("  p=%d %.3g", g.Order(), GlmDifference(g));
    std::printf("\n\nRatio of the sparse accumulation's time to the dense reference's (below 1: faster)\n");
    auto ratio = [&reporter](const std::string& ours, const std::string& ref, const char* label) {
        auto a = reporter.times.find(ours);
        auto b = reporter.times.find(ref);
        if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0.0)
            return;
        std::printf("  %-36s %.3f\n", label, a->second / b->second);
    };
    for (int p : widths) {
        const std::string suffix = "/" + std::to_string(p);
        for (const char* ours : {"sparse", "accumulator"})
            for (const char* ref : {"dsyrk", "dspr"}) {
                const std::string label = std::string(ours) + " / " + ref + " p=" + std::to_string(p);
                ratio(std::string("CrossProduct/") + ours + suffix, std::string("CrossProduct/") + ref + suffix,
                      label.c_str());
            }
    }
    std::printf("\nGeneral linear model records (below 1: the accumulator is faster)\n");
    for (const GlmShape& g : shapes) {
        const std::string suffix = "/" + std::to_string(g.Order());
        for (int b : blockRows) {
            const std::string ours = "Glm/accumulator" + std::to_string(b) + suffix;
            for (const char* ref : {"UpdateXX", "dsyrk", "dspr"}) {
                const std::string label =
                    "accumulator" + std::to_string(b) + " / " + ref + " p=" + std::to_string(g.Order());
                ratio(ours, std::string("Glm/") + ref + suffix, label.c_str());
            }
        }
    }
    return 0;
}
