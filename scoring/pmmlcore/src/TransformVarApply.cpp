// The Apply walk of a derived field: leaves (constants and field references), Apply nodes with
// their argument gathering by function group, and the function steps the walk calls.
//
// Nested Apply nodes hand back the same scratch values (workNumber, workString, ...), so an
// Apply node takes each child's number, text or copy before it evaluates the next child. The
// lists an Apply node gathers live in per-depth scratch that keeps its capacity, so a tree
// without value-list functions allocates nothing once the first record has been scored
// (texts longer than the short-string buffer aside).
#include "pmmlcore/TransformVar.h"

#include "pmmlcore/ApplyNodeStats.h"
#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/FunctionTree.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/StringValue.h"

#include <climits>
#include <cmath>

namespace AkVelmoraScore_820 {

namespace {

using TF = TransformFunctionCodes;
using TD = TransformationDictionary;

constexpr double kSysmis = NumericValue::gSysmisValue;

// The functions that gather every argument's number into a list.
bool IsListFunction(TF::TransformFunction f) {
    // Comparisons and logical functions are here too, so the number of arguments is left to the
    // function step, which sees the whole list. Functions such as plus, pow and mod are absent
    // because ApplyTransFunction folds them one argument at a time.
    switch (f) {
    case TF::TF_MINUS:
    case TF::TF_TIMES:
    case TF::TF_DIVIDE:
    case TF::TF_PRODUCT:
    case TF::TF_MIN:
    case TF::TF_MAX:
    case TF::TF_MEAN:
    case TF::TF_AVG:
    case TF::TF_MEDIAN:
    case TF::TF_SUM:
    case TF::TF_SD:
    case TF::TF_VARIANCE:
    case TF::TF_CDF_NORMAL:
    case TF::TF_IDF_NORMAL:
    case TF::TF_PDF_NORMAL:
    case TF::TF_LESS_THAN:
    case TF::TF_LESS_OR_EQUAL:
    case TF::TF_GREATER_THAN:
    case TF::TF_GREATER_OR_EQUAL:
    case TF::TF_AND:
    case TF::TF_OR:
    case TF::TF_NOT:
        return true;
    default:
        return false;
    }
}

// This test and IsTextFunction rely on the order of the enumeration: a new code placed between the
// two ends joins the group without any change here.
bool IsDateFunction(TF::TransformFunction f) {
    return f >= TF::TF_DATE_YEARS_DIFFERENCE && f <= TF::TF_SECOND_FROM_TIME;
}

bool IsTextFunction(TF::TransformFunction f) { return f >= TF::TF_LOWERCASE && f <= TF::TF_SUBSTR; }

// These functions compare whole values and not just numbers, so EvaluateApply keeps clones of
// their arguments.
bool IsValueListFunction(TF::TransformFunction f) {
    return f == TF::TF_EQUAL || f == TF::TF_NOT_EQUAL || f == TF::TF_IS_IN || f == TF::TF_IS_NOT_IN;
}

// "value", "recast_to_ordinal", "recast_to_scale": the argument's value passed through.
bool IsPassThrough(TF::TransformFunction f) {
    return f == TF::TF_VALUE || f == TF::TF_RECAST_TO_ORDINAL || f == TF::TF_RECAST_TO_SCALE;
}

// x truncated toward zero and saturated to the int range; x must not be NaN.
int SaturatedInt(double x) {
    // Casting a double that lies outside the int range is undefined behaviour, so both ends are
    // tested before the cast. For example, 3e9 gives INT_MAX and -2.7 gives -2.
    if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(x);
}

int LengthOf(const std::string& s) {
    return s.size() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(s.size());
}

// Gives null both for a null pointer and for a value of another type, so callers need a single
// test.
const StringValue* AsString(const ScoreValue* v) {
    return v != nullptr && v->GetType() == ScoreValue::STRING ? static_cast<const StringValue*>(v) : nullptr;
}

// The second argument of a date function: a date-time value's stored seconds, whatever its
// kind, any other value's number.
double SecondsOf(const ScoreValue* v) {
    return v->GetType() == ScoreValue::DATE_TIME
               ? static_cast<const DateTimeValue*>(v)->GetDoubleValue(ScoreDictVar::DT_DATE_TIME)
               : v->GetDouble();
}

void DeleteAll(std::vector<ScoreValue*>& values) {
    for (ScoreValue* v : values) delete v;
    values.clear();
}

// Clears a flag when the scope ends, however it ends.
class FlagReset {
public:
    // The flag must be tested before a guard is made, as Traverse does. A second guard on a flag
    // already set would clear it while the outer walk is still running.
    explicit FlagReset(bool& flag) : fFlag(flag) { fFlag = true; }
    ~FlagReset() { fFlag = false; }
    FlagReset(const FlagReset&) = delete;
    FlagReset& operator=(const FlagReset&) = delete;

private:
    bool& fFlag;
};

} // namespace

// The result is never null, and the caller does not own it. It may point to this field's scratch,
// to a constant of the tree or to a value of the record, so it has to be read before the next
// evaluation overwrites the scratch.
const ScoreValue* TransformVar::Traverse(FunctionTree* node, const ScoreCaseRecord* record,
                                         const ScoreDictionary* dataDictionary,
                                         const ScoreDictionary* transformDictionary, int&) {
    const ScoreValue* value = nullptr;
    // A tree that reaches this field again through derived-field references is not walked a
    // second time inside itself: the inner evaluation gives S.
    if (node != nullptr && !fTraversing) {
        FlagReset walking(fTraversing);
        // With TF_NONE as the parent, a root that is a plain field reference still gets its
        // replacement for a missing value. Only "value" and "sysmis" suppress it.
        value = EvaluateNode(node, TF::TF_NONE, 0, record, dataDictionary, transformDictionary);
    }
    if (value == nullptr) {
        fpWorkNumber->SetDoubleValue(kSysmis);
        value = fpWorkNumber;
    }
    return value;
}

// Null means that the node has no value, for example because it carries no stats. A parent Apply
// node turns that into S and may replace it, and at the root Traverse turns it into S.
const ScoreValue* TransformVar::EvaluateNode(FunctionTree* node, TransformFunction parentFunction, size_t level,
                                             const ScoreCaseRecord* record, const ScoreDictionary* dataDictionary,
                                             const ScoreDictionary* transformDictionary) {
    const ApplyNodeStats* stats = node != nullptr ? node->GetNodeStats() : nullptr;
    if (stats == nullptr) return nullptr;
    if (node->IsLeaf()) return EvaluateLeaf(*stats, parentFunction, record, dataDictionary, transformDictionary);
    return EvaluateApply(node, *stats, level, record, dataDictionary, transformDictionary);
}

const ScoreValue* TransformVar::EvaluateLeaf(const ApplyNodeStats& stats, TransformFunction parentFunction,
                                             const ScoreCaseRecord* record, const ScoreDictionary* dataDictionary,
                                             const ScoreDictionary* transformDictionary) {
    // A constant is returned as the node's own value and not through scratch, so evaluating its
    // siblings does not disturb it.
    if (stats.constNode) return stats.value;
    if (stats.parameterName.empty()) {
        // An Apply element without arguments: nothing to compute, so S, which the element's
        // own missing replacement may replace.
        return FinishNumber(kSysmis, stats);
    }

    // The field and its slot are looked up at the first record and kept in the node: every
    // record evaluated with this tree has the same layout.
    const ScoreDictVar* var = stats.variable;
    int index = stats.varIndex;
    if (var == nullptr) {
        // The data dictionary is asked first, so an input field hides a derived field of the same
        // name.
        if (dataDictionary != nullptr) var = dataDictionary->GetVar(stats.parameterName);
        if (var == nullptr && transformDictionary != nullptr) var = transformDictionary->GetVar(stats.parameterName);
        if (var == nullptr) {
            // A field of neither dictionary has no value.
            fpWorkNumber->SetDoubleValue(kSysmis);
            return fpWorkNumber;
        }
        index = record != nullptr ? record->GetIndex(stats.parameterName) : -1;
        // The lookup is kept only if there was a record to search. Without one the index is -1,
        // and keeping that would hide the field's real slot from all later records.
        if (record != nullptr) {
            stats.variable = var;
            stats.varIndex = index;
        }
    }

    // Null from here on covers two cases: a derived field that the record does not hold, which is
    // computed below, and an input field without a value, which gets the missing value of its
    // type.
    ScoreValue* v = record != nullptr && index >= 0 ? record->Get(index) : nullptr;
    if (v != nullptr) {
        // "value" and "sysmis" read the field's own value; every other function reads the
        // field node's replacement for a missing value.
        const bool ownValue = parentFunction == TF::TF_VALUE || parentFunction == TF::TF_SYSMIS;
        const ScoreValue* replacement = stats.fieldrefMapMissingTo;
        if (!ownValue && var->IsMissingValue(v)) {
            switch (var->GetVarType()) {
            case kNUMERIC_VAR:
                // S is written first and the replacement over it. Without a replacement, a number
                // that the field counts as missing therefore becomes S, whatever it was.
                fpWorkNumber->SetDoubleValue(kSysmis);
                if (replacement != nullptr) fpWorkNumber->SetValue(replacement);
                return fpWorkNumber;
            case DATE_TIME_VAR:
                if (replacement != nullptr && v->GetType() == ScoreValue::DATE_TIME) {
                    // A plain number replacing a date-time is read in the field's own kind.
                    fpWorkDate2->SetDateTimeType(static_cast<const DateTimeValue*>(v)->GetDateTimeType());
                    fpWorkDate2->SetValue(replacement);
                    return fpWorkDate2;
                }
                break;
            default:
                if (replacement != nullptr && var->GetVarType() == STRING_VAR && v->GetType() == ScoreValue::STRING) {
                    // The replacement text has a scratch string of its own, apart from
                    // fpWorkString, which EvaluateApply uses for its text results.
                    fpWorkString2->SetLength(var->GetWidth());
                    fpWorkString2->SetValue(replacement);
                    return fpWorkString2;
                }
                break;
            }
        }
    } else if (var->IsDerivedVariable()) {
        v = DerivedFieldValue(var, record, dataDictionary, transformDictionary);
    } else {
        // The missing value keeps the field's type, so a date function still receives a date-time
        // and a text function a text with the declared width.
        switch (var->GetVarType()) {
        case kNUMERIC_VAR:
            fpWorkNumber->SetDoubleValue(kSysmis);
            return fpWorkNumber;
        case DATE_TIME_VAR:
            fpWorkDate->SetDoubleValue(kSysmis);
            return fpWorkDate;
        default:
            fpWorkString->SetString(std::string());
            fpWorkString->SetLength(var->GetWidth());
            return fpWorkString;
        }
    }

    // A string field's value carries the field's width as its declared length.
    if (v != nullptr && var->GetVarType() == STRING_VAR && v->GetType() == ScoreValue::STRING) {
        // The length is written into the value itself, which may be the one held by the record.
        static_cast<StringValue*>(v)->SetLength(var->GetWidth());
    }
    return v;
}

ScoreValue* TransformVar::DerivedFieldValue(const ScoreDictVar* var, const ScoreCaseRecord* record,
                                            const ScoreDictionary* dataDictionary,
                                            const ScoreDictionary* transformDictionary) {
    const TransformationDictionary* derived = AsTransformationDictionary(transformDictionary);
    // A value that the dictionary has already computed is reused, which avoids walking the other
    // field's tree again.
    if (derived != nullptr && derived->IsVarValueComputed(var)) return derived->GetVarValue(var);
    // The dictionary owns the field; computing it only updates the field's own caches.
    auto* field = dynamic_cast<TransformVar*>(const_cast<ScoreDictVar*>(var));
    // A derived variable that is not a TransformVar gives null, which the caller treats as a node
    // without a value.
    return field != nullptr ? field->GetTransformedValue(record, dataDictionary, transformDictionary) : nullptr;
}

// Readies the scratch lists of one depth. Text pieces and sources are deliberately not cleared:
// pieces are overwritten by position, and a source is read only when hasSource is set. After a
// node with three pieces, a node with two at the same depth still sees three strings, but only two
// entries in fvTextLengths.
void TransformVar::PrepareLevel(size_t level) {
    if (fvNumberLists.size() <= level) {
        // Growing the outer vectors can move the inner ones, so a reference to a level's list must
        // not be held while a child is evaluated. That is why EvaluateApply indexes by level again
        // at each use.
        fvNumberLists.resize(level + 1);
        fvTextPieces.resize(level + 1);
        fvTextLengths.resize(level + 1);
        fvTextResults.resize(level + 1);
        fvTextSources.resize(level + 1);
        fvValueLists.resize(level + 1);
    }
    fvNumberLists[level].clear();
    fvTextLengths[level].clear();
    fvTextResults[level].clear();
    DeleteAll(fvValueLists[level]); // left over only when an evaluation was cut short
}

// The common exit for numeric results: the number goes into the shared scratch, and S gives way to
// the node's mapMissingTo if there is one. Both flags are false, so any other number stays as it
// is.
const ScoreValue* TransformVar::FinishNumber(double d, const ApplyNodeStats& stats) {
    static const std::vector<double> noNumbers;
    fpWorkNumber->SetDoubleValue(d);
    HandleMissingAndInvalidOfApply(noNumbers, stats.function, fpWorkNumber, stats, false, false);
    return fpWorkNumber;
}

// Each argument is evaluated and used up in turn: the first one sets up the state, and the further
// ones are folded into d or gathered in this level's lists. After the loop, the function group
// decides how the result is made. Children work at level + 1, so they leave this node's lists
// alone.
const ScoreValue* TransformVar::EvaluateApply(FunctionTree* node, const ApplyNodeStats& stats, size_t level,
                                              const ScoreCaseRecord* record, const ScoreDictionary* dataDictionary,
                                              const ScoreDictionary* transformDictionary) {
    const TransformFunction f = stats.function;
    const bool listGroup = IsListFunction(f);
    const bool gathersNumbers = listGroup || f == TF::TF_OUTLIER_HANDLE;
    const bool dateGroup = IsDateFunction(f);
    const bool textGroup = IsTextFunction(f);
    PrepareLevel(level);

    const int childCount = node->GetChildCount();
    double x1 = 0.0;
    double d = 0.0;
    int textLength = 0;
    size_t pieceCount = 0;
    bool condition = false;
    int mode = 0;
    bool hasTarget = false;
    double target = kSysmis;
    // A clone owned by this call until isIn or isNotIn receives it. The exit for a child without a
    // value has to delete it.
    ScoreValue* tested = nullptr;
    DateTimeValue date;
    bool hasDate = false;
    bool hasSource = false;
    const ScoreValue* last = nullptr;
    bool childWithoutValue = false;

    // Copies a concat piece's text and declared length (a non-string: its own text whole, the
    // empty text when it is missing) into this level's pieces.
    auto appendPiece = [&](const ScoreValue* v) {
        std::vector<std::string>& pieces = fvTextPieces[level];
        std::string text = v->IsSystemMissingValue() ? std::string() : v->GetString();
        // Strings left from an earlier evaluation are assigned over and the vector is not cleared,
        // so it keeps its size from record to record.
        if (pieceCount < pieces.size()) {
            pieces[pieceCount] = std::move(text);
        } else {
            pieces.push_back(std::move(text));
        }
        ++pieceCount;
        const StringValue* s = AsString(v);
        // The lengths grow in step with the pieces, one entry for each, with -1 for a piece that
        // is not a string and so declares no length.
        fvTextLengths[level].push_back(s != nullptr ? s->GetLength() : -1);
    };

    for (int i = 0; i < childCount; ++i) {
        FunctionTree* child = node->GetChildAt(i);
        // The function is passed down because a field reference returns its own value to "value"
        // and "sysmis", but its replacement to the others.
        const ScoreValue* v = EvaluateNode(child, f, level + 1, record, dataDictionary, transformDictionary);
        if (v == nullptr) {
            childWithoutValue = true;
            break;
        }
        last = v;

        if (i == 0) {
            // The first argument only needs to have a value. The choice depends on the second
            // argument, the target, and on the node's arrays.
            if (f == TF::TF_IMPUTE_CAT_FIELD_MISSING_AGAINST_CON_TARGET) continue;
            if (f == TF::TF_IS_MISSING || f == TF::TF_IS_NOT_MISSING) {
                const ApplyNodeStats* childStats = child->GetNodeStats();
                // The field decides what counts as missing, not just S. The child's evaluation
                // above fills in childStats->variable, so this test has to come after it.
                if (child->IsLeaf() && childStats != nullptr && childStats->variable != nullptr) {
                    const bool missing = childStats->variable->IsMissingValue(v);
                    // Comparing the two booleans serves both functions: a value that is present
                    // gives false == true, so 0, for "isMissing", and false == false, so 1, for
                    // "isNotMissing".
                    fpWorkNumber->SetDoubleValue(missing == (f == TF::TF_IS_MISSING) ? 1.0 : 0.0);
                    return fpWorkNumber;
                }
            }
            if (textGroup) {
                const StringValue* text = AsString(v);
                switch (f) {
                case TF::TF_LOWERCASE:
                case TF::TF_LOWER:
                    fvTextResults[level] = TD::ToLowerCase(text, textLength);
                    break;
                case TF::TF_UPPERCASE:
                    fvTextResults[level] = TD::ToUpperCase(text, textLength);
                    break;
                case TF::TF_LTRIM:
                    fvTextResults[level] = TD::Ltrim(text, textLength);
                    break;
                case TF::TF_RTRIM:
                    fvTextResults[level] = TD::Rtrim(text, textLength);
                    break;
                case TF::TF_CONCAT:
                    appendPiece(v);
                    break;
                default: // substr: its source is kept while the start is evaluated
                    if (text != nullptr) {
                        // Evaluating the start may overwrite the scratch string that holds the
                        // source, so this level keeps a copy.
                        fvTextSources[level] = *text;
                        hasSource = true;
                    }
                    break;
                }
                continue;
            }
            if (f == TF::TF_LENGTH) {
                const StringValue* text = AsString(v);
                // This is the declared length, so a string field gives its width (EvaluateLeaf
                // sets it), not the number of characters in its text.
                d = text != nullptr ? text->GetLength() : kSysmis;
                continue;
            }
            if (IsPassThrough(f)) continue;
            if (f == TF::TF_SYSMIS) {
                // Only S counts here, not a value that the field declares missing, which is why
                // EvaluateLeaf hands this function the field's own value.
                d = v->IsSystemMissingValue() ? 1.0 : 0.0;
                continue;
            }
            // Only a number equal to 1 counts as true. Any other number, such as 2, leads to the
            // third argument.
            if (f == TF::TF_IF) condition = NumericValue::IsEqual(v->GetDouble(), 1.0);
            if (f == TF::TF_IS_IN || f == TF::TF_IS_NOT_IN) tested = v->Clone();
            x1 = v->GetDouble();
            if (dateGroup && v->GetType() == ScoreValue::DATE_TIME) {
                // Copied because v may be fpWorkDate or fpWorkDate2, which the evaluation of the
                // second argument can overwrite.
                date = *static_cast<const DateTimeValue*>(v);
                hasDate = true;
            }
            // A function with one argument gets its result here, since the code for further
            // arguments will not run. For the list functions this d is not used, as their result
            // comes from the gathered numbers.
            if (childCount == 1) {
                if (dateGroup) {
                    d = ApplyDateTimeFunction(hasDate ? &date : nullptr, 0.0, f);
                    hasDate = false;
                } else {
                    d = ApplyTransFunction(x1, 0.0, f);
                }
            }
            if (gathersNumbers) fvNumberLists[level].push_back(x1);
            // "equal" puts its first value into the same list as the others, whereas "isIn" keeps
            // it apart: isIn(x, 1, 2) has x in tested and a list of two.
            if (f == TF::TF_EQUAL || f == TF::TF_NOT_EQUAL) fvValueLists[level].push_back(v->Clone());
            continue;
        }

        // Further arguments.
        if (f == TF::TF_IMPUTE_CAT_FIELD_MISSING_AGAINST_CON_TARGET) {
            if (i == 1) {
                target = v->GetDouble();
                hasTarget = true;
            }
            continue;
        }
        // When the condition holds, the third argument is never evaluated. When it does not, the
        // second has already been evaluated and its value is dropped.
        if (f == TF::TF_IF && ((condition && i == 1) || (!condition && i == 2))) {
            // The branch taken is the answer, returned as it is: no missing replacement.
            if (const StringValue* text = AsString(v)) {
                fpWorkString->SetString(text->GetString());
                fpWorkString->SetLength(textLength);
                return fpWorkString;
            }
            if (v->GetType() == ScoreValue::DATE_TIME) return v; // keeps its kind
            fpWorkNumber->SetDoubleValue(v->GetDouble());
            return fpWorkNumber;
        }
        if (textGroup) {
            if (f == TF::TF_CONCAT) {
                appendPiece(v);
            } else if (f == TF::TF_SUBSTR) {
                const double start = v->GetDouble();
                int length = 0;
                // A start of 2.9 becomes 2. A NaN start, which cannot be converted to an int, or a
                // source that was not a string adds nothing to the result.
                if (hasSource && !std::isnan(start)) {
                    const int position = SaturatedInt(std::trunc(start));
                    fvTextResults[level] += TD::Substring(&fvTextSources[level], position, length);
                }
                textLength = length;
            }
            continue;
        }
        if (f == TF::TF_LENGTH) continue;
        if (f == TF::TF_OUTLIER_HANDLE && i == 1) {
            mode = v->GetInt();
            continue;
        }
        if (IsValueListFunction(f)) {
            fvValueLists[level].push_back(v->Clone());
            continue;
        }
        const double x2 = dateGroup ? SecondsOf(v) : v->GetDouble();
        if (gathersNumbers) {
            fvNumberLists[level].push_back(x2);
        } else if (dateGroup) {
            d = ApplyDateTimeFunction(hasDate ? &date : nullptr, x2, f);
            hasDate = false; // a third argument finds no date
        } else {
            // The result becomes the left operand of the next step. For plus with 2, 3 and 4, d is
            // 5 after the second argument and 9 after the third.
            d = ApplyTransFunction(x1, x2, f);
            x1 = d;
        }
    }

    if (childWithoutValue) {
        // No function step runs on this exit, so the clones gathered so far are deleted here. The
        // S that follows can still be replaced by the node's mapMissingTo.
        DeleteAll(fvValueLists[level]);
        delete tested;
        return FinishNumber(kSysmis, stats);
    }

    if (f == TF::TF_OUTLIER_HANDLE) {
        const std::vector<double>& numbers = fvNumberLists[level];
        // Six arguments are needed: the second went into mode, so five numbers are left in the
        // list, the tested value first. Any other count gives S, and the size test also guards the
        // indexing.
        d = numbers.size() == 5 ? TD::OutlierHandle(numbers[0], mode, numbers[1], numbers[2], numbers[3], numbers[4])
                                : kSysmis;
        return FinishNumber(d, stats);
    }
    if (listGroup) return FinishNumber(ApplyAccumulateFunction(fvNumberLists[level], f), stats);
    if (f == TF::TF_CONCAT) {
        fpWorkString->SetString(TD::Concat(fvTextPieces[level], fvTextLengths[level], textLength));
        fpWorkString->SetLength(textLength);
        return fpWorkString;
    }
    if (IsPassThrough(f) && last != nullptr) {
        // "last" is the argument evaluated last. A date-time is returned as it is, because copying
        // its number would lose its kind.
        switch (last->GetType()) {
        case ScoreValue::NUMERIC:
            fpWorkNumber->SetDoubleValue(last->GetDouble());
            return fpWorkNumber;
        case ScoreValue::DATE_TIME:
            return last;
        default: {
            const StringValue* text = AsString(last);
            // Text and length are both read before anything is written, because last may be
            // fpWorkString itself.
            std::string content = last->GetString();
            const int length = text != nullptr ? text->GetLength() : LengthOf(content);
            fpWorkString->SetString(content);
            fpWorkString->SetLength(length);
            return fpWorkString;
        }
        }
    }
    if (f == TF::TF_IMPUTE_CAT_FIELD_MISSING_AGAINST_CON_TARGET) {
        const ScoreValueLabelSet* labels = GetValueLabels();
        const ScoreValue* chosen = nullptr;
        // The size test must come before arrays[0] and arrays[1] are read. Without a target,
        // labels or both arrays the result is S, or the node's replacement for it.
        if (hasTarget && labels != nullptr && stats.arrays.size() >= 2) {
            chosen = TD::ImputeCatFieldMissingAgainstConTargetHandle(target, labels->GetAllValueLabels(),
                                                                     stats.arrays[0], stats.arrays[1]);
        }
        return chosen != nullptr ? chosen : FinishNumber(kSysmis, stats);
    }
    switch (f) {
    case TF::TF_EQUAL:
        d = TD::equal(fvValueLists[level]);
        break;
    case TF::TF_NOT_EQUAL:
        d = TD::notEqual(fvValueLists[level]);
        break;
    case TF::TF_IS_IN:
        d = TD::isIn(fvValueLists[level], tested);
        // The clone has been handed over, so the pointer is dropped and not used again.
        tested = nullptr;
        break;
    case TF::TF_IS_NOT_IN:
        d = TD::isNotIn(fvValueLists[level], tested);
        tested = nullptr;
        break;
    // For the remaining functions d was already computed in the loop.
    default:
        break;
    }
    // Serves the case, trim and substr functions; concat has returned above. Texts bypass
    // FinishNumber, which handles numbers only.
    if (textGroup) {
        fpWorkString->SetString(fvTextResults[level]);
        fpWorkString->SetLength(textLength);
        return fpWorkString;
    }
    return FinishNumber(d, stats);
}

// One step of the pairwise fold in EvaluateApply. Functions of a single number leave x2 unread,
// and EvaluateApply passes 0 for it when there is just one argument.
double TransformVar::ApplyTransFunction(double x1, double x2, TransformFunction f) const {
    switch (f) {
    case TF::TF_PLUS:
        return TD::Plus(x1, x2);
    case TF::TF_POW:
        // The exponent is truncated toward zero and saturated to the int range.
        return std::isnan(x2) ? kSysmis : TD::Pow(x1, SaturatedInt(std::trunc(x2)));
    case TF::TF_ABS:
        return TD::Abs(x1);
    case TF::TF_EXP:
        return TD::Exp(x1);
    case TF::TF_LOG10:
        return TD::Log10(x1);
    case TF::TF_LN:
        return TD::Ln(x1);
    case TF::TF_MOD:
        return TD::Mod(x1, x2);
    case TF::TF_ROUND:
        return TD::Rnd(x1);
    case TF::TF_SQRT:
        return TD::Sqrt(x1);
    case TF::TF_TRUNC:
        return TD::Trunc(x1);
    case TF::TF_FLOOR:
        return TD::Floor(x1);
    case TF::TF_CEIL:
        return TD::Ceil(x1);
    case TF::TF_CDFNORM:
        return TD::CdfNorm(x1);
    case TF::TF_THRESHOLD:
        return TD::Threshold(x1, x2);
    default:
        // Unknown functions, and "isMissing", "isNotMissing" and "if" when they fold.
        return 0.0;
    }
}

// The cases must match IsListFunction: a function added there but not here would give S for every
// record.
double TransformVar::ApplyAccumulateFunction(const std::vector<double>& numbers, TransformFunction f) const {
    switch (f) {
    case TF::TF_MINUS:
        return TD::Minus(numbers);
    case TF::TF_TIMES:
        return TD::Multiply(numbers);
    case TF::TF_DIVIDE:
        return TD::Divided(numbers);
    case TF::TF_PRODUCT:
        return TD::ProductOperator(numbers);
    case TF::TF_MIN:
        return TD::Min(numbers);
    case TF::TF_MAX:
        return TD::Max(numbers);
    case TF::TF_MEAN:
    case TF::TF_AVG:
        return TD::Mean(numbers);
    case TF::TF_MEDIAN:
        return TD::MedianOperator(numbers);
    case TF::TF_SUM:
        return TD::Sum(numbers);
    case TF::TF_SD:
        return TD::Sd(numbers);
    case TF::TF_VARIANCE:
        return TD::Variance(numbers);
    case TF::TF_CDF_NORMAL:
        return TD::CdfNormal(numbers);
    case TF::TF_IDF_NORMAL:
        return TD::IdfNormal(numbers);
    case TF::TF_PDF_NORMAL:
        return TD::PdfNormal(numbers);
    case TF::TF_LESS_THAN:
        return TD::lessThan(numbers);
    case TF::TF_LESS_OR_EQUAL:
        return TD::lessOrEqual(numbers);
    case TF::TF_GREATER_THAN:
        return TD::greaterThan(numbers);
    case TF::TF_GREATER_OR_EQUAL:
        return TD::greaterOrEqual(numbers);
    case TF::TF_AND:
        return TD::AndOperator(numbers);
    case TF::TF_OR:
        return TD::OrOperator(numbers);
    case TF::TF_NOT:
        return TD::NotOperator(numbers);
    default:
        return kSysmis;
    }
}

double TransformVar::ApplyDateTimeFunction(const ScoreValue* date, double x, TransformFunction f) const {
    // The date is null when the first argument was not a date-time or has already been used. The
    // null test must come first, since the tests after it read the value.
    if (date == nullptr || date->GetType() != ScoreValue::DATE_TIME || date->IsSystemMissingValue() ||
        NumericValue::IsSystemMissingValue(x)) {
        return kSysmis;
    }
    const auto* value = static_cast<const DateTimeValue*>(date);
    // The second argument of a difference is a date-time at x stored seconds.
    const DateTimeValue other(x, DateTimeValue::DTV_DATE_TIME);
    switch (f) {
    case TF::TF_DATE_YEARS_DIFFERENCE:
        return value->ComputeDurationYears(other);
    case TF::TF_DATE_MONTHS_DIFFERENCE:
        return value->ComputeDurationMonths(other);
    case TF::TF_DATE_DAYS_DIFFERENCE:
        return value->ComputeDurationDays(other);
    case TF::TF_TIME_HOURS_DIFFERENCE:
        return value->ComputeDurationHours(other);
    case TF::TF_TIME_MINUTES_DIFFERENCE:
        return value->ComputeDurationMinutes(other);
    case TF::TF_TIME_SECONDS_DIFFERENCE:
        return value->ComputeDurationSeconds(other);
    // The extracting functions use only the first date. The other one is then built from the 0
    // seconds that EvaluateApply passes for a single argument.
    case TF::TF_YEAR_FROM_DATE:
        return value->ExtractYear();
    case TF::TF_MONTH_FROM_DATE:
        return value->ExtractMonth();
    case TF::TF_DAY_FROM_DATE:
        return value->ExtractDay();
    case TF::TF_HOUR_FROM_TIME:
        return value->ExtractHour();
    case TF::TF_MINUTE_FROM_TIME:
        return value->ExtractMinute();
    case TF::TF_SECOND_FROM_TIME:
        return value->ExtractSecond();
    default:
        return kSysmis;
    }
}

// Returns true only if it changed the result. S in a number is handled first and ends the call
// either way, so the two flags matter only for results that are not a numeric S.
bool TransformVar::HandleMissingAndInvalidOfApply(const std::vector<double>&, TransformFunction, ScoreValue* result,
                                                  const ApplyNodeStats& stats, bool missing, bool invalid) const {
    if (result == nullptr) return false;
    if (result->GetType() == ScoreValue::NUMERIC && result->IsSystemMissingValue()) {
        if (stats.mapMissingTo == nullptr) return false;
        result->SetValue(stats.mapMissingTo);
        return true;
    }
    if (missing && stats.mapMissingTo != nullptr) {
        result->SetValue(stats.mapMissingTo);
        return true;
    }
    // The invalid treatment is considered only if no replacement was made above: numbers and
    // date-times become S, and a string becomes empty with length 0.
    if (invalid && stats.invalidTreatment == ApplyNodeStats::IVT_AS_MISSING) {
        switch (result->GetType()) {
        case ScoreValue::NUMERIC:
        case ScoreValue::DATE_TIME:
            static_cast<NumericValue*>(result)->SetDoubleValue(kSysmis);
            return true;
        case ScoreValue::STRING:
            static_cast<StringValue*>(result)->SetString(std::string());
            static_cast<StringValue*>(result)->SetLength(0);
            return true;
        default:
            return false;
        }
    }
    return false;
}

} // namespace AkVelmoraScore_820
