// The model's tables filled by hand: input unit counts, the omitted category, the fields of a
// role, the diagnostic dump and the Kohonen prediction's value.
#include "neuraleval/NNetworkModel.h"
#include "neuraleval/VlmMLPLayers.h"
#include "neuraleval/VlmNeuron.h"
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VectorValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace network_model_test {

using namespace AkVelmoraScore_820;

// Fills a network model's tables through its setters and checks what the getters and the text dump
// derive from them, with no document parsed and no record scored. The helpers build a dictionary
// of fields, give it to the model and then set roles, target, predictors and category counts. Most
// tests start from that shared model. The dump test assembles its own smaller one, down to a
// single neuron, so that the whole output can be compared.
DictVar* Categorical(const std::string& name, const std::vector<std::string>& categories) {
    auto* field = new DictVar(name, ScoreDictVar::STRING_VAR);
    field->SetMLevel(ScoreDictVar::NOMINAL);
    for (const std::string& c : categories) field->AddScoreValueLabel(new StringValue(c), c);
    return field;
}

// A model over x (continuous), c (A, B, C) and g (two categories, a flag when asked) with the
// target t (A, B, C).
std::unique_ptr<NNetworkModel> MakeModel(bool flag) {
    auto model = std::make_unique<NNetworkModel>(NNetworkModel::AlgoMLP);
    auto* data = new BaseDictionary();
    auto* x = new DictVar("x", ScoreDictVar::kNUMERIC_VAR);
    x->SetMLevel(ScoreDictVar::CONTINUOUS);
    data->AddVar("x", x);
    data->AddVar("c", Categorical("c", {"A", "B", "C"}));
    DictVar* g = Categorical("g", {"no", "yes"});
    g->SetFlagVariable(flag);
    data->AddVar("g", g);
    data->AddVar("t", Categorical("t", {"A", "B", "C"}));
    model->SetScoreDictionary(data);
    for (const char* name : {"x", "c", "g"}) model->SetVarRole(name, ScoreModel::kRolePredictor);
    model->SetVarRole("t", ScoreModel::kRoleTarget);
    // The target is the dictionary's own field object, so the field has to be added before this
    // lookup.
    model->SetTargetVar(data->GetVar("t"));
    model->SetPredictorVarNames({"x", "c", "g"});
    // One count per predictor, in the order of the names above: x 1, c 3, g 2.
    model->SetInputCategs({1, 3, 2});
    return model;
}

TEST(NetworkModel, InputUnitsCountAFlagOnce) {
    // As a flag, g takes one unit despite its two categories: 1 + 3 + 1 = 5. Without the flag it
    // takes both, giving 6.
    EXPECT_EQ(MakeModel(true)->GetNumInputUnits(), 5);
    EXPECT_EQ(MakeModel(false)->GetNumInputUnits(), 6);
}

TEST(NetworkModel, TheOmittedCategory) {
    // Outputs A and C leave out B, index 1 among the target's categories. With nothing left out,
    // or with no outputs at all, the index is -1.
    const struct {
        std::vector<std::string> outputs;
        int omitted;
    } cases[] = {{{"A", "C"}, 1}, {{"A", "B", "C"}, -1}, {{}, -1}};
    for (const auto& c : cases) {
        auto model = MakeModel(true);
        std::map<std::string, int> table;
        std::vector<const ScoreValue*> values;
        for (const std::string& text : c.outputs) {
            // The size is read before the push below, so each text maps to its own position in
            // values: for A and C, 0 and 1.
            table.emplace(text, static_cast<int>(values.size()));
            // The letter gives the index ('C' - 'A' = 2), which works only for single-letter
            // categories declared in order from A.
            values.push_back(model->GetTargetCats()[static_cast<size_t>(text[0] - 'A')]);
        }
        model->SetOutputCates(table, values);
        EXPECT_EQ(model->GetOmittedCateIndex(), c.omitted) << c.outputs.size();
    }
}

TEST(NetworkModel, FieldsOfARole) {
    auto model = MakeModel(true);
    // No field has this role, and the result is null, not an empty dictionary.
    EXPECT_EQ(model->GetVarsOfRole(ScoreModel::kRoleFactor), nullptr);
    // The returned dictionary belongs to the caller, hence the unique_ptr.
    std::unique_ptr<ScoreDictionary> target(model->GetVarsOfRole(ScoreModel::kRoleTarget));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetVarNames(), std::vector<std::string>{"t"});
    EXPECT_NE(target->GetVar("t"), model->GetDictionary()->GetVar("t")); // a copy
    std::unique_ptr<ScoreDictionary> predictors(model->GetVarsOfRole(ScoreModel::kRolePredictor));
    ASSERT_NE(predictors, nullptr);
    EXPECT_EQ(predictors->Size(), 3);
}

TEST(NetworkModel, LookUps) {
    auto model = MakeModel(true);
    model->SetEncodingMap({{"c", {{"A", 0}, {"B", 1}, {"C", 2}}}});
    model->SetCateDefaultValues({{"c", 1.0}});
    const StringValue b("B");
    const StringValue d("D");
    EXPECT_EQ(model->GetEncodedValue("c", &b), 1);
    // An unknown category and, below, a field without an encoding both give -1, since 0 is a real
    // code (A's).
    EXPECT_EQ(model->GetEncodedValue("c", &d), -1);
    EXPECT_EQ(model->GetEncodedValue("g", &b), -1);
    EXPECT_EQ(model->GetCateDefaultValue("c"), 1.0);
    EXPECT_EQ(model->GetCateDefaultValue("g"), NumericValue::GetSysmisValue());
    // Defaults and replacements are separate: c has a default of 1.0 and still no replacement.
    EXPECT_EQ(model->GetCateReplacementValue("c"), NumericValue::GetSysmisValue());
    ASSERT_EQ(model->GetInputVars().size(), 3u);
    EXPECT_EQ(model->GetInputVars()[1]->GetName(), "c");
}

TEST(NetworkModel, DiagnosticDump) {
    auto model = std::make_unique<NNetworkModel>(NNetworkModel::AlgoMLP);
    auto* data = new BaseDictionary();
    data->AddVar("t", Categorical("t", {"only"}));
    model->SetScoreDictionary(data);
    model->SetTargetVar(data->GetVar("t"));
    auto* neuron = new VlmNeuron(1);
    neuron->SetBias(0.5);
    // Indexes and weights run in parallel: input 0 has weight 2. The dump prints the bias ahead of
    // the weights, "0.5; 2; ".
    neuron->SetFromIndexes({0});
    neuron->SetWeights({2});
    std::vector<VlmINLayers*> layers = {new VlmMLPLayers(VlmINLayers::kOutputLayer, 1, {neuron}, VlmINLayers::kIdentity, 1, 0.0)};
    model->SetLayerInfo(layers);
    std::ostringstream dump;
    model->Display(dump);
    // No categorical predictors, and one target category: no target section.
    EXPECT_EQ(dump.str(), "Start NNetwork model display:\nNumber of layers: 1\nLayer Type: output layer\nLayer weights: \n"
                          "0.5; 2; Input Variables:\nNumber of categorical variables: 0\n");

    model->SetPredictorVarNames({});
    // B is entered first, yet the dump is expected to list A before B.
    model->SetEncodingMap({{"c", {{"B", 1}, {"A", 0}}}});
    auto* labels = Categorical("t2", {"A", "B"});
    data->AddVar("t2", labels);
    // With two categories instead of one, the target section now appears in the dump.
    model->SetTargetVar(labels);
    std::ostringstream second;
    model->Display(second);
    EXPECT_NE(second.str().find("Number of categorical variables: 1\nc\n        A: 0\n        B: 1\n"
                                "Target Variable Categories: \nA\nB\n"),
              std::string::npos)
        << second.str();
}

TEST(NetworkModel, KohonenPredictionValue) {
    const VectorValue<double> coordinates(std::vector<double>{2.0, 1.0});
    EXPECT_EQ(coordinates.GetInt(), 2);
    EXPECT_EQ(coordinates.GetString(), "Vector Value: Length of vector = 2\n");
    // Equality crosses types: the vector equals a plain number while its own type stays VECTOR.
    EXPECT_TRUE(coordinates == NumericValue(2.0));
    EXPECT_EQ(coordinates.GetType(), ScoreValue::VECTOR);
    EXPECT_FALSE(coordinates.IsSystemMissingValue());
}

}  // namespace network_model_test
