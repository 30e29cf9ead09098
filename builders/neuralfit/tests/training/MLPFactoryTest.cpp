// The perceptron factory: its checks in their order, the test-record count it stores, and the
// one- and two-step restores of both saved-state forms.

#include "NNDriverSupport.h"
#include "NNTestSupport.h"
#include "neuralfit/common/NNStatus.h"
#include "neuralfit/training/MLPFactory.h"
#include "neuralfit/variables/NNVarListAdapter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

namespace mlp_factory_test {

using namespace AkNeural_820;
namespace C = AkNNCommon_820;
using aktest::VectorRecordSource;

// Exercises how the perceptron factory accepts, refuses and restores algorithms, judging mostly by
// the status it leaves behind. Creation is tried from a dictionary, from a variable list and from
// already encoded records. For restores, a helper first saves a freshly made algorithm as binary
// or XML, the text goes into a temporary file, and the factory reads it back in one call or in
// two. In the two-step form the factory itself holds what the first call read until the second
// call takes it, so the order of calls on one factory matters.
struct Iris {
    nntest::DriverGolden golden = nntest::ReadDriverGolden();
    AkXML_820::AkVarList dictionary = nntest::IrisDictionary(golden.iris);
    std::vector<std::vector<double>> rows = nntest::IrisRows();
    // Returns a new list on every call, so a case may remove variables from its copy without
    // touching the dictionary.
    NNVarList List() {
        NNVarList list;
        EXPECT_TRUE(NNVarListAdapter::AkVarList2NNVarList(dictionary, list, 0));
        return list;
    }
    // Encoded records: the four measurements, then the one-of-three target units.
    std::vector<std::vector<double>> Encoded() const {
        std::vector<std::vector<double>> out;
        for (const std::vector<double>& r : rows) {
            std::vector<double> e(r.begin(), r.begin() + 4);
            // The class code in the fifth column becomes three units: code 1 gives 0, 1, 0.
            for (int c = 0; c < 3; ++c) e.push_back(r[4] == c ? 1.0 : 0.0);
            out.push_back(e);
        }
        return out;
    }
    MLPSettings Settings() {
        MLPSettings settings(dictionary, static_cast<int>(rows.size()));
        // Twenty passes bound the training work; no test here looks at accuracy.
        settings.SetMaxNDataPasses(20);
        return settings;
    }
};

TEST(MLPFactory, CreationChecksInOrder) {
    // The record sources are locals of each lambda and are gone when make returns. That suits only
    // cases that end in a null pointer; an algorithm that was really created could be left with a
    // dead source.
    struct Case {
        const char* name;
        long code;
        std::function<MLPAlgorithm*(Iris&, MLPFactory&)> make;
    };
    // Several cases break more than one rule at once, and the expected code shows which check
    // comes first. When a check is added or moved in the factory, these combinations decide
    // whether its place is right.
    const Case cases[] = {
        {"empty training source before anything", NNStatus::kNoTrainRecord,
         [](Iris&, MLPFactory& f) {
             VectorRecordSource empty, test;
             MLPSettings settings(5, {3}, 0);  // a zero record count comes later in the order
             NNVarList list;                   // and so does the invalid list
             return f.CreateNeuralAlgorithm(settings, list, empty, &test, nullptr);
         }},
        {"empty test source", NNStatus::kNoTestRecord,
         [](Iris& iris, MLPFactory& f) {
             // The list below is empty and so invalid too; getting the test-source code shows that
             // this check runs before the list check.
             VectorRecordSource training(iris.rows), test;
             MLPSettings settings = iris.Settings();
             settings.SetNTestRecords(10);
             NNVarList list;
             return f.CreateNeuralAlgorithm(settings, list, training, &test, nullptr);
         }},
        {"training-record count below 1", NNStatus::kNoTrainRecordCount,
         [](Iris& iris, MLPFactory& f) {
             // Encoded records go in without a list, so the zero record count is the only thing
             // wrong here.
             VectorRecordSource training(iris.Encoded());
             MLPSettings settings(4, {3}, 0);
             return f.CreateNeuralAlgorithm(settings, training, nullptr);
         }},
        {"invalid list", NNStatus::kInvalidVarList,
         [](Iris& iris, MLPFactory& f) {
             VectorRecordSource training(iris.rows);
             MLPSettings settings = iris.Settings();
             NNVarList list = iris.List();
             // Without Species the list keeps the four measurements but has no target.
             list.RemoveVar("Species");
             return f.CreateNeuralAlgorithm(settings, list, training, nullptr, nullptr);
         }},
        {"input units differ", NNStatus::kInputUnitsDiffer,
         [](Iris& iris, MLPFactory& f) {
             VectorRecordSource training(iris.rows);
             // The list supplies four input units where these settings announce five; the three
             // output categories agree, so only the input check can fail.
             MLPSettings settings(5, {3}, 150);
             NNVarList list = iris.List();
             return f.CreateNeuralAlgorithm(settings, list, training, nullptr, nullptr);
         }},
        {"output categories differ", NNStatus::kOutputCatsDiffer,
         [](Iris& iris, MLPFactory& f) {
             VectorRecordSource training(iris.rows);
             // Now the inputs agree and the outputs do not: four categories in the settings
             // against three species.
             MLPSettings settings(4, {4}, 150);
             NNVarList list = iris.List();
             return f.CreateNeuralAlgorithm(settings, list, training, nullptr, nullptr);
         }},
        {"dictionary the adapter refuses", NNStatus::kInvalidVarList,
         [](Iris& iris, MLPFactory& f) {
             VectorRecordSource training(iris.rows);
             MLPSettings settings = iris.Settings();
             // A weight variable is what makes the adapter refuse the dictionary. The factory
             // reports that with the same code as an invalid list.
             AkXML_820::AkVarList d = iris.dictionary;
             d.SetWeightVar("w", "", AkXML_820::IAkVariable::WRoundingOption{});
             return f.CreateNeuralAlgorithm(settings, d, training, nullptr, nullptr);
         }},
        {"weights of the wrong count", NNStatus::kWeightCountMismatch,
         [](Iris& iris, MLPFactory& f) {
             VectorRecordSource training(iris.rows);
             MLPSettings settings = iris.Settings();
             // The valarray constructor takes the value first and the count second, unlike
             // std::vector: this is three zeros, too few for a network with four inputs and three
             // outputs.
             const std::valarray<double> weights(0.0, 3);
             return f.CreateNeuralAlgorithm(settings, iris.dictionary, training, nullptr, &weights);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Iris iris;
        MLPFactory factory;
        // The returned pointer is owned here, so an algorithm created by mistake is freed and
        // shows up as a failed expectation, not as a leak.
        std::unique_ptr<MLPAlgorithm> alg(c.make(iris, factory));
        EXPECT_EQ(alg, nullptr);
        EXPECT_EQ(factory.GetStatus().GetErrorCode(), c.code);
        EXPECT_TRUE(factory.GetStatus().IsError());
    }
}

TEST(MLPFactory, CountsTheTestSourceAndMarksTheList) {
    Iris iris;
    // The 150 rows are split into 113 for training and 37 for testing.
    std::vector<std::vector<double>> first(iris.rows.begin(), iris.rows.begin() + 113);
    std::vector<std::vector<double>> rest(iris.rows.begin() + 113, iris.rows.end());
    VectorRecordSource training(first), test(rest);
    MLPSettings settings(iris.dictionary, 113);
    settings.SetNTestRecords(0);
    MLPFactory factory;
    std::unique_ptr<MLPAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, iris.dictionary, training, &test, nullptr));
    ASSERT_NE(alg, nullptr);
    // The declared count was 0. The factory counts the test source and writes 37 into the caller's
    // settings as well as into those of the algorithm, so the caller's object is changed by the
    // call.
    EXPECT_EQ(settings.GetNTestRecords(), 37);
    EXPECT_EQ(alg->GetSettings()->GetNTestRecords(), 37);
    EXPECT_TRUE(alg->GetSettings()->GetHasVarList());
    EXPECT_TRUE(factory.GetStatus().IsOK());

    // The same factory then builds from encoded records, which must leave no trace of the earlier
    // list: the flag is off and the list pointer is null.
    VectorRecordSource encoded(iris.Encoded());
    MLPSettings plain(4, {3}, 150);
    std::unique_ptr<MLPAlgorithm> records(factory.CreateNeuralAlgorithm(plain, encoded, nullptr));
    ASSERT_NE(records, nullptr);
    EXPECT_FALSE(records->GetSettings()->GetHasVarList());
    EXPECT_EQ(records->GetVarList(), nullptr);
}

// A saved state of an algorithm made from encoded records (no variable list) or the dictionary.
std::string SavedState(Iris& iris, bool withList, bool xml) {
    nntest::TempFile file;
    VectorRecordSource raw(iris.rows), encoded(iris.Encoded());
    MLPSettings settings = iris.Settings();
    MLPFactory factory;
    std::unique_ptr<MLPAlgorithm> alg(withList
                                          ? factory.CreateNeuralAlgorithm(settings, iris.dictionary, raw, nullptr, nullptr)
                                          : factory.CreateNeuralAlgorithm(settings, encoded, nullptr));
    EXPECT_NE(alg, nullptr);
    if (xml) {
        std::ofstream out(file.Path());
        EXPECT_TRUE(alg->SaveStateXML(out).IsOK());
    } else {
        // The trunc flag matters: in and out alone would neither create a missing file nor drop
        // old content.
        std::fstream out(file.Path(), std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
        EXPECT_TRUE(alg->SaveState(out).IsOK());
    }
    // Both streams above end with their blocks, so everything is flushed to disk before the file
    // is read back.
    return file.Read();
}

TEST(MLPFactory, RestoreCodesAndTwoSteps) {
    struct Case {
        const char* name;
        bool xml;
        // The path names a file already holding a good saved state with its list; cases that need
        // bad input overwrite it first.
        std::function<void(Iris&, MLPFactory&, const std::string& path)> run;
        long code;  // the factory's final status
        bool restored;
    };
    const Case cases[] = {
        {"binary: a stream not good", false,
         [](Iris& iris, MLPFactory& f, const std::string&) {
             std::fstream closed;
             closed.setstate(std::ios::failbit);
             VectorRecordSource training(iris.rows);
             EXPECT_EQ(f.RestoreNeuralAlgorithmFromBinary(closed, training, nullptr), nullptr);
         },
         NNStatus::kRestoreStreamBad, false},
        {"binary: unreadable settings", false,
         [](Iris& iris, MLPFactory& f, const std::string& path) {
             // The unnamed stream is destroyed at the end of this statement, so the garbage is on
             // disk before the next line opens the file.
             std::ofstream(path, std::ios::trunc) << "garbage, not a settings record";
             std::fstream in(path, std::ios::in | std::ios::binary);
             VectorRecordSource training(iris.rows);
             nntest::CaptureStream err(std::cerr);
             EXPECT_EQ(f.RestoreNeuralAlgorithmFromBinary(in, training, nullptr), nullptr);
         },
         NNStatus::kBinaryRestoreFailed, false},
        {"binary: empty training source", false,
         [](Iris&, MLPFactory& f, const std::string& path) {
             std::fstream in(path, std::ios::in | std::ios::binary);
             // The saved state is intact here, so the refusal comes from the empty source alone.
             VectorRecordSource empty;
             EXPECT_EQ(f.RestoreNeuralAlgorithmFromBinary(in, empty, nullptr), nullptr);
         },
         NNStatus::kNoTrainRecord, false},
        {"savexml: not a savexml prolog", true,
         [](Iris& iris, MLPFactory& f, const std::string& path) {
             std::ofstream(path, std::ios::trunc) << "<?xml version=\"1.0\"?>\n<PMML>\n";
             std::ifstream in(path);
             VectorRecordSource training(iris.rows);
             EXPECT_EQ(f.RestoreNeuralAlgorithmFromXML(in, training, nullptr), nullptr);
         },
         NNStatus::kXMLRestoreFailed, false},
        {"savexml: first step of a prolog that is not savexml", true,
         [](Iris&, MLPFactory& f, const std::string& path) {
             std::ofstream(path, std::ios::trunc) << "<?xml version=\"1.0\"?>\n<PMML>\n";
             std::ifstream in(path);
             EXPECT_EQ(f.RestoreNNVarListFromXML(in), nullptr);
         },
         NNStatus::kXMLRestoreFailed, false},
        {"second step without a first", false,
         [](Iris& iris, MLPFactory& f, const std::string& path) {
             // The stream stands at the start of a good state, but this factory has read no list
             // and settings yet, so the second step has nothing to continue from.
             std::fstream in(path, std::ios::in | std::ios::binary);
             VectorRecordSource training(iris.rows);
             EXPECT_EQ(f.FinishRestoringAlgorithmFromBinary(in, training, nullptr), nullptr);
         },
         NNStatus::kRestoreIncomplete, false},
        {"two steps; an empty source in between keeps the first step's objects", false,
         [](Iris& iris, MLPFactory& f, const std::string& path) {
             std::fstream in(path, std::ios::in | std::ios::binary);
             // The list still belongs to the factory, so the test must not delete it.
             NNVarList* list = f.RestoreNNVarListFromBinary(in);
             ASSERT_NE(list, nullptr);
             EXPECT_EQ(list->Size(), 5);
             VectorRecordSource empty, training(iris.rows);
             // A refused second step can be repeated: the kept objects stay, and the same stream
             // carries on without being reopened or rewound.
             EXPECT_EQ(f.FinishRestoringAlgorithmFromBinary(in, empty, nullptr), nullptr);
             EXPECT_EQ(f.GetStatus().GetErrorCode(), NNStatus::kNoTrainRecord);
             // Success uses up the kept objects. The repeated call below therefore fails, which is
             // why this case ends with the incomplete code although the restore itself worked.
             std::unique_ptr<MLPAlgorithm> alg(f.FinishRestoringAlgorithmFromBinary(in, training, nullptr));
             ASSERT_NE(alg, nullptr);
             EXPECT_EQ(alg->GetVarList()->Size(), 5);
             // The kept objects are gone with the second step.
             EXPECT_EQ(f.FinishRestoringAlgorithmFromBinary(in, training, nullptr), nullptr);
             EXPECT_EQ(f.GetStatus().GetErrorCode(), NNStatus::kRestoreIncomplete);
         },
         NNStatus::kRestoreIncomplete, true},
        {"savexml two steps", true,
         [](Iris& iris, MLPFactory& f, const std::string& path) {
             std::ifstream in(path);
             // The XML form follows the same protocol: one stream, first the list, then the rest
             // from where the first step stopped.
             ASSERT_NE(f.RestoreNNVarListFromXML(in), nullptr);
             VectorRecordSource training(iris.rows);
             std::unique_ptr<MLPAlgorithm> alg(f.FinishRestoringAlgorithmFromXML(in, training, nullptr));
             EXPECT_NE(alg, nullptr);
         },
         0, true},
        {"unfinished two-step restore: the factory frees the kept objects", true,
         [](Iris&, MLPFactory& f, const std::string& path) {
             std::ifstream in(path);
             EXPECT_NE(f.RestoreNNVarListFromXML(in), nullptr);
         },
         0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Iris iris;
        nntest::TempFile file;
        // Each case gets a new factory and a newly written state, so neither an overwritten file
        // nor kept objects carry over to the next.
        file.Write(SavedState(iris, true, c.xml));
        MLPFactory factory;
        c.run(iris, factory, file.Path());
        EXPECT_EQ(factory.GetStatus().GetErrorCode(), c.code);
    }
}

TEST(MLPFactory, TwoStepRestoreWithoutList) {
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "savexml" : "binary");
        Iris iris;
        nntest::TempFile file;
        file.Write(SavedState(iris, false, xml));
        MLPFactory factory;
        // Declared before the algorithm and therefore destroyed after it; the training at the end
        // still needs these records.
        VectorRecordSource encoded(iris.Encoded());
        std::unique_ptr<MLPAlgorithm> alg;
        if (xml) {
            std::ifstream in(file.Path());
            // A null list is no failure here, since the state was saved without one. Only the
            // status tells the two apart, so a caller has to check it before giving up on the
            // second step.
            EXPECT_EQ(factory.RestoreNNVarListFromXML(in), nullptr);
            EXPECT_TRUE(factory.GetStatus().IsOK());
            alg.reset(factory.FinishRestoringAlgorithmFromXML(in, encoded, nullptr));
        } else {
            std::fstream in(file.Path(), std::ios::in | std::ios::binary);
            EXPECT_EQ(factory.RestoreNNVarListFromBinary(in), nullptr);
            EXPECT_TRUE(factory.GetStatus().IsOK());
            // The second step has to accept that the first one found no list, and still give back
            // an algorithm without one.
            alg.reset(factory.FinishRestoringAlgorithmFromBinary(in, encoded, nullptr));
        }
        ASSERT_NE(alg, nullptr) << factory.GetStatus().GetErrorCode();
        EXPECT_EQ(alg->GetVarList(), nullptr);
        // By now the input stream is closed, so the restored algorithm must train from the record
        // source alone.
        EXPECT_TRUE(alg->Train(150, -1).IsOK());
    }
}

}  // namespace mlp_factory_test
