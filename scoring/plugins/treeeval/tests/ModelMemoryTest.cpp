// The memory a tree model asks for per node. A wide tree of simple continuous conditions, the
// commonest form, is read twice through the model factory: once with its child nodes, once with
// the same nodes wrapped in an Extension of the root, which the reader skips. Both documents have
// the same elements and attributes, so the XML library asks for the same memory for both, and the
// difference of what the two reads ask for, per node, is what the model's nodes (each with its
// statistics and condition, and its interval in the root's split) and the reading of them ask
// for. The counter counts requests, whether or not they are given back, so the figure holds the
// short-lived requests of reading a node too (texts of the XML library's names and attributes,
// about 560 bytes a node); what the model keeps is the rest. With the bounds of every interval
// in separate values, an empty child list, predicate list and split list in every leaf and a
// default-child text in every node's statistics, and a list of its own for the one interval of
// every condition, a node asked for 1,276 bytes; without them about 1,120. With the Output-field
// map of every node's statistics, its percent and record-count lists made only when filled, and
// no value made to read each condition's number, a node asks for about 1,010. Read from these
// documents a node asked for 681 bytes with its interval held twice, in its condition and in
// the root's split; with the one range shared by both, 625.
#include "ArmedAllocationCounter.h"
#include "FactoryFixture.h"

#include "treeeval/TreeNode.h"

#include <string>

namespace model_memory_test {

using treetest::FactoryReading;

// A classification tree whose root has n leaf children, child i holding x < i + 1; with hidden
// the children sit in an Extension of the root and the model is the root alone.
std::string WideTree(int n, bool hidden) {
    std::string text = "<PMML version=\"4.1\"><DataDictionary numberOfFields=\"2\">"
                       "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
                       "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/>"
                       "<Value value=\"b\"/></DataField></DataDictionary><TreeModel functionName=\"classification\">"
                       "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"y\" usageType=\"predicted\"/>"
                       "</MiningSchema><Node score=\"a\" recordCount=\"" + std::to_string(n) + "\"><True/>";
    text += hidden ? "<Extension name=\"hidden\">" : "<Extension name=\"shown\"/>";
    for (int i = 0; i < n; ++i) {
        text += "<Node score=\"";
        text += "ab"[i % 2];
        text += "\" recordCount=\"1\"><SimplePredicate field=\"x\" operator=\"lessThan\" value=\"" +
                std::to_string(i + 1) + "\"/></Node>";
    }
    text += hidden ? "</Extension>" : "";
    // An element after the tree has both documents read whole, not while parsed (which asks the
    // XML library for less), so that they differ only by the model.
    return text + "</Node></TreeModel><Extension name=\"after\"/></PMML>";
}

class ModelMemory : public FactoryReading {
protected:
    // The bytes a read of text through the factory asks for; the model is checked to have
    // children nodes below its root.
    static unsigned long long BytesToRead(const std::string& text, int children) {
        unsigned long long bytes = 0;
        {
            AllocationCounting::ArmedCounter counter;
            std::unique_ptr<AkVelmoraScore_820::SkTreePMMLModel> model = Read(text);
            bytes = counter.Bytes();
            EXPECT_NE(model, nullptr);
            if (model != nullptr) {
                EXPECT_EQ(model->GetRoot()->GetChildCount(), children);
            }
        }
        return bytes;
    }
};

TEST_F(ModelMemory, AWideTreeAsksForFewBytesPerNode) {
    constexpr int kNodes = 10000;
    const std::string shown = WideTree(kNodes, false);
    const std::string hidden = WideTree(kNodes, true);
    BytesToRead(shown, kNodes); // the plug-in loaded, once-per-process state set up
    const double perNode =
        (static_cast<double>(BytesToRead(shown, kNodes)) - static_cast<double>(BytesToRead(hidden, 0))) / kNodes;
    EXPECT_GT(perNode, 100.0) << perNode << " bytes a node"; // the counter saw the nodes
    EXPECT_LT(perNode, 650.0) << perNode << " bytes a node";
}

} // namespace model_memory_test
