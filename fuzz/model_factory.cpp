// Fuzz target: the scoring core's model factory over documents of every model plug-in. Each
// input is handed to ModelFactory::MakeModelFromXML with the names of every plug-in; a model
// that is built scores two records (every data field given a value, then every field missing),
// as a score parser would. A refusal (VlmException) is an expected answer.
//
// The nearest-neighbour plug-in is left out of the names list: it rebuilds its model through
// the builder and temporary files, which no in-process fuzz run can afford per input.

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"
#include "xmlparse/AkXPlatformInit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace AkVelmoraScore_820;

namespace {

const std::vector<std::string> kModelNames = {
    "TreeModel",       "GeneralRegressionModel", "RegressionModel",    "MiningModel",
    "NeuralNetwork",   "NaiveBayesModel",        "BayesNetModel",      "ClusteringModel",
    "SupportVectorMachineModel", "RuleSetModel", "AssociationModel",   "AssociationModelLattice",
    "SeqAssociationLattice",     "TimeSeriesModel", "discriminant-model",
};

void Score(ScoreModel& model, bool missing) {
    ScoreDictionary* dictionary = model.GetDictionary();
    if (dictionary == nullptr) return;
    CaseRecord record;
    for (const ScoreDictVar* var : dictionary->GetScoreDictVars()) {
        if (missing) {
            record.Add(var->GetName(), new NumericValue(NumericValue::GetSysmisValue()));
        } else if (var->GetVarType() == ScoreDictVar::STRING_VAR) {
            record.Add(var->GetName(), new StringValue("a"));
        } else {
            record.Add(var->GetName(), new NumericValue(1.5));
        }
    }
    ScoreResult* result = nullptr;
    (void)model.GetScore(&record, result, false);
    delete result;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The factory initialises the XML library for each document and terminates it again; the
    // first initialisation of a process builds the library's character tables, which took most
    // of the time of every input. Holding the library open for the run, as a host that scores
    // many documents does, leaves the time to the readers under test.
    static AkXML_820::AkXPlatformInit platform;
    if (!platform.IsOK()) std::abort();
    if (!VlmDynamicLoadedLibrary::SetPluginFolder(AK_FUZZ_PLUGIN_DIR)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::unique_ptr<ScoreModel> model;
    try {
        model.reset(ModelFactory::MakeModelFromXML(in, kModelNames, "UTF-8"));
    } catch (const VlmException&) {
        return 0;
    }
    if (model == nullptr) return 0;
    Score(*model, false);
    Score(*model, true);
    return 0;
}
