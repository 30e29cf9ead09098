// Loading the component: what each of the three loads answers for documents of every shape
// (roots, missing and failing dictionaries), that an empty transformation dictionary and a data
// dictionary alone transform to nothing, and hostile documents through every load form: refused
// or read without anything from outside the stream.
#include "fieldxform/AkTSPMMLHelper.h"
#include "fieldxform/AkTransformStatus.h"
#include "fieldxform/AkTransformation.h"
#include "fieldxform/TSFMRawRecIterator.h"

#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/TransformationDictionary.h"

#include "HostileInputs.h"
#include "VectorRawRecordSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace reader_test {

using namespace AkTransformNS_8_0_0;
using AkCommon_820::RawRecord;
using AkCommon_820::ValueRecord;

// The tests below give their inputs in this order, x first and s second.
const std::string kDataDictionary =
    "<DataDictionary numberOfFields=\"2\">"
    "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"s\" optype=\"categorical\" dataType=\"string\"/></DataDictionary>";
const std::string kField =
    "<DerivedField name=\"a\" optype=\"continuous\" dataType=\"double\"><FieldRef field=\"x\"/></DerivedField>";

std::string Pmml(const std::string& inner) { return "<?xml version=\"1.0\"?><PMML version=\"4.1\">" + inner + "</PMML>"; }
// The root is a parameter so that the same fields can be offered under ModelTransform, which is
// accepted, and under a name that is refused.
std::string Trans(const std::string& fields, const std::string& root = "TransformationDictionary") {
    return "<" + root + ">" + fields + "</" + root + ">";
}

// PmmlDerived and PmmlOnly are the same load with its flag on and off; with the flag on, a
// TransformationDictionary is required. TransOnly loads kDataDictionary first, while
// TransWithoutData starts from whatever the object already holds.
enum class Form { PmmlDerived, PmmlOnly, DataOnly, TransOnly, TransWithoutData };

// Runs one load and returns its error code. Pass keep to look at the object afterwards or to stack
// several loads on it; otherwise a fresh one is used and dropped. The stream ends with this call,
// yet a kept object goes on being used.
long Code(Form form, const std::string& text, AkTransformation* keep = nullptr) {
    AkTransformation local;
    AkTransformation& t = keep != nullptr ? *keep : local;
    std::istringstream in(text);
    switch (form) {
    case Form::PmmlDerived: return t.AddPMML(in, true).GetErrorCode();
    case Form::PmmlOnly: return t.AddPMML(in, false).GetErrorCode();
    case Form::DataOnly: return t.AddDataDictionary(in).GetErrorCode();
    case Form::TransOnly: {
        // Derived fields refer to x and s, so these must be known first. Without this step the
        // same text gives 270015, as the TransWithoutData case shows.
        std::istringstream data(kDataDictionary);
        EXPECT_TRUE(t.AddDataDictionary(data).IsOK());
        return t.AddTransformationDictionary(in).GetErrorCode();
    }
    case Form::TransWithoutData: return t.AddTransformationDictionary(in).GetErrorCode();
    }
    // Reached by no enumerator; -1 equals none of the codes expected here.
    return -1;
}

struct LoadCase {
    const char* what;
    Form form;
    std::string text;
    long code;
};

TEST(Loading, CodesOfEveryLoadForm) {
    // The count is a word instead of a number, which makes the dictionary itself fail (270013)
    // rather than be absent (270012).
    const std::string badData = "<DataDictionary numberOfFields=\"two\"/>";
    // The derived field takes the name x, which a data field already has.
    const std::string clash =
        Trans("<DerivedField name=\"x\" optype=\"continuous\" dataType=\"double\"><FieldRef field=\"s\"/></DerivedField>");
    const std::string unknown =
        Trans("<DerivedField name=\"b\" optype=\"continuous\" dataType=\"double\"><FieldRef field=\"nowhere\"/></DerivedField>");
    // The codes tell the stages apart: 270010 for the document or its root, 270012 and 270013 for
    // an absent or failing data dictionary, 270014 and 270015 likewise for the transformations.
    // The flag decides only whether absence is an error: the same text gives 270014 with it and 0
    // without it, while a failing dictionary gives 270015 even when the flag is off.
    const std::vector<LoadCase> cases = {
        {"empty stream", Form::PmmlDerived, "", 270010},
        {"not well-formed", Form::PmmlDerived, "<PMML><DataDictionary>", 270010},
        {"another root", Form::PmmlDerived, "<Other>" + kDataDictionary + Trans(kField) + "</Other>", 270010},
        {"root named in lower case", Form::PmmlDerived, "<pmml>" + kDataDictionary + Trans(kField) + "</pmml>", 270010},
        {"no DataDictionary, derived", Form::PmmlDerived, Pmml(Trans(kField)), 270012},
        {"no DataDictionary, not derived", Form::PmmlOnly, Pmml(Trans(kField)), 270012},
        {"DataDictionary that fails", Form::PmmlOnly, Pmml(badData + Trans(kField)), 270013},
        {"no TransformationDictionary, derived", Form::PmmlDerived, Pmml(kDataDictionary), 270014},
        {"no TransformationDictionary, not derived", Form::PmmlOnly, Pmml(kDataDictionary), 0},
        {"empty TransformationDictionary", Form::PmmlDerived, Pmml(kDataDictionary + Trans("")), 0},
        {"derived field named as a data field", Form::PmmlDerived, Pmml(kDataDictionary + clash), 270015},
        {"derived field of an unknown field", Form::PmmlOnly, Pmml(kDataDictionary + unknown), 270015},
        {"whole document", Form::PmmlDerived, Pmml(kDataDictionary + Trans(kField)), 0},
        {"dictionary-only: PMML root", Form::DataOnly, Pmml(kDataDictionary), 270010},
        {"dictionary-only", Form::DataOnly, kDataDictionary, 0},
        {"dictionary-only that fails", Form::DataOnly, badData, 270013},
        {"transformations: PMML root", Form::TransOnly, Pmml(Trans(kField)), 270010},
        {"transformations", Form::TransOnly, Trans(kField), 0},
        {"transformations: ModelTransform root", Form::TransOnly, Trans(kField, "ModelTransform"), 0},
        {"transformations: another root", Form::TransOnly, Trans(kField, "Transformations"), 270010},
        {"transformations that fail", Form::TransOnly, unknown, 270015},
        {"transformations without a data dictionary", Form::TransWithoutData, Trans(kField), 270015},
    };
    for (const LoadCase& c : cases) {
        // No object is passed, so each case starts from an empty transformation and the order of
        // the table does not matter.
        EXPECT_EQ(Code(c.form, c.text), c.code) << c.what;
    }
}

TEST(Loading, HelperHandsOutWhatItRead) {
    using AkVelmoraScore_820::ScoreDictionary;
    using AkVelmoraScore_820::TransformationDictionary;
    // Both are filled in by the helper, and the caller owns whatever they point to afterwards.
    ScoreDictionary* data = nullptr;
    TransformationDictionary* derived = nullptr;
    // Derived fields that fail: the data dictionary already read stays with the caller.
    std::istringstream failing(Pmml(kDataDictionary + Trans(kField + kField)));
    // kField stands twice in the document, so the second field named a clashes with the first and
    // the derived fields fail after the data dictionary has been read.
    EXPECT_EQ(AkTSPMMLHelper::ParsePMML(failing, data, derived, true, "UTF-8").GetErrorCode(), 270015);
    // Ownership is taken before the assertion below, which leaves the function when it fails and
    // would otherwise leak the dictionary.
    std::unique_ptr<ScoreDictionary> dataOwner(data);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Size(), 2);
    EXPECT_EQ(derived, nullptr);
    // Without a TransformationDictionary and not required: OK, no derived fields.
    std::istringstream plain(Pmml(kDataDictionary));
    EXPECT_TRUE(AkTSPMMLHelper::ParsePMML(plain, data, derived, false, "UTF-8").IsOK());
    // The second parse has put a new dictionary into data. The first is still held by dataOwner
    // and is freed here, as the new one takes its place.
    dataOwner.reset(data);
    EXPECT_EQ(derived, nullptr);
    // A ModelTransform root is read like a TransformationDictionary.
    std::istringstream model(Trans(kField + "<DerivedField name=\"b\" optype=\"categorical\" dataType=\"string\">"
                                            "<FieldRef field=\"s\"/></DerivedField>",
                                   "ModelTransform"));
    // The data dictionary of the parse before is handed in, so that the references to x and s can
    // be resolved.
    EXPECT_TRUE(AkTSPMMLHelper::ParseTransformationDictionaryOnly(model, data, derived, "UTF-8").IsOK());
    std::unique_ptr<TransformationDictionary> derivedOwner(derived);
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->GetDerivedVarNames(), (std::vector<std::string>{"a", "b"}));
}

// A TransformationDictionary without DerivedField, and a data dictionary alone: loads succeed,
// descriptions add only the original fields, transformations write no derived value.
TEST(Loading, NoDerivedFieldsTransformToNothing) {
    // The flag has to be false in this loop: the second text has no TransformationDictionary and
    // would otherwise be refused with 270014.
    for (const std::string& text : {Pmml(kDataDictionary + Trans("")), Pmml(kDataDictionary)}) {
        AkTransformation t;
        std::istringstream in(text);
        ASSERT_TRUE(t.AddPMML(in, false).IsOK());
        ValueRecord record;
        // Derived fields are asked for as well, yet the names are just x and s, since there are
        // none to add.
        ASSERT_TRUE(t.GetVariableInfo(record, true).IsOK());
        EXPECT_EQ(record.Names(true), (std::vector<std::string>{"x", "s"}));
        record[0] = 2.5;
        record[1] = std::string("t");
        ASSERT_TRUE(t.Transform(record).IsOK());
        // Still the two original fields: the transformation added no value to the record.
        EXPECT_EQ(record.Size(), 2);
        std::vector<std::string> texts;
        ASSERT_TRUE(t.Transform(std::vector<std::string>{"1", "u"}, texts).IsOK());
        EXPECT_TRUE(texts.empty());
        RawRecord raw(0);
        ASSERT_TRUE(t.GetVariableInfo(raw, true).IsOK());
        EXPECT_EQ(raw.Size(), 2);
    }
}

// A load replaces what an earlier failure left: AddPMML starts over, AddTransformationDictionary
// answers its own result even after an error.
TEST(Loading, LoadsReplaceAFailedStatus) {
    AkTransformation t;
    EXPECT_EQ(Code(Form::PmmlDerived, Pmml(kDataDictionary), &t), 270014);
    // On the object that has just failed, this loads a data dictionary and then the
    // transformations. Both must succeed, the first being checked inside Code.
    EXPECT_EQ(Code(Form::TransOnly, Trans(kField), &t), 0);
    std::istringstream bad("<PMML");
    EXPECT_EQ(t.AddTransformationDictionary(bad).GetErrorCode(), 270010);
    // The dictionary loaded one step earlier is gone: a failed load does not fall back to the
    // previous one.
    EXPECT_EQ(t.GetTranDict(), nullptr);
    std::istringstream good(Trans(kField));
    // No data dictionary is loaded again. The field x still resolves, so the one from before the
    // failure is still in place.
    EXPECT_TRUE(t.AddTransformationDictionary(good).IsOK());
    std::vector<std::string> texts;
    ASSERT_TRUE(t.Transform(std::vector<std::string>{"4.5", ""}, texts).IsOK());
    EXPECT_EQ(texts, std::vector<std::string>{"4.5"});
    // An empty stream fails as a document, and here too the working dictionary from the step
    // before is dropped.
    EXPECT_EQ(Code(Form::PmmlDerived, "", &t), 270010);
    EXPECT_EQ(t.GetTranDict(), nullptr);
}

// Loads on several threads at once: each initialises and terminates the parser platform under
// the process-wide guard, so none of them tears the platform down under another's parse.
TEST(Loading, ConcurrentLoadsOnSeveralThreads) {
    const std::string document = Pmml(kDataDictionary + Trans(kField));
    // The threads count their failures here, and the test asserts once at the end. The document is
    // shared but only read; the transformation, stream and list are local to each load.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&] {
            for (int load = 0; load < 10; ++load) {
                AkTransformation t;
                std::istringstream in(document);
                std::vector<std::string> texts;
                // The conditions stop at the first that fails, so a failed load is not transformed
                // and each of the 40 loads adds at most one to the count.
                if (!t.AddPMML(in, true).IsOK() || !t.Transform(std::vector<std::string>{"2", "s"}, texts).IsOK() ||
                    texts != std::vector<std::string>{"2"}) {
                    ++failures;
                }
            }
        });
    }
    // Joined before the count is read and before the locals that the threads hold by reference go
    // away.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

// ---- hostile documents -------------------------------------------------------------------------

// A document whose derived field c is a string constant holding `constant`, with `doctype` in
// front; the dictionary-only and transformation-only forms get the same declarations.
std::string Hostile(Form form, const std::string& doctype, const std::string& constant) {
    const std::string c = "<DerivedField name=\"c\" optype=\"categorical\" dataType=\"string\">"
                          "<Constant dataType=\"string\">" + constant + "</Constant></DerivedField>";
    // The document type declaration has to stand between the XML declaration and the root element,
    // so it goes in here for all forms.
    const std::string head = "<?xml version=\"1.0\"?>\n" + doctype + "\n";
    switch (form) {
    case Form::DataOnly:
        // A data dictionary has no derived constant, so the text goes into an Extension inside the
        // field instead.
        return head + "<DataDictionary numberOfFields=\"1\"><DataField name=\"x\" optype=\"continuous\" "
                      "dataType=\"double\"><Extension name=\"e\">" + constant + "</Extension></DataField></DataDictionary>";
    case Form::TransOnly: return head + Trans(c);
    // Both PMML forms end here; they differ only in the flag that Code passes.
    default: return head + "<PMML version=\"4.1\">" + kDataDictionary + Trans(c) + "</PMML>";
    }
}

TEST(Loading, HostileDocumentsReadNothingFromOutside) {
    hostile::SecretFile secret;
    hostile::Listener listener;
    const std::string file = secret.Path();
    // Each pair is a declaration and the constant that uses it. Where the constant is a plain k,
    // the declaration alone would cause the fetch: %p; is expanded inside the declaration, and an
    // external DTD belongs to the document type. The last pair points to nothing outside; it is
    // about the size of nested entities.
    const std::vector<std::pair<std::string, std::string>> attacks = {
        {"<!DOCTYPE PMML [<!ENTITY s SYSTEM \"file://" + file + "\">]>", "&s;"},
        {"<!DOCTYPE PMML [<!ENTITY s SYSTEM \"" + file + "\">]>", "&s;"},
        {"<!DOCTYPE PMML [<!ENTITY % p SYSTEM \"file://" + file + "\"> %p;]>", "k"},
        {"<!DOCTYPE PMML SYSTEM \"" + listener.Url("x.dtd") + "\">", "k"},
        {"<!DOCTYPE PMML [<!ENTITY g SYSTEM \"" + listener.Url("g.ent") + "\">]>", "&g;"},
        {hostile::Laughs(9, 10), "&l9;"},
    };
    for (Form form : {Form::PmmlDerived, Form::PmmlOnly, Form::DataOnly, Form::TransOnly}) {
        for (const auto& attack : attacks) {
            SCOPED_TRACE(attack.first.substr(0, 60));
            // Taken anew before each load, so the limit applies to the growth of one load and not
            // to the sum over all 24.
            const long peakBefore = hostile::PeakKiB();
            AkTransformation t;
            const long code = Code(form, Hostile(form, attack.first, attack.second), &t);
            EXPECT_LT(hostile::PeakKiB() - peakBefore, hostile::kMaxGrowthKiB);
            if (code != 0) {
                // The parse refused the document, or the constant, which an outside entity leaves
                // empty (nothing is read from outside), is refused as an empty Constant is.
                EXPECT_TRUE(code == 270010 || code == 270015) << code;
                continue;
            }
            // Read: the constant holds nothing that came from outside.
            ValueRecord record;
            ASSERT_TRUE(t.GetVariableInfo(record, true).IsOK());
            ASSERT_TRUE(t.Transform(record).IsOK());
            // The data-only form has no field c, so there is nothing to look up in that case.
            if (record.IndexOf("c") >= 0) {
                EXPECT_EQ(record.Get("c").GetString().find(hostile::kMarker), std::string::npos);
                // Repeated text here would mean that the nested entities had been expanded into
                // the constant.
                EXPECT_EQ(record.Get("c").GetString().find("lollol"), std::string::npos);
            }
        }
    }
    // The raw-record source loads its document the same way.
    for (const auto& attack : attacks) {
        aktest::VectorRawRecordSource source;
        source.Add({aktest::RawReal(1), aktest::RawText("t")});
        TSFMRawRecIterator iterator(source, Hostile(Form::PmmlDerived, attack.first, attack.second), {"c"});
        // The iterator reads ahead while it is constructed, so reason 0 means that the document
        // loaded and the first record is already transformed; the next call must hand it out.
        if (iterator.GetFailReason() == 0) {
            const RawRecord* record = iterator.NextRawRecord();
            ASSERT_NE(record, nullptr);
            EXPECT_EQ((*record)[0].text.find(hostile::kMarker), std::string::npos);
        } else {
            EXPECT_EQ(iterator.GetFailReason(), 3);
            const long code = iterator.GetStatus().GetErrorCode();
            EXPECT_TRUE(code == 270010 || code == 270015) << code;
        }
    }
    // Checked once, after both loops, so it covers the four load forms and the iterator together.
    EXPECT_EQ(listener.Connections(), 0);
}

}  // namespace reader_test
