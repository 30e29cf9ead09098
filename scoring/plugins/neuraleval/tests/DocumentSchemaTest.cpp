// The documents these tests read as valid networks are valid PMML 4.1: the base document of the
// edge-case tables and every reference document the scripts of tools/refgen wrote. Skipped
// where xmllint is not installed.
#include "EdgeDocument.h"
#include "SchemaLint.h"

#include <filesystem>

namespace document_schema_test {

const std::string kSchema = std::string(AK_TESTDATA_DIR) + "/../foundation/statbase/tests/data/schemas/pmml-4-1.xsd";

TEST(DocumentSchema, TestDocumentsValidate) {
    const std::string xmllint = aktest::FindXmllint();
    if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed";
    std::vector<std::pair<std::string, std::string>> documents = {{"base", neuraltest::kEdgeBase}};
    for (const auto& entry : std::filesystem::directory_iterator(neuraltest::DataPath("documents"))) {
        documents.emplace_back(entry.path().filename().string(), neuraltest::ReadText(entry.path().string()));
    }
    EXPECT_GE(documents.size(), 20u);
    for (const auto& [name, text] : documents) {
        const aktest::LintResult lint = aktest::Validate(xmllint, kSchema, text);
        EXPECT_EQ(lint.exitCode, 0) << name << ": " << lint.output;
    }
}

}  // namespace document_schema_test
