#ifndef AK_TESTSUPPORT_DISPLAYCAPTURE_H
#define AK_TESTSUPPORT_DISPLAYCAPTURE_H

#include "statbase/core/AkDisplay.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace displaytest {

// The text the function writes to the display stream.
template <typename F>
std::string Captured(F f) {
    std::ostringstream out;
    std::ostream* saved = AkDisplay_820::GetOutStream();
    AkDisplay_820::SetOutStream(out);
    f();
    if (saved != nullptr) AkDisplay_820::SetOutStream(*saved);
    return out.str();
}

// Expects each label in the text, each after the one before.
inline void ExpectInOrder(const std::string& text, const std::vector<std::string>& labels) {
    std::size_t at = 0;
    for (const std::string& label : labels) {
        const std::size_t found = text.find(label, at);
        ASSERT_NE(found, std::string::npos) << label << " in\n" << text;
        at = found + label.size();
    }
}

// A fixture that sends the display stream to out_ while each test runs.
class DisplayToString : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = AkDisplay_820::GetOutStream();
        AkDisplay_820::SetOutStream(out_);
    }
    void TearDown() override {
        if (saved_ != nullptr) AkDisplay_820::SetOutStream(*saved_);
    }
    // What was written since the last call.
    std::string Take() {
        std::string s = out_.str();
        out_.str("");
        return s;
    }

    std::ostream* saved_ = nullptr;
    std::ostringstream out_;
};

} // namespace displaytest

#endif
