// Result codes and error texts of the merge: the shape checks of both documents, texts that do
// not parse, a predicted raw field, derived fields that refer to themselves, and the stream
// form's reading and writing.
#include "pmmljoin/PMMLMerge.h"

#include "MergeTestSupport.h"
#include "ParsedDocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

namespace merge_result_test {

using namespace PMMLMerge_810;
using namespace mergetest;

// Holds y alone. The raw field x that d needs is declared only in the transformation document, so
// a merge has to bring it in from there. The constants below are built from this one at start-up,
// in the order of their definition, so it must stay above them.
const std::string kDD = "<DataDictionary>" + Field("y") + "</DataDictionary>";
// d is a mining field that only the transformation document defines, as a derived field over x.
// This makes the merge look up d, find x behind it and check that x is not predicted in the same
// schema.
const std::string kModel = Regression(Mining("y", "predicted") + Mining("d"));
// x and z raw; d reads x.
const std::string kTrans = TransDoc(Field("x") + Field("z"), Derived("d", FieldRef("x")));
const std::string kGoodModel = ModelDoc(kDD + kModel);

// Rows are filled by position, so the member order is part of the table's layout. What happens to
// the merged text has no member, because the loop derives it from the code.
struct ResultCase {
    const char* name;
    std::string transformation;
    std::string model;
    int code;
    // The 300003 rows expect the raw field's name as the transformation document spells it: a
    // model that predicts "X" is reported as "x", which also shows that names match without regard
    // to case.
    std::string error;  // "untouched" unless the code writes it
};

// Each row varies at most one of the two documents and keeps the other one good, so the code tells
// which side was refused: 300001 for the transformation, 300002 for the model, 300003 for a
// predicted raw field that a derived mining field needs. A cycle among derived fields counts
// against the transformation document, and only when a mining field leads to it.
TEST(MergeResult, CodesAndTextsOfTheTextForm) {
    const std::string header = "<Header/>";
    // Some accepted rows fix less obvious rules. With an empty TransformationDictionary the
    // model's d has no definition anywhere, and the merge still succeeds. The place of an
    // Extension matters: right after the dictionaries it ends the check of what follows, so Foo
    // and Bar pass, while after a model it is stepped over and a following Foo is refused. A
    // derived field that is itself predicted does not pull in its raw fields, so x may be
    // predicted beside it.
    const std::vector<ResultCase> cases = {
        {"merged", kTrans, kGoodModel, 0, "untouched"},
        // Transformation document shapes.
        {"empty transformation text", "", kGoodModel, 300001, "untouched"},
        {"transformation not well-formed", "<PMML><Header>", kGoodModel, 300001, "untouched"},
        {"transformation without root", "<?xml version=\"1.0\"?>", kGoodModel, 300001, "untouched"},
        {"transformation root not PMML", "<PMMX><Header/><DataDictionary/><TransformationDictionary/></PMMX>",
         kGoodModel, 300001, "untouched"},
        {"transformation without Header", "<PMML><DataDictionary/><TransformationDictionary/></PMML>", kGoodModel,
         300001, "untouched"},
        {"transformation dictionary before the data dictionary",
         "<PMML><Header/><TransformationDictionary/><DataDictionary/></PMML>", kGoodModel, 300001, "untouched"},
        {"transformation without TransformationDictionary", "<PMML><Header/><DataDictionary/></PMML>", kGoodModel,
         300001, "untouched"},
        {"transformation with a build task before its TransformationDictionary",
         "<PMML><Header/><DataDictionary/><MiningBuildTask/><TransformationDictionary/></PMML>", kGoodModel, 0,
         "untouched"},
        {"transformation ending with a build task", "<PMML><Header/><DataDictionary/><MiningBuildTask/></PMML>",
         kGoodModel, 300001, "untouched"},
        {"transformation needs no version", "<PMML><Header/><DataDictionary/><TransformationDictionary/><Foo/></PMML>",
         kGoodModel, 0, "untouched"},
        // Model document shapes.
        {"empty model text", kTrans, "", 300002, "untouched"},
        {"model not well-formed", kTrans, "<PMML version=\"4.1\"><Header/>", 300002, "untouched"},
        {"model of version 4.2", kTrans, ModelDoc(kDD + kModel, "4.2"), 300002, "untouched"},
        {"model without version", kTrans, "<PMML><Header/>" + kDD + kModel + "</PMML>", 300002, "untouched"},
        {"model of version 4.0", kTrans, ModelDoc(kDD + kModel, "4.0"), 0, "untouched"},
        {"model of version 3.2", kTrans, ModelDoc(kDD + kModel, "3.2"), 0, "untouched"},
        {"model of version 3.1", kTrans, ModelDoc(kDD + kModel, "3.1"), 0, "untouched"},
        {"model without Header", kTrans, "<PMML version=\"4.1\">" + kDD + kModel + "</PMML>", 300002, "untouched"},
        {"model without DataDictionary", kTrans, ModelDoc(kModel), 300002, "untouched"},
        {"model ending with its DataDictionary", kTrans, ModelDoc(kDD), 300002, "untouched"},
        {"model ending with its TransformationDictionary", kTrans, ModelDoc(kDD + "<TransformationDictionary/>"),
         300002, "untouched"},
        {"model ending with a build task", kTrans, ModelDoc(kDD + "<MiningBuildTask/>"), 300002, "untouched"},
        {"model with build tasks on both sides of its DataDictionary", kTrans,
         ModelDoc("<MiningBuildTask/>" + kDD + "<MiningBuildTask/><TransformationDictionary/>" + kModel), 0,
         "untouched"},
        {"model element of unknown name", kTrans, ModelDoc(kDD + "<Foo><MiningSchema/></Foo>"), 300002, "untouched"},
        {"model without child element", kTrans, ModelDoc(kDD + "<TreeModel>text</TreeModel>"), 300002, "untouched"},
        {"model whose first child after its extensions is no MiningSchema", kTrans,
         ModelDoc(kDD + "<TreeModel><Extension/><Output/><MiningSchema/></TreeModel>"), 300002, "untouched"},
        {"model with extensions only", kTrans, ModelDoc(kDD + "<TreeModel><Extension/></TreeModel>"), 300002,
         "untouched"},
        {"model with leading extensions before MiningSchema", kTrans,
         ModelDoc(kDD + "<TreeModel><Extension/><MiningSchema/></TreeModel>"), 0, "untouched"},
        {"extension after the dictionaries: the rest is not checked", kTrans,
         ModelDoc(kDD + "<Extension/><Foo/>" + kModel + "<Bar/>"), 0, "untouched"},
        {"extensions between and after models", kTrans, ModelDoc(kDD + kModel + "<Extension/>" + kModel + "<Extension/>"),
         0, "untouched"},
        {"another element after a model", kTrans, ModelDoc(kDD + kModel + "<Extension/><Foo/>"), 300002, "untouched"},
        // Rewriting the schemas.
        {"raw field needed by a derived mining field is predicted", kTrans,
         ModelDoc(kDD + Regression(Mining("X", "predicted") + Mining("d"))), 300003, "x"},
        {"predicted field in a segment", kTrans,
         ModelDoc(kDD + "<MiningModel><MiningSchema/><Segmentation><Segment>" +
                  Regression(Mining("x", "predicted") + Mining("d")) + "</Segment></Segmentation></MiningModel>"),
         300003, "x"},
        {"predicted derived mining field adds no raw field", kTrans,
         ModelDoc(kDD + Regression(Mining("x", "predicted") + Mining("d", "predicted"))), 0, "untouched"},
        {"two derived fields in a cycle",
         TransDoc(Field("x"), Derived("d", FieldRef("e")) + Derived("e", "<Apply function=\"+\">" + FieldRef("x") +
                                                                         FieldRef("d") + "</Apply>")),
         kGoodModel, 300001, "untouched"},
        {"a derived field that reads itself under another case", TransDoc(Field("x"), Derived("d", FieldRef("D"))),
         kGoodModel, 300001, "untouched"},
        {"a cycle reached through a raw-free chain",
         TransDoc(Field("x"), Derived("d", FieldRef("a")) + Derived("a", FieldRef("b")) + Derived("b", FieldRef("c")) +
                                  Derived("c", "<NormContinuous field=\"a\"/>")),
         kGoodModel, 300001, "untouched"},
        {"a cycle no schema reaches", TransDoc(Field("x"), Derived("d", FieldRef("x")) + Derived("e", FieldRef("e"))),
         kGoodModel, 0, "untouched"},
        {"a derived field reached along two paths is no cycle",
         TransDoc(Field("x"), Derived("d", "<Apply function=\"+\">" + FieldRef("c") + FieldRef("a") + "</Apply>") +
                                  Derived("a", FieldRef("c")) + Derived("c", FieldRef("x"))),
         kGoodModel, 0, "untouched"},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MergeRun run = MergeTexts(c.transformation, c.model);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.error, c.error);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. On a refusal the marker set by MergeTexts must survive, which shows that the
        // output is assigned only on success.
        if (c.code == 0)
            EXPECT_EQ(run.merged.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>", 0), 0u);
        else
            EXPECT_EQ(run.merged, "untouched");
    }
}

TEST(MergeResult, DocumentFormChecksShapesBeforeAnythingAndLeavesTheOutputAlone) {
    PMMLMerge merge;
    // The third document fails in both roles: it has no dictionaries, and its version 4.2 is not
    // accepted for a model. It can therefore show which side is checked first.
    ParsedDocument trans(kTrans), model(kGoodModel), wrongShape("<PMML version=\"4.2\"><Header/></PMML>");
    // A real, non-null address serves as the marker, so a call that resets the output to null on
    // failure is caught as well as one that stores a document.
    XERCES_CPP_NAMESPACE::DOMDocument* sentinel = model.Get();
    XERCES_CPP_NAMESPACE::DOMDocument* merged = sentinel;
    std::string error = "untouched";
    // The four calls share one output pointer and one error text, so the two checks after them
    // cover the whole group. A null document gets the same code as a badly shaped one on its side.
    EXPECT_EQ(merge.mergePMML(nullptr, model.Get(), merged, error), 300001);
    EXPECT_EQ(merge.mergePMML(trans.Get(), nullptr, merged, error), 300002);
    // The model lacks a TransformationDictionary, so it fails as the first argument before the
    // second one matters.
    EXPECT_EQ(merge.mergePMML(model.Get(), trans.Get(), merged, error), 300001);  // swapped
    EXPECT_EQ(merge.mergePMML(trans.Get(), wrongShape.Get(), merged, error), 300002);
    EXPECT_EQ(merged, sentinel);
    EXPECT_EQ(error, "untouched");
    // Both shapes are wrong: the transformation document is checked first.
    EXPECT_EQ(merge.mergePMML(wrongShape.Get(), wrongShape.Get(), merged, error), 300001);

    // A failed rewrite hands out nothing either.
    ParsedDocument predicted(ModelDoc(kDD + Regression(Mining("x", "predicted") + Mining("d"))));
    // Both shapes are right here, so the failure comes from rewriting the schema. This call writes
    // the error text, and for that reason the check for "untouched" has to stand before it.
    EXPECT_EQ(merge.mergePMML(trans.Get(), predicted.Get(), merged, error), 300003);
    EXPECT_EQ(merged, sentinel);
    EXPECT_EQ(error, "x");
}

TEST(MergeResult, StreamFormReadsBothStreamsAndWritesOnlyAMergedText) {
    PMMLMerge merge;
    struct StreamCase {
        const char* name;
        std::string transformation;
        std::string model;
        int code;
    };
    // The strings with a zero byte are built with an explicit length, since a plain literal would
    // end at that byte: 8 is the zero plus the seven letters of "garbage". A zero drops the rest
    // of its chunk, so in front it leaves an empty transformation, and at the end it removes only
    // the garbage.
    const std::vector<StreamCase> cases = {
        {"both empty: the transformation is named", "", "", 300001},
        {"empty model", kTrans, "", 300002},
        {"a zero byte ends the transformation's chunk", std::string("\0", 1) + kTrans, kGoodModel, 300001},
        {"a zero byte after the document", kTrans + std::string("\0garbage", 8), kGoodModel, 0},
        {"wrong shape", kTrans, ModelDoc(kDD, "4.2"), 300002},
        {"predicted raw field", kTrans, ModelDoc(kDD + Regression(Mining("x", "predicted") + Mining("d"))), 300003},
        {"merged", kTrans, kGoodModel, 0},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream t(c.transformation), m(c.model);
        std::ostringstream out;
        std::string error;
        EXPECT_EQ(merge.mergePMML(t, m, out, error), c.code);
        // Both streams are read to their end before anything is decided.
        EXPECT_TRUE(t.eof());
        // The end-of-file flag is set only by a read that meets the end. A merge that gave up
        // after a bad transformation would leave the model stream without it.
        EXPECT_TRUE(m.eof());
        if (c.code == 0) {
            std::string text;
            // The successful rows both come down to kTrans and kGoodModel once the garbage is
            // dropped, so one text-form result serves for both. A new successful row with other
            // documents would need its own comparison.
            EXPECT_EQ(merge.mergePMML(kTrans, kGoodModel, text, error), 0);
            EXPECT_EQ(out.str(), text);
        } else {
            EXPECT_EQ(out.str(), "");
        }
    }

    // A document longer than one read chunk, with a zero byte in its first chunk: the rest of
    // that chunk (the DataDictionary and the start of a long comment) is dropped, the next
    // chunks are kept, so the Header is followed by the TransformationDictionary.
    const std::string head = "<PMML version=\"4.1\"><Header/>";
    // The run of x must reach beyond the first chunk. If the whole text fitted into one chunk, the
    // zero byte would also cut off the closing tags, and the refusal would come from the parser
    // instead of the missing DataDictionary.
    const std::string padded = head + "<DataDictionary>" + Field("x") + "</DataDictionary><!-- " +
                               std::string(1500, 'x') + " --><TransformationDictionary>" +
                               Derived("d", FieldRef("x")) + "</TransformationDictionary></PMML>";
    std::string broken = padded;
    // head has 29 characters, so index 29 is the "<" that opens the DataDictionary. The byte is
    // replaced, not inserted, which keeps the length and the chunk borders equal to those of
    // padded. The tail of the comment that survives is plain text inside PMML and still parses.
    broken[head.size()] = '\0';
    // The padded text must merge, which proves that length alone does no harm and that the zero
    // byte causes the refusal.
    for (const auto& [text, code] : {std::make_pair(padded, 0), std::make_pair(broken, 300001)}) {
        std::istringstream t(text), m(kGoodModel);
        std::ostringstream out;
        std::string error;
        EXPECT_EQ(merge.mergePMML(t, m, out, error), code);
    }
}

TEST(MergeResult, ALongChainEndingInACycleIsRefused) {
    // d0 reads d1, ..., d399 reads d200: the cycle is met deep down the chain, once per mining
    // field that names a field of the chain.
    const int length = 400;
    std::string derived;
    std::string mining = Mining("y", "predicted");
    for (int i = 0; i < length; ++i) {
        // For i = 398 the next field is 399; for i = 399 it is 400 / 2 = 200. The loop is thus
        // d200 to d399, with d0 to d199 leading into it, and no field of the chain reads x.
        const int next = i + 1 < length ? i + 1 : length / 2;
        derived += Derived("d" + std::to_string(i), FieldRef("d" + std::to_string(next)));
        // Gives eight mining fields, d0, d50 and so on to d350. The first four enter the cycle
        // from outside, the other four start within it.
        if (i % 50 == 0) mining += Mining("d" + std::to_string(i));
    }
    const MergeRun run = MergeTexts(TransDoc(Field("x"), derived), ModelDoc(kDD + Regression(mining)));
    EXPECT_EQ(run.code, 300001);
    EXPECT_EQ(run.error, "untouched");
}

// The copy runs first, then its source, then the copy again after the source is destroyed. State
// that the two shared without shared ownership would break the last run.
TEST(MergeResult, ACopyOfTheMergeObjectWorksBesideAndAfterItsSource) {
    std::string text;
    std::string error;
    auto original = std::make_unique<PMMLMerge>();
    PMMLMerge copy(*original);
    EXPECT_EQ(copy.mergePMML(kTrans, kGoodModel, text, error), 0);
    EXPECT_EQ(original->mergePMML(kTrans, kGoodModel, text, error), 0);
    original.reset();
    std::string again;
    EXPECT_EQ(copy.mergePMML(kTrans, kGoodModel, again, error), 0);
    // text was last written by the source object, so this compares the copy's output with that of
    // its source.
    EXPECT_EQ(again, text);
}

}  // namespace merge_result_test
