// The segments of a forest read the plain numbers of a record once for all of them. Worked by
// hand over three one-split trees of which only the first reads a field the plain way: the
// answers must be each tree's own, whatever the others read, for records set in place one after
// another, for missing values, for a field with a missing-value code and for a derived field,
// and a member scored on its own afterwards reads the record itself.
#include "EnsembleDocuments.h"

#include "ensembleeval/MiningModelResults.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"

#include <cmath>

using namespace AkVelmoraScore_820;

namespace ensembletest {
namespace shared_reading_test {

// A tree over A and B that splits on field at 'at': P(A) = below at or under it, above over it,
// and the root's 0.5 when field is missing (no child holds).
std::string SplitTree(const std::string& field, double at, double below, double above,
                      const std::string& transformations = "") {
    std::ostringstream out;
    auto leaf = [&out](const std::string& op, const std::string& name, double split, double a) {
        out << "<Node score=\"" << (a >= 0.5 ? "A" : "B") << "\" recordCount=\"10\"><SimplePredicate field=\"" << name
            << "\" operator=\"" << op << "\" value=\"" << split << "\"/>"
            << "<ScoreDistribution value=\"A\" recordCount=\"" << 10 * a << "\" probability=\"" << a << "\"/>"
            << "<ScoreDistribution value=\"B\" recordCount=\"" << 10 * (1 - a) << "\" probability=\"" << 1 - a
            << "\"/></Node>";
    };
    out << "<Segment><True/><TreeModel functionName=\"classification\" noTrueChildStrategy=\"returnLastPrediction\">"
        << "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"z\"/>"
        << "<MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>" << transformations
        << "<Node score=\"A\" recordCount=\"20\"><True/>"
        << "<ScoreDistribution value=\"A\" recordCount=\"10\" probability=\"0.5\"/>"
        << "<ScoreDistribution value=\"B\" recordCount=\"10\" probability=\"0.5\"/>";
    leaf("lessOrEqual", field, at, below);
    leaf("greaterThan", field, at, above);
    out << "</Node></TreeModel></Segment>";
    return out.str();
}

// x has the missing-value code -1; z is a plain number; the third tree splits on 2 z, derived
// in its own transformations.
std::string ForestDocument() {
    const std::string doubled =
        "<LocalTransformations><DerivedField name=\"zz\" optype=\"continuous\" dataType=\"double\">"
        "<Apply function=\"*\"><Constant>2</Constant><FieldRef field=\"z\"/></Apply></DerivedField>"
        "</LocalTransformations>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\">"
           "<Header/><DataDictionary numberOfFields=\"3\">"
           "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"><Value value=\"-1\" property=\"missing\"/>"
           "</DataField>"
           "<DataField name=\"z\" optype=\"continuous\" dataType=\"double\"/>"
           "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\"><Value value=\"A\"/><Value value=\"B\"/>"
           "</DataField></DataDictionary>"
           "<MiningModel functionName=\"classification\"><MiningSchema><MiningField name=\"x\"/>"
           "<MiningField name=\"z\"/><MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>"
           "<Segmentation multipleModelMethod=\"average\">" +
           SplitTree("z", 5, 0.9, 0.2) + SplitTree("x", 0, 0.6, 0.3) + SplitTree("zz", 4, 1.0, 0.0, doubled) +
           "</Segmentation></MiningModel></PMML>\n";
}

double ProbabilityOfA(const ScoreResult* result) {
    const auto* classes = dynamic_cast<const ScoreClsResult*>(result);
    const StringValue a("A");
    return classes != nullptr ? classes->GetPercent(&a) : NAN;
}

class SharedReading : public FactoryReading {};

TEST_F(SharedReading, EveryTreeAnswersForWhatItReads) {
    auto forest = Read(ForestDocument());
    ASSERT_NE(forest, nullptr);
    const double missing = NumericValue::GetSysmisValue();
    // x, z and the three trees' P(A): z <= 5 (0.9, 0.2); x <= 0 (0.6, 0.3), -1 missing (0.5);
    // 2 z <= 4 (1.0, 0.0); a missing z gives the first and third trees 0.5.
    struct Case {
        double x, z;
        double first, second, third;
    };
    const Case cases[] = {
        {-1, 1, 0.9, 0.5, 1.0},      {3, 7, 0.2, 0.3, 0.0},   {0.5, missing, 0.5, 0.3, 0.5},
        {-1, 2.5, 0.9, 0.5, 0.0},    {-2, 2, 0.9, 0.6, 1.0},  {missing, 6, 0.2, 0.5, 0.0},
    };
    // One record set in place, as a host scoring a stream does: each record's numbers are its own.
    CaseRecord record;
    record.Add("x", new NumericValue(0.0));
    record.Add("z", new NumericValue(0.0));
    ScoreResult* result = nullptr;
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            record.SetValue(0, c.x);
            record.SetValue(1, c.z);
            ASSERT_TRUE(forest->GetScore(&record, result, false).IsOK()) << c.x << " " << c.z;
            const double a = (c.first + c.second + c.third) / 3.0;
            EXPECT_NEAR(ProbabilityOfA(result), a, 1e-15) << c.x << " " << c.z;
            EXPECT_EQ(result->GetPrediction()->GetString(), a >= 0.5 ? "A" : "B") << c.x << " " << c.z;
        }
    }
    delete result;
}

TEST_F(SharedReading, AMemberScoredOnItsOwnReadsTheRecordItself) {
    auto forest = Read(ForestDocument());
    ASSERT_NE(forest, nullptr);
    CaseRecord record;
    record.Add("x", new NumericValue(3.0));
    record.Add("z", new NumericValue(7.0));
    ScoreResult* result = nullptr;
    ASSERT_TRUE(forest->GetScore(&record, result, false).IsOK());
    EXPECT_NEAR(ProbabilityOfA(result), (0.2 + 0.3 + 0.0) / 3.0, 1e-15);
    // The same record changed after the ensemble scored it, then given to the first tree alone.
    record.SetValue(1, 1.0);
    ScoreResult* member = nullptr;
    ASSERT_TRUE(forest->GetSegmentModels()[0]->GetScore(&record, member, false).IsOK());
    EXPECT_EQ(member->GetPrediction()->GetString(), "A");
    EXPECT_DOUBLE_EQ(ProbabilityOfA(member), 0.9);
    // Another record of the same layout.
    CaseRecord other;
    other.Add("x", new NumericValue(0.0));
    other.Add("z", new NumericValue(9.0));
    ASSERT_TRUE(forest->GetSegmentModels()[0]->GetScore(&other, member, false).IsOK());
    EXPECT_DOUBLE_EQ(ProbabilityOfA(member), 0.2);
    // And the ensemble again with the changed record.
    ASSERT_TRUE(forest->GetScore(&record, result, false).IsOK());
    EXPECT_NEAR(ProbabilityOfA(result), (0.9 + 0.3 + 1.0) / 3.0, 1e-15);
    delete member;
    delete result;
}

// A tree over A and B splitting z at 5 whose missing values go to the default child, the one
// below; schema holds the attributes of its MiningField of z.
std::string DefaultChildTree(double below, double above, const std::string& schema) {
    std::ostringstream out;
    auto leaf = [&out](const char* id, const char* op, double a) {
        out << "<Node id=\"" << id << "\" score=\"" << (a >= 0.5 ? "A" : "B") << "\" recordCount=\"10\">"
            << "<SimplePredicate field=\"z\" operator=\"" << op << "\" value=\"5\"/>"
            << "<ScoreDistribution value=\"A\" recordCount=\"" << 10 * a << "\" probability=\"" << a << "\"/>"
            << "<ScoreDistribution value=\"B\" recordCount=\"" << 10 * (1 - a) << "\" probability=\"" << 1 - a
            << "\"/></Node>";
    };
    out << "<Segment><True/><TreeModel functionName=\"classification\" missingValueStrategy=\"defaultChild\">"
        << "<MiningSchema><MiningField name=\"z\"" << schema << "/>"
        << "<MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>"
        << "<Node score=\"A\" recordCount=\"20\" defaultChild=\"lo\"><True/>"
        << "<ScoreDistribution value=\"A\" recordCount=\"10\" probability=\"0.5\"/>"
        << "<ScoreDistribution value=\"B\" recordCount=\"10\" probability=\"0.5\"/>";
    leaf("lo", "lessOrEqual", below);
    leaf("hi", "greaterThan", above);
    out << "</Node></TreeModel></Segment>";
    return out.str();
}

// A NaN read once for the forest is a missing value of every tree that reads it, and a
// replacement of one tree's MiningField is that tree's alone: the first tree, read the shared
// way, sends a missing or NaN z to its default child (0.9); the second replaces it by 7 (0.3).
TEST_F(SharedReading, NaNIsMissingAndAReplacementIsTheTreesOwn) {
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\">"
        "<Header/><DataDictionary numberOfFields=\"2\">"
        "<DataField name=\"z\" optype=\"continuous\" dataType=\"double\"/>"
        "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\"><Value value=\"A\"/><Value value=\"B\"/>"
        "</DataField></DataDictionary>"
        "<MiningModel functionName=\"classification\"><MiningSchema><MiningField name=\"z\"/>"
        "<MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>"
        "<Segmentation multipleModelMethod=\"average\">" +
        DefaultChildTree(0.9, 0.2, "") + DefaultChildTree(0.6, 0.3, " missingValueReplacement=\"7\"") +
        "</Segmentation></MiningModel></PMML>\n";
    auto forest = Read(document);
    ASSERT_NE(forest, nullptr);
    const struct {
        double z;
        double first, second;
    } cases[] = {
        {1, 0.9, 0.6},
        {7, 0.2, 0.3},
        {NumericValue::GetSysmisValue(), 0.9, 0.3},
        {std::nan(""), 0.9, 0.3},
        {5, 0.9, 0.6},
    };
    CaseRecord record;
    record.Add("z", new NumericValue(0.0));
    ScoreResult* result = nullptr;
    for (const auto& c : cases) {
        record.SetValue(0, c.z);
        ASSERT_TRUE(forest->GetScore(&record, result, false).IsOK()) << c.z;
        EXPECT_NEAR(ProbabilityOfA(result), (c.first + c.second) / 2.0, 1e-15) << c.z;
    }
    delete result;
}

} // namespace shared_reading_test
} // namespace ensembletest
