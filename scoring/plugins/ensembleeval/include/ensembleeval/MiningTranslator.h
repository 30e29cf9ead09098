#ifndef ENSEMBLEEVAL_MININGTRANSLATOR_H
#define ENSEMBLEEVAL_MININGTRANSLATOR_H

#include "pmmlcore/PMMLTranslator.h"

#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class MiningModel;

/// Reads a PMML MiningModel document into a MiningModel: the data dictionary, the derived
/// fields (a document TransformationDictionary hides the model's LocalTransformations), the
/// mining schema, then either a standard Segmentation (each segment's model is cut into a
/// document of its own and built by the scoring core's model factory; a method the function
/// cannot use, "selectAll", a chain's output field of another feature, a segment without model, a classification target without a value list and
/// MiningModels nested deeper than kMaxSegmentationDepth are refused) or the combination rule
/// and weights of the "ensemble" form and the members, which the model factory builds with the
/// ensemble as parent. A document with neither segments nor members is refused (260115). Every failure
/// throws a VlmException (the core's numbered messages; code 12 for a second predicted field)
/// after deleting the partly built model.
class MiningTranslator : public PMMLTranslator {
public:
    MiningTranslator() : PMMLTranslator(std::string()) {}
    ~MiningTranslator() override = default;

    /// The deepest nesting of segmented MiningModels that is read (a segment's model may itself
    /// be a MiningModel); a deeper one is refused with 260221, so that a hostile document
    /// cannot exhaust the stack of the reader.
    static constexpr int kMaxSegmentationDepth = 8;

    /// A new MiningModel owned by the caller.
    ScoreModel* ParseFromTree(DOMDocument* document, const std::string& encoding) override;
    /// The same model read while the document is parsed, each Segment read when it ends and
    /// then taken out of the document (but those of a model chain, whose later segments read
    /// the earlier ones' output fields), so that the whole document never stands in memory.
    /// Null, for the document to be read whole, wherever that reading might differ or when the
    /// reading fails in any way (a defect or a refusal among them): the whole reading reports
    /// what there is to report. For a document whose only model, the root's last child, is a
    /// MiningModel with a Segmentation, read by the model factory on its own (not nested).
    ScoreModel* ParseFromTree(std::istream& in, const std::string& encoding) override;
    using PMMLTranslator::ParseFromTree;

private:
    // Returns the element the derived fields came from (also where weights are looked up).
    DOMElement* ReadTransformations(DOMElement* root, DOMElement* miningModel);
    void HandleMiningSchema(DOMElement* schema);
    void ReadCombiner(DOMElement* miningModel, const std::string& function);
    void ReadWeights(DOMElement* transformations);
    void BuildMembers(DOMElement* miningModel, const std::string& encoding);
    class StreamReading;
    friend class StreamReading;
    struct SegmentationReading;

    // The data dictionary, the MiningModel (answered), the derived fields (the element they came
    // from answered), the mining schema and the model's function (answered).
    std::string ReadModelParts(DOMElement* root, DOMElement*& miningModel, DOMElement*& transformations);
    // The standard Segmentation: its method, and per segment the predicate, the weight and a
    // model built from a document of its own (SegmentModel), as BeginSegmentation, ReadSegment
    // for each Segment and EndSegmentation read them.
    void ReadSegmentation(DOMElement* root, DOMElement* miningModel, DOMElement* segmentation,
                          const std::string& function, const std::string& encoding);
    void BeginSegmentation(DOMElement* segmentation, const std::string& function, SegmentationReading& reading);
    void ReadSegment(DOMElement* root, DOMElement* miningModel, DOMElement* segment, SegmentationReading& reading,
                     const std::string& encoding);
    void EndSegmentation(const SegmentationReading& reading);
    // The MiningModel's own Target and Output fields.
    void ReadModelEnd(DOMElement* miningModel);
    // The model of one segment, built through the model factory from a whole PMML document of
    // its own: the root's Header, DataDictionary (with a field for each output field of a
    // chain's earlier segments) and TransformationDictionary joined with the MiningModel's
    // LocalTransformations, and the model, given the ensemble's target when its mining schema
    // names none and its function matches the target's kind (a regression in a chain that names
    // none: a number field of its own). The document is handed over as it is built; only a
    // model holding a nearest-neighbour model, whose plug-in reads streams alone, gets it as
    // UTF-8 text.
    ScoreModel* SegmentModel(DOMElement* root, DOMElement* miningModel, DOMElement* model,
                             const std::vector<DOMElement*>& earlierOutputs, bool chain,
                             const std::vector<std::string>& names, const std::string& encoding) const;
    // The output fields of a chain segment's model (Output/OutputField: predictedValue,
    // predictedDisplayValue or probability, 260153 for another feature), declared to the
    // model for segment and appended to outputs.
    void ReadChainOutputs(DOMElement* model, std::size_t segment, std::vector<DOMElement*>& outputs);

    MiningModel* fModel = nullptr;
};

} // namespace AkVelmoraScore_820

#endif
