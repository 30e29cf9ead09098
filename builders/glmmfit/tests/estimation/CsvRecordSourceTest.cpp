// The CSV-backed record source of the component tests: its records equal the rows the fixtures
// read from the same files (the codes of the variable list are the fixtures' codes), every pass
// reads the file again from disk, and blanks, unknown texts and a missing file are answered as
// a host's source answers them.

#include "AccumStatsFixture.h"

#include "CsvRecordSource.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace csv_record_source_test {

using aktest::CsvRecordSource;
using aktest::CsvVarList;
using AkCommon_820::AkMV;

// A CSV file in the temporary folder, mode 0600, removed with the object.
class TempCsv {
public:
    explicit TempCsv(const std::string& text) {
        const char* dir = std::getenv("TMPDIR");
        fPath = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/akcsvsourceXXXXXX";
        const int fd = mkstemp(fPath.data());
        EXPECT_GE(fd, 0);
        close(fd);
        Write(text);
    }
    ~TempCsv() { std::remove(fPath.c_str()); }
    void Write(const std::string& text) const { std::ofstream(fPath, std::ios::trunc) << text; }
    const std::string& Path() const { return fPath; }

private:
    std::string fPath;
};

// Dyestuff's batches and Orthodont's subjects and sexes are texts; sleepstudy's subjects are
// numbers coded as texts by the fixtures, so their codes follow the sorted texts too.
TEST(CsvRecordSource, RecordsAreTheFixtureRowsInEveryPass) {
    struct Case {
        std::string file;
        std::vector<std::string> columns;
        std::set<std::string> coded;
    };
    for (const Case& c : {Case{"Dyestuff.csv", {"Yield", "Batch"}, {"Batch"}},
                          Case{"sleepstudy.csv", {"Reaction", "Days", "Subject"}, {"Subject"}},
                          Case{"Orthodont.csv", {"distance", "age", "Subject", "Sex"}, {"Subject", "Sex"}}}) {
        const std::string path = std::string(AK_TESTDATA_DIR) + "/" + c.file;
        const std::vector<std::vector<double>> expected = accumtest::ReadRows(path, c.columns, c.coded);
        const AkXML_820::AkVarList vars = CsvVarList(path, c.columns, c.coded);
        CsvRecordSource source(path, c.columns, vars);
        for (int pass = 1; pass <= 2; ++pass) {
            EXPECT_EQ(source.ReadAll(), expected) << c.file << " pass " << pass;
            EXPECT_EQ(source.PassCount(), pass) << c.file;
            EXPECT_FALSE(source.HasMore());
            EXPECT_EQ(source.Next(), nullptr);
        }
    }
}

// A file changed between two passes is seen changed: nothing is held in memory. The
// continuous column keeps the range of the first version, as a dictionary would.
TEST(CsvRecordSource, EachPassReadsTheFileAgain) {
    TempCsv file("y,g\n1.5,b\n2.5,a\n");
    const AkXML_820::AkVarList vars = CsvVarList(file.Path(), {"g", "y"}, {"g"});
    CsvRecordSource source(file.Path(), {"g", "y"}, vars);
    EXPECT_TRUE(source.HasMore()) << "a new source stands at its first record";
    EXPECT_EQ(source.PassCount(), 0);
    EXPECT_EQ(source.ReadAll(), (std::vector<std::vector<double>>{{1, 1.5}, {0, 2.5}}));

    file.Write("y,g\n7,a\n\n8,\n9,c\n");
    ASSERT_EQ(source.NewPass(), 0);
    EXPECT_TRUE(source.HasMore());
    EXPECT_EQ((*source.Next())[1], 7.0);
    EXPECT_EQ(source.Position(), 1);
    const AkCommon_820::Record& blank = *source.Next();
    EXPECT_TRUE(AkMV::IsMissing(blank[0])) << "a blank field is missing";
    EXPECT_EQ(blank[1], 8.0);
    EXPECT_EQ((*source.Next())[0], -1.0) << "a text the dictionary does not know";
    EXPECT_FALSE(source.HasMore());
    EXPECT_EQ(source.GetFailReason(), 1);

    file.Write("y,g\n");
    EXPECT_EQ(source.NewPass(), 1) << "no record: exhausted at once";
    EXPECT_EQ(source.Next(), nullptr);
}

TEST(CsvRecordSource, AMissingFileIsAReadFailure) {
    const AkXML_820::AkVarList vars;
    CsvRecordSource source(std::string(AK_TESTDATA_DIR) + "/no_such_file.csv", {}, vars);
    EXPECT_EQ(source.NewPass(), CsvRecordSource::kReadFailure);
    EXPECT_FALSE(source.HasMore());
    EXPECT_EQ(source.Next(), nullptr);
    EXPECT_TRUE(source.ReadAll().empty());
}

}  // namespace csv_record_source_test
