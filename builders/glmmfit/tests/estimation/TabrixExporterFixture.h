#ifndef GLMMFIT_TESTS_TABRIXEXPORTERFIXTURE_H
#define GLMMFIT_TESTS_TABRIXEXPORTERFIXTURE_H

// The statistical-output writer opened up for tests: its section builders callable one by one,
// its marginal-means queries replaceable by scripted answers, and a field dictionary with
// categorical fields of known values, an ordinal copy of a field and a field of 51 categories.

#include "glmmfit/estimation/GLMMEmmeansQueries.h"
#include "glmmfit/estimation/GLMMTabrixExporter.h"
#include "statbase/core/AkMV.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/xml/ExportFormat.h"
#include "statbase/xml/XMLElement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace tabrixexport {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkGLMM_800::GLMMEmmeansQueries;
using AkGLMM_800::GLMMRandomSpec;
using AkGLMM_800::GLMMSettings;
using AkGLMM_800::GLMMTabrixExporter;
using AkXML_820::IAkVariable;
using AkXML_820::XMLElement;
using ReVero_820::AkEmmeansSpec;
using ReVero_820::AkEmmeansStats;
using ReVero_820::AkModelEffect;
using ReVero_820::AkTestStats;

// Fields of the dictionary.
enum Field : int {
    kY = 0,        // continuous target
    kA = 1,        // categorical, values 1 2 3
    kB = 2,        // categorical, values 10 20
    kC = 3,        // categorical, values "lo" "mid" "hi" "top"
    kX = 4,        // continuous covariate
    kTrials = 5,   // continuous
    kOffset = 6,   // continuous
    kWeight = 7,   // continuous
    kSubject = 8,  // categorical, values 1 .. 4
    kGroup = 9,    // categorical, values "g1" "g2"
    kOrdA = 10,    // "@#$ordinal@#$_A": an ordinal copy (level 2), values 1 2 3
    kOrdText = 11, // "@#$ordinal@#$_T": text categories (level 3) under the same prefix
    kMany = 12,    // categorical with 51 values
    kFifty = 13,   // categorical with 50 values
    kRating = 14,  // categorical target, values 1 2 3
    kRegWeight = 15, // continuous
    kFieldCount = 16
};

inline std::vector<double> Sequence(int n, double first) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(first + i);
    return v;
}

inline AkXML_820::AkVarList Dictionary() {
    AkXML_820::AkVarList vars;
    const auto input = IAkVariable::InputRole;
    EXPECT_EQ(vars.AddContVar("y", "y", input), kY);
    EXPECT_EQ(vars.AddCatVar("A", "A", std::vector<double>{1, 2, 3}, input), kA);
    EXPECT_EQ(vars.AddCatVar("B", "B", std::vector<double>{10, 20}, input), kB);
    EXPECT_EQ(vars.AddCatVar("C", "C", std::vector<std::string>{"lo", "mid", "hi", "top"}, input), kC);
    EXPECT_EQ(vars.AddContVar("x", "x", input), kX);
    EXPECT_EQ(vars.AddContVar("n", "n", input), kTrials);
    EXPECT_EQ(vars.AddContVar("off", "off", input), kOffset);
    EXPECT_EQ(vars.AddContVar("w", "w", input), kWeight);
    EXPECT_EQ(vars.AddCatVar("subject", "subject", Sequence(4, 1), input), kSubject);
    EXPECT_EQ(vars.AddCatVar("grp", "grp", std::vector<std::string>{"g1", "g2"}, input), kGroup);
    EXPECT_EQ(vars.AddCatVar("@#$ordinal@#$_A", "A", std::vector<double>{1, 2, 3}, input), kOrdA);
    EXPECT_EQ(vars.AddCatVar("@#$ordinal@#$_T", "T", std::vector<std::string>{"p", "q"}, input), kOrdText);
    EXPECT_EQ(vars.AddCatVar("many", "many", Sequence(51, 1), input), kMany);
    EXPECT_EQ(vars.AddCatVar("fifty", "fifty", Sequence(50, 1), input), kFifty);
    EXPECT_EQ(vars.AddCatVar("rating", "rating", std::vector<double>{1, 2, 3}, input), kRating);
    EXPECT_EQ(vars.AddContVar("rw", "rw", input), kRegWeight);
    return vars;
}

// An effect over the settings' factors and covariates: factors added in the order given (each
// deeper than the ones before when nested), covariates by power, and the fields in the order the
// settings list them.
struct EffectSpec {
    std::vector<int> factors;
    bool nested = false;
    std::vector<int> covariates;  // a covariate twice has power 2
    std::vector<int> settingOrder;
    bool inParens = false;
};

inline AkModelEffect MakeEffect(const GLMMSettings& settings, const EffectSpec& spec) {
    std::vector<int> vars = settings.GetFactors();
    vars.insert(vars.end(), settings.GetCovariates().begin(), settings.GetCovariates().end());
    AkModelEffect effect(static_cast<int>(settings.GetFactors().size()),
                         static_cast<int>(settings.GetCovariates().size()), &vars);
    bool first = true;
    for (int f : spec.factors) {
        EXPECT_TRUE(effect.AddNewFactor(f, spec.nested && !first));
        first = false;
    }
    for (int c : spec.covariates) EXPECT_GT(effect.AddCovariate(c), 0);
    effect.SetVarsIndicesForTheEffectInSetting(spec.settingOrder);
    effect.SetFactorsInParens(spec.inParens);
    return effect;
}

// Settings over the dictionary with the factors A, B, C, many, fifty, the ordinal copies and the
// covariate x; normal identity, intercept.
inline GLMMSettings BaseSettings(int target = kY) {
    GLMMSettings s;
    EXPECT_TRUE(s.SetDependent(target));
    for (const std::pair<int, int>& f : std::vector<std::pair<int, int>>{
             {kA, 3}, {kB, 2}, {kC, 4}, {kOrdA, 3}, {kOrdText, 2}, {kMany, 51}, {kFifty, 50}})
        EXPECT_GT(s.AddFactor(f.first, f.second), 0);
    EXPECT_GT(s.AddCovariate(kX), 0);
    s.SetInterceptUse(true);
    return s;
}

// Marginal-means answers scripted per call; an unscripted query answers the empty OK result.
class ScriptedQueries : public GLMMEmmeansQueries {
public:
    struct Slice {
        AkStatus status;
        std::vector<std::pair<int, int>> cells;
        std::vector<int> categories;
        std::vector<AkTestStats> tests;
        AkTestStats overall;
    };
    struct Pairwise {
        AkStatus status;
        std::vector<std::pair<int, int>> cells;
        std::vector<int> categories;
        AkEmmeansStats row;
    };
    struct Overall {
        AkStatus status;
        std::vector<std::pair<int, int>> cells;
        AkTestStats test;
    };
    struct Table {
        AkStatus status;
        AkEmmeansSpec spec;
        std::vector<AkEmmeansStats> rows;
        AkStatus testsStatus;
        std::vector<Slice> slices;
        std::vector<std::vector<Pairwise>> pairwise;  // per slice
        std::vector<Overall> pairwiseOverall;  // per slice
    };

    std::vector<int> topEffects;
    std::vector<Table> top;     // per significant effect
    std::vector<Table> custom;  // per request

    int GetNTopSigFactorEffects() const override { return static_cast<int>(topEffects.size()); }
    std::vector<int> GetTopSigFactorEffects() const override { return topEffects; }
    AkStatus GetTopFactorEffectEmmeans(int k, int& effect, const AkEmmeansSpec*& spec,
                                       std::vector<AkEmmeansStats>& stats) override {
        const Table& t = top.at(static_cast<std::size_t>(k));
        effect = topEffects.at(static_cast<std::size_t>(k));
        spec = &t.spec;
        stats = t.rows;
        return t.status;
    }
    AkStatus GetEmmeansStats(int i, const AkEmmeansSpec*& spec, std::vector<AkEmmeansStats>& stats) override {
        const Table& t = custom.at(static_cast<std::size_t>(i));
        spec = &t.spec;
        stats = t.rows;
        return t.status;
    }
    int GetNEmmeansTests(int i, AkStatus& status) override {
        const Table& t = custom.at(static_cast<std::size_t>(i));
        status = t.testsStatus;
        return static_cast<int>(std::max(t.slices.size(), t.pairwise.size()));
    }
    AkStatus GetEmmeansTests(int i, int j, std::vector<std::pair<int, int>>& cells, std::vector<int>& categories,
                             std::vector<AkTestStats>& tests, AkTestStats& overall) override {
        const Slice& s = custom.at(static_cast<std::size_t>(i)).slices.at(static_cast<std::size_t>(j));
        cells = s.cells;
        categories = s.categories;
        tests = s.tests;
        overall = s.overall;
        return s.status;
    }
    int GetNPairwiseEmmeansTests(int i, int j) override {
        const Table& t = custom.at(static_cast<std::size_t>(i));
        return static_cast<std::size_t>(j) < t.pairwise.size()
                   ? static_cast<int>(t.pairwise[static_cast<std::size_t>(j)].size())
                   : 0;
    }
    AkStatus GetPairwiseEmmeansTests(int i, int j, int k, std::vector<std::pair<int, int>>& cells,
                                     std::vector<int>& categories, AkEmmeansStats& diff) override {
        const Pairwise& p = custom.at(static_cast<std::size_t>(i))
                                .pairwise.at(static_cast<std::size_t>(j))
                                .at(static_cast<std::size_t>(k));
        cells = p.cells;
        categories = p.categories;
        diff = p.row;
        return p.status;
    }
    AkStatus GetPairwiseOverallTest(int i, int j, std::vector<std::pair<int, int>>& cells, AkTestStats& test) override {
        const Overall& o = custom.at(static_cast<std::size_t>(i)).pairwiseOverall.at(static_cast<std::size_t>(j));
        cells = o.cells;
        test = o.test;
        return o.status;
    }
};

// The writer with its sections callable from tests.
class ExporterProbe : public GLMMTabrixExporter {
public:
    using GLMMTabrixExporter::GLMMTabrixExporter;
    using GLMMTabrixExporter::BuildCustomEmmeans;
    using GLMMTabrixExporter::BuildEmmeansOfSignificantEffects;
    using GLMMTabrixExporter::BuildDataModel;
    using GLMMTabrixExporter::BuildSettings;
    using GLMMTabrixExporter::GetVariableName;

    // Replaces the queries; returns the scripted answers to fill.
    ScriptedQueries& Script() {
        auto queries = std::make_unique<ScriptedQueries>();
        ScriptedQueries& ref = *queries;
        fpEmmeansQueries = std::move(queries);
        return ref;
    }
};

// The element's text; formatted with line feeds and indentation or on one line.
inline std::string Text(const XMLElement& e, bool formatted = false) {
    AkXML_820::ExportFormat format;
    format.SetFormat(formatted);
    format.SetIndentation(false);
    std::string out;
    e.ToString(out, format);
    return out;
}

// The (name, value) of every "Parameter" of a settings echo, in order; the value is "{...}"
// for a setting with content and "{}" for one with neither value nor content.
inline std::vector<std::pair<std::string, std::string>> Settings(const std::string& flat) {
    std::vector<std::pair<std::string, std::string>> out;
    static const std::regex parameter("<Parameter name=\"([^\"]*)\"( value=\"([^\"]*)\")?(/?)>");
    for (auto it = std::sregex_iterator(flat.begin(), flat.end(), parameter); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        out.emplace_back(m[1].str(), m[2].matched ? m[3].str() : (m[4].str() == "/" ? "{}" : "{...}"));
    }
    return out;
}

inline AkTestStats TestStats(double estimate, double se, double wald, double df, double df2, double sig, double adjSig,
                        double lower, double upper) {
    AkTestStats t;
    t.SetContrastEstimate(estimate);
    t.SetStandardError(se);
    t.SetWald(wald);
    t.SetDF(df);
    t.SetDF2(df2);
    t.SetSig(sig);
    t.SetAdjSig(adjSig);
    t.SetLowerConfidenceInterval(lower);
    t.SetUpperConfidenceInterval(upper);
    return t;
}

inline AkEmmeansStats Row(std::vector<int> categories, double mean, double se, double lower, double upper) {
    AkEmmeansStats r;
    r.categories = std::move(categories);
    r.mean = mean;
    r.standardError = se;
    r.lower = lower;
    r.upper = upper;
    return r;
}

inline int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

} // namespace tabrixexport

#endif
