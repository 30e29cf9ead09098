// The segments of a MiningModel are read from the document the factory parsed: each segment's
// model gets a document of its own, built from the elements, and the factory reads that document
// as it stands. Each segment used to be written out as text, pre-scanned and parsed again, which
// cost more than reading the segment's tree as a document of its own. Counted in allocations
// (the XML library's parser and DOM make every reader, buffer, node and attribute with one).
#include "EnsembleDocuments.h"

#include "ArmedAllocationCounter.h"

#include "ensembleeval/MiningModelResults.h"

#include "xmlparse/AkXPlatformInit.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"

using namespace AkVelmoraScore_820;

namespace ensembletest {
namespace segment_reading_test {

const char* const kDictionary =
    "<DataDictionary numberOfFields=\"3\"><DataField name=\"x0\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"x1\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/><Value value=\"b\"/>"
    "<Value value=\"c\"/></DataField></DataDictionary>";
const char* const kSchema = "<MiningSchema><MiningField name=\"x0\"/><MiningField name=\"x1\"/>"
                            "<MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>";

// A tree of seven nodes as a forest's member is written; cut moves its splits.
std::string Tree(int cut) {
    const std::string at = std::to_string(cut);
    auto leaf = [&](const char* score, const char* op) {
        return std::string("<Node score=\"") + score + "\" recordCount=\"9\"><SimplePredicate field=\"x1\" operator=\"" + op +
               "\" value=\"" + at + "\"/><ScoreDistribution value=\"a\" recordCount=\"6\"/>"
               "<ScoreDistribution value=\"b\" recordCount=\"2\"/><ScoreDistribution value=\"c\" recordCount=\"1\"/></Node>";
    };
    auto inner = [&](const char* score, const char* op, const char* left, const char* right) {
        return std::string("<Node score=\"") + score + "\" recordCount=\"18\"><SimplePredicate field=\"x0\" operator=\"" + op +
               "\" value=\"" + at + "\"/>" + leaf(left, "lessThan") + leaf(right, "greaterOrEqual") + "</Node>";
    };
    return "<TreeModel functionName=\"classification\">" + std::string(kSchema) + "<Node score=\"a\"><True/>" +
           inner("a", "lessThan", "a", "b") + inner("c", "greaterOrEqual", "c", "b") + "</Node></TreeModel>";
}

std::string Ensemble(int segments) {
    std::string text = "<PMML version=\"4.1\"><Header/>" + std::string(kDictionary) +
                       "<MiningModel functionName=\"classification\">" + kSchema +
                       "<Segmentation multipleModelMethod=\"majorityVote\">";
    for (int s = 0; s < segments; ++s) text += "<Segment id=\"" + std::to_string(s + 1) + "\"><True/>" + Tree(s % 7) + "</Segment>";
    return text + "</Segmentation></MiningModel></PMML>";
}

class SegmentReading : public FactoryReading {
protected:
    static long AllocationsOf(const std::string& document, const std::vector<std::string>& names) {
        AllocationCounting::ArmedCounter counter;
        std::istringstream in(document);
        std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, names, "UTF-8"));
        EXPECT_NE(model, nullptr);
        return counter.Count();
    }
};

// Each further segment costs well under reading its tree as a document of its own (about 0.4 of
// it): the old road read each segment that way besides copying it and writing it out (1.1). The
// XML library is held initialised throughout, as the factory holds it while it reads segments.
TEST_F(SegmentReading, ASegmentCostsLessThanADocumentOfItsTree) {
    const AkXML_820::AkXPlatformInit platform;
    const std::string treeDocument = "<PMML version=\"4.1\"><Header/>" + std::string(kDictionary) + Tree(3) + "</PMML>";
    long alone = 0;
    for (int pass = 0; pass < 2; ++pass) alone = AllocationsOf(treeDocument, {"TreeModel"});
    ASSERT_GT(alone, 0) << "the test binary does not count allocations";
    const long few = AllocationsOf(Ensemble(20), kModelNames);
    const long many = AllocationsOf(Ensemble(60), kModelNames);
    const double perSegment = static_cast<double>(many - few) / 40.0;
    EXPECT_LT(perSegment, 0.6 * static_cast<double>(alone))
        << perSegment << " allocations a segment, " << alone << " to read one segment's tree alone";
}

// The segments built from the parsed document answer as the trees do one by one: a majority of
// seven trees whose cuts move from 0 to 6 (a record goes left below the cut).
TEST_F(SegmentReading, TheSegmentsVoteAsTheirTrees) {
    const std::unique_ptr<MiningModel> model = Read(Ensemble(7));
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetSegmentModels().size(), 7u);
    const struct {
        double x0, x1;
        const char* vote;
    } cases[] = {
        // x0 = 2.5, x1 = 2.5: cuts 0-2 right, right (b); cuts 3-6 left, left (a).
        {2.5, 2.5, "a"},
        // x0 = 4.5, x1 = 0.5: cut 0 right, right (b); cuts 1-4 right, left (c); cuts 5-6 left, left (a).
        {4.5, 0.5, "c"},
        // x0 = 0.5, x1 = 4.5: cut 0 right, right (b); cuts 1-4 left, right (b); cuts 5-6 left, left (a).
        {0.5, 4.5, "b"},
    };
    for (const auto& c : cases) {
        CaseRecord record;
        record.Add("x0", new NumericValue(c.x0));
        record.Add("x1", new NumericValue(c.x1));
        ScoreResult* raw = nullptr;
        ASSERT_TRUE(model->GetScore(&record, raw, false).IsOK()) << c.x0 << " " << c.x1;
        std::unique_ptr<ScoreResult> result(raw);
        const auto* answer = dynamic_cast<const MiningClsResult*>(result.get());
        ASSERT_NE(answer, nullptr);
        ASSERT_NE(answer->GetPrediction(), nullptr);
        EXPECT_EQ(answer->GetPrediction()->GetString(), c.vote) << c.x0 << " " << c.x1;
    }
}

} // namespace segment_reading_test
} // namespace ensembletest
