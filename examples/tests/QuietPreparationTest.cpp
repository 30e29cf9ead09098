// The automatic data preparation keeps quiet as the builders of the round-trip table do: with the
// display stream pointed at a buffer, a build and an export on the iris data (one value missing)
// write nothing to standard output, caught at the file descriptor.
#include "prepfit/component/ADPComponent.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkVariable.h"

#include "DataTable.h"
#include "DescriptorCapture.h"
#include "DisplayCapture.h"
#include "VectorRawRecordSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace quiet_preparation_test {

using AkXML_820::IAkVariable;

TEST(QuietPreparation, BuildAndExportWriteNothingToStandardOutput) {
    const roundtrip::DataTable t = roundtrip::ReadTable(std::string(AK_TESTDATA_DIR) + "/iris.csv");
    // The row count is checked before the loops because the one blank cell sits in record 7: a
    // shorter table would pass through without a missing value.
    ASSERT_EQ(t.raw.size(), 150u);
    AkXML_820::AkVarList dictionary;
    for (std::size_t c = 0; c < t.names.size(); ++c) {
        if (t.IsText(c)) {
            // AddCatVar returns the new variable's index, used at once to set its storage.
            // Variables are added in table order, so cell c of a record below belongs to variable
            // c.
            const int i = dictionary.AddCatVar(t.names[c], t.names[c], t.levels[c], IAkVariable::TargetRole);
            dictionary.GetVarAt(i)->SetVariableStorage(IAkVariable::StringStorage);
        } else {
            const int i = dictionary.AddContVar(t.names[c], t.names[c], IAkVariable::InputRole);
            dictionary.GetVarAt(i)->SetVariableStorage(IAkVariable::RealStorage);
        }
    }
    aktest::VectorRawRecordSource source;
    for (std::size_t r = 0; r < t.raw.size(); ++r) {
        aktest::VectorRawRecordSource::Row row;
        for (std::size_t c = 0; c < t.names.size(); ++c) {
            // Text cells go in as level texts, looked up by the table's code, and numbers as they
            // are. Only record 7 (the eighth), column 0, is blank.
            if (t.IsText(c))
                row.push_back(aktest::RawText(t.levels[c][static_cast<std::size_t>(t.coded[r][c])]));
            else if (r == 7 && c == 0)
                row.push_back(aktest::RawMissing(2));
            else
                row.push_back(aktest::RawReal(t.raw[r][c]));
        }
        source.Add(row);
    }

    // Declared outside the lambda because an ASSERT inside it leaves the lambda only. After such a
    // failure the text stays empty and the search for "<PMML" fails too.
    std::string document;
    // The descriptor capture starts after the table is read and spans both the build and the
    // export.
    aktest::DescriptorCapture output;
    ASSERT_TRUE(output.Ok());
    displaytest::Captured([&] {
        AkXML_820::AkSettings settings;
        AkADP_8_0_0::ADPFactory factory;
        std::unique_ptr<AkCommon_820::IAkAlgorithm> algorithm(factory.CreateAkAlgorithm(settings, dictionary));
        ASSERT_NE(algorithm, nullptr);
        ASSERT_FALSE(algorithm->BuildModel(source, nullptr).IsError());
        std::ostringstream out;
        ASSERT_TRUE(algorithm->ExportModel(out, nullptr).IsOK());
        document = out.str();
    });
    EXPECT_EQ(output.Text(), "");
    EXPECT_NE(document.find("<PMML"), std::string::npos);
}

} // namespace quiet_preparation_test
