/*
 * Checks the settings of the perceptron and radial basis networks, and the perceptron's stop
 * rules: what they start with, which changes the setters accept, and what survives saving. Most
 * tests build an object from an input count, target category counts and a record count, then
 * compare getters, because one setter can move derived values such as the weight count or the
 * mini-batch size. The persistence tests write an object to bytes or XML through the nntest
 * helpers and read it into a fresh one. Some overwrite stored values at computed offsets, so a
 * layout change must be carried into those numbers.
 */
#include "NNRecordBytes.h"
#include "DisplayCapture.h"
#include "NNTestSupport.h"

#include "neuralfit/settings/MLPSettings.h"
#include "neuralfit/settings/MLPStopRules.h"
#include "neuralfit/settings/RBFSettings.h"
#include "neuralfit/variables/NNVarList.h"
#include "statbase/core/AkMV.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace nn_settings_test {

using namespace AkNeural_820;
using namespace AkNNCommon_820;

// Equality takes in the flag that says the user set the maximum, so two objects that both hold 100
// can differ until SetDefaults clears the flag. The later steps rely on this to see whether the
// flag came through a save.
TEST(MLPStopRules, DefaultsFlagAndRecord) {
    MLPStopRules a;
    MLPStopRules b;
    EXPECT_EQ(a.GetMaxNDataPasses(), 100);
    EXPECT_EQ(a.GetMinRelativeChangeError(), 1e-4);
    EXPECT_EQ(a.GetTimeForExpertArch(), 600.0);
    // Setting the maximum to its own value still marks it as the user's.
    b.SetMaxNDataPasses(100);
    EXPECT_FALSE(a == b);
    b.SetDefaults();
    EXPECT_TRUE(a == b);

    // With a maximum of 7 instead of the default 100, a read that left the new object at its
    // defaults could not compare equal afterwards.
    b.SetMaxNDataPasses(7);
    b.SetAccuracy(95.5);
    b.SetCheckTrainErrVerifyingCycle(true);
    int written = 0;
    const std::string record = nntest::BinaryRecord([&](std::fstream& out) { return b.WriteObject(out); }, &written);
    // The count handed back through written and the real length of the bytes are checked
    // separately, so a WriteObject that reports a wrong size fails even when its data is complete.
    EXPECT_EQ(written, 70);
    EXPECT_EQ(record.size(), 70u);
    MLPStopRules back;
    const nntest::BinaryReadResult r = nntest::ReadBinary(record, [&](std::fstream& in) { return back.ReadObject(in); });
    EXPECT_EQ(r.bytes, 70);
    // Reaching the end matters because these records are nested in larger ones: a reader that
    // stops early would leave the next reader in the middle of old data.
    EXPECT_TRUE(r.atEnd);
    EXPECT_TRUE(back == b);

    // A user flag stored as 2 reads back as false.
    std::string two = record;
    const std::int32_t stored = 2;
    // The flag lies behind the 6 tag bytes, four 8-byte doubles and two 4-byte integers: 6 + 32 +
    // 8 = 46. That offset is not a multiple of 4, so the value is copied in with memcpy and not
    // stored through an integer pointer.
    std::memcpy(&two[6 + 4 * 8 + 2 * 4], &stored, sizeof stored);
    MLPStopRules fromTwo;
    nntest::ReadBinary(two, [&](std::fstream& in) { return fromTwo.ReadObject(in); });
    MLPStopRules expected = b;
    expected.SetDefaults();
    expected.SetAccuracy(95.5);
    expected.SetCheckTrainErrVerifyingCycle(true);
    EXPECT_EQ(fromTwo.GetMaxNDataPasses(), 7);
    MLPStopRules flagless = fromTwo;
    // The comma operator runs the setter first and then compares. Setting 7 again changes nothing
    // but the user flag, so equality here, together with the inequality of fromTwo and b below,
    // shows that the flag was the one thing lost in the read.
    EXPECT_TRUE((flagless.SetMaxNDataPasses(7), flagless == b));
    EXPECT_FALSE(fromTwo == b);

    std::string message;
    MLPStopRules untouched;
    // The replacement tag has the same length, so the fields behind it keep their offsets and the
    // tag alone causes the failure. The reader must refuse it before it stores anything, which the
    // comparison with the default object a confirms.
    EXPECT_TRUE(nntest::BinaryReadThrows(nntest::Replaced(record, "MLPStR", "MLPStX"),
                                         [&](std::fstream& in) { return untouched.ReadObject(in); }, &message));
    EXPECT_EQ(message, "Error reading MLPStopRules!\n");
    EXPECT_TRUE(untouched == a);
}

// The constructor derives the hidden units from the inputs, the output units and the number of
// records. The table covers the rules for that choice; the checks after it follow the derived
// values for one perceptron and one radial basis network.
TEST(NNSettings, DefaultsTable) {
    struct Case {
        const char* what;
        int inputs;
        // One entry per target: 1 stands for a continuous target with a single output unit, a
        // larger number for a categorical one with a unit per category. So {1, 1} and {2} both
        // give 2 output units.
        std::vector<int> categories;
        // A count of 0 means that the number of records is not known, and the record rule then has
        // no effect on the size.
        int records;
        int layer1;
        int layer2;
    };
    // Hidden units by the size rules, worked by hand: 10 inputs and 2 output units give
    // int(sqrt(12) + 4.5) = 7; the record rule int((N - 2) / 13) gives 7 for 100 records (not
    // smaller), 3 for 50, 0 for 5 (ignored); a second layer is int(0.75 x 7 + 0.5) = 5. Sixty
    // inputs and ten output units give (70 + 1) / 2 = 35, capped at 20.
    const Case cases[] = {
        {"no record count", 10, {1, 1}, 0, 7, 5},
        {"100 records", 10, {2}, 100, 7, 5},
        {"50 records", 10, {1, 1}, 50, 3, 2},
        {"5 records", 10, {2}, 5, 7, 5},
        {"the cap", 60, {10}, 0, 20, 15},
        {"few inputs", 6, {3}, 0, 5, 4},
    };
    // The second layer is cut to a whole number after 0.5 is added: 3 units give int(2.75) = 2, 20
    // give int(15.5) = 15 and 5 give int(4.25) = 4.
    for (const Case& c : cases) {
        MLPSettings s(c.inputs, c.categories, c.records);
        EXPECT_EQ(s.GetNumHiddenUnits(1), c.layer1) << c.what;
        // The default for layer 2 has to be asked for directly. These networks have one hidden
        // layer, and GetNumHiddenUnits(2) returns -1 for a layer that does not exist.
        EXPECT_EQ(s.MLPDefNHiddenUnits(2), c.layer2) << c.what;
        EXPECT_EQ(s.GetNumHiddenLayers(), 1) << c.what;
        // Sizes worked out by the constructor must not count as the user's choice.
        EXPECT_FALSE(s.GetUserSetNHidUnits()) << c.what;
    }

    // With 200 records the record rule gives int(198 / 13) = 15, which is not smaller than 7, so
    // the first layer keeps its 7 units. The setter table below starts from this same object and
    // builds on its numbers.
    MLPSettings s(10, {1, 1}, 200);
    EXPECT_EQ(s.GetNumOutUnits(), 2);
    EXPECT_EQ(s.GetActivFnHiddenLayer(), ActTanH);
    EXPECT_EQ(s.GetActivFnOutputLayer(), ActIdentity);
    EXPECT_EQ(s.GetStandInputs(), StandZScore);
    EXPECT_EQ(s.GetStandOutputs(), StandZScore);
    EXPECT_EQ(s.GetRandomSeed(), 12345u);
    EXPECT_EQ(s.GetMaxRecordsInMemory(), 1000);
    EXPECT_TRUE(s.GetUsePortableRNG());
    EXPECT_EQ(s.GetTrainType(), BatchTraining);
    EXPECT_EQ(s.GetTrainingMethod(), ScaledConjugateGradient);
    // The update type is kept apart from the training type: it is mini-batch here although the
    // training type is batch.
    EXPECT_EQ(s.GetUpdateType(), MiniBatchTraining);
    // 7 hidden units: (10 + 1) x 7 + (7 + 1) x 2 = 93 weights; the mini-batch is
    // min(200, 2 x 93); the maximum of data passes max(2 x 93 + 1, 100).
    EXPECT_EQ(s.GetNWeights(), 93);
    EXPECT_EQ(s.GetMiniBatchSize(), 186);
    EXPECT_EQ(s.GetMaxNDataPasses(), 187);
    EXPECT_EQ(s.GetRandomWeightRangeLo(), -0.5);
    EXPECT_EQ(s.GetEtaInit(), 0.4);
    EXPECT_EQ(s.GetMaxNHiddenUnits(), 50);
    // Softmax is the default when no target is continuous. An empty target list meets that
    // condition too, as the next check shows.
    EXPECT_EQ(MLPSettings(4, {3, 2}, 0).GetActivFnOutputLayer(), ActSoftMax);
    EXPECT_EQ(MLPSettings(4, {}, 0).GetActivFnOutputLayer(), ActSoftMax);
    // The radial basis settings hold the missing value for the random weight range, not a number,
    // so a caller has to test with IsMissing before using it.
    EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(RBFSettings(4, {3}, 0).GetRandomWeightRangeHi()));

    const RBFSettings rbf(4, {3}, 150);
    EXPECT_EQ(rbf.GetNumHiddenUnits(1), 4);
    EXPECT_DOUBLE_EQ(rbf.GetOverlapFactor(), 1.4);
    // With the normalized radial basis activation the weights are output units times hidden units,
    // 3 x 4 = 12, without a bias.
    EXPECT_EQ(rbf.GetNWeights(), 12);
    EXPECT_EQ(rbf.GetMaxNHiddenUnits(), -1);
    EXPECT_EQ(rbf.GetActivFnHiddenLayer(), ActNormRadialBasis);
    EXPECT_EQ(rbf.GetActivFnOutputLayer(), ActIdentity);
}

// Every row starts from a fresh perceptron with 10 inputs, two continuous targets and 200 records:
// 7 hidden units, 93 weights and a mini-batch of 186. An expected value that a row did not set
// itself comes from that state or was recomputed from it.
TEST(NNSettings, SetterRulesTable) {
    struct Case {
        const char* what;
        // A change may hold expectations of its own, for setters whose return value reports a
        // refusal.
        std::function<void(MLPSettings&)> change;
        // Checks the state afterwards. For a refused change that means the old value is still
        // there, and for an accepted one also the values derived from it.
        std::function<bool(const MLPSettings&)> holds;
    };
    // Some rows depend on the order of their calls. The refused pair of scaled conjugate gradient
    // and mini-batches still shows a mini-batch of 100, because the memory limit set just before
    // it was accepted. Three hidden units give 11 x 3 + 4 x 2 = 41 weights, so the mini-batch
    // becomes 2 x 41 = 82 and the maximum of data passes max(83, 100) = 100. Thirty units would
    // give 392 weights and a maximum of 785, but a maximum set by the user stays at 10.
    const Case cases[] = {
        {"Sigmoid output refuses z-score outputs",
         [](MLPSettings& s) { s.SetActivFnOutputLayer(ActSigmoid); s.SetStandOutputs(StandZScore); },
         [](const MLPSettings& s) { return s.GetStandOutputs() == StandRange && s.GetActivFnOutputLayer() == ActSigmoid; }},
        {"Sigmoid output takes range outputs",
         [](MLPSettings& s) { s.SetActivFnOutputLayer(ActSigmoid); EXPECT_TRUE(s.SetStandOutputs(StandRange)); },
         [](const MLPSettings& s) { return s.GetStandOutputs() == StandRange; }},
        {"TanH output sets symmetric range",
         [](MLPSettings& s) { s.SetActivFnOutputLayer(ActTanH); },
         [](const MLPSettings& s) { return s.GetStandOutputs() == StandSymRange; }},
        {"SoftMax refused with a continuous target",
         [](MLPSettings& s) { nntest::CaptureStream err(std::cerr); s.SetActivFnOutputLayer(ActSoftMax);
                              // The warning goes to cerr, so the stream is captured before the
                              // setter runs. Both targets of the starting object are continuous,
                              // which is why softmax is turned down and identity stays.
                              EXPECT_EQ(err.Text(), "Warning! Not all output variables are categorical.\nSoftmax activation will not be used.\n\n"); },
         [](const MLPSettings& s) { return s.GetActivFnOutputLayer() == ActIdentity; }},
        {"mini-batch of 1 ignored", [](MLPSettings& s) { s.SetMiniBatchSize(1); },
         [](const MLPSettings& s) { return s.GetMiniBatchSize() == 186 && !s.GetUserSetMiniBatchSize(); }},
        {"mini-batch above the records ignored", [](MLPSettings& s) { s.SetMiniBatchSize(201); },
         [](const MLPSettings& s) { return s.GetMiniBatchSize() == 186; }},
        {"mini-batch taken", [](MLPSettings& s) { s.SetMiniBatchSize(50); },
         [](const MLPSettings& s) { return s.GetMiniBatchSize() == 50 && s.GetUserSetMiniBatchSize(); }},
        {"memory limit lowers the mini-batch", [](MLPSettings& s) { s.SetMaxRecordsInMemory(40); },
         [](const MLPSettings& s) { return s.GetMiniBatchSize() == 40 && s.GetMaxRecordsInMemory() == 40; }},
        {"training count lowers the mini-batch", [](MLPSettings& s) { s.SetNTrainRecords(30); },
         [](const MLPSettings& s) { return s.GetMiniBatchSize() == 30; }},
        {"scaled conjugate gradient with mini-batches refused",
         [](MLPSettings& s) { s.SetMaxRecordsInMemory(100); s.SetTrainingMethodAndType(ScaledConjugateGradient, MiniBatchTraining); },
         [](const MLPSettings& s) { return s.GetTrainingMethod() == ScaledConjugateGradient && s.GetTrainType() == BatchTraining &&
                                           s.GetUpdateType() == MiniBatchTraining && s.GetMiniBatchSize() == 100; }},
        {"online gradient descent",
         [](MLPSettings& s) { s.SetTrainingMethodAndType(GradientDescent, OnlineTraining); },
         [](const MLPSettings& s) { return s.GetTrainingMethod() == GradientDescent && s.GetTrainType() == OnlineTraining &&
                                           s.GetUpdateType() == OnlineTraining && s.GetMiniBatchSize() == 0; }},
        {"mini-batch gradient descent", [](MLPSettings& s) { s.SetTrainingMethodAndType(GradientDescent, MiniBatchTraining); },
         [](const MLPSettings& s) { return s.GetTrainType() == MiniBatchTraining && s.GetMiniBatchSize() == 20; }},
        {"linear regression with a hidden layer refused", [](MLPSettings& s) { s.SetTrainingMethodAndType(LinearRegression, BatchTraining); },
         [](const MLPSettings& s) { return s.GetTrainingMethod() == ScaledConjugateGradient; }},
        {"update type online refused", [](MLPSettings& s) { s.SetUpdateType(OnlineTraining); },
         [](const MLPSettings& s) { return s.GetUpdateType() == MiniBatchTraining; }},
        {"update type batch", [](MLPSettings& s) { s.SetUpdateType(BatchTraining); },
         [](const MLPSettings& s) { return s.GetUpdateType() == BatchTraining; }},
        {"radial hidden activation ignored", [](MLPSettings& s) { s.SetActivFnHiddenLayer(ActRadialBasis); },
         [](const MLPSettings& s) { return s.GetActivFnHiddenLayer() == ActTanH; }},
        {"sigmoid hidden activation", [](MLPSettings& s) { s.SetActivFnHiddenLayer(ActSigmoid); },
         [](const MLPSettings& s) { return s.GetActivFnHiddenLayer() == ActSigmoid; }},
        {"hidden units of layer 2 with one layer", [](MLPSettings& s) { EXPECT_EQ(s.SetNumHiddenUnits(4, 2), -1); },
         [](const MLPSettings& s) { return s.GetNumHiddenUnits(2) == -1 && s.GetNumHiddenUnits(1) == 7 && !s.GetUserSetNHidUnits(); }},
        {"hidden units of layer 0", [](MLPSettings& s) { EXPECT_EQ(s.SetNumHiddenUnits(4, 0), -1); },
         [](const MLPSettings& s) { return s.GetNumHiddenUnits(0) == -1 && s.GetNumHiddenUnits(1) == 7 && s.GetNWeights() == 93; }},
        {"hidden units recompute the weights", [](MLPSettings& s) { EXPECT_EQ(s.SetNumHiddenUnits(3, 1), 3); },
         [](const MLPSettings& s) { return s.GetNWeights() == 11 * 3 + 4 * 2 && s.GetMaxNDataPasses() == 100 &&
                                           s.GetMiniBatchSize() == 82 && s.GetUserSetNHidUnits(); }},
        {"user's maximum of data passes stays", [](MLPSettings& s) { s.SetMaxNDataPasses(10); s.SetNumHiddenUnits(30, 1); },
         [](const MLPSettings& s) { return s.GetMaxNDataPasses() == 10; }},
        {"second layer keeps the weight count", [](MLPSettings& s) { s.SetNumHiddenLayers(2); },
         [](const MLPSettings& s) { return s.GetNumHiddenUnits(2) == 5 && s.GetNWeights() == 93 && s.GetNumHiddenLayers() == 2; }},
        {"no hidden layer with identity output selects regression", [](MLPSettings& s) { s.SetNumHiddenLayers(0); },
         [](const MLPSettings& s) { return s.GetTrainingMethod() == LinearRegression && s.GetNumHiddenUnits(1) == -1; }},
        {"a layer again leaves regression", [](MLPSettings& s) { s.SetNumHiddenLayers(0); s.SetNumHiddenLayers(1); },
         [](const MLPSettings& s) { return s.GetTrainingMethod() == ScaledConjugateGradient && s.GetNumHiddenUnits(1) == 7; }},
        {"negative model id ignored", [](MLPSettings& s) { s.SetModelID(4); s.SetModelID(-1); },
         [](const MLPSettings& s) { return s.GetModelID() == 4; }},
        {"empty temporary directory ignored", [](MLPSettings& s) { s.SetTempFileDir("/tmp"); s.SetTempFileDir(""); },
         [](const MLPSettings& s) { return s.GetTempFileDir() == "/tmp"; }},
        {"empty model name refused", [](MLPSettings& s) { s.SetModelName(false, "net"); EXPECT_FALSE(s.SetModelName(false, "")); },
         [](const MLPSettings& s) { bool a = true; std::string n; return s.GetModelName(a, n) && !a && n == "net"; }},
    };
    for (const Case& c : cases) {
        // A new object for each row keeps user flags and derived sizes of one row from leaking
        // into the next.
        MLPSettings s(10, {1, 1}, 200);
        c.change(s);
        EXPECT_TRUE(c.holds(s)) << c.what;
    }

    // The radial basis settings follow other rules than the perceptron: they take a radial hidden
    // activation, which the perceptron ignores, and keep the identity output when sigmoid is asked
    // for.
    RBFSettings rbf(4, {3}, 150);
    rbf.SetActivFnHiddenLayer(ActRadialBasis);
    EXPECT_EQ(rbf.GetActivFnHiddenLayer(), ActRadialBasis);
    rbf.SetActivFnOutputLayer(ActSigmoid);
    EXPECT_EQ(rbf.GetActivFnOutputLayer(), ActIdentity);
    // The layer number does not matter here. Asking for layer 2 sets the single hidden layer,
    // where a perceptron with one layer would return -1.
    EXPECT_EQ(rbf.SetNumHiddenUnits(6, 2), 6);
    EXPECT_EQ(rbf.GetNumHiddenUnits(1), 6);
    // The plain radial basis activation set above adds a bias to each output unit: 3 x (6 + 1) =
    // 21. With the normalized one, 6 units would need 3 x 6 = 18.
    EXPECT_EQ(rbf.GetNWeights(), 3 * 7);
    // Default-constructed settings refuse a hidden unit count and answer -1.
    EXPECT_EQ(RBFSettings().SetNumHiddenUnits(6, 1), -1);
}

// A variable list takes the place of the explicit counts: inputs and targets are told apart by
// role, and categories become units. Both kinds of list must also set the flag that a list was
// given.
TEST(NNSettings, BuiltFromListsAnnounceThem) {
    NNVarList list;
    list.AddContVar("x", "", 0, 1, 0.5, 0.1, INNVariable::InputRole, INNVariable::RealStorage, 0);
    list.AddCatVar("c", "", std::vector<std::string>{"a", "b", "c"}, INNVariable::InputRole, INNVariable::StringStorage);
    list.AddCatVar("y", "", std::vector<std::string>{"n", "y"}, INNVariable::OutputRole, INNVariable::StringStorage);
    const MLPSettings fromList(list, 100);
    // The continuous x takes one unit and the categorical c one for each of its three categories:
    // 1 + 3 = 4. The output variable y is not counted here.
    EXPECT_EQ(fromList.GetNumInputs(), 4);
    EXPECT_EQ(fromList.GetNOutCats(), std::vector<int>{2});
    EXPECT_TRUE(fromList.GetHasVarList());
    AkXML_820::AkVarList dictionary;
    dictionary.AddContVar("x", "", 0, 1, AkXML_820::IAkVariable::InputRole, false, 0);
    dictionary.AddCatVar("y", "", std::vector<std::string>{"n", "y", "m"}, AkXML_820::IAkVariable::TargetRole);
    const RBFSettings fromDictionary(dictionary, 100);
    EXPECT_EQ(fromDictionary.GetNumInputs(), 1);
    // The target has three categories in this dictionary and so three output units; the input x
    // alone makes up the single input unit.
    EXPECT_EQ(fromDictionary.GetNumOutUnits(), 3);
    EXPECT_TRUE(fromDictionary.GetHasVarList());
}

// Supplies the perceptron for the round trips, with many settings moved by setters so that a field
// dropped in writing or reading has a chance to show.
MLPSettings ChangedPerceptron() {
    MLPSettings s(10, {1, 3}, 200);
    s.SetNumHiddenLayers(2);
    // The second layer must exist before its size can be set; with one hidden layer this call
    // would return -1 and change nothing.
    s.SetNumHiddenUnits(6, 2);
    s.SetTrainingMethodAndType(GradientDescent, MiniBatchTraining);
    s.SetConfidenceMethod(NeuralSettings::ConfidenceSimpleMax);
    s.SetComputeSensitivity(true);
    s.SetModelID(9);
    s.SetNTestRecords(30);
    // This limit does not fit in 32 bits and the seed below does not fit in a signed 32-bit
    // integer, so a field stored too narrow or with the wrong sign would come back changed.
    s.SetMaxRecordsInMemory(5000000000L);
    s.SetRandomSeed(4000000000u);
    s.SetUsePortableRNG(false);
    s.SetCorrection(0.125);
    s.SetAlpha(0.8);
    s.SetMaxTime(12.5);
    return s;
}

// Used for the binary and the XML copy alike. The single getters after the comparison make a
// failure print the two values that differ, where operator== would just say false.
void ExpectSamePerceptron(const MLPSettings& a, const MLPSettings& b) {
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.NeedNewNetwork(b));
    EXPECT_TRUE(a.GetMLPStopRules() == b.GetMLPStopRules());
    EXPECT_EQ(a.GetRandomSeed(), b.GetRandomSeed());
    EXPECT_EQ(a.GetUsePortableRNG(), b.GetUsePortableRNG());
    EXPECT_EQ(a.GetMiniBatchSize(), b.GetMiniBatchSize());
    EXPECT_EQ(a.GetUpdateType(), b.GetUpdateType());
    EXPECT_EQ(a.GetAlpha(), b.GetAlpha());
    EXPECT_EQ(a.GetNWeights(), b.GetNWeights());
    EXPECT_EQ(a.GetUserSetNHidUnits(), b.GetUserSetNHidUnits());
}

// Checks the record sizes as well as the contents, because a field added to both writer and reader
// would still pass a plain round trip while older records no longer fit.
TEST(NNSettingsPersistence, RecordSizesAndRoundTrips) {
    const MLPSettings s = ChangedPerceptron();
    int written = 0;
    const std::string record = nntest::BinaryRecord([&](std::fstream& out) { return s.WriteObject(out); }, &written);
    // 150 + 70 + 102 + 4 x (2 hidden layers + 2 targets).
    EXPECT_EQ(written, 338);
    EXPECT_EQ(record.size(), 338u);
    MLPSettings back;
    const nntest::BinaryReadResult r = nntest::ReadBinary(record, [&](std::fstream& in) { return back.ReadObject(in); });
    EXPECT_EQ(r.bytes, 338);
    EXPECT_TRUE(r.atEnd);
    ExpectSamePerceptron(s, back);
    // Checked against the literal and not against s, so a value already cut short in the setter
    // would fail as well.
    EXPECT_EQ(back.GetMaxRecordsInMemory(), 5000000000L);

    const std::string document = nntest::SaveDocument([&](std::ostream& out) { s.WriteObjectXML(out); });
    MLPSettings fromXML;
    EXPECT_TRUE(nntest::ReadDocument(document, [&](std::ifstream& in) { return fromXML.ReadObjectXML(in); }).atEnd);
    ExpectSamePerceptron(s, fromXML);
    // The objects sit at their depths: the perceptron's at 1, the nested ones at 2.
    EXPECT_NE(document.find("\n\t<Obj name=\"MLPSettings\">"), std::string::npos);
    EXPECT_NE(document.find("\n\t\t<Obj name=\"MLPStopRules\">"), std::string::npos);
    EXPECT_NE(document.find("\n\t\t<Obj name=\"NeuralSettings\">"), std::string::npos);
    // The limit has to be written as a Long leaf with its full digits.
    EXPECT_NE(document.find("<Long value=\"5000000000\"/>"), std::string::npos);

    RBFSettings rbf(4, {3}, 150);
    rbf.SetNumHiddenUnits(5, 1);
    rbf.SetOverlapFactor(2.5);
    rbf.SetExpertOneDataPass(false);
    const std::string rbfRecord = nntest::BinaryRecord([&](std::fstream& out) { return rbf.WriteObject(out); }, &written);
    // The 102 bytes are the same base part as in the perceptron's record. The variable part is 4
    // bytes for the one hidden layer and 4 for the one target, which gives 140 in total.
    EXPECT_EQ(written, 30 + 102 + 4 * 2);
    RBFSettings rbfBack;
    EXPECT_TRUE(nntest::ReadBinary(rbfRecord, [&](std::fstream& in) { return rbfBack.ReadObject(in); }).atEnd);
    const std::string rbfDocument = nntest::SaveDocument([&](std::ostream& out) { rbf.WriteObjectXML(out); });
    RBFSettings rbfXML;
    EXPECT_TRUE(nntest::ReadDocument(rbfDocument, [&](std::ifstream& in) { return rbfXML.ReadObjectXML(in); }).atEnd);
    // The binary and the XML copy go through the same checks, so the two formats cannot drift
    // apart unnoticed.
    for (const RBFSettings* b : {&rbfBack, &rbfXML}) {
        EXPECT_TRUE(rbf == *b);
        // The weight count must fit the restored size: 3 output units x 5 hidden units = 15,
        // without a bias under the default normalized activation.
        EXPECT_EQ(b->GetNWeights(), 15);
        EXPECT_EQ(b->GetOverlapFactor(), 2.5);
        EXPECT_FALSE(b->GetExpertOneDataPass());
    }
}

// Damages a valid record in one place at a time. The offsets hold for this object alone, with one
// hidden layer and two targets, because the lists in the base record shift whatever follows them.
TEST(NNSettingsPersistence, StoredFlagsAndDamagedCounts) {
    const MLPSettings s(10, {1, 1}, 200);
    const std::string record = nntest::BinaryRecord([&](std::fstream& out) { return s.WriteObject(out); });
    // The "NS" record starts after the perceptron's 150 bytes and the rules' 70; its portable
    // flag follows the tag, eleven ints, one hidden layer, the user flag, two targets and the
    // two seeds.
    const std::size_t ns = 150 + 70;
    // In numbers: 220 + 2 + 44 + 4 + 4 + 8 + 8 = 290. A second hidden layer or a third target
    // would move the flag by 4 bytes.
    const std::size_t portable = ns + 2 + 11 * 4 + 4 + 4 + 2 * 4 + 2 * 4;
    std::string two = record;
    const std::int32_t flag = 2;
    std::memcpy(&two[portable], &flag, sizeof flag);
    MLPSettings back;
    // Set to true before the read, so that the false checked below can come from nothing but the
    // record.
    back.SetUsePortableRNG(true);
    EXPECT_TRUE(nntest::ReadBinary(two, [&](std::fstream& in) { return back.ReadObject(in); }).atEnd);
    EXPECT_FALSE(back.GetUsePortableRNG());

    struct Case {
        const char* what;
        std::size_t offset;
        std::int32_t value;
        const char* message;
    };
    // The layer count is the last of the eleven integers after the tag (index 10) and the target
    // count the ninth (index 8). Negative and huge counts must both end in the reader's own
    // message. A wrong stop-rule tag is reported under the name of the nested object, not of the
    // perceptron around it.
    const Case cases[] = {
        {"negative hidden-layer count", ns + 2 + 10 * 4, -1, "Error reading NeuralSettings!\n"},
        {"huge hidden-layer count", ns + 2 + 10 * 4, 0x7fffffff, "Error reading NeuralSettings!\n"},
        {"negative target count", ns + 2 + 8 * 4, -3, "Error reading NeuralSettings!\n"},
        {"huge target count", ns + 2 + 8 * 4, 100000000, "Error reading NeuralSettings!\n"},
        {"wrong stop-rule tag", 150, 0x58585858, "Error reading MLPStopRules!\n"},
    };
    for (const Case& c : cases) {
        // Works on a copy, so the damage of one case does not carry over into the next.
        std::string damaged = record;
        std::memcpy(&damaged[c.offset], &c.value, sizeof c.value);
        MLPSettings target;
        std::string message;
        EXPECT_TRUE(nntest::BinaryReadThrows(damaged, [&](std::fstream& in) { return target.ReadObject(in); }, &message)) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }

    const std::string document = nntest::SaveDocument([&](std::ostream& out) { s.WriteObjectXML(out); });
    struct XMLCase {
        const char* what;
        std::string document;
    };
    // The list-wise deletion leaf (fourth from the end) accepts only 0 or 1.
    const std::string tail = "<Int value=\"0\"/>\n\t\t\t<Int value=\"0\"/>\n\t\t\t<Int value=\"0\"/>\n\t\t\t<Int value=\"0\"/>\n\t\t</Obj>";
    // Here a 2 is an error, unlike the flags in the binary record, where it reads as false. The
    // second case puts a different object name where the base object is expected.
    const XMLCase xmlCases[] = {
        {"list-wise deletion 2", nntest::Replaced(document, tail, "<Int value=\"2\"/>\n\t\t\t<Int value=\"0\"/>\n\t\t\t<Int value=\"0\"/>\n\t\t\t<Int value=\"0\"/>\n\t\t</Obj>")},
        {"wrong object", nntest::Replaced(document, "<Obj name=\"NeuralSettings\">", "<Obj name=\"RBFSettings\">")},
    };
    for (const XMLCase& c : xmlCases) {
        MLPSettings target;
        std::string message;
        EXPECT_TRUE(nntest::DocumentReadThrows(c.document, [&](std::ifstream& in) { return target.ReadObjectXML(in); }, &message)) << c.what;
        // Both failures arise in the nested base object, so the message names that one and not
        // MLPSettings.
        EXPECT_EQ(message, "Error reading NeuralSettings!\n") << c.what;
    }
}

// Labels are checked in order, which also fixes the nesting: the stop rules and the base settings
// are printed between the start and end lines of the object that holds them.
TEST(NNSettings, DumpsCarryTheirLabels) {
    std::ostringstream mlp;
    MLPSettings(10, {1, 1}, 200).Display(mlp);
    // The numbers repeat the defaults worked out earlier for this object, 187 data passes and 93
    // weights, so a changed size rule shows up here too.
    displaytest::ExpectInOrder(mlp.str(), {"Start of MLPSettings display", "Size of mini-batch is not specified by user.",
                                           "Parameters for Scaled Conjugate Gradient method:", "Initial value of lambda = 5e-07",
                                           "Parameters for Gradient Descent with Momentum:", "Momentum rate = 0.9",
                                           "Parameters for Expert Architecture Selection:", "Start of MLPStopRules display",
                                           "Number of data passes = 187", "The base: ", "Start of NeuralSettings display",
                                           "Number of input units = 10", "Max records in memory = 1000", "Temp file directory = ",
                                           "The flag of feConfidenceMethod is: 0", "End of NeuralSettings display",
                                           "Number of weights in the network = 93", "End of MLPSettings display"});
    std::ostringstream rbf;
    RBFSettings(4, {3}, 150).Display(rbf);
    displaytest::ExpectInOrder(rbf.str(), {"Start of RBFSettings display", "Overlapping factor = 1.4",
                                           "In expert architecture selection all sets of weights are estimated in one data pass",
                                           "Start of NeuralSettings display", "Number of weights in the network = 12",
                                           "End of RBFSettings display"});
}

}  // namespace nn_settings_test
