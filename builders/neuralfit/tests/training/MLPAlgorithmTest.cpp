// The perceptron algorithm's frame: saved states and their restores, the state cases,
// cooperative cancellation, the documents after training and the single-record scores.

#include "NNDriverSupport.h"
#include "NNTestSupport.h"
#include "SchemaLint.h"
#include "neuralfit/common/NNStatus.h"
#include "neuralfit/network/NNetwork.h"
#include "neuralfit/output/NNOutputStatistics.h"
#include "neuralfit/output/NNStructure.h"
#include "neuralfit/training/MLPFactory.h"
#include "statbase/core/AkMV.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/protocol/ProgressListener.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace mlp_algorithm_test {

using namespace AkNeural_820;
namespace C = AkNNCommon_820;
using aktest::VectorRecordSource;
using AkCommon_820::AkStatus;
using AkCommon_820::Record;

// Relative to this test directory the schema lies in another source tree. The path is used only
// when xmllint is found.
const std::string kSchema = std::string(AK_SOURCE_TESTS_DIR) + "/../../../foundation/statbase/tests/data/schemas/pmml-4-1.xsd";

// A host cancel object that answers true from its (limit + 1)-th poll on.
class ScriptedCancel : public AkCommon_820::AkQueryCancel {
public:
    // Both entry points go through the same counter, so a poll counts once whichever of them the
    // algorithm calls.
    bool GetCancel() override { return CheckCancel(); }
    bool CheckCancel() const override { return ++fPolls > fLimit; }
    // Mutable because CheckCancel is const and still has to count.
    mutable long fPolls = 0;
    // With the default the object just counts polls and in practice never cancels. A test can
    // lower the limit between two operations; once passed, the answer stays true because the count
    // only grows.
    long fLimit = LONG_MAX;
};

// A listener that runs an action on every report.
class ActionListener : public AkCommon_820::ProgressListener {
public:
    explicit ActionListener(std::function<void()> action) : fAction(std::move(action)) {}
    int OnProgress(AkCommon_820::ProgressReport*) override {
        ++fCalls;
        // An empty action is allowed and skipped, since calling an empty std::function throws.
        if (fAction) fAction();
        return 0;
    }
    int fCalls = 0;

private:
    std::function<void()> fAction;
};

// Members are initialized in the order they are declared: the dictionary needs golden and the
// training source needs rows, so reordering them would read objects not yet built. Each test or
// case builds its own Iris, which keeps factory status and source position from carrying over.
struct Iris {
    nntest::DriverGolden golden = nntest::ReadDriverGolden();
    AkXML_820::AkVarList dictionary = nntest::IrisDictionary(golden.iris);
    std::vector<std::vector<double>> rows = nntest::IrisRows();
    VectorRecordSource training{rows};
    MLPFactory factory;

    // The pass limit makes training stop early; tests that train twice use a small one so that the
    // second run still has work to do.
    MLPSettings Settings(int maxPasses = 200) {
        MLPSettings settings(dictionary, static_cast<int>(rows.size()));
        settings.SetMaxNDataPasses(maxPasses);
        return settings;
    }
    // Takes ownership of the raw pointer from the factory. The result is null when creation fails,
    // and the reason is then in factory.GetStatus(). Without weights the algorithm chooses its own
    // starting values.
    std::unique_ptr<MLPAlgorithm> Make(MLPSettings& settings, const std::valarray<double>* weights = nullptr) {
        return std::unique_ptr<MLPAlgorithm>(
            factory.CreateNeuralAlgorithm(settings, dictionary, training, nullptr, weights));
    }
    // The probabilities of every row, in row order.
    std::vector<double> Scores(const MLPAlgorithm& alg) const {
        std::vector<double> out;
        // The output starts empty and Score sizes it. With three output units the result holds
        // three values per row, so unit u of row r is at 3 * r + u. Only the first four columns of
        // a row are inputs.
        Record input(4), output(0);
        for (const std::vector<double>& row : rows) {
            for (int k = 0; k < 4; ++k) input[k] = row[static_cast<std::size_t>(k)];
            EXPECT_TRUE(alg.Score(input, output).IsOK());
            for (int u = 0; u < output.Size(); ++u) out.push_back(output[u]);
        }
        return out;
    }
};

// Binary and savexml saving and restoring through the factory, one step or two.
struct Form {
    // The name labels failures through SCOPED_TRACE; the two flags select the stream format and
    // the restore calls in SaveAndRestore.
    const char* name;
    bool xml;
    bool twoStep;
};

// Writes the algorithm to a temporary file and rebuilds it from there. The save status is handed
// back unchecked, so the caller has to assert it, and the caller must also test the returned
// pointer for null. If bytes is given, it receives the file's content for a look at the raw
// format.
std::unique_ptr<MLPAlgorithm> SaveAndRestore(const MLPAlgorithm& alg, Iris& iris, const Form& form, AkStatus* saved,
                                             std::string* bytes = nullptr) {
    nntest::TempFile file;
    if (form.xml) {
        // The stream lives in this block, so it is flushed and closed before the file is read
        // below.
        std::ofstream out(file.Path());
        *saved = alg.SaveStateXML(out);
    } else {
        // With in and out alone, opening a file that does not exist fails; trunc creates it or
        // empties it.
        std::fstream out(file.Path(), std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
        *saved = alg.SaveState(out);
    }
    if (bytes != nullptr) *bytes = file.Read();
    VectorRecordSource& source = iris.training;
    // Building and training have already read this source, so a new pass is started before the
    // restore is given it.
    source.NewPass();
    MLPAlgorithm* restored = nullptr;
    if (form.xml) {
        std::ifstream in(file.Path());
        if (form.twoStep) {
            // The second call goes on in the same stream from where the first one stopped, and on
            // the same factory. The two must therefore run in this order, with nothing read in
            // between.
            NNVarList* list = iris.factory.RestoreNNVarListFromXML(in);
            EXPECT_NE(list, nullptr);
            restored = iris.factory.FinishRestoringAlgorithmFromXML(in, source, nullptr);
        } else {
            restored = iris.factory.RestoreNeuralAlgorithmFromXML(in, source, nullptr);
        }
    } else {
        std::fstream in(file.Path(), std::ios::in | std::ios::binary);
        if (form.twoStep) {
            NNVarList* list = iris.factory.RestoreNNVarListFromBinary(in);
            EXPECT_NE(list, nullptr);
            restored = iris.factory.FinishRestoringAlgorithmFromBinary(in, source, nullptr);
        } else {
            restored = iris.factory.RestoreNeuralAlgorithmFromBinary(in, source, nullptr);
        }
    }
    // EXPECT is used because ASSERT needs a function returning void. A failed restore therefore
    // still returns, with a null pointer, and the message shows the factory's error code.
    EXPECT_NE(restored, nullptr) << iris.factory.GetStatus().GetErrorCode();
    return std::unique_ptr<MLPAlgorithm>(restored);
}

const Form kForms[] = {{"binary", false, false}, {"savexml", true, false}, {"binary two-step", false, true},
                       {"savexml two-step", true, true}};

TEST(MLPAlgorithm, SavedAfterTrainingRestoresAndContinuesLikeItsTwin) {
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        Iris iris;
        // Training ends at 60 passes at the latest, so the state saved is that of a run which can
        // be continued.
        MLPSettings settings = iris.Settings(60);
        std::unique_ptr<MLPAlgorithm> alg = iris.Make(settings);
        ASSERT_TRUE(alg->Train(150, -1).IsOK());
        AkStatus saved;
        std::unique_ptr<MLPAlgorithm> restored = SaveAndRestore(*alg, iris, form, &saved);
        ASSERT_TRUE(saved.IsOK());
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->GetAlgorithmStatus(), C::StatusTrained);
        EXPECT_EQ(restored->GetNumberOfDataPasses(), alg->GetNumberOfDataPasses());
        EXPECT_EQ(restored->GetStopReason(), alg->GetStopReason());
        // Doubles are compared exactly for the text form too, so savexml has to write enough
        // digits to bring back the same value bit for bit.
        EXPECT_EQ(restored->GetTrainingError(), alg->GetTrainingError());
        EXPECT_EQ(restored->GetNumberOfHiddenUnits(), alg->GetNumberOfHiddenUnits());
        // Scores are taken before either twin trains again; equality here covers the weights, and
        // equality after the second run covers the optimizer state as well.
        const std::vector<double> before = iris.Scores(*alg);
        EXPECT_EQ(iris.Scores(*restored), before);
        // Both continue from the same weights and optimizer state.
        ASSERT_TRUE(alg->Train(150, -1).IsOK());
        ASSERT_TRUE(restored->Train(150, -1).IsOK());
        EXPECT_EQ(iris.Scores(*restored), iris.Scores(*alg));
        EXPECT_EQ(restored->GetNumberOfDataPasses(), alg->GetNumberOfDataPasses());
    }
}

TEST(MLPAlgorithm, SavedBeforeTrainingRestoresTheInitialStateAndFlag) {
    for (const Form& form : kForms) {
        // Both ways of starting are saved: weights chosen by the algorithm, and weights supplied
        // by the caller.
        for (bool withWeights : {false, true}) {
            SCOPED_TRACE(std::string(form.name) + (withWeights ? " with weights" : ""));
            Iris iris;
            MLPSettings settings = iris.Settings(60);
            // The supplied weights fit just this architecture: 5 hidden units with 4 inputs and a
            // bias, then 3 outputs with 5 hidden units and a bias, which makes 25 + 18 = 43.
            settings.SetNumHiddenUnits(5, 1);
            const std::valarray<double> weights(iris.golden.iris.weights.data(), iris.golden.iris.weights.size());
            std::unique_ptr<MLPAlgorithm> alg = iris.Make(settings, withWeights ? &weights : nullptr);
            ASSERT_NE(alg, nullptr);
            AkStatus saved;
            std::string bytes;
            std::unique_ptr<MLPAlgorithm> restored = SaveAndRestore(*alg, iris, form, &saved, &bytes);
            ASSERT_TRUE(saved.IsOK());
            ASSERT_NE(restored, nullptr);
            EXPECT_EQ(restored->GetAlgorithmStatus(), C::StatusNotStarted);
            // Supplied weights must be kept when training starts, so the flag is false for them
            // and true otherwise. Losing it in the file would make the restored twin train from
            // other weights.
            EXPECT_EQ(restored->GetReinitializeWeights(), !withWeights);
            EXPECT_EQ(iris.Scores(*restored), iris.Scores(*alg));
            // The status written is the one found, never Saving.
            if (!form.xml) {
                // The header text is 17 characters long and the status follows it directly as a
                // 32-bit integer, hence the offset of 17. The bytes are copied with memcpy because
                // that position need not be aligned for an integer.
                const std::size_t at = bytes.find("MLPAlgorithm 1.00");
                ASSERT_NE(at, std::string::npos);
                // Starts at -1 so that the expected 0 must come from the file.
                std::int32_t status = -1;
                std::memcpy(&status, bytes.data() + at + 17, 4);
                EXPECT_EQ(status, 0);
            } else {
                EXPECT_NE(bytes.find("<Obj name=\"MLPAlgorithm 1.00\">\n\t<Int value=\"0\"/>"), std::string::npos);
            }
            // A twin trained from the restored state matches the original trained the same way.
            ASSERT_TRUE(alg->Train(150, -1).IsOK());
            ASSERT_TRUE(restored->Train(150, -1).IsOK());
            EXPECT_EQ(iris.Scores(*restored), iris.Scores(*alg));
        }
    }
}

// Each entry is a self-contained scenario run on a fresh Iris. An ASSERT that fails inside a
// lambda leaves just that lambda, so the remaining cases still run, and the trace names the one
// that failed.
TEST(MLPAlgorithm, StateCases) {
    struct Case {
        const char* name;
        std::function<void(Iris&)> run;
    };
    const Case cases[] = {
        {"no optimizer for the settings: 50001, later Train answers OK and keeps it",
         [](Iris& iris) {
             MLPSettings settings = iris.Settings();
             // No hidden layer with an identity output leads to linear regression, which is
             // asserted before softmax replaces the identity. That combination is the one for
             // which no optimizer can be made.
             settings.SetNumHiddenLayers(0);
             settings.SetActivFnOutputLayer(C::ActIdentity);
             ASSERT_EQ(settings.GetTrainingMethod(), C::LinearRegression);
             settings.SetActivFnOutputLayer(C::ActSoftMax);
             VectorRecordSource source(iris.rows);
             // Constructed directly, not through the factory, so that the failed object itself can
             // be examined. Its status has to be read after construction, since the constructor
             // returns no code.
             MLPAlgorithm alg(settings, source, nullptr);
             EXPECT_EQ(alg.GetStatus().GetErrorCode(), NNStatus::kCannotCreateModel);
             EXPECT_EQ(alg.GetAlgorithmStatus(), C::StatusInconsistent);
             // The OK from Train does not mean that anything was trained; the stored status still
             // holds the reason.
             EXPECT_TRUE(alg.Train(150, -1).IsOK());
             EXPECT_EQ(alg.GetStatus().GetErrorCode(), NNStatus::kCannotCreateModel);
         }},
        {"weights one too many: 50019 with both counts",
         [](Iris& iris) {
             MLPSettings settings = iris.Settings();
             settings.SetNumHiddenUnits(5, 1);
             // The valarray constructor takes the value first and the count second: 44 weights of
             // 0.1, where the network needs 25 + 18 = 43.
             const std::valarray<double> weights(0.1, 44);
             EXPECT_EQ(iris.Make(settings, &weights), nullptr);
             const AkStatus status = iris.factory.GetStatus();
             EXPECT_EQ(status.GetErrorCode(), NNStatus::kWeightCountMismatch);
             EXPECT_TRUE(status.IsError());
             // The first datum is the number required, the second the number supplied.
             EXPECT_EQ(status.GetDiscreteDatum(0), 43);
             EXPECT_EQ(status.GetDiscreteDatum(1), 44);
         }},
        {"a save during the size search answers 4 and writes nothing",
         [](Iris& iris) {
             MLPSettings settings = iris.Settings(20);
             // A range of sizes, not a fixed number, is what gives the search something to do and
             // the listener reports to react to.
             settings.SetNHiddenUnitsRange(2, 3);
             std::unique_ptr<MLPAlgorithm> alg;
             std::vector<long> codes;
             std::vector<std::size_t> sizes;
             // The action uses alg through a reference. The listener must be in the settings
             // before Make, while alg gets its value when Make returns, so the first report may
             // come only after that.
             ActionListener listener([&] {
                 // A new stream for each report, so its size is what this one save wrote.
                 std::ostringstream out;
                 codes.push_back(alg->SaveStateXML(out).GetErrorCode());
                 sizes.push_back(out.str().size());
             });
             settings.SetProgressListener(&listener);
             alg = iris.Make(settings);
             // The refused save's warning is the last stored status.
             EXPECT_EQ(alg->SelectArchitecture().GetErrorCode(), NNStatus::kCannotSaveInState);
             EXPECT_EQ(alg->GetAlgorithmStatus(), C::StatusNotStarted);
             // Without a single report the loop below would pass without checking anything.
             ASSERT_FALSE(codes.empty());
             for (std::size_t i = 0; i < codes.size(); ++i) {
                 EXPECT_EQ(codes[i], NNStatus::kCannotSaveInState);
                 EXPECT_EQ(sizes[i], 0u);
             }
             // Both endings give the listener back.
             EXPECT_EQ(alg->GetSettings()->GetProgressListener(), &listener);
         }},
        {"a damaged algorithm header: one line and 50006",
         [](Iris& iris) {
             MLPSettings settings = iris.Settings();
             std::unique_ptr<MLPAlgorithm> alg = iris.Make(settings);
             nntest::TempFile file;
             {
                 // The block closes the stream, so the whole state is on disk before it is read
                 // back and changed.
                 std::fstream out(file.Path(), std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
                 ASSERT_TRUE(alg->SaveState(out).IsOK());
             }
             std::string bytes = file.Read();
             // Overwrites the fourth letter of the header, giving MLPXlgorithm. The length stays
             // the same, so what lies before and after it is read from the right place.
             bytes[bytes.find("MLPAlgorithm 1.00") + 3] = 'X';
             file.Write(bytes);
             std::fstream in(file.Path(), std::ios::in | std::ios::binary);
             // Capturing begins before the restore and takes in the whole error stream, so a
             // second message would fail the comparison too.
             nntest::CaptureStream err(std::cerr);
             iris.training.NewPass();
             EXPECT_EQ(iris.factory.RestoreNeuralAlgorithmFromBinary(in, iris.training, nullptr), nullptr);
             EXPECT_EQ(iris.factory.GetStatus().GetErrorCode(), NNStatus::kBinaryRestoreFailed);
             EXPECT_EQ(err.Text(), "Error reading MLPAlgorithm!\n");
         }},
        {"structure before training: empty, warning 6",
         [](Iris& iris) {
             MLPSettings settings = iris.Settings();
             std::unique_ptr<MLPAlgorithm> alg = iris.Make(settings);
             // Even without a trained network the caller receives an object, which it owns; it is
             // recognized by IsEmpty, not by a null pointer.
             std::unique_ptr<NNStructure> structure(alg->GetStructure());
             EXPECT_TRUE(structure->IsEmpty());
             EXPECT_EQ(alg->GetStatus().GetErrorCode(), NNStatus::kInvalidInState);
             EXPECT_TRUE(alg->GetStatus().IsWarning());
         }},
        {"sensitivity description that differs: 50005, stored status untouched",
         [](Iris& iris) {
             MLPSettings settings = iris.Settings();
             settings.SetComputeSensitivity(true);
             std::unique_ptr<MLPAlgorithm> alg = iris.Make(settings);
             std::vector<double> importance;
             // The description passed in does not agree with the iris inputs. The error is in the
             // return value alone, so a caller who looks only at GetStatus would miss it.
             EXPECT_EQ(alg->ComputeSensitivity(4, {1, 1, 2, 1}, false, {}, {}, importance).GetErrorCode(),
                       NNStatus::kInputsDiffer);
             EXPECT_TRUE(alg->GetStatus().IsOK());
         }},
        {"export before training: warning 6, nothing written",
         [](Iris& iris) {
             MLPSettings settings = iris.Settings();
             std::unique_ptr<MLPAlgorithm> alg = iris.Make(settings);
             std::ostringstream out;
             EXPECT_EQ(alg->ExportModelXML(out, 0, nullptr).GetErrorCode(), NNStatus::kInvalidInState);
             EXPECT_TRUE(out.str().empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Iris iris;
        c.run(iris);
    }
}

// Polls of the cancel object made by one operation.
TEST(MLPAlgorithm, CancelInsideEachOperation) {
    // trainFirst marks the operations that need a trained network. That training happens before
    // the measured part.
    struct Case {
        const char* name;
        bool trainFirst;
        std::function<AkStatus(MLPAlgorithm&)> run;
    };
    const Case cases[] = {
        {"Train", false, [](MLPAlgorithm& a) { return a.Train(150, -1); }},
        {"SelectArchitecture", false, [](MLPAlgorithm& a) { return a.SelectArchitecture(); }},
        {"sensitivity", true, [](MLPAlgorithm& a) {
             std::vector<double> importance;
             return a.ComputeSensitivity(importance);
         }},
        {"export", true, [](MLPAlgorithm& a) {
             std::ostringstream out;
             return a.ExportModelXML(out, 0, nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept outside the loop because the first round measures and the second uses the result.
        // The first runs the operation to its end and counts its polls; the second repeats it on a
        // fresh algorithm and cancels it in the middle. This relies on both rounds polling equally
        // often.
        long polls = 0;
        for (int round = 0; round < 2; ++round) {
            Iris iris;
            ScriptedCancel cancel;
            MLPSettings settings = iris.Settings(40);
            // The same settings serve all four operations: the range is for the size search, and
            // the sensitivity flag is for the importance values.
            settings.SetNHiddenUnitsRange(2, 4);
            settings.SetComputeSensitivity(true);
            settings.SetCancelPointer(&cancel);
            std::unique_ptr<MLPAlgorithm> alg = iris.Make(settings);
            ASSERT_NE(alg, nullptr);
            if (c.trainFirst) {
                ASSERT_TRUE(alg->Train(150, -1).IsOK());
            }
            // Polls made while building and during the preceding training are left out by counting
            // from here.
            const long start = cancel.fPolls;
            if (round == 0) {
                ASSERT_TRUE(c.run(*alg).IsOK());
                // If the count goes from 100 to 109, polls is 9. The next round then sets the
                // limit to 100 + 9 / 2 = 104, and the operation's fifth poll is the first that
                // answers true.
                polls = cancel.fPolls - start;
                // Enough polls are required for the halfway point to lie inside the operation,
                // with some before it and some after it.
                ASSERT_GT(polls, 4);
                continue;
            }
            // Cancelled half way through.
            cancel.fLimit = start + polls / 2;
            // The return value is not used; the checks read what the algorithm stored, which is
            // what later calls go by.
            c.run(*alg);
            EXPECT_EQ(alg->GetStatus().GetErrorCode(), NNStatus::kCancelled);
            EXPECT_TRUE(alg->GetStatus().IsError());
            EXPECT_EQ(alg->GetAlgorithmStatus(), C::StatusCancelled);
            // Holds for the operations that began with a trained network too: cancelling takes the
            // accuracy away.
            EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(alg->GetAccuracy()));
            // The stream is deliberately never opened. The answer is Cancelled and not NotWritten,
            // so the state is checked before the stream.
            std::fstream out;
            EXPECT_EQ(alg->SaveState(out).GetErrorCode(), NNStatus::kCancelled);
        }
    }
}

TEST(MLPAlgorithm, DocumentsAfterTraining) {
    Iris iris;
    // The fraction shows how the count is written: the Tabrix document must say 150, so 150.9 is
    // cut off and not rounded to 151.
    iris.dictionary.SetWeightedCount(150.9);
    MLPSettings settings = iris.Settings(100);
    // Needed for the importance values that the PMML is searched for below.
    settings.SetComputeSensitivity(true);
    settings.SetOutputMEInfo(true);
    // Three entries are given, yet the Tabrix document must report four build settings, so the
    // export adds one of its own.
    settings.SetUISettings({{"method", "MLP"}, {"prevent_overtraining", "false"}, {"maxPasses", "100"}});
    std::unique_ptr<MLPAlgorithm> alg = iris.Make(settings);
    ASSERT_TRUE(alg->Train(150, -1).IsOK());

    // This has to come before the first ExportModelXML. The call answers OK although nothing is
    // written, so the empty text is the sign to look for.
    std::ostringstream early;
    EXPECT_TRUE(alg->ExportModelTabrix(early, 0, nullptr).IsOK());
    EXPECT_TRUE(early.str().empty()) << "the Tabrix document needs a PMML export first";

    std::ostringstream pmml;
    ASSERT_TRUE(alg->ExportModelXML(pmml, 0, nullptr).IsOK());
    EXPECT_NE(pmml.str().find("importance"), std::string::npos);
    const std::string xmllint = aktest::FindXmllint();
    // On a machine without xmllint the schema check is skipped and the rest of the test still
    // runs.
    if (!xmllint.empty()) {
        const aktest::LintResult lint = aktest::Validate(xmllint, kSchema, pmml.str());
        EXPECT_EQ(lint.exitCode, 0) << lint.output;
    }

    std::ostringstream tabrix;
    ASSERT_TRUE(alg->ExportModelTabrix(tabrix, 0, nullptr).IsOK());
    const std::string path = nntest::NetworkDataPath("tabrix_iris_mlp.xml");
    // With this variable set, the current output replaces the stored document and is not compared
    // with it. A run in that mode therefore says nothing about changes, except through the two
    // searches that follow.
    if (std::getenv("NEURALFIT_WRITE_GOLDEN") != nullptr) {
        std::ofstream(path) << tabrix.str();
    } else {
        // If the stored file is absent, the expected text stays empty and the comparison fails.
        std::ifstream in(path);
        std::stringstream expected;
        expected << in.rdbuf();
        EXPECT_EQ(tabrix.str(), expected.str());
    }
    EXPECT_NE(tabrix.str().find("<BuildSettings count=\"4\">"), std::string::npos);
    EXPECT_NE(tabrix.str().find("totalFreq=\"150\""), std::string::npos);

    // A stream that cannot be written: 50013, for both documents and both saved states.
    std::ostringstream broken;
    broken.setstate(std::ios::badbit);
    EXPECT_EQ(alg->ExportModelXML(broken, 0, nullptr).GetErrorCode(), NNStatus::kNotWritten);
    // A failed write leaves the algorithm trained, which is why the exports and saves that follow
    // still get as far as their own streams.
    EXPECT_EQ(alg->GetAlgorithmStatus(), C::StatusTrained);
    std::ostringstream broken2;
    broken2.setstate(std::ios::badbit);
    EXPECT_EQ(alg->ExportModelTabrix(broken2, 0, nullptr).GetErrorCode(), NNStatus::kNotWritten);
    std::ostringstream broken3;
    broken3.setstate(std::ios::badbit);
    EXPECT_EQ(alg->SaveStateXML(broken3).GetErrorCode(), NNStatus::kNotWritten);
    // A default-constructed fstream has no file, which stands for the unwritable case in binary
    // form.
    std::fstream unopened;
    EXPECT_EQ(alg->SaveState(unopened).GetErrorCode(), NNStatus::kNotWritten);

    // A target index outside the targets writes nothing.
    std::ostringstream none;
    // There is one target, with index 0, so 1 is the first index past the end. It is answered with
    // OK, and the caller can tell only from the empty output.
    EXPECT_TRUE(alg->ExportModelXML(none, 1, nullptr).IsOK());
    EXPECT_TRUE(none.str().empty());
}

TEST(MLPAlgorithm, StructureAfterTraining) {
    Iris iris;
    MLPSettings settings = iris.Settings(30);
    // The layer sizes checked below follow from this: 4 inputs and a bias give 5, 5 hidden units
    // and a bias give 6, and the output layer has its 3 units without a bias.
    settings.SetNumHiddenUnits(5, 1);
    const std::valarray<double> weights(iris.golden.iris.weights.data(), iris.golden.iris.weights.size());
    std::unique_ptr<MLPAlgorithm> alg = iris.Make(settings, &weights);
    ASSERT_TRUE(alg->Train(150, -1).IsOK());
    std::unique_ptr<NNStructure> structure(alg->GetStructure());
    ASSERT_FALSE(structure->IsEmpty());
    // The original is destroyed before anything is read from the copy, so a copy that merely
    // shared its data would be reading freed memory.
    NNStructure copy(*structure);
    structure.reset();
    EXPECT_EQ(copy.GetNumLayers(), 3);
    EXPECT_EQ(copy.GetNumUnits(0), 5);
    EXPECT_EQ(copy.GetNumUnits(1), 6);
    EXPECT_EQ(copy.GetNumUnits(2), 3);
    EXPECT_TRUE(copy.IsBiasUnit(0, 0));
    EXPECT_TRUE(copy.IsBiasUnit(1, 0));
    EXPECT_FALSE(copy.IsBiasUnit(2, 0));
    // Unit 0 is the bias in the first two layers, so the first input is unit 1.
    EXPECT_EQ(copy.GetVariableName(0, 1), "Sepal.Length");
    EXPECT_EQ(copy.GetVariableName(2, 2), "Species");
    // Categories are numbered from 0, so the third output unit has 2. A unit that does not stand
    // for a category gives -1.
    EXPECT_EQ(copy.GetVariableCatNum(2, 2), 2);
    EXPECT_EQ(copy.GetVariableCatNum(0, 1), -1);
    // A unit's vector holds its incoming weights, one per unit of the layer before, bias included:
    // 5 for a hidden unit and 6 for an output unit. Over the network that is 5 * 5 + 3 * 6 = 43.
    EXPECT_EQ(copy.GetVecParm(1, 1).size(), 5u);
    EXPECT_EQ(copy.GetVecParm(2, 0).size(), 6u);
    // A layer outside the network gives an empty vector and no error.
    EXPECT_TRUE(copy.GetVecParm(7, 0).empty());
    EXPECT_EQ(copy.GetActivFnHiddenLayer(), C::ActTanH);
    EXPECT_EQ(copy.GetActivFnOutputLayer(), C::ActSoftMax);
    EXPECT_EQ(copy.GetStandInputs(), C::StandZScore);
    ASSERT_NE(copy.GetVariableList(), nullptr);
    // The four inputs and the target.
    EXPECT_EQ(copy.GetVariableList()->Size(), 5);
}

TEST(MLPAlgorithm, SingleRecordScores) {
    Iris iris;
    MLPSettings settings = iris.Settings(30);
    // The limit of 30 passes set above is what the pass count at the end is measured against.
    std::unique_ptr<MLPAlgorithm> alg = iris.Make(settings);
    ASSERT_TRUE(alg->Train(150, -1).IsOK());
    // The output record is sized to the output units; a short input is 50018.
    Record input(4), output(1);
    for (int k = 0; k < 4; ++k) input[k] = iris.rows[100][static_cast<std::size_t>(k)];
    ASSERT_TRUE(alg->Score(input, output).IsOK());
    EXPECT_EQ(output.Size(), 3);
    // One value fewer than the network has inputs. This is reported with the same code as a value
    // that is present but missing.
    Record shortInput(3);
    EXPECT_EQ(alg->Score(shortInput, output).GetErrorCode(), NNStatus::kMissingInputValue);
    // A failed single-record score is reported but does not disable later operations.
    Record missing(4);
    missing[0] = AkCommon_820::AkMV::kMissing;
    EXPECT_TRUE(alg->Score(missing).IsMissing());
    EXPECT_EQ(alg->GetStatus().GetErrorCode(), NNStatus::kMissingInputValue);
    const NNOutputList& decoded = alg->Score(input);
    ASSERT_FALSE(decoded.IsMissing());
    // A successful score replaces the error left by the failed one.
    EXPECT_TRUE(alg->GetStatus().IsOK());
    // Puts the error back on purpose, so that Train starts with a failed status stored and has to
    // clear it.
    alg->Score(missing);
    EXPECT_TRUE(alg->Train(150, -1).IsOK());
    EXPECT_TRUE(alg->GetStatus().IsOK());
    // The first run could use 30 passes at most, so a larger number proves that the second run did
    // train and that passes add up over runs.
    EXPECT_GT(alg->GetNumberOfDataPasses(), 30);
}

}  // namespace mlp_algorithm_test
