/*
 * Turns a finished decision tree and its variable metadata into a PMML document or a short
 * statistical summary. The public adapter passes its calls to an implementation object it owns,
 * which builds XML elements under one root, turns them into text in memory and writes that to the
 * stream. For PMML, the mining schema step collects the predictors the tree uses, and the later
 * statistics and importance steps read that shared list, so their order matters. The summary
 * reports the length of the same list as the last PMML run left it, so GeneratePMML has to run
 * first on the same adapter for that figure.
 */
#include "treexml/PMMLOutputAdapter.h"

#include "NumberText.h"
#include "PMMLOutputAdapterImp.h"
#include "treexml/MetaUtils.h"

#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/pmml/AkTabrixTags.h"
#include "treecommon/AkStatus.h"
#include "treeimportance/PredictorRank.h"
#include "treesettings/PriorsImp.h"
#include "treesettings/TreeStatistics.h"

#include <locale>
#include <sstream>

namespace TreeOut_800 {

// Both switches are process-wide and are read each time a number is turned into text, so a change
// in the middle of a document would mix number styles. This one serves the XML writer and the next
// one the PMML writer; setting either leaves the other format alone.
bool useCurrentDecimalSeparator = false;
bool useCurrentPMMLDecimalSeparator = false;

template <class T>
std::string cvt_tostring(T value) {
    // The classic locale: no digit grouping and a decimal point, whatever the global locale is.
    std::ostringstream text;
    // Without this the stream would take the global locale, and under one that groups digits
    // 1234567 could come out as 1,234,567, which the single comma replacement below would turn
    // into 1.234,567.
    text.imbue(std::locale::classic());
    text << std::dec << value;
    std::string s = text.str();
    const std::string::size_type comma = s.find(',');
    if (comma != std::string::npos) s[comma] = '.';
    return s;
}
// The template's body is in a source file, so this instantiation is what lets other translation
// units link against the long version. Another type would need its own line here.
template std::string cvt_tostring<long>(long);

// ---------------------------------------------------------------- facade

PMMLOutputAdapter::PMMLOutputAdapter() : fpImp(new PMMLOutputAdapterImp()) {}
PMMLOutputAdapter::~PMMLOutputAdapter() { delete fpImp; }

void PMMLOutputAdapter::GeneratePMML(std::ostream& out, const tree_800::TreeAlgorithmBase& tree,
                                     const mdt_800::ModelMetadata* meta, tree_800::DataSample sample) {
    fpImp->GeneratePMML(out, tree, meta, sample);
}
void PMMLOutputAdapter::GenerateTabrix(std::ostream& out, const tree_800::TreeAlgorithmBase& tree,
                                       const mdt_800::ModelMetadata* meta,
                                       const std::map<std::string, std::string>& buildSettings) {
    fpImp->GenerateTabrix(out, tree, meta, buildSettings);
}
void PMMLOutputAdapter::SetRandomNumber(long id) { fpImp->SetRandomNumber(id); }
// The converter's operation is not const; the adapter only calls it, never owns or stores
// anything through it.
void PMMLOutputAdapter::UseTranscoder(const AkTree_800::Transcoder* transcoder) {
    fpImp->UseTranscoder(const_cast<AkTree_800::Transcoder*>(transcoder));
}
void PMMLOutputAdapter::SetAlgorithmName(const std::string& name) { fpImp->SetAlgorithmName(name); }
void PMMLOutputAdapter::SetApplicationName(const std::string& name) { fpImp->SetApplicationName(name); }
void PMMLOutputAdapter::SetApplicationVersion(const std::string& version) { fpImp->SetApplicationVersion(version); }
void PMMLOutputAdapter::SetCopyRight(const std::string& text) { fpImp->SetCopyRight(text); }
std::string PMMLOutputAdapter::GetAlgorithmName() const { return fpImp->GetAlgorithmName(); }
std::string PMMLOutputAdapter::GetApplicationName() const { return fpImp->GetApplicationName(); }
std::string PMMLOutputAdapter::GetApplicationVersion() const { return fpImp->GetApplicationVersion(); }
std::string PMMLOutputAdapter::GetCopyRight() const { return fpImp->GetCopyRight(); }

// ---------------------------------------------------------------- implementation: frame

PMMLOutputAdapterImp::~PMMLOutputAdapterImp() { delete fpSettings; }

std::string PMMLOutputAdapterImp::Statistic(double x) const { return StatisticText(x, useCurrentPMMLDecimalSeparator); }

const mdt_800::Variable& PMMLOutputAdapterImp::Predictor(int index) const {
    return fpMeta->GetPredictors()[static_cast<std::size_t>(index)];
}

// Returns a new element that the caller has to pass to AddElement. It suits an extension made of
// one name and value pair; AddTreeModel builds its risk extension by hand because that one holds
// child elements instead.
xmlu_800::XMLElement* PMMLOutputAdapterImp::VendorExtension(const std::string& name, const std::string& value) const {
    Element* extension = Element::Create(AkPMMLTags::XML_ELE_EXTENSION);
    extension->AddAttribute(AkPMMLTags::XML_ATT_EXTENDER, AkPMMLTags::XML_VAL_VORNCOM);
    extension->AddAttribute("name", name);
    extension->AddAttribute("value", value);
    return extension;
}

void PMMLOutputAdapterImp::GeneratePMML(std::ostream& out, const tree_800::TreeAlgorithmBase& tree,
                                        const mdt_800::ModelMetadata* meta, tree_800::DataSample sample) {
    fpTree = &tree;
    // GetAlgSettings() hands over an object that the caller must free, so the one kept from an
    // earlier run is deleted before its pointer is replaced.
    delete fpSettings;
    fpSettings = tree.GetAlgSettings();
    fpMeta = meta;
    // Each document lists the predictors of its own tree only.
    fvUsedPredictors.clear();
    // The value sets have to be filled before the document's parts are built. If this step reports
    // an error, a document is still written, but it consists of the root element and its
    // attributes alone.
    const AkTree_800::AkStatus status = MetaUtils::ExploreTree(tree, *meta, fvValueSets);

    std::unique_ptr<Element> root(Element::Create(AkPMMLTags::XML_ELE_PMMLMODEL));
    SetAttributes_PMML(root.get());
    if (!status.IsError()) {
        AddHeader(root.get());
        AddDataDictionary(root.get());
        AddTreeModel(root.get(), sample);
    }
    Serialise(out, *root);
}

// The text is complete in memory before anything is written. Without a transcoder it goes out
// through WriteUTF; with one, the whole text is converted in a single call and the result goes out
// through Write.
void PMMLOutputAdapterImp::Serialise(std::ostream& out, const Element& root) {
    xmlu_800::ExportFormat format;
    format.SetFormat(true);
    std::string text;
    root.ToString(text, format);
    xmlu_800::XMLIO io(out);
    if (fpTranscoder == nullptr) {
        io.WriteUTF(text);
    } else {
        std::string converted;
        fpTranscoder->Convert(text, converted);
        io.Write(converted);
    }
}

void PMMLOutputAdapterImp::SetAttributes_PMML(Element* root) {
    root->AddAttribute(AkPMMLTags::XML_ATT_VERSION, AkPMMLTags::XML_VAL_PMMLVERSION41);
    root->AddAttribute(AkPMMLTags::XML_ATT_XMLNS, AkPMMLTags::XML_VAL_PMMLNAMESPACE41);
    root->AddAttribute(AkPMMLTags::XML_ATT_XMLNSXSI, AkPMMLTags::XML_VAL_SCHEMAINSTANCE);
    root->AddAttribute(AkPMMLTags::XML_ATT_SCHEMALOC, AkPMMLTags::XML_VAL_SCHEMAFILE41);
}

void PMMLOutputAdapterImp::AddHeader(Element* root) {
    Element* header = Element::Create(AkPMMLTags::XML_ELE_HEADER);
    // The flag decides, not the text: setting an empty notice writes an empty one, while never
    // calling SetCopyRight writes the default constant.
    header->AddAttribute(AkPMMLTags::XML_ATT_HEADRIGHT, fCopyRightSet ? fCopyRight : AkPMMLTags::XML_VAL_HEADRIGHT);
    AddApplication(header);
    header->AddElement(Element::Create(AkPMMLTags::XML_ELE_TIMESTAMP));
    root->AddElement(header);
}

void PMMLOutputAdapterImp::AddApplication(Element* header) {
    Element* application = Element::Create(AkPMMLTags::XML_ELE_APPLICATION);
    application->AddAttribute("name", fApplicationName);
    application->AddAttribute("version", fApplicationVersion);
    header->AddElement(application);
}

void PMMLOutputAdapterImp::AddModelIDExtension(Element* model) {
    model->AddElement(VendorExtension("modelID", cvt_tostring<long>(fIdentifier)));
}

// The order of the calls is the order of the elements under TreeModel, which the PMML schema
// defines as a sequence. AddMiningSchema must also come before AddModelStats and AddXTreeModel,
// because it fills fvUsedPredictors and both of them read it.
void PMMLOutputAdapterImp::AddTreeModel(Element* root, tree_800::DataSample sample) {
    Element* model = Element::Create("TreeModel");
    model->AddAttribute("algorithmName", fAlgorithmName);
    if (fIdentifierSet) AddModelIDExtension(model);
    model->AddAttribute("functionName", fpTree->HasClassificationTree() ? "classification" : "regression");

    tree_800::ValidationType validation = tree_800::kValidationNone;
    {
        const std::unique_ptr<tree_800::AlgSettings> settings(fpTree->GetAlgSettings());
        if (settings != nullptr) validation = settings->GetValidationSpec().GetValidationType();
    }
    tree_800::TreeStatistics statistics;
    // Risk and standard error are first asked for under the validation type named in the settings.
    // If that does not succeed, the figures without validation are read into the same object, so
    // the extension below is written either way.
    if (!fpTree->GetTreeStatistics(validation, &statistics).IsOK()) {
        fpTree->GetTreeStatistics(tree_800::kValidationNone, &statistics);
    }
    Element* risk = Element::Create(AkPMMLTags::XML_ELE_EXTENSION);
    risk->AddAttribute(AkPMMLTags::XML_ATT_EXTENDER, AkPMMLTags::XML_VAL_VORNCOM);
    Element* xRisk = Element::Create("X-risk");
    xRisk->AddAttribute("value", Statistic(statistics.GetRisk()));
    risk->AddElement(xRisk);
    Element* xSe = Element::Create("X-seOfRisk");
    xSe->AddAttribute("value", Statistic(statistics.GetStdError()));
    risk->AddElement(xSe);
    model->AddElement(risk);

    AddMiningSchema(model);
    AddModelStats(model);
    AddNode(*fpTree->GetRoot(), model, sample);
    AddXTreeModel(model);
    root->AddElement(model);
}

// Appends a predictor unless it is already listed, so the list keeps the order of first use: calls
// with 4, 2, 4, 7 leave 4, 2, 7. Mining fields, statistics and importance entries come out in this
// order.
void PMMLOutputAdapterImp::addIndex(int predictor) {
    for (int used : fvUsedPredictors) {
        if (used == predictor) return;
    }
    fvUsedPredictors.push_back(predictor);
}

// Visits the nodes that have children, each parent ahead of its children, and notes the predictors
// of the first competitor and of the surrogates. Later competitors are not looked at, so a
// predictor that appears only there does not become a mining field.
void PMMLOutputAdapterImp::AddMiningSchema(Element* model) {
    tree_800::PrefixNodeIterator nodes(fpTree->GetRoot());
    // HasMore() returns 0 while there are nodes left, the reverse of what its name suggests, so
    // the comparison with 0 must stay.
    while (nodes.HasMore() == 0) {
        const tree_800::Node* node = nodes.Next();
        if (node == nullptr || node->GetNumChildren() == 0) continue;
        if (node->GetNumCompetitors() > 0) {
            const std::unique_ptr<tree_800::SplitRuleImp> rule(node->GetCompetitor(0));
            if (rule != nullptr) addIndex(rule->GetPredictorIndex());
        }
        for (unsigned s = 0; s < node->GetNumSurrogates(); ++s) {
            const std::unique_ptr<tree_800::SplitRuleImp> rule(node->GetSurrogate(s));
            if (rule != nullptr) addIndex(rule->GetPredictorIndex());
        }
    }
    Element* schema = Element::Create("MiningSchema");
    for (int p : fvUsedPredictors) AddMiningField(schema, Predictor(p).GetName(), "active");
    AddMiningField(schema, fpMeta->GetTarget().GetName(), "predicted");
    model->AddElement(schema);
}

void PMMLOutputAdapterImp::AddMiningField(Element* schema, const std::string& name, const std::string& usage) {
    Element* field = Element::Create("MiningField");
    field->AddAttribute("name", name);
    field->AddAttribute("usageType", usage);
    schema->AddElement(field);
}

// A tree that never splits uses no predictor. The first predictor then stands in, so ModelStats is
// empty only when the metadata has no predictors at all.
void PMMLOutputAdapterImp::AddModelStats(Element* model) {
    Element* stats = Element::Create("ModelStats");
    if (!fvUsedPredictors.empty()) {
        for (int p : fvUsedPredictors) AddUnivariateStats(stats, p);
    } else if (!fpMeta->GetPredictors().empty()) {
        AddUnivariateStats(stats, 0);
    }
    model->AddElement(stats);
}

void PMMLOutputAdapterImp::AddUnivariateStats(Element* stats, int predictor) {
    Element* univariate = Element::Create("UnivariateStats");
    univariate->AddAttribute("field", Predictor(predictor).GetName());
    AddCounts(univariate);
    if (Predictor(predictor).GetMeasurementLevel() == global_800::kContinuous) AddNumericInfo(univariate, predictor);
    stats->AddElement(univariate);
}

// The total is the root's unweighted learning sample size, so it is the same for each field. The
// missing and invalid counts are fixed at zero and do not depend on the predictor.
void PMMLOutputAdapterImp::AddCounts(Element* univariate) {
    Element* counts = Element::Create("Counts");
    counts->AddAttribute("totalFreq", Statistic(fpTree->GetRoot()->GetUnweightedNodeSize(tree_800::kLearningSample)));
    counts->AddAttribute("missingFreq", 0.0);
    counts->AddAttribute("invalidFreq", 0.0);
    univariate->AddElement(counts);
}

void PMMLOutputAdapterImp::AddNumericInfo(Element* univariate, int predictor) {
    double low = 1;
    double high = 1;
    fpTree->GetRoot()->GetPredictorRange(predictor, &low, &high);
    Element* info = Element::Create("NumericInfo");
    info->AddAttribute("minimum", Statistic(low));
    info->AddAttribute("maximum", Statistic(high));
    univariate->AddElement(info);
}

// Importance is written for both CART kinds, priors for CART and CHAID classification and for
// QUEST. CART regression therefore gets importance alone, and CHAID regression gets an X-TreeModel
// element with nothing in it. Without settings the method returns before it creates an element, so
// the model gets no extension here.
void PMMLOutputAdapterImp::AddXTreeModel(Element* model) {
    tree_800::AlgorithmType type = tree_800::kCartClassification;
    {
        const std::unique_ptr<tree_800::AlgSettings> settings(fpTree->GetAlgSettings());
        if (settings == nullptr) return;
        type = settings->GetAlgorithmType();
    }
    Element* extension = Element::Create(AkPMMLTags::XML_ELE_EXTENSION);
    Element* xTree = Element::Create("X-TreeModel");
    if (type == tree_800::kCartRegression || type == tree_800::kCartClassification) AddPredictorImportanceList(xTree);
    if (type == tree_800::kCartClassification || type == tree_800::kChaidClassification || type == tree_800::kQuest) {
        AddXPriors(xTree);
    }
    extension->AddElement(xTree);
    model->AddElement(extension);
}

void PMMLOutputAdapterImp::AddPredictorImportanceList(Element* xTree) {
    PredictorRank rank;
    const CartPredictorImportanceSettings settings(1.0);
    rank.ComputeVariableImportance(*fpTree, settings);
    // Importance is stored by predictor index first, so that the entries can be written in the
    // order of fvUsedPredictors and not by rank. A ranked predictor that the tree does not use is
    // dropped, and a used one without a rank entry is left out.
    std::map<int, double> importance;
    for (std::size_t i = 0; i < fpMeta->GetPredictors().size(); ++i) {
        if (const PredictorImportance* entry = rank.GetPredictorImportance(static_cast<int>(i))) {
            importance[entry->GetPredictorIndex()] = entry->GetImportance();
        }
    }
    Element* list = Element::Create("X-PredictorImportanceList");
    for (int p : fvUsedPredictors) {
        const auto found = importance.find(p);
        if (found != importance.end()) AddPredictorImportance(list, p, found->second);
    }
    xTree->AddElement(list);
}

void PMMLOutputAdapterImp::AddPredictorImportance(Element* list, int predictor, double importance) {
    Element* entry = Element::Create("X-PredictorImportance");
    entry->AddAttribute("predictorName", Predictor(predictor).GetName());
    entry->AddAttribute("importance", Statistic(importance));
    list->AddElement(entry);
}

void PMMLOutputAdapterImp::AddXPriors(Element* xTree) {
    const std::unique_ptr<tree_800::AlgSettings> settings(fpTree->GetAlgSettings());
    // This points into the settings object above, which therefore has to live until the loop below
    // has ended. It stays null for settings of another kind, and the CHAID getter returns a
    // pointer that is tested too; in both cases X-Priors is added without entries.
    const tree_800::PriorsImp* priors = nullptr;
    if (const auto* cart = dynamic_cast<const tree_800::CCartSettings*>(settings.get())) {
        priors = &cart->GetPriors();
    } else if (const auto* chaid = dynamic_cast<const tree_800::CChaidSettingsImp*>(settings.get())) {
        priors = chaid->GetPriors();
    } else if (const auto* quest = dynamic_cast<const tree_800::QuestSettingsImp*>(settings.get())) {
        priors = &quest->GetPriors();
    }
    Element* list = Element::Create("X-Priors");
    if (priors != nullptr) {
        for (int i = 0; i < priors->GetNumClasses(); ++i) AddXPriorValue(list, i, priors->Get(i));
    }
    xTree->AddElement(list);
}

void PMMLOutputAdapterImp::AddXPriorValue(Element* priors, int targetClass, double value) {
    Element* entry = Element::Create("X-Prior-Value");
    // The class index doubles as the target's code: class 0 is named by the text that code 0
    // decodes to.
    entry->AddAttribute("targetCategory", DecodeFirstValue(fpMeta->GetTarget(), targetClass));
    entry->AddAttribute("value", Statistic(value));
    priors->AddElement(entry);
}

// ---------------------------------------------------------------- statistical output

void PMMLOutputAdapterImp::GenerateTabrix(std::ostream& out, const tree_800::TreeAlgorithmBase& tree,
                                          const mdt_800::ModelMetadata* meta,
                                          const std::map<std::string, std::string>& buildSettings) {
    std::unique_ptr<Element> root(Element::Create("Tabrix"));
    root->AddAttribute("xmlns", AkTabrixTags::XML_VAL_XMLNS);
    root->AddAttribute("xmlns:xsi", AkPMMLTags::XML_VAL_SCHEMAINSTANCE);
    root->AddAttribute("version", "1.0");
    root->AddAttribute("xsi:schemaLocation", AkTabrixTags::XML_VAL_XMLNS + " " + AkTabrixTags::XML_VAL_SCHEMALOCATION);

    Element* settings = Element::Create("BuildSettings");
    settings->AddAttribute("count", static_cast<double>(buildSettings.size()));
    for (const auto& entry : buildSettings) {
        Element* parameter = Element::Create("Parameter");
        parameter->AddAttribute("name", entry.first);
        parameter->AddAttribute("value", entry.second);
        settings->AddElement(parameter);
    }
    root->AddElement(settings);

    Element* model = Element::Create("PMMLModel");
    // Unlike the PMML extension, the ID is written even if SetRandomNumber was never called, and
    // it is then the initial value of fIdentifier.
    model->AddAttribute("modelID", cvt_tostring<long>(fIdentifier));
    model->AddAttribute("modelType", "TreeModel");
    Element* summary = Element::Create("PredictiveSummary");
    summary->AddAttribute("targetField", meta->GetTarget().GetName());
    summary->AddAttribute("dataUsage", "training");
    summary->AddAttribute("algorithmName", fAlgorithmName);
    const tree_800::Node* treeRoot = tree.GetRoot();
    Element* counts = Element::Create("Counts");
    // This is GetNodeSize and not the unweighted size that AddCounts uses, so the totals in the
    // two documents need not agree for the same tree.
    counts->AddAttribute("totalFreq", treeRoot != nullptr ? treeRoot->GetNodeSize(tree_800::kLearningSample) : 0.0);
    summary->AddElement(counts);
    Element* predictors = Element::Create("Statistic");
    predictors->AddAttribute("name", "predictors");
    predictors->AddAttribute("value", static_cast<double>(fvUsedPredictors.size()));
    summary->AddElement(predictors);
    int nodes = 1;
    if (treeRoot != nullptr) IncreaseCountOfNodes(nodes, *treeRoot);
    Element* size = Element::Create("Statistic");
    size->AddAttribute("name", "modelSize");
    size->AddAttribute("value", static_cast<double>(nodes));
    summary->AddElement(size);
    model->AddElement(summary);
    root->AddElement(model);
    Serialise(out, *root);
}

} // namespace TreeOut_800
