/*
 * Turns a model document into a scoring model by having a reader split it into temporary settings
 * and data files and running the plug-in library's builder over them. ParseFromTree drives the
 * work: it loads the library, lets BuildModel fill a new model, and removes both files whether
 * that succeeded, failed or threw. The translator owns the model until it is built, then hands it
 * to the caller. The factory stays with the translator.
 */
#include "knneval/KNNTranslator.h"

#include "knneval/KNNIter.h"
#include "knneval/KNNSax2Reader.h"
#include "knneval/KNNScoreError.h"
#include "knneval/KNNScoreModel.h"
#include "knneval/KNNTempFile.h"

#include "pmmlcore/FieldPrecision.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/TargetRescale.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreParserFactory.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VlmMessageIds.h"
#include "pmmlcore/XercesWrapper.h"

#include "statbase/core/AkPower.h"
#include "statbase/loading/AkDynamicLoadedLibrary.h"
#include "statbase/variables/AkContVar.h"
#include "xmlparse/AkSettingsParser.h"

#include <xercesc/dom/DOM.hpp>

#include <cfloat>
#include <fstream>
#include <memory>

XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {

namespace {

// What the refusals call the settings document the plug-in writes and reads back: its
// temporary file's path is the machine's, never a message's.
constexpr char kSettingsName[] = "the model's build settings";

// Replaces the first "%s" by plain text substitution, so a percent sign inside the name has no
// effect. A format without "%s" comes back unchanged.
std::string WithName(const char* format, const std::string& name) {
    std::string text(format);
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, name);
    return text;
}

// A bound the builder takes for "none": within 2^-52 of the largest finite number.
bool IsUnbounded(double bound, double extreme) { return ReVero_820::AkPower::AlmostEqual(bound, extreme, 1.0); }

// The builder rescales every continuous field of the dictionary by its range, except the case
// id and the focal field, and makes no model when a field has none. A DataField holds its range
// in an Interval: the first field without a finite bound is refused by name, so that the
// refusal says why the model cannot be rebuilt; nothing happens when every field has both.
void RefuseFieldWithoutRange(const AkXML_820::AkVarList& variables, const std::string& caseId,
                             const std::string& focal) {
    for (int i = 0; i < variables.Size(); ++i) {
        const auto* field = dynamic_cast<const AkXML_820::AkContVar*>(variables.GetVarAt(i));
        if (field == nullptr || field->GetMeasureLevel() != AkXML_820::IAkVariable::ContinuousLevel) continue;
        const std::string name = field->GetVariableName();
        if (name == caseId || name == focal) continue;
        // One open side is enough for refusal: a field running from 0 to DBL_MAX has no usable
        // range.
        if (IsUnbounded(field->GetMin(), -DBL_MAX) || IsUnbounded(field->GetMax(), DBL_MAX)) {
            RaiseMessage(VlmMessageId::kMissingDefinitionOfIn, "Interval", name, "DataDictionary");
        }
    }
}

} // namespace

KNNTranslator::KNNTranslator() : PMMLTranslator(std::string()) {}

KNNTranslator::~KNNTranslator() {
    // ParseFromTree sets fpModel to null when it returns the model, so this never frees one that a
    // caller has received.
    delete fpModel;
    delete fpFactory;
}

// The entry point is looked up before anything is freed, so a failed lookup leaves the former
// model and factory as they were. Success starts with an empty model, which keeps settings of an
// earlier parse out of the next one. BuildModel tests the factory itself.
bool KNNTranslator::LoadDllLibrary() {
    // Only the plug-in folder is searched, never the loader's path or the working directory.
    AkCommon_820::AkDynamicLoadedLibrary library("knnfit", 1);
    void* entry = library.GetSymbolAddress("GetAkFactory");
    if (entry == nullptr) return false;
    delete fpModel;
    fpModel = new KNNScoreModel();
    delete fpFactory;
    fpFactory = reinterpret_cast<GetAkFactoryFunction>(entry)();
    return true;
}

ScoreModel* KNNTranslator::ParseFromTree(std::istream& in, const std::string& encoding, const std::string& prefix) {
    ScoringLog::GetInstance()->TraceText(1, "Enter:%s", "ParseFromTree");
    bool built = false;
    try {
        if (LoadDllLibrary() && fpModel != nullptr)
            built = BuildModel(in, encoding.empty() ? std::string("UTF-8") : encoding, prefix);
    } catch (const KNNScoreError& e) {
        // BuildModel stored the file names in members so that they can be removed here, after its
        // own locals are gone. The error is then rethrown as a VlmException that carries the
        // original text as its detail; exceptions of other types pass through the next handler
        // unchanged.
        KNNRemoveTempFile(fSettingsName);
        KNNRemoveTempFile(fDataName);
        delete fpModel;
        fpModel = nullptr;
        VlmException error(&gErrorFormater);
        error.PutErrorMessage(VlmMessageId::kBuildModelFailed);
        error.SetDetail(e.GetMessage());
        throw error;
    } catch (...) {
        KNNRemoveTempFile(fSettingsName);
        KNNRemoveTempFile(fDataName);
        delete fpModel;
        fpModel = nullptr;
        throw;
    }
    KNNRemoveTempFile(fSettingsName);
    KNNRemoveTempFile(fDataName);
    if (!built) {
        delete fpModel;
        fpModel = nullptr;
        RaiseMessage(VlmMessageId::kBuildModelFailed);
    }
    ScoringLog::GetInstance()->TraceText(1, "Exit:%s", "ParseFromTree");
    // Clearing the member passes ownership to the caller; otherwise the destructor or the next
    // load would delete a model in use.
    KNNScoreModel* model = fpModel;
    fpModel = nullptr;
    return model;
}

// Works in a fixed order: split the document, read the variables, create the algorithm, attach
// dictionaries and roles, then train. Failures with a text of their own throw; the others return
// false, which ParseFromTree turns into a general build failure.
bool KNNTranslator::BuildModel(std::istream& in, const std::string& encoding, const std::string& prefix) {
    KNNScoreParser::KNNSax2Reader reader;
    bool opened = false;
    try {
        opened = reader.open(in, encoding, prefix);
    } catch (...) {
        // The names are needed even when open throws, because files may exist by then and the
        // reader is destroyed as the exception leaves.
        fSettingsName = reader.GetXmlFileName();
        fDataName = reader.GetDataFileName();
        throw;
    }
    fSettingsName = reader.GetXmlFileName();
    fDataName = reader.GetDataFileName();
    if (!opened) {
        // The message may be null, and a std::string must not be built from a null pointer.
        const char* message = reader.GetErrorMessage();
        throw KNNScoreError(message != nullptr ? message : "", reader.GetErrorLevel());
    }
    const std::vector<std::string> columns = reader.GetVarNames();

    AkXML_820::AkVarList variables;
    std::string caseLabel;
    std::string caseId;
    std::string focal;
    {
        std::ifstream settings(fSettingsName, std::ios::in | std::ios::binary);
        AkXML_820::AkSettingsParser parser;
        // A file that cannot be opened is passed over here; the test on the second stream below
        // ends the build.
        if (settings.is_open()) {
            if (parser.ParseToDOM(settings).IsError())
                throw KNNScoreError(WithName("Parser DOM Tree from '%s' error", kSettingsName), 6);
            if (parser.FillVarList(variables, false).IsError())
                throw KNNScoreError(WithName("Get VarList from '%s' error", kSettingsName), 7);
            if (parser.FillTransDict(variables).IsError())
                throw KNNScoreError(WithName("Get VarList from '%s' error", kSettingsName), 7);
            if (parser.GetParameter("CaseLabelVar", caseLabel).IsError())
                throw KNNScoreError(WithName("Get CaseLabelVar from '%s' error", kSettingsName), 7);
            // Absent from a document's own build task: no field is exempt from the range check.
            (void)parser.GetParameter("CaseIDVar", caseId);
            (void)parser.GetParameter("FocalVar", focal);
        }
    }
    if (fpFactory == nullptr || fpFactory->GetStatus().IsError()) return false;

    {
        // A second stream is opened because the parser has already read from the first, and the
        // factory gets the document from its beginning.
        std::ifstream settings(fSettingsName, std::ios::in | std::ios::binary);
        if (!settings.good()) return false;
        fpModel->SetAlgorithm(fpFactory->CreateAkAlgorithm(settings));
        fpModel->SetVarList(variables);
    }
    // SetAlgorithm ignores a null, so a failed creation still shows as a null algorithm on this
    // new model. If no field is refused by name, the null test before training returns false.
    if (fpModel->GetAlgorithm() == nullptr) RefuseFieldWithoutRange(variables, caseId, focal);

    ScoreDictionary* dictionary = nullptr;
    TransformationDictionary* transformations = nullptr;
    // Either dictionary may come back null when the settings lack its section, so the lookups
    // below test for that.
    ParseXMLDictionary(fSettingsName, dictionary, transformations);
    fpModel->SetScoreDictionary(dictionary);
    fpModel->SetTransformationScoreDictionary(transformations);

    const std::string& predicted = reader.GetPredictedVar();
    // Without a predicted field the target is null, and GetModelType then reports a model without
    // target.
    fpModel->SetTargetVar(predicted.empty() || dictionary == nullptr ? nullptr : dictionary->GetVar(predicted));
    // A continuous prediction passes through its Target (bounds, rescaling, cast): the Target
    // of the predicted field, else one without "field".
    {
        const std::vector<std::pair<std::string, std::string>>* chosen = nullptr;
        for (const auto& target : reader.GetTargets()) {
            std::string field;
            for (const auto& [name, value] : target)
                if (name == "field") field = value;
            if (field == predicted) {
                chosen = &target;
                break;
            }
            // Only the first Target without a field is remembered, and the search goes on because
            // an exact match replaces it. For predicted field "y", the list (no field), "x", "y"
            // ends with the third; without "y" it ends with the first.
            if (field.empty() && chosen == nullptr) chosen = &target;
        }
        if (chosen != nullptr && !predicted.empty()) {
            // An absent attribute gives an empty text.
            const auto text = [chosen](const char* attribute) {
                for (const auto& [name, value] : *chosen)
                    if (name == attribute) return value;
                return std::string();
            };
            fpModel->SetTargetRescale(TargetRescale::FromTexts(text("rescaleFactor"), text("rescaleConstant"), text("min"),
                                                               text("max"), text("castInteger")));
        }
    }
    for (const std::string& name : reader.GetPredictorVars()) {
        if (dictionary != nullptr && dictionary->GetVar(name) != nullptr) continue;
        if (transformations != nullptr) {
            // A predictor outside the data dictionary can only be a derived one, so GetScore is
            // told to compute derived values. A name found in neither dictionary is refused below.
            fpModel->SetNeedDerivedPredictor(true);
            if (transformations->GetVar(name) != nullptr) continue;
        }
        RaiseMessage(VlmMessageId::kMissingVariableInEither, name, "DataDictionary", "TransformationDictionary");
    }
    fpModel->SetPredictorVars(reader.GetPredictorVars());
    // This must follow SetVarList, since the encoder of the case label is looked up in that list.
    fpModel->SetCaseLabelVar(caseLabel);

    // A float field's numbers are held in single precision, in the training instances as in
    // the scored records, so that a record equal to a training case lies at distance 0.
    std::vector<unsigned char> single(static_cast<size_t>(variables.Size()), 0);
    // The flags go by position in the variable list, the same index under which
    // GetRecordFromScoreCase reads them. A variable found in neither dictionary keeps 0 and stays
    // in double precision.
    for (int v = 0; v < variables.Size(); ++v) {
        const std::string& name = variables.GetVarAt(v)->GetVariableName();
        const ScoreDictVar* field = dictionary != nullptr ? dictionary->GetVar(name) : nullptr;
        if (field == nullptr && transformations != nullptr) field = transformations->GetVar(name);
        single[static_cast<size_t>(v)] = field != nullptr && HoldsSinglePrecision(*field);
    }
    fpModel->SetSinglePrecisionVars(single);

    KNNIter::CSVRecordIterator training(variables, fDataName, columns, true);
    // The training encoder gets the same flags as the model, and gets them before the builder
    // reads its first record.
    training.GetEncoder()->SetSinglePrecisionVars(single);
    training.SetDelimiter(';', '\\');
    if (training.Open() != 0) return false;
    AkCommon_820::IAkAlgorithm* algorithm = fpModel->GetAlgorithm();
    if (algorithm == nullptr) return false;
    algorithm->BuildModel(training, nullptr);
    // A bad record ends the builder's pass early: a model of part of the data is no model.
    if (training.GetFailReason() == KNNIter::kReasonBadRecord)
        throw KNNScoreError("Bad record in the training data.", 3);
    // The algorithm's own state decides the outcome; a false here reaches the caller as a build
    // failure.
    return algorithm->IsModelBuilt();
}

void KNNTranslator::ParseXMLDictionary(const std::string& fileName, ScoreDictionary*& dictionary,
                                       TransformationDictionary*& transformations) {
    dictionary = nullptr;
    transformations = nullptr;
    std::ifstream in(fileName, std::ios::in | std::ios::binary);
    if (!in.is_open()) RaiseMessage(VlmMessageId::kCannotOpenPmmlFile, std::string(kSettingsName));
    ScoreDOMParser* rawParser = ScoreParserFactory::MakeDOMParser();
    DOMDocument* document = GetDocElement(rawParser, in);
    // A Xerces parser owns the document it produced, so it is held until the function ends, while
    // root and its children are still read.
    std::unique_ptr<ScoreDOMParser> parser(rawParser);
    DOMElement* root = document != nullptr ? document->getDocumentElement() : nullptr;
    if (root == nullptr) RaiseMessage(VlmMessageId::kNoRootElementInFile, std::string(kSettingsName));
    if (!IsEqual(root->getTagName(), "PMML")) RaiseMessage(VlmMessageId::kInvalidTopElement, "", "PMML");
    // The data dictionary comes first because the transformations are parsed against it.
    if (DOMElement* data = GetChildByTag(root, "DataDictionary")) dictionary = ParseDictionary(data, true);
    try {
        if (DOMElement* derived = GetChildByTag(root, "TransformationDictionary"))
            transformations = HandleTransformationDictionary(derived, dictionary);
    } catch (...) {
        // The caller has not yet attached the dictionary to the model, so it is freed here, and
        // the null keeps the caller's reference from pointing at freed memory.
        delete dictionary;
        dictionary = nullptr;
        throw;
    }
}

} // namespace AkVelmoraScore_820
