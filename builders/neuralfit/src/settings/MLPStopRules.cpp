/*
 * Holds the limits that decide when training of a perceptron stops, with their defaults,
 * comparison, printing and storage. The limit on data passes comes with a flag that tells whether
 * the user set it, and MLPSettings reads that flag before replacing the limit with a derived one.
 * The binary and XML forms save the same ten fields in the same order, and each reader has to
 * follow its writer.
 */
#include "neuralfit/settings/MLPStopRules.h"

#include "neuralfit/common/NNBinaryIO.h"
#include "statbase/xml/SaveXML.h"

namespace AkNeural_820 {

using namespace NNBinaryIO;

namespace {

const char* const kTag = "MLPStR";
const char* const kClassName = "MLPStopRules";
// Ten values plus the opening and closing tags. A new field changes this number and both XML
// methods.
constexpr int kXMLLines = 12;

} // namespace

MLPStopRules::MLPStopRules() { SetDefaults(); }

// Clearing the flag lets MLPSettings replace the default pass limit with one computed from the
// number of weights.
void MLPStopRules::SetDefaults() {
    fMinRelativeChangeError = kDefaultMinRelativeChangeError;
    fMinErrorRatio = kDefaultMinErrorRatio;
    fGradientNormLimit = kDefaultGradientNormLimit;
    fAccuracy = kDefaultAccuracy;
    fMaxNDataPasses = kDefaultMaxNDataPasses;
    fMaxNStepsTrackError = kDefaultMaxNStepsTrackError;
    fUserSetMaxNDataPasses = false;
    fMaxTime = kDefaultMaxTime;
    fCheckTrainErrVerifyingCycle = false;
    fTimeForExpertArch = kDefaultTimeForExpertArch;
}

// Copies the limits but not fUserSetMaxNDataPasses, so the target keeps its own flag. If that flag
// is false, a later ComputeDefaultMaxDataPasses in MLPSettings replaces the copied pass limit.
void MLPStopRules::CopyValues(const MLPStopRules& other) {
    fMinRelativeChangeError = other.fMinRelativeChangeError;
    fMinErrorRatio = other.fMinErrorRatio;
    fGradientNormLimit = other.fGradientNormLimit;
    fAccuracy = other.fAccuracy;
    fMaxNDataPasses = other.fMaxNDataPasses;
    fMaxNStepsTrackError = other.fMaxNStepsTrackError;
    fMaxTime = other.fMaxTime;
    fCheckTrainErrVerifyingCycle = other.fCheckTrainErrVerifyingCycle;
    fTimeForExpertArch = other.fTimeForExpertArch;
}

// Compares the doubles exactly and includes the user flag. After CopyValues two objects can
// therefore still differ, namely when their flags do.
bool MLPStopRules::operator==(const MLPStopRules& other) const {
    return fMinRelativeChangeError == other.fMinRelativeChangeError && fMinErrorRatio == other.fMinErrorRatio &&
           fGradientNormLimit == other.fGradientNormLimit && fAccuracy == other.fAccuracy &&
           fMaxNDataPasses == other.fMaxNDataPasses && fMaxNStepsTrackError == other.fMaxNStepsTrackError &&
           fUserSetMaxNDataPasses == other.fUserSetMaxNDataPasses && fMaxTime == other.fMaxTime &&
           fCheckTrainErrVerifyingCycle == other.fCheckTrainErrVerifyingCycle &&
           fTimeForExpertArch == other.fTimeForExpertArch;
}

// Returns the sum of the bytes reported by the write calls, while ReadObject returns the constant
// kRecordBytes. A new field has to be added to both methods and to that constant.
int MLPStopRules::WriteObject(std::fstream& out) const {
    int bytes = WriteTag(out, kTag);
    bytes += WriteDouble(out, fMinRelativeChangeError);
    bytes += WriteDouble(out, fMinErrorRatio);
    bytes += WriteDouble(out, fGradientNormLimit);
    bytes += WriteDouble(out, fAccuracy);
    bytes += WriteInt(out, fMaxNDataPasses);
    bytes += WriteInt(out, fMaxNStepsTrackError);
    bytes += WriteBool(out, fUserSetMaxNDataPasses);
    bytes += WriteDouble(out, fMaxTime);
    bytes += WriteBool(out, fCheckTrainErrVerifyingCycle);
    bytes += WriteDouble(out, fTimeForExpertArch);
    return bytes;
}

int MLPStopRules::ReadObject(std::fstream& in) {
    // The tag is checked before a field is touched, so a record of another kind leaves the present
    // limits unchanged.
    if (!ReadTag(in, kTag)) ThrowReadError(kClassName);
    fMinRelativeChangeError = ReadDouble(in);
    fMinErrorRatio = ReadDouble(in);
    fGradientNormLimit = ReadDouble(in);
    fAccuracy = ReadDouble(in);
    fMaxNDataPasses = ReadInt(in);
    fMaxNStepsTrackError = ReadInt(in);
    fUserSetMaxNDataPasses = ReadBool(in);
    fMaxTime = ReadDouble(in);
    fCheckTrainErrVerifyingCycle = ReadBool(in);
    fTimeForExpertArch = ReadDouble(in);
    return kRecordBytes;
}

int MLPStopRules::WriteObjectXML(std::ostream& out) const {
    const AkXML_820::XMLObj obj(kClassName, kXMLDepth);
    obj.StartObj(out);
    obj.WriteSubElement(out, fMinRelativeChangeError);
    obj.WriteSubElement(out, fMinErrorRatio);
    obj.WriteSubElement(out, fGradientNormLimit);
    obj.WriteSubElement(out, fAccuracy);
    obj.WriteSubElement(out, fMaxNDataPasses);
    obj.WriteSubElement(out, fMaxNStepsTrackError);
    // Flags are written as 1 or 0 because ReadObjectXML parses them as integers.
    obj.WriteSubElement(out, fUserSetMaxNDataPasses ? 1 : 0);
    obj.WriteSubElement(out, fMaxTime);
    obj.WriteSubElement(out, fCheckTrainErrVerifyingCycle ? 1 : 0);
    obj.WriteSubElement(out, fTimeForExpertArch);
    obj.EndObj(out);
    return kXMLLines;
}

// Parses in the order of writing and throws at the first value that fails. Limits parsed before
// that point are already in the fields, so after an exception the object mixes old and new values.
int MLPStopRules::ReadObjectXML(std::ifstream& in) {
    int userFlag = 0;
    int verifyFlag = 0;
    if (!AkXML_820::ParseStartObj(in, kClassName) || !AkXML_820::ParseValue(in, fMinRelativeChangeError) ||
        !AkXML_820::ParseValue(in, fMinErrorRatio) || !AkXML_820::ParseValue(in, fGradientNormLimit) ||
        !AkXML_820::ParseValue(in, fAccuracy) || !AkXML_820::ParseValue(in, fMaxNDataPasses) ||
        !AkXML_820::ParseValue(in, fMaxNStepsTrackError) || !AkXML_820::ParseValue(in, userFlag)) {
        ThrowReadError(kClassName);
    }
    // The flag is taken over only when its whole group has parsed, and a number other than 1 means
    // false.
    fUserSetMaxNDataPasses = userFlag == 1;
    if (!AkXML_820::ParseValue(in, fMaxTime) || !AkXML_820::ParseValue(in, verifyFlag)) ThrowReadError(kClassName);
    fCheckTrainErrVerifyingCycle = verifyFlag == 1;
    // The closing tag is required too, so an element with extra values before its end is refused.
    if (!AkXML_820::ParseValue(in, fTimeForExpertArch) || !AkXML_820::ParseEndObj(in)) ThrowReadError(kClassName);
    return kXMLLines;
}

// Prints a selection: fAccuracy, fMaxNStepsTrackError and the user flag do not appear, so equal
// output does not prove equal rules.
void MLPStopRules::Display(std::ostream& out) const {
    out << "Start of MLPStopRules display" << '\n';
    out << "Thresholds for Stopping Criteria:" << '\n';
    out << "Min relative error change = " << fMinRelativeChangeError << '\n';
    out << "Min error ratio = " << fMinErrorRatio << '\n';
    out << "Min gradient norm = " << fGradientNormLimit << '\n';
    out << "Number of data passes = " << fMaxNDataPasses << '\n';
    out << "Max elapsed time in seconds = " << fMaxTime << '\n';
    out << "Check training error in verifying cycle when test data present = "
        << (fCheckTrainErrVerifyingCycle ? "yes" : "no") << '\n';
    out << "Maximum time for architecture selection = " << fTimeForExpertArch << '\n';
    // The only std::endl here: the lines before it end in a plain newline, and the stream is
    // flushed once at the end.
    out << "End of MLPStopRules display" << std::endl;
}

} // namespace AkNeural_820
