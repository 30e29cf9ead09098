#ifndef TREEXML_TREEOUTPUT_H
#define TREEXML_TREEOUTPUT_H

// The switches of the tree writers' number texts. Both are false at load and set by nothing in
// the suite (a host may set them): false writes numbers in the classic "C" locale, true in the
// process's current locale (its decimal separator).
namespace TreeOut_800 {

// The tree XML document.
extern bool useCurrentDecimalSeparator;
// The PMML TreeModel and statistical-output documents.
extern bool useCurrentPMMLDecimalSeparator;

} // namespace TreeOut_800

#endif
