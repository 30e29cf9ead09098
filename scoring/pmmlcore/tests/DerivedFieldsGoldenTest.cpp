// The derived-field fixture against tools/refgen/pmmlcore_derived_fields.py: a data dictionary of
// eight fields and a transformation dictionary with every kind of expression (field reference,
// continuous normalisation under each outlier treatment, value mappings, a discretisation and
// Apply trees), evaluated over the 30 rows of data/derived_fields_input.csv and compared with
// data/derived_fields_python.csv: texts exactly, numbers to 1e-14 relative. A copy of the
// dictionary evaluated in turn with its source gives the same values, and keeps evaluating once
// the source is gone.
#include "ArmedAllocationCounter.h"

#include "pmmlcore/ApplyNodeStats.h"
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/FunctionTreeImp.h"
#include "pmmlcore/MissingValueSet.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/Range.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/TransformationDictionary.h"

#include "ApplyTreeBuilder.h"
#include "DerivedFieldsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace derived_fields_golden_test {

using namespace AkVelmoraScore_820;
using namespace applytree;
using namespace derivedfixture;


using TD = TransformationDictionary;
using TF = TransformFunctionCodes;

// 2020-01-01T00:00:00 in seconds since 1970-01-01.
constexpr double kSeconds2020 = 1577836800.0;

// ---- the data dictionary ------------------------------------------------------------------

ScoreMissingValueSet* MissingNumbers(std::initializer_list<double> values) {
    auto* set = new MissingValueSet();
    for (double x : values) set->Add(new Range(new NumericValue(x)));
    return set;
}

ScoreMissingValueSet* MissingTexts(std::initializer_list<const char*> texts) {
    auto* set = new MissingValueSet();
    for (const char* text : texts) set->Add(new Range(new StringValue(text)));
    return set;
}

std::unique_ptr<BaseDictionary> MakeDataDictionary() {
    auto dictionary = std::make_unique<BaseDictionary>();
    auto add = [&](DictVar* var) { EXPECT_TRUE(dictionary->AddVar(var->GetName(), var)); };

    auto* age = new DictVar("age", ScoreDictVar::kNUMERIC_VAR);
    age->SetMissingValues(MissingNumbers({999}));
    add(age);
    auto* income = new DictVar("income", ScoreDictVar::kNUMERIC_VAR);
    income->SetMissingValues(MissingNumbers({-1, 7777}));
    add(income);
    auto* size = new DictVar("size", ScoreDictVar::kNUMERIC_VAR);
    size->SetMLevel(ScoreDictVar::ORDINAL);
    size->SetMissingValues(MissingNumbers({8, 9}));
    add(size);
    auto* code = new DictVar("code", ScoreDictVar::STRING_VAR);
    code->SetMLevel(ScoreDictVar::NOMINAL);
    code->SetMissingValues(MissingTexts({"NA", "X"}));
    add(code);
    auto* colour = new DictVar("colour", ScoreDictVar::STRING_VAR);
    colour->SetMLevel(ScoreDictVar::NOMINAL);
    colour->SetWidth(4);
    add(colour);
    add(new DictVar("name", ScoreDictVar::STRING_VAR));
    add(new DictVar("pos", ScoreDictVar::kNUMERIC_VAR));
    auto* start = new DictVar("start", ScoreDictVar::DATE_TIME_VAR);
    start->SetDateTimeType(ScoreDictVar::DT_DATE);
    add(start);
    return dictionary;
}

// ---- Apply nodes as the translator builds them: running identifiers, arguments in order ----


// ---- the transformation dictionary (the definitions are listed in the Python script) ------

// Adds a field the way the translator does: the field is complete before it is filed.
void File(TransformationDictionary& dictionary, TransformVar* var) {
    const std::string name = var->GetName();
    ASSERT_TRUE(dictionary.AddVar(name, var));
    dictionary.AddDerievedVarName(name);
}

// A NormContinuous field over income with the fixture's three points; the segments are
// computed from consecutive points as the translator computes them.
TransformVar* IncomeNorm(const std::string& name, const std::string& outliers, ScoreValue* mapMissingTo) {
    auto* var = new TransformVar(name, ScoreDictVar::kNUMERIC_VAR);
    var->SetMLevel(ScoreDictVar::CONTINUOUS);
    var->AddFieldNameAndTransExpression("income", TD::TE_NORM_CONTINUOUS);
    const double orig[] = {1000, 3000, 8000};
    const double norm[] = {0.3, 0.6, 1.4};
    for (int i = 0; i < 3; ++i) var->AddLinearNorm(orig[i], norm[i]);
    for (int i = 0; i + 1 < 3; ++i) {
        const double dx = orig[i + 1] - orig[i];
        var->AddNormInfo((norm[i + 1] - norm[i]) / dx, (orig[i + 1] * norm[i] - orig[i] * norm[i + 1]) / dx);
    }
    var->SetOutlierTreatMent(outliers);
    if (mapMissingTo != nullptr) var->SetRecodeMissValueTo(mapMissingTo);
    return var;
}

std::unique_ptr<TransformationDictionary> MakeFixture() {
    auto dictionary = std::make_unique<TransformationDictionary>();

    // ageFilled: FieldRef age, mapMissingTo 40.
    auto* ageFilled = new TransformVar("ageFilled", ScoreDictVar::kNUMERIC_VAR);
    ageFilled->AddFieldNameAndTransExpression("age", TD::TE_FIELD_REF);
    ageFilled->SetRecodeMissValueTo(new NumericValue(40));
    File(*dictionary, ageFilled);

    File(*dictionary, IncomeNorm("incIs", "asIs", nullptr));
    File(*dictionary, IncomeNorm("incMiss", "asMissingValues", new NumericValue(-1)));
    File(*dictionary, IncomeNorm("incExt", "asExtremeValues", nullptr));

    // sizeScore: MapValues size with else-copy; 9 is declared missing but has an encoding.
    auto* sizeScore = new TransformVar("sizeScore", ScoreDictVar::kNUMERIC_VAR);
    sizeScore->AddFieldNameAndTransExpression("size", TD::TE_MAP_VALUES);
    for (double key : {1.0, 2.0, 3.0, 9.0}) {
        sizeScore->AddEncodingMap(new NumericValue(key), new NumericValue(10 * key));
    }
    sizeScore->SetRecodeElseCopy(true);
    File(*dictionary, sizeScore);

    // region: MapValues code to texts with default and mapMissingTo; X is declared missing but
    // has an encoding.
    auto* region = new TransformVar("region", ScoreDictVar::kNUMERIC_VAR);
    region->SetVarType(ScoreDictVar::STRING_VAR);
    region->SetMLevel(ScoreDictVar::NOMINAL);
    region->AddFieldNameAndTransExpression("code", TD::TE_MAP_VALUES);
    region->AddEncodingMap(new StringValue("N"), new StringValue("North"));
    region->AddEncodingMap(new StringValue("S"), new StringValue("South"));
    region->AddEncodingMap(new StringValue("E"), new StringValue("East"));
    region->AddEncodingMap(new StringValue("X"), new StringValue("Cross"));
    region->SetRecodeDefaultValue(new StringValue("Other"));
    region->SetRecodeMissValueTo(new StringValue("Unknown"));
    File(*dictionary, region);

    // incBand: Discretize income with three closures, the last bin copying its input.
    auto* incBand = new TransformVar("incBand", ScoreDictVar::kNUMERIC_VAR);
    incBand->SetMLevel(ScoreDictVar::ORDINAL);
    incBand->AddFieldNameAndTransExpression("income", TD::TE_DISCRETIZE);
    incBand->AddBinningValue(new Range(0.0, 2000.0, true, true), new NumericValue(1), "income");
    incBand->AddBinningValue(new Range(2000.0, 5000.0, false, false), new NumericValue(2), "income");
    incBand->AddBinningValue(new Range(5000.0, 10000.0, true, false), nullptr, "income");
    incBand->SetRecodeDefaultValue(new NumericValue(99));
    incBand->SetRecodeMissValueTo(new NumericValue(-8));
    incBand->SetRecodeSysmisValue(new NumericValue(-9));
    File(*dictionary, incBand);

    // score = "+"("*"(ageFilled, 2), "/"(income, 1000)), a missing sum replaced by -1.
    auto* score = new TransformVar("score", ScoreDictVar::kNUMERIC_VAR);
    score->AddFieldNameAndTransExpression("", TD::TE_APPLY);
    score->SetRoot(Apply(TF::TF_PLUS,
                              {Apply(TF::TF_TIMES, {Field("ageFilled"), Num(2)}),
                               Apply(TF::TF_DIVIDE, {Field("income"), Num(1000)})},
                              new NumericValue(-1)));
    File(*dictionary, score);

    // band = if(score >= 100, "high", if(score < 0, "none", "low")).
    auto* band = new TransformVar("band", ScoreDictVar::kNUMERIC_VAR);
    band->SetVarType(ScoreDictVar::STRING_VAR);
    band->AddFieldNameAndTransExpression("", TD::TE_APPLY);
    band->SetRoot(Apply(
        TF::TF_IF, {Apply(TF::TF_GREATER_OR_EQUAL, {Field("score"), Num(100)}), Str("high"),
                    Apply(TF::TF_IF, {Apply(TF::TF_LESS_THAN, {Field("score"), Num(0)}),
                                           Str("none"), Str("low")})}));
    File(*dictionary, band);

    // tag = concat(substr(name, pos), "-", colour, "/", code), cut to 12 bytes; a blank pos
    // reads as 1.
    auto* tag = new TransformVar("tag", ScoreDictVar::kNUMERIC_VAR);
    tag->SetVarType(ScoreDictVar::STRING_VAR);
    tag->SetWidth(12);
    tag->AddFieldNameAndTransExpression("", TD::TE_APPLY);
    tag->SetRoot(Apply(TF::TF_CONCAT,
                            {Apply(TF::TF_SUBSTR, {Field("name"), Field("pos", new NumericValue(1))}),
                             Str("-"), Field("colour"), Str("/"), Field("code")}));
    File(*dictionary, tag);

    const auto newYear2020 = [] { return new DateTimeValue(kSeconds2020, DateTimeValue::DTV_DATE_TIME); };

    // days = date_days_difference(start, 2020-01-01T00:00:00).
    auto* days = new TransformVar("days", ScoreDictVar::kNUMERIC_VAR);
    days->AddFieldNameAndTransExpression("", TD::TE_APPLY);
    days->SetRoot(Apply(TF::TF_DATE_DAYS_DIFFERENCE,
                             {Field("start"), Const(newYear2020())}));
    File(*dictionary, days);

    // tenure = round(date_years_difference(start, 2020-01-01T00:00:00) * 10) / 10.
    auto* tenure = new TransformVar("tenure", ScoreDictVar::kNUMERIC_VAR);
    tenure->AddFieldNameAndTransExpression("", TD::TE_APPLY);
    tenure->SetRoot(Apply(
        TF::TF_DIVIDE,
        {Apply(TF::TF_ROUND,
                    {Apply(TF::TF_TIMES,
                                {Apply(TF::TF_DATE_YEARS_DIFFERENCE,
                                            {Field("start"), Const(newYear2020())}),
                                 Num(10)})}),
         Num(10)}));
    File(*dictionary, tenure);

    // bandCode: MapValues of the derived field band, default 0.
    auto* bandCode = new TransformVar("bandCode", ScoreDictVar::kNUMERIC_VAR);
    bandCode->AddFieldNameAndTransExpression("band", TD::TE_MAP_VALUES);
    bandCode->AddEncodingMap(new StringValue("high"), new NumericValue(2));
    bandCode->AddEncodingMap(new StringValue("low"), new NumericValue(1));
    bandCode->SetRecodeDefaultValue(new NumericValue(0));
    File(*dictionary, bandCode);

    dictionary->SetUpDerivedCaseRecord();
    return dictionary;
}

class DerivedFieldsGoldenTest : public ::testing::Test {
protected:
    void SetUp() override {
        fInput = ReadCsv("derived_fields_input.csv");
        fGolden = ReadCsv("derived_fields_python.csv");
        ASSERT_EQ(fInput.rows.size(), 30u);
        ASSERT_EQ(fGolden.rows.size(), fInput.rows.size());
        fData = MakeDataDictionary();
    }

    CsvTable fInput;
    CsvTable fGolden;
    std::unique_ptr<BaseDictionary> fData;
};

TEST_F(DerivedFieldsGoldenTest, EveryRowMatchesThePythonReference) {
    auto dictionary = MakeFixture();
    // The golden file names the derived fields in their evaluation order.
    const std::vector<std::string> names(fGolden.header.begin() + 1, fGolden.header.end());
    EXPECT_EQ(dictionary->GetDerivedVarNames(), names);

    RecordFiller filler(fInput);
    for (size_t row = 0; row < fInput.rows.size(); ++row) {
        const ScoreCaseRecord* derived = dictionary->GetValuesForDerivedVars(filler.Fill(row), fData.get());
        EXPECT_EQ(derived->Size(), static_cast<int>(names.size()));
        ExpectGoldenRow(derived, fGolden, row, "fixture");
        for (const std::string& name : names) {
            EXPECT_TRUE(dictionary->IsVarValueComputed(dictionary->GetVar(name))) << name;
        }
    }
}

// Every field keeps its result and scratch values, and the derived record its slots, so only
// the first record allocates, missing-value tests of the data dictionary's fields included.
TEST_F(DerivedFieldsGoldenTest, OnlyTheFirstRecordAllocates) {
    auto dictionary = MakeFixture();
    RecordFiller filler(fInput);
    std::vector<const ScoreCaseRecord*> records;
    long firstPass = 0;
    for (size_t row = 0; row < fInput.rows.size(); ++row) {
        const ScoreCaseRecord* record = filler.Fill(row);
        long count = 0;
        {
            AllocationCounting::ArmedCounter counter;
            dictionary->GetValuesForDerivedVars(record, fData.get());
            count = counter.Count();
        }
        if (row == 0) {
            firstPass = count;
        } else {
            EXPECT_EQ(count, 0) << "row " << fInput.rows[row][0].text;
        }
    }
    EXPECT_GT(firstPass, 0); // the counter sees the results being made
}

// The copy is taken after the source has scored a record, so that every cache of the source is
// filled; the two then score the same records in turn.
TEST_F(DerivedFieldsGoldenTest, CopyAndSourceEvaluatedInTurn) {
    auto source = MakeFixture();
    RecordFiller filler(fInput);
    ExpectGoldenRow(source->GetValuesForDerivedVars(filler.Fill(0), fData.get()), fGolden, 0, "source");
    TransformationDictionary copy(*source);
    ASSERT_NE(copy.GetValuesForDerivedVars(nullptr, fData.get()),
              source->GetValuesForDerivedVars(nullptr, fData.get()));

    for (size_t row = 0; row < fInput.rows.size(); ++row) {
        const ScoreCaseRecord* record = filler.Fill(row);
        // Alternate which of the two goes first.
        if (row % 2 == 0) {
            ExpectGoldenRow(copy.GetValuesForDerivedVars(record, fData.get()), fGolden, row, "copy");
            ExpectGoldenRow(source->GetValuesForDerivedVars(record, fData.get()), fGolden, row, "source");
        } else {
            ExpectGoldenRow(source->GetValuesForDerivedVars(record, fData.get()), fGolden, row, "source");
            ExpectGoldenRow(copy.GetValuesForDerivedVars(record, fData.get()), fGolden, row, "copy");
        }
    }
    // A pass of one leaves the other's stored values as they were.
    const ScoreCaseRecord* sourceValues = source->GetValuesForDerivedVars(filler.Fill(3), fData.get());
    copy.GetValuesForDerivedVars(filler.Fill(4), fData.get());
    ExpectGoldenRow(sourceValues, fGolden, 3, "source after the copy's pass");
}

// A copy taken after the source has scored a record goes on alone once the source is destroyed:
// the copy's Apply trees forget the fields their nodes found in the source's dictionaries (a
// node that refers to another derived field, score's ageFilled, would otherwise still point at
// the source's field after the source freed it).
TEST_F(DerivedFieldsGoldenTest, CopyTakenAfterScoringOutlivesItsSource) {
    auto source = MakeFixture();
    RecordFiller filler(fInput);
    ExpectGoldenRow(source->GetValuesForDerivedVars(filler.Fill(0), fData.get()), fGolden, 0, "source");
    TransformationDictionary copy(*source);
    source.reset();
    for (size_t row = 0; row < fInput.rows.size(); ++row) {
        ExpectGoldenRow(copy.GetValuesForDerivedVars(filler.Fill(row), fData.get()), fGolden, row, "copy alone");
    }
}

// A copy taken before any record was scored works on its own from the start.
TEST_F(DerivedFieldsGoldenTest, CopyOfAFreshDictionaryOutlivesItsSource) {
    auto source = MakeFixture();
    TransformationDictionary copy(*source);
    source.reset();
    RecordFiller filler(fInput);
    for (size_t row = 0; row < fInput.rows.size(); ++row) {
        ExpectGoldenRow(copy.GetValuesForDerivedVars(filler.Fill(row), fData.get()), fGolden, row, "copy");
    }
}


}  // namespace derived_fields_golden_test
