// The two vocabularies against the suite's vocabulary tables (tests/data): the 55
// exported settings keys (in order, byte for byte, and in the library's dynamic symbol table)
// and the 101 score-output names.
#include "scorehub/vocab/AkScoreTags.h"
#include "scorehub/vocab/AkScoringConst.h"
#include "scorehub/vocab/AkScoringTags.h"
#include "scorehub/vocab/ScoringSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vocabulary_test {

using Row = std::pair<std::string, std::string>;

std::vector<Row> ReadGolden(const char* file) {
    std::ifstream in(std::string(AK_SCOREHUB_TESTDATA) + "/" + file);
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) rows.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return rows;
}

// The compiled tables, by the same X-macro the headers expand. The key arrays are taken with
// their declared size, so a missing terminator or a stray byte shows.
std::vector<Row> CompiledKeys() {
    std::vector<Row> rows;
#define AK_TAG(name, value)                                                                         \
    rows.emplace_back(#name, std::string(AkScoring_820::AkScoringTags::name,                        \
                                         sizeof(AkScoring_820::AkScoringTags::name) - 1));          \
    EXPECT_EQ(AkScoring_820::AkScoringTags::name[sizeof(AkScoring_820::AkScoringTags::name) - 1], '\0');
#include "scorehub/vocab/AkScoringTags.def"
#undef AK_TAG
    return rows;
}

std::vector<Row> CompiledNames() {
    std::vector<Row> rows;
#define AK_TAG(name, value) rows.emplace_back(#name, AkScoring_820::AkScoreTags::name);
#include "scorehub/vocab/AkScoreTags.def"
#undef AK_TAG
    return rows;
}

TEST(ScoringVocabulary, SettingsKeysEqualTheDocumentInOrder) {
    const std::vector<Row> golden = ReadGolden("scoring_keys.txt");
    ASSERT_EQ(golden.size(), 55u);
    EXPECT_EQ(CompiledKeys(), golden);
    EXPECT_STREQ(AkScoring_820::AkScoringTags::SCORING_ATT_ISPROBABILITYCATEOGRY, "isProbabilityCategory");
}

TEST(ScoringVocabulary, SettingsKeysAreInTheDynamicSymbolTable) {
    // Importers bind the keys by their mangled names: all 55 must be in the dynamic symbol
    // table as read-only data of scorehub.
    const std::string command = std::string("nm -D --defined-only ") + AK_SCOREHUB_LIBRARY;
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> exported;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char address[64], type[8], symbol[2048];
        if (std::sscanf(line, "%63s %7s %2047s", address, type, symbol) == 3 && std::strcmp(type, "R") == 0)
            exported.insert(symbol);
    }
    ASSERT_EQ(pclose(pipe), 0);
    const std::string prefix = "_ZN13AkScoring_82013AkScoringTags";
    int found = 0;
    for (const Row& row : ReadGolden("scoring_keys.txt")) {
        const std::string mangled = prefix + std::to_string(row.first.size()) + row.first + "E";
        EXPECT_EQ(exported.count(mangled), 1u) << mangled;
        found += static_cast<int>(exported.count(mangled));
    }
    EXPECT_EQ(found, 55);
}

TEST(ScoringVocabulary, ScoreNamesEqualTheDocumentInOrder) {
    const std::vector<Row> golden = ReadGolden("score_names.txt");
    ASSERT_EQ(golden.size(), 101u);
    EXPECT_EQ(CompiledNames(), golden);
    using namespace AkScoring_820::AkScoreTags;
    EXPECT_EQ(AkSCORE_CONFIDENCE, AkSCORE_AS_CRITERION_C);
    EXPECT_NE(AkSCORE_COX_PROBABILITY, AkSCORE_PROBABILITY);
    EXPECT_EQ(AkSCORE_PROBABILITY, "probability");
}

TEST(ScoringVocabulary, ModelTypesAndSettingsHolder) {
    using namespace AkScoring_820::AkScoringConst;
    const std::vector<std::pair<const char*, ModelType>> cases = {
        {"AssociationModel", kAssociationModel}, {"GeneralRegressionModel", kGeneralRegressionModel},
        {"NeuralNetwork", kNeuralNetwork},       {"NearestNeighborModel", kNearestNeighborModel},
        {"BayesNetModel", kBayesNetModel},       {"neuralnetwork", kUnknownModel},
        {"", kUnknownModel},                     {nullptr, kUnknownModel},
    };
    for (const auto& c : cases) EXPECT_EQ(ModelTypeOfElement(c.first), c.second) << (c.first ? c.first : "null");

    AkScoring_820::ScoringSettings settings;
    EXPECT_EQ(settings.GetMVPolicy(), kMissingValuePolicyDefault);
    EXPECT_EQ(settings.GetEncoding(), "");
    settings.SetEncoding("ISO-8859-1");
    EXPECT_EQ(settings.GetEncoding(), "ISO-8859-1");
}

}  // namespace vocabulary_test
