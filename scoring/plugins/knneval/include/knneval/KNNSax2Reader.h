#ifndef KNNEVAL_KNNSAX2READER_H
#define KNNEVAL_KNNSAX2READER_H

#include <istream>
#include <string>
#include <utility>
#include <vector>

namespace AkVelmoraScore_820 {

class KnnParserHandlers;

namespace KNNScoreParser {

// Converts a NearestNeighborModel document into the builder's settings document and training
// data file: first inspects the document as a DOM (the checks and the settings of a generated
// build task), then runs one SAX pass through KnnParserHandlers. Both parses use the
// foundation's hardened parsers (no external entity, no DTD fetch, bounded expansion).
class KNNSax2Reader {
public:
    KNNSax2Reader() = default;
    KNNSax2Reader(const KNNSax2Reader&) = delete;
    KNNSax2Reader& operator=(const KNNSax2Reader&) = delete;

    // True when the SAX pass ended without error. Throws VlmException for the document errors
    // of the inspection (and a line break in a training value); the temporary file names are
    // known as soon as the files exist, whatever the outcome.
    bool open(std::istream& in, const std::string& encoding, const std::string& prefix);

    std::string GetXmlFileName() const { return fSettingsName; }
    std::string GetDataFileName() const { return fDataName; }
    const char* GetErrorMessage() const { return fError.empty() ? nullptr : fError.c_str(); }
    int GetErrorLevel() const { return fErrorLevel; }
    int GetVarNum() const { return fVarNum; }
    const std::vector<std::string>& GetPredictorVars() const { return fvPredictors; }
    const std::string& GetPredictedVar() const { return fPredicted; }
    /// The attribute texts of the model's Target elements (name, value), in document order.
    const std::vector<std::vector<std::pair<std::string, std::string>>>& GetTargets() const { return fvTargets; }
    std::vector<std::string> GetVarNames() const { return fvVarNames; }

private:
    void Inspect(std::istream& in, KnnParserHandlers*& handlers, const std::string& encoding,
                 const std::string& prefix);

    std::string fSettingsName;
    std::string fDataName;
    std::string fError;
    int fErrorLevel = 0;
    std::vector<std::vector<std::pair<std::string, std::string>>> fvTargets;
    int fVarNum = 0;
    std::vector<std::string> fvPredictors;
    std::string fPredicted;
    std::vector<std::string> fvVarNames;
};

} // namespace KNNScoreParser
} // namespace AkVelmoraScore_820

#endif
