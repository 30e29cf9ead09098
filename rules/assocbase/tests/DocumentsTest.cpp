// The lattice and PMML AssociationModel documents: small dictionaries against goldens written
// by hand from the format rules, the edge cases of counts, supports and modes, and the PMML
// documents against the PMML 3.2 schema.
#include "SchemaLint.h"
#include "assocbase/AssocStatus.h"
#include "assocbase/SetDictionary.h"
#include "assocbase/XMLTagsC.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

namespace documents_test {

using namespace ASSOC_NAMESPACE_800;

// Writes small dictionaries out as lattice and rule documents and compares them with golden files
// or with expected fragments. Dictionary builds the input in either mode, Lattice and Rules run an
// export and return its text, and Golden reads the expected text. Lattice exports of dictionaries
// with levels above 0 follow buildLattice, while rules are also exported without it. The last test
// runs the golden rule documents and a freshly written one through xmllint, so a golden that
// matches the code must also fit the schema.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file is reported but does not end the test; the text returned is then empty.
    EXPECT_TRUE(in.good()) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Golden(const char* name) { return ReadFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name); }

// A dictionary of the empty set (count n) and the given sets with their counts.
std::unique_ptr<SetDictionary> Dictionary(DictionarySettings& settings, int maxLevel, bool carma, int n,
                                          std::initializer_list<std::pair<std::initializer_list<int>, int>> sets) {
    // The dictionary is given the address of the caller's settings, which are therefore passed by
    // reference and declared before it.
    auto d = std::make_unique<SetDictionary>(maxLevel, &settings, carma);
    // The counter class follows the mode, here and for the sets below: Carma descriptors also
    // carry an entry ordinal and a missed bound, both 0.
    d->defineLevel0(carma ? new CarmaSetDescriptor(n, 0, 0) : new SetCounter(n, 0));
    for (const auto& [items, count] : sets)
        d->addSet(items.begin(), static_cast<int>(items.size()),
                  carma ? new CarmaSetDescriptor(count, 0, 0) : new SetCounter(count, 0));
    return d;
}

std::string Lattice(const SetDictionary& d, double minSupport) {
    std::ostringstream out;
    EXPECT_TRUE(d.ExportLatticeXML(out, minSupport)->IsOK());
    return out.str();
}

std::string Rules(SetDictionary& d, double minSupport, double minConfidence, bool nonredundant) {
    std::ostringstream out;
    AkCommon_820::AkStatus* status = d.ExportRulesXML(out, minSupport, minConfidence, nonredundant, nullptr);
    // Success answers the dictionary's own OK status, so there is nothing to free. A failure
    // status belongs to the caller, as the test of failed generation shows with its unique_ptr.
    EXPECT_EQ(status, d.GetOkStatus());
    return out.str();
}

const std::string kPmmlSchema = std::string(AK_TESTDATA_DIR) + "/../foundation/statbase/tests/data/schemas/pmml-3-2.xsd";

TEST(DocumentsTest, VocabularyInDeclarationOrder) {
    EXPECT_EQ(XMLTagsC::XML_ELE_ROOTMODEL, "PMML");
    EXPECT_EQ(XMLTagsC::XML_VAL_ROOTVERSION, "2.0");
    EXPECT_EQ(XMLTagsC::XML_VAL_COPYRIGHT, XMLTagsC::XML_VAL_HEADRIGHT);
    EXPECT_EQ(XMLTagsC::XML_ATT_MAXITEMPERTA, "maxNumberOfItemsPerTA");
    EXPECT_EQ(XMLTagsC::XML_ATT_MAPPEDVALUE, "mappedValue");
    EXPECT_EQ(XMLTagsC::ASSOC_DTD_LOC, "associationmodel.dtd");
    EXPECT_EQ(XMLTagsC::ASSOC_LATTICE_DTD_LOC, "associationmodellattice.dtd");
}

TEST(DocumentsTest, LatticeOfTwoItemsMatchesTheGolden) {
    DictionarySettings settings;
    auto d = Dictionary(settings, 2, false, 10, {{{3}, 6}, {{7}, 4}, {{3, 7}, 3}});
    // The adjacent lists in the document come from this step, so it has to follow the last add.
    d->buildLattice();
    EXPECT_EQ(Lattice(*d, 0.1), Golden("assoc_lattice_example.xml"));
}

TEST(DocumentsTest, LatticeNumbersAndMode) {
    // No transactions: N' = 1, supports equal the counts; large counts stay plain integers;
    // the header follows the dictionary's mode; a support that is no number is left out.
    DictionarySettings settings;
    // With no transactions a support would divide by 0; the divisor 1 is used, so the count
    // 1000000 is also the support. Default stream formatting of a double would print it as 1e+06.
    auto carma = Dictionary(settings, 2, true, 0, {{{2}, 1000000}});
    carma->buildLattice();
    // The minimum support is not a number, so the statistics element expected below has no
    // minimumSupport attribute.
    const std::string text = Lattice(*carma, std::numeric_limits<double>::quiet_NaN());
    // The length limit is that of the longest set present, 1, not the top level of 2, and the
    // number of itemsets includes the empty set.
    for (const char* expected :
         {"description=\"Lattice from Carma model for association rules\"",
          "<Application name=\"AkSuite Association Carma C++\" version=\"1.1\"/>",
          "<AssocInputStats numberOfTransactions=\"1\" lengthLimit=\"1\" numberOfItems=\"1\" numberOfItemsets=\"2\"/>",
          "<Item id=\"1\" value=\"2\" count=\"1000000\"/>",
          "<Itemset id=\"1\" count=\"0\" support=\"0\" numberOfItems=\"0\">",
          "<Itemset id=\"2\" count=\"1000000\" support=\"1000000\" numberOfItems=\"1\">"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    // Only the empty set: no item, level 0 alone with an empty adjacent list.
    DictionarySettings s2;
    auto empty = Dictionary(s2, 3, false, 5, {});
    empty->buildLattice();
    // The empty set's own count is the number of transactions, so its support is 5 / 5 = 1.
    const std::string alone = Lattice(*empty, 0.25);
    EXPECT_NE(alone.find("<AssocInputStats numberOfTransactions=\"5\" minimumSupport=\"0.25\" lengthLimit=\"0\" "
                         "numberOfItems=\"0\" numberOfItemsets=\"1\"/>\n<LatticeLevel level=\"0\" numberOfSets=\"1\">\n"
                         "<Itemset id=\"1\" count=\"5\" support=\"1\" numberOfItems=\"0\">\n"
                         "<AdjacentList numberOfItems=\"0\"/>\n</Itemset>\n</LatticeLevel>\n</AssociationModelLattice>"),
              std::string::npos)
        << alone;

    // A dictionary of no level above 0 writes the same.
    DictionarySettings s3;
    // With top level 0 the export must work without buildLattice and without looking for a level
    // 1.
    auto flat = Dictionary(s3, 0, false, 5, {});
    EXPECT_EQ(Lattice(*flat, 0.25), alone);
}

TEST(DocumentsTest, RuleDocumentsMatchTheGoldens) {
    DictionarySettings settings;
    auto pair = Dictionary(settings, 2, false, 10, {{{3}, 4}, {{7}, 5}, {{3, 7}, 4}});
    // Both directions pass 0.75: 3 to 7 has confidence 4 / 4 = 1, and 7 to 3 has 4 / 5 = 0.8. The
    // support is 0.4 for both.
    EXPECT_EQ(Rules(*pair, 0.3, 0.75, false), Golden("assoc_rules_pair.xml"));

    DictionarySettings s2;
    // One item in 8 of 10 transactions gives the rule from the empty set to 5, with support and
    // confidence 0.8. No pair is needed for a rule.
    auto single = Dictionary(s2, 2, true, 10, {{{5}, 8}});
    EXPECT_EQ(Rules(*single, 0.5, 0.75, false), Golden("assoc_rules_empty_antecedent.xml"));
}

TEST(DocumentsTest, RuleDocumentHeadersAndOrder) {
    struct Case {
        bool carma, nonredundant;
        const char* description;
    };
    const Case cases[] = {{false, false, "Apriori model for all association rules"},
                          {false, true, "Apriori model for nonredundant association rules"},
                          {true, false, "Carma model for all association rules"},
                          {true, true, "Carma model for nonredundant association rules"}};
    // The settings are new for each case because building a dictionary changes them.
    for (const Case& c : cases) {
        DictionarySettings settings;
        // Equal confidence 1: the rule of larger support first, then by antecedent.
        auto d = Dictionary(settings, 2, c.carma, 10, {{{1}, 4}, {{2}, 2}, {{4}, 4}, {{1, 2}, 2}, {{1, 4}, 4}});
        d->buildLattice();
        // Confidence 1 leaves three rules: 1 to 4 and 4 to 1 with support 0.4, and 2 to 1 with
        // 0.2. The rule 1 to 2 has 2 / 4 = 0.5 and is left out.
        const std::string text = Rules(*d, 0.1, 1, c.nonredundant);
        EXPECT_NE(text.find(std::string("description=\"") + c.description + "\""), std::string::npos) << text;
        EXPECT_NE(text.find(c.carma ? "modelName=\"CARMA model for association\" functionName=\"associationRules\" "
                                      "algorithmName=\"CARMA\""
                                    : "modelName=\"Apriori model for association\" functionName=\"associationRules\" "
                                      "algorithmName=\"Apriori\""),
                  std::string::npos);
        const size_t first = text.find("<AssociationRule support=\"0.4\" confidence=\"1\" antecedent=\"1\"");
        // Antecedents are itemset ids, not items: {1}, {2} and {4} are numbered 1, 2 and 3, so 3
        // here means item 4.
        const size_t second = text.find("<AssociationRule support=\"0.4\" confidence=\"1\" antecedent=\"3\"");
        const size_t third = text.find("<AssociationRule support=\"0.2\" confidence=\"1\" antecedent=\"2\"");
        EXPECT_NE(first, std::string::npos) << text;
        EXPECT_LT(first, second);
        // Support decides before the antecedent: id 2 comes last although it is smaller than 3.
        EXPECT_LT(second, third);
    }
}

TEST(DocumentsTest, FailedRuleGenerationWritesNothing) {
    DictionarySettings settings;
    auto empty = Dictionary(settings, 2, false, 10, {});
    std::ostringstream out;
    // The status is not the shared OK one, so the test owns and frees it.
    std::unique_ptr<AkCommon_820::AkStatus> warning(empty->ExportRulesXML(out, 0.1, 0.5, false, nullptr));
    EXPECT_TRUE(warning->IsWarning());
    // The empty set alone yields no rules. That is a warning with its own code, not an error.
    EXPECT_EQ(warning->GetErrorCode(), AssocStatus::kEmptyLattice);
    EXPECT_EQ(out.str(), "");

    DictionarySettings s2;
    auto d = Dictionary(s2, 2, false, 10, {{{1}, 6}});
    // The request is made before the export starts and must still hold when generation begins.
    d->Cancel();
    std::unique_ptr<AkCommon_820::AkStatus> cancelled(d->ExportRulesXML(out, 0.1, 0.5, false, nullptr));
    EXPECT_EQ(cancelled->GetErrorCode(), AssocStatus::kCancelled);
    // The same stream served both runs. It is still empty, so neither run wrote even a header
    // before failing.
    EXPECT_EQ(out.str(), "");
}

TEST(DocumentsTest, RuleDocumentsValidateAgainstThePmmlSchema) {
    const std::string xmllint = aktest::FindXmllint();
    // Without the tool the test is skipped and not failed.
    if (xmllint.empty()) GTEST_SKIP() << "no xmllint";
    for (const char* name : {"assoc_rules_pair.xml", "assoc_rules_empty_antecedent.xml"}) {
        const aktest::LintResult lint = aktest::Validate(xmllint, kPmmlSchema, Golden(name));
        EXPECT_EQ(lint.exitCode, 0) << name << lint.output;
    }
    DictionarySettings settings;
    // Beyond the goldens, this covers Carma mode with nonredundant rules, a top level above the
    // longest set, and a confidence low enough to admit weaker rules such as 1 to 2 at 0.5.
    auto d = Dictionary(settings, 3, true, 10, {{{1}, 4}, {{2}, 2}, {{4}, 4}, {{1, 2}, 2}, {{1, 4}, 4}});
    d->buildLattice();
    const aktest::LintResult lint = aktest::Validate(xmllint, kPmmlSchema, Rules(*d, 0.1, 0.2, true));
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
}

}  // namespace documents_test
