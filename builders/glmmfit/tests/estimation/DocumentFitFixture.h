#ifndef GLMMFIT_TESTS_DOCUMENTFITFIXTURE_H
#define GLMMFIT_TESTS_DOCUMENTFITFIXTURE_H

// A whole build as a host makes it: a build-settings document read with its data dictionary, the
// records of a CSV file in the dictionary's field order, the generated settings and the factory's
// algorithm over them.

#include "../settings/SettingsDocument.h"

#include "CsvRecordSource.h"
#include "VectorRecordSource.h"

#include "glmmfit/estimation/GLMMAlgorithm.h"
#include "glmmfit/estimation/GLMMFactory.h"
#include "glmmfit/settings/GLMMSettingsGenerator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace glmmdocumentfit {

struct DocumentFit {
    settingsdocument::SettingsDocument doc;
    std::unique_ptr<AkGLMM_800::GLMMSettingsGenerator> generator;
    AkXML_820::AkVarList vars;
    std::unique_ptr<aktest::VectorRecordSource> source;
    std::unique_ptr<AkGLMM_800::GLMMAlgorithm> algorithm;
    AkCommon_820::AkStatus status;
};

// The document's settings over the CSV's nRows rows; alter (when given) changes the rows and
// adjust the generated settings before the build.
inline void BuildFromDocument(DocumentFit& fit, const std::string& document, const std::string& csv, std::size_t nRows,
                              void (*adjust)(AkGLMM_800::GLMMSettings&),
                              void (*alter)(std::vector<std::vector<double>>&) = nullptr) {
    fit.doc = settingsdocument::ReadSettingsDocumentFile(document);
    ASSERT_TRUE(fit.doc.errors.empty()) << fit.doc.errors.front();
    std::vector<std::string> columns;
    for (int i = 0; i < fit.doc.vars.Size(); ++i) columns.push_back(fit.doc.vars.GetVarAt(i)->GetVariableName());
    std::vector<std::vector<double>> rows = aktest::CsvRecordSource(csv, columns, fit.doc.vars).ReadAll();
    ASSERT_EQ(rows.size(), nRows);
    if (alter != nullptr) alter(rows);
    fit.generator = std::make_unique<AkGLMM_800::GLMMSettingsGenerator>(fit.doc.settings);
    ASSERT_TRUE(fit.generator->ParseRequiredVars(fit.doc.vars).IsOK());
    fit.vars = settingsdocument::ModelVarList(fit.doc.vars, fit.generator->GetRenamedVars(), rows);
    ASSERT_TRUE(fit.generator->GenerateGLMMSettings(fit.vars).IsOK());
    AkGLMM_800::GLMMSettings settings = fit.generator->GetGLMMSettings();
    if (adjust != nullptr) adjust(settings);
    AkGLMM_800::GLMMFactory factory;
    fit.algorithm.reset(dynamic_cast<AkGLMM_800::GLMMAlgorithm*>(factory.CreateAkAlgorithm(settings, fit.vars)));
    ASSERT_NE(fit.algorithm, nullptr);
    fit.source = std::make_unique<aktest::VectorRecordSource>(rows);
    fit.status = fit.algorithm->BuildModel(*fit.source, nullptr);
}

} // namespace glmmdocumentfit

#endif
