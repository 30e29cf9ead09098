#ifndef NEURALFIT_TESTS_NNNETWORKSUPPORT_H
#define NEURALFIT_TESTS_NNNETWORKSUPPORT_H

// Helpers of the network and optimizer tests: perceptron settings of a given shape, and the
// reference files that tools/refgen writes (keyword lines of numbers).

#include "neuralfit/settings/MLPSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace nntest {

inline std::string NetworkDataPath(const char* name) { return std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name; }

// Perceptron settings: inputs, the targets' unit counts (1 for a continuous target), the
// hidden layer sizes and the activations.
inline AkNeural_820::MLPSettings MakeSettings(int inputs, const std::vector<int>& categories,
                                              const std::vector<int>& hidden,
                                              AkNNCommon_820::ActivationFunction hiddenActivation,
                                              AkNNCommon_820::ActivationFunction outputActivation) {
    AkNeural_820::MLPSettings settings(inputs, categories, 100);
    settings.SetNumHiddenLayers(static_cast<int>(hidden.size()));
    for (std::size_t l = 0; l < hidden.size(); ++l) settings.SetNumHiddenUnits(hidden[l], static_cast<int>(l) + 1);
    settings.SetActivFnHiddenLayer(hiddenActivation);
    settings.SetActivFnOutputLayer(outputActivation);
    return settings;
}

// One keyword line of a reference file: the keyword, the words after it and their numbers.
struct GoldenLine {
    std::string key;
    std::vector<std::string> words;
    std::vector<double> Numbers(std::size_t from = 0) const {
        std::vector<double> v;
        for (std::size_t i = from; i < words.size(); ++i) v.push_back(std::stod(words[i]));
        return v;
    }
};

inline std::vector<GoldenLine> ReadGolden(const char* name) {
    std::ifstream in(NetworkDataPath(name));
    EXPECT_TRUE(in.good()) << name;
    std::vector<GoldenLine> lines;
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream words(text);
        GoldenLine line;
        words >> line.key;
        std::string word;
        while (words >> word) line.words.push_back(word);
        if (!line.key.empty()) lines.push_back(line);
    }
    return lines;
}

} // namespace nntest

#endif
