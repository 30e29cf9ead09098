#ifndef KNNEVAL_KNNSCOREERROR_H
#define KNNEVAL_KNNSCOREERROR_H

#include <string>

namespace AkVelmoraScore_820 {

// The plug-in's own failure: a message and a level (4 a parser error, 3 a fatal parser error,
// 6 and 7 the settings document could not be read back). Thrown by value, caught by reference.
class KNNScoreError {
public:
    KNNScoreError(std::string message, int level) : fMessage(std::move(message)), fLevel(level) {}
    const std::string& GetMessage() const { return fMessage; }
    int GetLevel() const { return fLevel; }

private:
    std::string fMessage;
    int fLevel;
};

} // namespace AkVelmoraScore_820

#endif
