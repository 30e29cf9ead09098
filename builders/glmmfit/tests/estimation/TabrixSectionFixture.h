#ifndef GLMMFIT_TESTS_TABRIXSECTIONFIXTURE_H
#define GLMMFIT_TESTS_TABRIXSECTIONFIXTURE_H

// The statistical-output writer over a whole fit through the model builder: the fit, its output
// statistics and a writer whose section builders a test calls one at a time, with the text of
// what they appended.

#include "ModelBuilderFixture.h"
#include "TabrixExporterFixture.h"

#include "glmmfit/estimation/GLMMOutputStats.h"
#include "glmmfit/estimation/GLMMTabrixExporter.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/xml/XMLElement.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tabrixsection {

using AkGLMM_800::GLMMOutputStats;
using AkGLMM_800::GLMMTabrixExporter;
using AkXML_820::XMLElement;

// The writer with the section builders of the summary, diagnostics and training summary open
// to the tests, besides those the exporter's probe opens.
class SectionWriter : public tabrixexport::ExporterProbe {
public:
    using tabrixexport::ExporterProbe::ExporterProbe;

    using GLMMTabrixExporter::AddStringWarningMessageParams;
    using GLMMTabrixExporter::BuildClassification;
    using GLMMTabrixExporter::BuildCovarianceEstimates;
    using GLMMTabrixExporter::BuildCovarianceParams;
    using GLMMTabrixExporter::BuildFirstSubjectData;
    using GLMMTabrixExporter::BuildFixedEstimatesOf;
    using GLMMTabrixExporter::BuildFixedParamEstimates;
    using GLMMTabrixExporter::BuildMessagesElement;
    using GLMMTabrixExporter::BuildModelDiagnostics;
    using GLMMTabrixExporter::BuildModelTestStats;
    using GLMMTabrixExporter::BuildMultiMsgElement;
    using GLMMTabrixExporter::BuildOneModelTestStatsEle;
    using GLMMTabrixExporter::BuildPredictiveSummary;
    using GLMMTabrixExporter::BuildPrintableList4Spec;
    using GLMMTabrixExporter::BuildRandomEffectCovars;
    using GLMMTabrixExporter::BuildScatterPlot;
    using GLMMTabrixExporter::BuildStringMap;
    using GLMMTabrixExporter::BuildTrainingSummary;
    using GLMMTabrixExporter::ClassificationAccuracyOf;
    using GLMMTabrixExporter::ComputePredictorsNumber;
    using GLMMTabrixExporter::GetWarningMessageKey;
    using GLMMTabrixExporter::ModelSizeOf;
};

// The element's text, one element per line when formatted; the element is deleted.
inline std::string Text(XMLElement* element, bool formatted) {
    std::unique_ptr<XMLElement> owned(element);
    return tabrixexport::Text(*owned, formatted);
}

// The element's text on one line; the element is deleted.
inline std::string Flat(XMLElement* element) { return Text(element, false); }

// The text of what a section builder appends to an empty parent, without the parent's tags.
template <class Build>
std::string Section(Build build) {
    XMLElement* parent = XMLElement::Create("parent");
    build(parent);
    const std::string text = Flat(parent);
    const std::string open = "<parent>";
    const std::string close = "</parent>";
    if (text.size() < open.size() + close.size()) return std::string();
    return text.substr(open.size(), text.size() - open.size() - close.size());
}

// How often `what` occurs in `text`.
inline int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// One variable per column as buildertest::VarListOf gives them, the columns that `values` names
// numeric categorical with those values, so that their category codes decode to the values, and
// the continuous columns that `ranges` names with that range (which the charts of the target use).
inline AkXML_820::AkVarList ValuedVarList(int nColumns, const std::map<int, std::vector<double>>& values,
                                          const std::map<int, std::pair<double, double>>& ranges = {}) {
    AkXML_820::AkVarList vars;
    for (int i = 0; i < nColumns; ++i) {
        const std::string name = "v" + std::to_string(i);
        const auto it = values.find(i);
        const auto range = ranges.find(i);
        int at = -1;
        if (it != values.end()) {
            at = vars.AddCatVar(name, name, it->second, AkXML_820::IAkVariable::InputRole);
        } else if (range != ranges.end()) {
            at = vars.AddContVar(name, name, range->second.first, range->second.second,
                                 AkXML_820::IAkVariable::InputRole, false, 0);
        } else {
            at = vars.AddContVar(name, name, AkXML_820::IAkVariable::InputRole);
        }
        EXPECT_EQ(at, i);
    }
    return vars;
}

// A fit through the model builder with its output statistics made the way the component makes
// them after a successful build.
struct FittedModel {
    buildertest::Fit fit;
    std::unique_ptr<GLMMOutputStats> stats;

    // The writer over the fit, with the given warnings as the caller's list.
    SectionWriter Writer(const AkCommon_820::AkWarnings& warnings = AkCommon_820::AkWarnings()) {
        return SectionWriter(fit.settings, fit.vars, stats.get(), warnings);
    }
    // The writer over the fit with another dictionary of the same fields (labelled categories).
    SectionWriter Writer(const AkXML_820::AkVarList& vars, const AkCommon_820::AkWarnings& warnings) {
        return SectionWriter(fit.settings, vars, stats.get(), warnings);
    }
};

inline void FitModel(FittedModel& m, const AkGLMM_800::GLMMSettings& settings,
                     const std::vector<std::vector<double>>& rows, const std::map<int, int>& nCats) {
    buildertest::RunFit(m.fit, settings, rows, nCats);
    ASSERT_TRUE(m.fit.builder->IsModelBuilt()) << m.fit.status.GetErrorCode();
    m.stats = std::make_unique<GLMMOutputStats>(m.fit.settings, *m.fit.builder, m.fit.validator, m.fit.cancel);
}

} // namespace tabrixsection

#endif
