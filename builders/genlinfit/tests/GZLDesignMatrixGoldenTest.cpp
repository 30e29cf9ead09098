/*
 * Compares complete design rows with reference results from R and pandas, and checks that serving
 * rows allocates no memory. The reference CSV plays two parts: its leading fields are the records
 * fed to the matrix, its remaining columns the expected design values. InputData makes the first
 * pass and fixes the columns; after SetMultiPassData, each NewPass opens a pass that Next,
 * NextForDP or NextGroup walks until it returns null. For the allocation tests the global new and
 * delete operators are replaced for the whole binary, and they share a switch and a counter that a
 * test turns on only around the calls it measures.
 */
#include "genlinfit/GEEDesignMatrix.h"
#include "genlinfit/GZLDesignMatrix.h"

#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkConst.h"

#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <new>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Counts the allocations of this test binary while a test asks for it, to show that serving a
// row allocates nothing.
namespace {
// Both atomics are constant-initialized, so they are ready even when operator new runs during the
// dynamic initialization of other globals, and threads may update them together.
std::atomic<bool> gCountAllocations{false};
std::atomic<long> gAllocations{0};
// Every replaced operator new ends here. A request is counted before malloc is tried, so a failing
// one counts too.
void* CountedAlloc(std::size_t n) {
    if (gCountAllocations)
        ++gAllocations;
    // malloc(0) may return null, which the check below would take for exhausted memory; operator
    // new must return a non-null pointer even for size 0, hence the one byte.
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
} // namespace

void* operator new(std::size_t n) { return CountedAlloc(n); }
void* operator new[](std::size_t n) { return CountedAlloc(n); }
// The nothrow forms report failure by a null pointer. The exception has to be caught inside,
// because one leaving a noexcept function ends the program.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return CountedAlloc(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return CountedAlloc(n);
    } catch (...) {
        return nullptr;
    }
}
// All the delete forms must use free, since the memory comes from malloc in CountedAlloc. free
// ignores null, as delete requires.
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
// The sized forms have to be replaced along with the others; free needs no size, so it is dropped.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using GZLM_NAMESPACE_800::GZLDesignMatrix;
using GZLM_NAMESPACE_800::GZLDesignMatrixEffect;
using GZLM_NAMESPACE_800::GZLDesignMatrixRow;
using GZLM_NAMESPACE_800::GZLSettings;
namespace GZLStatus = GZLM_NAMESPACE_800::GZLStatus;
using ReVero_820::AkModelEffect;

// Columns of the reference file: A, B, X, F, W, OFF, Z, Y, Y3, then R's design columns.
enum Field { kA, kB, kX, kF, kW, kOff, kZ, kY, kY3, kNFields };

// A row's values stand in the order of the header, so the index Column returns can be used
// directly on a row. An unknown name gives -1, which must be checked before indexing.
struct Csv {
    std::vector<std::string> header;
    std::vector<std::vector<double>> rows;
    int Column(const std::string& name) const {
        for (std::size_t i = 0; i < header.size(); ++i)
            if (header[i] == name)
                return static_cast<int>(i);
        return -1;
    }
};

// Each data cell must be a number, as std::stod throws on anything else, including an empty cell.
// A file that can't be opened gives an empty header and no rows, which shows up in the callers'
// checks of the row count.
Csv ReadCsv(const std::string& name) {
    Csv csv;
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name);
    std::string line, cell;
    std::getline(in, line);
    std::istringstream head(line);
    while (std::getline(head, cell, ','))
        csv.header.push_back(cell);
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::vector<double> values;
        while (std::getline(row, cell, ','))
            values.push_back(std::stod(cell));
        csv.rows.push_back(values);
    }
    return csv;
}

// The data part of every reference row, as the host would hand it over.
aktest::VectorRecordSource DataSource(const Csv& csv) {
    aktest::VectorRecordSource source;
    // Only the first nine fields are passed on, so the matrix never sees R's design columns. Each
    // row must have at least that many values.
    for (const auto& row : csv.rows)
        source.Add(std::vector<double>(row.begin(), row.begin() + kNFields));
    return source;
}

const std::vector<int> kModelVars = {kA, kB, kX};

// Effects A, B, A*B, A*X, X*X, B(A) over factors A (3 levels), B (4 levels) and covariate X,
// with frequency weight F, scale weight W and offset OFF.
GZLSettings MakeSettings(AkConst::DistType dist, int dependent) {
    GZLSettings s;
    EXPECT_TRUE(s.SetDependent(dependent));
    EXPECT_EQ(s.AddFactor(kA, 3), 1);
    EXPECT_EQ(s.AddFactor(kB, 4), 2);
    EXPECT_EQ(s.AddCovariate(kX), 1);
    EXPECT_TRUE(s.SetFrequencyWeightVar(kF));
    EXPECT_TRUE(s.SetRegrWeightVar(kW));
    EXPECT_TRUE(s.SetOffset(kOff));
    s.SetDistType(dist);
    s.SetInterceptUse(true);
    // Only the normal model gets its link here; the binomial tests set the logit link themselves
    // after this call.
    if (dist == AkConst::DIST_NORMAL)
        s.SetLinkType(AkConst::LINK_IDENTITY);
    // Adding X xPower times gives its power: 1 for A*X, 2 for X*X. The effects take kModelVars by
    // address, which is valid throughout because it has static storage.
    auto effect = [](std::vector<int> factors, int xPower, bool nested) {
        AkModelEffect e(2, 1, &kModelVars);
        for (std::size_t i = 0; i < factors.size(); ++i)
            e.AddNewFactor(factors[i], nested);
        for (int p = 0; p < xPower; ++p)
            e.AddCovariate(kX);
        return e;
    };
    EXPECT_TRUE(s.AddModelEffect(effect({kA}, 0, false)));
    EXPECT_TRUE(s.AddModelEffect(effect({kB}, 0, false)));
    EXPECT_TRUE(s.AddModelEffect(effect({kA, kB}, 0, false)));
    EXPECT_TRUE(s.AddModelEffect(effect({kA}, 1, false)));
    EXPECT_TRUE(s.AddModelEffect(effect({}, 2, false)));
    EXPECT_TRUE(s.AddModelEffect(effect({kB, kA}, 0, true)));  // B(A)
    return s;
}

// R's name of each design column, from the level combination of each effect's columns.
std::vector<std::string> ColumnNames(const GZLDesignMatrix& dm) {
    std::vector<std::string> names;
    if (dm.GetInterceptUse())
        names.push_back("(Intercept)");
    for (const GZLDesignMatrixEffect* e : dm.GetEffects()) {
        // Effects must lie side by side without gaps: each starts at the number of columns named
        // so far, beginning at 1 when there is an intercept.
        EXPECT_EQ(e->GetStart(), static_cast<int>(names.size()));
        std::vector<std::vector<int>> keys;
        e->GetFactorTable().ExportKeys(keys, true);
        // An effect without factors exports no keys but still owns one column. The empty key lets
        // the loop below run once and name it.
        if (keys.empty())
            keys.emplace_back();
        for (const auto& key : keys) {
            // key[i] belongs to GetFactors()[i], so the key {0, 2} over A and B becomes "A0:B2".
            // B(A) pairs its codes the same way and therefore yields the same names as A*B.
            std::string name;
            for (std::size_t i = 0; i < key.size(); ++i) {
                const int var = e->GetFactors()[i];
                name += (name.empty() ? "" : ":") + std::string(var == kA ? "A" : "B") + std::to_string(key[i]);
            }
            // Multiplicity 2 occurs only for X*X, which has no factor part, so the name can be
            // replaced outright. For A*X the suffix is appended, as in "A1:X".
            if (!e->GetCovariates().empty())
                name = e->GetCovMultiplicities()[0] == 2 ? "I(X^2)" : name + ":X";
            names.push_back(name);
        }
    }
    return names;
}

TEST(GZLDesignMatrixGoldenTest, RowsEqualRFullIndicatorCoding) {
    const Csv csv = ReadCsv("design_rows_r.csv");
    ASSERT_EQ(csv.rows.size(), 500u);
    const GZLSettings s = MakeSettings(AkConst::DIST_NORMAL, kZ);
    GZLDesignMatrix dm(s);
    aktest::VectorRecordSource source = DataSource(csv);
    ASSERT_TRUE(dm.InputData(source).IsOK());
    // Intercept 1, A 3, B 4, A*B 11 observed cells, A*X 3, X*X 1, B(A) 11.
    EXPECT_EQ(dm.GetParamSize(), 34);
    const std::vector<std::string> names = ColumnNames(dm);
    ASSERT_EQ(names.size(), 34u);
    // Columns are matched by name, so the order in R's file need not agree with the matrix. The
    // columns of A*B and B(A) are both compared with the same reference columns.
    std::vector<int> rColumn;
    for (const auto& name : names) {
        rColumn.push_back(csv.Column(name));
        ASSERT_GE(rColumn.back(), 0) << name;
    }
    dm.SetMultiPassData(source);
    ASSERT_TRUE(dm.NewPass());
    for (std::size_t i = 0; i < csv.rows.size(); ++i) {
        const GZLDesignMatrixRow* row = dm.Next();
        ASSERT_NE(row, nullptr) << i;
        const std::vector<double>& ref = csv.rows[i];
        ASSERT_EQ(row->effectValues.size(), 34u);
        for (int c = 0; c < 34; ++c) {
            // The comparison is exact: an entry is 0, 1, the covariate as read, or a single
            // product X*X, so there is no accumulated rounding to allow for.
            EXPECT_EQ(row->effectValues[c], ref[rColumn[c]]) << "row " << i << " column " << names[c];
        }
        EXPECT_FALSE(row->invalid);
        EXPECT_EQ(row->dependent, ref[kZ]);
        EXPECT_EQ(row->frequencyWeight, ref[kF]);
        EXPECT_EQ(row->omegaWeight, ref[kW]);
        EXPECT_EQ(row->offset, ref[kOff]);
    }
    // The pass ends with null right after the 500th row; no record is dropped or repeated.
    EXPECT_EQ(dm.Next(), nullptr);
}

TEST(GZLDesignMatrixGoldenTest, TransformedRowsAndScaleMatrices) {
    const Csv csv = ReadCsv("design_rows_r.csv");
    std::map<std::string, std::pair<double, double>> cs;
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/design_transform_r.txt");
    std::string name;
    double c, sc;
    // The file is read as blank-separated triples, so a column name must not contain a space;
    // "I(X^2)" meets this.
    while (in >> name >> c >> sc)
        cs[name] = {c, sc};
    // 22 distinct column names (B(A) shares the names of A*B) and the dependent.
    ASSERT_EQ(cs.size(), 23u);

    GZLSettings s = MakeSettings(AkConst::DIST_NORMAL, kZ);
    s.SetTransformEffects(true);
    GZLDesignMatrix dm(s);
    aktest::VectorRecordSource source = DataSource(csv);
    ASSERT_TRUE(dm.InputData(source).IsOK());
    ASSERT_TRUE(dm.IsTransformedResponse());
    const std::vector<std::string> names = ColumnNames(dm);
    ASSERT_EQ(names.size(), 34u);
    ASSERT_EQ(dm.GetCenteringValues().size(), 33u);
    // Weighted means and standard deviations: a few ulps of the running update.
    const double tol = 1e-13;
    // The intercept is neither centred nor scaled and has no entry, so column k takes the values
    // at k - 1: 33 entries for 34 columns.
    for (int k = 1; k < 34; ++k) {
        EXPECT_NEAR(dm.GetCenteringValues()[k - 1], cs[names[k]].first, tol) << names[k];
        EXPECT_NEAR(dm.GetScalingValues()[k - 1], cs[names[k]].second, tol) << names[k];
    }
    dm.SetMultiPassData(source);
    ASSERT_TRUE(dm.NewPass());
    for (std::size_t i = 0; i < csv.rows.size(); ++i) {
        const GZLDesignMatrixRow* row = dm.Next();
        ASSERT_NE(row, nullptr);
        const std::vector<double>& ref = csv.rows[i];
        EXPECT_EQ(row->effectValues[0], 1.0);
        for (int k = 1; k < 34; ++k) {
            const auto [centre, scale] = cs[names[k]];
            const double expected = (ref[csv.Column(names[k])] - centre) / scale;
            // The tolerance grows with the expected value, since rounding error in a quotient is
            // proportional to its size; the added 1 keeps it from vanishing near zero.
            EXPECT_NEAR(row->effectValues[k], expected, tol * (1 + std::fabs(expected))) << i << " " << names[k];
        }
        const auto [depCentre, depScale] = cs["dependent"];
        (void)depScale;
        // The dependent is centred but not divided by its scale. The offset is shifted by the same
        // centre, so dependent minus offset is unchanged: (z - c) - (off - c) = z - off.
        EXPECT_NEAR(row->dependent, ref[kZ] - depCentre, tol);
        EXPECT_NEAR(row->offset, ref[kOff] - depCentre, tol);
    }

    // Original-scale parameters are scaleMatrix x transformed ones; the inverse maps back.
    const auto& m = dm.GetScaleMatrix();
    const auto& inv = dm.GetScaleInvMatrix();
    ASSERT_EQ(m.GetNRows(), 34);
    ASSERT_EQ(inv.GetNCols(), 34);
    // A term b(x - c)/s equals (b/s)x - bc/s, so going back to the original scale divides b by s
    // and moves -bc/s into the intercept. In the product with the inverse, row 0 cancels: c +
    // (-c/s)s = 0.
    for (int i = 0; i < 34; ++i) {
        for (int j = 0; j < 34; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 34; ++k)
                sum += m.GetElem(i, k) * inv.GetElem(k, j);
            EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-14) << i << "," << j;
        }
    }
    // (0, i) = -c/s and c, (i, i) = 1/s and s.
    EXPECT_EQ(m.GetElem(0, 1), -dm.GetCenteringValues()[0] / dm.GetScalingValues()[0]);
    // Matrix index 20 goes with value index 19, because the matrix includes the intercept and the
    // centring values don't.
    EXPECT_EQ(inv.GetElem(0, 20), dm.GetCenteringValues()[19]);
    EXPECT_EQ(inv.GetElem(20, 20), dm.GetScalingValues()[19]);
}

// After the first row of a pass has sized the current row, no row of the pass allocates:
// effects find their columns through pre-resolved codes and the row's storage is reused.
TEST(GZLDesignMatrixGoldenTest, RowsAllocateNothing) {
    const Csv csv = ReadCsv("design_rows_r.csv");
    for (bool transform : {false, true}) {
        GZLSettings s = MakeSettings(AkConst::DIST_BINOMIAL, kY);
        s.SetLinkType(AkConst::LINK_LOGIT);
        s.SetTransformEffects(transform);
        GZLDesignMatrix dm(s);
        aktest::VectorRecordSource source = DataSource(csv);
        ASSERT_TRUE(dm.InputData(source).IsOK());
        dm.SetMultiPassData(source);
        ASSERT_TRUE(dm.NewPass());
        // The first row is taken before counting starts, because it may allocate while sizing the
        // buffers. The count of rows below therefore begins at 1.
        ASSERT_NE(dm.Next(), nullptr);
        gAllocations = 0;
        gCountAllocations = true;
        int rows = 1;
        while (dm.Next() != nullptr)
            ++rows;
        // Counting stops before the checks, as the test framework may itself allocate and would
        // spoil the result.
        gCountAllocations = false;
        EXPECT_EQ(rows, 500);
        EXPECT_EQ(gAllocations.load(), 0) << "transform " << transform;

        // The aggregated rows of a later pass likewise, once the first has sized the buffers.
        ASSERT_TRUE(dm.NewPass());
        // Aggregated rows have their own buffers, so this loop needs a warm-up row of its own, in
        // a pass opened afresh by NewPass.
        ASSERT_NE(dm.NextForDP(), nullptr);
        gAllocations = 0;
        gCountAllocations = true;
        while (dm.NextForDP() != nullptr) {
        }
        gCountAllocations = false;
        EXPECT_EQ(gAllocations.load(), 0) << "transform " << transform;
    }
}

// The key is A, B, X and OFF. The values are events and trials for "bin", and trials followed by
// the three category counts for "mult".
struct PatternRef {
    std::vector<double> key;
    std::vector<double> values;
};

std::vector<PatternRef> ReadPatterns(const std::string& kind) {
    std::vector<PatternRef> out;
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/aggregate_rows_pandas.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string tag;
        ls >> tag;
        if (tag != kind)
            continue;
        PatternRef p;
        double v;
        // The test of i must come before the read: after four key values it stops the loop without
        // consuming the fifth number, which is the first of the values read next.
        for (int i = 0; i < 4 && ls >> v; ++i)
            p.key.push_back(v);
        while (ls >> v)
            p.values.push_back(v);
        out.push_back(p);
    }
    return out;
}

// The aggregated rows come in order of first occurrence, each on the first record of its
// pattern (whose offset it carries), with the sums of frequency x scale weight.
TEST(GZLDesignMatrixGoldenTest, AggregatedRowsEqualPandasGroupBy) {
    const Csv csv = ReadCsv("design_rows_r.csv");
    aktest::VectorRecordSource source = DataSource(csv);
    // First occurrence of each (A, B, X, OFF) in the data, to find the matched record.
    auto firstRecordOf = [&](const std::vector<double>& key) {
        // Rows are scanned in file order, so the first match is the pattern's first occurrence.
        // The equality is exact, so both files must give the same doubles for these four fields.
        for (const auto& row : csv.rows)
            if (row[kA] == key[0] && row[kB] == key[1] && row[kX] == key[2] && row[kOff] == key[3])
                return row;
        return std::vector<double>();
    };
    const double tol = 1e-12;

    const std::vector<PatternRef> bin = ReadPatterns("bin");
    ASSERT_EQ(bin.size(), 108u);
    {
        GZLSettings s = MakeSettings(AkConst::DIST_BINOMIAL, kY);
        s.SetLinkType(AkConst::LINK_LOGIT);
        GZLDesignMatrix dm(s);
        ASSERT_TRUE(dm.InputData(source).IsOK());
        ASSERT_EQ(dm.GetNumOfRowsForDP(), 108);
        dm.SetMultiPassData(source);
        ASSERT_TRUE(dm.NewPass());
        // The reference patterns are walked in file order against successive rows, so the order of
        // first occurrence is tested along with the sums.
        for (const PatternRef& p : bin) {
            const GZLDesignMatrixRow* row = dm.NextForDP();
            ASSERT_NE(row, nullptr);
            const std::vector<double> first = firstRecordOf(p.key);
            EXPECT_EQ(row->offset, p.key[3]);
            // The frequency weight is that of the pattern's first record, not a sum; the summed
            // weights are in trials.
            EXPECT_EQ(row->frequencyWeight, first[kF]);
            EXPECT_NEAR(row->events, p.values[0], tol);
            EXPECT_NEAR(row->trials, p.values[1], tol);
            // For an aggregated binomial row the dependent is the proportion of events: 3 events
            // in 4 trials would give 0.75.
            EXPECT_NEAR(row->dependent, p.values[0] / p.values[1], tol);
        }
        EXPECT_EQ(dm.NextForDP(), nullptr);
        // A second pass returns them again only after NewPass.
        EXPECT_EQ(dm.NextForDP(), nullptr);
        ASSERT_TRUE(dm.NewPass());
        EXPECT_NE(dm.NextForDP(), nullptr);
    }

    const std::vector<PatternRef> mult = ReadPatterns("mult");
    ASSERT_EQ(mult.size(), 108u);
    {
        GZLSettings s = MakeSettings(AkConst::DIST_NOMINAL_MULTINOMIAL, kY3);
        s.SetDependentSize(3);
        GZLDesignMatrix dm(s);
        // The binomial block has already read this source, so it has to be started over before
        // InputData can see the records from the first one again. NewPass of the source returns 0
        // on success.
        ASSERT_EQ(source.NewPass(), 0);
        ASSERT_TRUE(dm.InputData(source).IsOK());
        ASSERT_EQ(dm.GetNumOfRowsForDP(), 108);
        dm.SetMultiPassData(source);
        ASSERT_TRUE(dm.NewPass());
        for (const PatternRef& p : mult) {
            const GZLDesignMatrixRow* row = dm.NextForDP();
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->offset, p.key[3]);
            // Here the first value is the total and the category counts start at index 1, hence
            // the 1 + k below.
            EXPECT_NEAR(row->trials, p.values[0], tol);
            ASSERT_EQ(row->categoryCounts.size(), 3u);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(row->categoryCounts[k], p.values[1 + k], tol) << k;
        }
        EXPECT_EQ(dm.NextForDP(), nullptr);
    }
}

// The subjects of a GEE pass likewise: once a pass has seen the largest subject, handing out the
// subjects of the next pass allocates nothing (the rows' buffers are reused from group to group),
// from the records as from the packed rows.
TEST(GZLDesignMatrixGoldenTest, SubjectGroupsAllocateNothing) {
    // Runs the same check twice: with cache size 0 the groups are built from the records, with the
    // suggested size from packed rows. HasPackedRows confirms which path is under test.
    for (const int kb : {0, GZLM_NAMESPACE_800::GZLDesignMatrix::kSuggestedRowCacheKB}) {
        SCOPED_TRACE(kb);
        const GZLGoldenTable epil = ReadGoldenTable("gee_epil_r.csv");
        ASSERT_FALSE(epil.rows.empty());
        // The effects take the address of this local vector, so it is declared before the settings
        // and the matrix and is destroyed after them.
        const std::vector<int> covariates = {6, 3};
        GZLSettings s;
        ASSERT_TRUE(s.SetDependent(2));
        s.SetDistType(AkConst::DIST_POISSON);
        s.SetLinkType(AkConst::LINK_LOG);
        for (int v : covariates) {
            ASSERT_GT(s.AddCovariate(v), 0);
            ReVero_820::AkModelEffect e(0, 2, &covariates);
            e.AddCovariate(v);
            ASSERT_TRUE(s.AddModelEffect(e));
        }
        s.SetInterceptUse(true);
        s.SetGZLModelType(GZLConst_800::MODEL_GEE);
        ASSERT_TRUE(s.AddGEESubjectVar(0, 60));
        ASSERT_TRUE(s.AddGEEWSVar(1, 4));
        s.SetMemCacheKB(kb);
        GZLM_NAMESPACE_800::GEEDesignMatrix dm(s);
        aktest::VectorRecordSource source(epil.rows);
        ASSERT_TRUE(dm.InputData(source).IsOK());
        EXPECT_EQ(dm.HasPackedRows(), kb > 0);
        dm.SetMultiPassData(source);
        ASSERT_TRUE(dm.NewPass());
        // A single group isn't enough to warm up, as the largest subject may come anywhere in the
        // data; the whole pass runs uncounted. The NewPass that follows is also outside the count,
        // so only NextGroup is measured.
        while (dm.NextGroup() != nullptr) {
        }
        ASSERT_TRUE(dm.NewPass());
        gAllocations = 0;
        gCountAllocations = true;
        int subjects = 0;
        while (dm.NextGroup() != nullptr)
            ++subjects;
        gCountAllocations = false;
        EXPECT_EQ(subjects, 59);
        EXPECT_EQ(gAllocations.load(), 0);
    }
}

} // namespace
