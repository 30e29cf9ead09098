#ifndef NEURALSCORER_TESTS_RESTOREDNETWORK_H
#define NEURALSCORER_TESTS_RESTOREDNETWORK_H
// A network document text read by this library's parser (the document parsed, the variable list
// filled from its dictionary and a scorer restored, with the parser's messages at a recording
// formatter), records made from table rows, and the comparison of its scores with those of the
// neural plug-in read through the model factory.
#include "neuralscorer/ScoringNNetParser.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"
#include "xmlparse/AkXInputSource.h"
#include "xmlparse/AkXPlatformInit.h"
#include "xmlparse/AkXSafeParser.h"
#include "NeuralDocumentFixture.h"
#include "QuotedCsv.h"
#include "RecordingFormater.h"

#include <xercesc/dom/DOM.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace neuralscorertest {

struct Restored {
    AkXML_820::AkXPlatformInit platform;
    AkXML_820::AkSettings settings;
    AkXML_820::AkVarList list;
    RecordingFormater formater;
    ScoreContext::Context context{&formater};
    std::unique_ptr<AkCommon_820::IAkScore> scorer;
    AkCommon_820::AkStatus status;

    explicit Restored(const std::string& text) {
        using AkScoring_820::ScoringBaseParser;
        AkXML_820::AkXSafeDOMParser dom;
        std::istringstream in(text);
        AkXML_820::AkXInputSource source(in);
        dom.parse(source);
        auto* document = dom.getDocument();
        auto* root = document->getDocumentElement();
        AkScoring_820::ScoringPMMLParser dictionaryReader;
        EXPECT_TRUE(dictionaryReader.FillVarList(list, ScoringBaseParser::GetFirstChildElement(root, "DataDictionary")).IsOK());
        std::unique_ptr<AkCommon_820::IAkScoreParser> parser(GetScoreParser());
        parser->SetContext(&context);
        scorer.reset(parser->RestoreScorer(settings, list, document,
                                           ScoringBaseParser::GetFirstChildElement(root, "NeuralNetwork")));
        status = parser->GetStatus();
    }
};

// A table from its CSV text.
inline quotedcsv::CsvTable Table(const std::string& text) {
    std::istringstream in(text);
    return quotedcsv::ReadCsv(in);
}

// The record of a table row: every column the document's dictionary names, as a text or a
// number by the field's measure; an empty cell (or "NA") is a null value.
inline AkCommon_820::ValueRecord MakeRecord(const Restored& r, const quotedcsv::CsvTable& table,
                                            const quotedcsv::CsvRow& row) {
    using AkCommon_820::Value;
    AkCommon_820::ValueRecord in;
    for (size_t i = 0; i < table.header.size() && i < row.size(); ++i) {
        const AkXML_820::IAkVariable* var = r.list.GetVariable(table.header[i]);
        if (var == nullptr) continue;
        const std::string& text = row[i].text;
        if (text.empty() || text == "NA")
            in.Add(table.header[i], Value());
        else if (var->GetMeasureLevel() == AkXML_820::IAkVariable::StringCategoricalLevel)
            in.Add(table.header[i], Value(text));
        else
            in.Add(table.header[i], Value(quotedcsv::ParseNumber(text)));
    }
    return in;
}

// Scores the rows with `document` read here and with `pluginDocument` read by the neural plug-in
// through the model factory (within a PluginFolderTest): a row fails in both or in neither (and
// none fails when `everyRowScores`; `scoredRows` counts the others); a scored row has the same predicted category and, to 1e-12, each category's probability (or the
// same prediction of a continuous target when `categories` is empty).
inline void ExpectPluginAgreement(const std::string& what, const std::string& document,
                                  const std::string& pluginDocument, const std::vector<std::string>& categories,
                                  const quotedcsv::CsvTable& table, const std::vector<const quotedcsv::CsvRow*>& rows,
                                  bool everyRowScores, int* scoredRows = nullptr) {
    using namespace AkVelmoraScore_820;
    using AkCommon_820::Value;
    Restored r(document);
    ASSERT_NE(r.scorer, nullptr) << what << " " << r.status.GetErrorCode();
    const auto model = neuraltest::ReadNetwork(pluginDocument);
    ASSERT_NE(model, nullptr) << what;
    AkCommon_820::ValueRecord out;
    ASSERT_TRUE(r.scorer->Scorable(out).IsOK());
    ScoreResult* result = nullptr;
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(what + " row " + std::to_string(i));
        const bool scored = r.scorer->Score(MakeRecord(r, table, *rows[i]), out).IsOK();
        const auto record = neuraltest::MakeRecord(*model, table, *rows[i]);
        const bool pluginScored = model->GetScore(record.get(), result, false).IsOK();
        ASSERT_EQ(scored, pluginScored);
        ASSERT_TRUE(scored || !everyRowScores);
        if (!scored) continue;
        if (scoredRows != nullptr) ++*scoredRows;
        ASSERT_NE(result->GetPrediction(), nullptr);
        if (categories.empty()) {
            const double expected = result->GetPrediction()->GetDouble();
            EXPECT_NEAR(out.Get("prediction").GetReal(), expected, 1e-12 * std::max(1.0, std::fabs(expected)));
            continue;
        }
        EXPECT_EQ(out.Get("prediction").GetString(), result->GetPrediction()->GetString());
        const auto* classification = dynamic_cast<const ScoreClsResult*>(result);
        ASSERT_NE(classification, nullptr);
        Value members = out.Get("probcategory");
        for (const std::string& c : categories) {
            const StringValue category(c);
            EXPECT_NEAR(members[c].GetReal(), classification->GetPercent(&category), 1e-12) << c;
        }
    }
    delete result;
}

} // namespace neuralscorertest

#endif
