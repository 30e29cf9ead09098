// The predicate readers over the fixture dictionary of PredicateFixture.h: field lookup in
// both dictionaries, the split kind each level and storage gets, compound predicates with
// their simplifications at every level, set predicates that cannot be read inside a compound,
// and compounds nested deeper than the reader allows; then scikit-learn's iris tree read as
// leaf predicates and checked on every row.
#include "PredicateFixture.h"
#include "SmallStack.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"

#include "SklearnIrisTree.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace predicate_reader_test {

using namespace AkVelmoraScore_820;
using predicates::Fixture;
using predicates::Set;
using predicates::Simple;

std::string Compound(const std::string& op, const std::string& members) {
    return "<CompoundPredicate booleanOperator=\"" + op + "\">" + members + "</CompoundPredicate>";
}

const std::string kXAbove5 = Simple("x", "greaterThan", "5");
const std::string kXAbove5Dump = "simple x greaterThan '5' v=5 scale{(5,inf)}";
const std::string kSIsA = Simple("s", "equal", "a");
const std::string kSIsADump = "simple s equal 'a' v=0 discrete{#0}";

struct Case {
    const char* what;
    std::string element;
    std::string expected;
    bool ordinalAsScale = false;
    bool withDerived = true;
};

TEST(PredicateReader, LookupSplitKindsAndCompounds) {
    const std::vector<Case> cases = {
        // Field lookup.
        {"no field attribute", "<SimplePredicate operator=\"isMissing\"/>", "E260120(field;SimplePredicate)"},
        {"no field attribute on a set", "<SimpleSetPredicate booleanOperator=\"isIn\"><Array>a</Array></SimpleSetPredicate>",
         "E260120(field;SimpleSetPredicate)"},
        {"field in neither dictionary", Simple("nope", "isMissing"), "E260125(nope;DataDictionary;TransformationDictionary)"},
        {"field of the transformation dictionary", Simple("dv", "lessThan", "1"),
         "simple dv lessThan '1' v=1 scale{(-inf,1)}"},
        {"without a transformation dictionary", Simple("dv", "lessThan", "1"),
         "E260125(dv;DataDictionary;TransformationDictionary)", false, false},
        // Split kinds by level and storage.
        {"numeric ordinal, switch off: discrete", Simple("on", "greaterThan", "1"),
         "simple on greaterThan '1' v=1 discrete{2 3}"},
        {"numeric ordinal, switch on: scale", Simple("on", "greaterThan", "1"),
         "simple on greaterThan '1' v=1 scale{(1,inf)}", true},
        {"string ordinal, switch on: discrete", Simple("os", "equal", "high"), "simple os equal 'high' v=2 discrete{#2}",
         true},
        {"categorical, switch on: discrete", kSIsA, kSIsADump, true},
        {"continuous with the switch on: scale", kXAbove5, kXAbove5Dump, true},

        // Compound simplifications.
        {"and of a simple predicate and True: the simple predicate itself",
         Compound("and", kXAbove5 + "<True/>"), kXAbove5Dump},
        {"and of True only: True", Compound("and", "<True/><True/>"), "True"},
        {"and of text only: nothing", Compound("and", " text <!-- note --> "), "null"},
        {"or of False only: False", Compound("or", "<False/><False/>"), "False"},
        {"or keeps a True", Compound("or", "<True/>" + kXAbove5), "or(True; " + kXAbove5Dump + ")"},
        {"and keeps a False", Compound("and", "<False/>" + kXAbove5), "and(False; " + kXAbove5Dump + ")"},
        {"xor with one member: the member", Compound("xor", kSIsA), kSIsADump},
        {"surrogate with one member: the member", Compound("surrogate", kSIsA), kSIsADump},
        {"xor of True and False", Compound("xor", "<True/><False/>"), "xor(True; False)"},
        {"surrogate of True and False", Compound("surrogate", "<True/><False/>"), "surrogate(True; False)"},
        {"members in document order; extensions and unknown elements ignored",
         Compound("and", kSIsA + "<Extension name=\"n\"/><Unknown/>" + Set("n", "isIn", "2") + kXAbove5),
         "and(" + kSIsADump + "; set n isIn data[2] discrete{2}; " + kXAbove5Dump + ")"},
        {"an empty or of a True: the True only an or keeps", Compound("or", "<True/>"), "True"},
        {"an and of a False alone", Compound("and", "<False/>"), "False"},
        {"an xor of nothing", Compound("xor", ""), "null"},

        // Nesting: the same simplifications at every level; a member that is null adds nothing.
        {"nested levels simplify",
         Compound("and", kXAbove5 + Compound("or", "<False/>" + Compound("and", "<True/>" + Simple("on", "greaterOrEqual", "2")))),
         "and(" + kXAbove5Dump + "; simple on greaterOrEqual '2' v=2 discrete{2 3})"},
        {"a nested and of True is a True member", Compound("or", Compound("and", "<True/>") + kSIsA),
         "or(True; " + kSIsADump + ")"},
        {"a nested empty compound adds nothing", Compound("and", kXAbove5 + Compound("or", "")), kXAbove5Dump},
        {"the ordinal switch reaches nested members",
         Compound("and", Compound("or", Simple("on", "greaterThan", "1") + Simple("oe", "lessThan", "3"))),
         "or(simple on greaterThan '1' v=1 scale{(1,inf)}; simple oe lessThan '3' v=2 scale{(-inf,3)})", true},

        // Refusals.
        {"no booleanOperator: an empty first parameter", "<CompoundPredicate>" + kXAbove5 + "</CompoundPredicate>",
         "E260153(;booleanOperator;CompoundPredicate)"},
        {"unknown booleanOperator", Compound("nand", kXAbove5), "E260153(nand;booleanOperator;CompoundPredicate)"},
        {"operators are compared exactly", Compound("AND", kXAbove5), "E260153(AND;booleanOperator;CompoundPredicate)"},
        {"a failing member fails the compound", Compound("and", kXAbove5 + Simple("s", "equal", "zz")), "E260291(s)"},
        {"a failing nested member fails the whole", Compound("or", kXAbove5 + Compound("and", Simple("nope", "isMissing"))),
         "E260125(nope;DataDictionary;TransformationDictionary)"},
        // A set predicate on a continuous field yields nothing on its own, but inside a
        // compound dropping it would change the rule.
        {"a set predicate on a continuous field alone: null", Set("x", "isIn", "1 2"), "null"},
        {"a set predicate on a continuous field in a compound",
         Compound("and", kXAbove5 + Set("y", "isIn", "1 2")), "E260282(SimpleSetPredicate;categorical, ordinal)"},
        {"also where the compound would become True", Compound("and", "<True/>" + Set("y", "isIn", "1 2")),
         "E260282(SimpleSetPredicate;categorical, ordinal)"},
        {"also nested", Compound("or", kSIsA + Compound("and", Set("x", "isNotIn", "1"))),
         "E260282(SimpleSetPredicate;categorical, ordinal)"},
    };
    for (const Case& c : cases) {
        Fixture fixture(c.element);
        EXPECT_EQ(fixture.Read(c.ordinalAsScale, c.withDerived), c.expected) << c.what << "\n" << c.element;
    }
}

// levels "and" compounds nested in one another around one simple predicate, built linearly.
std::string Nested(int levels) {
    const std::string open = "<CompoundPredicate booleanOperator=\"and\"><True/>";
    const std::string close = "</CompoundPredicate>";
    std::string text;
    text.reserve(static_cast<size_t>(levels) * (open.size() + close.size()) + 64);
    for (int i = 0; i < levels; ++i) text += open;
    text += Simple("x", "greaterThan", "5");
    for (int i = 0; i < levels; ++i) text += close;
    return text;
}

TEST(PredicateReader, NestingLimit) {
    // 256 levels are read (each level holds a True and the level below, so each simplifies to
    // the simple predicate); one more is refused.
    {
        Fixture fixture(Nested(PMMLTranslator::kMaxApplyDepth));
        EXPECT_EQ(fixture.Read(false), kXAbove5Dump);
    }
    {
        Fixture fixture(Nested(PMMLTranslator::kMaxApplyDepth + 1));
        EXPECT_EQ(fixture.Read(false), "E260221(CompoundPredicate)");
    }
}

TEST(PredicateReader, HostileNestingIsRefusedWithoutExhaustingTheStack) {
    // The XML parser refuses more than 10,000 open elements; stay just below that.
    Fixture fixture(Nested(9990));
    EXPECT_EQ(fixture.Read(false), "E260221(CompoundPredicate)");
}

// The level count is kept right when a reading fails, by a member deep down or by the limit
// itself: afterwards the same translator still reads a compound of the full allowed depth.
TEST(PredicateReader, LevelCountSurvivesFailures) {
    const std::string good = Simple("x", "greaterThan", "5");
    std::string failingDeep = Nested(200);
    failingDeep.replace(failingDeep.find(good), good.size(), Simple("x", "greaterThan", "abc"));
    Fixture fixture("<Wrap>" + failingDeep + Nested(PMMLTranslator::kMaxApplyDepth + 1) +
                    Nested(PMMLTranslator::kMaxApplyDepth) + "</Wrap>");
    PMMLTranslator& translator = fixture.Translator();
    auto* failing = BaseTranslator::GetFirstChildElt(fixture.Element());
    auto* tooDeep = BaseTranslator::GetNextSiblingElt(failing);
    auto* fullDepth = BaseTranslator::GetNextSiblingElt(tooDeep);
    const auto read = [&](auto* element) {
        std::string dump;
        const std::string outcome = thrown::Outcome([&] {
            std::unique_ptr<ScorePredicate> predicate(
                translator.ParseCompoundPredicate(element, fixture.Data(), nullptr, false));
            dump = predicates::PredicateText(predicate.get());
        });
        return outcome == "ok" ? dump : outcome;
    };
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(read(failing), "E260151(abc;double)");
        EXPECT_EQ(read(tooDeep), "E260221(CompoundPredicate)");
    }
    EXPECT_EQ(read(fullDepth), kXAbove5Dump);
}

// scikit-learn's depth-3 iris tree (tools/refgen/pmmlcore_iris_tree.py): each leaf's path written
// as a CompoundPredicate "and" of a True and its SimplePredicates, and two SimpleSetPredicates on
// the species with pandas' isin masks (data/iris_tree_predicates.xml); the rows' predicted
// classes come from data/iris_tree_sklearn.txt. On each of the 150 rows of testdata/iris.csv
// exactly one leaf predicate holds, and its class is sklearn's predict; the set predicates hold
// exactly where the masks say. The thresholds are sklearn's own doubles and the comparisons
// exact, so no tolerance enters.

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct IrisRow {
    std::array<double, 4> measures{};
    std::string species;
};

std::vector<IrisRow> ReadIrisRows() {
    std::vector<IrisRow> rows;
    std::istringstream in(ReadText(AK_TESTDATA_DIR "/iris.csv"));
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::istringstream cells(line);
        IrisRow row;
        std::string cell;
        for (double& x : row.measures) {
            std::getline(cells, cell, ',');
            x = std::stod(cell);
        }
        std::getline(cells, row.species);
        rows.push_back(row);
    }
    return rows;
}

// sklearn's predicted class name of every row.
// sklearn's predicted class of every row of the iris file.
std::vector<std::string> ReadSklearnPredictions() {
    const sklearniris::SklearnTree tree = sklearniris::ReadSklearnTree(AK_SOURCE_TESTS_DIR "/data/iris_tree_sklearn.txt");
    std::vector<std::string> predicted;
    for (const sklearniris::SklearnRow& row : tree.rows) {
        const size_t index = static_cast<size_t>(row.predicted);
        EXPECT_LT(index, tree.classes.size());
        predicted.push_back(index < tree.classes.size() ? tree.classes[index] : "");
    }
    return predicted;
}

TEST(PredicateReader, IrisTreeLeavesAndSpeciesSetsAgreeWithSklearnAndPandas) {
    const std::vector<IrisRow> rows = ReadIrisRows();
    const std::vector<std::string> predicted = ReadSklearnPredictions();
    ASSERT_EQ(rows.size(), 150u);
    ASSERT_EQ(predicted.size(), rows.size());

    ParsedDocument document(ReadText(AK_SOURCE_TESTS_DIR "/data/iris_tree_predicates.xml"));
    PMMLTranslator translator("UTF-8");
    std::unique_ptr<ScoreDictionary> data(
        translator.ParseDictionary(BaseTranslator::GetChildByTag(document.Root(), "DataDictionary"), true));
    ASSERT_NE(data, nullptr);

    struct Leaf {
        std::string node;
        std::string species;
        std::unique_ptr<ScorePredicate> predicate;
    };
    std::vector<Leaf> leaves;
    struct Mask {
        std::unique_ptr<ScorePredicate> predicate;
        std::string rows;
    };
    std::vector<Mask> masks;
    for (auto* child = BaseTranslator::GetFirstChildElt(document.Root()); child != nullptr;
         child = BaseTranslator::GetNextSiblingElt(child)) {
        const std::string tag = AkXML_820::ToUTF8(child->getTagName());
        if (tag == "Leaf") {
            Leaf leaf;
            leaf.node = translator.ToString(BaseTranslator::GetAttribute(child, "node"));
            leaf.species = translator.ToString(BaseTranslator::GetAttribute(child, "class"));
            leaf.predicate.reset(translator.ParseCompoundPredicate(
                BaseTranslator::GetChildByTagForced(child, "CompoundPredicate"), data.get(), nullptr, false));
            ASSERT_NE(leaf.predicate, nullptr) << leaf.node;
            leaves.push_back(std::move(leaf));
        } else if (tag == "Mask") {
            Mask mask;
            mask.predicate.reset(translator.ParseSetPredicate(
                BaseTranslator::GetChildByTagForced(child, "SimpleSetPredicate"), data.get(), nullptr));
            ASSERT_NE(mask.predicate, nullptr);
            mask.rows = translator.ToString(BaseTranslator::GetChildByTagForced(child, "Rows")->getTextContent());
            ASSERT_EQ(mask.rows.size(), rows.size());
            masks.push_back(std::move(mask));
        }
    }
    ASSERT_EQ(leaves.size(), 5u);
    ASSERT_EQ(masks.size(), 2u);

    // One case record refilled per row; the fields read their values by slot.
    const std::array<std::string, 5> names = {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width", "Species"};
    CaseRecord record;
    for (size_t f = 0; f < 4; ++f) record.Add(names[f], new NumericValue(0.0));
    record.Add(names[4], new StringValue(""));
    for (const std::string& name : names) data->GetVar(name)->SetValueIndex(record.GetIndex(name));

    for (size_t r = 0; r < rows.size(); ++r) {
        for (int f = 0; f < 4; ++f) record.SetValue(f, rows[r].measures[static_cast<size_t>(f)]);
        record.SetValue(4, rows[r].species);
        std::vector<std::string> holding;
        for (const Leaf& leaf : leaves) {
            const int answer = leaf.predicate->Evaluate(&record, nullptr);
            ASSERT_NE(answer, ScorePredicate::kPredUnknown) << "row " << r << " leaf " << leaf.node;
            if (answer == ScorePredicate::kPredTrue) holding.push_back(leaf.species);
        }
        ASSERT_EQ(holding.size(), 1u) << "row " << r;
        EXPECT_EQ(holding[0], predicted[r]) << "row " << r;
        for (const Mask& mask : masks) {
            const int answer = mask.predicate->Evaluate(&record, nullptr);
            EXPECT_EQ(answer, mask.rows[r] == '1' ? ScorePredicate::kPredTrue : ScorePredicate::kPredFalse)
                << "row " << r;
        }
    }
}

// On a thread with the 512 KB stack of a host's pool thread: a compound of the deepest nesting
// allowed (two members per level, so nothing simplifies away) is read, evaluated, cloned and
// destroyed, and the parser's deepest document is refused, without running out of stack.
TEST(PredicateReader, DeepestCompoundFitsAHostThreadStack) {
    smallstack::Run([] {
        {
            Fixture fixture(Nested(9990));
            EXPECT_EQ(fixture.Read(false), "E260221(CompoundPredicate)");
        }
        const std::string open = "<CompoundPredicate booleanOperator=\"and\">" + Simple("x", "greaterThan", "5");
        std::string text;
        for (int i = 1; i < PMMLTranslator::kMaxApplyDepth; ++i) text += open;
        text += Compound("and", Simple("x", "greaterThan", "5") + Simple("x", "lessThan", "100"));
        for (int i = 1; i < PMMLTranslator::kMaxApplyDepth; ++i) text += "</CompoundPredicate>";
        Fixture fixture(text);
        std::unique_ptr<ScorePredicate> predicate(fixture.ReadPredicate(false));
        ASSERT_NE(predicate, nullptr);
        std::unique_ptr<ScorePredicate> clone(predicate->Clone());
        CaseRecord record;
        record.Add("x", new NumericValue(7));
        EXPECT_EQ(predicate->Evaluate(&record, nullptr), ScorePredicate::kPredTrue);
        EXPECT_EQ(clone->Evaluate(&record, nullptr), ScorePredicate::kPredTrue);
        ASSERT_TRUE(record.SetValue("x", 200.0));
        EXPECT_EQ(clone->Evaluate(&record, nullptr), ScorePredicate::kPredFalse);
    });
}

}  // namespace predicate_reader_test
