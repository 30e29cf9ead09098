/*
 * Builds the PMML document of a fitted generalized linear model and writes it to a stream. The
 * constructor prepares up to two recoded copies of the variable list: one with the nominal target
 * in the fit's category order for the regression exporter, one with a flag target's event first
 * for the data dictionary. ExportPMML then checks the inputs, has ExportDocumentHead make the
 * root, header and dictionary, lets AddModel hang the model beneath that root, and writes the
 * finished tree. The Add methods fill the model element from the settings and the stored fit
 * results. Category indices kept here refer to the caller's list, not to the recoded copies.
 */
#include "genlinfit/GZLPMMLExporter.h"

#include "genlinfit/GZLPMMLTags.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/pmml/AkPMMLExporter.h"
#include "statbase/pmml/AkPMMLLiftGraph.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/pmml/AkTabrixUtil.h"
#include "statbase/variables/IAkEncoder.h"
#include "statbase/variables/IAkVariable.h"
#include "statbase/xml/XMLWriter.h"

#include <cmath>
#include <string>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkXML_820::AkTabrixUtil;
using AkXML_820::AkVarList;
using AkXML_820::IAkEncoder;
using AkXML_820::IAkVariable;
using AkXML_820::XMLElement;
using ReVero_820::AkBitSet;
using ReVero_820::AkRegrParameter;
using ReVero_820::AkSymMatrix;
using ReVero_820::LiftInfo;
namespace T = GZLPMMLTags_800;
namespace P = AkPMMLTags;

namespace {

// Numbers go into attributes only when they are finite and not the missing value.
bool Writable(double value) { return !AkMV::IsMissing(value) && std::isfinite(value); }

// A value that fails Writable leaves the attribute out altogether, so a reader sees an absent
// statistic rather than a made-up number.
void AddNumber(XMLElement* element, const std::string& name, double value) {
    if (Writable(value))
        element->AddAttribute(name, value);
}

// The variable list with the nominal target's categories in the fit's block order (reference
// last); every other variable is a copy. Null when the list cannot be rebuilt that way.
std::unique_ptr<AkVarList> ReorderTarget(const AkVarList& variables, int dependent, const std::vector<int>& order) {
    // Without an encoder there are no categories to reorder, so the caller gets null and falls
    // back on the unchanged list.
    const IAkVariable* target = variables.GetVarAt(dependent);
    if (target == nullptr || target->GetEncoder() == nullptr)
        return nullptr;
    const IAkEncoder* encoder = target->GetEncoder();
    // A target of numeric categories stays one: its copy holds the numbers, not their texts, so
    // that the dictionary writes it as numbers.
    const bool numeric = target->GetMeasureLevel() == IAkVariable::NumericCategoricalLevel;
    std::vector<std::string> texts;
    std::vector<double> numbers;
    // Each entry of the order is an index into the target's present encoder. Only the range is
    // checked here, so the order is expected to name each category exactly once: with categories
    // A, B, C the order {2, 0, 1} gives C, A, B.
    for (int c : order) {
        if (c < 0 || c >= encoder->GetNumberOfCategories())
            return nullptr;
        if (numeric)
            numbers.push_back(encoder->DecodeNum(c));
        else
            texts.push_back(encoder->Decode(c));
    }
    auto reordered = std::make_unique<AkVarList>();
    for (int i = 0; i < variables.Size(); ++i) {
        const IAkVariable* v = variables.GetVarAt(i);
        const int added =
            i != dependent ? reordered->AddNewVar(v)
            : numeric      ? reordered->AddCatVar(v->GetVariableName(), v->GetVariableLabel(), numbers, v->GetVariableRole())
                           : reordered->AddCatVar(v->GetVariableName(), v->GetVariableLabel(), texts, v->GetVariableRole());
        // Settings, factors and covariates refer to variables by position, so every variable must
        // land at the index it had before. A list with shifted positions would pair the wrong
        // metadata with the model, and is given up instead.
        if (added != i)
            return nullptr;
        if (i == dependent) {
            IAkVariable* recoded = reordered->GetVarAt(i);
            // AddCatVar is not given the storage type, so it is carried over from the source
            // variable by hand.
            recoded->SetVariableStorage(v->GetVariableStorage());
            // Value labels follow their categories.
            const std::vector<std::string>* labels = encoder->GetValueLabels();
            if (labels != nullptr && !labels->empty() && recoded->GetEncoder() != nullptr) {
                std::vector<std::string> moved;
                // Labels are picked with the same order as the values, so label and category stay
                // paired: {2, 0, 1} turns the labels a, b, c into c, a, b. A label list shorter
                // than the category list yields an empty label for the categories beyond its end.
                for (int c : order)
                    moved.push_back(c < static_cast<int>(labels->size()) ? (*labels)[static_cast<std::size_t>(c)]
                                                                         : std::string());
                recoded->GetEncoder()->SetValueLabels(moved);
            }
        }
    }
    return reordered;
}

} // namespace

// Sets the statistics to their starting values and then builds the recoded lists before the
// regression exporter, which needs one of them. The sample size and total weight start at 0, a
// finite number, so unlike the information criteria they are written even when nothing has
// replaced them.
GZLPMMLExporter::GZLPMMLExporter(const GZLSettings& settings, const AkVarList& variables,
                                 const AkCommon_820::AkApplicInfo4XML* application,
                                 const std::vector<AkRegrParameter>& parameters, const std::vector<double>& estimates,
                                 const AkBitSet& redundancy, double distParameter,
                                 const std::vector<int>* dependCategories)
    : fSettings(settings),
      fVariables(variables),
      fpApplication(application),
      fvParameters(parameters),
      fvEstimates(estimates),
      fRedundancy(redundancy),
      fbConsistent(false),
      fbOrdinal(settings.GetDistType() == AkConst::DIST_ORDINAL_MULTINOMIAL),
      fDistParameter(distParameter),
      fTotalWeight(0.0),
      fSampleSize(0.0),
      // Information criteria that were never set are left out of the document, not written as 0.
      fAICc(AkMV::Missing()),
      fBIC(AkMV::Missing()),
      fNumOfPredictors(0),
      fClassification(0) {
    // The category order matters only to a nominal multinomial fit; for other distributions, or
    // when it is null or empty, the caller's order stands.
    if (dependCategories != nullptr && settings.GetDistType() == AkConst::DIST_NOMINAL_MULTINOMIAL &&
        !dependCategories->empty()) {
        fvDependCategories = *dependCategories;
        fpModelVariables = ReorderTarget(variables, settings.GetDependent(), fvDependCategories);
        // The order and the recoded list are kept or dropped together. If the order stayed behind
        // after a failed rebuild, ReferenceCategory would answer from an order that the regression
        // exporter does not use.
        if (!fpModelVariables)
            fvDependCategories.clear();
    }
    // A flag target's event is category 1 when the reference is 0 (as the fit codes the
    // response); the dictionary then lists category 1 first.
    if (settings.IsSingleDependentForBinomial() && settings.GetDependentRefCateg() == 0) {
        // The order {1, 0} makes a target with categories 0 and 1 appear as 1, 0. This applies to
        // targets of exactly two categories; otherwise, or if the rebuild fails, the pointer stays
        // null and ExportPMML writes the dictionary from fVariables.
        const IAkVariable* target = variables.GetVarAt(settings.GetDependent());
        if (target != nullptr && target->GetEncoder() != nullptr && target->GetEncoder()->GetNumberOfCategories() == 2)
            fpDictionaryVariables = ReorderTarget(variables, settings.GetDependent(), {1, 0});
    }
    // Comes last because it takes the recoded list when there is one. The flag target's dictionary
    // copy is deliberately not passed here: it affects the dictionary alone.
    fpRegrExporter = std::make_unique<ReVero_820::AkPMMLRegrExporter>(
        settings, fpModelVariables ? *fpModelVariables : variables, parameters, estimates, redundancy, nullptr);
}

GZLPMMLExporter::~GZLPMMLExporter() = default;

// Reads the caller's list, so the categories decoded through this encoder are in their original
// order. That matches the indices in fvDependCategories and the result of ReferenceCategory. The
// result is null when the target has no metadata or no encoder.
const IAkEncoder* GZLPMMLExporter::TargetEncoder() const {
    const IAkVariable* target = fVariables.GetVarAt(fSettings.GetDependent());
    return target != nullptr ? target->GetEncoder() : nullptr;
}

// Finds the reference as an index into the target's original categories, trying three sources in
// turn. A fit order wins, with its last entry as the reference: {0, 2, 1} gives 1. Next comes the
// category named in the settings, where -1 means none was named. Failing both, the last category
// is used, so a count of 3 gives 2.
int GZLPMMLExporter::ReferenceCategory() const {
    if (!fvDependCategories.empty())
        return fvDependCategories.back();
    const int reference = fSettings.GetDependentRefCateg();
    if (reference != -1)
        return reference;
    // A flag target may carry no category count in the settings: it has two categories.
    const int count =
        fSettings.GetDependentNCategs() > 0 ? fSettings.GetDependentNCategs() : fSettings.GetDependentSize();
    return count - 1;
}

// Verifies that the active factors and covariates have the metadata the export relies on. The
// first datum of a missing-metadata error is the variable index, and the second tells a factor (0)
// from a covariate (1).
AkStatus GZLPMMLExporter::CheckConsistency() {
    AkStatus result;
    for (int index : fpRegrExporter->GetActiveFactors()) {
        const IAkVariable* v = fVariables.GetVarAt(index);
        if (v == nullptr) {
            result = GZLStatus::Error(GZLStatus::kNoMetadataForVar);
            result.SetDiscreteDatum(0, index);
            result.SetDiscreteDatum(1, 0);
            // The loop goes on after a missing factor, so with several of them the status names
            // the last one, and a later factor without categories replaces that error with its
            // own.
            continue;
        }
        // A factor measured as continuous passes without an encoder; any other level needs an
        // encoder with at least one category, since its levels have to be listed.
        if (v->GetMeasureLevel() != IAkVariable::ContinuousLevel &&
            (v->GetEncoder() == nullptr || v->GetEncoder()->GetNumberOfCategories() <= 0)) {
            result = GZLStatus::Error(GZLStatus::kNoFactorCategs);
            break;
        }
    }
    if (!result.IsError()) {
        // Covariates are looked at only after the factors passed, which keeps a factor error from
        // being overwritten.
        for (int index : fpRegrExporter->GetActiveCovariates()) {
            if (fVariables.GetVarAt(index) == nullptr) {
                result = GZLStatus::Error(GZLStatus::kNoMetadataForVar);
                result.SetDiscreteDatum(0, index);
                result.SetDiscreteDatum(1, 1);
            }
        }
    }
    // Remembered so that a further export skips the check; a failed check leaves the flag as it
    // was.
    if (!result.IsError())
        fbConsistent = true;
    return result;
}

// Runs the export as a chain in which each step is entered only if the ones before it succeeded,
// so nothing reaches the stream after an error. A null covariance is allowed and simply leaves
// that matrix out.
AkStatus GZLPMMLExporter::ExportPMML(std::ostream& out, const AkSymMatrix* covariance) {
    // Starting from the stored status makes an error lasting: once a call has failed, later calls
    // on the same object return that error without trying again, even with other arguments.
    AkStatus result = fStatus;
    // The covariance must have one row per parameter: 5 parameters need 5 rows. This is tested
    // before any element is built.
    if (!result.IsError() && covariance != nullptr &&
        covariance->GetNRows() != static_cast<int>(fvParameters.size()))
        result = GZLStatus::Error(GZLStatus::kInvalidCovarianceMatrix);
    if (!result.IsError() && !fbConsistent)
        result = CheckConsistency();
    if (!result.IsError()) {
        const AkVarList& fields = fpDictionaryVariables ? *fpDictionaryVariables : fVariables;
        // AddModel attaches to fpRoot, so the head has to exist first. The root stays in the
        // member after writing, and a further export replaces it.
        result = ExportDocumentHead(fpApplication, fields, {}, fpRoot);
        if (!result.IsError()) {
            AddModel(covariance);
            AkXML_820::WriteTree(out, nullptr, fpRoot.get(), true);
        }
    }
    fStatus = result;
    return result;
}

// Makes the root with its header and dictionary, in that order. On failure the root is reset, so
// the caller is never left with a half-built tree.
AkStatus GZLPMMLExporter::ExportDocumentHead(const AkCommon_820::AkApplicInfo4XML* application, const AkVarList& fields,
                                             const std::vector<int>& indices, std::unique_ptr<XMLElement>& root) {
    AkCommon_820::AkPMMLExporter base(nullptr);
    root.reset(base.ExportPMMLElement());
    // Whatever the base writer answered, a part that cannot be made is an output failure.
    const AkStatus failed = GZLStatus::Error(GZLStatus::kOutputFileError);
    if (!root)
        return failed;
    // The header belongs to this method until AddElement hands it to the root, which frees it with
    // the rest of the tree. Starting from null lets the failure branch delete it whether or not
    // the base writer made one. The dictionary below is handled the same way.
    XMLElement* header = nullptr;
    const AkStatus headerStatus = base.ExportHeader(application, std::string(), true, header);
    if (!headerStatus.IsOK() || header == nullptr) {
        delete header;
        root.reset();
        return failed;
    }
    root->AddElement(header);
    XMLElement* dictionary = nullptr;
    const AkStatus dictionaryStatus = base.ExportDataDictionary(fields, indices, dictionary);
    if (!dictionaryStatus.IsOK() || dictionary == nullptr) {
        delete dictionary;
        root.reset();
        return failed;
    }
    root->AddElement(dictionary);
    return AkStatus();
}

// Fills the model element under fpRoot, which must already be set. Children appear in the document
// in the order they are added, and PMML prescribes a sequence for them: mining schema,
// explanation, parameter list, factors, covariates, then the matrices. Moving a call therefore
// changes the document's structure.
void GZLPMMLExporter::AddModel(const AkSymMatrix* covariance) {
    XMLElement* model = XMLElement::Create(T::XML_ELE_MODEL);
    fpRoot->AddElement(model);

    AddModelType(model);
    // An ordinal model is named GZLM whichever algorithm fitted it.
    const bool gee = !fbOrdinal && fSettings.GetGZLModelType() == GZLConst_800::MODEL_GEE;
    const std::string& name = gee ? T::XML_VAL_MODEL_NAME_GEE : T::XML_VAL_MODEL_NAME_GZLM;
    model->AddAttribute(T::XML_ATT_MODEL_NAME, name);
    model->AddAttribute(P::XML_ATT_ALGORITHMNAME, name);
    AddTargetRefCategory(model);
    AddFunctionName(model);
    AddTrials(model);
    AddOffset(model);
    AddLink(model);
    AddDistribution(model);

    XMLElement* extension = nullptr;
    AkCommon_820::AkPMMLExporter::ExportExtension("modelID", static_cast<double>(fSettings.GetModelID()), extension);
    if (extension != nullptr)
        model->AddElement(extension);

    // An index of -1 stands for no such variable. A fixed offset or a constant number of trials
    // also gives -1, because those are written as attributes by AddOffset and AddTrials and have
    // no field behind them.
    const int offset = fSettings.GetOffsetType() == AkConst::OFFSET_VARIABLE ? fSettings.GetOffset() : -1;
    const int trials = fSettings.GetDependentType() == AkConst::DEPENDENT_EVENTS_TRIALS ? fSettings.GetTrials() : -1;
    model->AddElement(fpRegrExporter->ExportMiningSchema(offset, trials, nullptr));
    AddModelExplanation(model);

    model->AddElement(fpRegrExporter->ExportParameterList());
    // The factor and covariate lists may come back null, for instance when the model has none, and
    // are then left out.
    if (XMLElement* factors = fpRegrExporter->ExportFactorList())
        model->AddElement(factors);
    if (XMLElement* covariates = fpRegrExporter->ExportCovariateList())
        model->AddElement(covariates);
    model->AddElement(fpRegrExporter->ExportPPMatrix());

    // Both matrices get the same reference and flag setting, so that their entries are described
    // in one consistent way.
    const int reference = ReferenceCategory();
    const bool flagTarget = fSettings.IsSingleDependentForBinomial();
    if (covariance != nullptr)
        model->AddElement(
            fpRegrExporter->ExportPCovMatrix(*covariance, fSettings.GetCovbType(), flagTarget, reference));
    model->AddElement(fpRegrExporter->ExportParamMatrix(flagTarget, reference));
}

// Type 1 is nominal, type 2 is ordinal, and any other value is written as the general model.
// AddTargetRefCategory and AddFunctionName branch on the same two numbers, so a new type has to be
// considered in all three.
void GZLPMMLExporter::AddModelType(XMLElement* model) const {
    if (model == nullptr)
        return;
    const int type = fSettings.GetModelType();
    model->AddAttribute(T::XML_ATT_MODEL_TYPE, type == 1   ? T::XML_VAL_MODEL_TYPE_NOMINAL
                                               : type == 2 ? T::XML_VAL_MODEL_TYPE_ORDMULT
                                                           : T::XML_VAL_MODEL_TYPE_GZLM);
}

void GZLPMMLExporter::AddTargetRefCategory(XMLElement* model) const { AddTargetRefCategory(model, ReferenceCategory()); }

// Applies to the nominal and ordinal types only. An index outside the encoder's range, such as the
// -1 that ReferenceCategory gives for a count of 0, is never decoded; the attribute is still
// written, but with empty text.
void GZLPMMLExporter::AddTargetRefCategory(XMLElement* model, int reference) const {
    const int type = fSettings.GetModelType();
    if (model == nullptr || (type != 1 && type != 2))
        return;
    const IAkEncoder* encoder = TargetEncoder();
    const bool known = encoder != nullptr && reference >= 0 && reference < encoder->GetNumberOfCategories();
    const std::string text = known ? encoder->Decode(reference) : std::string();
    model->AddAttribute(P::XML_ATT_TARGETREFERENCECATEGORY, text);
}

// The multinomial types 1 and 2 count as classification and everything else as regression, a
// binomial model with a flag target included unless its type is one of those two.
void GZLPMMLExporter::AddFunctionName(XMLElement* model) const {
    if (model == nullptr)
        return;
    const int type = fSettings.GetModelType();
    model->AddAttribute(T::XML_ATT_FUNC_NAME,
                        type == 1 || type == 2 ? T::XML_VAL_FUNC_NAME_CLASS : T::XML_VAL_FUNC_NAME_REGR);
}

// Constant trials are written as a number and variable trials as the field's name, so at most one
// of the two attributes appears. A trials index without metadata adds nothing.
void GZLPMMLExporter::AddTrials(XMLElement* model) const {
    if (model == nullptr)
        return;
    if (fSettings.GetDependentType() == AkConst::DEPENDENT_EVENTS_CONST_TRIALS) {
        AddNumber(model, T::XML_ATT_TRIALS_VALUE, fSettings.GetTrialsValue());
    } else if (fSettings.GetDependentType() == AkConst::DEPENDENT_EVENTS_TRIALS) {
        if (const IAkVariable* v = fVariables.GetVarAt(fSettings.GetTrials()))
            model->AddAttribute(T::XML_ATT_TRIALS_VAR, v->GetVariableName());
    }
}

// Follows the pattern of AddTrials: a fixed offset is written as a value, an offset variable by
// name, and any other offset type adds no attribute.
void GZLPMMLExporter::AddOffset(XMLElement* model) const {
    if (model == nullptr)
        return;
    if (fSettings.GetOffsetType() == AkConst::OFFSET_VALUE) {
        AddNumber(model, T::XML_ATT_OFFSET_VALUE, fSettings.GetOffsetValue());
    } else if (fSettings.GetOffsetType() == AkConst::OFFSET_VARIABLE) {
        if (const IAkVariable* v = fVariables.GetVarAt(fSettings.GetOffset()))
            model->AddAttribute(T::XML_ATT_OFFSET_VAR, v->GetVariableName());
    }
}

// Writes the link under one of two attributes, plus a parameter where the link has one. A link
// type outside the table returns early, so neither the name nor the parameter is written.
void GZLPMMLExporter::AddLink(XMLElement* model) const {
    if (model == nullptr)
        return;
    const int link = static_cast<int>(fSettings.GetLinkType());
    // Indexed by the link type; the cumulative links are named by their cumulative names first
    // and written under the cumulative-link attribute with their plain names.
    static const std::string* const kNames[] = {
        &T::XML_VAL_LINK_CLOGLOG,         &T::XML_VAL_LINK_IDENTITY,     &T::XML_VAL_LINK_LOG,
        &T::XML_VAL_LINK_LOGC,            &T::XML_VAL_LINK_LOGIT,        &T::XML_VAL_LINK_NEGBIN,
        &T::XML_VAL_LINK_NLOGLOG,         &T::XML_VAL_LINK_ODDSPOWER,    &T::XML_VAL_LINK_POWER,
        &T::XML_VAL_LINK_PROBIT,          &T::XML_VAL_LINK_NUCAUCHIT,    &T::XML_VAL_LINK_CUMNUCLOGLOG,
        &T::XML_VAL_LINK_CUMNUClOGIT,     &T::XML_VAL_LINK_CUMNUNLOGLOG, &T::XML_VAL_LINK_CUMNUPROBIT};
    // Taken from the table itself, so the bound follows when a name is added. The entries must
    // stay in the numeric order of the link types, because the position is the only tie between
    // them.
    constexpr int kNLinks = static_cast<int>(sizeof kNames / sizeof kNames[0]);
    if (link < 0 || link >= kNLinks)
        return;
    std::string value = *kNames[link];
    // For example, position 12 holds the cumulative logit name, which is replaced by the plain
    // logit name and written under the cumulative attribute. A name that matches none of the four
    // tests, such as the Cauchit one, is written unchanged.
    if (link >= AkConst::LINK_CUM_CAUCHIT) {
        if (value == T::XML_VAL_LINK_CUMNUCLOGLOG)
            value = T::XML_VAL_LINK_CLOGLOG;
        else if (value == T::XML_VAL_LINK_CUMNUClOGIT)
            value = T::XML_VAL_LINK_LOGIT;
        else if (value == T::XML_VAL_LINK_CUMNUNLOGLOG)
            value = T::XML_VAL_LINK_NLOGLOG;
        else if (value == T::XML_VAL_LINK_CUMNUPROBIT)
            value = T::XML_VAL_LINK_PROBIT;
        model->AddAttribute(T::XML_ATT_CUMLINK, value);
    } else {
        model->AddAttribute(T::XML_ATT_LINK, value);
    }

    // Starts as missing, so links without a parameter fall through to AddNumber, which then writes
    // nothing. The order of tests counts: the power links take their exponent from the settings
    // before the negative binomial cases are considered.
    double parameter = AkMV::Missing();
    if (link == AkConst::LINK_ODDS_POWER || link == AkConst::LINK_POWER)
        parameter = fSettings.GetLinkParam();
    else if (fSettings.IsNegBin0())
        parameter = 0.0;
    else if (link == AkConst::LINK_NEGATIVE_BINOMIAL)
        parameter = fDistParameter;
    AddNumber(model, T::XML_ATT_LINK_PARAM, parameter);
}

// Names the distribution by its position in the table, whose order must match the numeric
// distribution types. A type beyond the table adds nothing, and an ordinal multinomial gets no
// distribution attribute.
void GZLPMMLExporter::AddDistribution(XMLElement* model) const {
    if (model == nullptr)
        return;
    const int dist = static_cast<int>(fSettings.GetDistType());
    static const std::string* const kNames[] = {&T::XML_VAL_DIST_NORMAL, &T::XML_VAL_DIST_BINOMIAL,
                                                &T::XML_VAL_DIST_GAMMA,  &T::XML_VAL_DIST_IGAUSS,
                                                &T::XML_VAL_DIST_NEGBIN, &T::XML_VAL_DIST_POISSON,
                                                &T::XML_VAL_DIST_ORDMULt, &T::XML_VAL_DIST_TWEEDIE};
    constexpr int kNDists = static_cast<int>(sizeof kNames / sizeof kNames[0]);
    if (dist < 0 || dist >= kNDists)
        return;
    // Negative binomial with k = 0 is the Poisson model.
    const std::string& name = fSettings.IsNegBin0() ? T::XML_VAL_DIST_POISSON : *kNames[dist];
    if (dist != AkConst::DIST_ORDINAL_MULTINOMIAL)
        model->AddAttribute(T::XML_ATT_DIST, name);
    if (dist == AkConst::DIST_NEGATIVE_BINOMIAL || dist == AkConst::DIST_TWEEDIE)
        AddNumber(model, T::XML_ATT_DIST_PARAM, fDistParameter);
}

// The gains become one graph element inside the given LiftData, which must not be null.
void GZLPMMLExporter::AddLiftData(XMLElement* liftData, const std::vector<LiftInfo>& gains) const {
    liftData->AddElement(AkCommon_820::ExportModelLiftGraph(gains));
}

// Writes the quality figures, the confusion matrix and the lift data. The first quality element is
// always made, even if there is neither a matrix nor gains to put in it.
void GZLPMMLExporter::AddModelExplanation(XMLElement* model) const {
    XMLElement* explanation = XMLElement::Create(P::XML_ELE_MODELEXPLANATION);
    model->AddElement(explanation);
    const IAkVariable* target = fVariables.GetVarAt(fSettings.GetDependent());
    const std::string targetName = target != nullptr ? target->GetVariableName() : std::string();
    // Each call makes another quality element with the same target name and statistics and
    // attaches it to the explanation at once, so callers only fill it and must not add it again.
    auto newQuality = [&]() {
        XMLElement* quality = XMLElement::Create(P::XML_ELE_PREDICTIVEMODEQUALITY);
        quality->AddAttribute(P::XML_ATT_TARGETFIELD, targetName);
        AddNumber(quality, P::XML_ATT_NUMOFRECORDS, fSampleSize);
        AddNumber(quality, P::XML_ATT_NUMOFRECORDSWEIGHTED, fTotalWeight);
        quality->AddAttribute(P::XML_ATT_NUMOFPREDICTORS, static_cast<double>(fNumOfPredictors));
        AddNumber(quality, P::XML_ATT_BIC, fBIC);
        AddNumber(quality, P::XML_ATT_AICC, fAICc);
        explanation->AddElement(quality);
        return quality;
    };
    XMLElement* first = newQuality();

    const IAkEncoder* encoder = TargetEncoder();
    const int dist = static_cast<int>(fSettings.GetDistType());
    const bool classified = dist == AkConst::DIST_ORDINAL_MULTINOMIAL || dist == AkConst::DIST_NOMINAL_MULTINOMIAL ||
                            dist == AkConst::DIST_BINOMIAL;
    if (classified) {
        std::vector<std::string> labels;
        // A single target is labelled by its own categories in original order, and without an
        // encoder the label list stays empty, which skips the matrix. Events and trials data have
        // no category values, so two fixed labels stand in, with the non-event first.
        if (fSettings.GetDependentType() == AkConst::DEPENDENT_SINGLE) {
            const int n = encoder != nullptr ? encoder->GetNumberOfCategories() : 0;
            for (int i = 0; i < n; ++i)
                labels.push_back(encoder->Decode(i));
        } else {
            labels = {"Non-Event", "Event"};
        }
        // The table is written only when it has one row and one column per label; a table that
        // was never set (0 x 0) has nothing to read.
        const ReVero_820::AkRectMatrix& table = fClassification.GetMatrix();
        const int k = static_cast<int>(labels.size());
        if (k > 0 && table.GetNRows() == k && table.GetNCols() == k) {
            XMLElement* confusion = XMLElement::Create(P::XML_ELE_CONFUSIONMATRIX);
            first->AddElement(confusion);
            XMLElement* classLabels = XMLElement::Create(P::XML_ELE_CLASSLABELS);
            classLabels->AddElement(AkTabrixUtil::CreateElemArray(labels));
            confusion->AddElement(classLabels);
            XMLElement* matrix = XMLElement::Create(P::XML_ELE_MATRIX);
            std::vector<double> column;
            // The matrix goes out column by column: array i holds column i of the table, so a
            // table with rows (8, 2) and (1, 9) is written as (8, 1) and (2, 9).
            for (int i = 0; i < k; ++i) {
                table.GetCol(i, column);
                matrix->AddElement(AkTabrixUtil::CreateElemArray(column));
            }
            confusion->AddElement(matrix);
        }
    }

    const bool continuous = target != nullptr && target->GetMeasureLevel() == IAkVariable::ContinuousLevel;
    if (!continuous) {
        // One quality element per category with gains: the schema allows one LiftData in each.
        const int nCategories = encoder != nullptr ? encoder->GetNumberOfCategories() : 0;
        const std::vector<std::string>* valueLabels = encoder != nullptr ? encoder->GetValueLabels() : nullptr;
        // The first category with gains reuses the element that already exists; setting the
        // pointer to null afterwards makes each later one ask for its own. With gains for
        // categories 0 and 2 but not 1, category 0 goes into the first element and category 2 into
        // a second.
        XMLElement* quality = first;
        for (std::size_t i = 0; i < fvGainsCls.size(); ++i) {
            const int category = static_cast<int>(i);
            // This test also protects the decoding below: without an encoder nCategories is 0, so
            // every entry is skipped before the encoder is used.
            if (fvGainsCls[i].empty() || category >= nCategories)
                continue;
            if (quality == nullptr)
                quality = newQuality();
            const std::string value = encoder->Decode(category);
            // The value label is preferred for display, and the category's own text takes over
            // when the label is absent or empty.
            const std::string display = valueLabels != nullptr && i < valueLabels->size() && !(*valueLabels)[i].empty()
                                            ? (*valueLabels)[i]
                                            : value;
            XMLElement* liftData = XMLElement::Create(P::XML_ELE_LIFTDATA);
            liftData->AddAttribute(P::XML_ATT_TARGETFIELDVALUE, value);
            liftData->AddAttribute(P::XML_ATT_TARGETFIELDDISPLAYVALUE, display);
            AddLiftData(liftData, fvGainsCls[i]);
            quality->AddElement(liftData);
            quality = nullptr;
        }
    } else if (!fSettings.IsEventsTrialsForBinomial() &&
               fSettings.GetDependentType() != AkConst::DEPENDENT_EVENTS_TRIALS &&
               fSettings.GetDependentType() != AkConst::DEPENDENT_EVENTS_CONST_TRIALS && !fvGainsRegr.empty()) {
        XMLElement* liftData = XMLElement::Create(P::XML_ELE_LIFTDATA);
        AddLiftData(liftData, fvGainsRegr);
        first->AddElement(liftData);
    }
}

// Both overloads append the values as one array element and do nothing for a null parent.
void GZLPMMLExporter::BuildArray(XMLElement* element, const std::vector<int>& values) {
    if (element != nullptr)
        element->AddElement(AkTabrixUtil::CreateElemArray(values));
}

void GZLPMMLExporter::BuildArray(XMLElement* element, const std::vector<double>& values) {
    if (element != nullptr)
        element->AddElement(AkTabrixUtil::CreateElemArray(values));
}

// Accepts the numeric levels 1 to 3 inclusive, so the result depends on how the measurement levels
// are numbered.
bool GZLPMMLExporter::IsUseful(const IAkVariable& variable) {
    const int level = static_cast<int>(variable.GetMeasureLevel());
    return level >= 1 && level <= 3;
}

// Prints the state for diagnosis without changing it. The variables shown are the caller's list,
// not a recoded copy, and the status is the one left by the last export.
void GZLPMMLExporter::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLPMMLExporter display start");
    DisplayText(1L, "Metadata for PMML:");
    fVariables.Display();
    DisplayText(1L, "Model is GZLM");
    DisplayIV("Factors:", fpRegrExporter->GetActiveFactors());
    DisplayIV("Covariates:", fpRegrExporter->GetActiveCovariates());
    DisplayI("Number of parameters", static_cast<int>(fvParameters.size()));
    DisplayDV("Parameter estimates", fvEstimates, false);
    DisplayText(1L, "Parameter redundancy indicators");
    fRedundancy.Display();
    DisplayText(1L, fbConsistent ? "Consistency has been checked" : "Consistency has not been checked");
    DisplayI("Error code in status", static_cast<int>(fStatus.GetErrorCode()));
    DisplayText(1L, "GZLPMMLExporter display end");
}

} // namespace GZLM_NAMESPACE_800
