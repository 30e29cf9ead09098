// The case encoding of the K-means, standard and Kohonen models: categories, flags, continuous
// normalisation, replacements and outliers, read back from the models' encoded case vectors.
#include "ClusterTestModels.h"

#include "clustereval/KMeansModel.h"
#include "clustereval/KohonenModel.h"
#include "clustereval/StandardClusteringModel.h"

#include "pmmlcore/ScoreStatusCodes.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/TransformationDictionary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace case_encoding_test {

using namespace clustertest;

// The square root of one half, the entry a matching category gets in the K-means and standard
// expectations below, where the Kohonen model writes 1. Two records that differ in category alone
// then lie 0.5 + 0.5 = 1 apart in squared distance.
constexpr double kSet = 0.7071067811865476;

enum class Kind { kKMeans, kStandard, kKohonen };

const char* Name(Kind kind) {
    return kind == Kind::kKMeans ? "K-means" : kind == Kind::kStandard ? "standard" : "Kohonen";
}

// One model of each kind over the same fields, scored through the common interface.
struct AnyModel {
    // One of the three conditions holds for each declared Kind, so model is set once the
    // constructor ends; Length and Encode rely on that when they use their last cast without a
    // check.
    explicit AnyModel(Kind kind) : kind(kind) {
        if (kind == Kind::kKMeans) model = std::make_unique<KMeansModel>();
        if (kind == Kind::kStandard) model = std::make_unique<StandardClusteringModel>();
        if (kind == Kind::kKohonen) model = std::make_unique<KohonenModel>();
    }
    // The single centre of zeros is there only so that a case can be scored: a model without
    // clusters answers an error. The tests look at the encoded vector, not at the winner.
    void Configure(const std::vector<DictVar*>& vars) {
        clustertest::Configure(*model, vars, 1);
        // Length is asked after the fields are configured, since it depends on them, and the
        // centre must match it: SetClusterCenters throws on any other length.
        auto centres = ZeroCentres(1, Length());
        if (auto* k = dynamic_cast<KMeansModel*>(model.get())) k->SetClusterCenters(centres);
        if (auto* s = dynamic_cast<StandardClusteringModel*>(model.get())) s->SetClusterCenters(centres);
        if (auto* h = dynamic_cast<KohonenModel*>(model.get())) h->SetClusterCenters(centres);
    }
    // The number of entries in the encoded vector, not of fields: a field with three categories
    // takes three entries, a flag or continuous field one.
    int Length() const {
        if (auto* k = dynamic_cast<KMeansModel*>(model.get())) return k->GetEncodedLength();
        if (auto* s = dynamic_cast<StandardClusteringModel*>(model.get())) return s->GetEncodedLength();
        return dynamic_cast<KohonenModel*>(model.get())->GetEncodedLength();
    }
    // Both maps go by field name. A standard model matches neither cast, so for it the call does
    // nothing, and missing or invalid categories stay refused.
    void SetReplacements(const std::map<std::string, double>& replacement, const std::map<std::string, double>& defaults) {
        if (auto* k = dynamic_cast<KMeansModel*>(model.get())) {
            k->SetCateReplacementValues(replacement);
            k->SetCateDefaultValues(defaults);
        }
        if (auto* h = dynamic_cast<KohonenModel*>(model.get())) {
            h->SetCateReplacementValues(replacement);
            h->SetCateDefaultValues(defaults);
        }
    }
    // The encoded vector of the record; empty when the case was refused, which the standard
    // model answers with 90029 (no cluster), the others with a cluster.
    std::vector<double> Encode(const CaseRecord& record) {
        // The result is passed by reference and kept between calls: the first case creates it,
        // later ones get it back. The vector read below is that of this case, so scoring has to
        // come first.
        const AkScore::AkStatus status = model->GetScore(&record, result, false);
        std::vector<double> encoded;
        if (auto* k = dynamic_cast<KMeansModel*>(model.get())) encoded = k->GetCaseVector();
        else if (auto* s = dynamic_cast<StandardClusteringModel*>(model.get())) encoded = s->GetCaseVector();
        else encoded = dynamic_cast<KohonenModel*>(model.get())->GetCaseVector();
        // An empty vector is accepted from the standard model only, and then only with the
        // matching status. A wrong status is recorded as a failure but does not stop the caller,
        // which still gets the vector.
        if (kind == Kind::kStandard && encoded.empty()) {
            EXPECT_EQ(status.GetErrorCode(), ScoreStatus::kInvalidRecord);
        } else {
            EXPECT_TRUE(status.IsOK());
        }
        return encoded;
    }
    // Runs before the members are destroyed, so the result goes while the model is still there.
    // Without any Encode call the pointer is null and the delete does nothing. The unique_ptr
    // member rules out copies, so the result is deleted once.
    ~AnyModel() { delete result; }

    Kind kind;
    std::unique_ptr<ClusteringModel> model;
    ScoreResult* result = nullptr;
};

// The record is handed the new value; nothing here deletes it.
CaseRecord Text(const std::string& name, const std::string& text) {
    CaseRecord record;
    record.Add(name, new StringValue(text));
    return record;
}

TEST(CaseEncoding, CategoriesOneHotFlagsAndReplacements) {
    struct Case {
        Kind kind;
        const char* what;
        CaseRecord record;
        std::vector<double> expected;
    };
    // A record without an entry for g is how a missing value is expressed.
    auto missing = [] { return CaseRecord(); };
    std::vector<Case> cases;
    cases.push_back({Kind::kKMeans, "B", Text("g", "B"), {0, kSet, 0}});
    // D is none of A, B and C. The default is written to all three positions as it is, without the
    // factor that a matching category gets.
    cases.push_back({Kind::kKMeans, "invalid category takes the default", Text("g", "D"), {0.5, 0.5, 0.5}});
    cases.push_back({Kind::kKMeans, "missing with replacement", missing(), {0.25, 0.25, 0.25}});
    cases.push_back({Kind::kKohonen, "B", Text("g", "B"), {0, 1, 0}});
    cases.push_back({Kind::kKohonen, "missing with replacement", missing(), {0.25, 0.25, 0.25}});
    cases.push_back({Kind::kKohonen, "invalid category takes the default", Text("g", "D"), {0.5, 0.5, 0.5}});
    cases.push_back({Kind::kStandard, "B", Text("g", "B"), {0, kSet, 0}});
    // An empty expected vector stands for a refusal; Encode checks the status that goes with it.
    cases.push_back({Kind::kStandard, "missing refuses", missing(), {}});
    cases.push_back({Kind::kStandard, "invalid refuses", Text("g", "D"), {}});
    for (Case& c : cases) {
        AnyModel any(c.kind);
        any.Configure({Categorical("g", {"A", "B", "C"})});
        // The two values differ, so a model that took the default for a missing value, or the
        // replacement for an invalid one, would fail. Each row has a model of its own, and no
        // setting or resolved code carries over.
        any.SetReplacements({{"g", 0.25}}, {{"g", 0.5}});
        EXPECT_EQ(any.Encode(c.record), c.expected) << Name(c.kind) << ": " << c.what;
    }
}

TEST(CaseEncoding, CategoriesWithoutReplacementOrCode) {
    // The standard model is left out because it refuses a missing category instead of encoding it.
    for (Kind kind : {Kind::kKMeans, Kind::kKohonen}) {
        AnyModel any(kind);
        any.Configure({Categorical("g", {"A", "B", "C"})});
        EXPECT_EQ(any.Encode(CaseRecord()), (std::vector<double>{0, 0, 0})) << Name(kind);
        // A valid category the encoding map lacks writes no indicator.
        any.model->SetEncodingMap({{"g", {{"A", 0}, {"C", 2}}}});
        // With the map from Configure, B would set the second entry. The map was replaced after a
        // case had been scored, so a code resolved for that earlier case must not survive the
        // change. The vector keeps its three positions although the map now names two categories.
        EXPECT_EQ(any.Encode(Text("g", "B")), (std::vector<double>{0, 0, 0})) << Name(kind);
    }
}

TEST(CaseEncoding, FlagFieldWritesItsCode) {
    struct Case {
        Kind kind;
        const char* text;
        double expected;
    };
    // A flag field has one entry that holds the code itself, so Y gives 1 and not kSet. For a
    // category without a code K-means writes 0, the same as for N, while the Kohonen model writes
    // -1, which keeps the two apart.
    const std::vector<Case> cases = {
        {Kind::kKMeans, "Y", 1.0}, {Kind::kKMeans, "N", 0.0}, {Kind::kKMeans, "Q", 0.0},
        {Kind::kKohonen, "Y", 1.0}, {Kind::kKohonen, "Q", -1.0}, {Kind::kStandard, "Y", 1.0},
    };
    for (const Case& c : cases) {
        AnyModel any(c.kind);
        // The last argument makes this a flag field: three categories, yet a single encoded
        // position.
        any.Configure({Categorical("f", {"N", "Y", "Q"}, true, true)});
        // Q is a category of the field that the encoding does not know.
        any.model->SetEncodingMap({{"f", {{"N", 0}, {"Y", 1}}}});
        EXPECT_EQ(any.Encode(Text("f", c.text)), (std::vector<double>{c.expected})) << Name(c.kind) << " " << c.text;
    }
}

TEST(CaseEncoding, NumericCategoriesByTheirCategoryKey) {
    AnyModel any(Kind::kKMeans);
    any.Configure({Categorical("n", {"1", "2", "1000001"}, false)});
    EXPECT_EQ(any.Encode(Numbers({{"n", 2.0}})), (std::vector<double>{0, kSet, 0}));
    // The number has to be matched with the category text in full. Seven digits matter here:
    // written with six significant digits the value would read 1e+06 and match no category.
    EXPECT_EQ(any.Encode(Numbers({{"n", 1000001.0}})), (std::vector<double>{0, 0, kSet}));
}

// The LinearNorm points (0, 0) and (10, 1), with the NormContinuous outlier treatment.
TEST(CaseEncoding, ContinuousNormalisationByVariant) {
    struct Case {
        Kind kind;
        ScoreDictVar::OutlierHandleMethod treatment;
        double value;
        double expected;
    };
    using M = ScoreDictVar;
    // Inside the points the value is interpolated: 5 gives 5 / 10 = 0.5. Outside them K-means with
    // AS_IS continues the line, so 20 gives 2.0, while the standard and Kohonen models limit the
    // result to 0 to 1. A missing number, or an outlier treated as missing, becomes 0.5 when no
    // replacement is set.
    const std::vector<Case> cases = {
        {Kind::kKMeans, M::AS_IS, 5.0, 0.5},
        {Kind::kKMeans, M::AS_EXTREME_VALUES, 20.0, 1.0},
        {Kind::kKMeans, M::AS_IS, 20.0, 2.0},
        {Kind::kKMeans, M::AS_EXTREME_VALUES, -5.0, 0.0},
        {Kind::kKMeans, M::AS_MISSING_VALUES, 20.0, 0.5},
        {Kind::kKMeans, M::AS_IS, kSysmis, 0.5},
        {Kind::kStandard, M::AS_IS, 20.0, 1.0},
        {Kind::kStandard, M::AS_IS, 0.5, 0.05},
        {Kind::kStandard, M::AS_IS, -0.5, 0.0},
        {Kind::kKohonen, M::AS_IS, 20.0, 1.0},
        {Kind::kKohonen, M::AS_EXTREME_VALUES, 0.5, 0.05},
        {Kind::kKohonen, M::AS_IS, -0.5, 0.0},
        {Kind::kKohonen, M::AS_IS, kSysmis, 0.5},
    };
    for (const Case& c : cases) {
        AnyModel any(c.kind);
        any.Configure({Continuous("x")});
        SetNorms(*any.model, {NormOf({{0, 0}, {10, 1}})}, {c.treatment});
        // Compared with a tolerance of a few units in the last place, since a quotient such as 0.5
        // / 10 has no exact binary form.
        EXPECT_DOUBLE_EQ(any.Encode(Numbers({{"x", c.value}}))[0], c.expected)
            << Name(c.kind) << " treatment " << c.treatment << " value " << c.value;
    }
}

// A K-means value outside the points treated as an extreme value takes the normalised value of
// the nearest end point, whatever the normalised scale.
TEST(CaseEncoding, KMeansExtremeValuesTakeTheEndPointsValues) {
    // The scales leave the range 0 to 1 on purpose of the check: limiting to that range would turn
    // -1.0 into 0 and 2.0 into 1, and both rows would fail. The last row lies inside the second
    // segment and is interpolated: 0.5 + (15 - 10) / 10 * 1.5 = 1.25.
    const struct {
        std::vector<std::pair<double, double>> points;
        double value;
        double expected;
    } cases[] = {
        {{{0, -1}, {10, 1}}, -5.0, -1.0},
        {{{0, -1}, {10, 1}}, 20.0, 1.0},
        {{{0, 0}, {10, 0.5}, {20, 2}}, 30.0, 2.0},
        {{{0, 0.5}, {10, 0.75}, {20, 2}}, -1.0, 0.5},
        {{{0, 0}, {10, 0.5}, {20, 2}}, 15.0, 1.25},
    };
    for (const auto& c : cases) {
        AnyModel any(Kind::kKMeans);
        any.Configure({Continuous("x")});
        SetNorms(*any.model, {NormOf(c.points)}, {ScoreDictVar::AS_EXTREME_VALUES});
        EXPECT_DOUBLE_EQ(any.Encode(Numbers({{"x", c.value}}))[0], c.expected) << c.value;
    }
}

TEST(CaseEncoding, ThreePointsAndValuesBelowTheFirstPoint) {
    for (Kind kind : {Kind::kKMeans, Kind::kStandard, Kind::kKohonen}) {
        AnyModel any(kind);
        any.Configure({Continuous("x")});
        SetNorms(*any.model, {NormOf({{0, 0}, {10, 0.5}, {20, 1}})}, {ScoreDictVar::AS_IS});
        // 15 lies halfway along the second segment: 0.5 + 5 / 10 * 0.5 = 0.75. The next case goes
        // back to the first segment on the same model, so the segment has to be found anew for
        // each value.
        EXPECT_DOUBLE_EQ(any.Encode(Numbers({{"x", 15.0}}))[0], 0.75) << Name(kind);
        EXPECT_DOUBLE_EQ(any.Encode(Numbers({{"x", 5.0}}))[0], 0.25) << Name(kind);
    }
    // Standard: 0.5 lies below a first point of 10 and stays as it is.
    AnyModel standard(Kind::kStandard);
    standard.Configure({Continuous("x")});
    SetNorms(*standard.model, {NormOf({{10, 0}, {20, 1}})}, {ScoreDictVar::AS_IS});
    // Continuing the line would give (0.5 - 10) / 10 = -0.95, which limiting would turn into 0.
    // The expected 0.5 shows that the value itself is passed on.
    EXPECT_EQ(standard.Encode(Numbers({{"x", 0.5}}))[0], 0.5);
    // Without normalisation nothing is clamped.
    AnyModel raw(Kind::kStandard);
    raw.Configure({Continuous("x")});
    // SetNorms is not called for this model, so 7.5 comes out unchanged although it lies above 1.
    EXPECT_EQ(raw.Encode(Numbers({{"x", 7.5}}))[0], 7.5);
}

TEST(CaseEncoding, SchemaOutliersAreDecidedBeforeNormalisation) {
    for (Kind kind : {Kind::kKMeans, Kind::kStandard, Kind::kKohonen}) {
        AnyModel any(kind);
        // The values 150 and -3 used below lie outside the limits 0 and 100 given here, but 150
        // lies inside the normalisation points 0 to 200. Only the field's own limits can make it
        // an outlier.
        auto* x = Continuous("x", new VarStats(0.0, 100.0, 50.0, 10.0));
        x->SetOutlierHandleMethod(ScoreDictVar::AS_EXTREME_VALUES);
        any.Configure({x});
        SetNorms(*any.model, {NormOf({{0, 0}, {200, 1}})}, {ScoreDictVar::AS_IS});
        // The upper outlier is encoded as 1 outright. Normalising 150 would give 0.75, and
        // normalising the limit 100 would give 0.5. The value 50 is no outlier and gives 50 / 200
        // = 0.25.
        EXPECT_EQ(any.Encode(Numbers({{"x", 150.0}}))[0], 1.0) << Name(kind);
        EXPECT_EQ(any.Encode(Numbers({{"x", -3.0}}))[0], 0.0) << Name(kind);
        EXPECT_DOUBLE_EQ(any.Encode(Numbers({{"x", 50.0}}))[0], 0.25) << Name(kind);
    }
    // "asMissingValues": the replacement, normalised.
    for (Kind kind : {Kind::kKMeans, Kind::kStandard, Kind::kKohonen}) {
        AnyModel any(kind);
        auto* stats = new VarStats(0.0, 100.0, 50.0, 10.0);
        const NumericValue replacement(40.0);
        stats->SetMissingReplacement(&replacement);
        auto* x = Continuous("x", stats);
        x->SetOutlierHandleMethod(ScoreDictVar::AS_MISSING_VALUES);
        any.Configure({x});
        SetNorms(*any.model, {NormOf({{0, 0}, {200, 1}})}, {ScoreDictVar::AS_IS});
        // The replacement 40 takes the place of 150 and is then normalised: 40 / 200 = 0.2.
        // Without the replacement step the result would be 150 / 200 = 0.75.
        EXPECT_DOUBLE_EQ(any.Encode(Numbers({{"x", 150.0}}))[0], 0.2) << Name(kind);
    }
}

TEST(CaseEncoding, TrailingBlankOfATextCategoryFollowsTheNoSpaceTrimFlag) {
    for (bool noSpaceTrim : {false, true}) {
        AnyModel any(Kind::kKMeans);
        // The dictionary category carries the blank and the scored text does not. They match only
        // while blanks are trimmed, that is with the flag off.
        DictVar* g = Categorical("g", {"A ", "B"});
        g->SetNoSpaceTrim(noSpaceTrim);
        any.Configure({g});
        const double expected = noSpaceTrim ? 0.0 : kSet;
        // An invalid value writes the default value (0 without one): only a match shows kSet.
        EXPECT_EQ(any.Encode(Text("g", "A"))[0], expected) << "noSpaceTrim " << noSpaceTrim;
    }
}

TEST(CaseEncoding, PositionsFollowTheFieldOrderOfMixedFields) {
    AnyModel any(Kind::kKMeans);
    // Positions: x takes 0, g takes 1 and 2, f takes 3 and y takes 4. A field's place depends on
    // how many entries the fields before it need.
    any.Configure({Continuous("x"), Categorical("g", {"A", "B"}), Categorical("f", {"0", "1"}, false, true),
                   Continuous("y")});
    // The norms go to the continuous fields in their order, and the categorical fields between
    // them take none. The second one falls, so y = 0.25 gives 1 - 0.25 = 0.75; swapped norms would
    // show.
    SetNorms(*any.model, {NormOf({{0, 0}, {10, 1}}), NormOf({{0, 1}, {1, 0}})},
             {ScoreDictVar::AS_IS, ScoreDictVar::AS_IS});
    CaseRecord record = Numbers({{"x", 5.0}, {"f", 1.0}, {"y", 0.25}});
    // g is added to the record last, though it is the second field, so the order of the record
    // cannot be what decides the positions.
    record.Add("g", new StringValue("B"));
    EXPECT_EQ(any.Encode(record), (std::vector<double>{0.5, 0, kSet, 1, 0.75}));
}

// Gives model a data dictionary of x and the cluster-ID variable, and the derived field xCopy
// (a FieldRef of x); answers the cluster-ID variable.
DictVar* WithDerivedCopy(ClusteringModel& model, int clusters) {
    // Both dictionaries are created here and handed to the model; the callers delete neither. The
    // target is also returned because the callers still have to pass it to SetTargetVar.
    auto* data = new BaseDictionary();
    data->AddVar("x", Continuous("x"));
    DictVar* target = ClusterIdVar(clusters);
    data->AddVar(kClusterField, target);
    model.SetScoreDictionary(data);
    auto* derived = new TransformationDictionary();
    auto* copy = new TransformVar("xCopy", ScoreDictVar::kNUMERIC_VAR);
    copy->AddFieldNameAndTransExpression("x", TransformationDictionary::TE_FIELD_REF);
    derived->AddVar("xCopy", copy);
    // Adding the variable does not list its name as a derived one; that is a separate call. The
    // record of derived values is set up after both, and the models that score a case need it.
    derived->AddDerievedVarName("xCopy");
    derived->SetUpDerivedCaseRecord();
    model.SetTransformationScoreDictionary(derived);
    return target;
}

// A derived field of the K-means model is read from the record of derived values.
TEST(CaseEncoding, KMeansReadsDerivedFieldsFromTheDerivedRecord) {
    KMeansModel model;
    DictVar* target = WithDerivedCopy(model, 2);
    model.SetFieldNames({"x", "xCopy"});
    // Comes after the field names, which it resolves against the dictionaries, and before the
    // centres, whose length is checked against the encoded length.
    model.SetupCVL();
    model.SetTargetVar(target);
    model.SetClusterCenters({{0.0, 0.0}, {4.0, 4.0}});
    const CaseRecord record = Numbers({{"x", 3.0}});
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model.GetScore(&record, result, false).IsOK());
    EXPECT_EQ(model.GetCaseVector(), (std::vector<double>{3.0, 3.0}));
    // The case (3, 3) is at squared distance 9 + 9 = 18 from the first centre and 1 + 1 = 2 from
    // the second, so the second wins; labels count from c0.
    EXPECT_EQ(result->GetPrediction()->GetString(), "c1");
    delete result;
}

// With a transformation dictionary the standard model writes every field's value as it is: no
// normalisation, one entry per field.
TEST(CaseEncoding, StandardWritesValuesRawWithDerivedFields) {
    StandardClusteringModel model;
    DictVar* target = WithDerivedCopy(model, 1);
    model.SetFieldNames({"x", "xCopy"});
    model.SetupCVL();
    model.SetTargetVar(target);
    model.SetClusterCenters({{0.0, 0.0}});
    // Applied, these norms would turn both entries into 0.3. They are set so that the raw 3.0 in
    // the vector shows they are passed over.
    SetNorms(model, {NormOf({{0, 0}, {10, 1}}), NormOf({{0, 0}, {10, 1}})},
             {ScoreDictVar::AS_IS, ScoreDictVar::AS_IS});
    const CaseRecord record = Numbers({{"x", 3.0}});
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model.GetScore(&record, result, false).IsOK());
    EXPECT_EQ(model.GetCaseVector(), (std::vector<double>{3.0, 3.0}));
    // The distance from (3, 3) to the centre at the origin: the root of 9 + 9.
    EXPECT_EQ(result->GetConfidence(), std::sqrt(18.0));
    delete result;
}

// The local-transform path writes the derived values of the clustering fields and never past
// the encoded length; an absent value counts as a missing number.
TEST(CaseEncoding, KMeansLocalTransformPath) {
    KMeansModel model;
    DictVar* target = WithDerivedCopy(model, 1);
    model.SetFieldNames({"x"});
    // The one field name x gives an encoded length of 1, while three clustering fields are listed.
    // Only xCopy has room; the other two must not be written behind it.
    model.SetClusteringFields({"xCopy", "nowhere", "beyond"});
    model.SetHasLocalTransform(true);
    model.SetupCVL();
    model.SetTargetVar(target);
    model.SetClusterCenters({{0.0}});
    CaseRecord record = Numbers({{"x", 3.0}});
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model.GetScore(&record, result, false).IsOK());
    EXPECT_EQ(model.GetCaseVector(), (std::vector<double>{3.0}));
    // The list is changed after a case has been scored, and the next case must follow it. No
    // dictionary has this name, so the value is missing and becomes 0.5.
    model.SetClusteringFields({"nowhere"});
    ASSERT_TRUE(model.GetScore(&record, result, false).IsOK());
    EXPECT_EQ(model.GetCaseVector(), (std::vector<double>{0.5}));
    delete result;
}

TEST(CaseEncoding, FieldsAbsentFromTheDictionariesAreRefusedAtSetup) {
    // Puts x in the data dictionary and d among the derived fields. The record of derived values
    // is not set up, as these models are never scored.
    auto setup = [](ClusteringModel& model) {
        auto* data = new BaseDictionary();
        data->AddVar("x", Continuous("x"));
        model.SetScoreDictionary(data);
        auto* derived = new TransformationDictionary();
        auto* copy = new TransformVar("d", ScoreDictVar::kNUMERIC_VAR);
        copy->AddFieldNameAndTransExpression("x", TransformationDictionary::TE_FIELD_REF);
        derived->AddVar("d", copy);
        derived->AddDerievedVarName("d");
        model.SetTransformationScoreDictionary(derived);
    };
    // Turns the outcome of a setup into one string: ok, or the identifier of the first message and
    // its parameters, separated by semicolons. An exception without messages makes at(0) throw,
    // which fails the test.
    auto outcome = [](ClusteringModel& model, const std::vector<std::string>& names) {
        model.SetFieldNames(names);
        try {
            model.SetupCVL();
            return std::string("ok");
        } catch (const VlmException& e) {
            std::string text = std::to_string(e.GetMessages().at(0).messageId);
            for (const std::string& p : e.GetMessages().at(0).params) text += ";" + p;
            return text;
        }
    };
    KMeansModel kmeans;
    setup(kmeans);
    EXPECT_EQ(outcome(kmeans, {"x", "d"}), "ok");
    // Set up again on the model that has just accepted x and d, so an earlier success must not
    // hide the unknown name. The parameters are the field and the two dictionaries in which it was
    // sought.
    EXPECT_EQ(outcome(kmeans, {"x", "z"}), "260125;z;DataDictionary;TransformationDictionary");
    StandardClusteringModel standard;
    setup(standard);
    EXPECT_EQ(outcome(standard, {"d", "z"}), "260125;z;DataDictionary;TransformationDictionary");
    KohonenModel kohonen;
    setup(kohonen);
    EXPECT_EQ(outcome(kohonen, {"x"}), "ok");
    // d is a derived field, which the K-means and standard models accept. The Kohonen model
    // refuses it, and its message names the mining schema in place of the transformation
    // dictionary.
    EXPECT_EQ(outcome(kohonen, {"x", "d"}), "260125;d;DataDictionary;MiningSchema");
}

}  // namespace case_encoding_test
