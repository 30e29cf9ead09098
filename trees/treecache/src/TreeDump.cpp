/*
 * Writes a decision tree as indented text. VisitTree on an algorithm walks the nodes from the root
 * and then prints the risk statistics. For each node, VisitNode prints its table and hands
 * competitors and surrogates to VisitSplitRule, which goes on to the children's value sets and the
 * split statistics. The depth is passed down as a tab count, one more for each nested level. The
 * tree is reached through const pointers, but rules, value sets and settings fetched from it are
 * owned and deleted here.
 */
#include "treecache/TreeDump.h"

#include <memory>
#include <ostream>

#include "statbase/core/AkDisplay.h"
#include "treecommon/SystemMissing.h"
#include "treeutil/SkUtils.h"

using tree_800::DataSample;
using tree_800::kLearningSample;
using tree_800::kTestSample;

// A null stream means the display stream (standard output unless the host points it elsewhere).
std::ostream& StreamOut(std::ostream* s) { return s != nullptr ? *s : *AkDisplay_820::GetOutStream(); }

void PrintTabs(int n, std::ostream& out) {
    for (int i = 0; i < n; ++i) out << '\t';
}

// A null algorithm and a missing root are treated alike: the message is printed and the statistics
// are left out.
void VisitTree(const tree_800::TreeAlgorithmBase* algorithm, std::ostream* s) {
    std::ostream& out = StreamOut(s);
    const tree_800::Node* root = algorithm != nullptr ? algorithm->GetRoot() : nullptr;
    if (root == nullptr) {
        out << "The tree is empty. No root node!" << std::endl;
        return;
    }
    VisitTree(root, &out);
    PrintTreeStatistics(algorithm, &out);
}

// Visits parents before children without recursion or a stack, finding the way back through the
// parent pointers. If the root has children A and B, and A has a child C, the order is root, A, C,
// B with indexes 0 to 3 and depths 0, 1, 2, 1.
void VisitTree(const tree_800::Node* root, std::ostream* s) {
    std::ostream& out = StreamOut(s);
    if (root == nullptr) return;
    const tree_800::Node* node = root;
    int depth = 0;
    int index = 0;
    while (node != nullptr) {
        VisitNode(node, depth, index++, out);
        if (node->GetNumChildren() > 0) {
            node = node->GetChild(0);
            ++depth;
            continue;
        }
        // Climb to the first ancestor with a further child.
        const tree_800::Node* next = nullptr;
        // The climb stops at the given root and does not ask for its parent, so a subtree can be
        // printed on its own. If no sibling is found by then, next stays null and the walk ends.
        while (node != root && next == nullptr) {
            const tree_800::Node* parent = node->GetParent();
            // The position among the siblings is found by comparing pointers, so a node must be
            // listed among its parent's children for this search to end.
            unsigned i = 0;
            while (parent->GetChild(i) != node) ++i;
            if (i + 1 < parent->GetNumChildren()) {
                // A sibling lies at the same level, so depth changes only on the way up.
                next = parent->GetChild(i + 1);
            } else {
                node = parent;
                --depth;
            }
        }
        node = next;
    }
}

// The node must not be null. Competitors and surrogates are printed one tab deeper than the node
// itself, and their counts appear even when they are zero.
void VisitNode(const tree_800::Node* node, int d, int index, std::ostream& out) {
    PrintTabs(d, out);
    out << "Node index " << index << std::endl;
    VisitNodeTable(node, d, out);
    PrintTabs(d, out);
    out << "Competitor information: " << node->GetNumCompetitors() << " competitors" << std::endl;
    for (unsigned i = 0; i < node->GetNumCompetitors(); ++i) {
        // The node hands over a rule that the caller must delete, and the unique_ptr does so at
        // the end of each round.
        std::unique_ptr<tree_800::SplitRuleImp> rule(node->GetCompetitor(i));
        VisitSplitRule(rule.get(), d + 1, out);
    }
    PrintTabs(d, out);
    out << "Surrogate information:" << node->GetNumSurrogates() << " surrogates" << std::endl;
    for (unsigned i = 0; i < node->GetNumSurrogates(); ++i) {
        std::unique_ptr<tree_800::SplitRuleImp> rule(node->GetSurrogate(i));
        VisitSplitRule(rule.get(), d + 1, out);
    }
    PrintTabs(d, out);
    out << "Dumb Rule: " << node->GetBiggestChildPos() << std::endl;
    out << std::endl;
}

namespace {

// The system missing value is an ordinary number to the stream, so it is recognised by equality
// and replaced by a word.
void StdDevLine(const char* label, double sd, int d, std::ostream& out) {
    PrintTabs(d, out);
    out << label;
    if (sd == systemMissingValue()) {
        out << " - missing";
    } else {
        out << sd;
    }
    out << std::endl;
}

// Every count is followed by a tab, the last one too; without bins just the label is printed.
void Bins(const char* label, const tree_800::RegInfoImp& info, int d, std::ostream& out) {
    PrintTabs(d, out);
    out << label;
    for (int b = 0; b < info.GetNumBins(); ++b) out << info.GetBinSize(b) << '\t';
    out << std::endl;
}

} // namespace

// Class information decides the layout: the mean and histogram part is tried only when there is
// none. With neither kind, the table ends after the size lines. Test sample lines appear when the
// node has test information of the same kind.
void VisitNodeTable(const tree_800::Node* node, int d, std::ostream& out) {
    PrintTabs(d, out);
    out << "Node information table:" << std::endl;
    PrintTabs(d, out);
    out << "Assignment " << node->GetAssignment() << std::endl;
    PrintTabs(d, out);
    out << "NodeSize " << node->GetNodeSize(kLearningSample) << std::endl;
    PrintTabs(d, out);
    out << "UnweightedNodeSize " << node->GetUnweightedNodeSize(kLearningSample) << std::endl;
    PrintTabs(d, out);
    // The node reports a fraction, so 0.25 is printed as 25.
    out << "Node Percentage Size " << 100 * node->GetPercentageNodeSize(kLearningSample) << std::endl;
    if (const tree_800::ClsInfoImp* cls = node->GetClsInfo(kLearningSample)) {
        PrintTabs(d, out);
        out << "Class membership ";
        for (int c = 0; c < cls->GetNumClasses(); ++c) out << cls->GetClassCount(c) << ' ';
        if (const tree_800::ClsInfoImp* test = node->GetClsInfo(kTestSample)) {
            // The class counts leave their line open, so it has to be closed before the test line
            // starts.
            out << std::endl;
            PrintTabs(d, out);
            out << "Test sample - Class membership ";
            for (int c = 0; c < test->GetNumClasses(); ++c) out << test->GetClassCount(c) << ' ';
        }
    } else if (const tree_800::RegInfoImp* reg = node->GetRegInfo(kLearningSample)) {
        PrintTabs(d, out);
        out << "Node Mean " << reg->GetMean() << std::endl;
        PrintTabs(d, out);
        out << "Node Minimum " << reg->GetMinimum() << std::endl;
        PrintTabs(d, out);
        out << "Node Maximum " << reg->GetMaximum() << std::endl;
        StdDevLine("Node Standard Deviation ", reg->GetStdDev(), d, out);
        Bins("Target category histogram counts: ", *reg, d, out);
        if (const tree_800::RegInfoImp* test = node->GetRegInfo(kTestSample)) {
            out << std::endl;
            PrintTabs(d, out);
            out << "Test sample - Node Size " << node->GetNodeSize(kTestSample) << std::endl;
            PrintTabs(d, out);
            out << "Test sample - UnweightedNodeSize " << node->GetUnweightedNodeSize(kTestSample) << std::endl;
            PrintTabs(d, out);
            out << "Test sample - Node Mean " << test->GetMean() << std::endl;
            PrintTabs(d, out);
            out << "Node Minimum " << reg->GetMinimum() << std::endl;
            PrintTabs(d, out);
            out << "Node Maximum " << reg->GetMaximum() << std::endl;
            StdDevLine("Test sample - Node Standard Deviation ", test->GetStdDev(), d, out);
            Bins("Test sample - Target category histogram counts: ", *test, d, out);
        }
    }
    // Ends the open line of class counts. After a histogram, which ends its own line, this gives
    // an empty line instead.
    out << std::endl;
}

// Prints the splitting predictor, one line for each child with the values sent there, and then the
// statistics the rule can supply. The rule must not be null.
void VisitSplitRule(const tree_800::SplitRuleImp* rule, int d, std::ostream& out) {
    PrintTabs(d, out);
    out << "Predictor index: " << rule->GetPredictorIndex() << std::endl;
    PrintTabs(d, out);
    const int n = rule->GetNumChildren();
    out << "Num Children: " << n << std::endl;
    for (int i = 0; i < n; ++i) {
        PrintTabs(d + 1, out);
        out << "child " << i << ":";
        std::unique_ptr<tree_800::ValueSet> values(rule->GetMappedValues(i));
        // The dynamic type picks the printer: a set of codes is listed, and everything else is
        // tried as a range. A null set, or one of another type, leaves the child's line without
        // values.
        if (dynamic_cast<const tree_800::NValueSet*>(values.get()) != nullptr) {
            VisitDiscreteSet(values.get(), out);
        } else {
            VisitContinuousSet(values.get(), out);
        }
        // Marks the child that receives missing values; a mapping outside 0 to n - 1 marks none.
        if (i == rule->GetMissingValueMapping()) out << " <missing>";
        out << std::endl;
    }
    out << std::endl;
    VisitSplitStatistics(rule, d, out);
    out << std::endl;
    out << std::endl;
}

// The table fixes the order of the output and the labels. A new statistic needs just a new row,
// with the last field true if an infinite value should be printed as a word.
void VisitSplitStatistics(const tree_800::SplitRuleImp* rule, int d, std::ostream& out) {
    struct Label {
        tree_800::StatisticFlag flag;
        const char* text;
        bool infinite;
    };
    static const Label labels[] = {
        {tree_800::kImprovement, "Improvement: ", false}, {tree_800::kFStatistic, "F-Value: ", true},
        {tree_800::kLeveneF, "Levene's F: ", true},       {tree_800::kChiSquare, "Chi-Square: ", false},
        {tree_800::kAssociation, "Association: ", false}, {tree_800::kPValue, "P-Value: ", false},
        {tree_800::kAdjustedPValue, "Adjusted P-Value: ", false}, {tree_800::kDF1, "DF1: ", false},
        {tree_800::kDF2, "DF2: ", false},
    };
    const double infinity = skg_800::GetInfinity();
    for (const Label& l : labels) {
        double v = 0;
        // A statistic the rule does not have is skipped together with its label.
        if (!rule->GetStatistic(l.flag, &v)) continue;
        PrintTabs(d, out);
        out << l.text;
        if (l.infinite && v == infinity) {
            out << "Inf.";
        } else {
            out << v;
        }
        out << std::endl;
    }
}

void VisitDiscreteSet(const tree_800::ValueSet* set, std::ostream& out) {
    const auto* values = dynamic_cast<const tree_800::NValueSet*>(set);
    if (values == nullptr) return;
    // Codes 1 and 3 come out as " 1 3", following straight on from the child's label.
    for (int v : values->GetCodes()) out << ' ' << v;
}

void VisitContinuousSet(const tree_800::ValueSet* set, std::ostream& out) {
    const auto* range = dynamic_cast<const tree_800::OValueSet*>(set);
    if (range == nullptr) return;
    // Round brackets stand for open or unbounded ends and square ones for closed ends. An open
    // lower end 2.5 with a closed upper end 7 gives " ( 2.5, 7]", and without a lower bound " (
    // -Inf, 7]".
    if (range->IsBoundedLeft()) {
        out << (range->IsOpenLeft() ? " ( " : " [ ") << range->GetLower() << ", ";
    } else {
        out << " ( -Inf, ";
    }
    if (range->IsBoundedRight()) {
        out << range->GetUpper() << (range->IsOpenRight() ? ")" : "]");
    } else {
        out << "+Inf )";
    }
}

// Prints the report without validation first, then a second one if the settings name a validation
// type. Null settings count as no validation. The algorithm itself must not be null, and the
// settings object is deleted on return.
void PrintTreeStatistics(const tree_800::TreeAlgorithmBase* algorithm, std::ostream* s) {
    std::ostream& out = StreamOut(s);
    std::unique_ptr<tree_800::AlgSettings> settings(algorithm->GetAlgSettings());
    PrintTreeStatistics(algorithm, tree_800::kValidationNone, out);
    const tree_800::ValidationType type =
        settings != nullptr ? settings->GetValidationSpec().GetValidationType() : tree_800::kValidationNone;
    if (type != tree_800::kValidationNone) PrintTreeStatistics(algorithm, type, out);
}

void PrintTreeStatistics(const tree_800::TreeAlgorithmBase* algorithm, tree_800::ValidationType type,
                         std::ostream& out) {
    tree_800::TreeStatistics stats;
    const AkTree_800::AkStatus status = algorithm->GetTreeStatistics(type, &stats);
    // The heading comes before the error check, so an error code can be told apart by the report
    // it belongs to.
    switch (type) {
    case tree_800::kValidationNone: out << "PrintTreeStatistics: VALIDATIONTYPE_NONE" << std::endl; break;
    case tree_800::kValidationTestSample: out << "PrintTreeStatistics: VALIDATIONTYPE_TEST_SAMPLE" << std::endl; break;
    case tree_800::kValidationCross: out << "PrintTreeStatistics: VALIDATIONTYPE_CROSSVALIDATION" << std::endl; break;
    default: break;
    }
    if (status.GetErrorCode() != 0) {
        out << "Error " << status.GetErrorCode() << std::endl;
        return;
    }
    const double missing = systemMissingValue();
    out << std::endl;
    out << "tree risk : ";
    if (stats.GetRisk() == missing) {
        out << "sysmis";
    } else {
        out << stats.GetRisk();
    }
    out << std::endl;
    out << "std for tree risk : ";
    if (stats.GetStdError() == missing) {
        out << "sysmis";
    } else {
        out << stats.GetStdError();
    }
    out << std::endl;
    // A matrix of classes makes sense for a classification tree alone, so other trees end here.
    if (!algorithm->HasClassificationTree()) return;
    out << std::endl;
    out << "Misclassification Matrix:" << std::endl;
    const tree_800::Node* root = algorithm->GetRoot();
    const tree_800::ClsInfoImp* info = root != nullptr ? root->GetClsInfo(kLearningSample) : nullptr;
    // The matrix size comes from the root's learning sample. Without a root or its class
    // information, n is 0 and nothing follows the title.
    const int n = info != nullptr ? info->GetNumClasses() : 0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const double v = stats.GetMisclassification(i, j);
            if (v == missing) {
                // Every cell starts with a tab, so the rows line up whether they hold numbers or
                // the word.
                out << "\tsysmis";
            } else {
                out << '\t' << v;
            }
        }
        out << std::endl;
    }
}
