/*
 * Gives each newly built environment a registry of its own, which its copies then share, and keeps
 * the temporary directory as text.
 */
#include "treecommon/EnvironmentSettings.h"

#include "treecommon/TempFileStorage.h"

namespace AkTree_800 {

EnvironmentSettings::EnvironmentSettings() : fpRegistry(std::make_shared<StorageRegistry>()) {}

EnvironmentSettings* EnvironmentSettings::Clone() const { return new EnvironmentSettings(*this); }

void EnvironmentSettings::SetCPTempDirectory(const char* dir) {
    // Null clears the directory to "", since a std::string must not be built from a null pointer.
    fTempDirectory = dir != nullptr ? dir : "";
}

} // namespace AkTree_800
