#ifndef TSEVAL_TESTS_TSDOCUMENTS_H
#define TSEVAL_TESTS_TSDOCUMENTS_H

// Time-series documents read through the model factory, and records of the order field.

#include "TsTestSupport.h"

#include "ThrownMessage.h"
#include "tseval/TimeSeriesModel.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace tstest {

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string DocumentText(const std::string& name) {
    return ReadText(std::string(AK_SOURCE_TESTS_DIR) + "/data/documents/" + name);
}

// The model of a document text; throws the translator's VlmException.
inline std::unique_ptr<AkVelmoraScore_820::TimeSeriesModel> Translate(const std::string& text) {
    using namespace AkVelmoraScore_820;
    EXPECT_TRUE(VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR));
    std::istringstream in(text);
    std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, {"TimeSeriesModel"}, "UTF-8"));
    auto* ts = dynamic_cast<TimeSeriesModel*>(model.get());
    EXPECT_NE(nullptr, ts);
    if (ts == nullptr) return nullptr;
    model.release();
    return std::unique_ptr<TimeSeriesModel>(ts);
}

// "ok" or the message the translation throws.
inline std::string TranslateOutcome(const std::string& text) {
    return thrown::Outcome([&text] { Translate(text); });
}

inline std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A record holding the order field h (the system-missing value for a missing h).
inline AkVelmoraScore_820::CaseRecord OrderRecord(double h, const std::string& name = "h") {
    AkVelmoraScore_820::CaseRecord record;
    record.Add(name, new AkVelmoraScore_820::NumericValue(h));
    return record;
}

} // namespace tstest

#endif
