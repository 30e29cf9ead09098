/*
 * Builds XML element trees for PMML and the data model from a variable list, its encoders and
 * univariate statistics. The larger exports start a root with Begin, which keeps it in fpElement,
 * attach finished children to it and hand the tree to the caller with Release. Until then the
 * exporter owns the tree, and Discard frees it on cancellation, at the next Begin or in the
 * destructor. The dictionary and the data model share one field loop and differ in the function
 * that builds a field. The free functions at the end write extensions, number lists and intervals
 * without touching the exporter's state.
 */
#include "statbase/pmml/AkPMMLExporter.h"

#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkDataModelTags.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatusCodes.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/variables/IAkEncoder.h"
#include "statbase/variables/IAkVariable.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <ctime>
#include <memory>

namespace AkCommon_820 {

using AkXML_820::AkUniStats;
using AkXML_820::AkVarList;
using AkXML_820::IAkEncoder;
using AkXML_820::IAkVariable;
using AkXML_820::XMLElement;
using AkXML_820::XMLString;
namespace P = AkPMMLTags;
namespace D = AkDataModelTags;

namespace {

using ElementPtr = std::unique_ptr<XMLElement>;

// Hands the child over to the parent; the parent owns it from then on.
void Attach(XMLElement& parent, ElementPtr child) {
    // The child is released only after the parent has taken it; if AddElement throws, the
    // unique_ptr still owns and frees it.
    parent.AddElement(child.get());
    child.release();
}

ElementPtr NewExtension(const std::string& name, const std::string& text, double number,
                        bool numeric) {
    // The implementation hands back a raw pointer that the caller owns, so it is wrapped at once.
    XMLElement* e = nullptr;
    ExportExtensionImpl(name, text, number, numeric, e);
    return ElementPtr(e);
}

bool IsCategoricalLevel(IAkVariable::MeasureLevel level) {
    return level == IAkVariable::NumericCategoricalLevel ||
           level == IAkVariable::StringCategoricalLevel;
}

// Frequency weights are described as continuous. A level outside both this group and the
// categorical one gets no optype or measure attribute at all.
bool IsContinuousLevel(IAkVariable::MeasureLevel level) {
    return level == IAkVariable::ContinuousLevel || level == IAkVariable::FrequencyWeightLevel;
}

// Storages not listed, the undefined one among them, come out as double. BuildDataField therefore
// replaces an undefined storage for text categories before calling this.
const std::string& PMMLDataType(IAkVariable::VariableStorage storage) {
    switch (storage) {
    case IAkVariable::IntegerStorage: return P::XML_VAL_INTEGER;
    case IAkVariable::StringStorage: return P::XML_VAL_STRING;
    case IAkVariable::DateStorage: return P::XML_VAL_DATEDAYSINCE1970;
    case IAkVariable::TimeStorage: return P::XML_VAL_TIMESECONDS;
    case IAkVariable::TimestampStorage: return P::XML_VAL_DATETIMESECONDSINCE1970;
    default: return P::XML_VAL_DOUBLE;
    }
}

// The data model has its own set of value names, so a new storage must be added both here and in
// PMMLDataType, or it falls back to the default in one of the two outputs.
const std::string& DataModelStorage(IAkVariable::VariableStorage storage) {
    switch (storage) {
    case IAkVariable::IntegerStorage: return D::XML_VAL_INTEGER;
    case IAkVariable::StringStorage: return D::XML_VAL_STRING;
    case IAkVariable::DateStorage: return D::XML_VAL_DATE;
    case IAkVariable::TimeStorage: return D::XML_VAL_TIME;
    case IAkVariable::TimestampStorage: return D::XML_VAL_TIMESTAMP;
    default: return D::XML_VAL_REAL;
    }
}

// Any role not listed is written as an input. Both target roles share one value, so the difference
// between them is not kept in the output.
const std::string& DataModelRole(IAkVariable::VariableRole role) {
    switch (role) {
    case IAkVariable::TargetRole:
    case IAkVariable::TargetResponseRole: return D::XML_VAL_TARGET;
    case IAkVariable::FrequencyWeightRole: return D::XML_VAL_FREQWEIGHT;
    case IAkVariable::UnusedRole: return D::XML_VAL_NONE;
    case IAkVariable::RecordIDRole: return D::XML_VAL_RECORDID;
    default: return D::XML_VAL_INPUT;
    }
}

// Tells whether the field needs the extension that keeps trailing blanks. The decoded text is
// tested because that is what the Value elements carry, and the first match ends the search.
bool HasTrailingBlankCategory(const IAkEncoder& encoder) {
    const int n = encoder.GetNumberOfCategories();
    for (int i = 0; i < n; ++i) {
        const std::string text = encoder.Decode(i);
        if (!text.empty() && text.back() == ' ') return true;
    }
    return false;
}

// The text at position i of a list the encoder may not have; empty when there is none.
const std::string& ItemOrEmpty(const std::vector<std::string>* list, std::size_t i) {
    // The function returns a reference, so the empty text must outlive the call; an ordinary local
    // would leave the caller with a dangling one.
    static const std::string kEmpty;
    return list != nullptr && i < list->size() ? (*list)[i] : kEmpty;
}

// The Value elements of the user-missing values: the text ones when the encoder has any,
// otherwise the numeric ones. A number that has no finite text (NaN, an infinity) is left out:
// a Value must carry its value.
void AddMissingValues(XMLElement& field, const IAkEncoder& encoder) {
    // Labels are matched to missing values by position, whichever of the two value lists is used.
    const std::vector<std::string>* labels = encoder.GetMissValueLabels();
    // Both loops create the element and its value, then leave the label, the missing mark and the
    // attachment to this lambda. The value is written first, so that order of attributes is the
    // same in both cases.
    auto finish = [&](ElementPtr value, std::size_t i) {
        const std::string& label = ItemOrEmpty(labels, i);
        if (!label.empty()) value->AddAttribute(P::XML_ATT_DISPLAYVALUE, label);
        value->AddAttribute(P::XML_ATT_PROPERTY, P::XML_VAL_MISSING);
        Attach(field, std::move(value));
    };
    const std::vector<std::string>* texts = encoder.GetDiscreteMissValuesStr();
    if (texts != nullptr && !texts->empty()) {
        for (std::size_t i = 0; i < texts->size(); ++i) {
            ElementPtr value(XMLElement::Create(P::XML_ELE_VALUE));
            value->AddAttribute(P::XML_ATT_VALUE, (*texts)[i]);
            finish(std::move(value), i);
        }
        // Text values take precedence: once any exist, the numeric list is not looked at.
        return;
    }
    const std::vector<double>* numbers = encoder.GetDiscreteMissValues();
    if (numbers == nullptr) return;
    for (std::size_t i = 0; i < numbers->size(); ++i) {
        const double x = (*numbers)[i];
        // A skipped number still uses up its position, so later labels stay with their values.
        // Example: numbers {9, NaN, 99} with labels {a, b, c} give 9 the label a and 99 the label
        // c.
        if (!std::isfinite(x)) continue;
        ElementPtr value(XMLElement::Create(P::XML_ELE_VALUE));
        value->AddAttribute(P::XML_ATT_VALUE, x);
        finish(std::move(value), i);
    }
}

ElementPtr BuildDataField(const IAkVariable& var) {
    ElementPtr field(XMLElement::Create(P::XML_ELE_DATAFIELD));
    const IAkVariable::MeasureLevel level = var.GetMeasureLevel();
    const bool categorical = IsCategoricalLevel(level);
    // The cast gives null when a categorical variable is of another class. Such a field is written
    // as plain categorical, without ordinal or flag information.
    const auto* cat = categorical ? dynamic_cast<const AkXML_820::AkCatVar*>(&var) : nullptr;
    const IAkEncoder* encoder = var.GetEncoder();

    field->AddAttribute(P::XML_ATT_NAME, var.GetVariableName());
    const std::string label = var.GetVariableLabel();
    if (!label.empty()) field->AddAttribute(P::XML_ATT_DISPLAYNAME, label);
    if (IsContinuousLevel(level)) {
        field->AddAttribute(P::XML_ATT_OPTYPE, P::XML_VAL_CONTINUOUS);
    } else if (categorical) {
        const bool ordinal = cat != nullptr && cat->GetOrdinalFlag();
        field->AddAttribute(P::XML_ATT_OPTYPE,
                            ordinal ? P::XML_VAL_ORDINAL : P::XML_VAL_CATEGORICAL);
    }
    // A text categorical field whose storage the host left undefined (a record identifier of car
    // names, say) holds texts: written as "double", no reader could take its values.
    const IAkVariable::VariableStorage storage = var.GetVariableStorage();
    const bool undefinedText =
        level == IAkVariable::StringCategoricalLevel && storage == IAkVariable::UndefinedStorage;
    field->AddAttribute(P::XML_ATT_DATATYPE,
                        PMMLDataType(undefinedText ? IAkVariable::StringStorage : storage));

    // Every Extension comes before the Value elements, as the schema orders a DataField's
    // content: flag true value, trailing blanks, invalid range.
    if (cat != nullptr && cat->GetBinaryFlag() && cat->GetBinaryFlagTrueIndex() >= 0) {
        ElementPtr ext(XMLElement::Create(P::XML_ELE_EXTENSION));
        ext->AddAttribute(P::XML_ATT_EXTENDER, P::XML_VAL_VORNCOM);
        ext->AddAttribute(P::XML_ATT_NAME, P::XML_VAL_FLAGTYPE);
        // For other encoder types, or without an encoder, the extension still marks the field as a
        // flag but names no true value.
        if (encoder != nullptr && (encoder->GetEncoderType() == IAkEncoder::CatNumEncoderType ||
                                   encoder->GetEncoderType() == IAkEncoder::StringEncoderType)) {
            ext->AddAttribute(P::XML_ATT_VALUE, encoder->Decode(cat->GetBinaryFlagTrueIndex()));
        }
        Attach(*field, std::move(ext));
    }
    // The mark matters for text categories only: "a" and "a " would become one category if a
    // reader trimmed them.
    if (level == IAkVariable::StringCategoricalLevel && encoder != nullptr &&
        HasTrailingBlankCategory(*encoder)) {
        ElementPtr ext(XMLElement::Create(P::XML_ELE_EXTENSION));
        ext->AddAttribute(P::XML_ATT_EXTENDER, P::XML_VAL_VORNCOM);
        ext->AddAttribute(P::XML_ATT_NAME, P::XML_VAL_NOSPACETRIM);
        ext->AddAttribute(P::XML_ATT_VALUE, P::XML_VAL_NOSPACE_TRUE);
        Attach(*field, std::move(ext));
    }
    double low = 0.0;
    double high = 0.0;
    // Each bounded end becomes an extension of its own. Example: the interval from -DBL_MAX to 0
    // writes only the upper one.
    if (encoder != nullptr && encoder->GetMissingInterval(low, high)) {
        // The extreme finite doubles stand for an unbounded end.
        if (low != -DBL_MAX) Attach(*field, NewExtension(P::XML_VAL_NAME_MSLO, "", low, true));
        if (high != DBL_MAX) Attach(*field, NewExtension(P::XML_VAL_NAME_MSUP, "", high, true));
    }

    // Categories and missing values both come from the encoder, so a field without one is complete
    // at this point.
    if (encoder == nullptr) return field;
    if (categorical) {
        const int n = encoder->GetNumberOfCategories();
        // Value labels are used only when the variable and the encoder agree on the number of
        // categories. Otherwise a position could pair a label with the wrong category, so all
        // labels are dropped while the values are still written.
        const std::vector<std::string>* labels =
            var.GetNumberOfCategories() == n ? encoder->GetValueLabels() : nullptr;
        for (int i = 0; i < n; ++i) {
            ElementPtr value(XMLElement::Create(P::XML_ELE_VALUE));
            value->AddAttribute(P::XML_ATT_VALUE, encoder->Decode(i));
            const std::string& valueLabel = ItemOrEmpty(labels, static_cast<std::size_t>(i));
            if (!valueLabel.empty()) value->AddAttribute(P::XML_ATT_DISPLAYVALUE, valueLabel);
            value->AddAttribute(P::XML_ATT_PROPERTY, P::XML_VAL_VALID);
            Attach(*field, std::move(value));
        }
    }
    // Missing values follow the valid ones and are written for continuous fields too, provided
    // they have an encoder.
    AddMissingValues(*field, *encoder);
    return field;
}

ElementPtr BuildDataModelField(const IAkVariable& var) {
    ElementPtr field(XMLElement::Create(D::XML_ELE_FIELD));
    if (const XMLElement* format = var.GetFieldFormatElement()) {
        // The variable keeps its own format element; the field gets a copy, since a parent owns
        // the children attached to it.
        Attach(*field, ElementPtr(format->Clone()));
    }
    field->AddAttribute(D::XML_ATT_NAME, var.GetVariableName());
    const std::string label = var.GetVariableLabel();
    if (!label.empty()) field->AddAttribute(D::XML_ATT_DISPLAYLABEL, label);
    const IAkVariable::MeasureLevel level = var.GetMeasureLevel();
    if (IsContinuousLevel(level)) {
        field->AddAttribute(D::XML_ATT_MEASURE, D::XML_VAL_CONTINUOUS);
    } else if (IsCategoricalLevel(level)) {
        const auto* cat = dynamic_cast<const AkXML_820::AkCatVar*>(&var);
        const std::string* measure = &D::XML_VAL_NOMINAL;
        // The flag test comes first, so a variable marked both as flag and as ordinal is written
        // as a flag.
        if (cat != nullptr && cat->GetBinaryFlag())
            measure = &D::XML_VAL_FLAG;
        else if (cat != nullptr && cat->GetOrdinalFlag())
            measure = &D::XML_VAL_ORDINAL;
        field->AddAttribute(D::XML_ATT_MEASURE, *measure);
    }
    field->AddAttribute(D::XML_ATT_STORAGE, DataModelStorage(var.GetVariableStorage()));
    field->AddAttribute(D::XML_ATT_ROLE, DataModelRole(var.GetVariableRole()));
    return field;
}

// The offending index travels in the status as its first datum, so the caller can tell which entry
// was rejected.
AkStatus IndexError(long code, int index) {
    AkStatus status = AkStatusCodes::Error(code);
    status.SetDiscreteDatum(0, index);
    return status;
}

// Runs the field loop shared by the dictionary and the data model: polls before each field,
// checks the index and appends what build gives. The number of fields appended goes to count;
// the answer is OK or the 101/102 status of the first bad index.
template <class Build>
AkStatus AppendFields(const AkVarList& list, const std::vector<int>& indices,
                      ReVero_820::AkCancelInfo& cancel, XMLElement& parent, long& count,
                      Build build) {
    // count is reset here and raised only after a field has been attached, so it matches the
    // content of parent on every way out.
    count = 0;
    for (int index : indices) {
        // Stopping on a cancel request still ends in an OK status. The caller has to ask the same
        // cancel object afterwards to tell a stopped loop from a finished one.
        if (cancel.IsCancel()) break;
        // The range is checked before the list is asked for the variable, and a valid position
        // without a variable gets a status of its own. Either one ends the loop, leaving the
        // fields attached so far in place.
        if (index < 0 || index >= list.Size()) return IndexError(AkStatusCodes::kIndexOutOfRange, index);
        const IAkVariable* var = list.GetVarAt(index);
        if (var == nullptr) return IndexError(AkStatusCodes::kNoVariable, index);
        Attach(parent, build(*var));
        ++count;
    }
    return AkStatus();
}

} // namespace

AkPMMLExporter::AkPMMLExporter(AkQueryCancel* cancel) : fpCancel(cancel) {}

// Frees a tree whose export did not reach Release, for instance because an exception was thrown.
// The cancel object is not deleted here.
AkPMMLExporter::~AkPMMLExporter() { Discard(); }

// Frees any tree left from an earlier export before starting a new one. The pointer returned is
// only borrowed: the exporter still owns the element, so callers in this class must not delete it.
XMLElement* AkPMMLExporter::Begin(const std::string& name) {
    Discard();
    fpElement = XMLElement::Create(name);
    return fpElement;
}

// Clearing the member passes ownership to the caller; without that the next Begin or the
// destructor would delete the tree a second time.
XMLElement* AkPMMLExporter::Release() {
    XMLElement* e = fpElement;
    fpElement = nullptr;
    return e;
}

// Can be called with no tree in progress, since deleting null does nothing. Resetting the pointer
// is what makes repeated calls harmless.
void AkPMMLExporter::Discard() {
    delete fpElement;
    fpElement = nullptr;
}

// Leaves fpElement alone, so it can be const and does not disturb a tree in progress. The caller
// owns the result.
XMLElement* AkPMMLExporter::ExportPMMLElement() const {
    ElementPtr root(XMLElement::Create(P::XML_ELE_PMMLMODEL));
    root->AddAttribute(P::XML_ATT_VERSION, P::XML_VAL_PMMLVERSION41);
    root->AddAttribute(P::XML_ATT_XMLNS, P::XML_VAL_PMMLNAMESPACE41);
    root->AddAttribute(P::XML_ATT_XMLNSXSI, P::XML_VAL_SCHEMAINSTANCE);
    root->AddAttribute(P::XML_ATT_SCHEMALOC, P::XML_VAL_SCHEMAFILE41);
    return root.release();
}

XMLElement* AkPMMLExporter::ExportPMMLElement40() const { return ExportPMMLElement(); }

AkStatus AkPMMLExporter::ExportHeader(const AkApplicInfo4XML* info,
                                      const std::string& description, bool timestamp,
                                      XMLElement*& out) {
    out = nullptr;
    // The references below need an object to bind to when info is null, so that a missing info
    // behaves like one with empty texts.
    const std::string empty;
    const std::string& name = info != nullptr ? info->fAppName : empty;
    const std::string& version = info != nullptr ? info->fAppVersion : empty;
    const std::string& copyright = info != nullptr ? info->fCopyright : empty;

    XMLElement* header = Begin(P::XML_ELE_HEADER);
    header->AddAttribute(P::XML_ATT_HEADRIGHT, copyright.empty() ? P::XML_VAL_HEADRIGHT : copyright);
    if (!description.empty()) header->AddAttribute(P::XML_ATT_DESCRIPTION, description);
    // The application element appears as soon as either text is present. A version alone thus
    // brings an empty name with it.
    if (!name.empty() || !version.empty()) {
        ElementPtr application(XMLElement::Create(P::XML_ELE_APPLICATION));
        // The schema requires the name; it is written, empty if need be, whenever the element is.
        application->AddAttribute(P::XML_ATT_NAME, name);
        if (!version.empty()) application->AddAttribute(P::XML_ATT_VERSION, version);
        Attach(*header, std::move(application));
    }
    if (timestamp) {
        const std::time_t now = std::time(nullptr);
        // ctime_r needs a buffer of at least 26 characters and ends its text with a newline, which
        // is removed below. The time is local, without a zone.
        char text[64] = {};
        std::string stamp;
        // If the conversion fails, the stamp stays empty and the element is still written.
        if (ctime_r(&now, text) != nullptr) stamp = text;
        if (!stamp.empty() && stamp.back() == '\n') stamp.pop_back();
        ElementPtr element(XMLElement::Create(P::XML_ELE_TIMESTAMP));
        element->AddElement(XMLString::Create(stamp));
        Attach(*header, std::move(element));
    }
    out = Release();
    return AkStatus();
}

AkStatus AkPMMLExporter::ExportDataDictionary(const AkVarList& list,
                                              const std::vector<int>& indices, XMLElement*& out) {
    out = nullptr;
    std::vector<int> used;
    // An empty index list selects every variable whose role is not unused. Example: roles target,
    // unused, input give {0, 2}. Indices passed in are taken as they stand, including repeats and
    // unused variables.
    if (indices.empty()) {
        for (int i = 0; i < list.Size(); ++i) {
            if (list.GetVariableRole(i) != IAkVariable::UnusedRole) used.push_back(i);
        }
    }
    const std::vector<int>& fields = indices.empty() ? used : indices;

    XMLElement* dictionary = Begin(P::XML_ELE_DATADICTIONARY);
    // A true answer of the host is remembered, so that a loop stopped by it never hands out a
    // shortened dictionary as a complete one, even when the host answers false afterwards.
    ReVero_820::AkCancelInfo cancel(fpCancel);
    long count = 0;
    const AkStatus status =
        AppendFields(list, fields, cancel, *dictionary, count, BuildDataField);
    // The attribute gives the number of fields really attached, not the number asked for, so it
    // also fits a dictionary cut short by a bad index.
    dictionary->AddAttribute(P::XML_ATT_NUMBEROFFIELDS, static_cast<double>(count));
    // Asked again here because AppendFields answers OK when it was stopped. Cancelling is the one
    // failure that frees the tree and leaves out null.
    if (cancel.IsCancel()) {
        Discard();
        return AkStatusCodes::Error(AkStatusCodes::kCancelled);
    }
    // After a bad index out still receives the dictionary with the fields before it, together with
    // the error status. The caller therefore owns an element even when the status is not OK.
    out = Release();
    return status;
}

AkStatus AkPMMLExporter::ExportDataModel(const AkVarList& list, const std::vector<int>& indices,
                                         XMLElement*& out) {
    out = nullptr;
    // Unlike the dictionary, the data model takes every variable when no indices are given. Unused
    // ones are included and show up with the role value for none.
    std::vector<int> every;
    if (indices.empty()) {
        for (int i = 0; i < list.Size(); ++i) every.push_back(i);
    }
    const std::vector<int>& fields = indices.empty() ? every : indices;

    XMLElement* model = Begin(D::XML_ELE_DATAMODEL);
    // The list's formats are copied, as the list keeps its own element, and come before the
    // fields.
    if (const XMLElement* formats = list.GetFieldFormatsElement()) {
        Attach(*model, ElementPtr(formats->Clone()));
    }
    ElementPtr fieldsOwner(XMLElement::Create(D::XML_ELE_FIELDS));
    // The raw pointer is kept because ownership passes to the model in the next step. It stays
    // valid as long as the model does, and the count can be set only after the loop.
    XMLElement* fieldsElement = fieldsOwner.get();
    Attach(*model, std::move(fieldsOwner));

    ReVero_820::AkCancelInfo cancel(fpCancel);
    long count = 0;
    const AkStatus status =
        AppendFields(list, fields, cancel, *fieldsElement, count, BuildDataModelField);
    fieldsElement->AddAttribute(D::XML_ATT_COUNT, static_cast<double>(count));
    // As in the dictionary, this question and not the status reveals a stopped loop; fieldsElement
    // is gone after Discard.
    if (cancel.IsCancel()) {
        Discard();
        return AkStatusCodes::Error(AkStatusCodes::kCancelled);
    }
    out = Release();
    return status;
}

AkStatus AkPMMLExporter::ExportUniStats(const AkUniStats& stats, XMLElement*& out) {
    out = nullptr;
    // Incomplete statistics are refused before Begin, so a refusal leaves out null and no tree to
    // free.
    if (!stats.IsValid()) return AkStatusCodes::Error(AkStatusCodes::kIncompleteStatistics);

    XMLElement* uni = Begin(P::XML_ELE_UNIVARIATESTATS);
    uni->AddAttribute(P::XML_ATT_FIELD, stats.GetVarName());
    ElementPtr counts(XMLElement::Create(P::XML_ELE_COUNTS));
    counts->AddAttribute(P::XML_ATT_TOTALFREQ, stats.GetNumberOfCases());
    Attach(*uni, std::move(counts));

    const std::vector<double>& frequencies = stats.GetFrequencies();
    // Categorical statistics consist of the list of frequencies alone. Others get the summary
    // figures and then the intervals, with the frequencies inside the interval element.
    if (stats.IsCategorical()) {
        ElementPtr discr(XMLElement::Create(P::XML_ELE_DISCRSTATS));
        ElementPtr array(XMLElement::Create(P::XML_ELE_ARRAY));
        array->AddAttribute(P::XML_ATT_TYPE, P::XML_VAL_REAL);
        AddDoublesList(*array, frequencies.data(), frequencies.size());
        Attach(*discr, std::move(array));
        Attach(*uni, std::move(discr));
    } else {
        const AkUniStats::SummStats& s = stats.GetSummStats();
        ElementPtr info(XMLElement::Create(P::XML_ELE_NUMERICINFO));
        // Each figure is tested by itself, so one missing value costs only its own attribute, and
        // the element is written even if all are absent.
        if (!AkMV::IsMissing(s.fMin)) info->AddAttribute(P::XML_ATT_MINIMUM, s.fMin);
        // A maximum of DBL_MAX counts as not known, just like a missing one, and is not written.
        if (!AkMV::IsMissing(s.fMax) && s.fMax != DBL_MAX)
            info->AddAttribute(P::XML_ATT_MAXIMUM, s.fMax);
        if (!AkMV::IsMissing(s.fMean)) info->AddAttribute(P::XML_ATT_MEAN, s.fMean);
        if (!AkMV::IsMissing(s.fStdDev)) info->AddAttribute(P::XML_ATT_STDDEV, s.fStdDev);
        Attach(*uni, std::move(info));
        XMLElement* cont = nullptr;
        // The function always sets cont, even without cut points, so there is an element to attach
        // in every case.
        ExportCutPointsFreqs(stats.GetCutPoints(), frequencies, stats.AreIntervalsOpenLeft(), cont);
        Attach(*uni, ElementPtr(cont));
    }
    out = Release();
    return AkStatus();
}

// A number that is not finite still gives an extension with its name, but without a value
// attribute. The caller owns the element.
AkStatus AkPMMLExporter::ExportExtension(const std::string& name, double value, XMLElement*& out) {
    ExportExtensionImpl(name, std::string(), value, true, out);
    return AkStatus();
}

AkStatus AkPMMLExporter::ExportExtension(const std::string& name, const std::string& value,
                                         XMLElement*& out) {
    // The number is ignored when the flag is false; an empty text leaves the value attribute out.
    ExportExtensionImpl(name, value, 0.0, false, out);
    return AkStatus();
}

void AddDoublesList(XMLElement& element, const double* values, std::size_t count) {
    // Without values no text node is added, so the element stays empty rather than holding an
    // empty string.
    if (values == nullptr || count == 0) return;
    std::string text;
    // Only an estimate to save reallocations; the string grows if the numbers turn out longer.
    text.reserve(count * 8);
    // "%.15g" in the classic locale: std::to_chars with a precision formats as printf does in
    // the "C" locale, whatever the process locale is.
    char buf[32];
    for (std::size_t i = 0; i < count; ++i) {
        // Blanks go between the entries only. Example: 1, 2.5 and a missing value give "1 2.5
        // NaN", so a missing value keeps its place and later positions do not shift.
        if (i != 0) text += ' ';
        if (AkMV::IsMissing(values[i])) {
            text += "NaN";
            continue;
        }
        // At 15 significant digits the longest finite result, such as -1.23456789012345e-308, has
        // 22 characters, so the buffer is large enough. The end comes from r.ptr because to_chars
        // writes no terminating zero.
        const std::to_chars_result r =
            std::to_chars(buf, buf + sizeof buf, values[i], std::chars_format::general, 15);
        text.append(buf, r.ptr);
    }
    element.AddElement(XMLString::Create(text));
}

void ExportCutPointsFreqs(const std::vector<double>& cutPoints,
                          const std::vector<double>& frequencies, bool openLeft,
                          XMLElement*& out) {
    // Owned locally until the end, so an exception on the way frees the partly built element and
    // leaves out unchanged.
    ElementPtr cont(XMLElement::Create(P::XML_ELE_CONTSTATS));
    // Without cut points the element is returned empty and the frequencies are left out as well.
    if (!cutPoints.empty()) {
        // One closure serves all intervals, so a shared cut point belongs to exactly one
        // neighbour. Example: cut points 0, 10, 20 with openLeft give (0, 10] and (10, 20], and
        // the value 10 falls in the first.
        const std::string& closure = openLeft ? P::XML_VAL_OPENCLOSED : P::XML_VAL_CLOSEDOPEN;
        // Writing the test as i + 1 < size avoids subtracting from an unsigned size. A single cut
        // point gives no interval.
        for (std::size_t i = 0; i + 1 < cutPoints.size(); ++i) {
            ElementPtr interval(XMLElement::Create(P::XML_ELE_INTERVAL));
            // A missing cut point leaves the margin out, which makes the interval unbounded on
            // that side.
            if (!AkMV::IsMissing(cutPoints[i]))
                interval->AddAttribute(P::XML_ATT_LEFTMARGIN, cutPoints[i]);
            if (!AkMV::IsMissing(cutPoints[i + 1]))
                interval->AddAttribute(P::XML_ATT_RIGHTMARGIN, cutPoints[i + 1]);
            interval->AddAttribute(P::XML_ATT_CLOSURE, closure);
            Attach(*cont, std::move(interval));
        }
        if (!frequencies.empty()) {
            ElementPtr array(XMLElement::Create(P::XML_ELE_ARRAY));
            array->AddAttribute(P::XML_ATT_TYPE, P::XML_VAL_REAL);
            AddDoublesList(*array, frequencies.data(), frequencies.size());
            Attach(*cont, std::move(array));
        }
    }
    out = cont.release();
}

void ExportExtensionImpl(const std::string& name, const std::string& text, double number,
                         bool numeric, XMLElement*& out) {
    // Every extension built from a name and a value comes through here, so the rules for leaving
    // out attributes are the same for the exporter's own methods and for the missing range of a
    // field.
    ElementPtr ext(XMLElement::Create(P::XML_ELE_EXTENSION));
    if (!name.empty()) ext->AddAttribute(P::XML_ATT_NAME, name);
    if (numeric) {
        // An infinity or NaN has no usable text, so the value is dropped and the rest of the
        // extension is kept. Zero is finite and is written.
        if (std::isfinite(number)) ext->AddAttribute(P::XML_ATT_VALUE, number);
    } else if (!text.empty()) {
        ext->AddAttribute(P::XML_ATT_VALUE, text);
    }
    ext->AddAttribute(P::XML_ATT_EXTENDER, P::XML_VAL_VORNCOM);
    out = ext.release();
}

} // namespace AkCommon_820
