// The document route of the clustering translator: the model kind, the order in which a
// ClusteringModel document is read, the mining schema with its roles and encodings, the
// statistics of the fields and the derived fields with their indicator groups.
#include "TranslatorDom.h"

#include "clustereval/AnomalyDetectionModel.h"
#include "clustereval/KMeansModel.h"
#include "clustereval/KohonenModel.h"
#include "clustereval/StandardClusteringModel.h"
#include "clustereval/TwoStepClusterModel.h"

#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericCategoryKey.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/PMMLVersion.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VarStats.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOMDocument.hpp>

#include <cmath>
#include <memory>

namespace AkVelmoraScore_820 {

using namespace PMMLModelTags;
using namespace VlmMessageId;
using namespace clusterdom;

namespace {

// The ComparisonMeasure kind besides "distance".
constexpr char kSimilarityKind[] = "similarity";

// The versions whose documents carry the field extensions and ClusteringField statistics:
// every version the suite reads ("3.0" to "3.2", every "4.n" and "4.n.m") but 3.0, whose
// two-step documents have neither.
bool IsKnownVersion(const std::string& version) {
    // A version that cannot be classified also yields false, so it is read like 3.0 and is not
    // refused here. As an example, 3.2 and 4.1 yield true, while 3.0 gets past the first check and
    // is turned down by the last one.
    PMMLVersion read;
    if (ClassifyPMMLVersion(version) == kPMMLVersionUnknown || !ReadPMMLVersion(version, read)) return false;
    return !(read.major == 3 && read.minor == 0);
}

// The key under which a category value is filed in the encoding map.
std::string LabelKey(const ScoreValueLabel* label) {
    // A label that carries no value is filed under the empty key.
    return label->GetValue() != nullptr ? CategoryKey(*label->GetValue()) : std::string();
}

// The codes of a field's categories: the position of each label's value.
ClusteringModel::CategoryCodes LabelPositions(const ScoreValueLabelSet* labels) {
    ClusteringModel::CategoryCodes codes;
    int i = 0;
    // Codes start at zero and follow the label order: labels a, b, c give 0, 1, 2. The counter
    // moves on for each label whether or not its key was already filed, so a code is the label's
    // position in the set.
    for (const ScoreValueLabel* label : labels->GetAllValueLabels()) codes.emplace(LabelKey(label), i++);
    return codes;
}

} // namespace

// Answers whether a text names one of the declared categories of a variable. A null variable, or
// one without a label set, has no categories to match and gives false.
bool IsValidScoreValue(const ScoreDictVar* variable, const std::string& text) {
    if (variable == nullptr || variable->GetValueLabels() == nullptr) return false;
    const bool numeric = variable->GetVarType() == ScoreDictVar::kNUMERIC_VAR;
    // Numeric variables are compared as numbers and not as text, so "1.0" matches a category
    // declared as 1. The conversion is done once, ahead of the loop; for other types the number
    // stays unused.
    const double number = numeric ? NumericValue(text).GetDouble() : 0.0;
    for (const ScoreValueLabel* label : variable->GetValueLabels()->GetAllValueLabels()) {
        const ScoreValue* value = label->GetValue();
        if (value == nullptr) continue;
        if (numeric ? value->GetDouble() == number : value->GetString() == text) return true;
    }
    return false;
}

ClusteringTranslator::ClusteringTranslator() : PMMLTranslator("") {}
ClusteringTranslator::~ClusteringTranslator() = default;

std::string ClusteringTranslator::Text(const DOMElement* element, const std::string& attribute) const {
    return ToString(GetAttribute(element, attribute));
}

std::string ClusteringTranslator::ForcedText(const DOMElement* element, const std::string& attribute) const {
    return ToString(GetAttributeForced(element, attribute));
}

// The data dictionary is searched first, so it wins if both dictionaries know the name. Either
// pointer may be null, and null is returned when the name is in neither. The dictionary keeps the
// variable; callers must not delete it.
const ScoreDictVar* ClusteringTranslator::FindVar(const ScoreDictionary* data, const ScoreDictionary* derived,
                                                  const std::string& name) const {
    const ScoreDictVar* var = data != nullptr ? data->GetVar(name) : nullptr;
    if (var == nullptr && derived != nullptr) var = derived->GetVar(name);
    return var;
}

// Chooses the model class in two stages: the algorithm name first, then, if it matches none of the
// four known names, the comparison measure. The new object is returned through a raw pointer that
// the caller must take over at once; the return value is the kind that the IsK... style checks in
// the later steps depend on.
int ClusteringTranslator::CreateModel(ClusteringModel*& model, DOMElement*& modelElement) {
    const std::string algorithm = HasAttribute(modelElement, XML_ATT_MODELALGO) ? Text(modelElement, XML_ATT_MODELALGO)
                                                                                : std::string();
    if (algorithm == XML_VAL_MODELALGO) {
        model = new KMeansModel();
        return kKMeans;
    }
    if (algorithm == XML_VAL_MODELALGOAD) {
        model = new AnomalyDetectionModel();
        return kAnomalyDetection;
    }
    if (algorithm == XML_VAL_MODELALGOTWOSTEP) {
        model = new TwoStepClusterModel();
        return kTwoStep;
    }
    if (algorithm == XML_VAL_MODELALGOKOHONEN) {
        model = new KohonenModel();
        return kKohonen;
    }
    // The measure is looked at only when the algorithm name was absent or not recognised. A
    // two-step model is therefore still found in a document that names no algorithm but asks for
    // the log-likelihood measure; anything else becomes a standard model.
    DOMElement* measure = GetChildByTagForced(modelElement, XML_ELE_COMPARISONMEASURE);
    DOMElement* extension = GetChildByTag(measure, XML_ELE_EXTENSION);
    // An Extension of the measure decides alone; only without one is "x-measure" consulted.
    const bool logLikelihood = extension != nullptr
                                   ? HasAttribute(extension, XML_ATT_EXT_VALUE) &&
                                         Text(extension, XML_ATT_EXT_VALUE) == XML_VAL_LOGLIKELIHOOD
                                   : HasAttribute(measure, XML_ELE_XMEASURE) &&
                                         Text(measure, XML_ELE_XMEASURE) == XML_VAL_LOGLIKELIHOOD;
    if (logLikelihood) {
        model = new TwoStepClusterModel();
        return kTwoStep;
    }
    model = new StandardClusteringModel();
    return kStandard;
}

// The Reading object carries the state shared by the numbered steps of Translate. Its model member
// owns the model until the last step releases it, so an error raised midway frees whatever had
// been built, and the caller receives either a finished model or an exception.
ScoreModel* ClusteringTranslator::ParseFromTree(DOMDocument* document, const std::string& encoding) {
    Reading r;
    r.document = document;
    try {
        CreateTranscoder(encoding);
        return Translate(document, r);
    } catch (const VlmException& error) {
        // The model (with the dictionaries it holds) goes; the caller gets a copy of the error.
        VlmException copy(error);
        r.model.reset();
        throw copy;
    }
}

// The steps depend on their order. The kind from step 2 steers many later ones, the derived fields
// must exist before the mining schema looks names up in them, and the statistics of step 13 can
// replace the field names from which step 14 builds the layout. Moving a step means checking which
// members of r it reads and which it fills.
ScoreModel* ClusteringTranslator::Translate(DOMDocument* document, Reading& r) {
    // 1. The root and its version.
    r.root = document != nullptr ? document->getDocumentElement() : nullptr;
    if (r.root == nullptr) RaiseMessage(kMissingNode, std::string(XML_ELE_PMML));
    // The flag has effects far from here: it picks the derived-field reader in step 7, admits
    // Extension nodes in the mining schema, makes ClusteringFields mandatory for two-step models
    // in step 10 and lets those fields redefine the field order in step 13.
    r.versionFlag = IsKnownVersion(ForcedText(r.root, XML_ATT_VERSION));

    // 2. The model element and the model kind.
    r.modelElement = GetChildByTagForced(r.root, XML_ELE_CLUSTERMODEL);
    fAdjustment = false;
    ClusteringModel* created = nullptr;
    fModelKind = CreateModel(created, r.modelElement);
    // Ownership passes to r straight after creation, ahead of any check that may raise.
    r.model.reset(created);

    // 3. A model marked not scorable.
    if (HasText(r.modelElement, XML_ATT_RM_IS_SCORABLE)) {
        std::string scorable = Text(r.modelElement, XML_ATT_RM_IS_SCORABLE);
        // The comparison ignores case, so "FALSE" and "False" stop the reading as well. The cast
        // to unsigned char is needed because tolower is undefined for negative char values.
        for (char& c : scorable) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (scorable == XML_VAL_FALSE) RaiseMessage(kElementFalse, std::string(XML_ATT_RM_IS_SCORABLE), std::string(XML_ELE_PMML));
    }

    // 4. The data dictionary, owned by the model from here on.
    {
        DOMElement* dictionary = GetChildByTagForced(r.root, XML_ELE_DATADICTIONARY);
        // r.data stays a borrowed pointer after the hand-over in the next line. The later steps go
        // on changing the dictionary through it, so it must not be deleted or used once the model
        // is gone.
        r.data = ParseDictionary(dictionary, false);
        r.model->SetScoreDictionary(r.data);
    }

    // 5. The vendor extensions below the model element.
    for (DOMElement* extension : Elements(GetElementsByTagName(r.modelElement, XML_ELE_EXTENSION))) {
        const std::string name = Text(extension, XML_ATT_EXT_NAME);
        const bool hasValue = HasAttribute(extension, XML_ATT_EXT_VALUE);
        if (name == XML_VAL_EXT_OUTLIERTHRESHOLD) {
            // The threshold has a place only in the two-step model, and the unchecked cast below
            // is valid because IsKtwostep reflects the class made in step 2.
            if (IsKtwostep() && hasValue)
                static_cast<TwoStepClusterModel*>(r.model.get())
                    ->SetOutlierThreshold(VerifyDouble(GetAttribute(extension, XML_ATT_EXT_VALUE)));
        } else if (name == XML_VAL_EXT_ADJUSTMENT) {
            // The flag is set for any model kind and even when the extension has no value. Its
            // effect comes in ReadFieldStatistics, where it lets a field weight of zero pass.
            fAdjustment = true;
            if (IsKtwostep() && hasValue)
                static_cast<TwoStepClusterModel*>(r.model.get())
                    ->SetAdjustment(VerifyDouble(GetAttribute(extension, XML_ATT_EXT_VALUE)));
        }
    }

    // 6. Targets and the centre-field names.
    if (DOMElement* targets = GetChildByTag(r.modelElement, XML_ELE_TARGETS)) HandleTargets(targets, r.data);
    HandleCenterFields(document);

    // 7. Derived fields.
    // The document's derived fields and the model's local ones are both in scope: read as one
    // element when both are there (a document dictionary, even an empty one, must not hide
    // the local fields).
    DOMElement* global = GetChildByTag(r.root, XML_ELE_TRANSFORMATION);
    DOMElement* local = GetChildByTag(r.modelElement, XML_ELE_LOCALTRANSFORMATIONS);
    // True when the document has no dictionary of its own, or has an empty one beside local
    // transformations. With derived fields in both places it is false. It is also true when
    // neither element exists, so it does not prove that local fields were found.
    r.localFlag = global == nullptr || (local != nullptr && GetFirstChildElt(global) == nullptr);
    r.derivedElement = DerivedFieldsOf(global, local);
    if (r.derivedElement != nullptr) {
        TransformationDictionary* derived = nullptr;
        // Two-step and anomaly detection models of a known version use the inherited reader. Other
        // combinations use the reader of this class, which yields null instead of raising when it
        // meets a derived field it cannot take.
        if ((IsKtwostep() || IsAD()) && r.versionFlag) {
            derived = HandleTransformationDictionary(r.derivedElement, r.data);
        } else {
            derived = HandleMyTransformationDictionary(r.derivedElement, r.data);
            if (GetElementsByTagName(r.derivedElement, XML_ELE_NORMDISCRETE)->getLength() > 0) {
                // The indicator reader may raise, and at this point no model owns the dictionary
                // yet. The guard frees it in that case and gives it back afterwards; a null
                // dictionary passes through unchanged.
                std::unique_ptr<TransformationDictionary> hold(derived);
                ParseTransformationDictionary(r.derivedElement, r.indicatorNames, r.encodingMap, r.data);
                derived = hold.release();
                // From here on the indicators define the encodings, so the mining schema step adds
                // no default ones. CompleteEncodingMap is the method that fills in fields without
                // indicators.
                r.hasNormDiscrete = true;
            }
        }
        if (derived != nullptr) {
            // The case record is set up once the dictionary is complete and before the model
            // receives it. r.derived then remains as a borrowed pointer for name lookups, and
            // stays null when there are no derived fields.
            derived->SetUpDerivedCaseRecord();
            r.model->SetTransformationScoreDictionary(derived);
            r.derived = derived;
        }
    }

    // 8. The mining schema.
    DOMElement* schema = GetChildByTagForced(r.modelElement, XML_ELE_MININGSCHEMA);
    // Needs the derived dictionary and the indicator encodings from step 7. The result is the sum
    // of the category counts of the active categorical fields; ReadFieldStatistics may count it
    // again from the ClusteringFields.
    r.totalCategories = HandleMiningSchema(schema, r.model.get(), r.data, r.derived, r.encodingMap, r.stringCategories,
                                           r.activeFields, r.continuousFields, r.categoricalFields, IsAD(),
                                           r.hasNormDiscrete, r.versionFlag);
    if (r.activeFields.empty()) RaiseMessage(kMissingPredictor);
    r.model->SetFieldNames(r.activeFields);

    // 9. The comparison measure. Its kind is not consulted (the measure decides), but a kind
    // PMML does not have is refused rather than taken for either.
    r.comparisonMeasure = GetChildByTagForced(r.modelElement, XML_ELE_COMPARISONMEASURE);
    if (HasText(r.comparisonMeasure, XML_ATT_KIND)) {
        const std::string kind = Text(r.comparisonMeasure, XML_ATT_KIND);
        if (kind != XML_ATT_DISTANCE && kind != kSimilarityKind)
            RaiseMessage(kInvalidAttributeValueIn, kind, std::string(XML_ATT_KIND), std::string(XML_ELE_COMPARISONMEASURE));
    }
    {
        ClusteringModel* model = r.model.get();
        ParseDistMeasure(model, r.comparisonMeasure);
    }

    // 10. The ClusteringFields.
    DOMNodeList* fieldList = GetElementsByTagName(document, XML_ELE_CLUSTERINGFIELD);
    r.clusteringFields = Elements(fieldList);
    int n = static_cast<int>(r.clusteringFields.size());
    // Anomaly detection models need ClusteringFields in any version, two-step models only in those
    // where versionFlag is set. Other models may come without them, and their statistics are then
    // taken from ModelStats.
    if (n == 0 && (IsAD() || (IsKtwostep() && r.versionFlag)))
        RaiseMessage(kMissingElementIn, std::string(XML_ELE_CLUSTERINGFIELD), std::string(XML_ELE_CLUSTERMODEL));

    // 11. The number of clusters must be an integer.
    {
        const std::string clusters = ForcedText(r.modelElement, XML_ATT_NUMBEROFCLUSTERS);
        if (clusters.empty())
            RaiseMessage(kMissingAttribute, std::string(XML_ATT_NUMBEROFCLUSTERS), std::string(XML_ELE_CLUSTERMODEL));
        // The number is only checked here, and the result is dropped on purpose: a malformed count
        // stops the reading before the costlier steps. Step 16 reads the attribute again into r.K.
        VerifyInt(clusters);
    }

    // 12. The ClusteringField settings.
    if ((IsKmean() || IsKtwostep() || IsKdmgcluster()) && n > 0) {
        ClusteringModel* model = r.model.get();
        ScoreDictionary* data = r.data;
        ParseSomeClusterField(model, fieldList, r.comparisonMeasure, r.modelElement, n, data, r.activeFields,
                              r.encodingMap);
        if (IsKmean()) static_cast<KMeansModel*>(r.model.get())->SetHasLocalTransform(r.localFlag);
    }

    // 13. Field statistics.
    ReadFieldStatistics(r);

    // 14. The encoded layout.
    r.orderedNames = r.model->GetFieldNames();
    // The indicator groups read so far give the layout its widths (a field with indicators for
    // fewer categories than it has takes one position per indicator).
    r.model->SetEncodingMap(r.encodingMap);
    r.model->SetupCVL();

    // 15. Centre normalisation.
    ReadCenterNormalisation(r);

    // 16. Missing-value weights, the number of clusters and the noise cluster.
    {
        ClusteringModel* model = r.model.get();
        DOMElement* weights = GetChildByTag(r.modelElement, XML_ELE_MISSINGVALUEWEIGHTS);
        ParseMissingValueWeights(model, weights);
        const std::string clusters = ForcedText(r.modelElement, XML_ATT_NUMBEROFCLUSTERS);
        if (clusters.empty())
            RaiseMessage(kMissingAttribute, std::string(XML_ATT_NUMBEROFCLUSTERS), std::string(XML_ELE_CLUSTERMODEL));
        r.K = VerifyInt(clusters);
        // Both steps below apply only to a two-step model whose noise attribute has the expected
        // text; the noise volume is then read and must be a number.
        if (IsKtwostep() && Text(r.modelElement, XML_ATT_NOISE) == XML_VAL_NOISE) {
            auto* twoStep = static_cast<TwoStepClusterModel*>(r.model.get());
            twoStep->SetHandleNoise(true);
            twoStep->SetNoiseVolume(VerifyDouble(GetAttribute(r.modelElement, XML_ATT_NOISEVOLUME)));
        }
    }

    // 17. The Cluster elements.
    ReadClusters(r);

    // 18. The target: the predicted field, else the cluster-ID field made here.
    if (ScoreDictVar* target = r.model->GetTargetVar()) {
        // A target that brings its own labels keeps them, and the labels gathered while reading
        // are discarded. With 3 labels and 5 clusters the reading stops; 5 or more labels are
        // accepted. A target without labels receives the gathered ones together with the cluster
        // ids.
        const ScoreValueLabelSet* labels = target->GetValueLabels();
        if (labels != nullptr) {
            // Every model indexes the target's labels by cluster: fewer labels than clusters
            // would read past them.
            if (static_cast<int>(labels->Size()) < r.K)
                RaiseMessage(kCategoryCountMismatch, std::to_string(labels->Size()), target->GetName(),
                             std::to_string(r.K), std::string(XML_ELE_CLUSTER));
            r.labels.reset();
            r.model->SetTargetVar(target);
        } else {
            target->SetValueLabels(r.labels.release());
            r.model->SetTargetVar(target);
            r.model->SetPredictedClusterIds(r.clusterIds);
        }
    } else {
        auto clusterId = std::make_unique<DictVar>(XML_VAL_CLUSTERID_FIELD, ScoreDictVar::STRING_VAR);
        clusterId->SetLabel(XML_VAL_CLUSTERID_LABEL);
        clusterId->SetValueLabels(r.labels.release());
        // The plain pointer is taken before release, because the dictionary owns the variable
        // after AddVar and the unique_ptr is empty. Role 1 is the same role that a predicted field
        // gets in HandleMiningField, so the made-up field behaves as the target.
        DictVar* added = clusterId.get();
        r.data->AddVar(XML_VAL_CLUSTERID_FIELD, clusterId.release());
        r.model->SetVarRole(std::string(XML_VAL_CLUSTERID_FIELD), ScoreModel::VarRole(1));
        r.model->SetTargetVar(added);
        r.model->SetPredictedClusterIds(r.clusterIds);
    }

    // 19. Centres, statistics, normalisation and encodings by kind.
    HandOver(r);
    // A ClusteringField that names no field would enter no value of the record into the
    // distances. The two-step and anomaly detection models refuse it with the statistics of
    // their fields (step 13).
    if (!IsKtwostep() && !IsAD()) {
        for (const DOMElement* element : r.clusteringFields) {
            const std::string name = ForcedText(element, XML_ATT_FIELD);
            if (FindVar(r.data, r.derived, name) == nullptr)
                RaiseMessage(kInvalidAttributeValueIn, name, std::string(XML_ATT_FIELD), std::string(XML_ELE_CLUSTERINGFIELD));
        }
    }

    // 20. The Output fields; a cluster's entity id is its "id", else its 1-based position.
    {
        OutputFieldSet outputs;
        outputs.Read(*this, r.modelElement, r.data, r.derived);
        if (!outputs.IsEmpty()) {
            std::vector<std::string> ids;
            for (DOMElement* child = GetFirstChildElt(r.modelElement); child != nullptr; child = GetNextSiblingElt(child)) {
                if (!IsEqual(child->getTagName(), XML_ELE_CLUSTER)) continue;
                std::string id = ToString(GetAttribute(child, XML_ATT_CLUSTERING_ID));
                // The position is derived from the ids gathered so far, so clusters with the ids
                // "A", none and "C" give "A", "2" and "C". The entry must be added for each
                // Cluster element, or the ids would no longer line up with the cluster positions.
                if (id.empty()) id = std::to_string(ids.size() + 1);
                ids.push_back(id);
            }
            r.model->SetOutputFields(outputs, ids, r.displayValues);
            if (ScoreDictionary* named = outputs.MakeResultDictionary()) r.model->SetResultScoreDictionary(named);
        }
    }
    // Ownership leaves r only here, after the last step that can raise.
    return r.model.release();
}

// ---------------------------------------------------------------------------------------------
// Mining schema

int ClusteringTranslator::HandleMiningSchema(DOMElement* schema, ScoreModel* model, const ScoreDictionary* data,
                                             const ScoreDictionary* derived, EncodingMap& encodingMap,
                                             StringCategories& stringCategories, Names& activeFields,
                                             Names& continuousFields, Names& categoricalFields,
                                             bool isAnomalyDetection, bool hasNormDiscrete, bool versionFlag) {
    // The three lists are rebuilt from scratch, while encodingMap and stringCategories are only
    // added to, since encodingMap may already hold the indicator groups of step 7. A direct child
    // other than an Extension must be a MiningField, which HandleMiningField checks.
    activeFields.clear();
    continuousFields.clear();
    categoricalFields.clear();
    int total = 0;
    for (DOMElement* child : Children(schema)) {
        if (TagOf(child) != XML_ELE_EXTENSION) {
            total += HandleMiningField(child, model, data, derived, encodingMap, stringCategories, activeFields,
                                       continuousFields, categoricalFields, isAnomalyDetection, hasNormDiscrete,
                                       versionFlag, false);
            continue;
        }
        // Extensions are ignored unless the version carries them and both the extender and the
        // name match. One that does match but lists no MiningField is refused as incomplete.
        if (!versionFlag) continue;
        if (Text(child, XML_ATT_EXTENSION_EXTENDER) != XML_VAL_EXTENSION_EXTENDER ||
            Text(child, XML_ATT_EXT_NAME) != XML_ATT_TRAN_EXT_NAME_DERIVEDFIELD)
            continue;
        const std::vector<DOMElement*> fields = Elements(GetElementsByTagName(child, XML_ELE_MININGFIELD));
        if (fields.empty())
            RaiseMessage(kMissingElementIn, std::string(XML_ELE_MININGFIELD), std::string(XML_ELE_MININGSCHEMA));
        for (DOMElement* field : fields)
            HandleMiningField(field, model, data, derived, encodingMap, stringCategories, activeFields,
                              continuousFields, categoricalFields, isAnomalyDetection, hasNormDiscrete, true, true);
    }
    return total;
}

// Reads one field declaration and files the field by role and measurement level. The return value
// is the number of categories the field adds to the total: zero for continuous, predicted,
// inactive and repeated fields. The casts of the model are unchecked, so isAnomalyDetection may be
// true only when the model really is of that class.
int ClusteringTranslator::HandleMiningField(DOMElement* field, ScoreModel* model, const ScoreDictionary* data,
                                            const ScoreDictionary* derived, EncodingMap& encodingMap,
                                            StringCategories& stringCategories, Names& activeFields,
                                            Names& continuousFields, Names& categoricalFields,
                                            bool isAnomalyDetection, bool hasNormDiscrete, bool versionFlag,
                                            bool fromExtension) {
    if (TagOf(field) != XML_ELE_MININGFIELD)
        RaiseMessage(kInvalidNodeExpect, TagOf(field), std::string(XML_ELE_MININGFIELD), std::string(XML_ELE_MININGSCHEMA));
    const std::string name = ForcedText(field, XML_ATT_MININGFIELD_NAME);
    ScoreDictVar* var = const_cast<ScoreDictionary*>(data)->GetVar(name);
    // Derived fields are in scope only for declarations inside the extension. An ordinary
    // MiningField must name a field of the data dictionary and is refused otherwise, even if a
    // derived field of that name exists.
    if (var == nullptr && fromExtension && derived != nullptr) var = const_cast<ScoreDictionary*>(derived)->GetVar(name);
    if (var == nullptr)
        RaiseMessage(kMissingVariableInEither, name, std::string(XML_ELE_DATADICTIONARY), std::string(XML_ELE_TRANSFORMATION));
    // A missing usageType counts as active.
    const std::string usage =
        HasAttribute(field, XML_ATT_MININGFIELD_USAGETYPE) ? Text(field, XML_ATT_MININGFIELD_USAGETYPE) : XML_ATT_MF_FUT_ACTIVE;

    // The first declaration of a field decides.
    const ScoreModel::VarRole role = model->GetVarRole(name);
    // A repeated field returns before anything is stored, so it can neither enter the lists twice
    // nor count its categories twice. Only roles 1 and 2 end the reading here; a field that was
    // given role 0 can still be declared again.
    if (role == 1 || role == 2) return 0;

    if (usage == XML_ATT_MF_FUT_PREDICTED) {
        model->SetVarRole(name, ScoreModel::VarRole(1));
        return 0;
    }
    if (usage != XML_ATT_MF_FUT_ACTIVE) {
        model->SetVarRole(name, ScoreModel::VarRole(0));
        return 0;
    }

    const int level = var->GetMLevel();
    if (isAnomalyDetection) {
        DOMElement* first = GetFirstChildElt(field);
        if (first != nullptr && TagOf(first) == XML_ELE_EXTENSION && Text(first, XML_ATT_EXT_NAME) == XML_VAL_EXT_MISSPROPNAME) {
            // This field is handed to the model by name and gets no role, so it enters neither the
            // active fields nor the predictors. ReadFieldStatistics leaves it out of the ordered
            // names by the same name.
            static_cast<AnomalyDetectionModel*>(model)->SetMissPropVar(name);
            return 0;
        }
    }
    if (level == ScoreDictVar::ORDINAL || level == ScoreDictVar::NOMINAL) SetupCatEncoder(var);
    if (isAnomalyDetection) static_cast<ClusteringModel*>(model)->AddPredictor(var);

    model->SetVarRole(name, ScoreModel::VarRole(2));
    activeFields.push_back(name);

    if (level == ScoreDictVar::CONTINUOUS) {
        continuousFields.push_back(name);
        // The statistics object is created only when the first of replacement, high value or low
        // value turns up. A field with just a high value thus gets a maximum and no minimum from
        // here.
        std::unique_ptr<VarStats> stats;
        const std::string replacement = Text(field, XML_ATT_MININGFIELD_MISSREPLACE);
        if (!replacement.empty()) {
            stats = std::make_unique<VarStats>();
            NumericValue value(VerifyDouble(replacement));
            stats->SetMissingReplacement(&value);
        }
        const std::string outliers = Text(field, XML_ATT_MININGFIELD_OUTLIERS);
        // With any other text, or none, the variable keeps the outlier method it had.
        if (outliers == XML_VAL_MININGFIELD_OUTLIERS_ASEXTREME) var->SetOutlierHandleMethod(ScoreDictVar::AS_EXTREME_VALUES);
        else if (outliers == XML_VAL_MININGFIELD_OUTLIERS_ASMISS) var->SetOutlierHandleMethod(ScoreDictVar::AS_MISSING_VALUES);
        const std::string high = Text(field, XML_ATT_MININGFIELD_HIGHVALUE);
        if (!high.empty()) {
            if (!stats) stats = std::make_unique<VarStats>();
            stats->SetMax(VerifyDouble(high));
        }
        const std::string low = Text(field, XML_ATT_MININGFIELD_LOWVALUE);
        if (!low.empty()) {
            if (!stats) stats = std::make_unique<VarStats>();
            stats->SetMin(VerifyDouble(low));
        }
        // The field's statistics are these, absent when the schema gives none.
        var->SetVarStats(stats.release());
        return 0;
    }
    if (level != ScoreDictVar::ORDINAL && level != ScoreDictVar::NOMINAL) return 0;

    categoricalFields.push_back(name);
    if (HasAttribute(field, XML_ATT_MININGFIELD_MISSREPLACE)) {
        const std::string text = Text(field, XML_ATT_MININGFIELD_MISSREPLACE);
        std::unique_ptr<ScoreValue> value;
        // The replacement is built in the variable's own type so that it can be checked against
        // the declared values. One that the variable does not regard as valid stops the reading,
        // as it could not be encoded as a category later.
        if (var->GetVarType() == ScoreDictVar::STRING_VAR) value = std::make_unique<StringValue>(text);
        else value = std::make_unique<NumericValue>(VerifyDouble(text));
        if (!var->IsValidValue(value.get())) RaiseMessage(kInvalidAttributeValue, value->GetString(), std::string(XML_ATT_VALUE));
        auto stats = std::make_unique<VarStats>();
        stats->SetMissingReplacement(value.get());
        var->SetVarStats(stats.release());
    }
    const ScoreValueLabelSet* labels = var->GetValueLabels();
    if (labels == nullptr || labels->Size() == 0) {
        // Without versionFlag a categorical field must list its values. With it, the field is
        // accepted with a count of zero and receives no encoding here; CompleteEncodingMap raises
        // for it if it still has no labels by then.
        if (!versionFlag) RaiseMessage(kRequiredValueList, name);
        return 0;
    }
    if (var->GetVarType() == ScoreDictVar::STRING_VAR) stringCategories.emplace(name, labels);
    // emplace leaves an encoding that is already filed for the name untouched. When indicators are
    // present the default positions are not added at all.
    if (!hasNormDiscrete) encodingMap.emplace(name, LabelPositions(labels));
    return static_cast<int>(labels->Size());
}

// Gives the named categorical fields their plain position codes. It assigns, so an encoding
// already present, including one made from indicators, is replaced; use CompleteEncodingMap where
// those must survive. Unknown names and continuous fields are passed over, but a categorical field
// without values is an error.
void ClusteringTranslator::SetupEncodingMap(const Names& names, const ScoreDictionary* data,
                                            const TransformationDictionary* derived, EncodingMap& encodingMap,
                                            StringCategories& stringCategories) {
    for (const std::string& name : names) {
        const ScoreDictVar* var = FindVar(data, derived, name);
        if (var == nullptr) continue;
        if (var->GetMLevel() != ScoreDictVar::ORDINAL && var->GetMLevel() != ScoreDictVar::NOMINAL) continue;
        const ScoreValueLabelSet* labels = var->GetValueLabels();
        if (labels == nullptr || labels->Size() == 0) RaiseMessage(kRequiredValueList, name);
        if (var->GetVarType() == ScoreDictVar::STRING_VAR) stringCategories.emplace(name, labels);
        encodingMap[name] = LabelPositions(labels);
    }
}

// Fills only the gaps in the encoding map. If indicators gave one field the code 1 for its single
// flagged value, that entry stays, while a field without indicators gets codes 0, 1, 2 and so on
// from its label order. It relies on categoricalFields, so it has to run after the mining schema
// was read.
void ClusteringTranslator::CompleteEncodingMap(Reading& r) {
    for (const std::string& name : r.categoricalFields) {
        const ScoreDictVar* var = FindVar(r.data, r.derived, name);
        if (var == nullptr || r.encodingMap.count(name) != 0) continue;
        const ScoreValueLabelSet* labels = var->GetValueLabels();
        if (labels == nullptr || labels->Size() == 0) RaiseMessage(kRequiredValueList, name);
        if (var->GetVarType() == ScoreDictVar::STRING_VAR) r.stringCategories.emplace(name, labels);
        r.encodingMap.emplace(name, LabelPositions(labels));
    }
}

// Reduces the list to names that are a key of the map or occur in keep, and preserves their order.
// With names a, b, c, a map key b and c in keep, the result is b, c. The list is built aside and
// swapped in, so the loop never changes what it walks over.
void ClusteringTranslator::VerifyInputFields(Names& names, const Names& keep,
                                             const std::map<std::string, std::string>& map) {
    Names kept;
    for (const std::string& name : names)
        if (map.count(name) != 0 || Contain(keep, name)) kept.push_back(name);
    names.swap(kept);
}

bool ClusteringTranslator::Contain(const Names& names, const std::string& name) {
    for (const std::string& n : names)
        if (n == name) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Statistics of the clustering fields

void ClusteringTranslator::ReadFieldStatistics(Reading& r) {
    // Statistics come from one of two sources. Two-step and anomaly detection models with
    // ClusteringFields take them from the field weights and return early; all other cases use the
    // ModelStats element.
    const int n = static_cast<int>(r.clusteringFields.size());
    if ((IsKtwostep() || IsAD()) && n > 0) {
        Names ordered;
        // The lists from the mining schema are replaced, but each only when the first field of its
        // sort is met. If no ClusteringField is categorical, the categorical list and the category
        // total from the schema stay in force.
        bool firstContinuous = true, firstCategorical = true;
        std::map<std::string, double> variances;
        auto* anomaly = IsAD() ? static_cast<AnomalyDetectionModel*>(r.model.get()) : nullptr;
        for (DOMElement* element : r.clusteringFields) {
            std::string name = Text(element, XML_ATT_FIELD);
            auto mapped = fCenterFieldNames.find(name);
            // A centre-field name is translated to the field it stands for before the dictionaries
            // are searched; all uses of the name below mean the translated one.
            if (mapped != fCenterFieldNames.end()) name = mapped->second;
            ScoreDictVar* var = r.data->GetVar(name);
            if (var == nullptr && r.derived != nullptr) var = r.derived->GetVar(name);
            if (var == nullptr)
                RaiseMessage(kMissingVariableInEither, name, std::string(XML_ELE_DATADICTIONARY),
                             std::string(XML_ELE_TRANSFORMATION));
            if (var->GetMLevel() == ScoreDictVar::CONTINUOUS) {
                if (r.versionFlag) {
                    if (firstContinuous) r.continuousFields.clear();
                    firstContinuous = false;
                    // The missing-proportion field stays out of the names that make up the layout,
                    // yet its weight is still checked and recorded in the variances below.
                    if (anomaly == nullptr || name != anomaly->GetMissPropVarName()) {
                        ordered.push_back(name);
                        r.continuousFields.push_back(name);
                    }
                }
                double weight = 1.0;
                std::string weightText;
                if (HasAttribute(element, XML_ATT_FIELDWEIGHT)) {
                    weightText = Text(element, XML_ATT_FIELDWEIGHT);
                    weight = VerifyDouble(weightText);
                }
                // With the adjustment extension a weight of 0 is accepted; without it the weight
                // must be above 0. A negative weight is refused either way, which keeps the square
                // root below real. A missing weight counts as 1.
                if (fAdjustment ? weight < 0 : weight <= 0)
                    RaiseMessage(kNotGreaterThanZero, weightText, std::string(XML_ATT_FIELDWEIGHT));
                if (anomaly != nullptr) variances[name] = weight;
                ScoreVarStats* stats = var->GetVarStats();
                // The mining schema may have left the field without statistics. An existing object
                // is kept, so a replacement value or limits set there survive and only the
                // deviation changes.
                if (stats == nullptr) {
                    stats = new VarStats();
                    var->SetVarStats(stats);
                }
                // The weight is taken as a variance: a weight of 4 gives a standard deviation of
                // 2.
                stats->SetStddev(std::sqrt(weight));
            } else if (r.versionFlag) {
                if (firstCategorical) {
                    r.categoricalFields.clear();
                    // The total is counted again from the ClusteringFields, so the schema's sum
                    // must be dropped first or the categories would be counted twice.
                    r.totalCategories = 0;
                }
                firstCategorical = false;
                r.categoricalFields.push_back(name);
                ordered.push_back(name);
                r.totalCategories += var->GetNumberOfCats();
            }
        }
        if (anomaly != nullptr) anomaly->SetOverallVariances(variances);
        // The model's field order now follows the ClusteringFields and not the mining schema.
        if (r.versionFlag) r.model->SetFieldNames(ordered);
        return;
    }

    const std::vector<DOMElement*> stats = Elements(GetElementsByTagName(r.document, XML_ELE_MODELSTATS));
    if (stats.empty()) {
        // Without ModelStats, continuous fields lacking statistics receive an empty object. Those
        // that got one from the mining schema keep it.
        for (const std::string& name : r.continuousFields) {
            ScoreDictVar* var = r.data->GetVar(name);
            if (var == nullptr && r.derived != nullptr) var = r.derived->GetVar(name);
            if (var != nullptr && var->GetVarStats() == nullptr) var->SetVarStats(new VarStats());
        }
        return;
    }
    // Only the first ModelStats element found in the document is read. Its direct children must
    // all be UnivariateStats, and each must name a field of the data dictionary or a derived one.
    for (DOMElement* child : Children(stats.front())) {
        if (TagOf(child) != XML_ELE_UNIVARIATESTATS)
            RaiseMessage(kInvalidNodeExpect, TagOf(child), std::string(XML_ELE_UNIVARIATESTATS), std::string(XML_ELE_MODELSTATS));
        const std::string name = ForcedText(child, XML_ATT_MSTAT_UNIVARSTAT_FIELDNAME);
        ScoreDictVar* var = r.data->GetVar(name);
        if (var == nullptr && r.derived != nullptr) var = r.derived->GetVar(name);
        if (var == nullptr)
            RaiseMessage(kMissingVariableInEither, name, std::string(XML_ELE_DATADICTIONARY),
                         std::string(XML_ELE_TRANSFORMATION));
        DOMElement* info = GetChildByTag(child, XML_ELE_NUMERICINFO);
        if (var->GetMLevel() != ScoreDictVar::CONTINUOUS || info == nullptr) continue;
        ScoreVarStats* existing = var->GetVarStats();
        // A new object is held here until it is known to be needed. If NumericInfo gives neither
        // mean nor deviation, it is freed and the field stays without statistics; an existing
        // object is updated in place and never replaced.
        std::unique_ptr<VarStats> made;
        ScoreVarStats* target = existing;
        if (target == nullptr) {
            made = std::make_unique<VarStats>();
            target = made.get();
        }
        bool read = false;
        if (HasText(info, XML_ATT_MEAN)) {
            target->SetMean(VerifyDouble(GetAttribute(info, XML_ATT_MEAN)));
            read = true;
        }
        if (HasText(info, XML_ATT_STANDARDDEVIATION)) {
            target->SetStddev(VerifyDouble(GetAttribute(info, XML_ATT_STANDARDDEVIATION)));
            read = true;
        }
        if (read && made) var->SetVarStats(made.release());
    }
}

// ---------------------------------------------------------------------------------------------
// Derived fields and indicator groups

TransformationDictionary* ClusteringTranslator::HandleMyTransformationDictionary(DOMElement* element,
                                                                                 ScoreDictionary* data) {
    // Declared outside the try block and owned by a smart pointer, so a partly filled dictionary
    // is freed when the catch returns null. As any error raised inside leads there, one unreadable
    // derived field costs the whole dictionary and not just that field.
    std::unique_ptr<TransformationDictionary> dictionary;
    // The functions an Apply may name are looked up by name: the table is filled here as the
    // core's own transformation readers fill it.
    InitFunctionMap();
    try {
        const std::vector<DOMElement*> fields = Elements(GetElementsByTagName(element, XML_ELE_DERIVEDFIELD));
        if (fields.empty()) return nullptr;
        dictionary = std::make_unique<TransformationDictionary>();
        for (DOMElement* field : fields) {
            const std::string name = ForcedText(field, XML_ATT_DATAFIELD_NAME);
            if (name.empty()) RaiseMessage(kNullAttribute, std::string(XML_ATT_DATAFIELD_NAME), std::string(XML_ELE_DERIVEDFIELD));
            // A derived name must be new in both dictionaries, since lookups by name would
            // otherwise reach only one of the two variables.
            if (data->GetVar(name) != nullptr || dictionary->GetVar(name) != nullptr)
                RaiseMessage(kDuplicateVariable, name, std::string(XML_ELE_DATADICTIONARY));
            // The variable starts out numeric and is changed only for a string or a date and time
            // type, so a missing or other data type leaves it numeric.
            auto var = std::make_unique<TransformVar>(name, ScoreDictVar::kNUMERIC_VAR);
            const std::string display = Text(field, XML_ATT_DATAFIELD_DISPLAYNAME);
            var->SetLabel(display.empty() ? name : display);
            const std::string optype = Text(field, XML_ATT_DATAFIELD_OPTYPE);
            if (optype == XML_VAL_OT_CONTINUOUS) var->SetMLevel(ScoreDictVar::CONTINUOUS);
            else if (optype == XML_VAL_OT_CATEGORICAL) var->SetMLevel(ScoreDictVar::NOMINAL);
            else if (optype == XML_VAL_OT_ORDINAL) var->SetMLevel(ScoreDictVar::ORDINAL);
            const XMLCh* dataType = GetAttribute(field, XML_ATT_DATATYPE);
            if (ToString(dataType) == XML_VAL_STRING) {
                var->SetVarType(ScoreDictVar::STRING_VAR);
            } else {
                const ScoreDictVar::DateTimeType type = ParseDateTimeType(dataType);
                if (type != ScoreDictVar::DT_NONE) {
                    var->SetVarType(ScoreDictVar::DATE_TIME_VAR);
                    var->SetDateTimeType(type);
                }
            }
            bool hasExpression = false, hasValues = false;
            for (DOMElement* child : Children(field)) {
                const std::string tag = TagOf(child);
                if (tag == XML_ELE_EXTENSION) {
                    const std::string extension = Text(child, XML_ATT_EXT_NAME);
                    if (extension == XML_VAL_NAME_WIDTH || extension == XML_ATT_TRAN_EXT_NAME_STRINGLENGTH) {
                        const int width = VerifyInt(GetAttributeForced(child, XML_ATT_EXT_VALUE));
                        if (width > 0) var->SetWidth(width);
                    }
                    continue;
                }
                if (tag == XML_ELE_VALUE) {
                    if (hasValues) continue;
                    hasValues = true;
                    // The parent element is passed on, not the single Value, so the list is
                    // handled once at its first entry and the remaining Value children are skipped
                    // by hasValues.
                    HandleValueList(field, var.get());
                    if (const ScoreValueLabelSet* labels = var->GetValueLabels()) {
                        for (const ScoreValueLabel* label : labels->GetAllValueLabels())
                            if (var->IsMissingValue(label->GetValue()))
                                RaiseMessage(kMissingCategory, label->GetLabel(), name);
                    }
                    continue;
                }
                const bool expression = tag == XML_ELE_APPLY || tag == XML_ELE_DISCRETIZE || tag == XML_ELE_MAPVALUES ||
                                        tag == XML_ELE_FIELDREF || tag == XML_ELE_NORMCONTINUOUS ||
                                        tag == XML_ELE_CONSTANT || tag == XML_ELE_NORMDISCRETE;
                if (!expression) {
                    if (hasValues) continue;
                    RaiseMessage(kInvalidAttributeValue, tag, std::string(XML_ATT_DATAFIELD_NAME));
                }
                // A derived field may have one expression at most; a second one is an error,
                // whatever its type.
                if (hasExpression) RaiseMessage(kMoreThanOneExpression, std::string(XML_ELE_DERIVEDFIELD));
                hasExpression = true;
                if (tag == XML_ELE_APPLY) {
                    // Apply and Constant have no single input field, so the name stays empty. The
                    // other branches store the name that their handler returns. The handlers
                    // receive the dictionary as filled so far, which holds the derived fields
                    // placed earlier in the document but not the one being read.
                    var->AddFieldNameAndTransExpression("", TransformationDictionary::TE_APPLY);
                    var->SetRoot(HandleApply(child, var.get(), nullptr, data, dictionary.get()));
                } else if (tag == XML_ELE_DISCRETIZE) {
                    var->AddFieldNameAndTransExpression(HandleDiscritize(child, var.get(), data, dictionary.get()),
                                                        TransformationDictionary::TE_DISCRETIZE);
                } else if (tag == XML_ELE_MAPVALUES) {
                    var->AddFieldNameAndTransExpression(HandleMapValues(child, var.get(), data, dictionary.get()),
                                                        TransformationDictionary::TE_MAP_VALUES);
                } else if (tag == XML_ELE_FIELDREF) {
                    var->AddFieldNameAndTransExpression(HandleFieldRef(child, data, dictionary.get(), var.get()),
                                                        TransformationDictionary::TE_FIELD_REF);
                } else if (tag == XML_ELE_NORMCONTINUOUS) {
                    var->AddFieldNameAndTransExpression(HandleNormContinuous(child, var.get(), data, dictionary.get()),
                                                        TransformationDictionary::TE_NORM_CONTINUOUS);
                } else if (tag == XML_ELE_CONSTANT) {
                    double number = 0;
                    ScoreValue::ValueType kind{};
                    var->AddFieldNameAndTransExpression("", TransformationDictionary::TE_CONSTANT);
                    var->SetConstString(HandelConstant(child, number, kind));
                } else if (IsKdmgcluster()) {
                    var->AddFieldNameAndTransExpression(HandleNormDiscrete(child, var.get(), data, dictionary.get()),
                                                        TransformationDictionary::TE_NORM_DISCRETE);
                } else {
                    // An indicator of one category: it is not evaluated, it teaches a field
                    // declared without categories the category it names.
                    const std::string input = Text(child, XML_ATT_FIELD);
                    const std::string value = Text(child, XML_ATT_VALUE);
                    ScoreDictVar* inputVar = input.empty() ? nullptr : data->GetVar(input);
                    // This runs ahead of the indicator groups and the mining schema, both of which
                    // look at the labels. A field declared without values can thus have its
                    // categories in place before ParseTransformationDictionary checks each
                    // indicator against them.
                    if (!value.empty() && inputVar != nullptr && inputVar->IsEmptyCateValues()) {
                        ScoreValue* made = inputVar->GetVarType() != ScoreDictVar::kNUMERIC_VAR
                                               ? static_cast<ScoreValue*>(new StringValue(value))
                                               : new NumericValue(VerifyDouble(value));
                        inputVar->AddScoreValueLabel(made, value);
                    }
                }
            }
            // The variable joins the dictionary only when complete; until then var owns it and
            // frees it on an error.
            dictionary->AddVar(name, var.release());
            dictionary->AddDerievedVarName(name);
        }
        return dictionary.release();
    } catch (const VlmException&) {
        // A document whose derived fields this reader cannot take is read without them.
        return nullptr;
    }
}

// Turns runs of neighbouring indicator fields into encodings. Consecutive derived fields whose
// NormDiscrete names the same input form one group, and the group's values get codes in document
// order: indicators for red, green and blue on one field give 0, 1 and 2. Errors raised here are
// not swallowed as in HandleMyTransformationDictionary; they end the reading.
void ClusteringTranslator::ParseTransformationDictionary(DOMElement* element,
                                                         std::map<std::string, std::string>& indicatorNames,
                                                         EncodingMap& encodingMap, ScoreDictionary* data) {
    const int N = static_cast<int>(GetElementsByTagName(element, XML_ELE_NORMDISCRETE)->getLength());
    int j = 0;
    bool haveGroup = false;
    std::string group;
    std::vector<std::string> values;
    // Works on the group and the values gathered so far through references, so it must be called
    // before either is reset for the next run.
    auto closeGroup = [&](const std::string& derivedName) {
        ScoreDictVar* var = data->GetVar(group);
        if (var == nullptr) RaiseMessage(kMissingVariable, group, std::string(XML_ELE_DATADICTIONARY));
        ClusteringModel::CategoryCodes codes;
        if (values.size() == 1) {
            // One indicator of a two-category field is its flag (1 for the value, 0 for the
            // other); one indicator of a larger field is a position of its own.
            const bool flag = var->GetNumberOfCats() == 2;
            // For a field with the two categories M and F, a single indicator for M gives the code
            // 1 to M and marks the field as a flag. With three categories the same indicator gives
            // M the code 0 and no mark is set.
            codes.emplace(values.front(), flag ? 1 : 0);
            if (flag) var->SetFlagVariable(true);
        } else {
            for (size_t i = 0; i < values.size(); ++i) codes.emplace(values[i], static_cast<int>(i));
            indicatorNames[derivedName] = group;
        }
        // The first run of a field keeps its encoding.
        encodingMap.emplace(group, codes);
    };
    for (DOMElement* child : Children(element)) {
        const std::string name = Text(child, XML_ATT_DATAFIELD_NAME);
        if (!fCenterFieldNames.empty() && fCenterFieldNames.count(name) != 0) continue;
        // Indicator names share one name space with the data fields, so a clash is refused before
        // the expression is looked at.
        if (data->GetVar(name) != nullptr) RaiseMessage(kDuplicateVariable, name, std::string(XML_ELE_DATADICTIONARY));
        DOMElement* first = GetFirstChildElt(child);
        // Only a NormDiscrete in first place makes an indicator. Other derived fields are passed
        // over without ending the current run, because the group is left as it is.
        if (first == nullptr || TagOf(first) != XML_ELE_NORMDISCRETE) continue;
        const std::string field = ForcedText(first, XML_ATT_FIELD);
        if (!haveGroup || field != group) {
            // A change of input field ends the previous run. At the very first indicator j is 0
            // and there is nothing to close yet.
            if (j > 0) closeGroup(name);
            values.clear();
            group = field;
            haveGroup = true;
            if (data->GetVar(group) == nullptr) RaiseMessage(kMissingVariable, group, std::string(XML_ELE_DATADICTIONARY));
        }
        const ScoreDictVar* var = data->GetVar(group);
        const std::string value = ToString(GetAttributePresent(first, XML_ATT_VALUE));
        std::string key;
        bool found = false;
        if (const ScoreValueLabelSet* labels = var->GetValueLabels()) {
            for (const ScoreValueLabel* label : labels->GetAllValueLabels()) {
                if (label->GetValue() == nullptr) continue;
                const bool numeric = label->GetValue()->GetType() == ScoreValue::NUMERIC;
                // Numeric categories are matched by number, so an indicator value written "1.0"
                // finds the category 1.
                if (numeric ? label->GetValue()->GetDouble() == NumericValue(value).GetDouble()
                            : label->GetValue()->GetString() == value) {
                    // The key is built from the label and not from the indicator's own text, so
                    // that it equals the key LabelPositions would file, however the number was
                    // written.
                    key = LabelKey(label);
                    found = true;
                    break;
                }
            }
        }
        // An indicator for a value outside the field's categories is refused, because no input
        // could ever match it.
        if (!found) RaiseMessage(kValueNotInValueList, value, group);
        values.push_back(key);
        // No change of field follows the last indicator, so the count closes the final run: with
        // three indicators that happens when j is 2.
        if (j == N - 1) closeGroup(name);
        ++j;
    }
}

} // namespace AkVelmoraScore_820
