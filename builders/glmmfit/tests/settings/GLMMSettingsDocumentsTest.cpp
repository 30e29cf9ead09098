// Build-settings documents of the mixed-model fixtures (testdata/settings/glmm_*.xml), read as a
// host reads them (SettingsDocument.h) and turned by the settings generator into records. Each
// generated record displays exactly as the record that the fixture builds by hand, and both
// records fit the fixture's rows through the model builder to the same numbers, bit for bit:
// the same settings must give the same operations.
//   glmm_sleepstudy.xml     sleepstudy, (1 + Days | Subject) unstructured (DerivFixture.h)
//   glmm_orthodont_ar1.xml  Orthodont, distance ~ age * Sex, AR1 residual over the categorical
//                           copy of age within Subject (DerivFixture.h)
//   glmm_cbpp.xml           cbpp, binomial events/trials, random intercept by herd (GlmmPqlFixture.h)
//   glmm_nominal.xml        nominal target with the custom reference category 1 (MultinomialFixture.h)
//   glmm_ordinal.xml        ordinal target with a custom reference (MultinomialFixture.h): the
//                           ordinal model keeps its last category

#include "SettingsDocument.h"

#include "../estimation/DerivFixture.h"
#include "../estimation/GlmmPqlFixture.h"
#include "../estimation/ModelBuilderFixture.h"
#include "../estimation/MultinomialFixture.h"

#include "glmmfit/settings/GLMMSettingsGenerator.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using AkGLMM_800::GLMMSettings;
using AkGLMM_800::GLMMSettingsGenerator;
using settingsdocument::ModelVarList;
using settingsdocument::ReadSettingsDocument;
using settingsdocument::SettingsDocument;
namespace C = GLMMConst_800;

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
        const glmmestimationtest::GlmmPqlModel m = glmmestimationtest::CbppModel(data);
        cases.push_back({"glmm_cbpp.xml", m.settings, data.rows, m.nCats, {}, {}});
    }
    const std::map<int, int> multinomialCats = {{multinomialtest::kY, multinomialtest::kCategories},
                                                {multinomialtest::kSubject, 5}};
    cases.push_back({"glmm_nominal.xml", multinomialtest::Settings(true, false, 1), multinomialtest::Rows(),
                     multinomialCats, {}, {}});
    cases.push_back({"glmm_ordinal.xml", multinomialtest::Settings(false, false, multinomialtest::kCategories - 1),
                     multinomialtest::Rows(), multinomialCats, {}, {}});
    return cases;
}

std::string DisplayOf(const GLMMSettings& settings) {
    std::ostringstream out;
    settings.Display(out);
    return out.str();
}

TEST(GLMMSettingsDocuments, GeneratedRecordsDisplayAsTheHandBuiltOnes) {
    for (const DocumentCase& c : Cases()) {
        SCOPED_TRACE(c.document);
        const SettingsDocument doc = ReadSettingsDocument(c.document);
        GLMMSettingsGenerator generator(doc.settings);
        ASSERT_TRUE(generator.ParseRequiredVars(doc.vars).IsOK());
        EXPECT_EQ(generator.GetRenamedVars(), c.renamed);
        const AkXML_820::AkVarList model = ModelVarList(doc.vars, generator.GetRenamedVars(), c.rows);
        const AkCommon_820::AkStatus status = generator.GenerateGLMMSettings(model);
        ASSERT_TRUE(status.IsOK()) << status.GetErrorCode();
        EXPECT_TRUE(generator.GetWarnings().empty());

        const GLMMSettings& generated = generator.GetGLMMSettings();
        EXPECT_EQ(DisplayOf(generated), DisplayOf(c.handBuilt));
        EXPECT_EQ(generated.GetArtificialVars(), c.artificialVars);
        // Not part of the display: the reference category of a categorical target.
        EXPECT_EQ(generated.GetRefCategOfTarget(), c.handBuilt.GetRefCategOfTarget());
        EXPECT_EQ(generated.GetDependentRefCateg(), c.handBuilt.GetDependentRefCateg());
    }
}

TEST(GLMMSettingsDocuments, BothRecordsFitToTheSameNumbers) {
    for (const DocumentCase& c : Cases()) {
        SCOPED_TRACE(c.document);
        const SettingsDocument doc = ReadSettingsDocument(c.document);
        GLMMSettingsGenerator generator(doc.settings);
        generator.ParseRequiredVars(doc.vars);
        ASSERT_TRUE(generator.GenerateGLMMSettings(ModelVarList(doc.vars, generator.GetRenamedVars(), c.rows)).IsOK());

        buildertest::Fit fromDocument;
        buildertest::Fit byHand;
        buildertest::RunFit(fromDocument, generator.GetGLMMSettings(), c.rows, c.nCats);
        buildertest::RunFit(byHand, c.handBuilt, c.rows, c.nCats);
        ASSERT_TRUE(byHand.status.IsOK()) << byHand.status.GetErrorCode();
        ASSERT_TRUE(byHand.builder->IsModelBuilt());
        EXPECT_EQ(fromDocument.status.GetErrorCode(), byHand.status.GetErrorCode());
        ASSERT_TRUE(fromDocument.builder->IsModelBuilt());
        EXPECT_EQ(fromDocument.builder->GetTheta(), byHand.builder->GetTheta());
        EXPECT_EQ(fromDocument.builder->GetBeta(), byHand.builder->GetBeta());
        EXPECT_EQ(fromDocument.builder->GetAccumStats()->GetObjective(), byHand.builder->GetAccumStats()->GetObjective());
    }
}

} // namespace
