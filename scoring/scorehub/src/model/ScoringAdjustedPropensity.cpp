/*
 * Computes propensities for flag targets: the raw one restates the prediction's probability as
 * that of the true category, and the adjusted one sends the raw value through a small network with
 * one tanh hidden layer. InitAdjustedTransformation reads the network's weights from an XML
 * document and sets fAdjusted when they are usable; without that flag ComputeAdjustedPropensity
 * returns an error. Both compute methods write their result into the record, and the adjusted one
 * runs the raw one first to get its input.
 */
#include "scorehub/model/ScoringAdjustedPropensity.h"

#include "scorehub/ScoringStatus.h"
#include "scorehub/diag/ScoringMutex.h"
#include "scorehub/vocab/AkScoreTags.h"
#include "scorehub/vocab/AkScoringTags.h"
#include "scorehub/xml/ScoringBaseParser.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/IAkEncoder.h"
#include "xmlparse/AkXInputSource.h"
#include "xmlparse/AkXPlatformInit.h"
#include "xmlparse/AkXSafeParser.h"

#include <xercesc/dom/DOM.hpp>

#include <cmath>
#include <memory>

namespace AkScoring_820 {

using AkCommon_820::AkStatus;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
XERCES_CPP_NAMESPACE_USE

namespace {

// A reader of the network's texts, converted through the settings' encoding.
class PropensityReader : public ScoringBaseParser {
public:
    explicit PropensityReader(const std::string& encoding) { CreateTranscoder(encoding); }

    // The element's whole text, through the transcoder.
    std::string Text(DOMElement* element) const { return ToString(element->getTextContent()); }

    // A number with surrounding blanks allowed; false for an empty or non-numeric text.
    static bool Number(const std::string& text, double& out) {
        const std::size_t first = text.find_first_not_of(" \t\r\n");
        if (first == std::string::npos) return false;
        const std::size_t last = text.find_last_not_of(" \t\r\n");
        return ParseDouble(text.substr(first, last - first + 1), out);
    }

    // Appends every item of the array's text; false when the split fails or an item is no number.
    bool AppendArray(DOMElement* array, std::vector<double>& out) const {
        std::vector<std::string> items;
        // Two separators in a row give an empty item, which Number refuses, so the whole array
        // fails. Values appended before a bad item stay in the list; the caller's failed result
        // keeps fAdjusted false and so keeps them out of use.
        if (!ScoringAdjustedPropensity::SplitString(items, Text(array), ' ', '\\')) return false;
        for (const std::string& item : items) {
            double v = 0.0;
            if (!Number(item, v)) return false;
            out.push_back(v);
        }
        return true;
    }
};

std::string SettingText(const AkXML_820::AkSettings& settings, const char* key, const std::string& fallback) {
    std::string value;
    return settings.GetSettingValByName<std::string>(key, value) ? value : fallback;
}

} // namespace

ScoringAdjustedPropensity::ScoringAdjustedPropensity(const AkXML_820::AkSettings& settings,
                                                     const AkXML_820::AkVarList& variables)
    : fSettings(settings), fVarList(variables) {}

ScoringAdjustedPropensity::~ScoringAdjustedPropensity() = default;

bool ScoringAdjustedPropensity::InitAdjustedTransformation(std::stringstream* stream) {
    // Cleared first, so an early return or a failed read leaves the adjusted propensity
    // unavailable.
    fAdjusted = false;
    if (stream == nullptr) return false;
    const std::string method = SettingText(fSettings, AkScoringTags::SCORING_ATT_MULTIPLEMODELMETHOD, "standalone");
    const std::string encoding = SettingText(fSettings, AkScoringTags::SCORING_ATT_ENCODING, "UTF-8");

    std::unique_ptr<AkXML_820::AkXPlatformInit> platform;
    std::unique_ptr<AkXML_820::AkXSafeDOMParser> parser;
    std::unique_ptr<PropensityReader> reader;
    {
        // Only the start and the release of the XML objects hold the shared mutex; the parse
        // between them runs without it, so long documents do not block other threads.
        ScoringMutexLock lock(ScoringMutexContainer::GetMutex());
        try {
            platform = std::make_unique<AkXML_820::AkXPlatformInit>();
            if (platform->IsOK()) {
                parser = std::make_unique<AkXML_820::AkXSafeDOMParser>();
                reader = std::make_unique<PropensityReader>(encoding);
            }
        } catch (...) {
        }
    }
    bool result = false;
    if (parser != nullptr) {
        if (!stream->bad()) {
            // A stream read to its end carries error flags, and seekg does nothing while the fail
            // flag is set, so the flags are cleared before the rewind.
            stream->clear();
            stream->seekg(0);
        }
        try {
            AkXML_820::AkXInputSource source(*stream);
            parser->parse(source);
            // A single parse error makes the document count as absent, and the result stays false.
            DOMDocument* document = parser->getErrorCount() == 0 ? parser->getDocument() : nullptr;
            DOMElement* root = document != nullptr ? document->getDocumentElement() : nullptr;
            if (root != nullptr && ScoringBaseParser::TagNameEquals(root, "Extension")) {
                bool ok = true;
                // Several matching networks cannot be combined into one: the first is used.
                for (DOMElement* net = ScoringBaseParser::GetFirstChildElement(root, "AdjustedPropensityByNN");
                     net != nullptr; net = ScoringBaseParser::GetNextSiblingElement(net, "AdjustedPropensityByNN")) {
                    const std::string description = reader->ToString(ScoringBaseParser::GetAttribute(net, "description"));
                    // A network described as "standalone" is taken under any method; another must
                    // name the configured method exactly. The search follows document order, so a
                    // standalone network ahead of one for the method wins.
                    if (description != "standalone" && description != method) continue;
                    if (DOMElement* hidden = ScoringBaseParser::GetFirstChildElement(net, "HiddenLayer")) {
                        // The weights lie in an Array inside Matrix, the biases in an Array
                        // directly under the layer. One weight and one bias per hidden neuron are
                        // enough, since the raw propensity is the network's only input.
                        DOMElement* matrix = ScoringBaseParser::GetFirstChildElement(hidden, "Matrix");
                        DOMElement* weights = ScoringBaseParser::GetFirstChildElement(matrix, "Array");
                        if (weights != nullptr) ok = ok && reader->AppendArray(weights, fvHiddenWeights);
                        if (DOMElement* biases = ScoringBaseParser::GetFirstChildElement(hidden, "Array"))
                            ok = ok && reader->AppendArray(biases, fvHiddenBiases);
                    }
                    if (DOMElement* output = ScoringBaseParser::GetFirstChildElement(net, "OutputLayer")) {
                        DOMElement* matrix = ScoringBaseParser::GetFirstChildElement(output, "Matrix");
                        // Here each hidden neuron has an Array of its own holding one number,
                        // unlike the hidden layer, where a single Array lists all the weights.
                        for (DOMElement* w = ScoringBaseParser::GetFirstChildElement(matrix, "Array"); w != nullptr;
                             w = ScoringBaseParser::GetNextSiblingElement(w, "Array")) {
                            double v = 0.0;
                            ok = ok && PropensityReader::Number(reader->Text(w), v);
                            // Pushed even after a failed conversion; ok is false by then and
                            // refuses the whole network.
                            fvOutputWeights.push_back(v);
                        }
                        if (DOMElement* bias = ScoringBaseParser::GetFirstChildElement(output, "Array"))
                            ok = ok && PropensityReader::Number(reader->Text(bias), fOutputBias);
                    }
                    break;
                }
                // Neuron i takes element i of each list, so all three must have the same length.
                result = ok && fvHiddenWeights.size() == fvHiddenBiases.size() &&
                         fvHiddenWeights.size() == fvOutputWeights.size();
            }
        } catch (...) {
            result = false;
        }
    }
    {
        // Released by hand because destructors at the end of the function would run outside the
        // mutex. The reader and parser go before the platform, whose library they use.
        ScoringMutexLock lock(ScoringMutexContainer::GetMutex());
        reader.reset();
        parser.reset();
        platform.reset();
    }
    fAdjusted = result;
    return result;
}

// Needs a prediction and its probability in the record and a categorical flag as the first
// response variable; otherwise it returns the error and writes nothing.
AkStatus ScoringAdjustedPropensity::ComputeRawPropensity(ValueRecord& record) const {
    const AkStatus fail = ScoringStatus::Error(ScoringStatus::kPropensityUnavailable);
    const int prediction = record.IndexOf(AkScoreTags::AkSCORE_PREDICTION);
    const int probability = record.IndexOf(AkScoreTags::AkSCORE_PROBABILITY);
    if (prediction < 0 || probability < 0) return fail;
    const int first = fVarList.GetResponseVarIndex();
    if (first < 0) return fail;
    const AkXML_820::IAkVariable* target = fVarList.GetVarAt(first);
    if (target == nullptr) return fail;
    const int level = target->GetMeasureLevel();
    if ((level != AkXML_820::IAkVariable::NumericCategoricalLevel &&
         level != AkXML_820::IAkVariable::StringCategoricalLevel) ||
        !target->IsFlagVariable())
        return fail;
    const auto* cat = dynamic_cast<const AkXML_820::AkCatVar*>(target);
    const AkXML_820::IAkEncoder* encoder = target->GetEncoder();
    if (cat == nullptr || encoder == nullptr) return fail;
    const int trueIndex = cat->GetBinaryFlagTrueIndex();
    const Value& predicted = record[prediction];
    // The encoder turns the predicted value into its category code, which can then be compared
    // with the code of the flag's true category. Numeric categories are looked up by number,
    // others by text.
    const double encoded = encoder->GetEncoderType() == AkXML_820::IAkEncoder::CatNumEncoderType
                               ? encoder->EncodeConst(predicted.GetReal())
                               : encoder->EncodeConst(predicted.GetString());
    // The negated comparison also refuses NaN, which a plain test for encoded <= -1.0 would let
    // through to the integer cast.
    if (!(encoded > -1.0) || trueIndex < 0) return fail;
    const int code = static_cast<int>(encoded);
    const double p = record[probability].GetReal();
    // The probability belongs to the predicted category, and a flag has just two. With 0.8 in the
    // record, a true prediction gives 0.8 and a false one gives 1.0 - 0.8 = 0.2.
    record[AkScoreTags::AkSCORE_RAWPROPENSITY] = code == trueIndex ? p : 1.0 - p;
    return AkStatus();
}

AkStatus ScoringAdjustedPropensity::ComputeAdjustedPropensity(ValueRecord& record) const {
    if (!fAdjusted) return ScoringStatus::Error(ScoringStatus::kNotProvided);
    // The raw value is always computed afresh and left in the record, so a caller who asks for the
    // adjusted one gets both.
    const AkStatus raw = ComputeRawPropensity(record);
    if (!raw.IsOK()) return raw;
    const double r = record.Get(AkScoreTags::AkSCORE_RAWPROPENSITY).GetReal();
    const std::size_t n = fvHiddenWeights.size();
    if (fvHiddenBiases.size() != n || fvOutputWeights.size() != n)
        return ScoringStatus::Error(ScoringStatus::kListLengthMismatch);
    double s = 0.0;
    // With one neuron of weight 2, bias -1 and output weight 0.5, an output bias of 0.1 and r =
    // 0.5, tanh(2 * 0.5 - 1) is 0 and the result is 0.1; with r = 1 it is 0.1 + 0.5 * tanh(1),
    // about 0.48. Nothing limits the result to the range 0 to 1.
    for (std::size_t i = 0; i < n; ++i) s += fvOutputWeights[i] * std::tanh(fvHiddenWeights[i] * r + fvHiddenBiases[i]);
    record[AkScoreTags::AkSCORE_ADJUSTEDPROPENSITY] = fOutputBias + s;
    return AkStatus();
}

bool ScoringAdjustedPropensity::SplitString(std::vector<std::string>& out, const std::string& text, char separator,
                                            char escape) {
    out.clear();
    std::string item;
    bool pending = false;  // text behind the last separator
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == escape) {
            if (i + 1 < text.size() && (text[i + 1] == separator || text[i + 1] == escape)) {
                item += text[++i];
                pending = true;
                continue;
            }
            return false;
        }
        if (c == separator) {
            out.push_back(item);
            item.clear();
            pending = false;
            continue;
        }
        item += c;
        pending = true;
    }
    // A separator at the end adds no empty item: "1 2 " gives two items, while "1  2" gives three
    // with an empty one in the middle. An empty text gives none and still succeeds.
    if (pending) out.push_back(item);
    return true;
}

} // namespace AkScoring_820
