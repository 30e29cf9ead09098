// Packed symmetric matrix kernels against LAPACK's packed routines (reference LAPACK from
// Debian's liblapack3): the pivot-tolerant Cholesky factorization against dpptrf, the
// inverse from the factor against dpptri, the whole inverse (CholInverse: factor, inverse of
// the factor, L'L) against dpptrf followed by dpptri, and a sweep of every pivot (which
// leaves minus the inverse) against the same. The reference packed routines work column by
// column; as a second reference the factorization and the inverses are also timed against
// LAPACK's blocked full-storage routines dpotrf and dpotri (on an n x n copy). Orders 100,
// 200, 400 and 800: from order 160 our factorization and inverses run blocked. Each timed
// iteration first copies the input into the working storage, for both sides alike.
//
// Build: cmake --preset release && cmake --build build/release --target matrix_packed_bench
//        (or any Release configuration with -DAK_BUILD_BENCH=ON)
// Run:   build/release/bin/matrix_packed_bench
// After the usual table it prints, for every kernel and order, our time divided by
// LAPACK's.

#include "statbase/matrix/AkBitSet.h"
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
// Fortran interfaces; the trailing argument is the hidden length of the character argument.
void dpptrf_(const char* uplo, const int* n, double* ap, int* info, std::size_t uploLen);
void dpptri_(const char* uplo, const int* n, double* ap, int* info, std::size_t uploLen);
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t uploLen);
void dpotri_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t uploLen);
}

using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;

namespace {

// A well-conditioned symmetric positive definite matrix, packed: our lower triangle by
// rows is LAPACK's upper triangle by columns.
std::vector<double> SpdPacked(int n) {
    std::mt19937 gen(12345u + static_cast<unsigned>(n));
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> p(AkSymMatrix::PackedSize(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            p[AkSymMatrix::PackedIndex(i, j)] = i == j ? n + 1.0 + u(gen) : u(gen);
    return p;
}

struct Inputs {
    std::vector<double> matrix;
    std::vector<double> factor;
    std::vector<double> ref;
    std::vector<double> full;       // the matrix, n x n column-major (both triangles)
    std::vector<double> fullFactor; // dpotrf's factor of it
};

const Inputs& InputsFor(int n) {
    static std::map<int, Inputs> cache;
    auto it = cache.find(n);
    if (it != cache.end())
        return it->second;
    Inputs in;
    in.matrix = SpdPacked(n);
    AkSymMatrix m(n, true);
    m.AsVector() = in.matrix;
    m.GetDiagonal(in.ref);
    m.LTChol(in.ref, 1e-12, false);
    in.factor = m.AsVectorConst();
    in.full.assign(static_cast<std::size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            in.full[static_cast<std::size_t>(j) * n + i] = in.matrix[AkSymMatrix::PackedIndex(std::max(i, j), std::min(i, j))];
    in.fullFactor = in.full;
    int info = 0;
    dpotrf_("L", &n, in.fullFactor.data(), &n, &info, 1);
    return cache.emplace(n, std::move(in)).first->second;
}

// Times op on a fresh copy of source in target each iteration (the copy is part of every
// kernel's measured time alike, as each one works in place).
template <class Op>
void TimeOnCopy(benchmark::State& state, const std::vector<double>& source, std::vector<double>& target, Op op) {
    for (auto _ : state) {
        std::copy(source.begin(), source.end(), target.begin());
        benchmark::DoNotOptimize(op());
        benchmark::ClobberMemory();
    }
}

void AkChol(benchmark::State& state, int n) {
    const Inputs& in = InputsFor(n);
    AkSymMatrix m(n, true);
    TimeOnCopy(state, in.matrix, m.AsVector(), [&] { return m.LTChol(in.ref, 1e-12, false); });
}

void LapackChol(benchmark::State& state, int n) {
    const Inputs& in = InputsFor(n);
    std::vector<double> ap(in.matrix.size());
    int info = 0;
    TimeOnCopy(state, in.matrix, ap, [&] {
        dpptrf_("U", &n, ap.data(), &info, 1);
        return info;
    });
}

void AkInverse(benchmark::State& state, int n) {
    const Inputs& in = InputsFor(n);
    AkSymMatrix m(n, true);
    TimeOnCopy(state, in.factor, m.AsVector(), [&] { return m.LTInverse(); });
}

void LapackInverse(benchmark::State& state, int n) {
    const Inputs& in = InputsFor(n);
    std::vector<double> ap(in.factor.size());
    int info = 0;
    TimeOnCopy(state, in.factor, ap, [&] {
        dpptri_("U", &n, ap.data(), &info, 1);
        return info;
    });
}

void AkCholInverse(benchmark::State& state, int n) {
    const Inputs& in = InputsFor(n);
    AkSymMatrix a(n, true), inv(n, true);
    a.AsVector() = in.matrix;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.CholInverse(in.ref, 1e-12, inv));
        benchmark::ClobberMemory();
    }
}

void LapackFullChol(benchmark::State& state, int n) {
    const Inputs& in = InputsFor(n);
    std::vector<double> a(in.full.size());
    int info = 0;
    TimeOnCopy(state, in.full, a, [&] {
        dpotrf_("L", &n, a.data(), &n, &info, 1);
        return info;
    });
}

void LapackFullInverse(benchmark::State& state, int n) {
    const Inputs& in = InputsFor(n);
    std::vector<double> a(in.fullFactor.size());
    int info = 0;
    TimeOnCopy(state, in.fullFactor, a, [&] {
        dpotri_("L", &n, a.data(), &n, &info, 1);
        return info;
    });
}

void LapackFullFactorAndInverse(benchmark::State& state, int n) {
    const Inputs& in = InputsFor(n);
    std::vector<double> a(in.full.size());
    int info = 0;
    TimeOnCopy(state, in.full, a, [&] {
        dpotrf_("L", &n, a.data(), &n, &info, 1);
        dpotri_("L", &n, a.data(), &n, &info, 1);
        return info;
    });
}

void AkSweepAll(benchmark::State& state, int n) {
    const Inputs& in = InputsFor(n);
    AkSymMatrix m(n, true);
    AkBitSet swept(n);
    for (auto _ : state) {
        std::copy(in.matrix.begin(), in.matrix.end(), m.AsVector().begin());
        swept.Clear();
        for (int k = 0; k < n; ++k)
            m.Sweep(k, 1e-12, in.ref.data(), swept, false);
        benchmark::ClobberMemory();
    }
}

void LapackFactorAndInverse(benchmark::State& state, int n) {
    const Inputs& in = InputsFor(n);
    std::vector<double> ap(in.matrix.size());
    int info = 0;
    TimeOnCopy(state, in.matrix, ap, [&] {
        dpptrf_("U", &n, ap.data(), &info, 1);
        dpptri_("U", &n, ap.data(), &info, 1);
        return info;
    });
}

// Records every run's real time per iteration while printing the usual table.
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

// Largest difference between our factor and LAPACK's, as a check that both compute the same.
double FactorDifference(int n) {
    const Inputs& in = InputsFor(n);
    std::vector<double> ap = in.matrix;
    int info = 0;
    dpptrf_("U", &n, ap.data(), &info, 1);
    double d = 0.0;
    for (std::size_t k = 0; k < ap.size(); ++k)
        d = std::max(d, std::fabs(ap[k] - in.factor[k]));
    return info == 0 ? d : -1.0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<int> orders{100, 200, 400, 800};
    using Kernel = void (*)(benchmark::State&, int);
    struct Pair {
        const char* kernel;
        Kernel ours;
        Kernel lapack;
        const char* reference;
        Kernel lapackFull; // the blocked full-storage reference, where there is one
        const char* fullReference;
    };
    const std::vector<Pair> pairs{
        {"Cholesky", AkChol, LapackChol, "dpptrf", LapackFullChol, "dpotrf"},
        {"Inverse", AkInverse, LapackInverse, "dpptri", LapackFullInverse, "dpotri"},
        {"CholInverse", AkCholInverse, LapackFactorAndInverse, "dpptrf+dpptri", LapackFullFactorAndInverse,
         "dpotrf+dpotri"},
        {"SweepAll", AkSweepAll, LapackFactorAndInverse, "dpptrf+dpptri", nullptr, nullptr},
    };
    for (const Pair& p : pairs)
        for (int n : orders) {
            const std::string suffix = "/" + std::to_string(n);
            benchmark::RegisterBenchmark((std::string(p.kernel) + "/ours" + suffix).c_str(), p.ours, n)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((std::string(p.kernel) + "/lapack" + suffix).c_str(), p.lapack, n)
                ->Unit(benchmark::kMillisecond);
            if (p.lapackFull != nullptr)
                benchmark::RegisterBenchmark((std::string(p.kernel) + "/lapackfull" + suffix).c_str(), p.lapackFull, n)
                    ->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nFactor check, largest |ours - dpptrf|:");
    for (int n : orders)
        std::printf("  n=%d %.3g", n, FactorDifference(n));
    std::printf("\n\nRatio of our time to LAPACK's (below 1: ours is faster)\n");
    for (const Pair& p : pairs)
        for (int n : orders) {
            const std::string suffix = "/" + std::to_string(n);
            auto a = reporter.times.find(std::string(p.kernel) + "/ours" + suffix);
            if (a == reporter.times.end())
                continue;
            auto b = reporter.times.find(std::string(p.kernel) + "/lapack" + suffix);
            if (b != reporter.times.end() && b->second > 0.0)
                std::printf("  %-12s n=%-5d vs %-14s %6.2f\n", p.kernel, n, p.reference, a->second / b->second);
            auto c = reporter.times.find(std::string(p.kernel) + "/lapackfull" + suffix);
            if (c != reporter.times.end() && c->second > 0.0)
                std::printf("  %-12s n=%-5d vs %-14s %6.2f\n", p.kernel, n, p.fullReference, a->second / c->second);
        }
    benchmark::Shutdown();
    return 0;
}
