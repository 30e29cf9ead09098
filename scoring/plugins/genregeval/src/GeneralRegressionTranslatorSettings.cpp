// The model settings of a GeneralRegressionModel element: links, distributions, trials, offsets,
// degrees of freedom, the binary logistic cutoff and reference category, and the Cox regression
// time, subject and stratum variables. Older documents carry them as leading vendor extensions,
// PMML 4 documents as attributes of the model element; each reading is one step of the
// translation and hands its value to the setter of the model class of the model kind.
#include "genregeval/BLRModel.h"
#include "genregeval/CoxRegModel.h"
#include "genregeval/GZLRModel.h"
#include "genregeval/GeneralRegressionTranslator.h"
#include "genregeval/OGZLRModel.h"
#include "genregeval/ORModel.h"
#include "genregeval/RegressionModel.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <string>

namespace AkVelmoraScore_820 {

namespace {

namespace Tags = PMMLModelTags;

// One generalized linear link: its extension text, its attribute text and whether it takes a
// parameter. The position in the table is not the code: the code is stored beside it.
struct LinkEntry {
    // Compared when the setting comes from a leading Extension.
    const char* extensionText;
    // Compared when the setting comes from an attribute of the model element; it is a separate
    // column because the two forms do not spell every link with the same constant.
    const char* attributeText;
    GZLRModel::LinkFunction code;
    // Makes GeneralizedSettings::Link record that a parameter must be given;
    // ReadGeneralizedLinearAttributes checks for it at its end.
    bool takesParameter;
};

// Only the negative log-log row has different constants in its two columns. The negative binomial,
// odds power and power links are the ones that take a parameter. The search returns the first
// match, so the texts within a column have to be distinct.
constexpr LinkEntry kLinks[] = {
    {Tags::XML_VAL_RM_EXT_VALUE_LINK_IDENTITY, Tags::XML_VAL_RM_EXT_VALUE_LINK_IDENTITY, GZLRModel::kIdentity, false},
    {Tags::XML_VAL_RM_EXT_VALUE_LINK_CLOGLOG, Tags::XML_VAL_RM_EXT_VALUE_LINK_CLOGLOG, GZLRModel::kCLogLog, false},
    {Tags::XML_VAL_RM_EXT_VALUE_LINK_LOG, Tags::XML_VAL_RM_EXT_VALUE_LINK_LOG, GZLRModel::kLog, false},
    {Tags::XML_VAL_RM_EXT_VALUE_LINK_LOGC, Tags::XML_VAL_RM_EXT_VALUE_LINK_LOGC, GZLRModel::kLogComplement, false},
    {Tags::XML_VAL_RM_EXT_VALUE_LINK_LOGIT, Tags::XML_VAL_RM_EXT_VALUE_LINK_LOGIT, GZLRModel::kLogit, false},
    {Tags::XML_VAL_RM_EXT_VALUE_LINK_NEGBIN, Tags::XML_VAL_RM_EXT_VALUE_LINK_NEGBIN, GZLRModel::kNegBinomial, true},
    {Tags::XML_VAL_RM_EXT_VALUE_LINK_NLOGLOG, Tags::XML_VAL_RM_VALUE_LINK_LOGLOG, GZLRModel::kNegLogLog, false},
    {Tags::XML_VAL_RM_EXT_VALUE_LINK_ODDSPOWER, Tags::XML_VAL_RM_EXT_VALUE_LINK_ODDSPOWER, GZLRModel::kOddsPower, true},
    {Tags::XML_VAL_RM_EXT_VALUE_LINK_POWER, Tags::XML_VAL_RM_EXT_VALUE_LINK_POWER, GZLRModel::kPower, true},
    {Tags::XML_VAL_RM_EXT_VALUE_LINK_PROBIT, Tags::XML_VAL_RM_EXT_VALUE_LINK_PROBIT, GZLRModel::kProbit, false},
};

// One cumulative link with its text in either form. The plain ordinal model is looked up by
// attributeText alone, the ordinal generalized one by either column.
struct CumulativeLinkEntry {
    const char* extensionText; // the ordinal generalized linear model's extension
    const char* attributeText; // "cumulativeLink" of both ordinal models
    OrdinalModel::CumulLinkFunction code;
};

// Both ordinal model classes take their codes from this table, so a row added here is accepted by
// ReadOrdinalLink and by GeneralizedSettings::CumulativeLink alike.
constexpr CumulativeLinkEntry kCumulativeLinks[] = {
    {Tags::XML_VAL_RM_EXT_VALUE_LINK_CUM_LOGIT, Tags::XML_VAL_RM_VALUE_LINK_LOGIT, OrdinalModel::kLogit},
    {Tags::XML_VAL_RM_EXT_VALUE_LINK_CUM_CAUCHIT, Tags::XML_VAL_RM_VALUE_LINK_CAUCHIT, OrdinalModel::kCauchit},
    {Tags::XML_VAL_RM_EXT_VALUE_LINK_CUM_CLOGLOG, Tags::XML_VAL_RM_VALUE_LINK_CLOGLOG, OrdinalModel::kCLogLog},
    {Tags::XML_VAL_RM_EXT_VALUE_LINK_CUM_LOGLOG, Tags::XML_VAL_RM_VALUE_LINK_LOGLOG, OrdinalModel::kNLogLog},
    {Tags::XML_VAL_RM_EXT_VALUE_LINK_CUM_PROBIT, Tags::XML_VAL_RM_VALUE_LINK_PROBIT, OrdinalModel::kProbit},
};

// One text serves the extension and the attribute form, so there is no second column as in the
// link tables.
struct DistributionEntry {
    const char* text;
    GZLRModel::DistType code;
};

// These are the distributions of kGenRegGeneralized only. The multinomial distribution of the
// ordinal kind is not listed, as GeneralizedSettings::Distribution tests for it directly.
constexpr DistributionEntry kDistributions[] = {
    {Tags::XML_VAL_RM_EXT_VALUE_DIST_NORMAL, GZLRModel::kNormal},
    {Tags::XML_VAL_RM_EXT_VALUE_DIST_BINOMIAL, GZLRModel::kBinomial},
    {Tags::XML_VAL_RM_EXT_VALUE_DIST_GAMMA, GZLRModel::kGamma},
    {Tags::XML_VAL_RM_EXT_VALUE_DIST_IGAUSS, GZLRModel::kInverseGaussian},
    {Tags::XML_VAL_RM_EXT_VALUE_DIST_NEGBIN, GZLRModel::kNegativeBinomial},
    {Tags::XML_VAL_RM_EXT_VALUE_DIST_POISSON, GZLRModel::kPoisson},
    {Tags::XML_VAL_RM_EXT_VALUE_DIST_TWEEDIE, GZLRModel::kTweedie},
};

enum class Column { kExtension, kAttribute };

// The match is exact, case included. The pointer refers to the static table and stays valid; null
// means the column has no such link, and the caller decides what that leads to.
const LinkEntry* FindLink(const std::string& text, Column column) {
    for (const LinkEntry& entry : kLinks) {
        if (text == (column == Column::kExtension ? entry.extensionText : entry.attributeText)) return &entry;
    }
    return nullptr;
}

// Null is an error for GeneralizedSettings::CumulativeLink but is accepted by ReadOrdinalLink,
// which then sets nothing.
const CumulativeLinkEntry* FindCumulativeLink(const std::string& text, Column column) {
    for (const CumulativeLinkEntry& entry : kCumulativeLinks) {
        if (text == (column == Column::kExtension ? entry.extensionText : entry.attributeText)) return &entry;
    }
    return nullptr;
}

const DistributionEntry* FindDistribution(const std::string& text) {
    for (const DistributionEntry& entry : kDistributions) {
        if (text == entry.text) return &entry;
    }
    return nullptr;
}

// Both kinds use the class CoxRegModel, so this test has to come before the reading's model is
// cast to it.
bool IsCoxKind(int kind) { return kind == kGenRegCox || kind == kGenRegCoxExtended; }

// The kinds whose offset is read from the settings: the multinomial model of a generalized
// linear fit takes one as the generalized linear and the ordinal models do.
bool ReadsOffset(int kind) {
    // kGenRegOrdinal is not among them: its offset is read by ReadOrdinalOffset.
    return kind == kGenRegMultinomialGeneralized || kind == kGenRegGeneralized || kind == kGenRegOrdinalGeneralized;
}

// The model as the class the model kind constructed; the kind and the class always agree.
template <typename Model>
Model& As(const GenRegReading& reading) {
    // The cast is not checked at run time, so a caller must have tested the model kind first; with
    // the wrong class the behaviour is undefined.
    return *static_cast<Model*>(reading.model);
}

// What both the extension and the attribute forms do with a setting of the generalized linear
// models (and the kind 1 offset); the message texts name the form where they differ.
class GeneralizedSettings {
public:
    // Keeps references to the translator and the reading, so an object must not outlive them; the
    // model kind is copied once and must be final by then.
    GeneralizedSettings(GeneralRegressionTranslator& translator, GenRegReading& reading)
        : fTranslator(translator), fReading(reading), fKind(reading.modelKind) {}

    // A trials or offset variable that is the target, or that the mining schema left unused,
    // cannot feed the linear predictor.
    void CheckPredictorRole(const std::string& name) const {
        const ScoreModel::VarRole role = fReading.model->GetVarRole(name);
        if (role == ScoreModel::kRoleNone || role == ScoreModel::kRoleTarget) {
            RaiseMessage(VlmMessageId::kNotPredictor, name);
        }
    }

    // The variable is looked up and its role checked before the kind is tested. The kind test
    // stands first in the condition, so the cast to GZLRModel happens only for kGenRegGeneralized;
    // any other kind ends in the message.
    void TrialsVariable(const std::string& name) const {
        ScoreDictVar* var = fTranslator.LookUpVariableForced(fReading, name, true);
        CheckPredictorRole(name);
        if (fKind != kGenRegGeneralized || !As<GZLRModel>(fReading).SetTrialsVar(var)) {
            RaiseMessage(VlmMessageId::kErrorInProcessOf, Tags::XML_VAL_RM_EXT_NAME_TRIALVAR, name);
        }
    }

    // asOffsetRole: the attribute form gives the variable the offset role before the check.
    void OffsetVariable(const std::string& name, bool asOffsetRole) const {
        ScoreDictVar* var = fTranslator.LookUpVariableForced(fReading, name, true);
        // Has to come before the check. In the attribute form a variable that the mining schema
        // left unused becomes an offset and no longer has kRoleNone; in the extension form the
        // same variable is refused.
        if (asOffsetRole) fReading.model->SetVarRole(name, RegressionModel::kRoleOffset);
        CheckPredictorRole(name);
        if (!fReading.model->SetOffsetVar(var)) {
            RaiseMessage(VlmMessageId::kErrorInProcessOf, Tags::XML_VAL_RM_EXT_NAME_OFFSETVAR, name);
        }
    }

    void TrialsValue(const std::string& text) const {
        // For the other kinds the text is dropped before it is parsed, so even a malformed number
        // raises nothing.
        if (fKind != kGenRegGeneralized) return;
        const int trials = BaseTranslator::VerifyInt(text);
        if (!As<GZLRModel>(fReading).SetTrialsValue(trials)) {
            RaiseMessage(VlmMessageId::kErrorInProcessValueOf, text, Tags::XML_ATT_RM_EXT_NAME_TRIALS_VALUE);
        }
    }

    void OffsetValue(const std::string& text) const {
        const double offset = BaseTranslator::VerifyDouble(text);
        if (!fReading.model->SetOffsetValue(offset)) {
            RaiseMessage(VlmMessageId::kErrorInProcessValueOf, text, Tags::XML_VAL_RM_EXT_NAME_OFFSETVAR);
        }
    }

    // The generalized linear link of kind 8 from either column; refused texts name "what".
    void Link(const std::string& text, Column column, const char* what) const {
        // The result is null for a text the column does not hold, and the message has to stop the
        // reading before the entry's code is used.
        const LinkEntry* entry = FindLink(text, column);
        if (entry == nullptr) RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, text, Tags::XML_ATT_VALUE, what);
        As<GZLRModel>(fReading).SetLinkFunction(entry->code);
        // Once a link that takes a parameter was stored the parameter is required, even when
        // a later reading stores another link.
        if (entry->takesParameter) fReading.linkNeedsParameter = true;
    }

    // The cumulative link of kind 9 from either column.
    void CumulativeLink(const std::string& text, Column column, const char* what) const {
        const CumulativeLinkEntry* entry = FindCumulativeLink(text, column);
        if (entry == nullptr) RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, text, Tags::XML_ATT_VALUE, what);
        As<OGZLRModel>(fReading).SetLinkFunction(entry->code);
    }

    // The ordinal generalized linear model has no link parameter: the number is checked only.
    void LinkParameter(const std::string& text) const {
        // The flag is set after the text has been verified, and for both kinds, though only the
        // generalized linear model receives the value. It satisfies the check at the end of
        // ReadGeneralizedLinearAttributes.
        const double parameter = BaseTranslator::VerifyDouble(text);
        fReading.linkParameterRead = true;
        if (fKind == kGenRegGeneralized) As<GZLRModel>(fReading).SetLinkParameter(parameter);
    }

    void Distribution(const std::string& text) const {
        // Both branches return on a match, so the message at the end is reached only by a text the
        // kind does not take. A distribution from the table is thus refused for the ordinal kind,
        // which takes the multinomial alone.
        if (fKind == kGenRegGeneralized) {
            const DistributionEntry* entry = FindDistribution(text);
            if (entry != nullptr) {
                As<GZLRModel>(fReading).SetDistType(entry->code);
                return;
            }
        } else if (text == Tags::XML_VAL_RM_EXT_VALUE_DIST_MULTINOMIAL) {
            As<OGZLRModel>(fReading).SetDistType(OGZLRModel::kMultinomial);
            return;
        }
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, text, Tags::XML_ATT_VALUE,
                     Tags::XML_VAL_RM_EXT_NAME_DISTRIBUTION);
    }

private:
    GeneralRegressionTranslator& fTranslator;
    // A reference, because linkNeedsParameter and linkParameterRead must outlast this object: the
    // extension reader and the attribute reader each create their own and share the flags through
    // the reading.
    GenRegReading& fReading;
    int fKind;
};

} // namespace

// Applies to the plain ordinal model only; the ordinal generalized one gets its link through
// GeneralizedSettings, where an unknown text is refused.
void GeneralRegressionTranslator::ReadOrdinalLink(GenRegReading& reading) {
    if (reading.modelKind != kGenRegOrdinal) return;
    const std::string text = ToString(GetAttribute(reading.modelElement, Tags::XML_ATT_RM_NAME_CUMULATIVELINK));
    // An unknown or absent link leaves the model's default.
    const CumulativeLinkEntry* entry = FindCumulativeLink(text, Column::kAttribute);
    if (entry != nullptr) As<ORModel>(reading).SetLinkFunction(entry->code);
}

// Reads the Cox variables and the binary logistic reference category from attributes, for version
// 4 documents only. The Cox end time is the one mandatory item: it is read outside the shield, so
// a failure there ends the reading, while a failing start time or subject is left out and the next
// item still runs.
void GeneralRegressionTranslator::ReadVersion4Attributes(GenRegReading& reading) {
    if (reading.versionClass != kGenRegVersion4) return;
    const DOMElement* element = reading.modelElement;
    // The optional readings below are shielded: a failure skips that item only.
    const auto shielded = [](auto&& read) {
        try {
            // Only VlmException is swallowed; other exceptions pass through. What the reading did
            // before it failed stays: a start time name already set remains even if giving its
            // role fails.
            read();
        } catch (const VlmException&) {
        }
    };
    if (IsCoxKind(reading.modelKind)) {
        CoxRegModel& model = As<CoxRegModel>(reading);
        // A time or subject variable that only the transformation dictionary holds gets no
        // role here; it is still named to the model.
        const auto giveRole = [&reading](const std::string& name, ScoreModel::VarRole role) {
            if (reading.dataDict != nullptr && reading.dataDict->GetVar(name) != nullptr) {
                reading.model->SetVarRole(name, role);
            }
        };
        const std::string endTime =
            ToString(GetAttributeForced(element, Tags::XML_EXT_NAME_Plenth_ENDTIMEVARIABLE));
        model.SetEndTimeVariableName(endTime);
        giveRole(endTime, ScoreModel::kRoleSurvivalTime);
        shielded([&] {
            const std::string name = ToString(GetAttribute(element, Tags::XML_EXT_NAME_Plenth_STARTTIMEVARIABLE));
            if (name.empty()) return;
            model.SetStartTimeVariableName(name);
            giveRole(name, ScoreModel::kRoleSurvivalTime);
        });
        shielded([&] {
            const std::string name = ToString(GetAttribute(element, Tags::XML_EXT_NAME_Plenth_SUBJECT_VARIABLE));
            if (name.empty()) return;
            model.SetSubjectVariableName(name);
            giveRole(name, ScoreModel::kRoleSubject);
        });
    } else if (reading.modelKind == kGenRegBinaryLogistic) {
        shielded([&] {
            // The category is handed over as text, and an empty or absent attribute leaves the
            // model's setting alone.
            const std::string category = ToString(GetAttribute(element, Tags::XML_ATT_TARGETREFCATEGORY));
            if (!category.empty()) As<BLRModel>(reading).SetTargetReferenceCategory(category);
        });
    }
}

// An absent attribute leaves the model's degrees of freedom alone. The extension form of the same
// setting is handled in ReadLeadingExtensions.
void GeneralRegressionTranslator::ReadModelDF(GenRegReading& reading) {
    const std::string text = ToString(GetAttribute(reading.modelElement, Tags::XML_VAL_NAME_MODELDF));
    if (!text.empty()) reading.model->SetDF(VerifyDouble(text));
}

// Reads a fixed offset and an offset variable independently, so either, both or neither may be
// given. Failures here are not shielded.
void GeneralRegressionTranslator::ReadOrdinalOffset(GenRegReading& reading) {
    if (reading.modelKind != kGenRegOrdinal) return;
    const DOMElement* element = reading.modelElement;
    const std::string value = ToString(GetAttribute(element, Tags::XML_ATT_RM_EXT_NAME_OFFSET_VALUE));
    if (!value.empty() && !reading.model->SetOffsetValue(VerifyDouble(value))) {
        RaiseMessage(VlmMessageId::kErrorInProcessValueOf, value, Tags::XML_ATT_RM_EXT_NAME_OFFSET_VALUE);
    }
    const std::string name = ToString(GetAttribute(element, Tags::XML_VAL_RM_EXT_NAME_OFFSETVAR));
    if (name.empty()) return;
    ScoreDictVar* var = LookUpVariableForced(reading, name, false);
    // An offset enters the linear predictor as a number, so a categorical variable cannot serve as
    // one.
    if (var->GetMLevel() != ScoreDictVar::CONTINUOUS) {
        RaiseMessage(VlmMessageId::kUnsupportedValueExpect, PMMLTranslator::ToString(var->GetMLevel()),
                     Tags::XML_ATT_DATAFIELD_OPTYPE, name, Tags::XML_VAL_OT_CONTINUOUS);
    }
    if (!reading.model->SetOffsetVar(var)) {
        RaiseMessage(VlmMessageId::kErrorInProcessOf, Tags::XML_VAL_RM_EXT_NAME_OFFSETVAR, name);
    }
}

// Goes through the extensions in document order and picks the setting by name within the model
// kind, so a setting meant for another kind is ignored just like an unknown name. What later steps
// need, namely the base points, the baseline data and the link flags, is left in the reading.
void GeneralRegressionTranslator::ReadLeadingExtensions(GenRegReading& reading) {
    const int kind = reading.modelKind;
    const GeneralizedSettings settings(*this, reading);
    // Only the extensions before the first other child are the model's settings.
    for (DOMElement* child = GetFirstChildElt(reading.modelElement);
         child != nullptr && IsEqual(child->getTagName(), Tags::XML_ELE_EXTENSION); child = GetNextSiblingElt(child)) {
        const std::string name = ToString(GetAttribute(child, Tags::XML_ATT_NAME));
        const std::string value = ToString(GetAttribute(child, Tags::XML_ATT_EXT_VALUE));

        // Handled before the kind is looked at, since it applies to every model kind.
        if (name == Tags::XML_VAL_NAME_MODELDF) {
            if (!value.empty()) reading.model->SetDF(VerifyDouble(value));
            continue;
        }
        if (kind == kGenRegGeneralized || kind == kGenRegOrdinalGeneralized) {
            if (name == Tags::XML_VAL_RM_EXT_NAME_TRIALVAR) {
                settings.TrialsVariable(value);
            } else if (name == Tags::XML_VAL_RM_EXT_NAME_OFFSETVAR) {
                // With false the extension grants no offset role, so the variable must already
                // have a role other than target.
                settings.OffsetVariable(value, false);
            } else if (name == Tags::XML_ATT_RM_EXT_NAME_TRIALS_VALUE) {
                settings.TrialsValue(value);
            } else if (name == Tags::XML_ATT_RM_EXT_NAME_OFFSET_VALUE) {
                settings.OffsetValue(value);
            } else if (name == Tags::XML_VAL_RM_EXT_NAME_LINK) {
                // The same extension name carries either link; the kind decides which table is
                // searched and which class receives the code.
                if (kind == kGenRegGeneralized) {
                    settings.Link(value, Column::kExtension, Tags::XML_VAL_RM_EXT_NAME_LINK);
                } else {
                    settings.CumulativeLink(value, Column::kExtension, Tags::XML_VAL_RM_EXT_NAME_LINK);
                }
            } else if (name == Tags::XML_ATT_RM_EXT_NAME_LINK_PARAM) {
                settings.LinkParameter(value);
            } else if (name == Tags::XML_VAL_RM_EXT_NAME_DISTRIBUTION) {
                settings.Distribution(value);
            }
        } else if (kind == kGenRegMultinomialGeneralized) {
            if (name == Tags::XML_VAL_RM_EXT_NAME_OFFSETVAR) {
                settings.OffsetVariable(value, false);
            } else if (name == Tags::XML_ATT_RM_EXT_NAME_OFFSET_VALUE) {
                settings.OffsetValue(value);
            }
        } else if (IsCoxKind(kind)) {
            CoxRegModel& model = As<CoxRegModel>(reading);
            if (name == Tags::XML_EXT_NAME_Plenth_ENDTIMEVARIABLE) {
                // Called for its failure alone: the name must resolve to a variable before it is
                // stored and given a role. The result is not needed, as the model is told the
                // variable by name.
                LookUpVariableForced(reading, value, true);
                model.SetEndTimeVariableName(value);
                model.SetVarRole(value, ScoreModel::kRoleSurvivalTime);
            } else if (name == Tags::XML_EXT_NAME_Plenth_STARTTIMEVARIABLE) {
                LookUpVariableForced(reading, value, true);
                model.SetStartTimeVariableName(value);
                model.SetVarRole(value, ScoreModel::kRoleSurvivalTime);
            } else if (name == Tags::XML_EXT_NAME_Plenth_SUBJECT_VARIABLE) {
                LookUpVariableForced(reading, value, true);
                model.SetSubjectVariableName(value);
                model.SetVarRole(value, ScoreModel::kRoleSubject);
            } else if (name == Tags::XML_EXT_NAME_Plenth_REFERENCEPOINT) {
                const DOMNodeList* points = GetElementsByTagName(child, Tags::XML_EXT_ELE_Plenth_BASEPOINT);
                // The points gather in the reading, and ReadMatrices places them by parameter
                // index, so this has to run before it.
                if (points->getLength() > 0) HandleBasePointElem(points, reading.basePoints);
            } else if (name == Tags::XML_EXT_NAME_Plenth_XBASE_CUMHAZARD_TABLES) {
                // The tables join the baseline data; the model receives all of it once both
                // document forms have been read.
                const std::string stratum = HandleStratumElements(child, reading.coxBaseline);
                if (!stratum.empty()) {
                    LookUpVariableForced(reading, stratum, true);
                    model.SetVarRole(stratum, RegressionModel::kRoleStratum);
                    model.SetStratumVarName(stratum);
                }
            }
        } else if (kind == kGenRegBinaryLogistic) {
            if (name == Tags::XML_ATT_RM_EXT_NAME_CUTOFF) As<BLRModel>(reading).SetCutoff(VerifyDouble(value));
        }
    }
}

void GeneralRegressionTranslator::ReadBaseCumHazardTables(GenRegReading& reading) {
    if (!IsCoxKind(reading.modelKind)) return;
    const DOMElement* tables = GetChildByTag(reading.modelElement, Tags::XML_ELM_BASECUMHAZARDTABLES);
    if (tables == nullptr) return;
    CoxRegModel& model = As<CoxRegModel>(reading);
    // The tables may name the stratum variable themselves; only when they do not is the attribute
    // of the model element consulted. The name is stored even when empty, but looked up and given
    // a role only when there is one.
    std::string stratum = HandleStratumElementsEx(tables, reading.coxBaseline);
    if (stratum.empty()) stratum = ToString(GetAttribute(reading.modelElement, Tags::XML_ATT_BASELINESTRATAVARIABLE));
    model.SetStratumVarName(stratum);
    if (!stratum.empty()) {
        LookUpVariableForced(reading, stratum, true);
        model.SetVarRole(stratum, RegressionModel::kRoleStratum);
    }
}

// Has to run after ReadLeadingExtensions: both forms go through the same setters and flags, and
// the closing check must see a link and a parameter from either.
void GeneralRegressionTranslator::ReadGeneralizedLinearAttributes(GenRegReading& reading) {
    const int kind = reading.modelKind;
    const bool generalized = kind == kGenRegGeneralized || kind == kGenRegOrdinalGeneralized;
    if (!ReadsOffset(kind)) return;
    const DOMElement* element = reading.modelElement;
    const GeneralizedSettings settings(*this, reading);
    const auto attribute = [this, element](const char* name) { return ToString(GetAttribute(element, name)); };

    std::string text;
    // An attribute that is absent or empty is taken as not given. The condition assigns text and
    // the call reuses it; for the multinomial kind the short circuit leaves the attribute unread.
    if (generalized && !(text = attribute(Tags::XML_VAL_RM_EXT_NAME_TRIALVAR)).empty()) settings.TrialsVariable(text);
    if (!(text = attribute(Tags::XML_VAL_RM_EXT_NAME_OFFSETVAR)).empty()) settings.OffsetVariable(text, true);
    if (generalized && !(text = attribute(Tags::XML_ATT_RM_EXT_NAME_TRIALS_VALUE)).empty()) settings.TrialsValue(text);
    if (!(text = attribute(Tags::XML_ATT_RM_EXT_NAME_OFFSET_VALUE)).empty()) settings.OffsetValue(text);
    // The multinomial kind has only the offset; some of the steps below would cast its model to a
    // class it is not.
    if (!generalized) return;
    if (kind == kGenRegGeneralized && !(text = attribute(Tags::XML_ATT_RM_NAME_LINKFUNCTION)).empty()) {
        settings.Link(text, Column::kAttribute, Tags::XML_ATT_RM_NAME_LINKFUNCTION);
    }
    if (kind == kGenRegOrdinalGeneralized && !(text = attribute(Tags::XML_ATT_RM_NAME_CUMULATIVELINK)).empty()) {
        settings.CumulativeLink(text, Column::kAttribute, Tags::XML_ATT_RM_NAME_CUMULATIVELINK);
    }
    if (!(text = attribute(Tags::XML_ATT_RM_EXT_NAME_LINK_PARAM)).empty()) settings.LinkParameter(text);
    if (!(text = attribute(Tags::XML_VAL_RM_EXT_NAME_DISTRIBUTION)).empty()) settings.Distribution(text);

    // Judged only after all readings, because link and parameter may come in any order and in
    // either form. A power link from an extension followed by a log link from the attribute still
    // needs the parameter, as nothing here clears the flag.
    if (kind == kGenRegGeneralized && reading.linkNeedsParameter && !reading.linkParameterRead) {
        RaiseMessage(VlmMessageId::kMissingElementIn, Tags::XML_ATT_RM_EXT_NAME_LINK_PARAM, Tags::XML_ELE_REGRESSMODEL);
    }
}

} // namespace AkVelmoraScore_820
