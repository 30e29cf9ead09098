// The predicate readers over the fixture dictionary of PredicateFixture.h: field lookup in
// both dictionaries, the split kind each level and storage gets, compound predicates with
// their simplifications at every level, set predicates that cannot be read inside a compound,
// and compounds nested deeper than the reader allows.
#include "PredicateFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace AkVelmoraScore_820;
using predicates::Fixture;
using predicates::Set;
using predicates::Simple;

namespace {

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

} // namespace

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

namespace {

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

} // namespace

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
