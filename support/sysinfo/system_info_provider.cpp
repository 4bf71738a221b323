/*
 * Only the constructor lives here; for example, a 300-character name keeps its first 255.
 */
#include "system_info_provider.h"

namespace sysinfo {
SystemInfoProvider::SystemInfoProvider(const std::string& name)
    : name_(name.substr(0, kProviderNameMax)) {}
}  // namespace sysinfo
