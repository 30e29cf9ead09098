#ifndef TREEEVAL_TESTS_SURROGATETREE_H
#define TREEEVAL_TESTS_SURROGATETREE_H

// The hand-built tree of the walk tests. Fields x, y (continuous), c (categorical a, b, c) and
// the target T (A, B; priors A 0.45, B 0.55). Node identifiers, record totals and shares:
//
//   "0" 100 (A .48, B .52) default child "2"
//    ├─ surrogate(x <= 5, y <= 3) → "1" 30 (A .2, B .8)                 leaf, B, 25/32
//    └─ surrogate(x > 5,  y > 3)  → "2" 70 (A .6, B .4) default "4"      A, 43/72
//                                    ├─ c equal a        → "3" 40 (A .75, B .25) leaf, A, 31/42
//                                    └─ c isIn (b c)     → "4" 30 (A .4, B .6)   leaf, B, 19/32
//
// Confidences are the nodes' Laplace confidences over the two pairs, (c + 1) / (n + 2).
#include "TreeFixture.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ValueProbability.h"
#include "pmmlcore/ValueProbabilitySet.h"

namespace treetest {

const char* const kSurrogateDictionary =
    "<DataDictionary>"
    "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"c\" optype=\"categorical\" dataType=\"string\">"
    "<Value value=\"a\"/><Value value=\"b\"/><Value value=\"c\"/></DataField>"
    "<DataField name=\"T\" optype=\"categorical\" dataType=\"string\"><Value value=\"A\"/><Value value=\"B\"/></DataField>"
    "</DataDictionary>";

// The document and the model built on it (the document must outlive nothing but the build).
struct SurrogateTree {
    std::unique_ptr<TreeDocument> document;
    std::unique_ptr<SkTreePMMLModel> model;
};

inline SurrogateTree MakeSurrogateTree() {
    SurrogateTree tree;
    tree.document = std::make_unique<TreeDocument>(
        kSurrogateDictionary,
        std::vector<std::string>{Compound("surrogate", {Simple("x", "lessOrEqual", "5"), Simple("y", "lessOrEqual", "3")}),
                                 Compound("surrogate", {Simple("x", "greaterThan", "5"), Simple("y", "greaterThan", "3")}),
                                 Simple("c", "equal", "a"),
                                 "<SimpleSetPredicate field=\"c\" booleanOperator=\"isIn\"><Array type=\"string\">b c"
                                 "</Array></SimpleSetPredicate>"});
    TreeDocument& document = *tree.document;
    auto* priors = new ValueProbabilitySet();
    priors->Add(new ValueProbability(new StringValue("A"), 0.45));
    priors->Add(new ValueProbability(new StringValue("B"), 0.55));
    document.Data()->GetVar("T")->SetValueProbabilities(priors);
    tree.model = MakeModel(document, "T", {"x", "y", "c"});

    auto* rootStats = ClsStats("0", "B", {{"A", 0.48}, {"B", 0.52}}, 100);
    rootStats->SetDefaultChild("2");
    auto* innerStats = ClsStats("2", "A", {{"A", 0.6}, {"B", 0.4}}, 70);
    innerStats->SetDefaultChild("4");
    TreeNode* inner = Node(innerStats, {{document.Predicate(2), Node(ClsStats("3", "A", {{"A", 0.75}, {"B", 0.25}}, 40))},
                                        {document.Predicate(3), Node(ClsStats("4", "B", {{"A", 0.4}, {"B", 0.6}}, 30))}});
    tree.model->SetRoot(Node(rootStats, {{document.Predicate(0), Node(ClsStats("1", "B", {{"A", 0.2}, {"B", 0.8}}, 30))},
                                         {document.Predicate(1), inner}}));
    return tree;
}

// A value of x, y or c; blank is the system-missing number (x, y) or the empty text, which is
// no category (c).
struct Inputs {
    const char* x;
    const char* y;
    const char* c;
};

inline void Fill(CaseRecord& record, const Inputs& in) {
    for (const auto& [name, text] : {std::pair<const char*, const char*>{"x", in.x}, {"y", in.y}}) {
        if (record.Get(name) == nullptr) record.Add(name, new NumericValue(0.0));
        if (*text == '\0') {
            record.SetMissingValue(name);
        } else {
            record.SetValue(name, std::stod(text));
        }
    }
    if (record.Get("c") == nullptr) record.Add("c", new StringValue(""));
    record.SetValue("c", std::string(in.c));
}

} // namespace treetest

#endif
