#ifndef PMMLCORE_VLMMESSAGEIDS_H
#define PMMLCORE_VLMMESSAGEIDS_H

// Named ids of the scoring core's numbered messages (the table in VlmMessages.h holds their
// texts). Callers, logs and stored results rely on the numbers: an id never changes. A message
// gets its name here before code raises it.

namespace AkVelmoraScore_820 {
namespace VlmMessageId {

constexpr int kUnexpectedError = 260101;        // "Unexpected error."
constexpr int kPlatformInitFailed = 260102;     // the parser platform could not be initialised (detail follows)
constexpr int kCannotOpenFile = 260103;         // "Could not open file: ''{0}''."
constexpr int kCannotOpenPmmlFile = 260104;     // unexpected error opening the named PMML file
constexpr int kCannotOpenPmml = 260105;         // unexpected error opening a PMML document
constexpr int kCannotParsePmmlFile = 260106; // the named PMML file could not be parsed to a DOM tree
constexpr int kNoDocument = 260107;             // the PMML document could not be parsed to a DOM tree
constexpr int kParseFailedInFile = 260108; // parse error in the named PMML file (the parser's message follows)
constexpr int kParseFailed = 260109;            // parse error (the parser's message follows)
constexpr int kNoRootElement = 260110;          // no document element
constexpr int kNoRootElementInFile = 260111; // no document element in the named PMML file
constexpr int kEmptyRootName = 260112;          // the root tag name is empty
constexpr int kMissingModelLibrary = 260113;    // "Missing model dll of ''{0}''."
constexpr int kMissingNode = 260114;            // "Missing node: ''{0}''."
constexpr int kMissingElementIn = 260115;       // "Missing node of ''{0}'' element  in ''{1}''."
constexpr int kMissingElementWithValue = 260116; // no element with the given value of an attribute in a parent
constexpr int kMissingMinimum = 260117;         // "Missing minimum ''{0}'' in ''{1}''."
constexpr int kMissingMaximum = 260118;         // "Missing maximum ''{0}'' in ''{1}''."
constexpr int kMissingValueAttribute = 260119;  // "Missing the attribute ''{0}''."
constexpr int kMissingAttribute = 260120;       // "Missing the attribute ''{0}'' of ''{1}''."
constexpr int kMissingAttributeOfIn = 260121;    // "Missing the attribute ''{0}'' of ''{1}'' in ''{2}''."
constexpr int kMissingDefinitionIn = 260122;    // "Missing definition of ''{0}'' in ''{1}''."
constexpr int kMissingDefinitionOfIn = 260123; // "Missing ''{0}'' definition of ''{1}'' in ''{2}''."
constexpr int kMissingVariable = 260124;        // "Missing variable:''{0}'' definition in the ''{1}''."
constexpr int kMissingVariableInEither = 260125; // "Missing variable:''{0}'' definition in the ''{1}'' and ''{2}''."
constexpr int kRequiredValueList = 260126;      // "Required value list for variable: ''{0}''."
constexpr int kValueNotInValueList = 260127;     // a value missing from, or wrong in, a variable's value list
constexpr int kMissingValueDefinition = 260128; // "Missing definition of value: ''{0}'' in ''{1}''."
constexpr int kBadCutpoints = 260129; // "Missing or incorrect cutpoints definition in ''{0}''."
constexpr int kParameterWithoutPredictor = 260130; // a non-constant parameter without its predictor
constexpr int kMoreParametersThanPredictors = 260131; // more parameters than predictors
constexpr int kBadBinning = 260132; // "Missing or incorrect binning definition of ''{0}'' in ''{1}''."
constexpr int kMissingTarget = 260133;           // "Missing target variable definition in <DataDictionary> and <MiningSchema>."
constexpr int kMissingPredictor = 260134; // no predictor defined in the data dictionary and mining schema
constexpr int kMissingEncoderInfo = 260135; // "Missing the encoder info of variable: ''{0}'' in the dictionary."
constexpr int kInvalidValueOfType = 260151;     // "The value: ''{0}'' is invalid of type: ''{1}''."
constexpr int kInvalidAttributeValue = 260152;  // "Invalid value ''{0}'' of attribute ''{1}''."
constexpr int kInvalidAttributeValueIn = 260153; // "Invalid value: ''{0}'' of attribute ''{1}'' in ''{2}''."
constexpr int kInvalidTag = 260154;             // "Invalid tag: ''{0}''."
constexpr int kInvalidPredictorName = 260155;    // "Invalid predictor variable name: ''{0}''."
constexpr int kInvalidContent = 260156;         // "Invalid content: ''{0}'' of element ''{1}''."
constexpr int kInvalidValueRange = 260157;      // "Invalid value range of variable: ''{0}''."
constexpr int kValueNotInRange = 260158;        // "Invalid value ''{0}'' is not in the value range of variable: ''{1}''."
constexpr int kInvalidNodeIn = 260159; // "Invalid node ''{0}'' in ''{1}''."
constexpr int kInvalidTopElement = 260160; // the document's model element is not the one expected
constexpr int kNotPredictor = 260161;            // "Variable: ''{0}'' is not defined as predictor."
constexpr int kIncorrectDefinitionIn = 260162;   // "Incorrect definition of ''{0}'' in ''{1}''."
constexpr int kWrongPredictorCount = 260163; // "Incorrect predictor number in dictionary."
constexpr int kNotAllHaveAttribute = 260164; // "Not all ''{0}'' elements have ''{1}'' attribute."
constexpr int kNotAllHaveEitherAttribute = 260165; // some elements of two kinds lack their attributes
constexpr int kEmptyValueExpect = 260171;       // "Invalid value of attribute ''{0}'', expect ''{1}'' for null string value."
constexpr int kInvalidValueExpect = 260172;     // "The value: ''{0}'' is invalid, expect: ''{1}''."
constexpr int kRequiredParameterCount = 260173; // "Require ''{0}'' parameters."
constexpr int kRequiredIn = 260174;             // "Require ''{0}'' in ''{1}''."
constexpr int kRequiredOneOf = 260175;          // "Require one of ''{0}'' or ''{1}''."
constexpr int kRequiredSeveral = 260176;        // "More than one element ''{0}'' are required in ''{1}''."
constexpr int kInvalidNodeExpected = 260177; // "Invalid node ''{0}, expect ''{1}''."
constexpr int kInvalidNodeExpect = 260178;      // "Invalid node ''{0}'', expect ''{1}'' in ''{2}''."
constexpr int kUnsupportedValueExpect = 260179;  // an attribute value a field may not have, with the one expected
constexpr int kRequiredAttributeValue = 260180; // "Require the value ''{0}'' of attribute ''{1}'' in ''{2}''."
constexpr int kRequireTwo = 260181;              // "Require two ''{0}'' for variable : ''{1}''."
constexpr int kNotGreaterThanZero = 260182; // an attribute's value that must be greater than 0
constexpr int kNegativeValue = 260183; // an attribute's value that must be 0 or greater
constexpr int kRequireVariableAttribute = 260184; // a variable whose attribute must have a given value
constexpr int kRequiredAttributeValues = 260185; // a variable whose attribute must have one of two values
constexpr int kNotNumericOrdinal = 260186; // "Variable: ''{0}'' should be numeric ordinal."
constexpr int kNotNumeric = 260187; // "Variable: ''{0}'' should be numeric."
constexpr int kMissingTwoAttributeValues = 260188; // "Missing the values of attribute ''{0}'' and ''{1}'' in ''{2}''."
constexpr int kRequireOneOfThree = 260189; // none of three elements present
constexpr int kRequireOneOrTwo = 260190; // "Require one or two ''{0}'' elements."
constexpr int kRequireNullAttribute = 260191;    // "Require null value of attribute ''{0}'' in ''{1}''."
constexpr int kRequireOneTargetCategory = 260192; // a one-category target (and no intercept) required
constexpr int kDuplicateVariableDefinition = 260201; // "Duplicate definition of variable ''{0}''."
constexpr int kDuplicateVariable = 260202;      // "Duplicate definition of variable ''{0}'', already in ''{1}''."
constexpr int kDuplicateValue = 260203;         // "Duplicate definition of ''{0}'': ''{1}'', already in ''{2}''."
constexpr int kDuplicateTarget = 260204;         // a second target variable
constexpr int kConflictingAttributes = 260211;  // two attribute values that cannot go together
constexpr int kConflictingSetting = 260212;     // "Conflict setting between the attribute ''{0}'' and ''{1}''."
constexpr int kValidAndInvalid = 260213;        // a value defined both valid and invalid
constexpr int kConflictingAttributesIn = 260214; // two attribute values of two elements that cannot go together
constexpr int kConflictingReference = 260215;   // a referenced field whose type differs from the referring field's
constexpr int kConflictingElements = 260216;    // "Conflict definition of element between ''{0}'' and ''{1}''."
constexpr int kAttributeValuesConflict = 260217; // two attribute values of a variable that must go together
constexpr int kErrorInProcess = 260221;         // "Error occurred in process ''{0}''."
constexpr int kErrorInProcessValue = 260222;    // "Error occurred in process the value ''{0}'' of attribute ''{1}''."
constexpr int kErrorInProcessOf = 260223;       // "Error occurred in process ''{0}'' : ''{1}''."
constexpr int kOperatorFailed = 260224; // "Error occurred in process operator: ''{0}'' in ''{1}''."
constexpr int kErrorInProcessValueOf = 260225;   // "Error occurred in process the value ''{0}'' of ''{1}''."
constexpr int kVariableValidationFailed = 260226; // the definition of a variable failed its validation
constexpr int kErrorInProcessOfVariable = 260227; // "Error occurred in process ''{0}'' of variable: ''{1}''."
constexpr int kArraySizeMismatch = 260241;      // an array's count attribute differs from its entries
constexpr int kCountMismatch = 260242;          // an attribute's count differs from the elements counted
constexpr int kParentChildTypeMismatch = 260243; // a nested function whose result the parent cannot take
constexpr int kParameterTypeMismatch = 260244;  // "Type mismatch between ''{0}'' and parameter variable ''{1}''."
constexpr int kFunctionParameterTypeMismatch = 260245; // an argument of the wrong kind for its function
constexpr int kCountMismatchOfElement = 260246;  // an attribute's count differs from the number of elements of a kind
constexpr int kCountMismatchOfAttribute = 260247; // an attribute's value differs from the count of elements with another attribute
constexpr int kArraySizeNotCategoryCount = 260248; // an array size that differs from the number of categories
constexpr int kArraySizeNotCategories = 260249;  // an array size that differs from a variable's number of categories
constexpr int kTotalArraySizeMismatch = 260250; // a total array size that differs from the total number of categories
constexpr int kNumberMismatch = 260251;          // two counts of two elements that must agree
constexpr int kValueCountMismatch = 260252; // an attribute's value differs from a count in another element
constexpr int kValueConflictsWithVariable = 260253; // an attribute's value conflicts with a variable's definition
constexpr int kValueNotTargetDefinition = 260254; // an attribute's value differs from the target variable's definition
constexpr int kUniqueValueCountMismatch = 260255; // an attribute's value differs from the number of unique values of another
constexpr int kLayerUnitsMismatch = 260256; // a layer's unit count differs from an element's count
constexpr int kTotalLayerUnitsMismatch = 260257; // the total unit count of the layers differs from an element's count
constexpr int kValueMismatch = 260258;           // a cell that its table refuses under the two names given
constexpr int kPredictorCountMismatch = 260259; // two predictor counts that must agree
constexpr int kCategoryCountMismatch = 260260; // a variable's category count differs from the number of fields of an element
constexpr int kFlagCategories = 260271;         // a flag field with more than two categories
constexpr int kMoreThanOne = 260272;            // "More than one ''{0}'' defined in ''{1}''."
constexpr int kMultipleTargets = 260273; // "Definition of multiple targe variables: ''{0}'' and ''{1}''."
constexpr int kMoreThanOneExpression = 260274;  // "More than one expression defined in ''{0}''."
constexpr int kElementFalse = 260281;            // "The element ''{0}'' in node ''{1}'' is false"
constexpr int kOnlySupportedBy = 260282;        // "The type ''{0}'' is only supported by ''{1}''."
constexpr int kNoChildElement = 260283;         // "No child element in Node ''{0}''."
constexpr int kEmptyIn = 260284;                // "Empty ''{0}'' in ''{1}''."
constexpr int kNullAttribute = 260285;          // "The ''{0}'' of element ''{1}'' is null."
constexpr int kNothingToSplit = 260286; // no elements could be split out of an attribute's value
constexpr int kNoValidValue = 260291;           // "No valid value in value list of variable: ''{0}''."
constexpr int kCategoryMissingOrIntersect = 260292; // a category at an index that the field counts as missing
constexpr int kRangesIntersect = 260293;        // "Value range intersect in variable ''{0}''."
constexpr int kMissingCategory = 260294;        // a listed value that the field counts as missing
constexpr int kDerivedTarget = 260295; // "Derived variable: ''{0}'' could not be target variable."
constexpr int kNotInputOrTarget = 260296; // "Variable: ''{0}'' is not input or target variable."
constexpr int kSourceIsDestination = 260297; // the source equals the destination of an element's content
constexpr int kBothSplitVariables = 260298; // two variables both defined as split variable
constexpr int kContinuousTargetUnsupported = 260299; // "Not support continous target variable: ''{0}''."
constexpr int kUnsupportedModel = 260301;       // "Unsupported model: ''{0}''."
constexpr int kUnsupportedElementInModel = 260302; // "Unsupport element ''{0}'' in ''{1}'' model."
constexpr int kUnsupportedValue = 260303;       // "Unsupported value ''{0}'' of attribute ''{1}''."
constexpr int kBuildModelFailed = 260304;        // "Error in building model."
constexpr int kRestoreBaseModelFailed = 260305; // "Failed to restore base model: ''{0}''."
constexpr int kRepeatedBinValues = 260306; // "Repeate bin values in ''{0}''."
constexpr int kNoModelElement = 260307;    // "No model element found in ''{0}''."

// Codes raised without a table message: the text travels as the exception's detail.
constexpr int kOnlyOneTargetCode = 12;          // "Only one target is allowed." (a second predicted field)

} // namespace VlmMessageId
} // namespace AkVelmoraScore_820

#endif
