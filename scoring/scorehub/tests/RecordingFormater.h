/*
 * Keeps the ids and texts of formatted messages in call order, so a test can compare them with
 * what it expects. Format fills the two lists together and answers with a fixed text, while a call
 * of either variadic form fails the running test.
 */
#ifndef SCOREHUB_TESTS_RECORDINGFORMATER_H
#define SCOREHUB_TESTS_RECORDINGFORMATER_H

#include "scorehub/diag/MessageCollector.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

/// A formatter that records what reaches Format; every message takes up to three texts.
class RecordingFormater : public ScoreContext::IErrorFormater {
public:
    virtual ~RecordingFormater() = default;
    std::string VFormatN(int, int, va_list) override {
        ADD_FAILURE() << "the C variadic form must not be used";
        return {};
    }
    std::string FormatN(int, int, ...) override {
        ADD_FAILURE() << "the C variadic form must not be used";
        return {};
    }
    std::string Format(int id, const std::vector<std::string>& params) override {
        fIds.push_back(id);
        fParams.push_back(params);
        return "formatted";
    }
    int GetParameterNumber(int) override { return 3; }
    bool LoadMessages(int, const ScoreContext::MessageItem*) override { return false; }

    // Entry i of both lists comes from the same call.
    std::vector<int> fIds;
    std::vector<std::vector<std::string>> fParams;
};

#endif
