#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CacheFixtures.h"
#include "VectorTreeRecords.h"
#include "treecache/MemoryView.h"
#include "treecache/NodeDataSource.h"

namespace memory_view_test {

using skg_800::NodeDataSource;
using skg_800::ViewTemplate;

// target, x1, x2, frequency weight, case weight: ties, -0 and +0, a NaN and the missing code in
// the sorted predictor, fractional case weights.
std::vector<std::vector<double>> Records() {
    const double nan = std::nan("");
    return {{0, 3, 0.5, 1, 0.25}, {1, 1, -0.0, 2, 1.5},  {2, 3, 0.5, 1, 0.75}, {0, 2, nan, 3, 1},
            {1, 1, 0.0, 1, 0.125}, {2, 0, -2, 2, 2},     {0, 2, 0.5, 1, 0.5},  {1, 3, -1e300, 1, 1},
            {2, 1, 7, 1, 0.3},     {0, 0, -2, 2, 0.7},   {1, 2, 0.0, 1, 1.1},  {2, 3, 0.5, 4, 0.9}};
}

struct MemoryRoot {
    cachetest::Scratch dir;
    AkTree_800::EnvironmentSettings env;
    ViewTemplate base{{-1, 0, 1, 2, -2, -3}, -1, 0};
    ViewTemplate sorted{{-1, 0, 2, -2, -3}, 2, 1};
    std::unique_ptr<NodeDataSource> root;

    explicit MemoryRoot(long long limit) {
        env.SetCPTempDirectory(dir.fPath.c_str());
        cachetest::MemoryLimit memory(limit);
        root = std::make_unique<NodeDataSource>(std::vector<const ViewTemplate*>{&base, &sorted}, 2, true, true, env);
        root->OpenIteration(skg_800::kOpenWrite);
        VectorTreeRecords source(Records());
        while (source.HasMore() == 0) root->AddRecord(*source.Next());
        root->CloseIteration();
        statcom_800::TreeProgressReport report;
        root->SortViews(nullptr, report, nullptr);
    }
};

// The rows of `rows` whose code is c, in their order.
std::vector<std::vector<double>> Select(const std::vector<std::vector<double>>& rows, const std::vector<signed char>& codes,
                                        int c) {
    std::vector<std::vector<double>> out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (codes[r] == c) out.push_back(rows[r]);
    }
    return out;
}

} // namespace memory_view_test

// A split hands each child its rows in the parent's order, in place or into a copy; rows of no
// child (a code of -1 or past the children) go nowhere; the parent read again (its children
// gone) has its rows in the order they had, to the last bit (-0 and NaN included). Two children
// (a binary split) and three take different roads.
TEST(TreeMemoryViewPartition, ChildrenKeepTheOrderAndTheParentComesBack) {
    using namespace memory_view_test;
    for (const int k : {3, 2})
    for (bool inPlace : {true, false}) {
        SCOPED_TRACE(k);
        MemoryRoot m(1LL << 30);
        ASSERT_TRUE(m.root->IsInMemory());
        std::vector<std::vector<std::vector<double>>> before;
        for (skg_800::NodeDataView* v : m.root->GetNodeDataViews()) before.push_back(cachetest::ReadView(*v));
        ASSERT_EQ(before[1].size(), 12u);
        {
            std::vector<NodeDataSource*> raw = m.root->Split(k);
            std::vector<std::unique_ptr<NodeDataSource>> children(raw.begin(), raw.end());
            for (int v = 0; v < 2; ++v) {
                std::vector<signed char> codes;
                for (std::size_t r = 0; r < before[static_cast<std::size_t>(v)].size(); ++r) {
                    int code = r % 5 == 4 ? -1 : static_cast<int>((r * 7 + static_cast<std::size_t>(v)) % 3);
                    if (code >= k) code = 100;
                    codes.push_back(static_cast<signed char>(code));
                }
                ASSERT_TRUE(m.root->PartitionView(v, codes.data(), raw, inPlace)) << v;
                for (int c = 0; c < k; ++c) {
                    const auto want = Select(before[static_cast<std::size_t>(v)], codes, c);
                    EXPECT_TRUE(cachetest::SameBytes(cachetest::ReadView(*children[static_cast<std::size_t>(c)]->GetNodeDataViews()[static_cast<std::size_t>(v)]), want))
                        << "in place " << inPlace << " view " << v << " child " << c;
                }
            }
            // A second split of a view into children that hold rows is refused.
            std::vector<signed char> zeros(12, 0);
            EXPECT_FALSE(m.root->PartitionView(1, zeros.data(), raw, inPlace));
        }
        for (std::size_t v = 0; v < 2; ++v) {
            EXPECT_TRUE(cachetest::SameBytes(cachetest::ReadView(*m.root->GetNodeDataViews()[v]), before[v]))
                << "in place " << inPlace << " view " << v;
        }
    }
}

// Rows stored in an order other than the root's (as a merge of leaves stores them) are split
// into a copy: the view keeps its own order, which could not be put back. Views in files are
// not split at all.
TEST(TreeMemoryViewPartition, StoredOrderIsKeptAndFilesAreRefused) {
    using namespace memory_view_test;
    MemoryRoot m(1LL << 30);
    std::unique_ptr<NodeDataSource> stub(m.root->StubClone());
    std::vector<std::vector<double>> stored;
    for (std::size_t v = 0; v < 2; ++v) {
        skg_800::NodeDataView& from = *m.root->GetNodeDataViews()[v];
        skg_800::NodeDataView& to = *stub->GetNodeDataViews()[v];
        std::vector<std::vector<double>> rows = cachetest::ReadView(from);
        to.OpenWrite();
        skg_800::Observation o(to.GetTemplate());
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            std::copy(it->begin(), it->end(), o.getBuffer());
            to.AddObservation(o);
        }
        to.Close();
        if (v == 1) stored.assign(rows.rbegin(), rows.rend());
    }
    std::vector<NodeDataSource*> raw = stub->Split(2);
    std::vector<std::unique_ptr<NodeDataSource>> children(raw.begin(), raw.end());
    std::vector<signed char> codes;
    for (std::size_t r = 0; r < stored.size(); ++r) codes.push_back(static_cast<signed char>(r % 2));
    ASSERT_TRUE(stub->PartitionView(1, codes.data(), raw, true));
    EXPECT_TRUE(cachetest::SameBytes(cachetest::ReadView(*children[1]->GetNodeDataViews()[1]), Select(stored, codes, 1)));
    EXPECT_TRUE(cachetest::SameBytes(cachetest::ReadView(*stub->GetNodeDataViews()[1]), stored));

    MemoryRoot files(0);
    ASSERT_FALSE(files.root->IsInMemory());
    std::vector<NodeDataSource*> fileRaw = files.root->Split(2);
    std::vector<std::unique_ptr<NodeDataSource>> fileChildren(fileRaw.begin(), fileRaw.end());
    EXPECT_FALSE(files.root->PartitionView(1, codes.data(), fileRaw, true));
}

namespace memory_view_test {

// Records of Records() loaded into a MemoryRecords of their own (stride 5: target, x1, x2, the
// two weights; rows rowWidth apart), the ids given stored in a view of the template (none: the
// root's 0 .. 11).
struct HeldView {
    std::shared_ptr<skg_800::MemoryRecords> records;
    skg_800::MemoryView view;
    HeldView(const ViewTemplate& t, const std::vector<int>& ids, std::size_t rowWidth)
        : records(std::make_shared<skg_800::MemoryRecords>(5, 3, 4, 0, rowWidth)), view(t, records) {
        VectorTreeRecords source(Records());
        while (source.HasMore() == 0) records->Append(*source.Next());
        view.OpenWrite();
        skg_800::Observation o(t);
        for (int id : ids) {
            o.SetID(id);
            EXPECT_EQ(view.Store(o), 0);
        }
        if (ids.empty()) {
            for (int id = 0; id < 12; ++id) {
                o.SetID(id);
                EXPECT_EQ(view.Store(o), 0);
            }
        }
        view.Close();
    }
    std::vector<double> Rows() const {
        const std::size_t n = view.GetNumRows() * static_cast<std::size_t>(view.GetTemplate().GetNumColumns());
        return std::vector<double>(view.GetRows(), view.GetRows() + n);
    }
};

} // namespace memory_view_test

// The last view to read the records builds its rows in their block when a row of it is no
// wider than the room of a record's and its ids ascend, with the same rows to the bit as in
// fresh memory; otherwise (ids out of order, a wider row) it takes fresh memory and the records
// keep theirs.
TEST(TreeMemoryViewHoldRows, LastReaderBuildsItsRowsInTheRecordsBlock) {
    using namespace memory_view_test;
    const ViewTemplate narrow{{-1, 0, 2, -3}, -1, 0};
    const ViewTemplate wide{{-1, 0, 1, 2, -2, -3}, -1, 0};
    struct Case {
        const ViewTemplate* t;
        std::vector<int> ids;
        std::size_t rowWidth;
        bool inRecords;
    };
    const std::vector<Case> cases = {{&narrow, {}, 0, true},          {&narrow, {1, 3, 4, 7, 11}, 0, true},
                                     {&narrow, {0, 5, 2, 9}, 0, false}, {&narrow, {4, 4, 6}, 0, false},
                                     {&wide, {}, 0, false},            {&wide, {}, 6, true},
                                     {&wide, {2, 5, 6, 10}, 7, true},  {&wide, {3, 1}, 6, false}};
    for (std::size_t k = 0; k < cases.size(); ++k) {
        HeldView fresh(*cases[k].t, cases[k].ids, cases[k].rowWidth);
        HeldView reused(*cases[k].t, cases[k].ids, cases[k].rowWidth);
        fresh.view.HoldRows();
        reused.view.HoldRows(true);
        ASSERT_TRUE(reused.view.HoldsRows()) << k;
        EXPECT_TRUE(fresh.records->HasValues()) << k;
        EXPECT_EQ(reused.records->HasValues(), !cases[k].inRecords) << k;
        const std::vector<double> want = fresh.Rows();
        const std::vector<double> got = reused.Rows();
        ASSERT_EQ(got.size(), want.size()) << k;
        EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(double)), 0) << k;
    }
}

namespace memory_view_test {

// Sort values that reach every digit of the keys' bits: both signs over many magnitudes, ties,
// -0 and +0, the infinities, a subnormal, NaN.
std::vector<double> WideSortValues(std::size_t n) {
    std::mt19937_64 random(141);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> exponent(-300, 300);
    const double special[] = {-0.0, 0.0, std::nan(""), HUGE_VAL, -HUGE_VAL, 4.9e-324, -1e300, 1e300};
    std::vector<double> values(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t kind = random() % 10;
        if (kind == 0) {
            values[i] = special[random() % 8];
        } else if (kind <= 3) {
            values[i] = std::round(unit(random) * 20) - 10;  // ties
        } else {
            values[i] = (unit(random) - 0.5) * std::pow(10.0, exponent(random));
        }
    }
    return values;
}

// The rows of a view in memory, read one by one.
std::vector<std::vector<double>> ReadRows(skg_800::MemoryView& view) {
    std::vector<std::vector<double>> rows;
    skg_800::Observation o(view.GetTemplate());
    view.OpenRead();
    while (view.Peek(o) == 0) rows.emplace_back(o.getBuffer(), o.getBuffer() + view.GetTemplate().GetNumColumns());
    view.Close();
    return rows;
}

// The order of a stable sort by value, NaN after every number and -0 equal to +0.
std::vector<std::size_t> StableOrder(const std::vector<double>& values) {
    std::vector<std::size_t> order(values.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return !std::isnan(values[a]) && (std::isnan(values[b]) || values[a] < values[b]);
    });
    return order;
}

} // namespace memory_view_test

// A sorted view of many records holds its rows in the order of a stable sort by value (each
// value to the bit, -0 kept), whether its sort values were gathered beforehand or read by the
// sort itself, packed when its targets are class codes and as doubles when not (a fraction, a
// -0), and a split into three or two children (some rows to none) gives each child its rows in
// that order and puts the parent's back.
TEST(TreeMemoryViewSort, ManyRecordsInStableOrderAndSplitInPlace) {
    using namespace memory_view_test;
    constexpr std::size_t n = 20000;
    const std::vector<double> x = WideSortValues(n);
    const ViewTemplate t{{-1, 0, 2}, 2, 0};
    struct Targets {
        const char* name;
        bool packed;
        double (*of)(std::size_t id);
    };
    const Targets targets[] = {
        {"class codes", true, [](std::size_t id) { return static_cast<double>(id % 3); }},
        {"negative class codes", true, [](std::size_t id) { return static_cast<double>(id % 4) - 2; }},
        {"a fraction among class codes", false, [](std::size_t id) { return id == 777 ? 0.5 : static_cast<double>(id % 3); }},
        {"-0 among class codes", false, [](std::size_t id) { return id == 5 ? -0.0 : static_cast<double>(id % 3); }},
    };
    for (const Targets& target : targets) {
        std::vector<std::vector<double>> data(n);
        for (std::size_t i = 0; i < n; ++i) data[i] = {target.of(i), 1.0, x[i]};
        auto records = std::make_shared<skg_800::MemoryRecords>(3, -1, -1, n);
        VectorTreeRecords source(data);
        while (source.HasMore() == 0) records->Append(*source.Next());
        for (bool gather : {false, true}) {
            SCOPED_TRACE(std::string(target.name) + (gather ? ", values gathered" : ", values read by the sort"));
            skg_800::MemoryView view(t, records);
            view.OpenWrite();
            skg_800::Observation o(t);
            for (std::size_t id = 0; id < n; ++id) {
                o.SetID(static_cast<int>(id));
                ASSERT_EQ(view.Store(o), 0);
            }
            view.Close();
            if (gather) skg_800::MemoryView::GatherSortValues({&view});
            ASSERT_EQ(view.Sort(), 0);

            std::vector<std::vector<double>> want;
            for (std::size_t id : StableOrder(x)) want.push_back({static_cast<double>(id), target.of(id), x[id]});
            view.OpenRead();
            EXPECT_EQ(view.GetPackedRows() != nullptr, target.packed);
            EXPECT_EQ(view.GetRows() != nullptr, !target.packed);
            EXPECT_TRUE(cachetest::SameBytes(ReadRows(view), want));

            std::vector<signed char> codes(n);
            std::mt19937 random(7);
            for (std::size_t r = 0; r < n; ++r) codes[r] = static_cast<signed char>(static_cast<int>(random() % 4) - 1);
            // Three children, and two (a binary split's own road, code 2 then going to none).
            for (const int k : {3, 2}) {
                SCOPED_TRACE(k);
                std::vector<std::unique_ptr<skg_800::MemoryView>> children;
                std::vector<skg_800::MemoryView*> raw;
                for (int c = 0; c < k; ++c) {
                    children.push_back(std::make_unique<skg_800::MemoryView>(t, records));
                    raw.push_back(children.back().get());
                }
                ASSERT_TRUE(view.Partition(codes.data(), raw, true));
                for (int c = 0; c < k; ++c) {
                    EXPECT_TRUE(cachetest::SameBytes(ReadRows(*raw[static_cast<std::size_t>(c)]), Select(want, codes, c))) << c;
                }
                // A child's copy of its rows (as a stored row asks for) keeps them.
                skg_800::MemoryView& second = *raw[1];
                const std::vector<std::vector<double>> before = ReadRows(second);
                skg_800::Observation extra(t);
                extra.getBuffer()[0] = 3;
                extra.getBuffer()[1] = 0.25;
                extra.getBuffer()[2] = 1e9;
                ASSERT_EQ(second.Store(extra), 0);
                std::vector<std::vector<double>> after = ReadRows(second);
                ASSERT_EQ(after.size(), before.size() + 1);
                after.pop_back();
                EXPECT_TRUE(cachetest::SameBytes(after, before));
            }
            EXPECT_TRUE(cachetest::SameBytes(ReadRows(view), want));
        }
    }
}

namespace memory_view_test {

// Sort values of one kind, for sizes about the radix sort's digits: wide values that reach every
// digit, ties of -0, +0 and NaN among a few numbers, values that differ in the lowest digit only
// (one pass, which ends in the sort's scratch), one value for every row (no pass at all).
std::vector<double> SortValuesOfKind(int kind, std::size_t n) {
    std::vector<double> values = WideSortValues(n);
    const double nan = std::nan("");
    for (std::size_t i = 0; i < n; ++i) {
        if (kind == 1) {
            const double ties[] = {-0.0, 0.0, nan, 1.5, -1.5, 0.0};
            values[i] = ties[(i * 7 + i / 3) % 6];
        } else if (kind == 2) {
            values[i] = 1.0 + std::ldexp(static_cast<double>((i * 37) % 256), -52);
        } else if (kind == 3) {
            values[i] = -2.25;
        }
    }
    return values;
}

} // namespace memory_view_test

// Several sorted views of one root, sorted one after another (their packed rows sort in place
// with the records' shared scratch as the other half), each hold the rows of a stable sort by
// value, for sizes about 256 rows and past 65,536 (where the digits widen to 16 bits) and kinds
// of values that take every number of radix passes from none to all, odd and even; then each
// view is split into one or two children (rows of no child, codes below 0 and past the
// children, go nowhere; or every row to a child, the second the larger), each child gets its
// rows in order, and the view read again has its own back, the other views untouched by the
// scratch the splits share.
TEST(TreeMemoryViewSort, ViewsSortedInTurnShareTheScratchAndSplitInTwo) {
    using namespace memory_view_test;
    for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{255}, std::size_t{256}, std::size_t{257}, std::size_t{3001}, std::size_t{65537}}) {
        for (bool gather : {false, true}) {
            SCOPED_TRACE("n " + std::to_string(n) + (gather ? ", values gathered" : ", values read by the sort"));
            std::vector<std::vector<double>> values;
            for (int kind = 0; kind < 4; ++kind) values.push_back(SortValuesOfKind(kind, n));
            // Stride 5: the target, then the four kinds' values.
            std::vector<std::vector<double>> data(n);
            for (std::size_t i = 0; i < n; ++i) {
                data[i] = {static_cast<double>((i * 5) % 3)};
                for (const auto& v : values) data[i].push_back(v[i]);
            }
            auto records = std::make_shared<skg_800::MemoryRecords>(5, -1, -1, n);
            VectorTreeRecords source(data);
            while (source.HasMore() == 0) records->Append(*source.Next());
            std::vector<ViewTemplate> templates;
            for (int kind = 0; kind < 4; ++kind) templates.push_back(ViewTemplate{{-1, 0, kind + 1}, 2, 0});
            std::vector<std::unique_ptr<skg_800::MemoryView>> views;
            std::vector<skg_800::MemoryView*> raw;
            for (const ViewTemplate& vt : templates) {
                views.push_back(std::make_unique<skg_800::MemoryView>(vt, records));
                skg_800::MemoryView& view = *views.back();
                view.OpenWrite();
                skg_800::Observation o(vt);
                for (std::size_t id = 0; id < n; ++id) {
                    o.SetID(static_cast<int>(id));
                    ASSERT_EQ(view.Store(o), 0);
                }
                view.Close();
                raw.push_back(&view);
            }
            if (gather) skg_800::MemoryView::GatherSortValues(raw);
            std::vector<std::vector<std::vector<double>>> want(4);
            for (int kind = 0; kind < 4; ++kind) {
                ASSERT_EQ(raw[static_cast<std::size_t>(kind)]->Sort(), 0);
                for (std::size_t id : StableOrder(values[static_cast<std::size_t>(kind)])) {
                    want[static_cast<std::size_t>(kind)].push_back({static_cast<double>(id), data[id][0], values[static_cast<std::size_t>(kind)][id]});
                }
            }
            for (int kind = 0; kind < 4; ++kind) {
                skg_800::MemoryView& view = *raw[static_cast<std::size_t>(kind)];
                view.OpenRead();
                ASSERT_NE(view.GetPackedRows(), nullptr) << kind;
                EXPECT_TRUE(cachetest::SameBytes(ReadRows(view), want[static_cast<std::size_t>(kind)])) << "kind " << kind;
            }
            for (std::size_t children : {std::size_t{1}, std::size_t{2}}) {
                for (int kind = 0; kind < 4; ++kind) {
                    skg_800::MemoryView& view = *raw[static_cast<std::size_t>(kind)];
                    std::vector<signed char> codes(n);
                    for (std::size_t r = 0; r < n; ++r) {
                        const signed char kinds[] = {0, 1, -1, 1, 0, 2, 0, 5};
                        codes[r] = kinds[(r * 3 + static_cast<std::size_t>(kind) + r / 5) % 8];
                        // Every row to a child, the second the larger.
                        if (children == 2 && kind % 2 == 1) codes[r] = (r * 7 + r / 3) % 3 == 0 ? 0 : 1;
                    }
                    std::vector<std::unique_ptr<skg_800::MemoryView>> owned;
                    std::vector<skg_800::MemoryView*> parts;
                    for (std::size_t c = 0; c < children; ++c) {
                        owned.push_back(std::make_unique<skg_800::MemoryView>(view.GetTemplate(), records));
                        parts.push_back(owned.back().get());
                    }
                    ASSERT_TRUE(view.Partition(codes.data(), parts, true));
                    for (std::size_t c = 0; c < children; ++c) {
                        EXPECT_TRUE(cachetest::SameBytes(ReadRows(*parts[c]), Select(want[static_cast<std::size_t>(kind)], codes, static_cast<int>(c))))
                            << "kind " << kind << ", " << children << " children, child " << c;
                    }
                }
                for (int kind = 0; kind < 4; ++kind) {
                    EXPECT_TRUE(cachetest::SameBytes(ReadRows(*raw[static_cast<std::size_t>(kind)]), want[static_cast<std::size_t>(kind)]))
                        << "kind " << kind << " read again, " << children << " children";
                }
            }
            // A view emptied and filled again (its rows stored in reverse, as doubles) sorts
            // them stably in their new order; a new view sorted after it, with the scratch that
            // the earlier sorts and splits left, is whole too.
            for (int kind = 0; kind < 4; ++kind) {
                skg_800::MemoryView& view = *raw[static_cast<std::size_t>(kind)];
                std::vector<std::vector<double>> stored(want[static_cast<std::size_t>(kind)].rbegin(), want[static_cast<std::size_t>(kind)].rend());
                view.OpenWrite();
                skg_800::Observation o(view.GetTemplate());
                for (const std::vector<double>& row : stored) {
                    std::copy(row.begin(), row.end(), o.getBuffer());
                    ASSERT_EQ(view.Store(o), 0);
                }
                view.Close();
                ASSERT_EQ(view.Sort(), 0);
                std::vector<double> storedValues;
                for (const std::vector<double>& row : stored) storedValues.push_back(row[2]);
                std::vector<std::vector<double>> again;
                for (std::size_t r : StableOrder(storedValues)) again.push_back(stored[r]);
                EXPECT_TRUE(cachetest::SameBytes(ReadRows(view), again)) << "kind " << kind << " filled again";
            }
            if (!gather) {
                skg_800::MemoryView fresh(templates[2], records);
                fresh.OpenWrite();
                skg_800::Observation o(templates[2]);
                for (std::size_t id = 0; id < n; ++id) {
                    o.SetID(static_cast<int>(id));
                    ASSERT_EQ(fresh.Store(o), 0);
                }
                fresh.Close();
                ASSERT_EQ(fresh.Sort(), 0);
                EXPECT_TRUE(cachetest::SameBytes(ReadRows(fresh), want[2])) << "a new view sorted last";
            }
        }
    }
}

// A split into one or two children of views that are not packed: rows of doubles of several
// widths (fixed copies and the copy of any width) and lists of ids, in place and into a copy;
// codes with rows of no child, and with every row in a child, the first or the second child the
// larger (the larger second child stays in place), or one child taking all.
TEST(TreeMemoryViewPartition, OneOrTwoChildrenOfRowsAndIds) {
    using namespace memory_view_test;
    const ViewTemplate narrow{{-1, 0, 2}, -1, 0};
    const ViewTemplate six{{-1, 0, 1, 2, -2, -3}, -1, 0};
    const ViewTemplate seven{{-1, 0, 1, 2, -2, -3, 2}, -1, 0};
    for (const ViewTemplate* t : {&narrow, &six, &seven}) {
        for (bool rows : {true, false}) {
            for (bool inPlace : {true, false}) {
                const std::vector<std::vector<signed char>> codeSets = {{1, 0, -1, 1, 1, 2, 0, 0, 1, 7, 0, 1},
                                                                        {1, 0, 1, 1, 1, 0, 1, 0, 1, 1, 0, 1},
                                                                        {0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 1},
                                                                        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                                                                        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
                for (std::size_t set = 0; set < codeSets.size(); ++set) {
                    for (std::size_t children : {std::size_t{1}, std::size_t{2}}) {
                        SCOPED_TRACE(std::to_string(t->GetNumColumns()) + " columns" + (rows ? ", rows" : ", ids") +
                                     (inPlace ? ", in place, " : ", a copy, ") + std::to_string(children) + " children, codes " +
                                     std::to_string(set));
                        HeldView held(*t, {}, 0);
                        if (rows) held.view.HoldRows();
                        const std::vector<std::vector<double>> before = ReadRows(held.view);
                        ASSERT_EQ(before.size(), 12u);
                        const std::vector<signed char>& codes = codeSets[set];
                        std::vector<std::unique_ptr<skg_800::MemoryView>> owned;
                        std::vector<skg_800::MemoryView*> parts;
                        for (std::size_t c = 0; c < children; ++c) {
                            owned.push_back(std::make_unique<skg_800::MemoryView>(*t, held.records));
                            parts.push_back(owned.back().get());
                        }
                        ASSERT_TRUE(held.view.Partition(codes.data(), parts, inPlace));
                        for (std::size_t c = 0; c < children; ++c) {
                            EXPECT_TRUE(cachetest::SameBytes(ReadRows(*parts[c]), Select(before, codes, static_cast<int>(c)))) << c;
                        }
                        owned.clear();
                        EXPECT_TRUE(cachetest::SameBytes(ReadRows(held.view), before));
                    }
                }
            }
        }
    }
}

// A load whose views after the first take the records' ids only (AddRecord's filled) gives the
// same rows as one that fills every view; PeekRows gives a view's rows as Peek does, in turns
// of any size from the read position (rows stored after a turn are read in the next), to the
// bit (-0, NaN, the missing code, fractional weights), before the sort (rows built from the
// records) and after it (rows held).
TEST(TreeMemoryViewPeekRows, RowsInTurnsAsPeekGivesThem) {
    using namespace memory_view_test;
    cachetest::Scratch dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.fPath.c_str());
    cachetest::MemoryLimit memory(1LL << 30);
    const ViewTemplate base{{-1, 0, 1, 2, -2, -3}, -1, 0};
    const ViewTemplate sorted{{-1, 0, 2, -2, -3}, 2, 1};
    const std::vector<const ViewTemplate*> templates{&base, &sorted};
    auto rowsByPeek = [](skg_800::MemoryView& view) {
        std::vector<double> out;
        skg_800::Observation o(view.GetTemplate());
        view.OpenRead();
        while (view.Peek(o) == 0) out.insert(out.end(), o.getBuffer(), o.getBuffer() + view.GetTemplate().GetNumColumns());
        view.Close();
        return out;
    };
    auto sameBits = [](const std::vector<double>& a, const std::vector<double>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
    };
    NodeDataSource full(templates, 2, true, true, env);
    NodeDataSource idsOnly(templates, 2, true, true, env);
    full.OpenIteration(skg_800::kOpenWrite);
    idsOnly.OpenIteration(skg_800::kOpenWrite);
    idsOnly.GetMemoryView(1)->OpenRead();
    std::vector<std::vector<double>> records = Records();
    std::vector<double> inTurns;
    const std::size_t turns[] = {5, 0, 1, 7};
    std::size_t turn = 0;
    for (std::size_t r = 0; r < records.size(); ++r) {
        const AkTree_800::TRecord<double> record(records[r].data(), static_cast<int>(records[r].size()), false);
        full.AddRecord(record);
        idsOnly.AddRecord(record, 1);
        if (r % 4 == 3 || r + 1 == records.size()) {
            // Asks for more than are there at the end: the rows left.
            const std::size_t want = r + 1 == records.size() ? 100 : turns[turn++ % 4];
            std::vector<double> rows(want * static_cast<std::size_t>(sorted.GetNumColumns()));
            const std::size_t got = idsOnly.GetMemoryView(1)->PeekRows(rows.data(), want);
            EXPECT_LE(got, want);
            inTurns.insert(inTurns.end(), rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(got * 5));
        }
    }
    full.CloseIteration();
    idsOnly.CloseIteration();
    ASSERT_TRUE(full.IsInMemory() && idsOnly.IsInMemory());
    EXPECT_TRUE(sameBits(inTurns, rowsByPeek(*full.GetMemoryView(1))));
    for (int v = 0; v < 2; ++v) EXPECT_TRUE(sameBits(rowsByPeek(*idsOnly.GetMemoryView(v)), rowsByPeek(*full.GetMemoryView(v))));
    statcom_800::TreeProgressReport report;
    full.SortViews(nullptr, report, nullptr);
    idsOnly.SortViews(nullptr, report, nullptr);
    for (int v = 0; v < 2; ++v) {
        skg_800::MemoryView& view = *idsOnly.GetMemoryView(v);
        const std::vector<double> expected = rowsByPeek(*full.GetMemoryView(v));
        EXPECT_TRUE(sameBits(rowsByPeek(view), expected));
        std::vector<double> rows(expected.size() + 8);
        view.OpenRead();
        const std::size_t width = static_cast<std::size_t>(view.GetTemplate().GetNumColumns());
        std::size_t at = 0;
        for (std::size_t want : {3, 4, 100}) at += view.PeekRows(rows.data() + at * width, want);
        view.Close();
        rows.resize(at * width);
        EXPECT_TRUE(sameBits(rows, expected)) << "view " << v;
    }
}

namespace memory_view_tiny_sort_test {

using skg_800::ViewTemplate;

// Views of two and three rows sort by value: each digit pass moves the rows whenever any row's
// digit differs from the others', also when only one differs ({2, 1}: every digit but the top
// two alike, one row apart in each of them; {3, 1, 2}: two of the three alike in the top digit).
// Rows of class codes sort packed, rows with a fractional target by key.
TEST(TreeMemoryViewSort, TwoAndThreeRowsSortByEveryDigitThatDiffers) {
    using memory_view_test::ReadRows;
    using memory_view_test::StableOrder;
    const std::vector<std::vector<double>> inputs = {
        {2, 1}, {3, 1, 2}, {1, 2}, {2, 2, 1}, {1, 3, 2}, {-1, -2}, {0.5, -0.5, 0.25}, {1e300, 1, 1e-300},
    };
    const ViewTemplate t{{-1, 0, 2}, 2, 0};
    for (bool packed : {true, false}) {
        for (const std::vector<double>& x : inputs) {
            const std::size_t n = x.size();
            SCOPED_TRACE(std::string(packed ? "packed " : "by key ") + std::to_string(n) + " rows from " +
                         std::to_string(x[0]));
            auto target = [packed](std::size_t id) { return packed ? static_cast<double>(id % 2) : 0.5 + id; };
            auto records = std::make_shared<skg_800::MemoryRecords>(3, -1, -1, n);
            std::vector<std::vector<double>> data;
            for (std::size_t i = 0; i < n; ++i) data.push_back({target(i), 1.0, x[i]});
            VectorTreeRecords source(data);
            while (source.HasMore() == 0) records->Append(*source.Next());
            skg_800::MemoryView view(t, records);
            view.OpenWrite();
            skg_800::Observation o(t);
            for (std::size_t id = 0; id < n; ++id) {
                o.SetID(static_cast<int>(id));
                ASSERT_EQ(view.Store(o), 0);
            }
            view.Close();
            ASSERT_EQ(view.Sort(), 0);
            std::vector<std::vector<double>> want;
            for (std::size_t id : StableOrder(x)) want.push_back({static_cast<double>(id), target(id), x[id]});
            view.OpenRead();
            EXPECT_EQ(view.GetPackedRows() != nullptr, packed);
            EXPECT_TRUE(cachetest::SameBytes(ReadRows(view), want));
        }
    }
}

} // namespace memory_view_tiny_sort_test
