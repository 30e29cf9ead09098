// The training-data record source: line forms with ";" and "\", missing and bad fields, columns
// without a variable, passes and category codes kept across passes; the scored-case encoder.
#include "knneval/KNNIter.h"
#include "knneval/KNNTempFile.h"

#include "statbase/core/AkMV.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace knn_iter_test {

using namespace AkVelmoraScore_820;
using AkCommon_820::AkMV;

// x continuous, n numeric categorical, s string categorical.
AkXML_820::AkVarList Variables() {
    AkXML_820::AkVarList list;
    list.AddContVar("x", "x", AkXML_820::IAkVariable::InputRole);
    // The empty value lists leave both variables without categories, so codes follow first
    // appearance in the data. The element type of the vector is what makes n numeric and s text.
    list.AddCatVar("n", "n", std::vector<double>{}, AkXML_820::IAkVariable::InputRole);
    list.AddCatVar("s", "s", std::vector<std::string>{}, AkXML_820::IAkVariable::InputRole);
    return list;
}

// Owns a temporary file for one test. Declare it before the iterator that reads it: locals are
// destroyed in reverse order, so the iterator goes first and the file is removed last.
class DataFile {
public:
    explicit DataFile(const std::string& text) {
        std::FILE* file = KNNMakeTempFile(std::string(), "knntest", "dat", fName);
        if (file != nullptr) {
            // Closing the file flushes the text, so it is on disk before an iterator opens it by
            // name.
            std::fputs(text.c_str(), file);
            std::fclose(file);
        }
    }
    ~DataFile() { KNNRemoveTempFile(fName); }
    const std::string& Name() const { return fName; }

private:
    std::string fName;
};

// The encoded rows of one pass and why it stopped: in these tests 1 after a normal end, 3 after a
// line that cannot be read.
struct Pass {
    std::vector<std::vector<double>> records;
    int reason;
};

Pass ReadAll(KNNIter::CSVRecordIterator& source) {
    Pass pass;
    while (source.HasMore()) {
        // HasMore has to turn false at a bad line as well as at the end, because the pointer is
        // dereferenced unchecked. The values are copied out, so the rows do not depend on that
        // record later.
        const AkCommon_820::Record* r = source.Next();
        pass.records.push_back({(*r)[0], (*r)[1], (*r)[2]});
    }
    pass.reason = source.GetFailReason();
    return pass;
}

TEST(KNNIter, LineForms) {
    // The vectors are compared with ==, which works here because the missing value equals itself,
    // unlike NaN.
    const double m = AkMV::Missing();
    struct Case {
        const char* what;
        const char* text;
        std::vector<std::vector<double>> records;
        int reason;
    };
    // Rows read before a bad line are kept: "1;7;a" followed by "1,5;7;a" yields one record and
    // reason 3. In the escape case the texts are a;b and a\b, two categories with codes 0 and 1.
    const Case cases[] = {
        {"plain", "1.5;7;a\n2;8;b\n", {{1.5, 0, 0}, {2, 1, 1}}, 1},
        {"escaped separator and escape", "1;7;a\\;b\n2;7;a\\\\b\n", {{1, 0, 0}, {2, 0, 1}}, 1},
        {"missing and empty", ".;.;x\n;;x\n", {{m, -1, 0}, {m, -1, 0}}, 1},
        {"exponent", "1e5;7;a\n", {{1e5, 0, 0}}, 1},
        {"escape before a letter", "1;7;a\n2;7;a\\b\n", {{1, 0, 0}}, 3},
        {"escape at the end", "1;7;a\\\n", {}, 3},
        {"not a number", "1;7;a\n1,5;7;a\n", {{1, 0, 0}}, 3},
        {"letters", "1x;7;a\n", {}, 3},
        {"too few fields", "1;7\n", {}, 3},
        {"too many fields", "1;7;a;b\n", {}, 3},
        {"blank line ends the pass", "1;7;a\n\n2;7;a\n", {{1, 0, 0}}, 1},
        {"trailing separator adds no field", "1;7;a;\n", {{1, 0, 0}}, 1},
    };
    for (const Case& c : cases) {
        DataFile file(c.text);
        // Each case gets a new variable list, so its codes start at 0 again.
        KNNIter::CSVRecordIterator source(Variables(), file.Name(), {"x", "n", "s"}, true);
        source.SetDelimiter(';', '\\');
        source.Open();
        const Pass pass = ReadAll(source);
        EXPECT_EQ(pass.records, c.records) << c.what;
        EXPECT_EQ(pass.reason, c.reason) << c.what;
    }
}

TEST(KNNIter, OpenPassesAndSkip) {
    DataFile file("1;7;a\n2;8;b\n3;9;c\n");
    {
        KNNIter::CSVRecordIterator source(Variables(), file.Name(), {"x", "n", "zz"}, true);
        EXPECT_EQ(source.Open(), 3) << "a column without a variable";
    }
    DataFile reordered("a;7;1\nb;8;2\nc;9;3\n");
    KNNIter::CSVRecordIterator source(Variables(), reordered.Name(), {"s", "n", "x"}, true);
    source.SetDelimiter(';', '\\');
    // A pass cannot start before Open; the same code 4 comes back after Close.
    EXPECT_EQ(source.NewPass(), 4);
    EXPECT_EQ(source.GetFailReason(), 4);
    EXPECT_EQ(source.Open(), 0);
    EXPECT_EQ(source.Skip(0), 0);
    // Skipped rows still register their categories: 7 and 8, b being second after a, take codes 0
    // and 1, so the third row's 9 and c get 2, not 0.
    EXPECT_EQ(source.Skip(2), 0);
    // Columns go to their variables whatever their order in the file.
    const AkCommon_820::Record* r = source.Next();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ((*r)[0], 3.0);
    EXPECT_EQ((*r)[1], 2.0);
    EXPECT_EQ((*r)[2], 2.0);
    // All three rows are used up, so skipping reports 1; NewPass then starts again from the first
    // row.
    EXPECT_EQ(source.Skip(1), 1);
    EXPECT_EQ(source.NewPass(), 0);
    const Pass again = ReadAll(source);
    ASSERT_EQ(again.records.size(), 3u);
    // Categories keep their codes in a new pass.
    EXPECT_EQ(again.records[0], (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(again.records[2], (std::vector<double>{3, 2, 2}));
    source.Close();
    EXPECT_EQ(source.NewPass(), 4);
    KNNIter::CSVRecordIterator missing(Variables(), file.Name() + ".gone", {"x", "n", "s"}, true);
    EXPECT_EQ(missing.Open(), 4);
}

TEST(KNNIter, ScoredCasesAddNoCategory) {
    AkXML_820::AkVarList list = Variables();
    // Encoding through the list registers a and 7 as code 0 of their variables before the scored
    // cases arrive.
    list.GetEncoderAt(2)->Encode(std::string("a"));
    list.GetEncoderAt(1)->Encode(7.0);
    KNNEncoder encoder(&list);
    std::vector<double> out;
    ASSERT_EQ(encoder.Encode({"2.5", "7", "a"}, out, 0), 0);
    EXPECT_EQ(out, (std::vector<double>{2.5, 0, 0}));
    // Unknown categories are no failure: the call returns 0, each gets -1, and the counts below
    // stay at 1.
    ASSERT_EQ(encoder.Encode({".", "8", "b"}, out, 0), 0);
    EXPECT_EQ(out, (std::vector<double>{AkMV::Missing(), -1, -1}));
    EXPECT_EQ(list.GetEncoderAt(2)->GetNumberOfCategories(), 1);
    EXPECT_EQ(list.GetEncoderAt(1)->GetNumberOfCategories(), 1);
    // The arguments are the code, then the variable's position. Variable 0 is continuous and has
    // no category text, hence the empty result.
    EXPECT_EQ(encoder.Decode(0, 1), "7");
    EXPECT_EQ(encoder.Decode(0, 2), "a");
    EXPECT_EQ(encoder.Decode(0, 0), "");
}

}  // namespace knn_iter_test
