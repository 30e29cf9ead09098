// The mining schema: roles and target, derived fields in the vendor extension, the field
// settings written on the dictionary variables, the Cox status values, and its refusals.
#include "ParsedDocument.h"
#include "ThrownMessage.h"
#include "genregeval/CoxRegModel.h"
#include "genregeval/GeneralRegressionTranslator.h"
#include "genregeval/LRModel.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreVarStats.h"
#include "pmmlcore/TransformationDictionary.h"

#include <xercesc/dom/DOMElement.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace translator_schema_test {

using namespace AkVelmoraScore_820;

// The fields s and status are both categorical and differ in data type, string against double,
// which is what the encoder test turns on. The field d is absent here, so it can be found only
// through the transformation dictionary.
const std::string kDictionary =
    "<DataDictionary>"
    "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"x1\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"x2\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"s\" optype=\"categorical\" dataType=\"string\"><Value value=\"p\"/><Value value=\"q\"/>"
    "</DataField>"
    "<DataField name=\"status\" optype=\"categorical\" dataType=\"double\"><Value value=\"1\"/><Value value=\"2\"/>"
    "</DataField>"
    "</DataDictionary>";

// Defines d as x1 + 1, so it can be parsed only once the data dictionary with x1 has been read.
const std::string kTransformations =
    "<TransformationDictionary><DerivedField name=\"d\" optype=\"continuous\" dataType=\"double\">"
    "<Apply function=\"+\"><FieldRef field=\"x1\"/><Constant>1</Constant></Apply></DerivedField>"
    "</TransformationDictionary>";

// Both the extender and the name decide whether an extension is read, so the tests vary one at a
// time.
std::string Extension(const std::string& extender, const std::string& name, const std::string& body) {
    return "<Extension extender=\"" + extender + "\" name=\"" + name + "\">" + body + "</Extension>";
}

// A model with the dictionary (and, when asked, the transformation dictionary) given, and the
// schema text read by ParseMiningSchema.
class SchemaFixture {
public:
    // The fixture takes ownership of the model. The default argument is evaluated at each call, so
    // fixtures do not share an LRModel.
    SchemaFixture(const std::string& schema, bool transformations = false, RegressionModel* model = new LRModel())
        : fDocument("<PMML version=\"4.1\">" + kDictionary + (transformations ? kTransformations : "") + schema +
                    "</PMML>"),
          fModel(model) {
        fTranslator.CreateTranscoder("UTF-8");
        XERCES_CPP_NAMESPACE::DOMElement* root = fDocument.Root();
        // With false the variables are read without encoders, so an encoder found after Read was
        // put there by ParseMiningSchema.
        fDataDict = fTranslator.ParseDictionary(GeneralRegressionTranslator::GetChildByTag(root, "DataDictionary"),
                                                false);
        fModel->SetScoreDictionary(fDataDict);
        if (transformations) {
            // Comes after the data dictionary because the derived field refers to x1. Without this
            // step fTransformDict stays null, and Read uses that to tell the parser there is no
            // such dictionary.
            fTransformDict = fTranslator.HandleTransformationDictionary(
                GeneralRegressionTranslator::GetChildByTag(root, "TransformationDictionary"), fDataDict);
            fTransformDict->SetUpDerivedCaseRecord();
            fModel->SetTransformationScoreDictionary(fTransformDict);
        }
        // The schema is located but not read yet, so a test can look at or change the variables
        // before it calls Read.
        fSchema = GeneralRegressionTranslator::GetChildByTag(root, "MiningSchema");
    }

    void Read() {
        fTranslator.ParseMiningSchema(fSchema, fDataDict, fTransformDict, fModel.get(), fTransformDict != nullptr);
    }
    // Gives "ok" or the text of what was thrown. Tests that expect success call Read directly,
    // where an exception fails the test by itself.
    std::string Outcome() {
        return thrown::Outcome([&] { Read(); });
    }
    RegressionModel* Model() { return fModel.get(); }
    ScoreDictVar* Var(const std::string& name) { return fDataDict->GetVar(name); }

private:
    ParsedDocument fDocument;
    GeneralRegressionTranslator fTranslator;
    std::unique_ptr<RegressionModel> fModel;
    ScoreDictionary* fDataDict = nullptr;
    TransformationDictionary* fTransformDict = nullptr;
    // Points into the tree held by fDocument, so the document has to stay alive for as long as
    // Read may be called.
    XERCES_CPP_NAMESPACE::DOMElement* fSchema = nullptr;
};

// The field x1 has no usageType and still becomes a predictor, because a missing usage counts as
// active. The supplementary field s is listed but gets neither role.
TEST(TranslatorSchemaTest, GivesRolesByUsage) {
    SchemaFixture f("<MiningSchema><MiningField name=\"y\" usageType=\"predicted\"/><MiningField name=\"x1\"/>"
                    "<MiningField name=\"x2\" usageType=\"active\"/><MiningField name=\"s\" usageType=\"supplementary\"/>"
                    "</MiningSchema>");
    f.Read();
    ASSERT_NE(f.Model()->GetTargetVar(), nullptr);
    EXPECT_EQ(f.Model()->GetTargetVar()->GetName(), "y");
    EXPECT_EQ(f.Model()->GetVarRole("y"), ScoreModel::kRoleTarget);
    EXPECT_EQ(f.Model()->GetVarRole("x1"), ScoreModel::kRolePredictor);
    EXPECT_EQ(f.Model()->GetVarRole("x2"), ScoreModel::kRolePredictor);
    EXPECT_NE(f.Model()->GetVarRole("s"), ScoreModel::kRolePredictor);
    EXPECT_NE(f.Model()->GetVarRole("s"), ScoreModel::kRoleTarget);
}

TEST(TranslatorSchemaTest, RefusesFaultyFields) {
    // Taken from the constant the library defines, so the extension really counts as the vendor's
    // and the cases reach the checks behind that test.
    const std::string vendor = PMMLModelTags::XML_VAL_EXTENSION_EXTENDER;
    // Repeats are judged in order: y as predicted and then y without a usage is a repeat, E260126,
    // while a second predicted field is refused with E260204 whichever field it is. Where a bound
    // is no number, the other attributes are valid, so the message can come only from that bound.
    const struct {
        std::string schema;
        bool transformations;
        std::string expected;
    } cases[] = {
        {"<MiningSchema><MiningField usageType=\"active\"/></MiningSchema>", false, "E260120(name;MiningField)"},
        {"<MiningSchema><MiningField name=\"zz\"/></MiningSchema>", false,
         "E260125(zz;DataDictionary;TransformationDictionary)"},
        {"<MiningSchema><MiningField name=\"x1\"/><MiningField name=\"x1\" usageType=\"active\"/></MiningSchema>", false,
         "E260126(x1)"},
        {"<MiningSchema><MiningField name=\"y\" usageType=\"predicted\"/><MiningField name=\"x1\" "
         "usageType=\"predicted\"/></MiningSchema>",
         false, "E260204(x1)"},
        // The second listing of the target as predicted is a second target before it is a repeat.
        {"<MiningSchema><MiningField name=\"y\" usageType=\"predicted\"/><MiningField name=\"y\" "
         "usageType=\"predicted\"/></MiningSchema>",
         false, "E260204(y)"},
        {"<MiningSchema><MiningField name=\"y\" usageType=\"predicted\"/><MiningField name=\"y\"/></MiningSchema>",
         false, "E260126(y)"},
        // A derived field is found only through the vendor extension.
        {"<MiningSchema><MiningField name=\"d\"/></MiningSchema>", true,
         "E260125(d;DataDictionary;TransformationDictionary)"},
        {"<MiningSchema>" + Extension(vendor, "DerivedFields", "") + "</MiningSchema>", true,
         "E260115(MiningField;DerivedFields)"},
        {"<MiningSchema><MiningField name=\"x1\" lowValue=\"low\" highValue=\"3\" missingValueReplacement=\"1\"/>"
         "</MiningSchema>",
         false, "E260151(low;double)"},
        {"<MiningSchema><MiningField name=\"x1\" highValue=\"x\" missingValueReplacement=\"1\"/></MiningSchema>", false,
         "E260151(x;double)"},
    };
    for (const auto& c : cases) {
        // A new fixture for each case, because reading writes roles into the model and settings
        // into the dictionary variables, and these would carry over into the next case.
        SchemaFixture f(c.schema, c.transformations);
        EXPECT_EQ(f.Outcome(), c.expected) << c.schema;
    }
}

TEST(TranslatorSchemaTest, FindsDerivedFieldsInTheVendorExtensionOnly) {
    const std::string vendor = PMMLModelTags::XML_VAL_EXTENSION_EXTENDER;
    const std::string field = "<MiningField name=\"d\"/>";
    {
        SchemaFixture f("<MiningSchema><MiningField name=\"x1\"/>" + Extension(vendor, "DerivedFields", field) +
                            "</MiningSchema>",
                        true);
        f.Read();
        // The same field listed directly in the schema is refused in RefusesFaultyFields, so it is
        // the extension that makes the difference here.
        EXPECT_EQ(f.Model()->GetVarRole("d"), ScoreModel::kRolePredictor);
    }
    // Another extender's extension, another name, or no transformation dictionary: skipped.
    const struct {
        std::string extension;
        // False leaves out the transformation dictionary, and then even the vendor's extension is
        // passed over. That is why the empty one is accepted here but refused with E260115 when
        // the dictionary is present.
        bool transformations;
    } skipped[] = {
        {Extension("someone", "DerivedFields", field), true},
        {Extension(vendor, "OtherFields", field), true},
        {Extension(vendor, "DerivedFields", field), false},
        {Extension(vendor, "DerivedFields", ""), false},
    };
    for (const auto& c : skipped) {
        SchemaFixture f("<MiningSchema><MiningField name=\"x1\"/>" + c.extension + "</MiningSchema>",
                        c.transformations);
        // Skipping has to be silent: the reading succeeds, and d simply ends up without the
        // predictor role.
        EXPECT_EQ(f.Outcome(), "ok") << c.extension;
        EXPECT_NE(f.Model()->GetVarRole("d"), ScoreModel::kRolePredictor) << c.extension;
    }
}

TEST(TranslatorSchemaTest, RecordsFieldSettingsWhateverTheUsage) {
    // The target-like y is supplementary here and still has its settings recorded, since they
    // belong to the variable and not to its role in the model.
    SchemaFixture f("<MiningSchema><MiningField name=\"y\" usageType=\"supplementary\" missingValueReplacement=\"2.5\" "
                    "outliers=\"asExtremeValues\" lowValue=\"-1\" highValue=\"9\"/>"
                    "<MiningField name=\"x1\" outliers=\"asMissingValues\" highValue=\"4\"/>"
                    "<MiningField name=\"x2\" outliers=\"asIs\"/></MiningSchema>");
    // Set before reading to a value that asIs does not stand for, so the check at the end can tell
    // a treatment left alone from one that was reset.
    f.Var("x2")->SetOutlierHandleMethod(ScoreDictVar::AS_EXTREME_VALUES);
    f.Read();

    const ScoreDictVar* y = f.Var("y");
    EXPECT_EQ(y->GetOutlierHandleMethod(), ScoreDictVar::AS_EXTREME_VALUES);
    ASSERT_NE(y->GetVarStats(), nullptr);
    EXPECT_EQ(y->GetVarStats()->GetMin(), -1.0);
    EXPECT_EQ(y->GetVarStats()->GetMax(), 9.0);
    // The statistics hand back a general value. The cast gives null unless a number was stored, so
    // a replacement kept as text would fail the next check.
    const auto* replacement = dynamic_cast<const NumericValue*>(y->GetVarStats()->GetMissingReplacement());
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(replacement->GetDouble(), 2.5);

    const ScoreDictVar* x1 = f.Var("x1");
    EXPECT_EQ(x1->GetOutlierHandleMethod(), ScoreDictVar::AS_MISSING_VALUES);
    ASSERT_NE(x1->GetVarStats(), nullptr);
    // One bound is enough to create the statistics; x1 has no lowValue and no replacement, and the
    // latter stays null.
    EXPECT_EQ(x1->GetVarStats()->GetMax(), 4.0);
    EXPECT_EQ(x1->GetVarStats()->GetMissingReplacement(), nullptr);

    // "asIs" leaves the treatment as it was; no attribute leaves the statistics null.
    EXPECT_EQ(f.Var("x2")->GetOutlierHandleMethod(), ScoreDictVar::AS_EXTREME_VALUES);
    // The field x2 does have an outliers attribute, but that goes on the variable itself. The
    // statistics come into being with a bound or a replacement value.
    EXPECT_EQ(f.Var("x2")->GetVarStats(), nullptr);
}

TEST(TranslatorSchemaTest, GivesStringCategoricalFieldsAnEncoder) {
    SchemaFixture f("<MiningSchema><MiningField name=\"s\"/><MiningField name=\"status\"/></MiningSchema>");
    ASSERT_EQ(f.Var("s")->GetEncoder(), nullptr);  // read without encoders
    f.Read();
    EXPECT_NE(f.Var("s")->GetEncoder(), nullptr);
    EXPECT_EQ(f.Var("status")->GetEncoder(), nullptr);  // numeric: left as it is
}

// The values listed in the stratum are joined with a comma after each one, the last included, so 1
// and 2 give "1,2,". This needs the right Cox type and a stratum named like the target field;
// otherwise the string stays empty and nothing is refused.
TEST(TranslatorSchemaTest, CoxTargetTakesTheStatusValues) {
    const std::string schema = "<MiningSchema><MiningField name=\"status\" usageType=\"predicted\">"
                               "<X-Stratum name=\"status\"><Value value=\"1\"/><Value value=\"2\"/></X-Stratum>"
                               "</MiningField><MiningField name=\"x1\"/></MiningSchema>";
    {
        // The fixture owns this model once constructed, so the plain pointer is good until the end
        // of the block.
        auto* cox = new CoxRegModel(26);
        SchemaFixture f(schema, false, cox);
        f.Read();
        EXPECT_EQ(cox->GetTargetString(), "1,2,");
    }
    {
        auto* cox = new CoxRegModel(27);  // only the first Cox type reads the status values
        SchemaFixture f(schema, false, cox);
        f.Read();
        EXPECT_EQ(cox->GetTargetString(), "");
    }
    {
        // The type is the one that reads status values, so the empty result comes from the
        // stratum's name, other, which is not that of the target.
        auto* cox = new CoxRegModel(26);
        SchemaFixture f("<MiningSchema><MiningField name=\"status\" usageType=\"predicted\">"
                        "<X-Stratum name=\"other\"><Value value=\"1\"/></X-Stratum></MiningField></MiningSchema>",
                        false, cox);
        f.Read();
        EXPECT_EQ(cox->GetTargetString(), "");
    }
}

}  // namespace translator_schema_test
