// How the merged document is assembled: namesakes, a model data field that is a derived field,
// comments and CDATA, the order of models and extensions, MiningModel segments.
#include "pmmljoin/PMMLMerge.h"

#include "MergeTestSupport.h"
#include "ParsedDocument.h"

#include "statbase/pmml/AkPMMLTags.h"

#include <gtest/gtest.h>

namespace merge_assembly_test {

using namespace PMMLMerge_810;
using namespace mergetest;

// The extension's outline with the suite's extender.
std::string Ext(const std::string& name, const std::string& children) {
    return "Extension(extender=" + AkPMMLTags::XML_VAL_VORNCOM + ",name=" + name + "){" + children + "}";
}

// The merged text parsed again, outlined from its root.
std::string MergedOutline(const std::string& transformation, const std::string& model) {
    const MergeRun run = MergeTexts(transformation, model);
    EXPECT_EQ(run.code, 0) << run.error;
    if (run.code != 0) return "code " + std::to_string(run.code);
    ParsedDocument merged(run.merged);
    return Outline(merged.Root());
}

TEST(MergeAssembly, NamesakesDataFieldsOnDerivedFieldsCommentsAndOrder) {
    const std::string transformation =
        "<PMML version=\"4.1\"><Header/><DataDictionary numberOfFields=\"2\"><!--raw fields-->" + Field("x") +
        Field("Y") +
        "</DataDictionary><TransformationDictionary><!--first wins-->" + Derived("d", FieldRef("x")) +
        Derived("D", "<Constant>1</Constant>") + "</TransformationDictionary></PMML>";
    const std::string model = ModelDoc(
        "<DataDictionary numberOfFields=\"3\">" + Field("y") +
        "<DataField name=\"d\" optype=\"categorical\"><Value value=\"a\"/></DataField>"
        "<DataField name=\"y\" optype=\"ordinal\"/></DataDictionary>"
        "<TransformationDictionary>" +
        Derived("d", "<Constant>2</Constant>") + Derived("m", FieldRef("z")) +
        "</TransformationDictionary><Extension name=\"e1\"/>" + Regression(Mining("y", "predicted") + Mining("d")) +
        "<Extension name=\"e2\"><![CDATA[dropped]]>kept</Extension>"
        "<TreeModel><MiningSchema><MiningField name=\"m\"/></MiningSchema><![CDATA[x]]><?pi dropped?></TreeModel>");

    // The model's y is kept over its later namesake and over the transformation's Y; d is a
    // derived field, so the model's data field d goes onto it (optype, value) and leaves the
    // DataDictionary; the transformation's d wins over its own D and the model's d; the model's
    // m is added; the models and extensions keep their order.
    const std::string expected =
        "PMML(version=4.1){Header DataDictionary{DataField(name=y,optype=continuous) "
        "DataField(name=x,optype=continuous)} "
        "TransformationDictionary{DerivedField(name=d,optype=categorical){FieldRef(field=x) Value(value=a)} "
        "DerivedField(name=m){FieldRef(field=z)}} "
        "Extension(name=e1) "
        "GeneralRegressionModel{MiningSchema{" +
        Ext("DerivedFields", "MiningField(name=d)") +
        " MiningField(name=y,usageType=predicted) MiningField(name=x)}} "
        "Extension(name=e2) "
        "TreeModel{MiningSchema{" +
        Ext("DerivedFields", "MiningField(name=m)") + " MiningField(name=z)}}}";
    EXPECT_EQ(MergedOutline(transformation, model), expected);

    const MergeRun run = MergeTexts(transformation, model);
    EXPECT_EQ(run.merged.find("<!--"), std::string::npos);
    EXPECT_EQ(run.merged.find("CDATA"), std::string::npos);
    EXPECT_EQ(run.merged.find("<?pi"), std::string::npos);
    EXPECT_EQ(run.merged.find("numberOfFields"), std::string::npos);
    EXPECT_NE(run.merged.find(">kept</Extension>"), std::string::npos);
}

TEST(MergeAssembly, TheSpecExampleOfADataFieldOnADerivedField) {
    const std::string transformation = TransDoc(Field("x"), Derived("d", FieldRef("x")));
    const std::string model = ModelDoc(
        "<DataDictionary><DataField name=\"d\" optype=\"continuous\">"
        "<Value value=\"-1\" property=\"missing\"/><Value value=\"a\"/><Value value=\"b\"/>"
        "<Interval closure=\"closedOpen\" leftMargin=\"1\"/>"
        "<Extension name=\"invalidRangeLower\" value=\"0\"/><Extension name=\"invalidRangeUpper\" value=\"10\"/>"
        "</DataField></DataDictionary>" +
        Regression(Mining("d")));
    const std::string expected =
        "PMML(version=4.1){Header DataDictionary{DataField(name=x,optype=continuous)} "
        "TransformationDictionary{DerivedField(name=d,optype=continuous){" +
        Ext("MissingValues",
            "Value(property=missing,value=-1) Interval(closure=closedClosed,leftMargin=0,rightMargin=10)") +
        " " + Ext("VariableInterval", "Interval(closure=closedOpen,leftMargin=1)") +
        " FieldRef(field=x) Value(value=a) Value(value=b)}} "
        "GeneralRegressionModel{MiningSchema{" +
        Ext("DerivedFields", "MiningField(name=d)") + " MiningField(name=x)}}}";
    EXPECT_EQ(MergedOutline(transformation, model), expected);
}

TEST(MergeAssembly, OnlyTheLeadingRegressionSegmentsOfAMiningModelAreRewritten) {
    const std::string transformation = TransDoc(Field("x"), Derived("d", FieldRef("x")));
    const std::string segmentSchema = "MiningSchema{MiningField(name=d)}";
    const std::string model = ModelDoc(
        "<DataDictionary>" + Field("y") +
        "</DataDictionary><MiningModel><MiningSchema><MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>"
        "<Segmentation><Segment>" +
        Regression(Mining("d")) + "</Segment><Segment><TreeModel><MiningSchema>" + Mining("d") +
        "</MiningSchema></TreeModel></Segment><Segment>" + Regression(Mining("d")) +
        "</Segment></Segmentation></MiningModel>");
    const std::string expected =
        "PMML(version=4.1){Header DataDictionary{DataField(name=y,optype=continuous) "
        "DataField(name=x,optype=continuous)} "
        "TransformationDictionary{DerivedField(name=d){FieldRef(field=x)}} "
        "MiningModel{MiningSchema{MiningField(name=y,usageType=predicted)} Segmentation{"
        "Segment{GeneralRegressionModel{MiningSchema{" +
        Ext("DerivedFields", "MiningField(name=d)") +
        " MiningField(name=x)}}} "
        "Segment{TreeModel{" +
        segmentSchema + "}} Segment{GeneralRegressionModel{" + segmentSchema + "}}}}}";
    EXPECT_EQ(MergedOutline(transformation, model), expected);
}

TEST(MergeAssembly, RootHeaderAndBuildTaskComeFromTheModel) {
    const std::string transformation =
        "<PMML version=\"3.0\" xmlns=\"urn:t\"><Header copyright=\"t\"/><DataDictionary/>"
        "<MiningBuildTask/><TransformationDictionary/></PMML>";
    const std::string model =
        "<PMML version=\"4.0\" xmlns=\"urn:m\" extra=\"kept\"><Header copyright=\"m\"><Annotation>a</Annotation>"
        "</Header><DataDictionary/><MiningBuildTask><Extension name=\"b\"/></MiningBuildTask>"
        "<TreeModel><MiningSchema/></TreeModel></PMML>";
    EXPECT_EQ(MergedOutline(transformation, model),
              "PMML(extra=kept,version=4.0,xmlns=urn:m){Header(copyright=m){Annotation} "
              "MiningBuildTask{Extension(name=b)} DataDictionary TransformationDictionary "
              "TreeModel{MiningSchema}}");
}

TEST(MergeAssembly, NamesMatchIgnoringCaseBeyondAscii) {
    // U+212A KELVIN SIGN folds to "k"; U+00C4 and U+00E4 are the two cases of A with diaeresis.
    const std::string kelvin = "\xE2\x84\xAA" "elvin";
    const std::string upperA = "\xC3\x84" "rger";
    const std::string lowerA = "\xC3\xA4" "rger";
    const std::string transformation =
        TransDoc(Field("x") + Field("z"), Derived(kelvin, FieldRef("x")) + Derived(upperA, FieldRef("Z")));
    const std::string model = ModelDoc("<DataDictionary><DataField name=\"" + lowerA +
                                       "\" optype=\"categorical\"/></DataDictionary>" +
                                       Regression(Mining("KELVIN") + Mining(lowerA)));
    const std::string expected =
        "PMML(version=4.1){Header DataDictionary{DataField(name=x,optype=continuous) "
        "DataField(name=z,optype=continuous)} "
        "TransformationDictionary{DerivedField(name=" +
        kelvin + "){FieldRef(field=x)} DerivedField(name=" + upperA +
        ",optype=categorical){FieldRef(field=Z)}} "
        "GeneralRegressionModel{MiningSchema{" +
        Ext("DerivedFields", "MiningField(name=KELVIN) MiningField(name=" + lowerA + ")") +
        " MiningField(name=x) MiningField(name=Z)}}}";
    EXPECT_EQ(MergedOutline(transformation, model), expected);
}

}  // namespace merge_assembly_test
