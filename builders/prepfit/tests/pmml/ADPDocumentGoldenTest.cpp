// The documents of the three fixture builds against their reviewed golden files
// (tests/data/documents), with the time stamp and processing time masked, and valid against
// pmml-4-1.xsd.
#include "pmml/ADPFixtureDocuments.h"

#include "PmmlDocumentText.h"
#include "SchemaLint.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ADPDocumentGoldenTest, FixtureBuildsEqualTheirGoldenDocuments) {
    const adptest::FixtureDocuments documents;
    const std::string xmllint = aktest::FindXmllint();
    const std::string schema = std::string(AK_TESTDATA_DIR) + "/../foundation/statbase/tests/data/schemas/pmml-4-1.xsd";
    for (const adptest::FixtureDocument& d : documents.All()) {
        const std::string text = adptest::ExportedDocument(*d.process);
        const std::string golden = aktest::ReadTextFile(adptest::GoldenDocumentPath(d.name));
        ASSERT_FALSE(golden.empty()) << d.name;
        // Compared as a whole, but a difference is reported by its first line, not the megabytes.
        const std::string masked = adptest::MaskVarying(text);
        if (masked != golden) {
            size_t at = 0;
            while (at < masked.size() && at < golden.size() && masked[at] == golden[at]) ++at;
            const size_t line = masked.rfind('\n', at) == std::string::npos ? 0 : masked.rfind('\n', at) + 1;
            ADD_FAILURE() << d.name << " differs from its golden file at byte " << at << ": "
                          << masked.substr(line, masked.find('\n', at) - line);
        }
        if (xmllint.empty()) continue;
        const aktest::LintResult lint = aktest::Validate(xmllint, schema, text);
        EXPECT_EQ(lint.exitCode, 0) << d.name << " " << lint.output;
    }
}

} // namespace
