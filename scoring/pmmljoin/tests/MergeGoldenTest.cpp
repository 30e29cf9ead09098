// The merge of a transformation document with chained derived fields (FieldRef, NormContinuous
// over it, Apply of both, MapValues, Discretize) into a model document (a GeneralRegressionModel
// over derived names and a two-segment MiningModel of regressions), in all three forms.
//
// The golden document data/merge_golden.xml was written once from this library's output and
// checked by eye, element by element, against the merge's rules before it was committed:
// root and Header/MiningBuildTask copied from the model (the Annotation's CDATA and every
// comment gone); a DataDictionary without attributes holding y, then the transformation
// document's age, income and region (the model's ageNorm, IncomeBand and regionCode are derived
// fields and so absent); a TransformationDictionary without attributes holding the five derived
// fields of the transformation document and the model's incomeK (its AGECOPY loses to ageCopy);
// ageNorm carrying first the MissingValues extension (the interval -10..-1 from the two
// invalid-range extensions), then the VariableInterval extension, then the model's other
// extension (the last inserted first), then its NormContinuous, optype continuous; incomeBand with optype ordinal, its own
// Value removed, a MissingValues extension holding "unknown", and "low" and "high" at the end;
// each schema with its derived mining fields in one DerivedFields extension first and the raw
// fields behind them appended once in first-seen order (age, income for the regression; region,
// income, age for the MiningModel, as ageMix names ageCopy, ageNorm and income before ageCopy is
// expanded; income, age for its second segment; region for the first); the
// trailing Extension last; pretty printed, UTF-8 declared, no byte-order mark.
#include "pmmljoin/PMMLMerge.h"

#include "MergeTestSupport.h"
#include "ParsedDocument.h"
#include "SchemaLint.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace merge_golden_test {

using namespace PMMLMerge_810;
using namespace mergetest;

const std::string kSchema =
    std::string(AK_SOURCE_TESTS_DIR) + "/../../../foundation/statbase/tests/data/schemas/pmml-4-1.xsd";

std::string Golden() { return ReadData("merge_golden.xml"); }

TEST(MergeGolden, TextFormEqualsTheGoldenDocumentAndValidates) {
    const MergeRun run = MergeTexts(ReadData("merge_transformation.xml"), ReadData("merge_model.xml"));
    ASSERT_EQ(run.code, 0) << run.error;
    EXPECT_EQ(run.error, "untouched");
    if (run.merged != Golden()) {
        const std::string actual = ::testing::TempDir() + "merge_actual.xml";
        std::ofstream(actual, std::ios::binary) << run.merged;
        ADD_FAILURE() << "the merged text differs from the golden document; written to " << actual;
    }
    // Written for a 16-bit string, declared as UTF-8, without a byte-order mark.
    EXPECT_EQ(run.merged.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>", 0), 0u);
    EXPECT_EQ(run.merged.find("UTF-16"), std::string::npos);

    const std::string xmllint = aktest::FindXmllint();
    if (xmllint.empty()) GTEST_SKIP() << "xmllint not found";
    const aktest::LintResult lint = aktest::Validate(xmllint, kSchema, run.merged);
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
}

TEST(MergeGolden, StreamAndDocumentFormsGiveTheSameDocument) {
    const std::string transformation = ReadData("merge_transformation.xml");
    const std::string model = ReadData("merge_model.xml");
    PMMLMerge merge;
    {
        std::istringstream t(transformation), m(model);
        std::ostringstream out;
        std::string error = "untouched";
        EXPECT_EQ(merge.mergePMML(t, m, out, error), 0);
        EXPECT_EQ(out.str(), Golden());
        EXPECT_EQ(error, "untouched");
    }
    {
        ParsedDocument t(transformation), m(model);
        XERCES_CPP_NAMESPACE::DOMDocument* merged = nullptr;
        std::string error;
        ASSERT_EQ(merge.mergePMML(t.Get(), m.Get(), merged, error), 0);
        ASSERT_NE(merged, nullptr);
        ParsedDocument golden(Golden());
        EXPECT_EQ(Outline(merged->getDocumentElement()), Outline(golden.Root()));
        merged->release();
        // The inputs are unchanged: merging them again gives the same text.
        std::string text;
        EXPECT_EQ(merge.mergePMML(transformation, model, text, error), 0);
        EXPECT_EQ(text, Golden());
    }
}

}  // namespace merge_golden_test
