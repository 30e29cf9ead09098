// The documents of both association builders on R's Titanic transactions: the PMML
// AssociationModel document read back against every rule of the base-R enumeration
// (tools/refgen/assocbase_titanic_rules.R), the documents against the PMML schema, and the
// export answers of the builders' states.
#include "../../carmafit/tests/TransactionFixtures.h"

#include "SchemaLint.h"
#include "apriorifit/AprioriAssociationAlgorithm.h"
#include "carmafit/CarmaAssociationAlgorithm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace document_test {

using namespace ASSOC_NAMESPACE_800;
using namespace assoctest;
using AkCommon_820::AkStatus;

using Items = std::vector<int>;

// Exports documents from the Apriori and CARMA builders and checks them as text. Apriori() and
// Carma() each run a builder to its lattice and return a Built, whose two functions hide which
// builder is behind them, so the tests can loop over kBuilders. ReadRuleCases loads the reference
// rules and ReadRulesDocument parses an exported document into the same Rule form; both lists are
// then sorted and compared pair by pair. The last test checks that a builder without a lattice
// refuses to export and writes nothing.
struct Rule {
    Items antecedent, consequent;
    double support, confidence;
    // Orders by the items alone. Support and confidence may differ in their last digits between
    // document and reference, and must not affect which rules are paired after sorting.
    bool operator<(const Rule& o) const {
        return std::tie(antecedent, consequent) < std::tie(o.antecedent, o.consequent);
    }
};

// One pair of thresholds with the reference rules listed for it.
struct RuleCase {
    double support, confidence;
    std::vector<Rule> rules;
};

// Turns "1,4" into {1, 4} and a lone "-" into the empty set. Text that is not a number makes
// std::stoi throw, which fails the test.
Items ParseItems(const std::string& text) {
    Items out;
    if (text == "-") return out;
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, ',');) out.push_back(std::stoi(part));
    return out;
}

// The R enumeration: "case s c n" lines, each followed by its "rule A C support confidence lift".
std::vector<RuleCase> ReadRuleCases() {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/../../assocbase/tests/data/titanic_rules_ref.txt");
    // A missing file is recorded as a failure and the function goes on to return no cases; the
    // caller's check on the number of cases then ends the test.
    EXPECT_TRUE(in.good());
    std::vector<RuleCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag == "case") {
            // The count at the end of a case line is not read, nor is the lift at the end of a
            // rule line.
            RuleCase c{};
            words >> c.support >> c.confidence;
            cases.push_back(c);
        } else if (tag == "rule") {
            std::string a, c, s, conf;
            words >> a >> c >> s >> conf;
            // Adds to the latest case, so a case line has to come before the first rule line.
            cases.back().rules.push_back({ParseItems(a), ParseItems(c), std::strtod(s.c_str(), nullptr),
                                          std::strtod(conf.c_str(), nullptr)});
        }
    }
    return cases;
}

// The rules of a PMML AssociationModel document (one element a line), items by their values.
std::vector<Rule> ReadRulesDocument(const std::string& text) {
    const std::regex item(R"re(<Item id="(\d+)" value="(\d+)"/>)re");
    // The optional slash also accepts an itemset closed in its own tag, which has no ItemRef
    // lines.
    const std::regex set(R"re(<Itemset id="(\d+)" support="[^"]*" numberOfItems="(\d+)"(/?)>)re");
    const std::regex itemRef(R"re(<ItemRef itemRef="(\d+)"/>)re");
    // The patterns fix the order of the attributes. An element written differently matches
    // nothing, and the missing rule shows up when the test compares the number of rules.
    const std::regex rule(R"re(<AssociationRule support="([^"]+)" confidence="([^"]+)" antecedent="(\d+)" )re"
                          R"re(consequent="(\d+)"/>)re");
    std::map<int, int> values;
    std::map<int, Items> sets;
    std::vector<std::tuple<double, double, int, int>> raw;
    int current = -1;
    std::istringstream in(text);
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (std::regex_search(line, m, item)) {
            values[std::stoi(m[1])] = std::stoi(m[2]);
        } else if (std::regex_search(line, m, set)) {
            current = std::stoi(m[1]);
            // Creates the entry even if no ItemRef follows, so that a rule on an empty itemset is
            // still found by sets.at.
            sets[current];
        } else if (std::regex_search(line, m, itemRef)) {
            EXPECT_NE(current, -1);
            sets[current].push_back(values.at(std::stoi(m[1])));
        } else if (std::regex_search(line, m, rule)) {
            raw.emplace_back(std::strtod(m[1].str().c_str(), nullptr), std::strtod(m[2].str().c_str(), nullptr),
                             std::stoi(m[3]), std::stoi(m[4]));
        }
    }
    // Itemsets are looked up after the last line is read, so rules may stand before or after the
    // sets they name.
    std::vector<Rule> rules;
    for (const auto& [support, confidence, a, c] : raw) rules.push_back({sets.at(a), sets.at(c), support, confidence});
    return rules;
}

// The tolerance is relative: for an expected 0.5 it is 5e-15. An expected 0 must be met exactly,
// and a NaN fails because the comparison is then false.
void ExpectClose(double got, double want, const std::string& at) {
    EXPECT_LE(std::fabs(got - want), 1e-14 * std::fabs(want)) << at << ": " << got << " vs " << want;
}

// A builder run to its lattice on the Titanic transactions at one support, with its exports.
struct Built {
    // Takes the output stream, the smallest support, the smallest confidence and whether to keep
    // to nonredundant rules.
    std::function<AkStatus(std::ostream&, double, double, bool)> rules;
    std::function<AkStatus(std::ostream&)> lattice;
    // Owns the source, the settings and the builder. The two functions hold a bare pointer to the
    // builder, so they may be called only while this Built or a copy of it is alive.
    std::shared_ptr<void> keep;
};

Built Apriori(const Baskets& baskets, double support) {
    // The parts live together on the heap, so the addresses given to the builder stay the same
    // when the Built is moved. Members are destroyed in reverse order, so the builder goes before
    // the settings and the source it points to.
    struct Parts {
        VectorSource source;
        AprioriSettings settings;
        std::unique_ptr<AprioriAssociationAlgorithm> builder;
        explicit Parts(const Baskets& b) : source(b) {}
    };
    auto p = std::make_shared<Parts>(baskets);
    p->settings.SetMaxLengthSet(4);
    p->settings.SetSupport(support);
    p->builder = std::make_unique<AprioriAssociationAlgorithm>(&p->settings, &p->source);
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one.
    EXPECT_TRUE(p->builder->Run(1 << 30).IsOK());
    AprioriAssociationAlgorithm* b = p->builder.get();
    return {[b](std::ostream& o, double s, double c, bool n) { return b->ExportRulesXML(o, s, c, n); },
            [b](std::ostream& o) { return b->ExportLatticeXML(o); }, p};
}

Built Carma(const Baskets& baskets, double support) {
    struct Parts {
        VectorSource source;
        CarmaSettings settings;
        std::unique_ptr<CarmaAssociationAlgorithm> builder;
        explicit Parts(const Baskets& b) : source(b) {}
    };
    // Follows the same ownership scheme as Apriori(), but the support is given as an object and
    // the run takes two phases, the second of which has to follow the first.
    auto p = std::make_shared<Parts>(baskets);
    p->settings.SetMaxLengthSet(4);
    p->settings.SetRemoveSmallFreq(50);
    p->settings.SetSupportSource(new ConstantSupport(support));
    p->builder = std::make_unique<CarmaAssociationAlgorithm>(&p->settings, &p->source);
    EXPECT_TRUE(p->builder->RunPhaseI(1 << 30).IsOK());
    EXPECT_TRUE(p->builder->RunPhaseIIrandom().IsOK());
    CarmaAssociationAlgorithm* b = p->builder.get();
    return {[b](std::ostream& o, double s, double c, bool n) { return b->ExportRulesXML(o, s, c, n); },
            [b](std::ostream& o) { return b->ExportLatticeXML(o); }, p};
}

// Holds the functions and not finished builders, so nothing runs until a test calls one.
const std::vector<std::pair<std::string, std::function<Built(const Baskets&, double)>>> kBuilders = {
    {"apriori", Apriori}, {"carma", Carma}};

TEST(BuilderDocuments, RulesDocumentHoldsEveryRuleOfTheREnumeration) {
    const Baskets titanic = Titanic();
    const std::vector<RuleCase> cases = ReadRuleCases();
    ASSERT_EQ(cases.size(), 12u);
    for (const auto& [name, build] : kBuilders) {
        std::map<double, Built> built;
        for (const RuleCase& c : cases) {
            // Cases that share a support differ in confidence only, so one lattice serves them
            // all. The key is a double, which works because equal text is parsed to the same
            // value.
            if (!built.count(c.support)) built.emplace(c.support, build(titanic, c.support));
            const std::string label = name + " " + std::to_string(c.support) + " " + std::to_string(c.confidence);
            std::ostringstream out;
            ASSERT_TRUE(built.at(c.support).rules(out, c.support, c.confidence, false).IsOK()) << label;
            std::vector<Rule> got = ReadRulesDocument(out.str());
            // The document orders by confidence only; ties may come in any order.
            for (size_t i = 1; i < got.size(); ++i) EXPECT_GE(got[i - 1].confidence, got[i].confidence) << label;
            std::vector<Rule> want = c.rules;
            // Once both lists are sorted by their items, equal positions hold the same rule, and
            // any mismatch in the items ends the test at the first rule that differs.
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            ASSERT_EQ(got.size(), want.size()) << label;
            for (size_t i = 0; i < got.size(); ++i) {
                const std::string at = label + " #" + std::to_string(i);
                ASSERT_EQ(got[i].antecedent, want[i].antecedent) << at;
                ASSERT_EQ(got[i].consequent, want[i].consequent) << at;
                ExpectClose(got[i].support, want[i].support, at);
                ExpectClose(got[i].confidence, want[i].confidence, at);
            }
        }
    }
}

TEST(BuilderDocuments, DocumentsValidateAndTheLatticeRecordsTheBuildersSupport) {
    const Baskets titanic = Titanic();
    const std::string xmllint = aktest::FindXmllint();
    const std::string schema = std::string(AK_TESTDATA_DIR) + "/../foundation/statbase/tests/data/schemas/pmml-3-2.xsd";
    for (const auto& [name, build] : kBuilders) {
        const Built b = build(titanic, 0.05);
        std::ostringstream lattice;
        ASSERT_TRUE(b.lattice(lattice).IsOK()) << name;
        // Apriori records its support, CARMA its average ceiling: both 0.05 here.
        EXPECT_NE(lattice.str().find("minimumSupport=\"0.05\""), std::string::npos) << name;
        // Both attributes are sought as literal text, so the way the number is written counts too:
        // 0.050 would not be found.
        EXPECT_NE(lattice.str().find("numberOfTransactions=\"2201\""), std::string::npos) << name;
        // Without xmllint the schema check is skipped for this builder, but the checks on the
        // lattice text above have already been made.
        if (xmllint.empty()) continue;
        for (bool nonredundant : {false, true}) {
            std::ostringstream rules;
            ASSERT_TRUE(b.rules(rules, 0.05, 0.8, nonredundant).IsOK()) << name;
            const aktest::LintResult lint = aktest::Validate(xmllint, schema, rules.str());
            EXPECT_EQ(lint.exitCode, 0) << name << ": " << lint.output;
        }
    }
}

TEST(BuilderDocuments, ExportsOutsideTheLatticeStatesAnswerTheStateTable) {
    const Baskets titanic = Titanic();
    // The export's answer, then the status it stored.
    auto expect = [](const std::string& what, const std::function<AkStatus()>& op, int code, bool warning,
                     const std::function<AkStatus()>& stored, const std::ostringstream& out) {
        // The operation must run before the stored status is read, because it is the operation
        // that sets it. Two statements fix that order, which function arguments would not.
        const AkStatus got = op();
        const AkStatus kept = stored();
        EXPECT_EQ(got.GetErrorCode(), code) << what;
        EXPECT_EQ(got.IsWarning(), warning) << what;
        EXPECT_EQ(kept.GetErrorCode(), code) << what << " (stored)";
        // A refused export must not write even the start of a document. That is also why one
        // stream can serve several calls in a row.
        EXPECT_TRUE(out.str().empty()) << what;
    };
    {   // Apriori: passing data 6 warning; cancelled 1 error.
        VectorSource source(titanic);
        AprioriSettings settings;
        settings.SetSupport(0.1);
        AprioriAssociationAlgorithm a(&settings, &source);
        std::ostringstream out;
        expect("apriori lattice, passing data", [&] { return a.ExportLatticeXML(out); }, 6, true,
               [&] { return a.GetStatus(); }, out);
        expect("apriori rules, passing data", [&] { return a.ExportRulesXML(out, 0.1, 0.5, false); }, 6, true,
               [&] { return a.GetStatus(); }, out);
        a.Cancel();
        // Cancel alone is not relied on: a run call follows it, so that the builder takes up the
        // request before the exports are tried.
        a.Run(10);
        expect("apriori lattice, cancelled", [&] { return a.ExportLatticeXML(out); }, 1, false,
               [&] { return a.GetStatus(); }, out);
        expect("apriori rules, cancelled", [&] { return a.ExportRulesXML(out, 0.1, 0.5, false); }, 1, false,
               [&] { return a.GetStatus(); }, out);
    }
    {   // CARMA: phase I 6 warning; cancelled 1 warning.
        VectorSource source(titanic);
        CarmaSettings settings;
        settings.SetSupportSource(new ConstantSupport(0.1));
        CarmaAssociationAlgorithm c(&settings, &source);
        std::ostringstream out;
        expect("carma lattice, phase I", [&] { return c.ExportLatticeXML(out); }, 6, true,
               [&] { return c.GetStatus(); }, out);
        expect("carma rules, phase I", [&] { return c.ExportRulesXML(out, 0.1, 0.5, false); }, 6, true,
               [&] { return c.GetStatus(); }, out);
        c.Cancel();
        c.RunPhaseI(10);
        // Makes sure that the builder really is in the cancelled state, or the answers below would
        // belong to another one.
        ASSERT_EQ(c.GetState(), CarmaAssociationAlgorithm::State::Cancelled);
        expect("carma lattice, cancelled", [&] { return c.ExportLatticeXML(out); }, 1, true,
               [&] { return c.GetStatus(); }, out);
        expect("carma rules, cancelled", [&] { return c.ExportRulesXML(out, 0.1, 0.5, false); }, 1, true,
               [&] { return c.GetStatus(); }, out);
    }
    {   // Both after a failed restore: 5 error.
        // The stream is never opened, so the first read from it fails and both constructors end in
        // a failed restart. The exports then repeat the restore error.
        std::fstream empty;
        VectorSource source(titanic);
        CarmaAssociationAlgorithm c(empty, &source);
        AprioriAssociationAlgorithm a(empty, &source);
        std::ostringstream out;
        expect("carma lattice, failed restart", [&] { return c.ExportLatticeXML(out); }, 5, false,
               [&] { return c.GetStatus(); }, out);
        expect("apriori rules, failed restart", [&] { return a.ExportRulesXML(out, 0.1, 0.5, false); }, 5, false,
               [&] { return a.GetStatus(); }, out);
    }
}

}  // namespace document_test
