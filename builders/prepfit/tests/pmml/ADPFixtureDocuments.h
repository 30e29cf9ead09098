#ifndef PREPFIT_TESTS_ADPFIXTUREDOCUMENTS_H
#define PREPFIT_TESTS_ADPFIXTUREDOCUMENTS_H

// The three fixture builds whose documents the tests keep as golden files (tests/data/documents):
// the nominal and the continuous target of tests/data/builds_r.csv with every option on, and the
// date, time and text fixture of ADPProcessFixture.h with every date and clock element extracted.
// The documents are compared with their time stamp and processing time masked.

#include "prepfit/pmml/ADPPMMLExporter.h"
#include "prepfit/process/ADPProcess.h"

#include "process/ADPEveryOptionFixture.h"
#include "process/ADPProcessFixture.h"

#include "PmmlDocumentText.h"
#include "VectorRawRecordSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace adptest {

// The date, time and text fixture built with month, day, hour, minute and second on.
struct DateTimeBuild {
    std::unique_ptr<AkADP_8_0_0::ADPSettings> settings = BuildSettings();
    AkXML_820::AkVarList dictionary = BuildDictionary();
    AkADP_8_0_0::ADPCancelInfo cancel;
    std::unique_ptr<AkADP_8_0_0::ADPProcess> process;

    DateTimeBuild() {
        settings->SetExtractMonth(true);
        settings->SetExtractDay(true);
        settings->SetExtractHour(true);
        settings->SetExtractMinute(true);
        settings->SetExtractSecond(true);
        process = std::make_unique<AkADP_8_0_0::ADPProcess>(*settings, dictionary, cancel);
        aktest::VectorRawRecordSource source(BuildRows());
        EXPECT_FALSE(process->HandleData(source).IsError());
    }
};

struct FixtureDocument {
    std::string name;  // the golden file's base name
    const AkADP_8_0_0::ADPProcess* process;
    std::vector<aktest::VectorRawRecordSource::Row> rows;
};

struct FixtureDocuments {
    BuildsR r;
    EveryOptionBuild nominal{r.nominal, false};
    EveryOptionBuild continuous{r.continuous, true};
    DateTimeBuild dateTime;

    std::vector<FixtureDocument> All() const {
        return {{"prep_nominal", nominal.process.get(), r.nominal},
                {"prep_continuous", continuous.process.get(), r.continuous},
                {"prep_datetime", dateTime.process.get(), BuildRows()}};
    }
};

inline std::string ExportedDocument(const AkADP_8_0_0::ADPProcess& process) {
    std::ostringstream out;
    EXPECT_TRUE(ADPPMML_8_0_0::ADPPMMLExporter(process).ExportPMML(out, nullptr).IsOK());
    return out.str();
}

// The document with the text of its Timestamp and the value of processingTimeInSecond replaced
// by "(masked)", the two things that differ between two exports of one build.
inline std::string MaskVarying(std::string document) {
    const struct {
        const char* open;
        const char* close;
    } parts[] = {{"<Timestamp>", "</Timestamp>"}, {"processingTimeInSecond=\"", "\""}};
    for (const auto& part : parts) {
        const size_t start = document.find(part.open);
        if (start == std::string::npos) continue;
        const size_t from = start + std::string(part.open).size();
        const size_t end = document.find(part.close, from);
        if (end != std::string::npos) document.replace(from, end - from, "(masked)");
    }
    return document;
}

inline std::string GoldenDocumentPath(const std::string& name) {
    return std::string(AK_SOURCE_TESTS_DIR) + "/data/documents/" + name + ".xml";
}

} // namespace adptest

#endif
