#ifndef KNNEVAL_KNNTRANSLATOR_H
#define KNNEVAL_KNNTRANSLATOR_H

#include "pmmlcore/PMMLTranslator.h"

#include "statbase/protocol/IAkFactory.h"

#include <istream>
#include <string>

namespace AkVelmoraScore_820 {

class KNNScoreModel;
class ScoreDictionary;
class TransformationDictionary;

// Translator of NearestNeighborModel documents. It does not score from the document: it turns
// the document into the builder's settings document and training data (temporary files,
// removed on every path), rebuilds the model through knnfit's factory and wraps the built
// algorithm in a KNNScoreModel. Only the stream form with a temporary-file prefix builds.
class KNNTranslator : public PMMLTranslator {
public:
    KNNTranslator();
    ~KNNTranslator() override;
    KNNTranslator(const KNNTranslator&) = delete;
    KNNTranslator& operator=(const KNNTranslator&) = delete;

    using PMMLTranslator::ParseFromTree;
    // A new model owned by the caller; throws VlmException (260304 when the build fails).
    ScoreModel* ParseFromTree(std::istream& in, const std::string& encoding, const std::string& prefix) override;

    // Binds knnfit's factory from the plug-in folder; true when its entry was found and called.
    bool LoadDllLibrary();
    bool BuildModel(std::istream& in, const std::string& encoding, const std::string& prefix);
    void ParseXMLDictionary(const std::string& fileName, ScoreDictionary*& dictionary,
                            TransformationDictionary*& transformations);

    const std::string& GetXmlFileName() const { return fSettingsName; }
    const std::string& GetDataFileName() const { return fDataName; }

private:
    KNNScoreModel* fpModel = nullptr;
    ::IAkFactory* fpFactory = nullptr;
    std::string fSettingsName;
    std::string fDataName;
};

} // namespace AkVelmoraScore_820

#endif
