#ifndef GENREGEVAL_SRC_NAMEINDEX_H
#define GENREGEVAL_SRC_NAMEINDEX_H

// The index a model's name map gives a name.

#include <map>
#include <string>

namespace AkVelmoraScore_820 {

// The name's index in the map; -1 when the name is not there (or there is no map).
inline int IndexIn(const std::map<std::string, int>* map, const std::string& name) {
    if (map == nullptr) return -1;
    const auto it = map->find(name);
    return it == map->end() ? -1 : it->second;
}

inline int IndexIn(const std::map<std::string, int>& map, const std::string& name) { return IndexIn(&map, name); }

} // namespace AkVelmoraScore_820

#endif
