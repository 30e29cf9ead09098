#ifndef NEURALFIT_NNALGORITHMFACTORY_H
#define NEURALFIT_NNALGORITHMFACTORY_H

#include "statbase/core/AkStatus.h"
#include "statbase/core/RecordIterator.h"

#include <fstream>
#include <memory>
#include <valarray>

namespace AkXML_820 {
class AkVarList;
}

namespace AkNeural_820 {

class NNDataPreparator;
class NNVarList;

/// The host's entry point for one kind of network (the settings and algorithm classes of
/// that kind): creates an algorithm from encoded records, a neural variable list or the
/// statbase dictionary, and restores one from a saved training state in one step or in two
/// (the first hands the restored variable list to the host before any data are read). A null
/// result comes with its reason in GetStatus.
template <typename Settings, typename Algorithm>
class NNAlgorithmFactory {
public:
    NNAlgorithmFactory();
    ~NNAlgorithmFactory();
    NNAlgorithmFactory(const NNAlgorithmFactory&) = delete;
    NNAlgorithmFactory& operator=(const NNAlgorithmFactory&) = delete;

    Algorithm* CreateNeuralAlgorithm(Settings& settings, AkCommon_820::MultiPassRecordIter& training,
                                        AkCommon_820::MultiPassRecordIter* test);
    Algorithm* CreateNeuralAlgorithm(Settings& settings, NNVarList& list,
                                        AkCommon_820::MultiPassRecordIter& training,
                                        AkCommon_820::MultiPassRecordIter* test, const std::valarray<double>* weights);
    /// 50009 when the dictionary cannot be converted.
    Algorithm* CreateNeuralAlgorithm(Settings& settings, AkXML_820::AkVarList& dictionary,
                                        AkCommon_820::MultiPassRecordIter& training,
                                        AkCommon_820::MultiPassRecordIter* test, const std::valarray<double>* weights);
    Algorithm* RestoreNeuralAlgorithmFromBinary(std::fstream& in, AkCommon_820::MultiPassRecordIter& training,
                                                   AkCommon_820::MultiPassRecordIter* test);
    /// 50007 also when the prolog is not that of a savexml document.
    Algorithm* RestoreNeuralAlgorithmFromXML(std::ifstream& in, AkCommon_820::MultiPassRecordIter& training,
                                                AkCommon_820::MultiPassRecordIter* test);
    /// First step: the settings are kept and the variable list is returned (owned by the
    /// factory until the second step); null with OK when the state holds no list.
    NNVarList* RestoreNNVarListFromBinary(std::fstream& in);
    NNVarList* RestoreNNVarListFromXML(std::ifstream& in);
    /// Second step: 50017 (the kept objects stay) when the first step left nothing usable;
    /// otherwise the kept objects are deleted whatever the result.
    Algorithm* FinishRestoringAlgorithmFromBinary(std::fstream& in, AkCommon_820::MultiPassRecordIter& training,
                                                     AkCommon_820::MultiPassRecordIter* test);
    Algorithm* FinishRestoringAlgorithmFromXML(std::ifstream& in, AkCommon_820::MultiPassRecordIter& training,
                                                  AkCommon_820::MultiPassRecordIter* test);
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

private:
    // 50014 / 50015 checks of the sources; false with the status set.
    bool SourcesHaveRecords(AkCommon_820::MultiPassRecordIter& training, AkCommon_820::MultiPassRecordIter* test);
    bool CheckCreate(Settings& settings, AkCommon_820::MultiPassRecordIter& training,
                     AkCommon_820::MultiPassRecordIter* test);
    // A preparator over the list that has prepared its data; null (status set) on an error.
    NNDataPreparator* Prepare(const NNVarList& list, Settings& settings,
                              AkCommon_820::MultiPassRecordIter& training, AkCommon_820::MultiPassRecordIter* test);
    // The algorithm's status becomes the factory's; an error deletes it.
    Algorithm* Take(Algorithm* algorithm);
    // The restore constructors of the two forms over the stream.
    template <typename Stream>
    Algorithm* Restore(Stream& in, Settings& settings, const NNVarList* list,
                          AkCommon_820::MultiPassRecordIter& training, AkCommon_820::MultiPassRecordIter* test);
    template <typename Stream>
    Algorithm* Finish(Stream& in, AkCommon_820::MultiPassRecordIter& training,
                         AkCommon_820::MultiPassRecordIter* test);

    Algorithm* fpAlgorithm;
    NNDataPreparator* fpPreparator;
    std::unique_ptr<NNVarList> fpKeptList;
    std::unique_ptr<Settings> fpKeptSettings;
    AkCommon_820::AkStatus fStatus;
};

} // namespace AkNeural_820

#endif
