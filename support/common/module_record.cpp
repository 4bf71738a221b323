/*
 * Builds the node_module record that SUPPORT_MODULE registers with the host, zeroing it first so
 * any field not set here stays empty.
 */
#include "module_record.h"

namespace support {
node::node_module make_module_record(const char* file, node::addon_register_func init,
                                     const char* name) {
  node::node_module record{};
  record.nm_version = kModuleVersion;
  record.nm_flags = 0;
  record.nm_filename = file;
  record.nm_register_func = init;
  record.nm_modname = name;
  return record;
}
}  // namespace support
