// Documents the translator accepts and refuses: the refusals' message ids and texts, rule ids,
// measures, item references and the "Same Encoding" groups.
#include "AssocTestSupport.h"

#include "assoceval/AssociationTranslator.h"

#include "pmmlcore/ScoreVersionInfo.h"
#include "pmmlcore/XercesWrapper.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include "pmmlcore/VlmMessageIds.h"

#include <sstream>

namespace translator_test {

using namespace assoctest;

// A document of three items a, b, c (ids 1..3); the parts in braces are filled per case.
std::string Document(const std::string& modelAttributes, const std::string& body,
                     const std::string& beforeModel = std::string()) {
    // The parts are inserted as they are, without escaping, so callers must pass well-formed XML.
    // Text for beforeModel lands inside the PMML element, ahead of the model.
    return "<?xml version=\"1.0\"?>\n<PMML version=\"4.1\">" + beforeModel +
           "<AssociationModel functionName=\"associationRules\" " + modelAttributes + ">" + body +
           "</AssociationModel></PMML>";
}

const std::string kItems = R"(<Item id="1" value="a"/><Item id="2" value="b"/><Item id="3" value="c"/>)";
// Set 1 is {1} with support 0.5 and set 2 is {2} with support 0.4; the computed measures checked
// further down rest on these two supports.
const std::string kSets = R"(<Itemset id="1" support="0.5" numberOfItems="1"><ItemRef itemRef="1"/></Itemset>)"
                          R"(<Itemset id="2" support="0.4" numberOfItems="1"><ItemRef itemRef="2"/></Itemset>)";
// Announces three rules. A body used with it needs exactly three AssociationRule elements, or the
// count check refuses it, unless another check does so first.
const std::string kCounts = R"(numberOfItems="3" numberOfItemsets="2" numberOfRules="3")";

// Lets a VlmException through to the caller; Refusal depends on that.
std::unique_ptr<ScoreModel> Read(const std::string& text) {
    std::istringstream in(text);
    return ReadModel(in);
}

// The first message of the refusal of a document; id 0 when it is accepted.
VlmException::ErrorInfo Refusal(const std::string& text) {
    try {
        // The model of an accepted document is a temporary and is freed at once.
        Read(text);
    } catch (const VlmException& e) {
        // An exception without messages is reported by its error code with no parameters, so
        // front() is not called on an empty list.
        return e.GetMessages().empty() ? VlmException::ErrorInfo{e.GetErrorCode(), {}} : e.GetMessages().front();
    }
    // Value initialisation sets the id to 0, which the tests read as "accepted".
    return {};
}

// The refusal of the translator itself, given the parsed document (the factory chooses the
// translator by the model element, which a lattice document does not name).
VlmException::ErrorInfo DirectRefusal(const std::string& text) {
    // Declared first, so it is destroyed last: Xerces objects may exist only while the library is
    // initialised, and the parser below has to be gone before that ends.
    XercesWrapper scope;
    XERCES_CPP_NAMESPACE::XercesDOMParser parser;
    // Xerces reads the caller's buffer in place here, so the text must stay alive through the
    // parse. The last argument is just a name for the buffer.
    XERCES_CPP_NAMESPACE::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(),
                                                   "document");
    parser.parse(source);
    AssociationTranslator translator;
    try {
        // ParseFromTree hands over a model that the caller owns; an accepted document has it
        // deleted and falls through to id 0. The parser owns the DOM document and therefore has to
        // outlive this call.
        delete translator.ParseFromTree(parser.getDocument(), "UTF-8");
    } catch (const VlmException& e) {
        return e.GetMessages().front();
    }
    return {};
}

const AssociationRuleModel& Rules(const std::unique_ptr<ScoreModel>& model) {
    // The reference points into the model held by the caller, so the unique_ptr must outlive it.
    return dynamic_cast<const AssociationRuleModel&>(*model);
}

TEST(TranslatorTest, RefusedDocuments) {
    using Params = std::vector<std::string>;
    // Three rules, matching the number announced by kCounts, so that a row is refused for its own
    // deviation and not for the rule count.
    const std::string rules3 = R"(<AssociationRule antecedent="1" consequent="2" support="0.2" confidence="0.4"/>)"
                               R"(<AssociationRule antecedent="1" consequent="2" support="0.2" confidence="0.4"/>)"
                               R"(<AssociationRule antecedent="1" consequent="2" support="0.2" confidence="0.4"/>)";
    // The parameters are the texts filled into the message, in order; for a bad attribute value
    // these are the value, the attribute and the element.
    struct Row {
        std::string document;
        int id;
        Params params;
    };
    // Most rows change one thing in an otherwise consistent document. Announcing 4 items with
    // three present gives 260114 naming "Item". Text that is not a number is reported in two ways:
    // a support of "lots" gives 260153 with attribute and element, while "three" as a count or "x"
    // as a confidence gives 260151 with the expected type. The row with confidence "x" also has
    // one rule where three are announced, so the bad value is reported ahead of the count.
    std::vector<Row> rows{
        {Document("isScorable=\"FALSE\" " + kCounts, kItems + kSets + rules3), 260281, {"isScorable", "PMML"}},
        {Document("isScorable=\"False\" " + kCounts, kItems + kSets + rules3), 260281, {"isScorable", "PMML"}},
        {Document(R"(numberOfItems="4" numberOfItemsets="2" numberOfRules="3")", kItems + kSets + rules3), 260114,
         {"Item"}},
        {Document(R"(numberOfItems="3" numberOfItemsets="2" numberOfRules="4")", kItems + kSets + rules3), 260114,
         {"AssociationRule"}},
        {Document(R"(numberOfItems="3" numberOfItemsets="3" numberOfRules="0")", kItems + kSets), 260114,
         {"Itemset"}},
        {Document(R"(numberOfItems="3" numberOfItemsets="1" numberOfRules="0")",
                  kItems + R"(<Itemset id="1" support="0.5" numberOfItems="2"><ItemRef itemRef="1"/></Itemset>)"),
         260114, {"ItemRef"}},
        {Document(R"(numberOfItems="-1" numberOfItemsets="2" numberOfRules="3")", kItems + kSets + rules3), 260153,
         {"-1", "numberOfItems", "AssociationModel"}},
        {Document(R"(numberOfItems="3" numberOfItemsets="1" numberOfRules="0")",
                  kItems + R"(<Itemset id="1" support="0.5" numberOfItems="-2"><ItemRef itemRef="1"/></Itemset>)"),
         260153, {"-2", "numberOfItems", "Itemset"}},
        {Document(R"(numberOfItems="3" numberOfItemsets="1" numberOfRules="0")",
                  kItems + R"(<Itemset id="1" support="lots"><ItemRef itemRef="1"/></Itemset>)"),
         260153, {"lots", "support", "Itemset"}},
        {Document(R"(numberOfItems="three" numberOfItemsets="2" numberOfRules="3")", kItems + kSets + rules3), 260151,
         {"three", "integer"}},
        {Document(kCounts, kItems + kSets +
                               R"(<AssociationRule antecedent="1" consequent="2" support="x" confidence="0.4"/>)"),
         260151, {"x", "double"}},
    };
    // The document check every plug-in shares: a data field declared twice.
    const std::string twice = R"(<DataDictionary numberOfFields="2"><DataField name="item" optype="categorical" )"
                              R"(dataType="string"/><DataField name="item" optype="categorical" dataType="string"/>)"
                              R"(</DataDictionary>)";
    // The dictionary goes in ahead of a model that is consistent in itself, so the repeated name
    // is what causes the refusal. The parameters are that name and the element holding it.
    rows.push_back({Document(kCounts, kItems + kSets + rules3, twice), 260202, {"item", "DataDictionary"}});
    // A "Same Encoding" group that says it is empty and names fields.
    rows.push_back({Document(kCounts, kItems + kSets + rules3,
                             R"(<MiningBuildTask><Extension name="Same Encoding"><Array n="0" type="string">a b c)"
                             R"(</Array></Extension></MiningBuildTask>)"),
                    260241, {"0", "n", "3"}});
    // The document is printed with a failure, as the rows have no other label.
    for (const Row& row : rows) {
        const VlmException::ErrorInfo info = Refusal(row.document);
        EXPECT_EQ(info.messageId, row.id) << row.document;
        // An empty parameter list would mean that just the id is compared.
        if (!row.params.empty()) {
            EXPECT_EQ(info.params, row.params) << row.document;
        }
    }
}

TEST(TranslatorTest, DocumentsTheFactoryDoesNotBringRefusedAlike) {
    // A lattice document without its header.
    const VlmException::ErrorInfo lattice =
        DirectRefusal("<?xml version=\"1.0\"?><AssocLattice version=\"1.0\"><AssociationModelLattice/></AssocLattice>");
    // An absent element is reported under the same id as a wrong count, with the missing element
    // as parameter.
    EXPECT_EQ(lattice.messageId, 260114);
    EXPECT_EQ(lattice.params, (std::vector<std::string>{"Header"}));
    // The root is PMML and a Header is present, so the search gets as far as the model element and
    // fails there.
    const VlmException::ErrorInfo missing = DirectRefusal("<?xml version=\"1.0\"?><PMML version=\"4.1\"><Header/></PMML>");
    EXPECT_EQ(missing.messageId, 260114);
    EXPECT_EQ(missing.params, (std::vector<std::string>{"AssociationModel"}));
    EXPECT_EQ(DirectRefusal(Document(kCounts, kItems + kSets)).messageId, 260114); // 3 rules announced
}

// Together with the refusal table this fixes the comparison: letter case is ignored, as "FALSE"
// and "False" are refused, but the text must match as a whole, so "false " with a trailing space
// passes. An empty value passes as well.
TEST(TranslatorTest, ScorableTextsOtherThanFalseAreAccepted) {
    for (const char* value : {"no", "0", "false ", "true", ""}) {
        // Zero rules are announced because the body has none; kCounts would cause a refusal of its
        // own.
        const std::string doc = Document(std::string("isScorable=\"") + value + "\" " +
                                             R"(numberOfItems="3" numberOfItemsets="2" numberOfRules="0")",
                                         kItems + kSets);
        EXPECT_EQ(Refusal(doc).messageId, 0) << value;
    }
}

TEST(TranslatorTest, RuleIdsFollowThePreviousAndMeasuresFallBack) {
    // Ids 7, (none), (none) give 7, 8, 9. Lift: "x-lift" first, then "lift", else computed
    // (also for an "x-lift" of -1).
    const std::string rules =
        R"(<AssociationRule id="7" antecedent="1" consequent="2" support="0.2" confidence="0.4" x-lift="5" lift="6"/>)"
        R"(<AssociationRule antecedent="1" consequent="2" support="0.2" confidence="0.4" lift="6"/>)"
        R"(<AssociationRule antecedent="2" consequent="1" support="0.2" confidence="0.3" x-lift="-1" leverage="0.5" affinity="0.25"/>)";
    std::unique_ptr<ScoreModel> model = Read(Document(kCounts, kItems + kSets + rules));
    // A reference into the model, valid while the unique_ptr above holds it.
    const auto& impl = Rules(model).GetImpl();
    const int a = 1;
    const int b = 2;
    // Rules are filed under their antecedent: the first two start from item 1, the third from item
    // 2. The ids still run on across both, which shows that numbering follows document order and
    // not the antecedent.
    const auto& fromA = impl.GetRecord(ASSOC_NAMESPACE_800::ItemSet(a))->GetRules();
    const auto& fromB = impl.GetRecord(ASSOC_NAMESPACE_800::ItemSet(b))->GetRules();
    ASSERT_EQ(fromA.size(), 2u);
    ASSERT_EQ(fromB.size(), 1u);
    EXPECT_EQ(fromA[0].id, 7);
    EXPECT_EQ(fromA[1].id, 8);
    EXPECT_EQ(fromB[0].id, 9);
    // Both attributes are present, 5 and 6, and "x-lift" wins.
    EXPECT_EQ(fromA[0].lift, 5.0);
    EXPECT_EQ(fromA[1].lift, 6.0);
    // The -1 counts as not given and there is no "lift" to fall back on, so it is confidence over
    // the support of consequent set 1: 0.3 / 0.5 = 0.6.
    EXPECT_EQ(fromB[0].lift, 0.3 / 0.5);
    // Leverage and affinity given in the document are taken over without recomputation.
    EXPECT_EQ(fromB[0].leverage, 0.5);
    EXPECT_EQ(fromB[0].affinity, 0.25);
    // Without a leverage attribute it is computed: 0.2 - 0.4 * 0.5 = 0.
    EXPECT_EQ(fromA[0].leverage, 0.2 - 0.4 * 0.5);
    // A first rule without id gets 1.
    std::unique_ptr<ScoreModel> first = Read(Document(
        R"(numberOfItems="3" numberOfItemsets="2" numberOfRules="1")",
        kItems + kSets + R"(<AssociationRule antecedent="1" consequent="2" support="0.2" confidence="0.4"/>)"));
    EXPECT_EQ(Rules(first).GetImpl().GetRecord(ASSOC_NAMESPACE_800::ItemSet(1))->GetRules().at(0).id, 1);
}

TEST(TranslatorTest, ItemReferencesUnorderedOrUncounted) {
    // Without "numberOfItems" every child with a non-empty itemRef counts; references out of
    // order are sorted.
    const std::string sets =
        R"(<Itemset id="1" support="0.3"><ItemRef itemRef="3"/><Extension/><ItemRef itemRef=""/><ItemRef itemRef="1"/></Itemset>)"
        R"(<Itemset id="2" support="0.4" numberOfItems="0"><ItemRef itemRef="2"/></Itemset>)";
    // Set 1 has four children, but the Extension and the empty itemRef add no item, which leaves 3
    // and 1. Set 2 announces 0 items and has one; the 0 is treated like a missing count, not as a
    // mismatch.
    std::unique_ptr<ScoreModel> model = Read(Document(
        R"(numberOfItems="3" numberOfItemsets="2" numberOfRules="1")",
        kItems + sets + R"(<AssociationRule id="1" antecedent="1" consequent="2" support="0.2" confidence="0.4"/>)"));
    const auto& impl = Rules(model).GetImpl();
    // The lookup uses the sorted items, so finding a record shows that the references 3, 1 were
    // put in order.
    const int items[] = {1, 3};
    const ASSOC_NAMESPACE_800::ItemSet ac(items, 2);
    ASSERT_NE(impl.GetRecord(ac), nullptr);
    EXPECT_EQ(impl.GetRecord(ac)->GetNRules(), 1);
    // The item of set 2 was kept in spite of the announced 0, or {2} would not be found with this
    // support.
    EXPECT_EQ(impl.GetRecord(ASSOC_NAMESPACE_800::ItemSet(2))->GetSupport(), 0.4);
    // Scoring the basket "c a" reaches {a, c} through the completed lattice.
    const std::string basket = "c a";
    const CaseRecord record = Options(&basket, {});
    // GetScore fills in the pointer, and the result is then the caller's to delete.
    ScoreResult* result = nullptr;
    model->GetScore(&record, result, false);
    // The basket names the items in the opposite order to the set, which makes no difference to
    // the match.
    EXPECT_EQ(IdsOf(result), (std::vector<int>{1}));
    delete result;
}

TEST(TranslatorTest, SameEncodingGroupsMapEveryMember) {
    // Each Array is a group of its own, so a, b and c share values, and so do x and y, but not
    // across the two. These arrays have no "n", so there is no count to check.
    const std::string task = R"(<MiningBuildTask><Extension name="Same Encoding">)"
                             R"(<Array type="string">a b c</Array><Array type="string">x y</Array>)"
                             R"(</Extension></MiningBuildTask>)";
    // An item text is split at "=" into field and value. "plain" has none, so the whole text is
    // the field and the value is empty.
    const std::string items = R"(<Item id="1" value="b=1"/><Item id="2" value="plain"/><Item id="3" value="y=2"/>)";
    std::unique_ptr<ScoreModel> model =
        Read(Document(R"(numberOfItems="3" numberOfItemsets="0" numberOfRules="0")", items, task));
    const AssociationRuleModel& rules = Rules(model);
    // The item belongs to b, yets its value is found through each field of the group and gives the
    // item's own text.
    for (const char* field : {"a", "b", "c"}) EXPECT_EQ(rules.GetItem(field, "1"), "b=1") << field;
    EXPECT_EQ(rules.GetItem("plain", ""), "plain");
    EXPECT_EQ(rules.GetItem("x", "2"), "y=2");
    // The value 2 belongs to y, which is in the other group.
    EXPECT_EQ(rules.GetItem("a", "2"), "");
    // Only the first Extension of the build task counts.
    const std::string second = R"(<MiningBuildTask><Extension name="Other"/><Extension name="Same Encoding">)"
                               R"(<Array type="string">a b c</Array></Extension></MiningBuildTask>)";
    std::unique_ptr<ScoreModel> other =
        Read(Document(R"(numberOfItems="3" numberOfItemsets="0" numberOfRules="0")", items, second));
    // The first Extension has another name and the second is not looked at, so a is not tied to b.
    // The item is still found under its own field b.
    EXPECT_EQ(Rules(other).GetItem("a", "1"), "");
    EXPECT_EQ(Rules(other).GetItem("b", "1"), "b=1");
    ASSERT_NE(other->GetVersionInfo(), nullptr);
    // The version comes from the attribute of the PMML root element that Document writes.
    EXPECT_EQ(other->GetVersionInfo()->GetVersionInfo(), "4.1");
}

}  // namespace translator_test
