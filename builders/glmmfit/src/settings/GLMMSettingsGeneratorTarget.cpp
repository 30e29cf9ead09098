// Target, distribution, link, weights and offset readers of the settings generator.
#include "glmmfit/settings/GLMMSettingsGenerator.h"

#include "glmmfit/settings/GLMMSettingTags.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/variables/AkCatVar.h"

#include <locale>
#include <sstream>
#include <string>

namespace AkGLMM_800 {

using AkCommon_820::AkStatus;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;
using AkXML_820::IAkEncoder;
using AkXML_820::IAkVariable;
namespace Tags = GLMMSettingTags_800;

namespace {

// The generalized logit of the nominal multinomial; the shared link enumeration stops at the
// cumulative links.
constexpr AkConst::LinkType kGeneralizedLogit = static_cast<AkConst::LinkType>(15);

// Not the opposite of IsCategoricalLevel: a level may be neither, and ParseTargetParamaters relies
// on asking both questions.
bool IsContinuousLevel(int level) { return level == IAkVariable::ContinuousLevel; }

// Numbers and strings used as categories count alike here; how the values are stored matters again
// when the reference category is encoded.
bool IsCategoricalLevel(int level) {
    return level == IAkVariable::NumericCategoricalLevel || level == IAkVariable::StringCategoricalLevel;
}

// Asks how the values are stored, not how they are measured, so a numeric variable with a
// categorical level passes as well.
bool IsNumericStorage(const IAkVariable& variable) {
    const IAkVariable::VariableStorage storage = variable.GetVariableStorage();
    return storage == IAkVariable::IntegerStorage || storage == IAkVariable::RealStorage;
}

// The pointer form of the cast gives null for a variable of another class, which then counts as
// not ordinal instead of raising an exception.
bool HasOrdinalFlag(const IAkVariable& variable) {
    const AkXML_820::AkCatVar* categorical = dynamic_cast<const AkXML_820::AkCatVar*>(&variable);
    return categorical != nullptr && categorical->GetOrdinalFlag();
}

// The whole text as one number in the classic notation, whatever the process locale; white
// space around it is allowed, anything else makes it no number.
bool ReadClassicNumber(const std::string& text, double& value) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> value;
    // Empty text, text that does not start with a number and a number out of range all end here.
    if (in.fail()) return false;
    in >> std::ws;
    // The end of the text is tested, not the stream's success: after "3" the number itself already
    // reached the end, and skipping white space then may mark the stream as failed. So "3" and "3
    // " are numbers, while "3x" and "3 4" are not.
    return in.eof();
}

// The links each distribution can be fitted with.
bool IsValidPair(AkConst::DistType dist, AkConst::LinkType link) {
    // The link is compared as a number because two of the cases below are ranges of enumerators.
    // They depend on the order of the enumeration: a link inserted or moved between the end points
    // changes what is accepted.
    const int code = static_cast<int>(link);
    switch (dist) {
    case AkConst::DIST_NORMAL:
    case AkConst::DIST_GAMMA:
    case AkConst::DIST_INVERSE_GAUSSIAN:
    case AkConst::DIST_NEGATIVE_BINOMIAL:
    case AkConst::DIST_POISSON:
        return link == AkConst::LINK_IDENTITY || link == AkConst::LINK_LOG || link == AkConst::LINK_POWER;
    case AkConst::DIST_BINOMIAL:
        return (code >= AkConst::LINK_CLOGLOG && code <= AkConst::LINK_LOGIT) ||
               link == AkConst::LINK_NEGATIVE_LOGLOG || link == AkConst::LINK_POWER || link == AkConst::LINK_PROBIT;
    case AkConst::DIST_ORDINAL_MULTINOMIAL:
        return code >= AkConst::LINK_CUM_CAUCHIT && code <= AkConst::LINK_CUM_PROBIT;
    // The one link of the nominal model lies outside the enumeration's names, so it is compared
    // with the constant above. That also makes "IDENTITY" an error for this model.
    case AkConst::DIST_NOMINAL_MULTINOMIAL:
        return link == kGeneralizedLogit;
    default:
        return false;
    }
}

} // namespace

// Knows the distributions that need nothing but their name. "MULTINOMIAL" would come out as normal
// here; ParseTargetParamaters handles that keyword first, since it has to look at the target's
// ordinal flag.
AkConst::DistType GLMMSettingsGenerator::ToDistType(const std::string& text) const {
    if (text == Tags::ENUM_DISTRIBUTIONTYPE_BINOMIAL) return AkConst::DIST_BINOMIAL;
    if (text == Tags::ENUM_DISTRIBUTIONTYPE_GAMMA) return AkConst::DIST_GAMMA;
    if (text == Tags::ENUM_DISTRIBUTIONTYPE_IGAUSS) return AkConst::DIST_INVERSE_GAUSSIAN;
    if (text == Tags::ENUM_DISTRIBUTIONTYPE_NEGBIN) return AkConst::DIST_NEGATIVE_BINOMIAL;
    if (text == Tags::ENUM_DISTRIBUTIONTYPE_POISSON) return AkConst::DIST_POISSON;
    // "NORMAL" and every unknown text.
    return AkConst::DIST_NORMAL;
}

// Returns the plain link of a keyword without regard to the distribution. ParseTargetParamaters
// then turns it into the generalized or cumulative link where the model needs one, and the
// validity test catches what does not fit.
AkConst::LinkType GLMMSettingsGenerator::ToLinkType(const std::string& text) const {
    if (text == Tags::ENUM_LINKFUNCTION_CLOGLOG) return AkConst::LINK_CLOGLOG;
    if (text == Tags::ENUM_LINKFUNCTION_LOG) return AkConst::LINK_LOG;
    if (text == Tags::ENUM_LINKFUNCTION_LOGC) return AkConst::LINK_LOG_COMPLEMENT;
    if (text == Tags::ENUM_LINKFUNCTION_LOGIT) return AkConst::LINK_LOGIT;
    if (text == Tags::ENUM_LINKFUNCTION_NLOLOG) return AkConst::LINK_NEGATIVE_LOGLOG;
    if (text == Tags::ENUM_LINKFUNCTION_POWER) return AkConst::LINK_POWER;
    if (text == Tags::ENUM_LINKFUNCTION_PROBIT) return AkConst::LINK_PROBIT;
    if (text == Tags::ENUM_LINKFUNCTION_CUMCAUCHIT) return AkConst::LINK_CUM_CAUCHIT;
    // "IDENTITY" and every other text, "GLOGIT" included: the nominal model reaches its link
    // through "LOGIT".
    return AkConst::LINK_IDENTITY;
}

// Applies the same table as ParseTargetParamaters, but to the generator's own record rather than
// to one passed in.
bool GLMMSettingsGenerator::IsValidDistLink() const {
    return IsValidPair(fGLMMSettings.GetDistType(), fGLMMSettings.GetLinkType());
}

// The weight is handled first and is already in the record if the offset then fails. Both are
// optional: an absent key or an empty field name is not an error, an unknown field name is.
AkStatus GLMMSettingsGenerator::ParseWeightOffsetParamaters(const AkSettings& settings, const AkVarList& vars,
                                                            GLMMSettings& glmm) {
    std::string name;
    if (settings.GetSettingValByName(Tags::PARA_REGRESSIONWEIGHTFIELD, name) && !name.empty()) {
        const int index = vars.FindVariable(name);
        if (index < 0) return UnknownField(name);
        // The index was tested just above, so the variable can be dereferenced. A weight has to be
        // stored as a number; its measurement level does not matter.
        if (!IsNumericStorage(*vars.GetVarAt(index))) return GLMMStatus::Error(GLMMStatus::kRegrWeightNotNumeric);
        glmm.SetRegrWeightVar(index);
    }

    std::string offsetKind;
    if (!settings.GetSettingValByName(Tags::PARA_USEOFFSET, offsetKind)) return AkStatus();
    if (offsetKind == Tags::ENUM_OFFSETTYPE_VARIABLE) {
        // The string still holds the name of the weight field, so it is cleared before it is used
        // for the offset.
        name.clear();
        if (settings.GetSettingValByName(Tags::PARA_OFFSETFIELD, name) && !name.empty()) {
            const int index = vars.FindVariable(name);
            if (index < 0) return UnknownField(name);
            // Stricter than for the weight: the offset has to have the continuous level, so a
            // numeric field used as categories is refused.
            if (!IsContinuousLevel(vars.GetVarAt(index)->GetMeasureLevel()))
                return GLMMStatus::Error(GLMMStatus::kOffsetNotContinuous);
            glmm.SetOffset(index);
        }
    } else if (offsetKind == Tags::ENUM_OFFSETTYPE_VALUE) {
        double value = 0.0;
        // A constant offset is set just when its value is given; otherwise the record's own offset
        // value stays.
        if (settings.GetSettingValByName(Tags::PARA_OFFSETVALUE, value)) glmm.SetOffsetValue(value);
    }
    // "None" and any other text: no offset.
    return AkStatus();
}

// Follows the rules of the regression weight: absent or empty means no weight, an unknown field or
// one not stored as a number is an error.
AkStatus GLMMSettingsGenerator::ParseFrequencyWeightParamaters(const AkSettings& settings, const AkVarList& vars,
                                                               GLMMSettings& glmm) {
    std::string name;
    if (!settings.GetSettingValByName(Tags::PARA_FREQUENCYWEIGHTFIELD, name) || name.empty()) return AkStatus();
    const int index = vars.FindVariable(name);
    if (index < 0) return UnknownField(name);
    if (!IsNumericStorage(*vars.GetVarAt(index))) return GLMMStatus::Error(GLMMStatus::kFreqWeightNotNumeric);
    glmm.SetFrequencyWeightVar(index);
    return AkStatus();
}

// Works in a fixed order: find the field, settle distribution and link, check the pair, then set
// the dependent, its size and its reference category. Later steps read the distribution back from
// the record, so they cannot be moved up. Errors return at once and leave what was set so far in
// the record.
AkStatus GLMMSettingsGenerator::ParseTargetParamaters(const AkSettings& settings, const AkVarList& vars,
                                                      GLMMSettings& glmm) {
    std::string targetName;
    // A target is the one field that must be there, so an absent or empty name is an error, unlike
    // for weights and offsets.
    if (!settings.GetSettingValByName(Tags::PARA_TARGETFIELD, targetName) || targetName.empty())
        return GLMMStatus::Error(GLMMStatus::kInternalError);
    const int target = vars.FindVariable(targetName);
    if (target < 0) return UnknownField(targetName);
    const IAkVariable& variable = *vars.GetVarAt(target);
    const int level = variable.GetMeasureLevel();
    const bool continuous = IsContinuousLevel(level);
    const bool categorical = IsCategoricalLevel(level);
    const bool ordinal = HasOrdinalFlag(variable);

    // Initialized because the key is optional and the result of the read is not tested: without it
    // the target is taken as a single field.
    bool useTrials = false;
    settings.GetSettingValByName(Tags::PARA_USETRIALS, useTrials);

    std::string combination;
    // The combination keyword is required; even a custom pair has to be announced by its own
    // keyword.
    if (!settings.GetSettingValByName(Tags::PARA_DISTLINKCOMBINATION, combination))
        return GLMMStatus::Error(GLMMStatus::kUnmatchedDistributionAndLink);
    glmm.SetDistriLinkComb(combination);

    // A distribution named for a target it does not suit: the error carries the distribution's
    // word for the host's message.
    auto notForTarget = [this](const std::string& word) {
        // The word is attached to the status that is returned, so the host can complete the
        // message. No warning is added to the lists here.
        const AkStatus status = GLMMStatus::Error(GLMMStatus::kDistributionNotForTarget);
        fWarningMessages.AddParameter(status, word);
        return status;
    };
    // Keeps distribution and link in step for the fixed combinations; the custom branch sets them
    // one after the other because its link depends on the distribution.
    auto setDistLink = [&glmm](AkConst::DistType dist, AkConst::LinkType link) {
        glmm.SetDistType(dist);
        glmm.SetLinkType(link);
    };

    // A target whose level is neither continuous nor categorical sets nothing here; the pair
    // already in the record then goes to the validity test below.
    if (combination == Tags::ENUM_DISTRLINKCOMB_NORMALIDENDITY) {
        if (continuous)
            setDistLink(AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY);
        else if (categorical)
            return notForTarget(Tags::MES_DIST_NORMAL);
    } else if (combination == Tags::ENUM_DISTRLINKCOMB_NOMINALLOGIT) {
        if (ordinal)
            setDistLink(AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT);
        else
            setDistLink(AkConst::DIST_NOMINAL_MULTINOMIAL, kGeneralizedLogit);
    } else if (combination == Tags::ENUM_DISTRLINKCOMB_GAMMALOG) {
        setDistLink(AkConst::DIST_GAMMA, AkConst::LINK_LOG);
    } else if (combination == Tags::ENUM_DISTRLINKCOMB_BINOMIALLOGIT) {
        setDistLink(AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT);
    } else if (combination == Tags::ENUM_DISTRLINKCOMB_POISSONLOG) {
        setDistLink(AkConst::DIST_POISSON, AkConst::LINK_LOG);
    } else if (combination == Tags::ENUM_DISTRLINKCOMB_BINOMIALPROBIT) {
        setDistLink(AkConst::DIST_BINOMIAL, AkConst::LINK_PROBIT);
    } else if (combination == Tags::ENUM_DISTRLINKCOMB_NEGBINLOG) {
        setDistLink(AkConst::DIST_NEGATIVE_BINOMIAL, AkConst::LINK_LOG);
    } else if (combination == Tags::ENUM_DISTRLINKCOMB_BINOMIALLOGC) {
        setDistLink(AkConst::DIST_BINOMIAL, AkConst::LINK_LOG_COMPLEMENT);
    } else if (combination == Tags::ENUM_DISTRLINKCOMB_CUSTOM) {
        // Distribution.
        bool useDefault = false;
        std::string text;
        // The default applies when the key is present and true; a key set to false goes on to the
        // named distribution. If neither is given, the distribution in the record stays.
        if (settings.GetSettingValByName(Tags::PARA_USEDEFAULTDIST, useDefault) && useDefault) {
            if (continuous)
                glmm.SetDistType(useTrials ? AkConst::DIST_BINOMIAL : AkConst::DIST_NORMAL);
            else if (categorical)
                glmm.SetDistType(AkConst::DIST_NOMINAL_MULTINOMIAL);
        } else if (settings.GetSettingValByName(Tags::PARA_DISTRIBUTIONTARGET, text)) {
            // The keyword covers two models. The ordinal flag picks between them, and a target
            // that is not categorical has no categories to model.
            if (text == Tags::ENUM_DISTRIBUTIONTYPE_MULTINOMIAL) {
                if (!categorical) return GLMMStatus::Error(GLMMStatus::kMultinomialNotCategorical);
                glmm.SetDistType(ordinal ? AkConst::DIST_ORDINAL_MULTINOMIAL : AkConst::DIST_NOMINAL_MULTINOMIAL);
            } else {
                // The distributions of a continuous target, each with its message word.
                static const struct {
                    // References, not copies: word below points to a string these entries refer
                    // to, and the table is static so that it is built once.
                    const std::string& keyword;
                    const std::string& word;
                } kContinuousOnly[] = {
                    {Tags::ENUM_DISTRIBUTIONTYPE_GAMMA, Tags::MES_DIST_GAMMA},
                    {Tags::ENUM_DISTRIBUTIONTYPE_IGAUSS, Tags::MES_DIST_IGAUSSIAN},
                    {Tags::ENUM_DISTRIBUTIONTYPE_NEGBIN, Tags::MES_DIST_NEGBIN},
                    {Tags::ENUM_DISTRIBUTIONTYPE_NORMAL, Tags::MES_DIST_NORMAL},
                    {Tags::ENUM_DISTRIBUTIONTYPE_POISSON, Tags::MES_DIST_POISSON},
                };
                const std::string* word = nullptr;
                // A match means the distribution needs a continuous target. For example, "POISSON"
                // with a categorical target returns the error with the Poisson word, and with a
                // continuous one goes on to ToDistType.
                for (const auto& entry : kContinuousOnly)
                    if (text == entry.keyword) word = &entry.word;
                if (word != nullptr && !continuous) return notForTarget(*word);
                // "BINOMIAL" and unknown texts are taken for any target.
                glmm.SetDistType(ToDistType(text));
            }
        }

        // Link.
        useDefault = false;
        if (settings.GetSettingValByName(Tags::PARA_USEDEFAULTLINK, useDefault) && useDefault) {
            // The distribution must be settled by now, since the default link follows from it:
            // identity for normal, logit in its plain, generalized or cumulative form for the
            // categorical ones, power for gamma and inverse Gaussian, log for the counts.
            switch (glmm.GetDistType()) {
            case AkConst::DIST_NORMAL: glmm.SetLinkType(AkConst::LINK_IDENTITY); break;
            case AkConst::DIST_BINOMIAL: glmm.SetLinkType(AkConst::LINK_LOGIT); break;
            case AkConst::DIST_NOMINAL_MULTINOMIAL: glmm.SetLinkType(kGeneralizedLogit); break;
            case AkConst::DIST_ORDINAL_MULTINOMIAL: glmm.SetLinkType(AkConst::LINK_CUM_LOGIT); break;
            case AkConst::DIST_GAMMA:
            case AkConst::DIST_INVERSE_GAUSSIAN: glmm.SetLinkType(AkConst::LINK_POWER); break;
            case AkConst::DIST_NEGATIVE_BINOMIAL:
            case AkConst::DIST_POISSON: glmm.SetLinkType(AkConst::LINK_LOG); break;
            default: break;
            }
        } else if (settings.GetSettingValByName(Tags::PARA_LINKFUNCTIONTYPE, text)) {
            // The keyword names a plain link and is then fitted to the model: "LOGIT" becomes the
            // generalized logit for a nominal target and the cumulative logit for an ordinal one.
            // A link without such a counterpart passes unchanged, so "LOG" for an ordinal target
            // is refused by the validity test below. The cumulative Cauchit needs no translation.
            AkConst::LinkType link = ToLinkType(text);
            if (glmm.GetDistType() == AkConst::DIST_NOMINAL_MULTINOMIAL) {
                if (link == AkConst::LINK_LOGIT) link = kGeneralizedLogit;
            } else if (glmm.GetDistType() == AkConst::DIST_ORDINAL_MULTINOMIAL) {
                switch (link) {
                case AkConst::LINK_LOGIT: link = AkConst::LINK_CUM_LOGIT; break;
                case AkConst::LINK_CLOGLOG: link = AkConst::LINK_CUM_CLOGLOG; break;
                case AkConst::LINK_NEGATIVE_LOGLOG: link = AkConst::LINK_CUM_NEGATIVE_LOGLOG; break;
                case AkConst::LINK_PROBIT: link = AkConst::LINK_CUM_PROBIT; break;
                default: break;
                }
            }
            glmm.SetLinkType(link);
        }
    } else {
        return GLMMStatus::Error(GLMMStatus::kUnmatchedDistributionAndLink);
    }

    const AkConst::DistType dist = glmm.GetDistType();
    // One check for both the fixed and the custom pairs. It has to follow the translation of the
    // link, because the table lists the multinomial models with their generalized and cumulative
    // links.
    if (!IsValidPair(dist, glmm.GetLinkType()))
        return GLMMStatus::Error(GLMMStatus::kUnmatchedDistributionAndLink);

    double linkParam = 0.0;
    // The exponent has a meaning just for the power link; for another link the setting is ignored.
    // It is needed for gamma and inverse Gaussian too, whose default link is the power link.
    if (glmm.GetLinkType() == AkConst::LINK_POWER &&
        settings.GetSettingValByName(Tags::PARA_LINKFUNCTIONPARA, linkParam))
        glmm.SetLinkParam(linkParam);

    // The dependent: one field, or events over a trials field or a constant number of trials.
    if (useTrials && dist == AkConst::DIST_BINOMIAL) {
        // With trials the target holds the number of events, which has to be a number on a
        // continuous scale and not a category.
        if (!continuous) return GLMMStatus::Error(GLMMStatus::kTrialsTargetNotContinuous);
        std::string trialsField;
        std::string source;
        int trialsValue = 0;
        const bool hasField = settings.GetSettingValByName(Tags::PARA_TRIALSFIELD, trialsField) && !trialsField.empty();
        const bool hasValue = settings.GetSettingValByName(Tags::PARA_TRIALSVALUE, trialsValue);
        settings.GetSettingValByName(Tags::PARA_USEFIELDORVALUE, source);
        bool byField = source == Tags::ENUM_USETRIALS_FIELD;
        bool byValue = source == Tags::ENUM_USETRIALS_VALUE;
        // For example, with an unknown source text, a trials value of 10 and no trials field,
        // byValue becomes true and the dependent is events over a constant 10. With both given the
        // text does not say which one is meant, so neither is chosen.
        if (!byField && !byValue && !source.empty()) {
            // Another text: whichever of the two is given alone.
            byField = hasField && !hasValue;
            byValue = hasValue && !hasField;
        }
        if (byField && hasField) {
            const int trials = vars.FindVariable(trialsField);
            if (trials < 0) return UnknownField(trialsField);
            glmm.SetEventsTrials(target, trials);
        } else if (byValue && hasValue) {
            glmm.SetEventsConstTrials(target, static_cast<double>(trialsValue));
        }
    } else if (!useTrials) {
        glmm.SetDependent(target);
    }

    const IAkEncoder* encoder = variable.GetEncoder();
    // A variable without an encoder counts as having no categories, so the tests below refuse it
    // for a categorical model instead of dereferencing null.
    const int nCategories = encoder != nullptr ? encoder->GetNumberOfCategories() : 0;
    // A single binomial target needs exactly two categories: one is constant, three is not binary.
    // With trials the count is not tested, since the target is then a number of events.
    if (dist == AkConst::DIST_BINOMIAL && !useTrials && nCategories != 2)
        return GLMMStatus::Error(GLMMStatus::kConstTargetBinomial);
    // Both tests ask for at least two categories, the ordinal and the nominal model alike.
    if ((dist == AkConst::DIST_ORDINAL_MULTINOMIAL && nCategories <= 1) ||
        (dist == AkConst::DIST_NOMINAL_MULTINOMIAL && nCategories < 2))
        return GLMMStatus::Error(GLMMStatus::kTooFewTargetCategories);

    // The size is set for categorical levels; a continuous target leaves the record's value.
    if (categorical) glmm.SetDependentSize(nCategories);
    const bool categoricalModel = dist == AkConst::DIST_BINOMIAL || dist == AkConst::DIST_ORDINAL_MULTINOMIAL ||
                                  dist == AkConst::DIST_NOMINAL_MULTINOMIAL;
    bool customReference = false;
    if (categoricalModel && settings.GetSettingValByName(Tags::PARA_CUSTOMTARGETREF, customReference)) {
        std::string referenceText;
        // Three cases: a custom reference with a value is looked up, the key without a usable
        // value takes the last category, and without the key no reference is set at all.
        if (customReference && settings.GetSettingValByName(Tags::PARA_TARGETREFVALUE, referenceText)) {
            double category = 0.0;
            const int encoderType = encoder != nullptr ? encoder->GetEncoderType() : IAkEncoder::NoEncoder;
            if (encoderType == IAkEncoder::StringEncoderType) {
                // Translates the text to the category's index in the encoder. A result of -1 means
                // that the text is not one of the categories.
                category = encoder->EncodeConst(referenceText);
            } else if (encoderType == IAkEncoder::CatNumEncoderType) {
                double value = 0.0;
                // The categories of a numeric target are numbers, so the text is converted first.
                // A text that is no number gets the same -1 as an unknown category and so ends in
                // the same error.
                category = ReadClassicNumber(referenceText, value) ? encoder->EncodeConst(value) : -1.0;
            }
            // Tested before the ordinal rule below, so a value that is not a category is an error
            // for an ordinal target too, although its reference would not be used.
            if (category == -1.0) return GLMMStatus::Error(GLMMStatus::kTargetNotCategory);
            // The ordinal model keeps its last category as reference whatever was asked.
            const int reference =
                dist == AkConst::DIST_ORDINAL_MULTINOMIAL ? nCategories - 1 : static_cast<int>(category);
            // The same index goes to both places. With three categories and the first one asked
            // for, a nominal target gets 0 and an ordinal one gets 2.
            glmm.SetRefCategOfTarget(reference);
            glmm.SetDependentRefCateg(reference);
        } else {
            // The default is the last category, index 2 of three.
            glmm.SetDependentRefCateg(nCategories - 1);
        }
    }
    return AkStatus();
}

} // namespace AkGLMM_800
