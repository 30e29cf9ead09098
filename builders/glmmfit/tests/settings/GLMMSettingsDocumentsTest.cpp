// Build-settings documents of the mixed-model fixtures (testdata/settings/glmm_*.xml), read as a
// host reads them (SettingsDocument.h) and turned by the settings generator into records. Each
// generated record displays exactly as the record that the fixture builds by hand, and the
// component (factory and algorithm) fits both records over the fixture's rows to the same
// numbers, bit for bit: the same settings must give the same operations.
//   glmm_sleepstudy.xml     sleepstudy, (1 + Days | Subject) unstructured (DerivFixture.h)
//   glmm_orthodont_ar1.xml  Orthodont, distance ~ age * Sex, AR1 residual over the categorical
//                           copy of age within Subject (DerivFixture.h)
//   glmm_cbpp.xml           cbpp, binomial events/trials, random intercept by herd (GlmmPqlFixture.h)
//   glmm_nominal.xml        nominal target with the custom reference category 1
//                           (AlgorithmFixture.h over MultinomialFixture.h)
//   glmm_ordinal.xml        ordinal target with a custom reference (the same fixture): the
//                           ordinal model keeps its last category

#include "SettingsDocument.h"

#include "../estimation/AlgorithmFixture.h"
#include "../estimation/DerivFixture.h"
#include "../estimation/GlmmPqlFixture.h"

#include "glmmfit/settings/GLMMSettingsGenerator.h"
#include "glmmfit/settings/GLMMStatus.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace glmm_settings_documents_test {

using AkGLMM_800::GLMMSettings;
using AkGLMM_800::GLMMSettingsGenerator;
using settingsdocument::ModelVarList;
using settingsdocument::ReadSettingsDocument;
using settingsdocument::SettingsDocument;
namespace C = GLMMConst_800;
namespace Status = AkGLMM_800::GLMMStatus;

using RenamedPairs = std::vector<std::pair<std::string, std::string>>;

struct DocumentCase {
    std::string document;
    GLMMSettings handBuilt;
    std::vector<std::vector<double>> rows;   // columns in the document's dictionary order
    std::map<int, int> nCats;                // category counts of the fit's variable list
    RenamedPairs renamed;                    // the renamed fields the generator asks for
    std::vector<int> artificialVars;         // their indices in the model's list
};

const std::string kAgeCopy = std::string(C::kPrefixString) + "age";

std::vector<DocumentCase> Cases() {
    std::vector<DocumentCase> cases;
    {
        const derivtest::Case c = derivtest::Sleepstudy({});
        cases.push_back({"glmm_sleepstudy.xml", c.settings, c.rows, c.nCats, {}, {}});
    }
    {
        // The fixture's column 4, the age's index, is the categorical copy of age that the host
        // appends to the dictionary's four fields.
        const derivtest::Case c = derivtest::OrthodontRepeated(C::COVAR_AR1);
        cases.push_back({"glmm_orthodont_ar1.xml", c.settings, c.rows, c.nCats, {{kAgeCopy, "age"}}, {4}});
    }
    {
        const glmmestimationtest::GlmmPqlData data = glmmestimationtest::ReadGlmmPqlData("cbpp");
        cases.push_back({"glmm_cbpp.xml", glmmestimationtest::CbppSettings(data), data.rows,
                         glmmestimationtest::CbppCategories(data), {}, {}});
    }
    cases.push_back({"glmm_nominal.xml", algotest::MultinomialSettings(true, false, 1), multinomialtest::Rows(),
                     algotest::kMultinomialNCats, {}, {}});
    cases.push_back({"glmm_ordinal.xml",
                     algotest::MultinomialSettings(false, false, multinomialtest::kCategories - 1),
                     multinomialtest::Rows(), algotest::kMultinomialNCats, {}, {}});
    return cases;
}

std::string DisplayOf(const GLMMSettings& settings) {
    std::ostringstream out;
    settings.Display(out);
    return out.str();
}

// The host's steps over a document: ParseRequiredVars with the full list, the model's list with
// the renamed fields' copies and the record count, then GenerateGLMMSettings.
struct Generated {
    SettingsDocument doc;
    std::unique_ptr<GLMMSettingsGenerator> generator;  // over doc.settings
    AkCommon_820::AkStatus status;
};

void Generate(const DocumentCase& c, Generated& g) {
    g.doc = ReadSettingsDocument(c.document);
    g.generator = std::make_unique<GLMMSettingsGenerator>(g.doc.settings);
    EXPECT_TRUE(g.generator->ParseRequiredVars(g.doc.vars).IsOK());
    g.status = g.generator->GenerateGLMMSettings(ModelVarList(g.doc.vars, g.generator->GetRenamedVars(), c.rows));
}

TEST(GLMMSettingsDocuments, GeneratedRecordsDisplayAsTheHandBuiltOnes) {
    for (const DocumentCase& c : Cases()) {
        SCOPED_TRACE(c.document);
        Generated g;
        Generate(c, g);
        ASSERT_TRUE(g.status.IsOK()) << g.status.GetErrorCode();
        EXPECT_EQ(g.generator->GetRenamedVars(), c.renamed);
        EXPECT_TRUE(g.generator->GetWarnings().empty());

        const GLMMSettings& generated = g.generator->GetGLMMSettings();
        EXPECT_EQ(DisplayOf(generated), DisplayOf(c.handBuilt));
        EXPECT_EQ(generated.GetArtificialVars(), c.artificialVars);
        // Not part of the display: the reference category of a categorical target.
        EXPECT_EQ(generated.GetRefCategOfTarget(), c.handBuilt.GetRefCategOfTarget());
        EXPECT_EQ(generated.GetDependentRefCateg(), c.handBuilt.GetDependentRefCateg());
    }
}

TEST(GLMMSettingsDocuments, TheComponentFitsBothRecordsToTheSameNumbers) {
    for (const DocumentCase& c : Cases()) {
        SCOPED_TRACE(c.document);
        Generated g;
        Generate(c, g);
        ASSERT_TRUE(g.status.IsOK()) << g.status.GetErrorCode();

        algotest::AlgoRun fromDocument;
        algotest::AlgoRun byHand;
        algotest::RunAlgorithm(fromDocument, g.generator->GetGLMMSettings(), c.rows, c.nCats);
        algotest::RunAlgorithm(byHand, c.handBuilt, c.rows, c.nCats);
        ASSERT_TRUE(byHand.algorithm && fromDocument.algorithm);
        ASSERT_FALSE(byHand.status.IsError()) << byHand.status.GetErrorCode();
        EXPECT_EQ(fromDocument.status.GetErrorCode(), byHand.status.GetErrorCode());
        // Every fixture has a random or a repeated block: the mixed-model builder fits it.
        const AkGLMM_800::GLMMModelBuilder* generated = fromDocument.algorithm->GetModelBuilder();
        const AkGLMM_800::GLMMModelBuilder* handBuilt = byHand.algorithm->GetModelBuilder();
        ASSERT_TRUE(generated != nullptr && handBuilt != nullptr);
        ASSERT_TRUE(generated->IsModelBuilt() && handBuilt->IsModelBuilt());
        EXPECT_EQ(generated->GetTheta(), handBuilt->GetTheta());
        EXPECT_EQ(generated->GetBeta(), handBuilt->GetBeta());
        EXPECT_EQ(generated->GetAccumStats()->GetObjective(), handBuilt->GetAccumStats()->GetObjective());
    }
}

// A copy of a fixture document with one line taken out, in a temporary file removed at the end.
class DocumentWithoutLine {
public:
    DocumentWithoutLine(const std::string& name, const std::string& lineText) {
        std::ifstream in(std::string(AK_TESTDATA_DIR) + "/settings/" + name, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t at = text.find(lineText);
        EXPECT_NE(at, std::string::npos) << lineText;
        if (at != std::string::npos) text.erase(text.rfind('\n', at) + 1, text.find('\n', at) - text.rfind('\n', at));
        const char* dir = std::getenv("TMPDIR");
        fPath = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/glmmdocXXXXXX";
        const int fd = mkstemp(fPath.data());
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
    }
    ~DocumentWithoutLine() { std::remove(fPath.c_str()); }
    const std::string& Path() const { return fPath; }

private:
    std::string fPath;
};

// A binomial document without "ScaleParameter" takes the family's fixed scale of 1, as the same
// document with "ScaleParameter" "1" does, and fits to the same numbers; the record's own
// default (maximum likelihood) cannot be fitted with the default repeated block.
TEST(GLMMSettingsDocuments, AbsentScaleParameterTakesTheFamilysFixedScale) {
    const glmmestimationtest::GlmmPqlData data = glmmestimationtest::ReadGlmmPqlData("cbpp");
    const DocumentCase c{"glmm_cbpp.xml", glmmestimationtest::CbppSettings(data), data.rows,
                         glmmestimationtest::CbppCategories(data), {}, {}};
    Generated withScale;
    Generate(c, withScale);
    ASSERT_TRUE(withScale.status.IsOK()) << withScale.status.GetErrorCode();

    const DocumentWithoutLine file("glmm_cbpp.xml", "name=\"ScaleParameter\"");
    Generated without;
    without.doc = settingsdocument::ReadSettingsDocumentFile(file.Path());
    ASSERT_TRUE(without.doc.errors.empty());
    std::string scaleText;
    ASSERT_FALSE(without.doc.settings.GetSettingValByName("ScaleParameter", scaleText));
    without.generator = std::make_unique<GLMMSettingsGenerator>(without.doc.settings);
    ASSERT_TRUE(without.generator->ParseRequiredVars(without.doc.vars).IsOK());
    without.status = without.generator->GenerateGLMMSettings(ModelVarList(without.doc.vars, {}, c.rows));
    ASSERT_TRUE(without.status.IsOK()) << without.status.GetErrorCode();
    const GLMMSettings& generated = without.generator->GetGLMMSettings();
    EXPECT_EQ(generated.GetScaleType(), GZLConst_800::SCALE_FIXED);
    EXPECT_EQ(generated.GetScaleValue(), 1.0);
    EXPECT_EQ(DisplayOf(generated), DisplayOf(withScale.generator->GetGLMMSettings()));

    algotest::AlgoRun fromDocument;
    algotest::AlgoRun withOne;
    algotest::RunAlgorithm(fromDocument, generated, c.rows, c.nCats);
    algotest::RunAlgorithm(withOne, withScale.generator->GetGLMMSettings(), c.rows, c.nCats);
    ASSERT_TRUE(fromDocument.algorithm && withOne.algorithm);
    ASSERT_FALSE(fromDocument.status.IsError()) << fromDocument.status.GetErrorCode();
    const AkGLMM_800::GLMMModelBuilder* absent = fromDocument.algorithm->GetModelBuilder();
    const AkGLMM_800::GLMMModelBuilder* one = withOne.algorithm->GetModelBuilder();
    ASSERT_TRUE(absent != nullptr && one != nullptr);
    ASSERT_TRUE(absent->IsModelBuilt() && one->IsModelBuilt());
    EXPECT_EQ(absent->GetTheta(), one->GetTheta());
    EXPECT_EQ(absent->GetBeta(), one->GetBeta());
}

// A copy of a fixture document with each listed text replaced by another (the first occurrence
// of each), in a temporary file removed at the end.
class EditedDocument {
public:
    EditedDocument(const std::string& name, const std::vector<std::pair<std::string, std::string>>& edits) {
        std::ifstream in(std::string(AK_TESTDATA_DIR) + "/settings/" + name, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const auto& [from, to] : edits) {
            const std::size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) text.replace(at, from.size(), to);
        }
        const char* dir = std::getenv("TMPDIR");
        fPath = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/glmmdocXXXXXX";
        const int fd = mkstemp(fPath.data());
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
    }
    ~EditedDocument() { std::remove(fPath.c_str()); }
    const std::string& Path() const { return fPath; }

private:
    std::string fPath;
};

// The document read and generated as a host does over the rows (sleepstudy's by default); the
// generator only when the document read whole.
void GenerateFrom(const std::string& path, Generated& g,
                  const std::vector<std::vector<double>>& rows = derivtest::Sleepstudy({}).rows) {
    g.doc = settingsdocument::ReadSettingsDocumentFile(path);
    if (!g.doc.errors.empty()) return;
    g.generator = std::make_unique<GLMMSettingsGenerator>(g.doc.settings);
    EXPECT_TRUE(g.generator->ParseRequiredVars(g.doc.vars).IsOK());
    g.status = g.generator->GenerateGLMMSettings(ModelVarList(g.doc.vars, g.generator->GetRenamedVars(), rows));
}

// The rows of a fixture document's data, in its dictionary's order.
std::vector<std::vector<double>> RowsOf(const std::string& document) {
    if (document == "glmm_orthodont_ar1.xml") return derivtest::OrthodontRepeated(C::COVAR_AR1).rows;
    if (document == "glmm_cbpp.xml") return glmmestimationtest::ReadGlmmPqlData("cbpp").rows;
    return derivtest::Sleepstudy({}).rows;
}

// The document at path, read whole and generated over rows, is refused with the code, its text
// parameters the words.
void ExpectGeneratorRefusal(const std::string& path, const std::vector<std::vector<double>>& rows, long code,
                            const std::vector<std::string>& words) {
    Generated g;
    GenerateFrom(path, g, rows);
    ASSERT_TRUE(g.doc.errors.empty()) << g.doc.errors.front();
    ASSERT_TRUE(g.generator);
    EXPECT_TRUE(g.status.IsError());
    EXPECT_EQ(g.status.GetErrorCode(), code);
    std::vector<std::string> found;
    for (const auto& p : g.generator->GetWarningMessages().GetParameters(g.status)) found.push_back(p.ToString());
    EXPECT_EQ(found, words);
}

// Damaged sleepstudy documents, each of which used to give a wrong model with status OK or an
// unnamed internal error: the reader names what it cannot read (an element where it reads
// elements, a value), the generator what names nothing (a key a node does not hold, a field).
TEST(GLMMSettingsDocuments, DamagedDocumentsAreRefusedNamingTheDamage) {
    struct Damage {
        const char* what;
        std::string from, to;
        std::string readerError;             // the reader's error, or empty when it reads whole
        long code;                           // else the generator's error
        std::vector<std::string> words;      // and its text parameters
    };
    const std::string days = "<Parameter name=\"Fields\" type=\"fieldName\"><ListValue><Value value=\"Days\"/>";
    const std::vector<Damage> damages = {
        {"misspelt key of a fixed term", days,
         "<Parameter name=\"Fielts\" type=\"fieldName\"><ListValue><Value value=\"Days\"/>", "",
         Status::kUnknownSetting, {"Fielts", "FixedEffectList"}},
        {"misspelt subject field", "<Value value=\"Subject\"/>", "<Value value=\"Subjct\"/>", "",
         Status::kUnknownField, {"Subjct"}},
        {"misspelt category element", "<Value value=\"309\"/>", "<Valeu value=\"309\"/>",
         "DataField Subject: a Valeu element is not read there", 0, {}},
        {"category that is not a number", "<Value value=\"309\"/>", "<Value value=\"3O9\"/>",
         "DataField Subject: the value 3O9 does not read as a number", 0, {}},
        {"misspelt list entry", days,
         "<Parameter name=\"Fields\" type=\"fieldName\"><ListValue><Valeu value=\"Days\"/>",
         "parameter Fields: a Valeu element is not read there", 0, {}},
        {"misspelt list", days,
         "<Parameter name=\"Fields\" type=\"fieldName\"><ListValu><Value value=\"Days\"/></ListValu><ListValue><Value value=\"Days\"/>",
         "parameter Fields: a ListValu element is not read there", 0, {}},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        const EditedDocument file("glmm_sleepstudy.xml", {{d.from, d.to}});
        Generated g;
        GenerateFrom(file.Path(), g);
        if (!d.readerError.empty()) {
            EXPECT_NE(std::find(g.doc.errors.begin(), g.doc.errors.end(), d.readerError), g.doc.errors.end())
                << (g.doc.errors.empty() ? std::string("no error") : g.doc.errors.front());
            continue;
        }
        ASSERT_TRUE(g.doc.errors.empty()) << g.doc.errors.front();
        EXPECT_TRUE(g.status.IsError());
        EXPECT_EQ(g.status.GetErrorCode(), d.code);
        std::vector<std::string> words;
        for (const auto& p : g.generator->GetWarningMessages().GetParameters(g.status)) words.push_back(p.ToString());
        EXPECT_EQ(words, d.words);
    }
}

// One key or one keyword misspelt, at every level of the documents' settings: the demo's
// sleepstudy document (restricted likelihood), the same with maximum likelihood asked for, the
// Orthodont document (repeated block, residual subject and AR1 residual), the cbpp document
// (events/trials, fixed scale), and groups a host adds to them. Each used to fit another model
// with status OK (a term, a block or the intercept dropped, a method or a structure at its
// default); each is refused naming the key (230125) or the text and its key (230126) and the
// node that holds them; the top level is named by no node.
TEST(GLMMSettingsDocuments, MisspeltKeysAndKeywordsAreRefusedNamingThemAndTheirNode) {
    const std::string demo = "glmm_sleepstudy_demo.xml";
    const std::string orthodont = "glmm_orthodont_ar1.xml";
    const std::string cbpp = "glmm_cbpp.xml";
    const std::pair<std::string, std::string> ml = {"name=\"ObjectiveFunMethod\" value=\"REPL\"",
                                                    "name=\"ObjectiveFunMethod\" value=\"PL\""};
    const std::string blockIntercept = "<Parameter name=\"Intercept\" value=\"true\" type=\"boolean\"/>\n"
                                       "            <ComplexParameter name=\"EffectList\"";
    const std::string top = "<Parameters>";
    struct Misspelling {
        const char* what;
        std::string document;
        std::vector<std::pair<std::string, std::string>> edits;
        long code;
        std::vector<std::string> words;
    };
    const std::vector<Misspelling> table = {
        // Keys of the top level.
        {"intercept", demo, {{"name=\"Intercept\"", "name=\"Intexcept\""}}, Status::kUnknownSetting, {"Intexcept"}},
        {"degrees of freedom", demo, {{"name=\"DegreesFreedom\"", "name=\"DegreesFreedon\""}},
         Status::kUnknownSetting, {"DegreesFreedon"}},
        {"fixed effects", demo, {{"name=\"FixedEffectList\"", "name=\"FixedEfectList\""}}, Status::kUnknownSetting,
         {"FixedEfectList"}},
        {"random blocks", demo, {{"name=\"RandomSpecs\"", "name=\"RandomSpecz\""}}, Status::kUnknownSetting,
         {"RandomSpecz"}},
        {"estimation method under maximum likelihood", demo,
         {ml, {"name=\"EstimateMethod\"", "name=\"EstimateMethox\""}}, Status::kUnknownSetting, {"EstimateMethox"}},
        {"target", demo, {{"name=\"TargetField\"", "name=\"Targetfield\""}}, Status::kUnknownSetting, {"Targetfield"}},
        {"repeated block", orthodont, {{"name=\"RepeatedMeasure\"", "name=\"RepeatedMeasures\""}},
         Status::kUnknownSetting, {"RepeatedMeasures"}},
        {"residual structure", orthodont, {{"name=\"ResidualCovarianceType\"", "name=\"ResidualCovariancetype\""}},
         Status::kUnknownSetting, {"ResidualCovariancetype"}},
        {"scale", cbpp, {{"name=\"ScaleParameter\"", "name=\"ScaleParametre\""}}, Status::kUnknownSetting,
         {"ScaleParametre"}},
        // Keys of the groups.
        {"objective under maximum likelihood", demo,
         {ml, {"name=\"ObjectiveFunMethod\"", "name=\"ObjectiveFunMethot\""}}, Status::kUnknownSetting,
         {"ObjectiveFunMethot", "EstimateMethod"}},
        {"linearization", demo, {{"name=\"RandomEffEstMethod\"", "name=\"RandomEffEstMetod\""}},
         Status::kUnknownSetting, {"RandomEffEstMetod", "EstimateMethod"}},
        {"block's intercept", demo, {{blockIntercept, "<Parameter name=\"intercept\" value=\"true\" type=\"boolean\"/>\n"
                                                      "            <ComplexParameter name=\"EffectList\""}},
         Status::kUnknownSetting, {"intercept", "RandomSpecs"}},
        {"block's effects", demo, {{"name=\"EffectList\"", "name=\"EffectsList\""}}, Status::kUnknownSetting,
         {"EffectsList", "RandomSpecs"}},
        {"block's subject", demo, {{"name=\"SubjectSpec\"", "name=\"SubjectSpek\""}}, Status::kUnknownSetting,
         {"SubjectSpek", "RandomSpecs"}},
        {"block's structure", demo, {{"name=\"CovarianceType\"", "name=\"CovarianceTyp\""}}, Status::kUnknownSetting,
         {"CovarianceTyp", "RandomSpecs"}},
        {"residual subject's fields", orthodont,
         {{"<ComplexParameter name=\"ResidualSubjectSpec\">\n          <Parameter name=\"Fields\"",
           "<ComplexParameter name=\"ResidualSubjectSpec\">\n          <Parameter name=\"Field\""}},
         Status::kUnknownSetting, {"Field", "ResidualSubjectSpec"}},
        {"inner stopping rule a host adds", demo,
         {{top, top + "<ComplexParameter name=\"StopCritSingInn\"><Parameter name=\"HessianConvMn\" value=\"0\" "
                      "type=\"double\"/></ComplexParameter>"}},
         Status::kUnknownSetting, {"HessianConvMn", "StopCritSingInn"}},
        {"marginal means' factors a host adds", demo,
         {{top, top + "<ComplexParameter name=\"EMMEANS\" isList=\"true\"><ComplexParameter name=\"Means\">"
                      "<Parameter name=\"EstimateMean\" value=\"true\" type=\"boolean\"/></ComplexParameter>"
                      "</ComplexParameter>"}},
         Status::kUnknownSetting, {"EstimateMean", "EMMEANS"}},
        // Keywords.
        {"degrees of freedom method", demo, {{"value=\"Satterthwaite\"", "value=\"Satterxhwaite\""}},
         Status::kUnknownKeyword, {"Satterxhwaite", "DegreesFreedom"}},
        {"distribution and link", demo, {{"value=\"NormalIdentity\"", "value=\"NormalIdentify\""}},
         Status::kUnknownKeyword, {"NormalIdentify", "DistLinkCombination"}},
        {"block's structure keyword", demo, {{"value=\"UN\"", "value=\"UX\""}}, Status::kUnknownKeyword,
         {"UX", "CovarianceType", "RandomSpecs"}},
        {"objective keyword under maximum likelihood", demo, {{"value=\"REPL\"", "value=\"ML\""}},
         Status::kUnknownKeyword, {"ML", "ObjectiveFunMethod", "EstimateMethod"}},
        {"linearization keyword in lower case", demo, {{"value=\"PQL\"", "value=\"pql\""}}, Status::kUnknownKeyword,
         {"pql", "RandomEffEstMethod", "EstimateMethod"}},
        {"residual structure keyword", orthodont, {{"value=\"AR1\"", "value=\"AR(1)\""}}, Status::kUnknownKeyword,
         {"AR(1)", "ResidualCovarianceType"}},
        {"scale keyword", cbpp, {{"name=\"ScaleParameter\" value=\"1\"", "name=\"ScaleParameter\" value=\"one\""}},
         Status::kUnknownKeyword, {"one", "ScaleParameter"}},
        {"trials source keyword", cbpp, {{"value=\"field\"", "value=\"Field\""}}, Status::kUnknownKeyword,
         {"Field", "UseFieldOrValue"}},
        {"step selection a host adds", demo,
         {{top, top + "<ComplexParameter name=\"LineSearchTech\"><Parameter name=\"SelectionMethod\" "
                      "value=\"Cubix\" type=\"enum\"/></ComplexParameter>"}},
         Status::kUnknownKeyword, {"Cubix", "SelectionMethod", "LineSearchTech"}},
        {"contrast a host adds", demo,
         {{top, top + "<ComplexParameter name=\"EMMEANS\" isList=\"true\"><ComplexParameter name=\"Means\">"
                      "<Parameter name=\"ContrastType\" value=\"Pairwize\" type=\"enum\"/></ComplexParameter>"
                      "</ComplexParameter>"}},
         Status::kUnknownKeyword, {"Pairwize", "ContrastType", "EMMEANS"}},
    };
    for (const Misspelling& m : table) {
        SCOPED_TRACE(m.what);
        const EditedDocument file(m.document, m.edits);
        ExpectGeneratorRefusal(file.Path(), RowsOf(m.document), m.code, m.words);
    }
    // The documents themselves, and the demo's with maximum likelihood, still read whole.
    for (const std::string& document : {demo, orthodont, cbpp}) {
        SCOPED_TRACE(document);
        Generated g;
        GenerateFrom(std::string(AK_TESTDATA_DIR) + "/settings/" + document, g, RowsOf(document));
        ASSERT_TRUE(g.generator);
        EXPECT_TRUE(g.status.IsOK()) << g.status.GetErrorCode();
    }
    const EditedDocument maximumLikelihood(demo, {ml});
    Generated g;
    GenerateFrom(maximumLikelihood.Path(), g, RowsOf(demo));
    ASSERT_TRUE(g.generator);
    ASSERT_TRUE(g.status.IsOK()) << g.status.GetErrorCode();
    EXPECT_EQ(g.generator->GetGLMMSettings().GetThetaEstType(), C::THETA_PL);
}

// Elements without the attribute they are read by: a category of the subject without its value
// (its records would be dropped: 17 subjects read as 16), a parameter without its name (its key
// would name nothing); attributes the reader does not read, and an isList that is neither true
// nor false (a group read in place of a list drops its terms or blocks). Each is an error of the
// reader naming the element and where it is.
TEST(GLMMSettingsDocuments, ElementsWithoutTheirAttributeOrWithAnUnknownOneAreRefusedNamingThem) {
    struct Damage {
        const char* what;
        std::string from, to;
        std::string error;
    };
    const std::vector<Damage> damages = {
        {"category without its value", "<Value value=\"337\"/>", "<Value v9lue=\"337\"/>",
         "DataField Subject: a Value element without a value attribute"},
        {"category with an empty value", "<Value value=\"337\"/>", "<Value value=\"\"/>",
         "DataField Subject: a Value element without a value attribute"},
        {"parameter without its name", "<Parameter name=\"DegreesFreedom\"", "<Parameter nme=\"DegreesFreedom\"",
         "Parameters: a Parameter element without a name attribute"},
        {"group without its name", "<ComplexParameter name=\"EstimateMethod\">",
         "<ComplexParameter nam=\"EstimateMethod\">", "Parameters: a ComplexParameter element without a name attribute"},
        {"parameter of a group without its name", "<Parameter name=\"ObjectiveFunMethod\"",
         "<Parameter Name=\"ObjectiveFunMethod\"",
         "ComplexParameter EstimateMethod: a Parameter element without a name attribute"},
        {"category's value misspelt beside another attribute", "<Value value=\"337\"/>",
         "<Value displayValue=\"337\" vlaue=\"337\"/>", "DataField Subject: an attribute vlaue is not read there"},
        {"parameter's type misspelt", "name=\"Intercept\" value=\"true\" type=\"boolean\"",
         "name=\"Intercept\" value=\"true\" tpye=\"boolean\"", "parameter Intercept: an attribute tpye is not read there"},
        {"parameter's value misspelt", "name=\"Intercept\" value=\"true\"", "name=\"Intercept\" valeu=\"true\"",
         "parameter Intercept: an attribute valeu is not read there"},
        {"list entry's value misspelt", "<Value value=\"Days\"/>", "<Value valeu=\"Days\"/>",
         "parameter Fields: an attribute valeu is not read there"},
        {"list flag misspelt", "name=\"FixedEffectList\" isList=\"true\"", "name=\"FixedEffectList\" isLst=\"true\"",
         "group FixedEffectList: an attribute isLst is not read there"},
        {"list flag's value misspelt", "name=\"RandomSpecs\" isList=\"true\"", "name=\"RandomSpecs\" isList=\"ture\"",
         "group RandomSpecs: isList ture is neither true nor false"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        const EditedDocument file("glmm_sleepstudy_demo.xml", {{d.from, d.to}});
        Generated g;
        GenerateFrom(file.Path(), g, RowsOf("glmm_sleepstudy_demo.xml"));
        EXPECT_NE(std::find(g.doc.errors.begin(), g.doc.errors.end(), d.error), g.doc.errors.end())
            << (g.doc.errors.empty() ? std::string("no error") : g.doc.errors.front());
        EXPECT_FALSE(g.generator);
    }
}

// Extension elements, which the document format allows anywhere, are passed over wherever the
// reader reads elements: the document reads whole and generates the record of the plain one.
TEST(GLMMSettingsDocuments, ExtensionsAreReadOver) {
    const std::string extension = "<Extension extender=\"another\" name=\"note\" value=\"1\"/>";
    const EditedDocument file(
        "glmm_sleepstudy.xml",
        {{"<DataField name=\"Days\" optype=\"continuous\" dataType=\"double\"/>",
          "<DataField name=\"Days\" optype=\"continuous\" dataType=\"double\">" + extension + "</DataField>"},
         {"<Value value=\"308\"/>", extension + "<Value value=\"308\"/>"},
         {"<Parameters>", "<Parameters>" + extension},
         {"<ComplexParameter name=\"FixedEffectList\" isList=\"true\">",
          "<ComplexParameter name=\"FixedEffectList\" isList=\"true\">" + extension},
         {"<ListValue><Value value=\"Days\"/>", "<ListValue>" + extension + "<Value value=\"Days\"/>"},
         {"<DataDictionary numberOfFields=\"3\">", "<DataDictionary numberOfFields=\"3\">" + extension}});
    Generated extended;
    GenerateFrom(file.Path(), extended);
    ASSERT_TRUE(extended.doc.errors.empty()) << extended.doc.errors.front();
    ASSERT_TRUE(extended.status.IsOK()) << extended.status.GetErrorCode();
    Generated plain;
    GenerateFrom(std::string(AK_TESTDATA_DIR) + "/settings/glmm_sleepstudy.xml", plain);
    ASSERT_TRUE(plain.status.IsOK());
    EXPECT_EQ(DisplayOf(extended.generator->GetGLMMSettings()), DisplayOf(plain.generator->GetGLMMSettings()));
}

// The demo's document made crossed: a categorical Week (0 for days 0 to 4, 1 after) added to the
// dictionary, a fixed effect of it after Days and a random intercept by Week after the block by
// Subject, its structure `structure`; the rows of sleepstudy with Week's column.
std::vector<std::pair<std::string, std::string>> CrossedDemoEdits(const std::string& structure) {
    const std::string fixedWeek = "          <ComplexParameter name=\"FixedEffect\">\n"
                                  "            <Parameter name=\"Fields\" type=\"fieldName\"><ListValue><Value "
                                  "value=\"Week\"/></ListValue></Parameter>\n"
                                  "            <Parameter name=\"NestingLevels\" type=\"integer\"><ListValue><Value "
                                  "value=\"0\"/></ListValue></Parameter>\n"
                                  "          </ComplexParameter>\n";
    const std::string blockByWeek = "          <ComplexParameter name=\"RandomSpec\">\n"
                                    "            <Parameter name=\"Intercept\" value=\"true\" type=\"boolean\"/>\n"
                                    "            <ComplexParameter name=\"SubjectSpec\">\n"
                                    "              <Parameter name=\"Fields\" type=\"fieldName\"><ListValue><Value "
                                    "value=\"Week\"/></ListValue></Parameter>\n"
                                    "              <Parameter name=\"NestingLevels\" type=\"integer\"><ListValue>"
                                    "<Value value=\"0\"/></ListValue></Parameter>\n"
                                    "            </ComplexParameter>\n"
                                    "            <Parameter name=\"CovarianceType\" value=\"" +
                                    structure +
                                    "\" type=\"enum\"/>\n"
                                    "          </ComplexParameter>\n";
    const std::string listsEnd = "        </ComplexParameter>\n        <ComplexParameter name=\"RandomSpecs\"";
    const std::string blocksEnd = "        </ComplexParameter>\n        <ComplexParameter name=\"EstimateMethod\">";
    return {{"<DataDictionary numberOfFields=\"3\">", "<DataDictionary numberOfFields=\"4\">"},
            {"    </DataField>\n  </DataDictionary>",
             "    </DataField>\n    <DataField name=\"Week\" optype=\"categorical\" dataType=\"integer\">"
             "<Value value=\"0\"/><Value value=\"1\"/></DataField>\n  </DataDictionary>"},
            {listsEnd, fixedWeek + listsEnd},
            {blocksEnd, blockByWeek + blocksEnd}};
}

std::vector<std::vector<double>> CrossedDemoRows() {
    std::vector<std::vector<double>> rows = derivtest::Sleepstudy({}).rows;
    for (std::vector<double>& row : rows) row.push_back(row[1] >= 5.0 ? 1.0 : 0.0);
    return rows;
}

// Every entry of a list is checked, not only the first: a misspelt keyword or key in the second
// random block of the crossed document, or a misspelt key in its second fixed effect, is refused
// as in the first (230126 or 230125, naming the text, its key and the list); the crossed document
// as written generates both blocks.
TEST(GLMMSettingsDocuments, EveryEntryOfAListIsChecked) {
    const std::string demo = "glmm_sleepstudy_demo.xml";
    {
        const EditedDocument crossed(demo, CrossedDemoEdits("VC"));
        Generated g;
        GenerateFrom(crossed.Path(), g, CrossedDemoRows());
        ASSERT_TRUE(g.doc.errors.empty()) << g.doc.errors.front();
        ASSERT_TRUE(g.generator);
        ASSERT_TRUE(g.status.IsOK()) << g.status.GetErrorCode();
        const GLMMSettings& settings = g.generator->GetGLMMSettings();
        ASSERT_EQ(settings.GetNRandomSpecs(), 2);
        EXPECT_EQ(settings.GetRandomSpecs()[0].GetCovarianceType(), C::COVAR_UN);
        EXPECT_EQ(settings.GetRandomSpecs()[1].GetCovarianceType(), C::COVAR_VC);
        EXPECT_EQ(settings.GetRandomSpecs()[1].GetSubjectVars(), std::vector<int>{3});
    }
    const std::string weekNesting = "value=\"Week\"/></ListValue></Parameter>\n"
                                    "            <Parameter name=\"NestingLevels\"";
    struct Misspelling {
        const char* what;
        std::string structure;
        std::vector<std::pair<std::string, std::string>> edits;
        long code;
        std::vector<std::string> words;
    };
    const std::vector<Misspelling> table = {
        {"second block's structure keyword", "UX", {}, Status::kUnknownKeyword,
         {"UX", "CovarianceType", "RandomSpecs"}},
        {"second block's structure in lower case", "vc", {}, Status::kUnknownKeyword,
         {"vc", "CovarianceType", "RandomSpecs"}},
        {"second block's structure key",
         "VC",
         {{"name=\"CovarianceType\" value=\"VC\"", "name=\"CovarianceTyp\" value=\"VC\""}},
         Status::kUnknownSetting,
         {"CovarianceTyp", "RandomSpecs"}},
        {"second fixed effect's nesting key",
         "VC",
         {{weekNesting, "value=\"Week\"/></ListValue></Parameter>\n            <Parameter name=\"NestingLevel\""}},
         Status::kUnknownSetting,
         {"NestingLevel", "FixedEffectList"}},
    };
    for (const Misspelling& m : table) {
        SCOPED_TRACE(m.what);
        std::vector<std::pair<std::string, std::string>> edits = CrossedDemoEdits(m.structure);
        edits.insert(edits.end(), m.edits.begin(), m.edits.end());
        const EditedDocument file(demo, edits);
        ExpectGeneratorRefusal(file.Path(), CrossedDemoRows(), m.code, m.words);
    }
}

}  // namespace glmm_settings_documents_test
