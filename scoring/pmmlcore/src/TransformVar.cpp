/*
 * Builds, copies, edits and prints a derived field, whose tree, bins, encodings, replacements and
 * scratch values it owns through raw pointers. The copy constructor and the assignment share
 * CopyFrom, and the assignment and the destructor share DeleteOwned, so a new owned member has to
 * be handled in both. The setters take ownership of the pointers handed to them. Bin texts are
 * composed while bins are added and are later looked up by the bin value's text. A change of
 * outlier treatment only marks the norm line stale, and MakeNormLine rebuilds it.
 */
#include "pmmlcore/TransformVar.h"

#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/FunctionTree.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreValueRange.h"
#include "pmmlcore/StringValue.h"

#include "OwnedPointers.h"


namespace AkVelmoraScore_820 {

namespace {

constexpr double kSysmis = NumericValue::gSysmisValue;

// Forgets the field and slot that the field nodes of a tree found at their first record. A
// copied tree starts over: the cached variables belong to the dictionaries of the source.
void ClearFieldCaches(FunctionTree* node) {
    if (node == nullptr) return;
    // The stats are const here, but the two cache members stay writable. EvaluateLeaf takes a null
    // variable to mean "not looked up yet", so clearing it forces a new lookup.
    if (const ApplyNodeStats* stats = node->GetNodeStats()) {
        stats->variable = nullptr;
        stats->varIndex = -1;
    }
    for (int i = 0; i < node->GetChildCount(); ++i) ClearFieldCaches(node->GetChildAt(i));
}

} // namespace

// The five scratch values exist from the start because evaluation writes into them without a null
// test.
TransformVar::TransformVar(const std::string& name, VariableType type)
    : DictVar(name, type),
      fpWorkNumber(new NumericValue(kSysmis)),
      fpWorkString(new StringValue(std::string())),
      fpWorkDate(new DateTimeValue()),
      fpWorkString2(new StringValue(std::string())),
      fpWorkDate2(new DateTimeValue()) {}

TransformVar::TransformVar(const TransformVar& other) : DictVar(other) { CopyFrom(other); }

TransformVar& TransformVar::operator=(const TransformVar& other) {
    // Without this test a self-assignment would delete the tree and the bins and then copy from
    // the emptied object.
    if (this != &other) {
        DictVar::operator=(other);
        DeleteOwned();
        CopyFrom(other);
    }
    return *this;
}

TransformVar::~TransformVar() { DeleteOwned(); }

// The lists must end up empty, not just freed: the assignment refills the same object, and a stale
// bin left in front of the copies would be deleted a second time later.
void TransformVar::DeleteOwned() {
    for (auto& bin : fvBins) {
        delete bin.first;
        delete bin.second;
    }
    fvBins.clear();
    for (auto& encoding : fvEncodings) {
        delete encoding.first;
        delete encoding.second;
    }
    fvEncodings.clear();
    for (auto& values : fvValueLists) {
        for (ScoreValue* value : values) delete value; // left by an evaluation cut short
        values.clear();
    }
    DeleteAndNull(fpRoot);
    DeleteAndNull(fpResult);
    DeleteAndNull(fpWorkNumber);
    DeleteAndNull(fpWorkString);
    DeleteAndNull(fpWorkDate);
    DeleteAndNull(fpWorkString2);
    DeleteAndNull(fpWorkDate2);
    DeleteAndNull(fpMapMissingTo);
    DeleteAndNull(fpDefaultValue);
    DeleteAndNull(fpMapSysmisTo);
    DeleteAndNull(fpRecodeIntervalCopy);
}

// Expects an object that owns nothing yet: pointers are overwritten without a delete, and bins and
// encodings are appended. The copy constructor meets this by itself, the assignment by calling
// DeleteOwned first.
void TransformVar::CopyFrom(const TransformVar& other) {
    fFieldName = other.fFieldName;
    fExpression = other.fExpression;
    fConstText = other.fConstText;
    fBinTextsComparison = other.fBinTextsComparison;
    fBinTextsBracket = other.fBinTextsBracket;
    fvSlopes = other.fvSlopes;
    fvIntercepts = other.fvIntercepts;
    fOutlierTreatment = other.fOutlierTreatment;
    fvNormOrig = other.fvNormOrig;
    fvNormValues = other.fvNormValues;
    // The line and its stale mark travel together, so a copy of a field with an outdated line
    // knows that it must rebuild it.
    fNormLine = other.fNormLine;
    fNormLineStale = other.fNormLineStale;
    fvBins.reserve(other.fvBins.size());
    // A null half stays null in the copy. A bin without a value has a meaning of its own, which
    // Display prints as "recodeIntervalCopy".
    for (const auto& bin : other.fvBins) fvBins.emplace_back(CloneOrNull(bin.first), CloneOrNull(bin.second));
    fvEncodings.reserve(other.fvEncodings.size());
    for (const auto& encoding : other.fvEncodings) {
        fvEncodings.emplace_back(CloneOrNull(encoding.first), CloneOrNull(encoding.second));
    }
    fpRoot = CloneOrNull(other.fpRoot);
    ClearFieldCaches(fpRoot);
    fpResult = CloneOrNull(other.fpResult);
    fpWorkNumber = CloneOrNull(other.fpWorkNumber);
    fpWorkString = CloneOrNull(other.fpWorkString);
    fpWorkDate = CloneOrNull(other.fpWorkDate);
    fpWorkString2 = CloneOrNull(other.fpWorkString2);
    fpWorkDate2 = CloneOrNull(other.fpWorkDate2);
    fpMapMissingTo = CloneOrNull(other.fpMapMissingTo);
    fpDefaultValue = CloneOrNull(other.fpDefaultValue);
    fpMapSysmisTo = CloneOrNull(other.fpMapSysmisTo);
    fpRecodeIntervalCopy = CloneOrNull(other.fpRecodeIntervalCopy);
    fRecodeElseCopy = other.fRecodeElseCopy;
    fRecodeMissingCopy = other.fRecodeMissingCopy;
    // The copy may serve other dictionaries, so it starts without the source's lookups. The
    // per-depth scratch lists are not copied either, since PrepareLevel grows them when needed.
    fCachedIndex = -1;
    fpCachedFieldVar = nullptr;
    fpSeenTransformDictionary = nullptr;
    fpTransformDictionary = nullptr;
}

ScoreDictVar* TransformVar::Clone() const { return new TransformVar(*this); }

void TransformVar::SetRoot(FunctionTree* root) { ReplaceOwned(fpRoot, root); }

void TransformVar::SetOutlierTreatMent(const std::string& treatment) {
    if (treatment == "asIs") {
        fOutlierTreatment = AS_IS;
    } else if (treatment == "asMissingValues") {
        fOutlierTreatment = AS_MISSING_VALUES;
    } else if (treatment == "asExtremeValues") {
        fOutlierTreatment = AS_EXTREME_VALUES;
    }
    // The treatment is built into the line by MakeNormLine, so the old line cannot be used after a
    // change.
    fNormLineStale = true;
}

void TransformVar::MakeNormLine() {
    using Line = AkXML_820::AkPMMLNormLine;
    const Line::Outliers outliers = fOutlierTreatment == AS_MISSING_VALUES   ? Line::kAsMissingValues
                                    : fOutlierTreatment == AS_EXTREME_VALUES ? Line::kAsExtremeValues
                                                                             : Line::kAsIs;
    // Segments that do not pair with the points make no line: the value stays as it is.
    fNormLineStale = false;
    // The stale mark is already cleared at this point, so lists that do not match are not tried
    // again until something marks the line stale.
    if (fvSlopes.size() != fvIntercepts.size()) {
        fNormLine = Line();
        return;
    }
    // The missing replacement is the field's own value (GetNormValue asks for it first).
    fNormLine = Line(fvNormOrig, fvNormValues, fvSlopes, fvIntercepts, outliers, false, 0.0);
}

// A fixed replacement and copying the value exclude each other, so setting this one switches the
// copy off.
void TransformVar::SetRecodeMissValueTo(ScoreValue* value) {
    ReplaceOwned(fpMapMissingTo, value);
    fRecodeMissingCopy = false;
}

void TransformVar::SetRecodeDefaultValue(ScoreValue* value) {
    ReplaceOwned(fpDefaultValue, value);
    fRecodeElseCopy = false;
}

// The fixed default is dropped even when the flag is switched off. After a call with false there
// is neither a copy nor a default until SetRecodeDefaultValue supplies one.
void TransformVar::SetRecodeElseCopy(bool on) {
    fRecodeElseCopy = on;
    delete fpDefaultValue;
    fpDefaultValue = nullptr;
}

void TransformVar::SetRecodeMissingCopy(bool on) {
    fRecodeMissingCopy = on;
    delete fpMapMissingTo;
    fpMapMissingTo = nullptr;
}

void TransformVar::SetRecodeSysmisValue(ScoreValue* value) { ReplaceOwned(fpMapSysmisTo, value); }

void TransformVar::SetRecodeIntervalCopy(ScoreValueRange* interval) { ReplaceOwned(fpRecodeIntervalCopy, interval); }

void TransformVar::AddBinningValue(ScoreValueRange* interval, ScoreValue* binValue, const std::string& fieldName) {
    // The bin is stored before the null test, so it is owned and takes part even when a half is
    // null. Only its texts are left out.
    fvBins.emplace_back(interval, binValue);
    if (interval == nullptr || binValue == nullptr) return;
    const std::string key = binValue->GetString();
    if (fBinTextsComparison.count(key) != 0) return; // a key keeps its first texts
    const ScoreValue* lo = interval->GetMin();
    const ScoreValue* hi = interval->GetMax();
    // A null bound and an infinite one both count as open, and the inclusive flag of an open side
    // is ignored.
    const bool lowOpen = lo == nullptr || lo->GetDouble() == -NumericValue::GetInfinity();
    const bool highOpen = hi == nullptr || hi->GetDouble() == NumericValue::GetInfinity();
    const std::string loText = lowOpen ? std::string() : lo->GetString();
    const std::string hiText = highOpen ? std::string() : hi->GetString();
    const bool lowIn = interval->GetLowEnd();
    const bool highIn = interval->GetHighEnd();

    // With bound texts 10 and 20, the low end included, the high end not, and a field named age,
    // the comparison becomes "10<=age<20" and the bracket "[10,20)". With only the high bound they
    // are "age<20" and "<20". With neither, both are just "age".
    std::string comparison;
    if (!lowOpen) comparison += loText + (lowIn ? "<=" : "<");
    comparison += fieldName;
    if (!highOpen) comparison += std::string(highIn ? "<=" : "<") + hiText;

    std::string bracket;
    if (!lowOpen && !highOpen) {
        bracket = std::string(lowIn ? "[" : "(") + loText + "," + hiText + (highIn ? "]" : ")");
    } else if (!highOpen) {
        bracket = std::string(highIn ? "<=" : "<") + hiText;
    } else if (!lowOpen) {
        bracket = std::string(lowIn ? ">=" : ">") + loText;
    } else {
        bracket = comparison;
    }
    fBinTextsComparison.emplace(key, comparison);
    fBinTextsBracket.emplace(key, bracket);
}

// A text that no bin recorded comes back unchanged, so the caller can print the result without
// testing whether it was found.
std::string TransformVar::GetOrigIntervalForBinningValue(const std::string& binValueText, bool comparisonForm) const {
    const auto& texts = comparisonForm ? fBinTextsComparison : fBinTextsBracket;
    const auto found = texts.find(binValueText);
    return found != texts.end() ? found->second : binValueText;
}

void TransformVar::Display(std::ostream& out) const {
    DictVar::Display(out);
    out << "Start Display Parameters: \n\n";
    static const char* const kExpressionNames[] = {"Constant\n",   "FieldRef\n",  "NormContinuous\n",
                                                   "NormDiscrete\n", "Discretize\n", "MapValues\n",
                                                   "Apply\n"};
    out << "EXPRESSION: ";
    // The expression code is the index into the table, so the names must stay in the order of the
    // enumeration, with TE_CONSTANT at 0.
    if (fExpression >= TransformationDictionary::TE_CONSTANT && fExpression <= TransformationDictionary::TE_APPLY) {
        out << kExpressionNames[fExpression];
    }
    if (fpRoot != nullptr) {
        fpRoot->Display(out);
        TraverseTree(fpRoot, out);
    }
    if (!fvBins.empty()) {
        out << "Bin values\n";
        for (const auto& bin : fvBins) {
            if (bin.first != nullptr) bin.first->Display(out);
            if (bin.second != nullptr) {
                out << bin.second->GetString() << "\n";
            } else {
                out << "recodeIntervalCopy" << "\n";
            }
        }
    }
    if (!fvEncodings.empty()) {
        out << "Original values and its encoded values\n";
        for (const auto& encoding : fvEncodings) {
            out << (encoding.first != nullptr ? encoding.first->GetString() : std::string()) << "; "
                << (encoding.second != nullptr ? encoding.second->GetString() : std::string()) << "\n";
        }
    }
    out << "End one TransformVar display\n\n";
}

// Prints the descendants, each child before its own subtree, but not the node itself. Display
// therefore prints the root before it calls this.
void TraverseTree(FunctionTree* node, std::ostream& out) {
    if (node == nullptr) return;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        FunctionTree* child = node->GetChildAt(i);
        child->Display(out);
        TraverseTree(child, out);
    }
}

} // namespace AkVelmoraScore_820
