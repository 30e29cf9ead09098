// The command-syntax and generic texts of the fixture trees, every node selected alone, against
// reviewed goldens in tests/data/fixture_rules.txt; no command-syntax line is longer than 256.
#include "RulesFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace golden_text_test {

// The forms written for every node: name, dialect, detail level, update flag.
struct Form {
    const char* name;
    int dialect;
    int detail;
    int update;
};
// The names become part of the golden keys, and the length check finds the command-syntax forms by
// the word "syntax" in them, so renaming a form affects both.
const Form kForms[] = {
    {"syntax select", 1, 0, 0},
    {"syntax update", 1, 0, 1},
    {"generic", 2, 0, 0},
    {"generic display", 2, 2, 0},
};

struct NamedFixture {
    const char* name;
    treetest::TreeFixture (*make)();
};
const NamedFixture kFixtures[] = {{"classification", treetest::ClassificationFixture},
                                  {"regression", treetest::RegressionFixture},
                                  {"root only", treetest::RootOnlyFixture}};

// Every block of the texts: "### <fixture> node <id> <form>" followed by its lines.
std::map<std::string, std::string> Texts() {
    std::map<std::string, std::string> texts;
    for (const NamedFixture& fixture : kFixtures) {
        // Has to outlive the adapter and the iterator, which are built from raw pointers into it.
        const treetest::TreeFixture f = fixture.make();
        TreeOut_800::RulesOutputAdapter adapter(f.tree.get(), f.meta.get());
        tree_800::PrefixNodeIterator nodes(f.tree->GetRoot());
        // HasMore() returns 0 while nodes remain, so the comparison is not inverted.
        while (nodes.HasMore() == 0) {
            const tree_800::Node* node = nodes.Next();
            // A new selection for each node: in a shared one, siblings would merge into their
            // parent and the texts would no longer describe single nodes.
            TreeOut_800::RulesNodeSelection s;
            s.AddNode(node, TreeOut_800::RulesNodeSelection::kOwnId);
            for (const Form& form : kForms) {
                const std::string key =
                    std::string(fixture.name) + " node " + std::to_string(node->GetId()) + " " + form.name;
                texts[key] = adapter.ExportRules(rulestest::Options(form.dialect, form.detail, form.update), s).Str();
            }
        }
    }
    return texts;
}

std::map<std::string, std::string> ReadGolden() {
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/fixture_rules.txt");
    // An ASSERT cannot be used here, because gtest's fatal assertions need a function returning
    // void.
    EXPECT_TRUE(in.good());
    std::map<std::string, std::string> golden;
    std::string line;
    std::string key;
    while (std::getline(in, line)) {
        if (line.rfind("### ", 0) == 0) {
            key = line.substr(4);
            // Creates the entry even if no lines follow, so an empty text still counts as a block
            // and can be compared.
            golden[key];
        } else if (!key.empty()) {
            // getline drops the newline, so it is put back; a non-empty text therefore matches
            // only if it ends in one.
            golden[key] += line + "\n";
        }
    }
    return golden;
}

TEST(GoldenText, FixtureTreesInCommandSyntaxAndGenericText) {
    const std::map<std::string, std::string> texts = Texts();
    const std::map<std::string, std::string> golden = ReadGolden();
    // Finds golden blocks that no longer have a text; the loop below finds texts without a golden
    // block.
    EXPECT_EQ(golden.size(), texts.size());
    for (const auto& t : texts) {
        const auto it = golden.find(t.first);
        ASSERT_NE(it, golden.end()) << t.first;
        EXPECT_EQ(t.second, it->second) << t.first;
        if (t.first.find("syntax") != std::string::npos) {
            std::istringstream lines(t.second);
            std::string line;
            while (std::getline(lines, line)) EXPECT_LE(line.size(), 256u) << t.first;
        }
    }
}

}  // namespace golden_text_test
