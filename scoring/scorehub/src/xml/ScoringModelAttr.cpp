/*
 * Copies, frees and queries the attributes of one model: texts, field lists, dictionary streams
 * and output fields. The object owns its streams and output fields, so a copy is deep and shares
 * none of them with its source. Copying goes through CopyFrom, which appends to the output fields
 * and so needs that list empty beforehand. The constructors and assignment leave the data
 * dictionary stream non-null, while the other two streams may be null.
 */
#include "scorehub/xml/ScoringModelAttr.h"

#include "scorehub/scorer/ScoringOutputField.h"

namespace AkScoring_820 {

namespace {

constexpr char kDefaultEncoding[] = "UTF-8";

// A new stream holding the contents of `stream`; null for null.
std::unique_ptr<std::stringstream> CopyStream(const std::stringstream* stream) {
    if (stream == nullptr) return nullptr;
    // The copy reads from the beginning, however far the source has been read.
    return std::make_unique<std::stringstream>(stream->str());
}

} // namespace

ScoringModelAttr::ScoringModelAttr() : fEncoding(kDefaultEncoding), fpDataDict(std::make_unique<std::stringstream>()) {}

ScoringModelAttr::ScoringModelAttr(const ScoringModelAttr& other) { CopyFrom(other); }

ScoringModelAttr& ScoringModelAttr::operator=(const ScoringModelAttr& other) {
    if (this != &other) {
        ResetOutputFields();
        CopyFrom(other);
    }
    return *this;
}

ScoringModelAttr::~ScoringModelAttr() { ResetOutputFields(); }

void ScoringModelAttr::CopyFrom(const ScoringModelAttr& other) {
    fModelType = other.fModelType;
    fEncoding = other.fEncoding;
    fVersion = other.fVersion;
    fModel = other.fModel;
    fModelName = other.fModelName;
    fFunctionName = other.fFunctionName;
    fAlgorithmName = other.fAlgorithmName;
    fvTargets = other.fvTargets;
    fvPredictors = other.fvPredictors;
    fvDerivedFields = other.fvDerivedFields;
    fvDataFields = other.fvDataFields;
    fvTransDerivedFields = other.fvTransDerivedFields;
    fpDataDict = CopyStream(other.fpDataDict.get());
    if (fpDataDict == nullptr) fpDataDict = std::make_unique<std::stringstream>();
    fpTransDict = CopyStream(other.fpTransDict.get());
    fHasTransDict = other.fHasTransDict;
    fpPropensity = CopyStream(other.fpPropensity.get());
    fMultipleModelMethod = other.fMultipleModelMethod;
    fModelID = other.fModelID;
    fAppName = other.fAppName;
    fAppVersion = other.fAppVersion;
    fLaterUsage = other.fLaterUsage;
    for (const ScoringOutputField* field : other.fvOutputFields) fvOutputFields.push_back(new ScoringOutputField(*field));
}

// On true the object takes ownership of the field and later deletes it; on false (null, or a name
// already held) the caller keeps it.
bool ScoringModelAttr::AddOutputField(ScoringOutputField* field) {
    if (field == nullptr) return false;
    for (const ScoringOutputField* held : fvOutputFields)
        if (held->GetName() == field->GetName()) return false;
    fvOutputFields.push_back(field);
    return true;
}

void ScoringModelAttr::SetAllOutputFields(const std::vector<ScoringOutputField*>& fields) {
    // Given its own list, the object would otherwise delete the fields before copying them.
    if (&fields == &fvOutputFields) return;
    ResetOutputFields();
    for (const ScoringOutputField* field : fields)
        if (field != nullptr) fvOutputFields.push_back(new ScoringOutputField(*field));
}

void ScoringModelAttr::ResetOutputFields() {
    for (ScoringOutputField* field : fvOutputFields) delete field;
    fvOutputFields.clear();
}

AkScoringConst::ModelType ScoringModelAttr::GetModelType() {
    // A known type is kept. A model text wins over a transformation dictionary; with neither, the
    // type stays unknown and the next call tries again.
    if (fModelType != AkScoringConst::kUnknownModel) return fModelType;
    if (!fModel.empty())
        fModelType = AkScoringConst::ModelTypeOfElement(fModel.c_str());
    else if (fHasTransDict)
        fModelType = AkScoringConst::kTransformationOnly;
    return fModelType;
}

} // namespace AkScoring_820
