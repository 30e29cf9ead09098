#ifndef TREEEVAL_TESTS_OLDTREEGOLDEN_H
#define TREEEVAL_TESTS_OLDTREEGOLDEN_H

// The records of data/old_tree_records.csv scored by a model of the worked old-format tree
// (built by hand in OldTreeTest.cpp, read from data/old_tree.xml in TreeDocumentTest.cpp),
// through one record and one reused result, against the hand-worked answers: prediction,
// confidence (to 1e-15), node identifier and the two percents.
#include "TreeFixture.h"

#include "QuotedCsv.h"

#include "pmmlcore/CaseRecord.h"

namespace treetest {

inline void ExpectOldTreeGolden(ScoreModel& model) {
    const quotedcsv::CsvTable golden = quotedcsv::ReadCsvFile(AK_SOURCE_TESTS_DIR "/data/old_tree_records.csv");
    ASSERT_EQ(golden.rows.size(), 10u);
    CaseRecord record;
    ScoreResult* result = nullptr;
    for (const quotedcsv::CsvRow& row : golden.rows) {
        const std::string& path = row[static_cast<size_t>(golden.Column("path"))].text;
        SCOPED_TRACE(path);
        // A blank number is the system-missing value; a blank color is no value at all.
        for (const char* name : {"age", "income"}) {
            const quotedcsv::CsvField& field = row[static_cast<size_t>(golden.Column(name))];
            if (record.Get(name) == nullptr) record.Add(name, new NumericValue(0.0));
            if (field.IsBlank()) {
                record.SetMissingValue(name);
            } else {
                record.SetValue(name, quotedcsv::ParseNumber(field.text));
            }
        }
        const quotedcsv::CsvField& color = row[static_cast<size_t>(golden.Column("color"))];
        if (color.IsBlank()) {
            record.Remove("color");
        } else {
            record.Add("color", new StringValue(color.text));
        }
        ASSERT_TRUE(model.GetScore(&record, result, false).IsOK());
        const auto* answer = dynamic_cast<const TreeClsResult*>(result);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(PredictionText(answer), row[static_cast<size_t>(golden.Column("prediction"))].text);
        EXPECT_NEAR(answer->GetConfidence(),
                    quotedcsv::ParseNumber(row[static_cast<size_t>(golden.Column("confidence"))].text), 1e-15);
        EXPECT_EQ(answer->GetNodeID(), row[static_cast<size_t>(golden.Column("node"))].text);
        ASSERT_EQ(answer->GetAllValuePercent().size(), 2u);
        EXPECT_EQ(answer->GetAllValuePercent()[0].first->GetString(), "yes");
        EXPECT_DOUBLE_EQ(answer->GetAllValuePercent()[0].second,
                         quotedcsv::ParseNumber(row[static_cast<size_t>(golden.Column("pct_yes"))].text));
        EXPECT_DOUBLE_EQ(answer->GetAllValuePercent()[1].second,
                         quotedcsv::ParseNumber(row[static_cast<size_t>(golden.Column("pct_no"))].text));
    }
    delete result;
}

} // namespace treetest

#endif
