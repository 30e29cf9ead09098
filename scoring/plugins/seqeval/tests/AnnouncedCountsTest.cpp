// A lattice whose counts announce far more items, item sets and sequences than it holds is refused
// before anything is sized by them. This file replaces the binary's global allocation functions to
// record the largest single request.
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"

#include "ArmedAllocationCounter.h"
#include "CountingOperatorNew.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace announced_counts_test {

using namespace AkVelmoraScore_820;

// The first message id of the refusal of a lattice; 0 when it reads.
int RefusalId(const std::string& text) {
    VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR);
    std::istringstream in(text);
    try {
        std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, {"SeqAssociationLattice"}, "UTF-8"));
    } catch (const VlmException& e) {
        return e.GetMessages().empty() ? static_cast<int>(e.GetErrorCode()) : e.GetMessages().front().messageId;
    }
    return 0;
}

// One item, one item set and a level 1 of one sequence, with the counts given.
std::string Lattice(const std::string& items, const std::string& sets, const std::string& level1) {
    return "<SequentialAssociationLattice version=\"1\"><SeqAssociationLattice><SeqInputStats numberOfSequences=\"1\" "
           "numberOfSets=\"" + sets + "\" maxSequenceSize=\"1\" numberOfItems=\"" + items + "\"/>"
           "<Item id=\"1\" value=\"7\"/><Itemset id=\"1\" numberOfItems=\"1\"><ItemRef itemRef=\"1\"/></Itemset>"
           "<LatticeLevel level=\"0\" numberOfSequences=\"0\"/>"
           "<LatticeLevel level=\"1\" numberOfSequences=\"" + level1 + "\"><Sequence occurrence=\"2\" numberOfSets=\"1\">"
           "<ItemsetRef itemsetRef=\"1\"/><SeqAdjacentList numberOfAdjacentItems=\"0\"/></Sequence></LatticeLevel>"
           "</SeqAssociationLattice></SequentialAssociationLattice>";
}

TEST(AnnouncedCounts, AreCheckedAgainstTheDocumentBeforeSizing) {
    EXPECT_EQ(RefusalId(Lattice("1", "1", "1")), 0);
    // Each count asked for some hundreds of megabytes before the document ran out.
    const struct {
        const char* what;
        std::string document;
    } cases[] = {
        {"items", Lattice("100000000", "1", "1")},
        {"item sets", Lattice("1", "100000000", "1")},
        {"sequences of a level", Lattice("1", "1", "100000000")},
    };
    for (const auto& c : cases) {
        AllocationCounting::ArmedCounter counter;
        EXPECT_EQ(RefusalId(c.document), 260114) << c.what;
        EXPECT_LT(counter.Largest(), 1ULL << 24) << c.what << ": the largest request";
    }
}

} // namespace announced_counts_test
