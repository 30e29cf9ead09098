#ifndef REGEVAL_TESTS_REGEVALDOCUMENTS_H
#define REGEVAL_TESTS_REGEVALDOCUMENTS_H

// Helpers of the regression plug-in's tests: RegressionModel documents written from a few
// parts, built through the model factory and the plug-in, and records of named values.

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace regevaltest {

using namespace AkVelmoraScore_820;

// A PMML 4.1 document holding one RegressionModel: the data fields, then the model element's
// attributes and content (mining schema and tables).
inline std::string Document(const std::string& dataFields, const std::string& modelAttributes,
                            const std::string& modelContent, const std::string& version = "4.1",
                            const std::string& beforeModel = "") {
    return "<?xml version=\"1.0\"?>\n<PMML version=\"" + version +
           "\">\n<Header><Application name=\"test\" version=\"7.5\"/></Header>\n"
           "<DataDictionary>\n" +
           dataFields + "</DataDictionary>\n" + beforeModel + "<RegressionModel " + modelAttributes + ">\n" +
           modelContent + "</RegressionModel>\n</PMML>\n";
}

// A continuous double field, and a categorical field with its categories.
inline std::string Continuous(const std::string& name) {
    return "<DataField name=\"" + name + "\" optype=\"continuous\" dataType=\"double\"/>\n";
}
inline std::string Categorical(const std::string& name, const std::string& type, const std::vector<std::string>& values,
                               const std::string& optype = "categorical") {
    std::string text = "<DataField name=\"" + name + "\" optype=\"" + optype + "\" dataType=\"" + type + "\">";
    for (const std::string& v : values) text += "<Value value=\"" + v + "\"/>";
    return text + "</DataField>\n";
}

// A mining schema of active fields and one predicted field.
inline std::string Schema(const std::vector<std::string>& active, const std::string& target,
                          const std::string& extra = "") {
    std::string text = "<MiningSchema>";
    for (const std::string& name : active) text += "<MiningField name=\"" + name + "\"/>";
    return text + "<MiningField name=\"" + target + "\" usageType=\"predicted\"/>" + extra + "</MiningSchema>\n";
}

// The model built from the document text through the factory; throws the factory's
// VlmException.
inline std::unique_ptr<ScoreModel> Build(const std::string& document) {
    VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR);
    std::istringstream in(document);
    return std::unique_ptr<ScoreModel>(ModelFactory::MakeModelFromXML(in, {"RegressionModel"}, "UTF-8"));
}

// A record of named numbers and texts, in the order given.
struct Field {
    std::string name;
    bool numeric;
    double number;
    std::string text;
};
inline Field Num(const std::string& name, double x) { return {name, true, x, ""}; }
inline Field Text(const std::string& name, const std::string& text) { return {name, false, 0.0, text}; }

inline std::unique_ptr<CaseRecord> Record(const std::vector<Field>& fields) {
    auto record = std::make_unique<CaseRecord>();
    for (const Field& f : fields) {
        if (f.numeric) {
            record->Add(f.name, new NumericValue(f.number));
        } else {
            record->Add(f.name, new StringValue(f.text));
        }
    }
    return record;
}

// The result a caller keeps across calls, deleted at the end.
struct OwnedResult {
    ScoreResult* result = nullptr;
    ~OwnedResult() { delete result; }
};

} // namespace regevaltest

#endif
