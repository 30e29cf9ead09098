#ifndef GENREGEVAL_TESTS_GENREGREADINGFIXTURE_H
#define GENREGEVAL_TESTS_GENREGREADINGFIXTURE_H

// A GeneralRegressionModel fragment parsed with a small data dictionary (and optionally derived
// fields), a model of the kind's class holding that dictionary, and the reading state a
// translation would have reached before the model settings: for tests of single translator
// steps without the whole translation.
#include "ParsedDocument.h"
#include "genregeval/BLRModel.h"
#include "genregeval/CoxRegModel.h"
#include "genregeval/GZLRModel.h"
#include "genregeval/GeneralRegressionTranslator.h"
#include "genregeval/MLRModel.h"
#include "genregeval/OGZLRModel.h"
#include "genregeval/ORModel.h"
#include "pmmlcore/BaseTranslator.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/TransformationDictionary.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace genregtest {

using namespace AkVelmoraScore_820;

// y: continuous target; n: continuous (trials); off: continuous; g: categorical with two values;
// t, t0: times; id: subject; s: stratum (numeric categories); z: an unused field.
constexpr const char* kFields =
    "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"n\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"off\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"g\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/><Value value=\"b\"/>"
    "</DataField>"
    "<DataField name=\"t\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"t0\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"id\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"s\" optype=\"categorical\" dataType=\"double\"><Value value=\"1\"/><Value value=\"2\"/>"
    "</DataField>"
    "<DataField name=\"z\" optype=\"continuous\" dataType=\"double\"/>";

// A derived field "dOff" (the offset on another scale) for the marking of derived predictors.
constexpr const char* kDerived =
    "<TransformationDictionary><DerivedField name=\"dOff\" optype=\"continuous\" dataType=\"double\">"
    "<FieldRef field=\"off\"/></DerivedField></TransformationDictionary>";

inline RegressionModel* NewModel(int kind) {
    return GeneralRegressionTranslator::CreateModel(kind, "");
}

// modelAttributes and modelContent go inside the GeneralRegressionModel element. The mining
// schema's roles are given by hand: y the target, z unused (role 0), the rest predictors.
class Fragment {
    // First: the parser platform outlives the translator's transcoder.
    ParsedDocument fDoc;

public:
    Fragment(int kind, GenRegVersionClass version, const std::string& modelAttributes,
             const std::string& modelContent, bool withDerived = false)
        : fDoc("<PMML version=\"" + std::string(version == kGenRegVersion3 ? "3.2" : "4.1") +
               "\"><DataDictionary>" + kFields + "</DataDictionary>" + (withDerived ? kDerived : "") +
               "<GeneralRegressionModel " + modelAttributes + ">" + modelContent + "</GeneralRegressionModel></PMML>") {
        translator.CreateTranscoder("UTF-8");
        fpModel.reset(NewModel(kind));
        reading.model = fpModel.get();
        reading.modelKind = kind;
        reading.versionClass = version;
        reading.root = fDoc.Root();
        reading.modelElement = BaseTranslator::GetChildByTag(fDoc.Root(), "GeneralRegressionModel");
        ScoreDictionary* data =
            translator.ParseDictionary(BaseTranslator::GetChildByTag(fDoc.Root(), "DataDictionary"), true);
        fpModel->SetScoreDictionary(data);
        reading.dataDict = data;
        if (withDerived) {
            TransformationDictionary* derived = translator.HandleTransformationDictionary(
                BaseTranslator::GetChildByTag(fDoc.Root(), "TransformationDictionary"), data);
            fpModel->SetTransformationScoreDictionary(derived);
            reading.transformDict = derived;
        }
        for (const char* name : {"n", "off", "g", "t", "t0", "id", "s"}) {
            fpModel->SetVarRole(name, ScoreModel::kRolePredictor);
        }
        fpModel->SetVarRole("y", ScoreModel::kRoleTarget);
        fpModel->SetVarRole("z", ScoreModel::kRoleNone);
    }

    template <typename Model>
    Model& As() {
        return *dynamic_cast<Model*>(fpModel.get());
    }
    RegressionModel& Model() { return *fpModel; }
    XERCES_CPP_NAMESPACE::DOMElement* Child(const std::string& tag) {
        return BaseTranslator::GetChildByTag(reading.modelElement, tag);
    }

    GeneralRegressionTranslator translator;
    GenRegReading reading;

private:
    std::unique_ptr<RegressionModel> fpModel;
};

inline std::string Ext(const std::string& name, const std::string& value) {
    return "<Extension extender=\"x\" name=\"" + name + "\" value=\"" + value + "\"/>";
}

} // namespace genregtest

#endif
