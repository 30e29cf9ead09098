/*
 * Holds descriptions of the fields for a PMML export, together with details of the producing
 * application. A GZLPMMLVariable is filled by Setup first, since the measurement level set there
 * decides whether valid values are accepted. It is then registered with GZLPMMLMetadata, which
 * stores a copy and finds it again by variable index through fvIndexMap.
 */
#include "genlinfit/GZLPMMLMetadata.h"

#include "statbase/core/AkDisplay.h"

#include <algorithm>

namespace GZLM_NAMESPACE_800 {

// Stores what it can and returns whether the whole description is usable, so a false result does
// not mean the object is unchanged. A negative index or a refused type keeps the earlier one:
// continuous with string data sets the level, leaves the type alone and returns false.
bool GZLPMMLVariable::Setup(int index, const std::string& name, const std::string& label, GZLMeasLevel level,
                            GZLDataType type) {
    if (index >= 0)
        fVarIndex = index;
    fName = name;
    fLabel = label;
    fLevel = level;
    // A continuous field cannot hold strings.
    const bool typeAccepted = !(level == LEVEL_CONTINUOUS && type == TYPE_STRING);
    if (typeAccepted)
        fType = type;
    return index >= 0 && typeAccepted && !name.empty() && level != LEVEL_UNKNOWN;
}

// Values and labels are parallel lists, so both grow together and position i in one belongs to
// position i in the other.
void GZLPMMLVariable::AddDiscreteUserMissing(const std::string& value, const std::string& label) {
    fvMissingValues.push_back(value);
    fvMissingLabels.push_back(label);
}

void GZLPMMLVariable::SetMissingInterval(const std::string& low, const std::string& high) {
    fMissingLow = low;
    fMissingHigh = high;
    fbHasMissingInterval = true;
}

// Needs a nominal or ordinal level from an earlier Setup and one label per value. On refusal the
// previous lists remain; on success they are replaced, not extended.
bool GZLPMMLVariable::SetValidValues(const std::vector<std::string>& values, const std::vector<std::string>& labels) {
    if ((fLevel != LEVEL_NOMINAL && fLevel != LEVEL_ORDINAL) || values.size() != labels.size())
        return false;
    fvValidValues = values;
    fvValueLabels = labels;
    return true;
}

// When no interval was set, the result is false and both output strings keep what the caller had
// in them.
bool GZLPMMLVariable::GetMissingInterval(std::string& low, std::string& high) const {
    if (!fbHasMissingInterval)
        return false;
    low = fMissingLow;
    high = fMissingHigh;
    return true;
}

// Compares identity only: two variables that differ in level, type, missing values or categories
// still count as equal.
bool GZLPMMLVariable::operator==(const GZLPMMLVariable& other) const {
    return fVarIndex == other.fVarIndex && fName == other.fName && fLabel == other.fLabel;
}

// Setup leaves missing and valid values in place, so an object reused for another field needs this
// first to avoid carrying them over.
void GZLPMMLVariable::Reset() {
    fVarIndex = -1;
    fLevel = LEVEL_UNKNOWN;
    fType = TYPE_NUMERIC;
    fbHasMissingInterval = false;
    fName.clear();
    fLabel.clear();
    fMissingLow.clear();
    fMissingHigh.clear();
    fvMissingValues.clear();
    fvMissingLabels.clear();
    fvValidValues.clear();
    fvValueLabels.clear();
}

void GZLPMMLVariable::Display() const {
    using namespace AkDisplay_820;
    static const char* const kLevels[] = {"Unknown", "Continuous", "Nominal", "Ordinal"};
    DisplayI("Variable index", fVarIndex);
    DisplayText(1L, "Variable name: " + fName + ", variable label: " + fLabel);
    // A level outside 0 to 3 is shown as Unknown, which keeps the lookup inside the table.
    const int level = static_cast<int>(fLevel);
    DisplayS("Measurement level", level >= 0 && level <= 3 ? kLevels[level] : kLevels[0]);
    DisplayS("Data type", fType == TYPE_STRING ? "String" : "Numeric");
    DisplaySV("Discrete missing values", fvMissingValues);
    DisplaySV("Labels for discrete missing values", fvMissingLabels);
    if (fbHasMissingInterval)
        DisplayS("Missing interval", "[ " + fMissingLow + ", " + fMissingHigh + " ]");
    DisplaySV("Valid category values", fvValidValues);
    DisplaySV("Labels for valid values", fvValueLabels);
}

void GZLPMMLMetadata::SetApplicInfo(const std::string& name, const std::string& version, const std::string& copyright) {
    fApplicName = name;
    fApplicVersion = version;
    fCopyright = copyright;
}

// Both the index and the name must be unused; a refused variable leaves the metadata untouched.
bool GZLPMMLMetadata::AddVariableInfo(const GZLPMMLVariable& variable) {
    const int index = variable.GetVarIndex();
    if (index < 0 || variable.GetVarName().empty())
        return false;
    if (index < static_cast<int>(fvIndexMap.size()) && fvIndexMap[static_cast<std::size_t>(index)] != -1)
        return false;
    const auto sameName = [&](const GZLPMMLVariable& v) { return v.GetVarName() == variable.GetVarName(); };
    if (std::any_of(fvVariables.begin(), fvVariables.end(), sameName))
        return false;
    fvVariables.push_back(variable);
    // The map is indexed by variable index and holds positions in fvVariables, with -1 for gaps.
    // Adding index 3 first gives {-1, -1, -1, 0}; adding index 1 next gives {-1, 1, -1, 0}.
    if (static_cast<int>(fvIndexMap.size()) < index + 1)
        fvIndexMap.resize(static_cast<std::size_t>(index) + 1, -1);
    fvIndexMap[static_cast<std::size_t>(index)] = static_cast<int>(fvVariables.size()) - 1;
    return true;
}

// Returns null for an index that is out of range or a gap. The pointer refers to the stored copy,
// so fetch it again after adding variables, as growth can move the elements.
const GZLPMMLVariable* GZLPMMLMetadata::GetVariable(int index) const {
    if (index < 0 || index >= static_cast<int>(fvIndexMap.size()))
        return nullptr;
    const int position = fvIndexMap[static_cast<std::size_t>(index)];
    return position < 0 ? nullptr : &fvVariables[static_cast<std::size_t>(position)];
}

void GZLPMMLMetadata::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLPMMLMetadata display start");
    DisplayI("Number of Variables", GetNVariables());
    // Walking the map lists the variables by index, whatever order they were added in.
    for (std::size_t i = 0; i < fvIndexMap.size(); ++i) {
        if (fvIndexMap[i] < 0)
            continue;
        DisplayI("Internal index: ", static_cast<int>(i));
        DisplayText(1L, "Variables: ");
        fvVariables[static_cast<std::size_t>(fvIndexMap[i])].Display();
    }
    DisplayS("Application name", fApplicName);
    DisplayS("Application version", fApplicVersion);
    DisplayS("Copyright", fCopyright);
    DisplayB("Recode into UTF8?", fbUTF8Recoding);
    DisplayText(1L, "GZLPMMLMetadata display end");
}

} // namespace GZLM_NAMESPACE_800
