// The derived-field fixture of the scoring core through the transformation component: its
// document loaded as a whole and as a data dictionary plus a transformation document (with
// either root), each record transformed in place, into a second record, as a raw record and as
// texts, against the golden values of tools/refgen/fieldxform_derived_fields.py: texts exactly,
// numbers to 1e-14 relative. A copy transforms beside its source and after it is gone.
#include "fieldxform/AkTransformation.h"

#include "FieldxformFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace golden_transform_test {

using namespace AkTransformNS_8_0_0;
using namespace fxfixture;

enum class Load { WholeDocument, DictionaryThenTransformations, DictionaryThenModelTransform, WholeThenTransformations };

std::string LoadName(Load load) {
    switch (load) {
    case Load::WholeDocument: return "AddPMML(true)";
    case Load::DictionaryThenTransformations: return "AddDataDictionary+TransformationDictionary";
    case Load::DictionaryThenModelTransform: return "AddDataDictionary+ModelTransform";
    case Load::WholeThenTransformations: return "AddPMML(false)+TransformationDictionary";
    }
    return "";
}

std::unique_ptr<AkTransformation> Loaded(const Fixture& fx, Load load) {
    auto t = std::make_unique<AkTransformation>();
    std::istringstream whole(fx.document);
    std::istringstream data(Part(fx.document, "DataDictionary", "DataDictionary"));
    const std::string rootName = load == Load::DictionaryThenModelTransform ? "ModelTransform" : "TransformationDictionary";
    std::istringstream trans(Part(fx.document, "TransformationDictionary", rootName));
    switch (load) {
    case Load::WholeDocument:
        EXPECT_TRUE(t->AddPMML(whole, true).IsOK());
        break;
    case Load::DictionaryThenTransformations:
    case Load::DictionaryThenModelTransform:
        EXPECT_TRUE(t->AddDataDictionary(data).IsOK());
        EXPECT_TRUE(t->AddTransformationDictionary(trans).IsOK());
        break;
    case Load::WholeThenTransformations:
        EXPECT_TRUE(t->AddPMML(whole, false).IsOK());
        EXPECT_TRUE(t->AddTransformationDictionary(trans).IsOK());
        break;
    }
    EXPECT_EQ(t->GetStatus().GetErrorCode(), 0);
    return t;
}

class GoldenTransform : public ::testing::TestWithParam<Load> {
protected:
    void SetUp() override {
        ASSERT_EQ(fx.input.rows.size(), 30u);
        ASSERT_EQ(fx.values.rows.size(), 30u);
        ASSERT_EQ(fx.texts.rows.size(), 30u);
        ASSERT_EQ(fx.DerivedNames().size(), 16u);
    }
    Fixture fx;
};

TEST_P(GoldenTransform, InPlace) {
    auto t = Loaded(fx, GetParam());
    const std::vector<std::string> derived = fx.DerivedNames();
    ValueRecord record;
    // The host's record holds the original fields; the description adds a slot for every
    // enabled derived field.
    fx.FillValues(0, record);
    ASSERT_TRUE(t->GetDerivedVariableInfo(record, false).IsOK());
    ASSERT_EQ(record.Size(), 8 + 16);
    for (size_t row = 0; row < fx.input.rows.size(); ++row) {
        SCOPED_TRACE("row " + fx.Id(row));
        fx.FillValues(row, record);
        ASSERT_TRUE(t->Transform(record).IsOK());
        for (size_t c = 0; c < derived.size(); ++c) {
            SCOPED_TRACE(derived[c]);
            ExpectGoldenValue(record.Get(derived[c]), fx.values.rows[row][c + 1]);
        }
        // A blank text of the caller's record has become the empty text in place.
        for (const char* text : {"code", "colour", "name"}) {
            EXPECT_EQ(record.Get(text).GetType(), Value::STRING_TYPE) << text;
        }
    }
    EXPECT_EQ(record.Size(), 8 + 16);
}

TEST_P(GoldenTransform, IntoASecondRecord) {
    auto t = Loaded(fx, GetParam());
    const std::vector<std::string> derived = fx.DerivedNames();
    ValueRecord input;
    ValueRecord output;
    ASSERT_TRUE(t->GetVariableInfo(output, true).IsOK());
    ASSERT_EQ(output.Size(), 8 + 16);
    for (size_t row = 0; row < fx.input.rows.size(); ++row) {
        SCOPED_TRACE("row " + fx.Id(row));
        fx.FillValues(row, input);
        ASSERT_TRUE(t->Transform(input, output).IsOK());
        for (size_t c = 0; c < derived.size(); ++c) {
            SCOPED_TRACE(derived[c]);
            ExpectGoldenValue(output.Get(derived[c]), fx.values.rows[row][c + 1]);
        }
        // Original fields as they were carried into the computation: numbers (the missing
        // number for a blank) and texts (the empty text for a blank).
        for (const char* number : {"age", "income", "size", "pos"}) {
            const size_t f = static_cast<size_t>(std::find(kOriginalNames.begin(), kOriginalNames.end(), number) -
                                                 kOriginalNames.begin());
            EXPECT_EQ(output.Get(number).GetReal(), fx.Number(row, f)) << number;
        }
        EXPECT_EQ(output.Get("code").GetString(), fx.In(row, 3).text);
        EXPECT_EQ(output.Get("name").GetString(), fx.In(row, 5).text);
    }
}

TEST_P(GoldenTransform, RawRecords) {
    auto t = Loaded(fx, GetParam());
    const std::vector<std::string> derived = fx.DerivedNames();
    RawRecord output(0);
    ASSERT_TRUE(t->GetVariableInfo(output, true).IsOK());
    ASSERT_EQ(output.Size(), 8 + 16);
    // The layout as the mapping table gives it: "double" fields real (2), texts 3, "date" 4;
    // every slot missing until a record is transformed.
    const int originalTypes[] = {2, 2, 2, 3, 3, 3, 2, 4};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(output[i].storageType, originalTypes[i]) << kOriginalNames[static_cast<size_t>(i)];
        EXPECT_TRUE(output[i].missing);
    }
    for (size_t c = 0; c < derived.size(); ++c) {
        EXPECT_EQ(output[8 + static_cast<int>(c)].storageType, fx.values.rows[0][c + 1].quoted ? 3 : 2) << derived[c];
    }
    RawRecord input(8);
    for (size_t row = 0; row < fx.input.rows.size(); ++row) {
        SCOPED_TRACE("row " + fx.Id(row));
        const std::vector<RawData> raw = fx.RawRow(row);
        for (int i = 0; i < 8; ++i) input[i] = raw[static_cast<size_t>(i)];
        ASSERT_TRUE(t->Transform(input, output).IsOK());
        for (size_t c = 0; c < derived.size(); ++c) {
            SCOPED_TRACE(derived[c]);
            ExpectGoldenRaw(output[8 + static_cast<int>(c)], fx.values.rows[row][c + 1]);
        }
        // The date travels as seconds and comes back as the days its value gives.
        const double seconds = fx.Number(row, 7);
        EXPECT_EQ(output[7].missing, seconds == S);
        if (seconds != S) {
            EXPECT_EQ(output[7].realValue, seconds / 86400.0);
        }
        EXPECT_EQ(output[3].text, fx.In(row, 3).text);
    }
}

TEST_P(GoldenTransform, Texts) {
    auto t = Loaded(fx, GetParam());
    for (size_t row = 0; row < fx.input.rows.size(); ++row) {
        SCOPED_TRACE("row " + fx.Id(row));
        // The output is appended to, not cleared.
        std::vector<std::string> output = {"kept"};
        ASSERT_TRUE(t->Transform(fx.TextRow(row), output).IsOK());
        ASSERT_EQ(output.size(), 1u + 16u);
        EXPECT_EQ(output[0], "kept");
        for (size_t c = 0; c < 16; ++c) EXPECT_EQ(output[c + 1], fx.texts.rows[row][c + 1].text) << fx.texts.header[c + 1];
    }
}

INSTANTIATE_TEST_SUITE_P(Loads, GoldenTransform,
                         ::testing::Values(Load::WholeDocument, Load::DictionaryThenTransformations,
                                           Load::DictionaryThenModelTransform, Load::WholeThenTransformations),
                         [](const ::testing::TestParamInfo<Load>& info) {
                             std::string name = LoadName(info.param);
                             name.erase(std::remove_if(name.begin(), name.end(),
                                                       [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }),
                                        name.end());
                             return name;
                         });

// The copy is taken after the source has transformed a record; the two then transform the
// records in turn, in place and as raw records, and the copy goes on after the source is gone.
TEST(GoldenTransformCopy, CopyBesideItsSourceAndAfterIt) {
    Fixture fx;
    const std::vector<std::string> derived = fx.DerivedNames();
    auto source = Loaded(fx, Load::WholeDocument);
    ValueRecord sourceRecord;
    fx.FillValues(0, sourceRecord);
    ASSERT_TRUE(source->GetDerivedVariableInfo(sourceRecord, false).IsOK());
    ASSERT_TRUE(source->Transform(sourceRecord).IsOK());

    auto copy = std::make_unique<AkTransformation>(*source);
    AkTransformation assigned;
    assigned = *source;
    ASSERT_NE(copy->GetTranDict(), source->GetTranDict());
    // The copy holds its own copy of the last derived values.
    std::ostringstream sourceLine, copyLine;
    source->DisplayDerivedRecord(sourceLine);
    copy->DisplayDerivedRecord(copyLine);
    EXPECT_EQ(copyLine.str(), sourceLine.str());
    EXPECT_EQ(copyLine.str().substr(0, 5), "35;0.");

    const auto check = [&](AkTransformation& t, ValueRecord& record, size_t row, const char* who) {
        SCOPED_TRACE(std::string(who) + " row " + fx.Id(row));
        fx.FillValues(row, record);
        ASSERT_TRUE(t.Transform(record).IsOK());
        for (size_t c = 0; c < derived.size(); ++c) ExpectGoldenValue(record.Get(derived[c]), fx.values.rows[row][c + 1]);
    };
    ValueRecord copyRecord;
    ValueRecord assignedRecord;
    ASSERT_TRUE(copy->GetDerivedVariableInfo(copyRecord, false).IsOK());
    ASSERT_TRUE(assigned.GetDerivedVariableInfo(assignedRecord, false).IsOK());
    for (size_t row = 0; row < fx.input.rows.size(); ++row) {
        if (row % 2 == 0) {
            check(*copy, copyRecord, row, "copy");
            check(*source, sourceRecord, row, "source");
        } else {
            check(*source, sourceRecord, row, "source");
            check(*copy, copyRecord, row, "copy");
        }
    }
    source.reset();
    RawRecord output(0);
    ASSERT_TRUE(copy->GetVariableInfo(output, derived).IsOK());
    RawRecord input(8);
    for (size_t row = 0; row < fx.input.rows.size(); ++row) {
        check(assigned, assignedRecord, row, "assigned");
        const std::vector<RawData> raw = fx.RawRow(row);
        for (int i = 0; i < 8; ++i) input[i] = raw[static_cast<size_t>(i)];
        ASSERT_TRUE(copy->Transform(input, output).IsOK());
        for (size_t c = 0; c < derived.size(); ++c) ExpectGoldenRaw(output[static_cast<int>(c)], fx.values.rows[row][c + 1]);
    }
}

}  // namespace golden_transform_test
