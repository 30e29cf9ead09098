// Derived-field names and questions about a variable list, and the element name search.

#include "neuralfit/variables/NNVarList.h"
#include "neuralfit/xml/NNVarListVisiter.h"
#include "neuralfit/xml/NNXMLElement.h"
#include "neuralfit/xml/NNXMLTags.h"
#include "statbase/xml/ExportFormat.h"
#include "statbase/xml/XMLElement.h"

#include <gtest/gtest.h>

namespace nnxml_visit_test {

using AkNeural_820::NNVarList;
using AkNeural_820::NNVarListVisiter;
using AkNeural_820::NNXMLElement;
using AkNeural_820::NNXMLVisitor;
using V = AkNeural_820::INNVariable;
using Names = std::vector<std::string>;

// Checks the helpers around the XML export without writing a model document. The first two tests
// put questions to NNVarListVisiter, which answers through reference arguments and a success flag,
// once for a list with special cases and once for no list at all. The next searches a small
// element tree by name through NNXMLElement with an NNXMLVisitor, and the last pins a few text
// constants. The expected positions and counts follow from the order in which each test adds its
// variables or elements, so a new entry in between shifts them.
TEST(NNVarListVisiter, DerivedFieldNamesOfInputAndTargetUnits) {
    NNVarList list;
    list.AddContVar("age", "", 18, 90, 40, 100, V::InputRole, V::RealStorage, 0);
    list.AddCatVar("empty", "", 0, V::NumericCategoricalLevel, V::InputRole, V::IntegerStorage);
    list.AddCatVar("region", "", Names{"n", "s", "w"}, V::InputRole, V::StringStorage);
    list.AddCatVar("single", "", std::vector<double>{4}, V::InputRole, V::IntegerStorage);
    list.AddCatVar("churn", "", Names{"no", "yes"}, V::OutputRole, V::StringStorage);
    const NNVarListVisiter visiter(&list);
    Names names;
    EXPECT_TRUE(visiter.GetInputVarDerivedField(names));
    // The variable without categories gives no name, region gives one for each category, and the
    // variable with a single category is named like a continuous one.
    EXPECT_EQ(names, (Names{"ageNorm", "regionValue0", "regionValue1", "regionValue2", "singleNorm"}));
    names.clear();
    EXPECT_TRUE(visiter.GetOutputVarDerivedField(0, 1, {2}, names));
    EXPECT_EQ(names, (Names{"churnValue0", "churnValue1"}));
    // Without clearing, the names from the call before would still be in the vector if the next
    // call adds nothing, and the check for an empty result would fail.
    names.clear();
    // Index 1 lies behind the only target: the call still succeeds but delivers no name.
    EXPECT_TRUE(visiter.GetOutputVarDerivedField(1, 1, {2}, names));
    EXPECT_TRUE(names.empty());

    bool cont = false, binary = false, ordinal = false;
    // The start values cannot be right answers, so the checks show that the call really wrote the
    // results.
    int nCat = -5, trueIndex = -1;
    EXPECT_TRUE(visiter.IsContVariable(3, cont, nCat, binary, trueIndex, ordinal));
    EXPECT_TRUE(cont);
    EXPECT_EQ(nCat, 1);
    // The variable without categories makes the question fail, yet the category count is still
    // set, to 0.
    EXPECT_FALSE(visiter.IsContVariable(1, cont, nCat, binary, trueIndex, ordinal));
    EXPECT_EQ(nCat, 0);
    int pos = -1;
    // The first target counts as 0 among the targets but stands at position 4 of the list, behind
    // the four inputs.
    EXPECT_TRUE(visiter.GetVarIdxFromOutVarIdx(0, pos));
    EXPECT_EQ(pos, 4);
    // The input without categories is counted here although it has no derived field, so this count
    // cannot stand in for the number of input variables that have names above.
    EXPECT_EQ(visiter.GetInputVarCount(), 4);
    EXPECT_EQ(visiter.GetOutputVarCount(), 1);
    std::string value;
    double number = 0.0;
    // A category comes back in the argument that fits its storage: text for region, a number for
    // single.
    EXPECT_TRUE(visiter.GetCateVarDecode(2, 1, number, value));
    EXPECT_EQ(value, "s");
    EXPECT_TRUE(visiter.GetCateVarDecode(3, 0, number, value));
    EXPECT_EQ(number, 4.0);
}

TEST(NNVarListVisiter, NullListAnswersNothing) {
    const NNVarListVisiter visiter(nullptr);
    EXPECT_EQ(visiter.GetInputVarCount(), 0);
    EXPECT_EQ(visiter.GetOutputVarCount(), 0);
    EXPECT_TRUE(visiter.GetInputVarName().empty());
    EXPECT_EQ(visiter.GetWeightedCount(), 0.0);
    Names names;
    EXPECT_FALSE(visiter.GetInputVarDerivedField(names));
    EXPECT_FALSE(visiter.GetOutputVarDerivedField(0, 1, {1}, names));
    bool input = true;
    EXPECT_FALSE(visiter.IsInputVariable(0, input));
    // A failed question has to leave the caller's string alone, so it starts with a text that can
    // be recognized afterwards.
    std::string name = "kept";
    EXPECT_FALSE(visiter.GetVariableName(0, name));
    EXPECT_EQ(name, "kept");
}

// <a><b/><c><d x="1"><e/></d></c><d y="2"/></a> with a text node among the children.
AkXML_820::XMLElement* Tree() {
    // Children are handed to their parent and the caller deletes only the root. The text node
    // comes first, so a search has to step past a child that is not an element.
    AkXML_820::XMLElement* a = AkXML_820::XMLElement::Create("a");
    a->AddElement(AkXML_820::XMLString::Create("text"));
    a->AddElement(AkXML_820::XMLElement::Create("b"));
    AkXML_820::XMLElement* c = AkXML_820::XMLElement::Create("c");
    AkXML_820::XMLElement* d = AkXML_820::XMLElement::Create("d");
    d->AddAttribute("x", "1");
    d->AddElement(AkXML_820::XMLElement::Create("e"));
    c->AddElement(d);
    a->AddElement(c);
    AkXML_820::XMLElement* later = AkXML_820::XMLElement::Create("d");
    later->AddAttribute("y", "2");
    a->AddElement(later);
    return a;
}

TEST(NNXMLElement, FirstMatchInDocumentOrderHidesItsDescendants) {
    AkXML_820::XMLElement* tree = Tree();
    NNXMLVisitor visitor;
    EXPECT_EQ(NNXMLElement::FindSubXMLs(tree, &visitor, "c").size(), 1u);
    // The result holds the children of the match, not the match itself: for d it is the e inside
    // the first d. The search meets that one within c before it gets to the later d.
    EXPECT_EQ(NNXMLElement::FindSubXMLs(tree, &visitor, "d").size(), 1u);
    const auto attributes = NNXMLElement::FindXMLAttributes(tree, &visitor, "d");
    ASSERT_EQ(attributes.size(), 1u);
    std::string text;
    AkXML_820::ExportFormat format;
    attributes[0]->ToString(text, format);
    // Only x is found; y belongs to the later d, which is not reached.
    EXPECT_EQ(text, "x=\"1\"");
    // b matches but has no children: nothing is found.
    EXPECT_TRUE(NNXMLElement::FindSubXMLs(tree, &visitor, "b").empty());
    EXPECT_TRUE(NNXMLElement::FindSubXMLs(tree, nullptr, "c").empty());
    EXPECT_TRUE(NNXMLElement::FindSubXMLs(tree, &visitor, "").empty());
    // What the searches returned is not used after this point.
    delete tree;

    // A root carrying the name but no children hides a deeper element of that name.
    NNXMLElement root("a");
    AkXML_820::XMLElement* inner = AkXML_820::XMLElement::Create("a");
    inner->AddElement(AkXML_820::XMLElement::Create("z"));
    NNXMLElement holder("h");
    holder.AddElement(inner);
    // The holder's own name does not match, so the search goes down to the inner element and
    // returns its child z.
    EXPECT_EQ(holder.GetSubXMLs(&visitor, "a").size(), 1u);
    EXPECT_TRUE(root.GetSubXMLs(&visitor, "a").empty());
    EXPECT_EQ(root.Clone(), nullptr);
    EXPECT_EQ(visitor.Visit(nullptr), "");
}

TEST(NNXMLTags, StopReasonTextsInOrder) {
    using namespace NNXMLTags_820;
    EXPECT_EQ(XML_STAT_STOPRULE_VALUE0, "kStoppedUndefined");
    EXPECT_EQ(XML_STAT_STOPRULE_VALUE8, "kStoppedComputed");
    EXPECT_EQ(XML_PMML4_ORG, "http://www.dmg.org/PMML-4_1");
    // 15 is the length of the expected ending, slash included, and has to change with it. A
    // constant shorter than that would make the unsigned subtraction wrap and substr throw.
    EXPECT_EQ(XML_STAT_SCHEMA_LOCATION.substr(XML_STAT_SCHEMA_LOCATION.size() - 15), "/Tabrix_7.0.xsd");
}

}  // namespace nnxml_visit_test
