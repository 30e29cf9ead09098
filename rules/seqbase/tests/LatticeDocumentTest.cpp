/*
 * Checks the XML written for the lattice and for the rules, mostly by comparing it byte for byte
 * with stored reference documents. The helpers turn an export into a string, and a failed export
 * already fails there. A dictionary is filled and its lattice built before a reference comparison,
 * and the settings must be in place before the export that shows them. The remaining tests cover
 * which attributes are left out, schema validation, an unknown sort key and a cancelled export.
 */
#include "SchemaLint.h"
#include "SeqTestSupport.h"
#include "seqbase/SeqXMLTags.h"
#include "seqbase/SequenceDictionary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace lattice_document_test {

using namespace SEQUENCE_NAMESPACE_800;
using seqtest::Add;
using seqtest::Counter;

std::string Document(const SequenceDictionary& d, double supportLevel) {
    std::ostringstream out;
    EXPECT_TRUE(d.ExportLatticeXML(out, supportLevel).IsOK());
    return out.str();
}

std::string ReadFile(const std::string& path) {
    // Binary mode keeps line ends as they are, so the comparison covers them too.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SeqXMLTags, VocabularyEnds) {
    EXPECT_EQ(SeqXMLTags::XML_ELE_ROOTMODEL_LAT, "SequentialAssociationLattice");
    EXPECT_EQ(SeqXMLTags::XML_ATT_RULECONFIDENCE, "confidence");
    EXPECT_EQ(SeqXMLTags::SEQASSOC_DTD_LOC, "sequentialmodel.dtd");
    EXPECT_EQ(SeqXMLTags::SEQASSOC_LATTICE_DTD_LOC, "sequentiallattice.dtd");
    EXPECT_EQ(SeqXMLTags::XML_ATT_INITEMSETS, SeqXMLTags::XML_ATT_INSETS);
}

TEST(LatticeDocument, TenCustomersMatchTheGolden) {
    SequenceDictionary d(4);
    seqtest::FillTenCustomers(d);
    ASSERT_TRUE(d.buildLattice().IsOK());
    d.reduceAll(0.2);
    const std::string text = Document(d, 0.05);
    EXPECT_EQ(text, ReadFile(AK_SOURCE_TESTS_DIR "/data/seqbase_lattice_ten.xml"));
}

TEST(LatticeDocument, OnlyTheEmptySequenceAndSupportBounds) {
    SequenceDictionary d(3);
    // The count of the empty sequence is the number of transactions, and its own support is
    // therefore 7 / 7 = 1.
    Counter(d, "")->setCount(7);
    ASSERT_TRUE(d.buildLattice().IsOK());
    const std::string text = Document(d, 0);
    EXPECT_NE(text.find("<SeqInputStats numberOfTransactions=\"7\" minimumSupport=\"0\" maxSequenceSize=\"0\" "
                        "numberOfItems=\"0\" numberOfSets=\"0\" numberOfSequences=\"1\"/>"),
              std::string::npos);
    EXPECT_NE(text.find("<LatticeLevel level=\"0\" numberOfSequences=\"1\">\n<Sequence id=\"1\" support=\"1\" "
                        "occurrence=\"7\" numberOfSets=\"0\">\n<SeqAdjacentList numberOfAdjacentItems=\"0\"/>"),
              std::string::npos);

    SequenceDictionary none(3);
    Add(none, "5", 0, 0, 0);
    // The empty sequence has count 0, so the minimum support is 0 / 0. Values that are not finite
    // must be left out of the document, not written as text. No lattice was built here either, and
    // the export must still succeed.
    none.reduceAll(0.05 * 0);  // minSupport 0 / 0: not finite
    const std::string empty = Document(none, 0.05);
    EXPECT_EQ(empty.find("support=\""), std::string::npos);
    EXPECT_EQ(empty.find("minimumSupport"), std::string::npos);

    // The document states the larger of the stored minimum support and the level passed in. For a
    // that is max(0.02, 0.05), for b max(0.05, 0.02), so both write 0.05.
    SequenceDictionary a(3), b(3);
    for (SequenceDictionary* x : {&a, &b}) {
        Counter(*x, "")->setCount(100);
        Add(*x, "1", 0, 0, 10);
    }
    a.reduceAll(2);  // minSupport 0.02
    b.reduceAll(5);  // minSupport 0.05
    EXPECT_NE(Document(a, 0.05).find("minimumSupport=\"0.05\""), std::string::npos);
    EXPECT_NE(Document(b, 0.02).find("minimumSupport=\"0.05\""), std::string::npos);
}

class RulesDocument : public ::testing::Test {
protected:
    void SetUp() override {
        seqtest::FillTenCustomers(d_);
        ASSERT_TRUE(d_.buildLattice().IsOK());
        d_.setSlidingWindow(2.5);
        d_.setMinGap(0);
        d_.setMaxGap(7);
    }
    // Inside the fixture this name hides the free function above. The wide bounds from 0 to 1
    // leave the sort key as the part that varies between calls.
    std::string Document(char key) {
        std::ostringstream out;
        EXPECT_TRUE(d_.ExportRulesXML(out, 0, 1, 0, 1, 0, 1, 3, 1.5, key, false).IsOK());
        return out.str();
    }
    SequenceDictionary d_{4};
};

TEST_F(RulesDocument, TenCustomersMatchTheGolden) {
    EXPECT_EQ(Document('C'), ReadFile(AK_SOURCE_TESTS_DIR "/data/seqbase_rules_ten.xml"));
}

TEST_F(RulesDocument, ValidatesAgainstThePmmlSchema) {
    const std::string xmllint = aktest::FindXmllint();
    // Without the external validator there is nothing to run, so the test is skipped and does not
    // fail.
    if (xmllint.empty()) GTEST_SKIP() << "no xmllint";
    const std::string schema = std::string(AK_TESTDATA_DIR) + "/../foundation/statbase/tests/data/schemas/pmml-3-2.xsd";
    for (char key : {'A', 'C', 'S'}) {
        const aktest::LintResult lint = aktest::Validate(xmllint, schema, Document(key));
        EXPECT_EQ(lint.exitCode, 0) << lint.output;
    }
}

TEST_F(RulesDocument, NoRulesAndCancel) {
    // 'X' is not one of the sort keys used above. It gives a complete document with zero rules,
    // and then no items, item sets or sequences are listed either.
    const std::string none = Document('X');
    EXPECT_NE(none.find("name=\"numberOfRules\" value=\"0\""), std::string::npos);
    for (const char* element : {"<Item ", "<Itemset ", "<Sequence ", "<SequenceRule "})
        EXPECT_EQ(none.find(element), std::string::npos) << element;
    // The cancel request comes last because it affects later exports of the same dictionary. The
    // export then returns error code 1 and must leave the stream without partial output.
    d_.setCancel();
    std::ostringstream out;
    EXPECT_EQ(d_.ExportRulesXML(out, 0, 1, 0, 1, 0, 1, 3, 1.5, 'C', false).GetErrorCode(), 1);
    EXPECT_EQ(out.str(), "");
}

}  // namespace lattice_document_test
