#ifndef TESTSUPPORT_DAMAGEDSAVEDSTATES_H
#define TESTSUPPORT_DAMAGEDSAVEDSTATES_H

// Damaged forms of a builder's saved state for restore tests: every bit of a binary state
// flipped, every Int value of a savexml state replaced from a table, and what the restore of
// each must show (refused, or the original's dictionary; the heap bounded by what the file can
// hold; no lattice error written). The binary's allocation functions count for
// AllocationCounting::ArmedCounter (CountingOperatorNew.h in one source, or the same counts).
#include "ArmedAllocationCounter.h"
#include "DisplayCapture.h"
#include "SaveStreams.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace damagedstates {

// The state a builder saves, in its savexml form or its binary one, as bytes.
template <typename Builder>
std::string SavedStateBytes(Builder& builder, bool xml) {
    savestreams::TempFile f;
    if (xml) {
        std::ofstream out(f.Path());
        EXPECT_TRUE(builder.SaveStateXML(out).IsOK());
    } else {
        std::fstream out(f.Path(), std::ios::out | std::ios::binary | std::ios::trunc);
        EXPECT_TRUE(builder.SaveState(out).IsOK());
    }
    return f.Read();
}

// A builder restored over source from the bytes of a saved state: the savexml form from a text
// stream, the binary form from a binary file stream, as a host restores them.
template <typename Builder, typename Source>
std::unique_ptr<Builder> RestoreStateBytes(const std::string& bytes, bool xml, Source* source) {
    savestreams::TempFile f;
    f.Write(bytes);
    if (xml) {
        std::ifstream in(f.Path());
        return std::make_unique<Builder>(in, source);
    }
    std::fstream in(f.Path(), std::ios::in | std::ios::binary);
    return std::make_unique<Builder>(in, source);
}

// The live heap a restore of a state of n bytes may take: the limit hostile documents are held
// to (ten times their size and 64 MB).
inline long long HeapBound(std::size_t n) { return 10LL * static_cast<long long>(n) + (64LL << 20); }

// Every form of the state with one bit flipped, named by byte and bit.
inline std::vector<std::pair<std::string, std::string>> FlippedBits(const std::string& good) {
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string bytes = good;
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
            out.emplace_back("byte " + std::to_string(at) + " bit " + std::to_string(bit), bytes);
        }
    }
    return out;
}

// Every form of the document with one Int value replaced by one of the table's values (its
// neighbours, 0, negatives, the int extremes and a large count), named by offset and value.
inline std::vector<std::pair<std::string, std::string>> ReplacedInts(const std::string& good) {
    std::vector<std::pair<std::string, std::string>> out;
    const std::string open = "<Int value=\"";
    for (std::size_t at = good.find(open); at != std::string::npos; at = good.find(open, at + 1)) {
        const std::size_t from = at + open.size();
        const std::size_t to = good.find('"', from);
        const long long v = std::stoll(good.substr(from, to - from));
        for (long long r : {v - 1, v + 1, 0LL, -1LL, -v, 2 * v + 1, 1LL << 20, 2147483647LL, -2147483647LL - 1}) {
            if (r == v) continue;
            std::string doc = good;
            doc.replace(from, to - from, std::to_string(r));
            out.emplace_back("value at " + std::to_string(at) + " -> " + std::to_string(r), doc);
        }
    }
    return out;
}

// Runs restore(bytes) (a builder) for every damaged form with the heap counted and the
// readers' messages silenced, and expects each to be refused or to hold the original's sets and
// lattice (shapeOf of its dictionary). finish(builder) continues an accepted restore to its lattice and answers whether that
// was OK; no lattice error may be written on the way, and when finishedShape is given and the
// settings read (runKey) are the original's (other settings are another run), an OK lattice
// must be the original's. (A count damaged into another count the state can hold is not seen,
// and where later passes go on from the counts, as CARMA's phase II does, it leads elsewhere.)
template <typename Shape, typename Restore, typename ShapeOf, typename RunKey, typename Finish>
void ExpectEveryDamagedFormRefusedOrTheSame(const std::vector<std::pair<std::string, std::string>>& forms,
                                            const Shape& restoredShape, const Shape* finishedShape,
                                            const std::string& settings, Restore restore, ShapeOf shapeOf, RunKey runKey,
                                            Finish finish) {
    std::ostringstream sink;
    std::streambuf* savedErr = std::cerr.rdbuf(sink.rdbuf());
    int accepted = 0;
    for (const auto& form : forms) {
        // Named references, not a structured binding: the lambdas below capture the state's
        // bytes, and C++17 does not let a lambda capture a structured binding.
        const std::string& what = form.first;
        const std::string& bytes = form.second;
        SCOPED_TRACE(what);
        bool ok = false;
        bool finishedOk = false;
        Shape shape;
        Shape finished;
        long long peak = 0;
        unsigned long long largest = 0;
        const std::string text = displaytest::Captured([&] {
            auto builder = [&] {
                AllocationCounting::ArmedCounter counter;
                auto made = restore(bytes);
                peak = counter.PeakLiveBytes();
                largest = counter.Largest();
                return made;
            }();
            ok = builder->GetStatus().IsOK();
            if (!ok) return;
            shape = shapeOf(*builder->GetDictionary());
            finishedOk = runKey(*builder) == settings && finish(*builder);
            if (finishedOk) finished = shapeOf(*builder->GetDictionary());
        });
        sink.str("");
        EXPECT_LE(peak, HeapBound(bytes.size()));
        EXPECT_LE(static_cast<long long>(largest), HeapBound(bytes.size()));
        if (ok) {
            ++accepted;
            EXPECT_EQ(text.find("buildLattice"), std::string::npos) << text;
            EXPECT_EQ(shape, restoredShape);
            if (finishedOk && finishedShape != nullptr) {
                EXPECT_EQ(finished, *finishedShape);
            }
        }
        if (::testing::Test::HasFailure()) break;
    }
    std::cerr.rdbuf(savedErr);
    EXPECT_LT(accepted, static_cast<int>(forms.size()));
}

} // namespace damagedstates

#endif
