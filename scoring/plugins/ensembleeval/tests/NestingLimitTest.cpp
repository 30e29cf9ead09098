// Nested segmentations refused at the nesting limit from one reading of the document: the
// ensemble reader walks the segments' MiningModels before it writes and reads any segment's
// document (each level's document held every level below it, so a deep nesting was parsed again
// at each level up to the limit), and the walk finds the deepest path whichever segment holds it.
#include "EnsembleDocuments.h"

#include "ensembleeval/MiningTranslator.h"

#include "ArmedAllocationCounter.h"
#include "ParsedDocument.h"
#include "SmallStackThread.h"
#include "ThrownMessage.h"

using namespace AkVelmoraScore_820;

namespace ensembletest {
namespace nesting_limit_test {

const char* const kSchema = "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>";

std::string Leaf(int score) {
    return "<TreeModel functionName=\"regression\">" + std::string(kSchema) + "<Node score=\"" + std::to_string(score) +
           "\"><True/></Node></TreeModel>";
}

// A MiningModel whose segments hold the given models, each segment led by an Extension when
// asked (the reading passes over it to the predicate and the model).
std::string Mining(const std::vector<std::string>& members, bool extensions = false) {
    std::string text = "<MiningModel functionName=\"regression\">" + std::string(kSchema) +
                       "<Segmentation multipleModelMethod=\"average\">";
    for (const std::string& member : members) {
        text += std::string("<Segment>") + (extensions ? "<Extension name=\"note\"/>" : "") + "<True/>" + member + "</Segment>";
    }
    return text + "</Segmentation></MiningModel>";
}

// levels MiningModels, each the only segment of the one above, around a leaf answering 4.
std::string Chain(int levels, bool extensions = false) {
    std::string model = Leaf(4);
    for (int d = 0; d < levels; ++d) model = Mining({model}, extensions);
    return model;
}

std::string Document(const std::string& model) {
    return "<PMML version=\"4.1\"><Header/><DataDictionary><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
           "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/></DataDictionary>" + model + "</PMML>";
}

class NestingLimit : public FactoryReading {
protected:
    // The reading's outcome ("ok" or the message) on a host-sized stack.
    static std::string Outcome(const std::string& document) {
        std::string outcome = "not run";
        EXPECT_TRUE(smallstack::RunWithStack(smallstack::kHostStackBytes, [&] {
            outcome = thrown::Outcome([&] {
                std::istringstream in(document);
                std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, kModelNames, "UTF-8"));
            });
        }));
        return outcome;
    }
};

constexpr int kMax = MiningTranslator::kMaxSegmentationDepth;
const char* const kRefused = "E260221(Segmentation)";

TEST_F(NestingLimit, TheDeepestPathOfAnySegmentCounts) {
    const struct {
        const char* what;
        std::string model;
        const char* outcome;
    } cases[] = {
        {"the limit in a later segment", Mining({Leaf(1), Chain(kMax - 1), Leaf(2)}), "ok"},
        {"one past it in a later segment", Mining({Leaf(1), Leaf(2), Chain(kMax)}), kRefused},
        {"one past it under Extensions", Chain(kMax + 1, true), kRefused},
        {"the limit under Extensions", Chain(kMax, true), "ok"},
        {"one past it below a wide level", Mining({Mining({Leaf(1), Chain(kMax - 1)}), Leaf(3)}), kRefused},
        {"wide levels within the limit", Mining({Mining({Leaf(1), Chain(kMax - 2)}), Chain(kMax - 1)}), "ok"},
    };
    for (const auto& c : cases) EXPECT_EQ(Outcome(Document(c.model)), c.outcome) << c.what;
}

// Refusing a nesting of 300 levels costs about one parse of the document: the reader used to
// write and parse the document of each level's segment, every level below it included, up to the
// limit. Counted in allocations (the XML library's DOM makes every node and attribute with one).
TEST_F(NestingLimit, ADeepNestingIsRefusedFromOneReading) {
    const std::string document = Document(Chain(300));
    long parse = 0;
    {
        AllocationCounting::ArmedCounter counter;
        ParsedDocument parsed(document);
        parse = counter.Count();
    }
    ASSERT_GT(parse, 0) << "the test binary does not count allocations";
    long refusal = 0;
    std::string outcome;
    {
        AllocationCounting::ArmedCounter counter;
        outcome = Outcome(document);
        refusal = counter.Count();
    }
    EXPECT_EQ(outcome, kRefused);
    EXPECT_LT(refusal, 3 * parse) << refusal << " allocations to refuse, " << parse << " to parse the document once";
}

} // namespace nesting_limit_test
} // namespace ensembletest
