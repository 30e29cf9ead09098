#include "neuralfit/training/MLPFactory.h"

#include "neuralfit/common/IOException.h"
#include "neuralfit/common/NNStatus.h"
#include "neuralfit/records/NNDataPreparator.h"
#include "neuralfit/variables/NNVarList.h"
#include "neuralfit/variables/NNVarListAdapter.h"
#include "statbase/xml/SaveXML.h"

using AkCommon_820::AkStatus;
using AkCommon_820::MultiPassRecordIter;

namespace AkNeural_820 {

namespace {

// The readers of the two saved-state forms and their failure codes.
struct BinaryForm {
    static constexpr long kReadFailed = NNStatus::kBinaryRestoreFailed;
    static void Read(std::fstream& in, MLPSettings& settings) { settings.ReadObject(in); }
    static void Read(std::fstream& in, NNVarList& list) { list.ReadObject(in); }
};

struct XMLForm {
    static constexpr long kReadFailed = NNStatus::kXMLRestoreFailed;
    static void Read(std::ifstream& in, MLPSettings& settings) { settings.ReadObjectXML(in); }
    static void Read(std::ifstream& in, NNVarList& list) { list.ReadObjectXML(in); }
};

BinaryForm FormOf(std::fstream&) { return {}; }
XMLForm FormOf(std::ifstream&) { return {}; }

// Reads one block of the saved state; false when the reader threw.
template <typename Stream, typename Object>
bool ReadBlock(Stream& in, Object& object) {
    try {
        decltype(FormOf(in))::Read(in, object);
    } catch (IOException* e) {
        delete e;
        return false;
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace

MLPFactory::MLPFactory() : fpAlgorithm(nullptr), fpPreparator(nullptr) {}

MLPFactory::~MLPFactory() = default;

bool MLPFactory::SourcesHaveRecords(MultiPassRecordIter& training, MultiPassRecordIter* test) {
    if (!training.HasMore()) {
        fStatus = NNStatus::Error(NNStatus::kNoTrainRecord);
        return false;
    }
    if (test != nullptr && !test->HasMore()) {
        fStatus = NNStatus::Error(NNStatus::kNoTestRecord);
        return false;
    }
    return true;
}

bool MLPFactory::CheckCreate(MLPSettings& settings, MultiPassRecordIter& training, MultiPassRecordIter* test) {
    if (!SourcesHaveRecords(training, test)) return false;
    if (settings.GetNTrainRecords() < 1) {
        fStatus = NNStatus::Error(NNStatus::kNoTrainRecordCount);
        return false;
    }
    return true;
}

namespace {

void CountTestSource(MLPSettings& settings, MultiPassRecordIter* test) {
    if (test == nullptr || settings.GetNTestRecords() >= 1) return;
    int count = 0;
    while (test->HasMore() && test->Next() != nullptr) ++count;
    test->NewPass();
    settings.SetNTestRecords(count);
}

} // namespace

MLPAlgorithm* MLPFactory::Take(MLPAlgorithm* algorithm) {
    fpAlgorithm = algorithm;
    fStatus = algorithm->GetStatus();
    if (fStatus.IsError()) {
        delete algorithm;
        algorithm = nullptr;
    }
    fpAlgorithm = nullptr;
    return algorithm;
}

NNDataPreparator* MLPFactory::Prepare(const NNVarList& list, MLPSettings& settings, MultiPassRecordIter& training,
                                      MultiPassRecordIter* test) {
    fpPreparator = new NNDataPreparator(list, settings, training, test);
    fStatus = fpPreparator->PrepareData(settings);
    NNDataPreparator* preparator = fpPreparator;
    fpPreparator = nullptr;
    if (fStatus.IsError()) {
        delete preparator;
        return nullptr;
    }
    return preparator;
}

MLPAlgorithm* MLPFactory::CreateNeuralAlgorithm(MLPSettings& settings, MultiPassRecordIter& training,
                                                MultiPassRecordIter* test) {
    fStatus = AkStatus();
    if (!CheckCreate(settings, training, test)) return nullptr;
    CountTestSource(settings, test);
    settings.SetHasVarList(false);
    return Take(new MLPAlgorithm(settings, training, test));
}

MLPAlgorithm* MLPFactory::CreateNeuralAlgorithm(MLPSettings& settings, NNVarList& list, MultiPassRecordIter& training,
                                                MultiPassRecordIter* test, const std::valarray<double>* weights) {
    fStatus = AkStatus();
    if (!CheckCreate(settings, training, test)) return nullptr;
    std::vector<int> constant, invalid;
    if (!list.IsValidList(constant, invalid)) {
        fStatus = NNStatus::Error(NNStatus::kInvalidVarList);
        return nullptr;
    }
    if (list.GetNumInputs() != settings.GetNumInputs()) {
        fStatus = NNStatus::Error(NNStatus::kInputUnitsDiffer);
        return nullptr;
    }
    if (list.GetNOutputCats() != settings.GetNumOutCategories()) {
        fStatus = NNStatus::Error(NNStatus::kOutputCatsDiffer);
        return nullptr;
    }
    CountTestSource(settings, test);
    settings.SetHasVarList(true);
    NNDataPreparator* preparator = Prepare(list, settings, training, test);
    if (preparator == nullptr) return nullptr;
    MLPAlgorithm* algorithm = weights != nullptr ? new MLPAlgorithm(settings, preparator, *weights)
                                                 : new MLPAlgorithm(settings, preparator);
    return Take(algorithm);
}

MLPAlgorithm* MLPFactory::CreateNeuralAlgorithm(MLPSettings& settings, AkXML_820::AkVarList& dictionary,
                                                MultiPassRecordIter& training, MultiPassRecordIter* test,
                                                const std::valarray<double>* weights) {
    NNVarList list;
    if (!NNVarListAdapter::AkVarList2NNVarList(dictionary, list, settings.GetCorrection())) {
        fStatus = NNStatus::Error(NNStatus::kInvalidVarList);
        return nullptr;
    }
    return CreateNeuralAlgorithm(settings, list, training, test, weights);
}

template <typename Stream>
MLPAlgorithm* MLPFactory::Restore(Stream& in, MLPSettings& settings, const NNVarList* list,
                                  MultiPassRecordIter& training, MultiPassRecordIter* test) {
    if (list == nullptr) return Take(new MLPAlgorithm(in, settings, nullptr, &training, test));
    NNDataPreparator* preparator = Prepare(*list, settings, training, test);
    if (preparator == nullptr) return nullptr;
    return Take(new MLPAlgorithm(in, settings, preparator, preparator->GetTrainingIterator(),
                                 preparator->GetTestIterator()));
}

MLPAlgorithm* MLPFactory::RestoreNeuralAlgorithmFromBinary(std::fstream& in, MultiPassRecordIter& training,
                                                           MultiPassRecordIter* test) {
    fStatus = AkStatus();
    if (!SourcesHaveRecords(training, test)) return nullptr;
    if (!in.good()) {
        fStatus = NNStatus::Error(NNStatus::kRestoreStreamBad);
        return nullptr;
    }
    MLPSettings settings;
    NNVarList list;
    if (!ReadBlock(in, settings) || (settings.GetHasVarList() && !ReadBlock(in, list))) {
        fStatus = NNStatus::Error(NNStatus::kBinaryRestoreFailed);
        return nullptr;
    }
    return Restore(in, settings, settings.GetHasVarList() ? &list : nullptr, training, test);
}

MLPAlgorithm* MLPFactory::RestoreNeuralAlgorithmFromXML(std::ifstream& in, MultiPassRecordIter& training,
                                                        MultiPassRecordIter* test) {
    fStatus = AkStatus();
    if (!in.good()) {
        fStatus = NNStatus::Error(NNStatus::kRestoreStreamBad);
        return nullptr;
    }
    MLPSettings settings;
    NNVarList list;
    if (!AkXML_820::ParseStartXML(in) || !ReadBlock(in, settings) ||
        (settings.GetHasVarList() && !ReadBlock(in, list))) {
        fStatus = NNStatus::Error(NNStatus::kXMLRestoreFailed);
        return nullptr;
    }
    return Restore(in, settings, settings.GetHasVarList() ? &list : nullptr, training, test);
}

NNVarList* MLPFactory::RestoreNNVarListFromBinary(std::fstream& in) {
    fStatus = AkStatus();
    if (!in.good()) {
        fStatus = NNStatus::Error(NNStatus::kRestoreStreamBad);
        return nullptr;
    }
    fpKeptList.reset();
    fpKeptSettings.reset(new MLPSettings());
    if (!ReadBlock(in, *fpKeptSettings)) {
        fpKeptSettings.reset();
        fStatus = NNStatus::Error(NNStatus::kBinaryRestoreFailed);
        return nullptr;
    }
    if (!fpKeptSettings->GetHasVarList()) return nullptr;
    std::unique_ptr<NNVarList> list(new NNVarList());
    if (!ReadBlock(in, *list)) {
        fStatus = NNStatus::Error(NNStatus::kBinaryRestoreFailed);
        return nullptr;
    }
    fpKeptList = std::move(list);
    return fpKeptList.get();
}

NNVarList* MLPFactory::RestoreNNVarListFromXML(std::ifstream& in) {
    fStatus = AkStatus();
    if (!in.good()) {
        fStatus = NNStatus::Error(NNStatus::kRestoreStreamBad);
        return nullptr;
    }
    if (!AkXML_820::ParseStartXML(in)) {
        fStatus = NNStatus::Error(NNStatus::kXMLRestoreFailed);
        return nullptr;
    }
    fpKeptList.reset();
    fpKeptSettings.reset(new MLPSettings());
    if (!ReadBlock(in, *fpKeptSettings)) {
        fpKeptSettings.reset();
        fStatus = NNStatus::Error(NNStatus::kXMLRestoreFailed);
        return nullptr;
    }
    if (!fpKeptSettings->GetHasVarList()) return nullptr;
    std::unique_ptr<NNVarList> list(new NNVarList());
    if (!ReadBlock(in, *list)) {
        fStatus = NNStatus::Error(NNStatus::kXMLRestoreFailed);
        return nullptr;
    }
    fpKeptList = std::move(list);
    return fpKeptList.get();
}

template <typename Stream>
MLPAlgorithm* MLPFactory::Finish(Stream& in, MultiPassRecordIter& training, MultiPassRecordIter* test) {
    fStatus = AkStatus();
    if (!SourcesHaveRecords(training, test)) return nullptr;
    if (!in.good()) {
        fStatus = NNStatus::Error(NNStatus::kRestoreStreamBad);
        return nullptr;
    }
    if (!fpKeptSettings || (fpKeptSettings->GetHasVarList() && !fpKeptList)) {
        fStatus = NNStatus::Error(NNStatus::kRestoreIncomplete);
        return nullptr;
    }
    std::unique_ptr<MLPSettings> settings = std::move(fpKeptSettings);
    std::unique_ptr<NNVarList> list = std::move(fpKeptList);
    return Restore(in, *settings, list.get(), training, test);
}

MLPAlgorithm* MLPFactory::FinishRestoringAlgorithmFromBinary(std::fstream& in, MultiPassRecordIter& training,
                                                             MultiPassRecordIter* test) {
    return Finish(in, training, test);
}

MLPAlgorithm* MLPFactory::FinishRestoringAlgorithmFromXML(std::ifstream& in, MultiPassRecordIter& training,
                                                          MultiPassRecordIter* test) {
    return Finish(in, training, test);
}

} // namespace AkNeural_820
