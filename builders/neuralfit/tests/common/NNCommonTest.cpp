/*
 * Holds the shared activation, vector, display and random-number code to fixed expectations,
 * partly read from data files and partly written out by hand. The data-driven tests go line by
 * line: the first word of a line selects the check, and counters at the end show that enough lines
 * were really compared. Some lines depend on earlier ones, since activation values and a running
 * generator are carried from line to line, so the order within those files matters. Exact equality
 * is asked where the result has an exact double or a fixed bit pattern, and a small relative
 * tolerance where a library reference is rounded too. Saved generator states go through real files
 * in binary and XML form, including damaged ones.
 */
#include "NNRecordBytes.h"
#include "NNTestSupport.h"

#include "neuralfit/common/AkRandom.h"
#include "neuralfit/common/NNCommon.h"

#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace nn_common_test {

using namespace AkNNCommon_820;
using AkCommon_820::AkMV;

// The folder is a macro set at compile time and must expand to something a std::string can be
// built from.
std::string DataPath(const char* name) { return std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name; }

// Takes the next n numbers from where the stream stands, so the caller must already have consumed
// the words before them. n must not be negative, because the cast would turn it into a huge size.
std::vector<double> ReadDoubles(std::istringstream& in, int n) {
    std::vector<double> v(static_cast<std::size_t>(n));
    for (double& x : v) in >> x;
    return v;
}

// Relative agreement with SciPy to 1e-15, widened by a few subnormal spacings for results
// below the normal range (near exp(-709.78) both sides round to subnormals).
void ExpectClose(double ours, double reference, const std::string& what) {
    // At a reference of 0.5 the allowance is 5e-16, between four and five spacings of doubles in
    // that range. At a reference of 0 only the absolute term is left. A NaN on one side fails,
    // because no comparison with NaN holds.
    EXPECT_LE(std::fabs(ours - reference), 1e-15 * std::fabs(reference) + 1e-320)
        << what << ": ours " << ours << ", SciPy " << reference;
}

// The data file is shared with the softmax test, so lines of other kinds are skipped here.
TEST(NNActivation, SigmoidAgainstScipyExpit) {
    std::ifstream in(DataPath("activation_scipy.txt"));
    ASSERT_TRUE(in.good());
    std::string line;
    int compared = 0;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string kind;
        row >> kind;
        if (kind != "expit") continue;
        double x = 0.0;
        double y = 0.0;
        row >> x >> y;
        // The comparison is strict: an x equal to -maxExpArg belongs to the branch that expects
        // exactly 0.
        if (x > -maxExpArg) {
            ExpectClose(Sigmoid(x), y, "Sigmoid(" + std::to_string(x) + ")");
        } else {
            // Below the exponent limit the sigmoid is exactly 0, whatever the reference's
            // subnormal answer.
            EXPECT_EQ(Sigmoid(x), 0.0) << x;
        }
        ++compared;
    }
    // Without this count, a file that opens but holds no matching lines would pass with nothing
    // compared.
    EXPECT_GT(compared, 50);
}

// A "case" line sets the input and the lines after it give the expected answers, so values and
// groups live outside the loop. The link is made by position alone; the number k serves only the
// failure messages.
TEST(NNActivation, SoftmaxGroupsAgainstScipy) {
    std::ifstream in(DataPath("activation_scipy.txt"));
    ASSERT_TRUE(in.good());
    std::string line;
    std::valarray<double> values;
    std::valarray<int> groups;
    int cases = 0;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string kind;
        int k = 0;
        row >> kind >> k;
        if (kind == "case") {
            // After the case number come the group count, the group sizes, the value count and the
            // values: "case 3 2 2 3 5" followed by five numbers means groups of 2 and 3 units over
            // five values.
            int ng = 0;
            row >> ng;
            groups.resize(static_cast<std::size_t>(ng));
            for (int g = 0; g < ng; ++g) row >> groups[g];
            int nv = 0;
            row >> nv;
            const std::vector<double> v = ReadDoubles(row, nv);
            // Assigning a valarray of another length resizes the target, so cases of different
            // sizes can follow one another.
            values = std::valarray<double>(v.data(), v.size());
            ++cases;
        } else if (kind == "softmax" || kind == "logsoftmax") {
            const std::vector<double> expected = ReadDoubles(row, static_cast<int>(values.size()));
            const bool log = kind == "logsoftmax";
            // The grouped forms receive an output that already has its full length, unlike the
            // one-group forms below, which receive an empty one.
            std::valarray<double> out(values.size());
            if (log) {
                LogSoftmaxAllVar(values, groups, out);
            } else {
                SoftmaxAllVar(values, groups, out);
            }
            for (std::size_t i = 0; i < values.size(); ++i) {
                ExpectClose(out[i], expected[i], kind + " case " + std::to_string(k) + " unit " + std::to_string(i));
            }
            if (groups.size() == 1) {
                // The whole vector as one group: the one-group forms agree, also value by value.
                std::valarray<double> one;
                if (log) {
                    LogSoftmaxOneVar(values, one);
                } else {
                    SoftmaxOneVar(values, one);
                }
                // The one-group forms have to size the empty array themselves. A wrong size must
                // stop the test here, because the loop below indexes the array up to
                // values.size().
                ASSERT_EQ(one.size(), values.size());
                for (std::size_t i = 0; i < values.size(); ++i) {
                    ExpectClose(one[i], expected[i], kind + " one group");
                    const double single = log ? LogSoftmaxOneVal(values, static_cast<int>(i))
                                              : SoftmaxOneVal(values, static_cast<int>(i));
                    ExpectClose(single, expected[i], kind + " one value");
                }
            }
        }
    }
    EXPECT_EQ(cases, 8);
}

// Pins the behaviour at the very edge of the exponent range, where one step of a double changes
// the answer, and at arguments whose results are exact in binary.
TEST(NNActivation, ExponentGuardAndScalarEdges) {
    EXPECT_EQ(maxExpArg, std::log(DBL_MAX));
    EXPECT_NEAR(maxExpArg, 709.782712893384, 1e-12);
    EXPECT_EQ(ExpOflCheck(maxExpArg), std::exp(maxExpArg));
    EXPECT_TRUE(std::isfinite(ExpOflCheck(maxExpArg)));
    // The limit itself still has a finite exponential; the next double above it must already give
    // the missing value instead of infinity.
    EXPECT_TRUE(AkMV::IsMissing(ExpOflCheck(std::nextafter(maxExpArg, 1000.0))));
    EXPECT_TRUE(AkMV::IsMissing(ExpOflCheck(710.0)));
    EXPECT_EQ(Sigmoid(-709.79), 0.0);
    EXPECT_EQ(Sigmoid(-maxExpArg), 0.0);
    EXPECT_EQ(SigmoidDerivative(-709.79), 0.0);
    EXPECT_EQ(Sigmoid(0.0), 0.5);
    EXPECT_EQ(SigmoidDerivative(0.0), 0.25);
    // The "FromFun" forms take the function's value, not its argument: 0.5 * (1 - 0.5) = 0.25 for
    // the sigmoid and 1 - 0.5 * 0.5 = 0.75 for tanh.
    EXPECT_EQ(SigmoidDerFromFun(0.5), 0.25);
    EXPECT_EQ(TanHDerivative(0.0), 1.0);
    EXPECT_EQ(TanHDerFromFun(0.5), 0.75);
    // A group of one unit gives 1 (log 0); equal values give 1/g.
    const std::valarray<double> one = {123.0};
    EXPECT_EQ(SoftmaxOneVal(one, 0), 1.0);
    EXPECT_EQ(LogSoftmaxOneVal(one, 0), 0.0);
    // Four equal values give 1/4, which a double holds exactly, so equality can be asked without a
    // tolerance.
    const std::valarray<double> equal = {-3.0, -3.0, -3.0, -3.0};
    std::valarray<double> out;
    SoftmaxOneVar(equal, out);
    for (double p : out) EXPECT_EQ(p, 0.25);
}

TEST(NNVectors, SearchesAndNormsTable) {
    struct MaxCase {
        std::vector<double> v;
        double max;
        int index;
    };
    // Among equal maxima the first wins, hence index 1 for {2, 5, 5}. When there is no value to
    // compare, because the vector is empty or all missing, the answer is -DBL_MAX with index -1.
    const MaxCase maxCases[] = {
        {{2.0, 5.0, 5.0}, 5.0, 1},
        {{}, -DBL_MAX, -1},
        {{AkMV::kMissing, AkMV::kMissing}, -DBL_MAX, -1},
        {{-7.0, -2.0, -9.0}, -2.0, 1},
    };
    for (const MaxCase& c : maxCases) {
        // Starts at a value that no case expects, so a search that leaves the index unset fails.
        int index = 99;
        EXPECT_EQ(VectorMaxX(c.v.data(), static_cast<int>(c.v.size()), index), c.max);
        EXPECT_EQ(index, c.index);
    }
    const double zeros[] = {0.0, 0.0, 0.0};
    const double half[] = {0.0, -0.5};
    const double nan[] = {0.0, std::nan("")};
    // The answer is the position of the first element that is not zero, or -1 if there is none. A
    // NaN counts as not zero.
    EXPECT_EQ(VectorXNonZero(zeros, 3), -1);
    EXPECT_EQ(VectorXNonZero(half, 2), 1);
    EXPECT_EQ(VectorXNonZero(nan, 2), 1);

    // Seven elements: one unrolled block of four and a remainder of three.
    const double a[] = {1, 2, 3, 4, 5, 6, 7};
    // The differences from a are 1, 0, 2, 0 in the block of four and 0, 3, 0 in the remainder, so
    // both parts of the loop contribute to the sum 1 + 4 + 9.
    const double b[] = {0, 2, 1, 4, 5, 3, 7};
    EXPECT_EQ(VectorDotProduct(a, b, 7), 0 + 4 + 3 + 16 + 25 + 18 + 49);
    EXPECT_EQ(VectorDiffNorm(a, b, 7), std::sqrt(1.0 + 4.0 + 9.0));
    const std::valarray<double> va(a, 7);
    const std::valarray<double> vshort(b, 3);
    // The lengths are 7 and 3 with a requested count of 7: the valarray form stops at the shorter
    // vector, which leaves the differences 1, 0, 2 and the sum 5.
    EXPECT_EQ(VectorDiffNorm(va, vshort, 7), std::sqrt(1.0 + 4.0));
    EXPECT_EQ(VectorNormSquared(va), 140.0);
    // The array needs pointers to non-const, but the data are const objects, so the function may
    // only read through them.
    std::valarray<double*> vectors = {const_cast<double*>(a), const_cast<double*>(b), const_cast<double*>(zeros)};
    // Over the first three elements, a is sqrt(14) away from zeros, while the other two pairs are
    // sqrt(5) apart. A single vector has no partner, so its answer is 0.
    EXPECT_EQ(VectorMaxNormDiff(3, vectors, 3), std::sqrt(1.0 + 4.0 + 9.0));
    EXPECT_EQ(VectorMaxNormDiff(1, vectors, 3), 0.0);

    EXPECT_EQ(AverageAbsUniform(1.0, 3.0), 2.0);
    EXPECT_EQ(AverageAbsUniform(-3.0, -1.0), 2.0);
    // When the interval spans zero, the mean of |x| joins two triangles: (1*1 + 3*3) / (2 * 4) =
    // 10/8. On one side of zero it is simply the distance of the midpoint from zero.
    EXPECT_EQ(AverageAbsUniform(-1.0, 3.0), 10.0 / 8.0);
    // The logarithm of 1 removes the first term, leaving 2 * ln(10), about 4.605.
    EXPECT_EQ(BIC(10, 5.0, 2), 10 * std::log(1.0) + 2 * std::log(10.0));
}

TEST(NNDisplay, LabelledWriters) {
    struct Case {
        std::vector<double> v;
        std::string expected;
    };
    // Numbers are right-aligned in 11 characters and followed by a space, ten to a line, so the
    // eleventh starts a new line. The missing marker is written without padding, and a single
    // value takes the singular "element".
    const Case cases[] = {
        {{1.5}, "w (1 element): \n        1.5 \n"},
        {{1.5, AkMV::kMissing}, "w (2 elements): \n        1.5 <missing> \n"},
        {{}, "w: <empty>\n"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         "w (11 elements): \n          1           2           3           4           5           6"
         "           7           8           9          10 \n         11 \n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        DisplayD(out, c.v, "w");
        EXPECT_EQ(out.str(), c.expected);
    }
    std::ostringstream out;
    Display(out, "Slope", AkMV::kMissing);
    Display(out, "Slope", 0.5);
    // The casts pass numbers chosen to have no name of their own. The writers share one stream, so
    // the expected text also fixes their order and line ends.
    Display(out, static_cast<Standardization>(7));
    Display(out, static_cast<ActivationFunction>(9));
    Display(out, static_cast<TrainingType>(9));
    Display(out, StoppedAccuracy);
    EXPECT_EQ(out.str(), "Slope = <missing>\nSlope = 0.5\n7\nUnrecognized\n\nStopped Accuracy\n");
    std::ostringstream xx;
    // Three values are the lower triangle of a 2 by 2 matrix stored row by row: row 0 has one
    // entry, row 1 has two.
    AkNeuralMath_820::MDisplayXX(xx, std::valarray<double>{1, 2, 3}, "L");
    EXPECT_EQ(xx.str(), "\nX'*X matrix in valarray L\nrow 0 = 1 \nrow 1 = 2 3 \n");
}

// The golden file of the transcribed generator and shuffle (tools/refgen/neuralfit_math.py).
TEST(NNRandom, PortableGeneratorMatchesTranscriptionBitForBit) {
    std::ifstream in(DataPath("lehmer_golden.txt"));
    ASSERT_TRUE(in.good());
    std::string line;
    int shuffles = 0;
    int samples = 0;
    unsigned long shuffleSeed = 0;
    // Lives across lines because consecutive shuffles of one seed continue the same sequence of
    // draws.
    AkNeuralMath_820::AkRandom shuffleRng(0, true);
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string kind;
        unsigned long seed = 0;
        row >> kind >> seed;
        if (kind == "draws") {
            int count = 0;
            unsigned long long stateSum = 0;
            // Sums of unsigned integers wrap modulo 2^64, and the reference sums must wrap the
            // same way. The bits of 0.5 read as about 4.6e18, so five draws of that size already
            // pass the limit.
            unsigned long long bitSum = 0;
            row >> count >> stateSum >> bitSum;
            AkNeuralMath_820::AkRandom rng(seed, true);
            unsigned long long states = 0;
            unsigned long long bits = 0;
            for (int i = 0; i < count; ++i) {
                const double u = rng.GetRandom();
                EXPECT_GT(u, 0.0);
                EXPECT_LT(u, 1.0);
                std::uint64_t b = 0;
                std::memcpy(&b, &u, sizeof b);
                states += rng.GetSeed();
                bits += b;
            }
            EXPECT_EQ(states, stateSum) << seed;
            EXPECT_EQ(bits, bitSum) << seed;
        } else if (kind == "draw") {
            int i = 0;
            unsigned long state = 0;
            std::string hex;
            row >> i >> state >> hex;
            AkNeuralMath_820::AkRandom rng(seed, true);
            double u = 0.0;
            // Starts from the seed for each line and replays i draws, so "draw" lines are
            // independent of one another and of their order.
            for (int k = 0; k < i; ++k) u = rng.GetRandom();
            std::uint64_t b = 0;
            std::memcpy(&b, &u, sizeof b);
            EXPECT_EQ(rng.GetSeed(), state) << seed << " draw " << i;
            EXPECT_EQ(b, std::stoull(hex, nullptr, 16)) << seed << " draw " << i;
            ++samples;
        } else if (kind == "shuffle") {
            int n = 0;
            row >> n;
            // A new seed, or a vector of one element, restarts the generator; other lines go on
            // from the state the previous shuffle left. Reordering the lines of one seed would
            // therefore break the comparison.
            if (seed != shuffleSeed || n == 1) {
                shuffleSeed = seed;
                shuffleRng = AkNeuralMath_820::AkRandom(seed, true);
            }
            std::valarray<int> v(static_cast<std::size_t>(n));
            IntVectorInit(v);
            IntVectorShuffle(v, shuffleRng);
            for (int k = 0; k < n; ++k) {
                int expected = -1;
                row >> expected;
                EXPECT_EQ(v[k], expected) << "seed " << seed << " n " << n << " position " << k;
            }
            ++shuffles;
        }
    }
    EXPECT_EQ(shuffles, 150);
    EXPECT_GT(samples, 300);
}

TEST(NNRandom, DegenerateSeedsAndDrawCount) {
    AkNeuralMath_820::AkRandom one(1, true);
    // From seed 1 the first state is 397204094, and the draw is that state divided by 2^31.
    EXPECT_EQ(one.GetRandom(), 397204094.0 / 2147483648.0);
    EXPECT_EQ(one.GetSeed(), 397204094UL);
    // Both seeds lead the portable generator to draws of exactly 0, whereas the draws of the
    // golden file must lie strictly between 0 and 1.
    for (unsigned long seed : {0UL, 2147483647UL}) {
        AkNeuralMath_820::AkRandom rng(seed, true);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(rng.GetRandom(), 0.0);
    }
    // A shuffle of n elements draws n - 1 times, also when no exchange follows.
    AkNeuralMath_820::AkRandom a(777, true);
    // A twin with the same seed makes the draw count visible: after 8 plain draws its state must
    // equal the one left by shuffling 9 elements.
    AkNeuralMath_820::AkRandom b(777, true);
    std::valarray<int> v(9);
    IntVectorInit(v);
    IntVectorShuffle(v, a);
    for (int i = 0; i < 8; ++i) b.GetRandom();
    EXPECT_EQ(a.GetSeed(), b.GetSeed());
    // The system generator keeps every index inside the vector.
    AkNeuralMath_820::AkRandom system(5, false);
    system.SetSeed(5);
    std::valarray<int> w(40);
    IntVectorInit(w);
    IntVectorShuffle(w, system);
    // Exchanges inside the vector keep the sum of 0 to 39 at 780. The sum does not depend on the
    // order, so no particular system sequence is assumed.
    EXPECT_EQ(w.sum(), 39 * 40 / 2);
}

TEST(NNRandom, SavedStates) {
    AkNeuralMath_820::AkRandom rng(12345, true);
    // One draw moves the state away from the initial seed, so the record has to hold the current
    // state.
    rng.GetRandom();
    int written = 0;
    const std::string record = nntest::BinaryRecord([&](std::fstream& out) { return rng.WriteObject(out); }, &written);
    // 4 bytes of tag, 8 of seed stored as a double and 4 of flag.
    EXPECT_EQ(written, 16);
    EXPECT_EQ(record, nntest::Bytes().Tag("AkRa").Double(static_cast<double>(rng.GetSeed())).Int(1).Str());
    // Begins with another seed and the opposite flag, so both must come from the record.
    AkNeuralMath_820::AkRandom back(1, false);
    const nntest::BinaryReadResult r = nntest::ReadBinary(record, [&](std::fstream& in) { return back.ReadObject(in); });
    EXPECT_EQ(r.bytes, 16);
    EXPECT_TRUE(r.atEnd);
    EXPECT_EQ(back.GetSeed(), rng.GetSeed());
    EXPECT_TRUE(back.GetUsePortable());
    // Also advances rng, so the document written further down holds a later state than this
    // record.
    EXPECT_EQ(back.GetRandom(), rng.GetRandom());

    // A flag stored as 2 reads back as false.
    AkNeuralMath_820::AkRandom two(1, true);
    nntest::ReadBinary(nntest::Bytes().Tag("AkRa").Double(77).Int(2).Str(), [&](std::fstream& in) { return two.ReadObject(in); });
    EXPECT_FALSE(two.GetUsePortable());
    EXPECT_EQ(two.GetSeed(), 77UL);

    // A wrong tag or a seed that no generator holds leaves the seed and throws.
    for (const std::string& bad : {nntest::Bytes().Tag("AkRb").Double(5).Int(1).Str(),
                                   nntest::Bytes().Tag("AkRa").Double(-1).Int(1).Str(),
                                   nntest::Bytes().Tag("AkRa").Double(std::nan("")).Int(1).Str(),
                                   nntest::Bytes().Tag("AkRa").Double(1e300).Int(1).Str()}) {
        // Converting a negative, NaN or far too large double to an unsigned integer is undefined
        // in C++, so the reader has to judge the double before it converts. The seed 42 shows that
        // nothing was stored before the throw.
        AkNeuralMath_820::AkRandom kept(42, true);
        std::string message;
        EXPECT_TRUE(nntest::BinaryReadThrows(bad, [&](std::fstream& in) { return kept.ReadObject(in); }, &message));
        EXPECT_EQ(message, "Error reading AkRandom!\n");
        EXPECT_EQ(kept.GetSeed(), 42UL);
    }

    const std::string document = nntest::SaveDocument([&](std::ostream& out) { rng.WriteObjectXML(out, 3); });
    // The second argument of the writer is the depth in tabs, here three.
    EXPECT_NE(document.find("\n\t\t\t<Obj name=\"AkRandom\">"), std::string::npos);
    AkNeuralMath_820::AkRandom fromXML(0, false);
    EXPECT_TRUE(nntest::ReadDocument(document, [&](std::ifstream& in) { return fromXML.ReadObjectXML(in); }).atEnd);
    EXPECT_EQ(fromXML.GetSeed(), rng.GetSeed());
    EXPECT_TRUE(fromXML.GetUsePortable());
    std::string message;
    AkNeuralMath_820::AkRandom failed(0, false);
    // The replaced element is the flag, which now has the wrong type. The message differs from the
    // binary reader's: "Failure" here, "Error" there.
    EXPECT_TRUE(nntest::DocumentReadThrows(nntest::Replaced(document, "<Int value=\"1\"/>", "<Double value=\"1\"/>"),
                                           [&](std::ifstream& in) { return failed.ReadObjectXML(in); }, &message));
    EXPECT_EQ(message, "Failure reading AkRandom!\n");

    std::ostringstream dump;
    AkNeuralMath_820::AkRandom(5, false).Display(dump);
    EXPECT_EQ(dump.str(), "\nStart of AkRandom display\nThe seed = 5\nPortable random number generator is used: No\n"
                          "End of AkRandom display\n");
}

}  // namespace nn_common_test
