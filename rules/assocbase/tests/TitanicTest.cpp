// R's Titanic transactions counted and pruned at support 0.005 by the counting driver, then
// lattice-built, against brute force in R (tools/refgen/assocbase_titanic_rules.R): every rule
// of four supports and three confidences, the lattice's counts and adjacent lists, and the
// committed lattice document testdata/pmml/titanic_lattice.xml, which the writer reproduces.
#include "BruteForceQueries.h"
#include "CountingDriver.h"
#include "SchemaLint.h"
#include "assocbase/SetDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace titanic_test {

using namespace ASSOC_NAMESPACE_800;

using Items = std::vector<int>;

// A fraction, not a count: 0.005 * 2201 is 11.005, so a set needs 12 transactions to reach it. The
// lattice export takes the same value and states it in the document, so changing it means renewing
// the reference data and the committed document too.
constexpr double kMinSupport = 0.005;
const std::string kLatticeFile = std::string(AK_TESTDATA_DIR) + "/pmml/titanic_lattice.xml";

// Each test builds its own dictionary, which matters because one of them cancels it. The returned
// object holds the dictionary, so it has to outlive every reference taken from it.
std::unique_ptr<assoctest::CountedDictionary> Titanic() {
    const auto baskets = assoctest::ReadBaskets(std::string(AK_TESTDATA_DIR) + "/titanic_transactions.csv", true);
    EXPECT_EQ(baskets.size(), 2201u);
    // The threshold goes in as a number of transactions, and 4 limits the length of the sets.
    return assoctest::CountAndBuild(baskets, kMinSupport * 2201, 4);
}

// "-" or items joined by ",".
Items ParseItems(const std::string& text) {
    // "1,5,10" gives {1, 5, 10}. A part that does not start with a number makes std::stoi throw,
    // which fails the test.
    Items out;
    if (text == "-") return out;
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, ',');) out.push_back(std::stoi(part));
    return out;
}

using assoctest::ItemsOf;

std::ifstream Reference(const char* name) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name);
    // ASSERT_TRUE is possible only in functions returning void, so a missing file is recorded here
    // and the caller goes on with a stream that yields no lines. The size checks in the tests then
    // stop them.
    EXPECT_TRUE(in.good()) << name;
    return in;
}

struct RefRule {
    Items antecedent, consequent;
    double support, confidence, lift;
};

struct RuleCase {
    double support, confidence;
    std::vector<RefRule> rules;
};

// A "case" line gives support and confidence, and the "rule" lines after it belong to that case.
// Lines with other tags are skipped.
std::vector<RuleCase> ReadRuleCases() {
    std::ifstream in = Reference("titanic_rules_ref.txt");
    std::vector<RuleCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag == "case") {
            RuleCase c{};
            words >> c.support >> c.confidence;
            cases.push_back(c);
        } else if (tag == "rule") {
            std::string a, c, s, f, l;
            words >> a >> c >> s >> f >> l;
            // back() needs an element, so the first "rule" line must follow a "case" line. The
            // order of the lines is kept, since the test compares rules by position.
            cases.back().rules.push_back({ParseItems(a), ParseItems(c), std::strtod(s.c_str(), nullptr),
                                          std::strtod(f.c_str(), nullptr), std::strtod(l.c_str(), nullptr)});
        }
    }
    return cases;
}

// The lattice of R: statistics, item counts and each set's count, support text and adjacent items.
struct RefSet {
    int count = 0;
    // Kept as text so that the document's digits are compared exactly, without a numeric tolerance
    // hiding a change in formatting.
    std::string support;
    // The order counts: the tests compare whole vectors, so the same items in another order are a
    // difference.
    Items adjacent;
};

struct RefLattice {
    int transactions = 0, lengthLimit = 0, items = 0, itemsets = 0;
    // Text for the same reason as the support of a set: it is matched against the attribute as
    // written.
    std::string minSupport;
    std::map<int, int> itemCounts;
    // Keyed by the sorted items, with the empty set under the empty vector.
    std::map<Items, RefSet> sets;
};

RefLattice ReadRefLattice() {
    std::ifstream in = Reference("titanic_lattice_ref.txt");
    RefLattice ref;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag == "stats") {
            // The file's order is not the order of the fields above: the minimum support stands
            // second, right after the number of transactions.
            words >> ref.transactions >> ref.minSupport >> ref.lengthLimit >> ref.items >> ref.itemsets;
        } else if (tag == "item") {
            int item = 0, count = 0;
            words >> item >> count;
            ref.itemCounts[item] = count;
        } else if (tag == "set") {
            RefSet s;
            std::string items, adjacent;
            words >> s.count >> s.support >> items >> adjacent;
            s.adjacent = ParseItems(adjacent);
            // A "-" in the items column makes the key empty, which is how the empty set gets its
            // entry. A repeated set would replace the earlier one.
            ref.sets[ParseItems(items)] = s;
        }
    }
    return ref;
}

void ExpectClose(double got, double expected, const std::string& what) {
    // The tolerance is relative, about 4.5 times the double epsilon, which leaves room for a few
    // last-place differences from another order of operations. For 0.5 it is 5e-16; for an
    // expected 0 it is 0, so only an exact 0 passes.
    EXPECT_NEAR(got, expected, 1e-15 * std::fabs(expected)) << what;
}

TEST(TitanicTest, AllRulesEqualTheBruteForceOfR) {
    const auto titanic = Titanic();
    const std::vector<RuleCase> cases = ReadRuleCases();
    ASSERT_EQ(cases.size(), 12u);
    for (const RuleCase& c : cases) {
        std::vector<AssociationRule> rules;
        // One dictionary serves all the cases, so this also shows that a generation leaves it fit
        // for the next one.
        EXPECT_EQ(titanic->dict->CreateNgetRules(c.support, c.confidence, rules, nullptr, false),
                  titanic->dict->GetOkStatus());
        const std::string label = std::to_string(c.support) + " " + std::to_string(c.confidence);
        // A different number of rules ends the whole test at once, because the loop below indexes
        // both lists. Differences inside a rule are only recorded, and the label names the case
        // and position.
        ASSERT_EQ(rules.size(), c.rules.size()) << label;
        for (size_t i = 0; i < rules.size(); ++i) {
            const std::string at = label + " #" + std::to_string(i);
            EXPECT_EQ(ItemsOf(rules[i].getAntecedent()), c.rules[i].antecedent) << at;
            EXPECT_EQ(ItemsOf(rules[i].getConsequent()), c.rules[i].consequent) << at;
            ExpectClose(rules[i].getSupport(), c.rules[i].support, at);
            ExpectClose(rules[i].getConfidence(), c.rules[i].confidence, at);
            ExpectClose(rules[i].getLift(), c.rules[i].lift, at);
        }
    }
}

TEST(TitanicTest, RuleDocumentsValidateAgainstThePmmlSchema) {
    const std::string xmllint = aktest::FindXmllint();
    // Without the tool there is nothing to validate with, so the test counts as skipped, not
    // failed, before any counting is done.
    if (xmllint.empty()) GTEST_SKIP() << "no xmllint";
    const auto titanic = Titanic();
    const std::string schema = std::string(AK_TESTDATA_DIR) + "/../foundation/statbase/tests/data/schemas/pmml-3-2.xsd";
    for (bool nonredundant : {false, true}) {
        std::ostringstream out;
        EXPECT_EQ(titanic->dict->ExportRulesXML(out, 0.01, 0.5, nonredundant, nullptr), titanic->dict->GetOkStatus());
        const aktest::LintResult lint = aktest::Validate(xmllint, schema, out.str());
        // The validator's own output is printed on failure, since the exit code alone would not
        // say which element broke the schema.
        EXPECT_EQ(lint.exitCode, 0) << lint.output;
    }
}

TEST(TitanicTest, LatticeListsEqualTheBruteForceOfR) {
    const auto titanic = Titanic();
    const RefLattice ref = ReadRefLattice();
    std::map<Items, RefSet> got;
    for (int k = 0; k <= titanic->dict->getMaxLevel(); ++k) {
        for (const_HashIterator it = titanic->dict->getLevel(k)->begin(); it != titanic->dict->getLevel(k)->end(); ++it) {
            // Building the lattice is what gives a set a descriptor with an adjacent list. A
            // counter of another kind makes the cast null, and the assertion stops before it is
            // used.
            const auto* l = dynamic_cast<const LatticeSetDescriptor*>(it->counter);
            ASSERT_NE(l, nullptr);
            RefSet s;
            s.count = l->getCount();
            // The support text is taken from the reference itself and is not compared in this
            // test; the document test below checks it.
            s.support = ref.sets.count(ItemsOf(*it->set)) ? ref.sets.at(ItemsOf(*it->set)).support : "";
            for (int j = 0; j < l->getNumberOfAdjacent(); ++j) s.adjacent.push_back(l->getAdjacentItem(j));
            got[ItemsOf(*it->set)] = s;
        }
    }
    // Equal sizes here and every reference set found below together prove that both sides hold the
    // same sets; either check alone would let extra or lacking sets pass.
    ASSERT_EQ(got.size(), ref.sets.size());
    for (const auto& [items, s] : ref.sets) {
        ASSERT_TRUE(got.count(items));
        EXPECT_EQ(got.at(items).count, s.count);
        EXPECT_EQ(got.at(items).adjacent, s.adjacent);
    }
}

// The committed lattice document, read line by line (one element a line): every number against
// R, the structure against the format's counts.
TEST(TitanicTest, CommittedLatticeDocumentHoldsTheBruteForceOfR) {
    const RefLattice ref = ReadRefLattice();
    std::ifstream in(kLatticeFile);
    ASSERT_TRUE(in.good()) << kLatticeFile;
    // The patterns are used with regex_match, so a line has to fit from its first to its last
    // character. A line that fits none is passed over, and what it should have added is then
    // noticed by the counts at the end.
    const std::regex stats(R"re(<AssocInputStats numberOfTransactions="(\d+)" minimumSupport="([^"]+)" )re"
                           R"re(lengthLimit="(\d+)" numberOfItems="(\d+)" numberOfItemsets="(\d+)"/>)re");
    const std::regex item(R"re(<Item id="(\d+)" value="(\d+)" count="(\d+)"/>)re");
    const std::regex level(R"re(<LatticeLevel level="(\d+)" numberOfSets="(\d+)">)re");
    const std::regex set(R"re(<Itemset id="(\d+)" count="(\d+)" support="([^"]+)" numberOfItems="(\d+)">)re");
    const std::regex itemRef(R"re(<ItemRef itemRef="(\d+)"/>)re");
    // The second group catches the slash of a self-closing element, which is how an empty adjacent
    // list is told from one that has entries.
    const std::regex adjacent(R"re(<AdjacentList numberOfItems="(\d+)"(/?)>)re");
    // Maps an item's id in the document to its real value. ItemRef elements name the id, while R's
    // lists hold values, so each reference is translated before comparing.
    std::map<int, int> valueOf;
    std::map<int, int> itemCounts;
    std::map<Items, RefSet> sets;
    // The level starts at -1, so that the first level in the document has to be 0 and closeLevel
    // knows when no level is open yet.
    int statsSeen = 0, levelNumber = -1, lastId = 0;
    int declaredInLevel = 0, setsInLevel = 0, declaredItems = 0, declaredAdjacent = 0;
    bool inAdjacent = false;
    Items items;
    RefSet current;
    // The number of sets in a level is known only when the next level begins or the document ends,
    // so this runs at both places.
    auto closeLevel = [&]() {
        if (levelNumber >= 0) {
            EXPECT_EQ(setsInLevel, declaredInLevel) << "level " << levelNumber;
        }
    };
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_match(line, m, stats)) {
            ++statsSeen;
            EXPECT_EQ(std::stoi(m[1]), ref.transactions);
            EXPECT_EQ(m[2].str(), ref.minSupport);
            EXPECT_EQ(std::stoi(m[3]), ref.lengthLimit);
            EXPECT_EQ(std::stoi(m[4]), ref.items);
            EXPECT_EQ(std::stoi(m[5]), ref.itemsets);
        } else if (std::regex_match(line, m, item)) {
            // Ids must run 1, 2, 3 without gaps. The size is read before the new entry goes in, so
            // the first item is expected to have id 1.
            EXPECT_EQ(std::stoi(m[1]), static_cast<int>(valueOf.size()) + 1);
            valueOf[std::stoi(m[1])] = std::stoi(m[2]);
            itemCounts[std::stoi(m[2])] = std::stoi(m[3]);
        } else if (std::regex_match(line, m, level)) {
            // Has to run before the counters are overwritten, as it compares those of the level
            // that just ended.
            closeLevel();
            EXPECT_EQ(std::stoi(m[1]), levelNumber + 1);
            levelNumber = std::stoi(m[1]);
            declaredInLevel = std::stoi(m[2]);
            setsInLevel = 0;
        } else if (std::regex_match(line, m, set)) {
            // Set ids run on through the whole document and do not start again at each level.
            EXPECT_EQ(std::stoi(m[1]), ++lastId);
            ++setsInLevel;
            // The support is copied as a string because the match only points into line, which the
            // next getline overwrites.
            current = RefSet{std::stoi(m[2]), m[3].str(), {}};
            declaredItems = std::stoi(m[4]);
            // Level k holds the sets of exactly k items, so the declared length must equal the
            // level.
            EXPECT_EQ(declaredItems, levelNumber);
            items.clear();
        } else if (std::regex_match(line, m, itemRef)) {
            // An id that was never declared becomes -1, a value R's lists do not contain, so it
            // appears as a mismatch and does not throw.
            const int value = valueOf.count(std::stoi(m[1])) ? valueOf.at(std::stoi(m[1])) : -1;
            (inAdjacent ? current.adjacent : items).push_back(value);
        } else if (std::regex_match(line, m, adjacent)) {
            // The set's own items all stand before its adjacent list, so their number is complete
            // at this point.
            EXPECT_EQ(static_cast<int>(items.size()), declaredItems);
            declaredAdjacent = std::stoi(m[1]);
            // A self-closing list has no end tag to reset the flag. If it were set for such a
            // list, the items of the next set would be taken for adjacent ones.
            inAdjacent = m[2].str().empty();
        } else if (line == "</AdjacentList>") {
            inAdjacent = false;
        } else if (line == "</Itemset>") {
            // Checked at the end of the set so that it covers both forms of the list: for a
            // self-closing one the declared number must be 0.
            EXPECT_EQ(static_cast<int>(current.adjacent.size()), declaredAdjacent);
            EXPECT_FALSE(sets.count(items)) << "set written twice";
            sets[items] = current;
        }
    }
    closeLevel();
    EXPECT_EQ(statsSeen, 1);
    // The last level written must be the length limit, so the lattice reaches its full depth.
    EXPECT_EQ(levelNumber, ref.lengthLimit);
    EXPECT_EQ(itemCounts, ref.itemCounts);
    ASSERT_EQ(sets.size(), ref.sets.size());
    for (const auto& [key, s] : ref.sets) {
        ASSERT_TRUE(sets.count(key));
        EXPECT_EQ(sets.at(key).count, s.count);
        EXPECT_EQ(sets.at(key).support, s.support);
        EXPECT_EQ(sets.at(key).adjacent, s.adjacent);
    }
}

TEST(TitanicTest, WriterReproducesTheCommittedLatticeDocument) {
    const auto titanic = Titanic();
    std::ostringstream out;
    EXPECT_EQ(titanic->dict->ExportLatticeXML(out, kMinSupport), titanic->dict->GetOkStatus());
    // Binary mode keeps the bytes as they are: the comparison covers line endings as well.
    std::ifstream in(kLatticeFile, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Compared by hand instead of with EXPECT_EQ, which would print both whole documents into the
    // test log.
    if (out.str() != committed) {
        // The document written, for a look at what differs.
        std::ofstream(::testing::TempDir() + "titanic_lattice.xml", std::ios::binary) << out.str();
        ADD_FAILURE() << "differs from " << kLatticeFile << "; written to " << ::testing::TempDir();
    }
}

// R's frequent sets with their counts, the empty set included.
assoctest::Counts RefCounts() {
    assoctest::Counts out;
    // Binding the loop to a member of the temporary keeps the whole lattice alive until the loop
    // ends.
    for (const auto& [items, s] : ReadRefLattice().sets) out[items] = s.count;
    return out;
}

// Class 1st..Crew are items 1 to 4, Male 5, Female 6, Child 7, Adult 8, not survived 9, survived 10.
const std::vector<assoctest::RuleConstraints> kTitanicConstraints = {
    {0.5, 1, 0.005, 1, 0, 'C', {}, {}, false, 0, 4, {}, {}, false, 1, 4, -1},
    {0.1, 1, 0.005, 1, 0, 'S', {4}, {}, false, 1, 3, {}, {9, 10}, true, 1, 1, -1},
    {0.2, 1, 0.01, 1, 1.5, 'L', {}, {1, 2, 3, 6, 7}, true, 1, 2, {10}, {}, false, 1, 2, -1},
    {0.3, 0.9, 0.05, 0.3, 0, 'X', {}, {}, false, 2, 3, {}, {}, false, 1, 2, -1},
    {0.1, 1, 0.005, 1, 1.2, 'L', {}, {}, false, 0, 2, {}, {}, false, 1, 3, 7},
    {0.5, 1, 0.005, 1, 0, 'S', {}, {}, false, 0, 4, {}, {}, false, 1, 4, 0},
};

TEST(TitanicTest, QueriesEqualBruteForce) {
    const auto titanic = Titanic();
    SetDictionary& d = *titanic->dict;
    const assoctest::Counts frequent = RefCounts();
    // The number of transactions goes along because the brute force has only counts and needs it
    // to form supports.
    assoctest::ExpectConstrainedRules(d, frequent, 2201, kTitanicConstraints);
    // Items in the order of a sorted rule list (without sorting, the first rule found per item
    // depends on the walk).
    for (const assoctest::RuleConstraints& c : kTitanicConstraints)
        for (int maxItems : {2, 10})
            if (c.order != 'X') assoctest::ExpectItemsSpecial(d, frequent, 2201, c, maxItems);
    // Recommendations for every basket of 1 to 3 of the 10 items.
    for (unsigned mask = 1; mask < (1u << 10); ++mask) {
        // Bit i stands for item i + 1, so mask 17 (binary 10001) is the basket {1, 5}. The items
        // come out ascending. Of the 1023 masks, 10 + 45 + 120 = 175 baskets have at most three
        // items.
        Items basket;
        for (int i = 0; i < 10; ++i)
            if ((mask >> i) & 1u) basket.push_back(i + 1);
        if (basket.size() <= 3) assoctest::ExpectRecommendations(d, frequent, 2201, basket, 10);
    }
    // The starting sets are the frequent ones, the empty set among them.
    for (const auto& entry : frequent) assoctest::ExpectKBestSupport(d, frequent, 2201, entry.first);
}

// A caller holding only the lattice (getLattice) reaches every query, walk, document and
// sub-lattice, and gets R's answers through it.
TEST(TitanicTest, EveryOperationAnswersThroughTheLatticeInterface) {
    const auto titanic = Titanic();
    SetDictionary& d = *titanic->dict;
    // A reference into the dictionary, valid only while titanic lives. Calls through it return the
    // dictionary's own OK status, so success is still checked against d.
    SemiLattice& lattice = *d.getLattice();
    const RefLattice ref = ReadRefLattice();
    const assoctest::Counts frequent = RefCounts();

    // Sizes by level against R's frequent sets (the empty set included).
    EXPECT_EQ(lattice.NumberOfSets(), static_cast<int>(ref.sets.size()));
    // Number of frequent sets for each size. The keys ascend, so the last one is the length of the
    // longest set.
    std::map<int, int> bySize;
    for (const auto& entry : ref.sets) ++bySize[static_cast<int>(entry.first.size())];
    EXPECT_EQ(lattice.LongestSet(), bySize.rbegin()->first);
    for (const auto& [k, n] : bySize) {
        if (k == 0) continue;
        EXPECT_EQ(lattice.CountSetsOfSize(k), n) << k;
        int bigger = 0;
        // Strictly bigger sizes only: the sets of size k itself do not count.
        for (const auto& [j, m] : bySize) bigger += j > k ? m : 0;
        EXPECT_EQ(lattice.CountSetsBiggerThan(k), bigger) << k;
    }

    // Rules of the first case of R's enumeration.
    const RuleCase c = ReadRuleCases().front();
    std::vector<AssociationRule> rules;
    EXPECT_EQ(lattice.CreateNgetRules(c.support, c.confidence, rules, nullptr, false), d.GetOkStatus());
    ASSERT_EQ(rules.size(), c.rules.size());
    for (size_t i = 0; i < rules.size(); ++i) {
        EXPECT_EQ(ItemsOf(rules[i].getAntecedent()), c.rules[i].antecedent) << i;
        EXPECT_EQ(ItemsOf(rules[i].getConsequent()), c.rules[i].consequent) << i;
        ExpectClose(rules[i].getConfidence(), c.rules[i].confidence, std::to_string(i));
    }

    // The constrained rules and items against the enumeration of R's lattice.
    const assoctest::RuleConstraints& k = kTitanicConstraints.front();
    ItemSet antHas = assoctest::SetOf(k.antHas), conHas = assoctest::SetOf(k.conHas);
    std::vector<AssociationRule> special;
    EXPECT_EQ(lattice.GetRulesSpecial(k.minConf, k.maxConf, k.minSupp, k.maxSupp, k.minLift, k.order, &antHas, nullptr,
                                      k.antMin, k.antMax, &conHas, nullptr, k.conMin, k.conMax, k.maxRules, false,
                                      special, nullptr),
              d.GetOkStatus());
    const std::vector<AssociationRule> expected = assoctest::ConstrainedRules(frequent, 2201, k);
    ASSERT_EQ(special.size(), expected.size());
    for (size_t i = 0; i < special.size(); ++i)
        EXPECT_EQ(ItemsOf(special[i].getConsequent()), ItemsOf(expected[i].getConsequent())) << i;
    // The expected items are derived from rules: each item is ranked by the first one-item
    // consequent that names it. The rule limit is lifted with -1, since a shortened list could
    // lose an item that appears late.
    assoctest::RuleConstraints single = k;
    single.conHas.clear();
    single.conMin = single.conMax = 1;
    single.maxRules = -1;
    std::vector<int> firstItems;
    for (const AssociationRule& r : assoctest::ConstrainedRules(frequent, 2201, single)) {
        const int item = r.getConsequent().getItemAt(0);
        // Keeps the first appearance of an item and stops at three, the limit given to
        // GetItemsSpecial below.
        if (firstItems.size() < 3 && std::find(firstItems.begin(), firstItems.end(), item) == firstItems.end())
            firstItems.push_back(item);
    }
    std::vector<ConsequentDescriptor> items;
    EXPECT_EQ(lattice.GetItemsSpecial(k.minConf, k.maxConf, k.minSupp, k.maxSupp, k.minLift, k.order, &antHas, nullptr,
                                      k.antMin, k.antMax, nullptr, 3, items, nullptr),
              d.GetOkStatus());
    ASSERT_EQ(items.size(), firstItems.size());
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].getItem(), firstItems[i]) << i;

    // Recommendations and supports: the same answers as the dictionary's own entry points give
    // against brute force elsewhere.
    ItemSet basket = assoctest::SetOf({1, 5});
    std::vector<ConsequentDescriptor> viaLattice, viaDictionary;
    EXPECT_EQ(lattice.GetItems(&basket, 4, viaLattice), d.GetOkStatus());
    d.GetItems(&basket, 4, viaDictionary);
    // Two empty answers would agree as well, so the comparison means something only once there is
    // at least one item.
    ASSERT_FALSE(viaLattice.empty());
    ASSERT_EQ(viaLattice.size(), viaDictionary.size());
    for (size_t i = 0; i < viaLattice.size(); ++i) EXPECT_EQ(viaLattice[i].getItem(), viaDictionary[i].getItem());
    for (const Items& start : {Items{}, Items{5}, Items{1, 10}}) {
        const ItemSet s = assoctest::SetOf(start);
        int supersets = 0, best = 0;
        // std::includes needs both ranges sorted, which holds for the keys of the map and for the
        // start sets written above. The start counts as its own superset here.
        for (const auto& [set, count] : frequent)
            if (std::includes(set.begin(), set.end(), start.begin(), start.end())) {
                ++supersets;
                best = std::max(best, count);
            }
        // More items can never raise a count, so for a stored set the best superset is the set
        // itself. For the empty set the result is 2201 / 2201 = 1.
        EXPECT_EQ(lattice.FindSupport(&s, 1), static_cast<double>(best) / 2201) << ::testing::PrintToString(start);
        // The walks collect the stored supersets, the set itself left out.
        HashtablePair found(101);
        const AkCommon_820::AkStatus* status = lattice.FindItemSets(&s, 0, &found);
        EXPECT_EQ(status, d.GetOkStatus());
        // For a non-empty start the set itself is missing from the table, hence one fewer. For the
        // empty start the expected number is the full one, with the empty set included.
        EXPECT_EQ(found.size(), start.empty() ? supersets : supersets - 1) << ::testing::PrintToString(start);
        // Emptied before the continue, so that the second walk's size counts only its own finds
        // and the table is left empty on either way out.
        found.clear();
        if (start.empty()) continue;
        EXPECT_EQ(lattice.SuperSets(start.data(), static_cast<int>(start.size()), &found), d.GetOkStatus());
        EXPECT_EQ(found.size(), supersets - 1) << ::testing::PrintToString(start);
        found.clear();
    }

    // The documents: the committed lattice document, and the rule document the dictionary writes.
    std::ostringstream latticeDoc, rulesViaLattice, rulesViaDictionary;
    EXPECT_EQ(lattice.ExportLatticeXML(latticeDoc, kMinSupport), d.GetOkStatus());
    std::ifstream in(kLatticeFile, std::ios::binary);
    EXPECT_EQ(latticeDoc.str(), std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    EXPECT_EQ(lattice.ExportRulesXML(rulesViaLattice, 0.01, 0.5, false, nullptr), d.GetOkStatus());
    d.ExportRulesXML(rulesViaDictionary, 0.01, 0.5, false, nullptr);
    EXPECT_EQ(rulesViaLattice.str(), rulesViaDictionary.str());
    // The two documents would also be equal if both were empty; this makes sure that a model was
    // written.
    EXPECT_NE(rulesViaLattice.str().find("<AssociationModel"), std::string::npos);

    // Sub-lattices: the sets reaching 10 % (R's counts), all of them and those touching item 10.
    int reaching = 0, touching = 0;
    // 0.1 * 2201 is 220.1, which Threshold rounds up to 221. The empty set counts as touching item
    // 10, because it is the base of any sub-lattice.
    for (const auto& [set, count] : frequent)
        if (count >= SetDictionary::Threshold(0.1 * 2201)) {
            ++reaching;
            if (set.empty() || std::find(set.begin(), set.end(), 10) != set.end()) ++touching;
        }
    // The sub-lattice is a new dictionary that belongs to the caller, as does the one from
    // GetMinSubLattice.
    const std::unique_ptr<SetDictionary> sub(lattice.GetSubLattice(0.1, nullptr));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->NumberOfSets(), reaching);
    ItemSet ten = assoctest::SetOf({10});
    const std::unique_ptr<SetDictionary> minimal(lattice.GetMinSubLattice(0.1, &ten));
    ASSERT_NE(minimal, nullptr);
    // Only bounds are checked: the minimal lattice may keep sets beyond those containing item 10,
    // but it has to leave out at least one of the sets that reach the support.
    EXPECT_GE(minimal->NumberOfSets(), touching);
    EXPECT_LT(minimal->NumberOfSets(), reaching);

    // Cancel through the interface stops rule generation.
    lattice.Cancel();
    // This part stands last because the request stays in force: the next generation on this
    // dictionary answers with an error.
    EXPECT_TRUE(d.isCancelled());
    std::vector<AssociationRule> none;
    AkCommon_820::AkStatus* cancelled = lattice.CreateNgetRules(c.support, c.confidence, none, nullptr, false);
    ASSERT_NE(cancelled, nullptr);
    EXPECT_EQ(cancelled->GetErrorCode(), 1);
    // The OK status belongs to the dictionary and must not be deleted; any other status is the
    // caller's to free.
    if (cancelled != d.GetOkStatus()) delete cancelled;
}

#if defined(__GNUC__) && defined(__x86_64__)

// The slot of a virtual operation under the Itanium C++ ABI: a pointer to a virtual member
// function holds 1 + the slot's byte offset in the table.
template <typename Pmf>
long Slot(Pmf pmf) {
    long raw = 0;
    // Such a pointer is two words long, the function part and the adjustment of this, and only the
    // first word is copied. For slot 3 it holds 1 + 3 * 8 = 25, and (25 - 1) / 8 gives 3 back.
    std::memcpy(&raw, &pmf, sizeof raw);
    return (raw - 1) / static_cast<long>(sizeof(void*));
}

// The lattice's operations keep their slots: seventeen in the published order, the two
// destructors, then the dictionary's own, starting with its saves.
TEST(TitanicTest, LatticeOperationsKeepTheirSlotOrder) {
    using FindInTable = AkCommon_820::AkStatus* (SemiLattice::*)(const ItemSet*, int, HashtablePair*);
    // The list follows the expected table order, so an entry's index is its slot. FindItemSets is
    // overloaded, and the cast selects the form that fills a table. Adding or moving a virtual
    // function among these shifts the later slots and breaks callers built against the old order.
    const std::vector<long> slots = {Slot(&SemiLattice::CreateNgetRules),
                                     Slot(&SemiLattice::GetRulesSpecial),
                                     Slot(&SemiLattice::GetItemsSpecial),
                                     Slot(&SemiLattice::GetItems),
                                     Slot(&SemiLattice::FindSupport),
                                     Slot(&SemiLattice::SuperSets),
                                     Slot(static_cast<FindInTable>(&SemiLattice::FindItemSets)),
                                     Slot(&SemiLattice::NumberOfSets),
                                     Slot(&SemiLattice::LongestSet),
                                     Slot(&SemiLattice::CountSetsOfSize),
                                     Slot(&SemiLattice::CountSetsBiggerThan),
                                     Slot(&SemiLattice::DisplayTables),
                                     Slot(&SemiLattice::ExportLatticeXML),
                                     Slot(&SemiLattice::ExportRulesXML),
                                     Slot(&SemiLattice::GetSubLattice),
                                     Slot(&SemiLattice::GetMinSubLattice),
                                     Slot(&SemiLattice::Cancel)};
    for (size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(slots[i], static_cast<long>(i)) << i;
    // The seventeen operations fill slots 0 to 16. A virtual destructor takes two entries under
    // this ABI, 17 and 18, so the first function of the dictionary itself lands on 19.
    EXPECT_EQ(Slot(&SetDictionary::writeObject), 19);
    EXPECT_EQ(Slot(&SetDictionary::GetItemsWithRecommendations), 49);
}
#endif

}  // namespace titanic_test
