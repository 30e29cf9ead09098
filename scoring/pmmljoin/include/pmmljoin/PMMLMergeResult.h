#ifndef PMMLJOIN_PMMLMERGERESULT_H
#define PMMLJOIN_PMMLMERGERESULT_H

// The result codes of PMMLMerge::mergePMML and the fixed error texts that go with them. Hosts
// rely on the numbers; they never change.
namespace PMMLMerge_810 {
namespace PMMLMergeResult {

// Merged; the merged document or text is handed out and the error text is untouched.
constexpr int kMerged = 0;
// The transformation document is missing, empty, cannot be parsed or is not of the required
// shape, or its derived fields refer to themselves through a cycle. Error text untouched.
constexpr int kBadTransformation = 300001;
// The model document is missing, empty, cannot be parsed or is not of the required shape.
// Error text untouched.
constexpr int kBadModel = 300002;
// A model's MiningSchema could not be rewritten: a raw field that one of its derived mining
// fields needs is the model's predicted field. The error text is that field's name.
constexpr int kSchemaNotRewritten = 300003;
// The DOM implementation "Core" is not available, or an exception was raised while the merged
// document was assembled or written. The error text is one of the two texts below.
constexpr int kDomFailure = 300004;

// The error text of kDomFailure when the DOM implementation is not available.
constexpr const char* kNoDomText = "Error in mergePMML: Can't use xml dom.";
// The error text of kDomFailure for an exception: this prefix directly followed by the
// exception's message.
constexpr const char* kExceptionPrefix = "exception in mergePMML:";

} // namespace PMMLMergeResult
} // namespace PMMLMerge_810

#endif
